#pragma once

// The mounted disk that holds a path, named as the desktop names it: where
// it is mounted and its file system's label (udev's by-label link or
// database, else libblkid, as `mountedVolumes` reads it). Only the disks
// `volumeCandidates` lists count: block devices mounted at the root of
// their file system, not hidden.

#include "platform/VolumeWatch.h"

#include <QString>

#include <optional>

namespace kelvast::platform {

struct MountedDisk {
    QString mountPoint;
    /// Absent when the file system has no label.
    std::optional<QString> label;

    bool operator==(const MountedDisk&) const = default;
};

/// The disk whose mount point is the longest one that holds the absolute
/// path `path` ("/" included); absent when the mount table cannot be read
/// or no listed disk holds it. The disks are read anew whenever the mount
/// table's text changed. May be called from any thread.
std::optional<MountedDisk> mountedDiskHolding(const QString& path, const VolumeSources& sources = {});

} // namespace kelvast::platform
