#include "base/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

static bool fail(std::string* reason, const std::string& what)
{
    if (reason)
        *reason = what;
    return false;
}

bool replaceFile(const std::string& path, const FileFiller& fill, std::string* reason)
{
    // mkstemp makes the name unique and opens with O_CREAT | O_EXCL, so it never writes into
    // a file or a link that is already there.
    std::vector<char> temporary(path.begin(), path.end());
    for (char c : std::string(".XXXXXX.part"))
        temporary.push_back(c);
    temporary.push_back('\0');
    const int fd = mkstemps(temporary.data(), 5);
    if (fd < 0)
        return fail(reason, std::strerror(errno));
    // mkstemp's 0600 would hide the file from everyone else; give it what a new file gets.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);

    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        close(fd);
        unlink(temporary.data());
        return fail(reason, std::strerror(error));
    }
    std::string why;
    bool ok = fillAndClose(file, fill, why);
    if (ok && std::rename(temporary.data(), path.c_str()) != 0) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) {
        unlink(temporary.data());
        return fail(reason, why);
    }
    return true;
}

bool canCreateFilesIn(const std::string& directory, std::string& reason)
{
    std::string probe = directory + "/.brinkhoef-write-test-XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    return true;
}
