/*
 * Forwards the browser's platform services to JavaScript on Module.page through EM_JS bridges,
 * which hand back 1 or 0 for the page's true or false and convert C strings with UTF8ToString.
 * Every method first tests fixedFps. Above zero, audio succeeds without calling the page, messages
 * go to stderr and the clock counts reads. At zero, the page does the work and the clock is
 * performance.now() in microseconds.
 */
#include "platform/web_platform.h"

#include <emscripten.h>

#include <cstdio>

// The page has fetched and decoded the music before the gesture that starts the demo, so
// that opening the stream can answer at once, as it does natively.
EM_JS(int, pageAudioInit, (), { return Module.page.audioInit() ? 1 : 0; });
EM_JS(int, pageAudioOpen, (const char* path), { return Module.page.audioOpen(UTF8ToString(path)); });
EM_JS(int, pageAudioStart, (), { return Module.page.audioStart() ? 1 : 0; });
EM_JS(int, pageAudioPlay, (int stream), { return Module.page.audioPlay(stream) ? 1 : 0; });
EM_JS(int, pageAudioStop, (), { return Module.page.audioStop() ? 1 : 0; });
EM_JS(int, pageAudioFree, (), { return Module.page.audioFree() ? 1 : 0; });
EM_JS(void, pageMessageBox, (const char* text, const char* caption), {
    Module.page.messageBox(UTF8ToString(text), UTF8ToString(caption));
});

bool WebPlatform::audioInit()
{
    return fixedFps > 0 || pageAudioInit() != 0;
}

std::uint32_t WebPlatform::audioOpenStream(const char* path)
{
    return fixedFps > 0 ? 1 : std::uint32_t(pageAudioOpen(path));
}

bool WebPlatform::audioStart()
{
    return fixedFps > 0 || pageAudioStart() != 0;
}

bool WebPlatform::audioPlay(std::uint32_t stream)
{
    return fixedFps > 0 || pageAudioPlay(int(stream)) != 0;
}

bool WebPlatform::audioStop()
{
    return fixedFps > 0 || pageAudioStop() != 0;
}

bool WebPlatform::audioFree()
{
    return fixedFps > 0 || pageAudioFree() != 0;
}

void WebPlatform::messageBox(const char* text, const char* caption, void*)
{
    if (fixedFps > 0)
        std::fprintf(stderr, "%s: %s", caption, text);
    else
        pageMessageBox(text, caption);
}

std::int64_t WebPlatform::counterFrequency()
{
    return fixedFps > 0 ? fixedFps : 1000000;
}

std::int64_t WebPlatform::counterNow()
{
    // Post-increment gives 0 on the first read, then 1, 2 and so on, so at fixedFps 60 each later
    // read lies one tick, 1/60 s, after the last.
    if (fixedFps > 0)
        return ticks++;
    return std::int64_t(emscripten_get_now() * 1000.0);  // performance.now(), in microseconds
}
