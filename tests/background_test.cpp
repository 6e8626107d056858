// The background picture as the program uses it: read from data/base.tga in the working
// directory and shown in the band, or left out (black band) when it is not 640x320.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assets/tga_writer.h"
#include "generators/png_read.h"
#include "tests/support/subprocess.h"

namespace {

Pixel pictureAt(int x, int y)
{
    return Pixel(x * 3 % 256) << 16 | Pixel(y % 256) << 8 | Pixel((x + y) % 251);
}

// Frame 71 of a recording made in a directory whose data/ holds only base.tga.
RgbImage frameWithBackground(int width, int height)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path + "/data");
    std::vector<Pixel> picture(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture[std::size_t(y) * width + x] = pictureAt(x, y);
    EXPECT_TRUE(writeTga((dir.path + "/data/base.tga").c_str(), picture.data(), width, height));
    const ProcessResult r = runProcess({BRINKHOEF_PROGRAM, "--record", "frames", "--frames", "72"}, dir.path);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    RgbImage frame;
    EXPECT_TRUE(readPngRgb(dir.path + "/frames/frame-000071.png", frame));
    return frame;
}

TEST(Background, FillsTheBandBesideTheEffectWindow)
{
    const RgbImage frame = frameWithBackground(640, 320);
    ASSERT_EQ(frame.width, 640);
    for (int y = 80; y < 400; ++y)
        for (int x = 0; x < 10; ++x) {  // left of the effect window, where no text is drawn
            const Pixel p = pictureAt(x, y - 80);
            const std::uint8_t* rgb = &frame.rgb[(std::size_t(y) * 640 + x) * 3];
            ASSERT_EQ(rgb[0], (p >> 16) & 0xFF) << "at (" << x << ", " << y << ")";
            ASSERT_EQ(rgb[1], (p >> 8) & 0xFF);
            ASSERT_EQ(rgb[2], p & 0xFF);
        }
}

TEST(Background, OfAnyOtherSizeIsLeftOutAndTheBandStaysBlack)
{
    for (const auto& [width, height] : {std::pair{641, 320}, std::pair{640, 319}, std::pair{320, 640}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        const RgbImage frame = frameWithBackground(width, height);
        ASSERT_EQ(frame.width, 640);
        for (int y = 80; y < 400; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(frame.rgb[(std::size_t(y) * 640 + x) * 3], 0) << "at (" << x << ", " << y << ")";
    }
}

}  // namespace
