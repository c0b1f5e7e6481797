/*
 * Sorts the trips it is given into sidebar groups and keeps the user's choices as hash maps keyed
 * by trip folder or group id. Small setters change those maps, and apply() reads them together to
 * build an ArrangedLibrary, which then answers for covers and kinds without the arrangement.
 * Default choices are mostly expressed by a missing entry, so readers fall back rather than fail.
 * When folders move, relocate() must run with the moves, because the maps know a trip by its
 * folder text alone. toJson() and fromJson() mirror each other member by member, so a new field
 * has to be added to both.
 */
#include "library/TripArrangement.h"

#include "core/Unicode.h"
#include "files/StoredJSON.h"

#include <QDir>

#include <QUuid>

#include <algorithm>

namespace kelvast {

namespace detail_TripArrangement {

// The group of every trip without a usable membership entry. move() removes the entry instead of
// storing this id.
const QString adventuresID = QStringLiteral("abenteuer");

// Reads one string-keyed object of the document. Without the member the map is empty, but a member
// of another type throws, and whatever decode throws passes through to fromJson().
template <typename Value, typename Decode>
QHash<QString, Value> readMap(const Json& o, const char* key, Decode&& decode)
{
    QHash<QString, Value> map;
    const Json* member = json::optionalMember(o, key);
    if (!member)
        return map;
    if (!member->is_object())
        throw DecodingError(QStringLiteral("Objekt erwartet: ") + QString::fromUtf8(key));
    for (auto it = member->begin(); it != member->end(); ++it)
        map.insert(QString::fromStdString(it.key()), decode(it.value()));
    return map;
}

// Has a name so that its address can serve as the decoder for several readMap() calls.
QString text(const Json& value)
{
    return value.get<QString>();
}

} // namespace detail_TripArrangement

// The two ids must stay equal to those in adventures() and people(); fromJson() relies on this to
// keep built-in groups out of customGroups.
bool TripGroup::isBuiltIn(const QString& id)
{
    return id == QLatin1String("abenteuer") || id == QLatin1String("menschen");
}

QString toString(TripSort sort)
{
    switch (sort) {
    case TripSort::date:
        return QStringLiteral("date");
    case TripSort::name:
        return QStringLiteral("name");
    case TripSort::recent:
        return QStringLiteral("recent");
    }
    return {};
}

// Compares with the output of toString(), so the stored names are spelled in one place. The match
// is exact: "Date" gives nothing.
std::optional<TripSort> tripSortFromString(const QString& text)
{
    for (TripSort sort : allTripSorts)
        if (toString(sort) == text)
            return sort;
    return std::nullopt;
}

QString label(TripSort sort)
{
    switch (sort) {
    case TripSort::date:
        return QStringLiteral("Datum");
    case TripSort::name:
        return QStringLiteral("Name");
    case TripSort::recent:
        return QStringLiteral("Zuletzt benutzt");
    }
    return {};
}

// Only "menschen" disappears when empty; the adventures and the user's own groups stay visible
// without trips.
QList<ArrangedLibrary::GroupSection> ArrangedLibrary::sidebarSections() const
{
    QList<GroupSection> result;
    for (const GroupSection& section : sections)
        if (!(section.group.id == QLatin1String("menschen") && section.trips.isEmpty()))
            result.push_back(section);
    return result;
}

// A cover chosen by hand counts only while its path is among the trip's photos or videos. If that
// file has gone, the trip picks its own cover, and the stale entry does no harm.
std::optional<LibraryFile> ArrangedLibrary::cover(const Trip& trip) const
{
    auto it = covers.constFind(trip.folder);
    if (it != covers.constEnd()) {
        for (const LibraryFile& f : trip.photos)
            if (f.path.string() == *it)
                return f;
        for (const LibraryFile& f : trip.videos)
            if (f.path.string() == *it)
                return f;
    }
    return trip.cover();
}

// apply() has already merged the hand-picked kinds into this map, so the trip's own kind is used
// just for trips that were not part of that run.
TripKind ArrangedLibrary::kind(const Trip& trip) const
{
    return kinds.value(trip.folder, trip.kind);
}

QList<TripGroup> TripArrangement::groups() const
{
    return TripGroup::builtIn() + customGroups;
}

// Returns a copy, since groups() builds a new list for each call. Built-in groups come first and
// the first match wins.
std::optional<TripGroup> TripArrangement::group(const QString& id) const
{
    for (const TripGroup& g : groups())
        if (g.id == id)
            return g;
    return std::nullopt;
}

// An entry naming a group that no longer exists is treated like no entry. apply() follows the same
// rule, and the two must agree.
QString TripArrangement::groupOf(const QString& tripFolder) const
{
    auto it = membership.constFind(tripFolder);
    if (it != membership.constEnd() && group(*it))
        return *it;
    return detail_TripArrangement::adventuresID;
}

std::optional<TripGroup> TripArrangement::addGroup(const QString& name, const std::optional<QString>& id)
{
    const QString trimmed = unicode::trimmed(name);
    if (trimmed.isEmpty())
        return std::nullopt;
    // An id already in use, built-in ones included, is not taken over; the group gets a fresh UUID
    // instead, so that two groups made here never share an id.
    const bool keepsID = id && !id->isEmpty() && !group(*id);
    TripGroup g{keepsID ? *id : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), trimmed};
    customGroups.push_back(g);
    return g;
}

