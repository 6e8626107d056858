#include "core/demo.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "assets/data_files.h"
#include "assets/tga.h"
#include "base/rounding.h"
#include "base/unusable_file.h"
#include "core/pages.h"
#include "core/scene_registry.h"

std::int32_t pageIndex;
std::int32_t revealCounter;
float pageCountdown;
float pageElapsed;
const std::int32_t partToScene[3] = {3, 1, 2};

static constexpr double counterUnitsPerSecond = 55.0;  // four units a character: 13.75 chars/s

void Demo::init(int frameWidth, int frameHeight)
{
    width = frameWidth;
    height = frameHeight;
    demoFrame = new Pixel[std::size_t(width) * height];
    // Zeroed although nothing requires it, so the one frame composed before the first
    // render shows a black window rather than leftover heap. On a cache-line boundary: the
    // warp reads and writes its rows 64 bytes at a time, and a plain new[] of this size lands
    // 16 bytes past one, splitting every such access in two (10 % of a warp frame).
    effectWindow = new (std::align_val_t{64}) Pixel[effectWindowSize * effectWindowSize]();
    std::memset(demoFrame, 0, std::size_t(width) * height * sizeof(Pixel));
    bandTop = 80;
    bandHeight = 320;

    pageFont.build("staccato222 bt", 32, 256);

    sceneCount = sceneRegistrySize;
    scenes = new Scene*[sceneCount];
    createScenes(scenes);
    for (int i = 0; i < sceneCount; ++i)
        scenes[i]->init();

    // The band is built by copying a whole band from it: a picture of any other size would be read out
    // of bounds, so it is refused and the band stays black.
    const std::string backgroundFile = dataPath(DataFile::background);
    std::string reason;
    background = loadTgaOfSize(backgroundFile.c_str(), width, bandHeight, reason);
    if (!background)
        reportUnusableFile(backgroundFile.c_str(), reason);

    resetTimeline();
    bandBuilt = false;
    windowScene = nullptr;
    pendingChanges.clear();
    composedInto = nullptr;
}

void Demo::resetTimeline()
{
    currentPart = 0;
    revealCounter = 0;
    pageElapsed = 0.0f;
    pageIndex = 0;
    pageCountdown = firstPageSeconds;
}

void Demo::startClock()
{
    time = 0.0f;
    counterFrequency = clock.frequency();
    lastCounter = clock.now();
}

void Demo::advanceClock(std::int64_t now)
{
    const double dt = double(now - lastCounter) / double(counterFrequency);
    time = float(time + dt);
    pageElapsed = float(pageElapsed + dt);
    pageCountdown = float(pageCountdown - dt);
    lastCounter = now;
}

// The current part's scene at the demo's time, into the effect window; what it changed goes
// into the next compose, whether the band is drawn in this step or not.
void Demo::drawScene()
{
    const int index = partToScene[currentPart];
    Scene* scene = scenes[index];
    scene->update(time);
    scene->render(effectWindow);
    // Where the window held another scene's picture (the first render, a new part, a render
    // after a seek), all of it is new.
    if (scene == windowScene) {
        for (const PictureArea& a : sceneRenderChanged(index))
            pendingChanges.add({effectWindowX + a.x, effectWindowY + a.y, a.width, a.height});
    } else {
        pendingChanges.add(effectWindowArea);
    }
    windowScene = scene;
}

void Demo::update()
{
    update(clock.now());
}

