// The demo's clock against a platform whose counter and music position the tests move: the
// counter where no music plays, the music while it does, through stalls, coarse steps and
// music that stands still.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>

#include "core/demo_clock.h"
#include "tests/support/recording_platform.h"

namespace {

constexpr double frame = 1.0 / 60.0;

class DemoClockTest : public ::testing::Test {
protected:
    RecordingPlatform platform;
    DemoClock clock;

    void SetUp() override
    {
        platform.frequency = 1000000000;
        installPlatform(platform);
    }

    // The clock's reading, in seconds, with the counter at `counter` seconds and the music
    // where a device would report it (none: not playing).
    double at(double counter, std::optional<double> music)
    {
        platform.counter = std::llround((1000.0 + counter) * 1e9);  // not from 0, as no real counter is
        platform.musicPlaying = music.has_value();
        platform.musicSeconds = music.value_or(0);
        return double(clock.now()) / 1e9 - 1000.0;
    }
};

TEST_F(DemoClockTest, WithoutMusicTheCounterCarriesOnFromWhereItWas)
{
    EXPECT_EQ(at(0, {}), 0);
    EXPECT_EQ(at(2.5, {}), 2.5) << "the counter itself before the music";
    EXPECT_NEAR(at(2.5 + frame, 0.0), 2.5 + frame, 1e-9) << "the music starts: no jump";
    double reading = 0;
    for (int i = 2; i <= 180; ++i)  // three seconds of the music, a little slower than the counter
        reading = at(2.5 + i * frame, (i - 1) * frame * 0.999);
    EXPECT_NEAR(reading, 2.5 + frame + 179 * frame * 0.999, 0.002) << "it follows the music";
    const double last = reading;
    EXPECT_NEAR(at(2.5 + 181 * frame, {}), last + frame, 1e-9) << "the music ends: no jump";
    EXPECT_NEAR(at(2.5 + 181 * frame + 10, {}), last + frame + 10, 1e-9) << "and the counter carries on";

    // Played again from elsewhere (a seek), it is followed from there without a jump.
    at(20, 50.0);
    const double before = at(20 + frame, 50.0 + frame);
    clock.followAnew();
    EXPECT_NEAR(at(20 + 2 * frame, 120.0), before + frame, 1e-9);
    EXPECT_NEAR(at(20 + 3 * frame, 120.0 + frame), before + 2 * frame, 1e-4);
}

// The fault: after a stall the picture ran on ahead of the music for good.
TEST_F(DemoClockTest, AfterAStallTheClockIsWhereTheMusicIs)
{
    struct Case {
        const char* what;
        double counterGap, musicGap;
    };
    const Case cases[] = {
        {"the whole process stopped (the music with it)", 10.0, 0.046},
        {"only the loop stalled (the music played on)", 10.0, 10.0},
        {"the sound device stalled for a second", 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock = DemoClock{};
        double music = 30.0, counter = 5.0;
        const double anchor = at(counter, music) - music;
        for (int i = 0; i < 60; ++i)
            at(counter += frame, music += frame);
        counter += c.counterGap;
        music += c.musicGap;
        const double after = at(counter, music);
        EXPECT_NEAR(after, music + anchor, 0.002) << "at once";
        for (int i = 0; i < 60; ++i)
            at(counter += frame, music += frame);
        EXPECT_NEAR(at(counter, music), music + anchor, 0.001) << "and from then on";
    }
}

// What the device reports moves in buffers of 2048 samples (46 ms), each reported when the
// device's thread gets round to it, and a device's samples run a little off the counter's
// seconds: the clock's steps stay near a frame each and it keeps to the music, not the counter.
TEST_F(DemoClockTest, CoarseJitteryStepsAreSmoothedAndTheClockKeepsToTheMusic)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-0.008, 0.008);
    const double buffer = 2048.0 / 44100.0;
    const double deviceSpeed = 0.995;  // its second is 1.005 of the counter's
    double reported = 0, nextReport = buffer + jitter(random);
    const double anchor = at(0, 0.0);
    double previous = anchor, worstError = 0, shortest = 1, longest = 0;
    for (int i = 1; i <= 60 * 120; ++i) {
        const double counter = i * frame;
        while (counter >= nextReport) {
            reported += buffer;
            nextReport = reported / deviceSpeed + buffer + jitter(random);
        }
        const double now = at(counter, reported);
        if (i > 60) {
            worstError = std::max(worstError, std::fabs(now - (reported + anchor)));
            shortest = std::min(shortest, now - previous);
            longest = std::max(longest, now - previous);
        }
        previous = now;
    }
    EXPECT_LT(worstError, 0.06) << "within about a buffer of what was reported";
    EXPECT_GT(shortest, 0.5 * frame);
    EXPECT_LT(longest, 1.6 * frame);
    EXPECT_NEAR(previous - anchor, 120 * deviceSpeed, 0.06) << "the music's two minutes, not the counter's";
}

// Music held still (a paused page, a device that has not taken the next buffer yet) holds
// the picture within a buffer of it; a position that goes back does not take the clock back.
TEST_F(DemoClockTest, MusicThatStandsStillHoldsTheClockWithinABufferAndItNeverGoesBack)
{
    double counter = 0, music = 10.0;
    const double anchor = at(counter, music) - music;
    for (int i = 0; i < 30; ++i)
        at(counter += frame, music += frame);
    double reading = 0;
    for (int i = 0; i < 180; ++i) {  // three seconds
        reading = at(counter += frame, music);
        ASSERT_LE(reading, music + anchor + DemoClock::leadSeconds + 1e-9) << "after " << i + 1 << " frames";
    }
    EXPECT_GE(reading, music + anchor - 0.001);
    for (int i = 0; i < 60; ++i)
        at(counter += frame, music += frame);
    EXPECT_NEAR(at(counter, music), music + anchor, 0.002) << "and goes on with it";

    const double before = at(counter += frame, music += frame);
    for (int i = 0; i < 30; ++i)
        EXPECT_GE(at(counter += frame, music - 5 + i * frame), before);
}

}  // namespace
