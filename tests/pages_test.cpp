// The page table (shape, fixed texts, totals, fit at the page font's advances) and drawPage
// (the character budget, the pauses, the result).
// GCC 12 warns of maybe-uninitialised members inside std::regex's own std::function when
// optimising with the sanitizers: a known false positive of the library, not of this test.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "core/demo.h"
#include "core/pages.h"
#include "tests/support/glyph_fixtures.h"
#ifndef __EMSCRIPTEN__
#endif

namespace {

struct LineShape {
    int length;
    char kind;          // 't' text, 's' spaces only, 'e' empty
    const char* exact = nullptr;  // the fixed text, when there is one
};

const std::vector<LineShape> shapes[8] = {
    {{18, 't'}, {7, 's'}, {25, 't'}, {8, 's'}, {25, 't'}, {0, 'e'}},
    {{18, 't'}, {23, 't'}, {15, 't'}, {0, 'e'}, {29, 't'}, {25, 't'}, {32, 't'}},
    {{28, 't'}, {30, 't'}, {26, 't'}, {29, 't'}, {5, 's'}, {3, 's'}, {7, 't', "dus...."}},
    {{9, 't', "Haiku #1:"}, {8, 's'}, {27, 't'}, {26, 't'}, {12, 't'}, {10, 's'}, {10, 't', "(applaus!)"}},
    {{9, 't', "Haiku #2:"}, {8, 's'}, {28, 't'}, {29, 't'}, {22, 't'}, {9, 's'},
     {24, 't', "(Intelectueel aplausje!)"}},
    {{9, 't', "Haiku #3:"}, {8, 's'}, {24, 't'}, {34, 't'}, {20, 't'}, {9, 's'}, {9, 't', "(kuch...)"}},
    {{24, 't'}, {21, 't'}, {9, 's'}, {25, 't'}, {27, 't'}, {14, 't'}, {9, 's'}, {15, 't'}},
    {{13, 't'}, {0, 'e'}, {19, 't'}, {0, 'e'}, {27, 't'}, {8, 's'},
     {32, 't', "looping... looping... looping..."}, {7, 't', "(esc ?)"}},
};

const int pageTotals[8] = {83, 142, 128, 102, 129, 113, 144, 106};

char kindOf(const std::string& line)
{
    if (line.empty())
        return 'e';
    return line.find_first_not_of(' ') == std::string::npos ? 's' : 't';
}

TEST(PageTable, EveryLineHasItsLengthKindAndFixedText)
{
    for (int p = 0; p < 8; ++p) {
        const Page& page = pageTable[p];
        ASSERT_EQ(page.lineCount, int(shapes[p].size())) << "page " << p;
        int total = 0;
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(testing::Message() << "page " << p << ", line " << i);
            ASSERT_NE(page.lines[i], nullptr);
            const std::string line = page.lines[i];
            if (i >= page.lineCount) {
                EXPECT_EQ(line, "");
                continue;
            }
            const LineShape& shape = shapes[p][i];
            EXPECT_EQ(int(line.size()), shape.length) << '"' << line << '"';
            EXPECT_EQ(kindOf(line), shape.kind) << '"' << line << '"';
            if (shape.exact) {
                EXPECT_EQ(line, shape.exact);
            }
            for (const char c : line)
                EXPECT_TRUE(c >= 32 && c <= 126) << int(c);
            total += int(line.size());
        }
        EXPECT_EQ(total, pageTotals[p]) << "page " << p;
    }
}

