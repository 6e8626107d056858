/*
 * Converts between UTF-8 and UTF-16 through the Windows API in two passes: the first asks for the
 * length, the second converts into a buffer of that size. systemErrorText builds on narrow.
 */
#include "base/windows/wide_text.h"

#include <windows.h>

#include <cwchar>

std::wstring widen(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    // With no output buffer the call returns the units needed; a failure gives 0, and the result
    // is then empty.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), n);
    return wide;
}

std::string narrow(const wchar_t* wide)
{
    // The length is given explicitly, without the terminating null, so the result carries no
    // trailing '\0'.
    const int length = int(std::wcslen(wide));
    if (length == 0)
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::string systemErrorText(unsigned long code)
{
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words = n && text ? narrow(text) : "";
    LocalFree(text);
    // The system's text ends with a full stop and a line break, e.g. "Some text.\r\n" becomes
    // "Some text".
    while (!words.empty() && (words.back() == ' ' || words.back() == '.' || words.back() == '\r' || words.back() == '\n'))
        words.pop_back();
    // When the system has no words, code 5 comes out as "system error 5".
    return words.empty() ? "system error " + std::to_string(code) : words;
}
