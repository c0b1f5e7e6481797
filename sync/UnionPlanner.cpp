#include "sync/UnionPlanner.h"

#include "core/AsciiFold.h"
#include "platform/LargeBuffer.h"
#include "sync/SlotTable.h"

#include <QHashFunctions>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace kelvast {

QString toString(Side side)
{
    return side == Side::local ? QStringLiteral("local") : QStringLiteral("remote");
}

QString toString(Transfer::Reason reason)
{
    return reason == Transfer::Reason::missing ? QStringLiteral("missing") : QStringLiteral("conflict");
}

size_t qHash(const Transfer& t, size_t seed)
{
    return qHashMulti(seed, int(t.from), t.source, t.destination, t.fingerprint, int(t.reason));
}

qsizetype SyncPlan::uploadCount() const
{
    return std::count_if(transfers.cbegin(), transfers.cend(), [](const Transfer& t) { return t.from == Side::local; });
}

qsizetype SyncPlan::downloadCount() const
{
    return std::count_if(transfers.cbegin(), transfers.cend(),
                         [](const Transfer& t) { return t.from == Side::remote; });
}

SyncPlan SyncPlan::filtered(const std::function<bool(const Transfer&)>& keep) const
{
    SyncPlan result;
    for (const Transfer& t : transfers)
        if (keep(t))
            result.transfers.append(t);
    return result;
}

SyncPlan SyncPlan::skippingUploads(const QSet<Fingerprint>& contents) const
{
    return filtered(
        [&contents](const Transfer& t) { return t.from == Side::remote || !contents.contains(t.fingerprint); });
}

namespace detail_UnionPlanner {

using openaddressing::Slot;
using openaddressing::SlotTable;

constexpr std::uint32_t none = 0xFFFFFFFFu;

// Names are compared by identity: full case folding, then NFC. The key kept
// for a name is its own text when it is plain ASCII (for which folding is
// exactly A–Z → a–z and NFC changes nothing) and its folded form otherwise.
// Hashing and comparing keys lower A–Z on the fly, which leaves folded text
// unchanged, so both kinds of key meet correctly and ASCII names, by far the
// most common, are never copied. The identity of a folder is the start of
// the identity of every path below it: neither folding nor composition
// reaches across a "/".
QString nameKey(const QString& text)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] >= 0x80)
            return RelativePath::identity(text);
    return text;
}

std::uint32_t keyHash(QByteArrayView key)
{
    return asciifold::hash(key.data(), key.size());
}

bool keysEqual(QByteArrayView a, QByteArrayView b)
{
    return asciifold::equal(a.data(), a.size(), b.data(), b.size());
}

// How far ahead the loops over all entries ask for the slot they will
// probe: the tables are far larger than the caches, and a probe waits for
// memory unless its line was asked for in time.
constexpr std::uint32_t lookAhead = 16;

// The two listings of one plan, their entries numbered across both: the
// first's from 0, the second's after them.
struct Sides {
    const CompactListing* listings[2];
    std::uint32_t first = 0;
    std::uint32_t total = 0;

    Sides(const CompactListing& a, const CompactListing& b)
        : listings{&a, &b}, first(std::uint32_t(a.size())), total(std::uint32_t(a.size() + b.size()))
    {}
    const CompactListing& listing(std::uint32_t g) const { return g < first ? *listings[0] : *listings[1]; }
    qsizetype index(std::uint32_t g) const { return g < first ? qsizetype(g) : qsizetype(g - first); }
    std::uint32_t base(int side) const { return side == 0 ? 0 : first; }
};

// Every content of both sides under a small number, with where it lies and
// whether a step has planned it already.
class ContentTable {
public:
    static constexpr std::uint8_t on(int side) { return std::uint8_t(1 << side); }
    static constexpr std::uint8_t plannedFrom(int side) { return std::uint8_t(4 << side); }

    explicit ContentTable(const Sides& sides)
    {
        const std::uint32_t total = sides.total;
        largebuffer::reserve(ofEntry, total);
        for (std::uint32_t g = 0; g < total; ++g)
            ofEntry.push_back(std::uint32_t(sides.listing(g).contentHash(sides.index(g))));
        m_slots.reset(total); // never fuller: at most one content per entry
        largebuffer::reserve(m_owners, total);
        largebuffer::reserve(flags, total);
        for (std::uint32_t g = 0; g < total; ++g) {
            if (g + lookAhead < total)
                m_slots.prefetch(ofEntry[g + lookAhead]);
            const CompactListing& listing = sides.listing(g);
            const qsizetype i = sides.index(g);
            const std::uint32_t h = ofEntry[g];
            const size_t slot = m_slots.find(h, [&](std::uint32_t id) {
                const std::uint32_t owner = m_owners[id];
                return listing.sameContent(i, sides.listing(owner), sides.index(owner));
            });
            std::uint32_t id = m_slots[slot].index;
            if (id) {
                --id;
            } else {
                id = std::uint32_t(m_owners.size());
                m_owners.push_back(g);
                flags.push_back(0);
                m_slots[slot] = Slot{h, id + 1};
            }
            ofEntry[g] = id;
            if (!listing.isPartialCopy(i)) // an unfinished copy does not hold its content
                flags[id] |= on(g < sides.first ? 0 : 1);
        }
    }

