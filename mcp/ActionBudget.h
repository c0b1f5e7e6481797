#pragma once

// A sliding-window counter: at most `limit` actions within `window`. The
// automation bridge keeps one for ratings (KelvastToolCatalog::rateLimit
// within rateWindow). A plain value without locking: its owner uses it on
// one thread (the GUI thread). It is never stored; after a restart it
// starts empty.

#include <QDateTime>
#include <QList>

#include <chrono>

namespace kelvast {

class ActionBudget {
public:
    ActionBudget(int limit, std::chrono::duration<double> window);

    int limit() const { return m_limit; }
    std::chrono::duration<double> window() const { return m_window; }

    /// Whether an action at `at` is allowed; an allowed one is recorded.
    /// Stamps at least `window` old are forgotten first (stamps after `at`
    /// stay). A refused action records nothing, so it does not prolong the
    /// wait.
    bool allow(const QDateTime& at);

    /// Forgets every action counted so far.
    void reset();

private:
    int m_limit;
    std::chrono::duration<double> m_window;
    QList<QDateTime> m_stamps;
};

} // namespace kelvast
