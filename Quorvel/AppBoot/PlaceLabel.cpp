#include "Quorvel/AppBoot/PlaceLabel.h"

#include "Quorvel/LibraryStore/LibraryLocation.h"

namespace quorvel {

QString placeLabel(const QString& folder)
{
    const LibraryLocation location(folder);
    // A drive itself is named by its own name alone; everything else is a
    // folder on a drive or on the computer's own disk (whose word the
    // location already gives in this system's words).
    if (!location.onThisComputer && location.folderName == location.driveName)
        return location.driveName;
    return QStringLiteral("„") + location.folderName + QStringLiteral("“ auf ") + location.driveName;
}

} // namespace quorvel
