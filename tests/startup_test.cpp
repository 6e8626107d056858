// Start-up order, its failure paths and the close handler, against a recording platform.
// Anything that runs Demo::init does so in a child process, so the parent's demo stays untouched.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "core/winmain.h"
#include "tests/support/recording_platform.h"

TEST(StartUp, DisplayFailureExitsOneAndDoesNothingElse)
{
    RecordingPlatform p;
    p.displayOpenResult = false;
    installPlatform(p);
    EXPECT_EQ(WinMain(), 1);
    EXPECT_EQ(p.summary(), "displayOpen brinkhoef 640x480");
    EXPECT_EQ(demo.demoFrame, nullptr);
}

TEST(StartUp, AudioFailuresShowOneMessageFreeTheAudioAndExitZero)
{
    struct Case {
        const char* what;
        bool initResult;
        std::uint32_t stream;
        const char* calls;
    };
    const Case cases[] = {
        {"device", false, 7,
         "displayOpen brinkhoef 640x480 | addCloseHandler | addFontFile ./data/font.ttf | audioInit"
         " | messageBox [Can't initialize device\n] [BASS Error] | audioFree"},
        {"stream", true, 0,
         "displayOpen brinkhoef 640x480 | addCloseHandler | addFontFile ./data/font.ttf | audioInit"
         " | audioOpenStream data/music.mp3 | messageBox [Can't play the file\n] [BASS Error] | audioFree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPlatform p;
        p.audioInitResult = c.initResult;
        p.streamResult = c.stream;
        installPlatform(p);
        EXPECT_EQ(WinMain(), 0);
        EXPECT_EQ(p.summary(), c.calls);
        EXPECT_EQ(demo.demoFrame, nullptr) << "Demo::init must not have run";
    }
}

static void failChild(const char* what, const std::string& got)
{
    std::fprintf(stderr, "%s: %s\n", what, got.c_str());
    std::exit(1);
}

TEST(StartUpDeathTest, WarmUpShowsSeventyBlackFramesWhileMusicPlaysThenStartsTheClock)
{
    EXPECT_EXIT(
        {
            RecordingPlatform p;
            installPlatform(p);
            int exitCode = -1;
            if (!startDemo(exitCode))
                failChild("start-up failed", p.summary());
            const std::string expected =
                "displayOpen brinkhoef 640x480 | addCloseHandler | addFontFile ./data/font.ttf"
                " | audioInit | audioOpenStream data/music.mp3 | audioStart | audioPlay 7"
                " | present x70 | counterFrequency | counterNow";
            if (p.summary() != expected)
                failChild("calls", p.summary());
            if (p.nonBlackPresents != 0)
                failChild("warm-up frames not black", std::to_string(p.nonBlackPresents));

            // The first pass composes before any update: a black band and a black window.
            runFramePass();
            if (p.nonBlackPresents != 0)
                failChild("first frame not black", std::to_string(p.nonBlackPresents));

            // Escape now: the one close handler releases in its order.
            p.calls.clear();
            if (p.closeHandlers.size() != 1)
                failChild("close handlers", std::to_string(p.closeHandlers.size()));
            p.closeHandlers[0]();
            if (p.summary() != "audioStop | audioFree | removeFontFile ./data/font.ttf")
                failChild("release", p.summary());
            if (demo.demoFrame != nullptr)
                failChild("release", "demo frame not freed");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
