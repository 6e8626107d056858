/*
 * Stores handlers in a fixed array and calls them in their order of registration.
 */
#include "display/close_handlers.h"

bool CloseHandlerList::add(CloseHandler handler)
{
    if (count >= capacity)
        return false;
    handlers[count++] = handler;
    return true;
}

void CloseHandlerList::runAll()
{
    for (int i = 0; i < count; ++i)
        handlers[i]();
}
