#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// A platform that writes down every call, answers as configured and never touches a window,
// a sound card or a font. The clock is whatever the test sets in `counter`.
struct RecordingPlatform final : Platform {
    bool displayOpenResult = true;
    bool audioInitResult = true;
    std::uint32_t streamResult = 7;
    std::int64_t frequency = 1000;
    std::int64_t counter = 0;

    std::vector<std::string> calls;
    std::vector<CloseHandler> closeHandlers;
    int presents = 0;
    int nonBlackPresents = 0;

    bool displayOpen(const char* title, int width, int height) override;
    bool displayAddCloseHandler(CloseHandler handler) override;
    bool displayPresent(const Pixel* pixels) override;
    bool addFontFile(const char* path) override;
    bool removeFontFile(const char* path) override;
    bool audioInit() override;
    std::uint32_t audioOpenStream(const char* path) override;
    bool audioStart() override;
    bool audioPlay(std::uint32_t stream) override;
    bool audioStop() override;
    bool audioFree() override;
    void messageBox(const char* text, const char* caption) override;
    std::int64_t counterFrequency() override;
    std::int64_t counterNow() override;

    // The calls joined by " | ", consecutive presents folded into "present xN".
    std::string summary() const;
};
