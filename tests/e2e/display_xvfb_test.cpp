// The program on a real X screen (a private Xvfb), as a user meets it: its window appears, the
// screen shows what the frame holds, pixel for pixel the scaler's picture of it in each mode
// and at each size, with and without a window manager; Escape and close requests end it with
// exit code 0, and focus changes, unmapping and tiny windows neither stop nor spin it. There is no sound card
// here, so the program gets SDL's silent audio driver; every wait has a deadline.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "display/converters.h"
#include "display/scaler.h"
#include "tests/e2e/demo_frame.h"
#include "tests/e2e/xvfb.h"

namespace {

// Start-up builds the font and the scenes first, a while on a busy machine: the wait ends as
// soon as the window shows, so only a failure pays the whole deadline.
constexpr double windowSeconds = 60;
// The picture comes after the black warm-up, a frame at a time on a busy machine: the waits
// end as soon as it shows, so only a failure pays the whole deadline.
constexpr auto pictureDeadline = std::chrono::seconds(60);
constexpr double exitSeconds = 5;
// Xvfb reports a little damage to a window of its own accord (about two a second, even with
// the program stopped); a drawing program at the screen's refresh makes some sixty.
constexpr int drawnInHalfASecond = 10;  // at least, while it has the focus
constexpr int noiseInASecond = 10;      // at most, while it has not
// Paused, each pass of the frame loop waits up to 50 ms for the window's events (twenty waits
// a second, each a voluntary switch) and the loop goes on; a loop that spins waits never and
// takes a whole core when the machine has one to give. The bound leaves room for a busy
// machine, where every pass costs more; quiet, a pass costs about a millisecond.
constexpr long waitsInASecond = 10;       // at least
constexpr double coresWhilePaused = 0.2;  // at most
// Where nothing else waits for the screen's refresh (Xvfb), the program sleeps until it: some
// thirty times in half a second at 60 Hz.
constexpr long refreshWaitsInHalfASecond = 15;  // at least

std::unique_ptr<BackgroundProcess> startProgram(const XvfbScreen& screen, const RunDirectory& dir,
                                                const std::vector<std::string>& args = {})
{
    std::vector<std::string> all{BRINKHOEF_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    return std::make_unique<BackgroundProcess>(
        all, dir.path,
        std::vector<std::string>{"DISPLAY=" + screen.display(), "SDL_AUDIODRIVER=dummy", "WAYLAND_DISPLAY=",
                                 "SDL_VIDEODRIVER="});
}

// Waits until the screen shows the frame as compareWithFrame checks it; "" or the last mismatch.
std::string waitForFrame(const XvfbScreen& screen, const PixelFormat& format, int tolerance)
{
    const Background background;
    const auto deadline = std::chrono::steady_clock::now() + pictureDeadline;
    std::string mismatch;
    do {
        Screenshot shot;
        if (!takeScreenshot(screen.display(), shot, mismatch))
            return mismatch;
        mismatch = compareWithFrame(shot, format, background, tolerance);
        if (mismatch.empty())
            return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return "not the frame within " + std::to_string(pictureDeadline.count()) + " s: " + mismatch;
}

// With the program paused on one frame (another window has the focus), resizes its window to
// each size and waits until it shows what the scaler makes of that frame there. The frame is
// read at its own size first, where the picture is the frame itself, and must be the one the
// window showed before. "" or what went wrong.
std::string checkResizedWhilePaused(const std::string& display, const std::string& window, ScaleMode mode,
                                    const std::vector<std::pair<int, int>>& sizes)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a frame on its way is shown
    ScreenPart before;
    Screenshot shown;
    std::string error;
    if (!windowPart(display, window, before) || !takeScreenshot(display, shown, error))
        return "no screenshot of the paused window: " + error;
    auto resize = [&](int width, int height) {
        return xdotool(display, {"windowsize", "--sync", window, std::to_string(width), std::to_string(height)});
    };
    // Until the program has drawn at the new size, the window holds what it had.
    auto waitFor = [&](auto matches) {
        const auto deadline = std::chrono::steady_clock::now() + pictureDeadline;
        std::string last;
        do {
            ScreenPart part;
            Screenshot shot;
            if (!windowPart(display, window, part) || !takeScreenshot(display, shot, last))
                return "no screenshot: " + last;
            last = matches(shot, part);
            if (last.empty())
                return last;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < deadline);
        return "not within " + std::to_string(pictureDeadline.count()) + " s: " + last;
    };
    if (!resize(640, 480))
        return "the window could not be resized to 640x480";
    std::vector<Pixel> frame;
    error = waitFor([&](const Screenshot& shot, const ScreenPart& part) -> std::string {
        if (part.width != 640 || part.height != 480)
            return "the window is " + std::to_string(part.width) + "x" + std::to_string(part.height);
        readFrame(shot, part, mode, frame);
        return compareWithScaler(shown, before, mode, frame);
    });
    if (!error.empty())
        return "the frame at 640x480 is not the one shown before at " + std::to_string(before.width) + "x" +
               std::to_string(before.height) + ": " + error;
    for (const auto& [width, height] : sizes) {
        if (!resize(width, height))
            return "the window could not be resized";
        error = waitFor([&](const Screenshot& shot, const ScreenPart& part) -> std::string {
            if (part.width != width || part.height != height)
                return "the window is " + std::to_string(part.width) + "x" + std::to_string(part.height);
            return compareWithScaler(shot, part, mode, frame);
        });
        if (!error.empty())
            return "at " + std::to_string(width) + "x" + std::to_string(height) + ": " + error;
    }
    return "";
}

// Ends the program with Escape and expects exit code 0. Only the key press is sent: the
// program may be gone before a release could reach its window.
void expectEscapeEndsIt(const XvfbScreen& screen, const std::string& window, BackgroundProcess& program)
{
    ASSERT_TRUE(xdotool(screen.display(), {"keydown", "--window", window, "Escape"}));
    const bool ended = program.waitForExit(exitSeconds);
    // Released afterwards: a key held down repeats, into the next window that has the focus.
    xdotool(screen.display(), {"keyup", "Escape"});
    ASSERT_TRUE(ended) << "still running after Escape";
    EXPECT_EQ(program.exitCode, 0) << "signal " << program.signal << "; stderr: " << program.err();
}

// Ends a paused program with SIGTERM. (Not Escape: an X event that reaches a paused program
// has SDL 2.26 send itself a wake-up on a second connection, which may come to the server
// after the window is gone, and Xlib then ends the program with 1.)
void expectSigtermEndsIt(BackgroundProcess& program)
{
    kill(program.pid(), SIGTERM);
    ASSERT_TRUE(program.waitForExit(exitSeconds)) << "still running after SIGTERM";
    EXPECT_EQ(program.exitCode, 0) << "signal " << program.signal << "; stderr: " << program.err();
}

}  // namespace

TEST(DisplayOnXvfb, ShowsTheFrameOnScreensOf24And16BitsAndEndsWithZeroOnEscape)
{
    // The screen's own format is taken: rgb32 at depth 24, rgb565 at depth 16.
    for (const auto& [depth, formatName] : {std::pair{24, "rgb32"}, std::pair{16, "rgb565"}}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        XvfbScreen screen(depth);
        ASSERT_TRUE(screen.ready()) << screen.failure;
        RunDirectory dir;
        auto program = startProgram(screen, dir);
        const std::string window = waitForWindow(screen.display(), "brinkhoef", windowSeconds);
        ASSERT_NE(window, "") << "no window within " << windowSeconds << " s; the program " << (program->running() ? "runs" : "has ended") << "; stderr: " << program->err();
        EXPECT_EQ(waitForFrame(screen, *findPixelFormat(formatName), 0), "");
        expectEscapeEndsIt(screen, window, *program);
    }
}

TEST(DisplayOnXvfb, FullScreenFillsALargerScreenWithoutAWindowManagerLetterboxed)
{
    // No window manager takes the window to full screen here: the program itself must.
    struct Case {
        int depth, width, height;
        const char* format;
    };
    for (const Case& c : {Case{24, 1920, 1080, "rgb32"}, Case{16, 1024, 768, "rgb565"}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.depth));
        XvfbScreen screen(c.depth, c.width, c.height);
        ASSERT_TRUE(screen.ready()) << screen.failure;
        RunDirectory dir;
        auto program = startProgram(screen, dir);
        const std::string window = waitForWindow(screen.display(), "brinkhoef", windowSeconds);
        ASSERT_NE(window, "") << "no window within " << windowSeconds << " s; the program " << (program->running() ? "runs" : "has ended") << "; stderr: " << program->err();
        EXPECT_EQ(waitForFrame(screen, *findPixelFormat(c.format), c.depth == 16 ? 1 : 0), "");
        expectEscapeEndsIt(screen, window, *program);
    }
}

