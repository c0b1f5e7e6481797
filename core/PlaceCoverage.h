#pragma once

// How many of a set of files one place (the library disk, the backup disk,
// the cloud) already holds, compared by content fingerprint, and whether
// every file is stored at two places, with the German labels the backup view
// shows.

#include "core/QuickXorHash.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace kelvast {

struct PlaceCoverage {
    /// How many of the asked-about files are present at the place.
    qint64 have = 0;
    /// How many files were asked about.
    qint64 total = 0;

    /// The coverage of `files` at a place holding `present`: `total` is the
    /// number of entries (duplicates count twice), `have` the number whose
    /// fingerprint (size and digest) is in `present`. Absent when the place's
    /// content is unknown (`present` absent) or `files` is empty.
    static std::optional<PlaceCoverage> of(const QList<Fingerprint>& files,
                                           const std::optional<QSet<Fingerprint>>& present);

    /// have / total; 0 when total <= 0.
    double fraction() const;
    /// total > 0 and have >= total.
    bool isComplete() const;
    /// "100 %" only when complete, "0 %" when nothing is there, "< 1 %" for a
    /// start below one percent, else whole percent up to "99 %".
    QString percentLabel() const;
    /// "1.234" when complete, else "3 von 1.234".
    QString countLabel() const;

    bool operator==(const PlaceCoverage&) const = default;
};

size_t qHash(const PlaceCoverage& coverage, size_t seed = 0);

/// Whether everything is secured twice.
struct SecureStatus {
    enum class Kind {
        single, ///< `count` files exist at one place only
        twice, ///< every file exists at two places
        unchecked, ///< the places have not been compared yet
        noSecondPlace, ///< there is no second place to keep copies at
    };

    Kind kind = Kind::unchecked;
    /// The number of files at one place only; used by `single` alone.
    qint64 count = 0;

    static SecureStatus single(qint64 count) { return {Kind::single, count}; }
    static SecureStatus twice() { return {Kind::twice, 0}; }
    static SecureStatus unchecked() { return {Kind::unchecked, 0}; }
    static SecureStatus noSecondPlace() { return {Kind::noSecondPlace, 0}; }

    /// From the number of files found at one place only (absent when the
    /// places have not been compared) and whether a second place exists. No
    /// second place wins over any count.
    static SecureStatus of(std::optional<qint64> single, bool hasSecondPlace);

    /// "Nur einmal: 12", "Zweimal gesichert", "Noch nicht verglichen",
    /// "Kein zweiter Ort".
    QString label() const;
    /// True for `single` and `noSecondPlace`.
    bool isWarning() const;

    /// Equal cases, and for `single` equal counts.
    bool operator==(const SecureStatus& other) const;
};

size_t qHash(const SecureStatus& status, size_t seed = 0);

} // namespace kelvast
