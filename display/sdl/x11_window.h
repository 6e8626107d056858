#pragma once
#include <SDL.h>

#include <string>

// Another program's X window, which SDL draws into (SDL_CreateWindowFrom) for the screensaver
// mode: xscreensaver's, which it sizes and destroys as it likes, or the root window. SDL 2.26
// asks nothing of such a window, so these ask for its size changes, exposures and
// destruction, and keep Xlib's errors about it from ending the program (Xlib's own handler
// exits). Where this build's SDL has no X11 each call fails, naming why.

// Whether this build can draw into an X window at all; why not where it cannot.
bool x11WindowsAvailable(std::string& why);
// Takes over Xlib's errors from SDL's handler, once SDL's video is up: those that name the
// window found or made below, or that come after it is gone, only mark it gone. The others
// still end the program, as they did.
bool guardX11Errors(std::string& why);
// The id of the window to draw into: requested, or the root window of the default screen
// where it is 0. False when the server has no such window.
bool findX11Window(unsigned long requested, unsigned long& window, std::string& why);
// Asks SDL's connection for the window's configure (size), expose and destroy events: the
// first two SDL turns into its window events, the last comes as SDL_SYSWMEVENT, which this
// switches on, for noteX11Event. False when the window is gone already.
bool watchX11Window(SDL_Window* window, std::string& why);
// Reads an SDL_SYSWMEVENT: the window's destruction marks it gone.
void noteX11Event(const SDL_Event& event);
// Whether the window was destroyed, or a request on it failed because it is not there.
bool x11WindowGone();
// After SDL has let go of the window: the root window gets its own background back, and the
// errors still on their way about a window that is gone are read while they are ours to
// take (SDL puts Xlib's handler back before it closes its connection).
void releaseX11Window();
