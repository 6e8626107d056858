// The scaler: where the picture goes, every kernel against the plain one, whole pictures
// against the definition of each mode pixel by pixel, what sharp makes of a frame pixel, and
// scaling only what changed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "display/converters.h"
#include "display/scaler.h"
#include "display/scaler_reference.h"
#include "tests/support/variants.h"

namespace {

std::string describe(const PictureArea& a)
{
    return std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) + "x" +
           std::to_string(a.height);
}

const char* nameOf(ScaleMode mode) { return scaleModeName(mode); }

constexpr ScaleMode allModes[] = {ScaleMode::sharp, ScaleMode::integer, ScaleMode::nearest};

std::vector<Pixel> randomFrame(std::mt19937& random, int width, int height)
{
    std::vector<Pixel> frame(std::size_t(width) * std::size_t(height));
    for (Pixel& p : frame)
        p = Pixel(random());  // all four bytes: the scaler mixes the fourth as it does the others
    return frame;
}

}  // namespace

TEST(ScaleModes, AreNamedAsTheCommandLineSpellsThem)
{
    for (const ScaleModeName& m : scaleModeNames) {
        ASSERT_NE(findScaleMode(m.name), nullptr);
        EXPECT_EQ(findScaleMode(m.name)->mode, m.mode);
        EXPECT_STREQ(scaleModeName(m.mode), m.name);
    }
    EXPECT_EQ(findScaleMode("Sharp"), nullptr);
    EXPECT_EQ(findScaleMode(""), nullptr);
}

TEST(Scaler, PlacesThePictureCentredWithItsAspectKept)
{
    struct Case {
        ScaleMode mode;
        int screenWidth, screenHeight;
        const char* area;
    };
    const Case cases[] = {
        {ScaleMode::sharp, 640, 480, "0,0 640x480"},
        {ScaleMode::sharp, 1920, 1080, "240,0 1440x1080"},
        {ScaleMode::nearest, 1920, 1080, "240,0 1440x1080"},
        {ScaleMode::integer, 1920, 1080, "320,60 1280x960"},
        {ScaleMode::sharp, 1024, 768, "0,0 1024x768"},
        {ScaleMode::integer, 1024, 768, "192,144 640x480"},
        {ScaleMode::integer, 2560, 1440, "320,0 1920x1440"},
        {ScaleMode::sharp, 3840, 2160, "480,0 2880x2160"},
        {ScaleMode::integer, 3840, 2160, "640,120 2560x1920"},
        {ScaleMode::sharp, 1001, 677, "49,0 902x677"},       // the odd pixel goes right
        {ScaleMode::sharp, 640, 1000, "0,260 640x480"},      // taller than wide: bars above and below
        {ScaleMode::integer, 1300, 1500, "10,270 1280x960"},
        // Smaller than the frame: shrunk, in every mode.
        {ScaleMode::integer, 320, 200, "27,0 266x200"},
        {ScaleMode::sharp, 639, 480, "0,0 639x479"},
        {ScaleMode::nearest, 1, 1, "0,0 1x1"},
        {ScaleMode::integer, 2, 1000, "0,499 2x1"},
        {ScaleMode::sharp, 0, 480, "0,0 0x0"},
        {ScaleMode::sharp, 640, -1, "0,0 0x0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.mode)) + " " + std::to_string(c.screenWidth) + "x" +
                     std::to_string(c.screenHeight));
        EXPECT_EQ(describe(placePicture(c.mode, 640, 480, c.screenWidth, c.screenHeight)), c.area);
    }
}

