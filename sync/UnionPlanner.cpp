#include "sync/UnionPlanner.h"

#include <QHashFunctions>
#include <QStringList>
#include <QStringView>

#include <unicode/ustring.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <cstring>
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

// Names are compared by identity: full case folding, then NFC. The key kept
// for a name is its own text when it is plain ASCII (for which folding is
// exactly A–Z → a–z and NFC changes nothing) and its folded form otherwise.
// Hashing and comparing keys lower A–Z on the fly, which leaves folded text
// unchanged, so both kinds of key meet correctly and ASCII names, by far the
// most common, are never copied.
QString nameKey(const QString& text)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] >= 0x80)
            return RelativePath::identity(text);
    return text;
}

// Four UTF-16 units at once: A–Z become a–z, everything else stays.
inline std::uint64_t lowerFour(std::uint64_t x)
{
    constexpr std::uint64_t high = 0x8000800080008000ull;
    const std::uint64_t low15 = x & ~high;
    const std::uint64_t atLeastA = (low15 + 0x7fbf7fbf7fbf7fbfull) & high; // unit >= 'A'
    const std::uint64_t atMostZ = (0x805a805a805a805aull - low15) & high;  // unit <= 'Z'
    const std::uint64_t upper = atLeastA & atMostZ & ~(x & high);
    return x + (upper >> 10); // 0x8000 >> 10 == 0x20
}

inline char16_t lowerOne(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 0x20) : c;
}

size_t keyHash(QStringView key)
{
    const char16_t* p = key.utf16();
    const qsizetype n = key.size();
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ std::uint64_t(n);
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        std::uint64_t chunk;
        std::memcpy(&chunk, p + i, sizeof chunk);
        h = (h ^ lowerFour(chunk)) * 0xff51afd7ed558ccdull;
        h ^= h >> 29;
    }
    for (; i < n; ++i) {
        h = (h ^ lowerOne(p[i])) * 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 31;
    }
    return size_t(h ^ (h >> 32));
}

bool keysEqual(QStringView a, QStringView b)
{
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const char16_t* p = a.utf16();
    const char16_t* q = b.utf16();
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, p + i, sizeof x);
        std::memcpy(&y, q + i, sizeof y);
        if (x != y && lowerFour(x) != lowerFour(y))
            return false;
    }
    for (; i < n; ++i)
        if (lowerOne(p[i]) != lowerOne(q[i]))
            return false;
    return true;
}

// The path of an unfinished copy (its name ends with ".brevlin-partial");
// the same test as RelativePath::isPartialCopy without building the name.
bool isUnfinished(const RelativePath& path)
{
    static const QString suffix = RelativePath::partialSuffix();
    return path.string().endsWith(suffix);
}

size_t roundedCapacity(size_t entries)
{
    size_t capacity = 16;
    while (capacity < entries * 2)
        capacity <<= 1;
    return capacity;
}

// Asks for huge pages for the whole 2 MiB pages inside a big buffer. Fresh
// memory costs a page fault per 4 KiB page; a plan of a million files
// writes several hundred MiB of it.
void preferHugePages(const void* data, size_t bytes)
{
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    if (bytes < 4 * huge)
        return;
    const std::uintptr_t begin = (std::uintptr_t(data) + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + bytes) & ~(huge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

template <typename T>
void reserveLarge(std::vector<T>& v, size_t count)
{
    v.reserve(count);
    preferHugePages(v.data(), v.capacity() * sizeof(T));
}

// A zeroed array for the large tables. Big ones are mapped with huge pages
// where the system offers them: the tables are probed at random, and with
// small pages nearly every probe of a million-entry table misses the TLB.
template <typename T>
class LargeArray {
public:
    LargeArray() = default;
    LargeArray(const LargeArray&) = delete;
    LargeArray& operator=(const LargeArray&) = delete;
    ~LargeArray() { release(); }

    void assign(size_t count)
    {
        release();
        m_count = count;
        m_bytes = count * sizeof(T);
        if (m_bytes >= largeBytes) {
            m_bytes = (m_bytes + hugePage - 1) / hugePage * hugePage;
            void* p = ::mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p != MAP_FAILED) {
                ::madvise(p, m_bytes, MADV_HUGEPAGE);
                m_data = static_cast<T*>(p);
                m_mapped = true;
                return;
            }
        }
        m_data = static_cast<T*>(std::calloc(std::max<size_t>(count, 1), sizeof(T)));
        if (!m_data)
            throw std::bad_alloc();
    }

    void zero() { std::memset(static_cast<void*>(m_data), 0, m_count * sizeof(T)); }
    void swap(LargeArray& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_count, other.m_count);
        std::swap(m_bytes, other.m_bytes);
        std::swap(m_mapped, other.m_mapped);
    }

    size_t size() const { return m_count; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }

private:
    static constexpr size_t hugePage = size_t(2) << 20;
    static constexpr size_t largeBytes = size_t(4) << 20;

    void release()
    {
        if (m_mapped)
            ::munmap(m_data, m_bytes);
        else
            std::free(m_data);
        m_data = nullptr;
        m_count = 0;
        m_mapped = false;
    }

    T* m_data = nullptr;
    size_t m_count = 0;
    size_t m_bytes = 0;
    bool m_mapped = false;
};

