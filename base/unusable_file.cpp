/*
 * Writes one-line warnings on stderr about the demo's data files and its data folder. A file's
 * warning is dropped when the folder that should hold it is missing, so one line from
 * reportMissingDataFolder stands for all of them.
 */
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
    // A path without a slash is always reported; for "data/a.png" the check is on "data/".
    if (slash != std::string::npos && !isDirectory(file.substr(0, slash + 1)))
        return;
    std::fprintf(stderr, "brinkhoef: cannot %s %s: %s\n", action, path, reason.c_str());
}

bool reportMissingDataFolder(const std::string& folder, const std::vector<std::string>& tried)
{
    if (isDirectory(folder))
        return true;
    std::string places;
    for (const std::string& place : tried) {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(pathFromUtf8(place), ec);
        // Places are joined by ", ", and one whose absolute form fails is shown as given.
        places += (places.empty() ? "" : ", ") + (ec ? place : utf8FromPath(absolute));
    }
    std::fprintf(stderr, "brinkhoef: no folder with the demo's files: tried %s\n", places.c_str());
    return false;
}
