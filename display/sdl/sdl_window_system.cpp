#include "display/sdl/sdl_window_system.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "display/sdl/sdl_formats.h"
#include "display/sdl/x11_window.h"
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

static bool startSdlVideo()
{
    // SIGINT and SIGTERM are ours (base/termination.h): SDL's handlers would replace them
    // and turn them into events nobody reads while a message box is up.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

namespace {

// How the picture reaches the screen, cheapest first where the processor does the drawing
// (measured with tools/measure-presentation; the README has the figures).
enum class Path {
    // Our scaler writes the screen's pixels into the window's own surface, which X11 takes
    // through shared memory: one pass over the screen's pixels, and no renderer at all.
    windowSurface,
    // Our scaler writes them into a texture as large as the window, which the renderer draws
    // one to one: for a software renderer where the window system has no surface of its own
    // (Wayland, in SDL 2.26).
    screenTexture,
    // A texture of the frame's size, which the renderer scales: with a GPU that costs the
    // processor nothing, and the renderer waits for the screen's real vertical sync.
    frameTexture,
};

struct PathName {
    const char* name;
    Path path;
};
constexpr PathName pathNames[] = {
    {"window-surface", Path::windowSurface}, {"screen-texture", Path::screenTexture}, {"renderer", Path::frameTexture}};

// The path BRINKHOEF_PRESENT names, for measuring and testing each on one machine; false when
// it names none (an unknown name gets one line on stderr).
bool forcedPath(Path& path)
{
    const char* wanted = SDL_getenv("BRINKHOEF_PRESENT");
    if (!wanted || !*wanted)
        return false;
    for (const PathName& p : pathNames)
        if (SDL_strcmp(p.name, wanted) == 0) {
            path = p.path;
            return true;
        }
    static bool told = false;  // once, though the presenter may be asked for twice
    if (!told)
        std::fprintf(stderr,
                     "brinkhoef: BRINKHOEF_PRESENT=%s is none of window-surface, screen-texture, renderer; ignored\n",
                     wanted);
    told = true;
    return false;
}

// Whether the renderer draws with the processor: SDL's own software renderer, or OpenGL on a
// software rasteriser (Mesa's llvmpipe and softpipe, its older swrast, or another of the
// kind), which SDL reports as accelerated like any other. OpenGL has no flag for it (Mesa's
// GLX_MESA_query_renderer has one, but not on EGL, so not on Wayland), and these rasterisers
// name themselves in GL_RENDERER; an unknown name counts as a GPU, as a GPU's drivers name
// the chip.
bool drawsInSoftware(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0)
        return false;
    if (info.flags & SDL_RENDERER_SOFTWARE)
        return true;
    if (SDL_strncmp(info.name, "opengl", 6) != 0)  // opengl, opengles2: their context is current now
        return false;
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
    if (!name)
        return false;
    const char* text = reinterpret_cast<const char*>(name);
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
        if (SDL_strcasestr(text, software))
            return true;
    return false;
}

struct SdlWindowSystem : WindowSystem {
    using Clock = std::chrono::steady_clock;

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    Path path = Path::frameTexture;
    int screen = 0;
    ScaleMode mode = ScaleMode::sharp;
    int width = 0;   // the frame's
    int height = 0;
    Uint32 pictureFormat = SDL_PIXELFORMAT_UNKNOWN;

    // screenTexture and frameTexture: the picture, and for a sharp frame texture the frame
    // enlarged by a whole factor, which is then filtered to the final size. A screen texture is
    // written in memory of ours, which keeps it, and only what changed is sent to it.
    SDL_Texture* texture = nullptr;
    std::vector<std::uint8_t> screenPixels;
    int screenPitch = 0;
    bool screenFresh = true;
    int textureWidth = 0, textureHeight = 0;
    SDL_Texture* enlarged = nullptr;
    int enlargedWidth = 0, enlargedHeight = 0;
    // windowSurface: the surface the picture was last written into, and, for a picture
    // format other than the window's, the picture itself, which SDL converts as it copies.
    SDL_Surface* surface = nullptr;
    void* surfacePixels = nullptr;
    int surfaceWidth = 0, surfaceHeight = 0;
    bool surfaceStale = true;  // the window changed size since: SDL makes the surface anew
    bool surfaceNew = true;    // made since the picture was last lent: nothing of it is shown yet
    SDL_Surface* shadow = nullptr;
    SDL_Rect changed{};  // the part of the surface the next present sends

    // Where nothing waits for the screen's refresh, presents keep to it by the clock.
    bool paced = false;
    Clock::duration refreshPeriod{};
    Clock::time_point nextRefresh{};

    bool startVideo() override { return startSdlVideo(); }

    std::string failure() override { return SDL_GetError(); }

    void placeWindow(int newScreen, ScaleMode newMode) override
    {
        screen = newScreen;
        mode = newMode;
    }

    bool createWindow(const char* title, int w, int h, bool windowed) override
    {
        const int screens = SDL_GetNumVideoDisplays();
        if (screen > screens) {
            SDL_SetError("there is no screen %d: the window system has %d", screen, screens);
            return false;
        }
        // SDL numbers the primary screen 0.
        const int index = screen > 0 ? screen - 1 : 0;
        // Full screen keeps the desktop's mode and scales our picture into it: switching a
        // monitor of today to 640x480 is unreliable, and crashes some compositors.
        // Hidden until shown: SDL may replace the window when it sets up its renderer, and nobody
        // should see (or find) the one it throws away. High DPI: the picture is drawn at the
        // screen's real pixels, not at a logical size the compositor scales again.
        const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI |
                             (windowed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_Rect area = {int(SDL_WINDOWPOS_CENTERED_DISPLAY(index)), int(SDL_WINDOWPOS_CENTERED_DISPLAY(index)), w, h};
        // Full screen is asked of the window manager; with none (a bare X server, a kiosk) the
        // window keeps the size it was made with, so it is made as large as the screen.
        if (!windowed && SDL_GetDisplayBounds(index, &area) != 0)
            area = {int(SDL_WINDOWPOS_CENTERED_DISPLAY(index)), int(SDL_WINDOWPOS_CENTERED_DISPLAY(index)), w, h};
        window = SDL_CreateWindow(title, area.x, area.y, area.w, area.h, flags);
        width = w;
        height = h;
        return window != nullptr;
    }

    bool screenFormat(DisplayFormat& format) override
    {
        const SDL_Surface* own = path == Path::windowSurface ? SDL_GetWindowSurface(window) : nullptr;
        format = displayFormatOf(own ? own->format->format : SDL_GetWindowPixelFormat(window));
        return format.bits != 0;
    }

    // Chooses the path: where OpenGL draws with a GPU, a renderer scales the frame texture;
    // where it draws with the processor (or there is none), the window's own surface takes our
    // scaler's picture where the window system has one, else a texture of the screen's size.
    bool createPresenter(bool waitForFlip) override
    {
        Path forced = Path::frameTexture;
        const bool isForced = forcedPath(forced);
        const Uint32 flags = waitForFlip ? SDL_RENDERER_PRESENTVSYNC : 0;
        if (isForced ? forced == Path::windowSurface : !gpuDraws()) {
            // Without this SDL backs the surface with a texture of the renderer it finds, the
            // software rasteriser included. Read once, at the first window surface.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            if (SDL_GetWindowSurface(window)) {
                path = Path::windowSurface;
                startPacing();
                return true;
            }
            path = Path::screenTexture;
        } else {
            path = isForced ? forced : Path::frameTexture;
        }
        renderer = SDL_CreateRenderer(window, -1, flags);
        if (!renderer)
            return false;
        SDL_RendererInfo info;
        paced = SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_PRESENTVSYNC);
        if (paced)
            startPacing();
        return SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE) == 0;
    }

    // Whether the renderer SDL would choose draws with a GPU, asked of one on a small hidden
    // window of its own: a renderer replaces the demo's window with one of OpenGL's visual,
    // which the window's own surface does not need.
    static bool gpuDraws()
    {
        SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
        SDL_Renderer* renderer = probe ? SDL_CreateRenderer(probe, -1, 0) : nullptr;
        const bool gpu = renderer && !drawsInSoftware(renderer);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (probe)
            SDL_DestroyWindow(probe);
        return gpu;
    }

    void startPacing()
    {
        paced = true;
        SDL_DisplayMode current;
        const int index = SDL_GetWindowDisplayIndex(window);
        const int hertz = index >= 0 && SDL_GetCurrentDisplayMode(index, &current) == 0 && current.refresh_rate > 0
                              ? current.refresh_rate
                              : 60;  // what a screen that does not say runs at, nearly always
        refreshPeriod = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hertz));
        nextRefresh = Clock::now();
    }

    // Sleeps until the screen's next refresh by the clock, where nothing else waits for it.
    void waitForRefresh()
    {
        if (!paced)
            return;
        const Clock::time_point now = Clock::now();
        if (now < nextRefresh)
            std::this_thread::sleep_until(nextRefresh);
        else if (now - nextRefresh > refreshPeriod)  // a frame or more behind: the ticks start afresh
            nextRefresh = now;
        nextRefresh += refreshPeriod;
    }

    bool createPicture(const DisplayFormat& format, int w, int h, DisplayFormat& obtained) override
    {
        pictureFormat = sdlPixelFormat(format);
        if (pictureFormat == SDL_PIXELFORMAT_UNKNOWN)
            return false;
        if (path == Path::windowSurface) {
            obtained = format;
            return fitSurface();
        }
        int outputWidth = w, outputHeight = h;
        if (path == Path::screenTexture && SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight) != 0)
            return false;
        if (!fitTexture(outputWidth, outputHeight))
            return false;
        Uint32 got = SDL_PIXELFORMAT_UNKNOWN;
        SDL_QueryTexture(texture, &got, nullptr, nullptr, nullptr);
        obtained = displayFormatOf(got);
        return true;
    }

    // The window surface as it is now (SDL makes it anew after a resize), with the shadow
    // picture at its size where the formats differ. False when there is none.
    bool fitSurface()
    {
        SDL_Surface* now = SDL_GetWindowSurface(window);
        if (!now)
            return false;
        const bool same = !surfaceStale && now == surface && now->pixels == surfacePixels &&
                          now->w == surfaceWidth && now->h == surfaceHeight;
        surface = now;
        surfacePixels = now->pixels;
        surfaceWidth = now->w;
        surfaceHeight = now->h;
        surfaceStale = false;
        surfaceNew = surfaceNew || !same;
        if (now->format->format == pictureFormat) {
            SDL_FreeSurface(shadow);
            shadow = nullptr;
            return true;
        }
        if (shadow && same)
            return true;
        SDL_FreeSurface(shadow);
        shadow = SDL_CreateRGBSurfaceWithFormat(0, now->w, now->h, SDL_BITSPERPIXEL(pictureFormat), pictureFormat);
        // Copied as it is: an alpha channel (abgr32's, always opaque) must not blend.
        return shadow && SDL_SetSurfaceBlendMode(shadow, SDL_BLENDMODE_NONE) == 0;
    }

    bool fitTexture(int w, int h)
    {
        if (texture && textureWidth == w && textureHeight == h)
            return true;
        SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, pictureFormat, SDL_TEXTUREACCESS_STREAMING, w, h);
        textureWidth = w;
        textureHeight = h;
        if (!texture)
            return false;
        if (path == Path::screenTexture) {
            screenPitch = w * SDL_BYTESPERPIXEL(pictureFormat);
            screenPixels.assign(std::size_t(screenPitch) * std::size_t(h), 0);
            screenFresh = true;
        }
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
        showBlack();
    }

    void showBlack()
    {
        if (path == Path::windowSurface) {
            if (fitSurface()) {
                SDL_FillRect(surface, nullptr, 0);
                SDL_UpdateWindowSurface(window);
            }
            return;
        }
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
        return SDL_PollEvent(&e) ? translate(e) : WindowEvent::none;
    }

    WindowEvent translate(const SDL_Event& e)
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
                surfaceStale = true;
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

    void waitForEvent(int milliseconds) override { SDL_WaitEventTimeout(nullptr, milliseconds); }
    void yield() override { std::this_thread::yield(); }

    bool lockScreen(Picture& picture) override
    {
        if (path == Path::windowSurface) {
            if (!fitSurface())
                return false;
            SDL_Surface* target = shadow ? shadow : surface;
            picture.pixels = static_cast<std::uint8_t*>(target->pixels);
            picture.pitch = target->pitch;
            picture.width = target->w;
            picture.height = target->h;
            // The surface keeps what was written into it, the black around the picture too,
            // until SDL makes a new one.
            picture.fresh = surfaceNew;
            surfaceNew = false;
            return true;
        }
        if (path == Path::screenTexture) {
            int w = 0, h = 0;
            if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || !fitTexture(w, h))
                return false;
            picture.pixels = screenPixels.data();
            picture.pitch = screenPitch;
            picture.width = w;
            picture.height = h;
            picture.fresh = screenFresh;
            screenFresh = false;
            return true;
        }
        void* p = nullptr;
        if (SDL_LockTexture(texture, nullptr, &p, &picture.pitch) != 0)
            return false;
        // A locked texture need not hold what was written last.
        picture.pixels = static_cast<std::uint8_t*>(p);
        picture.width = textureWidth;
        picture.height = textureHeight;
        picture.fresh = true;
        return true;
    }

    void unlockPicture() override
    {
        if (path == Path::frameTexture)
            SDL_UnlockTexture(texture);
    }

    void markChanged(const PictureArea& area) override { changed = {area.x, area.y, area.width, area.height}; }

    bool present() override
    {
        if (path == Path::windowSurface) {
            // Only what changed goes to the window system: the surface keeps the rest.
            SDL_Rect part = changed;
            if (shadow && part.w > 0 && SDL_BlitSurface(shadow, &part, surface, &part) != 0)
                return true;  // the surface went with a resize; the next frame makes it again
            waitForRefresh();
            if (changed.w > 0 && changed.h > 0)
                SDL_UpdateWindowSurfaceRects(window, &changed, 1);
            return true;
        }
        SDL_RenderClear(renderer);  // the bars around the picture
        if (path == Path::screenTexture) {
            if (changed.w > 0 && changed.h > 0) {
                const std::uint8_t* first = screenPixels.data() + std::ptrdiff_t(changed.y) * screenPitch +
                                            std::ptrdiff_t(changed.x) * SDL_BYTESPERPIXEL(pictureFormat);
                SDL_UpdateTexture(texture, &changed, first, screenPitch);
            }
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        } else {
            drawFrameTexture();
        }
        waitForRefresh();
        SDL_RenderPresent(renderer);
        return true;
    }

    // The frame texture scaled by the renderer in the mode asked for; sharp as the frame
    // enlarged by the largest whole factor with the nearest pixel, then filtered linearly.
    void drawFrameTexture()
    {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0)
            return;
        const PictureArea a = placePicture(mode, width, height, w, h);
        const SDL_Rect place = {a.x, a.y, a.width, a.height};
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        const int factor = std::max(1, std::min(a.width / width, a.height / height));
        const bool whole = a.width == factor * width && a.height == factor * height;
        if (mode != ScaleMode::sharp || whole || !fitEnlarged(factor * width, factor * height)) {
            if (mode == ScaleMode::sharp && !whole)
                SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
            SDL_RenderCopy(renderer, texture, nullptr, &place);
            return;
        }
        SDL_SetRenderTarget(renderer, enlarged);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderCopy(renderer, enlarged, nullptr, &place);
    }

    bool fitEnlarged(int w, int h)
    {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE))
            return false;
        if (enlarged && enlargedWidth == w && enlargedHeight == h)
            return true;
        SDL_DestroyTexture(enlarged);
        enlarged = SDL_CreateTexture(renderer, pictureFormat, SDL_TEXTUREACCESS_TARGET, w, h);
        enlargedWidth = w;
        enlargedHeight = h;
        return enlarged && SDL_SetTextureScaleMode(enlarged, SDL_ScaleModeLinear) == 0;
    }

    // The picture still holds the last frame presented, at the window's size.
    void repaint() override
    {
        if (path == Path::windowSurface) {
            const bool same = SDL_GetWindowSurface(window) == surface;
            if (same && (!shadow || SDL_BlitSurface(shadow, nullptr, surface, nullptr) == 0))
                SDL_UpdateWindowSurface(window);
            return;
        }
        present();
    }

    void destroyPicture() override
    {
        for (SDL_Texture* t : {texture, enlarged})
            if (t)
                SDL_DestroyTexture(t);
        SDL_FreeSurface(shadow);
        texture = enlarged = nullptr;
        shadow = nullptr;
        surface = nullptr;
        screenPixels = {};
    }

    void destroyPresenter() override
    {
        if (renderer)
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

// The screensaver mode: the picture goes into another program's X window, xscreensaver's, or
// into the root window, which another program may size, cover and destroy; the demo only
// draws there. What the demo's own window does for a user at the screen is left out:
// - no window is made, titled, shown or made full screen: the picture is scaled to the
//   window as it is, and follows its size;
// - the cursor is left alone: SDL hides it by setting the window's cursor, which is the
//   owner's attribute (xscreensaver hides its own);
// - the screen saver is not inhibited: the demo is the screen saver here, and inhibiting it
//   (SDL does so at start unless told not to) would keep the screen from being locked or
//   powered down;
// - no keyboard focus is waited for: a screensaver's window never has it, and the demo draws
//   from the start; no key is asked for, and one that comes anyway does nothing (xscreensaver
//   ends its hacks when the user comes back);
// - always through the window's own surface, whatever the GPU: it needs nothing of the
//   window's visual, where a renderer's OpenGL would want to replace the window;
// - no wait for events (SDL_WaitEventTimeout): while SDL 2.26 waits on X11 it answers an
//   event by sending itself a wake-up through the window on a second connection, and that
//   request's error, were the window gone by then, is read only as SDL closes that connection,
//   with Xlib's handler, which exits with 1, back in place.
// A window that is not there, or that goes away, ends the program with a line that says so.
struct ForeignWindowSystem final : SdlWindowSystem {
    unsigned long requested = 0;  // 0: the root window
    unsigned long id = 0;         // the window drawn into
    bool announced = false;       // the display has been told the window is the active one
    std::uint32_t scratch = 0;    // the picture lent once the window is gone

    bool startVideo() override
    {
        // An X window's id means nothing to SDL's other drivers.
        std::string unavailable;
        if (!x11WindowsAvailable(unavailable)) {
            SDL_SetError("%s", unavailable.c_str());
            return false;
        }
        const char* display = SDL_getenv("DISPLAY");
        if (!display || !*display) {
            SDL_SetError("-root and -window-id draw on an X server, and DISPLAY is not set");
            return false;
        }
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        if (requested == 0 && wayland && *wayland) {
            SDL_SetError("under Wayland the X server's root window is not on the screen: give -window-id, or "
                         "use an X11 session");
            return false;
        }
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM are ours (base/termination.h)
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            SDL_SetError("cannot reach the X server %s", display);
            return false;
        }
        std::string why;
        if (!guardX11Errors(why)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SDL_SetError("%s", why.c_str());
            return false;
        }
        return true;
    }

    bool createWindow(const char*, int w, int h, bool) override
    {
        width = w;
        height = h;
        std::string why;
        if (!findX11Window(requested, id, why)) {
            SDL_SetError("%s", why.c_str());
            return false;
        }
        window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(id));
        // Destroyed meanwhile: SDL read the window's attributes in vain, and must not draw.
        if (window && x11WindowGone()) {
            SDL_DestroyWindow(window);
            window = nullptr;
            SDL_SetError("the window 0x%lx went away", id);
        }
        if (!window)
            return false;
        if (!watchX11Window(window, why)) {
            destroyWindow();
            SDL_SetError("%s", why.c_str());
            return false;
        }
        return true;
    }

    bool createPresenter(bool) override
    {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // X11's own surface, no renderer's texture
        if (!SDL_GetWindowSurface(window))
            return false;
        path = Path::windowSurface;
        startPacing();
        return true;
    }

    void showWindow() override { showBlack(); }  // mapped, or not, by its owner
    void hideCursor() override {}
    void setScreenSaver(bool) override {}

    WindowEvent nextEvent() override
    {
        if (!announced) {
            announced = true;
            return WindowEvent::focusGained;
        }
        SDL_Event e;
        if (!SDL_PollEvent(&e))
            return WindowEvent::none;
        noteX11Event(e);
        switch (const WindowEvent event = translate(e)) {
        case WindowEvent::escapeKey:
        case WindowEvent::otherKey:
        case WindowEvent::focusLost:
            return WindowEvent::other;
        default:
            return event;
        }
    }

    // Never reached while the window counts as active; a plain sleep all the same (above).
    void waitForEvent(int milliseconds) override { SDL_Delay(Uint32(milliseconds)); }

    bool lockScreen(Picture& picture) override
    {
        // A window that is gone has no surface to lend, and the present that follows says so.
        if (x11WindowGone()) {
            picture.pixels = reinterpret_cast<std::uint8_t*>(&scratch);
            picture.pitch = sizeof scratch;
            picture.width = picture.height = 1;
            picture.fresh = true;
            return true;
        }
        return SdlWindowSystem::lockScreen(picture);
    }

    bool present() override
    {
        if (!x11WindowGone())
            SdlWindowSystem::present();
        // The surface's requests are answered before SDL returns: an error says the window went.
        if (x11WindowGone()) {
            SDL_SetError("the window 0x%lx it drew into is gone", id);
            return false;
        }
        return true;
    }

    void destroyWindow() override
    {
        if (window)
            SDL_DestroyWindow(window);  // lets go of a window SDL did not make; it stays
        window = nullptr;
        releaseX11Window();
    }
};
}  // namespace

WindowSystem& sdlWindowSystem()
{
    static SdlWindowSystem system;
    return system;
}

WindowSystem& sdlForeignWindowSystem(unsigned long window)
{
    static ForeignWindowSystem system;
    system.requested = window;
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
