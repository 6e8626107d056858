#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

static bool deviceOpen = false;
static Mix_Music* music = nullptr;
static constexpr std::uint32_t musicHandle = 1;

bool audioInit()
{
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

std::uint32_t audioOpenStream(const char* path)
{
    if (!deviceOpen)
        return 0;
    music = Mix_LoadMUS(path);
    return music ? musicHandle : 0;
}

bool audioStart()
{
    return deviceOpen;  // SDL_mixer's output runs from open; nothing to start
}

bool audioPlay(std::uint32_t stream)
{
    if (stream != musicHandle || !music)
        return false;
    return Mix_PlayMusic(music, 0) == 0;  // 0 loops: the tune plays once
}

bool audioStop()
{
    if (deviceOpen)
        Mix_HaltMusic();
    return deviceOpen;
}

bool audioFree()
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
