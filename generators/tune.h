#pragma once
#include <cstdint>
#include <vector>

// The demo's tune: 125 beats a minute in 4/4, sixteen steps a bar, thirteen sections of
// eight bars, then the last chord rings out.
constexpr int tuneRate = 44100;
constexpr std::int64_t tuneStepFrames = 5292;  // a sixteenth note: 60 / 125 / 4 s, exact at 44.1 kHz
constexpr int tuneBars = 13 * 8;
constexpr std::int64_t tuneTailFrames = tuneRate * 7 / 2;
constexpr std::int64_t tuneFrames = tuneBars * 16 * tuneStepFrames + tuneTailFrames;

// The whole tune as interleaved 16-bit stereo, tuneFrames frames, peaking just under full scale.
std::vector<std::int16_t> renderTune();
