#pragma once

// Removes the hidden partial files that interrupted verified copies left
// behind. Only regular files whose whole name is a partial-copy name are
// removed; links are never followed, and the walk never leaves the
// filesystem of the swept folder.

#include <QDateTime>
#include <QString>

namespace quorvel::LeftoverSweep {

inline constexpr double minimumAge = 86400; // one day, in seconds

struct Result {
    int files = 0;
    qint64 bytes = 0;
    bool operator==(const Result&) const = default;
};

/// Removes the partial files below `folder` last modified at least
/// `olderThan` seconds before `now`. Never throws.
Result run(const QString& folder, double olderThan, const QDateTime& now);

/// The notice for what was removed from the drive named `driveName`; empty
/// when nothing was removed.
QString message(const Result& result, const QString& driveName);

} // namespace quorvel::LeftoverSweep