    std::vector<std::uint32_t> ofEntry;
    std::vector<std::uint8_t> flags;

private:
    SlotTable m_slots;
    std::vector<std::uint32_t> m_owners; // the first entry of each content
};

// Every name of both sides, files and the folders above them, under a small
// number, each with the folder above it. Names made while planning (conflict
// names) join the table. A name's key is not kept: it is written out from
// the entry it came from when a probe needs it.
class NameTable {
public:
    explicit NameTable(const Sides& sides) : m_sides(sides)
    {
        const std::uint32_t total = sides.total;
        // Names not spelled in ASCII are kept in their folded form.
        std::vector<std::uint32_t> foldedSources;
        largebuffer::reserve(ofEntry, total);
        size_t folderRuns = 0;
        for (std::uint32_t g = 0; g < total; ++g) {
            const CompactListing& listing = sides.listing(g);
            const qsizetype i = sides.index(g);
            if (i == 0 || listing.folderNumber(i) != listing.folderNumber(i - 1))
                ++folderRuns;
            if (listing.isAscii(i)) {
                m_key.clear();
                listing.appendComposedUtf8(i, m_key);
                ofEntry.push_back(keyHash(m_key));
            } else {
                foldedSources.push_back(std::uint32_t(total + m_generated.size()));
                m_generated.push_back(CompactListing::textBytes(nameKey(listing.path(i).string())));
                ofEntry.push_back(keyHash(m_generated.back()));
            }
        }
        // Each file, and each folder with a few folders above it.
        const size_t expected = size_t(total) + folderRuns + folderRuns / 4 + 64;
        m_slots.reset(expected);
        largebuffer::reserve(m_owners, expected);
        largebuffer::reserve(parent, expected);

        // Entries come in path order, so most lie in the folder of the one
        // before and find it without a probe.
        const CompactListing* previousListing = nullptr;
        std::uint32_t previousFolder = 0;
        std::uint32_t previousParent = none;
        size_t nextFolded = 0;
        for (std::uint32_t g = 0; g < total; ++g) {
            if (g + lookAhead < total)
                m_slots.prefetch(ofEntry[g + lookAhead]);
            const CompactListing& listing = sides.listing(g);
            const qsizetype i = sides.index(g);
            const std::uint32_t source = listing.isAscii(i) ? g : foldedSources[nextFolded++];
            sourceKey(source, m_key);
            const QByteArrayView key(m_key);
            const std::uint32_t h = ofEntry[g];
            const std::uint32_t folderNumber = listing.folderNumber(i);
            std::uint32_t folder = none;
            if (folderNumber != 0) {
                if (&listing == previousListing && folderNumber == previousFolder)
                    folder = previousParent;
                else
                    folder = internPrefix(source, std::uint32_t(key.lastIndexOf('/')));
            }
            size_t slot = 0;
            std::uint32_t id = find(key, h, slot);
            if (id == none)
                id = create(key, source, h, slot, folder);
            ofEntry[g] = id;
            previousListing = &listing;
            previousFolder = folderNumber;
            previousParent = folder;
        }
    }

    std::uint32_t count() const { return std::uint32_t(m_owners.size()); }

    /// The number of a name by its key; `none` when nobody uses it.
    std::uint32_t find(QByteArrayView key) const
    {
        size_t slot = 0;
        return find(key, keyHash(key), slot);
    }

    /// Adds a name made while planning, with the folders above it.
    std::uint32_t intern(QByteArray key)
    {
        const std::uint32_t source = std::uint32_t(m_sides.total + m_generated.size());
        m_generated.push_back(std::move(key));
        return internPrefix(source, std::uint32_t(m_generated.back().size()));
    }

    /// The name of each entry.
    std::vector<std::uint32_t> ofEntry;
    /// The folder above each name, or `none`.
    std::vector<std::uint32_t> parent;

private:
    struct Owner {
        std::uint32_t source; // an entry whose key starts with the name, or total + a made key
        std::uint32_t length;
    };

    // The whole key of a source into `out`.
    void sourceKey(std::uint32_t source, std::string& out) const
    {
        out.clear();
        if (source < m_sides.total) {
            m_sides.listing(source).appendComposedUtf8(m_sides.index(source), out);
        } else {
            const QByteArray& made = m_generated[source - m_sides.total];
            out.append(made.constData(), size_t(made.size()));
        }
    }

    std::uint32_t find(QByteArrayView key, std::uint32_t h, size_t& slot) const
    {
        slot = m_slots.find(h, [&](std::uint32_t id) {
            const Owner& owner = m_owners[id];
            if (owner.length != key.size())
                return false;
            sourceKey(owner.source, m_other);
            return keysEqual(QByteArrayView(m_other).first(owner.length), key);
        });
        return m_slots[slot].index ? m_slots[slot].index - 1 : none;
    }

