#pragma once

// A service's report handed to the card road and the model at once, in the
// order in which their queued answers to the report run in the program (the
// road follows the monitor, the library and the protection itself; the
// model's wiring orders the two).

#include "Quorvel/AppModel/AppModel.h"

namespace quorvel {

/// An applied scan of the monitor: the road, then the model.
inline void reportVolumes(AppModel& model, const QList<MountedVolume>& volumes)
{
    model.cardRoad().followVolumeReport(volumes);
    model.volumesChanged();
}

/// A scan of the library: the model, then the road.
inline void reportLibraryScan(AppModel& model)
{
    model.libraryChanged();
    model.cardRoad().followLibrary();
}

/// A finished comparison of the protection: the road, then the model.
inline void reportComparison(AppModel& model)
{
    model.cardRoad().followComparison();
    model.compareFinished();
}

} // namespace quorvel
