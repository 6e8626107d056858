#include "display/sdl/sdl_window_system.h"

#include <SDL.h>

#include <cstring>
#include <string>
#include <thread>

#include "display/sdl/sdl_formats.h"
#ifdef BRINKHOEF_WAYLAND_KEYBOARD_GUARD
#include "display/wayland/keyboard_guard.h"
#endif

// Restricts SDL to the drivers that can show a window somebody sees, unless the user named
// the drivers to use. Left alone, SDL falls back to an invisible one when there is no screen
// (DISPLAY unset), and probes Wayland, which complains on stderr when no compositor runs.
// False when no driver is left.
static bool keepToVisibleDrivers()
{
    if (SDL_getenv("SDL_VIDEODRIVER"))
        return true;
    auto isSet = [](const char* name) {
        const char* value = SDL_getenv(name);
        return value && *value;
    };
    const bool compositorAnnounced = isSet("WAYLAND_DISPLAY") || isSet("WAYLAND_SOCKET");
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        const bool invisible = SDL_strcasecmp(name, "offscreen") == 0 || SDL_strcasecmp(name, "dummy") == 0 ||
                               SDL_strcasecmp(name, "evdev") == 0;
        if (invisible || (SDL_strcasecmp(name, "wayland") == 0 && !compositorAnnounced))
            continue;
        if (!drivers.empty())
            drivers += ',';
        drivers += name;
    }
    return !drivers.empty() && SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

namespace {
struct SdlWindowSystem final : WindowSystem {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;

    bool startVideo() override
    {
        // SIGINT and SIGTERM are ours (base/termination.h): SDL's handlers would replace them
        // and turn them into events nobody reads while a message box is up.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // A Wayland compositor knows the window by its app_id, which names the desktop entry
        // (brinkhoef.desktop) and so the icon; SDL takes it from this variable when it starts,
        // else from the executable's file name, which a package may change. The user's stands.
        SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", "brinkhoef", 0);
#ifdef BRINKHOEF_WAYLAND_KEYBOARD_GUARD
        guardWaylandKeyboard();
#endif
        if (!keepToVisibleDrivers()) {
            SDL_SetError("no video driver that shows a window is available");
            return false;
        }
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }

    std::string failure() override { return SDL_GetError(); }

    bool createWindow(const char* title, int w, int h, bool windowed) override
    {
        // Full screen keeps the desktop's mode and scales our picture into it: switching a
        // monitor of today to 640x480 is unreliable, and crashes some compositors.
        // Hidden until shown: SDL may replace the window when it sets up its renderer, and nobody
        // should see (or find) the one it throws away.
        const Uint32 flags = SDL_WINDOW_HIDDEN | (windowed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_Rect area = {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), w, h};
        // Full screen is asked of the window manager; with none (a bare X server, a kiosk) the
        // window keeps the size it was made with, so it is made as large as the screen.
        if (!windowed && SDL_GetDisplayBounds(0, &area) != 0)
            area = {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), w, h};
        window = SDL_CreateWindow(title, area.x, area.y, area.w, area.h, flags);
        width = w;
        height = h;
        return window != nullptr;
    }

    bool screenFormat(DisplayFormat& format) override
    {
        format = displayFormatOf(SDL_GetWindowPixelFormat(window));
        return format.bits != 0;
    }

    bool createPresenter(bool waitForFlip) override
    {
        renderer = SDL_CreateRenderer(window, -1, waitForFlip ? SDL_RENDERER_PRESENTVSYNC : 0);
        if (!renderer)
            return false;
        // The picture keeps its aspect ratio on any window, with black bars where it does not fill.
        if (SDL_RenderSetLogicalSize(renderer, width, height) != 0 ||
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE) != 0) {
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
            return false;
        }
        return true;
    }

    bool createPicture(const DisplayFormat& format, int w, int h, DisplayFormat& obtained) override
    {
        const Uint32 sdlFormat = sdlPixelFormat(format);
        if (sdlFormat == SDL_PIXELFORMAT_UNKNOWN)
            return false;
        texture = SDL_CreateTexture(renderer, sdlFormat, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!texture)
            return false;
        Uint32 got = SDL_PIXELFORMAT_UNKNOWN;
        SDL_QueryTexture(texture, &got, nullptr, nullptr, nullptr);
        obtained = displayFormatOf(got);
        // Black until the first frame, so that a window uncovered before it shows black.
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
            std::memset(pixels, 0, std::size_t(pitch) * std::size_t(h));
            SDL_UnlockTexture(texture);
        }
        return true;
    }

    void showWindow() override
    {
        SDL_ShowWindow(window);
        // A black frame at once: a Wayland compositor maps a window, and gives it the focus
        // the demo waits for, only once it has shown something.
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    }
    void* nativeWindow() override { return window; }
    void hideCursor() override { SDL_ShowCursor(SDL_DISABLE); }

    void setScreenSaver(bool enabled) override
    {
        if (enabled)
            SDL_EnableScreenSaver();
        else
            SDL_DisableScreenSaver();
    }

    WindowEvent nextEvent() override
    {
        SDL_Event e;
        if (!SDL_PollEvent(&e))
            return WindowEvent::none;
        switch (e.type) {
        case SDL_QUIT:  // the last window closed
            return WindowEvent::closeRequest;
        case SDL_KEYDOWN:
            return e.key.keysym.sym == SDLK_ESCAPE ? WindowEvent::escapeKey : WindowEvent::otherKey;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                return WindowEvent::focusGained;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                return WindowEvent::focusLost;
            case SDL_WINDOWEVENT_EXPOSED:
                return WindowEvent::exposed;
            case SDL_WINDOWEVENT_CLOSE:
                return WindowEvent::closeRequest;
            default:
                return WindowEvent::other;
            }
        default:
            return WindowEvent::other;
        }
    }

    void waitForEvent(int milliseconds) override { SDL_WaitEventTimeout(nullptr, milliseconds); }
    void yield() override { std::this_thread::yield(); }

    bool lockPicture(std::uint8_t*& pixels, int& pitch) override
    {
        void* p = nullptr;
        if (SDL_LockTexture(texture, nullptr, &p, &pitch) != 0)
            return false;
        pixels = static_cast<std::uint8_t*>(p);
        return true;
    }

    void unlockPicture() override { SDL_UnlockTexture(texture); }

    bool present() override
    {
        SDL_RenderClear(renderer);  // the bars around the picture
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        return true;
    }

    // The texture still holds the last frame presented.
    void repaint() override { present(); }

    void destroyPicture() override
    {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }

    void destroyPresenter() override
    {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }

    void destroyWindow() override
    {
        SDL_DestroyWindow(window);
        window = nullptr;
    }

    void stopVideo() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};
}  // namespace

WindowSystem& sdlWindowSystem()
{
    static SdlWindowSystem system;
    return system;
}
