#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// A platform that writes down every call, answers as configured and never touches a sound
// card or a font system. The clock is whatever the test sets in `counter`. Its calls go to `log`,
// its own list unless a test points it at another (a recording window system's, say).
struct RecordingPlatform final : Platform {
    bool audioInitResult = true;
    std::uint32_t streamResult = 7;
    std::int64_t frequency = 1000;
    std::int64_t counter = 0;
    // The music's played position, as a sound device would report it: none unless playing.
    bool musicPlaying = false;
    double musicSeconds = 0;
    void* lastOwnerWindow = nullptr;

    std::vector<std::string> calls;
    std::vector<std::string>* log = nullptr;  // null: calls

    bool addFontFile(const char* path) override;
    bool removeFontFile(const char* path) override;
    // openFace as where there is no font system: the page font is the glyph table.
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

    void note(const std::string& call) { (log ? *log : calls).push_back(call); }
};

// The calls joined by " | ", runs of the same call folded into "call xN".
std::string summary(const std::vector<std::string>& calls);