// Looks through customGroups alone, so built-in groups cannot be renamed. A blank name leaves the
// old one in place.
void TripArrangement::renameGroup(const QString& id, const QString& name)
{
    const QString trimmed = unicode::trimmed(name);
    if (trimmed.isEmpty())
        return;
    for (TripGroup& g : customGroups)
        if (g.id == id) {
            g.name = trimmed;
            return;
        }
}

void TripArrangement::removeGroup(const QString& id)
{
    // Built-in and unknown ids end here. Without this check, removing "menschen" would leave the
    // group standing but wipe its members, sort order and collapsed state.
    const bool present =
        std::any_of(customGroups.begin(), customGroups.end(), [&id](const TripGroup& g) { return g.id == id; });
    if (!present)
        return;
    customGroups.removeIf([&id](const TripGroup& g) { return g.id == id; });
    // Trips of the removed group fall back to the adventures, as they no longer have an entry.
    membership.removeIf([&id](const QHash<QString, QString>::iterator it) { return it.value() == id; });
    // State kept under the id goes as well, so a group added again under the same id starts
    // expanded and sorted by date.
    collapsed.remove(id);
    sorts.remove(id);
}

void TripArrangement::move(const QString& tripFolder, const QString& groupID)
{
    if (!group(groupID))
        return;
    // Absence already means this group, so no entry is written for it.
    if (groupID == detail_TripArrangement::adventuresID)
        membership.remove(tripFolder);
    else
        membership.insert(tripFolder, groupID);
}

TripSort TripArrangement::sort(const QString& groupID) const
{
    return sorts.value(groupID, TripSort::date);
}

void TripArrangement::setSort(TripSort sort, const QString& groupID)
{
    // Date is what sort() returns without an entry, so choosing it clears the entry.
    if (sort == TripSort::date)
        sorts.remove(groupID);
    else
        sorts.insert(groupID, sort);
}

bool TripArrangement::isCollapsed(const QString& groupID) const
{
    return collapsed.contains(groupID);
}

void TripArrangement::setCollapsed(bool collapse, const QString& groupID)
{
    if (collapse)
        collapsed.insert(groupID);
    else
        collapsed.remove(groupID);
}

// The latest call wins, even with an earlier time. The "recent" order in apply() reads these
// values.
void TripArrangement::markUsed(const QString& tripFolder, const QDateTime& at)
{
    lastUsed.insert(tripFolder, at);
}

void TripArrangement::relocate(const OrganizeRelocation& relocation)
{
    if (relocation.moves.isEmpty())
        return;
    // These four maps are keyed by trip folder, so their keys follow the moves first. The values
    // of parents are trip folders too and are handled separately below.
    kinds = relocation.rekeyedTrips(kinds);
    membership = relocation.rekeyedTrips(membership);
    lastUsed = relocation.rekeyedTrips(lastUsed);
    parents = relocation.rekeyedTrips(parents);
    const OrganizeRelocation::Carrier carry = relocation.carrier();
    // Receives the new path whenever carry() returns true; it is read only in that case.
    QString carried;
    for (auto it = parents.begin(); it != parents.end(); ++it)
        if (carry.carry(it.value(), carried))
            it.value() = OrganizeRelocation::trip(carried);

    // Covers: unmoved entries first, then moved ones, each by ascending key;
    // the first to claim a trip keeps it.
    struct Cover {
        // The trip folder the cover will belong to, which may differ from the key it is stored
        // under now.
        QString key;
        QString value;
        bool moved = false;
    };
    std::vector<Cover> entries;
    entries.reserve(size_t(covers.size()));
    for (auto it = covers.cbegin(); it != covers.cend(); ++it) {
        Cover cover{it.key(), it.value(), false};
        // The picture's own path is tried before the trip's. If "2024/Rom/a.jpg" moves to
        // "2024/Tivoli/a.jpg", the cover goes to the trip of the new path, wherever the rest of
        // the old trip went.
        if (carry.carry(it.value(), carried)) {
            cover.key = OrganizeRelocation::trip(carried);
            cover.value = carried;
            cover.moved = true;
        } else if (carry.carry(it.key(), carried)) {
            // The picture stayed but the trip's folder has moved: the key follows and the path
            // remains.
            cover.key = OrganizeRelocation::trip(carried);
            cover.moved = true;
        }
        entries.push_back(std::move(cover));
    }
    std::vector<std::pair<QString, size_t>> order; // old key, entry
    order.reserve(entries.size());
    size_t i = 0;
    // Walks the unchanged covers a second time in the same order, so i is the position of the
    // matching element in entries. Changing covers between the two loops would break that pairing.
    for (auto it = covers.cbegin(); it != covers.cend(); ++it, ++i)
        order.emplace_back(it.key(), i);
    // Old keys are unique, so this order is complete and the winner of a clash does not depend on
    // the hash's iteration order.
    std::sort(order.begin(), order.end(), [&entries](const auto& a, const auto& b) {
        if (entries[a.second].moved != entries[b.second].moved)
            return !entries[a.second].moved;
        return unicode::compareCodePoints(a.first, b.first) < 0;
    });
    QHash<QString, QString> rebuilt;
    rebuilt.reserve(covers.size());
    QSet<QString> taken; // composed keys
    for (const auto& [key, index] : order) {
        const Cover& cover = entries[index];
        // Claims are compared in composed form: a folder written with "ü" and one with "u" plus a
        // combining diaeresis count as one trip. The entry that wins keeps its own spelling.
        const QString composed = unicode::nfc(cover.key);
        if (taken.contains(composed))
            continue;
        taken.insert(composed);
        rebuilt.insert(cover.key, cover.value);
    }
    covers = rebuilt;
}

