#include "core/options.h"

#include <charconv>
#include <cstring>

#include "display/converters.h"

const char* const usageText =
    "usage: brinkhoef [--window] [--pixel-format NAME]\n"
    "       brinkhoef --record DIR --frames N [--fps F] [--overwrite]\n"
    "       brinkhoef --timedemo N [--fps F] [--pixel-format NAME]\n"
    "\n"
    "Plays the demo full screen until Escape or the window is closed. Run it from the\n"
    "directory that holds data/.\n"
    "\n"
    "  --window             a resizable 640x480 window instead of full screen\n"
    "  --pixel-format NAME  convert frames to NAME: rgb32 bgr32 rgb24 bgr24 rgb565 bgr565\n"
    "                       rgb555 bgr555 abgr32 (default: what the display offers)\n"
    "  --record DIR         no window, no sound: write every shown frame as\n"
    "                       DIR/frame-000000.png ... (640x480 RGB); frame k is k/F seconds\n"
    "                       after the music starts\n"
    "  --frames N           how many frames --record writes; the first 71 are black\n"
    "  --overwrite          let --record replace the frame-*.png files DIR holds (without\n"
    "                       it, such a DIR is refused)\n"
    "  --fps F              frames per second of demo time for --record and --timedemo\n"
    "                       (default 60)\n"
    "  --timedemo N         run N frames headless as fast as possible and print timings\n"
    "  --help, --version\n"
    "\n"
    "Exit codes: 0 after Escape, close, SIGINT or SIGTERM (or when the audio cannot\n"
    "start), 1 when no display can be opened, 2 for a bad command line or an output that\n"
    "cannot be written (the record directory, a frame, standard output).\n";

static bool parseWhole(const char* text, long low, long high, long& value)
{
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && ptr == end && ptr != text && value >= low && value <= high;
}

bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error)
{
    bool record = false, timedemo = false, framesGiven = false, fpsGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string inlineValue;
        bool hasInline = false;
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
            hasInline = true;
        }
        auto value = [&](std::string& out) {
            if (hasInline) {
                out = inlineValue;
                return true;
            }
            if (i + 1 >= argc) {
                error = "option " + name + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        auto number = [&](long low, long high, long& out) {
            std::string text;
            if (!value(text))
                return false;
            if (!parseWhole(text.c_str(), low, high, out)) {
                error = "option " + name + " needs a whole number from " + std::to_string(low) +
                        " to " + std::to_string(high) + ", not '" + text + "'";
                return false;
            }
            return true;
        };
        auto flag = [&]() {
            if (hasInline)
                error = "option " + name + " takes no value";
            return !hasInline;
        };

        if (name == "--help" || name == "-h") {
            if (!flag())
                return false;
            options.mode = Options::Mode::help;
            return true;
        } else if (name == "--version") {
            if (!flag())
                return false;
            options.mode = Options::Mode::version;
            return true;
        } else if (name == "--record") {
            if (!value(options.recordDirectory))
                return false;
            if (options.recordDirectory.empty()) {
                error = "option --record needs a directory";
                return false;
            }
            record = true;
        } else if (name == "--frames") {
            if (!number(1, 100000000, options.frames))
                return false;
            framesGiven = true;
        } else if (name == "--timedemo") {
            if (!number(1, 100000000, options.frames))
                return false;
            timedemo = true;
        } else if (name == "--fps") {
            long fps = 0;
            if (!number(1, 1000, fps))
                return false;
            options.fps = int(fps);
            fpsGiven = true;
        } else if (name == "--overwrite") {
            if (!flag())
                return false;
            options.overwrite = true;
        } else if (name == "--window") {
            if (!flag())
                return false;
            options.window = true;
        } else if (name == "--pixel-format") {
            if (!value(options.pixelFormat))
                return false;
            if (!findPixelFormat(options.pixelFormat.c_str())) {
                error = "unknown pixel format '" + options.pixelFormat +
                        "' (rgb32 bgr32 rgb24 bgr24 rgb565 bgr565 rgb555 bgr555 abgr32)";
                return false;
            }
        } else {
            error = "unknown option '" + std::string(argv[i]) + "'";
            return false;
        }
    }

    if (record && timedemo) {
        error = "--record and --timedemo cannot be used together";
        return false;
    }
    if (record && !framesGiven) {
        error = "--record needs --frames N";
        return false;
    }
    if (framesGiven && !record) {
        error = "--frames only applies to --record";
        return false;
    }
    if (options.overwrite && !record) {
        error = "--overwrite only applies to --record";
        return false;
    }
    if (fpsGiven && !record && !timedemo) {
        error = "--fps only applies to --record and --timedemo";
        return false;
    }
    if (options.window && (record || timedemo)) {
        error = "--window does not apply to --record or --timedemo";
        return false;
    }
    if (!options.pixelFormat.empty() && record) {
        error = "--pixel-format does not apply to --record (frames are written as RGB)";
        return false;
    }
    options.mode = record ? Options::Mode::record : timedemo ? Options::Mode::timedemo : Options::Mode::demo;
    return true;
}
