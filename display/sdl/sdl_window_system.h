#pragma once
#include "display/window_system.h"

// The screen's window system on the desktop, on SDL2: a window full screen on the desktop (or
// a resizable one), and the picture shown through the window's own surface or a renderer's
// texture, whichever costs least where it runs.
WindowSystem& sdlWindowSystem();
