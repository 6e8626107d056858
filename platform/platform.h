#pragma once
#include <cstdint>
#include <memory>

#include "base/glyph_source.h"

// The services of the operating system that start-up, the frame loop and the clock use,
// besides the display. Each entry installs its target's (platform/sdl/, platform/fontconfig/,
// platform/web/); --record and --timedemo install a fixed clock and silence
// (fixed_clock_platform.h), the screensaver silence alone (silent_platform.h); the tests
// install their own.
struct Platform {
    // Makes the faces of a font file known to this process by name; undone by removeFontFile.
    // Where the target has no font system (these defaults) there is nothing to make known:
    // both succeed.
    virtual bool addFontFile(const char*) { return true; }
    virtual bool removeFontFile(const char*) { return true; }
    // The glyphs of the face of that family at that cell height, from the system's fonts (its
    // closest face, with one line saying so, when none has the name); null where the target
    // has no font system (this default), whose page font is the glyph table the native build
    // wrote.
    virtual std::unique_ptr<GlyphSource> openFace(const char*, int) { return nullptr; }

    // Audio: open the output device (44100 Hz); open a music file as a stream (0 = failed);
    // start output; play the stream once from its start; stop; release everything
    // (safe after a failed open).
    virtual bool audioInit() = 0;
    virtual std::uint32_t audioOpenStream(const char* path) = 0;
    virtual bool audioStart() = 0;
    virtual bool audioPlay(std::uint32_t stream) = 0;
    virtual bool audioStop() = 0;
    virtual bool audioFree() = 0;
    // Plays the stream once from `seconds` into its tune (0: as audioPlay), in place of
    // whatever it was playing. Past the tune's end nothing plays and the answer is false.
    virtual bool audioPlayFrom(std::uint32_t stream, double seconds) = 0;
    // Where in its tune the music is as it is played now, in seconds; false while none plays
    // (before it starts, after it ends, where there is no sound). It moves as the sound device
    // takes the music, in steps as coarse as the device's buffers, and stands still while the
    // device does: the demo's clock follows it (core/demo_clock.h).
    virtual bool musicPlayed(double& seconds) = 0;

    // Shows text to the user and returns once it has been dismissed. ownerWindow, the
    // display's native window or null, is the window the box must stay above.
    virtual void messageBox(const char* text, const char* caption, void* ownerWindow) = 0;

    // A monotonic counter and its ticks per second.
    virtual std::int64_t counterFrequency() = 0;
    virtual std::int64_t counterNow() = 0;

protected:
    ~Platform() = default;
};

// The installed platform. Installed once by main (or a test) before anything runs.
Platform& platform();
void installPlatform(Platform& p);
