// The program on a real Wayland compositor (a private headless sway), as a user of a Wayland
// desktop without X meets it: its window is mapped full screen as app "brinkhoef", the output
// shows its frames letterboxed, pixel for pixel the scaler's picture at the output's own
// pixels (scales 1, 2 and 1.25), on the screen chosen among two, and Escape, the
// compositor's close request and SIGTERM end it with exit code 0, at every start on the same
// compositor. Where sway cannot start the tests are skipped, except in CI, which installs it.
// There is no sound card here, so the program gets SDL's silent audio driver.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "display/converters.h"
#include "display/scaler.h"
#include "tests/e2e/demo_frame.h"
#include "tests/e2e/sway.h"

namespace {

// Start-up builds the font and the scenes first, a while on a busy machine: the wait ends as
// soon as the window shows, so only a failure pays the whole deadline.
constexpr double windowSeconds = 60;
// The picture comes after the black warm-up, a frame at a time on a busy machine: the waits
// end as soon as it shows, so only a failure pays the whole deadline.
constexpr double frameSeconds = 60;
constexpr double exitSeconds = 5;
// Wider than 4:3, so the picture is scaled by 1.25 to 800x600 with black bars left and right.
constexpr int outputWidth = 1024, outputHeight = 600;
// The compositor draws the window one to one with pixman: every pixel looked at, where a frame
// pixel shows alone, is exactly the frame's.
constexpr int tolerance = 0;

std::string joined(const std::vector<std::string>& items)
{
    std::string all;
    for (const std::string& item : items)
        all += (all.empty() ? "" : ", ") + item;
    return all.empty() ? "none" : all;
}

std::string ended(BackgroundProcess& program)
{
    return "the program ended (exit code " + std::to_string(program.exitCode) + ", signal " +
           std::to_string(program.signal) + "): " + program.err();
}

// Skips the test where sway cannot start, except in CI, which installs it (setup.sh): there a
// compositor that cannot start is a fault.
void requireSway(const SwaySession& sway)
{
    if (sway.ready())
        return;
    const char* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true")
        FAIL() << "sway cannot start: " << sway.failure;
    GTEST_SKIP() << "sway cannot start here, so the Wayland display is not tested: " << sway.failure;
}

std::unique_ptr<BackgroundProcess> startOn(const SwaySession& sway, const RunDirectory& dir,
                                           const std::vector<std::string>& args = {})
{
    std::vector<std::string> environment = sway.clientEnvironment();
    // SDL chooses Wayland by itself when only a compositor is announced; the app_id must be
    // the program's own doing.
    for (const char* entry : {"SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy", "SDL_VIDEO_WAYLAND_WMCLASS=",
                              "SDL_VIDEO_X11_WMCLASS="})
        environment.push_back(entry);
    std::vector<std::string> all{BRINKHOEF_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    return std::make_unique<BackgroundProcess>(all, dir.path, environment);
}

// Waits until the compositor has mapped a window of app_id brinkhoef, which it does only
// once the window has shown something; "" or the app_ids it had.
std::string waitForMappedWindow(const SwaySession& sway, BackgroundProcess& program)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(windowSeconds);
    std::vector<std::string> ids;
    do {
        ids = sway.appIds();
        for (const std::string& id : ids)
            if (id == "brinkhoef")
                return "";
        if (!program.running())
            return ended(program);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return "no window of app_id brinkhoef mapped within " + std::to_string(int(windowSeconds)) +
           " s; app_ids mapped: " + joined(ids) + "; stderr: " + program.err();
}

class DisplayOnSway : public testing::Test {
protected:
    void SetUp() override
    {
        sway = std::make_unique<SwaySession>(outputWidth, outputHeight);
        requireSway(*sway);
    }

    std::unique_ptr<BackgroundProcess> startProgram() { return startOn(*sway, dir); }
    std::string waitForWindow(BackgroundProcess& program) { return waitForMappedWindow(*sway, program); }

    // Waits until the output shows the frame letterboxed as compareWithFrame checks it; "" or
    // the last mismatch, or how the program ended meanwhile.
    std::string waitForFrame(BackgroundProcess& program)
    {
        const Background background;
        const PixelFormat& rgb32 = *findPixelFormat("rgb32");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(frameSeconds);
        std::string mismatch;
        do {
            if (!program.running())
                return ended(program);
            Screenshot shot;
            if (!sway->takeScreenshot(shot, mismatch))
                return mismatch;
            mismatch = compareWithFrame(shot, rgb32, background, tolerance);
            if (mismatch.empty())
                return "";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < deadline);
        return "not the frame after " + std::to_string(int(frameSeconds)) + " s: " + mismatch;
    }

    // Waits until the compositor has no window of app_id brinkhoef any more, so that the next
    // start is not judged by the last one's window; "" or the app_ids it still had.
    std::string waitForNoWindow()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(windowSeconds);
        std::vector<std::string> ids;
        do {
            ids = sway->appIds();
            if (std::find(ids.begin(), ids.end(), "brinkhoef") == ids.end())
                return "";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < deadline);
        return "a window of app_id brinkhoef still mapped " + std::to_string(int(windowSeconds)) +
               " s after the program ended; app_ids mapped: " + joined(ids);
    }

    std::unique_ptr<SwaySession> sway;
    RunDirectory dir;
};

void expectEndsWithZero(BackgroundProcess& program, const char* after)
{
    ASSERT_TRUE(program.waitForExit(exitSeconds)) << "still running " << exitSeconds << " s after " << after;
    EXPECT_EQ(program.exitCode, 0) << "signal " << program.signal << "; stderr: " << program.err();
}

}  // namespace

