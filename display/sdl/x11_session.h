#pragma once
#include <SDL.h>

// Our own window on X11, where SDL 2.26 leaves two things undone. Where this build's SDL has no
// X11 each call does nothing.

// A connection to the X server that breaks (the server ended) ends the program inside Xlib,
// in its own words; this puts ours in their place: one line naming the server, exit code 1.
// Call once SDL's video is up.
void reportLostX11Connection();

// Without a window manager, nothing makes a full-screen window follow its screen when RandR
// changes the screen's size, as a window manager does: this watches the root window, and at
// each change of its size moves and sizes the window to its screen (the CRTC it covered, or
// the whole root window where that went). Nothing where a window manager runs.
void followX11ScreenSize(SDL_Window* window);
// Reads an SDL_SYSWMEVENT for the above.
void noteX11ScreenEvent(const SDL_Event& event);
