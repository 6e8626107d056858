/*
 * Renders notes and effects by adding into a stereo Mix. Each voice function runs its own
 * oscillator, envelope and filter from a start frame and stops at the end of its sound or of the
 * mix, whichever comes first. Pitch, duty and cutoffs are recomputed every controlFrames frames.
 * Whole-mix processors run on finished buffers: lowPass filters a mix in place along a cutoff
 * curve, pingPongEcho feeds a send mix through a cross-coupled delay, and addMix sums two mixes.
 */
#include "generators/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;
constexpr int controlFrames = 32;  // pitch, duty and cutoff change at this rate, not per frame

// frames rounds up, so a sound always covers at least its full duration.
double seconds(std::int64_t frames) { return static_cast<double>(frames) / synthRate; }
std::int64_t frames(double seconds) { return static_cast<std::int64_t>(std::ceil(seconds * synthRate)); }

// Coefficient of a one-pole low-pass: y += a * (x - y).
double onePole(double hz) { return 1.0 - std::exp(-twoPi * hz / synthRate); }

struct PanGains {
    float left;
    float right;
};

// Equal-power pan: -1 is hard left, 1 hard right.
PanGains panGains(float pan)
{
    // Maps -1..1 to an angle of 0..pi/2; because cos² + sin² = 1, total power is constant, and the
    // centre gives about 0.707 on each side.
    const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * std::numbers::pi / 4.0;
    return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}

class EnvelopeRun {
public:
    // Precomputes per-frame factors: a linear attack step, plus decay and release multipliers that
    // shrink the distance to their target by a factor of e every decay or release seconds. A zero
    // attack becomes instant, and decay and release have a 0.1 ms floor.
    EnvelopeRun(const Envelope& e, std::int64_t gate)
        : gate_(gate),
          attackStep_(e.attack > 0 ? 1.0 / (e.attack * synthRate) : 1.0),
          decayKeep_(std::exp(-1.0 / (std::max(e.decay, 1e-4f) * synthRate))),
          releaseKeep_(std::exp(-1.0 / (std::max(e.release, 1e-4f) * synthRate))),
          sustain_(e.sustain)
    {
    }

    double next()
    {
        // Before the gate, the level climbs linearly to 1 and then decays toward sustain; from the
        // gate on, it falls exponentially from wherever it is, even mid-attack.
        if (t_ < gate_) {
            if (attacking_) {
                level_ += attackStep_;
                if (level_ >= 1.0) {
                    level_ = 1.0;
                    attacking_ = false;
                }
            } else {
                level_ = sustain_ + (level_ - sustain_) * decayKeep_;
            }
        } else {
            level_ *= releaseKeep_;
        }
        ++t_;
        return level_;
    }

    // Gate plus a release down to -80 dB; past that the note is silent.
    static std::int64_t span(const Envelope& e, std::int64_t gate) { return gate + frames(e.release * 9.21); }

private:
    std::int64_t gate_;
    double attackStep_;
    double decayKeep_;
    double releaseKeep_;
    double sustain_;
    double level_ = 0.0;
    std::int64_t t_ = 0;
    bool attacking_ = true;
};

