/*
 * Splits a folder path into the drive it lies on and its last component, then builds German label
 * texts from the two. The constructor does the splitting once, from the path text, and the label
 * methods only read the stored fields. Whether a volume was found is kept apart from the drive's
 * name, and the wording depends on that flag.
 */
#include "Quorvel/LibraryStore/LibraryLocation.h"

#include "Quorvel/SupportFile/SupportFile.h"
#include "core/MountRoots.h"
#include "core/PlatformWords.h"

#include <QHashFunctions>
#include <QStringList>

namespace quorvel {

namespace detail_librarylocation {

QString lastComponent(const QString& folder)
{
    QString path = folder;
    // Stops at one character, so "/mnt/SSD//" gives "SSD" while "/" and "//" both end as "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // The section after the last slash would be empty here, so the root stands for its own name.
    if (path == QLatin1String("/"))
        return path;
    return path.section(QLatin1Char('/'), -1);
}

QString thisComputer()
{
    return kelvast::PlatformWords::word(QStringLiteral("diesem Mac"));
}

} // namespace detail_librarylocation

LibraryLocation::LibraryLocation(const QString& folder)
    : url(folder), folderName(detail_librarylocation::lastComponent(folder))
{
    // Only the volume lookup uses the standardised path; `url` and `folderName` keep the spelling
    // given. An empty folder skips the standardising.
    const std::optional<QString> volume =
        kelvast::MountRoots::volumeName(folder.isEmpty() ? folder : SupportFile::standardizedPath(folder));
    onThisComputer = !volume;
    driveName = volume.value_or(detail_librarylocation::thisComputer());
}

QString LibraryLocation::driveOf(const QString& standardizedPath)
{
    return kelvast::MountRoots::volumeName(standardizedPath).value_or(detail_librarylocation::thisComputer());
}

QString LibraryLocation::driveLabel() const
{
    // `driveName` holds the dative "diesem …" for use inside a sentence; a label standing alone
    // needs the nominative.
    if (onThisComputer)
        return kelvast::PlatformWords::word(QStringLiteral("Dieser Mac"));
    return driveName;
}

QString LibraryLocation::unrecognizedDisk(const QString& role) const
{
    const QString disk = onThisComputer
        ? QStringLiteral("Der Datenträger mit dem Ordner „") + folderName + QStringLiteral("“")
        : driveName;
    return disk + QStringLiteral(" ist angesteckt, lässt sich aber nicht sicher als ") + role
        + QStringLiteral(" wiedererkennen.");
}

QString LibraryLocation::libraryLabel(const std::optional<LibraryLocation>& location)
{
    if (!location)
        return QStringLiteral("Bibliothek");
    return QStringLiteral("Bibliothek (") + location->driveLabel() + QLatin1Char(')');
}

QString LibraryLocation::backupLabel(const std::optional<LibraryLocation>& location)
{
    if (!location)
        return QStringLiteral("Backup");
    return QStringLiteral("Backup (") + location->driveLabel() + QLatin1Char(')');
}

QString LibraryLocation::locationLabel(const std::optional<QString>& folder)
{
    if (!folder || folder->isEmpty())
        return {};
    const LibraryLocation location(*folder);
    // Empty parts are left out, so no separator dangles: "/mnt/SSD/Reisen/" gives "SSD · Reisen".
    QStringList parts;
    if (!location.driveName.isEmpty())
        parts << location.driveLabel();
    const QString name = location.folderName;
    if (!name.isEmpty())
        parts << name;
    return parts.join(QStringLiteral(" \u00B7 "));
}

size_t qHash(const LibraryLocation& location, size_t seed)
{
    // Covers the same four fields the defaulted equality compares, so equal locations hash
    // equally.
    return qHashMulti(seed, location.url, location.driveName, location.folderName, location.onThisComputer);
}

} // namespace quorvel
