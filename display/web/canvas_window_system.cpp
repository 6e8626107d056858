// The window system of the browser: the page's canvas (web/screen.js keeps it). The page sizes
// the canvas's backing store to the device pixels it covers and queues the events by name
// (the tab hidden or shown, the canvas resized, Escape, a key: web/run.js). The display scales each frame into a
// picture of that size, and the page shows the part that changed with putImageData, which
// takes the bytes R, G, B, A: the picture is abgr32, opaque, one canvas pixel per pixel.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "display/web/canvas_window_system.h"

// The page's side of each call, on the object it hands the module as Module.page.
EM_JS(void, pageCreateWindow, (const char* title, int width, int height), {
    Module.page.createWindow(UTF8ToString(title), width, height);
});
EM_JS(void, pageShowWindow, (), { Module.page.showWindow(); });
EM_JS(void, pageSetScreenSaver, (int enabled), { Module.page.setScreenSaver(enabled != 0); });
// The name of the next event the page queued into out's size bytes; 0 when there is none.
EM_JS(int, pageNextEvent, (char* out, int size), {
    const name = Module.page.nextEvent();
    if (!name)
        return 0;
    stringToUTF8(name, out, size);
    return 1;
});
// The canvas's backing store in device pixels: size[0] x size[1], each at least 1.
EM_JS(void, pageScreenSize, (int* size), {
    const screen = Module.page.screenSize();
    HEAP32[size >> 2] = screen.width;
    HEAP32[(size >> 2) + 1] = screen.height;
});
EM_JS(void, pagePresent, (const std::uint8_t* pixels, int width, int height, int x, int y, int w, int h), {
    Module.page.present(pixels, width, height, x, y, w, h);
});
EM_JS(void, pageDestroyWindow, (), { Module.page.destroyWindow(); });

namespace {

// The events the page queues, by the names it gives them.
constexpr struct {
    const char* name;
    WindowEvent event;
} pageEvents[] = {
    {"focusGained", WindowEvent::focusGained}, {"focusLost", WindowEvent::focusLost},
    {"exposed", WindowEvent::exposed},         {"escapeKey", WindowEvent::escapeKey},
    {"otherKey", WindowEvent::otherKey},       {"closeRequest", WindowEvent::closeRequest},
    {"resized", WindowEvent::resized},
};

bool isCanvasFormat(const DisplayFormat& f)
{
    return f.bits == 32 && f.redMask == 0xFF && f.greenMask == 0xFF00 && f.blueMask == 0xFF0000 &&
           f.alphaMask == 0xFF000000;
}

struct CanvasWindowSystem final : WindowSystem {
    bool pictureUp = false;
    int width = 0;  // the picture's size: the canvas's when it was last lent
    int height = 0;
    std::vector<std::uint8_t> picture;
    PictureArea changed;

    bool startVideo() override { return true; }
    bool createWindow(const char* title, int w, int h, bool) override
    {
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
    // The picture itself is made at the canvas's size when it is first lent.
    bool createPicture(const DisplayFormat& format, int w, int h, DisplayFormat& obtained) override
    {
        if (!isCanvasFormat(format) || w <= 0 || h <= 0)
            return false;
        pictureUp = true;
        obtained = format;
        return true;
    }
    void showWindow() override { pageShowWindow(); }
    void hideCursor() override {}  // the page's style hides it over the canvas
    void setScreenSaver(bool enabled) override { pageSetScreenSaver(enabled); }
    WindowEvent nextEvent() override
    {
        char name[32];
        while (pageNextEvent(name, sizeof name)) {
            for (const auto& known : pageEvents)
                if (std::strcmp(known.name, name) == 0)
                    return known.event;
            std::fprintf(stderr, "brinkhoef: the page sent the window an event it does not know: '%s'\n", name);
        }
        return WindowEvent::none;
    }
    // A page cannot wait: it returns to the browser, which calls again on the next frame.
    void waitForEvent(int) override {}
    void yield() override {}
    bool lock(Picture& lent) override
    {
        if (!pictureUp)
            return false;
        int size[2] = {0, 0};
        pageScreenSize(size);
        if (size[0] <= 0 || size[1] <= 0)
            return false;
        // A canvas keeps what was put into it, and the picture what was written, until the
        // canvas takes another size (which clears it).
        const bool fresh = size[0] != width || size[1] != height || picture.empty();
        if (fresh) {
            width = size[0];
            height = size[1];
            picture.assign(std::size_t(width) * std::size_t(height) * 4, 0);
        }
        lent.pixels = picture.data();
        lent.pitch = width * 4;
        lent.width = width;
        lent.height = height;
        lent.fresh = fresh;
        return true;
    }
    void unlock() override {}
    void markChanged(const PictureArea& area) override { changed = area; }
    bool present() override
    {
        pagePresent(picture.data(), width, height, changed.x, changed.y, changed.width, changed.height);
        return true;
    }
    // The canvas keeps what it shows; where it lost it (its context was lost and restored) the
    // whole picture goes again.
    void repaint() override
    {
        if (!picture.empty())
            pagePresent(picture.data(), width, height, 0, 0, width, height);
    }
    void destroyPicture() override
    {
        picture = {};
        width = height = 0;
        pictureUp = false;
    }
    void destroyPresenter() override {}
    void destroyWindow() override { pageDestroyWindow(); }
    void stopVideo() override {}
};

CanvasWindowSystem canvas;

}  // namespace

WindowSystem& canvasWindowSystem()
{
    return canvas;
}

void canvasPictureSize(int& width, int& height)
{
    width = canvas.width;
    height = canvas.height;
}
