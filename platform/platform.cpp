/*
 * Holds one process-wide platform pointer; reading it before installPlatform aborts with a line on
 * stderr.
 */
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

static Platform* installed = nullptr;

Platform& platform()
{
    if (!installed) {
        std::fputs("brinkhoef: no platform installed\n", stderr);
        std::abort();
    }
    return *installed;
}

void installPlatform(Platform& p)
{
    installed = &p;
}
