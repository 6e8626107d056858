// The Windows program under wine (ci/wine), from the zip as it ships, unpacked into
// a folder whose path has spaces and characters outside ASCII: its frames are the Linux
// build's byte for byte, its music the Linux build's within a step, and on a private Xvfb
// screen it shows its picture placed as each scaling mode places it (through its own surface,
// pixel for pixel the scaler's), ends with 0 on Escape and on a close request, shows both
// audio failure boxes, and answers a command line in a terminal and in a box.
//
// Label wine. ci/test-windows runs them with BRINKHOEF_WINDOWS_BUILD naming the Windows
// build tree; without it they skip. wine starts and presents slowly, so every wait is long and
// none counts on a rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/utf8_path.h"
#include "core/options.h"
#include "display/converters.h"
#include "generators/png_read.h"
#include "tests/e2e/demo_frame.h"
#include "tests/e2e/xvfb.h"
#include "tests/support/subprocess.h"

namespace fs = std::filesystem;

namespace {

constexpr double startSeconds = 90;  // a cold wine prefix takes its time
constexpr double exitSeconds = 60;
const std::string wine = std::string(BRINKHOEF_SOURCE_DIR) + "/ci/wine";

std::string windowsBuild()
{
    const char* tree = std::getenv("BRINKHOEF_WINDOWS_BUILD");
    return tree ? tree : "";
}

#define SKIP_WITHOUT_WINDOWS_BUILD()                                                                    \
    if (windowsBuild().empty())                                                                       \
    GTEST_SKIP() << "no Windows build to test: ci/test-windows runs these with BRINKHOEF_WINDOWS_BUILD set"

// The zip unpacked into "Demos üé 字/" of a fresh directory.
struct UnpackedZip : TempDir {
    std::string name = "brinkhoef-" BRINKHOEF_VERSION "-windows-x64";
    std::string parent = path + "/Demos \xC3\xBC\xC3\xA9 \xE5\xAD\x97";
    std::string folder;  // parent/name, which holds brinkhoef.exe, data/, ...
    std::string failure;

