/*
 * Collects exports, picks those still free for posting, and converts the whole to and from JSON.
 * `record` guards the list as it grows. The query has two steps: `addUsedContent` gathers content
 * hashes from assignments into a set, and `unplannedExcept` filters and sorts the entries against
 * that set; `unplanned` joins both for a single list. Content hashes link the parts, so a used
 * export is recognised whatever its path. Reading fills a fresh object and moves it into the
 * target last, so a failed read leaves the target untouched.
 */
#include "tasks/ExportLedger.h"

#include "tasks/Assignment.h"
#include "tasks/TaskCoding.h"

#include "core/Digest.h"
#include "core/KelvastError.h"
#include "core/OptionalHash.h"
#include "core/Unicode.h"

#include <QDir>
#include <QHash>
#include <QHashFunctions>

#include <algorithm>
#include <vector>

namespace kelvast::tasks {

namespace detail_export_ledger {

// A refused path becomes an error here, so it fails the read instead of passing as an entry
// without `original`.
RelativePath strictPath(const Json& value)
{
    const auto path = RelativePath::strict(value.get<QString>());
    if (!path)
        throw DecodingError(QStringLiteral("unsicherer Pfad"));
    return *path;
}

Json dateValue(const QDateTime& date)
{
    return json::secondsSince2001(date);
}

double number(const Json& value)
{
    // Checked first so that a wrong type surfaces as DecodingError, not as the JSON library's own
    // error. Whole numbers pass: 12 reads as 12.0.
    if (!value.is_number())
        throw DecodingError(QStringLiteral("Zahl erwartet"));
    return value.get<double>();
}

} // namespace detail_export_ledger

QString ExportLedger::rootID(const QString& folder)
{
    // A relative folder is resolved against the current directory, so its ID depends on where the
    // process runs. Cleaning makes "/a/b/../c/" and "/a/c" the same folder; symbolic links are not
    // resolved.
    QString path = QDir::cleanPath(QDir::isAbsolutePath(folder) ? folder : QDir::current().absoluteFilePath(folder));
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // Entries keep this value as their root and `record` compares it, so a change to the formula
    // would stop stored entries from matching new ones.
    return QString::fromLatin1(Digest::hash(Digest::Algorithm::sha256, path.toUtf8()).toHex().left(12));
}

void ExportLedger::record(const Entry& entry)
{
    // This check must precede the removal below, or content seen again at its old place would lose
    // its first date. It also covers an `entry` that refers into `entries`: it matches itself and
    // returns before the list changes.
    for (const Entry& seen : std::as_const(entries))
        if (seen.ref.contentHash == entry.ref.contentHash)
            return;
    entries.removeIf(
        [&entry](const Entry& seen) { return seen.ref.root == entry.ref.root && seen.ref.path == entry.ref.path; });
    entries.push_back(entry);
}

QList<ExportLedger::Entry> ExportLedger::EntryView::toList() const
{
    QList<Entry> copied;
    copied.reserve(size());
    for (const qsizetype position : m_positions)
        copied.push_back(m_entries[position]);
    return copied;
}

ExportLedger::EntryView ExportLedger::unplanned(const QList<Assignment>& assignments) const
{
    if (!postingSince)
        return {};
    // An upper bound for the reservation, since the same content may sit on several pages; it has
    // no effect on the result.
    qsizetype items = 0;
    for (const Assignment& assignment : assignments)
        if (!assignment.deletedAt)
            for (const PostPage& page : assignment.postPages)
                items += page.items.size();
    QSet<QString> used;
    used.reserve(items);
    for (const Assignment& assignment : assignments)
        addUsedContent(assignment, used);
    return unplannedExcept(used);
}

// Adds to `used` without clearing it, so calls for several assignments build up one set.
void ExportLedger::addUsedContent(const Assignment& assignment, QSet<QString>& used)
{
    if (assignment.deletedAt)
        return;
    for (const PostPage& page : assignment.postPages)
        for (const PostItem& item : page.items)
            used.insert(item.ref.contentHash);
}

ExportLedger::EntryView ExportLedger::unplannedExcept(const QSet<QString>& used) const
{
    // Repeated from `unplanned` because callers may come here directly; `postingSince` is
    // dereferenced below.
    if (!postingSince)
        return {};

    // Sort keys computed once: each adventure gets a number as first met,
    // then its rank in plain text order (entries without one after the last
    // rank); times are compared in ms.
    struct Candidate {
        qsizetype index;
        // Holds two things in turn: first the number by first appearance (-1 for none), then the
        // sort rank.
        qsizetype adventure;
        qint64 seen;
    };
    std::vector<Candidate> kept;
    kept.reserve(size_t(entries.size()));
    QHash<QString, qsizetype> numbers;
    QStringList names;
    const qint64 since = postingSince->toMSecsSinceEpoch();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        const qint64 seen = entry.firstSeen.toMSecsSinceEpoch();
        // An entry seen exactly at `postingSince` stays in. The empty check spares a lookup per
        // entry while nothing is marked.
        if (seen < since || used.contains(entry.ref.contentHash)
            || (!neverPost.isEmpty() && neverPost.contains(entry.ref.contentHash)))
            continue;
        qsizetype number = -1;
        if (entry.adventureID) {
            // Ids met as "b", "a", "b" get the numbers 0, 1, 0, and `names` becomes ["b", "a"], so
            // a number is also the index of its name.
            auto found = numbers.constFind(*entry.adventureID);
            if (found == numbers.cend()) {
                found = numbers.insert(*entry.adventureID, names.size());
                names.push_back(*entry.adventureID);
            }
            number = *found;
        }
        kept.push_back({i, number, seen});
    }
    std::vector<qsizetype> order(size_t(names.size()));
    for (qsizetype n = 0; n < names.size(); ++n)
        order[size_t(n)] = n;
    // Sorting the distinct names once keeps text comparison out of the larger entry sort. With
    // ["b", "a"], `order` becomes [1, 0].
    std::stable_sort(order.begin(), order.end(),
                     [&names](qsizetype a, qsizetype b) { return unicode::compareCodePoints(names[a], names[b]) < 0; });
    std::vector<qsizetype> rankOf(size_t(names.size()));
    qsizetype rank = 0;
    for (size_t n = 0; n < order.size(); ++n) {
        // Ranks start at 1 and rise only when the name differs from the one before. Ids that are
        // distinct strings but compare equal thus share a rank and form one group. For ["b", "a"],
        // `rankOf` is [2, 1].
        if (n == 0 || unicode::compareCodePoints(names[order[n - 1]], names[order[n]]) != 0)
            ++rank;
        rankOf[size_t(order[n])] = rank;
    }
    // In that example entries without an adventure get 3; with no adventures at all, `rank` is 0
    // and they all get 1.
    for (Candidate& candidate : kept)
        candidate.adventure = candidate.adventure < 0 ? rank + 1 : rankOf[size_t(candidate.adventure)];
    // `kept` was filled in ledger order, so the stable sort is what keeps entries with equal keys
    // in that order.
    std::stable_sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) {
        if (a.adventure != b.adventure)
            return a.adventure < b.adventure;
        return a.seen < b.seen;
    });
    QList<qsizetype> positions;
    positions.reserve(qsizetype(kept.size()));
    for (const Candidate& candidate : kept)
        positions.push_back(candidate.index);
    // Passing `entries` shares the list's data. The positions index that shared state, so they
    // stay valid even if the ledger later changes.
    return EntryView(entries, std::move(positions));
}

