#pragma once

// A local key monitor: an event filter on the application that hands every
// key press of the application to a handler before the press is delivered.
// A press the handler takes is swallowed, and the matching shortcut
// override is accepted, so no shortcut of the window takes the key first;
// every other key goes on as if there were no monitor. The monitor sees
// only presses bound for widgets (not the window objects that pass them on),
// and asks its handler only for the first of them: a press that a widget
// ignores and Qt hands on to the widget's parents is not asked about again
// (the handler declined it already, and a parent that is no text field must
// not take a key that a text field let through).

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace quorvel {

/// A widget that takes typing (line and text fields, spin boxes, editable
/// combo boxes): the keys of a grid, a board or a monitor leave it alone.
bool takesTyping(const QWidget* widget);

class LocalKeyMonitor : public QObject {
    Q_OBJECT
public:
    /// `act` false asks only whether the handler would take the key (for a
    /// shortcut override); true does what the key does. The widget is the
    /// receiver the key is bound for.
    using Handler = std::function<bool(QKeyEvent* event, QWidget* receiver, bool act)>;

    explicit LocalKeyMonitor(Handler handler, QObject* parent = nullptr);
    ~LocalKeyMonitor() override;

    void install();
    void remove();
    bool isInstalled() const { return m_installed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Whether `event` is the press last seen, now handed on from the last
    /// receiver to one of its parents.
    bool isPropagation(const QKeyEvent* event, const QWidget* receiver) const;

    Handler m_handler;
    bool m_installed = false;
    const QKeyEvent* m_lastEvent = nullptr;
    int m_lastType = 0;
    QPointer<QWidget> m_lastReceiver;
};

} // namespace quorvel
