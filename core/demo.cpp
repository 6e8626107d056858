#include "core/demo.h"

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
    currentPart = 0;
    for (int i = 0; i < sceneCount; ++i)
        scenes[i]->init();

    // Every update copies a whole band from it: a picture of any other size would be read out
    // of bounds, so it is refused and the band stays black.
    const std::string backgroundFile = dataPath(DataFile::background);
    std::string reason;
    background = loadTgaOfSize(backgroundFile.c_str(), width, bandHeight, reason);
    if (!background)
        reportUnusableFile(backgroundFile.c_str(), reason);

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

void Demo::update()
{
    update(clock.now());
}

void Demo::update(std::int64_t now)
{
    advanceClock(now);

    Scene* scene = scenes[partToScene[currentPart]];
    scene->update(time);
    scene->render(effectWindow);

    Pixel* band = demoFrame + std::size_t(width) * bandTop;
    const std::size_t bandBytes = std::size_t(width) * bandHeight * sizeof(Pixel);
    if (background)
        std::memcpy(band, background, bandBytes);
    else
        std::memset(band, 0, bandBytes);  // still cleared, or the text would pile up

    if (drawPage(band, pageIndex, revealCounter >> 2))
        revealCounter = roundToInt(pageElapsed * counterUnitsPerSecond);

    switchWhenDue();
}

void Demo::skip(std::int64_t now, bool renderScene)
{
    advanceClock(now);
    // A scene's update computes its state from the time alone, so one that is not rendered
    // need not be updated either.
    if (renderScene) {
        Scene* scene = scenes[partToScene[currentPart]];
        scene->update(time);
        scene->render(effectWindow);
    }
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
    currentPart = 0;
    revealCounter = 0;
    pageElapsed = 0.0f;
    pageIndex = 0;
    pageCountdown = firstPageSeconds;
    std::memset(demoFrame + std::size_t(width) * bandTop, 0, std::size_t(width) * bandHeight * sizeof(Pixel));
    std::memset(effectWindow, 0, effectWindowSize * effectWindowSize * sizeof(Pixel));
}

void Demo::compose(Pixel* out) const
{
    const std::size_t bandStart = std::size_t(width) * bandTop;
    std::memcpy(out + bandStart, demoFrame + bandStart,
                std::size_t(width) * bandHeight * sizeof(Pixel));
    for (int y = 0; y < effectWindowSize; ++y)
        std::memcpy(out + std::size_t(effectWindowY + y) * width + effectWindowX,
                    effectWindow + y * effectWindowSize, effectWindowSize * sizeof(Pixel));
}

void Demo::releaseFrame()
{
    delete[] demoFrame;
    demoFrame = nullptr;
}
