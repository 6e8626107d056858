#include "display/display.h"

static CloseHandlerList closeHandlers;

bool displayOpen(const char*, int, int)
{
    closeHandlers = CloseHandlerList{};
    return true;
}

bool displayAddCloseHandler(CloseHandler handler)
{
    return closeHandlers.add(handler);
}

bool displayPresent(const Pixel*)
{
    return true;
}