TEST(Scaler, EveryKernelMatchesThePlainOneOnRandomRowsOfEveryWidth)
{
    const ScalerKernels& plain = scalerKernels().front();
    std::mt19937 random(20250301);
    constexpr int guard = 8;  // pixels past the output that must stay as they were (spread may write 4)
    for (const ScalerKernels& k : vectorVariants(scalerKernels())) {
        SCOPED_TRACE(cpuLevelName(k.level));
        for (int count = 0; count <= 40; ++count) {
            SCOPED_TRACE("count " + std::to_string(count));
            const std::vector<Pixel> source = randomFrame(random, count + 1, 1);
            const std::vector<Pixel> other = randomFrame(random, count + 1, 1);
            auto check = [&](const char* what, int written, int slack, auto run) {
                SCOPED_TRACE(what);
                std::vector<Pixel> want(std::size_t(written) + guard, 0xEEEEEEEE), got = want;
                run(plain, want.data());
                run(k, got.data());
                for (int i = 0; i < written + guard; ++i) {
                    if (i >= written && i < written + slack)
                        continue;  // the room past the output a kernel may write
                    ASSERT_EQ(got[std::size_t(i)], want[std::size_t(i)]) << "pixel " << i;
                }
            };
            for (int factor = 1; factor <= 9; ++factor)
                check(("repeat x" + std::to_string(factor)).c_str(), count * factor, 0,
                      [&](const ScalerKernels& use, Pixel* out) { use.repeat(source.data(), out, count, factor); });
            std::vector<std::uint16_t> runs(static_cast<std::size_t>(count));
            std::vector<std::uint8_t> weights(static_cast<std::size_t>(count));
            int written = 0;
            for (int j = 0; j < count; ++j) {
                runs[std::size_t(j)] = std::uint16_t(random() % 7);  // 0 too: a frame pixel a shrunk picture skips
                weights[std::size_t(j)] = std::uint8_t(random() % 3 == 0 ? 0 : 1 + random() % 255);
                written += runs[std::size_t(j)] + (weights[std::size_t(j)] ? 1 : 0);
            }
            check("spread", written, 4, [&](const ScalerKernels& use, Pixel* out) {
                use.spread(source.data(), out, runs.data(), weights.data(), count);
            });
            for (int weight : {1, 2, 128, 200, 255})
                check(("blend rows by " + std::to_string(weight)).c_str(), count, 0,
                      [&](const ScalerKernels& use, Pixel* out) {
                          use.blendRows(source.data(), other.data(), out, weight, count);
                      });
        }
    }
}

namespace {

// One axis by the definition, in floating point rather than the scaler's integers: the frame
// pixel screen pixel i starts in, and the share of the next one in 256ths.
struct Tap {
    int first;
    int weight;
};

Tap tapOf(ScaleMode mode, int i, int frame, int area)
{
    const double step = double(frame) / area;  // a screen pixel's width in frame pixels
    if (mode != ScaleMode::sharp || area < frame)
        return {int(std::floor((i + 0.5) * step)), 0};
    const double left = i * step, right = (i + 1) * step;
    const int first = int(std::floor(left));
    const double over = right - (first + 1);  // what lies in the next frame pixel
    const int weight = over > 0 ? int(std::lround(256 * over / step)) : 0;
    return weight == 256 ? Tap{first + 1, 0} : Tap{first, weight};
}

Pixel mix(Pixel a, Pixel b, int weight)
{
    Pixel out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= (((a >> shift & 0xFF) * (256 - weight) + (b >> shift & 0xFF) * weight + 128) >> 8) << shift;
    return out;
}

// The screen as the definition makes it: each picture pixel mixed across from its frame row
// and the next, then down, then converted; black around it; the bytes past each row 0xEE.
std::vector<std::uint8_t> byDefinition(const std::vector<Pixel>& frame, int frameWidth, int frameHeight,
                                       ScaleMode mode, int screenWidth, int screenHeight, const PixelFormat& format,
                                       int pitch)
{
    const PictureArea a = placePicture(mode, frameWidth, frameHeight, screenWidth, screenHeight);
    const int bytes = format.bits / 8;
    const PixelConverter convert = format.kernels.front().convert;
    std::vector<std::uint8_t> screen(std::size_t(pitch) * std::size_t(screenHeight), 0xEE);
    std::vector<Tap> across(std::size_t(a.width));
    for (int x = 0; x < a.width; ++x)
        across[std::size_t(x)] = tapOf(mode, x, frameWidth, a.width);
    auto at = [&](int x, int y) { return frame[std::size_t(y) * std::size_t(frameWidth) + std::size_t(x)]; };
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x) {
            Pixel p = 0;
            if (x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height) {
                const Tap down = tapOf(mode, y - a.y, frameHeight, a.height);
                const Tap t = across[std::size_t(x - a.x)];
                auto row = [&](int r) {
                    return t.weight ? mix(at(t.first, r), at(t.first + 1, r), t.weight) : at(t.first, r);
                };
                p = down.weight ? mix(row(down.first), row(down.first + 1), down.weight) : row(down.first);
            }
            convert(&p, &screen[std::size_t(y) * std::size_t(pitch) + std::size_t(x) * std::size_t(bytes)], 1);
        }
    return screen;
}

