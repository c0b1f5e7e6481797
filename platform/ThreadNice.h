#pragma once

// The scheduler's weight of one thread. Linux gives the threads of the
// normal class no priority of their own (Qt's `QThread::setPriority` sets a
// value the kernel ignores there); the nice value, which the kernel keeps
// per thread, is what weighs them against each other. An unprivileged
// thread can raise its nice value but never lower it again.

namespace kelvast::platform::ThreadNice {

/// The nice value of the calling thread (0 for a normal thread).
int current();

/// Raises the calling thread's nice value to `nice` (at most 19); a thread
/// already that low or lower stays as it is. False where the system refused.
bool lowerTo(int nice);

} // namespace kelvast::platform::ThreadNice
