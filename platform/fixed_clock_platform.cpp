#include "platform/fixed_clock_platform.h"

#include <cstdio>

// Nobody is there to dismiss a box: the text goes where a headless run's messages go.
void FixedClockPlatform::messageBox(const char* text, const char* caption, void*)
{
    std::fprintf(stderr, "%s: %s", caption, text);
}
