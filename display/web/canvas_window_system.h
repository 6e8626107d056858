#pragma once
#include "display/window_system.h"

// The browser's window system: the page's canvas (web/page.js keeps it), abgr32 pictures
// shown with putImageData.
WindowSystem& canvasWindowSystem();
