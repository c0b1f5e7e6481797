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

/// Whether the piece's default lower case is `lower`; plain ASCII is
/// compared in place.
bool lowersTo(QStringView piece, const QString& lower)
{
    for (const QChar c : piece)
        if (c.unicode() >= 0x80)
            return unicode::lowercase(piece.toString()) == lower;
    if (piece.size() != lower.size())
        return false;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        char16_t unit = piece[i].unicode();
        if (unit >= u'A' && unit <= u'Z')
            unit = char16_t(unit + (u'a' - u'A'));
        if (unit != lower[i].unicode())
            return false;
    }
    return true;
}

} // namespace detail_CloudUploadPlanner

QStringList loweredPieces(const QString& folder)
{
    QStringList pieces;
    for (const QStringView piece : QStringView(folder).split(u'/', Qt::SkipEmptyParts))
        pieces.append(detail_CloudUploadPlanner::lowered(piece));
    return pieces;
}

std::optional<RelativePath> below(const RelativePath& path, const QStringList& folder)
{
    // A path's text has no empty pieces and no slash at either end.
    const QString& text = path.string();
    qsizetype at = 0;
    for (const QString& piece : folder) {
        const qsizetype slash = text.indexOf(QLatin1Char('/'), at);
        if (slash < 0 || !detail_CloudUploadPlanner::lowersTo(QStringView(text).sliced(at, slash - at), piece))
            return std::nullopt;
        at = slash + 1;
    }
    return RelativePath::make(at == 0 ? text : text.mid(at));
}

Listing within(const Listing& listing, const QString& folder)
{
    const QStringList mirror = loweredPieces(folder);
    if (mirror.isEmpty())
        return listing;

    // Of several drive paths that narrow to one path (folder pieces in
    // other letter cases, or composed apart) the first in path order wins.
    // Such pairs are rare: the drive path behind each entry is remembered
    // only from the first of them on, replaying the entries before it.
    Listing result;
    result.reserve(listing.size());
    QHash<RelativePath, const RelativePath*> chosenFrom; // narrowed path → drive path it came from
    const auto choose = [&](const Listing::const_iterator& it, RelativePath&& path) {
        const auto earlier = chosenFrom.constFind(path);
        if (earlier != chosenFrom.cend() && !(it.key() < **earlier))
            return;
        chosenFrom.insert(path, &it.key());
        result.insert(std::move(path), it.value());
    };
    bool tracking = false;
    for (auto it = listing.cbegin(); it != listing.cend(); ++it) {
        auto path = below(it.key(), mirror);
        if (!path)
            continue;
        if (!tracking) {
            const qsizetype before = result.size();
            Fingerprint& slot = result[*path];
            if (result.size() != before) {
                slot = it.value();
                continue;
            }
            tracking = true;
            result.clear();
            for (auto earlier = listing.cbegin(); earlier != it; ++earlier)
                if (auto earlierPath = below(earlier.key(), mirror))
                    choose(earlier, std::move(*earlierPath));
        }
        choose(it, std::move(*path));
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
