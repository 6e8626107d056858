#include "base/termination.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <new>

namespace {

// In a page shared with the children forked while watching: a child writes its pid, then
// looks whether termination came first; the handler sets the flag, then looks for a pid.
// Sequentially consistent, so at least one of the two sees the other and the child ends.
struct Shared {
    std::atomic<int> requested;
    std::atomic<int> child;
};
static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler and across processes");

Shared* shared = nullptr;
volatile std::sig_atomic_t requestedHere = 0;
volatile std::sig_atomic_t watching = 0;

void onTermination(int)
{
    requestedHere = 1;
    if (!shared)
        return;
    shared->requested = 1;
    const int child = shared->child;
    if (watching && child > 0)
        kill(child, SIGTERM);
}

void inForkedChild()
{
    if (watching && shared) {
        // The child inherited our handler; SIGTERM must end it.
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        shared->child = getpid();
        if (shared->requested)
            kill(getpid(), SIGTERM);
    }
    watching = 0;  // the child's own children are none of ours
}

}  // namespace

void catchTerminationSignals()
{
    void* page = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) {
        shared = new (page) Shared{};
        pthread_atfork(nullptr, nullptr, inForkedChild);
    }
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool terminationRequested()
{
    return requestedHere != 0;
}

EndChildOnTermination::EndChildOnTermination()
{
    if (shared)
        shared->child = 0;
    watching = 1;
}

EndChildOnTermination::~EndChildOnTermination()
{
    watching = 0;
    if (shared)
        shared->child = 0;
}
