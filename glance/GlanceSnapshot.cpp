#include "glance/GlanceSnapshot.h"

#include "core/GermanFormat.h"
#include "core/OptionalHash.h"
#include "core/Unicode.h"
#include "glance/CardName.h"
#include "glance/GlanceFormat.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>

namespace kelvast {

namespace detail_glancesnapshot {

// ---- Writing ------------------------------------------------------------

/// Seconds since 1970 with their fraction; a whole second is written as an
/// integer, the shortest form that reads back to the same date.
Json date(const QDateTime& value)
{
    if (!value.isValid())
        throw GlanceEncodingError(QStringLiteral("Ungültiges Datum"));
    const qint64 ms = value.toMSecsSinceEpoch();
    if (ms % 1000 == 0)
        return ms / 1000;
    return json::secondsSince1970(value);
}

Json backup(const GlanceBackup& b)
{
    return Json{{"safety", glanceSafety::rawValue(b.safety)}, {"title", b.title}, {"detail", b.detail}};
}

Json release(const GlanceRelease& r)
{
    return Json{{"cardName", r.cardName}, {"files", r.files}, {"releasedAt", date(r.releasedAt)}};
}

Json assignment(const GlanceAssignment& a)
{
    Json o{{"id", a.id}, {"title", a.title}, {"format", a.format}, {"status", a.status}, {"isBlocked", a.isBlocked}};
    if (a.due)
        o["due"] = date(*a.due);
    if (a.person)
        o["person"] = *a.person;
    if (a.stage)
        o["stage"] = glanceStage::toJson(*a.stage);
    return o;
}

Json post(const GlancePost& p)
{
    Json o{{"id", p.id}, {"title", p.title}, {"format", p.format}, {"scheduled", date(p.scheduled)}};
    if (p.adventure)
        o["adventure"] = *p.adventure;
    if (p.stage)
        o["stage"] = glanceStage::toJson(*p.stage);
    return o;
}

Json copy(const GlanceCopy& c)
{
    return Json{{"cardName", c.cardName},        {"destination", c.destination}, {"doneFiles", c.doneFiles},
                {"totalFiles", c.totalFiles},    {"doneBytes", c.doneBytes},     {"totalBytes", c.totalBytes},
                {"updatedAt", date(c.updatedAt)}};
}

// ---- Reading ------------------------------------------------------------

QString text(const Json& object, const char* key)
{
    return json::required(object, key).get<QString>();
}

/// A member that may be missing (or null); present with another type fails.
template <typename T, typename Decode>
std::optional<T> optionalValue(const Json& object, const char* key, Decode&& decode)
{
    const Json* member = json::optionalMember(object, key);
    if (!member)
        return std::nullopt;
    return decode(*member);
}

/// A member whose failure costs only the member.
template <typename T, typename Decode> std::optional<T> tolerant(const Json& object, const char* key, Decode&& decode)
{
    const Json* member = json::optionalMember(object, key);
    if (!member)
        return std::nullopt;
    Lenient<T> read = Lenient<T>::read(*member, decode);
    return read.value;
}

QString textValue(const Json& value)
{
    return value.get<QString>();
}

GlanceBackup readBackup(const Json& value)
{
    GlanceBackup b;
    if (!value.is_object())
        return b;
    if (const auto safety = tolerant<QString>(value, "safety", textValue))
        b.safety = glanceSafety::fromRawValue(*safety).value_or(GlanceSafety::unknown);
    b.title = tolerant<QString>(value, "title", textValue).value_or(QString());
    b.detail = tolerant<QString>(value, "detail", textValue).value_or(QString());
    return b;
}

GlanceRelease readRelease(const Json& value)
{
    GlanceRelease r;
    r.cardName = text(value, "cardName");
    r.files = json::decodeInt64(json::required(value, "files"));
    r.releasedAt = json::decodeSeconds1970(json::required(value, "releasedAt"));
    return r;
}

GlanceAssignment readAssignment(const Json& value)
{
    GlanceAssignment a;
    a.id = text(value, "id");
    a.title = text(value, "title");
    a.format = text(value, "format");
    a.status = text(value, "status");
    a.due = optionalValue<QDateTime>(value, "due", json::decodeSeconds1970);
    a.isBlocked = optionalValue<bool>(value, "isBlocked", [](const Json& v) {
                      if (!v.is_boolean())
                          throw DecodingError(QStringLiteral("Wahrheitswert erwartet: isBlocked"));
                      return v.get<bool>();
                  }).value_or(false);
    a.person = optionalValue<QString>(value, "person", textValue);
    a.stage = tolerant<GlanceStage>(value, "stage", glanceStage::fromJson);
    return a;
}

GlancePost readPost(const Json& value)
{
    GlancePost p;
    p.id = text(value, "id");
    p.title = text(value, "title");
    p.format = text(value, "format");
    p.scheduled = json::decodeSeconds1970(json::required(value, "scheduled"));
    p.adventure = optionalValue<QString>(value, "adventure", textValue);
    p.stage = tolerant<GlanceStage>(value, "stage", glanceStage::fromJson);
    return p;
}

GlanceCopy readCopy(const Json& value)
{
    GlanceCopy c;
    c.cardName = text(value, "cardName");
    c.destination = text(value, "destination");
    c.doneFiles = json::decodeInt64(json::required(value, "doneFiles"));
    c.totalFiles = json::decodeInt64(json::required(value, "totalFiles"));
    c.doneBytes = json::decodeInt64(json::required(value, "doneBytes"));
    c.totalBytes = json::decodeInt64(json::required(value, "totalBytes"));
    c.updatedAt = json::decodeSeconds1970(json::required(value, "updatedAt"));
    return c;
}

} // namespace detail_glancesnapshot

// ---------------------------------------------------------------------------

namespace glanceSafety {

QString rawValue(GlanceSafety safety)
{
    switch (safety) {
    case GlanceSafety::safe:
        return QStringLiteral("safe");
    case GlanceSafety::single:
        return QStringLiteral("single");
    case GlanceSafety::unknown:
        return QStringLiteral("unknown");
    case GlanceSafety::nothing:
        return QStringLiteral("nothing");
    }
    return {};
}

std::optional<GlanceSafety> fromRawValue(const QString& text)
{
    for (const auto safety : {GlanceSafety::safe, GlanceSafety::single, GlanceSafety::unknown, GlanceSafety::nothing})
        if (rawValue(safety) == text)
            return safety;
    return std::nullopt;
}

} // namespace glanceSafety

bool GlanceAssignment::isOverdue(const QDateTime& now) const
{
    return due && *due < now;
}

double GlanceCopy::fraction() const
{
    if (totalBytes <= 0)
        return 0.0;
    return std::clamp(double(doneBytes) / double(totalBytes), 0.0, 1.0);
}

bool GlanceCopy::isRunning(const QDateTime& now) const
{
    return updatedAt.msecsTo(now) < 120 * 1000;
}

QString GlanceEncodingError::message() const
{
    return QStringLiteral("Die Daten konnten nicht geschrieben werden, da sie nicht das richtige Format haben.");
}

QString GlanceSnapshot::Newer::message() const
{
    return QStringLiteral("Die Übersicht stammt von einer neueren Version von Quorvel.");
}

QString GlanceSnapshot::fileName()
{
    return QStringLiteral("glance.json");
}

GlanceSnapshot::GlanceSnapshot(QDateTime writtenAt) : writtenAt(std::move(writtenAt))
{}

// ---- Reading and writing ---------------------------------------------------

GlanceSnapshot::Read GlanceSnapshot::read(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return Read::missing();
    try {
        return Read::loaded(fromJson(json::parse(*bytes)));
    } catch (const Newer&) {
        return Read::newer();
    } catch (const std::exception&) {
        return Read::unreadable();
    }
}

GlanceSnapshot GlanceSnapshot::fromJson(const Json& value)
{
    using namespace detail_glancesnapshot;
    // The format version decides before anything else is looked at.
    const qint64 schema = json::decodeInt64(json::required(value, "schemaVersion"));
    if (schema > currentSchema)
        throw Newer();
    GlanceSnapshot s(json::decodeSeconds1970(json::required(value, "writtenAt")));
    s.schemaVersion = schema;
    if (const Json* member = json::optionalMember(value, "backup"))
        s.backup = readBackup(*member);
    s.release = tolerant<GlanceRelease>(value, "release", readRelease);
    s.assignments = json::lenientList<GlanceAssignment>(value, "assignments", readAssignment);
    s.posts = json::lenientList<GlancePost>(value, "posts", readPost);
    s.copy = tolerant<GlanceCopy>(value, "copy", readCopy);
    s.openShotWishes = tolerant<qint64>(value, "openShotWishes", json::decodeInt64);
    s.planWrittenAt = tolerant<QDateTime>(value, "planWrittenAt", json::decodeSeconds1970);
    s.cardTrail = tolerant<GlanceTrail>(value, "cardTrail", glanceTrail::fromJson);
    s.usageMode = tolerant<QString>(value, "usageMode", textValue);
    s.workSetup = tolerant<QString>(value, "workSetup", textValue);
    return s;
}

Json GlanceSnapshot::toJson() const
{
    using namespace detail_glancesnapshot;
    Json o = Json::object();
    o["schemaVersion"] = schemaVersion;
    o["writtenAt"] = date(writtenAt);
    o["backup"] = detail_glancesnapshot::backup(backup);
    Json assignmentList = Json::array();
    for (const GlanceAssignment& a : assignments)
        assignmentList.push_back(assignment(a));
    o["assignments"] = std::move(assignmentList);
    Json postList = Json::array();
    for (const GlancePost& p : posts)
        postList.push_back(post(p));
    o["posts"] = std::move(postList);
    if (release)
        o["release"] = detail_glancesnapshot::release(*release);
    if (copy)
        o["copy"] = detail_glancesnapshot::copy(*copy);
    if (openShotWishes)
        o["openShotWishes"] = *openShotWishes;
    if (planWrittenAt)
        o["planWrittenAt"] = date(*planWrittenAt);
    if (cardTrail)
        o["cardTrail"] = glanceTrail::toJson(*cardTrail);
    if (usageMode)
        o["usageMode"] = *usageMode;
    if (workSetup)
        o["workSetup"] = *workSetup;
    return o;
}

QByteArray GlanceSnapshot::encoded() const
{
    return json::compact(toJson());
}

// ---- Comparing ---------------------------------------------------------------

bool GlanceSnapshot::hasSamePlan(const GlanceSnapshot& other) const
{
    return assignments == other.assignments && posts == other.posts;
}

void GlanceSnapshot::adoptPlan(const GlanceSnapshot& other)
{
    assignments = other.assignments;
    posts = other.posts;
    planWrittenAt = other.writtenAt;
}

// ---- Mode words ----------------------------------------------------------------

bool GlanceSnapshot::isBackupOnly() const
{
    return usageMode == QStringLiteral("backupOnly");
}

bool GlanceSnapshot::forClients() const
{
    return usageMode == QStringLiteral("soloClients") || usageMode == QStringLiteral("teamClients");
}

QString GlanceSnapshot::nextItemTitle() const
{
    return forClients() ? QStringLiteral("Nächste Abgabe") : QStringLiteral("Nächster Auftrag");
}

std::optional<QString> GlanceSnapshot::assignmentsHint() const
{
    if (isBackupOnly())
        return QStringLiteral("Quorvel sichert nur. Aufträge sind aus.");
    return std::nullopt;
}

// ---- Derived values ------------------------------------------------------------

namespace GlanceWeek {

std::optional<DateInterval> interval(const QDateTime& date, const Calendar& calendar)
{
    return GermanFormat::week(date, calendar);
}

} // namespace GlanceWeek

QList<GlanceAssignment> GlanceSnapshot::assignmentsThisWeek(const QDateTime& now, const Calendar& calendar) const
{
    const auto week = GlanceWeek::interval(now, calendar);
    if (!week)
        return {};
    QList<GlanceAssignment> kept;
    for (const GlanceAssignment& a : assignments) {
        if (a.due && *a.due < week->end && (*a.due >= week->start || *a.due < now))
            kept.push_back(a);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const GlanceAssignment& a, const GlanceAssignment& b) {
        if (*a.due != *b.due)
            return *a.due < *b.due;
        return unicode::compareCodePoints(a.title, b.title) < 0;
    });
    return kept;
}

