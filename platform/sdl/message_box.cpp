#include <SDL.h>

#include <cstdio>

#include "base/termination.h"
#include "platform/sdl/sdl_platform.h"

// Where no box can be shown (no display), the same text goes to stderr. The box belongs to
// the demo's window: one without an owner can open behind a full-screen window and leave the
// user facing a black screen that waits for an answer it cannot see.
// SDL shows the box from a child process and waits for it; SIGINT or SIGTERM ends that
// child, and the box counts as dismissed.
void SdlPlatform::messageBox(const char* text, const char* caption, void* ownerWindow)
{
    if (terminationRequested())
        return;
    int shown = -1;
    {
        EndChildOnTermination endBox;
        shown = SDL_ShowSimpleMessageBox(0, caption, text, static_cast<SDL_Window*>(ownerWindow));
    }
    if (shown != 0 && !terminationRequested())
        std::fprintf(stderr, "%s: %s", caption, text);
}