TEST_F(DisplayOnSway, ShowsItsFramesFullScreenAndEndsWithZeroOnEscapeAtEveryStart)
{
    // The keyboard that types Escape becomes the seat's active one and goes when wtype ends: the
    // seat keeps a keyboard (this lasting one) but has no active keyboard, so the next program
    // gets its keyboard's focus and modifiers before any keymap, and again at every start until
    // a key is pressed on the lasting keyboard.
    ASSERT_TRUE(sway->addKeyboard()) << sway->failure;
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start) + " on the same compositor");
        ASSERT_EQ(waitForNoWindow(), "");
        auto program = startProgram();
        ASSERT_EQ(waitForWindow(*program), "");
        ASSERT_EQ(waitForFrame(*program), "");
        ASSERT_TRUE(sway->typeKey("Escape"));
        expectEndsWithZero(*program, "Escape");
        if (HasFatalFailure())
            return;
    }
}

TEST_F(DisplayOnSway, CloseRequestsAndSigtermEndWithZeroWithOrWithoutTheFocus)
{
    // Without a keyboard the window never gets the focus: it must still be mapped (the black
    // frame shown at once) and end on a signal while it waits for the focus.
    enum class Ending { closeRequest, sigterm };
    struct Case {
        const char* name;
        bool keyboard;
        Ending ending;
    };
    for (const Case& c : {Case{"SIGTERM, never focused", false, Ending::sigterm},
                          Case{"close request, never focused", false, Ending::closeRequest},
                          Case{"close request", true, Ending::closeRequest}, Case{"SIGTERM", true, Ending::sigterm}}) {
        SCOPED_TRACE(c.name);
        if (c.keyboard) {
            ASSERT_TRUE(sway->addKeyboard()) << sway->failure;
        }
        auto program = startProgram();
        ASSERT_EQ(waitForWindow(*program), "");
        if (c.keyboard) {
            ASSERT_EQ(waitForFrame(*program), "");
        }
        if (c.ending == Ending::closeRequest) {
            const SwaySession::Reply reply = sway->swaymsg({"[app_id=\"brinkhoef\"] kill"});
            ASSERT_EQ(reply.exitCode, 0) << "swaymsg: " << reply.text;
        } else {
            kill(program->pid(), SIGTERM);
        }
        expectEndsWithZero(*program, c.ending == Ending::closeRequest ? "the close request" : "SIGTERM");
    }
}

namespace {

// Waits until the output shows, in its pixels, what the scaler makes of a frame in this mode
// on a screen of its size, the frame read back where each of its pixels shows alone (a
// screenshot holds one frame). "" or the last difference.
std::string waitForScalersPicture(const SwaySession& sway, const std::string& output, ScaleMode mode)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(frameSeconds);
    std::string difference;
    do {
        Screenshot shot;
        if (!sway.takeScreenshot(shot, difference, output))
            return difference;
        difference = showsScalersPicture(shot, ScreenPart{0, 0, shot.width, shot.height}, mode);
        if (difference.empty())
            return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return "not the scaler's picture within " + std::to_string(int(frameSeconds)) + " s: " + difference;
}

}  // namespace

