#pragma once
#include "display/window_system.h"

// The screen's window system on the desktop, on SDL2: a window full screen on the desktop (or
// a resizable one), a renderer, a streaming texture as the picture.
WindowSystem& sdlWindowSystem();
