// The browser's entry, in place of main: the page (web/page.js) calls one of the starts, then
// webFrame once per animation frame (webTimedemoSlice for a timedemo). Where the program would end (Escape, a failed start,
// the end of a recording), exit() ends the module and the page shows its end screen.
#include <emscripten.h>

#include <chrono>
#include <cstdlib>

#include "core/frame_loop.h"
#include "core/timedemo.h"
#include "core/winmain.h"
#include "display/display.h"
#include "display/web/canvas_window_system.h"
#include "platform/fixed_clock_platform.h"
#include "platform/web/web_platform.h"

namespace {

// fixedFps > 0: --record's and --timedemo's fixed clock and silence.
void install(int fixedFps)
{
    static WebPlatform web;
    static FixedClockPlatform headless(fixedFps > 0 ? fixedFps : 60, web);
    installPlatform(fixedFps > 0 ? static_cast<Platform&>(headless) : web);
    displayUseWindowSystem(canvasWindowSystem());
    // The canvas takes bytes R, G, B, A whatever the mode: the recording is the picture shown.
    displaySetOptions({false, findPixelFormat("abgr32")});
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
    FrameTimes times;
    std::chrono::steady_clock::duration spent{};
};
TimedemoRun timedemo;

}  // namespace

extern "C" {

// The demo, started by the user's gesture, with the music: the program's start.
EMSCRIPTEN_KEEPALIVE void webPlay()
{
    install(0);
    bringUp();
}

// --record's fixed clock and silence; the page hands each frame to whoever asked and ends the
// demo after the frames it was asked for.
EMSCRIPTEN_KEEPALIVE void webRecord(int fps)
{
    install(fps);
    bringUp();
}

// --timedemo's start: the demo brought up and its warm-up shown; webTimedemoSlice runs the
// timed passes.
EMSCRIPTEN_KEEPALIVE void webTimedemo(int passes, int fps)
{
    install(fps);
    bringUp();
    while (warmingUp())
        stepFrameLoop();
    timedemo = TimedemoRun{};
    timedemo.passes = passes;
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
    if (timedemo.done == timedemo.passes)
        finishTimedemo(timedemo.passes, std::chrono::duration<double>(timedemo.spent).count(), timedemo.times,
                       "abgr32");
    return int(timedemo.done);
}

// One animation frame: the frame loop's next step.
EMSCRIPTEN_KEEPALIVE void webFrame()
{
    stepFrameLoop();
}

}  // extern "C"
