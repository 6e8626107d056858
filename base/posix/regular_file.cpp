/*
 * A POSIX layer for reading data files. openRegularFile opens a path without blocking, checks its
 * type, then restores blocking reads. fileSize, readAt and closeFile work on the descriptor it
 * returns.
 */
#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int openRegularFile(const char* path, std::string& reason)
{
    // O_NONBLOCK makes the open of a FIFO return at once instead of waiting for a writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = errno == ENOENT ? "not found" : std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // If fstat fails, info stays zeroed, so S_ISDIR is false and the reason given is "not a
        // regular file".
        reason = S_ISDIR(info.st_mode) ? "a directory, not a file" : "not a regular file";
        close(fd);
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    // Clearing O_NONBLOCK makes later reads wait normally.
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        reason = std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

std::int64_t fileSize(int fd)
{
    struct stat info {};
    return fstat(fd, &info) == 0 ? std::int64_t(info.st_size) : -1;
}

void closeFile(int fd)
{
    close(fd);
}

std::int64_t readAt(int fd, void* buffer, std::size_t count, std::int64_t offset)
{
    std::size_t done = 0;
    while (done < count) {
        // pread leaves the descriptor's position alone. A partial read moves the offset on by
        // done, EINTR is retried, and 0 means end of file, so a short count means only that the
        // file ended.
        const ssize_t got = pread(fd, static_cast<char*>(buffer) + done, count - done, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    return std::int64_t(done);
}
