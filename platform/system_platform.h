#pragma once
#include "platform/platform.h"

// The real services. Each concern is implemented in its own file: font_files.cpp
// (fontconfig), audio.cpp (SDL2_mixer), message_box.cpp, clock.cpp (the steady clock).
struct SystemPlatform : Platform {
    bool addFontFile(const char* path) override;
    bool removeFontFile(const char* path) override;
    bool audioInit() override;
    std::uint32_t audioOpenStream(const char* path) override;
    bool audioStart() override;
    bool audioPlay(std::uint32_t stream) override;
    bool audioStop() override;
    bool audioFree() override;
    void messageBox(const char* text, const char* caption, void* ownerWindow) override;
    std::int64_t counterFrequency() override;
    std::int64_t counterNow() override;
};

// The services of --record and --timedemo: the real fonts, no sound (every audio call
// succeeds), messages on stderr, and a clock that runs at fps ticks a second and advances
// one tick per read after the first, so that each update steps exactly 1/fps seconds.
struct HeadlessPlatform final : SystemPlatform {
    explicit HeadlessPlatform(int fps) : fps(fps) {}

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
    std::int64_t ticks = 0;
};
