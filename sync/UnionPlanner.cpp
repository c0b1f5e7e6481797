#include "sync/UnionPlanner.h"

#include <QHashFunctions>
#include <QStringList>
#include <QStringView>

#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <deque>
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
    return std::count_if(transfers.cbegin(), transfers.cend(), [](const Transfer& t) { return t.from == Side::remote; });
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
    return filtered([&contents](const Transfer& t) { return t.from == Side::remote || !contents.contains(t.fingerprint); });
}

namespace detail_UnionPlanner {

// The comparison key of a path where case must not matter (full case folding,
// then NFC). Plain ASCII text, by far the most common, is only lower-cased:
// for it full case folding is exactly A–Z → a–z and NFC changes nothing.
QString identityOf(const QString& text)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    bool hasUpper = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c >= 0x80)
            return RelativePath::identity(text);
        hasUpper |= (c >= u'A' && c <= u'Z');
    }
    if (!hasUpper)
        return text;
    QString lowered(text);
    char16_t* q = reinterpret_cast<char16_t*>(lowered.data());
    for (qsizetype i = 0; i < n; ++i)
        if (q[i] >= u'A' && q[i] <= u'Z')
            q[i] = char16_t(q[i] + (u'a' - u'A'));
    return lowered;
}

// The path of an unfinished copy (its name ends with ".brevlin-partial");
// the same test as RelativePath::isPartialCopy without building the name.
bool isUnfinished(const RelativePath& path)
{
    static const QString suffix = RelativePath::partialSuffix();
    return path.string().endsWith(suffix);
}

// Plain text order: Unicode scalar values (not UTF-16 units) of the composed text.
bool composedLess(const RelativePath* a, const RelativePath* b)
{
    const QString& x = a->composed();
    const QString& y = b->composed();
    return u_strCompare(reinterpret_cast<const UChar*>(x.utf16()), int32_t(x.size()),
                        reinterpret_cast<const UChar*>(y.utf16()), int32_t(y.size()), true)
        < 0;
}

size_t roundedCapacity(size_t entries)
{
    size_t capacity = 16;
    while (capacity < entries * 2)
        capacity <<= 1;
    return capacity;
}

// A set of contents, open addressing over pointers into the listings.
class ContentSet {
public:
    explicit ContentSet(size_t expected) : m_slots(roundedCapacity(expected)), m_mask(m_slots.size() - 1) {}

    bool contains(const Fingerprint& fp) const { return m_slots[find(fp, hashOf(fp))].fingerprint != nullptr; }

    /// False when the content was already in the set.
    bool insert(const Fingerprint* fp)
    {
        const size_t h = hashOf(*fp);
        size_t i = find(*fp, h);
        if (m_slots[i].fingerprint)
            return false;
        if ((m_count + 1) * 2 > m_slots.size()) {
            grow();
            i = find(*fp, h);
        }
        m_slots[i] = Slot{h, fp};
        ++m_count;
        return true;
    }

private:
    struct Slot {
        size_t hash = 0;
        const Fingerprint* fingerprint = nullptr;
    };

    static size_t hashOf(const Fingerprint& fp) { return qHash(fp, 0); }