TEST(PageTable, DescribedLinesHaveTheirForm)
{
    struct Case {
        int page, line;
        const char* pattern;
    };
    const Case cases[] = {
        {0, 0, "[A-Za-z]+ presenteert:"},
        {0, 2, " {8}[A-Z]( [A-Z]){6} {3}[0-9]"},        // the spaced-out title and a numeral
        {0, 4, " {7}\"[a-z]+ [a-z]+ [a-z]+\""},
        {1, 0, ".*!"},
        {1, 2, ".*\\.\\.\\."},
        {1, 5, " [^ ].*"},
        {1, 6, ".*\\."},
        {2, 3, ".*\\."},
        {3, 2, "[^ ].{19}[^ ] {6}"},                    // 21 characters, then 6 spaces
        {3, 3, "[^ ].{18}[^ ] {6}"},
        {3, 4, ".*\\."},
        {4, 2, "[^ ].{20}[^ ] {6}"},
        {4, 3, "[^ ].{21}[^ ] {6}"},
        {4, 4, ".*\\."},
        {5, 2, "[^ ].{16}[^ ] {6}"},
        {5, 3, "[^ ].{26}[^ ] {6}"},
        {5, 4, ".*\\."},
        {6, 1, ".*\\."},
        {6, 5, ".* :\\)"},
        {6, 7, "[A-Za-z]+, [A-Z][a-z]+\\.\\.\\."},
        {7, 0, "code: {3}[A-Za-z]{5}"},
        {7, 2, "music: {3}.{9}!"},
        {7, 4, "gfx: {3}[A-Z].{19}"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(std::regex_match(pageTable[c.page].lines[c.line], std::regex(c.pattern)))
            << "page " << c.page << ", line " << c.line << ": \"" << pageTable[c.page].lines[c.line] << '"';
}

TEST(PageTable, EveryLineFitsTheRightHalfOfTheBandAtThePageFontsAdvances)
{
#ifdef BRINKHOEF_PAGE_FONT_IS_GLYPH_TABLE
    // The page font of the browser and Windows: the glyph table data/glyphs.bin where the tests run.
    installFontPlatform();
    const std::string family = "staccato222 bt";
#else
    const PageFontFile file = pageFontFile();
    ASSERT_TRUE(installFontPlatform().addFontFile(file.path.c_str())) << file.path;
    const std::string family = file.family;
#endif
    Font font;
    font.build(family.c_str(), 32, 256);
    for (int i = 0; i < Font::glyphCount; ++i)
        ASSERT_EQ(font.glyphs[i].placed, 1) << "code " << 32 + i << " did not fit the atlas";

    // The pen arithmetic of drawString, in whole pixels: every box drawn, padding included,
    // must end by the band's right edge and lie inside its rows. Ink may hang a little left
    // of the pen (the 'g' of "gfx:" does), never as far as the effect window (columns 10..265).
    for (int p = 0; p < 8; ++p)
        for (int i = 0; i < pageTable[p].lineCount; ++i) {
            const char* line = pageTable[p].lines[i];
            const int baseline = 50 + 32 * i;
            int pen = 320;
            for (const char* c = line; *c; ++c) {
                const Glyph& g = font.glyphs[*c - 32];
                const int left = pen + g.originX;
                const int top = baseline - g.originY;
                SCOPED_TRACE(testing::Message() << "page " << p << ", line " << i << ", '" << *c << "' of \""
                                                << line << '"');
                if (g.blackBoxY > 0) {
                    EXPECT_GT(left, 265);
                    EXPECT_LE(left + int(g.pitch), 640);
                    EXPECT_GE(top, 0);
                    EXPECT_LE(top + g.blackBoxY, 320);
                }
                pen += g.cellIncX;
            }
            EXPECT_LE(pen, 640) << "page " << p << ", line " << i;
        }
}

// pageFont made of identical visible boxes (4 wide, 8 high, 5 apart) and a blank space, so
// that every character drawn shows, in its place.
class DrawPageTest : public ::testing::Test {
protected:
    std::vector<Pixel> band = std::vector<Pixel>(640 * 320, 0);

    void SetUp() override
    {
        FakeGlyphSource source;
        source.others = {.blackBoxX = 4, .blackBoxY = 8, .originY = 8, .cellIncX = 5};
        source.glyphs[' '] = {.cellIncX = 5};
        pageFont.build(source, 32, 256);
    }

    std::vector<Pixel> typed(int page, int budget, bool* result = nullptr)
    {
        std::fill(band.begin(), band.end(), 0);
        const bool r = drawPage(band.data(), page, budget);
        if (result)
            *result = r;
        return band;
    }

    // The band with the first shown[i] characters of each line i drawn.
    static std::vector<Pixel> expected(int page, const std::vector<int>& shown)
    {
        std::vector<Pixel> out(640 * 320, 0);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const std::string prefix(pageTable[page].lines[i], std::size_t(shown[i]));
            pageFont.drawString({out.data(), 640, 320}, prefix.c_str(), 320.0f, float(50 + 32 * i), 255);
        }
        return out;
    }
};

TEST_F(DrawPageTest, ShowsWholeLinesWhileTheBudgetLastsAndThenPartOfOne)
{
    struct Case {
        int page;
        int budget;
        std::vector<int> shown;
        bool result;
    };
    const std::vector<int> allOfPage1 = {18, 23, 15, 0, 29, 25, 32};
    const Case cases[] = {
        {1, 0, {}, true},
        {1, -3, {}, true},
        {1, 18, {18}, true},                      // exactly line 0
        {1, 19, {18, 1}, true},
        {1, 50, {18, 23, 9}, true},               // inside line 2
        {1, 56, {18, 23, 15}, true},              // up to the empty line
        {1, 57, {18, 23, 15, 0, 1}, true},        // which takes no time
        {1, 141, {18, 23, 15, 0, 29, 25, 31}, true},
        {1, 142, allOfPage1, true},               // the page total: used up exactly
        {1, 143, allOfPage1, false},              // one to spare
        {1, 100000, allOfPage1, false},
        {7, 13, {13}, true},
        {7, 14, {13, 0, 1}, true},                // "music:" begins right after line 0
    };
    for (const Case& c : cases) {
        bool result = false;
        const std::vector<Pixel> picture = typed(c.page, c.budget, &result);
        SCOPED_TRACE(testing::Message() << "page " << c.page << ", budget " << c.budget);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(picture == expected(c.page, c.shown));
    }
}

TEST_F(DrawPageTest, EveryPageIsCompleteAtItsTotalAndHasBudgetToSpareOneLater)
{
    for (int p = 0; p < 8; ++p) {
        std::vector<int> all;
        for (int i = 0; i < pageTable[p].lineCount; ++i)
            all.push_back(int(std::strlen(pageTable[p].lines[i])));
        bool atTotal = false, pastTotal = true;
        SCOPED_TRACE(p);
        EXPECT_TRUE(typed(p, pageTotals[p], &atTotal) == expected(p, all));
        EXPECT_TRUE(typed(p, pageTotals[p] + 1, &pastTotal) == expected(p, all));
        EXPECT_TRUE(atTotal);
        EXPECT_FALSE(pastTotal);
    }
}

// Catching up decides the typewriter's counter without drawing: the decision must be
// drawPage's own for every page and every budget it can meet.
TEST_F(DrawPageTest, TheAnswerWithoutDrawingIsDrawPagesForEveryPageAndBudget)
{
    for (int p = 0; p < 8; ++p)
        for (int budget = -2; budget <= pageTotals[p] + 3; ++budget) {
            bool drawn = false;
            typed(p, budget, &drawn);
            ASSERT_EQ(pageBudgetUsedUp(p, budget), drawn) << "page " << p << ", budget " << budget;
        }
}

TEST_F(DrawPageTest, SpacesTakeTypingTimeButShowNothing)
{
    struct Case {
        int page;
        int lastVisible;  // budget at which the last character before the pause shows
        int pause;        // characters of spaces that follow it
    };
    const Case cases[] = {
        {2, 113, 8},  // page 2: lines 0..3 (113 characters), then lines of 5 and 3 spaces
        {3, 38, 6},   // the first haiku's first line and its 6 trailing spaces
        {5, 9, 8},    // "Haiku #3:" and a line of 8 spaces
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page);
        const std::vector<Pixel> still = typed(c.page, c.lastVisible);
        EXPECT_FALSE(still == typed(c.page, c.lastVisible - 1));
        for (int b = c.lastVisible + 1; b <= c.lastVisible + c.pause; ++b)
            EXPECT_TRUE(typed(c.page, b) == still) << "budget " << b;
        EXPECT_FALSE(typed(c.page, c.lastVisible + c.pause + 1) == still) << "the next character shows";
    }
}