size_t qHash(const ExportLedger::Entry& entry, size_t seed) noexcept
{
    // The hash may use only fields that operator== compares, otherwise equal entries could hash
    // differently. The seed runs through each step, so the same value in another field gives
    // another hash.
    seed = qHashMulti(seed, entry.ref, entry.firstSeen);
    seed = hashOptional(entry.original, seed);
    seed = hashOptional(entry.adventureID, seed);
    seed = hashOptional(entry.pixelWidth, seed);
    seed = hashOptional(entry.pixelHeight, seed);
    seed = hashOptional(entry.captureDate, seed);
    seed = hashOptional(entry.rating, seed);
    return hashOptional(entry.duration, seed);
}

size_t qHash(const ExportLedger& ledger, size_t seed) noexcept
{
    // The hash of a QSet does not depend on its order, so equal ledgers hash alike however
    // `neverPost` was filled.
    seed = qHashMulti(seed, ledger.entries, ledger.neverPost);
    return hashOptional(ledger.postingSince, seed);
}

void to_json(Json& j, const ExportLedger::Entry& entry)
{
    using detail_export_ledger::dateValue;
    j = Json::object();
    j["ref"] = entry.ref;
    j["firstSeen"] = dateValue(entry.firstSeen);
    if (entry.original)
        j["original"] = entry.original->string();
    if (entry.adventureID)
        j["adventureID"] = *entry.adventureID;
    if (entry.pixelWidth)
        j["pixelWidth"] = *entry.pixelWidth;
    if (entry.pixelHeight)
        j["pixelHeight"] = *entry.pixelHeight;
    if (entry.captureDate)
        j["captureDate"] = dateValue(*entry.captureDate);
    if (entry.rating)
        j["rating"] = *entry.rating;
    if (entry.duration)
        j["duration"] = *entry.duration;
}