constexpr ScaleMode everyMode[] = {ScaleMode::sharp, ScaleMode::integer, ScaleMode::nearest};

TEST(DisplayOnXvfb, TheScreenIsTheScalersPictureOfTheFrameInEveryModeAtEverySize)
{
    // No window manager: full screen is the program's own doing, and so is every resize.
    XvfbScreen screen(24, 1920, 1080);
    ASSERT_TRUE(screen.ready()) << screen.failure;
    RunDirectory dir;
    for (const ScaleMode mode : everyMode) {
        SCOPED_TRACE(scaleModeName(mode));
        auto program = startProgram(screen, dir, {"--scale", scaleModeName(mode)});
        const std::string window = waitForWindow(screen.display(), "brinkhoef", windowSeconds);
        ASSERT_NE(window, "") << "no window within " << windowSeconds << " s; the program " << (program->running() ? "runs" : "has ended") << "; stderr: " << program->err();
        EXPECT_EQ(waitForScalersPicture(screen.display(), window, mode), "") << "full screen at 1920x1080";
        FocusThief other(screen.display(), -200, -200);
        ASSERT_TRUE(other.ok());
        const std::vector<std::pair<int, int>> sizes = {{1024, 768}, {1001, 677}, {1920, 1080}};
        EXPECT_EQ(checkResizedWhilePaused(screen.display(), window, mode, sizes), "");
        expectSigtermEndsIt(*program);
    }
}

