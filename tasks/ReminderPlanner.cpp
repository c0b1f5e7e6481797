#include "tasks/ReminderPlanner.h"

#include "tasks/ReelPlan.h"

#include "core/KelvastError.h"
#include "core/OptionalHash.h"
#include "core/Unicode.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace kelvast::tasks {

namespace detail_reminder_planner {

const char* const kindNames[] = {"dueTomorrow", "dueToday", "shotRequests", "reelReady"};

bool requiredBool(const Json& object, const char* key)
{
    const Json& value = json::required(object, key);
    if (!value.is_boolean())
        throw DecodingError(QStringLiteral("Wahrheitswert erwartet: ") + QString::fromUtf8(key));
    return value.get<bool>();
}

// Collects reminders under the keep rule: only those after `now`, and of
// two with one id the first made.
class Collector {
public:
    explicit Collector(const QDateTime& now) : m_now(now) {}

    void offer(PlannedReminder reminder)
    {
        if (!(reminder.fireAt > m_now) || m_kept.contains(reminder.id))
            return;
        m_kept.insert(reminder.id);
        m_reminders.append(std::move(reminder));
    }

    QList<PlannedReminder> sorted()
    {
        std::stable_sort(m_reminders.begin(), m_reminders.end(),
                         [](const PlannedReminder& a, const PlannedReminder& b) {
                             if (a.fireAt != b.fireAt)
                                 return a.fireAt < b.fireAt;
                             return unicode::compareCodePoints(a.id, b.id) < 0;
                         });
        return m_reminders;
    }

private:
    QDateTime m_now;
    QSet<QString> m_kept;
    QList<PlannedReminder> m_reminders;
};

// The hour set on a day; absent for an hour the calendar cannot take.
std::optional<QDateTime> atHour(const Calendar& calendar, const QDateTime& day, qint64 hour)
{
    if (hour < 0 || hour > 23)
        return std::nullopt;
    return calendar.settingTime(day, int(hour));
}

// `eveningHour` on the day before the day of `date`.
std::optional<QDateTime> eveningBefore(const Calendar& calendar, const QDateTime& date, qint64 hour)
{
    const auto day = calendar.startOfDay(date);
    if (!day)
        return std::nullopt;
    const auto dayBefore = calendar.addingDays(*day, -1);
    if (!dayBefore)
        return std::nullopt;
    return atHour(calendar, *dayBefore, hour);
}

// "2026031418": year, month, day and hour of the fire time in the calendar.
std::optional<QString> hourStamp(const Calendar& calendar, const QDateTime& fireAt)
{
    const auto parts = calendar.components(fireAt);
    if (!parts)
        return std::nullopt;
    return QStringLiteral("%1%2%3%4")
        .arg(parts->year, 4, 10, QLatin1Char('0'))
        .arg(parts->month, 2, 10, QLatin1Char('0'))
        .arg(parts->day, 2, 10, QLatin1Char('0'))
        .arg(parts->hour, 2, 10, QLatin1Char('0'));
}

std::optional<QString> identifier(const Calendar& calendar, const QStringList& parts, const QDateTime& fireAt)
{
    const auto stamp = hourStamp(calendar, fireAt);
    if (!stamp)
        return std::nullopt;
    return ReminderPlanner::prefix() + parts.join(QLatin1Char('-')) + QLatin1Char('-') + *stamp;
}

bool beforeReadyToPost(AssignmentStatus status)
{
    switch (status) {
    case AssignmentStatus::idea:
    case AssignmentStatus::planned:
    case AssignmentStatus::inProgress:
    case AssignmentStatus::review:
        return true;
    case AssignmentStatus::readyToPost:
    case AssignmentStatus::posted:
        return false;
    }
    return false;
}

void planReels(Collector& collector, const QList<Assignment>& assignments)
{
    for (const auto& a : assignments) {
        if (!ReelPlan::isPlannedReel(a) || a.deletedAt || a.archived || a.status == AssignmentStatus::posted
            || !a.postAt)
            continue;
        // Whole minutes since 1970, the fraction dropped.
        const qint64 minutes = a.postAt->toMSecsSinceEpoch() / 60000;
        const auto notice = ReelPlan::notice(a);
        collector.offer(PlannedReminder{ReminderPlanner::prefix() + QStringLiteral("reel-") + json::uuidText(a.id)
                                            + QLatin1Char('-') + QString::number(minutes),
                                        PlannedReminder::Kind::reelReady, *a.postAt, notice.title, notice.body, a.id,
                                        a.adventureID});
    }
}

void planDueDates(Collector& collector, const QList<Assignment>& assignments, const ReminderSettings& settings,
                  const Calendar& calendar)
{
    for (const auto& a : assignments) {
        if (!a.due || a.archived || !beforeReadyToPost(a.status))
            continue;
        const auto dueDay = calendar.startOfDay(*a.due);
        const auto dueParts = calendar.components(*a.due);
        if (!dueDay || !dueParts)
            continue;
        const QString body = label(a.format) + QStringLiteral(", fertig bis ") + QString::number(dueParts->hour)
            + QLatin1Char(':') + QStringLiteral("%1").arg(dueParts->minute, 2, 10, QLatin1Char('0'))
            + QStringLiteral(" Uhr.");
        const QString id = json::uuidText(a.id);
        auto make = [&](PlannedReminder::Kind kind, const QDateTime& fireAt, const char* part, const QString& lead) {
            const auto reminderId =
                identifier(calendar, {QStringLiteral("auftrag"), id, QString::fromLatin1(part)}, fireAt);
            if (reminderId)
                collector.offer(PlannedReminder{*reminderId, kind, fireAt, lead + a.title, body, a.id, a.adventureID});
        };
        if (const auto evening = eveningBefore(calendar, *a.due, settings.eveningHour); evening && *evening < *a.due)
            make(PlannedReminder::Kind::dueTomorrow, *evening, "vortag", QStringLiteral("Morgen fällig: "));
        if (const auto morning = atHour(calendar, *dueDay, settings.morningHour); morning && *morning < *a.due)
            make(PlannedReminder::Kind::dueToday, *morning, "tag", QStringLiteral("Heute fällig: "));
    }
}

void planShotWishes(Collector& collector, const QList<ShotRequest>& shotRequests, QList<StageStart> stages,
                    const ReminderSettings& settings, const Calendar& calendar)
{
    std::stable_sort(stages.begin(), stages.end(),
                     [](const StageStart& a, const StageStart& b) { return a.start < b.start; });
    for (const auto& stage : stages) {
        QStringList open;
        for (const auto& wish : shotRequests) {
            if (wish.fulfilledAt)
                continue;
            if (stage.adventureID && wish.adventureID != stage.adventureID)
                continue;
            open.append(wish.text);
        }
        if (open.isEmpty())
            continue;
        const auto evening = eveningBefore(calendar, stage.start, settings.eveningHour);
        if (!evening || !(*evening < stage.start))
            continue;
        const auto id = identifier(
            calendar, {QStringLiteral("wuensche"), stage.adventureID.value_or(QStringLiteral("alle")), stage.name},
            *evening);
        if (!id)
            continue;
        const QString title = open.size() == 1
            ? QStringLiteral("Ein offener Shot-Wunsch vor ") + stage.name
            : QString::number(open.size()) + QStringLiteral(" offene Shot-Wünsche vor ") + stage.name;
        QString body = QStringLiteral("Noch offen: ") + open.mid(0, 3).join(QStringLiteral(", "));
        if (open.size() > 3)
            body += QStringLiteral(" und ") + QString::number(open.size() - 3) + QStringLiteral(" weitere");
        body += QLatin1Char('.');
        collector.offer(PlannedReminder{*id, PlannedReminder::Kind::shotRequests, *evening, title, body, std::nullopt,
                                        stage.adventureID});
    }
}

} // namespace detail_reminder_planner

