#pragma once

// A cancel request shared between a piece of work on the GUI thread and what
// it started on other threads.

#include <mutex>

namespace quorvel {

/// Guarded by its own lock: the work reads it on its own thread.
class CancelFlag {
public:
    void cancel()
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    bool isCancelled() const
    {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }

private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
};

} // namespace quorvel
