// Makes the desktop icons from a recorded frame: make_icon FRAME.png OUT.png SIZE [OUT.png SIZE ...]
// Each OUT is the frame's effect window, SIZE x SIZE (at most the window's own 256), scaled
// down by averaging the area every icon pixel covers. Integer arithmetic only, so the same
// frame always gives the same bytes.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/demo.h"
#include "display/headless/png_writer.h"
#include "generators/png_read.h"

namespace {

// How much of source pixel i (of from) lies under target pixel o (of to), in units where a
// source pixel is `to` long and a target pixel `from` long, so every overlap is a whole number.
int overlap(int o, int i, int from, int to)
{
    const int start = std::max(o * from, i * to);
    const int end = std::min((o + 1) * from, (i + 1) * to);
    return std::max(0, end - start);
}

// Box filter from a square of side `from` down to one of side `to`, rounding to nearest.
std::vector<std::uint8_t> shrink(const std::uint8_t* rgb, int stride, int from, int to)
{
    std::vector<std::uint8_t> out(std::size_t(to) * to * 3);
    const std::int64_t total = std::int64_t(from) * from;
    for (int oy = 0; oy < to; ++oy)
        for (int ox = 0; ox < to; ++ox) {
            std::int64_t sum[3] = {};
            for (int y = oy * from / to; y < from && y * to < (oy + 1) * from; ++y) {
                const int wy = overlap(oy, y, from, to);
                for (int x = ox * from / to; x < from && x * to < (ox + 1) * from; ++x) {
                    const int w = wy * overlap(ox, x, from, to);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += std::int64_t(w) * rgb[std::size_t(y) * stride + x * 3 + c];
                }
            }
            for (int c = 0; c < 3; ++c)
                out[(std::size_t(oy) * to + ox) * 3 + c] = std::uint8_t((sum[c] + total / 2) / total);
        }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: make_icon FRAME.png OUT.png SIZE [OUT.png SIZE ...]\n");
        return 2;
    }
    RgbImage frame;
    if (!readPngRgb(argv[1], frame)) {
        std::fprintf(stderr, "make_icon: cannot read %s as a PNG\n", argv[1]);
        return 1;
    }
    if (frame.width < effectWindowX + effectWindowSize || frame.height < effectWindowY + effectWindowSize) {
        std::fprintf(stderr, "make_icon: %s is %dx%d, too small to hold the effect window\n", argv[1],
                     frame.width, frame.height);
        return 1;
    }
    const int stride = frame.width * 3;
    const std::uint8_t* window = frame.rgb.data() + std::size_t(effectWindowY) * stride + effectWindowX * 3;
    for (int a = 2; a < argc; a += 2) {
        char* end = nullptr;
        const long size = std::strtol(argv[a + 1], &end, 10);
        if (*argv[a + 1] == '\0' || *end != '\0' || size < 1 || size > effectWindowSize) {
            std::fprintf(stderr, "make_icon: size '%s' is not a whole number from 1 to %d\n", argv[a + 1],
                         effectWindowSize);
            return 2;
        }
        const std::vector<std::uint8_t> icon = shrink(window, stride, effectWindowSize, int(size));
        std::string reason;
        if (!writePngRgb(argv[a], icon.data(), int(size), int(size), &reason)) {
            std::fprintf(stderr, "make_icon: cannot write %s: %s\n", argv[a], reason.c_str());
            return 1;
        }
    }
    return 0;
}