// Open addressing with 8-byte slots (32 bits of hash, 32-bit index into an
// append-only list), so the tables of a million names stay small. A table is
// reset, not rebuilt, between the two steps of a plan.
struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t index = 0; // 0: empty; else position + 1
};

// The slots of one table with linear probing; the table doubles when half full.
class SlotTable {
public:
    void reset(size_t capacity)
    {
        if (m_slots.size() == capacity)
            m_slots.zero();
        else
            m_slots.assign(capacity);
        m_mask = capacity - 1;
    }

    size_t size() const { return m_slots.size(); }
    Slot& operator[](size_t i) { return m_slots[i]; }
    const Slot& operator[](size_t i) const { return m_slots[i]; }

    /// The slot of the entry of hash `h` that `same` accepts (given its
    /// index into the entry list), or the free slot where it belongs.
    template <typename Same>
    size_t find(std::uint32_t h, Same&& same) const
    {
        size_t i = h & m_mask;
        while (m_slots[i].index && !(m_slots[i].hash == h && same(m_slots[i].index - 1)))
            i = (i + 1) & m_mask;
        return i;
    }

    void grow()
    {
        LargeArray<Slot> old;
        old.assign(m_slots.size() * 2);
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (const Slot& s : old) {
            if (!s.index)
                continue;
            size_t i = s.hash & m_mask;
            while (m_slots[i].index)
                i = (i + 1) & m_mask;
            m_slots[i] = s;
        }
    }

private:
    LargeArray<Slot> m_slots;
    size_t m_mask = 0;
};

// A set of contents, over pointers into the listings.
class ContentSet {
public:
    static size_t hashOf(const Fingerprint& fp)
    {
        return qHashBits(fp.digest.utf16(), size_t(fp.digest.size()) * sizeof(char16_t), size_t(fp.size));
    }

    void reset(size_t expected)
    {
        m_slots.reset(roundedCapacity(expected + 1));
        m_entries.clear();
        reserveLarge(m_entries, expected);
    }

    bool contains(const Fingerprint& fp, size_t h) const { return m_slots[find(fp, std::uint32_t(h))].index != 0; }

    /// False when the content was already in the set.
    bool insert(const Fingerprint* fp, size_t h)
    {
        const std::uint32_t h32 = std::uint32_t(h);
        size_t i = find(*fp, h32);
        if (m_slots[i].index)
            return false;
        if ((m_entries.size() + 1) * 2 > m_slots.size()) {
            m_slots.grow();
            i = find(*fp, h32);
        }
        m_entries.push_back(fp);
        m_slots[i] = Slot{h32, std::uint32_t(m_entries.size())};
        return true;
    }

private:
    size_t find(const Fingerprint& fp, std::uint32_t h) const
    {
        return m_slots.find(h, [&](std::uint32_t index) {
            const Fingerprint* other = m_entries[index];
            return other->size == fp.size && other->digest == fp.digest;
        });
    }

    SlotTable m_slots;
    std::vector<const Fingerprint*> m_entries;
};

enum NameKind : std::uint8_t {
    fileName = 1,
    folderName = 2,
    // A folder whose every prefix is a folder and none a file; since a file
    // can never be added where a folder is, this stays true.
    cleanFolder = 4,
};

// The names in use on the destination, each marked as a file, a folder or
// both. Keys are looked up by views, so folder prefixes need no copies.
class TakenNames {
public:
    void reset(size_t expected)
    {
        m_slots.reset(roundedCapacity(expected + 1));
        m_names.clear();
        reserveLarge(m_names, expected);
        m_owned.clear();
    }

    std::uint8_t kinds(QStringView name) const { return kinds(name, keyHash(name)); }

    std::uint8_t kinds(QStringView name, size_t h) const
    {
        const Slot& s = m_slots[find(name, std::uint32_t(h))];
        return s.index ? m_names[s.index - 1].kinds : 0;
    }

