#pragma once

// The records in which the Unsplash API answers, and the one reader every
// reply goes through.
//
// Replies use snake-case keys ("created_at", "download_location"); a key a
// record does not know is ignored; a missing or null optional member is
// absent; a missing or null required member, or a member of the wrong type,
// fails. An integer member takes only a JSON integer inside the signed 64-bit
// range (no 5.0, no 1e3). A URL member is a non-empty text that parses as an
// address. Every failure of a reply becomes UnsplashError::invalidResponse;
// the reader's own error is not kept.
//
// The records are only read, never written.

#include "core/Json.h"
#include "core/KelvastError.h"
#include "unsplash/UnsplashError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace kelvast::unsplash {

/// A count with its change over the last 30 days.
struct APITotal {
    struct Historical {
        std::optional<qint64> change;
    };
    qint64 total = 0;
    std::optional<Historical> historical;

    static APITotal fromJson(const Json& json);
};

struct APIPhoto {
    struct URLs {
        std::optional<QUrl> raw;
        std::optional<QUrl> full;
        std::optional<QUrl> regular;
        std::optional<QUrl> small;
        std::optional<QUrl> thumb;
    };
    struct Links {
        std::optional<QUrl> html;
        std::optional<QUrl> download;
        std::optional<QUrl> downloadLocation;
    };
    struct Exif {
        std::optional<QString> make;
        std::optional<QString> model;
        std::optional<QString> exposureTime;
        /// The f-number; the API calls it "aperture".
        std::optional<QString> aperture;
        std::optional<QString> focalLength;
        std::optional<qint64> iso;
    };
    struct Statistics {
        std::optional<APITotal> downloads;
        std::optional<APITotal> views;
    };

    QString id;
    std::optional<QDateTime> createdAt;
    qint64 width = 0;
    qint64 height = 0;
    std::optional<QString> description;
    std::optional<qint64> likes;
    std::optional<qint64> views;
    std::optional<qint64> downloads;
    URLs urls;
    Links links;
    std::optional<Exif> exif;
    std::optional<Statistics> statistics;

    static APIPhoto fromJson(const Json& json);
};

/// The totals of a user's profile.
struct APIUserStatistics {
    QString username;
    std::optional<APITotal> downloads;
    std::optional<APITotal> views;

    static APIUserStatistics fromJson(const Json& json);
};

/// The answer of a download registration.
struct APIDownload {
    QUrl url;

    static APIDownload fromJson(const Json& json);
};

/// A user object.
struct APIUser {
    struct ProfileImage {
        std::optional<QUrl> medium;
    };
    QString id;
    QString username;
    std::optional<QString> name;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> email;
    std::optional<QString> bio;
    std::optional<QString> location;
    std::optional<QString> portfolioUrl;
    std::optional<QString> instagramUsername;
    std::optional<qint64> totalPhotos;
    std::optional<qint64> totalLikes;
    std::optional<qint64> totalCollections;
    std::optional<qint64> downloads;
    std::optional<ProfileImage> profileImage;

    static APIUser fromJson(const Json& json);
};

/// A collection object.
struct APICollection {
    struct Links {
        std::optional<QUrl> html;
    };
    QString id;
    QString title;
    std::optional<QString> description;
    std::optional<bool> isPrivate;
    std::optional<qint64> totalPhotos;
    std::optional<Links> links;

    static APICollection fromJson(const Json& json);
};

/// A date of a reply: a JSON text in ISO 8601 ("2024-05-01T08:30:00Z",
/// "+02:00" for an offset), read first without and then with fractional
/// seconds. Throws DecodingError "Kein Datum: <text>".
QDateTime decodeUnsplashDate(const Json& value);

namespace detail_UnsplashWire {

template <typename T> struct ReplyReader {
    static T read(const Json& json) { return T::fromJson(json); }
};

template <typename T> struct ReplyReader<QList<T>> {
    static QList<T> read(const Json& json)
    {
        if (!json.is_array())
            throw DecodingError(QStringLiteral("Liste erwartet"));
        QList<T> items;
        items.reserve(qsizetype(json.size()));
        for (const Json& element : json)
            items.push_back(ReplyReader<T>::read(element));
        return items;
    }
};

} // namespace detail_UnsplashWire

/// The body of a reply read as `T` (a wire record or a QList of them);
/// UnsplashError::invalidResponse on any failure.
template <typename T> T decodeReply(const QByteArray& body)
{
    try {
        const Json json = Json::parse(body.constData(), body.constData() + body.size());
        return detail_UnsplashWire::ReplyReader<T>::read(json);
    } catch (const DecodingError&) {
    } catch (const Json::exception&) {
    }
    throw UnsplashError::invalidResponse();
}

} // namespace kelvast::unsplash
