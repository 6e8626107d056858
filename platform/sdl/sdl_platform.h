#pragma once
#include "platform/platform.h"

// The desktop's services on SDL2: music through SDL2_mixer and where it is played (audio.cpp),
// SDL's message box (message_box.cpp), the steady clock (clock.cpp). It has no font system:
// fonts need no registering and the page font is the glyph table, unless a target adds one
// (platform/fontconfig/).
struct SdlPlatform : Platform {
    bool audioInit() override;
    std::uint32_t audioOpenStream(const char* path) override;
    bool audioStart() override;
    bool audioPlay(std::uint32_t stream) override;
    bool audioStop() override;
    bool audioFree() override;
    bool audioPlayFrom(std::uint32_t stream, double seconds) override;
    bool musicPlayed(double& seconds) override;
    void messageBox(const char* text, const char* caption, void* ownerWindow) override;
    std::int64_t counterFrequency() override;
    std::int64_t counterNow() override;
};