std::optional<GlancePost> GlanceSnapshot::nextPost(const QDateTime& after) const
{
    const GlancePost* best = nullptr;
    for (const GlancePost& p : posts) {
        if (!(p.scheduled > after))
            continue;
        if (!best || p.scheduled < best->scheduled
            || (p.scheduled == best->scheduled && unicode::compareCodePoints(p.title, best->title) < 0))
            best = &p;
    }
    if (!best)
        return std::nullopt;
    return *best;
}

std::optional<QString> GlanceSnapshot::ageNote(const QDateTime& now, const Calendar& calendar) const
{
    if (!(writtenAt.msecsTo(now) > 900 * 1000))
        return std::nullopt;
    return QStringLiteral("Stand ") + GlanceFormat::moment(writtenAt, now, calendar);
}

QString GlanceSnapshot::cardAnswer(const QDateTime& now, const Calendar& calendar) const
{
    if (cardTrail) {
        if (const auto next = cardTrail->next())
            return QStringLiteral("Die Karte ist noch nicht frei. Als Nächstes: ") + cardTrail->marks.at(*next).title
                + QLatin1Char('.');
    }
    if (!release)
        return QStringLiteral(
            "Noch ist keine Karte frei. Frei ist sie, wenn alles geprüft in der Bibliothek und in OneDrive liegt.");
    return CardName::subject(release->cardName) + QStringLiteral(" ist frei seit ")
        + GlanceFormat::moment(release->releasedAt, now, calendar) + QStringLiteral(": ")
        + GlanceFormat::files(release->files) + QStringLiteral(", ")
        + QStringLiteral("geprüft in Bibliothek und OneDrive.");
}