    std::uint32_t create(QByteArrayView key, std::uint32_t source, std::uint32_t h, size_t slot, std::uint32_t folder)
    {
        if (m_slots.tooFull(m_owners.size() + 1)) {
            m_slots.grow();
            find(key, h, slot);
        }
        const std::uint32_t id = count();
        m_owners.push_back(Owner{source, std::uint32_t(key.size())});
        parent.push_back(folder);
        m_slots[slot] = Slot{h, id + 1};
        return id;
    }

    // The name made of the first `length` bytes of a source's key, and the
    // folders above it, each found or added.
    std::uint32_t internPrefix(std::uint32_t source, std::uint32_t length)
    {
        sourceKey(source, m_prefix);
        const QByteArrayView key(m_prefix);
        m_missing.clear();
        std::uint32_t folder = none;
        for (qsizetype end = length;;) {
            size_t slot = 0;
            const std::uint32_t id = find(key.first(end), keyHash(key.first(end)), slot);
            if (id != none) {
                folder = id;
                break;
            }
            m_missing.push_back(std::uint32_t(end));
            end = key.first(end).lastIndexOf('/');
            if (end < 0)
                break;
        }
        for (auto it = m_missing.rbegin(); it != m_missing.rend(); ++it) {
            const QByteArrayView name = key.first(*it);
            const std::uint32_t h = keyHash(name);
            size_t slot = 0;
            find(name, h, slot);
            folder = create(name, source, h, slot, folder);
        }
        return folder;
    }

    const Sides& m_sides;
    SlotTable m_slots;
    std::vector<Owner> m_owners;
    std::vector<QByteArray> m_generated;
    std::vector<std::uint32_t> m_missing;
    // Room to write keys out: the entry being added, a prefix being looked
    // up, and the key a probe compares with.
    std::string m_key;
    std::string m_prefix;
    mutable std::string m_other;
};

enum NameKind : std::uint8_t {
    fileName = 1,
    folderName = 2,
    // A folder whose every prefix is a folder and none a file; since a file
    // can never be added where a folder is, this stays true.
    cleanFolder = 4,
};

// The tables of one plan, built once for both of its steps.
struct Tables {
    explicit Tables(const CompactListing& a, const CompactListing& b) : sides(a, b), contents(sides), names(sides) {}
    Sides sides;
    ContentTable contents;
    NameTable names;
};

// The names in use on the destination during one step, each marked as a
// file, a folder or both.
class TakenNames {
public:
    explicit TakenNames(NameTable& names) : m_names(names), m_kinds(names.count(), 0) {}

    std::uint8_t kinds(std::uint32_t id) const { return id < m_kinds.size() ? m_kinds[id] : 0; }
    std::uint8_t kinds(const QString& key) const
    {
        return kinds(m_names.find(QByteArrayView(CompactListing::textBytes(key))));
    }

    void addFile(std::uint32_t id)
    {
        m_kinds[id] |= fileName;
        addFolders(m_names.parent[id]);
    }

    /// Adds a name as a file when nothing of that name exists and none of
    /// its folders is a file (marking its folders); false otherwise.
    bool addFileIfFree(std::uint32_t id)
    {
        if (!foldersAreFree(m_names.parent[id]))
            return false;
        if (m_kinds[id] != 0)
            return false;
        m_kinds[id] = fileName;
        return true;
    }

    /// Adds a name made for a conflict as a file, with its folders.
    void addMadeFile(const QString& key)
    {
        const std::uint32_t id = m_names.intern(CompactListing::textBytes(key));
        m_kinds.resize(m_names.count(), 0);
        addFile(id);
    }

    /// Whether a path may be written: nothing of that name exists and none
    /// of its folders is a file. Marks nothing.
    bool isFree(const QString& key) const
    {
        if (kinds(key) != 0)
            return false;
        for (qsizetype s = key.indexOf(u'/'); s >= 0; s = key.indexOf(u'/', s + 1))
            if (kinds(key.left(s)) & fileName)
                return false;
        return true;
    }

private:
    /// Marks `folder` and the folders above it as folders.
    void addFolders(std::uint32_t folder)
    {
        // A marked folder's own folders were marked with it.
        for (; folder != none && !(m_kinds[folder] & folderName); folder = m_names.parent[folder])
            m_kinds[folder] |= folderName;
    }

    /// Neither `folder` nor any folder above it is a file; remembered per folder.
    bool foldersAreFree(std::uint32_t folder)
    {
        if (folder == none || (m_kinds[folder] & cleanFolder))
            return true;
        for (std::uint32_t f = folder; f != none; f = m_names.parent[f])
            if (m_kinds[f] & fileName)
                return false;
        addFolders(folder);
        m_kinds[folder] |= cleanFolder;
        return true;
    }

    NameTable& m_names;
    std::vector<std::uint8_t> m_kinds;
};

