#pragma once

// Disk images for the tests that mount real file systems, and the tools
// they run.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast::testing {

// The shell set-up of the tests that plug real disks one after the other at
// the same loop device: two images of each file system of `types` whose
// tools this machine has and whose driver its kernel has ("ext4"; "btrfs";
// "xfs"; "vfat"; "exfat" through its FUSE driver where /dev/fuse exists) in
// the folder "$1" ("<type>-a.img", "<type>-b.img"), and the mount point
// "$1/platte". For `runInMountNamespace`; a file system whose tools or
// driver are missing is left out.
inline QString twoImagesOf(const QStringList& types)
{
    QString script = QStringLiteral("command -v losetup >/dev/null && mkdir \"$1/platte\"");
    // A driver the kernel loads only when asked is there when a first mount
    // of the image works.
    const auto tried = [](const char* type) {
        return QStringLiteral("{ mount -t %1 -o loop,ro \"$1/%1-a.img\" \"$1/platte\" 2>/dev/null "
                              "&& umount \"$1/platte\" || rm -f \"$1/%1-a.img\" \"$1/%1-b.img\"; }")
            .arg(QLatin1String(type));
    };
    for (const QString& type : types) {
        if (type == QLatin1String("ext4"))
            script += QStringLiteral(" && if command -v mkfs.ext4 >/dev/null; then for i in a b; do truncate -s 8M "
                                     "\"$1/ext4-$i.img\" && mkfs.ext4 -q -F \"$1/ext4-$i.img\" || exit 1; done; fi");
        else if (type == QLatin1String("btrfs"))
            script += QStringLiteral(" && if command -v mkfs.btrfs >/dev/null && grep -qw btrfs /proc/filesystems; "
                                     "then for i in a b; do truncate -s 128M \"$1/btrfs-$i.img\" && mkfs.btrfs -q -f "
                                     "\"$1/btrfs-$i.img\" >/dev/null 2>&1 || exit 1; done; fi");
        else if (type == QLatin1String("xfs"))
            // mkfs.xfs makes no file system below 300 MiB (a sparse file).
            script += QStringLiteral(" && if command -v mkfs.xfs >/dev/null; then for i in a b; do truncate -s 300M "
                                     "\"$1/xfs-$i.img\" && mkfs.xfs -q -f \"$1/xfs-$i.img\" || exit 1; done && ")
                + tried("xfs") + QStringLiteral("; fi");
        else if (type == QLatin1String("vfat"))
            script += QStringLiteral(" && if command -v mkfs.vfat >/dev/null; then for i in a b; do truncate -s 16M "
                                     "\"$1/vfat-$i.img\" && mkfs.vfat \"$1/vfat-$i.img\" >/dev/null || exit 1; "
                                     "done && ")
                + tried("vfat") + QStringLiteral("; fi");
        else if (type == QLatin1String("exfat")) {
            script += QStringLiteral(" && if command -v mkfs.exfat >/dev/null && command -v mount.exfat-fuse "
                                     ">/dev/null && [ -c /dev/fuse ]; then for i in a b; do truncate -s 16M "
                                     "\"$1/exfat-$i.img\" && mkfs.exfat \"$1/exfat-$i.img\" >/dev/null 2>&1 || "
                                     "exit 1; done; fi");
            // mkfs.exfat takes its serial from the clock: two images made in
            // one instant would name one disk. Each gets its own.
            script += QStringLiteral(" && if [ -f \"$1/exfat-a.img\" ] && command -v tune.exfat >/dev/null; then "
                                     "tune.exfat -I 0x5a5a0001 \"$1/exfat-a.img\" >/dev/null 2>&1 && "
                                     "tune.exfat -I 0x5a5a0002 \"$1/exfat-b.img\" >/dev/null 2>&1 || exit 1; fi");
        }
    }
    return script;
}

/// ext4, btrfs and exFAT (`twoImagesOf`).
inline QString twoImagesOfEachFileSystem()
{
    return twoImagesOf({QStringLiteral("ext4"), QStringLiteral("btrfs"), QStringLiteral("exfat")});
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
