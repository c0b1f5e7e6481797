#pragma once

// The one debounced auto-save helper: `touch()` after every edit; the save
// runs once the edits pause for the delay, and at once when the watched
// widget hides or the helper is destroyed, so typed text is never dropped.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QWidget;

namespace quorvel {

class AutoSave : public QObject {
    Q_OBJECT
public:
    AutoSave(QWidget* watched, std::function<void()> save, int delayMs = 600);
    ~AutoSave() override;
    void touch();
    /// Runs a pending save now.
    void flush();
    /// Drops a pending save (the caller has just saved by other means).
    void cancel();
    bool isPending() const { return m_pending; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QPointer<QWidget> m_watched;
    std::function<void()> m_save;
    QTimer m_timer;
    bool m_pending = false;
};

} // namespace quorvel