    /// `name` must outlive the set (it is not copied).
    void addFile(const QString* name) { add(QStringView(*name), fileName, name, keyHash(*name)); }
    void addFile(const QString* name, size_t h) { add(QStringView(*name), fileName, name, h); }

    /// Adds `name` as a file when nothing of that name exists and none of its
    /// folders is a file (marking its folders); false otherwise.
    bool addFileIfFree(const QString* name, size_t h)
    {
        if (!foldersAreFree(*name))
            return false;
        const QStringView view(*name);
        const std::uint32_t h32 = std::uint32_t(h);
        size_t i = find(view, h32);
        if (m_slots[i].index) {
            Entry& e = m_names[m_slots[i].index - 1];
            if (e.kinds != 0)
                return false;
            e.kinds = fileName;
            return true;
        }
        insertAt(i, view, h32, name, fileName);
        return true;
    }

    /// Marks every folder above `name` as a folder.
    void addFolders(QStringView name)
    {
        const qsizetype slash = name.lastIndexOf(u'/');
        if (slash < 0)
            return;
        const QStringView parent = name.left(slash);
        if (kinds(parent) & folderName)
            return; // its prefixes were marked with it
        for (qsizetype s = name.indexOf(u'/'); s >= 0 && s <= slash; s = name.indexOf(u'/', s + 1))
            add(name.left(s), folderName, nullptr, keyHash(name.left(s)));
    }

    /// No folder above `name` is a file; remembered per folder.
    bool foldersAreFree(QStringView name)
    {
        const qsizetype slash = name.lastIndexOf(u'/');
        if (slash < 0)
            return true;
        const QStringView parent = name.left(slash);
        if (kinds(parent) & cleanFolder)
            return true;
        for (qsizetype s = name.indexOf(u'/'); s >= 0 && s <= slash; s = name.indexOf(u'/', s + 1))
            if (kinds(name.left(s)) & fileName)
                return false;
        addFolders(name);
        add(parent, cleanFolder, nullptr, keyHash(parent));
        return true;
    }

    /// Whether a path may be written: nothing of that name exists and none
    /// of its folders is a file. Marks nothing.
    bool isFreeConst(QStringView name) const
    {
        if (kinds(name) != 0)
            return false;
        for (qsizetype s = name.indexOf(u'/'); s >= 0; s = name.indexOf(u'/', s + 1))
            if (kinds(name.left(s)) & fileName)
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
    struct Entry {
        const QString* name;
        std::uint8_t kinds;
    };

    void add(QStringView view, std::uint8_t kind, const QString* stored, size_t h)
    {
        const std::uint32_t h32 = std::uint32_t(h);
        const size_t i = find(view, h32);
        if (m_slots[i].index) {
            m_names[m_slots[i].index - 1].kinds |= kind;
            return;
        }
        insertAt(i, view, h32, stored, kind);
    }

    void insertAt(size_t i, QStringView view, std::uint32_t h32, const QString* stored, std::uint8_t kind)
    {
        if ((m_names.size() + 1) * 2 > m_slots.size()) {
            m_slots.grow();
            i = find(view, h32);
        }
        if (!stored)
            stored = own(view.toString());
        m_names.push_back(Entry{stored, kind});
        m_slots[i] = Slot{h32, std::uint32_t(m_names.size())};
    }

    size_t find(QStringView name, std::uint32_t h) const
    {
        return m_slots.find(h, [&](std::uint32_t index) { return keysEqual(*m_names[index].name, name); });
    }

    SlotTable m_slots;
    std::vector<Entry> m_names;
    std::deque<QString> m_owned;
};

// One listing prepared for planning: its entries with their name keys and
// hashes, each built once and only when first needed.
class SideIndex {
public:
    struct Item {
        const RelativePath* path;
        const Fingerprint* fingerprint;
        const QString* key = nullptr;
        size_t keyHash = 0;
        size_t contentHash = 0;
        bool hasContentHash = false;
    };

    explicit SideIndex(const Listing& listing)
    {
        reserveLarge(m_items, size_t(listing.size()));
        for (auto it = listing.cbegin(); it != listing.cend(); ++it)
            m_items.push_back(Item{&it.key(), &it.value()});
    }

    std::vector<Item>& items() { return m_items; }

    const QString& key(Item& item)
    {
        if (!item.key) {
            const QString& text = item.path->string();
            QString k = nameKey(text);
            if (k.constData() == text.constData()) {
                item.key = &text; // plain ASCII: the path's own text
            } else {
                m_folded.push_back(std::move(k));
                item.key = &m_folded.back();
            }
            item.keyHash = keyHash(*item.key);
        }
        return *item.key;
    }