void from_json(const Json& j, ExportLedger::Entry& entry)
{
    using namespace detail_export_ledger;
    json::requireObject(j);
    ExportLedger::Entry read;
    read.ref = json::required(j, "ref").get<ExportRef>();
    read.firstSeen = json::decodeSeconds2001(json::required(j, "firstSeen"));
    read.original = coding::presentMember<RelativePath>(j, "original", strictPath);
    read.adventureID = coding::presentMember<QString>(j, "adventureID", [](const Json& v) { return v.get<QString>(); });
    read.pixelWidth = coding::presentMember<qint64>(j, "pixelWidth", json::decodeInt64);
    read.pixelHeight = coding::presentMember<qint64>(j, "pixelHeight", json::decodeInt64);
    read.captureDate = coding::presentMember<QDateTime>(j, "captureDate", json::decodeSeconds2001);
    read.rating = coding::presentMember<qint64>(j, "rating", json::decodeInt64);
    read.duration = coding::presentMember<double>(j, "duration", number);
    entry = std::move(read);
}

void to_json(Json& j, const ExportLedger& ledger)
{
    j = Json::object();
    Json entries = Json::array();
    for (const ExportLedger::Entry& entry : ledger.entries)
        entries.push_back(entry);
    j["entries"] = std::move(entries);
    // Written in the set's own order, which Qt leaves undefined, so equal ledgers may produce
    // different text. The order of `entries` above does matter, as it settles ties in the query.
    Json never = Json::array();
    for (const QString& hash : ledger.neverPost)
        never.push_back(hash);
    j["neverPost"] = std::move(never);
    if (ledger.postingSince)
        j["postingSince"] = detail_export_ledger::dateValue(*ledger.postingSince);
}

void from_json(const Json& j, ExportLedger& ledger)
{
    json::requireObject(j);
    ExportLedger read;
    const Json& entries = json::required(j, "entries");
    if (!entries.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet"));
    read.entries.reserve(qsizetype(entries.size()));
    // Entries are appended as they stand, without going through `record`, so the stored order is
    // kept.
    for (const Json& entry : entries)
        read.entries.push_back(entry.get<ExportLedger::Entry>());
    const Json& never = json::required(j, "neverPost");
    if (!never.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet"));
    // A hash listed twice collapses into one in the set.
    for (const Json& hash : never)
        read.neverPost.insert(hash.get<QString>());
    read.postingSince = coding::presentMember<QDateTime>(j, "postingSince", json::decodeSeconds2001);
    ledger = std::move(read);
}

} // namespace kelvast::tasks
