#include "core/frame_loop.h"

#include <algorithm>
#include <span>

#include "core/catch_up.h"
#include "core/winmain.h"
#include "display/display.h"
#include "platform/platform.h"

static int warmUpLeft = warmUpFrames;
static int loopFps = 60;
// The next present says the whole frame changed: the first, and the first after a seek, which
// put black or a new picture where the screen shows another.
static bool wholeFrameDue = true;
static std::FILE* clockLog = nullptr;

// Ticks of the demo's clock a frame apart, rounded up: on a counter of fps ticks a second,
// one.
static std::int64_t frameTicks()
{
    return (demo.counterFrequency + loopFps - 1) / loopFps;
}

// round(at x fps / 1e9), ties to even as every rounding here; exact for any `at` up to days.
static std::int64_t frameAt(std::int64_t at, int fps)
{
    constexpr std::int64_t second = 1000000000;
    const std::int64_t product = at * fps;
    const std::int64_t whole = product / second;
    const std::int64_t rest = product % second;
    return whole + (rest > second / 2 || (rest == second / 2 && whole % 2 != 0) ? 1 : 0);
}

std::int64_t startFrameLoopAt(std::int64_t at, int fps)
{
    loopFps = std::clamp(fps, 1, 1000);  // --fps's range
    wholeFrameDue = true;
    const std::int64_t frame = frameAt(std::clamp(at, std::int64_t(0), latestStart), loopFps);
    if (frame < warmUpFrames) {
        warmUpLeft = int(warmUpFrames - frame);
        return 0;
    }
    // Demo time 0 lies (frame - warmUpFrames) frames back: from there to now at the loop's rate.
    warmUpLeft = 0;
    demo.startClock();
    if (frame == warmUpFrames)
        return 0;
    const std::int64_t now = demo.lastCounter;
    demo.lastCounter -= (frame - warmUpFrames) * demo.counterFrequency / loopFps;
    return catchUp(demo, now, frameTicks(), true);
}

bool warmingUp()
{
    return warmUpLeft > 0;
}

// Presents outputFrame, in which changed is what differs from the last present.
static void present(std::span<const PictureArea> changed)
{
    if (wholeFrameDue)
        displayPresent(outputFrame);
    else
        displayPresent(outputFrame, changed);
    wholeFrameDue = false;
}

void stepFrameLoop(FrameTimes* times)
{
    if (warmUpLeft > 0) {
        // The music is already playing while these black frames show; demo time 0 comes after.
        // Nothing is drawn into the frame before the first compose.
        present({});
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
    present(changed);
    const Clock::time_point t2 = Clock::now();
    // What was missed is not drawn: the warp's trail may differ, the timeline does not.
    catchUp(demo, demo.clock.now(), frameTicks(), false);
    const Clock::time_point t3 = Clock::now();
    sum.compose += t1 - t0;
    sum.present += t2 - t1;
    sum.update += t3 - t2;
    if (clockLog) {
        // When the clock was read, right after the present.
        const auto steady = std::chrono::duration_cast<std::chrono::nanoseconds>(t2.time_since_epoch());
        double music = -1;
        platform().musicPlayed(music);
        std::fprintf(clockLog, "%lld %.6f %d %d %.6f %.6f\n", static_cast<long long>(steady.count()),
                     double(demo.time), int(pageIndex), int(demo.currentPart), double(pageCountdown), music);
        std::fflush(clockLog);
    }
}

void logFrameLoopTo(std::FILE* file)
{
    clockLog = file;
}