std::string firstDifference(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want, int pitch,
                            int bytes)
{
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i]) {
            char text[128];
            std::snprintf(text, sizeof text, "screen (%d, %d) byte %d: got %02x, want %02x",
                          int(i % std::size_t(pitch)) / bytes, int(i / std::size_t(pitch)),
                          int(i % std::size_t(pitch)) % bytes, got[i], want[i]);
            return text;
        }
    return "";
}

struct Size {
    int width, height;
};

}  // namespace

TEST(Scaler, WholePicturesAreTheDefinitionsPixelForPixelAtEveryLevelInEveryFormat)
{
    std::mt19937 random(7);
    // The demo's frame on the screens the display tests use, and a small frame on screens of
    // many factors and remainders, bigger and smaller than it.
    struct Case {
        Size frame;
        std::vector<Size> screens;
    };
    const Case cases[] = {
        {{640, 480}, {{640, 480}, {1920, 1080}, {1024, 768}, {1001, 677}}},
        {{13, 7},
         {{13, 7}, {26, 14}, {39, 21}, {40, 21}, {41, 22}, {17, 9}, {100, 30}, {30, 100}, {67, 51}, {7, 5}, {1, 1},
          {12, 7}, {131, 71}}},
    };
    const char* formats[] = {"rgb32", "rgb565", "bgr24", "abgr32"};
    for (const ScalerKernels& kernels : runnableVariants(scalerKernels()))
        for (const Case& c : cases) {
            const std::vector<Pixel> frame = randomFrame(random, c.frame.width, c.frame.height);
            for (const Size screen : c.screens)
                for (ScaleMode mode : allModes) {
                    const bool large = screen.width > 200;
                    for (const char* name : formats) {
                        if (large && std::string(name) != "rgb32" && kernels.level != CpuLevel::plain)
                            continue;  // every format at the plain level; the vector forms feed them the same pixels
                        SCOPED_TRACE(std::string(cpuLevelName(kernels.level)) + ", " + nameOf(mode) + ", " + name +
                                     ", frame " + std::to_string(c.frame.width) + "x" + std::to_string(c.frame.height) +
                                     " on " + std::to_string(screen.width) + "x" + std::to_string(screen.height));
                        const PixelFormat& format = *findPixelFormat(name);
                        const int bytes = format.bits / 8, pitch = screen.width * bytes + 5;
                        std::vector<std::uint8_t> got(std::size_t(pitch) * std::size_t(screen.height), 0xEE);
                        Scaler scaler;
                        scaler.plan(mode, c.frame.width, c.frame.height, screen.width, screen.height, &kernels);
                        const PictureArea written =
                            scaler.scale(frame.data(), format.kernels.front().convert, bytes, got.data(), pitch);
                        EXPECT_EQ(describe(written),
                                  "0,0 " + std::to_string(screen.width) + "x" + std::to_string(screen.height));
                        const std::vector<std::uint8_t> want = byDefinition(frame, c.frame.width, c.frame.height, mode,
                                                                            screen.width, screen.height, format, pitch);
                        ASSERT_EQ(firstDifference(got, want, pitch, bytes), "");
                    }
                }
        }
}

TEST(Scaler, SharpMakesEachFramePixelAnEvenBlockWithAtMostOneMixedPixelAtEachEdge)
{
    // Along one axis: each frame pixel's share of the screen (the pixels it fills, and its part
    // of the mixed ones beside it) is the scale to within the rounding of two weights; between
    // two frame pixels there is at most one mixed pixel; at a whole factor there is none and
    // sharp is nearest-neighbour.
    for (int frame : {1, 2, 7, 480, 640})
        for (int area = frame; area <= 5 * frame && area <= 3000; area += frame > 100 ? 97 : 1) {
            SCOPED_TRACE(std::to_string(frame) + " to " + std::to_string(area));
            Scaler sharp, nearest;
            sharp.plan(ScaleMode::sharp, frame, 1, area, 1 << 20);
            nearest.plan(ScaleMode::nearest, frame, 1, area, 1 << 20);
            ASSERT_EQ(sharp.area.width, area);
            const double scale = double(area) / frame;
            double before = 0;  // the share of this pixel in the mixed one before it
            for (int j = 0; j < frame; ++j) {
                const int weight = sharp.columnWeights[std::size_t(j)];
                const double after = weight ? (256 - weight) / 256.0 : 0;
                const double share = before + sharp.runs[std::size_t(j)] + after;
                ASSERT_NEAR(share, scale, 2 / 256.0) << "frame pixel " << j;
                before = weight / 256.0;
            }
            ASSERT_EQ(sharp.columnWeights[std::size_t(frame) - 1], 0) << "mixed past the last";
            if (area % frame == 0) {
                EXPECT_EQ(sharp.runs, nearest.runs);
                EXPECT_EQ(sharp.columnWeights, nearest.columnWeights);
            }
        }
}

