// Font::build against FreeType alone rendering the same 95 glyphs from the same file, and
// drawPage of the longest page fully typed against a plain copy of the band.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/demo.h"
#include "core/pages.h"
#include "platform/fontconfig/fontconfig_platform.h"
#include "platform/fontconfig/glyph_source.h"
#include "tests/support/glyph_fixtures.h"
#include "text/font.h"

namespace {

const PageFontFile& registeredPageFont()
{
    static const PageFontFile file = [] {
        PageFontFile f = pageFontFile();
        static FontconfigPlatform fonts;
        installPlatform(fonts);
        fonts.addFontFile(f.path.c_str());
        return f;
    }();
    return file;
}

void BM_FontBuild(benchmark::State& state)
{
    const PageFontFile& file = registeredPageFont();
    for (auto _ : state) {
        Font font;
        font.build(file.family.c_str(), 32, 256);
        benchmark::DoNotOptimize(font.atlas);
    }
}
BENCHMARK(BM_FontBuild)->Unit(benchmark::kMicrosecond);

// The floor: open the same face at the same size and render the 95 glyphs, nothing else.
void BM_FreeTypeRender95(benchmark::State& state)
{
    const PageFontFile& file = registeredPageFont();
    const int ppem = SystemGlyphSource(file.family.c_str(), 32).pixelsPerEm();
    for (auto _ : state) {
        FT_Library library;
        FT_Face face;
        FT_Init_FreeType(&library);
        FT_New_Face(library, file.path.c_str(), 0, &face);
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem));
        for (FT_ULong code = 32; code <= 126; ++code) {
            FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
}
BENCHMARK(BM_FreeTypeRender95)->Unit(benchmark::kMicrosecond);

constexpr int longestPage = 6;  // 144 characters

void BM_DrawPageLongest(benchmark::State& state)
{
    pageFont.build(registeredPageFont().family.c_str(), 32, 256);
    std::vector<Pixel> band(640 * 320, 0x00406080u);
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawPage(band.data(), longestPage, 1000));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawPageLongest)->Unit(benchmark::kMicrosecond);

// The floor: what every frame already spends on the band, copying it once.
void BM_BandCopy(benchmark::State& state)
{
    std::vector<Pixel> from(640 * 320, 0x00406080u), to(640 * 320);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size() * sizeof(Pixel));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BandCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
