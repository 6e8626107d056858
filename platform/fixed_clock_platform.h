#pragma once
#include "platform/platform.h"

// The services of --record and --timedemo, natively and in the page: no sound (every audio
// call succeeds), messages on stderr, and a clock that runs at fps ticks a second and
// advances one tick per read after the first, so that each update steps exactly 1/fps
// seconds. The fonts are those of the target's own platform, fonts.
struct FixedClockPlatform final : Platform {
    FixedClockPlatform(int fps, Platform& fonts) : fps(fps), fonts(fonts) {}

    bool addFontFile(const char* path) override { return fonts.addFontFile(path); }
    bool removeFontFile(const char* path) override { return fonts.removeFontFile(path); }
    std::unique_ptr<GlyphSource> openFace(const char* faceName, int pixelHeight) override
    {
        return fonts.openFace(faceName, pixelHeight);
    }
    bool audioInit() override { return true; }
    std::uint32_t audioOpenStream(const char*) override { return 1; }
    bool audioStart() override { return true; }
    bool audioPlay(std::uint32_t) override { return true; }
    bool audioStop() override { return true; }
    bool audioFree() override { return true; }
    void messageBox(const char* text, const char* caption, void* ownerWindow) override;
    std::int64_t counterFrequency() override { return fps; }
    std::int64_t counterNow() override { return ticks++; }

private:
    int fps;
    Platform& fonts;
    std::int64_t ticks = 0;
};
