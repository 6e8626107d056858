#include <cstdio>
#include <string>
#include <strings.h>

#include "assets/glyph_table.h"
#include "text/font.h"

// The browser has no font system: the face is the glyph table the native build wrote of it.
// A table of another face or height stands in with one line saying so, as fontconfig's best
// match does natively; without a table every glyph fails and the text draws nothing.
static const char* const tablePath = "./data/glyphs.bin";

void Font::build(const char* faceName, int height, int size)
{
    GlyphTable table;
    std::string error;
    if (!loadGlyphTable(tablePath, table, error))
        std::fprintf(stderr, "brinkhoef: font: %s: %s\n", tablePath, error.c_str());
    else if (strcasecmp(table.faceName.c_str(), faceName) != 0 || table.pixelHeight != height)
        std::fprintf(stderr, "brinkhoef: font: no face \"%s\" at height %d, using \"%s\" at height %d (%s) instead\n",
                     faceName, height, table.faceName.c_str(), table.pixelHeight, tablePath);
    build(table, height, size);
}
