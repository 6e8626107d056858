#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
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
static Mp3LeadIn leadIn;  // what the decoder plays before the tune starts; none: it starts at once
static constexpr std::uint32_t musicHandle = 1;

namespace {

using Clock = std::chrono::steady_clock;

// How far the device has taken the music. The mixer's thread counts each buffer as it goes to
// the device (postMix); the frame loop reads the count (musicPlayed). Counting rather than
// asking the decoder where it is: a decoder reads ahead of what is heard. The lock is taken
// inside the mixer's own and never around a mixer call, so neither can wait for the other.
struct Played {
    SDL_mutex* lock = nullptr;
    int rate = 44100;           // the device's samples a second
    bool starting = false;      // played from `first`, no buffer of it taken yet
    bool counting = false;      // buffers of it are being taken
    bool finished = false;      // the tune ran out
    std::int64_t first = 0;     // the tune's sample it was played from
    std::int64_t taken = 0;     // samples of it taken since, the last buffer included
    std::int64_t lastBuffer = 0;
    Clock::time_point takenAt;  // when the last buffer went to the device
};
Played played;

// On the mixer's thread, after each buffer is mixed (the music first): a buffer holds the
// music from its first sample, as the music starts under the mixer's lock; the one in which
// it ends is not counted, the music no longer playing by then.
void SDLCALL postMix(void*, Uint8*, int length)
{
    const bool playing = Mix_PlayingMusic() != 0;
    const Clock::time_point now = Clock::now();
    SDL_LockMutex(played.lock);
    if (playing && (played.starting || played.counting)) {
        played.starting = false;
        played.counting = true;
        played.lastBuffer = length / 4;  // 16-bit stereo
        played.taken += played.lastBuffer;
        played.takenAt = now;
    } else if (played.counting || played.finished) {
        played.starting = played.counting = false;
    }
    SDL_UnlockMutex(played.lock);
}

void SDLCALL musicFinished()
{
    SDL_LockMutex(played.lock);
    played.finished = true;
    SDL_UnlockMutex(played.lock);
}

// Nothing plays from here on, as far as the clock is told.
void forgetPlayed()
{
    SDL_LockMutex(played.lock);
    played.starting = played.counting = played.finished = false;
    SDL_UnlockMutex(played.lock);
}

}  // namespace

bool SdlPlatform::audioInit()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    if (!played.lock)
        played.lock = SDL_CreateMutex();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    played.rate = Mix_QuerySpec(&rate, &format, &channels) && rate > 0 ? rate : 44100;
    Mix_SetPostMix(postMix, nullptr);
    Mix_HookMusicFinished(musicFinished);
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
static Mp3LeadIn leadInOf(int fd)
{
    if (Mix_HasMusicDecoder("MPG123") || !Mix_HasMusicDecoder("DRMP3"))
        return {};
    std::uint8_t head[10];
    std::uint8_t frame[256];
    if (readAt(fd, head, sizeof head, 0) != std::int64_t(sizeof head))
        return {};
    const std::int64_t got = readAt(fd, frame, sizeof frame, std::int64_t(id3v2Size(head, sizeof head)));
    return got > 0 ? mp3LeadIn(frame, std::size_t(got)) : Mp3LeadIn{};
}

// The stream is an MP3 or nothing: a file of another kind under the music's name would play
// as something nobody meant, or as silence.
std::uint32_t SdlPlatform::audioOpenStream(const char* path)
{
    if (!deviceOpen)
        return 0;
    std::string reason;
    const int fd = openRegularFile(path, reason);
    leadIn = fd < 0 ? Mp3LeadIn{} : leadInOf(fd);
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
    return audioPlayFrom(stream, 0);
}

bool SdlPlatform::audioPlayFrom(std::uint32_t stream, double seconds)
{
    if (stream != musicHandle || !music || !(seconds >= 0))
        return false;
    // Halted first, so that whatever the mixer's thread sees playing from here on is this.
    Mix_HaltMusic();
    forgetPlayed();
    // The sample of the decoded stream to start on, at the file's rate, and its time half a
    // sample on: the decoders seek to the sample the time falls in (libmpg123's lands on it
    // exactly, checked against a whole decode).
    const int fileRate = leadIn.samples > 0 ? leadIn.sampleRate : played.rate;
    const std::int64_t decoded = leadIn.samples + std::llround(seconds * fileRate);
    const double position = decoded > 0 ? (double(decoded) + 0.5) / fileRate : 0;
    const double length = Mix_MusicDuration(music);
    if (length > 0 && position >= length)
        return false;  // past the end: silence, as after the tune
    SDL_LockMutex(played.lock);
    played.starting = true;
    played.first = std::llround(seconds * played.rate);
    played.taken = 0;
    SDL_UnlockMutex(played.lock);
    // 0 loops: the tune plays once. No fade: it starts at full volume, from where the tune does.
    if ((position > 0 ? Mix_FadeInMusicPos(music, 0, 0, position) : Mix_PlayMusic(music, 0)) == 0)
        return true;
    forgetPlayed();
    return false;
}

bool SdlPlatform::musicPlayed(double& seconds)
{
    if (!deviceOpen)
        return false;
    SDL_LockMutex(played.lock);
    const Played p = played;
    SDL_UnlockMutex(played.lock);

    // A device that takes no buffer for two seconds while we go on asking (a hung sound
    // server) plays nothing: the answer is no until it takes one, so that the picture runs on
    // without it. Gaps between questions of more than a quarter second are a stall of our own
    // (a stopped process, whose device is stopped with it) and do not count.
    static Clock::time_point asked;
    static std::int64_t takenThen = -1;  // -1: none taken yet
    static double stillFor = 0;
    const Clock::time_point now = Clock::now();
    const double gap = std::chrono::duration<double>(now - asked).count();
    asked = now;
    if (const std::int64_t taken = p.starting ? -1 : p.taken; taken != takenThen) {
        takenThen = taken;
        stillFor = 0;
    } else if (gap < 0.25) {
        stillFor += gap;
    }
    if (stillFor > 2.0)
        return false;

    if (p.starting) {
        seconds = double(p.first) / p.rate;  // the device has not taken any yet
        return true;
    }
    if (!p.counting)
        return false;
    // The last buffer plays from when it went to the device, and no further than its end
    // however long the wait for the next (a stopped process, a stalled device).
    const double since = std::chrono::duration<double>(now - p.takenAt).count();
    const double into = std::clamp(since * p.rate, 0.0, double(p.lastBuffer));
    seconds = (double(p.first + p.taken - p.lastBuffer) + into) / p.rate;
    return true;
}

bool SdlPlatform::audioStop()
{
    if (deviceOpen) {
        Mix_HaltMusic();
        forgetPlayed();
    }
    return deviceOpen;
}

bool SdlPlatform::audioFree()
{
    if (!deviceOpen)
        return false;
    Mix_HaltMusic();
    forgetPlayed();
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HookMusicFinished(nullptr);
    if (music)
        Mix_FreeMusic(music);
    music = nullptr;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceOpen = false;
    return true;
}
