#include "tests/e2e/demo_frame.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "assets/tga.h"
#include "display/sdl/sdl_formats.h"

namespace fs = std::filesystem;

RunDirectory::RunDirectory()
{
    const fs::path data = fs::path(path) / "data";
    fs::create_directory(data);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(BRINKHOEF_BINARY_DIR) / "data", ec))
        if (entry.is_regular_file())
            fs::create_symlink(entry.path(), data / entry.path().filename());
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

static int maskBits(std::uint32_t mask) { return __builtin_popcount(mask); }

std::string compareWithFrame(const Screenshot& shot, const PixelFormat& format, const Background& background,
                             int tolerance)
{
    const double scale = std::min(shot.width / 640.0, shot.height / 480.0);
    const int areaWidth = int(std::floor(640 * scale)), areaHeight = int(std::floor(480 * scale));
    const int left = (shot.width - areaWidth) / 2, top = (shot.height - areaHeight) / 2;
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
            if (band && !(x < 10 || (x >= 266 && x < 320)))
                continue;
            // Our plain converter makes the bytes; SDL widens them back to 8 bits a channel as
            // its renderer does for a picture it cannot show directly.
            const Pixel p = background.at(x, y);
            std::uint8_t stored[4] = {};
            plainConverter(format)(&p, stored, 1);
            Pixel widened = 0;
            SDL_ConvertPixels(1, 1, sdlFormat, stored, 4, SDL_PIXELFORMAT_RGB888, &widened, 4);
            const int want[3] = {int(widened >> 16 & 0xFF) >> (8 - maskBits(shot.redMask)),
                                 int(widened >> 8 & 0xFF) >> (8 - maskBits(shot.greenMask)),
                                 int(widened & 0xFF) >> (8 - maskBits(shot.blueMask))};
            const int sx = left + int(std::floor((x + 0.5) * scale)), sy = top + int(std::floor((y + 0.5) * scale));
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
