// The frames of a --record directory as the browser tests compare them:
//   frame_hashes DIR          one line per frame-NNNNNN.png, in order: "N HASH"
//   frame_hashes --rgb FILE   the frame's RGB bytes on stdout
// HASH is 16 hex digits, two 32-bit hashes over the frame's pixels as the words
// R | G << 8 | B << 16, row after row (tests/web/frames.mjs computes the same in the page).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "generators/png_read.h"

namespace {

std::string hashOf(const RgbImage& image)
{
    std::uint32_t a = 0x811C9DC5u, b = 0x3C6EF372u;
    for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        const std::uint32_t w = image.rgb[i] | image.rgb[i + 1] << 8 | image.rgb[i + 2] << 16;
        a = (a ^ w) * 0x01000193u;
        b = (b ^ w) * 0x85EBCA6Bu;
        b ^= b >> 15;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", a, b);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    RgbImage image;
    if (argc == 3 && std::string(argv[1]) == "--rgb") {
        if (!readPngRgb(argv[2], image)) {
            std::fprintf(stderr, "frame_hashes: cannot read %s\n", argv[2]);
            return 1;
        }
        return std::fwrite(image.rgb.data(), 1, image.rgb.size(), stdout) == image.rgb.size() ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: frame_hashes DIR | frame_hashes --rgb FILE\n");
        return 2;
    }
    for (long n = 0;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06ld.png", n);
        const std::string path = argv[1] + std::string(name);
        if (!std::filesystem::exists(path))
            return n > 0 ? 0 : 1;
        if (!readPngRgb(path, image)) {
            std::fprintf(stderr, "frame_hashes: cannot read %s\n", path.c_str());
            return 1;
        }
        std::printf("%ld %s\n", n, hashOf(image).c_str());
    }
}
