// The installed demo: the launcher finds the program and its data from anywhere, and a
// record directory given relative to where the user stands ends up there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/png_read.h"
#include "tests/support/subprocess.h"

namespace fs = std::filesystem;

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
                             "share/applications/brinkhoef.desktop"})
        EXPECT_TRUE(fs::exists(fs::path(prefix.path) / file)) << file;

    const std::string launcher = prefix.path + "/bin/brinkhoef";
    const ProcessResult version = runProcess({launcher, "--version"}, elsewhere.path);
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out.rfind("brinkhoef ", 0), 0u);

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
}
