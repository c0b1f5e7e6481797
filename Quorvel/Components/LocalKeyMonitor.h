#pragma once

// A local key monitor: an event filter on the application that hands every
// key press of the application to a handler before the press is delivered.
// A press the handler takes is swallowed, and the matching shortcut
// override is accepted, so no shortcut of the window takes the key first;
// every other key goes on as if there were no monitor. The monitor sees
// only presses bound for widgets (not the window objects that pass them on),
// and a press that a widget hands on to its parent is asked about again
// with the same answer, as a handler that declines has done nothing.

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

namespace quorvel {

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
    Handler m_handler;
    bool m_installed = false;
};

} // namespace quorvel
