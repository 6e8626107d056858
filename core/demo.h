#pragma once
#include <cstdint>
#include <span>

#include "base/picture_area.h"
#include "base/pixel.h"
#include "core/demo_clock.h"
#include "effects/scene.h"

// The demo context: its own 640x480 frame, the effect window, the background picture, the
// clock and the scene registry. One instance, driven by the frame loop.
struct Demo {
    Pixel* effectWindow;     // 256x256, never freed
    Pixel* demoFrame;        // width x height, only the band is written after init
    Pixel* background;       // 640x320, or null when base.tga is unusable
    std::int32_t width;
    std::int32_t height;
    std::int32_t bandTop;    // 80
    std::int32_t bandHeight; // 320
    std::int32_t sceneCount;
    Scene** scenes;
    std::int32_t currentPart;
    float time;              // seconds since startClock
    std::int64_t counterFrequency;
    std::int64_t lastCounter;
    DemoClock clock;         // what counterFrequency and lastCounter count in

    // What the band holds, so that an update draws only what is new on it: the picture it was
    // built from (background, or null: black) for page bandPage, and that page's first
    // bandTyped characters; nothing before the first update builds it.
    bool bandBuilt = false;
    const Pixel* bandPicture = nullptr;
    std::int32_t bandPage = 0;
    std::int32_t bandTyped = 0;
    // The scene whose render the effect window holds; null before the first.
    Scene* windowScene = nullptr;
    // The parts of the output frame that the next compose changes (frame pixels); those the
    // last compose wrote; and the frame it wrote them into (a compose into any other writes
    // all it owns).
    AreaList pendingChanges;
    AreaList composedChanges;
    const Pixel* composedInto = nullptr;

    // Allocates the buffers, builds the page font, creates and initialises the scenes in
    // index order, loads the background and resets the timeline. Called once.
    void init(int width, int height);
    // Demo time 0 is now. Called once, right before the frame loop (and again by a seek).
    void startClock();
    // Clock step, the current part's scene, background, page text, then the timeline switch.
    // The band is built anew at the first update, at a new page and where its picture
    // changed; otherwise only the newly typed characters are drawn onto it.
    void update();
    // The same, with the clock's reading now (its ticks, as lastCounter) already taken.
    void update(std::int64_t now);
    // The clock step to now and the timeline as update(now) moves them, without drawing the
    // band; the scene only where renderScene, what it changed counted for the next compose. For
    // catching up on frames nobody sees: the band stays as the last update left it, which the
    // next update types onto or builds anew.
    void skip(std::int64_t now, bool renderScene);
    // Back to where init left the timeline, the band and the effect window (black), for a
    // seek; the clock is started again by startClock. The next compose writes all it owns.
    void rewind();
    // Leaves in out, a 640x480 frame, the band (rows 80..399) with the effect window over it
    // (at column 10, row 112); nothing else of out is written. Into the frame it composed
    // last only what changed since is copied, into any other all of it. Returns the parts of
    // out it wrote, valid until the next compose.
    std::span<const PictureArea> compose(Pixel* out);
    // Frees demoFrame; the program ends right after.
    void releaseFrame();

private:
    void resetTimeline();
    void advanceClock(std::int64_t now);
    void drawScene();
    void switchWhenDue();
};

constexpr int effectWindowSize = 256;
constexpr int effectWindowX = 10;
constexpr int effectWindowY = 112;
// Where the effect window lies in the output frame.
constexpr PictureArea effectWindowArea{effectWindowX, effectWindowY, effectWindowSize, effectWindowSize};

// Timeline state beside the record. Exposed so the tests can set up a moment of the cycle.
extern std::int32_t pageIndex;      // 0..7
extern std::int32_t revealCounter;  // four counter units per character shown
extern float pageCountdown;         // seconds to the next switch
extern float pageElapsed;           // seconds since the current page began
extern const std::int32_t partToScene[3];

// The cycle: page and part switch together, the first time after firstPageSeconds and then
// every pageSeconds, so pairings of page and scene repeat every 24 switches.
constexpr int pageCount = 8;
constexpr int partCount = 3;
constexpr float firstPageSeconds = 9.4f;
constexpr float pageSeconds = 14.0f;

