// Starts a program as a double click in Explorer does: no console to share and no standard
// handles. Waits for it to end and ends with its exit code.
//   double_click PROGRAM [ARGUMENT...]
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

// One argument as the C library splits a command line again: in quotes, a quote escaped, and
// the backslashes before a quote (or the closing one) doubled.
std::wstring quoted(const std::wstring& argument)
{
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

}  // namespace

int main()
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words || count < 2) {
        std::fprintf(stderr, "usage: double_click PROGRAM [ARGUMENT...]\n");
        return 125;
    }
    std::wstring line;
    for (int i = 1; i < count; ++i)
        line += (i > 1 ? L" " : L"") + quoted(words[i]);
    // Explorer has no console: without this the program could share ours.
    FreeConsole();
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;  // all three null
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &start,
                        &process)) {
        std::fprintf(stderr, "double_click: cannot start the program: error %lu\n", GetLastError());
        return 125;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 125;
    GetExitCodeProcess(process.hProcess, &code);
    return int(code);
}
