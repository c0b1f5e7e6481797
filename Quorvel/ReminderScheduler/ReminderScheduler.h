#pragma once

// Keeps the waiting reminders in step with the work the user has planned:
// assignments that fall due, reels that wait to be posted and shot wishes
// still open before a departure. The reminder planner decides what to remind
// of; a pass gathers its input from the assignment service and the user
// defaults, compares the plan with the reminder queue, removes what is no
// longer wanted (planned reminders no longer planned, snoozed reminders whose
// assignment is no longer active) and adds what is missing.
//
// Passes are debounced: every `reschedule()` cancels the waiting pass and
// starts a new one after two quiet seconds. A pass that has finished its
// wait runs to its end.

#include "Quorvel/ReminderQueue/ReminderQueue.h"

#include "core/Calendar.h"
#include "tasks/ReminderPlanner.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class AssignmentService;

class ReminderScheduler : public QObject {
    Q_OBJECT
public:
    /// The quiet time before a pass.
    static constexpr int quietMs = 2000;
    /// "spaeter-": the identifiers of snoozed reminders, followed by the
    /// assignment's id in upper-case UUID form.
    static QString snoozePrefix();

    /// The settings as stored now: "remindersEnabled", "remindersEveningHour",
    /// "remindersMorningHour", "remindersShotRequests", each read by its own
    /// type; missing or of another type: the default.
    static kelvast::tasks::ReminderSettings currentSettings();
    /// The planned departure ("departureAt", seconds since 1970, stored by
    /// the departure check) as the stage "der Abreise"; none for a missing
    /// value, one that is not a number, not above 0, or not a date.
    static std::optional<kelvast::tasks::StageStart> departureStage();
    /// "remindersEnabled"; true when absent or of another type.
    static bool remindersEnabled();
    static void setRemindersEnabled(bool on);
    /// Calls `changed` on each change of "remindersEnabled" while `context`
    /// lives.
    static QMetaObject::Connection connectRemindersEnabledChanges(QObject* context, std::function<void()> changed);
    /// "departureAt" as stored, in seconds since 1970 (a whole number
    /// counts too); 0 when absent or of another type.
    static double storedDeparture();
    /// Stores the departure in seconds since 1970, with its milliseconds.
    static void setDeparture(const QDateTime& departure);
    /// Calls `changed` on each change of "departureAt" while `context` lives.
    static QMetaObject::Connection connectDepartureChanges(QObject* context, std::function<void()> changed);

    /// Over a reminder queue of its own and the shared notifier.
    explicit ReminderScheduler(QObject* parent = nullptr);
    /// Over the given queue (tests).
    explicit ReminderScheduler(std::unique_ptr<ReminderQueue> queue, QObject* parent = nullptr);
    ~ReminderScheduler() override;

    /// Keeps the model and its assignment service weakly, follows every
    /// change of the user defaults, then reschedules.
    void attach(QObject* model, AssignmentService& assignments);
    /// Cancels the waiting pass and starts a new one after the quiet time.
    void reschedule();
    /// One pass (nothing while the model is gone).
    virtual void apply();
    /// The planner's reminders for the current model at `now` (empty while
    /// the model is gone).
    QList<kelvast::tasks::PlannedReminder> plan(const QDateTime& now) const;

    ReminderQueue& queue() const { return *m_queue; }

    /// The clock and the calendar of the passes (tests replace them).
    std::function<QDateTime()> now;
    std::function<kelvast::Calendar()> calendar;
    /// The quiet time (tests shorten it).
    int quietWaitMs = quietMs;

private:
    std::unique_ptr<ReminderQueue> m_queue;
    QPointer<QObject> m_model;
    QPointer<AssignmentService> m_assignments;
    QTimer m_pending;
    bool m_observing = false;
};

} // namespace quorvel
