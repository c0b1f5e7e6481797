#pragma once

// Which local notifications should be scheduled: the evening before and
// the morning of an assignment's due date, a reel's posting time, and the
// evening before a stage of the work while shot wishes are still open; and
// how that plan differs from the notifications already pending. Pure
// functions: the time, the calendar and every record are passed in, nothing
// is scheduled here.

#include "tasks/Assignment.h"
#include "tasks/ShotRequest.h"

#include "core/Calendar.h"
#include "core/Json.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace kelvast::tasks {

/// The user's reminder settings. JSON under the field names; every key is
/// required.
struct ReminderSettings {
    /// Due-date and shot-wish reminders are planned.
    bool isEnabled = true;
    /// Hour of day of every evening-before reminder.
    qint64 eveningHour = 18;
    /// Hour of day of the same-day due reminder.
    qint64 morningHour = 9;
    /// Shot-wish reminders are planned (only while enabled).
    bool shotRequests = true;

    bool operator==(const ReminderSettings&) const = default;
};

size_t qHash(const ReminderSettings& settings, size_t seed = 0) noexcept;
void to_json(Json& j, const ReminderSettings& settings);
/// Throws DecodingError when a key is missing or of the wrong type.
void from_json(const Json& j, ReminderSettings& settings);

/// A coming stage of the work before which open shot wishes are worth a
/// reminder.
struct StageStart {
    /// The adventure whose wishes count; absent: the wishes of every one.
    std::optional<QString> adventureID;
    /// The stage as it reads after "vor": "der Abreise".
    QString name;
    QDateTime start;

    bool operator==(const StageStart&) const = default;
};

size_t qHash(const StageStart& stage, size_t seed = 0) noexcept;

/// One notification to have scheduled.
struct PlannedReminder {
    enum class Kind { dueTomorrow, dueToday, shotRequests, reelReady };

    /// Always begins with "erinnerung-".
    QString id;
    Kind kind = Kind::dueTomorrow;
    QDateTime fireAt;
    QString title;
    QString body;
    std::optional<QUuid> assignmentID;
    std::optional<QString> adventureID;

    bool operator==(const PlannedReminder&) const = default;
};

QString toString(PlannedReminder::Kind kind);
/// Exactly one of the four raw values, else absent.
std::optional<PlannedReminder::Kind> reminderKindFromString(const QString& text);
size_t qHash(const PlannedReminder& reminder, size_t seed = 0) noexcept;

namespace ReminderPlanner {

/// "erinnerung-": every identifier made here begins with it, and only such
/// identifiers are ever removed.
QString prefix();

/// The reminders to have scheduled, sorted by time and then by id: reels at
/// their posting time (always), due dates the evening before and on the
/// morning of the day (when enabled), open shot wishes the evening before a
/// stage (when both are enabled). Only reminders after `now`; of two with
/// the same id the first made is kept.
QList<PlannedReminder> plan(const QList<Assignment>& assignments, const QList<ShotRequest>& shotRequests,
                            const QList<StageStart>& stages, const ReminderSettings& settings, const QDateTime& now,
                            const Calendar& calendar);

struct Reconciliation {
    /// Planned reminders not pending yet, in plan order.
    QList<PlannedReminder> add;
    /// Pending identifiers of this planner that are no longer planned,
    /// ascending.
    QStringList remove;

    bool operator==(const Reconciliation&) const = default;
};

Reconciliation reconcile(const QList<PlannedReminder>& planned, const QSet<QString>& pending);

} // namespace ReminderPlanner

} // namespace kelvast::tasks