TEST(Scaler, OnAScreenThatKeepsWhatItShowsOnlyWhatTheChangesReachIsWrittenAndTheScreenStaysExact)
{
    std::mt19937 random(99);
    const PixelFormat& format = *findPixelFormat("rgb565");
    const int frameWidth = 40, frameHeight = 30;
    // Changes of every kind, each frame's drawn into the frame and reported: none, one pixel at
    // each edge and corner, a block, a whole row, areas that overlap, one reaching past the
    // frame; then runs of random blocks, as frames go by.
    std::vector<std::vector<PictureArea>> frames = {
        {},
        {{0, 0, 1, 1}},
        {{39, 29, 1, 1}},
        {{39, 0, 1, 1}, {0, 29, 1, 1}},
        {{10, 5, 7, 9}},
        {{0, 12, 40, 1}},
        {{3, 3, 2, 2}, {30, 20, 5, 5}},
        {{5, 5, 10, 10}, {8, 8, 10, 10}},
        {{-5, 25, 50, 10}},
    };
    for (int f = 0; f < 30; ++f) {
        std::vector<PictureArea> areas(random() % 4);
        for (PictureArea& a : areas) {
            a.x = int(random() % frameWidth);
            a.y = int(random() % frameHeight);
            a.width = 1 + int(random() % 12);
            a.height = 1 + int(random() % 12);
        }
        frames.push_back(areas);
    }
    const PictureArea frameArea{0, 0, frameWidth, frameHeight};
    for (const ScalerKernels& kernels : runnableVariants(scalerKernels()))
        for (ScaleMode mode : allModes)
            for (const Size screen : std::vector<Size>{{40, 30}, {80, 60}, {100, 71}, {133, 61}, {30, 20}}) {
                SCOPED_TRACE(std::string(cpuLevelName(kernels.level)) + ", " + nameOf(mode) + " on " +
                             std::to_string(screen.width) + "x" + std::to_string(screen.height));
                const int bytes = format.bits / 8, pitch = screen.width * bytes + 3;
                std::vector<std::uint8_t> kept(std::size_t(pitch) * std::size_t(screen.height), 0xEE);
                Scaler scaler;
                scaler.plan(mode, frameWidth, frameHeight, screen.width, screen.height, &kernels);
                std::vector<Pixel> frame = randomFrame(random, frameWidth, frameHeight);
                scaler.scale(frame.data(), format.kernels.front().convert, bytes, kept.data(), pitch);
                for (std::size_t f = 0; f < frames.size(); ++f) {
                    SCOPED_TRACE("frame " + std::to_string(f));
                    for (const PictureArea& reported : frames[f]) {
                        const PictureArea c = clipArea(reported, frameArea);
                        for (int y = c.y; y < c.y + c.height; ++y)
                            for (int x = c.x; x < c.x + c.width; ++x)
                                frame[std::size_t(y * frameWidth + x)] = Pixel(random());
                    }
                    const std::vector<std::uint8_t> before = kept;
                    const PictureArea written = scaler.scale(frame.data(), frames[f], format.kernels.front().convert,
                                                             bytes, kept.data(), pitch, false);
                    std::vector<std::uint8_t> fresh(kept.size(), 0xEE);
                    Scaler whole;
                    whole.plan(mode, frameWidth, frameHeight, screen.width, screen.height, &kernels);
                    whole.scale(frame.data(), format.kernels.front().convert, bytes, fresh.data(), pitch);
                    ASSERT_EQ(firstDifference(kept, fresh, pitch, bytes), "");
                    EXPECT_EQ(frames[f].empty(), written.empty()) << describe(written);
                    // What changed lies in the part said to be written.
                    for (int y = 0; y < screen.height; ++y)
                        for (int x = 0; x < screen.width; ++x) {
                            const bool inside = x >= written.x && x < written.x + written.width && y >= written.y &&
                                                y < written.y + written.height;
                            const std::size_t at = std::size_t(y * pitch + x * bytes);
                            if (!inside && (before[at] != kept[at] || before[at + 1] != kept[at + 1]))
                                FAIL() << "(" << x << ", " << y << ") changed outside " << describe(written);
                        }
                    ASSERT_EQ(std::memcmp(scaler.lastFrame(), frame.data(), frame.size() * sizeof(Pixel)), 0);
                }
            }
}
