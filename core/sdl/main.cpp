// The desktop program's entry: picks the display's window system and the platform from the
// command line and hands over to WinMain.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/data_files.h"
#include "base/program_directory.h"
#include "base/termination.h"
#include "core/options.h"
#include "core/output.h"
#include "core/timedemo.h"
#include "core/winmain.h"
#include "display/display.h"
#include "display/headless/null_window_system.h"
#include "display/sdl/sdl_window_system.h"
#include "platform/fixed_clock_platform.h"
#include "platform/fontconfig/fontconfig_platform.h"
#include "platform/silent_platform.h"

int main(int argc, char** argv)
{
    catchTerminationSignals();
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error, std::getenv("XSCREENSAVER_WINDOW"))) {
        std::fprintf(stderr, "brinkhoef: %s (see --help)\n", error.c_str());
        return 2;
    }

    // --data wins over BRINKHOEF_DATA_DIR; the installed folder's place is the build's.
    const char* dataDirectory = std::getenv("BRINKHOEF_DATA_DIR");
    chooseDataFolder(!options.dataFolder.empty() ? options.dataFolder : dataDirectory ? dataDirectory : "",
                     programDirectory(), BRINKHOEF_INSTALLED_DATA_FROM_PROGRAM, BRINKHOEF_INSTALLED_DATA);

    static FontconfigPlatform system;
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
        return WinMain();
    }
    case Options::Mode::timedemo: {
        const char* formatName = options.pixelFormat.empty() ? "rgb32" : options.pixelFormat.c_str();
        static NullWindowSystem screen("", 0);
        displayUseWindowSystem(screen);
        displaySetOptions({false, findPixelFormat(formatName)});
        static FixedClockPlatform headless(options.fps, system);
        installPlatform(headless);
        return runTimedemo(options.frames, formatName);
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
        return WinMain();
    }
    case Options::Mode::demo:
        break;
    }
    displayUseWindowSystem(sdlWindowSystem());
    displaySetOptions({options.window,
                       options.pixelFormat.empty() ? nullptr : findPixelFormat(options.pixelFormat.c_str()),
                       options.scale, options.screen});
    installPlatform(system);
    return WinMain();
}