QList<QDateTime> GlanceSnapshot::refreshDates(const QDateTime& now, const Calendar& calendar) const
{
    QList<QDateTime> dates;
    for (const GlancePost& p : posts)
        if (p.scheduled > now)
            dates.push_back(p.scheduled.toUTC());
    // The next local midnight: the start of the next day, which is the first
    // moment after a skipped midnight and the first of a repeated one.
    if (const auto day = calendar.dayInterval(now); day && day->end > now)
        dates.push_back(day->end);
    if (const auto week = GlanceWeek::interval(now, calendar))
        dates.push_back(week->end);
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    return dates;
}

// ---- Hashing ----------------------------------------------------------------

size_t qHash(GlanceSafety safety, size_t seed) noexcept
{
    return ::qHash(int(safety), seed);
}

size_t qHash(const GlanceBackup& b, size_t seed) noexcept
{
    return qHashMulti(seed, b.safety, b.title, b.detail);
}

size_t qHash(const GlanceRelease& r, size_t seed) noexcept
{
    return qHashMulti(seed, r.cardName, r.files, r.releasedAt);
}

size_t qHash(const GlanceAssignment& a, size_t seed) noexcept
{
    seed = qHashMulti(seed, a.id, a.title, a.format, a.status, a.isBlocked);
    seed = hashOptional(a.due, seed);
    seed = hashOptional(a.person, seed);
    return hashOptional(a.stage, seed);
}

