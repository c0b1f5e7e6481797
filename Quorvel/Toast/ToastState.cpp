// The toast of the main window as the model keeps it: one toast at a time,
// gone four seconds after it showed or after the pointer left it. The views
// animate its coming and going and announce its text; the model only holds
// the value and the one pending dismissal.

#include "Quorvel/AppModel/AppModel.h"

#include <QTimer>

namespace quorvel {

void AppModel::showToast(const QString& text, const QString& symbol, bool undoable)
{
    const bool canUndo = undoable && m_undoManager;
    m_toastHeld = false;
    m_windowState->setToast(Toast{QUuid::createUuid(), symbol, text, canUndo});
    scheduleToastDismissal();
}

void AppModel::holdToast(bool held)
{
    m_toastHeld = held;
    scheduleToastDismissal();
}

void AppModel::scheduleToastDismissal()
{
    if (!m_toastTimer) {
        // Owned by the model: it never fires for a model that is gone.
        m_toastTimer = new QTimer(this);
        m_toastTimer->setSingleShot(true);
        connect(m_toastTimer, &QTimer::timeout, this, [this] {
            if (!m_toastHeld)
                m_windowState->setToast(std::nullopt);
        });
    }
    m_toastTimer->stop();
    if (m_toastHeld)
        return;
    m_toastTimer->start(m_toastInterval);
}

bool AppModel::toastDismissalPending() const
{
    return m_toastTimer && m_toastTimer->isActive();
}

void AppModel::showUndoFeedback(const QString& actionName)
{
    if (!m_undoManager || m_undoing)
        showToast(QStringLiteral("Widerrufen: ") + actionName, QStringLiteral("arrow.uturn.backward"), false);
    else
        showToast(QStringLiteral("Wiederholt: ") + actionName, QStringLiteral("arrow.uturn.forward"), false);
}

} // namespace quorvel