// Polynomial band-limited step residual: takes the worst aliasing off the pulse edges.
double blep(double t, double dt)
{
    // Only near the start of a cycle (t < dt) or its end (t > 1 - dt) does the residual correct
    // the jump; elsewhere it is zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double pulseSample(double phase, double dt, double duty)
{
    // The rising edge is at phase 0 and the falling edge at phase duty; the second residual uses
    // the phase shifted so that its edge also sits at 0.
    double v = phase < duty ? 1.0 : -1.0;
    v += blep(phase, dt);
    double falling = phase - duty;
    if (falling < 0.0)
        falling += 1.0;
    v -= blep(falling, dt);
    // The pulse's mean is 2·duty - 1: duty 0.25 averages -0.5, which is subtracted here.
    return v - (2.0 * duty - 1.0);  // a narrow pulse carries a large DC offset
}

// The 15-bit noise register of old sound chips; short mode repeats after 93 steps and
// sounds metallic.
class NoiseRegister {
public:
    // Only 15 bits are kept; a seed with no low bits set becomes 1, because a zero state would
    // stay zero forever.
    explicit NoiseRegister(bool shortMode = false, std::uint16_t seed = 1)
        : tap_(shortMode ? 6 : 1), state_(static_cast<std::uint16_t>((seed & 0x7FFF) ? (seed & 0x7FFF) : 1))
    {
    }
    double next()
    {
        // The XOR of bit 0 and the tap bit enters at bit 14; the output is the new bit 0 as ±1.
        const unsigned bit = (state_ ^ (state_ >> tap_)) & 1u;
        state_ = static_cast<std::uint16_t>((state_ >> 1) | (bit << 14));
        return (state_ & 1u) ? 1.0 : -1.0;
    }

private:
    unsigned tap_;
    std::uint16_t state_;
};

void addFrame(Mix& mix, std::int64_t frame, double value, PanGains gains)
{
    mix.left[frame] += static_cast<float>(value * gains.left);
    mix.right[frame] += static_cast<float>(value * gains.right);
}

double clampDuty(double duty) { return std::clamp(duty, 0.05, 0.95); }

}  // namespace

double noteHz(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }

void pulseNote(Mix& mix, const PulseVoice& voice, std::int64_t start, std::int64_t length,
               float note, float fromNote, float gain, float pan, Mix* send, float sendGain)
{
    EnvelopeRun envelope(voice.envelope, length);
    // The note sounds past its length through the release tail, but never past the end of the mix.
    const std::int64_t end = std::min(start + EnvelopeRun::span(voice.envelope, length), mix.frames());
    const PanGains gains = panGains(pan);
    const double lowPass = onePole(voice.cutoff);
    double phase = 0.0;
    double dt = 0.0;
    double duty = voice.duty;
    double filtered = 0.0;
    for (std::int64_t f = start; f < end; ++f) {
        const std::int64_t t = f - start;
        // Between refreshes, dt and duty hold their last values.
        if (t % controlFrames == 0) {
            const double time = seconds(t);
            double pitch = note;
            // Glide is linear in semitones from fromNote to note over voice.glide seconds, which
            // makes it exponential in frequency.
            if (voice.glide > 0.0f && time < voice.glide)
                pitch = fromNote + (note - fromNote) * (time / voice.glide);
            if (voice.vibratoDepth > 0.0f && time > voice.vibratoDelay) {
                // Vibrato fades in over a span as long as its delay: with a 0.2 s delay, it
                // reaches full depth at 0.4 s.
                const double fade = std::min(1.0, (time - voice.vibratoDelay) / voice.vibratoDelay);
                pitch += voice.vibratoDepth * fade * std::sin(twoPi * voice.vibratoRate * time);
            }
            // Capping the step below half a cycle per frame keeps the two blep windows (t < dt and
            // t > 1 - dt) from overlapping.
            dt = std::min(noteHz(pitch) / synthRate, 0.45);
            // Modulated on the song's clock, so consecutive notes continue one sweep.
            duty = clampDuty(voice.duty + voice.pwmDepth * std::sin(twoPi * voice.pwmRate * seconds(f)));
        }
        filtered += lowPass * (pulseSample(phase, dt, duty) - filtered);
        phase += dt;
        if (phase >= 1.0)
            phase -= 1.0;
        const double value = filtered * envelope.next() * gain;
        addFrame(mix, f, value, gains);
        if (send)
            addFrame(*send, f, value * sendGain, gains);
    }
}

