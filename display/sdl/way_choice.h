#pragma once

// How the picture reaches the screen, chosen once per window, cheapest first where the
// processor does the drawing (measured with tools/measure-presentation; the README has the
// figures). Each is one file: screen_ways.h, display/wayland/shm_way.h.
enum class Way {
    windowSurface,  // our scaler's picture in the window's own surface (X11, shared memory)
    waylandShm,     // ... in a Wayland compositor's shared memory buffers
    screenTexture,  // ... in a renderer's texture of the window's size, where neither is there
    frameTexture,   // the frame's texture, which a renderer on a GPU scales
};

// The way for a window of SDL's video driver driver ("x11", "wayland", ...): BRINKHOEF_PRESENT's
// where it names one, for measuring and testing each on one machine (an unknown name gets one
// line on stderr, once, and is ignored); else the frame texture where OpenGL draws with a GPU,
// and where it draws with the processor, or there is none, the window system's own surface or
// buffers. The window system falls back to the screen texture where the way chosen cannot be
// had.
Way chooseWay(const char* driver);

// Whether the renderer SDL would choose draws with a GPU. The signs that need no OpenGL come
// first (on Linux: no GPU device at all, or Mesa told to draw in software); only where a GPU
// may be there does a small hidden window get a renderer to ask, with Mesa's cache kept from
// failing (shader_cache.h).
bool gpuDraws();
