#include <SDL.h>
#include <SDL_mixer.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/regular_file.h"
#include "base/unusable_file.h"
#include "platform/sdl/mp3_lead_in.h"
#include "platform/sdl/sdl_platform.h"

// Music on SDL2_mixer, one stream at a time.

static bool deviceOpen = false;
static Mix_Music* music = nullptr;
static double musicStart = 0;  // seconds into the decoded stream where the tune starts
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

// Where the tune starts in what the mixer decodes from the file fd. Its own MP3 decoder
// (dr_mp3, the Windows build's) plays what libmpg123 skips by the LAME tag, 51 ms of it in
// our music, which would put the sound behind the pictures.
static double tuneStart(int fd)
{
    if (Mix_HasMusicDecoder("MPG123") || !Mix_HasMusicDecoder("DRMP3"))
        return 0;
    std::uint8_t head[10];
    std::uint8_t frame[256];
    if (readAt(fd, head, sizeof head, 0) != std::int64_t(sizeof head))
        return 0;
    const std::int64_t got = readAt(fd, frame, sizeof frame, std::int64_t(id3v2Size(head, sizeof head)));
    const Mp3LeadIn leadIn = got > 0 ? mp3LeadIn(frame, std::size_t(got)) : Mp3LeadIn{};
    // Half a sample on: the decoder seeks to the sample the time falls in.
    return leadIn.samples > 0 ? (double(leadIn.samples) + 0.5) / leadIn.sampleRate : 0;
}

// The stream is an MP3 or nothing: a file of another kind under the music's name would play
// as something nobody meant, or as silence.
std::uint32_t SdlPlatform::audioOpenStream(const char* path)
{
    if (!deviceOpen)
        return 0;
    std::string reason;
    const int fd = openRegularFile(path, reason);
    musicStart = fd < 0 ? 0 : tuneStart(fd);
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
    // 0 loops: the tune plays once. No fade: it starts at full volume, from where the tune does.
    return (musicStart > 0 ? Mix_FadeInMusicPos(music, 0, 0, musicStart) : Mix_PlayMusic(music, 0)) == 0;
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
