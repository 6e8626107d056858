#pragma once
#include <string>

#include <vector>

#include "base/pixel.h"
#include "display/converters.h"
#include "display/scaler.h"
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

// Where each frame pixel shows alone on a screen of this size in this mode: for each frame
// column and row, the screen column and row in the middle of those that show it and nothing
// else, or -1 where there is none (sharp at less than twice the frame's size).
struct PurePixels {
    PictureArea area;
    std::vector<int> columns, rows;
};
PurePixels purePixels(ScaleMode mode, int screenWidth, int screenHeight);

// "" when the screen shows the 640x480 picture placed as the mode places it (black around it),
// and every pixel where only black or the background can be (the rows outside the band;
// columns 0-9 and 266-319 of the band, beside the effect window and left of the text) shows
// what the picture format makes of it, at the screen's precision within tolerance steps.
// Each picture pixel is looked at where it shows alone. Otherwise the first mismatch, with
// where it is.
std::string compareWithFrame(const Screenshot& shot, const PixelFormat& format, const Background& background,
                             int tolerance, ScaleMode mode = ScaleMode::sharp);

// The frame a part of a screenshot of 8-bit channels (a window's) shows in this mode, read
// where each frame pixel shows alone, as 0xRRGGBB; false when one shows nowhere alone.
bool readFrame(const Screenshot& shot, const ScreenPart& part, ScaleMode mode, std::vector<Pixel>& frame);
// "" when the part is, pixel for pixel, what the scaler makes of the frame in this mode on a
// screen of the part's size, black around the picture; else the first difference.
std::string compareWithScaler(const Screenshot& shot, const ScreenPart& part, ScaleMode mode,
                              const std::vector<Pixel>& frame);
// "" when the part shows the scaler's picture, in this mode, of a frame that is not all black
// (the demo has drawn); else what it shows instead.
std::string showsScalersPicture(const Screenshot& shot, const ScreenPart& part, ScaleMode mode);

// Waits up to seconds until the window shows what the scaler makes of a frame in this mode, as
// showsScalersPicture says. The demo goes on drawing and a screenshot holds one frame; the wait
// ends as soon as one matches, so only a failure pays the whole deadline. "" or the last
// difference, with how long was waited.
std::string waitForScalersPicture(const std::string& display, const std::string& window, ScaleMode mode,
                                  double seconds = 60);

// The user's cache folder as a filesystem can leave it: full, or read-only.
enum class CacheFolder { full, readOnly };
const char* cacheFolderName(CacheFolder kind);
// The command that runs args with HOME and XDG_CACHE_HOME on a small filesystem of their own,
// in that state, made at folder (which must be there) in a mount namespace of the command's
// own, so that nothing is left mounted whatever becomes of it: as root, as CI runs, or as a
// user who may make namespaces. The environment must set HOME=folder and
// XDG_CACHE_HOME=folder/.cache (cacheFolderEnvironment).
std::vector<std::string> withCacheFolder(CacheFolder kind, const std::string& folder,
                                         const std::vector<std::string>& args);
std::vector<std::string> cacheFolderEnvironment(const std::string& folder);