TEST(DisplayOnXvfb, UnderAWindowManagerTheScreenIsTheScalersPictureFullScreenAndInAResizedWindow)
{
    XvfbScreen screen(24, 1920, 1080);
    ASSERT_TRUE(screen.ready()) << screen.failure;
    WindowManager manager(screen.display());
    if (!manager.ready()) {
        // CI installs openbox (test.sh): there a window manager that cannot start is a fault.
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true")
            FAIL() << manager.failure;
        GTEST_SKIP() << "no window manager here, so none is tested: " << manager.failure;
    }
    RunDirectory dir;
    for (const ScaleMode mode : everyMode) {
        SCOPED_TRACE(scaleModeName(mode));
        {
            auto program = startProgram(screen, dir, {"--scale", scaleModeName(mode)});
            const std::string window = waitForWindow(screen.display(), "brinkhoef", windowSeconds);
            ASSERT_NE(window, "") << "no window within " << windowSeconds << " s; the program " << (program->running() ? "runs" : "has ended") << "; stderr: " << program->err();
            EXPECT_EQ(waitForScalersPicture(screen.display(), window, mode), "") << "full screen";
            ScreenPart part;
            ASSERT_TRUE(windowPart(screen.display(), window, part));
            EXPECT_EQ(std::vector<int>({part.left, part.top, part.width, part.height}),
                      std::vector<int>({0, 0, 1920, 1080}));
            expectEscapeEndsIt(screen, window, *program);
        }
        auto program = startProgram(screen, dir, {"--window", "--scale", scaleModeName(mode)});
        const std::string window = waitForWindow(screen.display(), "brinkhoef", windowSeconds);
        ASSERT_NE(window, "") << "no window within " << windowSeconds << " s; the program " << (program->running() ? "runs" : "has ended") << "; stderr: " << program->err();
        FocusThief other(screen.display(), -200, -200);
        ASSERT_TRUE(other.ok());
        EXPECT_EQ(checkResizedWhilePaused(screen.display(), window, mode, {{1024, 768}, {1001, 677}}), "")
            << "--window";
        expectSigtermEndsIt(*program);
    }
}

