#include <cctype>
#include <cstdio>
#include <string>

#include "assets/data_files.h"
#include "assets/glyph_table.h"
#include "platform/platform.h"
#include "text/font.h"

static bool sameIgnoringCase(const std::string& a, const char* b)
{
    const std::string other = b;
    if (a.size() != other.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(other[i])))
            return false;
    return true;
}

// A target without a font system (the browser) has the glyph table the native build wrote of
// the face. A table of another face or height stands in with one line saying so, as
// fontconfig's best match does natively; without a usable table every glyph fails and the
// text draws nothing, which the line says.
static void buildFromGlyphTable(Font& font, const char* faceName, int height, int size)
{
    const std::string tablePath = dataPath(DataFile::glyphs);
    GlyphTable table;
    std::string error;
    if (!loadGlyphTable(tablePath.c_str(), table, error))
        std::fprintf(stderr, "brinkhoef: font: %s: %s; the pages are shown without text\n", tablePath.c_str(),
                     error.c_str());
    else if (!sameIgnoringCase(table.faceName, faceName) || table.pixelHeight != height)
        std::fprintf(stderr, "brinkhoef: font: no face \"%s\" at height %d, using \"%s\" at height %d (%s) instead\n",
                     faceName, height, table.faceName.c_str(), table.pixelHeight, tablePath.c_str());
    font.build(table, height, size);
}

void Font::build(const char* faceName, int height, int size)
{
    if (const std::unique_ptr<GlyphSource> face = platform().openFace(faceName, height))
        build(*face, height, size);
    else
        buildFromGlyphTable(*this, faceName, height, size);
}
