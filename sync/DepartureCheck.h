#pragma once

// Before a trip: which recordings exist in one place only, and how long
// uploading them takes at the measured speed or at an assumed hotel-WLAN
// speed.

#include "core/QuickXorHash.h"
#include "core/RelativePath.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace kelvast {

struct DepartureCheck {
    /// The speed assumed when none has been measured, in bytes per second.
    static constexpr double assumedWiFiBytesPerSecond = 2000000;

    /// Library files that exist in one place only.
    qint64 singleFiles = 0;
    /// Bytes of their distinct contents.
    qint64 singleBytes = 0;
    /// Upload speed used for the estimate.
    double bytesPerSecond = assumedWiFiBytesPerSecond;
    bool speedIsMeasured = false;

    bool isSafe() const { return singleFiles == 0; }
    double uploadSeconds() const;
    /// The uploads are finished by the departure.
    bool fits(const QDateTime& departure, const QDateTime& now) const;

    /// A file is a single copy when it has no count or a count below 2;
    /// files of equal content count their bytes once.
    static DepartureCheck evaluate(const QHash<RelativePath, Fingerprint>& library,
                                   const QHash<RelativePath, qint64>& copies,
                                   std::optional<double> measuredBytesPerSecond);

    /// "unter einer Minute", "etwa 15 Minuten", "etwa eine Stunde",
    /// "etwa 3 Stunden", "etwa 2 Tage".
    static QString roughDuration(double seconds);

    bool operator==(const DepartureCheck&) const = default;
};

size_t qHash(const DepartureCheck& check, size_t seed = 0);

} // namespace kelvast
