// The desktop program's entry: picks the display's window system and the platform from the
// command line and hands over to WinMain.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/data_files.h"
#include "base/program_directory.h"
#include "base/termination.h"
#include "core/frame_loop.h"
#include "core/options.h"
#include "core/output.h"
#include "core/timedemo.h"
#include "core/winmain.h"
#include "display/display.h"
#include "display/headless/null_window_system.h"
#include "display/sdl/sdl_window_system.h"
#include "platform/fixed_clock_platform.h"
#ifdef _WIN32
#include "core/windows/command_line.h"
#include "core/windows/console.h"
#include "platform/sdl/sdl_platform.h"
// No font system: the page font is the glyph table, as in the browser.
using SystemPlatform = SdlPlatform;
#else
#include "platform/fontconfig/fontconfig_platform.h"
using SystemPlatform = FontconfigPlatform;
#endif
#include "platform/silent_platform.h"

int main(int argc, char** argv)
{
#ifdef _WIN32
    static_cast<void>(argv);  // in the local code page; the wide command line is read instead
    connectConsole();
    const std::vector<std::string> words = commandLineArguments();
    std::vector<const char*> arguments;
    for (const std::string& word : words)
        arguments.push_back(word.c_str());
    argc = int(arguments.size());
    const char* const* argumentList = arguments.data();
    const std::string dataDirectory = environmentVariable("BRINKHOEF_DATA_DIR");
#else
    const char* const* argumentList = argv;
    const char* dataVariable = std::getenv("BRINKHOEF_DATA_DIR");
    const std::string dataDirectory = dataVariable ? dataVariable : "";
#endif
    catchTerminationSignals();
    // SIGINT and SIGTERM are ours: whichever part of SDL starts first (the screen, the audio,
    // the listing of the screens) leaves them alone.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Options options;
    std::string error;
    if (!parseOptions(argc, argumentList, options, error, std::getenv("XSCREENSAVER_WINDOW"))) {
        std::fprintf(stderr, "brinkhoef: %s (see --help)\n", error.c_str());
        return 2;
    }

    // --data wins over BRINKHOEF_DATA_DIR; the installed folder's place is the build's.
    chooseDataFolder(!options.dataFolder.empty() ? options.dataFolder : dataDirectory, programDirectory(),
                     BRINKHOEF_INSTALLED_DATA_FROM_PROGRAM, BRINKHOEF_INSTALLED_DATA);

    static SystemPlatform system;
    switch (options.mode) {
    case Options::Mode::help:
        std::fputs(usageText, stdout);
        return finishOutput() ? 0 : 2;
    case Options::Mode::version:
        std::printf("brinkhoef %s\n", BRINKHOEF_VERSION);
        return finishOutput() ? 0 : 2;
    case Options::Mode::listDisplays: {
        std::string listing;
        if (!listSdlScreens(listing)) {
            std::fprintf(stderr, "brinkhoef: cannot list the screens: %s\n", listing.c_str());
            return 1;
        }
        std::fputs(listing.c_str(), stdout);
        return finishOutput() ? 0 : 2;
    }
    case Options::Mode::record: {
        if (!prepareRecordDirectory(options.recordDirectory, options.overwrite, error)) {
            std::fprintf(stderr, "brinkhoef: %s\n", error.c_str());
            return 2;
        }
        static NullWindowSystem screen(options.recordDirectory, options.frames);
        displayUseWindowSystem(screen);
        displaySetOptions({false, findPixelFormat("bgr24")});  // bytes R, G, B, as PNG rows take them
        static FixedClockPlatform headless(options.fps, system);
        installPlatform(headless);
        return WinMain(options.startAt, options.fps);
    }
    case Options::Mode::timedemo: {
        const char* formatName = options.pixelFormat.empty() ? "rgb32" : options.pixelFormat.c_str();
        static NullWindowSystem screen("", 0);
        displayUseWindowSystem(screen);
        displaySetOptions({false, findPixelFormat(formatName)});
        static FixedClockPlatform headless(options.fps, system);
        installPlatform(headless);
        return runTimedemo(options.frames, formatName, options.startAt, options.fps);
    }
    case Options::Mode::screensaver: {
        // Into another program's window: the real clock, but no sound (display/sdl's
        // ForeignWindowSystem says what else of the demo's own window is left out).
        displayUseWindowSystem(sdlForeignWindowSystem(options.targetWindow));
        displaySetOptions({false,
                           options.pixelFormat.empty() ? nullptr : findPixelFormat(options.pixelFormat.c_str()),
                           options.scale});
        static SilentPlatform silent(system);
        installPlatform(silent);
        return WinMain(options.startAt);
    }
    case Options::Mode::demo:
        break;
    }
    displayUseWindowSystem(sdlWindowSystem());
    displaySetOptions({options.window,
                       options.pixelFormat.empty() ? nullptr : findPixelFormat(options.pixelFormat.c_str()),
                       options.scale, options.screen});
    installPlatform(system);
    // For the tests that hold picture and music together: a line per update (frame_loop.h).
    if (const char* log = std::getenv("BRINKHOEF_CLOCK_LOG"); log && *log)
        logFrameLoopTo(std::fopen(log, "w"));
    return WinMain(options.startAt);
}
