#pragma once

// A clock that keeps counting while the computer sleeps: seconds since boot
// (CLOCK_BOOTTIME). For ages and leases that must not stand still during a
// suspend, which steady_clock, QElapsedTimer and QTimer do.

namespace kelvast::platform::BootClock {

/// Seconds since boot, suspend included; never goes backwards.
double seconds();

} // namespace kelvast::platform::BootClock
