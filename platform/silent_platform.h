#pragma once
#include "platform/platform.h"

// Another platform without its sound: every audio call succeeds and nothing is opened, so a
// machine without a sound device runs the demo too, with no box to say so. Messages go to
// stderr, since nobody is there to dismiss a box (or it would stand over a screensaver). The
// fonts and the clock are those of the platform given. The screensaver mode runs on it;
// FixedClockPlatform replaces its clock for --record and --timedemo.
struct SilentPlatform : Platform {
    explicit SilentPlatform(Platform& system) : system(system) {}

    bool addFontFile(const char* path) override { return system.addFontFile(path); }
    bool removeFontFile(const char* path) override { return system.removeFontFile(path); }
    std::unique_ptr<GlyphSource> openFace(const char* faceName, int pixelHeight) override
    {
        return system.openFace(faceName, pixelHeight);
    }
    bool audioInit() override { return true; }
    std::uint32_t audioOpenStream(const char*) override { return 1; }
    bool audioStart() override { return true; }
    bool audioPlay(std::uint32_t) override { return true; }
    bool audioStop() override { return true; }
    bool audioFree() override { return true; }
    bool audioPlayFrom(std::uint32_t, double) override { return true; }
    bool musicPlayed(double&) override { return false; }  // the clock is the counter
    void messageBox(const char* text, const char* caption, void* ownerWindow) override;
    std::int64_t counterFrequency() override { return system.counterFrequency(); }
    std::int64_t counterNow() override { return system.counterNow(); }

private:
    Platform& system;
};
