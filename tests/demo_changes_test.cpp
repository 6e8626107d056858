// The demo's own account of what it changed, held to the frames it makes with the build's data
// files: every pixel that differs from the frame before lies in an area the compose reported,
// and every frame is the one drawn from scratch (the background, the page up to its budget,
// the effect window over them), although the band is drawn a few characters at a time. Then
// the same through the frame loop and the display onto a screen that keeps what it shows,
// across the steps that update without drawing: catch-ups, a start at a moment, seeks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/frame_loop.h"
#include "core/pages.h"
#include "core/winmain.h"
#include "display/display.h"
#include "tests/support/recording_platform.h"
#include "tests/support/recording_window_system.h"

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
        demo.update(clock.counter);  // the counter itself, which may go back, as the demo's clock never does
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

namespace {

// The frame loop as the program runs it, on a screen of the frame's size that keeps what it
// shows, and a clock of 600 ticks a second at 60 frames a second.
struct Loop {
    RecordingWindowSystem screen;
    RecordingPlatform clock;
    Scaler scaler;
    PixelConverter convert = nullptr;
    std::vector<Pixel> expected = std::vector<Pixel>(std::size_t(frameWidth) * frameHeight);
    std::vector<std::uint8_t> scaled;
    long frame = 0;  // steps taken, for the messages

    // Starts the demo where a run is startAt nanoseconds after the music began, as the program
    // does with --start.
    explicit Loop(std::int64_t startAt)
    {
        std::filesystem::current_path(BRINKHOEF_BINARY_DIR);  // its data/
        clock.frequency = 600;
        installPlatform(clock);
        screen.keepsPicture = true;
        screen.events = {WindowEvent::focusGained};
        displayUseWindowSystem(screen);
        displaySetOptions({});
        int exitCode = 0;
        if (!bringUpDemo(exitCode, startAt))
            fail(0, "start-up failed");
        if (!demo.background)
            fail(0, "no background picture in " BRINKHOEF_BINARY_DIR "/data");
        startFrameLoopAt(startAt, 60);
        convert = chooseConverter(32, 0xFF0000, 0xFF00, 0xFF, 0);
        scaler.plan(ScaleMode::sharp, frameWidth, frameHeight, frameWidth, frameHeight);
        scaled.resize(std::size_t(screen.pitch) * frameHeight);
    }

    // One pass of the loop, ticks after the last, and what it must show: the frame black in
    // the warm-up, else the band as the demo holds it drawn here from scratch with the effect
    // window over it; and the screen, where it was shown, that whole frame scaled.
    void step(std::int64_t ticks = 10)
    {
        std::fill(expected.begin(), expected.end(), Pixel(0));
        if (!warmingUp()) {
            Pixel* band = expected.data() + 640 * 80;
            if (demo.bandBuilt) {
                if (demo.bandPicture)
                    std::memcpy(band, demo.bandPicture, std::size_t(640) * 320 * sizeof(Pixel));
                drawPage(band, demo.bandPage, demo.bandTyped);
            }
            for (int y = 0; y < 256; ++y)
                std::memcpy(&expected[std::size_t(112 + y) * 640 + 10], demo.effectWindow + y * 256,
                            256 * sizeof(Pixel));
        }
        const int presents = screen.presents;
        clock.counter += ticks;
        stepFrameLoop();
        ++frame;
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (outputFrame[i] != expected[i])
                fail(frame, "pixel (" + std::to_string(i % 640) + ", " + std::to_string(i / 640) +
                                ") of the frame is not the one drawn from scratch");
        if (screen.presents == presents)
            return;
        scaler.scale(outputFrame, convert, 4, scaled.data(), screen.pitch);
        for (int y = 0; y < frameHeight; ++y) {
            const std::size_t row = std::size_t(y) * std::size_t(screen.pitch);
            if (std::memcmp(&screen.picture[row], &scaled[row], std::size_t(screen.rowBytes)) != 0)
                fail(frame, "screen row " + std::to_string(y) + " is not the frame's: a change went unreported");
        }
    }
    void steps(int count)
    {
        for (int i = 0; i < count; ++i)
            step();
    }
};

constexpr std::int64_t second = 1000000000;

[[noreturn]] void runTheLoopThroughEveryGap()
{
    // Started 4.5 s after the music, 3.33 s into the first part (the mesh of 26.sv, page 0
    // typing), as --start does: caught up from the start.
    Loop loop(4 * second + second / 2);
    loop.steps(60);
    // A paused window: the loop goes on unshown.
    loop.screen.events = {WindowEvent::focusLost};
    loop.steps(20);
    loop.screen.events = {WindowEvent::focusGained};
    loop.steps(20);
    // Stalls, each caught up on the next pass without drawing: into the warp part, from it into
    // the mesh of feto2.sv, further on the same page; eight pages on to the same page, where
    // less of it is typed than the band holds, then where more is; and a whole round of parts
    // on, the window still holding that mesh's picture from before.
    for (const int seconds : {8, 14, 2, 111, 113, 42}) {
        loop.step(std::int64_t(seconds) * 600);
        loop.steps(40);
    }
    // Seeks during play: back past the warm-up to page 0; forward on the same page, more of it
    // typed; back into the warm-up from the first part, whose scene the window still holds;
    // forward into a warp part, drawn from the last mesh picture before it; into a mesh part.
    for (const std::int64_t at : {5 * second / 2, 5 * second, second / 2, 15 * second, 40 * second}) {
        seekDemo(at, 60);
        loop.steps(110);
    }
    std::exit(0);
}

}  // namespace

TEST(DemoChangesDeathTest, ThroughTheLoopTheScreenIsEveryFrameWholeAfterCatchUpsStartsAndSeeks)
{
    if (!BRINKHOEF_DATA_BUILT)
        GTEST_SKIP() << "this build has no data files to run the demo on";
    EXPECT_EXIT(runTheLoopThroughEveryGap(), ::testing::ExitedWithCode(0), "");
}