TEST(DisplayOnXvfb, TheScreenIsListedAndOneThatIsNotThereIsRefusedWithOneLine)
{
    XvfbScreen screen(24, 800, 600);
    ASSERT_TRUE(screen.ready()) << screen.failure;
    RunDirectory dir;
    auto listing = startProgram(screen, dir, {"--list-displays"});
    ASSERT_TRUE(listing->waitForExit(windowSeconds));
    EXPECT_EQ(listing->exitCode, 0) << listing->err();
    const std::string lines = listing->out();
    EXPECT_EQ(lines.rfind("1: ", 0), 0u) << lines;
    EXPECT_NE(lines.find(", 800x600 at 0,0"), std::string::npos) << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;

    auto absent = startProgram(screen, dir, {"--display", "2"});
    ASSERT_TRUE(absent->waitForExit(windowSeconds));
    EXPECT_EQ(absent->exitCode, 1);
    EXPECT_EQ(absent->err(), "brinkhoef: cannot open a display: the window could not be made (there is no screen 2: "
                             "the window system has 1)\n");
}

TEST(DisplayOnXvfb, EveryPixelFormatReachesTheScreen)
{
    for (int depth : {24, 16}) {
        XvfbScreen screen(depth);
        ASSERT_TRUE(screen.ready()) << screen.failure;
        RunDirectory dir;
        for (const PixelFormat& format : pixelFormats) {
            SCOPED_TRACE(std::string(format.name) + " on depth " + std::to_string(depth));
            auto program = startProgram(screen, dir, {"--pixel-format", format.name});
            const std::string window = waitForWindow(screen.display(), "brinkhoef", windowSeconds);
            ASSERT_NE(window, "") << "no window within " << windowSeconds << " s; the program " << (program->running() ? "runs" : "has ended") << "; stderr: " << program->err() << "; X server: " << screen.log();
            // A 16-bit screen may round where our formats drop bits: one step either way.
            EXPECT_EQ(waitForFrame(screen, format, depth == 16 ? 1 : 0), "");
            expectEscapeEndsIt(screen, window, *program);
        }
    }
}

TEST(DisplayOnXvfb, CloseRequestsAndTerminationSignalsEndWithZero)
{
    XvfbScreen screen(24);
    ASSERT_TRUE(screen.ready()) << screen.failure;
    RunDirectory dir;
    enum class Ending { closeButton, sigterm, sigint };
    for (const Ending ending : {Ending::closeButton, Ending::sigterm, Ending::sigint}) {
        SCOPED_TRACE(ending == Ending::closeButton ? "close button" : ending == Ending::sigterm ? "SIGTERM" : "SIGINT");
        auto program = startProgram(screen, dir);
        const std::string window = waitForWindow(screen.display(), "brinkhoef", windowSeconds);
        ASSERT_NE(window, "") << "no window within " << windowSeconds << " s; the program " << (program->running() ? "runs" : "has ended") << "; stderr: " << program->err();
        if (ending == Ending::closeButton)
            ASSERT_TRUE(sendCloseRequest(screen.display(), window));
        else
            kill(program->pid(), ending == Ending::sigterm ? SIGTERM : SIGINT);
        ASSERT_TRUE(program->waitForExit(exitSeconds)) << "still running";
        EXPECT_EQ(program->exitCode, 0) << "signal " << program->signal << "; stderr: " << program->err();
    }
}

TEST(DisplayOnXvfb, EscapeDuringTheBlackWarmUpEndsWithZero)
{
    XvfbScreen screen(24);
    ASSERT_TRUE(screen.ready()) << screen.failure;
    RunDirectory dir;
    auto program = startProgram(screen, dir);
    // Sent the moment the window exists, the key waits in its queue for the first of the 70
    // black frames, the first call that answers events.
    const bool sent = runProcess({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^brinkhoef$", "keydown",
                                  "--window", "%1", "Escape"},
                                 "", {"DISPLAY=" + screen.display()}, windowSeconds)
                          .exitCode == 0;
    ASSERT_TRUE(sent) << "stderr: " << program->err();
    ASSERT_TRUE(program->waitForExit(exitSeconds)) << "still running after Escape";
    EXPECT_EQ(program->exitCode, 0);
}

