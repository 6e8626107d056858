// The pixel converters against two outside libraries, independent oracles of what each
// format's bytes are: pixman's composites and SDL's own conversion.
#include <gtest/gtest.h>

#include <SDL.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "display/converters.h"
#include "display/sdl/sdl_formats.h"

namespace {

int bytesPerPixel(const PixelFormat& f) { return f.bits / 8; }

PixelConverter chosen(const PixelFormat& f)
{
    return chooseConverter(f.bits, f.redMask, f.greenMask, f.blueMask, f.alphaMask);
}

std::vector<Pixel> randomPixels(std::mt19937& random, std::size_t count)
{
    std::vector<Pixel> pixels(count);
    for (Pixel& p : pixels)
        p = Pixel(random());
    return pixels;
}

// The first differing byte as "pixel i byte j: got x, want y", or "".
std::string firstDifference(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want,
                            int pixelBytes)
{
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i]) {
            char text[96];
            std::snprintf(text, sizeof text, "pixel %zu byte %zu: got %02x, want %02x", i / pixelBytes,
                          i % pixelBytes, got[i], want[i]);
            return text;
        }
    return "";
}

TEST(Converters, MatchPixmanSourceComposites)
{
    // pixman names formats by their value from the high bit down, as we do.
    const pixman_format_code_t targets[9] = {PIXMAN_x8r8g8b8, PIXMAN_x8b8g8r8, PIXMAN_r8g8b8,   PIXMAN_b8g8r8,
                                             PIXMAN_r5g6b5,   PIXMAN_b5g6r5,   PIXMAN_x1r5g5b5, PIXMAN_x1b5g5r5,
                                             PIXMAN_a8b8g8r8};
    std::mt19937 random(7);
    constexpr int width = 203;  // whole batches and a rest
    std::vector<Pixel> source = randomPixels(random, width);
    for (Pixel& p : source)
        p &= 0x00FFFFFF;  // pixman's copy between equal formats would carry the fourth byte, its
                          // conversions drop it: the edge test covers that byte
    pixman_image_t* from = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, 1, source.data(), width * 4);
    for (int f = 0; f < 9; ++f) {
        const PixelFormat& format = pixelFormats[f];
        SCOPED_TRACE(format.name);
        const int rowBytes = width * bytesPerPixel(format);
        std::vector<std::uint32_t> oracle((rowBytes + 3) / 4, 0);
        pixman_image_t* to = pixman_image_create_bits(targets[f], width, 1, oracle.data(), int(oracle.size()) * 4);
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, width, 1);
        pixman_image_unref(to);

        std::vector<std::uint8_t> want(rowBytes), got(rowBytes);
        std::memcpy(want.data(), oracle.data(), rowBytes);
        chosen(format)(source.data(), got.data(), width);
        EXPECT_EQ(firstDifference(got, want, bytesPerPixel(format)), "");
    }
    pixman_image_unref(from);
}

TEST(Converters, MatchSdlConversionIntoTheTextureFormatTheDisplayWouldUse)
{
    // The display asks SDL for the texture format of each of our formats and picks the converter
    // from what SDL reports for it; SDL's own conversion into that format is the oracle.
    std::mt19937 random(11);
    constexpr int width = 203;
    const std::vector<Pixel> source = randomPixels(random, width);
    for (const PixelFormat& format : pixelFormats) {
        SCOPED_TRACE(format.name);
        const Uint32 texture =
            sdlPixelFormat({format.bits, format.redMask, format.greenMask, format.blueMask, format.alphaMask});
        ASSERT_NE(texture, Uint32(SDL_PIXELFORMAT_UNKNOWN));
        const DisplayFormat reported = displayFormatOf(texture);
        EXPECT_EQ(chooseConverter(reported.bits, reported.redMask, reported.greenMask, reported.blueMask,
                                  reported.alphaMask),
                  chosen(format))
            << SDL_GetPixelFormatName(texture);

        const int pixelBytes = bytesPerPixel(format);
        std::vector<std::uint8_t> want(std::size_t(width) * pixelBytes, 0), got(want.size(), 0);
        ASSERT_EQ(SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_RGB888, source.data(), width * 4, texture,
                                    want.data(), width * pixelBytes),
                  0)
            << SDL_GetError();
        chosen(format)(source.data(), got.data(), width);
        if (std::strcmp(format.name, "bgr32") == 0 || std::strcmp(format.name, "rgb32") == 0)
            for (std::size_t i = 3; i < got.size(); i += 4)
                got[i] = want[i];  // SDL leaves the unused byte alone or copies it; ours is fixed by the edge test
        EXPECT_EQ(firstDifference(got, want, pixelBytes), "");
    }
}

TEST(Converters, SdlFormatsOutsideTheEightAreNotOurs)
{
    // Formats a window may report that we cannot write: 8-bit palettes, alpha in the low bits
    // or beside red in the middle, colour in 12 bits, planar video.
    for (Uint32 f : {Uint32(SDL_PIXELFORMAT_INDEX8), Uint32(SDL_PIXELFORMAT_RGBA8888), Uint32(SDL_PIXELFORMAT_ARGB8888),
                     Uint32(SDL_PIXELFORMAT_RGB444), Uint32(SDL_PIXELFORMAT_ARGB2101010),
                     Uint32(SDL_PIXELFORMAT_YV12), Uint32(SDL_PIXELFORMAT_UNKNOWN)}) {
        const DisplayFormat d = displayFormatOf(f);
        EXPECT_EQ(chooseConverter(d.bits, d.redMask, d.greenMask, d.blueMask, d.alphaMask), nullptr)
            << SDL_GetPixelFormatName(f);
        EXPECT_EQ(sdlPixelFormat(d), Uint32(SDL_PIXELFORMAT_UNKNOWN)) << SDL_GetPixelFormatName(f);
    }
}

}  // namespace