// A page typed a few characters at a time onto a band that keeps the earlier ones, as the demo
// types it, in glyphs that overlap the next character and the next line and lighten only part
// of the way, so that a glyph drawn twice comes out lighter than once: at every step the band
// is the page drawn at once over the same picture, and what a step changed lies in the areas
// it reported.
TEST(TypePage, InStepsIsThePageDrawnAtOnceAndEachStepSaysWhereItDrew)
{
    FakeGlyphSource source;
    source.others = {.blackBoxX = 9, .blackBoxY = 40, .originX = -1, .originY = 30, .cellIncX = 5, .level = 24};
    source.glyphs[' '] = {.blackBoxX = 3, .blackBoxY = 3, .originY = 2, .cellIncX = 5, .level = 0};
    pageFont.build(source, 32, 256);
    std::vector<Pixel> picture(640 * 320);
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = Pixel(i * 2654435761u);
    for (int p = 0; p < 8; ++p)
        for (const int step : {1, 2, 7, 40}) {
            SCOPED_TRACE(testing::Message() << "page " << p << ", " << step << " at a time");
            std::vector<Pixel> band = picture;
            for (int typed = 0, budget = step; typed <= pageCharacters(p); typed = budget, budget += step) {
                const std::vector<Pixel> before = band;
                AreaList drawn;
                const bool usedUp = typePage(band.data(), p, typed, budget, &drawn);
                std::vector<Pixel> atOnce = picture;
                EXPECT_EQ(usedUp, drawPage(atOnce.data(), p, budget));
                ASSERT_TRUE(band == atOnce) << "budget " << budget;
                for (std::size_t at = 0; at < band.size(); ++at) {
                    if (band[at] == before[at])
                        continue;
                    const int x = int(at % 640), y = int(at / 640);
                    bool reported = false;
                    for (const PictureArea& a : drawn.areas())
                        reported = reported || (x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height);
                    ASSERT_TRUE(reported) << "(" << x << ", " << y << ") changed outside what budget " << budget
                                          << " reported";
                }
            }
        }
    EXPECT_EQ(pageCharacters(1), pageTotals[1]);
}

}  // namespace