ArrangedLibrary TripArrangement::apply(const QList<Trip>& trips) const
{
    const QList<TripGroup> all = groups();
    // Each trip's group is looked up once, not once per group.
    QHash<QString, QList<qsizetype>> sectionsOf;
    // Holds a list per id because a stored document may repeat a group id; a trip of that group
    // then appears in each of those sections.
    for (qsizetype g = 0; g < all.size(); ++g)
        sectionsOf[all[g].id].push_back(g);
    const QList<qsizetype> fallback = sectionsOf.value(detail_TripArrangement::adventuresID);
    QList<QList<qsizetype>> members(all.size());
    ArrangedLibrary result;
    result.all = trips;
    result.covers = covers;
    result.kinds.reserve(trips.size());
    for (qsizetype i = 0; i < trips.size(); ++i) {
        const Trip& trip = trips[i];
        result.kinds.insert(trip.folder, kinds.value(trip.folder, trip.kind));
        // Points at the fallback or into sectionsOf. The pointer stays valid because neither is
        // changed once this loop runs.
        const QList<qsizetype>* sections = &fallback;
        if (auto it = membership.constFind(trip.folder); it != membership.constEnd())
            if (auto found = sectionsOf.constFind(*it); found != sectionsOf.constEnd())
                sections = &*found;
        for (qsizetype g : *sections)
            members[g].push_back(i);
    }
    for (qsizetype g = 0; g < all.size(); ++g) {
        QList<qsizetype>& order = members[g];
        switch (sort(all[g].id)) {
        // Members were collected in input order, so the date order is the order in which the
        // caller passed the trips.
        case TripSort::date:
            break;
        case TripSort::name: {
            // Titles keyed once, compared by key.
            QByteArray keys;
            // Sized for all trips so that it can be indexed by trip number; only members of this
            // group are filled in.
            QList<std::pair<qsizetype, qsizetype>> spans(trips.size());
            for (qsizetype i : order) {
                // Offsets are stored instead of pointers because keys may move in memory as it
                // grows. If the first title's key takes 12 bytes, its span is {0, 12} and the next
                // one starts at 12.
                const qsizetype start = keys.size();
                spans[i] = {start, unicode::appendFinderOrderKey(trips[i].title, keys)};
            }
            const auto key = [&keys, &spans](qsizetype i) {
                return QByteArrayView(keys).sliced(spans[i].first, spans[i].second);
            };
            std::stable_sort(order.begin(), order.end(), [&trips, &key](qsizetype a, qsizetype b) {
                return unicode::compareFinderOrder(key(a), trips[a].title, key(b), trips[b].title) < 0;
            });
            break;
        }
        case TripSort::recent:
            std::stable_sort(order.begin(), order.end(), [this, &trips](qsizetype a, qsizetype b) {
                auto x = lastUsed.constFind(trips[a].folder);
                auto y = lastUsed.constFind(trips[b].folder);
                const bool hasX = x != lastUsed.constEnd();
                const bool hasY = y != lastUsed.constEnd();
                // Trips that were used come before those never used, then the latest use comes
                // first. Equal times and unused trips keep their input order.
                if (hasX != hasY)
                    return hasX;
                if (hasX && *x != *y)
                    return *x > *y;
                return a < b;
            });
            break;
        }
        ArrangedLibrary::GroupSection section{all[g], {}};
        section.trips.reserve(order.size());
        for (qsizetype i : order)
            section.trips.push_back(trips[i]);
        result.sections.push_back(std::move(section));
    }
    return result;
}

