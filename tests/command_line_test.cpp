// The program's command line, run as a user would: options, the record and timedemo modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/options.h"
#include "tests/support/png_read.h"
#include "tests/support/subprocess.h"

namespace fs = std::filesystem;

static ProcessResult runProgram(const std::vector<std::string>& args, double timeout = 120)
{
    std::vector<std::string> all{BRINKHOEF_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    return runProcess(all, BRINKHOEF_BINARY_DIR, {}, timeout);
}

TEST(Options, ParsesEveryModeAndRejectsWhatMakesNoSense)
{
    struct Case {
        std::vector<const char*> args;
        bool ok;
        Options::Mode mode;
    };
    using M = Options::Mode;
    const Case cases[] = {
        {{}, true, M::demo},
        {{"--window"}, true, M::demo},
        {{"--pixel-format", "rgb565"}, true, M::demo},
        {{"--pixel-format=bgr555", "--window"}, true, M::demo},
        {{"--record", "out", "--frames", "10"}, true, M::record},
        {{"--record=out", "--frames=10", "--fps=30"}, true, M::record},
        {{"--timedemo", "100", "--fps", "25", "--pixel-format", "rgb24"}, true, M::timedemo},
        {{"--help"}, true, M::help},
        {{"--version"}, true, M::version},
        {{"--bogus"}, false, M::demo},
        {{"extra"}, false, M::demo},
        {{"--record"}, false, M::demo},
        {{"--record", "out"}, false, M::demo},
        {{"--record", "", "--frames", "3"}, false, M::demo},
        {{"--frames", "10"}, false, M::demo},
        {{"--record", "out", "--frames", "0"}, false, M::demo},
        {{"--record", "out", "--frames", "12x"}, false, M::demo},
        {{"--record", "out", "--frames", "-3"}, false, M::demo},
        {{"--timedemo", "99999999999999999999"}, false, M::demo},
        {{"--timedemo", "10", "--record", "out", "--frames", "3"}, false, M::demo},
        {{"--fps", "30"}, false, M::demo},
        {{"--timedemo", "10", "--fps", "0"}, false, M::demo},
        {{"--pixel-format", "rgb16"}, false, M::demo},
        {{"--record", "out", "--frames", "3", "--pixel-format", "rgb565"}, false, M::demo},
        {{"--timedemo", "10", "--window"}, false, M::demo},
        {{"--window=yes"}, false, M::demo},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"brinkhoef"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string trace;
        for (const char* a : c.args)
            trace += std::string(" ") + a;
        SCOPED_TRACE(trace);
        Options options;
        std::string error;
        EXPECT_EQ(parseOptions(int(argv.size()), argv.data(), options, error), c.ok) << error;
        if (c.ok)
            EXPECT_EQ(options.mode, c.mode);
        else
            EXPECT_FALSE(error.empty());
    }
}

TEST(CommandLine, BadUsageGetsOneLineOnStderrAndExitCodeTwo)
{
    TempDir dir;
    const std::string aFile = dir.path + "/file";
    fs::create_directory(aFile + "-dir");
    { std::FILE* f = std::fopen(aFile.c_str(), "w"); std::fclose(f); }
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--record", dir.path + "/x"},
        {"--timedemo", "ten"},
        {"--record", aFile, "--frames", "3"},            // a file, not a directory
        {"--record", aFile + "/sub", "--frames", "3"},   // cannot be created
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
        const ProcessResult r = runProgram(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("brinkhoef: ", 0), 0u) << r.err;
    }
}

TEST(CommandLine, HelpAndVersionGoToStdout)
{
    const ProcessResult help = runProgram({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--record DIR"), std::string::npos);
    const ProcessResult version = runProgram({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "brinkhoef " BRINKHOEF_VERSION "\n");
}

TEST(CommandLine, RecordWritesEveryPresentedFrameStartingWithSeventyOneBlackOnes)
{
    TempDir dir;
    const std::string out = dir.path + "/frames/deeper";  // created as needed
    const ProcessResult r = runProgram({"--record", out, "--frames", "73", "--fps", "30"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 73u) << "no probe or partial files may remain";
    EXPECT_EQ(names.front(), "frame-000000.png");
    EXPECT_EQ(names.back(), "frame-000072.png");

    // 70 warm-up frames, then the first compose, before anything is drawn: exactly 71 black.
    for (int k = 0; k <= 71; ++k) {
        SCOPED_TRACE(k);
        RgbImage image;
        ASSERT_TRUE(readPngRgb(out + "/" + names[k], image));
        ASSERT_EQ(image.width, 640);
        ASSERT_EQ(image.height, 480);
        const bool black = std::all_of(image.rgb.begin(), image.rgb.end(), [](std::uint8_t b) { return b == 0; });
        ASSERT_EQ(black, k < 71);
    }
    RgbImage later;
    ASSERT_TRUE(readPngRgb(out + "/" + names[72], later));
    for (int y : {0, 79, 400, 479})  // outside the band stays black for ever
        EXPECT_TRUE(std::all_of(later.rgb.begin() + y * 1920, later.rgb.begin() + (y + 1) * 1920,
                                [](std::uint8_t b) { return b == 0; }));
}

TEST(CommandLine, TimedemoPrintsItsFiguresAndEndsCleanly)
{
    const ProcessResult r = runProgram({"--timedemo", "50", "--pixel-format", "rgb565"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* word : {"frames/s", "update", "compose", "present", "rgb565"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word << " in " << r.out;
}
