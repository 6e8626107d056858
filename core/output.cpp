/*
 * Flushes stdout and reports a failed write once on stderr, naming errno's cause when one was set.
 */
#include "core/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool finishOutput()
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    std::fprintf(stderr, "brinkhoef: cannot write to standard output: %s\n",
                 errno ? std::strerror(errno) : "write error");
    return false;
}
