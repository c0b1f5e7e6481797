#include "library/OrganizeHistory.h"

#include "core/Unicode.h"
#include "library/OrganizeCleanupPlan.h"
#include "library/OrganizeLayout.h"
#include "library/OrganizeStrategy.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace kelvast {

namespace detail_history {

int decodeInt(const Json& object, const char* key)
{
    const qint64 value = json::decodeInt64(json::required(object, key));
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw DecodingError(QStringLiteral("Zahl zu groß: %1").arg(QString::fromLatin1(key)));
    return int(value);
}

bool decodeBool(const Json& object, const char* key)
{
    const Json& value = json::required(object, key);
    if (!value.is_boolean())
        throw DecodingError(QStringLiteral("Wahrheitswert erwartet: %1").arg(QString::fromLatin1(key)));
    return value.get<bool>();
}

int counted(qsizetype count)
{
    return int(std::min<qsizetype>(count, std::numeric_limits<int>::max()));
}

} // namespace detail_history

QString toString(OrganizeHistory::Entry::Kind kind)
{
    switch (kind) {
    case OrganizeHistory::Entry::Kind::check:
        return QStringLiteral("check");
    case OrganizeHistory::Entry::Kind::run:
        return QStringLiteral("run");
    }
    return {};
}

std::optional<OrganizeHistory::Entry::Kind> entryKindFromString(const QString& rawValue)
{
    if (rawValue == QLatin1String("check"))
        return OrganizeHistory::Entry::Kind::check;
    if (rawValue == QLatin1String("run"))
        return OrganizeHistory::Entry::Kind::run;
    return std::nullopt;
}

QList<OrganizeHistory::Entry> OrganizeHistory::checks() const
{
    QList<Entry> result;
    for (const Entry& entry : entries)
        if (entry.kind == Entry::Kind::check)
            result.append(entry);
    return result;
}

std::optional<OrganizeHistory::Entry> OrganizeHistory::lastCheck() const
{
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        if (it->kind == Entry::Kind::check)
            return *it;
    return std::nullopt;
}

std::optional<OrganizeHistory::Entry> OrganizeHistory::lastRun() const
{
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        if (it->kind == Entry::Kind::run)
            return *it;
    return std::nullopt;
}

QList<std::pair<QDateTime, int>> OrganizeHistory::line() const
{
    QList<std::pair<QDateTime, int>> result;
    for (const Entry& entry : entries)
        if (entry.kind == Entry::Kind::check)
            result.append({entry.date, entry.score});
    return result;
}

void OrganizeHistory::append(Entry entry)
{
    if (entries.size() >= limit)
        entries.remove(0, entries.size() - limit + 1);
    entries.append(std::move(entry));
}

QList<OrganizeHistory::News> OrganizeHistory::record(const OrganizeStrategy& check, const OrganizeCleanup::Plan& plan,
                                                     const std::optional<OrganizeLibrary::Inventory>& inventory,
                                                     const QDateTime& date, bool automatic)
{
    Entry entry(QUuid::createUuid(), date, Entry::Kind::check, check.score);
    entry.openSteps = detail_history::counted(
        std::count_if(check.steps.cbegin(), check.steps.cend(), [](const OrganizeStrategy::Step& step) {
            return step.kind != OrganizeStrategy::Step::Kind::habit;
        }));
    qint64 bytes = 0;
    for (const OrganizeCleanup::Action& action : plan.all())
        bytes = OrganizeCleanup::addSizes(bytes, action.bytes);
    entry.openBytes = bytes;
    entry.automatic = automatic;
    append(std::move(entry));
    if (!inventory)
        return {};

    QHash<QString, qint64> fresh;
    for (auto it = inventory->folders.cbegin(); it != inventory->folders.cend(); ++it)
        if (it.key().split(QLatin1Char('/'), Qt::SkipEmptyParts).size() == 2)
            fresh.insert(it.key(), qint64(it->photos) + qint64(it->videos));

    QList<News> news;
    if (!snapshot.isEmpty()) {
        std::optional<QString> library;
        if (plan.layout && plan.layout->library())
            library = *plan.layout->library();
        QStringList touched; // composed paths of the library actions
        touched.reserve(plan.library.size());
        for (const OrganizeCleanup::Action& action : plan.library)
            touched.append(unicode::nfc(action.path));
        for (auto it = fresh.cbegin(); it != fresh.cend(); ++it) {
            const qint64 added = it.value() - snapshot.value(it.key(), 0);
            if (added <= 0)
                continue;
            const QString full = unicode::nfc(library ? *library + QLatin1Char('/') + it.key() : it.key());
            const QString inside = full + QLatin1Char('/');
            const bool touchedHere = std::any_of(touched.cbegin(), touched.cend(), [&](const QString& path) {
                return path == full || path.startsWith(inside);
            });
            news.append({it.key(), added, !touchedHere});
        }
        std::sort(news.begin(), news.end(), [](const News& a, const News& b) {
            if (a.added != b.added)
                return a.added > b.added;
            return unicode::compareCodePoints(a.folder, b.folder) < 0;
        });
    }
    snapshot = std::move(fresh);
    return news;
}

