#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/frame_loop.h"
#include "display/scaler.h"

// The command line. With no arguments the program is the demo as it always was; everything
// else is an addition for capture, measurement and testing.
struct Options {
    // screensaver: the demo drawn into another program's X window (xscreensaver's), or the root
    // window, as xscreensaver's hacks are: -root, -window-id or XSCREENSAVER_WINDOW.
    enum class Mode { demo, screensaver, record, timedemo, listDisplays, help, version };
    Mode mode = Mode::demo;
    std::string recordDirectory;
    bool overwrite = false;    // --record: remove the frames a directory already holds
    long frames = 0;           // --record: frames to write; --timedemo: frame-loop passes
    int fps = 60;
    bool window = false;       // a resizable window instead of full screen
    std::string pixelFormat;   // empty: whatever the display offers
    std::string dataFolder;    // --data; empty: found as chooseDataFolder says
    ScaleMode scale = ScaleMode::sharp;
    int screen = 0;            // the screen full screen takes, 1 the first listed; 0: the primary one
    unsigned long targetWindow = 0;  // screensaver: the X window drawn into; 0: the root window
    std::int64_t startAt = 0;  // --start: where the demo starts, nanoseconds after the music began
};

// What --start, ?start= and #t= take, as their refusals say it.
extern const char* const startForm;

// A moment of the music as --start takes it: seconds ("83.5") or minutes and seconds ("1:23",
// "1:23.5"), up to nine decimals, from 0 to latestStart; false for anything else.
bool parseStartTime(const std::string& text, std::int64_t& nanoseconds);

// False with a one-line reason when the arguments are not a valid command line.
// screensaverWindow is XSCREENSAVER_WINDOW's value, null where it is not set: the window
// xscreensaver gives its hacks, taken as -window-id would be unless the command line says
// where the picture goes.
bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error,
                  const char* screensaverWindow = nullptr);

// The text of --help.
extern const char* const usageText;

// A value from outside (an argument, a word of the address) as a refusal shows it back: its
// first 20 characters at most, then "…", on one line. Control characters, invisible marks that
// reorder or hide text and bytes that are no UTF-8 each become U+FFFD, so that a value can
// neither run on for pages, break the line, nor read as the rest of the message.
std::string quoted(const std::string& text);

// A word of the page's address (index.html?timedemo=N&fps=F): its name and its value, empty
// for a bare name.
struct AddressWord {
    std::string name;
    std::string value;
};
// The sentence the page shows when it refuses an address, with the value it shows back
// (quoted, empty where it shows none) apart from its own words, which the page sets it among.
struct AddressRefusal {
    std::string before, value, after;
    std::string sentence() const { return before + value + after; }
};
// The address read as the command line is: the options the table names for the page, under
// their bare names, with the same ranges and rules; names it does not take are passed over, as
// an address may carry others. False with the page's sentence when it refuses them.
bool readAddress(const std::vector<AddressWord>& words, Options& options, AddressRefusal& refusal);

// The options that take a value, by name, in the table's order.
std::vector<std::string> optionsTakingAValue();