void chordArpeggio(Mix& mix, const PulseVoice& voice, std::int64_t start, std::int64_t length,
                   const std::vector<float>& notes, std::int64_t tick, float gain, float pan)
{
    // With no notes there is nothing to pick, and a tick of zero would divide by zero in t / tick.
    if (notes.empty() || tick <= 0)
        return;
    EnvelopeRun envelope(voice.envelope, length);
    const std::int64_t end = std::min(start + EnvelopeRun::span(voice.envelope, length), mix.frames());
    const PanGains gains = panGains(pan);
    const double lowPass = onePole(voice.cutoff);
    std::vector<double> steps;
    for (float n : notes)
        steps.push_back(std::min(noteHz(n) / synthRate, 0.45));
    double phase = 0.0;
    double duty = voice.duty;
    double filtered = 0.0;
    for (std::int64_t f = start; f < end; ++f) {
        const std::int64_t t = f - start;
        if (t % controlFrames == 0)
            duty = clampDuty(voice.duty + voice.pwmDepth * std::sin(twoPi * voice.pwmRate * seconds(f)));
        // Phase runs on across the note changes, as on the chips that made this sound.
        const double dt = steps[static_cast<std::size_t>((t / tick) % static_cast<std::int64_t>(steps.size()))];
        filtered += lowPass * (pulseSample(phase, dt, duty) - filtered);
        phase += dt;
        if (phase >= 1.0)
            phase -= 1.0;
        addFrame(mix, f, filtered * envelope.next() * gain, gains);
    }
}

void triangleNote(Mix& mix, const Envelope& envelopeShape, std::int64_t start, std::int64_t length,
                  float note, float gain, float pan)
{
    EnvelopeRun envelope(envelopeShape, length);
    const std::int64_t end = std::min(start + EnvelopeRun::span(envelopeShape, length), mix.frames());
    const PanGains gains = panGains(pan);
    const double dt = noteHz(note) / synthRate;
    const double lowPass = onePole(6000.0);
    double phase = 0.0;
    double filtered = 0.0;
    for (std::int64_t f = start; f < end; ++f) {
        // A triangle from -1 to 1, quantised to 16 levels in steps of 2/15, then smoothed by the
        // fixed 6 kHz low-pass.
        const double triangle = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
        const double stepped = std::floor((triangle + 1.0) * 7.5 + 0.5) / 7.5 - 1.0;
        filtered += lowPass * (stepped - filtered);
        phase += dt;
        if (phase >= 1.0)
            phase -= 1.0;
        addFrame(mix, f, filtered * envelope.next() * gain, gains);
    }
}

void kickDrum(Mix& mix, std::int64_t start, float gain)
{
    const std::int64_t end = std::min(start + frames(0.45), mix.frames());
    NoiseRegister noise;
    double phase = 0.0;
    for (std::int64_t f = start; f < end; ++f) {
        const double t = seconds(f - start);
        // Pitch sweeps from 168 Hz toward 48 Hz with a 30 ms time constant; accumulating phase
        // keeps the sweep continuous.
        phase += (48.0 + 120.0 * std::exp(-t / 0.03)) / synthRate;
        // A 1 ms linear fade-in avoids a click at the onset; the body then decays with a 170 ms
        // time constant.
        const double body = std::sin(twoPi * phase) * std::min(1.0, t / 0.001) * std::exp(-t / 0.17);
        const double click = 0.35 * noise.next() * std::exp(-t / 0.003);
        addFrame(mix, f, (body + click) * gain, {0.7071f, 0.7071f});
    }
}

void snareDrum(Mix& mix, std::int64_t start, float gain, float pan)
{
    const std::int64_t end = std::min(start + frames(0.5), mix.frames());
    const PanGains gains = panGains(pan);
    const double lowPass = onePole(7000.0);
    NoiseRegister noise;
    double filtered = 0.0;
    double phase = 0.0;
    for (std::int64_t f = start; f < end; ++f) {
        const double t = seconds(f - start);
        // The rattle is low-passed register noise, while the tone sweeps from 225 Hz down to 165
        // Hz.
        filtered += lowPass * (noise.next() - filtered);
        phase += (165.0 + 60.0 * std::exp(-t / 0.02)) / synthRate;
        const double tone = 0.6 * std::sin(twoPi * phase) * std::exp(-t / 0.045);
        const double rattle = filtered * std::exp(-t / 0.11);
        addFrame(mix, f, (tone + rattle) * std::min(1.0, t / 0.0007) * gain, gains);
    }
}

