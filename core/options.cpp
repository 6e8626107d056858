#include "core/options.h"

#include <charconv>
#include <cstring>

#include "display/converters.h"

const char* const usageText =
    "usage: brinkhoef [--window] [--scale MODE] [--display N] [--pixel-format NAME]\n"
    "                 [--data DIR]\n"
    "       brinkhoef --list-displays\n"
    "       brinkhoef --record DIR --frames N [--fps F] [--overwrite] [--data DIR]\n"
    "       brinkhoef --timedemo N [--fps F] [--pixel-format NAME] [--data DIR]\n"
    "\n"
    "Plays the demo full screen until Escape or the window is closed. Its files are read\n"
    "from data/ in the working directory, else from data/ beside the program, else from\n"
    "the folder it was installed with.\n"
    "\n"
    "  --window             a resizable 640x480 window instead of full screen\n"
    "  --scale MODE         how the picture is enlarged to the screen's pixels, aspect kept:\n"
    "                       sharp (default): as large as fits, every frame pixel an even\n"
    "                       block, edges mixed across one screen pixel where it is not a\n"
    "                       whole multiple; integer: the largest whole multiple that fits,\n"
    "                       black around it; nearest: as large as fits, the nearest pixel\n"
    "  --display N          full screen on screen N as --list-displays numbers them (default:\n"
    "                       1, the primary one); with --window, the window opens there\n"
    "  --list-displays      list the screens and their sizes\n"
    "  --pixel-format NAME  convert frames to NAME: rgb32 bgr32 rgb24 bgr24 rgb565 bgr565\n"
    "                       rgb555 bgr555 abgr32 (default: what the display offers)\n"
    "  --record DIR         no window, no sound: write every shown frame as\n"
    "                       DIR/frame-000000.png ... (640x480 RGB); frame k is k/F seconds\n"
    "                       after the music starts; DIR '-': the frames' raw bytes\n"
    "                       (R, G, B, 921600 a frame) to standard output, for an encoder\n"
    "  --frames N           how many frames --record writes; the first 71 are black\n"
    "  --overwrite          let --record replace the frame-*.png files DIR holds (without\n"
    "                       it, such a DIR is refused)\n"
    "  --fps F              frames per second of demo time for --record and --timedemo\n"
    "                       (default 60)\n"
    "  --timedemo N         run N frames headless as fast as possible and print timings\n"
    "  --data DIR           read the demo's files from DIR (BRINKHOEF_DATA_DIR=DIR does\n"
    "                       the same; --data wins)\n"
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

