#pragma once

// The list of the user's own Unsplash photos behind the Unsplash pages: the
// orders and filters offered, one row per photo with its original in the
// library and that original's portfolio stage, the totals over the rows,
// two file helpers for writing originals or copies into a folder, and the
// caption for posting on Instagram. Values and pure functions.

#include "core/RelativePath.h"
#include "unsplash/UnsplashMatch.h"
#include "unsplash/UnsplashPortfolio.h"
#include "unsplash/UnsplashRecords.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kelvast::unsplash {

/// In this order.
enum class UnsplashPhotoOrder { views, downloads, newest };
/// In this order.
enum class UnsplashPhotoFilter { all, withOriginal, withoutOriginal };

namespace unsplashPhotoOrder {
inline constexpr std::array<UnsplashPhotoOrder, 3> allCases{UnsplashPhotoOrder::views, UnsplashPhotoOrder::downloads,
                                                            UnsplashPhotoOrder::newest};
/// "views", "downloads", "newest".
QString rawValue(UnsplashPhotoOrder order);
/// Exactly one of the raw values, else none.
std::optional<UnsplashPhotoOrder> fromRawValue(const QString& raw);
/// "Aufrufe", "Downloads", "Neueste".
QString label(UnsplashPhotoOrder order);
} // namespace unsplashPhotoOrder

namespace unsplashPhotoFilter {
inline constexpr std::array<UnsplashPhotoFilter, 3> allCases{
    UnsplashPhotoFilter::all, UnsplashPhotoFilter::withOriginal, UnsplashPhotoFilter::withoutOriginal};
/// "all", "withOriginal", "withoutOriginal".
QString rawValue(UnsplashPhotoFilter filter);
std::optional<UnsplashPhotoFilter> fromRawValue(const QString& raw);
/// "Alle", "Mit Original", "Nur bei Unsplash".
QString label(UnsplashPhotoFilter filter);
} // namespace unsplashPhotoFilter

/// What an Instagram post of the photo uses: the library original, or the
/// image downloaded from Unsplash.
struct UnsplashInstagramSource {
    enum class Kind { original, download };

    Kind kind = Kind::download;
    /// The original of `original`; empty for `download`.
    RelativePath path{};

    static UnsplashInstagramSource original(const RelativePath& path) { return {Kind::original, path}; }
    static UnsplashInstagramSource download() { return {Kind::download, {}}; }

    bool operator==(const UnsplashInstagramSource&) const = default;
};

/// One row of the list.
struct UnsplashOwnPhoto {
    UnsplashPhoto photo{};
    /// The library original matched to the photo.
    std::optional<RelativePath> original{};
    /// The original's portfolio stage; none without an original or without an entry.
    std::optional<UnsplashPortfolioState> state{};

    UnsplashInstagramSource instagramSource() const;

    bool operator==(const UnsplashOwnPhoto&) const = default;
};

namespace UnsplashOwnPhotos {

struct Totals {
    qint64 views = 0;
    qint64 downloads = 0;
    bool operator==(const Totals&) const = default;
};

/// One row per photo (the first match of a photo gives its original), kept
/// by the filter and sorted by the order's key, largest first, equal keys by
/// photo id in descending plain code-point order; a missing number or date
/// sorts last.
QList<UnsplashOwnPhoto> rows(const QList<UnsplashPhoto>& photos, const QList<UnsplashMatch>& matches,
                             const UnsplashPortfolio& portfolio, UnsplashPhotoOrder order, UnsplashPhotoFilter filter);
/// The sums of the known views and downloads, held at the largest (or
/// smallest) 64-bit number instead of overflowing.
Totals totals(const QList<UnsplashOwnPhoto>& rows);

} // namespace UnsplashOwnPhotos

namespace UnsplashFiles {

/// The path in `folder` for `name` at which nothing lies yet (checked with
/// lstat, so a link that leads nowhere counts as something): the name
/// itself, else "<stem> (2).<ext>", "(3)", …; the extension is what follows
/// the name's last "." unless that is its first character. Reserves nothing.
QString freeURL(const QString& folder, const QString& name);
/// The file's path below the library folder, both taken lexically ("." and
/// ".." resolved, no link followed); none for the library folder itself and
/// for anything outside it.
std::optional<RelativePath> relativePath(const QString& file, const QString& library);

} // namespace UnsplashFiles

namespace UnsplashInstagram {

/// More than one photo.
bool isCarousel(int count);
/// The description (for exactly one photo, trimmed, when anything is left)
/// and, with `mentionUnsplash` and a user name, "Foto auch auf Unsplash: " or
/// "Fotos auch auf Unsplash: " followed by the web site's host, "/@" and the
/// user name; the paragraphs separated by an empty line. The host is that of
/// `webBase` (UnsplashConfig::webBase), the built-in web site's without it.
QString caption(int count, const std::optional<QString>& description, const QString& username, bool mentionUnsplash);
QString caption(int count, const std::optional<QString>& description, const QString& username, bool mentionUnsplash,
                const QString& webBase);

} // namespace UnsplashInstagram

} // namespace kelvast::unsplash
