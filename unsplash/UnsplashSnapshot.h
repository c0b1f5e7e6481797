#pragma once

// The last known state of the signed-in user's Unsplash account: the photos
// with their numbers, the profile totals, the perceptual hashes of the
// photos, the matches to library photos, the time of the fetch and the text
// of the last failure. It lives between runs in one JSON file, every date
// in it an ISO-8601 text in UTC with whole seconds ("2026-03-01T09:30:00Z"),
// written and read only in that form, the keys sorted, without indentation.

#include "core/RelativePath.h"
#include "unsplash/UnsplashHash.h"
#include "unsplash/UnsplashMatch.h"
#include "unsplash/UnsplashRecords.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace kelvast::unsplash {

struct UnsplashSnapshot {
    /// Six hours, in seconds.
    static constexpr qint64 maxAge = 21600;

    QString username{};
    std::optional<QDateTime> fetchedAt{};
    QList<UnsplashPhoto> photos{};
    std::optional<UnsplashProfileStatistics> profile{};
    /// Photo id → the hexadecimal form of the photo's UnsplashHash.
    QMap<QString, QString> hashes{};
    QList<UnsplashMatch> matches{};
    /// The message of the last failed sync.
    std::optional<QString> lastError{};

    UnsplashSnapshot() = default;
    /// Empty for the user, with the fetch time given.
    explicit UnsplashSnapshot(QString username, std::optional<QDateTime> fetchedAt = std::nullopt)
        : username(std::move(username)), fetchedAt(std::move(fetchedAt))
    {}

    bool operator==(const UnsplashSnapshot&) const = default;

    /// Never fetched, or fetched more than six hours before `at`.
    bool isStale(const QDateTime& at) const;
    /// The first match of the path.
    std::optional<UnsplashMatch> match(const RelativePath& path) const;
    QSet<RelativePath> matchedPaths() const;
    /// The first photo with the id.
    std::optional<UnsplashPhoto> photo(const QString& id) const;
    /// The stored hash of the photo; none without one or for a text that is no hash.
    std::optional<UnsplashHash> hash(const QString& photoID) const;

    /// None for a missing, unreadable or damaged file, without a message.
    static std::optional<UnsplashSnapshot> load(const QString& path);
    /// Creates the folder, then replaces the file atomically. Throws
    /// PosixError; the previous file stays on failure.
    void save(const QString& path) const;

    Json toJson() const;
    /// Throws DecodingError.
    static UnsplashSnapshot fromJson(const Json& json);
};

} // namespace kelvast::unsplash
