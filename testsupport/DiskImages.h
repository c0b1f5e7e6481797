#pragma once

// The shell set-up of the tests that plug real disks one after the other at
// the same loop device: two images of each file system whose tools this
// machine has (ext4; btrfs where the kernel knows it; exFAT through its FUSE
// driver where /dev/fuse exists) in the folder "$1", and the mount point
// "$1/platte". For `runInMountNamespace`; a file system whose tools are
// missing is left out.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast::testing {

inline QString twoImagesOfEachFileSystem()
{
    return QStringLiteral("command -v losetup >/dev/null && mkdir \"$1/platte\" && "
                          "if command -v mkfs.ext4 >/dev/null; then for i in a b; do truncate -s 8M \"$1/ext4-$i.img\" "
                          "&& mkfs.ext4 -q -F \"$1/ext4-$i.img\" || exit 1; done; fi && "
                          "if command -v mkfs.btrfs >/dev/null && grep -qw btrfs /proc/filesystems; then for i in a b; "
                          "do truncate -s 128M \"$1/btrfs-$i.img\" && mkfs.btrfs -q -f \"$1/btrfs-$i.img\" "
                          ">/dev/null 2>&1 || exit 1; done; fi && "
                          "if command -v mkfs.exfat >/dev/null && command -v mount.exfat-fuse >/dev/null "
                          "&& [ -c /dev/fuse ]; then for i in a b; do truncate -s 16M \"$1/exfat-$i.img\" "
                          "&& mkfs.exfat \"$1/exfat-$i.img\" >/dev/null 2>&1 || exit 1; done; fi");
}

/// Runs a program (losetup, blkid, …) and answers its standard output;
/// absent when it failed.
inline std::optional<QString> toolOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

} // namespace kelvast::testing
