#pragma once

// The start-up clean-up of a library or backup folder: the partial files
// that interrupted verified copies left behind, removed by the file
// services' one sweep (`LeftoverPartials::sweep`), and the notice that says
// what was removed.

#include "files/LeftoverPartials.h"

#include <QString>

namespace quorvel::LeftoverSweep {

inline constexpr double minimumAge = 86400; // one day, in seconds

using Result = kelvast::LeftoverPartials::Removed;

/// The notice for what was removed from the drive named `driveName`; empty
/// when nothing was removed.
QString message(const Result& result, const QString& driveName);

} // namespace quorvel::LeftoverSweep
