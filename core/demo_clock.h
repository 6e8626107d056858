#pragma once
#include <cstdint>

// The demo's clock, in ticks of the platform's counter: the counter itself, except while the
// music plays, when it moves as the music's played position does. So a stall of the process,
// of its window or of the sound device cannot put picture and music apart: afterwards the
// picture is where the music is; music held still (a paused page) holds the picture. Before
// the music starts, after it ends, and wherever there is none (--record, --timedemo, the
// screensaver, a device that stopped playing: Platform::musicPlayed), the counter carries on
// from where it was.
struct DemoClock {
    std::int64_t frequency();
    // Never goes back. Reads the counter once: the fixed clock of --record and --timedemo
    // advances a tick a read.
    std::int64_t now();
    // The music was started at another place of its tune: follow it from here on, without a
    // jump.
    void followAnew() { following = false; }

    // The position moves in steps of the device's buffers (46 ms here) taken at the device's
    // whim: each reading moves the clock an eighth of the way to the music, and an error
    // beyond a tenth of a second (a stall, a glitch) is put right at once. It is never more
    // than a buffer ahead of the music, so music that stops stops the picture at once.
    static constexpr double gain = 0.125;
    static constexpr double jumpSeconds = 0.1;
    static constexpr double leadSeconds = 0.05;

private:
    std::int64_t shift = 0;  // the clock is counter + shift
    std::int64_t last = 0;
    bool started = false;    // last holds a reading
    bool following = false;  // shift follows the music: its position + anchor is the clock, in seconds
    double anchor = 0;
};
