#pragma once
#include <cstdint>

// Music on SDL2_mixer, one stream at a time, in the shape the start-up expects.
bool audioInit();                                // opens the output device at 44100 Hz
std::uint32_t audioOpenStream(const char* path); // 0 when the file cannot be opened as music
bool audioStart();
bool audioPlay(std::uint32_t stream);            // plays once from the start, no loop
bool audioStop();
bool audioFree();                                // closes everything; safe after any failure
