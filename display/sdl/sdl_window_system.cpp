#include "display/sdl/sdl_window_system.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <string>
#include <thread>

#include "display/sdl/screen_ways.h"
#include "display/sdl/sdl_formats.h"
#include "display/sdl/sdl_window.h"
#include "display/sdl/shader_cache.h"
#include "display/sdl/x11_session.h"
#ifdef BRINKHOEF_WAYLAND_KEYBOARD_GUARD
#include "display/wayland/keyboard_guard.h"
#endif
#ifdef BRINKHOEF_WAYLAND_SHM
#include "display/wayland/shm_way.h"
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

bool startSdlVideo()
{
    // A Wayland compositor knows the window by its app_id, which the desktop entry names in
    // StartupWMClass and so finds its icon; SDL takes it from this variable when it starts,
    // else from the executable's file name, which a package may change. The user's stands.
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", "brinkhoef", 0);
#ifdef BRINKHOEF_WAYLAND_KEYBOARD_GUARD
    guardWaylandKeyboard();
#endif
    if (!keepToVisibleDrivers()) {
        SDL_SetError("no video driver that shows a window is available");
        return false;
    }
    keepShaderCacheFromFailing();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
        reportLostX11Connection();
    return true;
}


bool SdlWindowSystem::startVideo() { return startSdlVideo(); }

std::string SdlWindowSystem::failure()
{
    if (!lostBecause.empty())
        return lostBecause;
    const std::string why = way ? way->failure() : "";
    return why.empty() ? SDL_GetError() : why;
}

void SdlWindowSystem::placeWindow(int newScreen, ScaleMode newMode)
{
    screen = newScreen;
    mode = newMode;
}

bool SdlWindowSystem::createWindow(const char* title, int w, int h, bool windowed)
{
    const int screens = SDL_GetNumVideoDisplays();
    if (screen > screens) {
        SDL_SetError("there is no screen %d: the window system has %d", screen, screens);
        return false;
    }
    chosen = chooseWay(SDL_GetCurrentVideoDriver());
#ifndef BRINKHOEF_WAYLAND_SHM
    if (chosen == Way::waylandShm)
        chosen = Way::screenTexture;
#endif
    // SDL numbers the primary screen 0.
    const int index = screen > 0 ? screen - 1 : 0;
    // Full screen keeps the desktop's mode and scales our picture into it: switching a
    // monitor of today to 640x480 is unreliable, and crashes some compositors.
    // Hidden until shown: SDL may replace the window when it sets up its renderer, and nobody
    // should see (or find) the one it throws away. High DPI: the picture is drawn at the
    // screen's real pixels, not at a logical size the compositor scales again; our Wayland
    // buffers see to that themselves, and SDL must leave the surface's scale to them.
    const Uint32 highDpi = chosen == Way::waylandShm ? 0 : SDL_WINDOW_ALLOW_HIGHDPI;
    const Uint32 flags =
        SDL_WINDOW_HIDDEN | highDpi | (windowed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_Rect area = {int(SDL_WINDOWPOS_CENTERED_DISPLAY(index)), int(SDL_WINDOWPOS_CENTERED_DISPLAY(index)), w, h};
    // Full screen is asked of the window manager; with none (a bare X server, a kiosk) the
    // window keeps the size it was made with, so it is made as large as the screen.
    if (!windowed && SDL_GetDisplayBounds(index, &area) != 0)
        area = {int(SDL_WINDOWPOS_CENTERED_DISPLAY(index)), int(SDL_WINDOWPOS_CENTERED_DISPLAY(index)), w, h};
    window = SDL_CreateWindow(title, area.x, area.y, area.w, area.h, flags);
    width = w;
    height = h;
    fullScreen = !windowed;
    if (!window)
        return false;
#ifdef BRINKHOEF_WAYLAND_SHM
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND)
        waylandDisplay = info.info.wl.display;
#endif
    if (fullScreen)
        followX11ScreenSize(window);
    return true;
}

std::unique_ptr<ScreenWay> SdlWindowSystem::makeWay(Way w, bool waitForFlip)
{
    switch (w) {
    case Way::windowSurface:
        return makeWindowSurfaceWay(window);
    case Way::waylandShm: {
#ifdef BRINKHOEF_WAYLAND_SHM
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND)
            return nullptr;
        SDL_Window* of = window;
        auto place = [of](WaylandWindowPlace& p) {
            SDL_Rect bounds{};
            const int index = SDL_GetWindowDisplayIndex(of);
            if (index < 0 || SDL_GetDisplayBounds(index, &bounds) != 0)
                return false;
            SDL_GetWindowSize(of, &p.width, &p.height);
            p.outputX = bounds.x;
            p.outputY = bounds.y;
            return true;
        };
        std::string why;
        auto made = makeWaylandShmWay(info.info.wl.display, info.info.wl.surface, place, why);
        if (!made)
            SDL_SetError("%s", why.c_str());
        return made;
#else
        return nullptr;
#endif
    }
    case Way::screenTexture:
        return makeScreenTextureWay(window, waitForFlip);
    case Way::frameTexture:
        return makeFrameTextureWay(window, waitForFlip, mode, width, height);
    }
    return nullptr;
}

