/*
 * Holds the eight pages of typewriter text and draws them into the text band a budget of
 * characters at a time. drawPage is typePage started from character zero; typePage walks the lines
 * in reading order, spending the budget on each line's characters and drawing only those past
 * `from`, so calls with growing budgets extend what the band already shows. pageCharacters sums
 * the line lengths, and pageBudgetUsedUp compares a budget with that sum without drawing. A
 * compile-time check of the table lets typePage copy a cut line without a bound of its own.
 */
#include "core/pages.h"

#include <algorithm>
#include <cstring>
#include <string_view>


// A birthday greeting for Teun, in Dutch. Trailing spaces and lines of spaces are pauses of
// the typewriter; an empty line takes no time.
constexpr Page pageTable[8] = {
    {6,
     {"Kluts presenteert:",
      "       ",
      "        F E E S T J E   2",
      "        ",
      "       \"weer een jaartje\"",
      "",
      "", ""}},
    {7,
     {"Hoera, hoera, hoi!",
      "Eindelijk is de man ook",
      "veertig jaar...",
      "",
      "Oude man dus, en ik dacht aan",
      " een ouderwetse software-",
      "productie voor Teun Vlierhouter.",
      ""}},
    {7,
     {"Het is nu na enen 's nachts,",
      "zondag 7 april, en hoe dan ook",
      "moet ik nu per se nog iets",
      "indrukwekkends erin inbouwen.",
      "     ",
      "   ",
      "dus....",
      ""}},
    {7,
     {"Haiku #1:",
      "        ",
      "De wegen zijn te lang      ",
      "en de bus rijdt niet      ",
      "Ik zit stil.",
      "          ",
      "(applaus!)",
      ""}},
    {7,
     {"Haiku #2:",
      "        ",
      "Aap, noot, Mies en Wim      ",
      "Kortjakje is nooit ziek      ",
      "Poesje mauw, kom gauw.",
      "         ",
      "(Intelectueel aplausje!)",
      ""}},
    {7,
     {"Haiku #3:",
      "        ",
      "Mijn horloge staat      ",
      "de wijzers bewegen niet meer      ",
      "Koop dan een nieuwe.",
      "         ",
      "(kuch...)",
      ""}},
    {8,
     {"Het wordt tijd dat ik er",
      "maar eens mee ophoud.",
      "         ",
      "Het is al laat en ik moet",
      "nog wakker op je verjaardag",
      "verschijnen :)",
      "         ",
      "Liefs, Femke..."}},
    {8,
     {"code:   Wobbe",
      "",
      "music:   Ties Romp!",
      "",
      "gfx:   Lotte de Kwastkoning",
      "        ",
      "looping... looping... looping...",
      "(esc ?)"}},
};

Font pageFont;

static constexpr std::size_t partialLineSize = 100;  // characters of a cut line, with its zero

// Every line fits the partial-line buffer and the font's range; checked here, once, so that
// drawPage can copy without a bound of its own.
static consteval bool tableIsSound()
{
    for (const Page& page : pageTable) {
        // A count above 8 would read past the lines array.
        if (page.lineCount < 0 || page.lineCount > 8)
            return false;
        for (const char* line : page.lines) {
            if (line == nullptr || std::string_view(line).size() >= partialLineSize)
                return false;
            for (const char c : std::string_view(line))
                if (c < 32 || c > 126)
                    return false;
        }
    }
    return true;
}
// A line too long, missing or outside 32..126 stops the build rather than overrunning the partial
// buffer at run time.
static_assert(tableIsSound());

bool drawPage(Pixel* band, int pageIndex, int budget)
{
    return typePage(band, pageIndex, 0, budget, nullptr);
}

bool typePage(Pixel* band, int pageIndex, int from, int budget, AreaList* drawn)
{
    const TextBand target{band, 640, 320};
    const Page& page = pageTable[pageIndex];
    int remaining = budget;
    int before = 0;  // characters of the lines above
    for (int i = 0; i < page.lineCount; ++i) {
        // Once the budget is spent, the lines below stay undrawn and the answer is true.
        if (remaining <= 0)
            return true;
        const char* line = page.lines[i];
        const int length = int(std::strlen(line));
        const int shown = std::min(remaining, length);
        // How many of this line's characters the band already holds, handed to drawString so that
        // only the rest is drawn.
        const int onBand = std::clamp(from - before, 0, length);
        if (onBand < shown) {
            const float baseline = float(50 + 32 * i);
            PictureArea area;
            if (shown == length) {
                area = pageFont.drawString(target, line, 320.0f, baseline, 255, onBand);
            } else {
                // Holds the cut line and its terminator; tableIsSound keeps shown below
                // partialLineSize.
                char partial[partialLineSize];
                std::memcpy(partial, line, std::size_t(shown));
                partial[shown] = '\0';
                area = pageFont.drawString(target, partial, 320.0f, baseline, 255, onBand);
            }
            if (drawn)
                drawn->add(area);
        }
        // An empty line has length 0, so it costs no budget.
        remaining -= shown;
        before += length;
    }
    // A budget equal to the page's characters still answers true, as pageBudgetUsedUp does.
    return remaining <= 0;
}

int pageCharacters(int pageIndex)
{
    int count = 0;
    for (int i = 0; i < pageTable[pageIndex].lineCount; ++i)
        count += int(std::strlen(pageTable[pageIndex].lines[i]));
    return count;
}

bool pageBudgetUsedUp(int pageIndex, int budget)
{
    return budget <= pageCharacters(pageIndex);
}
