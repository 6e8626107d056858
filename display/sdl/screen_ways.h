#pragma once
#include <SDL.h>

#include <memory>

#include "display/scaler.h"
#include "display/screen_way.h"

// The ways to the screen that SDL's own calls make, one file each. Each is made for a window
// that SDL made or took; null, with SDL's error set, where it cannot be had there.

// Our scaler's picture in the window's own surface, which X11 takes through shared memory:
// one pass over the screen's pixels and no renderer. Only what changed is sent; presents keep
// to the screen's refresh by the clock. Null where the window system has no such surface
// (Wayland, in SDL 2.26), where SDL would stand a renderer's texture in for it.
std::unique_ptr<ScreenWay> makeWindowSurfaceWay(SDL_Window* window);
// Our scaler's picture in a texture as large as the window's drawable, which a renderer shows
// one to one: for a window system without a surface of its own.
std::unique_ptr<ScreenWay> makeScreenTextureWay(SDL_Window* window, bool waitForFlip);
// A texture of the frame's size, which the renderer scales in the mode asked for: with a GPU
// that costs the processor nothing, and the renderer waits for the screen's vertical sync.
std::unique_ptr<ScreenWay> makeFrameTextureWay(SDL_Window* window, bool waitForFlip, ScaleMode mode, int frameWidth,
                                               int frameHeight);
// The screensaver's: the window's own surface of another program's X window, which may go
// away at any time; once it has, a present fails and says so.
std::unique_ptr<ScreenWay> makeForeignWindowWay(SDL_Window* window, unsigned long id);
