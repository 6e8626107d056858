// Picture and music together, as a viewer meets them on a real X screen (a private Xvfb): the
// sound goes to SDL's disk driver, which takes the mixer's buffers at a sound card's pace and
// writes them to a file, so what has been played is the file's size at any moment; the
// demo's time comes from the line a run writes after each update (BRINKHOEF_CLOCK_LOG).
// After a stop of the process, after a stalled X server (the music playing on), and started
// at a moment, the picture is within a frame of where the music is. Every wait has a deadline.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/demo_frame.h"
#include "tests/e2e/xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double frame = 1.0 / 60.0;
constexpr double bytesPerSecond = 44100 * 4;  // 16-bit stereo
constexpr double warmUpSeconds = 70 / 60.0;  // where a straight run's picture is behind its music
// Start-up builds the font and the scenes, then shows the warm-up: a busy machine is slow.
constexpr double pictureSeconds = 60;
// A stall as long as a debugger's pause or a swap storm; long enough that a switch falls in it.
constexpr auto stall = std::chrono::seconds(12);
constexpr double watchSeconds = 2.5;

std::int64_t steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// A line of the clock log: when the clock was read (steady nanoseconds, the same clock as
// ours), the demo's time, page, part and countdown.
struct Update {
    std::int64_t at = 0;
    double time = 0;
    int page = 0, part = 0;
    double countdown = 0;
};

