// The browser's entry, in place of main: the page (web/page.js) calls one of the starts, then
// webFrame once per animation frame. Where the program would end (Escape, a failed start,
// the end of a recording), exit() ends the module and the page shows its end screen.
#include <emscripten.h>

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

// --timedemo: passes of the frame loop timed stage by stage, printed; then the end.
EMSCRIPTEN_KEEPALIVE void webTimedemo(int passes, int fps)
{
    install(fps);
    std::exit(runTimedemo(passes, "abgr32"));
}

// One animation frame: the frame loop's next step.
EMSCRIPTEN_KEEPALIVE void webFrame()
{
    stepFrameLoop();
}

}  // extern "C"
