/*
 * Showing a toast and changing its hold both end in `scheduleDismissal`, which restarts one reused
 * single-shot timer whose timeout empties the window's toast.
 */
#include "Quorvel/Toast/ToastState.h"

#include "Quorvel/WindowState/WindowState.h"

#include <QTimer>
#include <QUuid>

namespace quorvel {

ToastState::ToastState(WindowState& window) : m_window(window)
{}

// Defined here because `unique_ptr` needs the complete `QTimer` type to delete it.
ToastState::~ToastState() = default;

void ToastState::show(const QString& text, const QString& symbol, bool canUndo)
{
    m_held = false;
    m_window.setToast(Toast{QUuid::createUuid(), symbol, text, canUndo});
    scheduleDismissal();
}

void ToastState::hold(bool held)
{
    m_held = held;
    scheduleDismissal();
}

void ToastState::scheduleDismissal()
{
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] {
            if (!m_held)
                m_window.setToast(std::nullopt);
        });
    }
    // Stopped before the hold check, so a held toast has no dismissal left pending.
    m_timer->stop();
    if (m_held)
        return;
    m_timer->start(m_interval);
}

bool ToastState::dismissalPending() const
{
    return m_timer && m_timer->isActive();
}

} // namespace quorvel