size_t qHash(const ReminderSettings& settings, size_t seed) noexcept
{
    return qHashMulti(seed, settings.isEnabled, settings.eveningHour, settings.morningHour, settings.shotRequests);
}

void to_json(Json& j, const ReminderSettings& settings)
{
    j = Json::object();
    j["isEnabled"] = settings.isEnabled;
    j["eveningHour"] = settings.eveningHour;
    j["morningHour"] = settings.morningHour;
    j["shotRequests"] = settings.shotRequests;
}

void from_json(const Json& j, ReminderSettings& settings)
{
    json::requireObject(j);
    ReminderSettings read;
    read.isEnabled = detail_reminder_planner::requiredBool(j, "isEnabled");
    read.eveningHour = json::decodeInt64(json::required(j, "eveningHour"));
    read.morningHour = json::decodeInt64(json::required(j, "morningHour"));
    read.shotRequests = detail_reminder_planner::requiredBool(j, "shotRequests");
    settings = read;
}

size_t qHash(const StageStart& stage, size_t seed) noexcept
{
    seed = hashOptional(stage.adventureID, seed);
    return qHashMulti(seed, stage.name, stage.start);
}

QString toString(PlannedReminder::Kind kind)
{
    return QString::fromLatin1(detail_reminder_planner::kindNames[int(kind)]);
}

std::optional<PlannedReminder::Kind> reminderKindFromString(const QString& text)
{
    for (int i = 0; i < 4; ++i) {
        if (text == QLatin1String(detail_reminder_planner::kindNames[i]))
            return PlannedReminder::Kind(i);
    }
    return std::nullopt;
}

size_t qHash(const PlannedReminder& reminder, size_t seed) noexcept
{
    seed = qHashMulti(seed, reminder.id, int(reminder.kind), reminder.fireAt, reminder.title, reminder.body);
    seed = hashOptional(reminder.assignmentID, seed);
    return hashOptional(reminder.adventureID, seed);
}

QString ReminderPlanner::prefix()
{
    return QStringLiteral("erinnerung-");
}

QList<PlannedReminder> ReminderPlanner::plan(const QList<Assignment>& assignments,
                                             const QList<ShotRequest>& shotRequests, const QList<StageStart>& stages,
                                             const ReminderSettings& settings, const QDateTime& now,
                                             const Calendar& calendar)
{
    detail_reminder_planner::Collector collector(now);
    detail_reminder_planner::planReels(collector, assignments);
    if (settings.isEnabled) {
        detail_reminder_planner::planDueDates(collector, assignments, settings, calendar);
        if (settings.shotRequests)
            detail_reminder_planner::planShotWishes(collector, shotRequests, stages, settings, calendar);
    }
    return collector.sorted();
}

ReminderPlanner::Reconciliation ReminderPlanner::reconcile(const QList<PlannedReminder>& planned,
                                                           const QSet<QString>& pending)
{
    Reconciliation result;
    QSet<QString> plannedIds;
    for (const auto& reminder : planned) {
        plannedIds.insert(reminder.id);
        if (!pending.contains(reminder.id))
            result.add.append(reminder);
    }
    for (const auto& id : pending) {
        if (id.startsWith(prefix()) && !plannedIds.contains(id))
            result.remove.append(id);
    }
    std::sort(result.remove.begin(), result.remove.end(),
              [](const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) < 0; });
    return result;
}

} // namespace kelvast::tasks
