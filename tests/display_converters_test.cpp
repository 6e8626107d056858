// The pixel converters: every vector kernel against the plain version, the edge pixels, the
// choice by bit count and masks. (Two outside libraries as oracles: display_converter_oracles_test.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "display/converters.h"
#include "tests/support/variants.h"

static int bytesPerPixel(const PixelFormat& f) { return f.bits / 8; }

// What the display gets for this format on this processor.
static PixelConverter chosen(const PixelFormat& f)
{
    return chooseConverter(f.bits, f.redMask, f.greenMask, f.blueMask, f.alphaMask);
}

static std::vector<Pixel> randomPixels(std::mt19937& random, std::size_t count)
{
    std::vector<Pixel> pixels(count);
    for (Pixel& p : pixels)
        p = Pixel(random());  // the fourth byte too: only rgb32 may pass it on
    return pixels;
}

// The first differing destination byte as "pixel i byte j: got x, want y", or "".
static std::string firstDifference(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want,
                                   std::size_t start, int pixelBytes)
{
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i]) {
            char text[96];
            const long offset = long(i) - long(start);
            std::snprintf(text, sizeof text, "byte %ld (pixel %ld byte %ld): got %02x, want %02x", offset,
                          offset / pixelBytes, offset % pixelBytes, got[i], want[i]);
            return text;
        }
    return "";
}

struct Candidate {
    std::string what;
    const PixelFormat* format;
    PixelConverter convert;
};

// Every vector kernel this processor runs, and the chosen converters, against each format's
// plain kernel (the per-pixel formulas; for rgb32 a copy).
static std::vector<Candidate> candidates()
{
    std::vector<Candidate> all;
    for (const PixelFormat& f : pixelFormats) {
        all.push_back({std::string("chosen ") + f.name, &f, chosen(f)});
        // rgb32's one kernel is the C library's copy, with no vector form to hold to it.
        const bool copy = std::string_view(f.name) == "rgb32";
        for (const ConverterKernel& k : copy ? runnableVariants(f.kernels.subspan(1)) : vectorVariants(f.kernels))
            all.push_back({std::string(cpuLevelName(k.level)) + " " + f.name, &f, k.convert});
    }
    return all;
}

TEST(Converters, EveryKernelMatchesThePlainVersionOnRandomRowsOfEveryWidth)
{
    std::mt19937 random(20240611);
    constexpr int guard = 64;  // bytes before and after the row that must stay as they were
    std::vector<int> widths;
    for (int w = 0; w <= 40; ++w)
        widths.push_back(w);
    widths.insert(widths.end(), {81, 640});  // several whole batches and a rest; a full frame row

    for (const Candidate& c : candidates()) {
        const PixelFormat& format = *c.format;
        const PixelConverter plain = format.kernels.front().convert;
        const int pixelBytes = bytesPerPixel(format);
        for (int width : widths) {
            // Odd starting points for both rows: a row can begin anywhere in a picture's pitch.
            for (int shift = 0; shift < 4; ++shift) {
                SCOPED_TRACE(c.what + ", width " + std::to_string(width) + ", shift " + std::to_string(shift));
                const std::vector<Pixel> row = randomPixels(random, std::size_t(width) + 4);
                const Pixel* source = row.data() + shift;
                const std::size_t start = guard + std::size_t(shift) * 5;
                std::vector<std::uint8_t> got(start + std::size_t(width) * pixelBytes + guard);
                for (std::uint8_t& b : got)
                    b = std::uint8_t(random());
                std::vector<std::uint8_t> want = got;
                const std::vector<Pixel> before = row;

                c.convert(source, got.data() + start, width);
                plain(source, want.data() + start, width);

                const std::string difference = firstDifference(got, want, start, pixelBytes);
                ASSERT_EQ(difference, "");
                ASSERT_EQ(row, before) << "the source row was written";
            }
        }
    }
}

TEST(Converters, PlainVersionsWriteNothingPastTheRow)
{
    // The kernels are held against these, so these are held against the rule themselves.
    for (const PixelFormat& f : pixelFormats) {
        SCOPED_TRACE(f.name);
        const Pixel row[3] = {0x00FFFFFF, 0xFFFFFFFF, 0xFF123456};
        for (int width = 0; width <= 3; ++width) {
            std::vector<std::uint8_t> out(16, 0xEE);
            f.kernels.front().convert(row, out.data(), width);
            for (std::size_t i = std::size_t(width) * bytesPerPixel(f); i < out.size(); ++i)
                ASSERT_EQ(out[i], 0xEE) << "width " << width << ", byte " << i;
        }
    }
}

