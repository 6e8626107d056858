#include <SDL.h>
#include <SDL_mixer.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/regular_file.h"
#include "base/unusable_file.h"
#include "platform/sdl/sdl_platform.h"

// Music on SDL2_mixer, one stream at a time.

static bool deviceOpen = false;
static Mix_Music* music = nullptr;
static constexpr std::uint32_t musicHandle = 1;

bool SdlPlatform::audioInit()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM are ours
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    deviceOpen = true;
    return true;
}

static const char* kindOf(Mix_MusicType type)
{
    switch (type) {
    case MUS_WAV: return "WAV";
    case MUS_MOD: return "MOD";
    case MUS_MID: return "MIDI";
    case MUS_OGG: return "Ogg Vorbis";
    case MUS_FLAC: return "FLAC";
    case MUS_OPUS: return "Opus";
    default: return "other";
    }
}

// The stream is an MP3 or nothing: a file of another kind under the music's name would play
// as something nobody meant, or as silence.
std::uint32_t SdlPlatform::audioOpenStream(const char* path)
{
    if (!deviceOpen)
        return 0;
    std::string reason;
    const int fd = openRegularFile(path, reason);
    std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "rb");
    if (fd >= 0 && !file) {
        reason = std::strerror(errno);
        closeFile(fd);
    }
    if (file) {
        music = Mix_LoadMUS_RW(SDL_RWFromFP(file, SDL_TRUE), 1);
        if (!music) {
            reason = Mix_GetError();
        } else if (Mix_GetMusicType(music) != MUS_MP3) {
            reason = std::string("not an MP3 stream but ") + kindOf(Mix_GetMusicType(music)) + " audio";
            Mix_FreeMusic(music);
            music = nullptr;
        }
    }
    if (!music)
        reportUnusableFile(path, reason, "play");
    return music ? musicHandle : 0;
}

bool SdlPlatform::audioStart()
{
    return deviceOpen;  // SDL_mixer's output runs from open; nothing to start
}

bool SdlPlatform::audioPlay(std::uint32_t stream)
{
    if (stream != musicHandle || !music)
        return false;
    return Mix_PlayMusic(music, 0) == 0;  // 0 loops: the tune plays once
}

bool SdlPlatform::audioStop()
{
    if (deviceOpen)
        Mix_HaltMusic();
    return deviceOpen;
}

bool SdlPlatform::audioFree()
{
    if (!deviceOpen)
        return false;
    Mix_HaltMusic();
    if (music)
        Mix_FreeMusic(music);
    music = nullptr;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceOpen = false;
    return true;
}