    static size_t contentHash(Item& item)
    {
        if (!item.hasContentHash) {
            item.contentHash = ContentSet::hashOf(*item.fingerprint);
            item.hasContentHash = true;
        }
        return item.contentHash;
    }

private:
    std::vector<Item> m_items;
    std::deque<QString> m_folded;
};

// A source entry waiting for its place in path order.
struct Candidate {
    QStringView composed;
    SideIndex::Item* item;
    // No UTF-16 unit from the surrogates upwards: unit order is scalar order.
    bool plain;
};

// The tables of one plan, kept for both of its steps.
struct Workspace {
    ContentSet contents;
    ContentSet planned;
    TakenNames taken;
};

bool candidateLess(const Candidate& a, const Candidate& b)
{
    if (a.plain && b.plain)
        return a.composed.compare(b.composed) < 0;
    return u_strCompare(reinterpret_cast<const UChar*>(a.composed.utf16()), int32_t(a.composed.size()),
                        reinterpret_cast<const UChar*>(b.composed.utf16()), int32_t(b.composed.size()), true)
        < 0;
}

// Four UTF-16 units from `depth` on as one number whose order is the
// scalar-value order: units from the surrogates upwards are shifted so that
// supplementary characters (surrogate pairs) sort after U+E000…U+FFFF. Past
// the end the units are 0, which no path contains, so shorter sorts first.
std::uint64_t chunkAt(QStringView text, qsizetype depth)
{
    std::uint64_t chunk = 0;
    for (qsizetype k = depth; k < depth + 4; ++k) {
        std::uint64_t unit = 0;
        if (k < text.size()) {
            unit = text[k].unicode();
            if (unit >= 0xD800)
                unit = unit >= 0xE000 ? unit - 0x800 : unit + 0x2000;
        }
        chunk = (chunk << 16) | unit;
    }
    return chunk;
}

// Multikey quicksort over four units at a time: each round reads only the
// next piece of every text, so long common folder prefixes are compared once
// per group instead of once per comparison.
void sortCandidates(std::vector<Candidate>& candidates)
{
    struct Task {
        size_t first;
        size_t last;
        qsizetype depth;
        bool chunksReady;
    };
    std::vector<std::uint64_t> chunks;
    reserveLarge(chunks, candidates.size());
    chunks.resize(candidates.size());
    std::vector<Task> tasks{{0, candidates.size(), 0, false}};
    while (!tasks.empty()) {
        const Task task = tasks.back();
        tasks.pop_back();
        const size_t count = task.last - task.first;
        if (count < 2)
            continue;
        if (count <= 16) {
            std::sort(candidates.begin() + qsizetype(task.first), candidates.begin() + qsizetype(task.last), candidateLess);
            continue;
        }
        if (!task.chunksReady)
            for (size_t i = task.first; i < task.last; ++i)
                chunks[i] = chunkAt(candidates[i].composed, task.depth);
        std::uint64_t a = chunks[task.first];
        std::uint64_t b = chunks[task.first + count / 2];
        std::uint64_t c = chunks[task.last - 1];
        const std::uint64_t pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
        size_t lt = task.first;
        size_t i = task.first;
        size_t gt = task.last;
        while (i < gt) {
            if (chunks[i] < pivot) {
                std::swap(candidates[lt], candidates[i]);
                std::swap(chunks[lt], chunks[i]);
                ++lt;
                ++i;
            } else if (chunks[i] > pivot) {
                --gt;
                std::swap(candidates[i], candidates[gt]);
                std::swap(chunks[i], chunks[gt]);
            } else {
                ++i;
            }
        }
        tasks.push_back({task.first, lt, task.depth, true});
        tasks.push_back({gt, task.last, task.depth, true});
        if ((pivot & 0xFFFF) != 0) // the texts go on: compare their next units
            tasks.push_back({lt, gt, task.depth + 4, false});
    }
}

bool isPlain(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0xD800)
            return false;
    return true;
}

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
    if (taken.isFreeConst(nameKey(placed.string())))
        return placed;
    int counter = 1;
    RelativePath candidate = suffixed(placed, counter++);
    while (!taken.isFreeConst(nameKey(candidate.string())))
        candidate = suffixed(placed, counter++);
    return candidate;
}

