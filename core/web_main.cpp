// The browser's entry, in place of main: the page (web/page.js) calls one of the starts, then
// webFrame once per animation frame. Where the program would end (Escape, a failed start,
// the end of a recording), exit() ends the module and the page shows its end screen.
#include <emscripten.h>

#include <cstdlib>

#include "core/timedemo.h"
#include "core/winmain.h"
#include "display/display.h"
#include "platform/web_platform.h"

namespace {

// Warm-up presents still to show before the clock starts.
int warmUpLeft = warmUpFrames;

void install(int fixedFps)
{
    static WebPlatform web(fixedFps);
    installPlatform(web);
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

// One animation frame: a warm-up present, the last of which starts the clock, or one pass of
// the frame loop.
EMSCRIPTEN_KEEPALIVE void webFrame()
{
    if (warmUpLeft > 0) {
        displayPresent(outputFrame);
        if (--warmUpLeft == 0)
            demo.startClock();
        return;
    }
    runFramePass();
}

}  // extern "C"