void OrganizeHistory::record(int score, int openSteps, qint64 openBytes, const QDateTime& date, bool automatic)
{
    Entry entry(QUuid::createUuid(), date, Entry::Kind::check, score);
    entry.openSteps = openSteps;
    entry.openBytes = openBytes;
    entry.automatic = automatic;
    append(std::move(entry));
}

void OrganizeHistory::record(const OrganizeCleanup::Outcome& run, int score, const QDateTime& date)
{
    using Kind = OrganizeCleanup::Action::Kind;
    Entry entry(QUuid::createUuid(), date, Entry::Kind::run, score);
    QSet<QString> moved;
    int trashed = 0;
    qint64 trashedBytes = 0;
    qint64 copied = 0;
    for (const OrganizeCleanup::Done& done : run.done) {
        const Kind kind = done.action.kind;
        if (kind == Kind::move || kind == Kind::transfer)
            moved.insert(done.action.id());
        if (kind == Kind::trash || kind == Kind::trashDuplicate) {
            ++trashed;
            trashedBytes = OrganizeCleanup::addSizes(trashedBytes, done.action.bytes);
        }
        copied = OrganizeCleanup::addSizes(copied, done.files.value_or(0));
    }
    entry.moved = detail_history::counted(moved.size());
    entry.trashed = trashed;
    entry.trashedBytes = trashedBytes;
    entry.copied = copied;
    entry.skipped = detail_history::counted(run.skipped.size());
    entry.done = detail_history::counted(run.done.size());
    append(std::move(entry));
    snapshot.clear();
}

Json OrganizeHistory::Entry::toJson() const
{
    Json j{{"id", json::uuidText(id)},
           {"date", json::isoString(date)},
           {"kind", kelvast::toString(kind)},
           {"score", score},
           {"openSteps", openSteps},
           {"openBytes", openBytes},
           {"automatic", automatic},
           {"moved", moved},
           {"trashed", trashed},
           {"trashedBytes", trashedBytes},
           {"copied", copied},
           {"skipped", skipped}};
    if (done)
        j["done"] = *done;
    return j;
}

OrganizeHistory::Entry OrganizeHistory::Entry::fromJson(const Json& value)
{
    using namespace detail_history;
    if (!value.is_object())
        throw DecodingError(QStringLiteral("Verlaufseintrag ist kein Objekt"));
    Entry entry;
    entry.id = json::decodeUuid(json::required(value, "id"));
    entry.date = json::decodeIso(json::required(value, "date"));
    const auto kind = entryKindFromString(json::required(value, "kind").get<QString>());
    if (!kind)
        throw DecodingError(QStringLiteral("Unbekannte Art eines Verlaufseintrags"));
    entry.kind = *kind;
    entry.score = decodeInt(value, "score");
    entry.openSteps = decodeInt(value, "openSteps");
    entry.openBytes = json::decodeInt64(json::required(value, "openBytes"));
    entry.automatic = decodeBool(value, "automatic");
    entry.moved = decodeInt(value, "moved");
    entry.trashed = decodeInt(value, "trashed");
    entry.trashedBytes = json::decodeInt64(json::required(value, "trashedBytes"));
    entry.copied = json::decodeInt64(json::required(value, "copied"));
    entry.skipped = decodeInt(value, "skipped");
    if (json::optionalMember(value, "done"))
        entry.done = decodeInt(value, "done");
    return entry;
}

Json OrganizeHistory::toJson() const
{
    Json list = Json::array();
    for (const Entry& entry : entries)
        list.push_back(entry.toJson());
    Json counts = Json::object();
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it)
        counts[it.key().toStdString()] = it.value();
    return Json{{"entries", list}, {"snapshot", counts}};
}

OrganizeHistory OrganizeHistory::fromJson(const Json& value)
{
    if (!value.is_object())
        throw DecodingError(QStringLiteral("Verlauf ist kein Objekt"));
    const Json& list = json::required(value, "entries");
    const Json& counts = json::required(value, "snapshot");
    if (!list.is_array() || !counts.is_object())
        throw DecodingError(QStringLiteral("Verlauf hat die falsche Form"));
    OrganizeHistory history;
    for (const Json& entry : list)
        history.entries.append(Entry::fromJson(entry));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        history.snapshot.insert(QString::fromStdString(it.key()), json::decodeInt64(it.value()));
    return history;
}

size_t qHash(const OrganizeHistory::Entry& entry, size_t seed) noexcept
{
    seed = qHashMulti(seed, entry.id, entry.date, int(entry.kind), entry.score, entry.openSteps, entry.openBytes,
                      entry.automatic, entry.moved, entry.trashed);
    return qHashMulti(seed, entry.trashedBytes, entry.copied, entry.skipped, entry.done.has_value(),
                      entry.done.value_or(0));
}

size_t qHash(const OrganizeHistory::News& news, size_t seed) noexcept
{
    return qHashMulti(seed, news.folder, news.added, news.fits);
}

size_t qHash(const OrganizeHistory& history, size_t seed) noexcept
{
    seed = qHashRange(history.entries.cbegin(), history.entries.cend(), seed);
    // Order-independent over the snapshot, as equality is.
    size_t folders = 0;
    for (auto it = history.snapshot.cbegin(); it != history.snapshot.cend(); ++it)
        folders += qHashMulti(0, it.key(), it.value());
    return qHashMulti(seed, folders);
}

} // namespace kelvast
