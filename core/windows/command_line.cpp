/*
 * Reads the command line and environment through the wide-character Windows calls and turns each
 * result into UTF-8 with narrow.
 */
#include "core/windows/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdlib>

#include "base/windows/wide_text.h"

std::vector<std::string> commandLineArguments()
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    // A null array from CommandLineToArgvW leaves the list empty rather than being read.
    for (int i = 0; words && i < count; ++i)
        arguments.push_back(narrow(words[i]));
    LocalFree(words);
    return arguments;
}

std::string environmentVariable(const char* name)
{
    const wchar_t* value = _wgetenv(widen(name).c_str());
    return value ? narrow(value) : "";
}
