#pragma once
#include <SDL.h>

#include "display/window_system.h"

// A pixel format of SDL as a display reports it: bits are the bytes per pixel times 8, so
// SDL's RGB555 (15 bits of colour in 16) counts as 16 and RGB888 (24 in 32) as 32, and the
// masks are SDL's for that format.
DisplayFormat displayFormatOf(Uint32 sdlFormat);
// The SDL pixel format whose pixels are stored as format describes (one of the nine we
// write), or SDL_PIXELFORMAT_UNKNOWN.
Uint32 sdlPixelFormat(const DisplayFormat& format);
// The refresh rate of the screen the window is on, in hertz; 0 where it does not say.
int screenRefreshRate(SDL_Window* window);
