#pragma once
#include <string>

#include "display/scaler.h"

// The command line. With no arguments the program is the demo as it always was; everything
// else is an addition for capture, measurement and testing.
struct Options {
    enum class Mode { demo, record, timedemo, listDisplays, help, version };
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
};

// False with a one-line reason when the arguments are not a valid command line.
bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// The text of --help.
extern const char* const usageText;
