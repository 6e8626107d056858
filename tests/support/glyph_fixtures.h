#pragma once
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/glyph_source.h"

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
