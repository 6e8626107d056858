// The program's command line, run as a user would: bad usage, help, the record and timedemo
// modes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "assets/sv_writer.h"
#include "generators/png_read.h"
#include "tests/support/subprocess.h"

namespace fs = std::filesystem;

static ProcessResult runProgram(const std::vector<std::string>& args, double timeout = 120)
{
    std::vector<std::string> all{BRINKHOEF_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    return runProcess(all, BRINKHOEF_BINARY_DIR, {}, timeout);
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
        {"--scale", "blurry"},
        {"--scale="},
        {"-window-id", "nowhere"},
        {"-root", "--window"},
        {"--start", "-5"},
        {"--start", "two minutes"},
        {"--timedemo", "3", "--start", "86401"},
        // An absurd argument is quoted in part, on the one line.
        {"--scale", std::string(5000, 'x') + "\nbrinkhoef: a second line"},
        {"--start", std::string(5000, '9') + "\nbrinkhoef: a second line"},
        {"--" + std::string(5000, 'y')},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE((args[0] + " " + (args.size() > 1 ? args[1] : "")).substr(0, 80));
        const ProcessResult r = runProgram(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("brinkhoef: ", 0), 0u) << r.err;
        EXPECT_LT(r.err.size(), 200u) << r.err;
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

// "-" streams the frames an encoder reads as they come: the PNGs' bytes, one frame after
// another; a reader that stops early is a failure that says so.
TEST(CommandLine, RecordToStandardOutputStreamsThePngsBytesAndSaysWhenTheReaderGoes)
{
    TempDir dir;
    ASSERT_EQ(runProgram({"--record", dir.path, "--frames", "73", "--fps", "30"}).exitCode, 0);
    const ProcessResult raw = runProcess(
        {"sh", "-c", "exec \"$0\" --record - --frames 73 --fps 30 > \"$1\"", BRINKHOEF_PROGRAM, dir.path + "/raw"},
        BRINKHOEF_BINARY_DIR, {}, 120);
    ASSERT_EQ(raw.exitCode, 0) << raw.err;
    std::ifstream in(dir.path + "/raw", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    constexpr std::size_t frameBytes = 640 * 480 * 3;
    ASSERT_EQ(bytes.size(), 73 * frameBytes);
    for (int k : {0, 71, 72}) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", k);
        RgbImage image;
        ASSERT_TRUE(readPngRgb(dir.path + name, image));
        EXPECT_EQ(std::memcmp(image.rgb.data(), bytes.data() + k * frameBytes, frameBytes), 0) << "frame " << k;
    }

    const ProcessResult cut = runProcess(
        {"bash", "-c", "\"$0\" --record - --frames 100 | head -c 1000 > /dev/null; exit ${PIPESTATUS[0]}",
         BRINKHOEF_PROGRAM},
        BRINKHOEF_BINARY_DIR, {}, 120);
    EXPECT_EQ(cut.exitCode, 2);
    EXPECT_NE(cut.err.find("brinkhoef: cannot write to standard output: Broken pipe\n"), std::string::npos) << cut.err;
}

TEST(CommandLine, TimedemoPrintsItsFiguresAndEndsCleanly)
{
    const ProcessResult r = runProgram({"--timedemo", "50", "--pixel-format", "rgb565"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* word : {"frames/s", "update", "compose", "present", "rgb565"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word << " in " << r.out;
}

namespace {

constexpr std::size_t rawFrameBytes = 640 * 480 * 3;

// The frames of `--record - ARGS` at these indices, as the raw bytes it streams.
std::map<long, std::string> recordedFrames(const std::string& args, const std::set<long>& wanted)
{
    const std::string command =
        std::string("cd '") + BRINKHOEF_BINARY_DIR + "' && exec '" + BRINKHOEF_PROGRAM + "' --record - " + args;
    std::map<long, std::string> frames;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return frames;
    std::string frame(rawFrameBytes, '\0');
    for (long k = 0; std::fread(frame.data(), 1, frame.size(), pipe) == frame.size(); ++k)
        if (wanted.count(k))
            frames[k] = frame;
    pclose(pipe);
    return frames;
}

// "" when the frames hold the same bytes, else the first pixel that differs.
std::string firstDifference(const std::string& got, const std::string& expected)
{
    if (got.size() != expected.size())
        return "the frame has " + std::to_string(got.size()) + " bytes";
    const auto [a, b] = std::mismatch(got.begin(), got.end(), expected.begin());
    if (a == got.end())
        return "";
    const std::size_t pixel = std::size_t(a - got.begin()) / 3;
    return "first at (" + std::to_string(pixel % 640) + ", " + std::to_string(pixel / 640) + ")";
}

}  // namespace

// Frame i of a recording started at T is frame round(T x F) + i of a whole one, byte for byte:
// inside the warm-up, across its end, in warp parts (whose trail carries every frame since
// the last mesh picture), and past the music's end at 3:23. Nearest, ties to even: 3.25 s at
// 10 fps is frame 32.
TEST(CommandLine, RecordingFromAMomentIsThatPartOfAWholeRecording)
{
    struct Moment {
        const char* start;
        long frame;
    };
    struct Rate {
        int fps;
        std::vector<Moment> moments;
    };
    const Rate rates[] = {
        {60, {{"0.5", 30}, {"1.15", 69}, {"0:12.3", 738}}},  // warm-up, its end, the first warp part
        {10, {{"3.25", 32}, {"60.04", 600}, {"205", 2050}}},  // warm-up, the second warp part, silence
    };
    constexpr long count = 3;
    for (const Rate& rate : rates) {
        std::set<long> wanted;
        for (const Moment& m : rate.moments)
            for (long i = 0; i < count; ++i)
                wanted.insert(m.frame + i);
        const long total = *wanted.rbegin() + 1;
        const std::string fps = " --fps " + std::to_string(rate.fps);
        const auto whole = recordedFrames("--frames " + std::to_string(total) + fps, wanted);
        ASSERT_EQ(whole.size(), wanted.size()) << "the whole recording at " << rate.fps << " fps";
        for (const Moment& m : rate.moments) {
            SCOPED_TRACE(testing::Message() << "--start " << m.start << " at " << rate.fps << " fps");
            std::set<long> first;
            for (long i = 0; i < count; ++i)
                first.insert(i);
            const auto started = recordedFrames(
                "--frames " + std::to_string(count) + fps + " --start " + m.start, first);
            ASSERT_EQ(started.size(), std::size_t(count));
            for (long i = 0; i < count; ++i)
                EXPECT_EQ(firstDifference(started.at(i), whole.at(m.frame + i)), "")
                    << "frame " << i << " against frame " << m.frame + i;
        }
    }
}

namespace {

std::vector<std::string> namesIn(const std::string& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void writeFile(const std::string& path, const std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

std::string contentsOf(const std::string& path)
{
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;)
            text += char(c);
        std::fclose(f);
    }
    return text;
}

}  // namespace

TEST(CommandLine, RecordingIntoADirectoryWithFramesNeedsOverwriteWhichRemovesOnlyThem)
{
    TempDir dir;
    ASSERT_EQ(runProgram({"--record", dir.path, "--frames", "100", "--fps", "30"}).exitCode, 0);
    writeFile(dir.path + "/notes.txt", "mine");
    writeFile(dir.path + "/frame-old.jpg", "mine too");

    const ProcessResult refused = runProgram({"--record", dir.path, "--frames", "80", "--fps", "30"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err, "brinkhoef: record directory '" + dir.path +
                               "' already holds 100 frame-*.png files; give --overwrite to replace them\n");
    EXPECT_EQ(namesIn(dir.path).size(), 102u) << "a refusal touches nothing";

    const ProcessResult replaced = runProgram({"--record", dir.path, "--frames", "80", "--fps", "30", "--overwrite"});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
    const std::vector<std::string> names = namesIn(dir.path);
    ASSERT_EQ(names.size(), 82u) << "frames 80 to 99 of the old recording must be gone";
    EXPECT_EQ(names[79], "frame-000079.png");
    EXPECT_EQ(contentsOf(dir.path + "/notes.txt"), "mine");
    EXPECT_EQ(contentsOf(dir.path + "/frame-old.jpg"), "mine too");
}

TEST(CommandLine, RecordingNeverWritesThroughALinkPlantedInItsDirectory)
{
    TempDir dir, elsewhere;
    const std::string out = dir.path + "/frames";
    fs::create_directory(out);
    // Where the write probe and the partial frames of earlier versions went, and a frame.
    const std::string planted[] = {".brinkhoef-write-test", "frame-000003.png.part", "frame-000002.png"};
    for (const std::string& name : planted) {
        writeFile(elsewhere.path + "/" + name, "victim");
        fs::create_symlink(elsewhere.path + "/" + name, out + "/" + name);
    }
    const ProcessResult r = runProgram({"--record", out, "--frames", "5", "--fps", "30", "--overwrite"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& name : planted)
        EXPECT_EQ(contentsOf(elsewhere.path + "/" + name), "victim") << name;
    EXPECT_FALSE(fs::is_symlink(out + "/frame-000002.png"));
    RgbImage image;
    EXPECT_TRUE(readPngRgb(out + "/frame-000002.png", image));
}

TEST(CommandLine, AnOutputThatCannotBeWrittenIsAFailureThatSaysWhy)
{
    // Standard output on a full disk.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"--version"}, {"--timedemo", "10"}, {"--record", "-", "--frames", "5"}}) {
        SCOPED_TRACE(args[0]);
        std::vector<std::string> command{"sh", "-c", "exec \"$0\" \"$@\" > /dev/full", BRINKHOEF_PROGRAM};
        command.insert(command.end(), args.begin(), args.end());
        const ProcessResult r = runProcess(command, BRINKHOEF_BINARY_DIR, {}, 120);
        EXPECT_EQ(r.exitCode, 2);
        // The last line; a build without data files says so before.
        const std::string line = "brinkhoef: cannot write to standard output: No space left on device\n";
        EXPECT_TRUE(r.err.size() >= line.size() && r.err.compare(r.err.size() - line.size(), line.size(), line) == 0)
            << r.err;
    }
    if (!BRINKHOEF_DATA_BUILT)
        return;  // without data every frame is black, small enough for any disk

    // A frame too large for what the disk (here a file size limit) takes: the black ones fit,
    // the first picture does not. Only our line, none of the PNG library's.
    TempDir dir;
    const ProcessResult r = runProcess({"sh", "-c", "trap '' XFSZ; ulimit -f 40; exec \"$0\" \"$@\"",
                                        BRINKHOEF_PROGRAM, "--record", dir.path, "--frames", "75", "--fps", "30"},
                                       BRINKHOEF_BINARY_DIR, {}, 120);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "brinkhoef: cannot write " + dir.path + "/frame-000071.png: File too large\n");
    const std::vector<std::string> names = namesIn(dir.path);
    ASSERT_EQ(names.size(), 71u) << "no partial frame may remain";
}

TEST(CommandLine, TerminationSignalsEndARecordingWithZeroAndWholeFrames)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        TempDir dir, capture;
        const pid_t pid = startProcess({BRINKHOEF_PROGRAM, "--record", dir.path, "--frames", "100000"},
                                       BRINKHOEF_BINARY_DIR, {}, capture.path + "/out", capture.path + "/err");
        ASSERT_GT(pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(testSeconds(60));
        while (!fs::exists(dir.path + "/frame-000090.png") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const bool started = fs::exists(dir.path + "/frame-000090.png");
        kill(pid, signal);
        int status = 0;
        pid_t ended = 0;
        const auto lastChance = deadline + std::chrono::duration<double>(testSeconds(30));
        while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < lastChance)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (ended == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        ASSERT_TRUE(started) << "frame 90 never appeared; stderr: " << contentsOf(capture.path + "/err");
        ASSERT_EQ(ended, pid) << "still running " << testSeconds(30) << " s after the signal";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << contentsOf(capture.path + "/err");
        const std::vector<std::string> names = namesIn(dir.path);
        for (std::size_t k = 0; k < names.size(); ++k) {
            char expected[32];
            std::snprintf(expected, sizeof expected, "frame-%06zu.png", k);
            ASSERT_EQ(names[k], expected) << "only whole frames, numbered without a gap";
        }
        RgbImage last;
        EXPECT_TRUE(readPngRgb(dir.path + "/" + names.back(), last));
    }
}

// A mesh of slivers that reach hundreds of thousands of rows above the window (as a hostile
// or broken 26.sv may): a walk down through every hidden row cost about a millisecond a
// sliver, seconds a frame.
TEST(CommandLine, AMeshReachingFarAboveTheWindowDoesNotStallTheFrames)
{
    if (!BRINKHOEF_DATA_BUILT)
        GTEST_SKIP() << "this build has no data files to run the demo on";
    TempDir run;
    fs::create_directory(run.path + "/data");
    for (const auto& entry : fs::directory_iterator(fs::path(BRINKHOEF_BINARY_DIR) / "data"))
        fs::create_symlink(entry.path(), run.path + "/data/" + entry.path().filename().string());
    // Stored (p, q, s) is read as (p, -s, q). The top corner, 32767 up and about 100 units
    // before the eye, projects 170000 rows above the window and, as the mesh turns it toward
    // the eye over the first frames, ever further; the other two sit just below the centre.
    SvModel slivers;
    slivers.vertices = {{0, -150, 32767}, {10, 0, -20}, {11, 0, -20}};
    for (int f = 0; f < 65535; ++f)  // both windings: half of them face the viewer
        slivers.faces.push_back(f % 2 ? std::array<std::uint16_t, 3>{0, 1, 2} : std::array<std::uint16_t, 3>{0, 2, 1});
    fs::remove(run.path + "/data/26.sv");
    ASSERT_TRUE(writeSv((run.path + "/data/26.sv").c_str(), slivers));

    // Twelve frames a millisecond apart: over two minutes when every hidden row was walked,
    // a fraction of a second now.
    const ProcessResult r = runProcess({BRINKHOEF_PROGRAM, "--timedemo", "12", "--fps", "1000"}, run.path, {}, 60);
    EXPECT_FALSE(r.timedOut) << "twelve frames of the mesh did not finish within 60 s";
    EXPECT_EQ(r.exitCode, 0) << r.err;
}
