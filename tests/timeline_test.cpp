// The clock, the scene of each part, the band, the page switches and the frame composition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "core/catch_up.h"
#include "core/demo.h"
#include "core/solid_scene.h"
#include "tests/support/recording_platform.h"

namespace {

struct RecordingScene : Scene {
    std::vector<std::string>* log = nullptr;
    int index = 0;
    Pixel* lastWindow = nullptr;
    float lastTime = -1.0f;

    void init() override { log->push_back("init " + std::to_string(index)); }
    void update(float t) override
    {
        lastTime = t;
        log->push_back("update " + std::to_string(index));
    }
    void render(Pixel* window) override
    {
        lastWindow = window;
        log->push_back("render " + std::to_string(index));
    }
};

// A Demo wired by hand (no files, no font) on a clock the test moves.
class TimelineTest : public ::testing::Test {
protected:
    RecordingPlatform clock;
    Demo d{};
    std::vector<std::string> log;
    RecordingScene recording[4];
    Scene* registry[4] = {};
    std::vector<Pixel> frame = std::vector<Pixel>(640 * 480, 0);
    std::vector<Pixel> window = std::vector<Pixel>(256 * 256, 0);

    void SetUp() override
    {
        installPlatform(clock);
        for (int i = 0; i < 4; ++i) {
            recording[i].log = &log;
            recording[i].index = i;
            registry[i] = &recording[i];
        }
        d.effectWindow = window.data();
        d.demoFrame = frame.data();
        d.background = nullptr;
        d.width = 640;
        d.height = 480;
        d.bandTop = 80;
        d.bandHeight = 320;
        d.sceneCount = 4;
        d.scenes = registry;
        d.currentPart = 0;
        pageIndex = 0;
        revealCounter = 0;
        pageCountdown = 9.4f;
        pageElapsed = 0.0f;
        clock.frequency = 1000000;
        d.startClock();
        log.clear();
    }

    void step(double seconds)
    {
        clock.counter += std::llround(seconds * double(clock.frequency));
        d.update();
    }

    void expectJustSwitched(int page, int part)
    {
        EXPECT_EQ(pageIndex, page);
        EXPECT_EQ(d.currentPart, part);
        EXPECT_EQ(revealCounter, 0);
        EXPECT_EQ(pageElapsed, 0.0f);
        EXPECT_EQ(pageCountdown, 14.0f);
    }
};

TEST_F(TimelineTest, SwitchesWhenTheCountdownIsNoLongerAboveZero)
{
    struct Case {
        float countdown;
        double dt;
        bool switches;
    };
    // A quarter-second clock makes every step exact.
    for (const Case c : {Case{0.5f, 0.25, false}, Case{0.5f, 0.5, true}, Case{0.5f, 0.75, true}}) {
        SCOPED_TRACE(testing::Message() << "countdown " << c.countdown << " dt " << c.dt);
        clock.frequency = 4;
        d.startClock();
        pageIndex = 0;
        d.currentPart = 0;
        pageCountdown = c.countdown;
        step(c.dt);
        EXPECT_EQ(pageIndex, c.switches ? 1 : 0);
        EXPECT_EQ(d.currentPart, c.switches ? 1 : 0);
        EXPECT_EQ(pageCountdown, c.switches ? 14.0f : float(c.countdown - c.dt));
    }
}

TEST_F(TimelineTest, AHugeStepSwitchesOnceAndTheNewPageGetsItsFullTime)
{
    step(40.0);
    expectJustSwitched(1, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"update 3", "render 3"}));
    log.clear();
    step(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"update 1", "render 1"}));
    EXPECT_EQ(revealCounter, 1) << "counts again from the new page's start: 0.01 s * 55";
}

TEST_F(TimelineTest, PagesAndPartsCycleAndMeetAgainAfterTwentyFourSwitches)
{
    step(9.4);
    expectJustSwitched(1, 1);
    for (int k = 2; k <= 24; ++k) {
        SCOPED_TRACE(k);
        log.clear();
        step(14.0);
        expectJustSwitched(k % 8, k % 3);
        // The update of the switch still drove the old part's scene.
        EXPECT_EQ(log.front(), "update " + std::to_string(partToScene[(k - 1) % 3]));
    }
    EXPECT_EQ(pageIndex, 0);
    EXPECT_EQ(d.currentPart, 0);
}

