#include "tests/support/memory_limit.h"

#ifdef _WIN32
// Windows caps memory only for a job of processes, and wine keeps no such cap.
bool canLimitAddressSpace()
{
    return false;
}

void limitAddressSpace(std::size_t) {}
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Whether a cap set here really refuses a large allocation. Under an emulator such as
// qemu-user the process's size is the emulator's, and the guest's memory comes from what the
// emulator reserved before, which no cap counts.
bool capRefusesAllocations()
{
    const pid_t child = fork();
    if (child == 0) {
        limitAddressSpace(64u << 20);
        void* volatile block = std::malloc(std::size_t(1) << 30);
        _exit(block == nullptr ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool canLimitAddressSpace()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#endif
#endif
    static const bool refuses = capRefusesAllocations();
    return refuses;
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
#endif
