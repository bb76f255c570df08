#include "processwait.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool processExists(pid_t pid)
{
    // EPERM: it exists but belongs to someone else.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

void waitForProcessEnd(pid_t pid)
{
    if (pid <= 0)
        return;
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        pollfd p{fd, POLLIN, 0};
        // The descriptor becomes readable when the process ends; a signal may cut the wait short.
        int ready;
        do
            ready = ::poll(&p, 1, -1);
        while (ready < 0 && errno == EINTR);
        ::close(fd);
        if (ready > 0)
            return;
    } else if (errno == ESRCH) {
        return;
    }
    // Kernels without process descriptors: ask again until the number is gone.
    while (processExists(pid))
        ::usleep(50 * 1000);
}
