/*
 * Holds the waiting reminders in a map keyed by identifier and keeps one timer armed for the
 * earliest of them. Changes made through `add`, `remove` and `check` end in `changed()`, which
 * hands the whole list over for saving and arms the timer again. When the timer reports, `check()`
 * takes the due entries out of the map, saves, and only then passes them to the notifier. The
 * functions at the top turn entries into JSON and back, and loading goes through them once in the
 * constructor.
 */
#include "Quorvel/ReminderQueue/ReminderQueue.h"

#include "Quorvel/SupportFile/SupportFile.h"
#include "core/Calendar.h"
#include "core/Json.h"
#include "core/Unicode.h"
#include "platform/WallClockTimer.h"

#include <algorithm>

namespace quorvel {

namespace detail_reminderqueue {

using kelvast::Json;
using Entry = ReminderQueue::Entry;

// The file: {"reminders": [entry, …]} in fire order. An entry holds the
// notice as the notifier shows it and its fire time in seconds since 1970.

Json encodeMinute(const NoticeFireMinute& minute)
{
    return Json{{"year", minute.year},
                {"month", minute.month},
                {"day", minute.day},
                {"hour", minute.hour},
                {"minute", minute.minute}};
}

// The range is tested on the 64-bit value before the cast, so narrowing to int cannot change the
// number. Anything that is not a whole number from 0 to 9999 throws.
int minutePart(const Json& object, const char* key)
{
    const std::optional<qint64> value = kelvast::json::wholeNumber(kelvast::json::required(object, key));
    if (!value || *value < 0 || *value > 9999)
        throw kelvast::DecodingError(QStringLiteral("Ungültige Zeitangabe"));
    return int(*value);
}

NoticeFireMinute decodeMinute(const Json& object)
{
    kelvast::json::requireObject(object);
    return NoticeFireMinute{minutePart(object, "year"), minutePart(object, "month"), minutePart(object, "day"),
                            minutePart(object, "hour"), minutePart(object, "minute")};
}

// An entry carries two times: `fireAt` is the instant the queue works with, `fireMinute` the
// calendar minute of the request. `category` and `fireMinute` are written only when set, and
// `decodeEntry` reads just these two as optional. A new field must be added to both functions.
Json encodeEntry(const Entry& entry)
{
    const NoticeRequest& request = entry.request;
    Json userInfo = Json::object();
    for (auto it = request.userInfo.cbegin(); it != request.userInfo.cend(); ++it)
        userInfo[it.key().toStdString()] = it.value();
    Json json{{"identifier", request.identifier},
              {"fireAt", kelvast::json::secondsSince1970(entry.fireAt)},
              {"title", request.title},
              {"body", request.body},
              {"userInfo", userInfo},
              {"sound", request.sound},
              {"threadIdentifier", request.threadIdentifier}};
    if (request.category)
        json["category"] = toString(*request.category);
    if (request.fireAt)
        json["fireMinute"] = encodeMinute(*request.fireAt);
    return json;
}

// Throws at the first member that does not fit. Neither this function nor `decodeFile` catches, so
// one bad entry fails the decoding of the whole list instead of being skipped.
Entry decodeEntry(const Json& json)
{
    using kelvast::json::optionalMember;
    using kelvast::json::required;
    kelvast::json::requireObject(json);
    Entry entry;
    NoticeRequest& request = entry.request;
    request.identifier = required(json, "identifier").get<QString>();
    if (request.identifier.isEmpty())
        throw kelvast::DecodingError(QStringLiteral("Erinnerung ohne Kennung"));
    entry.fireAt = kelvast::json::decodeSeconds1970(required(json, "fireAt"));
    request.title = required(json, "title").get<QString>();
    request.body = required(json, "body").get<QString>();
    const Json& userInfo = required(json, "userInfo");
    kelvast::json::requireObject(userInfo);
    for (auto it = userInfo.begin(); it != userInfo.end(); ++it)
        request.userInfo.insert(QString::fromStdString(it.key()), it.value().get<QString>());
    const Json& sound = required(json, "sound");
    if (!sound.is_boolean())
        throw kelvast::DecodingError(QStringLiteral("Wahrheitswert erwartet"));
    request.sound = sound.get<bool>();
    request.threadIdentifier = required(json, "threadIdentifier").get<QString>();
    if (const Json* category = optionalMember(json, "category")) {
        // An unknown category name yields no value and is refused here, so it is not confused with
        // an entry that was stored without a category.
        request.category = noticeCategoryFromString(category->get<QString>());
        if (!request.category)
            throw kelvast::DecodingError(QStringLiteral("Unbekannte Art einer Mitteilung"));
    }
    if (const Json* minute = optionalMember(json, "fireMinute"))
        request.fireAt = decodeMinute(*minute);
    return entry;
}

// Identifiers are unique within the queue, so comparing them on equal times leaves no ties. Two
// reminders for 18:00 named "a" and "b" come out in that order every time, which keeps the saved
// file and the order of display repeatable.
bool firesBefore(const Entry& a, const Entry& b)
{
    if (a.fireAt != b.fireAt)
        return a.fireAt < b.fireAt;
    return kelvast::unicode::compareCodePoints(a.request.identifier, b.request.identifier) < 0;
}

QList<Entry> decodeFile(const QByteArray& bytes)
{
    const Json json = kelvast::json::parse(bytes);
    kelvast::json::requireObject(json);
    const Json& list = kelvast::json::required(json, "reminders");
    if (!list.is_array())
        throw kelvast::DecodingError(QStringLiteral("Liste erwartet"));
    QList<Entry> entries;
    for (const Json& item : list)
        entries.append(decodeEntry(item));
    return entries;
}

} // namespace detail_reminderqueue

QString ReminderQueue::file()
{
    return SupportFile::supportFolder() + QStringLiteral("/erinnerungen.json");
}

std::optional<QDateTime> ReminderQueue::fireTime(const NoticeFireMinute& minute, const kelvast::Calendar& calendar)
{
    return calendar.date(minute.year, minute.month, minute.day, minute.hour, minute.minute);
}

ReminderQueue::ReminderQueue(Notifier* notifier, std::unique_ptr<kelvast::platform::WallClockTimer> timer,
                             QObject* parent)
    : QObject(parent), m_notifier(notifier), m_timer(std::move(timer))
{
    if (!m_timer)
        m_timer = std::make_unique<kelvast::platform::WallClockTimer>();
    // Connected before `arm()` below, so that no report of the timer can come before someone
    // listens.
    connect(m_timer.get(), &kelvast::platform::WallClockTimer::due, this, &ReminderQueue::check);
    const std::optional<QList<Entry>> loaded =
        SupportFile::load<QList<Entry>>(file(), &detail_reminderqueue::decodeFile);
    // Should the file name an identifier twice, the later entry replaces the earlier one. Loading
    // fills the map directly and not through `add`, which would save the file again for each
    // entry.
    if (loaded)
        for (const Entry& entry : *loaded)
            m_entries.insert(entry.request.identifier, entry);
    // What was missed while Quorvel was not running fires at the first
    // look, one turn of the event loop from now.
    arm();
}

ReminderQueue::~ReminderQueue() = default;

QSet<QString> ReminderQueue::pendingIdentifiers() const
{
    QSet<QString> identifiers;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        identifiers.insert(it.key());
    return identifiers;
}

QList<ReminderQueue::Entry> ReminderQueue::entries() const
{
    // The map yields its values by identifier, so fire order has to be made here.
    QList<Entry> list = m_entries.values();
    std::stable_sort(list.begin(), list.end(), &detail_reminderqueue::firesBefore);
    return list;
}

std::optional<ReminderQueue::Entry> ReminderQueue::entry(const QString& identifier) const
{
    const auto found = m_entries.constFind(identifier);
    if (found == m_entries.cend())
        return std::nullopt;
    return *found;
}

bool ReminderQueue::add(const NoticeRequest& request, const kelvast::Calendar& calendar)
{
    if (!request.fireAt)
        return false;
    const std::optional<QDateTime> at = fireTime(*request.fireAt, calendar);
    if (!at)
        return false;
    add(request, *at);
    return true;
}

void ReminderQueue::add(const NoticeRequest& request, const QDateTime& fireAt)
{
    // Inserting under an existing identifier replaces that reminder, its time included. The
    // instant is kept in UTC, so the zone it was given in does not matter afterwards.
    m_entries.insert(request.identifier, Entry{request, fireAt.toUTC()});
    changed();
}

void ReminderQueue::addNow(const NoticeRequest& request)
{
    // Uses the timer's clock, the same one `check()` compares against, so a replaced clock moves
    // both together. Snoozed at 20:15, the reminder is due at 21:15.
    add(request, m_timer->now().addSecs(snoozeSeconds));
}

void ReminderQueue::remove(const QStringList& identifiers)
{
    bool removed = false;
    // The removal stands left of `||` on purpose: with `removed` first, the short circuit would
    // skip every removal after the first successful one.
    for (const QString& identifier : identifiers)
        removed = m_entries.remove(identifier) > 0 || removed;
    if (removed)
        changed();
}

void ReminderQueue::check()
{
    // Read once, so that the choice of due entries and the lateness test below measure against the
    // same instant.
    const QDateTime now = m_timer->now();
    QList<Entry> due;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->fireAt <= now) {
            due.append(*it);
            // `erase` returns the iterator to the next entry, which is why only the other branch
            // advances.
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    if (due.isEmpty()) {
        // Nothing was due, so the list needs no saving, only a newly armed timer. On the other
        // path `changed()` does the arming.
        arm();
        return;
    }
    // Out of the list before anything is shown: each fires once.
    changed();
    // The first instance shows them; a second one only forgets them.
    if (SupportFile::instanceLockState() == LockState::heldElsewhere)
        return;
    // The entries were collected by identifier; sorting shows the earliest reminder first.
    std::stable_sort(due.begin(), due.end(), &detail_reminderqueue::firesBefore);
    // The limit is compared in milliseconds, 12 h being 43,200,000. A reminder 11 h 59 min late is
    // still shown, one exactly 12 h late is not, and it has already left the list.
    for (const Entry& entry : std::as_const(due))
        if (entry.fireAt.msecsTo(now) < missedLimitSeconds * 1000)
            notifier().addNow(entry.request);
}

Notifier& ReminderQueue::notifier() const
{
    return m_notifier ? *m_notifier : Notifier::shared();
}

void ReminderQueue::changed()
{
    // Writes the complete list, not a difference, so each call stands for the whole state at that
    // moment. Adding three reminders singly passes through here three times.
    kelvast::Json list = kelvast::Json::array();
    for (const Entry& entry : entries())
        list.push_back(detail_reminderqueue::encodeEntry(entry));
    SupportFile::saveSoon(kelvast::Json{{"reminders", list}}, file());
    arm();
}

void ReminderQueue::arm()
{
    if (m_entries.isEmpty()) {
        m_timer->disarm();
        return;
    }
    // The map is ordered by identifier, so the earliest time takes a full scan. Starting from the
    // first entry is valid only because the empty map returned above. The result may lie in the
    // past, as with reminders missed before the start.
    QDateTime first = m_entries.cbegin()->fireAt;
    for (const Entry& entry : std::as_const(m_entries))
        first = std::min(first, entry.fireAt);
    m_timer->arm(first);
}

} // namespace quorvel
