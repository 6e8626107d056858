// The display device over a window system that writes down what it is asked and answers as a
// test sets it up: the open steps and their fallbacks, presentation while active and paused,
// the lock failure, and (in child processes, since close ends the process) the close order.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "display/converters_reference.h"
#include "display/display.h"
#include "display/scaler.h"
#include "display/sdl/sdl_window_system.h"
#include "display/window_system.h"
#include "tests/support/recording_window_system.h"
#include "tests/support/subprocess.h"

namespace {

// The frame size every open here asks for, which is why an unscaled present reports a changed area
// of 0,0 640x480 and why scaledPicture plans from 640x480.
constexpr int width = 640;
constexpr int height = 480;

// Points the display at the recording window system before each test and puts the SDL one back
// after it; cases that need different answers assign a fresh RecordingWindowSystem{} before
// opening, which also empties its record of calls.
class Display : public ::testing::Test {
protected:
    RecordingWindowSystem fake;
    // One 640x480 frame of distinct pixels, filled in SetUp and reused by every present.
    std::vector<Pixel> frame = std::vector<Pixel>(std::size_t(width) * height);

    void SetUp() override
    {
        // The fake goes in before the options are reset, so every displayOpen in the test talks to
        // it and none to SDL.
        displayUseWindowSystem(fake);
        displaySetOptions({});
        // Each pixel is its index times 2654435761 (0x9E3779B1), so neighbouring pixels differ in
        // every byte: pixel 1 is 0x9E3779B1, pixel 2 is 0x3C6EF362, and a row or byte out of place
        // changes the result.
        for (std::size_t i = 0; i < frame.size(); ++i)
            frame[i] = Pixel(i * 2654435761u);
    }
    void TearDown() override
    {
        // Options go back to their defaults and the SDL window system back in, so no later test
        // opens against this fixture's fake.
        displaySetOptions({});
        displayUseWindowSystem(sdlWindowSystem());
    }

