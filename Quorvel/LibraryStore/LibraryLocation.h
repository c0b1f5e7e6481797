#pragma once
// Neutral placeholder until the library store is built: names the drive of a folder from its path alone.

#include "core/PlatformWords.h"

#include <QDir>
#include <QString>
#include <QStringList>

namespace quorvel {

struct LibraryLocation {
    QString path;

    /// The folder's last path component.
    QString folderName() const { return QDir::cleanPath(path).section(QLatin1Char('/'), -1); }

    /// The name of the drive the folder lies on: the volume below the
    /// desktop's mount root ("/media/<user>/<name>", "/run/media/<user>/<name>",
    /// "/mnt/<name>"), else the platform's word for this computer ("diesem
    /// Rechner") for the computer's own disk.
    QString driveName() const
    {
        const QStringList parts = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.size() >= 3 && parts[0] == QLatin1String("media"))
            return parts[2];
        if (parts.size() >= 4 && parts[0] == QLatin1String("run") && parts[1] == QLatin1String("media"))
            return parts[3];
        if (parts.size() >= 2 && parts[0] == QLatin1String("mnt"))
            return parts[1];
        return kelvast::PlatformWords::word(QStringLiteral("diesem Mac"));
    }
};

} // namespace quorvel
