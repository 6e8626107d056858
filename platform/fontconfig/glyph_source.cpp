/*
 * Finds an installed outline face by family name through fontconfig and opens it with FreeType.
 * The pixel size comes from the requested cell or em height, and glyphs are rendered into 65-level
 * coverage bitmaps with rows padded to four bytes. render remembers the glyph left in the face's
 * slot, so a bitmapSize followed by fetchBitmap for the same code renders only once. The
 * constructor leaves face_ null on any failure, which makes every later glyph call fail.
 */
#include "platform/fontconfig/glyph_source.h"

#include <cctype>
#include <cstdio>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "base/rounding.h"

int cellHeightToPixelsPerEm(int unitsPerEm, int winAscent, int winDescent, int height)
{
    const int cell = winAscent + winDescent;
    // Any unusable measure gives 0, which the constructor raises to 1.
    if (unitsPerEm <= 0 || winAscent < 0 || winDescent < 0 || cell <= 0 || height <= 0)
        return 0;
    const auto scaled = [unitsPerEm](int units, int ppem) {
        return roundToInt(double(units) * ppem / unitsPerEm);
    };
    // Example: 2048 units per em, win ascent 1854, descent 434 and height 16 give a cell of 2288
    // and ppem round(14.32) = 14. The halves round to 13 + 3 = 16, which fits, so the loop keeps
    // 14.
    int ppem = roundToInt(double(unitsPerEm) * height / cell);
    // Rounding ascent and descent separately can exceed the height by a pixel, so lower the size
    // until they fit, stopping at 1.
    while (ppem > 1 && scaled(winAscent, ppem) + scaled(winDescent, ppem) > height)
        --ppem;
    return ppem;
}

namespace {

// Family names compare as fontconfig compares them: case and blanks do not count.
bool sameFamily(const char* a, const char* b)
{
    for (;;) {
        while (*a == ' ')
            ++a;
        while (*b == ' ')
            ++b;
        // Blanks were skipped on both sides first, so "A B" equals "ab".
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
        // The characters matched, so both strings end together here.
        if (*a == '\0')
            return true;
        ++a;
        ++b;
    }
}

struct FaceMatch {
    std::string file;
    int index = 0;
    std::string family;
    bool exact = false;  // a family of the asked name exists
};

// fontconfig's choice for a family name. Outline faces only: the system is asked for
// TrueType output, never for a bitmap font.
bool matchFace(const char* faceName, FaceMatch& found)
{
    if (!FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Config rules and defaults are applied before matching, as FcFontMatch expects a fully
    // substituted pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFontMatch gives the closest font even when no family has the asked name, hence the exact
    // flag.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;

    bool ok = false;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        ok = true;
        found.file = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &found.index) != FcResultMatch)
            found.index = 0;
        // A face may carry its family in several languages; any of them counts.
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
            // The first name is kept so the fallback log can name the face.
            if (n == 0)
                found.family = reinterpret_cast<const char*>(family);
            if (sameFamily(reinterpret_cast<const char*>(family), faceName)) {
                found.family = reinterpret_cast<const char*>(family);
                found.exact = true;
                break;
            }
        }
    }
    FcPatternDestroy(match);
    return ok;
}

}  // namespace

