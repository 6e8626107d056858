#include "core/options.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "display/converters.h"

const char* const usageText =
    "usage: brinkhoef [--window] [--scale MODE] [--display N] [--pixel-format NAME]\n"
    "                 [--start T] [--data DIR]\n"
    "       brinkhoef -root | -window-id ID [--scale MODE] [--pixel-format NAME]\n"
    "                 [--data DIR]\n"
    "       brinkhoef --list-displays\n"
    "       brinkhoef --record DIR --frames N [--fps F] [--start T] [--overwrite]\n"
    "                 [--data DIR]\n"
    "       brinkhoef --timedemo N [--fps F] [--start T] [--pixel-format NAME] [--data DIR]\n"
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
    "  -root                a screensaver on X11: draw into the root window, without sound or\n"
    "                       keys, until SIGTERM or SIGINT\n"
    "  -window-id ID        ... into the X window ID (decimal or 0x hexadecimal) instead, as\n"
    "                       into XSCREENSAVER_WINDOW's, which xscreensaver gives (both also\n"
    "                       with two dashes)\n"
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
    "  --start T            start where the demo is T after the music began, the music\n"
    "                       too: seconds (83.5) or M:SS (1:23, 1:23.5), up to 24 hours; with\n"
    "                       --record, frame 0 is the frame T x F of a whole recording\n"
    "  --data DIR           read the demo's files from DIR (BRINKHOEF_DATA_DIR=DIR does\n"
    "                       the same; --data wins)\n"
    "  --help, --version\n"
    "\n"
    "Exit codes: 0 after Escape, close, SIGINT or SIGTERM (or when the audio cannot\n"
    "start), 1 when no display (or no window ID) can be opened, 2 for a bad command line or\n"
    "an output that cannot be written (the record directory, a frame, standard output, the\n"
    "window drawn into once it is gone).\n";

// Enough for every value the options take and for a mistyped option's name; too little to
// carry a message of someone else's.
constexpr int quotedCharacters = 20;

// The character that starts at text[at], moving at past it; -1 where the bytes there are no
// UTF-8 (a stray, overlong or cut-short sequence, a surrogate), which moves at by one byte.
static long nextCharacter(const std::string& text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || at + std::size_t(length) > text.size()) {
        ++at;
        return -1;
    }
    long c = length == 1 ? long(lead) : long(lead & (0x7f >> length));
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) {
            ++at;
            return -1;
        }
        c = (c << 6) | (byte(at + i) & 0x3f);
    }
    constexpr long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[length] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
        ++at;
        return -1;
    }
    at += std::size_t(length);
    return c;
}

// Characters that move or hide what is around them: controls (line breaks among them), the line
// and paragraph separators, the marks and embeddings that change the direction of text, and
// the invisible joiners and spaces.
static bool misleads(long c)
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x061c || (c >= 0x200b && c <= 0x200f) ||
           (c >= 0x2028 && c <= 0x202e) || (c >= 0x2060 && c <= 0x2069) || c == 0xfeff;
}

std::string quoted(const std::string& text)
{
    std::string shown;
    std::size_t at = 0;
    for (int count = 0; at < text.size() && count < quotedCharacters; ++count) {
        const std::size_t from = at;
        const long c = nextCharacter(text, at);
        if (c < 0 || misleads(c))
            shown += "\xEF\xBF\xBD";  // U+FFFD
        else
            shown.append(text, from, at - from);
    }
    if (at < text.size())
        shown += "\xE2\x80\xA6";  // "…"
    return shown;
}

static bool parseWhole(const char* text, long low, long high, long& value)
{
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && ptr == end && ptr != text && value >= low && value <= high;
}

// An X window's id as xscreensaver and xwininfo write it: decimal, or hexadecimal after 0x.
static bool parseWindowId(const std::string& text, unsigned long& id)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* first = text.c_str() + (hex ? 2 : 0);
    const char* end = text.c_str() + text.size();
    std::uint32_t value = 0;  // the protocol's ids are 32 bits
    const auto [ptr, ec] = std::from_chars(first, end, value, hex ? 16 : 10);
    if (ec != std::errc() || ptr != end || ptr == first || value == 0)
        return false;
    id = value;
    return true;
}

const char* const startForm = "a moment of the music from 0 to 24 hours, in seconds (83.5) or M:SS (1:23.5)";

static const char* const windowIdForm = "a window id, decimal or 0x hexadecimal";

// Names as a refusal lists them: "a b c", or with "a, b or c".
template <typename Row, std::size_t count>
static std::string listNames(const Row (&rows)[count], const char* between, const char* beforeLast)
{
    std::string list;
    for (std::size_t i = 0; i < count; ++i)
        list.append(i == 0 ? "" : i + 1 == count ? beforeLast : between).append(rows[i].name);
    return list;
}

