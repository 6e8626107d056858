#include "base/unusable_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

static bool isDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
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
    char cwd[4096];
    std::fprintf(stderr, "brinkhoef: the working directory %s has no %s/ with the demo's files\n",
                 getcwd(cwd, sizeof cwd) ? cwd : "(unknown)", folder);
    return false;
}