TEST(Converters, EdgePixelsBecomeExactlyTheseValues)
{
    // Each destination pixel read as a little-endian value of its bytes.
    struct Case {
        Pixel pixel;
        std::uint32_t rgb32, bgr32, rgb24, bgr24, rgb565, bgr565, rgb555, bgr555;
    };
    const Case cases[] = {
        {0x00000000, 0x00000000, 0x000000, 0x000000, 0x000000, 0x0000, 0x0000, 0x0000, 0x0000},
        {0x00FFFFFF, 0x00FFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFF, 0xFFFF, 0x7FFF, 0x7FFF},
        {0x00FF0000, 0x00FF0000, 0x0000FF, 0xFF0000, 0x0000FF, 0xF800, 0x001F, 0x7C00, 0x001F},
        {0x0000FF00, 0x0000FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x07E0, 0x07E0, 0x03E0, 0x03E0},
        {0x000000FF, 0x000000FF, 0xFF0000, 0x0000FF, 0xFF0000, 0x001F, 0xF800, 0x001F, 0x7C00},
        // each channel just below its first kept step: nothing is rounded up
        {0x00070307, 0x00070307, 0x070307, 0x070307, 0x070307, 0x0000, 0x0000, 0x0000, 0x0000},
        // green keeps one more bit in 565: 4 is its first step there, 8 in 555
        {0x00000400, 0x00000400, 0x000400, 0x000400, 0x000400, 0x0020, 0x0020, 0x0000, 0x0000},
        {0x00000800, 0x00000800, 0x000800, 0x000800, 0x000800, 0x0040, 0x0040, 0x0020, 0x0020},
        {0x00080408, 0x00080408, 0x080408, 0x080408, 0x080408, 0x0821, 0x0821, 0x0401, 0x0401},
        // the fourth byte reaches only rgb32; bgr32 writes 0 there
        {0xAB123456, 0xAB123456, 0x563412, 0x123456, 0x563412, 0x11AA, 0x51A2, 0x08CA, 0x28C2},
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFF, 0xFFFF, 0x7FFF, 0x7FFF},
    };
    for (const Case& c : cases) {
        // abgr32 is bgr32 with the fourth byte 255 instead of 0, whatever the source's was.
        const std::uint32_t expected[9] = {c.rgb32,  c.bgr32,  c.rgb24,  c.bgr24, c.rgb565,
                                           c.bgr565, c.rgb555, c.bgr555, c.bgr32 | 0xFF000000u};
        for (int f = 0; f < 9; ++f) {
            const PixelFormat& format = pixelFormats[f];
            const int pixelBytes = bytesPerPixel(format);
            // A row of 40 copies puts the pixel in whole batches and in the per-pixel rest.
            const std::vector<Pixel> row(40, c.pixel);
            for (const ConverterKernel& kernel : runnableVariants(format.kernels)) {
                const PixelConverter convert = kernel.convert;
                std::vector<std::uint8_t> out(row.size() * pixelBytes);
                convert(row.data(), out.data(), std::int32_t(row.size()));
                for (std::size_t i = 0; i < row.size(); ++i) {
                    std::uint32_t value = 0;
                    for (int b = 0; b < pixelBytes; ++b)
                        value |= std::uint32_t(out[i * pixelBytes + b]) << (8 * b);
                    ASSERT_EQ(value, expected[f]) << std::hex << "pixel 0x" << c.pixel << " in " << format.name
                                                  << " at " << std::dec << i
                                                  << " (" << cpuLevelName(kernel.level) << ")";
                }
            }
        }
    }
}

TEST(Converters, ChosenByExactlyTheBitCountAndMasksOfTheNineFormats)
{
    struct Case {
        int bits;
        std::uint32_t red, green, blue;
        const char* expected;  // the format, or null
        std::uint32_t alpha = 0;
    };
    const Case cases[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, "rgb32"},
        {32, 0xFF, 0xFF00, 0xFF0000, "bgr32"},
        {24, 0xFF0000, 0xFF00, 0xFF, "rgb24"},
        {24, 0xFF, 0xFF00, 0xFF0000, "bgr24"},
        {16, 0xF800, 0x7E0, 0x1F, "rgb565"},
        {16, 0x1F, 0x7E0, 0xF800, "bgr565"},
        {16, 0x7C00, 0x3E0, 0x1F, "rgb555"},
        {16, 0x1F, 0x3E0, 0x7C00, "bgr555"},
        {32, 0xFF, 0xFF00, 0xFF0000, "abgr32", 0xFF000000},
        // alpha where a format has none, or another alpha
        {32, 0xFF0000, 0xFF00, 0xFF, nullptr, 0xFF000000},
        {32, 0xFF, 0xFF00, 0xFF0000, nullptr, 0xFF},
        // the right masks with another bit count
        {24, 0xF800, 0x7E0, 0x1F, nullptr},
        {32, 0xF800, 0x7E0, 0x1F, nullptr},
        {16, 0xFF0000, 0xFF00, 0xFF, nullptr},
        {15, 0x7C00, 0x3E0, 0x1F, nullptr},
        {8, 0xE0, 0x1C, 0x3, nullptr},
        {0, 0, 0, 0, nullptr},
        // the 16-bit masks of one row mixed with those of another
        {16, 0xF800, 0x3E0, 0x1F, nullptr},
        {16, 0x7C00, 0x7E0, 0x1F, nullptr},
        {16, 0x1F, 0x7E0, 0x7C00, nullptr},
        {16, 0xF800, 0x7E0, 0xF800, nullptr},
        // 32 bits with another green, or red and blue both high
        {32, 0xFF0000, 0xFF000000, 0xFF, nullptr},
        {32, 0xFF000000, 0xFF0000, 0xFF00, nullptr},
        {32, 0xFF0000, 0xFF00, 0xFF0000, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseConverter(c.bits, c.red, c.green, c.blue, c.alpha),
                  c.expected ? pickVariant(findPixelFormat(c.expected)->kernels).convert : nullptr)
            << c.bits << std::hex << " 0x" << c.red << " 0x" << c.green << " 0x" << c.blue << " 0x" << c.alpha;

    for (const PixelFormat& f : pixelFormats)
        EXPECT_EQ(findPixelFormat(f.name), &f);
    for (const char* name : {"", "RGB32", "rgb16", "rgb5650", "bgr"})
        EXPECT_EQ(findPixelFormat(name), nullptr) << name;
}
