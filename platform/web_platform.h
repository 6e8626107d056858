#pragma once
#include "platform/platform.h"

// The services of the browser, through the page (web/page.js): Web Audio for the music,
// an overlay for messages, performance.now() for the clock. The face needs no registering:
// the page font comes from the glyph table (text/font_face_table.cpp).
// With fixedFps > 0 it is what --record and --timedemo have natively: no sound (every audio
// call succeeds), messages on stderr, and a clock of fixedFps ticks a second that advances
// one tick per read after the first.
struct WebPlatform final : Platform {
    explicit WebPlatform(int fixedFps = 0) : fixedFps(fixedFps) {}

    bool addFontFile(const char*) override { return true; }
    bool removeFontFile(const char*) override { return true; }
    bool audioInit() override;
    std::uint32_t audioOpenStream(const char* path) override;
    bool audioStart() override;
    bool audioPlay(std::uint32_t stream) override;
    bool audioStop() override;
    bool audioFree() override;
    // Shows the box over the page and returns at once: a page cannot wait for the user. The
    // page holds back its end screen until the box is dismissed.
    void messageBox(const char* text, const char* caption, void* ownerWindow) override;
    std::int64_t counterFrequency() override;
    std::int64_t counterNow() override;

private:
    int fixedFps;
    std::int64_t ticks = 0;
};
