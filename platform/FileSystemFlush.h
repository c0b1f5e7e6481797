#pragma once

// What a flush of a whole file system (`syncfs`) promises on the file
// system of an open descriptor.

namespace kelvast::posix {

/// Whether `syncfs` on a descriptor of this file system puts every file
/// and folder entry written to it on the medium (the drive told to write
/// its own cache too) and reports every write that failed since the
/// descriptor was opened: ext2/3/4, XFS, btrfs and F2FS on Linux 5.8 or
/// later. Others (FAT, exFAT, FUSE, network file systems, tmpfs) answer
/// false, as does a file system that cannot be asked: there each file and
/// each folder needs its own fsync.
bool syncfsCoversFiles(int fd);

} // namespace kelvast::posix
