#include "base/termination.h"

#include <windows.h>

#include <atomic>

// Windows has no SIGINT or SIGTERM for a program with a window: Ctrl+C and Ctrl+Break in the
// console it was started from, and that console closing, stand in for them. A close request
// (the close button, Alt+F4, taskkill without /f) reaches the window as on any system.

namespace {

std::atomic<bool> requested{false};
std::atomic<DWORD> boxThread{0};

// A dialog of the thread that shows a message box: the box. WM_CLOSE dismisses it.
BOOL CALLBACK closeDialog(HWND window, LPARAM)
{
    wchar_t kind[16] = {};
    if (GetClassNameW(window, kind, 16) && lstrcmpW(kind, L"#32770") == 0)
        PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

BOOL WINAPI onConsoleEvent(DWORD event)
{
    requested = true;
    if (const DWORD thread = boxThread)
        EnumThreadWindows(thread, closeDialog, 0);
    // The system ends the process once this returns from a closing console: give the program
    // the few seconds it is allowed to end in its own way.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void catchTerminationSignals()
{
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool terminationRequested()
{
    return requested;
}

EndChildOnTermination::EndChildOnTermination()
{
    boxThread = GetCurrentThreadId();
}

EndChildOnTermination::~EndChildOnTermination()
{
    boxThread = 0;
}
