#include "library/OrganizePlace.h"

#include "core/Saturating.h"
#include "core/Unicode.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kelvast {

OrganizePlace::OrganizePlace(QString root, QString name, Kind kind)
    : root(std::move(root)), name(std::move(name)), kind(kind)
{}

const QList<OrganizePlace::MacFolder>& OrganizePlace::macFolders()
{
    static const QList<MacFolder> folders{
        {QStringLiteral("Pictures"), QStringLiteral("Bilder")},
        {QStringLiteral("Movies"), QStringLiteral("Filme")},
        {QStringLiteral("Desktop"), QStringLiteral("Schreibtisch")},
        {QStringLiteral("Downloads"), QStringLiteral("Downloads")},
        {QStringLiteral("Documents"), QStringLiteral("Dokumente")},
    };
    return folders;
}

QString OrganizePlace::macName(const QString& folder)
{
    for (const MacFolder& known : macFolders())
        if (known.folder == folder)
            return known.title;
    return folder;
}

QString OrganizePlace::display(const QString& path) const
{
    if (kind != Kind::mac)
        return path;
    QStringList pieces = path.split(QLatin1Char('/'));
    pieces.first() = macName(pieces.first());
    return pieces.join(QLatin1Char('/'));
}

qint64 OrganizePlace::totalBytes() const
{
    qint64 sum = 0;
    for (const OrganizeFolder& folder : folders)
        sum = saturatingAdd(sum, folder.totalBytes());
    return sum;
}

namespace detail_OrganizePlace {

// One table of every folder, summed over the kinds given.
template <typename Value>
qint64 sumOf(const QList<OrganizeFolder>& folders, OrganizeKindTable<Value> OrganizeFolder::*table,
             std::initializer_list<OrganizeKind> kinds)
{
    qint64 sum = 0;
    for (const OrganizeFolder& folder : folders)
        for (const OrganizeKind kind : kinds)
            sum = saturatingAdd(sum, (folder.*table).value(kind));
    return sum;
}

} // namespace detail_OrganizePlace

qint64 OrganizePlace::bytes(std::initializer_list<OrganizeKind> kinds) const
{
    return detail_OrganizePlace::sumOf(folders, &OrganizeFolder::bytes, kinds);
}

int OrganizePlace::count(std::initializer_list<OrganizeKind> kinds) const
{
    const qint64 sum = detail_OrganizePlace::sumOf(folders, &OrganizeFolder::counts, kinds);
    return int(std::min<qint64>(sum, std::numeric_limits<int>::max()));
}

QSet<QString> OrganizePlace::topLevel() const
{
    QSet<QString> names;
    for (const OrganizeFolder& folder : folders) {
        const QStringList parts = folder.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!parts.isEmpty())
            names.insert(unicode::lowercase(parts.first()));
    }
    return names;
}

QString toString(OrganizePlace::Kind kind)
{
    switch (kind) {
    case OrganizePlace::Kind::mac:
        return QStringLiteral("mac");
    case OrganizePlace::Kind::drive:
        return QStringLiteral("drive");
    case OrganizePlace::Kind::folder:
        return QStringLiteral("folder");
    }
    return QStringLiteral("folder");
}

namespace organizeplace {

std::optional<OrganizePlace::Kind> kindFromString(const QString& rawValue)
{
    for (const OrganizePlace::Kind kind :
         {OrganizePlace::Kind::mac, OrganizePlace::Kind::drive, OrganizePlace::Kind::folder})
        if (toString(kind) == rawValue)
            return kind;
    return std::nullopt;
}

} // namespace organizeplace

size_t qHash(const OrganizePlace::Loose& loose, size_t seed)
{
    return qHashMulti(seed, loose.path, loose.bytes);
}

size_t qHash(const OrganizePlace& place, size_t seed)
{
    seed = qHashMulti(seed, place.root, place.name, place.kind, place.emptyFolders, place.resolveProjects,
                      place.projectFiles, bool(place.capacity), place.capacity.value_or(0), bool(place.available),
                      place.available.value_or(0));
    for (const OrganizeFolder& folder : place.folders)
        seed = qHash(folder, seed);
    for (const OrganizeJunk::Item& item : place.junk)
        seed = qHash(item, seed);
    for (const OrganizePlace::Loose& loose : place.looseFiles)
        seed = qHash(loose, seed);
    return seed;
}

} // namespace kelvast
