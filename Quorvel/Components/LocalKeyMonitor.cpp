#include "Quorvel/Components/LocalKeyMonitor.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace quorvel {

bool takesTyping(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return false;
}

LocalKeyMonitor::LocalKeyMonitor(Handler handler, QObject* parent) : QObject(parent), m_handler(std::move(handler))
{}

LocalKeyMonitor::~LocalKeyMonitor()
{
    remove();
}

void LocalKeyMonitor::install()
{
    if (m_installed || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
}

void LocalKeyMonitor::remove()
{
    if (!m_installed)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_installed = false;
}

bool LocalKeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !m_handler || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* receiver = static_cast<QWidget*>(watched);
    if (isPropagation(key, receiver)) {
        m_lastReceiver = receiver;
        return false;
    }
    m_lastEvent = key;
    m_lastType = int(type);
    m_lastReceiver = receiver;
    if (type == QEvent::ShortcutOverride) {
        // Claimed here, the press then comes as a key press to the widget.
        if (!m_handler(key, receiver, false))
            return false;
        key->accept();
        return true;
    }
    if (!m_handler(key, receiver, true))
        return false;
    key->accept();
    return true;
}

bool LocalKeyMonitor::isPropagation(const QKeyEvent* event, const QWidget* receiver) const
{
    // Qt hands an ignored press on to the receiver's parent with the same
    // event object; a new press may reuse the address, but it starts again
    // at the focus widget, never at the parent of the last receiver.
    return event == m_lastEvent && int(event->type()) == m_lastType && m_lastReceiver
        && m_lastReceiver->parentWidget() == receiver;
}

} // namespace quorvel
