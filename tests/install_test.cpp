// The installed demo: the launcher finds the program and its data from anywhere (through
// symlinks too), a record directory given relative to where the user stands ends up there,
// and the icons are cut from a frame of the demo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/support/png_read.h"
#include "tests/support/subprocess.h"

namespace fs = std::filesystem;

namespace {

const std::string binaryDir = BRINKHOEF_BINARY_DIR;

std::optional<std::string> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(Install, LauncherRunsTheDemoWithItsDataFromAnUnrelatedDirectory)
{
    if (!fs::exists(fs::path(BRINKHOEF_BINARY_DIR) / "data" / "music.mp3"))
        GTEST_SKIP() << "this build has no data files to install";
    TempDir prefix, elsewhere;
    const ProcessResult install =
        runProcess({"cmake", "--install", BRINKHOEF_BINARY_DIR, "--prefix", prefix.path}, "", {}, 120);
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    for (const char* file : {"bin/brinkhoef", "lib/brinkhoef/brinkhoef", "lib/brinkhoef/data/base.tga",
                             "lib/brinkhoef/data/font-license.txt", "share/man/man6/brinkhoef.6",
                             "share/applications/brinkhoef.desktop", "share/icons/hicolor/256x256/apps/brinkhoef.png",
                             "share/icons/hicolor/48x48/apps/brinkhoef.png"})
        EXPECT_TRUE(fs::exists(fs::path(prefix.path) / file)) << file;

    const std::string launcher = prefix.path + "/bin/brinkhoef";
    const ProcessResult version = runProcess({launcher, "--version"}, elsewhere.path);
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out.rfind("brinkhoef ", 0), 0u);

    // Started through links, as from ~/bin: absolute, relative, and a link to a link.
    fs::create_directory(elsewhere.path + "/links");
    fs::create_symlink(launcher, elsewhere.path + "/links/absolute");
    fs::create_symlink(fs::relative(launcher, elsewhere.path + "/links"), elsewhere.path + "/links/relative");
    fs::create_symlink("relative", elsewhere.path + "/links/chained");
    for (const char* link : {"absolute", "relative", "chained"}) {
        const ProcessResult linked = runProcess({"links/" + std::string(link), "--version"}, elsewhere.path);
        EXPECT_EQ(linked.exitCode, 0) << link << ": " << linked.err;
        EXPECT_EQ(linked.out, version.out) << link;
    }

    const ProcessResult record = runProcess({launcher, "--record", "out/frames", "--frames", "72"}, elsewhere.path);
    ASSERT_EQ(record.exitCode, 0) << record.err;
    RgbImage frame;
    ASSERT_TRUE(readPngRgb(elsewhere.path + "/out/frames/frame-000071.png", frame));
    // The background comes from the installed data: the band left of the effect window is lit.
    bool lit = false;
    for (int y = 80; y < 400 && !lit; ++y)
        lit = std::any_of(&frame.rgb[y * 1920], &frame.rgb[y * 1920 + 30], [](std::uint8_t b) { return b != 0; });
    EXPECT_TRUE(lit);
    const ProcessResult joined = runProcess({launcher, "--record=joined", "--frames=1"}, elsewhere.path);
    EXPECT_EQ(joined.exitCode, 0) << joined.err;
    EXPECT_TRUE(fs::exists(elsewhere.path + "/joined/frame-000000.png"));

    const ProcessResult manual = runProcess({"man", "-l", "-Tutf8", prefix.path + "/share/man/man6/brinkhoef.6"});
    EXPECT_EQ(manual.exitCode, 0);
    std::string text;  // without the overstrikes that make bold
    for (char c : manual.out)
        if (c == '\b' && !text.empty())
            text.pop_back();
        else
            text.push_back(c);
    EXPECT_NE(text.find("EXIT STATUS"), std::string::npos);
    const ProcessResult desktop =
        runProcess({"desktop-file-validate", prefix.path + "/share/applications/brinkhoef.desktop"});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.out << desktop.err;
    EXPECT_EQ(desktop.out + desktop.err, "") << "no warnings or hints either";
    const std::string entry = readFile(prefix.path + "/share/applications/brinkhoef.desktop").value_or("");
    EXPECT_NE(entry.find("\nIcon=brinkhoef\n"), std::string::npos) << entry;
}

// The icons are made by the build; the choice of frame is dist/CMakeLists.txt's.
TEST(Install, IconsAreTheEffectWindowOfAFrameOfTheDemoAndComeOutTheSameEachTime)
{
    if (!BRINKHOEF_DATA_BUILT)
        GTEST_SKIP() << "this build makes no data files and so no icons";
    TempDir dir;
    const ProcessResult record =
        runProcess({BRINKHOEF_PROGRAM, "--record", dir.path, "--frames", "73", "--fps", "10"}, binaryDir);
    ASSERT_EQ(record.exitCode, 0) << record.err;
    const std::string frame = dir.path + "/frame-000072.png";
    RgbImage shown, large, small;
    ASSERT_TRUE(readPngRgb(frame, shown));
    ASSERT_TRUE(readPngRgb(binaryDir + "/dist/icon-256.png", large));
    ASSERT_TRUE(readPngRgb(binaryDir + "/dist/icon-48.png", small));
    ASSERT_EQ(large.width, 256);
    ASSERT_EQ(large.height, 256);
    ASSERT_EQ(small.width, 48);
    ASSERT_EQ(small.height, 48);

    // The large one is the effect window (at column 10, row 112) as shown.
    for (int y = 0; y < 256; ++y)
        ASSERT_TRUE(std::equal(&large.rgb[y * 768], &large.rgb[y * 768 + 768], &shown.rgb[(112 + y) * 1920 + 30]))
            << "row " << y;
    EXPECT_FALSE(std::all_of(large.rgb.begin(), large.rgb.end(), [&](std::uint8_t b) { return b == large.rgb[0]; }))
        << "a blank icon";

    // The small one averages the area of the large one each of its pixels covers.
    const double step = 256.0 / 48.0;
    double worst = 0;
    for (int oy = 0; oy < 48; ++oy)
        for (int ox = 0; ox < 48; ++ox)
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (int y = int(oy * step); y < 256 && y < (oy + 1) * step; ++y)
                    for (int x = int(ox * step); x < 256 && x < (ox + 1) * step; ++x) {
                        const double wy = std::min(y + 1.0, (oy + 1) * step) - std::max(double(y), oy * step);
                        const double wx = std::min(x + 1.0, (ox + 1) * step) - std::max(double(x), ox * step);
                        sum += wx * wy * large.rgb[(y * 256 + x) * 3 + c];
                    }
                worst = std::max(worst, std::abs(sum / (step * step) - small.rgb[(oy * 48 + ox) * 3 + c]));
            }
    EXPECT_LE(worst, 0.5 + 1e-6);

    const ProcessResult again = runProcess({std::string(BRINKHOEF_TOOLS_DIR) + "/make_icon", frame,
                                            dir.path + "/256.png", "256", dir.path + "/48.png", "48"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(readFile(dir.path + "/256.png"), readFile(binaryDir + "/dist/icon-256.png"));
    EXPECT_EQ(readFile(dir.path + "/48.png"), readFile(binaryDir + "/dist/icon-48.png"));
}
