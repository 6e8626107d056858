// The command line's options, as parseOptions reads them: every mode and rule, the moment
// --start takes, what a refusal shows back, the screensaver's window, and the page's address
// read by the same table.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/options.h"

// Each row is run with a program name put in front as the first argument; for refused rows only a
// non-empty error is checked, and their mode column is never compared. The rows show these rules:
// --fps only with record or timedemo, --pixel-format not with record, --scale and --display only
// in window modes, --display from 1 to 64, and the screensaver options not mixed with --window,
// --display, --record or --timedemo.
TEST(Options, ParsesEveryModeAndRejectsWhatMakesNoSense)
{
    struct Case {
        std::vector<const char*> args;
        bool ok;
        Options::Mode mode;
    };
    using M = Options::Mode;
    const Case cases[] = {
        {{}, true, M::demo},
        {{"--window"}, true, M::demo},
        {{"--pixel-format", "rgb565"}, true, M::demo},
        {{"--pixel-format=bgr555", "--window"}, true, M::demo},
        {{"--record", "out", "--frames", "10"}, true, M::record},
        {{"--record=out", "--frames=10", "--fps=30"}, true, M::record},
        {{"--timedemo", "100", "--fps", "25", "--pixel-format", "rgb24"}, true, M::timedemo},
        {{"--help"}, true, M::help},
        {{"--version"}, true, M::version},
        {{"--bogus"}, false, M::demo},
        {{"extra"}, false, M::demo},
        {{"--record"}, false, M::demo},
        {{"--record", "out"}, false, M::demo},
        {{"--record", "", "--frames", "3"}, false, M::demo},
        {{"--frames", "10"}, false, M::demo},
        {{"--record", "out", "--frames", "0"}, false, M::demo},
        {{"--record", "out", "--frames", "12x"}, false, M::demo},
        {{"--record", "out", "--frames", "-3"}, false, M::demo},
        {{"--timedemo", "99999999999999999999"}, false, M::demo},
        {{"--timedemo", "10", "--record", "out", "--frames", "3"}, false, M::demo},
        {{"--fps", "30"}, false, M::demo},
        {{"--timedemo", "10", "--fps", "0"}, false, M::demo},
        {{"--pixel-format", "rgb16"}, false, M::demo},
        {{"--record", "out", "--frames", "3", "--pixel-format", "rgb565"}, false, M::demo},
        {{"--timedemo", "10", "--window"}, false, M::demo},
        {{"--window=yes"}, false, M::demo},
        {{"--record", "out", "--frames", "3", "--overwrite"}, true, M::record},
        {{"--overwrite"}, false, M::demo},
        {{"--timedemo", "10", "--overwrite"}, false, M::demo},
        {{"--record", "out", "--frames", "3", "--overwrite=yes"}, false, M::demo},
        {{"--data", "somewhere", "--window"}, true, M::demo},
        {{"--record", "out", "--frames", "3", "--data=somewhere"}, true, M::record},
        {{"--data"}, false, M::demo},
        {{"--data", ""}, false, M::demo},
        {{"--scale", "integer", "--display", "2", "--window"}, true, M::demo},
        {{"--scale=nearest"}, true, M::demo},
        {{"--scale", "blurry"}, false, M::demo},
        {{"--scale"}, false, M::demo},
        {{"--display", "0"}, false, M::demo},
        {{"--display", "65"}, false, M::demo},
        {{"--display", "first"}, false, M::demo},
        {{"--record", "out", "--frames", "3", "--scale", "sharp"}, false, M::demo},
        {{"--timedemo", "10", "--scale", "sharp"}, false, M::demo},
        {{"--timedemo", "10", "--display", "1"}, false, M::demo},
        {{"--list-displays"}, true, M::listDisplays},
        {{"--list-displays", "--bogus"}, true, M::listDisplays},
        {{"-root"}, true, M::screensaver},
        {{"--root", "--scale", "integer", "--pixel-format", "rgb565", "--data", "d"}, true, M::screensaver},
        {{"-window-id", "0x2a00007"}, true, M::screensaver},
        {{"--window-id=42", "-root"}, true, M::screensaver},
        {{"-window-id", "0"}, false, M::demo},
        {{"-window-id", "0x"}, false, M::demo},
        {{"-window-id", "12z"}, false, M::demo},
        {{"-window-id", "-5"}, false, M::demo},
        {{"-window-id", "0x100000000"}, false, M::demo},
        {{"-window-id"}, false, M::demo},
        {{"-root=yes"}, false, M::demo},
        {{"-root", "--window"}, false, M::demo},
        {{"-window-id", "5", "--display", "1"}, false, M::demo},
        {{"-root", "--record", "out", "--frames", "3"}, false, M::demo},
        {{"-window-id", "5", "--timedemo", "3"}, false, M::demo},
        {{"--start", "83.5"}, true, M::demo},
        {{"--record", "out", "--frames", "3", "--start=1:23.5"}, true, M::record},
        {{"--timedemo", "3", "--start", "0"}, true, M::timedemo},
        {{"-root", "--start", "30"}, true, M::screensaver},
        {{"--start"}, false, M::demo},
        {{"--start", "-1"}, false, M::demo},
    };
    for (const Case& c : cases) {
        // parseOptions receives argc and argv as main would, with the program name first.
        std::vector<const char*> argv{"brinkhoef"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string trace;
        for (const char* a : c.args)
            trace += std::string(" ") + a;
        SCOPED_TRACE(trace);
        Options options;
        std::string error;
        // The error text is printed only when the result is not what the row expects.
        EXPECT_EQ(parseOptions(int(argv.size()), argv.data(), options, error), c.ok) << error;
        if (c.ok)
            EXPECT_EQ(options.mode, c.mode);
        else
            EXPECT_FALSE(error.empty());
    }

    // What the display options get.
    const char* argv[] = {"brinkhoef", "--scale", "integer", "--display", "2"};
    // --display 2 is stored as screen 2 as given, and a default Options has scale sharp and screen
    // 0.
    Options options;
    std::string error;
    ASSERT_TRUE(parseOptions(5, argv, options, error)) << error;
    EXPECT_EQ(options.scale, ScaleMode::integer);
    EXPECT_EQ(options.screen, 2);
    Options defaults;
    EXPECT_EQ(defaults.scale, ScaleMode::sharp);
    EXPECT_EQ(defaults.screen, 0);
}

// An empty value is no value, for every option that takes one, inline or as the next word.
TEST(Options, AnEmptyValueIsRefusedAsAMissingOne)
{
    // optionsTakingAValue supplies the names, and at least nine are required, so a list that came
    // back short fails here.
    const std::vector<std::string> names = optionsTakingAValue();
    ASSERT_GE(names.size(), 9u);
    for (const std::string& name : names) {
        std::vector<std::vector<std::string>> lines = {{name, ""}};
        // Only names starting with "--" are also tried in the inline form "name=", which passes an
        // empty value in the same word.
        if (name.rfind("--", 0) == 0)
            lines.push_back({name + "="});
        for (const std::vector<std::string>& words : lines) {
            std::vector<const char*> argv{"brinkhoef"};
            for (const std::string& word : words)
                argv.push_back(word.c_str());
            SCOPED_TRACE(words.size() == 1 ? words[0] : name + " ''");
            Options options;
            std::string error;
            EXPECT_FALSE(parseOptions(int(argv.size()), argv.data(), options, error));
            // The message is exact and is the same whether the value is empty inline or given as
            // an empty next word.
            EXPECT_EQ(error, "option " + name + " needs a value");
        }
    }
}

// The page's address, read by the same table: its words, and the sentence the page shows.
TEST(Options, TheAddressIsReadAsTheCommandLineAndRefusedInThePagesWords)
{
    // Rebuilds the words as a query string such as "?timedemo=10&fps=0", used only to label
    // failures.
    auto spelled = [](const std::vector<AddressWord>& words) {
        std::string query;
        for (const AddressWord& w : words)
            query += (query.empty() ? "?" : "&") + w.name + "=" + w.value;
        return query;
    };
    struct Refused {
        std::vector<AddressWord> words;
        std::string sentence;
    };
    // From these rows: numbers must be plain digits, so a sign, exponent or fraction is refused.
    // timedemo and frames need 1 to 100000000, fps needs 1 to 1000, and scale must match one of
    // three lowercase words. An empty number or mode gets a "without" sentence instead of quoting
    // an empty value.
    const Refused refused[] = {
        {{{"timedemo", "abc"}}, "The address gives timedemo=abc, where timedemo needs a whole number from 1 to 100000000."},
        {{{"timedemo", "1e12"}}, "The address gives timedemo=1e12, where timedemo needs a whole number from 1 to 100000000."},
        {{{"timedemo", "2147483648"}}, "The address gives timedemo=2147483648, where timedemo needs a whole number from 1 to 100000000."},
        {{{"timedemo", "0"}}, "The address gives timedemo=0, where timedemo needs a whole number from 1 to 100000000."},
        {{{"timedemo", "6.5"}}, "The address gives timedemo=6.5, where timedemo needs a whole number from 1 to 100000000."},
        {{{"timedemo", "+600"}}, "The address gives timedemo=+600, where timedemo needs a whole number from 1 to 100000000."},
        {{{"timedemo", ""}}, "The address gives timedemo without a number, where timedemo needs a whole number from 1 to 100000000."},
        {{{"record", ""}, {"frames", "-1"}}, "The address gives frames=-1, where frames needs a whole number from 1 to 100000000."},
        {{{"record", ""}, {"frames", "100000001"}}, "The address gives frames=100000001, where frames needs a whole number from 1 to 100000000."},
        {{{"timedemo", "10"}, {"fps", "0"}}, "The address gives fps=0, where fps needs a whole number from 1 to 1000."},
        {{{"record", ""}, {"frames", "10"}, {"fps", "1001"}}, "The address gives fps=1001, where fps needs a whole number from 1 to 1000."},
        {{{"record", ""}}, "The address gives record without frames; record needs frames=N, a whole number from 1 to 100000000."},
        {{{"record", ""}, {"frames", "5"}, {"timedemo", "5"}}, "The address gives both record and timedemo; only one of them can run."},
        {{{"frames", "5"}}, "The address gives frames without record; frames only applies to record."},
        {{{"fps", "30"}}, "The address gives fps without record or timedemo; fps only applies to those."},
        {{{"scale", "smooth"}}, "The address gives scale=smooth, where scale needs sharp, integer or nearest."},
        {{{"scale", "Sharp"}}, "The address gives scale=Sharp, where scale needs sharp, integer or nearest."},
        {{{"scale", ""}}, "The address gives scale without a mode, where scale needs sharp, integer or nearest."},
        {{{"timedemo", "10"}, {"scale", "2"}}, "The address gives scale=2, where scale needs sharp, integer or nearest."},
        // Each word is read, the last of a name wins, as on the command line.
        {{{"fps", "30"}, {"timedemo", "5"}, {"fps", "x"}}, "The address gives fps=x, where fps needs a whole number from 1 to 1000."},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(spelled(c.words));
        Options options;
        AddressRefusal refusal;
        // readAddress returns false, and refusal carries the sentence the page shows.
        EXPECT_FALSE(readAddress(c.words, options, refusal));
        EXPECT_EQ(refusal.sentence(), c.sentence);
    }

    // The value shown back is bounded and apart from the page's own words, which the page sets
    // it among.
    const std::vector<AddressWord> warning = {{"scale", "YOUR COMPUTER IS INFECTED. Call 0800 000 000 now"}};
    // The refusal is kept in three parts, so the page can set the quoted value apart from its own
    // words.
    AddressRefusal refusal;
    Options options;
    EXPECT_FALSE(readAddress(warning, options, refusal));
    EXPECT_EQ(refusal.before, "The address gives scale=");
    // The value is cut to twenty characters and marked with the same three-byte sequence the
    // quoted test calls more.
    EXPECT_EQ(refusal.value, "YOUR COMPUTER IS INF\xE2\x80\xA6");
    EXPECT_EQ(refusal.after, ", where scale needs sharp, integer or nearest.");
    // The same refusal object is reused; a refusal for an empty value sets value back to empty.
    EXPECT_FALSE(readAddress({{"timedemo", ""}}, options, refusal));
    EXPECT_EQ(refusal.value, "");

    using M = Options::Mode;
    struct Taken {
        std::vector<AddressWord> words;
        M mode;
        long frames;
        int fps;
        ScaleMode scale;
    };
    // With no words the defaults are mode demo, frames 0, fps 60 and scale sharp. timedemo's count
    // is stored in frames, as record's is (250 gives frames 250).
    const Taken taken[] = {
        {{}, M::demo, 0, 60, ScaleMode::sharp},
        {{{"scale", "nearest"}}, M::demo, 0, 60, ScaleMode::nearest},
        {{{"record", ""}, {"frames", "80"}, {"fps", "1000"}}, M::record, 80, 1000, ScaleMode::sharp},
        {{{"timedemo", "250"}, {"fps", "30"}, {"scale", "integer"}}, M::timedemo, 250, 30, ScaleMode::integer},
        {{{"timedemo", "100000000"}}, M::timedemo, 100000000, 60, ScaleMode::sharp},
        // A switch's value is not read; what the address does not take is passed over, the
        // command line's own options among them.
        {{{"record", "yes"}, {"frames", "3"}}, M::record, 3, 60, ScaleMode::sharp},
        {{{"utm_source", "x"}, {"window", ""}, {"data", ""}, {"display", "9"}, {"Timedemo", "0"}}, M::demo, 0, 60,
         ScaleMode::sharp},
    };
    // Unknown names, names that differ only in case, and command-line-only names such as window,
    // data and display are passed over without a refusal.
    for (const Taken& c : taken) {
        SCOPED_TRACE(spelled(c.words));
        Options options;
        AddressRefusal refusal;
        ASSERT_TRUE(readAddress(c.words, options, refusal)) << refusal.sentence();
        EXPECT_EQ(options.mode, c.mode);
        EXPECT_EQ(options.frames, c.frames);
        EXPECT_EQ(options.fps, c.fps);
        EXPECT_EQ(options.scale, c.scale);
    }
}

// parseStartTime reads plain seconds or minutes, a colon, and two-digit seconds from 00 to 59,
// each with at most nine decimals. The result is integer nanoseconds, capped at exactly 86400 s.
// For example, 1:23.5 is 60 + 23.5 = 83.5 s, or 83500000000 ns, and minutes may exceed 59, as
// 1440:00 does.
TEST(Options, StartTakesSecondsOrMinutesAndSecondsUpToADayExactly)
{
    struct Case {
        const char* text;
        long long nanoseconds;  // -1: refused
    };
    const Case cases[] = {
        {"0", 0},
        {"83.5", 83500000000},
        {"83", 83000000000},
        {"0.1", 100000000},  // exactly, where a double would not be
        {"150.000000001", 150000000001},
        {"1:23", 83000000000},
        {"1:23.5", 83500000000},
        {"3:23", 203000000000},
        {"0:00.25", 250000000},
        {"1440:00", 86400000000000},  // a day
        {"86400", 86400000000000},
        {"86400.000000001", -1},
        {"1440:00.5", -1},
        {"-1", -1},
        {"-0:01", -1},
        {"", -1},
        {"abc", -1},
        {"nan", -1},
        {"inf", -1},
        {"1e3", -1},
        {"0x10", -1},
        {"+5", -1},
        {" 5", -1},
        {"5 ", -1},
        {".5", -1},
        {"5.", -1},
        {"1.2345678901", -1},  // finer than a nanosecond
        {"1:5", -1},           // seconds are two digits after a colon
        {"1:60", -1},
        {"1:123", -1},
        {"1:2:03", -1},
        {":30", -1},
        {"99999999999999999999", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        // Preset to -7 so a stray write would show; for refused input its value is not checked.
        std::int64_t ns = -7;
        EXPECT_EQ(parseStartTime(c.text, ns), c.nanoseconds >= 0);
        if (c.nanoseconds >= 0) {
            EXPECT_EQ(ns, c.nanoseconds);
        }
    }
}

// What a refusal shows back of a value: a short prefix, on one line, every character as it
// reads.
TEST(Options, AValueShownBackIsAShortPrefixOnOneLine)
{
    // more marks a cut, and bad replaces each character that may not be shown.
    const std::string more = "\xE2\x80\xA6", bad = "\xEF\xBF\xBD";
    const auto repeat = [](const std::string& text, int times) {
        std::string all;
        for (int i = 0; i < times; ++i)
            all += text;
        return all;
    };
    // quoted keeps up to twenty characters. Control characters, line and paragraph breaks,
    // direction overrides, isolates, marks and zero-width spaces each become one bad. Malformed
    // UTF-8 becomes one bad per byte: two for the overlong pair, three for the surrogate, two for
    // the cut-off sequence, and four beyond the Unicode range.
    const struct {
        const char* what;
        std::string text, shown;
    } cases[] = {
        {"empty", "", ""},
        {"20 characters, whole", "12345678901234567890", "12345678901234567890"},
        {"21", "123456789012345678901", "12345678901234567890" + more},
        {"5000", std::string(5000, 'x'), std::string(20, 'x') + more},
        {"a message", "YOUR COMPUTER IS INFECTED. Call 0800 000 000", "YOUR COMPUTER IS INF" + more},
        // Characters count, not bytes, and a cut never splits one.
        {"letters of two and four bytes", repeat("\xC3\xA4\xF0\x9F\x98\x80", 11), repeat("\xC3\xA4\xF0\x9F\x98\x80", 10) + more},
        {"line breaks and tabs", "a\nb\r\tc\x7f", "a" + bad + "b" + bad + bad + "c" + bad},
        {"a C1 control (NEL)", "a\xC2\x85" "b", "a" + bad + "b"},
        {"line separator", "a\xE2\x80\xA8" "b", "a" + bad + "b"},
        {"right-to-left override", "\xE2\x80\xAE" "lanretni", bad + "lanretni"},
        {"isolate and mark", "\xE2\x81\xA6" "x\xE2\x80\x8F", bad + "x" + bad},
        {"zero-width space", "sha\xE2\x80\x8Brp", "sha" + bad + "rp"},
        {"a stray byte", "\xFF" "ok", bad + "ok"},
        {"an overlong slash", "\xC0\xAF", bad + bad},
        {"a surrogate", "\xED\xA0\x80", bad + bad + bad},
        {"cut short", "ok\xE2\x82", "ok" + bad + bad},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", bad + bad + bad + bad},
    };
    // The cut counts characters: eleven pairs hold 22 characters, so ten whole pairs are kept
    // before more.
    for (const auto& c : cases)
        EXPECT_EQ(quoted(c.text), c.shown) << c.what;
}

// xscreensaver starts its hacks with --root and its window in XSCREENSAVER_WINDOW; its
// preview adds --window-id.
TEST(Options, TheWindowDrawnIntoIsWindowIdsElseXscreensaversElseTheRoot)
{
    // The cases check precedence: a --window-id value beats the variable, the variable beats
    // --root alone, and targetWindow stays 0 when the root is drawn into.
    struct Case {
        std::vector<const char*> args;
        // Passed as parseOptions' fifth argument; null and an empty string both leave the mode to
        // the command line.
        const char* variable;  // XSCREENSAVER_WINDOW, null: not set
        bool ok;
        Options::Mode mode;
        unsigned long window;
    };
    using M = Options::Mode;
    // The variable alone turns an empty command line into screensaver mode; a bogus value or 0 is
    // refused only when the variable would be read. 0xffffffff is the largest window id taken, and
    // hex digits may be in either case.
    const Case cases[] = {
        {{"-root"}, nullptr, true, M::screensaver, 0},
        {{"-window-id", "0x2A00007"}, nullptr, true, M::screensaver, 0x2a00007},
        {{"--window-id", "44040199"}, nullptr, true, M::screensaver, 44040199},
        {{"--window-id", "0xffffffff"}, nullptr, true, M::screensaver, 0xffffffff},
        {{"--root"}, "0x2a00007", true, M::screensaver, 0x2a00007},
        {{}, "0x2a00007", true, M::screensaver, 0x2a00007},
        {{"--root", "--window-id", "0x51"}, "0x2a00007", true, M::screensaver, 0x51},
        {{}, "", true, M::demo, 0},
        {{"--root"}, "", true, M::screensaver, 0},
        {{}, "bogus", false, M::demo, 0},
        {{"--root"}, "0", false, M::demo, 0},
        // Where the line says where the picture goes, the variable is not read.
        {{"--window"}, "bogus", true, M::demo, 0},
        {{"--display", "1"}, "0x2a00007", true, M::demo, 0},
        {{"--record", "out", "--frames", "3"}, "0x2a00007", true, M::record, 0},
        {{"--timedemo", "3"}, "0x2a00007", true, M::timedemo, 0},
        {{"--version"}, "bogus", true, M::version, 0},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"brinkhoef"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string trace = c.variable ? std::string("XSCREENSAVER_WINDOW=") + c.variable : "";
        for (const char* a : c.args)
            trace += std::string(" ") + a;
        SCOPED_TRACE(trace);
        Options options;
        std::string error;
        EXPECT_EQ(parseOptions(int(argv.size()), argv.data(), options, error, c.variable), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(options.mode, c.mode);
            EXPECT_EQ(options.targetWindow, c.window);
        } else {
            // Every refusal here comes from the variable, so each message must start by quoting
            // it.
            EXPECT_EQ(error.rfind("XSCREENSAVER_WINDOW is '", 0), 0u) << error;
        }
    }
}

// xscreensaver makes the hack's command line from its description (dist/brinkhoef.xml): the
// command's arguments, then those of the choices made; its settings' preview adds
// --window-id. Every line it can make is one the program takes.
TEST(Options, EveryLineTheScreensaverDescriptionMakesIsOneTheProgramTakes)
{
    // BRINKHOEF_SOURCE_DIR is a macro giving the source tree, so the test reads the description
    // file shipped with the program.
    std::ifstream in(std::string(BRINKHOEF_SOURCE_DIR) + "/dist/brinkhoef.xml");
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NE(xml.find("<screensaver name=\"brinkhoef\""), std::string::npos) << xml;
    // The quoted value after each `prefix`, in order.
    auto values = [&](const std::string& prefix) {
        std::vector<std::string> found;
        // A plain substring search, not an XML parser: each match's value runs to the next double
        // quote, and the search goes on from just past the prefix.
        for (size_t at = xml.find(prefix); at != std::string::npos; at = xml.find(prefix, at)) {
            at += prefix.size();
            const size_t end = xml.find('"', at);
            // A value with no closing quote ends the search.
            if (end == std::string::npos)
                break;
            found.push_back(xml.substr(at, end - at));
        }
        return found;
    };
    const std::vector<std::string> command = values("<command arg=\"");
    std::vector<std::string> choices = values("arg-set=\"");
    // The command must be exactly "--root"; any other argument there would be added to every line
    // xscreensaver makes.
    ASSERT_EQ(command, std::vector<std::string>{"--root"});
    EXPECT_EQ(choices.size(), 2u);
    // The empty choice stands for a choice left at its default, which adds no arguments.
    choices.push_back("");  // each choice's default gives nothing
    for (const std::string& choice : choices)
        for (const bool preview : {false, true}) {
            std::vector<std::string> words = command;
            // Each choice's arg-set is split on whitespace into separate words, as the shell would
            // split them.
            std::istringstream split(choice);
            for (std::string word; split >> word;)
                words.push_back(word);
            if (preview)
                words.insert(words.end(), {"--window-id", "0x400130"});
            std::vector<const char*> argv{"brinkhoef"};
            std::string trace;
            for (const std::string& word : words) {
                argv.push_back(word.c_str());
                trace += " " + word;
            }
            SCOPED_TRACE(trace);
            Options options;
            std::string error;
            // The variable is always set, as xscreensaver sets it; a preview's --window-id must
            // override it, and otherwise the variable's window is used.
            EXPECT_TRUE(parseOptions(int(argv.size()), argv.data(), options, error, "0x80000c")) << error;
            EXPECT_EQ(options.mode, Options::Mode::screensaver);
            EXPECT_EQ(options.targetWindow, preview ? 0x400130u : 0x80000cu);
        }
}
