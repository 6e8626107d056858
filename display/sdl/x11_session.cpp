#include "display/sdl/x11_session.h"

#include <SDL_syswm.h>

#if defined(BRINKHOEF_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <cstdio>

namespace {

Display* connection = nullptr;  // SDL's, once it knows our window
Window window = 0;
Window root = 0;
RRCrtc crtc = 0;  // the CRTC the window covered when made; 0 where none was found
int randrEvents = -1;  // RandR's first event code; -1 without RandR

int onLostConnection(Display* display)
{
    std::fprintf(stderr, "brinkhoef: lost the connection to the X server %s\n", DisplayString(display));
    // Xlib cannot be used any more, nor anything that holds it: no close handler can run.
    _exit(1);
}

bool windowManagerRuns(Display* display, Window rootWindow)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, rootWindow, check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                                          &after, &data) == Success &&
                       type == XA_WINDOW && items == 1;
    if (data)
        XFree(data);
    return found;
}

// The CRTC showing exactly this part of the screen; 0 where none does.
RRCrtc crtcAt(int x, int y, int width, int height)
{
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(connection, root);
    if (!resources)
        return 0;
    RRCrtc found = 0;
    for (int i = 0; i < resources->ncrtc && !found; ++i) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(connection, resources, resources->crtcs[i]);
        if (info && info->x == x && info->y == y && int(info->width) == width && int(info->height) == height)
            found = resources->crtcs[i];
        if (info)
            XRRFreeCrtcInfo(info);
    }
    XRRFreeScreenResources(resources);
    return found;
}

// Where the window's screen is now: its CRTC's place, or the whole root window.
void screenNow(int& x, int& y, int& width, int& height)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(connection, root, &attributes))
        return;
    x = y = 0;
    width = attributes.width;
    height = attributes.height;
    XRRScreenResources* resources = crtc ? XRRGetScreenResourcesCurrent(connection, root) : nullptr;
    XRRCrtcInfo* info = resources ? XRRGetCrtcInfo(connection, resources, crtc) : nullptr;
    if (info && info->width > 0 && info->height > 0) {
        x = info->x;
        y = info->y;
        width = int(info->width);
        height = int(info->height);
    }
    if (info)
        XRRFreeCrtcInfo(info);
    if (resources)
        XRRFreeScreenResources(resources);
}

}  // namespace

void reportLostX11Connection()
{
    XSetIOErrorHandler(onLostConnection);
}

void followX11ScreenSize(SDL_Window* sdlWindow)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    const Window rootWindow = DefaultRootWindow(display);
    if (windowManagerRuns(display, rootWindow))
        return;
    connection = display;
    window = info.info.x11.window;
    root = rootWindow;
    int eventBase = 0, errorBase = 0;
    SDL_Rect bounds{};
    const int index = SDL_GetWindowDisplayIndex(sdlWindow);
    if (XRRQueryExtension(connection, &eventBase, &errorBase)) {
        randrEvents = eventBase;
        if (index >= 0 && SDL_GetDisplayBounds(index, &bounds) == 0)
            crtc = crtcAt(bounds.x, bounds.y, bounds.w, bounds.h);
        // A screen grows before its CRTC does, and shrinks after: the CRTC's changes count too.
        // SDL asks for the outputs' (screens plugged in and out), which stay asked for.
        XRRSelectInput(connection, root, RROutputChangeNotifyMask | RRCrtcChangeNotifyMask);
    }
    // The root window's size changes come as its configure events; added to what SDL's
    // connection asks of it already.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(connection, root, &attributes))
        XSelectInput(connection, root, attributes.your_event_mask | StructureNotifyMask);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void noteX11ScreenEvent(const SDL_Event& event)
{
    if (!connection || event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    const bool rootResized = x.type == ConfigureNotify && x.xconfigure.window == root;
    const bool crtcChanged = randrEvents >= 0 && x.type == randrEvents + RRNotify &&
                             reinterpret_cast<const XRRNotifyEvent&>(x).subtype == RRNotify_CrtcChange;
    if (!rootResized && !crtcChanged)
        return;
    int left = 0, top = 0, width = 0, height = 0;
    screenNow(left, top, width, height);
    if (width <= 0 || height <= 0)
        return;
    XMoveResizeWindow(connection, window, left, top, unsigned(width), unsigned(height));
    XFlush(connection);
}

#else

void reportLostX11Connection() {}
void followX11ScreenSize(SDL_Window*) {}
void noteX11ScreenEvent(const SDL_Event&) {}

#endif