// The destination for a source path whose own path cannot be used.
RelativePath conflictDestination(const RelativePath& source, const QString& shortDigest, const TakenNames& taken)
{
    const QStringList components = source.string().split(QLatin1Char('/'));
    const auto suffixed = [&shortDigest](const RelativePath& path, int counter) {
        return path.addingSuffix(counter < 2 ? shortDigest : shortDigest + QLatin1Char('-') + QString::number(counter));
    };

    // Folders first: a folder whose name is a file on the destination gets a
    // conflict name of its own, so nothing is ever written below a file.
    QString folders;
    for (qsizetype i = 0; i + 1 < components.size(); ++i) {
        QString prefix = folders.isEmpty() ? components[i] : folders + QLatin1Char('/') + components[i];
        if (taken.kinds(nameKey(prefix)) & fileName) {
            const RelativePath folder = *RelativePath::make(prefix);
            int counter = 1;
            do {
                prefix = suffixed(folder, counter++).string();
            } while (taken.kinds(nameKey(prefix)) & fileName);
        }
        folders = prefix;
    }

    const RelativePath placed =
        *RelativePath::make(folders.isEmpty() ? components.last() : folders + QLatin1Char('/') + components.last());
    if (taken.isFree(nameKey(placed.string())))
        return placed;
    int counter = 1;
    RelativePath candidate = suffixed(placed, counter++);
    while (!taken.isFree(nameKey(candidate.string())))
        candidate = suffixed(placed, counter++);
    return candidate;
}

// The copies from side `from` to the other side, in path order of the
// source. Skipped: empty files, unfinished copies, content that lies on the
// destination (not counting its unfinished copies) and every path after the
// first of one content.
void planStep(int from, Tables& tables, std::vector<CompactPlan::Step>& steps, QList<RelativePath>& destinations)
{
    const int to = 1 - from;
    const CompactListing& source = *tables.sides.listings[from];
    const CompactListing& destination = *tables.sides.listings[to];
    const std::uint32_t sourceBase = tables.sides.base(from);
    const std::uint32_t destinationBase = tables.sides.base(to);
    NameTable& names = tables.names;
    ContentTable& contents = tables.contents;

    TakenNames taken(names);
    for (qsizetype j = 0; j < destination.size(); ++j)
        taken.addFile(names.ofEntry[destinationBase + std::uint32_t(j)]);

    const std::uint8_t there = ContentTable::on(to);
    const std::uint8_t planned = ContentTable::plannedFrom(from);
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (source.fileSize(i) <= 0 || source.isPartialCopy(i))
            continue;
        const std::uint32_t g = sourceBase + std::uint32_t(i);
        std::uint8_t& flags = contents.flags[contents.ofEntry[g]];
        if (flags & (there | planned))
            continue; // on the destination already, or planned from an earlier path
        flags |= planned;
        if (taken.addFileIfFree(names.ofEntry[g])) {
            steps.push_back(CompactPlan::Step{std::uint32_t(i), CompactPlan::noDestination});
            continue;
        }
        const RelativePath destinationPath =
            conflictDestination(source.path(i), source.fingerprint(i).shortText(), taken);
        taken.addMadeFile(nameKey(destinationPath.string()));
        steps.push_back(CompactPlan::Step{std::uint32_t(i), std::uint32_t(destinations.size())});
        destinations.append(destinationPath);
    }
}

// A `Listing` as a compact listing; an entry's insertion index is its
// position in the listing's iteration order.
CompactListing compactOf(const Listing& listing)
{
    CompactListing::Builder builder;
    builder.reserve(listing.size(), listing.size() * 48);
    for (auto it = listing.cbegin(); it != listing.cend(); ++it)
        builder.add(it.key(), it.value());
    return builder.build();
}

// The steps of a plan of two listings, made over their compact forms, which
// are let go before it returns with the planner's tables: each step's entry
// is then its position in the iteration order of the listing it is read
// from. `both`: the steps back from the second listing too.
struct Planned {
    std::vector<CompactPlan::Step> steps;
    size_t uploads = 0;
    QList<RelativePath> destinations;
};

// The steps over two compact listings, each step's entry renumbered to its
// insertion index.
Planned planOver(const CompactListing& a, const CompactListing& b, bool both)
{
    Planned planned;
    {
        Tables tables(a, b);
        largebuffer::reserve(planned.steps, size_t(a.size() + (both ? b.size() : 0)));
        planStep(0, tables, planned.steps, planned.destinations);
        planned.uploads = planned.steps.size();
        if (both)
            planStep(1, tables, planned.steps, planned.destinations);
    }
    for (size_t s = 0; s < planned.steps.size(); ++s) {
        CompactPlan::Step& step = planned.steps[s];
        step.entry = std::uint32_t((s < planned.uploads ? a : b).insertionIndex(step.entry));
    }
    return planned;
}

Planned planOverCompactForms(const Listing& first, const Listing& second, bool both)
{
    const CompactListing a = compactOf(first);
    const CompactListing b = compactOf(second);
    return planOver(a, b, both);
}

// Calls visit(step number, path, fingerprint) for every step in [begin, end)
// with the entry of `listing` it names, in one walk of the listing.
template <typename Visit>
void visitEntries(const Listing& listing, const Planned& planned, size_t begin, size_t end, Visit&& visit)
{
    if (begin == end)
        return;
    std::vector<std::uint32_t> stepAt(size_t(listing.size()), none);
    for (size_t s = begin; s < end; ++s)
        stepAt[planned.steps[s].entry] = std::uint32_t(s);
    size_t position = 0;
    for (auto it = listing.cbegin(); it != listing.cend(); ++it, ++position)
        if (stepAt[position] != none)
            visit(stepAt[position], it.key(), it.value());
}

} // namespace detail_UnionPlanner

