// The screensaver mode on a real X screen (a private Xvfb): the program draws into a window
// another client made, as xscreensaver does for its hacks, or into the root window, pixel for
// pixel the scaler's picture at the window's size, without the keyboard focus, without
// sound, deaf to keys; SIGTERM and SIGINT end it with 0, a window that is not there or goes
// away with a line and a code of its own. Every wait has a deadline.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "display/scaler.h"
#include "tests/e2e/demo_frame.h"
#include "tests/e2e/xvfb.h"

namespace {

// Start-up builds the font and the scenes, then shows 70 black frames.
constexpr double pictureSeconds = 60;  // generous: a busy machine draws a frame a second
constexpr double exitSeconds = 5;
// Xvfb reports a little damage of its own accord (about two a second); a drawing program at
// the screen's refresh makes some sixty.
constexpr int drawnInHalfASecond = 10;

// The program as xscreensaver starts a hack, or with the arguments given. The sound driver is
// one that does not exist: the demo would show its audio error box; the screensaver opens no
// audio device at all.
std::unique_ptr<BackgroundProcess> startSaver(const XvfbScreen& screen, const RunDirectory& dir,
                                              const std::vector<std::string>& args,
                                              const std::vector<std::string>& environment = {})
{
    std::vector<std::string> all{BRINKHOEF_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<std::string> env{"DISPLAY=" + screen.display(), "SDL_AUDIODRIVER=no-such-driver", "WAYLAND_DISPLAY=",
                                 "SDL_VIDEODRIVER=", "XSCREENSAVER_WINDOW="};
    env.insert(env.end(), environment.begin(), environment.end());
    return std::make_unique<BackgroundProcess>(all, dir.path, env);
}

void expectEndsWithZero(BackgroundProcess& program, int signal)
{
    kill(program.pid(), signal);
    ASSERT_TRUE(program.waitForExit(exitSeconds)) << "still running after the signal";
    EXPECT_EQ(program.exitCode, 0) << "signal " << program.signal << "; stderr: " << program.err();
    EXPECT_EQ(program.err(), "") << "no audio box, no X error, nothing";
}

// Where the screen is outside part, it is as before.
std::string untouchedOutside(const Screenshot& before, const Screenshot& now, const ScreenPart& part)
{
    for (int y = 0; y < now.height; ++y)
        for (int x = 0; x < now.width; ++x) {
            const bool inside =
                x >= part.left && x < part.left + part.width && y >= part.top && y < part.top + part.height;
            const std::size_t i = std::size_t(y) * std::size_t(now.width) + std::size_t(x);
            if (!inside && now.pixels[i] != before.pixels[i])
                return "drawn on at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    return "";
}

// Waits until the frame shown in the window is black in the rectangle of frame pixels given,
// above the band, where the demo never draws. "" or the last difference.
std::string waitForBlack(const std::string& display, const std::string& window, ScaleMode mode,
                         const ScreenPart& pixels)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string difference;
    do {
        ScreenPart part;
        Screenshot shot;
        std::vector<Pixel> frame;
        if (!windowPart(display, window, part) || !takeScreenshot(display, shot, difference) ||
            !readFrame(shot, part, mode, frame))
            return "no frame read: " + difference;
        difference.clear();
        for (int y = pixels.top; y < pixels.top + pixels.height && difference.empty(); ++y)
            for (int x = pixels.left; x < pixels.left + pixels.width && difference.empty(); ++x)
                if (frame[std::size_t(y) * 640 + std::size_t(x)] != 0)
                    difference = "frame pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is not black";
        if (difference.empty())
            return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return difference;
}

}  // namespace

TEST(ScreensaverOnXvfb, DrawsIntoXscreensaversWindowAtItsEverySizeWithoutFocusSoundOrKeys)
{
    // A white root, so that a picture drawn outside the window would show. Each size lets every
    // frame pixel show alone somewhere in each mode (sharp mixes them below twice the frame's
    // size), so that the frame can be read back from one screenshot: the demo goes on.
    XvfbScreen screen(24, 1600, 1200, {"-wr"});
    ASSERT_TRUE(screen.ready()) << screen.failure;
    RunDirectory dir;
    for (const ScaleMode mode : {ScaleMode::sharp, ScaleMode::integer}) {
        SCOPED_TRACE(scaleModeName(mode));
        // White: where the server paints the window's background, the demo has not drawn.
        ClientWindow saver(screen.display(), 100, 50, 1280, 960, true);
        ASSERT_TRUE(saver.ok());
        Screenshot before;
        std::string error;
        ASSERT_TRUE(takeScreenshot(screen.display(), before, error)) << error;
        // The default mode without --scale, as xscreensaver runs it.
        const std::vector<std::string> args = mode == ScaleMode::sharp
                                                  ? std::vector<std::string>{"--root"}
                                                  : std::vector<std::string>{"--root", "--scale", "integer"};
        auto program = startSaver(screen, dir, args, {"XSCREENSAVER_WINDOW=" + saver.hex()});
        EXPECT_EQ(waitForScalersPicture(screen.display(), saver.decimal(), mode, pictureSeconds), "")
            << "stderr: " << program->err();
        Screenshot shot;
        ASSERT_TRUE(takeScreenshot(screen.display(), shot, error)) << error;
        EXPECT_EQ(untouchedOutside(before, shot, {100, 50, 1280, 960}), "");

        // Nobody gives a screensaver's window the focus: it draws all the same, and the keys
        // sent to it while it has the focus mean nothing.
        {
            FocusThief other(screen.display(), -200, -200);
            ASSERT_TRUE(other.ok());
            EXPECT_GE(countDrawing(screen.display(), saver.decimal(), 0.5), drawnInHalfASecond)
                << "frames while another window has the focus";
        }
        ASSERT_TRUE(xdotool(screen.display(), {"windowfocus", "--sync", saver.decimal()}));
        ASSERT_TRUE(xdotool(screen.display(), {"key", "Escape", "space", "q"}));
        EXPECT_GE(countDrawing(screen.display(), saver.decimal(), 0.5), drawnInHalfASecond) << "frames after Escape";
        ASSERT_TRUE(program->running()) << "exit " << program->exitCode << "; stderr: " << program->err();

        // A window over a part that never changes (xscreensaver's dialog, say) goes: the server
        // paints the part white, and the demo draws it again.
        {
            ClientWindow cover(screen.display(), 100 + 2 * 100, 50 + 2 * 10, 2 * 200, 2 * 50);
            ASSERT_TRUE(cover.ok());
        }
        EXPECT_EQ(waitForBlack(screen.display(), saver.decimal(), mode, {100, 10, 200, 50}), "") << "uncovered";

        // Its owner resizes it: the picture follows, at 640x480 the frame itself.
        for (const auto& [width, height] : {std::pair{640, 480}, std::pair{1400, 1100}}) {
            ASSERT_TRUE(saver.resize(width, height));
            EXPECT_EQ(waitForScalersPicture(screen.display(), saver.decimal(), mode), "")
                << "at " << width << "x" << height;
        }
        expectEndsWithZero(*program, SIGTERM);
    }
}

TEST(ScreensaverOnXvfb, RootFillsTheScreenAndGivesItsBackgroundBackAtTheEnd)
{
    XvfbScreen screen(24, 1024, 768, {"-wr"});
    ASSERT_TRUE(screen.ready()) << screen.failure;
    RunDirectory dir;
    const std::string root = rootWindow(screen.display());
    ASSERT_NE(root, "");
    Screenshot before;
    std::string error;
    ASSERT_TRUE(takeScreenshot(screen.display(), before, error)) << error;
    auto program = startSaver(screen, dir, {"-root", "--scale", "nearest"});
    EXPECT_EQ(waitForScalersPicture(screen.display(), root, ScaleMode::nearest, pictureSeconds), "")
        << "stderr: " << program->err();
    expectEndsWithZero(*program, SIGINT);
    Screenshot after;
    ASSERT_TRUE(takeScreenshot(screen.display(), after, error)) << error;
    EXPECT_EQ(untouchedOutside(before, after, {}), "") << "the root window after the end";
}

TEST(ScreensaverOnXvfb, AWindowThatGoesAwayEndsItWithOneLineAndTwo)
{
    XvfbScreen screen(24, 1024, 768);
    ASSERT_TRUE(screen.ready()) << screen.failure;
    RunDirectory dir;
    // Gone while frames go to it, and gone as SDL makes its surface anew for a new size.
    for (const bool resizedFirst : {false, true}) {
        SCOPED_TRACE(resizedFirst ? "resized, then destroyed" : "destroyed");
        ClientWindow saver(screen.display(), 0, 0, 640, 480);
        ASSERT_TRUE(saver.ok());
        const std::string id = saver.hex();
        auto program = startSaver(screen, dir, {"-window-id", id});
        ASSERT_EQ(waitForScalersPicture(screen.display(), saver.decimal(), ScaleMode::sharp, pictureSeconds), "")
            << "stderr: " << program->err();
        if (resizedFirst) {
            ASSERT_TRUE(saver.resize(500, 400));
        }
        saver.destroy();
        ASSERT_TRUE(program->waitForExit(exitSeconds)) << "still running with its window gone";
        EXPECT_EQ(program->exitCode, 2) << "signal " << program->signal;
        EXPECT_EQ(program->err(), "brinkhoef: the window " + id + " it drew into is gone\n");
    }
}

TEST(ScreensaverOnXvfb, WhereThereIsNoWindowToDrawIntoItSaysSoInOneLineAndEndsWithOne)
{
    XvfbScreen screen(24);
    ASSERT_TRUE(screen.ready()) << screen.failure;
    RunDirectory dir;
    std::string gone;
    {
        ClientWindow window(screen.display(), 0, 0, 64, 64);
        ASSERT_TRUE(window.ok());
        gone = window.hex();
    }
    struct Case {
        const char* name;
        std::vector<std::string> args, environment;
        std::string line;
    };
    const std::string prefix = "brinkhoef: cannot open a display: ";
    const Case cases[] = {
        {"a window that is not there", {"-window-id", gone}, {},
         prefix + "the window could not be made (there is no window " + gone + ")"},
        {"xscreensaver's, not there", {"--root"}, {"XSCREENSAVER_WINDOW=" + gone},
         prefix + "the window could not be made (there is no window " + gone + ")"},
        {"no X server", {"-root"}, {"DISPLAY="},
         prefix + "no screen to show a window on (-root and -window-id draw on an X server, and DISPLAY is not set)"},
        {"the root window under Wayland", {"-root"}, {"WAYLAND_DISPLAY=wayland-0"},
         prefix + "no screen to show a window on (under Wayland the X server's root window is not on the screen: "
                  "give -window-id, or use an X11 session)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto program = startSaver(screen, dir, c.args, c.environment);
        ASSERT_TRUE(program->waitForExit(pictureSeconds));
        EXPECT_EQ(program->exitCode, 1) << "signal " << program->signal;
        EXPECT_EQ(program->err(), c.line + "\n");
    }
}