void hiHat(Mix& mix, std::int64_t start, bool open, float gain, float pan)
{
    const double decay = open ? 0.14 : 0.028;
    // The sound is cut after seven time constants, where exp(-7) is below a thousandth.
    const std::int64_t end = std::min(start + frames(decay * 7.0), mix.frames());
    const PanGains gains = panGains(pan);
    const double lowPass = onePole(6500.0);
    NoiseRegister noise;
    double low = 0.0;
    for (std::int64_t f = start; f < end; ++f) {
        const double t = seconds(f - start);
        const double x = noise.next();
        low += lowPass * (x - low);
        // Subtracting the low-passed noise leaves only its high part, which acts as a simple
        // high-pass.
        addFrame(mix, f, (x - low) * std::exp(-t / decay) * gain, gains);
    }
}

void crashCymbal(Mix& mix, std::int64_t start, float gain)
{
    const std::int64_t end = std::min(start + frames(4.5), mix.frames());
    const double lowPass = onePole(3500.0);
    // Each side its own noise, so the cymbal spreads wide without a reverb.
    NoiseRegister whiteLeft(false, 1), whiteRight(false, 0x2B5D);
    // Short-mode noise, held for three frames at a time, adds a metallic layer shared by both
    // sides.
    NoiseRegister metal(true);
    double metalValue = 0.0;
    double lowLeft = 0.0, lowRight = 0.0;
    for (std::int64_t f = start; f < end; ++f) {
        const double t = seconds(f - start);
        if ((f - start) % 3 == 0)
            metalValue = 0.4 * metal.next();
        const double level = std::min(1.0, t / 0.002) * std::exp(-t / 0.75) * gain;
        const double left = whiteLeft.next() + metalValue;
        const double right = whiteRight.next() + metalValue;
        lowLeft += lowPass * (left - lowLeft);
        lowRight += lowPass * (right - lowRight);
        mix.left[f] += static_cast<float>((left - lowLeft) * level);
        mix.right[f] += static_cast<float>((right - lowRight) * level);
    }
}

void tomDrum(Mix& mix, std::int64_t start, float note, float gain, float pan)
{
    const std::int64_t end = std::min(start + frames(0.6), mix.frames());
    const PanGains gains = panGains(pan);
    const double hz = noteHz(note);
    double phase = 0.0;
    for (std::int64_t f = start; f < end; ++f) {
        const double t = seconds(f - start);
        // Pitch starts 60% above the note and settles to it with a 40 ms time constant.
        phase += hz * (1.0 + 0.6 * std::exp(-t / 0.04)) / synthRate;
        addFrame(mix, f, std::sin(twoPi * phase) * std::min(1.0, t / 0.001) * std::exp(-t / 0.16) * gain, gains);
    }
}

void noiseRiser(Mix& mix, std::int64_t start, std::int64_t length, float lowHz, float highHz, float gain)
{
    const std::int64_t end = std::min(start + length, mix.frames());
    NoiseRegister noise;
    double low = 0.0;
    double band = 0.0;
    double coefficient = 0.0;
    for (std::int64_t f = start; f < end; ++f) {
        // share runs from 0 to just under 1; it sweeps the cutoff exponentially from lowHz to
        // highHz and, squared, shapes the volume.
        const double share = static_cast<double>(f - start) / static_cast<double>(length);
        if ((f - start) % controlFrames == 0) {
            const double hz = lowHz * std::pow(highHz / lowHz, share);
            // The half rate in the coefficient matches the two filter steps taken per frame.
            coefficient = 2.0 * std::sin(std::numbers::pi * hz / (2.0 * synthRate));
        }
        const double x = noise.next();
        // Two state-variable steps per frame keep the filter stable up to high cutoffs.
        for (int k = 0; k < 2; ++k) {
            low += coefficient * band;
            // Damping 0.7 sets the resonance; only the low-pass output is used.
            band += coefficient * (x - low - 0.7 * band);
        }
        const double value = low * share * share * gain;
        mix.left[f] += static_cast<float>(value * 0.7071);
        mix.right[f] += static_cast<float>(value * 0.7071);
    }
}

