/*
 * End-to-end display tests use these helpers to check what the demo puts on screen. They prepare a
 * run folder and load the background picture, then work out which screen pixel shows each frame
 * pixel unmixed and judge screenshots against the background or against the scaler's own output.
 * purePixels feeds both compareWithFrame and readFrame. readFrame recovers a 640x480 frame from a
 * screenshot, and compareWithScaler scales it again and compares every window pixel.
 * showsScalersPicture chains the two, and waitForScalersPicture repeats it until a deadline.
 * withCacheFolder and cacheFolderEnvironment build a command and an environment that run a program
 * with a small full or read-only home.
 */
#include "tests/e2e/demo_frame.h"

#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "assets/tga.h"
#include "display/sdl/sdl_formats.h"

namespace fs = std::filesystem;

RunDirectory::RunDirectory()
{
    const fs::path data = fs::path(path) / "data";
    fs::create_directory(data);
    std::error_code ec;
    // The error-code overload lets a missing build data folder leave the run folder empty instead
    // of throwing, but each create_symlink still throws if its link already exists.
    for (const auto& entry : fs::directory_iterator(fs::path(BRINKHOEF_BINARY_DIR) / "data", ec))
        if (entry.is_regular_file())
            fs::create_symlink(entry.path(), data / entry.path().filename());
    // Only when no music.mp3 was linked from the build. The 4 header bytes and 413 zero bytes make
    // 417-byte frames, the unpadded size for this bitrate and rate (144 × 128000 / 44100 rounds
    // down to 417), and 40 of them are written.
    if (!fs::exists(data / "music.mp3")) {
        std::ofstream music(data / "music.mp3", std::ios::binary);
        const char frameHeader[4] = {char(0xFF), char(0xFB), char(0x90), 0};  // MPEG-1 layer III, 128 kbit/s, 44.1 kHz
        const std::string silence(413, '\0');
        for (int i = 0; i < 40; ++i)
            music.write(frameHeader, 4).write(silence.data(), std::streamsize(silence.size()));
    }
}

Background::Background()
{
    int w = 0, h = 0;
    pixels = loadTga((std::string(BRINKHOEF_BINARY_DIR) + "/data/base.tga").c_str(), &w, &h);
    // Any size other than 640x320 counts as no background, so callers see a null pixels pointer,
    // just as when loading fails.
    if (pixels && (w != 640 || h != 320)) {
        delete[] pixels;
        pixels = nullptr;
    }
}

Background::~Background() { delete[] pixels; }

static PixelConverter plainConverter(const PixelFormat& f)
{
    return f.kernels.front().convert;  // the first kernel is the plain one
}

// The number of bits a channel has on screen, e.g. 5 for red in rgb565. It is used to narrow an
// 8-bit channel to the screenshot's depth.
static int maskBits(std::uint32_t mask) { return __builtin_popcount(mask); }

// For each frame column with a run, takes the middle screen column of that run; a run of 3
// starting at screen x 240 gives 241. Columns with run 0 stay -1, because they show only inside
// mixed pixels or not at all. Rows take the middle of the first block of unmixed screen rows that
// show each frame row; rows 10 to 12 give 11.
PurePixels purePixels(ScaleMode mode, int screenWidth, int screenHeight)
{
    Scaler scaler;
    scaler.plan(mode, 640, 480, screenWidth, screenHeight);
    PurePixels pure;
    pure.area = scaler.area;
    pure.columns.assign(640, -1);
    pure.rows.assign(480, -1);
    int x = scaler.area.x;
    for (int j = 0; j < 640; ++j) {
        const int run = scaler.runs[std::size_t(j)];
        if (run > 0)
            pure.columns[std::size_t(j)] = x + run / 2;
        // A nonzero weight means one mixed pixel follows the run, and it belongs to no frame
        // column alone.
        x += run + (scaler.columnWeights[std::size_t(j)] ? 1 : 0);
    }
    for (int y = 0; y < scaler.area.height; ++y) {
        const std::size_t row = std::size_t(scaler.rows[std::size_t(y)]);
        // The pure.rows[row] < 0 test keeps the first such block. A later block for the same frame
        // row cannot replace it.
        if (scaler.rowWeights[std::size_t(y)] == 0 && pure.rows[row] < 0) {
            int end = y;
            while (end + 1 < scaler.area.height && scaler.rows[std::size_t(end) + 1] == int(row) &&
                   scaler.rowWeights[std::size_t(end) + 1] == 0)
                ++end;
            pure.rows[row] = scaler.area.y + (y + end) / 2;
        }
    }
    return pure;
}

