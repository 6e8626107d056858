/*
 * showMessage tries an SDL box and, when SDL reports failure, writes the same caption and text to
 * stderr instead.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>

void printMessage(const char* text, const char* caption)
{
    std::fprintf(stderr, "%s: %s", caption, text);
}

void showMessage(const char* text, const char* caption, void* parent)
{
    if (SDL_ShowSimpleMessageBox(0, caption, text, static_cast<SDL_Window*>(parent)) != 0)
        printMessage(text, caption);
}