size_t qHash(const GlancePost& p, size_t seed) noexcept
{
    seed = qHashMulti(seed, p.id, p.title, p.format, p.scheduled);
    seed = hashOptional(p.adventure, seed);
    return hashOptional(p.stage, seed);
}

size_t qHash(const GlanceCopy& c, size_t seed) noexcept
{
    return qHashMulti(seed, c.cardName, c.destination, c.doneFiles, c.totalFiles, c.doneBytes, c.totalBytes,
                      c.updatedAt);
}

size_t qHash(const GlanceSnapshot& s, size_t seed) noexcept
{
    seed = qHashMulti(seed, s.schemaVersion, s.writtenAt, s.backup, s.assignments, s.posts);
    seed = hashOptional(s.release, seed);
    seed = hashOptional(s.copy, seed);
    seed = hashOptional(s.openShotWishes, seed);
    seed = hashOptional(s.planWrittenAt, seed);
    seed = hashOptional(s.cardTrail, seed);
    seed = hashOptional(s.usageMode, seed);
    return hashOptional(s.workSetup, seed);
}

size_t qHash(const GlanceSnapshot::Read& read, size_t seed) noexcept
{
    return hashOptional(read.loadedSnapshot, ::qHash(int(read.kind), seed));
}

} // namespace kelvast