// Everything outside the picture area must be exactly black, whatever the tolerance. Inside it,
// each background pixel is compared, within the tolerance, at its unmixed screen position.
std::string compareWithFrame(const Screenshot& shot, const PixelFormat& format, const Background& background,
                             int tolerance, ScaleMode mode)
{
    const PurePixels pure = purePixels(mode, shot.width, shot.height);
    const int left = pure.area.x, top = pure.area.y, areaWidth = pure.area.width, areaHeight = pure.area.height;
    char text[160];
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            if (x >= left && x < left + areaWidth && y >= top && y < top + areaHeight)
                continue;
            int got[3];
            shot.channels(x, y, got[0], got[1], got[2]);
            if (got[0] != 0 || got[1] != 0 || got[2] != 0) {
                std::snprintf(text, sizeof text, "bar at (%d, %d) not black: %d,%d,%d (picture %dx%d at %d,%d)", x, y,
                              got[0], got[1], got[2], areaWidth, areaHeight, left, top);
                return text;
            }
        }
    const Uint32 sdlFormat =
        sdlPixelFormat({format.bits, format.redMask, format.greenMask, format.blueMask, format.alphaMask});
    for (int y = 0; y < 480; ++y) {
        const bool band = y >= 80 && y < 400;
        for (int x = 0; x < 640; ++x) {
            // Between rows 80 and 399 only columns 0 to 9 and 266 to 319 are checked.
            if (band && !(x < 10 || (x >= 266 && x < 320)))
                continue;
            // Our plain converter makes the bytes; SDL widens them back to 8 bits a channel as
            // its renderer does for a picture it cannot show directly.
            const Pixel p = background.at(x, y);
            std::uint8_t stored[4] = {};
            plainConverter(format)(&p, stored, 1);
            Pixel widened = 0;
            SDL_ConvertPixels(1, 1, sdlFormat, stored, 4, SDL_PIXELFORMAT_RGB888, &widened, 4);
            // Drops the low bits a narrower screen channel cannot hold; for a 6-bit green channel,
            // 200 becomes 50.
            const int want[3] = {int(widened >> 16 & 0xFF) >> (8 - maskBits(shot.redMask)),
                                 int(widened >> 8 & 0xFF) >> (8 - maskBits(shot.greenMask)),
                                 int(widened & 0xFF) >> (8 - maskBits(shot.blueMask))};
            const int sx = pure.columns[std::size_t(x)], sy = pure.rows[std::size_t(y)];
            if (sx < 0 || sy < 0)
                continue;  // mixed wherever it shows
            int got[3];
            shot.channels(sx, sy, got[0], got[1], got[2]);
            for (int c = 0; c < 3; ++c)
                if (std::abs(got[c] - want[c]) > tolerance) {
                    std::snprintf(text, sizeof text,
                                  "picture (%d, %d) at screen (%d, %d): %d,%d,%d, expected %d,%d,%d", x, y, sx, sy,
                                  got[0], got[1], got[2], want[0], want[1], want[2]);
                    return text;
                }
        }
    }
    return "";
}

static Pixel rgbAt(const Screenshot& shot, int x, int y)
{
    int red = 0, green = 0, blue = 0;
    shot.channels(x, y, red, green, blue);
    return Pixel(red) << 16 | Pixel(green) << 8 | Pixel(blue);
}

// Fails on the first frame pixel that has no unmixed screen pixel, as when the picture is shrunk.
// Pixels are read relative to the window's corner.
bool readFrame(const Screenshot& shot, const ScreenPart& part, ScaleMode mode, std::vector<Pixel>& frame)
{
    const PurePixels pure = purePixels(mode, part.width, part.height);
    frame.assign(640 * 480, 0);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const int sx = pure.columns[std::size_t(x)], sy = pure.rows[std::size_t(y)];
            if (sx < 0 || sy < 0)
                return false;
            frame[std::size_t(y) * 640 + std::size_t(x)] = rgbAt(shot, part.left + sx, part.top + sy);
        }
    return true;
}

