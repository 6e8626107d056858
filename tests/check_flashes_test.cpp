// The flash check on made-up frames: how transitions are told apart from drift and flicker,
// which areas are large enough, how often is too often, what a red flash is, and where and
// when the worst second is said to be.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"
#include "tests/support/temp_dir.h"
#include "tools/flash_check.h"

using flash::FlashCheck;

namespace {

using Rgb = std::array<std::uint8_t, 3>;
using Frame = std::vector<std::uint8_t>;
struct Block {
    int x, y, w, h;
};

constexpr Rgb black{0, 0, 0}, white{255, 255, 255}, red{255, 0, 0};
constexpr Rgb grey(std::uint8_t v)
{
    return {v, v, v};
}

void fill(Frame& f, const Block& b, Rgb c)
{
    for (int y = b.y; y < b.y + b.h; ++y)
        for (int x = b.x; x < b.x + b.w; ++x)
            std::copy(c.begin(), c.end(), f.begin() + (std::size_t(y) * flash::frameWidth + x) * 3);
}

// Whether a flicker of the given changes a second (two a flash) is in its second state at
// frame k; the first change comes a period in.
bool secondState(int k, int changes)
{
    return k * changes / 60 % 2 == 1;
}

using Draw = std::function<void(int k, Frame&)>;

// Blocks of colour a on black, turning b and back, changes times a second.
Draw flicker(std::vector<Block> blocks, int changes, Rgb a, Rgb b)
{
    return [=](int k, Frame& f) {
        std::fill(f.begin(), f.end(), 0);
        for (const Block& block : blocks)
            fill(f, block, secondState(k, changes) ? b : a);
    };
}

// The whole frame a checkerboard of squares of the given side, inverting changes times a second.
Draw checkerboard(int side, int changes)
{
    Frame both[2] = {Frame(flash::frameBytes), Frame(flash::frameBytes)};
    for (int y = 0; y < flash::frameHeight; ++y)
        for (int x = 0; x < flash::frameWidth; ++x)
            for (int state = 0; state < 2; ++state) {
                const Rgb c = (x / side + y / side + state) % 2 ? white : black;
                std::copy(c.begin(), c.end(), both[state].begin() + (std::size_t(y) * flash::frameWidth + x) * 3);
            }
    return [=](int k, Frame& f) { f = both[secondState(k, changes)]; };
}

FlashCheck run(int frames, const Draw& draw, int fps = 60)
{
    FlashCheck check(fps);
    Frame f(flash::frameBytes);
    for (int k = 0; k < frames; ++k) {
        draw(k, f);
        check.addFrame(f.data());
    }
    return check;
}

const Block field{100, 100, 240, 180};  // holds whole fields (212x160)

TEST(CheckFlashes, CountsTheTransitionsOverAQuarterOfAFieldInTheWorstSecond)
{
    struct Case {
        const char* what;
        Draw draw;
        int general, red;  // transitions in the worst second, two a flash
    };
    const Case cases[] = {
        {"a large area flashing 4 times a second", flicker({field}, 8, black, white), 8, 0},
        {"3.5 times a second, over the limit", flicker({field}, 7, black, white), 7, 0},
        {"3 times a second, the most allowed", flicker({field}, 6, black, white), 6, 0},
        {"twice a second", flicker({field}, 4, black, white), 4, 0},
        {"an area of 500 cells, under a quarter of a field", flicker({{100, 100, 100, 80}}, 8, black, white), 0, 0},
        {"areas of 270 and 260 cells, a quarter together of the one field that holds both",
         flicker({{100, 100, 40, 108}, {272, 120, 40, 104}}, 8, black, white), 8, 0},
        {"the same two too far apart to share a field",
         flicker({{0, 0, 80, 60}, {400, 320, 80, 60}}, 8, black, white), 0, 0},
        {"a flicker of 0.03 in luminance", flicker({field}, 8, grey(100), grey(110)), 0, 0},
        {"a bright flicker whose darker state is 0.85", flicker({field}, 8, grey(237), white), 0, 0},
        {"one whose darker state is 0.58", flicker({field}, 8, grey(200), white), 8, 0},
        {"a saturated red and a grey as bright", flicker({field}, 8, red, grey(127)), 0, 8},
        {"a saturated red and black", flicker({field}, 8, red, black), 8, 8},
        {"a pale red (R/(R+G+B) 0.70) and a grey as bright", flicker({field}, 8, Rgb{255, 128, 128}, grey(166)), 0, 0},
        {"a checkerboard of 2-pixel squares inverting 4 times a second", checkerboard(2, 8), 0, 0},
        {"one of 8-pixel squares", checkerboard(8, 8), 8, 0},
        {"a slow fade from black to white",
         [](int k, Frame& f) { std::fill(f.begin(), f.end(), std::uint8_t(k * 255 / 79)); }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FlashCheck check = run(80, c.draw);
        EXPECT_EQ(check.worst[flash::general].transitions, c.general);
        EXPECT_EQ(check.worst[flash::red].transitions, c.red);
        EXPECT_EQ(check.overLimit[flash::general].empty(), c.general <= 6);
        EXPECT_EQ(check.overLimit[flash::red].empty(), c.red <= 6);
    }
}

// One area's values frame by frame, and the frames at which a transition counts.
TEST(CheckFlashes, TellsTransitionsFromDriftAndFlicker)
{
    struct Case {
        const char* what;
        std::vector<float> values;
        std::vector<int> counted;
    };
    const Case cases[] = {
        {"a fade counts once it adds up to 0.1", {0.2f, 0.25f, 0.28f, 0.31f, 0.5f, 0.9f}, {3}},
        {"back and forth by less than 0.1", {0.2f, 0.29f, 0.2f, 0.29f, 0.2f}, {}},
        {"the first run may start from the highest value so far", {0.5f, 0.59f, 0.45f}, {2}},
        {"dips of less than 0.1 do not end a run", {0.1f, 0.6f, 0.52f, 0.6f, 0.55f, 0.3f}, {1, 5}},
        {"a fall among bright states counts once it sinks below 0.8",
         {1.0f, 0.85f, 1.0f, 0.85f, 0.79f, 0.75f, 1.0f}, {4, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        flash::Swing s;
        s.start(c.values[0], false);
        std::vector<int> counted;
        for (int i = 1; i < int(c.values.size()); ++i)
            if (s.step(c.values[i], false, flash::general))
                counted.push_back(i);
        EXPECT_EQ(counted, c.counted);
    }
}

TEST(CheckFlashes, SaysWhenAndWhereTheWorstSecondAndTheSecondsOverTheLimitAre)
{
    // Still for a second, then 4 flashes a second for two seconds in the lower right, then still.
    const Block area{380, 280, 240, 180};
    const auto on = [](int k) { return k >= 60 && k < 180 && secondState(k - 60, 8); };
    const FlashCheck check = run(300, [&](int k, Frame& f) {
        std::fill(f.begin(), f.end(), 0);
        fill(f, area, on(k) ? white : black);
    });

    // The same worked out from the area's own changes: the seconds (60 frames up to t) by
    // how many changes they hold.
    std::vector<int> changes;
    for (int k = 1; k < 300; ++k)
        if (on(k) != on(k - 1))
            changes.push_back(k);
    const auto inSecond = [&](int t) {
        return int(std::count_if(changes.begin(), changes.end(), [t](int k) { return k > t - 60 && k <= t; }));
    };
    int most = 0, worstEnd = -1;
    std::vector<flash::Stretch> over;
    for (int t = 0; t < 300; ++t) {
        const int n = inSecond(t);
        if (n > most)
            most = n, worstEnd = t;
        if (n > flash::limitTransitions) {
            if (!over.empty() && over.back().lastEnd == t - 1)
                over.back().lastEnd = t, over.back().transitions = std::max(over.back().transitions, n);
            else
                over.push_back({t, t, n});
        }
    }
    ASSERT_EQ(most, 8);

    const flash::Worst& w = check.worst[flash::general];
    EXPECT_EQ(w.transitions, most);
    EXPECT_EQ(w.lastFrame, worstEnd);
    const int overlapW = std::min(w.fieldX + 212, area.x + area.w) - std::max(w.fieldX, area.x);
    const int overlapH = std::min(w.fieldY + 160, area.y + area.h) - std::max(w.fieldY, area.y);
    EXPECT_GE(overlapW / 4 * (overlapH / 4), flash::thresholdCells) << "field at " << w.fieldX << "," << w.fieldY;
    ASSERT_EQ(check.overLimit[flash::general].size(), over.size());
    for (std::size_t i = 0; i < over.size(); ++i) {
        EXPECT_EQ(check.overLimit[flash::general][i].firstEnd, over[i].firstEnd);
        EXPECT_EQ(check.overLimit[flash::general][i].lastEnd, over[i].lastEnd);
        EXPECT_EQ(check.overLimit[flash::general][i].transitions, over[i].transitions);
    }
}

TEST(CheckFlashes, ProgramReportsTheLimitAndRefusesACutShortStream)
{
    const std::string program = std::string(BRINKHOEF_TOOLS_DIR) + "/check_flashes";
    TempDir dir;
    Frame f(flash::frameBytes);
    // Frames all black or all white, turning every flipEvery frames; extra: a part frame more.
    const auto write = [&](const std::string& name, int frames, double extra, int flipEvery) {
        std::ofstream out(dir.path + "/" + name, std::ios::binary);
        for (int k = 0; k < frames; ++k) {
            std::fill(f.begin(), f.end(), k / flipEvery % 2 ? 255 : 0);
            out.write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
        }
        out.write(reinterpret_cast<const char*>(f.data()), std::streamsize(double(f.size()) * extra));
        return dir.path + "/" + name;
    };

    // At 10 frames a second, turning every frame is 5 flashes a second; every third, under 2.
    ProcessResult r = runProcess({program, "--fps", "10", write("fast.rgb", 20, 0, 1)});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.out.find("general flashes: worst second 0.10 s to 1.10 s (frames 1-10): 5 flashes (10 transitions) "
                         "over a quarter of the field x 0-211, y 0-159\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("general flashes over the limit: the seconds from 0.00 s to 2.00 s (frames 0-19), up to 5 "
                         "flashes (10 transitions)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("red flashes: none"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nover the limit of 3 flashes a second\n"), std::string::npos) << r.out;

    r = runProcess({program, "--fps", "10", write("slow.rgb", 20, 0, 3)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\nwithin the limit of 3 flashes a second\n"), std::string::npos) << r.out;

    r = runProcess({program, write("cut.rgb", 1, 0.5, 1)});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("ends inside frame 1 (460800 of 921600 bytes)"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");

    r = runProcess({program, write("empty.rgb", 0, 0, 1)});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("holds no frame"), std::string::npos) << r.err;
}

}  // namespace
