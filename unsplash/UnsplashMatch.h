#pragma once

// One Unsplash photo paired with its original in the library, with the
// photo's numbers copied from Unsplash and how sure the pairing is.

#include "core/DateCoding.h"
#include "core/Json.h"
#include "core/RelativePath.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kelvast::unsplash {

struct UnsplashMatch {
    /// "sure" and "likely" on the wire.
    enum class Confidence { sure, likely };

    RelativePath path{};
    QString photoID{};
    std::optional<qint64> views{};
    std::optional<qint64> downloads{};
    std::optional<QDateTime> uploadedAt{};
    Confidence confidence = Confidence::likely;

    /// "Auf Unsplash", then "1 Aufruf"/"<n> Aufrufe" and "1 Download"/"<n>
    /// Downloads" for the numbers that are known, joined by " · ".
    QString badge() const;
    /// The badge without "Auf Unsplash · "; none when neither number is known.
    std::optional<QString> numbers() const;

    /// "sure", "likely".
    static QString rawValue(Confidence confidence);
    static std::optional<Confidence> confidenceFromRawValue(const QString& raw);

    /// Keys "path", "photoID", "views", "downloads", "uploadedAt" (in the
    /// date form of the file that holds the match) and "confidence"; the
    /// numbers and the date are left out when absent.
    Json toJson(const json::DateCoding& dates) const;
    /// Throws DecodingError.
    static UnsplashMatch fromJson(const Json& json, const json::DateCoding& dates);

    bool operator==(const UnsplashMatch&) const = default;
};

size_t qHash(const UnsplashMatch& match, size_t seed = 0);

} // namespace kelvast::unsplash