TEST(DisplayOnXvfb, PausesWithoutFocusWithoutSpinningAndKeepsWorkingUnmappedOrTiny)
{
    XvfbScreen screen(24);
    ASSERT_TRUE(screen.ready()) << screen.failure;
    RunDirectory dir;
    for (const bool windowed : {false, true}) {
        SCOPED_TRACE(windowed ? "--window" : "full screen");
        auto program = windowed ? startProgram(screen, dir, {"--window"}) : startProgram(screen, dir);
        const std::string window = waitForWindow(screen.display(), "brinkhoef", windowSeconds);
        ASSERT_NE(window, "") << "no window within " << windowSeconds << " s; the program " << (program->running() ? "runs" : "has ended") << "; stderr: " << program->err();
        const PixelFormat& rgb32 = *findPixelFormat("rgb32");
        ASSERT_EQ(waitForFrame(screen, rgb32, 0), "");
        EXPECT_GE(countDrawing(screen.display(), window, 0.5), drawnInHalfASecond) << "no frames while it has the focus";

        // Another window takes the keyboard: nothing drawn, a wait in every pass, and far from
        // a core's worth of time.
        {
            FocusThief other(screen.display());
            ASSERT_TRUE(other.ok());
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const double cpuBefore = program->cpuSeconds();
            const long sleepsBefore = program->voluntarySwitches();
            EXPECT_LE(countDrawing(screen.display(), window, 1.0), noiseInASecond) << "frames drawn without the focus";
            EXPECT_GE(program->voluntarySwitches() - sleepsBefore, waitsInASecond) << "waits in one second paused";
            EXPECT_LT(program->cpuSeconds() - cpuBefore, coresWhilePaused) << "seconds of processor time in one second paused";
            ASSERT_TRUE(program->running());
        }
        ASSERT_TRUE(xdotool(screen.display(), {"windowfocus", "--sync", window}));
        EXPECT_GE(countDrawing(screen.display(), window, 0.5), drawnInHalfASecond) << "no frames after the focus came back";

        // Unmapped (as minimised) and mapped again, then a tiny window and keys that mean nothing.
        ASSERT_TRUE(xdotool(screen.display(), {"windowunmap", "--sync", window}));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(program->running());
        ASSERT_TRUE(xdotool(screen.display(), {"windowmap", "--sync", window}));
        ASSERT_TRUE(xdotool(screen.display(), {"windowfocus", "--sync", window}));
        ASSERT_TRUE(xdotool(screen.display(), {"windowsize", window, "1", "1"}));
        ASSERT_TRUE(xdotool(screen.display(), {"key", "--window", window, "space", "a", "Return", "F1"}));
        {
            // One pixel seldom changes, and only what changes is drawn: the loop shows by its
            // waits for the screen's refresh, one a frame, neither stopped nor spinning.
            const double cpuBefore = program->cpuSeconds();
            const long waitsBefore = program->voluntarySwitches();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            EXPECT_GE(program->voluntarySwitches() - waitsBefore, refreshWaitsInHalfASecond) << "in a 1x1 window";
            EXPECT_LT(program->cpuSeconds() - cpuBefore, coresWhilePaused)
                << "seconds of processor time in a 1x1 window";
        }
        ASSERT_TRUE(program->running()) << "exit " << program->exitCode << ", signal " << program->signal
                                        << "; stderr: " << program->err();
        ASSERT_TRUE(xdotool(screen.display(), {"windowsize", window, "640", "480"}));
        EXPECT_EQ(waitForFrame(screen, rgb32, 0), "");

        // Escape still works while paused.
        ASSERT_TRUE(xdotool(screen.display(), {"windowunmap", "--sync", window}));
        expectEscapeEndsIt(screen, window, *program);
    }
}

