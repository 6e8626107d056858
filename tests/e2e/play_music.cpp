// Plays a music file through the program's own audio (SdlPlatform: SDL2_mixer, whichever MP3
// decoder it has, from where the tune starts) and keeps what the mixer hands the device from
// the start of the tune to its end: raw samples, 16-bit little-endian stereo at 44100 Hz.
// Debian's mixer decodes with libmpg123, the Windows build's with its own dr_mp3; the Windows
// tests compare the two.
//   play_music IN.mp3 OUT.raw
// Run it in an empty directory: SDL's disk driver writes a file 0 there, removed at the end.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <vector>

#include "platform/sdl/sdl_platform.h"

namespace {

std::vector<Uint8> heard;
bool ending = false;  // the tune ended in the buffer being mixed

// On the audio thread, after each buffer is mixed. Music starts under the audio lock, so a
// buffer holds it from its first sample on; the last one holds its end and then silence.
void SDLCALL keep(void*, Uint8* stream, int length)
{
    if (Mix_PlayingMusic() || ending)
        heard.insert(heard.end(), stream, stream + length);
    ending = false;
}

void SDLCALL ended()
{
    ending = true;
}

void SDLCALL quiet(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: play_music IN.mp3 OUT.raw\n");
        return 2;
    }
    // SDL's disk driver, which writes what it gets to a file as fast as it comes, rather than
    // at the speed of a sound card. The file is named as the delay: on Windows SDL reads both
    // variables into one buffer, and the second read renames the first.
    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    SDL_setenv("SDL_DISKAUDIOFILE", "0", 1);
    SDL_setenv("SDL_DISKAUDIODELAY", "0", 1);
    SDL_LogSetOutputFunction(quiet, nullptr);  // the driver warns that it is one for testing
    SdlPlatform audio;
    if (!audio.audioInit()) {
        std::fprintf(stderr, "play_music: no audio output: %s\n", Mix_GetError());
        return 1;
    }
    int rate = 0;
    int channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels) || rate != 44100 || format != AUDIO_S16LSB || channels != 2) {
        std::fprintf(stderr, "play_music: the output is %d Hz, format %#x, %d channels\n", rate, format, channels);
        return 1;
    }
    const std::uint32_t stream = audio.audioOpenStream(argv[1]);
    if (stream == 0)
        return 1;  // the platform said why
    Mix_SetPostMix(keep, nullptr);
    Mix_HookMusicFinished(ended);
    audio.audioStart();
    if (!audio.audioPlay(stream)) {
        std::fprintf(stderr, "play_music: cannot play %s: %s\n", argv[1], Mix_GetError());
        return 1;
    }
    while (Mix_PlayingMusic())
        SDL_Delay(10);
    audio.audioFree();  // the device is closed: nothing is mixed any more
    std::remove("0");
    std::FILE* out = std::fopen(argv[2], "wb");
    const bool written = out && std::fwrite(heard.data(), 1, heard.size(), out) == heard.size();
    if (!out || std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "play_music: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
