#include "core/windows/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/windows/wide_text.h"

namespace {

UINT consoleCodePage = 0;  // the terminal's own, given back as the program ends
std::wstring keptPath;     // where a program without a console keeps what it writes

// Where a standard stream goes as the program starts.
enum class Sink { nowhere, console, elsewhere };

Sink sinkOf(DWORD stream)
{
    const HANDLE handle = GetStdHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return Sink::nowhere;
    DWORD mode = 0;
    switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
    case FILE_TYPE_PIPE:
        return Sink::elsewhere;
    case FILE_TYPE_CHAR:  // a console, or a device such as NUL
        return GetConsoleMode(handle, &mode) ? Sink::console : Sink::elsewhere;
    default:
        return Sink::nowhere;
    }
}

// Points stream, whose descriptor is standard (1 or 2), at handle. freopen would be the way,
// but the C library refuses a stream it found no handle for at start (wine's does; a program
// with a window has none), so the descriptor is put in place under the stream; msvcrt's FILE
// is public. False, with the handle closed, when that fails.
bool pointStream(std::FILE* stream, int standard, HANDLE handle)
{
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_TEXT);
    if (fd < 0) {
        CloseHandle(handle);
        return false;
    }
    const bool placed = fd == standard || _dup2(fd, standard) == 0;
    if (fd != standard)
        _close(fd);
    if (placed)
        stream->_file = standard;
    return placed;
}

HANDLE openForWriting(const wchar_t* path, DWORD access)
{
    return CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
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
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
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
    Sink out = sinkOf(STD_OUTPUT_HANDLE);
    Sink err = sinkOf(STD_ERROR_HANDLE);
    // Joined to the terminal's console, the program gets its Ctrl+C too, whatever its streams
    // were handed.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (out == Sink::nowhere && pointStream(stdout, 1, openForWriting(L"CONOUT$", GENERIC_READ | GENERIC_WRITE)))
            out = Sink::console;
        if (err == Sink::nowhere && pointStream(stderr, 2, openForWriting(L"CONOUT$", GENERIC_READ | GENERIC_WRITE)))
            err = Sink::console;
    }
    if (out == Sink::console || err == Sink::console) {
        consoleCodePage = GetConsoleOutputCP();
        SetConsoleOutputCP(CP_UTF8);
        std::atexit(giveBackCodePage);
    }
    if (out != Sink::nowhere && err != Sink::nowhere)
        return;
    // No terminal: a temporary file keeps the lines for the box. Both streams write to its
    // end, unbuffered, so that the lines keep their order.
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH || !GetTempFileNameW(folder, L"bkh", 0, name))
        return;
    keptPath = name;
    if (out == Sink::nowhere && pointStream(stdout, 1, openForWriting(name, FILE_APPEND_DATA)))
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (err == Sink::nowhere && pointStream(stderr, 2, openForWriting(name, FILE_APPEND_DATA)))
        std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::atexit(showWhatWasWritten);
}