namespace {

// The program with no usable sound device: it shows its audio error box.
std::unique_ptr<BackgroundProcess> startWithoutSound(const XvfbScreen& screen, const RunDirectory& dir)
{
    return std::make_unique<BackgroundProcess>(
        std::vector<std::string>{BRINKHOEF_PROGRAM}, dir.path,
        std::vector<std::string>{"DISPLAY=" + screen.display(), "SDL_AUDIODRIVER=no-such-driver", "WAYLAND_DISPLAY=",
                                 "SDL_VIDEODRIVER="});
}

// The id of the window titled "BASS Error" once it is there, or "" after seconds. SDL names
// its boxes in UTF-8 only, which xdotool's name search does not read.
std::string waitForBox(const XvfbScreen& screen, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        const std::string tree = runProcess({"xwininfo", "-root", "-tree"}, "", {"DISPLAY=" + screen.display()}).out;
        const std::size_t name = tree.find("\"BASS Error\"");
        if (name != std::string::npos) {
            const std::size_t id = tree.rfind("0x", name);
            return std::to_string(std::stoul(tree.substr(id, name - id), nullptr, 16));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return "";
}

}  // namespace

TEST(DisplayOnXvfb, AnAudioFailureShowsItsBoxAboveTheWindowAndEndsWithZeroOnceDismissed)
{
    XvfbScreen screen(24);
    ASSERT_TRUE(screen.ready()) << screen.failure;
    RunDirectory dir;
    auto program = startWithoutSound(screen, dir);
    const std::string box = waitForBox(screen, windowSeconds);
    ASSERT_NE(box, "") << "no message box within " << windowSeconds << " s; stderr: " << program->err();
    // The box shows only once the window is up, but a loaded machine may take its time to
    // answer the search.
    const std::string window = waitForWindow(screen.display(), "brinkhoef", windowSeconds);
    ASSERT_NE(window, "") << "no window titled brinkhoef beside the box";
    // Owned by the demo's window, so a window manager keeps it above the full-screen picture.
    const ProcessResult owner = runProcess({"xprop", "-id", box, "WM_TRANSIENT_FOR"}, "", {"DISPLAY=" + screen.display()});
    const std::size_t id = owner.out.find("window id # ");
    ASSERT_NE(id, std::string::npos) << owner.out;
    unsigned long ownerId = 0;
    std::sscanf(owner.out.c_str() + id + 12, "%lx", &ownerId);
    EXPECT_EQ(ownerId, std::stoul(window)) << owner.out;

    ASSERT_TRUE(xdotool(screen.display(), {"key", "--window", box, "Return"}));
    ASSERT_TRUE(program->waitForExit(exitSeconds)) << "still running after the box was dismissed";
    EXPECT_EQ(program->exitCode, 0);
}

TEST(DisplayOnXvfb, TerminationSignalsWhileTheAudioBoxIsUpEndItWithZeroAndTakeTheBox)
{
    XvfbScreen screen(24);
    ASSERT_TRUE(screen.ready()) << screen.failure;
    RunDirectory dir;
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        auto program = startWithoutSound(screen, dir);
        ASSERT_NE(waitForBox(screen, windowSeconds), "") << "no message box; stderr: " << program->err();
        kill(program->pid(), signal);
        ASSERT_TRUE(program->waitForExit(exitSeconds)) << "still running " << exitSeconds << " s after the signal";
        EXPECT_EQ(program->exitCode, 0) << "signal " << program->signal << "; stderr: " << program->err();
        EXPECT_EQ(program->err(), "") << "the box counts as dismissed: no text on stderr";
        // The server takes the box away once it has seen its client go.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(exitSeconds);
        while (waitForBox(screen, 0) != "" && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(waitForBox(screen, 0), "") << "the box outlived the program by " << exitSeconds << " s";
    }
}

TEST(DisplayOnXvfb, WithoutAWindowManagerFullScreenFollowsTheScreensSizeThroughRandR)
{
    // Xvfb takes RandR sizes up to the one it started with: down, down again and back up.
    XvfbScreen screen(24, 1920, 1080);
    ASSERT_TRUE(screen.ready()) << screen.failure;
    RunDirectory dir;
    // nearest: every frame pixel shows alone somewhere at each size, where it can be read back.
    auto program = startProgram(screen, dir, {"--scale", "nearest"});
    ASSERT_NE(waitForWindow(screen.display(), "brinkhoef", windowSeconds), "")
        << "no window within " << windowSeconds << " s; stderr: " << program->err();
    ScreenSizer sizer(screen.display());
    const std::string root = rootWindow(screen.display());
    for (const auto& [width, height] : {std::pair{1920, 1080}, {1024, 768}, {800, 600}, {1920, 1080}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        ASSERT_EQ(sizer.resize(width, height), "");
        // The whole screen, as the root window covers it: the picture placed for its new size.
        EXPECT_EQ(waitForScalersPicture(screen.display(), root, ScaleMode::nearest), "")
            << "stderr: " << program->err();
    }
    kill(program->pid(), SIGTERM);
    ASSERT_TRUE(program->waitForExit(exitSeconds));
    EXPECT_EQ(program->exitCode, 0) << program->err();
}

TEST(DisplayOnXvfb, AnXServerThatGoesAwayEndsItWithOneAndOneLine)
{
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        XvfbScreen screen(24);
        ASSERT_TRUE(screen.ready()) << screen.failure;
        RunDirectory dir;
        auto program = startProgram(screen, dir);
        ASSERT_NE(waitForWindow(screen.display(), "brinkhoef", windowSeconds), "")
            << "no window within " << windowSeconds << " s; stderr: " << program->err();
        ASSERT_TRUE(screen.kill(signal));
        ASSERT_TRUE(program->waitForExit(windowSeconds)) << "still running after the X server ended";
        EXPECT_EQ(program->exitCode, 1) << "signal " << program->signal;
        EXPECT_EQ(program->err(), "brinkhoef: lost the connection to the X server " + screen.display() + "\n");
    }
}

TEST(DisplayOnXvfb, AFullOrReadOnlyCacheFolderNeitherEndsNorSilencesIt)
{
    // Mesa's shader cache lives there: a full filesystem under it once ended the program with
    // SIGBUS before the first frame, through the OpenGL the way to the screen was chosen with.
    // At 640x480 every way shows the frame itself, the renderer's too.
    XvfbScreen screen(24);
    ASSERT_TRUE(screen.ready()) << screen.failure;
    RunDirectory dir;
    const PixelFormat& rgb32 = *findPixelFormat("rgb32");
    for (const CacheFolder kind : {CacheFolder::full, CacheFolder::readOnly})
        for (const char* way : {"", "renderer"}) {
            SCOPED_TRACE(std::string(cacheFolderName(kind)) + " cache folder, " + (*way ? way : "the way chosen"));
            TempDir home;
            std::vector<std::string> environment = cacheFolderEnvironment(home.path);
            environment.insert(environment.end(), {"DISPLAY=" + screen.display(), "SDL_AUDIODRIVER=dummy",
                                                   "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=",
                                                   std::string("BRINKHOEF_PRESENT=") + way});
            BackgroundProcess program(withCacheFolder(kind, home.path, {BRINKHOEF_PROGRAM}), dir.path, environment);
            const std::string window = waitForWindow(screen.display(), "brinkhoef", windowSeconds);
            ASSERT_NE(window, "") << "no window within " << windowSeconds << " s; exit code " << program.exitCode
                                  << ", signal " << program.signal << "; stderr: " << program.err();
            ASSERT_TRUE(xdotool(screen.display(), {"windowfocus", "--sync", window}));
            EXPECT_EQ(waitForFrame(screen, rgb32, 0), "") << "stderr: " << program.err();
            kill(program.pid(), SIGTERM);
            ASSERT_TRUE(program.waitForExit(exitSeconds));
            EXPECT_EQ(program.exitCode, 0) << "signal " << program.signal;
            EXPECT_EQ(program.err(), "");
        }
}
