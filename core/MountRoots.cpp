#include "core/MountRoots.h"

#include <QStringList>

namespace kelvast::MountRoots {

std::optional<QString> volumeName(const QString& standardizedPath)
{
    const QStringList parts = standardizedPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const qsizetype count = parts.size();
    if (count >= 4 && parts[0] == QLatin1String("run") && parts[1] == QLatin1String("media"))
        return parts[3];
    if (count >= 3 && parts[0] == QLatin1String("media"))
        return parts[2];
    if (count == 2 && parts[0] == QLatin1String("media"))
        return parts[1];
    if (count >= 2 && (parts[0] == QLatin1String("mnt") || parts[0] == QLatin1String("Volumes")))
        return parts[1];
    return std::nullopt;
}

} // namespace kelvast::MountRoots
