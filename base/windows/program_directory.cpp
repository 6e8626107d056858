#include "base/program_directory.h"

#include <windows.h>

#include <vector>

#include "base/windows/wide_text.h"

// Windows names the running program's file itself; the folder is what comes before its last
// separator.
std::string programDirectory()
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return "";
        if (length < path.size())
            break;
        path.resize(path.size() * 2);  // cut short: a longer buffer
    }
    const std::string file = narrow(path.data());
    const std::size_t separator = file.find_last_of("\\/");
    return separator == std::string::npos ? "" : file.substr(0, separator);
}
