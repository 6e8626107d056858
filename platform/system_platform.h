#pragma once
#include "display/display.h"
#include "platform/platform.h"

// The real services: our display device, fontconfig, SDL2_mixer, the steady clock and a
// message box.
struct SystemPlatform final : Platform {
    // The display is opened as these options say (window or full screen, pixel format).
    explicit SystemPlatform(const DisplayOptions& displayOptions);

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

private:
    DisplayOptions displayOptions;
};
