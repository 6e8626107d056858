#include "core/windows/console.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/windows/wide_text.h"

namespace {

UINT consoleCodePage = 0;  // the terminal's own, given back as the program ends
std::wstring keptPath;     // where a program without a console keeps what it writes

// Whether the stream was handed something to write to: a file, a pipe, or a device that is
// not a console (NUL).
bool redirected(DWORD stream)
{
    const HANDLE handle = GetStdHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(handle);
    DWORD mode = 0;
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || (type == FILE_TYPE_CHAR && !GetConsoleMode(handle, &mode));
}

void giveBackCodePage()
{
    std::fflush(stdout);
    std::fflush(stderr);
    SetConsoleOutputCP(consoleCodePage);
}

// At most this many lines: a box taller than the screen would hide its button.
std::string firstLines(const std::string& text, int most)
{
    std::size_t end = 0;
    for (int line = 0; line < most; ++line) {
        end = text.find('\n', end);
        if (end == std::string::npos)
            return text;
        ++end;
    }
    return end < text.size() ? text.substr(0, end) + "..." : text;
}

void showWhatWasWritten()
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::string text;
    if (std::FILE* file = _wfopen(keptPath.c_str(), L"rb")) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            text.append(chunk, n);
        std::fclose(file);
    }
    // Closed first, or the file could not go.
    std::fclose(stdout);
    std::fclose(stderr);
    DeleteFileW(keptPath.c_str());
    if (text.empty())
        return;
    // A line of ours names what went wrong; --help, --version and --timedemo only inform.
    const bool complaint = text.rfind("brinkhoef: ", 0) == 0 || text.find("\nbrinkhoef: ") != std::string::npos;
    MessageBoxW(nullptr, widen(firstLines(text, 40)).c_str(), L"brinkhoef",
                MB_OK | MB_TOPMOST | MB_SETFOREGROUND | (complaint ? MB_ICONWARNING : MB_ICONINFORMATION));
}

}  // namespace

void connectConsole()
{
    const bool outRedirected = redirected(STD_OUTPUT_HANDLE);
    const bool errRedirected = redirected(STD_ERROR_HANDLE);
    if (outRedirected && errRedirected)
        return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!outRedirected)
            std::freopen("CONOUT$", "w", stdout);
        if (!errRedirected)
            std::freopen("CONOUT$", "w", stderr);
        consoleCodePage = GetConsoleOutputCP();
        SetConsoleOutputCP(CP_UTF8);
        std::atexit(giveBackCodePage);
        return;
    }
    // No terminal: a temporary file keeps the lines for the box. Both streams append to it,
    // unbuffered, so that the lines keep their order.
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH || !GetTempFileNameW(folder, L"bkh", 0, name))
        return;
    keptPath = name;
    if (!outRedirected && _wfreopen(name, L"ab", stdout))
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (!errRedirected && _wfreopen(name, L"ab", stderr))
        std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::atexit(showWhatWasWritten);
}
