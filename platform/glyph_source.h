#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// FreeType's handles, kept out of this header.
struct FT_LibraryRec_;
struct FT_FaceRec_;

// One character's measures, in the form the system's glyph rasteriser reports them.
struct GlyphMetrics {
    std::uint32_t blackBoxX;  // width of the inked box
    std::uint32_t blackBoxY;  // height of the inked box
    std::int32_t originX;     // from the pen to the box's left edge
    std::int32_t originY;     // from the baseline up to the box's top edge
    std::int16_t cellIncX;    // pen advance in whole pixels
};

// Where Font::build gets its glyphs: 8-bit grey bitmaps, top row first, each row padded to
// a multiple of 4 bytes, coverage on 65 levels 0..64. Asked twice per character, as the
// system rasteriser is: first for the size, then for the bitmap into a buffer of that size.
struct GlyphSource {
    // Bytes the bitmap of code needs ((blackBoxX rounded up to 4) x blackBoxY), or -1 when
    // the character cannot be rendered.
    virtual long bitmapSize(int code) = 0;
    // Writes the bitmap of code into buffer (size bytes) and fills metrics. False on failure,
    // and then neither is meaningful.
    virtual bool fetchBitmap(int code, std::uint8_t* buffer, std::size_t size, GlyphMetrics& metrics) = 0;

protected:
    ~GlyphSource() = default;
};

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
