#pragma once

// A timer for things due at a time of the wall clock (reminders, widget
// timelines). QTimer counts on a clock that stands still while the computer
// sleeps, and the wall clock may jump (a suspend, a clock set by hand or by
// the network), so this timer never trusts one long wait: it is armed for
// one instant and compares it with the wall clock at every tick, at least
// every 60 s, and also when systemd-logind reports the end of a suspend
// (`PrepareForSleep(false)` on the system bus). Where no system bus answers
// (containers, CI) the ticks alone do it.

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class QDBusConnection;

namespace kelvast::platform {

class WallClockTimer : public QObject {
    Q_OBJECT
public:
    /// The wall clock the timer compares with.
    using Clock = std::function<QDateTime()>;

    /// The longest wait between two looks at the wall clock.
    static constexpr int maximumWaitMs = 60'000;

    /// Listens for the end of a suspend on the system bus.
    explicit WallClockTimer(QObject* parent = nullptr);
    /// The same on a given bus (tests use a bus of their own; a connection
    /// that is not connected leaves the ticks alone).
    explicit WallClockTimer(const QDBusConnection& system, QObject* parent = nullptr);
    ~WallClockTimer() override;

    /// Puts another clock in place of the system's (tests).
    void setClock(Clock clock);
    /// The wall clock now, in UTC.
    QDateTime now() const;
    /// Shortens the longest wait between two looks (tests); 1 ms at least.
    void setMaximumWait(int ms);

    /// Arms the timer for `at` (any earlier arming is replaced): `due` is
    /// sent at the first look at the wall clock that finds `at` reached.
    /// An instant already reached is sent at the next turn of the event loop.
    void arm(const QDateTime& at);
    /// Nothing is due any more.
    void disarm();
    /// The instant the timer is armed for.
    std::optional<QDateTime> armedFor() const { return m_at; }

    /// Looks at the wall clock now: when the armed instant is reached, the
    /// timer disarms and sends `due`; otherwise it waits again, at most the
    /// longest wait.
    void check();

signals:
    /// The armed instant was reached; the timer is disarmed now.
    void due();

private slots:
    void onPrepareForSleep(bool sleeping);

private:
    void wait();

    Clock m_clock;
    QTimer m_tick;
    int m_maximumWaitMs = maximumWaitMs;
    std::optional<QDateTime> m_at;
};

} // namespace kelvast::platform