// Digits only, at least one, into value; false when there are none, others, or too many.
static bool parseDigits(std::string_view text, std::int64_t& value)
{
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && text.size() <= 12 && text.find_first_not_of("0123456789") == std::string_view::npos &&
           ec == std::errc() && ptr == text.data() + text.size();
}

bool parseStartTime(const std::string& text, std::int64_t& nanoseconds)
{
    std::string_view rest = text;
    std::int64_t minutes = 0;
    const std::size_t colon = rest.find(':');
    if (colon != std::string_view::npos) {
        // M:SS, the seconds always two digits, as a clock writes them
        if (!parseDigits(rest.substr(0, colon), minutes) || rest.size() < colon + 3 ||
            (rest.size() > colon + 3 && rest[colon + 3] != '.') || rest[colon + 1] > '5')
            return false;
        rest.remove_prefix(colon + 1);
    }
    const std::size_t point = rest.find('.');
    std::int64_t seconds = 0;
    if (!parseDigits(rest.substr(0, point), seconds))
        return false;
    std::int64_t fraction = 0;
    if (point != std::string_view::npos) {
        const std::string_view decimals = rest.substr(point + 1);
        if (decimals.size() > 9 || !parseDigits(decimals, fraction))
            return false;
        for (std::size_t i = decimals.size(); i < 9; ++i)
            fraction *= 10;
    }
    constexpr std::int64_t second = 1000000000;
    if (minutes > latestStart / second / 60 || seconds > latestStart / second)
        return false;
    nanoseconds = (minutes * 60 + seconds) * second + fraction;
    return nanoseconds <= latestStart;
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
    givenTarget = 1u << 9,  // -root or -window-id
};

enum class Takes { nothing, text, number };

// How the page's address (index.html?timedemo=N) takes an option: by its bare name, and in
// the words of its refusals. Options without a name there are not read from it: the page has
// no window, display or directory to name.
struct InAddress {
    const char* name = nullptr;
    // What an empty value lacks ("timedemo without a number"); null: a switch (?record), whose
    // value is not read and which stores nothing.
    const char* lacks = nullptr;
    // What a text must be; a number's range says it for numbers.
    std::string (*needs)() = nullptr;
};

struct OptionRow {
    const char* name;
    Takes takes;
    long low, high;  // a number's range
    unsigned given;
    // Stores the value (never empty: that is refused before); false, with error set, when the
    // text is not one.
    bool (*store)(Options& options, const std::string& text, long number, std::string& error);
    bool endsLine = false;  // --help, --version: the rest of the line is not read
    InAddress address = {};
};

constexpr long mostFrames = 100000000;
constexpr long mostScreens = 64;

bool storeWindowId(Options& o, const std::string& text, long, std::string& error)
{
    if (parseWindowId(text, o.targetWindow))
        return true;
    error = "option -window-id needs " + std::string(windowIdForm) + ", not '" + quoted(text) + "'";
    return false;
}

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
    // In the page a switch: its frames go to the page's script, not to a directory.
    {"--record", Takes::text, 0, 0, givenRecord,
     [](Options& o, const std::string& text, long, std::string&) { o.recordDirectory = text; return true; }, false,
     {"record"}},
    {"--frames", Takes::number, 1, mostFrames, givenFrames,
     [](Options& o, const std::string&, long n, std::string&) { o.frames = n; return true; }, false,
     {"frames", "a number"}},
    {"--timedemo", Takes::number, 1, mostFrames, givenTimedemo,
     [](Options& o, const std::string&, long n, std::string&) { o.frames = n; return true; }, false,
     {"timedemo", "a number"}},
    {"--fps", Takes::number, 1, 1000, givenFps,
     [](Options& o, const std::string&, long n, std::string&) { o.fps = int(n); return true; }, false,
     {"fps", "a number"}},
    {"--overwrite", Takes::nothing, 0, 0, givenOverwrite,
     [](Options& o, const std::string&, long, std::string&) { o.overwrite = true; return true; }},
    {"--window", Takes::nothing, 0, 0, givenWindow,
     [](Options& o, const std::string&, long, std::string&) { o.window = true; return true; }},
    {"--data", Takes::text, 0, 0, 0,
     [](Options& o, const std::string& text, long, std::string&) { o.dataFolder = text; return true; }},
    {"--scale", Takes::text, 0, 0, givenScale,
     [](Options& o, const std::string& text, long, std::string& error) {
         const ScaleModeName* mode = findScaleMode(text.c_str());
         if (!mode) {
             error = "unknown scaling mode '" + quoted(text) + "' (" + listNames(scaleModeNames, " ", " ") + ")";
             return false;
         }
         o.scale = mode->mode;
         return true;
     },
     false, {"scale", "a mode", [] { return listNames(scaleModeNames, ", ", " or "); }}},
    {"--start", Takes::text, 0, 0, 0,
     [](Options& o, const std::string& text, long, std::string& error) {
         if (parseStartTime(text, o.startAt))
             return true;
         error = "option --start needs " + std::string(startForm) + ", not '" + quoted(text) + "'";
         return false;
     },
     false, {"start", "a moment", [] { return std::string(startForm); }}},
    {"--display", Takes::number, 1, mostScreens, givenDisplay,
     [](Options& o, const std::string&, long n, std::string&) { o.screen = int(n); return true; }},
    // xscreensaver's hacks take one dash; its newer descriptions give two.
    {"-root", Takes::nothing, 0, 0, givenTarget,
     [](Options&, const std::string&, long, std::string&) { return true; }},  // targetWindow 0
    {"--root", Takes::nothing, 0, 0, givenTarget,
     [](Options&, const std::string&, long, std::string&) { return true; }},  // targetWindow 0
    {"-window-id", Takes::text, 0, 0, givenTarget, storeWindowId},
    {"--window-id", Takes::text, 0, 0, givenTarget, storeWindowId},
    {"--pixel-format", Takes::text, 0, 0, givenPixelFormat,
     [](Options& o, const std::string& text, long, std::string& error) {
         o.pixelFormat = text;
         if (!findPixelFormat(text.c_str()))
             error = "unknown pixel format '" + quoted(text) + "' (" + listNames(pixelFormats, " ", " ") + ")";
         return error.empty();
     }},
};

