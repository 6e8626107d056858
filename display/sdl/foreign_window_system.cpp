#include <SDL.h>

#include <string>

#include "display/sdl/screen_ways.h"
#include "display/sdl/sdl_window.h"
#include "display/sdl/sdl_window_system.h"
#include "display/sdl/x11_session.h"
#include "display/sdl/x11_window.h"

namespace {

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
// - always through the window's own surface (foreign_window_way.cpp), whatever the GPU: it
//   needs nothing of the window's visual, where a renderer's OpenGL would want to replace the
//   window;
// - no wait for events (SDL_WaitEventTimeout): while SDL 2.26 waits on X11 it answers an
//   event by sending itself a wake-up through the window on a second connection, and that
//   request's error, were the window gone by then, is read only as SDL closes that connection,
//   with Xlib's handler, which exits with 1, back in place.
// A window that is not there, or that goes away, ends the program with a line that says so.
struct ForeignWindowSystem final : SdlWindowSystem {
    unsigned long requested = 0;  // 0: the root window
    unsigned long id = 0;         // the window drawn into
    bool announced = false;       // the display has been told the window is the active one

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
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            SDL_SetError("cannot reach the X server %s", display);
            return false;
        }
        reportLostX11Connection();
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
        way = makeForeignWindowWay(window, id);
        return way != nullptr;
    }

    void showWindow() override { way->showBlack(); }  // mapped, or not, by its owner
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

    void destroyWindow() override
    {
        if (window)
            SDL_DestroyWindow(window);  // lets go of a window SDL did not make; it stays
        window = nullptr;
        releaseX11Window();
    }
};
}  // namespace

WindowSystem& sdlForeignWindowSystem(unsigned long window)
{
    static ForeignWindowSystem system;
    system.requested = window;
    return system;
}
