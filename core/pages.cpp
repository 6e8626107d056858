#include "core/pages.h"

// Stand-in until the pages land: draws nothing but answers like the real table would.
static const int pageCharacters[8] = {83, 142, 128, 102, 129, 113, 144, 106};

bool drawPage(Pixel*, int pageIndex, int budget)
{
    return budget <= pageCharacters[pageIndex];
}
