#include "platform/BootClock.h"

#include <ctime>

namespace kelvast::platform::BootClock {

double seconds()
{
    timespec now{};
    if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace kelvast::platform::BootClock
