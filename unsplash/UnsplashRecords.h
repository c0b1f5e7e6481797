#pragma once

// What the Unsplash client hands to the rest of the system: a photo of the
// user's portfolio with its numbers and camera data, the totals of a
// profile, and the last reported rate limit. Photo, camera data and totals
// have a stored form (the photo snapshot keeps them); the date of a photo is
// written in the date form of the file that holds it.

#include "core/DateCoding.h"
#include "core/Json.h"
#include "core/PixelSize.h"
#include "unsplash/UnsplashWire.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

namespace kelvast::unsplash {

/// The camera data as Unsplash reports it: the texts exactly as given.
struct UnsplashExif {
    std::optional<QString> make{};
    std::optional<QString> model{};
    std::optional<QString> exposureTime{};
    std::optional<QString> fNumber{};
    std::optional<QString> focalLength{};
    std::optional<qint64> iso{};

    bool operator==(const UnsplashExif&) const = default;

    /// Keys "make", "model", "exposureTime", "fNumber", "focalLength", "iso";
    /// each left out when absent, optional when read.
    Json toJson() const;
    static UnsplashExif fromJson(const Json& json);
};

struct UnsplashPhoto {
    QString id{};
    std::optional<QDateTime> uploadedAt{};
    PixelSize pixels{};
    std::optional<QString> description{};
    qint64 likes = 0;
    std::optional<qint64> views{};
    std::optional<qint64> downloads{};
    QUrl pageURL{};
    QUrl thumbURL{};
    QUrl fullURL{};
    QUrl downloadLocation{};
    std::optional<UnsplashExif> exif{};

    bool operator==(const UnsplashPhoto&) const = default;

    /// The photo of a reply. Throws UnsplashError::invalidResponse for an id
    /// that is not 1 to 64 of "A-Za-z0-9_-", or when the thumbnail (thumb,
    /// else small), the large image (full, else raw), the page or the
    /// download registration address is missing. Camera data only when make,
    /// model or exposure time is present; views and downloads from the
    /// statistics, else from the photo itself; likes 0 when absent.
    static UnsplashPhoto fromAPI(const APIPhoto& api);
    /// The id rule of replies: 1 to 64 of "A-Za-z0-9_-". An id read back
    /// from a stored file has not passed it.
    static bool isValidID(const QString& id);

    /// Keys as the field names; the optional ones left out when absent.
    Json toJson(const json::DateCoding& dates) const;
    /// Throws DecodingError.
    static UnsplashPhoto fromJson(const Json& json, const json::DateCoding& dates);
};

/// The totals of a user's whole portfolio.
struct UnsplashProfileStatistics {
    QString username{};
    qint64 views = 0;
    qint64 downloads = 0;
    std::optional<qint64> viewsLast30Days{};
    std::optional<qint64> downloadsLast30Days{};

    bool operator==(const UnsplashProfileStatistics&) const = default;

    /// `username` is the reply's unless that is empty, then the one asked
    /// for; totals 0 when absent; the 30-day changes from "historical".
    static UnsplashProfileStatistics fromAPI(const APIUserStatistics& api, const QString& askedUsername);

    Json toJson() const;
    static UnsplashProfileStatistics fromJson(const Json& json);
};

/// What Unsplash last said about the hour's request budget. Not stored.
struct UnsplashRateLimit {
    std::optional<qint64> limit{};
    std::optional<qint64> remaining{};
    std::optional<QDateTime> observedAt{};

    bool operator==(const UnsplashRateLimit&) const = default;

    /// Remaining is 0, the observation is known and `at` lies less than an
    /// hour after it (a time before it counts as within the hour).
    bool isExhausted(const QDateTime& at) const;
    /// The same test for the current time.
    bool isExhausted() const;
    /// "4.999 von 5.000 Anfragen diese Stunde frei"; absent without limit or remaining.
    std::optional<QString> sentence() const;
};

} // namespace kelvast::unsplash
