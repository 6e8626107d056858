#pragma once
#include <span>

#include "base/picture_area.h"
#include "base/pixel.h"
#include "display/close_handlers.h"
#include "display/converters.h"
#include "display/scaler.h"

struct WindowSystem;

// How the display is asked to show the picture; set before displayOpen.
struct DisplayOptions {
    bool windowed = false;                // a resizable window instead of full screen
    const PixelFormat* format = nullptr;  // this format for the picture, or null: the screen's own
    ScaleMode scale = ScaleMode::sharp;   // how the frame is enlarged to the window
    int screen = 0;                       // the screen to show it on, 1 the first listed; 0: the primary one
};
void displaySetOptions(const DisplayOptions& options);
// Puts a window system under the display; the program's entry does, before displayOpen.
void displayUseWindowSystem(WindowSystem& system);

// Opens the window (full screen unless windowed) and picks the converter of the pixel format
// obtained: the screen's own when we can write it, else the first of 32, 24 and 16 bits that
// can be had. Forgets any close handler registered before. False, with nothing shown and
// nothing undone, when any step fails (in particular when there is no screen at all).
bool displayOpen(const char* title, int width, int height);
// Why the last displayOpen failed, in a few words for the user ("" after a success).
const char* displayFailure();
// Registers a handler to run at close, after the window is gone. False, and nothing stored,
// when eight are registered already.
bool displayAddCloseHandler(CloseHandler handler);
// Answers the window's pending events (Escape, close requests, SIGINT and SIGTERM end the
// program here, through displayClose), then shows one width x height frame, scaled to the
// window's picture in the mode asked for and converted to its format. changed: the parts of
// the frame that differ from the frame of the last call (black before the first), in frame
// pixels, the rest taken to be the same: only what they reach on the screen is written and
// sent. While the window is not the active one it shows nothing new (an uncovered or resized
// window gets the last frame shown back), waits a little for the window's events and returns
// true. False only when the picture cannot be locked; the next call tries again. A frame the
// window system cannot put where it goes ends the program: one line on stderr, then
// displayClose(2).
bool displayPresent(const Pixel* pixels, std::span<const PictureArea> changed);
// The same for a frame that may differ anywhere from the last.
bool displayPresent(const Pixel* pixels);
// The open window as an SDL_Window, for a message box to stay above it; null when closed.
void* displayWindow();
// Tears the display down, runs the close handlers in registration order and ends the process
// with exit code 0, or another code where a mode of ours failed (an output that cannot be
// written). Never returns.
[[noreturn]] void displayClose(int exitCode = 0);
