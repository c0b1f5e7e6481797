#pragma once

// The start-up clean-up of a library or backup folder: the partial files
// that interrupted verified copies left behind, removed by the file
// services' one sweep (`LeftoverPartials::sweep`), and the notice that says
// what was removed.

#include "files/LeftoverPartials.h"

#include <QDateTime>
#include <QString>

namespace quorvel::LeftoverSweep {

inline constexpr double minimumAge = 86400; // one day, in seconds

/// How old a partial must be for the sweep of a run that began at
/// `started`. The single-instance lock proves that no other copy of the
/// program on this computer writes, so a partial last written before this
/// run began belongs to no running copy: whatever its age, it goes. Later
/// ones may be this run's own copies in flight; of those only the ones
/// older than a day go.
double ageToSweep(const QDateTime& started, const QDateTime& now);

using Result = kelvast::LeftoverPartials::Removed;

/// The notice for what was removed from the drive named `driveName`; empty
/// when nothing was removed.
QString message(const Result& result, const QString& driveName);

} // namespace quorvel::LeftoverSweep
