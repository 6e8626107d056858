#include "base/unusable_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/utf8_path.h"

static bool isDirectory(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(pathFromUtf8(path), ec);
}

void reportUnusableFile(const char* path, const std::string& reason, const char* action)
{
    const std::string file = path;
    const std::size_t slash = file.rfind('/');
    if (slash != std::string::npos && !isDirectory(file.substr(0, slash + 1)))
        return;
    std::fprintf(stderr, "brinkhoef: cannot %s %s: %s\n", action, path, reason.c_str());
}

bool reportMissingDataFolder(const char* folder)
{
    if (isDirectory(folder))
        return true;
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    std::fprintf(stderr, "brinkhoef: the working directory %s has no %s/ with the demo's files\n",
                 ec ? "(unknown)" : utf8FromPath(cwd).c_str(), folder);
    return false;
}