TEST_F(TimelineTest, PlaysTheSceneOfTheCurrentPartWithDemoTimeAndNeverSceneZero)
{
    for (int i = 0; i < 3000; ++i)  // 50 s at 60 frames a second: parts 0, 1, 2, 0
        step(1.0 / 60.0);
    for (std::size_t i = 0; i < log.size(); i += 2) {
        ASSERT_EQ(log[i].substr(0, 7), "update ");
        ASSERT_EQ(log[i + 1], "render " + log[i].substr(7));
        ASSERT_NE(log[i], "update 0");
    }
    EXPECT_EQ(d.time, recording[partToScene[d.currentPart]].lastTime);
    EXPECT_EQ(recording[3].lastWindow, window.data());
    EXPECT_NEAR(d.time, 50.0, 1e-3);
}

TEST_F(TimelineTest, RevealCounterFollowsThePageUntilItIsCompleteThenRestarts)
{
    // Page 0 holds 83 characters: complete once the budget (counter / 4) reaches 84.
    std::int32_t last = -1;
    int steady = 0;
    for (int i = 0; i < 9 * 60; ++i) {
        step(1.0 / 60.0);
        if (revealCounter >> 2 <= 83) {
            EXPECT_EQ(revealCounter, std::lrint(double(pageElapsed) * 55.0));
            steady = 0;
        } else if (revealCounter == last) {
            ++steady;
        }
        last = revealCounter;
    }
    EXPECT_EQ(revealCounter >> 2, 84) << "stops right after the page is complete";
    EXPECT_GT(steady, 60);
    step(0.5);  // past 9.4 s
    EXPECT_EQ(pageIndex, 1);
    EXPECT_EQ(revealCounter, 0);
}

TEST_F(TimelineTest, TheBandIsBuiltFromTheBackgroundOrElseBlack)
{
    std::vector<Pixel> background(640 * 320);
    for (std::size_t i = 0; i < background.size(); ++i)
        background[i] = Pixel(i * 2654435761u);
    std::fill(frame.begin(), frame.end(), 0xAAAAAAAAu);
    d.background = background.data();
    step(0.01);
    EXPECT_TRUE(std::equal(background.begin(), background.end(), frame.begin() + 640 * 80));
    EXPECT_EQ(frame[640 * 80 - 1], 0xAAAAAAAAu);
    EXPECT_EQ(frame[640 * 400], 0xAAAAAAAAu);

    d.background = nullptr;
    step(0.01);
    EXPECT_TRUE(std::all_of(frame.begin() + 640 * 80, frame.begin() + 640 * 400, [](Pixel p) { return p == 0; }));
}

TEST_F(TimelineTest, ComposeCopiesTheBandAndThenTheEffectWindowAndNothingElse)
{
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = 0x01000000u | Pixel(i);
    for (std::size_t i = 0; i < window.size(); ++i)
        window[i] = 0x02000000u | Pixel(i);
    std::vector<Pixel> out(640 * 480, 0xDEADBEEFu);
    d.compose(out.data());
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            Pixel expected;
            if (y < 80 || y >= 400)
                expected = 0xDEADBEEFu;
            else if (x >= 10 && x < 266 && y >= 112 && y < 368)
                expected = window[(y - 112) * 256 + (x - 10)];
            else
                expected = frame[y * 640 + x];
            ASSERT_EQ(out[y * 640 + x], expected) << "at (" << x << ", " << y << ")";
        }
}

// A seek rewinds the demo, its band and window black again: the next compose into the frame it
// composes into says so and writes all of them, whatever it wrote there before.
TEST_F(TimelineTest, AfterARewindTheNextComposeWritesTheBlackBandWhole)
{
    std::vector<Pixel> out(640 * 480, 0);
    std::fill(frame.begin(), frame.end(), 0x00ABCDEFu);
    std::fill(window.begin(), window.end(), 0x00123456u);
    step(0.01);
    d.compose(out.data());
    step(0.01);
    d.compose(out.data());
    d.rewind();
    std::fill(out.begin(), out.end(), 0xAAAAAAAAu);
    const std::span<const PictureArea> changed = d.compose(out.data());
    EXPECT_TRUE(std::any_of(changed.begin(), changed.end(),
                            [](const PictureArea& a) { return a.contains({0, 80, 640, 320}); }));
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i >= 640 * 80 && i < 640 * 400 ? 0u : 0xAAAAAAAAu) << "at " << i % 640 << ", " << i / 640;
}

