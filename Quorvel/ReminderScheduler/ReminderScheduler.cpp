/*
 * Turns stored settings, the departure, assignments and shot requests into planned reminders and
 * brings the queue into line with them. `attach()` supplies the model and its service, and from
 * then on changes of the user defaults lead through `reschedule()` to a delayed `apply()`. That
 * pass plans, compares with the identifiers waiting in the queue, removes what is obsolete at
 * once, and adds what is missing after the notifier has confirmed permission. The static functions
 * read and write the same defaults keys without needing an instance.
 */
#include "Quorvel/ReminderScheduler/ReminderScheduler.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Notifier/Notifier.h"
#include "core/Json.h"
#include "platform/Defaults.h"
#include "platform/DefaultsChanges.h"
#include "platform/DefaultsKeys.h"
#include "tasks/AssignmentBoard.h"
#include "tasks/MyWork.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace detail_reminderscheduler {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentStatus;

// These strings are the names under which values are stored. Renaming one leaves the user's saved
// value behind and the default takes over.
const QString enabledKey = QStringLiteral("remindersEnabled");
const QString eveningHourKey = QStringLiteral("remindersEveningHour");
const QString morningHourKey = QStringLiteral("remindersMorningHour");
const QString shotRequestsKey = QStringLiteral("remindersShotRequests");
const QString departureKey = QStringLiteral("departureAt");

// Must stay below the keys: objects in one source file are initialised in the order of their
// definition, and the registration reads the strings while it is constructed.
const kelvast::platform::DefaultsKeys::Registration registration({enabledKey, eveningHourKey, morningHourKey,
                                                                  shotRequestsKey, departureKey});

/// Snoozed reminders of these assignments stay.
bool isActive(const Assignment& assignment)
{
    // Relies on the declaration order of the enum: each status before `readyToPost` counts as
    // active. At `readyToPost` itself a reel is still active, since it waits to be posted, while
    // an assignment of another format is not.
    if (assignment.status < AssignmentStatus::readyToPost)
        return true;
    return assignment.format == AssignmentFormat::reel && assignment.status != AssignmentStatus::posted;
}

} // namespace detail_reminderscheduler

QString ReminderScheduler::snoozePrefix()
{
    return QStringLiteral("spaeter-");
}

kelvast::tasks::ReminderSettings ReminderScheduler::currentSettings()
{
    using namespace detail_reminderscheduler;
    const kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    // Starts from the defaults of the settings type, and each `value_or` falls back to the field's
    // own value, so no default is repeated here.
    kelvast::tasks::ReminderSettings settings;
    settings.isEnabled = defaults.boolean(enabledKey).value_or(settings.isEnabled);
    settings.eveningHour = defaults.integer(eveningHourKey).value_or(settings.eveningHour);
    settings.morningHour = defaults.integer(morningHourKey).value_or(settings.morningHour);
    settings.shotRequests = defaults.boolean(shotRequestsKey).value_or(settings.shotRequests);
    return settings;
}

std::optional<kelvast::tasks::StageStart> ReminderScheduler::departureStage()
{
    const double seconds = storedDeparture();
    // The finite test is needed beside the comparison, because NaN <= 0 is false and NaN would
    // pass. The 0 that `storedDeparture()` returns for a missing value ends here too.
    if (!std::isfinite(seconds) || seconds <= 0)
        return std::nullopt;
    const std::optional<QDateTime> start = kelvast::json::dateFromSeconds1970(seconds);
    if (!start)
        return std::nullopt;
    return kelvast::tasks::StageStart{std::nullopt, QStringLiteral("der Abreise"), *start};
}

bool ReminderScheduler::remindersEnabled()
{
    return currentSettings().isEnabled;
}

void ReminderScheduler::setRemindersEnabled(bool on)
{
    kelvast::platform::Defaults::standard().setBool(detail_reminderscheduler::enabledKey, on);
}

QMetaObject::Connection ReminderScheduler::connectRemindersEnabledChanges(QObject* context,
                                                                          std::function<void()> changed)
{
    return kelvast::platform::connectKeyChanges(context, {detail_reminderscheduler::enabledKey}, std::move(changed));
}

double ReminderScheduler::storedDeparture()
{
    const kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    // Reads are by type, so a departure stored as a whole number is not found as a double and
    // needs the second attempt.
    if (const std::optional<double> seconds = defaults.doubleValue(detail_reminderscheduler::departureKey))
        return *seconds;
    if (const std::optional<qint64> whole = defaults.integer(detail_reminderscheduler::departureKey))
        return double(*whole);
    return 0;
}

void ReminderScheduler::setDeparture(const QDateTime& departure)
{
    // Dividing by 1000.0 and not by an integer keeps the fraction: 1500 ms are stored as 1.5.
    kelvast::platform::Defaults::standard().setDouble(detail_reminderscheduler::departureKey,
                                                      double(departure.toMSecsSinceEpoch()) / 1000.0);
}

QMetaObject::Connection ReminderScheduler::connectDepartureChanges(QObject* context, std::function<void()> changed)
{
    return kelvast::platform::connectKeyChanges(context, {detail_reminderscheduler::departureKey}, std::move(changed));
}

