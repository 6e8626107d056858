#pragma once
#include <cstdint>
#include <vector>

// A small chip-style synthesiser: every note is rendered on its own and added into a
// stereo float mix, so the score needs no voice allocation.

constexpr int synthRate = 44100;

struct Mix {
    std::vector<float> left;
    std::vector<float> right;
    explicit Mix(std::int64_t frames) : left(frames), right(frames) {}
    std::int64_t frames() const { return static_cast<std::int64_t>(left.size()); }
};

// Linear attack, exponential decay toward sustain while the gate is open, exponential
// release after it closes. Times in seconds; the decay and release are time constants.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.2f;
    float sustain = 0.7f;
    float release = 0.08f;
};

struct PulseVoice {
    float duty = 0.5f;           // share of the period spent high, 0..1
    float pwmDepth = 0.0f;       // duty swing, slow pulse-width modulation
    float pwmRate = 0.5f;        // Hz
    float vibratoDepth = 0.0f;   // semitones
    float vibratoRate = 5.5f;    // Hz
    float vibratoDelay = 0.2f;   // seconds before the vibrato fades in over the same time again
    float glide = 0.0f;          // seconds to slide from the previous pitch
    float cutoff = 8000.0f;      // one-pole low-pass, Hz
    Envelope envelope;
};

// MIDI note number (69 = A 440 Hz) to Hz; fractional notes bend.
double noteHz(double note);

// A pulse note of gate length frames starting at start; fromNote (when glide > 0) is the
// pitch it slides from. The release tail runs past the gate.
void pulseNote(Mix& mix, const PulseVoice& voice, std::int64_t start, std::int64_t length,
               float note, float fromNote, float gain, float pan, Mix* send = nullptr,
               float sendGain = 0.0f);

// A chord played as one pulse voice that steps through the notes every tick frames.
void chordArpeggio(Mix& mix, const PulseVoice& voice, std::int64_t start, std::int64_t length,
                   const std::vector<float>& notes, std::int64_t tick, float gain, float pan);

// A triangle note quantised to 16 levels, the stepped bass of old sound chips.
void triangleNote(Mix& mix, const Envelope& envelope, std::int64_t start, std::int64_t length,
                  float note, float gain, float pan);

void kickDrum(Mix& mix, std::int64_t start, float gain);
void snareDrum(Mix& mix, std::int64_t start, float gain, float pan);
void hiHat(Mix& mix, std::int64_t start, bool open, float gain, float pan);
void crashCymbal(Mix& mix, std::int64_t start, float gain);
void tomDrum(Mix& mix, std::int64_t start, float note, float gain, float pan);
// White noise whose low-pass cutoff rises from lowHz to highHz over length frames.
void noiseRiser(Mix& mix, std::int64_t start, std::int64_t length, float lowHz, float highHz,
                float gain);

struct CutoffPoint {
    std::int64_t frame;
    float hz;
};

// Resonant low-pass (two-pole state variable) over the whole mix; the cutoff moves in
// octaves linearly between the points (sorted by frame) and holds beyond the first and last.
void lowPass(Mix& mix, const std::vector<CutoffPoint>& points, float resonance);

// Ping-pong echo of send added into mix: the first repeat on the left, the next on the right.
void pingPongEcho(const Mix& send, Mix& mix, std::int64_t delay, float feedback, float wet);

// Adds source into mix with gain.
void addMix(Mix& mix, const Mix& source, float gain);
