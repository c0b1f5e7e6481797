#include "library/OrganizeDuplicates.h"

#include "core/Unicode.h"
#include "library/OrganizeKind.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace kelvast::OrganizeDuplicates {

namespace detail_OrganizeDuplicates {

QStringView nameOf(const QString& path)
{
    QStringView view(path);
    while (view.endsWith(QLatin1Char('/')))
        view.chop(1);
    if (view.isEmpty())
        return QStringView(path);
    return view.sliced(view.lastIndexOf(QLatin1Char('/')) + 1);
}

// The buckets of the first pass, keyed by lower-cased name and size. A name
// of plain ASCII is hashed and compared with its letters lowered on the
// fly; any other name is lowered with the full mapping first. The table is
// open addressing over 8-byte slots (a hash tag and a bucket number), and
// the files of a bucket are chained by index, so a million files cost no
// allocation per file.
class BucketTable {
public:
    struct Bucket {
        int first = -1;
        int last = -1;
        int count = 0;
    };

    BucketTable(const QList<File>& files) : m_files(files)
    {
        std::size_t capacity = 16;
        while (capacity < std::size_t(files.size()) * 2)
            capacity *= 2;
        m_slots.assign(capacity, Slot{});
        m_next.assign(std::size_t(files.size()), -1);
    }

    void add(int file)
    {
        const QStringView name = nameOf(m_files[file].path);
        const qint64 bytes = m_files[file].bytes;
        QString lowered;
        const std::uint64_t hash = hashOf(name, bytes, lowered);
        const std::uint32_t tag = std::uint32_t(hash >> 32) | 1u;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = std::size_t(hash) & mask;; slot = (slot + 1) & mask) {
            Slot& s = m_slots[slot];
            if (s.tag == 0) {
                s.tag = tag;
                s.bucket = int(m_buckets.size());
                m_buckets.push_back(Bucket{file, file, 1});
                return;
            }
            if (s.tag != tag)
                continue;
            Bucket& bucket = m_buckets[std::size_t(s.bucket)];
            const File& first = m_files[bucket.first];
            if (first.bytes == bytes && sameLowered(nameOf(first.path), name, lowered)) {
                m_next[std::size_t(bucket.last)] = file;
                bucket.last = file;
                ++bucket.count;
                return;
            }
        }
    }

    const std::vector<Bucket>& buckets() const { return m_buckets; }
    int next(int file) const { return m_next[std::size_t(file)]; }

private:
    struct Slot {
        std::uint32_t tag = 0; // 0: empty
        int bucket = -1;
    };

    static bool isAscii(QStringView text)
    {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    }
    static char16_t asciiLower(char16_t u) { return u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u; }

    // FNV-1a over the lowered name, then the size; `lowered` receives the
    // lowered text of a name that is not plain ASCII.
    static std::uint64_t hashOf(QStringView name, qint64 bytes, QString& lowered)
    {
        std::uint64_t h = 14695981039346656037ull;
        const auto mix = [&h](char16_t u) { h = (h ^ u) * 1099511628211ull; };
        if (isAscii(name)) {
            for (const QChar c : name)
                mix(asciiLower(c.unicode()));
        } else {
            lowered = unicode::lowercase(name.toString());
            for (const QChar c : lowered)
                mix(c.unicode());
        }
        h ^= std::uint64_t(bytes) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return h ^ (h >> 32);
    }

    static bool sameLowered(QStringView a, QStringView b, const QString& bLowered)
    {
        if (bLowered.isNull() && isAscii(a)) {
            if (a.size() != b.size())
                return false;
            for (qsizetype i = 0; i < a.size(); ++i)
                if (asciiLower(a[i].unicode()) != asciiLower(b[i].unicode()))
                    return false;
            return true;
        }
        const QString right = bLowered.isNull() ? organizekind::lowered(b) : bLowered;
        return organizekind::lowered(a) == right;
    }

    const QList<File>& m_files;
    std::vector<Slot> m_slots;
    std::vector<Bucket> m_buckets;
    std::vector<int> m_next;
};