std::optional<RelativePath> CompactPlan::conflictDestination(qsizetype i) const
{
    const std::uint32_t d = m_steps[size_t(i)].destination;
    if (d == noDestination)
        return std::nullopt;
    return m_destinations[d];
}

Transfer CompactPlan::transfer(qsizetype i) const
{
    const CompactListing& listing = sourceListing(i);
    const qsizetype entry = sourceEntry(i);
    const RelativePath source = listing.path(entry);
    const std::optional<RelativePath> destination = conflictDestination(i);
    return Transfer{from(i), source, destination ? *destination : source, listing.fingerprint(entry), reason(i)};
}

SyncPlan CompactPlan::toSyncPlan() const
{
    SyncPlan plan;
    plan.transfers.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        plan.transfers.append(transfer(i));
    return plan;
}

CompactPlan UnionPlanner::planCompact(const CompactListing& local, const CompactListing& remote)
{
    CompactPlan result;
    result.m_local = &local;
    result.m_remote = &remote;
    detail_UnionPlanner::Tables tables(local, remote);
    largebuffer::reserve(result.m_steps, size_t(local.size() + remote.size()));
    detail_UnionPlanner::planStep(0, tables, result.m_steps, result.m_destinations);
    result.m_uploads = qsizetype(result.m_steps.size());
    detail_UnionPlanner::planStep(1, tables, result.m_steps, result.m_destinations);
    return result;
}

Transfer ListingPlan::transfer(qsizetype i) const
{
    return Transfer{from(i), source(i), destination(i), fingerprint(i), reason(i)};
}

SyncPlan ListingPlan::toSyncPlan() const
{
    SyncPlan plan;
    plan.transfers.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        plan.transfers.append(transfer(i));
    return plan;
}

ListingPlan ListingPlan::filtered(const std::function<bool(qsizetype)>& keep) const&
{
    ListingPlan result;
    result.m_local = m_local;
    result.m_remote = m_remote;
    result.m_destinations = m_destinations;
    for (qsizetype i = 0; i < size(); ++i) {
        if (!keep(i))
            continue;
        result.m_steps.push_back(m_steps[size_t(i)]);
        result.m_destination.push_back(m_destination[size_t(i)]);
        if (i < m_uploads)
            ++result.m_uploads;
    }
    return result;
}

ListingPlan ListingPlan::filtered(const std::function<bool(qsizetype)>& keep) &&
{
    // Step i moves to `kept` <= i only after keep(i) was asked, so every
    // later question still finds its step in place; the count of uploads
    // changes once all are asked.
    size_t kept = 0;
    qsizetype uploads = 0;
    for (qsizetype i = 0; i < size(); ++i) {
        if (!keep(i))
            continue;
        m_steps[kept] = m_steps[size_t(i)];
        m_destination[kept] = m_destination[size_t(i)];
        if (i < m_uploads)
            ++uploads;
        ++kept;
    }
    m_steps.resize(kept);
    m_destination.resize(kept);
    // The tables are given back when that frees at least half of them; the
    // smaller copy the shrink makes is then at most half their size.
    if (kept <= m_steps.capacity() / 2) {
        m_steps.shrink_to_fit();
        m_destination.shrink_to_fit();
    }
    m_uploads = uploads;
    return std::move(*this);
}

ListingPlan ListingPlan::skippingUploads(const QSet<Fingerprint>& contents) const&
{
    return filtered([this, &contents](qsizetype i) { return i >= m_uploads || !contents.contains(fingerprint(i)); });
}

ListingPlan ListingPlan::skippingUploads(const QSet<Fingerprint>& contents) &&
{
    const qsizetype uploads = m_uploads;
    return std::move(*this).filtered(
        [this, uploads, &contents](qsizetype i) { return i >= uploads || !contents.contains(fingerprint(i)); });
}

ListingPlan ListingPlan::of(const SyncPlan& plan)
{
    ListingPlan result;
    for (const Transfer& t : plan.transfers)
        (t.from == Side::local ? result.m_local : result.m_remote).insert(t.source, t.fingerprint);
    const auto add = [&result](const Transfer& t) {
        const Listing& listing = t.from == Side::local ? result.m_local : result.m_remote;
        const auto entry = listing.constFind(t.source);
        result.m_steps.push_back(Step{&entry.key(), &entry.value()});
        std::uint32_t destination = CompactPlan::noDestination;
        if (t.reason == Transfer::Reason::conflict || t.destination.string() != t.source.string()) {
            destination = std::uint32_t(result.m_destinations.size());
            result.m_destinations.append(t.destination);
        }
        result.m_destination.push_back(destination);
    };
    for (const Transfer& t : plan.transfers)
        if (t.from == Side::local)
            add(t);
    result.m_uploads = result.size();
    for (const Transfer& t : plan.transfers)
        if (t.from == Side::remote)
            add(t);
    return result;
}

