#pragma once

// The toast of the main window as the model keeps it: one toast at a time,
// gone four seconds after it showed or after the pointer left it. The views
// animate its coming and going and announce its text; this object only holds
// the value in the window state and the one pending dismissal.

#include <QString>

#include <memory>

class QTimer;

namespace quorvel {

class WindowState;

class ToastState {
public:
    /// How long a toast stays.
    static constexpr int seconds = 4;

    /// Writes the toast into `window`, which must outlive this object.
    explicit ToastState(WindowState& window);
    ~ToastState();
    ToastState(const ToastState&) = delete;
    ToastState& operator=(const ToastState&) = delete;

    /// Replaces any toast with a new one (a new id) and starts its time.
    /// Clears a hold left over from the toast before.
    void show(const QString& text, const QString& symbol, bool canUndo);
    /// The pointer rests on the toast (true): it stays. It left (false): the
    /// toast's time starts afresh, whether or not a toast shows.
    void hold(bool held);
    bool held() const { return m_held; }
    /// Stops the pending dismissal and, unless the toast is held, starts a
    /// new one; at most one is ever pending.
    void scheduleDismissal();
    /// Whether a dismissal of the toast is pending.
    bool dismissalPending() const;
    /// How long a toast stays, in milliseconds; tests shorten it.
    int interval() const { return m_interval; }
    void setInterval(int ms) { m_interval = ms; }

private:
    WindowState& m_window;
    // Made on first use; it goes with this object, so it never fires for a
    // window state that is gone.
    std::unique_ptr<QTimer> m_timer;
    bool m_held = false;
    int m_interval = seconds * 1000;
};

} // namespace quorvel