TEST(DisplayOnSwayScaled, TheOutputShowsTheScalersPictureInItsOwnPixelsAtScalesOneTwoAndOneAndAQuarter)
{
    // At scale 2 and 1.25 the desktop is 1280x720 and 2048x1152 points; the program's buffers
    // are 2560x1440 pixels, which a viewport maps to those points and the compositor shows one
    // to one. integer then makes each frame pixel 3x3.
    for (const SwayOutput output :
         {SwayOutput{1920, 1080, 1}, SwayOutput{2560, 1440, 2}, SwayOutput{2560, 1440, 1.25}}) {
        SCOPED_TRACE("scale " + std::to_string(output.scale));
        SwaySession sway({output});
        requireSway(sway);
        if (testing::Test::IsSkipped() || testing::Test::HasFailure())
            return;
        ASSERT_TRUE(sway.addKeyboard()) << sway.failure;
        RunDirectory dir;
        for (const ScaleMode mode : {ScaleMode::sharp, ScaleMode::integer, ScaleMode::nearest}) {
            SCOPED_TRACE(scaleModeName(mode));
            auto program = startOn(sway, dir, {"--scale", scaleModeName(mode)});
            EXPECT_EQ(waitForScalersPicture(sway, "", mode), "") << "stderr: " << program->err();
            kill(program->pid(), SIGTERM);
            expectEndsWithZero(*program, "SIGTERM");
        }
    }
}

TEST(DisplayOnSwayScaled, FullScreenTakesTheScreenChosenAmongThoseListed)
{
    // Two outputs of different sizes side by side, as SDL sees them: two displays.
    // No keyboard: no window is ever given the focus, and a full-screen one draws all the same,
    // on whichever screen it is (a projector beside the laptop the user stays on).
    SwaySession sway({{1280, 720, 1}, {1920, 1080, 1}});
    requireSway(sway);
    if (testing::Test::IsSkipped() || testing::Test::HasFailure())
        return;
    RunDirectory dir;

    auto listing = startOn(sway, dir, {"--list-displays"});
    ASSERT_TRUE(listing->waitForExit(windowSeconds));
    EXPECT_EQ(listing->exitCode, 0) << listing->err();
    const std::string lines = listing->out();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
    EXPECT_NE(lines.find("1: "), std::string::npos) << lines;
    EXPECT_NE(lines.find("1280x720 at 0,0"), std::string::npos) << lines;
    EXPECT_NE(lines.find("2: "), std::string::npos) << lines;
    EXPECT_NE(lines.find("1920x1080 at 1280,0"), std::string::npos) << lines;

    struct Case {
        std::vector<std::string> args;
        const char* output;
        ScaleMode mode;
    };
    for (const Case& c : {Case{{"--display", "2"}, "HEADLESS-2", ScaleMode::sharp},
                          Case{{"--display", "1", "--scale", "integer"}, "HEADLESS-1", ScaleMode::integer}}) {
        SCOPED_TRACE(c.output);
        auto program = startOn(sway, dir, c.args);
        ASSERT_EQ(waitForMappedWindow(sway, *program), "");
        EXPECT_EQ(waitForScalersPicture(sway, c.output, c.mode), "") << "stderr: " << program->err();
        kill(program->pid(), SIGTERM);
        expectEndsWithZero(*program, "SIGTERM");
    }

    auto absent = startOn(sway, dir, {"--display", "3"});
    ASSERT_TRUE(absent->waitForExit(windowSeconds));
    EXPECT_EQ(absent->exitCode, 1);
    EXPECT_EQ(absent->err(),
              "brinkhoef: cannot open a display: the window could not be made (there is no screen 3: the window "
              "system has 2)\n");
}

