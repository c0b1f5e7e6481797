/*
 * Keeps the state of one wish, picks the library files that could meet it, and converts the record
 * to and from JSON. Bytes pass through decode into read, which fills a record field by field, and
 * encode hands the record to writeJson. The date and person set by fulfill and cleared by reopen
 * decide which optional keys are written. suggestions changes nothing in the record: it filters
 * and sorts the candidates by the creation date, adventure and place held there.
 */
#include "tasks/ShotRequest.h"

#include "tasks/TaskCoding.h"

#include "team/TeamCodec.h"
#include "team/TeamJsonWriter.h"
#include "team/TeamProject.h"

#include "core/OptionalHash.h"
#include "core/Unicode.h"

#include <QHashFunctions>
#include <QSet>

#include <algorithm>

namespace kelvast::tasks {

namespace detail_shotrequest {

/// Canonical caseless form: composed and decomposed letters and every letter
/// case of a text give the same form.
QString caseless(const QString& text)
{
    // Folding works on decomposed letters, and the last step composes them again: "É" typed as one
    // character or as E plus an accent ends as the same "é".
    return unicode::nfc(unicode::caseFold(unicode::nfd(text)));
}

} // namespace detail_shotrequest

ShotRequest::ShotRequest(QUuid id, QString text, const QString& requestedBy, QDateTime created)
    : id(id), text(std::move(text)), requestedBy(team::TeamMember::normalized(requestedBy)), created(std::move(created))
{}

void ShotRequest::fulfill(const QList<RelativePath>& paths, const QString& by, const QDateTime& at)
{
    fulfilledAt = at;
    fulfilledBy = team::TeamMember::normalized(by);
    // Paths are compared by their text. Each added path joins the set at once, so a repeat within
    // the argument is skipped too: material [a] with paths [a, b, b] becomes [a, b].
    QSet<QString> present;
    for (const RelativePath& path : material)
        present.insert(path.string());
    for (const RelativePath& path : paths)
        if (!present.contains(path.string())) {
            present.insert(path.string());
            material.push_back(path);
        }
}

void ShotRequest::reopen()
{
    // Both go together, as isFulfilled looks at the date alone and a leftover person would still
    // be written to the file.
    fulfilledAt.reset();
    fulfilledBy.reset();
}

QList<RelativePath> ShotRequest::suggestions(const QList<ShotCandidate>& candidates) const
{
    struct Kept {
        QDateTime captured;
        QString composed;
        // Points into the caller's list, which outlives this local vector.
        const RelativePath* path;
    };
    // The slash keeps sibling folders out: "Trips/Alps/" does not match "Trips/Alps 2/a.jpg".
    const QString below = adventureID ? *adventureID + QLatin1Char('/') : QString();
    std::vector<Kept> kept;
    for (const ShotCandidate& candidate : candidates) {
        // A recording captured at the very moment of creation is left out as well.
        if (!candidate.captured || !(*candidate.captured > created))
            continue;
        if (adventureID && !candidate.path.string().startsWith(below, Qt::CaseSensitive))
            continue;
        // The composed path is worked out once here and serves both the sort and the place search.
        kept.push_back({*candidate.captured, unicode::nfc(candidate.path.string()), &candidate.path});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
        if (a.captured != b.captured)
            return a.captured < b.captured;
        return unicode::compareScalars(a.composed, b.composed) < 0;
    });

    QList<RelativePath> all;
    all.reserve(qsizetype(kept.size()));
    for (const Kept& k : kept)
        all.push_back(*k.path);
    const QString wanted = unicode::trimmedSpaces(place.value_or(QString()));
    if (wanted.isEmpty())
        return all;
    const QString folded = detail_shotrequest::caseless(wanted);
    QList<RelativePath> narrowed;
    // The place may match anywhere in the path, folder names included; the sorted order is kept.
    for (const Kept& k : kept)
        if (detail_shotrequest::caseless(k.composed).contains(folded))
            narrowed.push_back(*k.path);
    return narrowed.isEmpty() ? all : narrowed;
}

ShotRequest ShotRequest::read(const Json& json)
{
    using coding::member;
    json::requireObject(json);
    ShotRequest r;
    r.schemaVersion = member<qint64>(json, "schemaVersion", coding::integer).value_or(currentSchema);
    // Unlike the other fields, the id has no default.
    r.id = json::decodeUuid(json::required(json, "id"));
    r.text = member<QString>(json, "text", coding::text).value_or(QString());
    r.requestedBy =
        team::TeamMember::normalized(member<QString>(json, "requestedBy", coding::text).value_or(QString()));
    r.place = member<QString>(json, "place", coding::text);
    // A text that is no strict path leaves the adventure unset, so suggestions then searches
    // without a folder limit.
    if (const auto adventure = member<QString>(json, "adventureID", coding::text))
        if (const auto path = RelativePath::strict(*adventure))
            r.adventureID = path->string();
    // Falling back to the present instead would make suggestions reject every earlier recording.
    r.created = member<QDateTime>(json, "created", coding::date).value_or(coding::distantPast());
    r.fulfilledAt = member<QDateTime>(json, "fulfilledAt", coding::date);
    r.fulfilledBy = member<QString>(json, "fulfilledBy", coding::text);
    r.material = coding::pathList(json, "material");
    return r;
}

QByteArray ShotRequest::encode() const
{
    team::TeamJsonWriter writer;
    writeJson(writer, *this);
    return writer.take();
}

ShotRequest ShotRequest::decode(const QByteArray& bytes)
{
    return read(team::codec::parse(bytes));
}

void writeJson(team::TeamJsonWriter& writer, const ShotRequest& r)
{
    // Keys in sorted order; the optionals only when set.
    writer.beginObject();
    if (r.adventureID) {
        writer.key("adventureID");
        writer.string(*r.adventureID);
    }
    writer.key("created");
    writer.date(r.created);
    if (r.fulfilledAt) {
        writer.key("fulfilledAt");
        writer.date(*r.fulfilledAt);
    }
    if (r.fulfilledBy) {
        writer.key("fulfilledBy");
        writer.string(*r.fulfilledBy);
    }
    writer.key("id");
    writer.uuid(r.id);
    // Written even when empty, as an empty array.
    writer.key("material");
    writer.beginArray();
    for (const RelativePath& path : r.material)
        writer.string(path.string());
    writer.endArray();
    if (r.place) {
        writer.key("place");
        writer.string(*r.place);
    }
    writer.key("requestedBy");
    writer.string(r.requestedBy);
    writer.key("schemaVersion");
    writer.integer(r.schemaVersion);
    writer.key("text");
    writer.string(r.text);
    writer.endObject();
}

size_t qHash(const ShotCandidate& candidate, size_t seed) noexcept
{
    return hashOptional(candidate.captured, qHashMulti(seed, candidate.path));
}

// Covers the same fields as the defaulted comparison. A new field joins that comparison by itself
// but has to be added here by hand, or records differing only in it share a hash.
size_t qHash(const ShotRequest& r, size_t seed) noexcept
{
    seed = qHashMulti(seed, r.schemaVersion, r.id, r.text, r.requestedBy);
    seed = hashOptional(r.place, seed);
    seed = hashOptional(r.adventureID, seed);
    seed = qHashMulti(seed, r.created);
    seed = hashOptional(r.fulfilledAt, seed);
    seed = hashOptional(r.fulfilledBy, seed);
    return qHashMulti(seed, r.material);
}

} // namespace kelvast::tasks
