#pragma once

// Where the desktop mounts the disks a user plugs in, and the name of the
// disk a path lies on: "/media/<user>/<name>", "/run/media/<user>/<name>",
// "/media/<name>", "/mnt/<name>" and the macOS form "/Volumes/<name>" are
// disks. The library's drive name and the name proposed for a folder target
// both read it here.
//
// A disk is named as the desktop names it: by its file system's label, else
// by the name of the folder it is mounted on. Which disk holds a path the
// application tells once at start (`setMountLookup`, over the system's
// mount table); without an answer, the path's place below the mount root
// stands in for the name.

#include <QString>

#include <functional>
#include <optional>

namespace kelvast::MountRoots {

/// A mounted disk: where it is mounted and its file system's label.
struct Mount {
    QString mountPoint;
    std::optional<QString> label;

    bool operator==(const Mount&) const = default;
};

/// Finds the mounted disk that holds a standardised absolute path; absent
/// when it cannot tell. Called from any thread.
using MountLookup = std::function<std::optional<Mount>(const QString& standardizedPath)>;

/// Sets the lookup every later `volumeName` asks (empty: none). Safe to
/// call while other threads name disks.
void setMountLookup(MountLookup lookup);

/// The disk's name for a standardised absolute path (no trailing "/", no
/// "." or ".." components) below one of the mount roots; absent for a path
/// on the computer's own disk or for a mount root itself. The label of the
/// mounted disk that holds it, else the name of its mount folder; with no
/// mounted disk found, the path's place below the mount root.
std::optional<QString> volumeName(const QString& standardizedPath);

} // namespace kelvast::MountRoots