    UnpackedZip()
    {
        const std::string zip = windowsBuild() + "/" + name + ".zip";
        fs::create_directory(pathFromUtf8(parent));
        const ProcessResult unzip = runProcess({"cmake", "-E", "tar", "xf", zip}, parent);
        folder = parent + "/" + name;
        if (unzip.exitCode != 0 || !fs::exists(pathFromUtf8(folder + "/brinkhoef.exe")))
            failure = "cannot unpack " + zip + ": " + unzip.err;
    }
};

// Text as the program writes it in text mode on Windows.
std::string withCrlf(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

std::vector<std::string> withWine(std::vector<std::string> args)
{
    args.insert(args.begin(), wine);
    return args;
}

// Waits for the prefix's wine server to end, so that the next program starts a server, and
// its desktop, on the next test's screen.
void letWineEnd()
{
    runProcess({wine, "--end"}, "", {}, 60);
}

std::string readWhole(const std::string& path)
{
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(Wine, HelpVersionAndBadCommandLinesAnswerInTheTerminalWithTheirExitCodes)
{
    SKIP_WITHOUT_WINDOWS_BUILD();
    letWineEnd();
    UnpackedZip zip;
    ASSERT_EQ(zip.failure, "");
    const ProcessResult help = runProcess(withWine({"brinkhoef.exe", "--help"}), zip.folder, {"DISPLAY="}, startSeconds);
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_EQ(help.out, withCrlf(usageText));
    const ProcessResult version = runProcess(withWine({"brinkhoef.exe", "--version"}), zip.folder, {"DISPLAY="}, startSeconds);
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, "brinkhoef " BRINKHOEF_VERSION "\r\n");

    std::ofstream(pathFromUtf8(zip.folder + "/a file")) << "x";
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const Case cases[] = {
        {{"--frames", "3"}, "brinkhoef: --frames only applies to --record (see --help)"},
        {{"--pixel-format", "rgb48"},
         "brinkhoef: unknown pixel format 'rgb48' (rgb32 bgr32 rgb24 bgr24 rgb565 bgr565 rgb555 bgr555 abgr32) (see --help)"},
        {{"--record", "a file", "--frames", "1"}, "brinkhoef: cannot create record directory 'a file'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> args{"brinkhoef.exe"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult bad = runProcess(withWine(args), zip.folder, {"DISPLAY="}, startSeconds);
        EXPECT_EQ(bad.exitCode, 2);
        EXPECT_EQ(bad.out, "");
        EXPECT_EQ(bad.err.rfind(c.line, 0), 0u) << bad.err;
        EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
    }
}

TEST(Wine, RecordsAWholeCycleAtTenFramesASecondAsTheLinuxBuildDoesByteForByte)
{
    SKIP_WITHOUT_WINDOWS_BUILD();
    letWineEnd();
    constexpr int frames = 3400;  // the eight pages of a cycle, 340 s of demo time
    UnpackedZip zip;
    ASSERT_EQ(zip.failure, "");
    TempDir linux;
    // Both at once, on the two cores a test machine has. Started from the folder above its
    // own, the program finds data/ beside itself; it records into a folder named outside
    // ASCII, relative to where it was started.
    const std::string recorded = zip.parent + "/frames \xC3\xBC";
    BackgroundProcess windows(withWine({zip.name + "/brinkhoef.exe", "--record", "frames \xC3\xBC", "--frames",
                                        std::to_string(frames), "--fps", "10"}),
                              zip.parent, {"DISPLAY="});
    const ProcessResult native = runProcess({BRINKHOEF_PROGRAM, "--record", linux.path + "/frames", "--frames",
                                             std::to_string(frames), "--fps", "10"},
                                            BRINKHOEF_BINARY_DIR, {}, 1200);
    ASSERT_EQ(native.exitCode, 0) << native.err;
    ASSERT_TRUE(windows.waitForExit(1200)) << "the Windows build did not finish its recording";
    ASSERT_EQ(windows.exitCode, 0) << windows.err();

    int sameFile = 0;
    int samePicture = 0;  // in a file of other bytes
    for (int n = 0; n < frames; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", n);
        const std::string ours = recorded + name;
        const std::string theirs = linux.path + "/frames" + name;
        ASSERT_TRUE(fs::exists(pathFromUtf8(ours))) << "the Windows build wrote no " << name;
        if (readWhole(ours) == readWhole(theirs)) {
            ++sameFile;
            continue;
        }
        // Another file may still be the same picture; if not, say where it differs.
        RgbImage a, b;
        ASSERT_TRUE(readPngRgb(ours, a) && readPngRgb(theirs, b)) << name;
        const auto [mine, other] = std::mismatch(a.rgb.begin(), a.rgb.end(), b.rgb.begin(), b.rgb.end());
        if (mine == a.rgb.end() && other == b.rgb.end()) {
            ++samePicture;
            continue;
        }
        const std::size_t at = std::size_t(mine - a.rgb.begin()) / 3;
        FAIL() << name << " differs first at pixel (" << at % 640 << ", " << at / 640 << ")";
    }
    EXPECT_FALSE(fs::exists(pathFromUtf8(recorded + "/frame-003400.png")));
    std::printf("%d frames: %d the same files, %d the same pictures in other bytes\n", frames, sameFile, samePicture);
}

TEST(Wine, RecordsToStandardOutputTheLinuxBuildsRawPictures)
{
    SKIP_WITHOUT_WINDOWS_BUILD();
    letWineEnd();
    UnpackedZip zip;
    ASSERT_EQ(zip.failure, "");
    // Past the black warm-up into the pictures: a line end put into them would show.
    const std::vector<std::string> args{"--record", "-", "--frames", "90", "--fps", "10"};
    std::vector<std::string> windows{"brinkhoef.exe"}, native{BRINKHOEF_PROGRAM};
    windows.insert(windows.end(), args.begin(), args.end());
    native.insert(native.end(), args.begin(), args.end());
    const ProcessResult ours = runProcess(withWine(windows), zip.folder, {"DISPLAY="}, startSeconds);
    const ProcessResult theirs = runProcess(native, BRINKHOEF_BINARY_DIR);
    ASSERT_EQ(ours.exitCode, 0) << ours.err;
    ASSERT_EQ(theirs.exitCode, 0) << theirs.err;
    EXPECT_EQ(ours.out.size(), 90u * 640 * 480 * 3);
    EXPECT_TRUE(ours.out == theirs.out) << "the pictures differ";
}

TEST(Wine, PlaysTheMusicAsTheLinuxBuildWithinOneStepSampleBySample)
{
    SKIP_WITHOUT_WINDOWS_BUILD();
    letWineEnd();
    UnpackedZip zip;
    ASSERT_EQ(zip.failure, "");
    TempDir linux, windows;
    // Where it runs, each tool writes its audio driver's file, and removes it at the end. The
    // Windows one reads its command line in the local code page: the path is kept to ASCII.
    const ProcessResult native =
        runProcess({BRINKHOEF_PLAY_MUSIC, zip.folder + "/data/music.mp3", linux.path + "/music.raw"}, linux.path);
    ASSERT_EQ(native.exitCode, 0) << native.err;
    const ProcessResult emulated = runProcess(
        withWine({windowsBuild() + "/tests/play_music.exe", "data/music.mp3", windows.path + "/music.raw"}),
        zip.folder, {}, startSeconds);
    ASSERT_EQ(emulated.exitCode, 0) << emulated.err;

    const std::string a = readWhole(linux.path + "/music.raw");
    const std::string b = readWhole(windows.path + "/music.raw");
    const std::size_t samples = std::min(a.size(), b.size()) / 2;
    ASSERT_GT(samples, 44100u * 2 * 200) << "less than the tune's 3:23";
    // Each build keeps whole buffers of 2048 frames, the last one holding the tune's end.
    EXPECT_LE(std::max(a.size(), b.size()) / 2 - samples, 2048u * 2);
    int largest = 0;
    long differing = 0;
    double squares = 0;
    for (std::size_t i = 0; i < samples; ++i) {
        const auto value = [](const std::string& s, std::size_t k) {
            return int(std::int16_t(std::uint8_t(s[2 * k]) | std::uint8_t(s[2 * k + 1]) << 8));
        };
        const int d = std::abs(value(a, i) - value(b, i));
        largest = std::max(largest, d);
        differing += d != 0;
        squares += double(d) * d;
    }
    std::printf("%zu samples: largest difference %d, %ld differ, RMS %.4f\n", samples, largest, differing,
                std::sqrt(squares / double(samples)));
    // Two decoders round the same synthesis filter's output each their own way, a step apart
    // at most; a shift in time or a missing stretch would differ by thousands.
    EXPECT_LE(largest, 1);
}

namespace {

// The program on a screen of its own, with a sound device that drops what it gets (there is
// no sound card here).
std::unique_ptr<BackgroundProcess> startOnScreen(const XvfbScreen& screen, const UnpackedZip& zip,
                                                 const std::vector<std::string>& args = {},
                                                 const std::vector<std::string>& environment = {})
{
    std::vector<std::string> all{"brinkhoef.exe"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<std::string> env{"DISPLAY=" + screen.display(), "BRINKHOEF_WINE_NULL_AUDIO=1"};
    env.insert(env.end(), environment.begin(), environment.end());
    return std::make_unique<BackgroundProcess>(withWine(all), zip.folder, env);
}

std::string waitForFrame(const XvfbScreen& screen, const PixelFormat& format, ScaleMode mode = ScaleMode::sharp)
{
    const Background background;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(startSeconds);
    std::string mismatch;
    do {
        Screenshot shot;
        if (!takeScreenshot(screen.display(), shot, mismatch))
            return mismatch;
        mismatch = compareWithFrame(shot, format, background, 0, mode);
        if (mismatch.empty())
            return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    } while (std::chrono::steady_clock::now() < deadline);
    return mismatch;
}

// The texts of the box titled title, one a line, as the program's window_texts reads them.
std::string boxTexts(const XvfbScreen& screen, const std::string& title)
{
    return runProcess(withWine({windowsBuild() + "/tests/window_texts.exe", title, "10"}), "",
                      {"DISPLAY=" + screen.display()}, startSeconds)
        .out;
}

}  // namespace

TEST(Wine, FullScreenShowsTheFrameAsEachScalingModePlacesItAndEscapeEndsItWithZero)
{
    SKIP_WITHOUT_WINDOWS_BUILD();
    UnpackedZip zip;
    ASSERT_EQ(zip.failure, "");
    // wine's Direct3D counts as a GPU, so by default the renderer scales the frame texture:
    // exact at whole factors, held where each frame pixel shows alone. Between them it
    // filters with weights of its own (at 1920x1080, 7 steps of 8 bits into a neighbour), so
    // there the window's own surface shows the scaler's picture, checked pixel for pixel.
    // Bars above and below on a 5:4 screen, beside the picture on a 16:9 one.
    struct Case {
        int width, height;
        const char* present;  // BRINKHOEF_PRESENT
        ScaleMode mode;
        bool asked;  // with --scale, else the default
    };
    const Case cases[] = {
        {1280, 1024, "", ScaleMode::sharp, false},
        {1920, 1080, "", ScaleMode::integer, true},
        {1920, 1080, "window-surface", ScaleMode::sharp, false},
        {1280, 1024, "window-surface", ScaleMode::integer, true},
        {1920, 1080, "window-surface", ScaleMode::nearest, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + scaleModeName(c.mode) +
                     (*c.present ? std::string(" ") + c.present : std::string(" renderer")));
        letWineEnd();
        XvfbScreen screen(24, c.width, c.height);
        ASSERT_TRUE(screen.ready()) << screen.failure;
        const std::vector<std::string> args =
            c.asked ? std::vector<std::string>{"--scale", scaleModeName(c.mode)} : std::vector<std::string>{};
        auto program = startOnScreen(screen, zip, args, {std::string("BRINKHOEF_PRESENT=") + c.present});
        const std::string window = waitForWindow(screen.display(), "brinkhoef", startSeconds);
        ASSERT_NE(window, "") << "no window; stderr: " << program->err();
        if (*c.present) {
            EXPECT_EQ(waitForScalersPicture(screen.display(), window, c.mode, startSeconds), "");
        } else {
            EXPECT_EQ(waitForFrame(screen, *findPixelFormat("rgb32"), c.mode), "");
        }
        ASSERT_TRUE(xdotool(screen.display(), {"keydown", "--window", window, "Escape"}));
        ASSERT_TRUE(program->waitForExit(exitSeconds)) << "still running after Escape";
        EXPECT_EQ(program->exitCode, 0) << program->err();
    }
}

TEST(Wine, TheScreenIsListedAndOneThatIsNotThereIsRefusedWithOneLine)
{
    SKIP_WITHOUT_WINDOWS_BUILD();
    UnpackedZip zip;
    ASSERT_EQ(zip.failure, "");
    letWineEnd();
    XvfbScreen screen(24, 800, 600);
    ASSERT_TRUE(screen.ready()) << screen.failure;
    const ProcessResult listing = runProcess(withWine({"brinkhoef.exe", "--list-displays"}), zip.folder,
                                             {"DISPLAY=" + screen.display()}, startSeconds);
    EXPECT_EQ(listing.exitCode, 0) << listing.err;
    EXPECT_EQ(listing.out.rfind("1: ", 0), 0u) << listing.out;
    EXPECT_NE(listing.out.find(", 800x600 at 0,0"), std::string::npos) << listing.out;
    EXPECT_EQ(std::count(listing.out.begin(), listing.out.end(), '\n'), 1) << listing.out;

    const ProcessResult absent = runProcess(withWine({"brinkhoef.exe", "--display", "2"}), zip.folder,
                                            {"DISPLAY=" + screen.display()}, startSeconds);
    EXPECT_EQ(absent.exitCode, 1);
    EXPECT_EQ(absent.err, withCrlf("brinkhoef: cannot open a display: the window could not be made (there is no "
                                   "screen 2: the window system has 1)\n"));
}

TEST(Wine, PixelFormatsOfEachSizeReachTheScreen)
{
    SKIP_WITHOUT_WINDOWS_BUILD();
    UnpackedZip zip;
    ASSERT_EQ(zip.failure, "");
    // Whole factors, which the renderer scales without filtering: exact.
    for (const char* name : {"rgb565", "bgr555", "bgr24", "abgr32"}) {
        SCOPED_TRACE(name);
        letWineEnd();
        XvfbScreen screen(24, 1024, 768);
        ASSERT_TRUE(screen.ready()) << screen.failure;
        auto program = startOnScreen(screen, zip, {"--pixel-format", name, "--scale", "integer"});
        const std::string window = waitForWindow(screen.display(), "brinkhoef", startSeconds);
        ASSERT_NE(window, "") << "no window; stderr: " << program->err();
        EXPECT_EQ(waitForFrame(screen, *findPixelFormat(name), ScaleMode::integer), "");
        ASSERT_TRUE(xdotool(screen.display(), {"keydown", "--window", window, "Escape"}));
        ASSERT_TRUE(program->waitForExit(exitSeconds)) << "still running after Escape";
        EXPECT_EQ(program->exitCode, 0) << program->err();
    }
}

TEST(Wine, ACloseRequestEndsItWithZero)
{
    SKIP_WITHOUT_WINDOWS_BUILD();
    UnpackedZip zip;
    ASSERT_EQ(zip.failure, "");
    for (const bool windowed : {false, true}) {
        SCOPED_TRACE(windowed ? "--window" : "full screen");
        letWineEnd();
        XvfbScreen screen(24, 1280, 960);  // twice the frame: sharp filters nothing there
        ASSERT_TRUE(screen.ready()) << screen.failure;
        auto program = startOnScreen(screen, zip, windowed ? std::vector<std::string>{"--window"} : std::vector<std::string>{});
        const std::string window = waitForWindow(screen.display(), "brinkhoef", startSeconds);
        ASSERT_NE(window, "") << "no window; stderr: " << program->err();
        if (!windowed) {  // the window covers the screen once it shows the demo
            EXPECT_EQ(waitForFrame(screen, *findPixelFormat("rgb32")), "");
        }
        ASSERT_TRUE(sendCloseRequest(screen.display(), window));
        ASSERT_TRUE(program->waitForExit(exitSeconds)) << "still running after the close request";
        EXPECT_EQ(program->exitCode, 0) << program->err();
    }
}

TEST(Wine, BothAudioFailuresShowTheirBoxAndEndWithZeroOnceItIsDismissed)
{
    SKIP_WITHOUT_WINDOWS_BUILD();
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        bool withoutMusic;
        const char* text;
    };
    const Case cases[] = {
        {"no sound device", {"SDL_AUDIODRIVER=no-such-driver"}, false, "Can't initialize device\\n"},
        {"no music file", {}, true, "Can't play the file\\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnpackedZip zip;
        ASSERT_EQ(zip.failure, "");
        if (c.withoutMusic)
            fs::remove(pathFromUtf8(zip.folder + "/data/music.mp3"));
        letWineEnd();
        XvfbScreen screen(24, 1024, 768);
        ASSERT_TRUE(screen.ready()) << screen.failure;
        auto program = startOnScreen(screen, zip, {}, c.environment);
        const std::string box = waitForWindow(screen.display(), "BASS Error", startSeconds);
        ASSERT_NE(box, "") << "no box; stderr: " << program->err();
        const std::string texts = boxTexts(screen, "BASS Error");
        EXPECT_NE(texts.find(c.text), std::string::npos) << texts;
        ASSERT_TRUE(xdotool(screen.display(), {"key", "--window", box, "Return"}));
        ASSERT_TRUE(program->waitForExit(exitSeconds)) << "still running after the box was dismissed";
        EXPECT_EQ(program->exitCode, 0) << program->err();
        if (c.withoutMusic) {
            EXPECT_NE(program->err().find("brinkhoef: cannot play data/music.mp3: not found"), std::string::npos)
                << program->err();
        }
    }
}

TEST(Wine, StartedByADoubleClickWhatItWouldPrintShowsInABox)
{
    SKIP_WITHOUT_WINDOWS_BUILD();
    UnpackedZip zip;
    ASSERT_EQ(zip.failure, "");
    struct Case {
        const char* argument;
        const char* text;
        int exitCode;
    };
    const Case cases[] = {
        {"--version", "brinkhoef " BRINKHOEF_VERSION, 0},
        {"--bogus", "brinkhoef: unknown option '--bogus' (see --help)", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        letWineEnd();
        XvfbScreen screen(24, 1024, 768);
        ASSERT_TRUE(screen.ready()) << screen.failure;
        // No console and no standard handles, as Explorer starts it.
        BackgroundProcess program(withWine({windowsBuild() + "/tests/double_click.exe", "brinkhoef.exe", c.argument}),
                                  zip.folder, {"DISPLAY=" + screen.display()});
        const std::string box = waitForWindow(screen.display(), "brinkhoef", startSeconds);
        ASSERT_NE(box, "") << "no box; stderr: " << program.err();
        const std::string texts = boxTexts(screen, "brinkhoef");
        EXPECT_NE(texts.find(c.text), std::string::npos) << texts;
        ASSERT_TRUE(xdotool(screen.display(), {"key", "--window", box, "Return"}));
        ASSERT_TRUE(program.waitForExit(exitSeconds)) << "still running after the box was dismissed";
        EXPECT_EQ(program.exitCode, c.exitCode) << program.err();
        EXPECT_EQ(program.out(), "");
    }
}