// How a rule reads in the page's address, where it holds there (the page's present scales
// in every mode, so --scale goes with all of them there).
enum class AddressRule {
    no,
    oneMode,   // "both A and B; only one of them can run"
    needs,     // "A without B; A needs B=N, a whole number from ..."
    onlyWith,  // "A without B or C; A only applies to B" (to "those", where there are more)
};

// What may not be given together, or not alone.
struct Rule {
    unsigned all;   // these all given ...
    unsigned none;  // ... and none of these: the line is refused
    const char* error;
    AddressRule address = AddressRule::no;
};
const Rule rules[] = {
    {givenRecord | givenTimedemo, 0, "--record and --timedemo cannot be used together", AddressRule::oneMode},
    {givenRecord, givenFrames, "--record needs --frames N", AddressRule::needs},
    {givenFrames, givenRecord, "--frames only applies to --record", AddressRule::onlyWith},
    {givenOverwrite, givenRecord, "--overwrite only applies to --record"},
    {givenFps, givenRecord | givenTimedemo, "--fps only applies to --record and --timedemo", AddressRule::onlyWith},
    {givenWindow | givenRecord, 0, "--window does not apply to --record or --timedemo"},
    {givenWindow | givenTimedemo, 0, "--window does not apply to --record or --timedemo"},
    {givenPixelFormat | givenRecord, 0, "--pixel-format does not apply to --record (frames are written as RGB)"},
    {givenScale | givenRecord, 0, "--scale does not apply to --record or --timedemo (frames are 640x480)"},
    {givenScale | givenTimedemo, 0, "--scale does not apply to --record or --timedemo (frames are 640x480)"},
    {givenDisplay | givenRecord, 0, "--display does not apply to --record or --timedemo"},
    {givenDisplay | givenTimedemo, 0, "--display does not apply to --record or --timedemo"},
    {givenTarget | givenRecord, 0, "-root and -window-id do not apply to --record or --timedemo"},
    {givenTarget | givenTimedemo, 0, "-root and -window-id do not apply to --record or --timedemo"},
    {givenTarget | givenWindow, 0, "--window does not apply to -root or -window-id (the picture goes into that window)"},
    {givenTarget | givenDisplay, 0, "--display does not apply to -root or -window-id (the window is on its own screen)"},
};

const OptionRow* findOption(const std::string& name)
{
    for (const OptionRow& row : optionTable)
        if (name == row.name)
            return &row;
    return nullptr;
}

const OptionRow* findInAddress(const std::string& name)
{
    for (const OptionRow& row : optionTable)
        if (row.address.name && name == row.address.name)
            return &row;
    return nullptr;
}

std::string wholeNumber(const OptionRow& row)
{
    return "a whole number from " + std::to_string(row.low) + " to " + std::to_string(row.high);
}

// Why a value is not taken.
enum class ValueFault { none, empty, notNumber, notStored };

