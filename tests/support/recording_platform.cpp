#include "tests/support/recording_platform.h"

bool RecordingPlatform::displayOpen(const char* title, int width, int height)
{
    calls.push_back("displayOpen " + std::string(title) + " " + std::to_string(width) + "x" +
                    std::to_string(height));
    return displayOpenResult;
}

bool RecordingPlatform::displayAddCloseHandler(CloseHandler handler)
{
    calls.push_back("addCloseHandler");
    closeHandlers.push_back(handler);
    return true;
}

bool RecordingPlatform::displayPresent(const Pixel* pixels)
{
    calls.push_back("present");
    ++presents;
    for (int i = 0; i < 640 * 480; ++i)
        if (pixels[i] != 0) {
            ++nonBlackPresents;
            break;
        }
    return true;
}

bool RecordingPlatform::addFontFile(const char* path)
{
    calls.push_back("addFontFile " + std::string(path));
    return true;
}

bool RecordingPlatform::removeFontFile(const char* path)
{
    calls.push_back("removeFontFile " + std::string(path));
    return true;
}

bool RecordingPlatform::audioInit()
{
    calls.push_back("audioInit");
    return audioInitResult;
}

std::uint32_t RecordingPlatform::audioOpenStream(const char* path)
{
    calls.push_back("audioOpenStream " + std::string(path));
    return streamResult;
}

bool RecordingPlatform::audioStart()
{
    calls.push_back("audioStart");
    return true;
}

bool RecordingPlatform::audioPlay(std::uint32_t stream)
{
    calls.push_back("audioPlay " + std::to_string(stream));
    return true;
}

bool RecordingPlatform::audioStop()
{
    calls.push_back("audioStop");
    return true;
}

bool RecordingPlatform::audioFree()
{
    calls.push_back("audioFree");
    return true;
}

void RecordingPlatform::messageBox(const char* text, const char* caption)
{
    calls.push_back("messageBox [" + std::string(text) + "] [" + caption + "]");
}

std::int64_t RecordingPlatform::counterFrequency()
{
    calls.push_back("counterFrequency");
    return frequency;
}

std::int64_t RecordingPlatform::counterNow()
{
    calls.push_back("counterNow");
    return counter;
}

std::string RecordingPlatform::summary() const
{
    std::string s;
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
