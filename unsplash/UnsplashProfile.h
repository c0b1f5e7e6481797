#pragma once

// The records of the signed-in user's own account: the profile and a change
// to it, the texts of one photo (every portfolio entry stores one), and a
// collection. Stored forms use the field names as keys; an optional field is
// written only when present and may be missing when read.

#include "core/Json.h"
#include "unsplash/UnsplashWire.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace kelvast::unsplash {

struct UnsplashProfile {
    QString id{};
    QString username{};
    /// The user name when the service sends no name.
    QString name{};
    std::optional<QString> firstName{};
    std::optional<QString> lastName{};
    std::optional<QString> email{};
    std::optional<QString> bio{};
    std::optional<QString> location{};
    std::optional<QString> portfolioURL{};
    std::optional<QString> instagramUsername{};
    qint64 totalPhotos = 0;
    qint64 totalLikes = 0;
    qint64 totalCollections = 0;
    std::optional<qint64> downloads{};
    /// The profile picture in its medium size.
    std::optional<QUrl> profileImageURL{};

    bool operator==(const UnsplashProfile&) const = default;

    static UnsplashProfile fromAPI(const APIUser& api);

    Json toJson() const;
    /// Throws DecodingError.
    static UnsplashProfile fromJson(const Json& json);
};

/// A change to the profile: an absent field stays as the service has it, a
/// present one replaces it (an empty text clears it).
struct UnsplashProfileUpdate {
    std::optional<QString> firstName{};
    std::optional<QString> lastName{};
    std::optional<QString> bio{};
    std::optional<QString> location{};
    std::optional<QString> portfolioURL{};
    std::optional<QString> instagramUsername{};

    bool operator==(const UnsplashProfileUpdate&) const = default;
};

/// The texts of one photo.
struct UnsplashPhotoMetadata {
    QString title{};
    QString description{};
    std::optional<QString> locationName{};
    std::optional<QString> city{};
    std::optional<QString> country{};
    std::optional<double> latitude{};
    std::optional<double> longitude{};
    /// Raw as typed, in the user's order.
    QStringList tags{};

    bool operator==(const UnsplashPhotoMetadata&) const = default;

    /// Title and description empty (a blank is not empty), no place texts
    /// (an empty one counts as present) and no tags; coordinates do not count.
    bool isEmpty() const;
    /// Title and description trimmed; the non-empty ones joined, title
    /// first, by a blank line.
    QString combinedDescription() const;
    /// Each tag trimmed, lower-cased (full Unicode rules), "#" stripped at
    /// both ends; empty tags and repeats dropped; first appearance kept.
    static QStringList cleanTags(const QStringList& tags);

    Json toJson() const;
    /// Throws DecodingError.
    static UnsplashPhotoMetadata fromJson(const Json& json);
};

struct UnsplashCollection {
    QString id{};
    QString title{};
    std::optional<QString> description{};
    bool isPrivate = false;
    qint64 totalPhotos = 0;
    /// The collection's page on the web site.
    std::optional<QUrl> pageURL{};

    bool operator==(const UnsplashCollection&) const = default;

    static UnsplashCollection fromAPI(const APICollection& api);

    Json toJson() const;
    /// Throws DecodingError.
    static UnsplashCollection fromJson(const Json& json);
};

} // namespace kelvast::unsplash
