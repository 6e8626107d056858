/*
 * Plays music through SDL2_mixer, keeping its state in file-scope variables: deviceOpen records
 * that audioInit opened the device, and music holds the one loaded track, reached through the
 * fixed handle 1. Calls run init, open stream, play, then stop or free. audioFree undoes init in
 * reverse order and clears the flag.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/system_platform.h"

// Music on SDL2_mixer, one stream at a time.

static bool deviceOpen = false;
static Mix_Music* music = nullptr;
// The only handle audioOpenStream hands out; it must differ from 0, which callers read as failure.
static constexpr std::uint32_t musicHandle = 1;

bool SystemPlatform::audioInit()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM are ours
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        // Undo Mix_Init and the subsystem here, because deviceOpen stays false and audioFree would
        // then do nothing.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    deviceOpen = true;
    return true;
}

std::uint32_t SystemPlatform::audioOpenStream(const char* path)
{
    if (!deviceOpen)
        return 0;
    music = Mix_LoadMUS(path);
    return music ? musicHandle : 0;
}

bool SystemPlatform::audioStart()
{
    return deviceOpen;  // SDL_mixer's output runs from open; nothing to start
}

bool SystemPlatform::audioPlay(std::uint32_t stream)
{
    if (stream != musicHandle || !music)
        return false;
    return Mix_PlayMusic(music, 0) == 0;  // 0 loops: the tune plays once
}

bool SystemPlatform::audioStop()
{
    if (deviceOpen)
        Mix_HaltMusic();
    return deviceOpen;
}

bool SystemPlatform::audioFree()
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
