// The browser's entry, in place of main: the page (web/page.js) calls one of the starts, then
// webFrame once per animation frame (webTimedemoSlice for a timedemo). Where the program would
// end (Escape, a failed start, the end of a recording), exit() ends the module and the page
// shows its end screen.
#include <emscripten.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "core/frame_loop.h"
#include "core/timedemo.h"
#include "core/winmain.h"
#include "display/display.h"
#include "display/web/canvas_window_system.h"
#include "platform/fixed_clock_platform.h"
#include "platform/web/web_platform.h"

namespace {

// The canvas takes the bytes R, G, B, A.
const PixelFormat& canvasFormat()
{
    return *findPixelFormat("abgr32");
}

// The scaling mode by its index in scaleModeNames, as the page reads it from its address.
ScaleMode scaleModeAt(int index)
{
    return index >= 0 && index < int(std::size(scaleModeNames)) ? scaleModeNames[index].mode : ScaleMode::sharp;
}

// fixedFps > 0: --record's and --timedemo's fixed clock and silence.
void install(int fixedFps, ScaleMode scale)
{
    static WebPlatform web;
    static FixedClockPlatform headless(fixedFps > 0 ? fixedFps : 60, web);
    installPlatform(fixedFps > 0 ? static_cast<Platform&>(headless) : web);
    displayUseWindowSystem(canvasWindowSystem());
    DisplayOptions options;
    options.format = &canvasFormat();
    options.scale = scale;
    displaySetOptions(options);
}

void bringUp()
{
    int exitCode = 0;
    if (!bringUpDemo(exitCode))
        std::exit(exitCode);
}

// A timedemo run in slices: the passes asked for, those done, and the time they took, which
// leaves out the page's time between slices.
struct TimedemoRun {
    long passes = 0;
    long done = 0;
    ScaleMode scale = ScaleMode::sharp;
    FrameTimes times;
    std::chrono::steady_clock::duration spent{};
};
TimedemoRun timedemo;

}  // namespace

extern "C" {

// The demo, started by the user's gesture, with the music: the program's start. scale, here
// and below: the scaling mode's index in scaleModeNames.
EMSCRIPTEN_KEEPALIVE void webPlay(int scale)
{
    install(0, scaleModeAt(scale));
    bringUp();
}

// --record's fixed clock and silence; the page hands each frame to whoever asked and ends the
// demo after the frames it was asked for.
EMSCRIPTEN_KEEPALIVE void webRecord(int fps, int scale)
{
    install(fps, scaleModeAt(scale));
    bringUp();
}

// --timedemo's start: the demo brought up and its warm-up shown; webTimedemoSlice runs the
// timed passes.
EMSCRIPTEN_KEEPALIVE void webTimedemo(int passes, int fps, int scale)
{
    install(fps, scaleModeAt(scale));
    bringUp();
    while (warmingUp())
        stepFrameLoop();
    timedemo = TimedemoRun{};
    timedemo.passes = passes;
    timedemo.scale = scaleModeAt(scale);
}

// Timed passes for about budgetMs, so that the page answers between slices; returns the
// passes done so far. After the last one it prints the figures and ends, as --timedemo does.
EMSCRIPTEN_KEEPALIVE int webTimedemoSlice(double budgetMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const auto budget = std::chrono::duration<double, std::milli>(budgetMs);
    Clock::time_point now = start;
    while (timedemo.done < timedemo.passes && now - start < budget) {
        stepFrameLoop(&timedemo.times);
        ++timedemo.done;
        now = Clock::now();
    }
    timedemo.spent += now - start;
    if (timedemo.done == timedemo.passes) {
        // The page's present also scales the frame to the canvas, and puts it there.
        int width = 0, height = 0;
        canvasPictureSize(width, height);
        char what[96];
        std::snprintf(what, sizeof what, "abgr32, with %s scaling to the canvas's %dx%d",
                      scaleModeName(timedemo.scale), width, height);
        finishTimedemo(timedemo.passes, std::chrono::duration<double>(timedemo.spent).count(), timedemo.times, what);
    }
    return int(timedemo.done);
}

// One animation frame: the frame loop's next step.
EMSCRIPTEN_KEEPALIVE void webFrame()
{
    stepFrameLoop();
}

// The frame being presented, the one --record writes, as the bytes R, G, B, A (opaque): for
// the page's recording, called during a present. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* webFrameBytes()
{
    const PixelFormat& f = canvasFormat();
    static const PixelConverter convert = chooseConverter(f.bits, f.redMask, f.greenMask, f.blueMask, f.alphaMask);
    static std::uint8_t bytes[frameWidth * frameHeight * 4];
    for (int y = 0; y < frameHeight; ++y)
        convert(outputFrame + y * frameWidth, bytes + y * frameWidth * 4, frameWidth);
    return bytes;
}

}  // extern "C"