bool ListingPlan::operator==(const ListingPlan& other) const
{
    if (size() != other.size() || m_uploads != other.m_uploads)
        return false;
    for (qsizetype i = 0; i < size(); ++i) {
        const Step& a = m_steps[size_t(i)];
        const Step& b = other.m_steps[size_t(i)];
        // Plans over the same listings point at the same entries.
        if (a.source != b.source && (*a.source != *b.source || a.source->string() != b.source->string()))
            return false;
        if (a.fingerprint != b.fingerprint && *a.fingerprint != *b.fingerprint)
            return false;
        if (reason(i) != other.reason(i) || destination(i).string() != other.destination(i).string())
            return false;
    }
    return true;
}

namespace detail_UnionPlanner {

// Each entry of `listing` in its iteration order: the insertion indices of
// its compact form (compactOf).
std::shared_ptr<const std::vector<PreparedListing::Place>> placesOf(const Listing& listing)
{
    auto places = std::make_shared<std::vector<PreparedListing::Place>>();
    places->reserve(size_t(listing.size()));
    for (auto it = listing.cbegin(); it != listing.cend(); ++it)
        places->push_back(PreparedListing::Place{&it.key(), &it.value()});
    return places;
}

// The same path, spelled the same, with the same content.
bool sameEntry(const RelativePath& path, const Fingerprint& fingerprint, Listing::const_iterator other)
{
    return other.value() == fingerprint && other.key().string() == path.string();
}

// What became of a listing's entries in the next listing of the same place.
struct Matched {
    // For each old place: the position in the new listing's iteration order
    // of the same entry (path as spelled, and content), or none.
    std::vector<std::uint32_t> newAt;
    // The positions of the new entries no old entry matches, ascending.
    std::vector<std::uint32_t> added;
};

// Matches the entries of `before` (in the order of `oldPlaces`, its
// iteration order) with those of `now` by walking both side by side. Two
// listings of mostly the same files iterate them in the same order, apart
// from a few entries a change moved and the entries added or removed; only
// where the orders part is an entry looked up in the other listing, and
// then taken as matched when the walk of that listing comes to it. Absent
// after more than `lookUpBudget` such look-ups (a listing rehashed to
// another size iterates in another order throughout).
std::optional<Matched> matchEntries(const Listing& before, const std::vector<PreparedListing::Place>& oldPlaces,
                                    const Listing& now, size_t lookUpBudget)
{
    Matched matched;
    matched.newAt.assign(oldPlaces.size(), none);
    // An entry of one listing found by looking up an entry of the other
    // before the walk came to it: the other's place or position.
    QHash<const RelativePath*, std::uint32_t> newFoundAhead;
    QHash<const RelativePath*, std::uint32_t> oldFoundAhead;
    size_t lookUps = 0;
    size_t p = 0;
    std::uint32_t j = 0;
    auto n = now.cbegin();
    const auto end = now.cend();
    // The texts of both listings lie all over memory: those of the entries
    // sixteen ahead on either side are already asked for.
    constexpr size_t ahead = 16;
    const auto askFor = [](const RelativePath& path, const Fingerprint& fingerprint) {
        __builtin_prefetch(path.string().constData());
        __builtin_prefetch(fingerprint.digest.constData());
    };
    auto newSoon = n;
    for (size_t k = 0; k < ahead && newSoon != end; ++k, ++newSoon)
        askFor(newSoon.key(), newSoon.value());
    for (size_t k = 0; k < ahead && k < oldPlaces.size(); ++k)
        askFor(*oldPlaces[k].path, *oldPlaces[k].fingerprint);
    const auto nextOld = [&] {
        if (++p + ahead - 1 < oldPlaces.size())
            askFor(*oldPlaces[p + ahead - 1].path, *oldPlaces[p + ahead - 1].fingerprint);
    };
    const auto nextNew = [&] {
        ++n;
        ++j;
        if (newSoon != end) {
            askFor(newSoon.key(), newSoon.value());
            ++newSoon;
        }
    };
    while (p < oldPlaces.size() || n != end) {
        const bool oldLeft = p < oldPlaces.size();
        const bool newLeft = n != end;
        if (oldLeft && newLeft) {
            const PreparedListing::Place& was = oldPlaces[p];
            if (was.path->string() == n.key().string()) {
                if (*was.fingerprint == n.value())
                    matched.newAt[p] = j;
                else
                    matched.added.push_back(j); // changed content: the old entry is dropped
                nextOld();
                nextNew();
                continue;
            }
        }
        if (oldLeft && !oldFoundAhead.isEmpty()) {
            const auto found = oldFoundAhead.constFind(oldPlaces[p].path);
            if (found != oldFoundAhead.cend()) {
                matched.newAt[p] = *found;
                oldFoundAhead.erase(found);
                nextOld();
                continue;
            }
        }
        if (newLeft && !newFoundAhead.isEmpty()) {
            const auto found = newFoundAhead.constFind(&n.key());
            if (found != newFoundAhead.cend()) {
                matched.newAt[*found] = j;
                newFoundAhead.erase(found);
                nextNew();
                continue;
            }
        }
        // The orders part here. An entry is looked up only while the other
        // listing has entries left that the walk has not come to: once it has
        // come to all, every entry of it that matches was found.
        if (oldLeft && newLeft && ++lookUps > lookUpBudget)
            return std::nullopt;
        if (oldLeft) {
            const PreparedListing::Place& was = oldPlaces[p];
            if (newLeft) {
                const auto found = now.constFind(*was.path);
                if (found != end && sameEntry(*was.path, *was.fingerprint, found))
                    newFoundAhead.insert(&found.key(), std::uint32_t(p));
            }
            nextOld();
        }
        if (newLeft) {
            bool isNew = true;
            if (oldLeft) {
                const auto found = before.constFind(n.key());
                if (found != before.cend() && sameEntry(n.key(), n.value(), found)) {
                    oldFoundAhead.insert(&found.key(), j);
                    isNew = false;
                }
            }
            if (isNew)
                matched.added.push_back(j);
            nextNew();
        }
    }
    if (!newFoundAhead.isEmpty() || !oldFoundAhead.isEmpty())
        return std::nullopt;
    return matched;
}

// The entries `keep` of `old` (each with its new place) and the entries at
// the places `added`, compacted now, in one form.
std::optional<CompactListing> mergedWithAdded(const CompactListing& old, const std::vector<std::uint32_t>& keep,
                                              const std::vector<std::uint32_t>& keepInsertion,
                                              const std::vector<PreparedListing::Place>& places,
                                              const std::vector<std::uint32_t>& added)
{
    CompactListing::Builder builder;
    builder.reserve(qsizetype(added.size()), qsizetype(added.size()) * 48);
    for (const std::uint32_t j : added) {
        const PreparedListing::Place& at = places[j];
        builder.add(*at.path, *at.fingerprint);
    }
    return CompactListing::merged(old, keep, keepInsertion, builder.build(), added);
}

} // namespace detail_UnionPlanner