// The loop's catch-up after a gap (a stall, a paused window, a seek) against a run that
// updated every frame: where one Demo::update switches once, the catch-up makes every switch
// and leaves the timeline as that run did, to the bit.
class CatchUpTest : public TimelineTest {
protected:
    static constexpr std::int64_t frameTicks = 16667;  // a 60th of a second at 1 MHz

    struct State {
        float time, countdown, elapsed;
        std::int32_t page, part, reveal;
        bool operator==(const State&) const = default;
    };
    State state() const { return {d.time, pageCountdown, pageElapsed, pageIndex, d.currentPart, revealCounter}; }

    // The state and the scene calls of a run that updated every frame for `frames` frames.
    std::pair<State, std::vector<std::string>> everyFrame(int frames)
    {
        SetUp();
        for (int i = 0; i < frames; ++i) {
            clock.counter += frameTicks;
            d.update();
        }
        return {state(), log};
    }

    // The same moment reached by one catch-up from the start; the updates it made.
    std::int64_t oneCatchUp(int frames, bool keepFeedback)
    {
        SetUp();
        clock.counter += frames * frameTicks;
        return catchUp(d, clock.counter, frameTicks, keepFeedback);
    }
};

// Frame 564 is 9.4 s, the first switch; 600 is in the warp's first part, 1800 in the mesh part
// after it, 3300 and 6000 in later warp parts.
const int catchUpFrames[] = {1, 2, 3, 564, 565, 600, 1800, 3300, 6000};

TEST_F(CatchUpTest, EndsWhereAnUpdateEveryFrameEndsDrawingOnlyTheLastPicture)
{
    for (const int frames : catchUpFrames) {
        SCOPED_TRACE(testing::Message() << frames << " frames");
        const auto [straight, calls] = everyFrame(frames);
        EXPECT_EQ(oneCatchUp(frames, false), frames);
        EXPECT_TRUE(state() == straight);
        EXPECT_EQ(log, std::vector<std::string>(calls.end() - 2, calls.end()));
    }
}

// Seeking: the effect window must come out as a straight run's, so every picture a later one
// is drawn over is drawn, from the last that covers the whole window (a mesh's) on.
TEST_F(CatchUpTest, KeepingTheFeedbackDrawsFromTheLastWholePictureOn)
{
    for (const int frames : catchUpFrames) {
        SCOPED_TRACE(testing::Message() << frames << " frames");
        const auto [straight, calls] = everyFrame(frames);
        std::size_t lastWhole = calls.size() - 2;
        while (lastWhole > 0 && calls[lastWhole] == "update 1")
            lastWhole -= 2;
        EXPECT_EQ(oneCatchUp(frames, true), frames);
        EXPECT_TRUE(state() == straight);
        EXPECT_EQ(log, std::vector<std::string>(calls.begin() + std::ptrdiff_t(lastWhole), calls.end()));
    }
}

TEST_F(CatchUpTest, AGapOfUpToAFrameAndAHalfIsOneUpdate)
{
    for (const std::int64_t gap : {std::int64_t(0), frameTicks / 3, frameTicks, frameTicks * 3 / 2}) {
        SetUp();
        clock.counter += gap;
        EXPECT_EQ(catchUp(d, clock.counter, frameTicks, false), 1);
        EXPECT_EQ(d.lastCounter, clock.counter);
    }
    SetUp();
    clock.counter += frameTicks * 3 / 2 + 1;
    EXPECT_EQ(catchUp(d, clock.counter, frameTicks, false), 2) << "a frame, then the rest";
    EXPECT_FLOAT_EQ(d.time, float((frameTicks * 3 / 2 + 1) / 1e6));
}

TEST(SolidScene, FillsEveryWordWithTheColourAndAZeroFourthByte)
{
    std::vector<Pixel> window(256 * 256, 0xFFFFFFFFu);
    SolidScene scene;
    scene.init();
    scene.update(123.0f);
    scene.render(window.data());
    for (Pixel p : window)
        ASSERT_EQ(p, 0x001F283Fu);
    const auto* bytes = reinterpret_cast<const unsigned char*>(window.data());
    EXPECT_EQ(bytes[0], 0x3F);
    EXPECT_EQ(bytes[1], 0x28);
    EXPECT_EQ(bytes[2], 0x1F);
    EXPECT_EQ(bytes[3], 0x00);
}

}  // namespace
