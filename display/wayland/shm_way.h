#pragma once
#include <functional>
#include <memory>
#include <string>

#include "display/screen_way.h"

struct wl_display;
struct wl_surface;

// Where a window is, as its window system knows it: its size in the compositor's logical units
// (as last configured) and the logical position of the output it is on.
struct WaylandWindowPlace {
    int width = 0, height = 0;
    int outputX = 0, outputY = 0;
};
using WaylandPlaceFinder = std::function<bool(WaylandWindowPlace& place)>;

// Our scaler's picture in shared memory buffers of a Wayland compositor, attached to the
// window's own surface, which must have no other buffers (no renderer, no OpenGL context):
// - the buffer is at the output's real pixels, which wp_viewporter maps to the window's
//   logical size: the scale the compositor names through wp_fractional_scale_v1 where it has
//   it, else the one its output's pixels and logical size make (output_scale.h);
// - the picture is kept in memory of ours; each buffer gets what changed since it last went to
//   the compositor, and the surface is damaged only where the picture changed;
// - presents are paced by the compositor's frame callbacks, on an event queue of our own so
//   that the window system's dispatch is left alone; a window the compositor does not show
//   (no callback within 100 ms) keeps its changes for the next present, and where nothing
//   changed the refresh is kept by the clock.
// place tells where the window is at each lock. Null, with why, where the compositor lacks
// what this needs (wl_shm, or an xdg_output to measure the output by).
std::unique_ptr<ScreenWay> makeWaylandShmWay(wl_display* display, wl_surface* surface, WaylandPlaceFinder place,
                                             std::string& why);

// Why the connection to the compositor broke, in a few words; "" while it holds.
std::string waylandConnectionLost(wl_display* display);