TEST(DisplayOnSwayScaled, AtScaleOneAndAHalfTheWindowsColumnsAreItsBuffersOneToOne)
{
    // 2560x1440 at 1.5 is 1706x960 points (sway cuts 1706.67 short); full screen, the window
    // covers 1706 x 1.5 = 2559 of the output's columns, the last stays the compositor's black,
    // and the buffer is those 2559 columns, shown one to one: in integer mode every frame pixel
    // is exactly three screen pixels wide. (Down the rows sway 1.7's pixman renderer still
    // blends the first row of a block with the one above a little, of its own arithmetic.)
    SwaySession sway({{2560, 1440, 1.5}});
    requireSway(sway);
    if (testing::Test::IsSkipped() || testing::Test::HasFailure())
        return;
    RunDirectory dir;
    auto program = startOn(sway, dir, {"--scale", "integer"});
    // The picture is 1920x1440 at column (2559 - 1920) / 2 = 319.
    constexpr int left = 319, right = left + 1920;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(frameSeconds);
    std::string difference;
    do {
        Screenshot shot;
        ASSERT_TRUE(sway.takeScreenshot(shot, difference)) << difference;
        ASSERT_EQ(shot.width, 2560);
        const auto at = [&](int x, int y) { return shot.pixels[std::size_t(y) * shot.width + x]; };
        difference.clear();
        bool drawn = false;
        for (int y = 0; y < shot.height && difference.empty(); ++y) {
            if (at(left - 1, y) != 0 || at(right, y) != 0 || at(2559, y) != 0)
                difference = "not black beside the picture at row " + std::to_string(y);
            for (int x = left; x < right && difference.empty(); x += 3) {
                drawn = drawn || at(x, y) != 0;
                if (at(x + 1, y) != at(x, y) || at(x + 2, y) != at(x, y))
                    difference = "the frame pixel at (" + std::to_string(x) + ", " + std::to_string(y) +
                                 ") is not three screen pixels wide";
            }
        }
        if (difference.empty() && !drawn)
            difference = "all black";
        if (difference.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(difference, "") << "stderr: " << program->err();
    kill(program->pid(), SIGTERM);
    expectEndsWithZero(*program, "SIGTERM");
}

TEST(DisplayOnSwayLost, ACompositorThatGoesAwayEndsItWithOneAndOneLine)
{
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        SwaySession sway(outputWidth, outputHeight);
        requireSway(sway);
        if (testing::Test::IsSkipped() || testing::Test::HasFailure())
            return;
        RunDirectory dir;
        auto program = startOn(sway, dir);
        ASSERT_EQ(waitForMappedWindow(sway, *program), "");
        ASSERT_TRUE(sway.kill(signal));
        ASSERT_TRUE(program->waitForExit(windowSeconds)) << "still running after the compositor ended";
        EXPECT_EQ(program->exitCode, 1) << "signal " << program->signal;
        const std::string line = program->err();
        EXPECT_EQ(line.rfind("brinkhoef: lost the connection to the Wayland compositor (wayland-", 0), 0u) << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    }
}

TEST(DisplayOnSwayLost, AFullOrReadOnlyCacheFolderNeitherEndsNorSilencesIt)
{
    // As on X11 (display_xvfb_test.cpp), through the compositor's buffers and through OpenGL's
    // renderer on EGL; at 640x480 each shows the frame itself.
    SwaySession sway(640, 480);
    requireSway(sway);
    if (testing::Test::IsSkipped() || testing::Test::HasFailure())
        return;
    RunDirectory dir;
    const Background background;
    const PixelFormat& rgb32 = *findPixelFormat("rgb32");
    for (const CacheFolder kind : {CacheFolder::full, CacheFolder::readOnly})
        for (const char* way : {"", "renderer"}) {
            SCOPED_TRACE(std::string(cacheFolderName(kind)) + " cache folder, " + (*way ? way : "the way chosen"));
            TempDir home;
            std::vector<std::string> environment = cacheFolderEnvironment(home.path);
            for (const std::string& e : sway.clientEnvironment())
                environment.push_back(e);
            environment.insert(environment.end(), {"SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy",
                                                   std::string("BRINKHOEF_PRESENT=") + way});
            BackgroundProcess program(withCacheFolder(kind, home.path, {BRINKHOEF_PROGRAM}), dir.path, environment);
            ASSERT_EQ(waitForMappedWindow(sway, program), "");
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(frameSeconds);
            std::string mismatch;
            do {
                Screenshot shot;
                ASSERT_TRUE(sway.takeScreenshot(shot, mismatch)) << mismatch;
                mismatch = compareWithFrame(shot, rgb32, background, tolerance);
                if (mismatch.empty())
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            } while (std::chrono::steady_clock::now() < deadline && program.running());
            EXPECT_EQ(mismatch, "") << "stderr: " << program.err();
            kill(program.pid(), SIGTERM);
            expectEndsWithZero(program, "SIGTERM");
            EXPECT_EQ(program.err(), "");
        }
}
