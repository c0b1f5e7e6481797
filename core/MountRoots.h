#pragma once

// Where the desktop mounts the disks a user plugs in, and the name of the
// disk a path lies on by its place below them: "/media/<user>/<name>",
// "/run/media/<user>/<name>", "/media/<name>", "/mnt/<name>" and the macOS
// form "/Volumes/<name>". The library's drive name and the name proposed for
// a folder target both read it here.

#include <QString>

#include <optional>

namespace kelvast::MountRoots {

/// The disk's name for a standardised absolute path (no trailing "/", no
/// "." or ".." components) below one of the mount roots; absent for a path
/// on the computer's own disk or for a mount root itself.
std::optional<QString> volumeName(const QString& standardizedPath);

} // namespace kelvast::MountRoots