void Demo::update(std::int64_t now)
{
    advanceClock(now);

    drawScene();

    Pixel* band = demoFrame + std::size_t(width) * bandTop;
    const int budget = revealCounter >> 2;
    const int typed = std::clamp(budget, 0, pageCharacters(pageIndex));
    // A glyph lightens what lies under it, so text drawn over itself comes out lighter: the
    // band is built anew unless it holds this page's first characters on this picture.
    if (!bandBuilt || bandPicture != background || bandPage != pageIndex || typed < bandTyped) {
        const std::size_t bandBytes = std::size_t(width) * bandHeight * sizeof(Pixel);
        if (background)
            std::memcpy(band, background, bandBytes);
        else
            std::memset(band, 0, bandBytes);  // still cleared, or the text would pile up
        bandBuilt = true;
        bandPicture = background;
        bandPage = pageIndex;
        bandTyped = 0;
        pendingChanges.add({0, bandTop, width, bandHeight});
    }
    AreaList typedAreas;
    if (typePage(band, pageIndex, bandTyped, budget, &typedAreas))
        revealCounter = roundToInt(pageElapsed * counterUnitsPerSecond);
    bandTyped = typed;
    for (const PictureArea& a : typedAreas.areas())
        pendingChanges.add({a.x, a.y + bandTop, a.width, a.height});

    switchWhenDue();
}

void Demo::skip(std::int64_t now, bool renderScene)
{
    advanceClock(now);
    // A scene's update computes its state from the time alone, so one that is not rendered
    // need not be updated either.
    if (renderScene)
        drawScene();
    if (pageBudgetUsedUp(pageIndex, revealCounter >> 2))
        revealCounter = roundToInt(pageElapsed * counterUnitsPerSecond);
    switchWhenDue();
}

// One switch at most however long the step: the countdown is set anew, not added to.
void Demo::switchWhenDue()
{
    if (!(pageCountdown > 0.0f)) {
        pageIndex += 1;
        currentPart += 1;
        if (pageIndex >= pageCount)
            pageIndex = 0;
        if (currentPart >= partCount)
            currentPart = 0;
        revealCounter = 0;
        pageElapsed = 0.0f;
        pageCountdown = pageSeconds;
    }
}

void Demo::rewind()
{
    resetTimeline();
    std::memset(demoFrame + std::size_t(width) * bandTop, 0, std::size_t(width) * bandHeight * sizeof(Pixel));
    std::memset(effectWindow, 0, effectWindowSize * effectWindowSize * sizeof(Pixel));
    // Both hold none of what they held: the next update builds the band anew and counts the
    // window as new, and all of both, black now, is what the next compose writes.
    bandBuilt = false;
    windowScene = nullptr;
    pendingChanges.add({0, bandTop, width, bandHeight});
}

// Copies one area of the composed picture into out: the band's pixels, and the effect
// window's where it lies over them.
static void copyComposed(const Demo& demo, Pixel* out, const PictureArea& reported)
{
    const PictureArea a = clipArea(reported, {0, demo.bandTop, demo.width, demo.bandHeight});
    const PictureArea& window = effectWindowArea;
    const int end = a.x + a.width;
    for (int y = a.y; y < a.y + a.height; ++y) {
        Pixel* to = out + std::size_t(y) * std::size_t(demo.width);
        const Pixel* band = demo.demoFrame + std::size_t(y) * std::size_t(demo.width);
        const auto copyBand = [&](int x0, int x1) {
            if (x0 < x1)
                std::memcpy(to + x0, band + x0, std::size_t(x1 - x0) * sizeof(Pixel));
        };
        if (y < window.y || y >= window.y + window.height) {
            copyBand(a.x, end);
            continue;
        }
        const int windowStart = std::clamp(window.x, a.x, end);
        const int windowEnd = std::clamp(window.x + window.width, a.x, end);
        copyBand(a.x, windowStart);
        if (windowStart < windowEnd)
            std::memcpy(to + windowStart,
                        demo.effectWindow + std::size_t(y - window.y) * effectWindowSize + (windowStart - window.x),
                        std::size_t(windowEnd - windowStart) * sizeof(Pixel));
        copyBand(windowEnd, end);
    }
}

std::span<const PictureArea> Demo::compose(Pixel* out)
{
    if (out != composedInto) {
        composedInto = out;
        pendingChanges.clear();
        pendingChanges.add({0, bandTop, width, bandHeight});
    }
    for (const PictureArea& a : pendingChanges.areas())
        copyComposed(*this, out, a);
    composedChanges = pendingChanges;
    pendingChanges.clear();
    return composedChanges.areas();
}

void Demo::releaseFrame()
{
    delete[] demoFrame;
    demoFrame = nullptr;
}