ReminderScheduler::ReminderScheduler(QObject* parent) : ReminderScheduler(std::make_unique<ReminderQueue>(), parent)
{}

ReminderScheduler::ReminderScheduler(std::unique_ptr<ReminderQueue> queue, QObject* parent)
    : QObject(parent), m_queue(std::move(queue))
{
    // Clock and calendar are functions, not values, so a long-running scheduler asks for the
    // current ones at each pass.
    now = [] { return QDateTime::currentDateTimeUtc(); };
    calendar = [] { return kelvast::Calendar::system(); };
    m_pending.setSingleShot(true);
    // A stopped timer is a cancelled pass: it never runs.
    connect(&m_pending, &QTimer::timeout, this, [this] { apply(); });
}

ReminderScheduler::~ReminderScheduler() = default;

void ReminderScheduler::attach(QObject* model, AssignmentService& assignments)
{
    m_model = model;
    m_assignments = &assignments;
    // A second `attach()` swaps the model and the service but must not connect again, or each
    // change would arrive twice. The connection is queued, so the reaction runs from the event
    // loop and not inside the code that is writing a default.
    if (!m_observing) {
        m_observing = true;
        // Any key, the application's own writes included.
        connect(
            &kelvast::platform::Defaults::standard(), &kelvast::platform::Defaults::changed, this,
            [this] { reschedule(); }, Qt::QueuedConnection);
    }
    reschedule();
}

void ReminderScheduler::reschedule()
{
    // Starting a running `QTimer` restarts it, which is what cancels the waiting pass. With the
    // normal 2000 ms, calls at 0 s and 1.5 s give a single pass at 3.5 s.
    m_pending.start(quietWaitMs);
}

QList<kelvast::tasks::PlannedReminder> ReminderScheduler::plan(const QDateTime& at) const
{
    // Both pointers are `QPointer`s and turn null when their object is destroyed, so an empty plan
    // is also the answer after the model has gone.
    if (!m_model || !m_assignments)
        return {};
    QList<kelvast::tasks::StageStart> stages;
    if (const std::optional<kelvast::tasks::StageStart> departure = departureStage())
        stages.append(*departure);
    QList<kelvast::tasks::Assignment> mine;
    for (const AssignmentEntry& entry : m_assignments->entries()) {
        // The user's address depends on the scope, so the set is built anew for each entry. "ich"
        // is accepted as the user in every scope.
        const QSet<QString> me{m_assignments->myAddress(entry.scope), QStringLiteral("ich")};
        if (kelvast::tasks::MyWork::isMine(entry.assignment, me, entry.scope.isSolo()))
            mine.append(entry.assignment);
    }
    QList<kelvast::tasks::ShotRequest> shots;
    for (const ShotEntry& shot : m_assignments->shots())
        shots.append(shot.request);
    return kelvast::tasks::ReminderPlanner::plan(mine, shots, stages, currentSettings(), at, calendar());
}

void ReminderScheduler::apply()
{
    if (!m_model || !m_assignments)
        return;
    // Kept for the callback below, which may run later and then still resolves fire minutes with
    // the calendar taken in this pass.
    const kelvast::Calendar passCalendar = calendar();
    const QList<kelvast::tasks::PlannedReminder> planned = plan(now());
    const QSet<QString> pending = m_queue->pendingIdentifiers();
    kelvast::tasks::ReminderPlanner::Reconciliation steps =
        kelvast::tasks::ReminderPlanner::reconcile(planned, pending);

    // Snoozed reminders whose assignment is no longer active.
    QSet<QString> active;
    // The named copy keeps the board alive while the loop walks its assignments.
    const kelvast::tasks::AssignmentBoard board = m_assignments->board();
    for (const kelvast::tasks::Assignment& assignment : board.assignments())
        if (detail_reminderscheduler::isActive(assignment))
            active.insert(kelvast::json::uuidText(assignment.id));
    QStringList stale;
    // What follows the prefix is compared as text, so it must be spelled exactly as `uuidText`
    // writes the id. Identifiers without the prefix are left to the reconciliation above.
    for (const QString& identifier : pending)
        if (identifier.startsWith(snoozePrefix()) && !active.contains(identifier.mid(snoozePrefix().size())))
            stale.append(identifier);
    // A `QSet` has no defined order; sorting makes the list of removals the same for the same
    // input.
    std::sort(stale.begin(), stale.end());
    steps.remove.append(stale);

    // Removal comes before the question of permission, so obsolete reminders disappear even when
    // notifications are not allowed.
    if (!steps.remove.isEmpty())
        m_queue->remove(steps.remove);
    if (steps.add.isEmpty())
        return;
    QPointer<ReminderScheduler> self(this);
    // The scheduler may be gone when the answer arrives, so the callback holds it weakly and owns
    // copies of the list and the calendar. Without permission nothing is added, and a later pass
    // finds the same reminders missing and asks again.
    m_queue->notifier().isAuthorized([self, add = steps.add, passCalendar](bool authorized) {
        if (!self || !authorized)
            return;
        // One after the other; one that cannot be added is tried again by
        // the next pass, which finds it missing.
        for (const kelvast::tasks::PlannedReminder& reminder : add)
            self->m_queue->add(Notifier::request(reminder, passCalendar), passCalendar);
    });
}

} // namespace quorvel