// The program on its own Xvfb screen with the disk driver and the clock log.
class SyncRun {
public:
    explicit SyncRun(const std::vector<std::string>& args)
    {
        if (!screen.ready())
            return;
        std::vector<std::string> all{BRINKHOEF_PROGRAM, "--window"};
        all.insert(all.end(), args.begin(), args.end());
        program = std::make_unique<BackgroundProcess>(
            all, dir.path,
            std::vector<std::string>{"DISPLAY=" + screen.display(), "SDL_AUDIODRIVER=disk",
                                     "SDL_DISKAUDIOFILE=" + heard(), "SDL_DISKAUDIODELAY=", "BRINKHOEF_CLOCK_LOG=" + log(),
                                     "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
    }

    XvfbScreen screen{24};
    RunDirectory dir;
    std::unique_ptr<BackgroundProcess> program;

    std::string heard() const { return dir.path + "/heard.raw"; }
    std::string log() const { return dir.path + "/clock.log"; }

    std::vector<Update> updates() const
    {
        std::vector<Update> all;
        std::ifstream in(log());
        Update u;
        double music = 0;
        long long at = 0;
        std::string line;
        while (std::getline(in, line))
            if (std::sscanf(line.c_str(), "%lld %lf %d %d %lf %lf", &at, &u.time, &u.page, &u.part, &u.countdown,
                            &music) == 6) {
                u.at = at;
                all.push_back(u);
            }
        return all;
    }

    // Waits until the demo has drawn for a second (the warm-up is over); false after the deadline.
    bool waitForPicture()
    {
        const auto deadline = Clock::now() + std::chrono::duration<double>(testSeconds(pictureSeconds));
        while (Clock::now() < deadline && program->running()) {
            if (updates().size() > 60)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

// A buffer the device took, seen as the file grew: when, and the bytes before it, which is
// where it starts in what was played.
struct Taken {
    std::int64_t at;
    std::int64_t from;
};

// Watches the file grow for seconds, looking every half millisecond.
std::vector<Taken> watchTaken(const std::string& path, double seconds)
{
    std::vector<Taken> taken;
    std::int64_t size = -1;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        struct stat s {};
        const std::int64_t now = stat(path.c_str(), &s) == 0 ? std::int64_t(s.st_size) : 0;
        if (size >= 0 && now != size)
            taken.push_back({steadyNow(), size});
        size = now;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return taken;
}

// The demo's time at a steady moment, between the updates around it; NAN outside them.
double demoTimeAt(const std::vector<Update>& updates, std::int64_t at)
{
    const auto after = std::upper_bound(updates.begin(), updates.end(), at,
                                        [](std::int64_t t, const Update& u) { return t < u.at; });
    if (after == updates.begin() || after == updates.end())
        return NAN;
    const Update& before = *(after - 1);
    return before.time + (after->time - before.time) * double(at - before.at) / double(after->at - before.at);
}

// How far the played music is ahead of the demo's time over these buffers, the median: a
// moment's look is off by how late we saw the file grow, and the machine is busy.
double musicAheadOfPicture(const std::vector<Taken>& taken, const std::vector<Update>& updates, double musicAt0 = 0,
                           std::int64_t fileAt0 = 0)
{
    std::vector<double> ahead;
    for (const Taken& t : taken)
        if (const double demo = demoTimeAt(updates, t.at); !std::isnan(demo))
            ahead.push_back(musicAt0 + double(t.from - fileAt0) / bytesPerSecond - demo);
    if (ahead.size() < 10)
        return NAN;
    std::nth_element(ahead.begin(), ahead.begin() + std::ptrdiff_t(ahead.size() / 2), ahead.end());
    return ahead[ahead.size() / 2];
}

}  // namespace

// The first fault: after kill -STOP and -CONT the music went on where it stopped and
// the picture ran 9 s ahead of it for good.
TEST(PictureAndMusic, AStoppedAndContinuedProcessKeepsThemWithinAFrame)
{
    SyncRun run({});
    ASSERT_TRUE(run.screen.ready()) << run.screen.failure;
    ASSERT_TRUE(run.waitForPicture()) << "no picture within " << pictureSeconds << " s: " << run.program->err();
    const std::vector<Taken> before = watchTaken(run.heard(), watchSeconds);

    kill(run.program->pid(), SIGSTOP);
    std::this_thread::sleep_for(stall);
    kill(run.program->pid(), SIGCONT);
    const std::int64_t continued = steadyNow();
    std::vector<Taken> after = watchTaken(run.heard(), watchSeconds + 0.5);
    std::erase_if(after, [&](const Taken& t) { return t.at < continued + 500000000; });  // settled

    const std::vector<Update> updates = run.updates();
    const double aheadBefore = musicAheadOfPicture(before, updates);
    const double aheadAfter = musicAheadOfPicture(after, updates);
    ASSERT_FALSE(std::isnan(aheadBefore) || std::isnan(aheadAfter)) << "too few buffers seen taken";
    EXPECT_NEAR(aheadAfter, aheadBefore, frame) << "the music was " << aheadBefore << " s ahead before";
}

// A frozen compositor stops the program in its present while the music plays on: afterwards
// every page switch that fell in the stall has happened and the next is due where a straight
// run has it, 9.4 s and then every 14 s into the demo (each switch a frame late at most), not
// 14 s after the one switch a single update makes.
TEST(PictureAndMusic, AStalledServerLeavesEverySwitchWhereTheMusicHasIt)
{
    SyncRun run({});
    ASSERT_TRUE(run.screen.ready()) << run.screen.failure;
    ASSERT_TRUE(run.waitForPicture()) << "no picture within " << pictureSeconds << " s: " << run.program->err();
    const std::vector<Taken> before = watchTaken(run.heard(), watchSeconds);
    const double stalledAt = run.updates().back().time;
    ASSERT_LT(stalledAt, 9.4 - 1) << "the first switch must fall in the stall";

    kill(run.screen.pid(), SIGSTOP);
    std::this_thread::sleep_for(stall);
    kill(run.screen.pid(), SIGCONT);
    const std::int64_t continued = steadyNow();
    std::vector<Taken> after = watchTaken(run.heard(), watchSeconds + 0.5);
    std::erase_if(after, [&](const Taken& t) { return t.at < continued + 500000000; });

    const std::vector<Update> updates = run.updates();
    const Update& last = updates.back();
    ASSERT_GT(last.time, stalledAt + double(stall.count()) - 1) << "the music, and with it the demo, went on";
    ASSERT_GE(last.page, 1);
    EXPECT_EQ(last.part, last.page % 3);
    EXPECT_NEAR(last.time + last.countdown, 9.4 + 14 * last.page, (last.page + 1) * frame)
        << "when the next switch is due, on page " << last.page;
    const double aheadBefore = musicAheadOfPicture(before, updates);
    const double aheadAfter = musicAheadOfPicture(after, updates);
    ASSERT_FALSE(std::isnan(aheadBefore) || std::isnan(aheadAfter)) << "too few buffers seen taken";
    EXPECT_NEAR(aheadAfter, aheadBefore, frame);
}

// --start 83.5: the music from 83.5 s, the picture where a straight run's is then, the
// warm-up's 70 frames behind it.
TEST(PictureAndMusic, StartedAtAMomentThePictureIsAtTheMusicsMoment)
{
    SyncRun run({"--start", "83.5"});
    ASSERT_TRUE(run.screen.ready()) << run.screen.failure;
    ASSERT_TRUE(run.waitForPicture()) << "no picture within " << pictureSeconds << " s: " << run.program->err();
    const std::vector<Taken> taken = watchTaken(run.heard(), watchSeconds);
    // The device plays silence from its start until the buffer the music begins with.
    std::ifstream in(run.heard(), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto sound = std::find_if(bytes.begin(), bytes.end(), [](char b) { return b != 0; });
    ASSERT_NE(sound, bytes.end()) << "no music played";
    const std::int64_t musicStart = (sound - bytes.begin()) / 8192 * 8192;  // 2048 frames a buffer

    const double ahead = musicAheadOfPicture(taken, run.updates(), 83.5, musicStart);
    ASSERT_FALSE(std::isnan(ahead)) << "too few buffers seen taken";
    EXPECT_NEAR(ahead, warmUpSeconds, frame);
}
