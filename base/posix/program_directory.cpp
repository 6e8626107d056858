#include "base/program_directory.h"

#include <unistd.h>

// Linux names the running program's file in /proc; elsewhere (the browser's file system has
// no /proc) the link is missing and the answer empty.
std::string programDirectory()
{
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || std::size_t(length) >= path.size())
        return "";
    path.resize(std::size_t(length));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
}