bool SdlWindowSystem::createPresenter(bool waitForFlip)
{
    way = makeWay(chosen, waitForFlip);
    // Where the window system has no surface or buffers of its own for us, a texture of the
    // window's size stands in.
    if (!way && (chosen == Way::windowSurface || chosen == Way::waylandShm))
        way = makeWay(Way::screenTexture, waitForFlip);
    return way != nullptr;
}

bool SdlWindowSystem::screenFormat(DisplayFormat& format)
{
    if (!way || !way->nativeFormat(format))
        format = displayFormatOf(SDL_GetWindowPixelFormat(window));
    return format.bits != 0;
}

bool SdlWindowSystem::createPicture(const DisplayFormat& format, int, int, DisplayFormat& obtained)
{
    if (way->setFormat(format, obtained))
        return true;
    // A compositor need not take every format in shared memory (--pixel-format asks for one):
    // a renderer's texture takes them all, and the renderer converts.
    if (chosen != Way::waylandShm)
        return false;
    chosen = Way::screenTexture;
    way = makeWay(chosen, true);
    return way && way->setFormat(format, obtained);
}

void SdlWindowSystem::showWindow()
{
    SDL_ShowWindow(window);
    // A black frame at once: a Wayland compositor maps a window, and gives it the focus, only
    // once it has shown something.
    way->showBlack();
    announceShown = fullScreen;
}

void SdlWindowSystem::setScreenSaver(bool enabled)
{
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

bool SdlWindowSystem::connectionLost()
{
#ifdef BRINKHOEF_WAYLAND_SHM
    if (lostBecause.empty() && waylandDisplay)
        lostBecause = waylandConnectionLost(waylandDisplay);
#endif
    return !lostBecause.empty();
}

WindowEvent SdlWindowSystem::nextEvent()
{
    // SDL ends a Wayland session that broke with SDL_QUIT, as if the user had closed it.
    if (connectionLost())
        return WindowEvent::lost;
    if (announceShown) {
        announceShown = false;
        return WindowEvent::focusGained;
    }
    SDL_Event e;
    if (!SDL_PollEvent(&e))
        return WindowEvent::none;
    if (connectionLost())
        return WindowEvent::lost;
    noteX11ScreenEvent(e);
    return translate(e);
}

WindowEvent SdlWindowSystem::translate(const SDL_Event& e)
{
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
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (way)
                way->resized();
            return WindowEvent::resized;
        case SDL_WINDOWEVENT_CLOSE:
            return WindowEvent::closeRequest;
        default:
            return WindowEvent::other;
        }
    default:
        return WindowEvent::other;
    }
}

void SdlWindowSystem::yield() { std::this_thread::yield(); }

void SdlWindowSystem::destroyWindow()
{
    SDL_DestroyWindow(window);
    window = nullptr;
}

WindowSystem& sdlWindowSystem()
{
    static SdlWindowSystem system;
    return system;
}

bool listSdlScreens(std::string& listing)
{
    if (!startSdlVideo()) {
        listing = SDL_GetError();
        return false;
    }
    listing.clear();
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds{};
        SDL_DisplayMode mode{};
        SDL_GetDisplayBounds(i, &bounds);
        const bool known = SDL_GetDesktopDisplayMode(i, &mode) == 0;
        const char* name = SDL_GetDisplayName(i);
        char line[256];
        SDL_snprintf(line, sizeof line, "%d: %s, %dx%d at %d,%d", i + 1, name ? name : "(no name)", bounds.w,
                     bounds.h, bounds.x, bounds.y);
        listing += line;
        // The desktop's pixels where they are more than its points (a high-DPI screen).
        if (known && (mode.w != bounds.w || mode.h != bounds.h)) {
            SDL_snprintf(line, sizeof line, " (%dx%d pixels)", mode.w, mode.h);
            listing += line;
        }
        if (known && mode.refresh_rate > 0) {
            SDL_snprintf(line, sizeof line, ", %d Hz", mode.refresh_rate);
            listing += line;
        }
        listing += i == 0 ? ", the primary one\n" : "\n";
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}