PreparedListing::PreparedListing()
    : m_compact(std::make_shared<const CompactListing>()), m_places(std::make_shared<const std::vector<Place>>())
{}

PreparedListing::PreparedListing(Listing listing)
    : m_listing(std::move(listing)),
      m_compact(std::make_shared<const CompactListing>(detail_UnionPlanner::compactOf(m_listing))),
      m_places(detail_UnionPlanner::placesOf(m_listing))
{}

PreparedListing PreparedListing::updated(const PreparedListing& previous, Listing listing)
{
    PreparedListing next;
    next.m_listing = std::move(listing);
    const Listing& now = next.m_listing;
    const CompactListing& old = *previous.m_compact;
    const qsizetype size = now.size();
    const auto whole = [&] { return PreparedListing(std::move(next.m_listing)); };
    if (old.isEmpty() || size == 0)
        return whole();

    // Where the old entries that are still there lie now. Made whole when the
    // two listings' orders part too often to walk them side by side.
    const std::optional<detail_UnionPlanner::Matched> matched =
        detail_UnionPlanner::matchEntries(previous.m_listing, *previous.m_places, now, size_t(size / 8) + 16);
    if (!matched)
        return whole();
    const qsizetype addedCount = qsizetype(matched->added.size());
    const qsizetype keptCount = size - addedCount;
    const qsizetype dropped = old.size() - keptCount;
    // Made whole again once a quarter of it changed since it last was: the
    // names of dropped entries are not kept for ever.
    const qsizetype changed = previous.m_changedSinceWhole + dropped + addedCount;
    if (changed > size / 4)
        return whole();

    // The kept entries in path order, each numbered by its new place.
    std::vector<std::uint32_t> keep;
    std::vector<std::uint32_t> keepInsertion;
    keep.reserve(size_t(keptCount));
    keepInsertion.reserve(size_t(keptCount));
    bool samePlaces = addedCount == 0 && dropped == 0;
    for (qsizetype k = 0; k < old.size(); ++k) {
        const auto was = std::uint32_t(old.insertionIndex(k));
        const std::uint32_t at = matched->newAt[was];
        if (at == detail_UnionPlanner::none)
            continue;
        keep.push_back(std::uint32_t(k));
        keepInsertion.push_back(at);
        samePlaces = samePlaces && at == was;
    }
    if (qsizetype(keep.size()) != keptCount)
        return whole();
    next.m_places = detail_UnionPlanner::placesOf(now);
    if (samePlaces) {
        // The same compact form: every entry lies at the place it had.
        next.m_compact = previous.m_compact;
        next.m_changedSinceWhole = previous.m_changedSinceWhole;
        return next;
    }
    std::optional<CompactListing> merged =
        detail_UnionPlanner::mergedWithAdded(old, keep, keepInsertion, *next.m_places, matched->added);
    if (!merged || merged->size() != size)
        return whole();
    next.m_compact = std::make_shared<const CompactListing>(std::move(*merged));
    next.m_changedSinceWhole = changed;
    return next;
}