std::string compareWithScaler(const Screenshot& shot, const ScreenPart& part, ScaleMode mode,
                              const std::vector<Pixel>& frame)
{
    // This rejects a window that is partly off screen before any pixel is read outside the
    // screenshot.
    if (part.left < 0 || part.top < 0 || part.left + part.width > shot.width || part.top + part.height > shot.height)
        return "the window is not wholly on the screen";
    Scaler scaler;
    scaler.plan(mode, 640, 480, part.width, part.height);
    std::vector<Pixel> want(std::size_t(part.width) * std::size_t(part.height));
    const PixelFormat& rgb32 = *findPixelFormat("rgb32");
    // Rows are tightly packed, with pitch = width × 4. The whole window, bars included, must then
    // match the screenshot exactly in its low 24 bits; the fourth byte is masked off.
    scaler.scale(frame.data(), rgb32.kernels.front().convert, 4, reinterpret_cast<std::uint8_t*>(want.data()),
                 part.width * 4);
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x) {
            const Pixel expected = want[std::size_t(y) * std::size_t(part.width) + std::size_t(x)] & 0xFFFFFF;
            const Pixel got = rgbAt(shot, part.left + x, part.top + y);
            if (got != expected) {
                char text[160];
                std::snprintf(text, sizeof text,
                              "(%d, %d) of the %dx%d window: %06x, the scaler's %06x (picture %dx%d at %d,%d)", x, y,
                              part.width, part.height, got, expected, scaler.area.width, scaler.area.height,
                              scaler.area.x, scaler.area.y);
                return text;
            }
        }
    return "";
}

std::string showsScalersPicture(const Screenshot& shot, const ScreenPart& part, ScaleMode mode)
{
    std::vector<Pixel> frame;
    if (!readFrame(shot, part, mode, frame))
        return "a frame pixel shows nowhere alone on " + std::to_string(part.width) + "x" + std::to_string(part.height);
    const std::string difference = compareWithScaler(shot, part, mode, frame);
    if (!difference.empty())
        return difference;
    // A window of one colour is what was there before the demo drew, or its black warm-up.
    const bool drawn = std::any_of(frame.begin(), frame.end(), [&](Pixel p) { return p != frame[0]; });
    return drawn ? "" : "only frames of one colour";
}

// The loop always runs at least once, even when seconds is zero or negative. takeScreenshot writes
// its own error into difference, and after a timeout the last mismatch found is reported.
std::string waitForScalersPicture(const std::string& display, const std::string& window, ScaleMode mode,
                                  double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string difference;
    do {
        ScreenPart part;
        Screenshot shot;
        if (!windowPart(display, window, part))
            return "the window is gone";
        if (!takeScreenshot(display, shot, difference))
            return difference;
        difference = showsScalersPicture(shot, part, mode);
        if (difference.empty())
            return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return "not the scaler's picture within " + std::to_string(int(seconds)) + " s: " + difference;
}

const char* cacheFolderName(CacheFolder kind) { return kind == CacheFolder::full ? "full" : "read-only"; }

std::vector<std::string> withCacheFolder(CacheFolder kind, const std::string& folder,
                                         const std::vector<std::string>& args)
{
    // 256 KiB of tmpfs, ~/.cache made, then filled to the last byte or made read-only.
    const char* script = "set -e; mount -t tmpfs -o size=256k tmpfs \"$1\"; mkdir -p \"$1/.cache\"; "
                         "if [ \"$2\" = full ]; then cat /dev/zero > \"$1/filler\" 2>/dev/null || true; "
                         "else mount -o remount,ro \"$1\"; fi; shift 2; exec \"$@\"";
    // unshare gives the shell its own mount namespace, so the tmpfs is seen only by the program it
    // runs. When not run as root, --map-root-user lets that shell mount.
    std::vector<std::string> all{"unshare", "--mount"};
    if (geteuid() != 0)
        all.push_back("--map-root-user");
    // In the script, $1 is the folder and $2 the kind. shift 2 leaves args as the command that
    // exec runs. For full, cat stops when the tmpfs is out of space, and "|| true" keeps set -e
    // from ending the script there.
    all.insert(all.end(), {"sh", "-c", script, "sh", folder, kind == CacheFolder::full ? "full" : "read-only"});
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

std::vector<std::string> cacheFolderEnvironment(const std::string& folder)
{
    // HOME and the XDG cache both point into the prepared folder. The Mesa cache variables are
    // set, but to empty values.
    return {"HOME=" + folder, "XDG_CACHE_HOME=" + folder + "/.cache", "MESA_SHADER_CACHE_DIR=",
            "MESA_SHADER_CACHE_DISABLE=", "MESA_GLSL_CACHE_DISABLE="};
}
