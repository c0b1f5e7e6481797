#pragma once

// One Unsplash photo paired with its original in the library, with the
// photo's numbers copied from Unsplash and how sure the pairing is.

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

    bool operator==(const UnsplashMatch&) const = default;
};

} // namespace kelvast::unsplash
