#pragma once
#include <cstdint>

#include "base/picture_area.h"
#include "base/pixel.h"
#include "text/font.h"

// One page of text: lineCount lines, each drawn from column 320 on the baseline 50 + 32 x its
// number. Entries from lineCount on are empty and never drawn.
struct Page {
    std::int32_t lineCount;
    const char* lines[8];
};

// The eight pages, in the order they are shown. Characters 32..126 only.
extern const Page pageTable[8];

// The one font of the page text, built by Demo::init.
extern Font pageFont;

// Draws page pageIndex (0..7) into the band (640x320 pixels from its first, rows 640 apart;
// text that would run outside it is clipped) with pageFont, showing at most budget
// characters in reading order: whole lines while the budget lasts, then the first
// characters of the line where it runs out. Spaces cost like any character, empty lines
// nothing. True while the budget is used up (not larger than the page's characters), false
// once the whole page is shown with budget to spare.
bool drawPage(Pixel* band, int pageIndex, int budget);
// What drawPage(band, pageIndex, budget) draws beyond its first `from` characters, for a band
// that holds those already (on the same picture): a page typed in such steps, in order, gets
// the same pixels as drawn at once, since every glyph still goes over the ones before it.
// The area drawn into on each line goes into drawn (band pixels) when it is given. Returns
// what drawPage returns.
bool typePage(Pixel* band, int pageIndex, int from, int budget, AreaList* drawn);
// The characters of page pageIndex, spaces counted: the budget that shows all of it.
int pageCharacters(int pageIndex);
// What drawPage answers for this page and budget, without drawing: true while the budget is
// not larger than the page's characters. The typewriter's counter depends on it in every
// frame, drawn or not.
bool pageBudgetUsedUp(int pageIndex, int budget);