// The entries of `source` that may travel to `destination`, in path order.
// Entries that are skipped whatever their order are dropped before sorting.
std::vector<Candidate> candidatesFor(SideIndex& source, SideIndex& destination, ContentSet& destinationContents)
{
    auto& sourceItems = source.items();
    auto& destinationItems = destination.items();

    // An unfinished copy does not hold its content: it is removed as a
    // leftover, so the content still needs a real copy.
    destinationContents.reset(destinationItems.size());
    for (auto& item : destinationItems)
        if (!isUnfinished(*item.path))
            destinationContents.insert(item.fingerprint, SideIndex::contentHash(item));

    std::vector<Candidate> candidates;
    reserveLarge(candidates, sourceItems.size());
    for (auto& item : sourceItems) {
        if (item.fingerprint->size <= 0)
            continue; // empty files are never transferred
        if (isUnfinished(*item.path))
            continue; // an unfinished copy
        if (destinationContents.contains(*item.fingerprint, SideIndex::contentHash(item)))
            continue; // the content is there already, under whatever name
        const QString& composed = item.path->composed();
        source.key(item); // while the text is at hand
        candidates.push_back(Candidate{QStringView(composed), &item, isPlain(composed)});
    }
    sortCandidates(candidates);
    return candidates;
}

void planStep(Side from, SideIndex& source, SideIndex& destination, const std::vector<Candidate>& candidates,
              Workspace& workspace, QList<Transfer>& transfers)
{
    if (candidates.empty())
        return;
    auto& destinationItems = destination.items();

    // Room for the files, the planned copies and their folders.
    TakenNames& taken = workspace.taken;
    taken.reset(destinationItems.size() + destinationItems.size() / 8 + candidates.size() + 64);
    for (auto& item : destinationItems) {
        const QString& name = destination.key(item);
        taken.addFile(&name, item.keyHash);
        taken.addFolders(name);
    }

    ContentSet& planned = workspace.planned;
    planned.reset(candidates.size());
    for (const Candidate& candidate : candidates) {
        SideIndex::Item* item = candidate.item;
        if (!planned.insert(item->fingerprint, SideIndex::contentHash(*item)))
            continue; // only the first path of one content travels
        const QString& name = source.key(*item);
        if (taken.addFileIfFree(&name, item->keyHash)) {
            transfers.append(Transfer{from, *item->path, *item->path, *item->fingerprint, Transfer::Reason::missing});
            continue;
        }
        const RelativePath destinationPath =
            conflictDestination(*item->path, item->fingerprint->shortText(), taken);
        const QString* destinationName = taken.own(nameKey(destinationPath.string()));
        taken.addFile(destinationName);
        taken.addFolders(*destinationName);
        transfers.append(Transfer{from, *item->path, destinationPath, *item->fingerprint, Transfer::Reason::conflict});
    }
}

} // namespace detail_UnionPlanner

SyncPlan UnionPlanner::plan(const Listing& local, const Listing& remote)
{
    detail_UnionPlanner::SideIndex localIndex(local);
    detail_UnionPlanner::SideIndex remoteIndex(remote);
    detail_UnionPlanner::Workspace workspace;
    const auto uploads = detail_UnionPlanner::candidatesFor(localIndex, remoteIndex, workspace.contents);
    const auto downloads = detail_UnionPlanner::candidatesFor(remoteIndex, localIndex, workspace.contents);
    SyncPlan plan;
    plan.transfers.reserve(qsizetype(uploads.size() + downloads.size()));
    detail_UnionPlanner::preferHugePages(plan.transfers.constData(), size_t(plan.transfers.capacity()) * sizeof(Transfer));
    detail_UnionPlanner::planStep(Side::local, localIndex, remoteIndex, uploads, workspace, plan.transfers);
    detail_UnionPlanner::planStep(Side::remote, remoteIndex, localIndex, downloads, workspace, plan.transfers);
    return plan;
}

QList<Transfer> UnionPlanner::oneWay(Side from, const Listing& source, const Listing& destination)
{
    detail_UnionPlanner::SideIndex sourceIndex(source);
    detail_UnionPlanner::SideIndex destinationIndex(destination);
    detail_UnionPlanner::Workspace workspace;
    const auto candidates = detail_UnionPlanner::candidatesFor(sourceIndex, destinationIndex, workspace.contents);
    QList<Transfer> transfers;
    transfers.reserve(qsizetype(candidates.size()));
    detail_UnionPlanner::preferHugePages(transfers.constData(), size_t(transfers.capacity()) * sizeof(Transfer));
    detail_UnionPlanner::planStep(from, sourceIndex, destinationIndex, candidates, workspace, transfers);
    return transfers;
}

} // namespace kelvast
