#pragma once
#include "core/pixel.h"
#include "display/close_handlers.h"

// The display device. (Stand-in until the SDL display lands: opens, shows nothing and
// never closes on its own.)
bool displayOpen(const char* title, int width, int height);
bool displayAddCloseHandler(CloseHandler handler);
bool displayPresent(const Pixel* pixels);
