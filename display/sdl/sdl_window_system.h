#pragma once
#include <string>

#include "display/window_system.h"

// The screen's window system on the desktop, on SDL2: a window full screen on one screen (or
// a resizable one), and the picture shown through the window's own surface or a renderer's
// texture, whichever costs least where it runs.
WindowSystem& sdlWindowSystem();

// The screens SDL sees, one a line, numbered from 1 as the display options take them, 1 the
// primary one: "1: NAME, 1920x1080 at 0,0, 60 Hz, the primary one". False, with SDL's reason
// in listing, when there is no window system to ask.
bool listSdlScreens(std::string& listing);
