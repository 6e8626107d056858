#pragma once
#include "core/pixel.h"

// Draws page pageIndex (0..7) into the band (rows 640 pixels apart), showing at most budget
// characters in reading order. True while the budget is used up (not larger than the page's
// characters), false once the whole page is shown with budget to spare.
bool drawPage(Pixel* band, int pageIndex, int budget);
