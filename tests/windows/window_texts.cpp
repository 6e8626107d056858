// Prints the texts a box shows: waits up to SECONDS for a top-level window titled TITLE, of
// any program on this desktop, then prints its title and the text of each of its controls,
// one a line ("\n" within a text as the two characters \n). Exit code 1 when none came.
//   window_texts TITLE SECONDS
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        if (c == L'\n')
            out += "\\n";
        else if (c == L'\r')
            out += "\\r";
        else if (c < 0x80)
            out += char(c);
        else
            out += '?';  // the tests' texts are ASCII
    }
    return out;
}

std::wstring textOf(HWND window)
{
    wchar_t text[4096] = {};
    GetWindowTextW(window, text, 4096);
    return text;
}

BOOL CALLBACK printControl(HWND control, LPARAM)
{
    const std::wstring text = textOf(control);
    if (!text.empty())
        std::printf("%s\n", utf8(text).c_str());
    return TRUE;
}

}  // namespace

int main()
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words || count != 3) {
        std::fprintf(stderr, "usage: window_texts TITLE SECONDS\n");
        return 2;
    }
    const ULONGLONG deadline = GetTickCount64() + ULONGLONG(_wtof(words[2]) * 1000);
    HWND box = nullptr;
    while (!(box = FindWindowW(nullptr, words[1])) && GetTickCount64() < deadline)
        Sleep(100);
    if (!box)
        return 1;
    std::printf("%s\n", utf8(textOf(box)).c_str());
    EnumChildWindows(box, printControl, 0);
    return 0;
}
