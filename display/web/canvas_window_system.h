#pragma once
#include "display/window_system.h"

// The browser's window system: the page's canvas (web/screen.js keeps it), abgr32 pictures of
// the canvas's size in device pixels, shown with putImageData.
WindowSystem& canvasWindowSystem();
// The size of the picture last lent, in device pixels; 0 x 0 before the first.
void canvasPictureSize(int& width, int& height);
