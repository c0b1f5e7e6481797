#pragma once

// The reminders that wait for their time. Desktop notifications cannot be
// scheduled, so Quorvel keeps the pending list itself: identifier → the
// notice and the instant it fires at. An identifier holds one reminder (a
// new one replaces it). The list is saved as "erinnerungen.json" in the
// support folder after every change, so planned and snoozed reminders
// survive a restart; only the holder of the single-instance lock writes it,
// and a file that cannot be read starts an empty list (the next pass of the
// reminder scheduler plans again).
//
// A wall-clock timer looks at the clock at least every minute and when the
// computer wakes up. A reminder that is due fires once and leaves the list,
// through `Notifier::addNow` (which shows only reel reminders while the
// application is the active one). A reminder whose time passed while the
// computer slept or Quorvel was not running fires at the next look when it
// is less than 12 hours late; an older one is dropped unseen. A second
// running instance fires nothing: the first one does.

#include "Quorvel/Notifier/Notifier.h"
#include "platform/WallClockTimer.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kelvast {
class Calendar;
} // namespace kelvast

namespace quorvel {

class ReminderQueue : public QObject {
    Q_OBJECT
public:
    /// One waiting reminder.
    struct Entry {
        NoticeRequest request;
        /// The instant it fires at.
        QDateTime fireAt;
        bool operator==(const Entry&) const = default;
    };

    /// A snoozed reminder comes back after an hour.
    static constexpr qint64 snoozeSeconds = 3600;
    /// A reminder later than this when first seen is dropped.
    static constexpr qint64 missedLimitSeconds = 12 * 3600;

    /// "erinnerungen.json" in the support folder.
    static QString file();
    /// The start of the minute in the calendar (a minute in the hour skipped
    /// when the clocks go forward takes the first valid time after it, one in
    /// the repeated hour its first occurrence). Absent when the calendar
    /// cannot form it.
    static std::optional<QDateTime> fireTime(const NoticeFireMinute& minute, const kelvast::Calendar& calendar);

    /// Reads the file and arms the timer for the first reminder. `notifier`
    /// null: the shared one, looked up when a reminder fires; `timer` null:
    /// one that listens on the system bus.
    explicit ReminderQueue(Notifier* notifier = nullptr, std::unique_ptr<kelvast::platform::WallClockTimer> timer = {},
                           QObject* parent = nullptr);
    ~ReminderQueue() override;

    /// The identifiers of the waiting reminders.
    QSet<QString> pendingIdentifiers() const;
    /// The waiting reminders, by fire time, then identifier.
    QList<Entry> entries() const;
    std::optional<Entry> entry(const QString& identifier) const;

    /// A planned reminder, firing at the start of its fire minute in the
    /// calendar. False (and nothing added) when the request has no fire
    /// minute or the calendar cannot form it.
    bool add(const NoticeRequest& request, const kelvast::Calendar& calendar);
    /// A reminder firing at `fireAt`.
    void add(const NoticeRequest& request, const QDateTime& fireAt);
    /// A snoozed reminder: fires an hour after now on the wall clock.
    void addNow(const NoticeRequest& request);
    /// Removes the waiting reminders with these identifiers (unknown ones
    /// change nothing).
    void remove(const QStringList& identifiers);

    /// Fires what is due now, drops what is too late, and arms the timer for
    /// the next one. The timer calls it by itself.
    void check();

    /// The notifier reminders fire through.
    Notifier& notifier() const;
    /// The wall-clock timer (its clock is the queue's clock).
    kelvast::platform::WallClockTimer& timer() const { return *m_timer; }

private:
    void changed();
    void arm();

    Notifier* m_notifier = nullptr;
    std::unique_ptr<kelvast::platform::WallClockTimer> m_timer;
    QMap<QString, Entry> m_entries;
};

} // namespace quorvel
