#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>

void printMessage(const char* text, const char* caption)
{
    std::fprintf(stderr, "%s: %s", caption, text);
}

void showMessage(const char* text, const char* caption)
{
    if (SDL_ShowSimpleMessageBox(0, caption, text, nullptr) != 0)
        printMessage(text, caption);
}