bool textLess(const QString& a, const QString& b)
{
    return unicode::compareCodePoints(a, b) < 0;
}

bool byPlaceThenPath(const File& a, const File& b)
{
    const int place = unicode::compareCodePoints(a.place, b.place);
    if (place != 0)
        return place < 0;
    return textLess(a.path, b.path);
}

bool isMac(const PlaceKinds& kinds, const QString& place)
{
    const auto it = kinds.constFind(place);
    return it != kinds.constEnd() && *it == OrganizePlace::Kind::mac;
}

bool isKnownOther(const PlaceKinds& kinds, const QString& place)
{
    const auto it = kinds.constFind(place);
    return it != kinds.constEnd() && *it != OrganizePlace::Kind::mac;
}

bool isWorthReading(const std::vector<qsizetype>& bucket, const QList<File>& files, const PlaceKinds& kinds)
{
    if (bucket.size() < 2)
        return false;
    const qint64 bytes = files[bucket.front()].bytes;
    if (bytes >= minimumBytes)
        return true;
    if (bytes <= 0)
        return false;
    bool mac = false;
    bool other = false;
    for (const qsizetype i : bucket) {
        mac = mac || isMac(kinds, files[i].place);
        other = other || isKnownOther(kinds, files[i].place);
    }
    return mac && other;
}

// One group from copies already ordered by place, then path.
Group group(QList<File> copies, const PlaceKinds& kinds)
{
    Group result;
    result.name = copies.front().name();
    result.bytes = copies.front().bytes;
    QSet<QString> placesMet;
    QList<File> kept;
    QList<File> samePlace;
    for (const File& copy : copies) {
        if (placesMet.contains(copy.place)) {
            samePlace.push_back(copy);
        } else {
            placesMet.insert(copy.place);
            kept.push_back(copy);
        }
    }
    QList<File> macExtras;
    const bool keptElsewhere =
        std::any_of(kept.begin(), kept.end(), [&](const File& file) { return !isMac(kinds, file.place); });
    if (keptElsewhere) {
        for (const File& file : kept)
            if (isMac(kinds, file.place))
                macExtras.push_back(file);
        std::stable_sort(macExtras.begin(), macExtras.end(),
                         [](const File& a, const File& b) { return textLess(a.path, b.path); });
    }
    result.verdict = !samePlace.isEmpty() ? Verdict::samePlace
        : !macExtras.isEmpty()            ? Verdict::macCopy
                                          : Verdict::backup;
    result.extra = std::move(samePlace);
    result.extra.append(macExtras);
    result.files = std::move(copies);
    return result;
}

} // namespace detail_OrganizeDuplicates

QString File::name() const
{
    return detail_OrganizeDuplicates::nameOf(path).toString();
}

size_t qHash(const File& file, size_t seed)
{
    return qHashMulti(seed, file.place, file.path, file.bytes, bool(file.fingerprint),
                      file.fingerprint.value_or(QString()));
}

QString Group::id() const
{
    const QString fingerprint = files.isEmpty() ? QString() : files.front().fingerprint.value_or(QString());
    return organizekind::lowered(name) + QLatin1Char('|') + QString::number(bytes) + QLatin1Char('|') + fingerprint;
}

qint64 Group::wasted() const
{
    qint64 result = 0;
    if (__builtin_mul_overflow(bytes, qint64(extra.size()), &result))
        return bytes < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return result;
}

size_t qHash(const Group& group, size_t seed)
{
    seed = qHashMulti(seed, group.name, group.bytes, group.verdict);
    for (const File& file : group.files)
        seed = qHash(file, seed);
    for (const File& file : group.extra)
        seed = qHash(file, seed);
    return seed;
}

