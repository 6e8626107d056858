#pragma once
#include "platform/platform.h"

// The services of the browser, through the page (web/audio.js, web/box.js): Web Audio for the music,
// an overlay for messages, performance.now() for the clock. It has no font system: the page
// font comes from the glyph table.
struct WebPlatform final : Platform {
    bool audioInit() override;
    std::uint32_t audioOpenStream(const char* path) override;
    bool audioStart() override;
    bool audioPlay(std::uint32_t stream) override;
    bool audioStop() override;
    bool audioFree() override;
    // Both ask the page, which answers from Web Audio (see web_platform.cpp for what it gives).
    bool audioPlayFrom(std::uint32_t stream, double seconds) override;
    bool musicPlayed(double& seconds) override;
    // Shows the box over the page and returns at once: a page cannot wait for the user. The
    // page holds back its end screen until the box is dismissed.
    void messageBox(const char* text, const char* caption, void* ownerWindow) override;
    std::int64_t counterFrequency() override { return 1000000; }
    std::int64_t counterNow() override;
};
