// The pages drawn with faces that do not fit the band: a wide face of the kind fontconfig
// falls back to when the page font is missing, and a hostile font whose outlines sit far above
// and below their baseline. Whatever the face, the text stays inside the band.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/pages.h"
#include "tests/support/glyph_fixtures.h"
#include "tests/support/subprocess.h"

namespace {

constexpr int stride = 640;
constexpr int bandRows = 320;
constexpr int guardRows = 200;  // more than any glyph here reaches past the band
constexpr Pixel guardValue = 0xDEADBEEFu;
constexpr Pixel bandValue = 0x5A203040u;
constexpr int effectWindowRight = 266;  // ink never reaches this far left of the pen at 320

// The band between guard rows, every page fully typed into it one after the other.
struct Canvas {
    std::vector<Pixel> pixels = std::vector<Pixel>(std::size_t(stride) * (guardRows + bandRows + guardRows), guardValue);

    Canvas()
    {
        std::fill(band(), band() + stride * bandRows, bandValue);
        for (int page = 0; page < 8; ++page)
            drawPage(band(), page, 1000);
    }
    Pixel* band() { return pixels.data() + stride * guardRows; }

    // Every guard untouched, and no ink in the band left of the effect window's right edge,
    // where text run past the right edge would come back one row lower.
    void expectTextOnlyInItsPlace() const
    {
        for (int row = -guardRows; row < bandRows + guardRows; ++row) {
            const bool inBand = row >= 0 && row < bandRows;
            for (int column = 0; column < (inBand ? effectWindowRight : stride); ++column)
                ASSERT_EQ(pixels[std::size_t(row + guardRows) * stride + column], inBand ? bandValue : guardValue)
                    << "band column " << column << ", row " << row;
        }
    }
    bool anyTextDrawn() const
    {
        return std::any_of(pixels.begin() + stride * guardRows, pixels.begin() + stride * (guardRows + bandRows),
                           [](Pixel p) { return p != bandValue; });
    }
};

// How far right the pen arithmetic of drawString puts the last box of line.
int rightEnd(const Font& font, const char* line)
{
    int right = 0;
    int pen = 320;
    for (const char* c = line; *c; ++c) {
        const Glyph& g = font.glyphs[*c - 32];
        if (g.placed && g.blackBoxY > 0)
            right = std::max(right, pen + g.originX + int(g.pitch));
        pen += g.cellIncX;
    }
    return right;
}

// DejaVu Sans is the closest font fontconfig gives on Debian when the page font's face is
// missing; its lines are much wider than the page font's.
TEST(PagesInTheBand, AWideFaceIsCutAtTheRightEdgeAndNeverRunsOnIntoTheNextRow)
{
    installFontPlatform();
    pageFont.build("DejaVu Sans", 32, 256);
    const char* widest = "";
    for (const Page& page : pageTable)
        for (int i = 0; i < page.lineCount; ++i)
            if (rightEnd(pageFont, page.lines[i]) > rightEnd(pageFont, widest))
                widest = page.lines[i];
    ASSERT_GT(rightEnd(pageFont, widest), stride + 60) << "this face must run well past the band to test anything "
                                                          "(fonts-dejavu-core installed?)";

    Canvas canvas;
    ASSERT_TRUE(canvas.anyTextDrawn());
    canvas.expectTextOnlyInItsPlace();

    // The part of a cut line that shows is the line as drawn 200 columns further left, where
    // it fits, moved right by 200: nothing of it is lost or moved.
    std::vector<Pixel> cut(stride * bandRows, bandValue), whole(stride * bandRows, bandValue);
    pageFont.drawString({cut.data(), stride, bandRows}, widest, 320.0f, 146.0f, 255);
    pageFont.drawString({whole.data(), stride, bandRows}, widest, 120.0f, 146.0f, 255);
    for (int row = 0; row < bandRows; ++row)
        for (int column = 200; column < stride; ++column)
            ASSERT_EQ(cut[row * stride + column], whole[row * stride + column - 200])
                << "column " << column << ", row " << row;
}

// The shipped font with every outline 6000 units (132 pixels) up and the 'e' 6000 down: the
// top lines' letters land above the band, the bottom lines' 'e's below it.
TEST(PagesInTheBand, AFontWithItsOutlinesFarAboveAndBelowTheBaselineWritesNothingOutsideTheBand)
{
    TempDir dir;
    std::string shipped = pageFontFile().path;
    if (shipped.ends_with(".otf")) {
        // A build without data files: the shipped font made here, as the build makes it.
        const std::string makeFont = std::string(BRINKHOEF_SOURCE_DIR) + "/generators/make_font.py";
        const ProcessResult made =
            runProcess({BRINKHOEF_PYTHON, makeFont, BRINKHOEF_FONT_SOURCE, dir.path + "/font.ttf", "staccato222 bt"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        shipped = dir.path + "/font.ttf";
    }
    const std::string hostile = dir.path + "/shifted.ttf";
    const ProcessResult shifted =
        runProcess({BRINKHOEF_PYTHON, std::string(BRINKHOEF_SOURCE_DIR) + "/tests/support/shift_font.py", shipped,
                    hostile, "brinkhoef shifted", "6000", "e", "-6000"});
    ASSERT_EQ(shifted.exitCode, 0) << shifted.err;
    ASSERT_TRUE(installFontPlatform().addFontFile(hostile.c_str())) << hostile;

    testing::internal::CaptureStderr();
    pageFont.build("brinkhoef shifted", 32, 256);
    ASSERT_EQ(testing::internal::GetCapturedStderr(), "") << "the hostile font must be found by its name";
    ASSERT_EQ(pageFont.glyphs['K' - 32].placed, 1);
    ASSERT_GT(pageFont.glyphs['K' - 32].originY, 50) << "the 'K' of page 0, line 0 must start above the band";
    ASSERT_EQ(pageFont.glyphs['e' - 32].placed, 1);
    ASSERT_LT(pageFont.glyphs['e' - 32].originY, 274 - bandRows) << "the 'e's of line 7 must start below the band";

    Canvas canvas;
    ASSERT_TRUE(canvas.anyTextDrawn());
    canvas.expectTextOnlyInItsPlace();
}

}  // namespace
