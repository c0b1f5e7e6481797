/*
 * Each request first drops expired stamps, then compares what remains with the limit.
 */
#include "mcp/ActionBudget.h"

namespace kelvast {

ActionBudget::ActionBudget(int limit, std::chrono::duration<double> window) : m_limit(limit), m_window(window)
{}

bool ActionBudget::allow(const QDateTime& at)
{
    m_stamps.removeIf([&](const QDateTime& stamp) {
        const std::chrono::duration<double> age = std::chrono::milliseconds(stamp.msecsTo(at));
        return age >= m_window;
    });
    // The comparison comes before recording, so with a limit of 2 the third action inside the
    // window is refused.
    if (m_stamps.size() >= m_limit)
        return false;
    m_stamps.append(at);
    return true;
}

void ActionBudget::reset()
{
    m_stamps.clear();
}

} // namespace kelvast
