#pragma once
#include <string>

// Windows speaks UTF-16 and the program UTF-8 throughout: paths and messages cross here.
// Text that is not valid UTF-8 (or UTF-16) comes out with U+FFFD in place of the bad parts.
std::wstring widen(const std::string& utf8);
std::string narrow(const wchar_t* wide);

// The system's words for an error code (GetLastError's), on one line and without the final
// full stop, as strerror gives them on POSIX systems.
std::string systemErrorText(unsigned long code);
