#include "core/MountRoots.h"

#include <QStringList>

#include <memory>
#include <mutex>

namespace kelvast::MountRoots {

namespace detail_MountRoots {

std::mutex& lookupMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const MountLookup>& lookupSlot()
{
    static std::shared_ptr<const MountLookup> slot;
    return slot;
}

std::shared_ptr<const MountLookup> currentLookup()
{
    const std::lock_guard lock(lookupMutex());
    return lookupSlot();
}

/// The disk's name by the path's place below the mount roots.
std::optional<QString> placeName(const QString& standardizedPath)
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

bool holds(const QString& mountPoint, const QString& path)
{
    if (mountPoint.isEmpty() || mountPoint == QLatin1String("/"))
        return false;
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

} // namespace detail_MountRoots

void setMountLookup(MountLookup lookup)
{
    auto made = lookup ? std::make_shared<const MountLookup>(std::move(lookup)) : nullptr;
    const std::lock_guard lock(detail_MountRoots::lookupMutex());
    detail_MountRoots::lookupSlot() = std::move(made);
}

std::optional<QString> volumeName(const QString& standardizedPath)
{
    namespace d = detail_MountRoots;
    const std::optional<QString> byPlace = d::placeName(standardizedPath);
    if (!byPlace)
        return std::nullopt;
    if (const std::shared_ptr<const MountLookup> lookup = d::currentLookup()) {
        const std::optional<Mount> mount = (*lookup)(standardizedPath);
        // The system disk answers for a disk that is not mounted: its mount
        // point is no name of the disk.
        if (mount && d::holds(mount->mountPoint, standardizedPath)) {
            if (mount->label && !mount->label->isEmpty())
                return *mount->label;
            const QString folder = mount->mountPoint.section(QLatin1Char('/'), -1);
            if (!folder.isEmpty())
                return folder;
        }
    }
    return byPlace;
}

} // namespace kelvast::MountRoots
