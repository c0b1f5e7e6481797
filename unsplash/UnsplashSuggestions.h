#pragma once

// What the matches say about the library: the matched photos that run on
// Unsplash but were never posted, and how much of a list of files is online.

#include "core/RelativePath.h"
#include "unsplash/UnsplashMatch.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace kelvast::unsplash {

namespace UnsplashSuggestions {

/// The matches whose path was never posted and that have at least
/// `minimumDownloads` downloads (none counting as 0), most downloaded first,
/// then most viewed; otherwise in their given order.
QList<UnsplashMatch> unposted(const QList<UnsplashMatch>& matches, const QSet<RelativePath>& posted,
                              qint64 minimumDownloads);
/// "1 Foto läuft auf Unsplash, noch nie gepostet", "<n> Fotos laufen …".
QString headline(qint64 count);

} // namespace UnsplashSuggestions

namespace UnsplashStockStatus {

struct Status {
    /// In this order.
    enum class Kind { submitted, partlyAccepted, accepted };

    Kind kind = Kind::submitted;
    /// For `partlyAccepted`: how many are online, of how many; 0 otherwise.
    qint64 online = 0;
    qint64 total = 0;

    static Status submitted() { return {Kind::submitted, 0, 0}; }
    static Status partlyAccepted(qint64 online, qint64 total) { return {Kind::partlyAccepted, online, total}; }
    static Status accepted() { return {Kind::accepted, 0, 0}; }

    /// "Eingereicht", "<n> von <m> angenommen" (plain digits), "Angenommen".
    QString label() const;

    bool operator==(const Status&) const = default;
};

size_t qHash(const Status& status, size_t seed = 0) noexcept;

/// None for an empty list; otherwise by how many of its entries (each
/// repetition counted) are online.
std::optional<Status> status(const QList<RelativePath>& material, const QSet<RelativePath>& onUnsplash);

} // namespace UnsplashStockStatus

} // namespace kelvast::unsplash