void lowPass(Mix& mix, const std::vector<CutoffPoint>& points, float resonance)
{
    if (points.empty())
        return;
    // Resonance 0 gives damping 2 (no peak) and 1 gives 0.2 (a strong peak); values outside 0..1
    // are clamped.
    const double damping = 2.0 - 1.8 * std::clamp(resonance, 0.0f, 1.0f);
    double lowLeft = 0.0, bandLeft = 0.0, lowRight = 0.0, bandRight = 0.0;
    double coefficient = 0.0;
    std::size_t next = 0;  // first point after the current frame
    for (std::int64_t f = 0; f < mix.frames(); ++f) {
        if (f % controlFrames == 0) {
            // next only ever advances, so points must be sorted by frame; the search then costs
            // nothing extra across the mix.
            while (next < points.size() && points[next].frame <= f)
                ++next;
            double hz;
            if (next == 0) {
                hz = points.front().hz;
            } else if (next == points.size()) {
                hz = points.back().hz;
            } else {
                const CutoffPoint& a = points[next - 1];
                const CutoffPoint& b = points[next];
                // The cutoff moves exponentially between points: halfway from 200 Hz to 800 Hz
                // gives 400 Hz.
                const double share = static_cast<double>(f - a.frame) / static_cast<double>(b.frame - a.frame);
                hz = a.hz * std::pow(static_cast<double>(b.hz) / a.hz, share);
            }
            // Cutoffs above 12 kHz are held there, which bounds the coefficient the two-step
            // filter receives.
            coefficient = 2.0 * std::sin(std::numbers::pi * std::min(hz, 12000.0) / (2.0 * synthRate));
        }
        for (int k = 0; k < 2; ++k) {
            lowLeft += coefficient * bandLeft;
            bandLeft += coefficient * (mix.left[f] - lowLeft - damping * bandLeft);
            lowRight += coefficient * bandRight;
            bandRight += coefficient * (mix.right[f] - lowRight - damping * bandRight);
        }
        mix.left[f] = static_cast<float>(lowLeft);
        mix.right[f] = static_cast<float>(lowRight);
    }
}

void pingPongEcho(const Mix& send, Mix& mix, std::int64_t delay, float feedback, float wet)
{
    if (delay <= 0)
        return;
    // Each line holds exactly one delay; slot f % delay is read before it is overwritten, so every
    // value comes back delay frames later.
    std::vector<double> lineLeft(static_cast<std::size_t>(delay)), lineRight(static_cast<std::size_t>(delay));
    const double damping = onePole(3200.0);  // every repeat a little darker
    double dampLeft = 0.0, dampRight = 0.0;
    const std::int64_t end = std::min(send.frames(), mix.frames());
    for (std::int64_t f = 0; f < end; ++f) {
        const std::size_t slot = static_cast<std::size_t>(f % delay);
        const double outLeft = lineLeft[slot];
        const double outRight = lineRight[slot];
        dampLeft += damping * (outLeft - dampLeft);
        dampRight += damping * (outRight - dampRight);
        // The mono send enters only the left line, and each line is fed from the other's damped
        // output, so repeats alternate left, right, left at one delay apart, each scaled by
        // feedback.
        lineLeft[slot] = 0.5 * (send.left[f] + send.right[f]) + feedback * dampRight;
        lineRight[slot] = feedback * dampLeft;
        mix.left[f] += static_cast<float>(outLeft * wet);
        mix.right[f] += static_cast<float>(outRight * wet);
    }
}

void addMix(Mix& mix, const Mix& source, float gain)
{
    // Only frames that both mixes have are summed; any frames of mix beyond the source stay
    // unchanged.
    const std::int64_t end = std::min(mix.frames(), source.frames());
    for (std::int64_t f = 0; f < end; ++f) {
        mix.left[f] += source.left[f] * gain;
        mix.right[f] += source.right[f] * gain;
    }
}
