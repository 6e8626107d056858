#pragma once
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/fontconfig/fontconfig_platform.h"
#include "platform/fontconfig/glyph_source.h"
#include "tests/support/recording_platform.h"
#include "text/font.h"

// One made-up glyph: a black box filled with `level` (or with `bytes`, row after row of
// the padded pitch), or a failure at the size query or at the fetch.
struct FakeGlyph {
    std::uint32_t blackBoxX = 0;
    std::uint32_t blackBoxY = 0;
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    std::int16_t cellIncX = 0;
    std::uint8_t level = 64;
    std::vector<std::uint8_t> bytes = {};
    enum Failure { none, atSize, atFetch, boxLargerThanBuffer } failure = none;
};

// Hands Font::build the glyphs a test describes: `glyphs` by code, `others` for the rest.
struct FakeGlyphSource final : GlyphSource {
    std::map<int, FakeGlyph> glyphs;
    FakeGlyph others{.failure = FakeGlyph::atSize};

    const FakeGlyph& find(int code) const
    {
        const auto it = glyphs.find(code);
        return it == glyphs.end() ? others : it->second;
    }
    static std::size_t pitchOf(const FakeGlyph& g) { return (g.blackBoxX + 3) & ~3u; }

    long bitmapSize(int code) override
    {
        const FakeGlyph& g = find(code);
        return g.failure == FakeGlyph::atSize ? -1 : long(pitchOf(g) * g.blackBoxY);
    }
    bool fetchBitmap(int code, std::uint8_t* buffer, std::size_t size, GlyphMetrics& m) override
    {
        const FakeGlyph& g = find(code);
        if (g.failure == FakeGlyph::atFetch)
            return false;
        if (g.bytes.empty())
            std::memset(buffer, g.level, size);
        else
            std::memcpy(buffer, g.bytes.data(), std::min(size, g.bytes.size()));
        m = {g.blackBoxX, g.blackBoxY + (g.failure == FakeGlyph::boxLargerThanBuffer ? 1u : 0u),
             g.originX, g.originY, g.cellIncX};
        return true;
    }
};

// The face the pages are drawn with: data/font.ttf once the build has made it, otherwise
// (builds without data) the packaged font it is made from, which has the same shapes.
struct PageFontFile {
    std::string path;
    std::string family;
};

inline PageFontFile pageFontFile()
{
    const std::string made = std::string(BRINKHOEF_BINARY_DIR) + "/data/font.ttf";
    if (access(made.c_str(), R_OK) == 0)
        return {made, "staccato222 bt"};
    return {"/usr/share/fonts/opentype/kaushanscript/KaushanScript-Regular.otf", "Kaushan Script"};
}

// The targets without a font system (the browser, Windows), whose page font is the glyph
// table the native build wrote.
#if defined(__EMSCRIPTEN__) || defined(_WIN32)
#define BRINKHOEF_PAGE_FONT_IS_GLYPH_TABLE 1
#endif

// Installs the platform Font::build(faceName, ...) finds faces through: fontconfig's, which
// knows the files registered with it, on Linux; elsewhere one without a font system, so that
// the page font is the glyph table data/glyphs.bin where the tests run.
inline Platform& installFontPlatform()
{
#ifdef BRINKHOEF_PAGE_FONT_IS_GLYPH_TABLE
    static RecordingPlatform fonts;
#else
    static FontconfigPlatform fonts;
#endif
    installPlatform(fonts);
    return fonts;
}

// Where two fonts differ, in words: the first glyph field or atlas byte, or "".
inline std::string firstDifference(const Font& a, const Font& b)
{
    if (a.atlasSize != b.atlasSize || a.pixelHeight != b.pixelHeight)
        return "sizes differ";
    for (int i = 0; i < Font::glyphCount; ++i) {
        const Glyph& g = a.glyphs[i];
        const Glyph& h = b.glyphs[i];
        if (g.placed != h.placed || g.atlasX != h.atlasX || g.atlasY != h.atlasY || g.blackBoxX != h.blackBoxX ||
            g.blackBoxY != h.blackBoxY || g.pitch != h.pitch || g.originX != h.originX || g.originY != h.originY ||
            g.cellIncX != h.cellIncX)
            return "glyph of code " + std::to_string(Font::firstCode + i);
    }
    const std::size_t bytes = std::size_t(a.atlasSize) * std::size_t(a.atlasSize);
    for (std::size_t i = 0; i < bytes; ++i)
        if (a.atlas[i] != b.atlas[i])
            return "atlas byte " + std::to_string(i) + " (x " + std::to_string(i % a.atlasSize) + ", y " +
                   std::to_string(i / a.atlasSize) + "): " + std::to_string(a.atlas[i]) + " against " +
                   std::to_string(b.atlas[i]);
    return "";
}
