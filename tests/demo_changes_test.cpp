// The demo's own account of what it changed, held to the frames it makes with the build's data
// files: every pixel that differs from the frame before lies in an area the compose reported,
// and every frame is the one drawn from scratch (the background, the page up to its budget,
// the effect window over them), although the band is drawn a few characters at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/pages.h"
#include "core/winmain.h"
#include "tests/support/recording_platform.h"

namespace {

[[noreturn]] void fail(long frame, const std::string& what)
{
    std::fprintf(stderr, "frame %ld: %s\n", frame, what.c_str());
    std::exit(1);
}

bool inside(std::span<const PictureArea> areas, int x, int y)
{
    for (const PictureArea& a : areas)
        if (x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height)
            return true;
    return false;
}

// Runs the demo on a clock of `steps` ticks (600 a second) a frame and checks each frame the
// compose leaves. Ends the process: 0 when every frame holds, else 1 after a line on stderr.
[[noreturn]] void checkFrames(const std::vector<std::int64_t>& steps)
{
    std::filesystem::current_path(BRINKHOEF_BINARY_DIR);  // its data/
    RecordingPlatform clock;
    clock.frequency = 600;
    installPlatform(clock);
    demo.init(frameWidth, frameHeight);
    if (!demo.background)
        fail(0, "no background picture in " BRINKHOEF_BINARY_DIR "/data");
    demo.startClock();

    const PictureArea band{0, 80, 640, 320};
    std::vector<Pixel> out(std::size_t(frameWidth) * frameHeight, 0), before, expected = out;
    std::vector<Pixel> bandAfresh(std::size_t(640) * 320, 0);
    int lastPage = -1, lastTyped = -1;
    bool bandDueWhole = true;  // the first compose writes all it owns
    for (std::size_t n = 0; n < steps.size(); ++n) {
        const long frame = long(n);
        before = out;
        const std::span<const PictureArea> changed = demo.compose(out.data());

        // What the frame must hold: the band drawn from scratch, the effect window over it.
        std::copy(bandAfresh.begin(), bandAfresh.end(), expected.begin() + 640 * 80);
        for (int y = 0; y < 256; ++y)
            std::memcpy(&expected[std::size_t(112 + y) * 640 + 10], demo.effectWindow + y * 256, 256 * sizeof(Pixel));
        if (out != expected)
            for (std::size_t i = 0; i < out.size(); ++i)
                if (out[i] != expected[i])
                    fail(frame, "pixel (" + std::to_string(i % 640) + ", " + std::to_string(i / 640) +
                                    ") is not the one drawn from scratch");
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < frameWidth; ++x)
                if (out[std::size_t(y) * 640 + std::size_t(x)] != before[std::size_t(y) * 640 + std::size_t(x)] &&
                    !inside(changed, x, y))
                    fail(frame, "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                    ") changed outside the areas reported");
        // The whole band only where it is new: the first frames, a new page, fewer characters.
        bool wholeBand = false;
        for (const PictureArea& a : changed)
            wholeBand = wholeBand || a.contains(band);
        if (wholeBand != bandDueWhole)
            fail(frame, wholeBand ? "the whole band reported for a few characters" : "the band not reported whole");

        const int page = pageIndex, budget = revealCounter >> 2;
        clock.counter += steps[n];
        demo.update();
        std::memcpy(bandAfresh.data(), demo.background, bandAfresh.size() * sizeof(Pixel));
        drawPage(bandAfresh.data(), page, budget);
        const int typed = std::clamp(budget, 0, pageCharacters(page));
        bandDueWhole = page != lastPage || typed < lastTyped;
        lastPage = page;
        lastTyped = typed;
    }
    std::exit(0);
}

}  // namespace

TEST(DemoChangesDeathTest, EveryChangedPixelIsReportedAndEveryFrameIsTheOneDrawnFromScratch)
{
    if (!BRINKHOEF_DATA_BUILT)
        GTEST_SKIP() << "this build has no data files to run the demo on";
    // Ticks of 1/600 s: the first 10 s at 60 frames a second (page 0 typed, the first
    // switch), then the rest of a whole cycle at 10 (the pages and parts meet again after 24
    // switches, at 331.4 s); a stall of 40 s; then typing, with the clock going back half a
    // second in the middle of a line.
    std::vector<std::int64_t> steps(600, 10);
    steps.insert(steps.end(), 3300, 60);
    steps.push_back(40 * 600);
    steps.insert(steps.end(), 30, 60);
    steps.push_back(-300);
    steps.insert(steps.end(), 30, 60);
    EXPECT_EXIT(checkFrames(steps), ::testing::ExitedWithCode(0), "");
}
