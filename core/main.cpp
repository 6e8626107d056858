// The process entry: picks the platform from the command line and hands over to WinMain.
#include <cstdio>
#include <string>

#include "core/options.h"
#include "core/timedemo.h"
#include "core/winmain.h"
#include "platform/headless_platform.h"
#include "platform/system_platform.h"

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    // A bad command line is reported on stderr with the parser's message and exit code 2, as the
    // usage text's exit codes promise.
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "brinkhoef: %s (see --help)\n", error.c_str());
        return 2;
    }

    switch (options.mode) {
    case Options::Mode::help:
        std::fputs(usageText, stdout);
        return 0;
    case Options::Mode::version:
        std::printf("brinkhoef %s\n", BRINKHOEF_VERSION);
        return 0;
    case Options::Mode::record: {
        // A record directory that cannot be prepared ends the run with 2 before any platform is
        // installed.
        if (!prepareRecordDirectory(options.recordDirectory, error)) {
            std::fprintf(stderr, "brinkhoef: %s\n", error.c_str());
            return 2;
        }
        HeadlessSettings settings;
        settings.recordDirectory = options.recordDirectory;
        settings.frameLimit = options.frames;
        settings.fps = options.fps;
        // The platform is static so that the object handed to installPlatform lives until the
        // process ends, beyond this case's scope.
        static HeadlessPlatform headless(settings);
        installPlatform(headless);
        return WinMain();
    }
    case Options::Mode::timedemo: {
        HeadlessSettings settings;
        settings.fps = options.fps;
        // Timedemo converts to rgb32 unless --pixel-format names another. The dereference relies
        // on parseOptions having refused names findPixelFormat does not know.
        const char* formatName = options.pixelFormat.empty() ? "rgb32" : options.pixelFormat.c_str();
        const PixelFormat& f = *findPixelFormat(formatName);
        settings.converter = chooseConverter(f.bits, f.redMask, f.greenMask, f.blueMask);
        static HeadlessPlatform headless(settings);
        installPlatform(headless);
        return runTimedemo(headless, options.frames, formatName);
    }
    case Options::Mode::demo:
        break;
    }
    // Every mode without a case above reaches here. A null format lets the display choose its own.
    DisplayOptions display;
    display.windowed = options.window;
    display.format = options.pixelFormat.empty() ? nullptr : findPixelFormat(options.pixelFormat.c_str());
    static SystemPlatform system(display);
    installPlatform(system);
    return WinMain();
}
