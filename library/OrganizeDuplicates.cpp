#include "library/OrganizeDuplicates.h"

#include "core/Unicode.h"
#include "library/OrganizeKind.h"

#include <algorithm>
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

QString bucketKey(const File& file)
{
    return organizekind::lowered(nameOf(file.path)) + QLatin1Char('|') + QString::number(file.bytes);
}

bool textLess(const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) < 0; }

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
    const bool keptElsewhere = std::any_of(kept.begin(), kept.end(),
                                           [&](const File& file) { return !isMac(kinds, file.place); });
    if (keptElsewhere) {
        for (const File& file : kept)
            if (isMac(kinds, file.place))
                macExtras.push_back(file);
        std::stable_sort(macExtras.begin(), macExtras.end(),
                         [](const File& a, const File& b) { return textLess(a.path, b.path); });
    }
    result.verdict = !samePlace.isEmpty() ? Verdict::samePlace
                     : !macExtras.isEmpty() ? Verdict::macCopy
                                            : Verdict::backup;
    result.extra = std::move(samePlace);
    result.extra.append(macExtras);
    result.files = std::move(copies);
    return result;
}

} // namespace detail_OrganizeDuplicates

QString File::name() const { return detail_OrganizeDuplicates::nameOf(path).toString(); }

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
    // Buckets as lists of indices, keyed by text; only the kept ones are
    // copied out and sorted.
    QHash<QString, qsizetype> index;
    index.reserve(files.size());
    std::vector<std::vector<qsizetype>> buckets;
    std::vector<QString> keys;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (files[i].bytes <= 0)
            continue;
        QString key = bucketKey(files[i]);
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.insert(key, qsizetype(buckets.size()));
            buckets.emplace_back();
            keys.push_back(std::move(key));
        }
        buckets[std::size_t(*it)].push_back(i);
    }

    struct Kept {
        QString key;
        QList<File> files;
    };
    std::vector<Kept> kept;
    for (std::size_t b = 0; b < buckets.size(); ++b) {
        if (!isWorthReading(buckets[b], files, kinds))
            continue;
        Kept entry;
        entry.key = unicode::isNfc(keys[b]) ? keys[b] : unicode::nfc(keys[b]);
        entry.files.reserve(qsizetype(buckets[b].size()));
        for (const qsizetype i : buckets[b])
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
        QHash<QString, qsizetype> index;
        std::vector<QList<File>> gatherings;
        for (const File& file : bucket) {
            const QString fingerprint = file.fingerprint.value_or(QString());
            auto it = index.find(fingerprint);
            if (it == index.end()) {
                it = index.insert(fingerprint, qsizetype(gatherings.size()));
                gatherings.emplace_back();
            }
            gatherings[std::size_t(*it)].push_back(file);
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
