/*
 * Each recording call appends a line naming itself and its arguments through note, then answers
 * from the fields the test set, so a whole start-up can be checked as one string of calls in the
 * order they happened.
 */
#include "tests/support/recording_platform.h"

#include <cstdio>

bool RecordingPlatform::addFontFile(const char* path)
{
    note("addFontFile " + std::string(path));
    return true;
}

bool RecordingPlatform::removeFontFile(const char* path)
{
    note("removeFontFile " + std::string(path));
    return true;
}

bool RecordingPlatform::audioInit()
{
    note("audioInit");
    return audioInitResult;
}

std::uint32_t RecordingPlatform::audioOpenStream(const char* path)
{
    note("audioOpenStream " + std::string(path));
    return streamResult;
}

bool RecordingPlatform::audioStart()
{
    note("audioStart");
    return true;
}

bool RecordingPlatform::audioPlay(std::uint32_t stream)
{
    note("audioPlay " + std::to_string(stream));
    return true;
}

bool RecordingPlatform::audioStop()
{
    note("audioStop");
    return true;
}

bool RecordingPlatform::audioFree()
{
    note("audioFree");
    return true;
}

bool RecordingPlatform::audioPlayFrom(std::uint32_t stream, double seconds)
{
    // Three decimals, so a seek to half a second is written "audioPlayFrom 7 0.500", the text a
    // test compares against.
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    note("audioPlayFrom " + std::to_string(stream) + " " + text);
    return true;
}

bool RecordingPlatform::musicPlayed(double& seconds)
{
    note("musicPlayed");
    // The position is written out even when musicPlaying is false, so the caller always gets
    // musicSeconds.
    seconds = musicSeconds;
    return musicPlaying;
}

void RecordingPlatform::messageBox(const char* text, const char* caption, void* ownerWindow)
{
    // The owner is kept so a test can check the box was given the demo's window.
    lastOwnerWindow = ownerWindow;
    note("messageBox [" + std::string(text) + "] [" + caption + "]");
}

std::int64_t RecordingPlatform::counterFrequency()
{
    note("counterFrequency");
    return frequency;
}

std::int64_t RecordingPlatform::counterNow()
{
    note("counterNow");
    return counter;
}

std::string summary(const std::vector<std::string>& calls)
{
    std::string s;
    // Walks the list run by run: for a, a, a, b the inner loop counts a run of 3, writes "a x3",
    // and i jumps to 3, giving "a x3 | b"; an empty list gives "".
    for (std::size_t i = 0; i < calls.size();) {
        std::size_t run = 1;
        while (i + run < calls.size() && calls[i + run] == calls[i])
            ++run;
        if (!s.empty())
            s += " | ";
        s += calls[i];
        if (run > 1)
            s += " x" + std::to_string(run);
        i += run;
    }
    return s;
}
