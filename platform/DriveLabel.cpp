/*
 * Finds the mounted disk that holds a path by searching a cached disk list for the longest
 * matching mount point. The list is rebuilt when the mount table's text or its path differs from
 * the stored one. One lock covers rebuild and search, since the best match points into the cached
 * list until it is copied out.
 */
#include "platform/DriveLabel.h"

#include <mutex>
#include <vector>

namespace kelvast::platform {

namespace detail_DriveLabel {

struct Cache {
    std::mutex mutex;
    QString mountInfoPath;
    QByteArray mountInfo;
    std::vector<MountedDisk> disks;
};

Cache& cache()
{
    static Cache made;
    return made;
}

std::vector<MountedDisk> readDisks(const VolumeSources& sources)
{
    std::vector<MountedDisk> disks;
    const auto candidates = volumeCandidates(sources);
    if (!candidates)
        return disks;
    for (const VolumeCandidate& candidate : *candidates) {
        MountedDisk disk{candidate.mount.mountPoint, std::nullopt};
        if (const std::optional<VolumeValues> values = volumeValues(candidate, sources))
            disk.label = values->name;
        disks.push_back(std::move(disk));
    }
    return disks;
}

// The added slash keeps matches to whole folder names: /data holds /data/x but not /database.
bool holds(const QString& mountPoint, const QString& path)
{
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

} // namespace detail_DriveLabel

std::optional<MountedDisk> mountedDiskHolding(const QString& path, const VolumeSources& sources)
{
    namespace d = detail_DriveLabel;
    const QByteArray text = readSystemFile(sources.mountInfo);
    if (text.isEmpty())
        return std::nullopt;
    d::Cache& cache = d::cache();
    const std::lock_guard lock(cache.mutex);
    if (cache.mountInfoPath != sources.mountInfo || cache.mountInfo != text) {
        // The text was read before the disks, so a mount that changes in between differs from the
        // stored text on the next call and triggers another read.
        cache.disks = d::readDisks(sources);
        cache.mountInfoPath = sources.mountInfo;
        cache.mountInfo = text;
    }
    const MountedDisk* best = nullptr;
    for (const MountedDisk& disk : cache.disks)
        if (d::holds(disk.mountPoint, path) && (!best || disk.mountPoint.size() > best->mountPoint.size()))
            best = &disk;
    if (!best)
        return std::nullopt;
    return *best;
}

} // namespace kelvast::platform
