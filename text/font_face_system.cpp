/*
 * Renders the named face through the system glyph source, then packs its atlas.
 */
#include "platform/glyph_source.h"
#include "text/font.h"

void Font::build(const char* faceName, int height, int size)
{
    SystemGlyphSource source(faceName, height);
    build(source, height, size);
}
