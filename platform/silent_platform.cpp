/*
 * Prints caption and text with no added newline, ignoring the owner window.
 */
#include "platform/silent_platform.h"

#include <cstdio>

void SilentPlatform::messageBox(const char* text, const char* caption, void*)
{
    std::fprintf(stderr, "%s: %s", caption, text);
}