// Checks a value against its row and stores it. An empty value is none: an option that takes
// one needs one.
ValueFault takeValue(const OptionRow& row, const std::string& text, Options& options, std::string& storeError)
{
    if (row.takes != Takes::nothing && text.empty())
        return ValueFault::empty;
    long number = 0;
    if (row.takes == Takes::number && !parseWhole(text.c_str(), row.low, row.high, number))
        return ValueFault::notNumber;
    return row.store(options, text, number, storeError) ? ValueFault::none : ValueFault::notStored;
}

const Rule* brokenRule(unsigned given, bool inAddress)
{
    for (const Rule& rule : rules)
        if ((given & rule.all) == rule.all && (given & rule.none) == 0 &&
            (!inAddress || rule.address != AddressRule::no))
            return &rule;
    return nullptr;
}

Options::Mode modeOf(unsigned given)
{
    return (given & givenRecord)     ? Options::Mode::record
           : (given & givenTimedemo) ? Options::Mode::timedemo
           : (given & givenTarget)   ? Options::Mode::screensaver
                                     : Options::Mode::demo;
}

// The address's names of the options whose bits these are, in the table's order: "a", "a or b".
std::string addressNames(unsigned bits, const char* beforeLast = " or ")
{
    std::string names;
    for (const OptionRow& row : optionTable)
        if (row.address.name && (bits & row.given)) {
            names.append(names.empty() ? "" : beforeLast).append(row.address.name);
            bits &= ~row.given;
        }
    return names;
}

// The rule in the page's words, as they follow "The address gives ".
std::string addressRefusal(const Rule& rule)
{
    const std::string a = addressNames(rule.all, " and "), b = addressNames(rule.none);
    switch (rule.address) {
    case AddressRule::oneMode:
        return "both " + a + "; only one of them can run";
    case AddressRule::needs:
        return a + " without " + b + "; " + a + " needs " + b + "=N, " + wholeNumber(*findInAddress(b));
    case AddressRule::onlyWith:
        return a + " without " + b + "; " + a + " only applies to " +
               (b.find(' ') == std::string::npos ? b : "those");
    case AddressRule::no:
        break;
    }
    return rule.error;
}

}  // namespace

std::vector<std::string> optionsTakingAValue()
{
    std::vector<std::string> names;
    for (const OptionRow& row : optionTable)
        if (row.takes != Takes::nothing)
            names.push_back(row.name);
    return names;
}

bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error,
                  const char* screensaverWindow)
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
            error = "unknown option '" + quoted(argv[i]) + "'";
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
        switch (takeValue(*row, text, options, error)) {
        case ValueFault::empty:
            error = "option " + name + " needs a value";
            return false;
        case ValueFault::notNumber:
            error = "option " + name + " needs " + wholeNumber(*row) + ", not '" + quoted(text) + "'";
            return false;
        case ValueFault::notStored:
            return false;
        case ValueFault::none:
            break;
        }
        if (row->endsLine)
            return true;
        given |= row->given;
    }

    if (const Rule* rule = brokenRule(given, false)) {
        error = rule->error;
        return false;
    }
    // The window of -window-id, else xscreensaver's (it gives --root and the variable), else
    // the root. The variable is left alone where the line says where the picture goes.
    const bool elsewhere = given & (givenRecord | givenTimedemo | givenWindow | givenDisplay);
    if (options.targetWindow == 0 && screensaverWindow && *screensaverWindow && !elsewhere) {
        if (!parseWindowId(screensaverWindow, options.targetWindow)) {
            error = "XSCREENSAVER_WINDOW is '" + quoted(screensaverWindow) + "', not " + windowIdForm;
            return false;
        }
        given |= givenTarget;
    }
    options.mode = modeOf(given);
    return true;
}

bool readAddress(const std::vector<AddressWord>& words, Options& options, AddressRefusal& refusal)
{
    unsigned given = 0;
    for (const AddressWord& word : words) {
        const OptionRow* row = findInAddress(word.name);
        if (!row)
            continue;
        if (row->address.lacks) {
            std::string unused;
            const ValueFault fault = takeValue(*row, word.value, options, unused);
            if (fault != ValueFault::none) {
                const std::string name = row->address.name;
                const std::string needs = row->takes == Takes::number ? wholeNumber(*row) : row->address.needs();
                const std::string after = ", where " + name + " needs " + needs + ".";
                if (fault == ValueFault::empty)
                    refusal = {"The address gives " + name + " without " + row->address.lacks + after, "", ""};
                else
                    refusal = {"The address gives " + name + "=", quoted(word.value), after};
                return false;
            }
        }
        given |= row->given;
    }
    if (const Rule* rule = brokenRule(given, true)) {
        refusal = {"The address gives " + addressRefusal(*rule) + ".", "", ""};
        return false;
    }
    options.mode = modeOf(given);
    return true;
}
