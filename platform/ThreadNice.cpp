#include "platform/ThreadNice.h"

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kelvast::platform::ThreadNice {

namespace {

// With PRIO_PROCESS and a thread's id, Linux reads and sets that one thread.
id_t self()
{
    return id_t(::syscall(SYS_gettid));
}

} // namespace

int current()
{
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, self());
    return errno == 0 ? nice : 0;
}

bool lowerTo(int nice)
{
    const int wanted = std::clamp(nice, -20, 19);
    if (current() >= wanted)
        return true;
    return ::setpriority(PRIO_PROCESS, self(), wanted) == 0;
}

} // namespace kelvast::platform::ThreadNice
