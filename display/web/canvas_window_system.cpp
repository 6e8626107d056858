// The window system of the browser: the page's canvas (web/page.js keeps it). The page
// queues the events (the tab hidden or shown, Escape, a key) and shows each picture with
// putImageData, which takes the bytes R, G, B, A: the picture is abgr32, opaque.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "display/web/canvas_window_system.h"

// The page's side of each call, on the object it hands the module as Module.page.
EM_JS(void, pageCreateWindow, (const char* title, int width, int height), {
    Module.page.createWindow(UTF8ToString(title), width, height);
});
EM_JS(void, pageShowWindow, (), { Module.page.showWindow(); });
EM_JS(void, pageSetScreenSaver, (int enabled), { Module.page.setScreenSaver(enabled != 0); });
EM_JS(int, pageNextEvent, (), { return Module.page.nextEvent(); });
EM_JS(void, pagePresent, (const std::uint8_t* pixels, int width, int height), {
    Module.page.present(pixels, width, height);
});
EM_JS(void, pageDestroyWindow, (), { Module.page.destroyWindow(); });

namespace {

// The order of the codes the page queues (page.js, windowEvents).
constexpr WindowEvent pageEvents[] = {
    WindowEvent::none,       WindowEvent::focusGained, WindowEvent::focusLost,    WindowEvent::exposed,
    WindowEvent::escapeKey,  WindowEvent::otherKey,    WindowEvent::closeRequest,
};

bool isCanvasFormat(const DisplayFormat& f)
{
    return f.bits == 32 && f.redMask == 0xFF && f.greenMask == 0xFF00 && f.blueMask == 0xFF0000 &&
           f.alphaMask == 0xFF000000;
}

struct CanvasWindowSystem final : WindowSystem {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> picture;

    bool startVideo() override { return true; }
    bool createWindow(const char* title, int w, int h, bool) override
    {
        width = w;
        height = h;
        pageCreateWindow(title, w, h);
        return true;
    }
    bool screenFormat(DisplayFormat& format) override
    {
        format = {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000};
        return true;
    }
    // The browser paces the page by its animation frames, which follow the screen's refresh.
    bool createPresenter(bool) override { return true; }
    bool createPicture(const DisplayFormat& format, int w, int h, DisplayFormat& obtained) override
    {
        if (!isCanvasFormat(format) || w <= 0 || h <= 0)
            return false;
        picture.assign(std::size_t(w) * std::size_t(h) * 4, 0);
        obtained = format;
        return true;
    }
    void showWindow() override { pageShowWindow(); }
    void hideCursor() override {}  // the page's style hides it over the canvas
    void setScreenSaver(bool enabled) override { pageSetScreenSaver(enabled); }
    WindowEvent nextEvent() override
    {
        const int code = pageNextEvent();
        return code > 0 && code < int(std::size(pageEvents)) ? pageEvents[code] : WindowEvent::none;
    }
    // A page cannot wait: it returns to the browser, which calls again on the next frame.
    void waitForEvent(int) override {}
    void yield() override {}
    bool lockPicture(std::uint8_t*& pixels, int& pitch) override
    {
        pixels = picture.data();
        pitch = width * 4;
        return !picture.empty();
    }
    void unlockPicture() override {}
    bool present() override
    {
        pagePresent(picture.data(), width, height);
        return true;
    }
    void repaint() override {}  // a canvas keeps what it shows
    void destroyPicture() override { picture = {}; }
    void destroyPresenter() override {}
    void destroyWindow() override { pageDestroyWindow(); }
    void stopVideo() override {}
};

}  // namespace

WindowSystem& canvasWindowSystem()
{
    static CanvasWindowSystem canvas;
    return canvas;
}
