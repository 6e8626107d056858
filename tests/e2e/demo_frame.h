#pragma once
#include <string>

#include "base/pixel.h"
#include "display/converters.h"
#include "tests/e2e/xvfb.h"

// What the end-to-end tests on any screen share: a directory to run the program in, and the
// check that a screenshot shows the program's frame.

// A working directory whose data/ holds the build's data files. Until the build makes its own
// music, a second of silent MP3 frames stands in for it: without a music file the program would
// show its error box and wait for a click.
struct RunDirectory : TempDir {
    RunDirectory();
};

// The background the program shows in the band, or null while it has none to show (then the
// band stays black).
struct Background {
    Pixel* pixels = nullptr;
    Background();
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    Pixel at(int x, int y) const { return pixels && y >= 80 && y < 400 ? pixels[(y - 80) * 640 + x] & 0xFFFFFF : 0; }
};

// "" when the screen shows the 640x480 picture scaled into its centre with the aspect ratio
// kept (black bars beside or above it), and every pixel where only black or the background
// can be (the rows outside the band; columns 0-9 and 266-319 of the band, beside the effect
// window and left of the text) shows what the picture format makes of it, at the screen's
// precision within tolerance steps. Each picture pixel is looked at in the middle of the
// screen pixels it covers. Otherwise the first mismatch, with where it is.
std::string compareWithFrame(const Screenshot& shot, const PixelFormat& format, const Background& background,
                             int tolerance);
