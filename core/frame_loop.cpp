#include "core/frame_loop.h"

#include "core/winmain.h"
#include "display/display.h"

static int warmUpLeft = warmUpFrames;

bool warmingUp()
{
    return warmUpLeft > 0;
}

void stepFrameLoop(FrameTimes* times)
{
    if (warmUpLeft > 0) {
        // The music is already playing while these black frames show; demo time 0 comes after.
        // Nothing is drawn into the frame before the first compose.
        displayPresent(outputFrame, {});
        if (--warmUpLeft == 0)
            demo.startClock();
        return;
    }
    // Compose before update: each frame shows what the previous update drew. The clock reads
    // cost next to nothing beside a frame, so the loop is timed whether or not anyone asks.
    using Clock = std::chrono::steady_clock;
    FrameTimes unused;
    FrameTimes& sum = times ? *times : unused;
    const Clock::time_point t0 = Clock::now();
    const std::span<const PictureArea> changed = demo.compose(outputFrame);
    const Clock::time_point t1 = Clock::now();
    displayPresent(outputFrame, changed);
    const Clock::time_point t2 = Clock::now();
    demo.update();
    const Clock::time_point t3 = Clock::now();
    sum.compose += t1 - t0;
    sum.present += t2 - t1;
    sum.update += t3 - t2;
}
