#include "Quorvel/AppBoot/PlaceLabel.h"

#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "core/PlatformWords.h"

namespace quorvel {

QString placeLabel(const QString& folder)
{
    // The platform-words key of the computer's own disk; only its word for
    // this system is ever shown.
    static const QString thisComputer = QStringLiteral("diesem Mac");
    const LibraryLocation location(folder);
    // The location names the computer's own disk in this system's words; the
    // phrase is built from the original words and translated when shown, so
    // a folder that happens to carry the computer's name still counts as it.
    const bool onThisComputer = location.driveName == kelvast::PlatformWords::word(thisComputer);
    const QString drive = onThisComputer ? thisComputer : location.driveName;
    if (location.folderName == drive) {
        if (drive == thisComputer)
            return kelvast::PlatformWords::word(QStringLiteral("Dieser Mac"));
        return drive;
    }
    return QStringLiteral("„") + location.folderName + QStringLiteral("“ auf ")
        + (onThisComputer ? kelvast::PlatformWords::word(thisComputer) : drive);
}

} // namespace quorvel