QList<QList<File>> candidates(const QList<File>& files, const PlaceKinds& kinds)
{
    using namespace detail_OrganizeDuplicates;
    // One pass with one table lookup per file; only the kept buckets get
    // their text key, their copies and a sort.
    BucketTable table(files);
    for (qsizetype i = 0; i < files.size(); ++i)
        if (files[i].bytes > 0)
            table.add(int(i));

    struct Kept {
        QString key;
        QList<File> files;
    };
    std::vector<Kept> kept;
    std::vector<qsizetype> members;
    for (const BucketTable::Bucket& bucket : table.buckets()) {
        if (bucket.count < 2)
            continue;
        members.clear();
        for (int i = bucket.first; i != -1; i = table.next(i))
            members.push_back(i);
        if (!isWorthReading(members, files, kinds))
            continue;
        const File& first = files[bucket.first];
        const QString key = organizekind::lowered(nameOf(first.path)) + QLatin1Char('|') + QString::number(first.bytes);
        Kept entry;
        entry.key = unicode::isNfc(key) ? key : unicode::nfc(key);
        entry.files.reserve(qsizetype(members.size()));
        for (const qsizetype i : members)
            entry.files.push_back(files[i]);
        std::stable_sort(entry.files.begin(), entry.files.end(), byPlaceThenPath);
        kept.push_back(std::move(entry));
    }
    std::sort(kept.begin(), kept.end(),
              [](const Kept& a, const Kept& b) { return unicode::compareScalars(a.key, b.key) < 0; });

    QList<QList<File>> result;
    result.reserve(qsizetype(kept.size()));
    for (Kept& entry : kept)
        result.push_back(std::move(entry.files));
    return result;
}

QList<Group> groups(const QList<File>& files, const PlaceKinds& kinds)
{
    using namespace detail_OrganizeDuplicates;
    QList<Group> result;
    for (const QList<File>& bucket : candidates(files, kinds)) {
        // Gatherings by fingerprint in the order first met; the bucket is
        // ordered by place and path already, and so is each gathering.
        // Most buckets hold a handful of copies: a linear search, and a
        // table only for a bucket with many fingerprints.
        std::vector<QString> fingerprints;
        QHash<QString, qsizetype> index;
        std::vector<QList<File>> gatherings;
        for (const File& file : bucket) {
            const QString fingerprint = file.fingerprint.value_or(QString());
            qsizetype at = -1;
            if (index.isEmpty()) {
                const auto it = std::find(fingerprints.begin(), fingerprints.end(), fingerprint);
                if (it != fingerprints.end())
                    at = qsizetype(it - fingerprints.begin());
            } else {
                at = index.value(fingerprint, -1);
            }
            if (at < 0) {
                at = qsizetype(gatherings.size());
                fingerprints.push_back(fingerprint);
                gatherings.emplace_back();
                if (!index.isEmpty() || fingerprints.size() > 16)
                    for (qsizetype k = index.size(); k < qsizetype(fingerprints.size()); ++k)
                        index.insert(fingerprints[std::size_t(k)], k);
            }
            gatherings[std::size_t(at)].push_back(file);
        }
        for (QList<File>& copies : gatherings)
            if (copies.size() >= 2)
                result.push_back(group(std::move(copies), kinds));
    }

    struct Order {
        qint64 wasted;
        QString name;
        QString id;
    };
    std::vector<Order> order;
    order.reserve(std::size_t(result.size()));
    for (const Group& g : result)
        order.push_back({g.wasted(), unicode::isNfc(g.name) ? g.name : unicode::nfc(g.name), g.id()});
    std::vector<qsizetype> positions(std::size_t(result.size()));
    std::iota(positions.begin(), positions.end(), qsizetype(0));
    std::sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
        const Order& x = order[std::size_t(a)];
        const Order& y = order[std::size_t(b)];
        if (x.wasted != y.wasted)
            return x.wasted > y.wasted;
        if (const int c = unicode::compareScalars(x.name, y.name); c != 0)
            return c < 0;
        return unicode::compareCodePoints(x.id, y.id) < 0;
    });
    QList<Group> sorted;
    sorted.reserve(result.size());
    for (const qsizetype p : positions)
        sorted.push_back(std::move(result[p]));
    return sorted;
}

} // namespace kelvast::OrganizeDuplicates