namespace {

// The options given, one bit each, for the rules on what goes with what.
enum Given : unsigned {
    givenRecord = 1u << 0,
    givenFrames = 1u << 1,
    givenTimedemo = 1u << 2,
    givenFps = 1u << 3,
    givenOverwrite = 1u << 4,
    givenWindow = 1u << 5,
    givenPixelFormat = 1u << 6,
    givenScale = 1u << 7,
    givenDisplay = 1u << 8,
};

enum class Takes { nothing, text, number };

struct OptionRow {
    const char* name;
    Takes takes;
    long low, high;  // a number's range
    unsigned given;
    // Stores the value; false, with error set, when the text is not one.
    bool (*store)(Options& options, const std::string& text, long number, std::string& error);
    bool endsLine = false;  // --help, --version: the rest of the line is not read
};

constexpr long mostFrames = 100000000;
constexpr long mostScreens = 64;

const OptionRow optionTable[] = {
    {"--help", Takes::nothing, 0, 0, 0,
     [](Options& o, const std::string&, long, std::string&) { o.mode = Options::Mode::help; return true; }, true},
    {"-h", Takes::nothing, 0, 0, 0,
     [](Options& o, const std::string&, long, std::string&) { o.mode = Options::Mode::help; return true; }, true},
    {"--version", Takes::nothing, 0, 0, 0,
     [](Options& o, const std::string&, long, std::string&) { o.mode = Options::Mode::version; return true; }, true},
    {"--list-displays", Takes::nothing, 0, 0, 0,
     [](Options& o, const std::string&, long, std::string&) { o.mode = Options::Mode::listDisplays; return true; },
     true},
    {"--record", Takes::text, 0, 0, givenRecord,
     [](Options& o, const std::string& text, long, std::string& error) {
         o.recordDirectory = text;
         if (text.empty())
             error = "option --record needs a directory";
         return !text.empty();
     }},
    {"--frames", Takes::number, 1, mostFrames, givenFrames,
     [](Options& o, const std::string&, long n, std::string&) { o.frames = n; return true; }},
    {"--timedemo", Takes::number, 1, mostFrames, givenTimedemo,
     [](Options& o, const std::string&, long n, std::string&) { o.frames = n; return true; }},
    {"--fps", Takes::number, 1, 1000, givenFps,
     [](Options& o, const std::string&, long n, std::string&) { o.fps = int(n); return true; }},
    {"--overwrite", Takes::nothing, 0, 0, givenOverwrite,
     [](Options& o, const std::string&, long, std::string&) { o.overwrite = true; return true; }},
    {"--window", Takes::nothing, 0, 0, givenWindow,
     [](Options& o, const std::string&, long, std::string&) { o.window = true; return true; }},
    {"--data", Takes::text, 0, 0, 0,
     [](Options& o, const std::string& text, long, std::string& error) {
         o.dataFolder = text;
         if (text.empty())
             error = "option --data needs a directory";
         return !text.empty();
     }},
    {"--scale", Takes::text, 0, 0, givenScale,
     [](Options& o, const std::string& text, long, std::string& error) {
         const ScaleModeName* mode = findScaleMode(text.c_str());
         if (!mode) {
             error = "unknown scaling mode '" + text + "' (sharp integer nearest)";
             return false;
         }
         o.scale = mode->mode;
         return true;
     }},
    {"--display", Takes::number, 1, mostScreens, givenDisplay,
     [](Options& o, const std::string&, long n, std::string&) { o.screen = int(n); return true; }},
    {"--pixel-format", Takes::text, 0, 0, givenPixelFormat,
     [](Options& o, const std::string& text, long, std::string& error) {
         o.pixelFormat = text;
         if (!findPixelFormat(text.c_str()))
             error = "unknown pixel format '" + text + "' (rgb32 bgr32 rgb24 bgr24 rgb565 bgr565 rgb555 bgr555 abgr32)";
         return error.empty();
     }},
};

// What may not be given together, or not alone.
struct Rule {
    unsigned all;   // these all given ...
    unsigned none;  // ... and none of these: the line is refused
    const char* error;
};
const Rule rules[] = {
    {givenRecord | givenTimedemo, 0, "--record and --timedemo cannot be used together"},
    {givenRecord, givenFrames, "--record needs --frames N"},
    {givenFrames, givenRecord, "--frames only applies to --record"},
    {givenOverwrite, givenRecord, "--overwrite only applies to --record"},
    {givenFps, givenRecord | givenTimedemo, "--fps only applies to --record and --timedemo"},
    {givenWindow | givenRecord, 0, "--window does not apply to --record or --timedemo"},
    {givenWindow | givenTimedemo, 0, "--window does not apply to --record or --timedemo"},
    {givenPixelFormat | givenRecord, 0, "--pixel-format does not apply to --record (frames are written as RGB)"},
    {givenScale | givenRecord, 0, "--scale does not apply to --record or --timedemo (frames are 640x480)"},
    {givenScale | givenTimedemo, 0, "--scale does not apply to --record or --timedemo (frames are 640x480)"},
    {givenDisplay | givenRecord, 0, "--display does not apply to --record or --timedemo"},
    {givenDisplay | givenTimedemo, 0, "--display does not apply to --record or --timedemo"},
};

const OptionRow* findOption(const std::string& name)
{
    for (const OptionRow& row : optionTable)
        if (name == row.name)
            return &row;
    return nullptr;
}

}  // namespace

bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error)
{
    unsigned given = 0;
    for (int i = 1; i < argc; ++i) {
        // --name=value or --name value
        std::string name = argv[i];
        std::string text;
        bool inlineValue = false;
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            text = name.substr(eq + 1);
            name.resize(eq);
            inlineValue = true;
        }
        const OptionRow* row = findOption(name);
        if (!row) {
            error = "unknown option '" + std::string(argv[i]) + "'";
            return false;
        }
        if (row->takes == Takes::nothing && inlineValue) {
            error = "option " + name + " takes no value";
            return false;
        }
        if (row->takes != Takes::nothing && !inlineValue) {
            if (i + 1 >= argc) {
                error = "option " + name + " needs a value";
                return false;
            }
            text = argv[++i];
        }
        long number = 0;
        if (row->takes == Takes::number && !parseWhole(text.c_str(), row->low, row->high, number)) {
            error = "option " + name + " needs a whole number from " + std::to_string(row->low) + " to " +
                    std::to_string(row->high) + ", not '" + text + "'";
            return false;
        }
        if (!row->store(options, text, number, error))
            return false;
        if (row->endsLine)
            return true;
        given |= row->given;
    }

    for (const Rule& rule : rules)
        if ((given & rule.all) == rule.all && (given & rule.none) == 0) {
            error = rule.error;
            return false;
        }
    options.mode = (given & givenRecord)     ? Options::Mode::record
                   : (given & givenTimedemo) ? Options::Mode::timedemo
                                             : Options::Mode::demo;
    return true;
}
