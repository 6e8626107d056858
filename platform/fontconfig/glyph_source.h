#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/glyph_source.h"

// FreeType's handles, kept out of this header.
struct FT_LibraryRec_;
struct FT_FaceRec_;

// FreeType's 256 coverage levels to the rasteriser's 65: 0 -> 0, 255 -> 64, rounded.
inline int grayLevel65(int v) { return (v * 64 + 127) / 255; }

// The pixels per em that a positive character-cell height asks for: the em scaled so that
// the OS/2 win ascent + descent fill the height, lowered while the rounded ascent and
// descent together would still exceed it. 0 when the measures are unusable.
int cellHeightToPixelsPerEm(int unitsPerEm, int winAscent, int winDescent, int height);

// The glyphs of an installed face, on fontconfig and FreeType. The face is looked
// up by family name (files added with addFontFile included); when no family of that name
// exists it takes fontconfig's best match and logs one line naming it. pixelHeight > 0 is
// the cell height (ascent + descent), < 0 the em height, as Windows fonts take it.
class SystemGlyphSource final : public GlyphSource {
public:
    SystemGlyphSource(const char* faceName, int pixelHeight);
    ~SystemGlyphSource();
    SystemGlyphSource(const SystemGlyphSource&) = delete;
    SystemGlyphSource& operator=(const SystemGlyphSource&) = delete;

    // False when no usable face was found; every glyph then fails.
    bool isOpen() const { return face_ != nullptr; }
    const std::string& familyName() const { return family_; }
    const std::string& filePath() const { return file_; }
    int pixelsPerEm() const { return ppem_; }
    int ascent() const { return ascent_; }    // rounded, in pixels
    int descent() const { return descent_; }  // rounded, in pixels, positive below the baseline

    long bitmapSize(int code) override;
    bool fetchBitmap(int code, std::uint8_t* buffer, std::size_t size, GlyphMetrics& metrics) override;

private:
    bool render(int code);

    FT_LibraryRec_* library_ = nullptr;
    FT_FaceRec_* face_ = nullptr;
    std::string family_;
    std::string file_;
    int ppem_ = 0;
    int ascent_ = 0;
    int descent_ = 0;
    int renderedCode_ = -1;  // the glyph now in the face's slot: the size query renders it once
};
