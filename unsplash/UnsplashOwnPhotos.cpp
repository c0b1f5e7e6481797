/*
 * Prepares the user's Unsplash photos for display and for passing them on. Rows are made by
 * joining photos to originals through the photo id and then to portfolio stages through the
 * original's path, after which they are filtered and sorted; the totals are summed from whatever
 * rows are passed in. The remaining helpers find an unused file name, turn an absolute path into
 * one relative to the library, and compose an Instagram caption. Apart from the check for existing
 * files, the results depend only on the arguments and the built-in web address.
 */
#include "unsplash/UnsplashOwnPhotos.h"

#include "core/Unicode.h"
#include "platform/Posix.h"
#include "unsplash/UnsplashConfig.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <vector>

namespace kelvast::unsplash {

namespace detail_UnsplashOwnPhotos {

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // A sum can overflow only when both numbers have the same sign, so the sign of b tells which
    // end was passed: the maximum plus 1 stays the maximum.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

/// The sort key of a photo under an order: larger comes first.
qint64 sortKey(const UnsplashPhoto& photo, UnsplashPhotoOrder order)
{
    switch (order) {
    case UnsplashPhotoOrder::views:
        // An unknown count becomes -1 and so sorts after a known 0.
        return photo.views.value_or(-1);
    case UnsplashPhotoOrder::downloads:
        return photo.downloads.value_or(-1);
    case UnsplashPhotoOrder::newest:
        // Photos without a usable date get the smallest key and come last.
        return photo.uploadedAt && photo.uploadedAt->isValid() ? photo.uploadedAt->toMSecsSinceEpoch()
                                                               : std::numeric_limits<qint64>::min();
    }
    return 0;
}

bool exists(const QString& path)
{
    struct stat info {};
    // lstat does not follow links, so a symbolic link occupies its name even if its target is
    // gone.
    return posix::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace detail_UnsplashOwnPhotos

namespace unsplashPhotoOrder {

QString rawValue(UnsplashPhotoOrder order)
{
    switch (order) {
    case UnsplashPhotoOrder::views:
        return QStringLiteral("views");
    case UnsplashPhotoOrder::downloads:
        return QStringLiteral("downloads");
    case UnsplashPhotoOrder::newest:
        return QStringLiteral("newest");
    }
    return {};
}

std::optional<UnsplashPhotoOrder> fromRawValue(const QString& raw)
{
    // Searching through rawValue keeps both directions in step: a spelling changed there is also
    // the one accepted here.
    for (const UnsplashPhotoOrder order : allCases)
        if (rawValue(order) == raw)
            return order;
    return std::nullopt;
}

QString label(UnsplashPhotoOrder order)
{
    switch (order) {
    case UnsplashPhotoOrder::views:
        return QStringLiteral("Aufrufe");
    case UnsplashPhotoOrder::downloads:
        return QStringLiteral("Downloads");
    case UnsplashPhotoOrder::newest:
        return QStringLiteral("Neueste");
    }
    return {};
}

} // namespace unsplashPhotoOrder

namespace unsplashPhotoFilter {

QString rawValue(UnsplashPhotoFilter filter)
{
    switch (filter) {
    case UnsplashPhotoFilter::all:
        return QStringLiteral("all");
    case UnsplashPhotoFilter::withOriginal:
        return QStringLiteral("withOriginal");
    case UnsplashPhotoFilter::withoutOriginal:
        return QStringLiteral("withoutOriginal");
    }
    return {};
}

std::optional<UnsplashPhotoFilter> fromRawValue(const QString& raw)
{
    // As for the orders, the spelling is defined in rawValue alone and must match exactly.
    for (const UnsplashPhotoFilter filter : allCases)
        if (rawValue(filter) == raw)
            return filter;
    return std::nullopt;
}

QString label(UnsplashPhotoFilter filter)
{
    switch (filter) {
    case UnsplashPhotoFilter::all:
        return QStringLiteral("Alle");
    case UnsplashPhotoFilter::withOriginal:
        return QStringLiteral("Mit Original");
    case UnsplashPhotoFilter::withoutOriginal:
        return QStringLiteral("Nur bei Unsplash");
    }
    return {};
}

} // namespace unsplashPhotoFilter

UnsplashInstagramSource UnsplashOwnPhoto::instagramSource() const
{
    // The library original is preferred; a download is chosen only for a photo that has none.
    return original ? UnsplashInstagramSource::original(*original) : UnsplashInstagramSource::download();
}

namespace UnsplashOwnPhotos {

QList<UnsplashOwnPhoto> rows(const QList<UnsplashPhoto>& photos, const QList<UnsplashMatch>& matches,
                             const UnsplashPortfolio& portfolio, UnsplashPhotoOrder order, UnsplashPhotoFilter filter)
{
    using namespace detail_UnsplashOwnPhotos;
    // The first match of a photo and the first portfolio entry of a path win.
    QHash<QString, RelativePath> originals;
    // Lookup tables spare a search through all matches and entries for each photo.
    originals.reserve(matches.size());
    for (const UnsplashMatch& match : matches)
        if (!originals.contains(match.photoID))
            originals.insert(match.photoID, match.path);
    QHash<RelativePath, UnsplashPortfolioState> stages;
    stages.reserve(portfolio.entries.size());
    for (const UnsplashPortfolioEntry& entry : portfolio.entries)
        if (!stages.contains(entry.path))
            stages.insert(entry.path, entry.state);

    struct Keyed {
        qint64 key;
        UnsplashOwnPhoto row;
    };
    std::vector<Keyed> kept;
    kept.reserve(size_t(photos.size()));
    for (const UnsplashPhoto& photo : photos) {
        UnsplashOwnPhoto row{photo, std::nullopt, std::nullopt};
        if (const auto found = originals.constFind(photo.id); found != originals.constEnd()) {
            row.original = *found;
            // A stage hangs on the original's path, so a photo without an original has no state,
            // and neither has one whose original is not in the portfolio.
            if (const auto stage = stages.constFind(*found); stage != stages.constEnd())
                row.state = *stage;
        }
        // For withOriginal the left side is true and keeps rows that have an original; for
        // withoutOriginal it is false and keeps those that have none.
        const bool keep = filter == UnsplashPhotoFilter::all
            || (filter == UnsplashPhotoFilter::withOriginal) == row.original.has_value();
        if (keep)
            kept.push_back(Keyed{sortKey(photo, order), std::move(row)});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Keyed& a, const Keyed& b) {
        // Larger keys come first. The key is computed once per row, before sorting, instead of in
        // each comparison.
        if (a.key != b.key)
            return a.key > b.key;
        // Equal keys are ordered by id, descending, so "b" precedes "a" and the list does not
        // change with the order of the input.
        return unicode::compareCodePoints(a.row.photo.id, b.row.photo.id) > 0;
    });

    QList<UnsplashOwnPhoto> result;
    result.reserve(qsizetype(kept.size()));
    for (Keyed& keyed : kept)
        result.append(std::move(keyed.row));
    return result;
}

Totals totals(const QList<UnsplashOwnPhoto>& rows)
{
    using detail_UnsplashOwnPhotos::saturatingAdd;
    Totals sums;
    for (const UnsplashOwnPhoto& row : rows) {
        // Unknown counts add nothing, so a sum of 0 can also mean that no count was known.
        if (row.photo.views)
            sums.views = saturatingAdd(sums.views, *row.photo.views);
        if (row.photo.downloads)
            sums.downloads = saturatingAdd(sums.downloads, *row.photo.downloads);
    }
    return sums;
}

} // namespace UnsplashOwnPhotos

namespace UnsplashFiles {

QString freeURL(const QString& folder, const QString& name)
{
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    const QString first = prefix + name;
    // The plain name is tried first; numbering starts at 2 because the existing file counts as the
    // first. Nothing is created here, so the answer holds for the moment of the check.
    if (!detail_UnsplashOwnPhotos::exists(first))
        return first;
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at the very start does not begin an extension. "a.jpg" becomes "a (2).jpg", "a.tar.gz"
    // becomes "a.tar (2).gz" and ".name" becomes ".name (2)".
    const bool hasExtension = dot > 0;
    const QString stem = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot) : QString();
    for (qint64 number = 2;; ++number) {
        const QString candidate = prefix + stem + QStringLiteral(" (") + QString::number(number) + u')' + extension;
        if (!detail_UnsplashOwnPhotos::exists(candidate))
            return candidate;
    }
}

std::optional<RelativePath> relativePath(const QString& file, const QString& library)
{
    QString root = QDir::cleanPath(library);
    if (root.isEmpty())
        return std::nullopt;
    // The closing slash makes the prefix test respect folder borders: "/photos" must not accept
    // "/photos2/a.jpg". The root "/" already ends in one.
    if (!root.endsWith(u'/'))
        root += u'/';
    // cleanPath resolves "." and ".." in the text before the comparison, so "/photos/../a.jpg" is
    // not taken for a file inside "/photos". It does not resolve symbolic links.
    const QString path = QDir::cleanPath(file);
    if (!path.startsWith(root))
        return std::nullopt;
    return RelativePath::make(path.mid(root.size()));
}

} // namespace UnsplashFiles

namespace UnsplashInstagram {

bool isCarousel(int count)
{
    return count > 1;
}

QString caption(int count, const std::optional<QString>& description, const QString& username, bool mentionUnsplash)
{
    return caption(count, description, username, mentionUnsplash, UnsplashConfig::builtInWebBase());
}

QString caption(int count, const std::optional<QString>& description, const QString& username, bool mentionUnsplash,
                const QString& webBase)
{
    QStringList paragraphs;
    // With several photos a single description would not fit them all, so it is dropped. One that
    // is blank after trimming adds no paragraph either.
    if (count == 1 && description) {
        const QString text = unicode::trimmed(*description);
        if (!text.isEmpty())
            paragraphs.append(text);
    }
    if (mentionUnsplash && !username.isEmpty()) {
        QString host = QUrl(webBase).host();
        // QUrl finds no host in an empty text or one without a scheme; the built-in address then
        // supplies it.
        if (host.isEmpty())
            host = QUrl(UnsplashConfig::builtInWebBase()).host();
        paragraphs.append(
            (count == 1 ? QStringLiteral("Foto auch auf Unsplash: ") : QStringLiteral("Fotos auch auf Unsplash: "))
            + host + QStringLiteral("/@") + username);
    }
    // With neither paragraph the caption is an empty string.
    return paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace UnsplashInstagram

} // namespace kelvast::unsplash
