#include "display/sdl/x11_window.h"

#include <SDL_syswm.h>

#if defined(BRINKHOEF_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdio>

namespace {

unsigned long watched = 0;  // the window drawn into, 0 before there is one
bool isRoot = false;
bool gone = false;
Display* connection = nullptr;  // SDL's, once it knows the window
XErrorHandler sdlHandler = nullptr;

std::string idText(unsigned long id)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

int onXError(Display* display, XErrorEvent* error)
{
    // Requests on the window race its destruction (a present, SDL's new surface after a
    // resize); once it is gone, whatever was made for it (the surface's GC) fails too.
    const bool aboutIt = !isRoot && error->resourceid == watched &&
                         (error->error_code == BadWindow || error->error_code == BadDrawable);
    if (watched != 0 && (aboutIt || gone)) {
        gone = true;
        return 0;
    }
    // SDL 2.26 turns a configure event's place into the screen's by way of the window's
    // parent, and the root window has none.
    if (isRoot && error->error_code == BadWindow && error->resourceid == None &&
        error->request_code == X_TranslateCoords)
        return 0;
    return sdlHandler ? sdlHandler(display, error) : 0;
}

}  // namespace

bool guardX11Errors(std::string&)
{
    // Xlib keeps one handler for the whole process; SDL installed its own as it started
    // (which calls Xlib's, and that exits). SDL sets another around some requests of its
    // own, and puts ours back after them.
    XErrorHandler before = XSetErrorHandler(onXError);
    if (before != onXError)
        sdlHandler = before;
    return true;
}

bool findX11Window(unsigned long requested, unsigned long& window, std::string& why)
{
    // A connection of our own: SDL has none to lend before it knows a window.
    Display* own = XOpenDisplay(nullptr);
    if (!own) {
        why = "cannot reach the X server";
        return false;
    }
    isRoot = requested == 0;
    watched = isRoot ? DefaultRootWindow(own) : requested;
    gone = false;
    XWindowAttributes attributes;
    const bool there = XGetWindowAttributes(own, watched, &attributes) != 0;
    XCloseDisplay(own);
    if (!there) {
        why = "there is no window " + idText(watched);
        watched = 0;
        gone = false;
        return false;
    }
    window = watched;
    return true;
}

bool watchX11Window(SDL_Window* window, std::string& why)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        why = SDL_GetError();
        return false;
    }
    connection = info.info.x11.display;
    XWindowAttributes attributes;
    if (!gone && XGetWindowAttributes(connection, watched, &attributes)) {
        // Added to whatever this connection asks of the window already: the selection is ours
        // alone, the owner's stays as it is.
        XSelectInput(connection, watched, attributes.your_event_mask | StructureNotifyMask | ExposureMask);
        XSync(connection, False);
    }
    if (gone) {
        why = "the window " + idText(watched) + " went away";
        return false;
    }
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
}

void noteX11Event(const SDL_Event& event)
{
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == watched)
        gone = true;
}

bool x11WindowGone()
{
    return gone;
}

bool x11WindowsAvailable(std::string&)
{
    return true;
}

void releaseX11Window()
{
    if (!connection)
        return;
    // What the demo drew would stay on the desktop until something else drew there.
    if (isRoot)
        XClearWindow(connection, watched);
    XSync(connection, False);
    connection = nullptr;
}

#else

bool x11WindowsAvailable(std::string& why)
{
    why = "-root and -window-id draw into an X server's windows, which this build cannot reach";
    return false;
}
bool guardX11Errors(std::string& why) { return x11WindowsAvailable(why); }
bool findX11Window(unsigned long, unsigned long&, std::string& why) { return guardX11Errors(why); }
bool watchX11Window(SDL_Window*, std::string& why) { return guardX11Errors(why); }
void noteX11Event(const SDL_Event&) {}
bool x11WindowGone() { return false; }
void releaseX11Window() {}

#endif
