// Start-up order, its failure paths and the close handler, against a recording window system
// under the display and a recording platform, both writing into one list of calls.
// Anything that runs Demo::init or ends the process does so in a child process, so the
// parent's demo stays untouched.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/frame_loop.h"
#include "core/winmain.h"
#include "display/display.h"
#include "display/sdl/sdl_window_system.h"
#include "tests/support/recording_platform.h"
#include "tests/support/recording_window_system.h"

namespace {

const char* const displayOpened =
    "startVideo | place 0 sharp | window brinkhoef 640x480 fullscreen | presenter waiting | screenFormat"
    " | picture 32,ff0000,ff00,ff | showWindow | hideCursor | screenSaver off";

// The two recorders, one list of calls, installed for the start-up.
struct Recorders {
    std::vector<std::string> calls;
    RecordingWindowSystem screen;
    RecordingPlatform platform;

    Recorders()
    {
        screen.log = &calls;
        platform.log = &calls;
        displayUseWindowSystem(screen);
        displaySetOptions({});
        installPlatform(platform);
    }
    ~Recorders() { displayUseWindowSystem(sdlWindowSystem()); }
    std::string summary() const { return ::summary(calls); }
};

}  // namespace

TEST(StartUp, DisplayFailureExitsOneAndDoesNothingElse)
{
    Recorders r;
    r.screen.videoWorks = false;
    EXPECT_EQ(WinMain(), 1);
    EXPECT_EQ(r.summary(), "startVideo");
    EXPECT_EQ(demo.demoFrame, nullptr);
}

TEST(StartUp, AudioFailuresShowOneMessageAboveTheWindowFreeTheAudioAndExitZero)
{
    struct Case {
        const char* what;
        bool initResult;
        std::uint32_t stream;
        std::string calls;
    };
    const Case cases[] = {
        {"device", false, 7,
         std::string(displayOpened) + " | addFontFile data/font.ttf | audioInit"
                                      " | messageBox [Can't initialize device\n] [BASS Error] | audioFree"},
        {"stream", true, 0,
         std::string(displayOpened) + " | addFontFile data/font.ttf | audioInit | audioOpenStream data/music.mp3"
                                      " | messageBox [Can't play the file\n] [BASS Error] | audioFree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorders r;
        r.platform.audioInitResult = c.initResult;
        r.platform.streamResult = c.stream;
        EXPECT_EQ(WinMain(), 0);
        EXPECT_EQ(r.summary(), c.calls);
        EXPECT_EQ(r.platform.lastOwnerWindow, displayWindow()) << "the box must belong to the demo's window";
        EXPECT_EQ(demo.demoFrame, nullptr) << "Demo::init must not have run";
    }
}

namespace {

std::vector<std::string>* childCalls = nullptr;

[[noreturn]] void failChild(const char* what, const std::string& got)
{
    std::fprintf(stderr, "%s: %s\n", what, got.c_str());
    std::exit(1);
}

// Registered after the demo's own close handler: tells what that one did.
void reportRelease()
{
    if (demo.demoFrame != nullptr)
        failChild("release", "demo frame not freed");
    std::fprintf(stderr, "[%s]", summary(*childCalls).c_str());
}

}  // namespace

TEST(StartUpDeathTest, WarmUpShowsSeventyBlackFramesWhileMusicPlaysThenStartsTheClock)
{
    EXPECT_EXIT(
        {
            Recorders r;
            r.screen.events = {WindowEvent::focusGained};
            int exitCode = -1;
            if (!bringUpDemo(exitCode))
                failChild("start-up failed", r.summary());
            while (warmingUp())
                stepFrameLoop();
            std::string expected = std::string(displayOpened) +
                                   " | addFontFile data/font.ttf | audioInit | audioOpenStream data/music.mp3"
                                   " | audioStart | audioPlay 7";
            for (int i = 0; i < 70; ++i)
                expected += " | lock | unlock | changed 0,0 640x480 | present | yield";
            expected += " | counterFrequency | counterNow | musicPlayed";
            if (r.summary() != expected)
                failChild("calls", r.summary());
            if (r.screen.nonBlackPresents != 0)
                failChild("warm-up frames not black", std::to_string(r.screen.nonBlackPresents));

            // The first pass composes before any update: a black band and a black window.
            stepFrameLoop();
            if (r.screen.nonBlackPresents != 0)
                failChild("first frame not black", std::to_string(r.screen.nonBlackPresents));

            // Escape now: the display goes, then the demo's close handler releases in its order.
            r.calls.clear();
            childCalls = &r.calls;
            displayAddCloseHandler(reportRelease);
            r.screen.events = {WindowEvent::escapeKey};
            displayPresent(outputFrame);
            failChild("Escape", "did not end the program");
        },
        ::testing::ExitedWithCode(0),
        "\\[destroyPicture \\| destroyPresenter \\| destroyWindow \\| screenSaver on \\| stopVideo"
        " \\| audioStop \\| audioFree \\| removeFontFile data/font.ttf\\]");
}

// The page's jumps: during play, a seek into the warm-up plays the music from there and shows
// the rest of the warm-up's black frames, the demo back at its start.
TEST(StartUpDeathTest, ASeekDuringPlayRestartsTheMusicAndTheWarmUpWhereItFalls)
{
    EXPECT_EXIT(
        {
            Recorders r;
            r.screen.events = {WindowEvent::focusGained};
            r.platform.frequency = 60;
            int exitCode = -1;
            if (!bringUpDemo(exitCode))
                failChild("start-up failed", r.summary());
            while (warmingUp())
                stepFrameLoop();
            for (int i = 0; i < 700; ++i) {  // into the first warp part
                ++r.platform.counter;
                stepFrameLoop();
            }
            if (r.screen.nonBlackPresents == 0 || demo.currentPart != 1)
                failChild("no picture before the seek", std::to_string(demo.currentPart));

            r.calls.clear();
            const int shown = r.screen.nonBlackPresents;
            seekDemo(500000000, 60);  // 0.5 s: frame 30 of the warm-up's 70
            if (summary(r.calls) != "audioPlayFrom 7 0.500")
                failChild("calls", summary(r.calls));
            int black = 0;
            while (warmingUp()) {
                stepFrameLoop();
                ++black;
            }
            stepFrameLoop();  // the first pass composes before any update: black too
            if (black != 40 || r.screen.nonBlackPresents != shown)
                failChild("warm-up", std::to_string(black) + " frames, " +
                                         std::to_string(r.screen.nonBlackPresents - shown) + " not black");
            if (demo.time != 0.0f || demo.currentPart != 0 || pageIndex != 0 || pageCountdown != 9.4f)
                failChild("not back at the start", std::to_string(demo.time));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
