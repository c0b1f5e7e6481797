#include "sync/CloudUploadPlanner.h"

#include "core/Unicode.h"

#include <QStringList>

namespace kelvast {

namespace detail_CloudUploadPlanner {

// Default lower-case mapping without a locale; ASCII needs no ICU.
QString lowered(QStringView piece)
{
    for (const QChar c : piece)
        if (c.unicode() >= 0x80)
            return unicode::lowercase(piece.toString());
    return piece.toString().toLower();
}

} // namespace detail_CloudUploadPlanner

Listing within(const Listing& listing, const QString& folder)
{
    using namespace detail_CloudUploadPlanner;
    QStringList mirror;
    for (const QStringView piece : QStringView(folder).split(u'/', Qt::SkipEmptyParts))
        mirror.append(lowered(piece));
    if (mirror.isEmpty())
        return listing;

    Listing result;
    QHash<RelativePath, const RelativePath*> chosenFrom; // narrowed path → drive path it came from
    for (auto it = listing.cbegin(); it != listing.cend(); ++it) {
        const QList<QStringView> pieces = QStringView(it.key().string()).split(u'/', Qt::SkipEmptyParts);
        if (pieces.size() <= mirror.size())
            continue;
        bool inside = true;
        for (qsizetype i = 0; i < mirror.size() && inside; ++i)
            inside = lowered(pieces[i]) == mirror[i];
        if (!inside)
            continue;
        QString rest;
        for (qsizetype i = mirror.size(); i < pieces.size(); ++i) {
            if (!rest.isEmpty())
                rest += QLatin1Char('/');
            rest += pieces[i];
        }
        const auto path = RelativePath::make(rest);
        if (!path)
            continue;
        const auto earlier = chosenFrom.constFind(*path);
        if (earlier != chosenFrom.cend() && !(it.key() < **earlier)) // the first in path order wins
            continue;
        chosenFrom.insert(*path, &it.key());
        result.insert(*path, it.value());
    }
    return result;
}

SyncPlan CloudUploadPlanner::plan(const Listing& library, const Listing& drive, const QString& mirror,
                                  const std::optional<QSet<QString>>& folders)
{
    SyncPlan uploads;
    uploads.transfers = UnionPlanner::oneWay(Side::local, library, within(drive, mirror));

    QSet<Fingerprint> onDrive;
    onDrive.reserve(drive.size());
    for (auto it = drive.cbegin(); it != drive.cend(); ++it)
        onDrive.insert(it.value());
    return SyncScope(SyncScope::Direction::uploadOnly, folders).apply(uploads.skippingUploads(onDrive));
}

} // namespace kelvast