PreparedListing PreparedListing::restored(const CompactListing& kept, Listing listing, bool* unchanged)
{
    if (unchanged)
        *unchanged = false;
    PreparedListing next;
    next.m_listing = std::move(listing);
    const Listing& now = next.m_listing;
    const qsizetype size = now.size();
    const auto whole = [&] { return PreparedListing(std::move(next.m_listing)); };
    if (kept.isEmpty() || size == 0)
        return whole();

    // Each entry of the listing, in its order, looked up by its path.
    next.m_places = detail_UnionPlanner::placesOf(now);
    std::vector<qsizetype> found(static_cast<size_t>(size));
    CompactListing::Finder(kept).find(next.m_places->data(), next.m_places->size(), found.data());
    std::vector<std::uint32_t> newAt(size_t(kept.size()), detail_UnionPlanner::none);
    std::vector<std::uint32_t> added;
    for (size_t j = 0; j < found.size(); ++j) {
        const qsizetype k = found[j];
        if (k >= 0 && newAt[size_t(k)] == detail_UnionPlanner::none) {
            newAt[size_t(k)] = std::uint32_t(j);
        } else {
            added.push_back(std::uint32_t(j));
            if (qsizetype(added.size()) > size / 4)
                return whole();
        }
    }
    const qsizetype addedCount = qsizetype(added.size());
    const qsizetype dropped = kept.size() - (size - addedCount);
    const qsizetype changed = dropped + addedCount;
    if (changed > size / 4)
        return whole();

    std::vector<std::uint32_t> keep;
    std::vector<std::uint32_t> keepInsertion;
    keep.reserve(size_t(size - addedCount));
    keepInsertion.reserve(size_t(size - addedCount));
    for (size_t k = 0; k < newAt.size(); ++k) {
        if (newAt[k] == detail_UnionPlanner::none)
            continue;
        keep.push_back(std::uint32_t(k));
        keepInsertion.push_back(newAt[k]);
    }
    std::optional<CompactListing> merged =
        detail_UnionPlanner::mergedWithAdded(kept, keep, keepInsertion, *next.m_places, added);
    if (!merged || merged->size() != size)
        return whole();
    next.m_compact = std::make_shared<const CompactListing>(std::move(*merged));
    next.m_changedSinceWhole = changed;
    if (unchanged)
        *unchanged = changed == 0;
    return next;
}

// The plan of two listings from their steps: each step's entry is its
// position in the iteration order of the listing it is read from.
ListingPlan UnionPlanner::listingPlanOf(const Listing& local, const Listing& remote,
                                        detail_UnionPlanner::Planned planned)
{
    ListingPlan result;
    // Shared with the caller's copies: the entries stay where they are.
    result.m_local = local;
    result.m_remote = remote;
    const size_t count = planned.steps.size();
    result.m_uploads = qsizetype(planned.uploads);
    result.m_steps.resize(count);
    result.m_destination.resize(count);
    for (size_t s = 0; s < count; ++s)
        result.m_destination[s] = planned.steps[s].destination;
    const auto place = [&result](std::uint32_t s, const RelativePath& path, const Fingerprint& fingerprint) {
        result.m_steps[s] = ListingPlan::Step{&path, &fingerprint};
    };
    detail_UnionPlanner::visitEntries(result.m_local, planned, 0, planned.uploads, place);
    detail_UnionPlanner::visitEntries(result.m_remote, planned, planned.uploads, count, place);
    result.m_destinations = std::move(planned.destinations);
    return result;
}

ListingPlan UnionPlanner::planListings(const Listing& local, const Listing& remote)
{
    return listingPlanOf(local, remote, detail_UnionPlanner::planOverCompactForms(local, remote, true));
}

ListingPlan UnionPlanner::planListings(const PreparedListing& local, const PreparedListing& remote)
{
    detail_UnionPlanner::Planned planned = detail_UnionPlanner::planOver(local.compact(), remote.compact(), true);
    ListingPlan result;
    // Shared with the prepared listings: the entries stay where they are.
    result.m_local = local.listing();
    result.m_remote = remote.listing();
    const size_t count = planned.steps.size();
    result.m_uploads = qsizetype(planned.uploads);
    result.m_steps.resize(count);
    result.m_destination.resize(count);
    for (size_t s = 0; s < count; ++s) {
        const PreparedListing::Place& at = (s < planned.uploads ? local : remote).place(planned.steps[s].entry);
        result.m_steps[s] = ListingPlan::Step{at.path, at.fingerprint};
        result.m_destination[s] = planned.steps[s].destination;
    }
    result.m_destinations = std::move(planned.destinations);
    return result;
}

SyncPlan UnionPlanner::plan(const Listing& local, const Listing& remote)
{
    return planListings(local, remote).toSyncPlan();
}

QList<Transfer> UnionPlanner::oneWay(Side from, const Listing& source, const Listing& destination)
{
    const detail_UnionPlanner::Planned planned = detail_UnionPlanner::planOverCompactForms(source, destination, false);
    QList<Transfer> transfers(qsizetype(planned.steps.size()));
    detail_UnionPlanner::visitEntries(source, planned, 0, planned.steps.size(),
                                      [&](std::uint32_t s, const RelativePath& path, const Fingerprint& fingerprint) {
                                          const std::uint32_t d = planned.steps[s].destination;
                                          transfers[s] = d == CompactPlan::noDestination
                                              ? Transfer{from, path, path, fingerprint, Transfer::Reason::missing}
                                              : Transfer{from, path, planned.destinations[d], fingerprint,
                                                         Transfer::Reason::conflict};
                                      });
    return transfers;
}

} // namespace kelvast