    // The picture as it must be after a frame converted by this converter, the bytes past
    // each row untouched.
    std::vector<std::uint8_t> expectedPicture(PixelConverter plain) const
    {
        // Same size as the fake's picture and 0xEE everywhere, since bytes the display must not
        // touch keep that value in the fake (the failed-lock test relies on it too).
        std::vector<std::uint8_t> picture(fake.picture.size(), 0xEE);
        // Row y goes to y times the fake's pitch, and only width pixels are written, leaving the
        // gap up to the next row at 0xEE.
        for (int y = 0; y < height; ++y)
            plain(frame.data() + y * width, picture.data() + std::size_t(y) * fake.pitch, width);
        return picture;
    }
};

// The log of an open that succeeds on the fake's default answers: placement, fullscreen window,
// the refresh-waiting presenter, the screen format query, a 32-bit rgb picture, then show window,
// hide cursor, screen saver off.
const char* const openedFully =
    "startVideo, place 0 sharp, window brinkhoef 640x480 fullscreen, presenter waiting, screenFormat, "
    "picture 32,ff0000,ff00,ff, showWindow, hideCursor, screenSaver off";

// Each case resets the fake, lets setUp change its answers or the options, and compares both the
// result and the exact log, so a failing step must be the last call recorded.
TEST_F(Display, OpensStepByStepAndStopsAtTheFirstFailure)
{
    struct Case {
        const char* what;
        // A lambda with no captures converts to this function pointer, which lets the cases sit in
        // one const array.
        void (*setUp)(RecordingWindowSystem&, DisplayOptions&);
        bool opens;
        const char* calls;
    };
    const Case cases[] = {
        {"everything works", [](RecordingWindowSystem&, DisplayOptions&) {}, true, openedFully},
        {"no screen", [](RecordingWindowSystem& f, DisplayOptions&) { f.videoWorks = false; }, false, "startVideo"},
        {"no window", [](RecordingWindowSystem& f, DisplayOptions&) { f.windowWorks = false; }, false,
         "startVideo, place 0 sharp, window brinkhoef 640x480 fullscreen"},
        {"windowed", [](RecordingWindowSystem&, DisplayOptions& o) { o.windowed = true; }, true,
         "startVideo, place 0 sharp, window brinkhoef 640x480 windowed, presenter waiting, screenFormat, "
         "picture 32,ff0000,ff00,ff, "
         "showWindow, hideCursor, screenSaver off"},
        {"no chain that waits for the refresh",
         [](RecordingWindowSystem& f, DisplayOptions&) { f.waitingPresenterWorks = false; }, true,
         "startVideo, place 0 sharp, window brinkhoef 640x480 fullscreen, presenter waiting, presenter, screenFormat, "
         "picture 32,ff0000,ff00,ff, showWindow, hideCursor, screenSaver off"},
        {"no chain at all",
         [](RecordingWindowSystem& f, DisplayOptions&) { f.waitingPresenterWorks = f.plainPresenterWorks = false; },
         false,
         "startVideo, place 0 sharp, window brinkhoef 640x480 fullscreen, presenter waiting, presenter"},
        {"a 16-bit screen we can write is taken as it is",
         [](RecordingWindowSystem& f, DisplayOptions&) { f.screen = displayFormatNamed("bgr555"); }, true,
         "startVideo, place 0 sharp, window brinkhoef 640x480 fullscreen, presenter waiting, screenFormat, "
         "picture 16,1f,3e0,7c00, "
         "showWindow, hideCursor, screenSaver off"},
        {"a screen we cannot write: 32, 24, 16 bits in turn",
         [](RecordingWindowSystem& f, DisplayOptions&) {
             // An 8-bit screen matches no converter, so open tries 32, 24 and 16 bits in that
             // order until the fake accepts one; here it is the third, rgb565.
             f.screen = {8, 0xE0, 0x1C, 0x3};
             f.picturesThatWork = {"rgb565"};
         },
         true,
         "startVideo, place 0 sharp, window brinkhoef 640x480 fullscreen, presenter waiting, screenFormat, "
         "picture 32,ff0000,ff00,ff, "
         "picture 24,ff0000,ff00,ff, picture 16,f800,7e0,1f, showWindow, hideCursor, screenSaver off"},
        {"the screen's own format fails: the depths follow",
         [](RecordingWindowSystem& f, DisplayOptions&) {
             // The screen's own bgr24 is tried first and refused; the depth list then starts again
             // at 32 bits and stops at rgb24, even though 24 bits was already tried.
             f.screen = displayFormatNamed("bgr24");
             f.picturesThatWork = {"rgb24"};
         },
         true,
         "startVideo, place 0 sharp, window brinkhoef 640x480 fullscreen, presenter waiting, screenFormat, "
         "picture 24,ff,ff00,ff0000, "
         "picture 32,ff0000,ff00,ff, picture 24,ff0000,ff00,ff, showWindow, hideCursor, screenSaver off"},
        {"a screen that cannot be told", [](RecordingWindowSystem& f, DisplayOptions&) { f.screenKnown = false; }, true,
         openedFully},
        {"no depth works",
         [](RecordingWindowSystem& f, DisplayOptions&) {
             // With no picture format accepted, all three depths are tried and open fails after
             // the 16-bit one, before showWindow.
             f.screen = {8, 0xE0, 0x1C, 0x3};
             f.picturesThatWork = {};
         },
         false,
         "startVideo, place 0 sharp, window brinkhoef 640x480 fullscreen, presenter waiting, screenFormat, "
         "picture 32,ff0000,ff00,ff, "
         "picture 24,ff0000,ff00,ff, picture 16,f800,7e0,1f"},
        {"a picture in a format we cannot write",
         [](RecordingWindowSystem& f, DisplayOptions&) { f.pictureComesBackAs8Bits = true; }, false,
         "startVideo, place 0 sharp, window brinkhoef 640x480 fullscreen, presenter waiting, screenFormat, "
         "picture 32,ff0000,ff00,ff"},
        {"a format asked for is the only one tried",
         [](RecordingWindowSystem& f, DisplayOptions& o) {
             // A format asked for replaces the search entirely: the screen format is not queried
             // and rgb32 is never tried, though the fake would take it.
             o.format = findPixelFormat("rgb555");
             f.picturesThatWork = {"rgb32"};
         },
         false,
         "startVideo, place 0 sharp, window brinkhoef 640x480 fullscreen, presenter waiting, picture 16,7c00,3e0,1f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fake per case clears the previous case's log and every answer it changed.
        fake = RecordingWindowSystem{};
        DisplayOptions options;
        c.setUp(fake, options);
        displaySetOptions(options);
        // The name given to open becomes the window's title in the "window brinkhoef" call.
        EXPECT_EQ(displayOpen("brinkhoef", width, height), c.opens);
        EXPECT_EQ(fake.takeCalls(), c.calls);
    }
}

// Each case opens on a screen format, optionally forcing another, presents one frame and compares
// the picture with the reference converter of the format that should have been used.
TEST_F(Display, ConvertsEachShownFrameWithTheConverterOfThePictureFormat)
{
    struct Case {
        const char* screen;
        const char* forced;
        PixelConverter plain;
    };
    // The forced format wins over the screen's: an rgb565 screen with bgr32 asked for is written
    // with the bgr32 reference, while bgr565 on its own is taken as it is.
    const Case cases[] = {
        {"rgb32", nullptr, reference::convertRgb32},  {"bgr565", nullptr, reference::convertBgr565},
        {"rgb24", nullptr, reference::convertRgb24},  {"rgb32", "bgr24", reference::convertBgr24},
        {"rgb32", "rgb555", reference::convertRgb555}, {"rgb565", "bgr32", reference::convertBgr32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + (c.forced ? c.forced : "-"));
        fake = RecordingWindowSystem{};
        fake.screen = displayFormatNamed(c.screen);
        // Positional options: not windowed, then the forced format, or null to let the screen
        // decide.
        displaySetOptions({false, c.forced ? findPixelFormat(c.forced) : nullptr});
        ASSERT_TRUE(displayOpen("brinkhoef", width, height));
        // Drops the open's calls so the next check sees only the present's.
        fake.takeCalls();
        // The display starts inactive, and this focus event makes the same present draw.
        fake.events = {WindowEvent::focusGained};
        EXPECT_TRUE(displayPresent(frame.data()));
        // An active present locks, converts, unlocks, reports the whole 640x480 as changed,
        // presents, then yields.
        EXPECT_EQ(fake.takeCalls(), "lock, unlock, changed 0,0 640x480, present, yield");
        // The whole-picture comparison includes the 0xEE gap after each row, so a kernel writing
        // past its row fails here too.
        EXPECT_TRUE(fake.picture == expectedPicture(c.plain)) << "rows differ, or bytes past a row were written";
    }
}

TEST_F(Display, ShowsFramesOnlyWhileTheWindowHasTheFocus)
{
    ASSERT_TRUE(displayOpen("brinkhoef", width, height));
    fake.takeCalls();

    // Inactive from the start: nothing drawn, a short wait for events, true.
    EXPECT_TRUE(displayPresent(frame.data()));
    // While inactive, present draws nothing and only waits for events, still returning true.
    EXPECT_EQ(fake.takeCalls(), "wait 50");

    // Events other than focus changes are ignored; focusGained anywhere in the batch makes this
    // present draw.
    fake.events = {WindowEvent::other, WindowEvent::focusGained, WindowEvent::otherKey};
    EXPECT_TRUE(displayPresent(frame.data()));
    EXPECT_EQ(fake.takeCalls(), "lock, unlock, changed 0,0 640x480, present, yield");
    // Focus lasts across presents that bring no events.
    EXPECT_TRUE(displayPresent(frame.data()));
    EXPECT_EQ(fake.takeCalls(), "lock, unlock, changed 0,0 640x480, present, yield");

    fake.events = {WindowEvent::focusLost};
    EXPECT_TRUE(displayPresent(frame.data()));
    EXPECT_EQ(fake.takeCalls(), "wait 50");
    EXPECT_TRUE(displayPresent(frame.data()));
    EXPECT_EQ(fake.takeCalls(), "wait 50");

    // Lost and regained within one batch of events: the last one counts.
    fake.events = {WindowEvent::focusGained, WindowEvent::focusLost, WindowEvent::focusGained};
    // Within one batch the last focus event decides, so gained after lost means this present
    // draws.
    EXPECT_TRUE(displayPresent(frame.data()));
    EXPECT_EQ(fake.takeCalls(), "lock, unlock, changed 0,0 640x480, present, yield");

    // A fresh open starts inactive again.
    ASSERT_TRUE(displayOpen("brinkhoef", width, height));
    fake.takeCalls();
    // Open resets the focus state, so a display reopened after being active is inactive again.
    EXPECT_TRUE(displayPresent(frame.data()));
    EXPECT_EQ(fake.takeCalls(), "wait 50");
}

TEST_F(Display, AnUncoveredWindowGetsTheLastFrameBackWhilePaused)
{
    ASSERT_TRUE(displayOpen("brinkhoef", width, height));
    fake.events = {WindowEvent::focusGained};
    EXPECT_TRUE(displayPresent(frame.data()));
    // Focus lost and an exposure in one batch: the last picture is shown again without lock or
    // conversion, then the usual wait.
    fake.events = {WindowEvent::focusLost, WindowEvent::exposed};
    fake.takeCalls();
    EXPECT_TRUE(displayPresent(frame.data()));
    EXPECT_EQ(fake.takeCalls(), "repaint, wait 50") << "shown again once, not converted anew";
    // The exposure is used up: the next paused present only waits.
    EXPECT_TRUE(displayPresent(frame.data()));
    EXPECT_EQ(fake.takeCalls(), "wait 50");

    // With the focus, the next frame covers it anyway.
    fake.events = {WindowEvent::exposed, WindowEvent::focusGained};
    // Exposure and focus together need no separate repaint, since the full conversion overwrites
    // the whole picture.
    EXPECT_TRUE(displayPresent(frame.data()));
    EXPECT_EQ(fake.takeCalls(), "lock, unlock, changed 0,0 640x480, present, yield");
}

// The picture the scaler makes of a frame on a screen of this size, in the recording's layout
// (rows 13 bytes further apart than their bytes, those bytes 0xEE).
std::vector<std::uint8_t> scaledPicture(const std::vector<Pixel>& frame, ScaleMode mode, const char* format,
                                        int screenWidth, int screenHeight)
{
    // The format name must be a known one; the pointer is used without a check.
    const PixelFormat& f = *findPixelFormat(format);
    // Example: rgb32 at 1920 wide gives 7680 row bytes and a pitch of 7693, so no row after the
    // first starts on a multiple of 4.
    const int rowBytes = screenWidth * f.bits / 8, pitch = rowBytes + 13;
    std::vector<std::uint8_t> picture(std::size_t(pitch) * std::size_t(screenHeight), 0xEE);
    Scaler scaler;
    // Plans from the 640x480 frame with the first scaler kernel and converts with the format's
    // plain kernel, so the expected picture does not depend on which vector kernel the display
    // picked.
    scaler.plan(mode, width, height, screenWidth, screenHeight, &scalerKernels().front());
    scaler.scale(frame.data(), f.kernels.front().convert, f.bits / 8, picture.data(), pitch);
    return picture;
}

TEST_F(Display, ScalesEachFrameIntoThePictureTheWindowSystemLendsInTheModeAskedFor)
{
    struct Case {
        ScaleMode mode;
        int screen;
        const char* format;
        const char* place;
        const char* changed;
    };
    // The screen number and mode name appear in the place call of open; each case uses a 1920x1080
    // screen.
    const Case cases[] = {
        {ScaleMode::sharp, 0, "rgb32", "place 0 sharp", "changed 0,0 1920x1080"},
        {ScaleMode::integer, 2, "rgb565", "place 2 integer", "changed 0,0 1920x1080"},
        {ScaleMode::nearest, 1, "bgr24", "place 1 nearest", "changed 0,0 1920x1080"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        fake = RecordingWindowSystem{};
        fake.screen = displayFormatNamed(c.format);
        fake.screenWidth = 1920;
        fake.screenHeight = 1080;
        DisplayOptions options;
        options.scale = c.mode;
        options.screen = c.screen;
        displaySetOptions(options);
        ASSERT_TRUE(displayOpen("brinkhoef", width, height));
        // Only checks that the place call appears somewhere in the open's log.
        EXPECT_NE(fake.takeCalls().find(c.place), std::string::npos);
        fake.events = {WindowEvent::focusGained};
        EXPECT_TRUE(displayPresent(frame.data()));
        // The changed area is the whole screen, borders included, not just the scaled frame.
        EXPECT_EQ(fake.takeCalls(), std::string("lock, unlock, ") + c.changed + ", present, yield");
        EXPECT_TRUE(fake.picture == scaledPicture(frame, c.mode, c.format, 1920, 1080))
            << "not the scaler's picture, black around it";
    }
}

TEST_F(Display, APictureThatKeepsItsContentsGetsOnlyWhatChangedAndAllOfItWhereTheWindowWasUncovered)
{
    fake.screenWidth = 1920;
    fake.screenHeight = 1080;
    // The fake keeps its picture between presents, so the display may write only the parts that
    // changed.
    fake.keepsPicture = true;
    ASSERT_TRUE(displayOpen("brinkhoef", width, height));
    fake.events = {WindowEvent::focusGained};
    EXPECT_TRUE(displayPresent(frame.data()));
    fake.takeCalls();

    // One frame pixel, (320, 240): at 2.25 it fills picture columns 720-721 and rows 540-541
    // and has a share of the mixed column and row after them; the frame pixel before it (picture
    // columns 718-719) is written again with it. The picture starts at column 240.
    std::vector<Pixel> next = frame;
    // Flips the three low bytes of frame pixel (320, 240) and leaves the fourth as it was.
    next[240 * width + 320] ^= 0xFFFFFF;
    const PictureArea onePixel{320, 240, 1, 1};
    EXPECT_TRUE(displayPresent(next.data(), {&onePixel, 1}));
    // Columns 718-722 plus the 240 offset are 958-962, width 5; rows 540-542 are height 3; 1080 is
    // 480 times 2.25, so there is no vertical offset.
    EXPECT_EQ(fake.takeCalls(), "lock, unlock, changed 958,540 5x3, present, yield");
    EXPECT_TRUE(fake.picture == scaledPicture(next, ScaleMode::sharp, "rgb32", 1920, 1080));

    // An empty change list still locks and presents, with a 0x0 changed area.
    EXPECT_TRUE(displayPresent(next.data(), {}));
    EXPECT_EQ(fake.takeCalls(), "lock, unlock, changed 0,0 0x0, present, yield") << "nothing changed";

    fake.events = {WindowEvent::exposed};
    EXPECT_TRUE(displayPresent(next.data(), {}));
    // An exposure forces the whole screen to be redrawn despite the empty change list.
    EXPECT_EQ(fake.takeCalls(), "lock, unlock, changed 0,0 1920x1080, present, yield");
}

TEST_F(Display, AfterFramesThatSayWhatChangedThePictureIsTheWholeFrameScaledWhateverCameBetween)
{
    // Frames that change in random blocks and say so, with a pause (its frames unshown), a
    // lock that fails (its frame unshown) and an uncovered window among them: the picture
    // kept by the window system is, after each, the whole of that frame scaled.
    std::mt19937 random(5);
    // Three modes at two sizes; 1001x677 gives different factors for the two axes (about 1.56 and
    // 1.41).
    for (const ScaleMode mode : {ScaleMode::sharp, ScaleMode::integer, ScaleMode::nearest})
        for (const auto& [screenWidth, screenHeight] : {std::pair{1920, 1080}, std::pair{1001, 677}}) {
            SCOPED_TRACE(std::string(scaleModeName(mode)) + " at " + std::to_string(screenWidth) + "x" +
                         std::to_string(screenHeight));
            fake = RecordingWindowSystem{};
            fake.screenWidth = screenWidth;
            fake.screenHeight = screenHeight;
            fake.keepsPicture = true;
            DisplayOptions options;
            options.scale = mode;
            displaySetOptions(options);
            ASSERT_TRUE(displayOpen("brinkhoef", width, height));
            fake.events = {WindowEvent::focusGained};
            ASSERT_TRUE(displayPresent(frame.data()));
            for (int step = 0; step < 24; ++step) {
                SCOPED_TRACE("frame " + std::to_string(step));
                // One to three changed areas per frame.
                std::vector<PictureArea> changed(1 + random() % 3);
                for (PictureArea& a : changed) {
                    // Areas can run past the right or bottom edge (x 600 with width 100 covers
                    // only 600-639 inside), so the display must clip; the test clips only to know
                    // which pixels to change.
                    a = {int(random() % width), int(random() % height), 1 + int(random() % 300),
                         1 + int(random() % 40)};
                    const PictureArea inside = clipArea(a, {0, 0, width, height});
                    for (int y = inside.y; y < inside.y + inside.height; ++y)
                        for (int x = inside.x; x < inside.x + inside.width; ++x)
                            frame[std::size_t(y) * width + std::size_t(x)] = Pixel(random());
                }
                // Paused for frames 3-4 and 11-12, the lock failing at 17, the window uncovered at 10.
                const bool paused = step % 8 == 3 || step % 8 == 4, lockFails = step == 17;
                // Focus is lost at steps 3, 11 and 19 and regained at 5, 13 and 21, so each pause
                // covers two presents.
                if (step % 8 == 3)
                    fake.events = {WindowEvent::focusLost};
                if (step % 8 == 5)
                    fake.events = {WindowEvent::focusGained};
                if (step == 10)
                    fake.events = {WindowEvent::exposed};
                // The frame at 17 goes unshown, yet the next frame's list does not repeat its
                // areas, so the display must keep unshown changes and bring them in later; paused
                // frames test the same.
                fake.lockWorks = !lockFails;
                // Only a failed lock makes present return false; paused presents return true.
                EXPECT_EQ(displayPresent(frame.data(), changed), !lockFails);
                const bool shown = !paused && !lockFails;
                // Unshown frames are not checked, since the picture there still holds an earlier
                // frame.
                if (shown) {
                    ASSERT_TRUE(fake.picture == scaledPicture(frame, mode, "rgb32", screenWidth, screenHeight))
                        << "not the scaler's picture of the frame";
                }
            }
        }
}

TEST_F(Display, AWindowResizedWhilePausedGetsTheLastFrameShownAtItsNewSize)
{
    fake.keepsPicture = true;
    ASSERT_TRUE(displayOpen("brinkhoef", width, height));
    fake.events = {WindowEvent::focusGained};
    EXPECT_TRUE(displayPresent(frame.data()));
    fake.takeCalls();

    std::vector<Pixel> later(frame.size(), 0x123456);
    fake.screenWidth = 1001;
    fake.screenHeight = 677;
    // A resize while focus is lost: the last shown frame, not 'later', is drawn at the new size,
    // then the usual wait instead of a yield.
    fake.events = {WindowEvent::focusLost, WindowEvent::resized};
    EXPECT_TRUE(displayPresent(later.data()));
    EXPECT_EQ(fake.takeCalls(), "lock, unlock, changed 0,0 1001x677, present, wait 50");
    EXPECT_TRUE(fake.picture == scaledPicture(frame, ScaleMode::sharp, "rgb32", 1001, 677))
        << "not the frame last shown";
}

TEST_F(Display, SaysWhyItCouldNotOpen)
{
    struct Case {
        void (*setUp)(RecordingWindowSystem&);
        const char* failure;
    };
    const Case cases[] = {
        {[](RecordingWindowSystem& f) { f.videoWorks = false; }, "no screen to show a window on"},
        {[](RecordingWindowSystem& f) { f.windowWorks = false; }, "the window could not be made"},
        {[](RecordingWindowSystem& f) { f.waitingPresenterWorks = f.plainPresenterWorks = false; },
         "nothing can draw into the window"},
        {[](RecordingWindowSystem& f) { f.picturesThatWork = {}; }, "the screen takes none of our pixel formats"},
    };
    for (const Case& c : cases) {
        fake = RecordingWindowSystem{};
        c.setUp(fake);
        EXPECT_FALSE(displayOpen("brinkhoef", width, height));
        // Each failing step leaves its own reason, read back through displayFailure.
        EXPECT_STREQ(displayFailure(), c.failure);
    }
    fake = RecordingWindowSystem{};
    EXPECT_TRUE(displayOpen("brinkhoef", width, height));
    // A successful open clears the reason left by the previous case.
    EXPECT_STREQ(displayFailure(), "");
}

TEST_F(Display, AFailedLockShowsNothingAndTheNextFrameTriesAgain)
{
    ASSERT_TRUE(displayOpen("brinkhoef", width, height));
    fake.events = {WindowEvent::focusGained};
    fake.lockWorks = false;
    fake.takeCalls();
    // A failed lock ends the present at once: no unlock, no present, and false.
    EXPECT_FALSE(displayPresent(frame.data()));
    EXPECT_EQ(fake.takeCalls(), "lock");
    // The picture still holds only 0xEE, so nothing was written through the failed lock.
    EXPECT_TRUE(std::all_of(fake.picture.begin(), fake.picture.end(), [](std::uint8_t b) { return b == 0xEE; }));

    fake.lockWorks = true;
    // The focus gained earlier still holds, so the retry needs no new events.
    EXPECT_TRUE(displayPresent(frame.data()));
    EXPECT_EQ(fake.takeCalls(), "lock, unlock, changed 0,0 640x480, present, yield");
}

// Close ends the process, so each of these runs in a child that writes what happened to stderr.
std::string childLog;
// The fake that note reads from; set in the child before any handler can run.
RecordingWindowSystem* childFake = nullptr;

// Appends the calls recorded since the last take, then the given text, comma-separated, so the log
// shows teardown calls and handlers in the order they happened.
void note(const char* what)
{
    for (const std::string& part : {childFake->takeCalls(), std::string(what)})
        if (!part.empty())
            childLog += (childLog.empty() ? "" : ", ") + part;
}

// Each n gives a separate function and so a separate function pointer to register.
template <int n>
void handler()
{
    char text[16];
    std::snprintf(text, sizeof text, "handler %d", n);
    note(text);
}

// Writes the log to stderr in brackets; being the last handler to run, it sees the whole close.
void lastHandler()
{
    note("handler 8");
    std::fprintf(stderr, "[%s]", childLog.c_str());
}

// Registers one more while the handlers run.
void addingHandler()
{
    note("handler 1");
    // Registered during the run of the handlers, and it still runs, being the last one in the
    // expected log.
    displayAddCloseHandler(lastHandler);
}

// Opens, registers a handler before open and nine after, then ends with this event.
[[noreturn]] void closeWithEightHandlers(RecordingWindowSystem& fake, const Pixel* frame, WindowEvent ending)
{
    childFake = &fake;
    // The expected log has no "handler 0", so a handler registered before open is dropped.
    displayAddCloseHandler(handler<0>);  // before open: forgotten
    // Exit codes 3 and 4 plus i mark which setup step failed, apart from close's 0 and the 2 at
    // the end.
    if (!displayOpen("brinkhoef", width, height))
        std::exit(3);
    fake.takeCalls();
    const CloseHandler handlers[9] = {handler<1>, handler<2>, handler<3>, handler<4>, handler<5>,
                                      handler<6>, handler<7>, lastHandler, handler<9>};
    // The first eight registrations must return true and the ninth false, so the display holds
    // eight handlers and handler<9> never runs.
    for (int i = 0; i < 9; ++i)
        if (displayAddCloseHandler(handlers[i]) != (i < 8))
            std::exit(4 + i);
    // Events are answered while inactive too, so Escape and close work there.
    fake.events = {WindowEvent::otherKey, ending, WindowEvent::focusGained};
    // The present must not return: Escape or the close request ends the process before the focus
    // event matters.
    displayPresent(frame);
    std::exit(2);  // close must not return
}

[[noreturn]] void closeWhileAHandlerAddsAnother(RecordingWindowSystem& fake, const Pixel* frame)
{
    childFake = &fake;
    displayOpen("brinkhoef", width, height);
    displayAddCloseHandler(addingHandler);
    fake.events = {WindowEvent::focusGained};
    displayPresent(frame);
    // Drops the first present's calls so the log starts with the teardown.
    fake.calls.clear();
    fake.events = {WindowEvent::escapeKey};
    displayPresent(frame);
    std::exit(2);
}

using DisplayDeathTest = Display;

TEST_F(DisplayDeathTest, EscapeOrACloseRequestTearsDownThenRunsTheHandlersInOrderAndExitsZero)
{
    // The picture, presenter and window go in reverse order of their making, then the screen saver
    // and video; all before any handler.
    const std::string teardown = "destroyPicture, destroyPresenter, destroyWindow, screenSaver on, stopVideo";
    const std::string handlers =
        "handler 1, handler 2, handler 3, handler 4, handler 5, handler 6, handler 7, handler 8";
    // EXPECT_EXIT runs the call in a child and matches stderr against the regex, which ^ and $
    // make exact.
    EXPECT_EXIT(closeWithEightHandlers(fake, frame.data(), WindowEvent::escapeKey), ::testing::ExitedWithCode(0),
                "^\\[" + teardown + ", " + handlers + "\\]$");
    EXPECT_EXIT(closeWithEightHandlers(fake, frame.data(), WindowEvent::closeRequest), ::testing::ExitedWithCode(0),
                "^\\[" + teardown + ", " + handlers + "\\]$");
    // The count is read again before each call: a handler registered by a handler runs too.
    EXPECT_EXIT(closeWhileAHandlerAddsAnother(fake, frame.data()), ::testing::ExitedWithCode(0),
                "^\\[" + teardown + ", handler 1, handler 8\\]$");
}

// A frame the window system cannot put where it goes (a recording's file) ends the program as
// any failed output does: one line with the window system's reason, the usual close, exit 2.
TEST_F(DisplayDeathTest, AFrameThatCannotBePresentedEndsTheProgramWithTwoAfterTheUsualClose)
{
    // Captures the fixture so the child can reach its fake and frame.
    auto presentFailing = [this] {
        childFake = &fake;
        if (!displayOpen("brinkhoef", width, height))
            std::exit(3);
        displayAddCloseHandler(lastHandler);
        fake.events = {WindowEvent::focusGained};
        // The fake's present fails with this reason, as writing a recorded frame to a file could.
        fake.presentFailure = "cannot write frames/frame-000003.png: No space left on device";
        fake.takeCalls();
        displayPresent(frame.data());
        // Reached only if the failed present returned, giving an exit code no expected result
        // uses.
        std::exit(4);
    };
    // One line with the program name and reason, then the log: the present call, the teardown,
    // handler 8, and exit code 2.
    EXPECT_EXIT(presentFailing(), ::testing::ExitedWithCode(2),
                "^brinkhoef: cannot write frames/frame-000003.png: No space left on device\n"
                "\\[lock, unlock, changed 0,0 640x480, present, destroyPicture, destroyPresenter, destroyWindow, "
                "screenSaver on, stopVideo, handler 8\\]$");
}

}  // namespace

namespace {

// ":N" of an X display that no server holds on this machine: neither its lock file nor its
// socket is there (a fixed number could be a server somebody started).
std::string absentXDisplay()
{
    // Takes the first number from 90 for which neither the lock file nor the socket exists.
    for (int n = 90; n < 1000; ++n) {
        const std::string number = std::to_string(n);
        struct stat info;
        // stat returns non-zero when the path cannot be read, so both must fail for the number to
        // count as free.
        if (stat(("/tmp/.X" + number + "-lock").c_str(), &info) != 0 &&
            stat(("/tmp/.X11-unix/X" + number).c_str(), &info) != 0)
            return ":" + number;
    }
    // If every number up to 999 is taken, falls back to :999.
    return ":999";
}

}  // namespace

TEST(DisplayProgram, WithoutAScreenExitsOneWithOneLineSayingWhy)
{
    struct Case {
        const char* what;
        std::vector<std::string> environment;
    };
    // SDL's invisible fallback does not count as a screen.
    const Case cases[] = {
        {"no screen at all", {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}},
        {"a display that is not there", {"DISPLAY=" + absentXDisplay(), "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}},
        {"a driver that does not exist", {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=no-such-driver"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Audio goes to SDL's dummy driver, so only the case's video settings decide whether the
        // program starts.
        std::vector<std::string> environment = c.environment;
        environment.push_back("SDL_AUDIODRIVER=dummy");
        // Runs the built program in the build directory with this environment and a time limit of
        // 60.
        const ProcessResult r = runProcess({BRINKHOEF_PROGRAM}, BRINKHOEF_BINARY_DIR, environment, 60);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        // rfind at 0 tests the prefix; the text after the parenthesis differs from case to case.
        EXPECT_EQ(r.err.rfind("brinkhoef: cannot open a display: no screen to show a window on (", 0), 0u) << r.err;
        // Exactly one newline: the reason fits on one line and nothing else is printed.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}