    size_t find(const Fingerprint& fp, size_t h) const
    {
        size_t i = h & m_mask;
        while (m_slots[i].fingerprint
               && !(m_slots[i].hash == h && m_slots[i].fingerprint->size == fp.size
                    && m_slots[i].fingerprint->digest == fp.digest))
            i = (i + 1) & m_mask;
        return i;
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (const Slot& s : old) {
            if (!s.fingerprint)
                continue;
            size_t i = s.hash & m_mask;
            while (m_slots[i].fingerprint)
                i = (i + 1) & m_mask;
            m_slots[i] = s;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask;
    size_t m_count = 0;
};

enum NameKind : std::uint8_t { fileName = 1, folderName = 2 };

// The names in use on the destination (identities), each marked as a file,
// a folder or both. Looked up by views so folder prefixes need no copies.
class TakenNames {
public:
    explicit TakenNames(size_t expected) : m_slots(roundedCapacity(expected)), m_mask(m_slots.size() - 1) {}

    std::uint8_t kinds(QStringView name) const
    {
        const Slot& s = m_slots[find(name, qHash(name, 0))];
        return s.name ? s.kinds : 0;
    }

    /// `name` must stay alive as long as the set (it is not copied).
    void add(const QString* name, std::uint8_t kind) { add(QStringView(*name), kind, name); }

    /// Marks every folder above the path `name` as a folder name.
    void addFolders(QStringView name)
    {
        for (qsizetype slash = name.indexOf(u'/'); slash >= 0; slash = name.indexOf(u'/', slash + 1))
            add(name.left(slash), folderName, nullptr);
    }

    /// A path may be written when nothing of that name exists and none of
    /// its folders is a file.
    bool isFree(QStringView name) const
    {
        if (kinds(name) != 0)
            return false;
        for (qsizetype slash = name.indexOf(u'/'); slash >= 0; slash = name.indexOf(u'/', slash + 1))
            if (kinds(name.left(slash)) & fileName)
                return false;
        return true;
    }

    /// Keeps a generated name alive for the set.
    const QString* own(QString name)
    {
        m_owned.push_back(std::move(name));
        return &m_owned.back();
    }

private:
    struct Slot {
        size_t hash = 0;
        const QString* name = nullptr;
        std::uint8_t kinds = 0;
    };

    void add(QStringView view, std::uint8_t kind, const QString* stored)
    {
        const size_t h = qHash(view, 0);
        size_t i = find(view, h);
        if (m_slots[i].name) {
            m_slots[i].kinds |= kind;
            return;
        }
        if ((m_count + 1) * 2 > m_slots.size()) {
            grow();
            i = find(view, h);
        }
        if (!stored)
            stored = own(view.toString());
        m_slots[i] = Slot{h, stored, kind};
        ++m_count;
    }

    size_t find(QStringView name, size_t h) const
    {
        size_t i = h & m_mask;
        while (m_slots[i].name && !(m_slots[i].hash == h && QStringView(*m_slots[i].name) == name))
            i = (i + 1) & m_mask;
        return i;
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (const Slot& s : old) {
            if (!s.name)
                continue;
            size_t i = s.hash & m_mask;
            while (m_slots[i].name)
                i = (i + 1) & m_mask;
            m_slots[i] = s;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask;
    size_t m_count = 0;
    std::deque<QString> m_owned;
};

// One listing prepared for planning: its entries with their identities,
// each identity built once and only when first needed.
class SideIndex {
public:
    explicit SideIndex(const Listing& listing)
    {
        m_items.reserve(size_t(listing.size()));
        for (auto it = listing.cbegin(); it != listing.cend(); ++it)
            m_items.push_back(Item{&it.key(), &it.value(), {}, false});
    }

    struct Item {
        const RelativePath* path;
        const Fingerprint* fingerprint;
        QString identity;
        bool hasIdentity;
    };

    std::vector<Item>& items() { return m_items; }

    static const QString& identity(Item& item)
    {
        if (!item.hasIdentity) {
            item.identity = identityOf(item.path->string());
            item.hasIdentity = true;
        }
        return item.identity;
    }

private:
    std::vector<Item> m_items;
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
        if (taken.kinds(identityOf(prefix)) & fileName) {
            const RelativePath folder = *RelativePath::make(prefix);
            int counter = 1;
            do {
                prefix = suffixed(folder, counter++).string();
            } while (taken.kinds(identityOf(prefix)) & fileName);
        }
        folders = prefix;
    }

    const RelativePath placed =
        *RelativePath::make(folders.isEmpty() ? components.last() : folders + QLatin1Char('/') + components.last());
    if (taken.isFree(identityOf(placed.string())))
        return placed;
    int counter = 1;
    RelativePath candidate = suffixed(placed, counter++);
    while (!taken.isFree(identityOf(candidate.string())))
        candidate = suffixed(placed, counter++);
    return candidate;
}

QList<Transfer> oneWayStep(Side from, SideIndex& source, SideIndex& destination)
{
    auto& sourceItems = source.items();
    auto& destinationItems = destination.items();

    // An unfinished copy does not hold its content: it is removed as a
    // leftover, so the content still needs a real copy.
    ContentSet destinationContents(destinationItems.size());
    for (const auto& item : destinationItems)
        if (!isUnfinished(*item.path))
            destinationContents.insert(item.fingerprint);

    // Entries that are skipped whatever their order are dropped before sorting.
    std::vector<SideIndex::Item*> candidates;
    for (auto& item : sourceItems) {
        if (item.fingerprint->size <= 0)
            continue; // empty files are never transferred
        if (isUnfinished(*item.path))
            continue; // an unfinished copy
        if (destinationContents.contains(*item.fingerprint))
            continue; // the content is there already, under whatever name
        candidates.push_back(&item);
    }
    if (candidates.empty())
        return {};
    std::sort(candidates.begin(), candidates.end(),
              [](const SideIndex::Item* a, const SideIndex::Item* b) { return composedLess(a->path, b->path); });

    TakenNames taken(destinationItems.size() * 2 + candidates.size());
    for (auto& item : destinationItems) {
        const QString& name = SideIndex::identity(item);
        taken.add(&name, fileName);
        taken.addFolders(name);
    }

    ContentSet planned(candidates.size());
    QList<Transfer> transfers;
    transfers.reserve(qsizetype(candidates.size()));
    for (SideIndex::Item* item : candidates) {
        if (!planned.insert(item->fingerprint))
            continue; // only the first path of one content travels
        const QString& identity = SideIndex::identity(*item);
        if (taken.isFree(identity)) {
            taken.add(&identity, fileName);
            taken.addFolders(identity);
            transfers.append(Transfer{from, *item->path, *item->path, *item->fingerprint, Transfer::Reason::missing});
            continue;
        }
        const RelativePath destinationPath =
            conflictDestination(*item->path, item->fingerprint->shortText(), taken);
        const QString* name = taken.own(identityOf(destinationPath.string()));
        taken.add(name, fileName);
        taken.addFolders(*name);
        transfers.append(Transfer{from, *item->path, destinationPath, *item->fingerprint, Transfer::Reason::conflict});
    }
    return transfers;
}

} // namespace detail_UnionPlanner

SyncPlan UnionPlanner::plan(const Listing& local, const Listing& remote)
{
    detail_UnionPlanner::SideIndex localIndex(local);
    detail_UnionPlanner::SideIndex remoteIndex(remote);
    SyncPlan plan;
    plan.transfers = detail_UnionPlanner::oneWayStep(Side::local, localIndex, remoteIndex);
    plan.transfers += detail_UnionPlanner::oneWayStep(Side::remote, remoteIndex, localIndex);
    return plan;
}

QList<Transfer> UnionPlanner::oneWay(Side from, const Listing& source, const Listing& destination)
{
    detail_UnionPlanner::SideIndex sourceIndex(source);
    detail_UnionPlanner::SideIndex destinationIndex(destination);
    return detail_UnionPlanner::oneWayStep(from, sourceIndex, destinationIndex);
}

} // namespace kelvast
