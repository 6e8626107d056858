#include "tests/support/memory_limit.h"

#include <sys/resource.h>

#include <fstream>
#include <string>

bool canLimitAddressSpace()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#endif
#endif
    return true;
}

void limitAddressSpace(std::size_t extraBytes)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    std::size_t vmSizeKb = 0;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            vmSizeKb = std::stoul(line.substr(7));
    const rlim_t limit = vmSizeKb * 1024 + extraBytes;
    const rlimit r{limit, limit};
    setrlimit(RLIMIT_AS, &r);
}