Json TripArrangement::toJson() const
{
    Json j = Json::object();
    Json k = Json::object();
    for (auto it = kinds.constBegin(); it != kinds.constEnd(); ++it)
        k[it.key().toStdString()] = toString(it.value());
    j["kinds"] = k;
    Json p = Json::object();
    for (auto it = parents.constBegin(); it != parents.constEnd(); ++it)
        p[it.key().toStdString()] = it.value();
    j["parents"] = p;
    Json c = Json::object();
    for (auto it = covers.constBegin(); it != covers.constEnd(); ++it)
        c[it.key().toStdString()] = it.value();
    j["covers"] = c;
    // Built-in groups are not written, since groups() adds them on every call.
    Json g = Json::array();
    for (const TripGroup& group : customGroups)
        g.push_back(Json{{"id", group.id}, {"name", group.name}});
    j["groups"] = g;
    Json m = Json::object();
    for (auto it = membership.constBegin(); it != membership.constEnd(); ++it)
        m[it.key().toStdString()] = it.value();
    j["membership"] = m;
    // A QSet has no dependable order; sorting gives the same list for the same set.
    QStringList ids(collapsed.begin(), collapsed.end());
    ids.sort();
    j["collapsed"] = ids;
    Json s = Json::object();
    for (auto it = sorts.constBegin(); it != sorts.constEnd(); ++it)
        s[it.key().toStdString()] = toString(it.value());
    j["sorts"] = s;
    Json u = Json::object();
    for (auto it = lastUsed.constBegin(); it != lastUsed.constEnd(); ++it)
        u[it.key().toStdString()] = json::secondsSince2001(it.value());
    j["lastUsed"] = u;
    return j;
}

TripArrangement TripArrangement::fromJson(const Json& value)
{
    using namespace detail_TripArrangement;
    // JSON library errors from any depth are turned into DecodingError, so callers have one type
    // to handle for a malformed document.
    try {
        if (!value.is_object())
            throw DecodingError(QStringLiteral("Objekt erwartet"));
        TripArrangement a;
        a.kinds = readMap<TripKind>(value, "kinds", [](const Json& v) { return v.get<TripKind>(); });
        a.parents = readMap<QString>(value, "parents", &text);
        a.covers = readMap<QString>(value, "covers", &text);
        if (const Json* groups = json::optionalMember(value, "groups")) {
            if (!groups->is_array())
                throw DecodingError(QStringLiteral("Liste erwartet: groups"));
            for (const Json& g : *groups) {
                if (!g.is_object())
                    throw DecodingError(QStringLiteral("Objekt erwartet: groups"));
                TripGroup group{json::required(g, "id").get<QString>(), json::required(g, "name").get<QString>()};
                // A stored group with a built-in id is dropped, as groups() would otherwise list
                // that id twice.
                if (!TripGroup::isBuiltIn(group.id))
                    a.customGroups.push_back(group);
            }
        }
        // Group ids are not checked against the groups just read; groupOf() and apply() cope with
        // unknown ones.
        a.membership = readMap<QString>(value, "membership", &text);
        if (const Json* c = json::optionalMember(value, "collapsed")) {
            if (!c->is_array())
                throw DecodingError(QStringLiteral("Liste erwartet: collapsed"));
            for (const Json& id : *c)
                a.collapsed.insert(id.get<QString>());
        }
        a.sorts = readMap<TripSort>(value, "sorts", [](const Json& v) {
            const QString raw = v.get<QString>();
            const std::optional<TripSort> sort = tripSortFromString(raw);
            // One unknown sort name rejects the whole document, not just its entry.
            if (!sort)
                throw DecodingError(QStringLiteral("Unbekannte Sortierung ") + raw);
            return *sort;
        });
        a.lastUsed = readMap<QDateTime>(value, "lastUsed", &json::decodeSeconds2001);
        return a;
    } catch (const nlohmann::json::exception& error) {
        throw DecodingError(QString::fromUtf8(error.what()));
    }
}

QByteArray TripArrangement::encode() const
{
    return json::compact(toJson());
}

TripArrangement TripArrangement::decode(const QByteArray& bytes)
{
    return fromJson(json::parse(bytes));
}

TripArrangement TripArrangement::load(const QString& supportFolder, const QDateTime& now)
{
    return StoredJSON::read<TripArrangement>(QDir(supportFolder).filePath(fileName()), now, &decode)
        .value()
        .value_or(TripArrangement{});
}

void TripArrangement::save(const QString& supportFolder) const
{
    StoredJSON::write(encode(), QDir(supportFolder).filePath(fileName()));
}

} // namespace kelvast