SystemGlyphSource::SystemGlyphSource(const char* faceName, int pixelHeight)
{
    FaceMatch match;
    if (!matchFace(faceName, match)) {
        std::fprintf(stderr, "brinkhoef: font: no face \"%s\" and no font to use instead\n", faceName);
        return;
    }
    if (!match.exact)
        std::fprintf(stderr, "brinkhoef: font: no face \"%s\", using \"%s\" (%s) instead\n", faceName,
                     match.family.c_str(), match.file.c_str());
    family_ = match.family;
    file_ = match.file;

    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        return;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library_, file_.c_str(), match.index, &face) != 0) {
        std::fprintf(stderr, "brinkhoef: font: cannot open %s\n", file_.c_str());
        return;
    }
    if (!FT_IS_SCALABLE(face)) {
        std::fprintf(stderr, "brinkhoef: font: %s has no outlines\n", file_.c_str());
        FT_Done_Face(face);
        return;
    }

    // The cell height is measured on the OS/2 win metrics; an old face without that table
    // falls back to its horizontal header.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType's descender is negative below the baseline, so it is negated to match usWinDescent.
    const int winAscent = os2 ? int(os2->usWinAscent) : int(face->ascender);
    const int winDescent = os2 ? int(os2->usWinDescent) : -int(face->descender);
    const int unitsPerEm = face->units_per_EM;
    // A negative height is the em height itself: -12 gives 12 pixels per em.
    ppem_ = pixelHeight > 0 ? cellHeightToPixelsPerEm(unitsPerEm, winAscent, winDescent, pixelHeight)
                            : -pixelHeight;
    // Height 0 (the system's "any size") and unusable measures: the smallest size, which no
    // caller here asks for but which renders without fault.
    if (ppem_ < 1)
        ppem_ = 1;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem_)) != 0) {
        std::fprintf(stderr, "brinkhoef: font: %s cannot be set to %d pixels\n", file_.c_str(), ppem_);
        FT_Done_Face(face);
        return;
    }
    // Guards the division; with 0 units per em, ascent and descent stay 0.
    if (unitsPerEm > 0) {
        ascent_ = roundToInt(double(winAscent) * ppem_ / unitsPerEm);
        descent_ = roundToInt(double(winDescent) * ppem_ / unitsPerEm);
    }
    // face_ is set only after every step succeeds, so isOpen means a sized face.
    face_ = face;
}

SystemGlyphSource::~SystemGlyphSource()
{
    if (face_)
        FT_Done_Face(face_);
    if (library_)
        FT_Done_FreeType(library_);
}

bool SystemGlyphSource::render(int code)
{
    if (!face_)
        return false;
    if (code == renderedCode_)
        return true;
    // Loading overwrites the slot, so the cache is cleared first and a failed load cannot leave a
    // stale match.
    renderedCode_ = -1;
    // Outlines only, hinted, anti-aliased; a character the face lacks gives its missing glyph.
    if (FT_Load_Char(face_, FT_ULong(code), FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0)
        return false;
    const FT_Bitmap& bitmap = face_->glyph->bitmap;
    // A blank glyph such as a space has a zero-sized bitmap and is accepted whatever its pixel
    // mode.
    const bool empty = bitmap.width == 0 || bitmap.rows == 0;
    if (!empty && (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.num_grays != 256 || bitmap.pitch <= 0))
        return false;
    renderedCode_ = code;
    return true;
}

long SystemGlyphSource::bitmapSize(int code)
{
    if (!render(code))
        return -1;
    const FT_Bitmap& bitmap = face_->glyph->bitmap;
    // Width rounded up to four bytes: a 10 by 14 glyph needs 12 * 14 = 168 bytes.
    return long((bitmap.width + 3) & ~3u) * long(bitmap.rows);
}

bool SystemGlyphSource::fetchBitmap(int code, std::uint8_t* buffer, std::size_t size, GlyphMetrics& metrics)
{
    if (!render(code))
        return false;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const std::size_t width = bitmap.width;
    const std::size_t pitch = (width + 3) & ~std::size_t(3);
    if (size < pitch * bitmap.rows)
        return false;
    for (std::size_t r = 0; r < bitmap.rows; ++r) {
        // FreeType rows are read at its own pitch, which may exceed the width. They are written at
        // the padded pitch, and the padding is zeroed.
        const unsigned char* from = bitmap.buffer + r * std::size_t(bitmap.pitch);
        std::uint8_t* to = buffer + r * pitch;
        for (std::size_t c = 0; c < width; ++c)
            to[c] = std::uint8_t(grayLevel65(from[c]));
        for (std::size_t c = width; c < pitch; ++c)
            to[c] = 0;
    }
    metrics.blackBoxX = bitmap.width;
    metrics.blackBoxY = bitmap.rows;
    metrics.originX = slot->bitmap_left;
    metrics.originY = slot->bitmap_top;
    // The advance is in 26.6 fixed point, and adding 32 rounds it to whole pixels: 600 gives 632
    // >> 6 = 9.
    metrics.cellIncX = std::int16_t((slot->advance.x + 32) >> 6);
    return true;
}
