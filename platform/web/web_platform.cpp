#include "platform/web/web_platform.h"

#include <emscripten.h>

// The page has fetched and decoded the music before the gesture that starts the demo, so
// that opening the stream can answer at once, as it does natively.
EM_JS(int, pageAudioInit, (), { return Module.page.audioInit() ? 1 : 0; });
EM_JS(int, pageAudioOpen, (const char* path), { return Module.page.audioOpen(UTF8ToString(path)); });
EM_JS(int, pageAudioStart, (), { return Module.page.audioStart() ? 1 : 0; });
EM_JS(int, pageAudioPlay, (int stream), { return Module.page.audioPlay(stream) ? 1 : 0; });
EM_JS(int, pageAudioStop, (), { return Module.page.audioStop() ? 1 : 0; });
EM_JS(int, pageAudioFree, (), { return Module.page.audioFree() ? 1 : 0; });
// Until the page gives them (Module.page.audioPlayFrom(stream, seconds) -> bool, and
// Module.page.musicPlayed() -> the seconds into the tune heard now, or -1 while none plays),
// the music plays only from its start and the clock is performance.now().
EM_JS(int, pageAudioPlayFrom, (int stream, double seconds), {
    if (Module.page.audioPlayFrom)
        return Module.page.audioPlayFrom(stream, seconds) ? 1 : 0;
    return seconds == 0 && Module.page.audioPlay(stream) ? 1 : 0;
});
EM_JS(double, pageMusicPlayed, (), { return Module.page.musicPlayed ? Module.page.musicPlayed() : -1; });
EM_JS(void, pageMessageBox, (const char* text, const char* caption), {
    Module.page.messageBox(UTF8ToString(text), UTF8ToString(caption));
});

bool WebPlatform::audioInit()
{
    return pageAudioInit() != 0;
}

std::uint32_t WebPlatform::audioOpenStream(const char* path)
{
    return std::uint32_t(pageAudioOpen(path));
}

bool WebPlatform::audioStart()
{
    return pageAudioStart() != 0;
}

bool WebPlatform::audioPlay(std::uint32_t stream)
{
    return pageAudioPlay(int(stream)) != 0;
}

bool WebPlatform::audioStop()
{
    return pageAudioStop() != 0;
}

bool WebPlatform::audioFree()
{
    return pageAudioFree() != 0;
}

bool WebPlatform::audioPlayFrom(std::uint32_t stream, double seconds)
{
    return pageAudioPlayFrom(int(stream), seconds) != 0;
}

bool WebPlatform::musicPlayed(double& seconds)
{
    const double played = pageMusicPlayed();
    if (!(played >= 0))
        return false;
    seconds = played;
    return true;
}

void WebPlatform::messageBox(const char* text, const char* caption, void*)
{
    pageMessageBox(text, caption);
}

std::int64_t WebPlatform::counterNow()
{
    return std::int64_t(emscripten_get_now() * 1000.0);  // performance.now(), in microseconds
}
