#include "platform/VolumeIdentity.h"
#include "platform/VolumeWatch.h"

#include "testsupport/AsAnotherUser.h"
#include "testsupport/DiskImages.h"
#include "testsupport/FakeUdisks.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <tuple>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace kelvast::platform;

namespace detail_volumeidentitytest {

/// Runs a program and answers its standard output; absent when it failed.
/// Runs a tool by its name, found in the sbin folders too, which a normal
/// user's PATH may lack (mkfs.ext4, blkid).
std::optional<QString> runTool(const QString& program, const QStringList& arguments)
{
    QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return kelvast::testing::toolOutput(found.isEmpty() ? program : found, arguments);
}

} // namespace detail_volumeidentitytest

// A fake system: a mount table, UUID links and sysfs block folders in a
// temporary folder, with mount points that really exist below it.
struct FakeVolumeSystem : ::testing::Test {
    QTemporaryDir dir;
    VolumeSources sources;
    QString base;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        base = QFileInfo(dir.path()).canonicalFilePath();
        sources.mountInfo = base + QStringLiteral("/mountinfo");
        sources.byUuid = base + QStringLiteral("/by-uuid");
        sources.sysDevBlock = base + QStringLiteral("/no-sys-dev-block");
        sources.sysBlock = base + QStringLiteral("/sys-block");
        sources.udevData = base + QStringLiteral("/udev-data");
        sources.deviceNodes = base + QStringLiteral("/dev");
        QDir d(base);
        for (const char* folder :
             {"media/Karte", "media/Zweite Partition", "media/Andere", "media/Ohne", "by-uuid", "sys-block/sdb/sdb1",
              "sys-block/sdb/sdb2", "sys-block/sdc/sdc1", "sys-block/vda", "sys-block/dm-0/slaves/sdc1"})
            ASSERT_TRUE(d.mkpath(QString::fromLatin1(folder)));
        ASSERT_TRUE(QFile::link(QStringLiteral("../../sdb1"), sources.byUuid + QStringLiteral("/1234-ABCD")));
        ASSERT_TRUE(QFile::link(QStringLiteral("../../sdc1"), sources.byUuid + QStringLiteral("/c0ffee00-aaaa")));
        writeMountInfo(true);
    }

    void writeMountInfo(bool cardPlugged)
    {
        QByteArray text = "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n";
        if (cardPlugged)
            text += "40 27 8:17 / " + mediaPath("Karte") + " rw,nosuid shared:5 master:2 - vfat /dev/sdb1 rw\n";
        text += "41 27 8:18 / " + mediaPath("Zweite\\040Partition") + " rw - exfat /dev/sdb2 rw\n";
        text += "42 27 8:33 / " + mediaPath("Andere") + " rw - ext4 /dev/sdc1 rw\n";
        text += "43 27 0:50 / " + mediaPath("Ohne") + " rw - tmpfs tmpfs rw,size=4k\n";
        text += "kaputte Zeile ohne Felder\n";
        QFile f(sources.mountInfo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    QByteArray mediaPath(const char* name) const { return QFile::encodeName(base) + "/media/" + name; }
    QString media(const QString& name) const { return base + QStringLiteral("/media/") + name; }
};

TEST(VolumeIdentityParse, ReadsFieldsEscapesAndOptionalTags)
{
    const auto mounts = parseMountInfo(
        "36 35 98:0 /mnt1 /mnt/with\\040space rw,noatime master:1 shared:7 - ext3 /dev/root rw,errors=continue\n"
        "37 35 0:50 / /tmp rw - tmpfs tmpfs rw\n"
        "\n"
        "38 35 x:0 / /bad rw - ext4 /dev/x rw\n"
        "39 35 1:2 / /short rw\n");
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[0],
              (MountEntry{98, 0, QStringLiteral("/mnt1"), QStringLiteral("/mnt/with space"), QStringLiteral("ext3"),
                          QStringLiteral("/dev/root"),
                          QStringList{QStringLiteral("rw"), QStringLiteral("noatime"), QStringLiteral("rw"),
                                      QStringLiteral("errors=continue")},
                          36}));
    EXPECT_EQ(mounts[1].mountPoint, QStringLiteral("/tmp"));
    EXPECT_EQ(mounts[1].fsType, QStringLiteral("tmpfs"));
}

TEST(VolumeIdentityParse, IdentityTextPrefersTheUuid)
{
    EXPECT_EQ(volumeIdentityText(QStringLiteral("1234-ABCD"), QStringLiteral("vfat"), QStringLiteral("/dev/sdb1")),
              QStringLiteral("uuid:1234-ABCD"));
    EXPECT_EQ(volumeIdentityText({}, QStringLiteral("tmpfs"), QStringLiteral("tmpfs")),
              QStringLiteral("fs:tmpfs|tmpfs"));
}

TEST_F(FakeVolumeSystem, FindsTheMountUuidAndWholeDiskOfAPath)
{
    const auto card = volumeOf(media(QStringLiteral("Karte/DCIM/100CANON")), sources); // need not exist
    ASSERT_TRUE(card);
    EXPECT_EQ(card->mountPoint, media(QStringLiteral("Karte")));
    EXPECT_EQ(card->uuid, QStringLiteral("1234-ABCD"));
    EXPECT_EQ(card->identity, QStringLiteral("uuid:1234-ABCD"));
    EXPECT_EQ(card->fsType, QStringLiteral("vfat"));
    EXPECT_EQ(card->wholeDisk, QStringLiteral("sdb"));
    EXPECT_EQ(card->major, 8);
    EXPECT_EQ(card->minor, 17);

    const auto second = volumeOf(media(QStringLiteral("Zweite Partition")), sources);
    ASSERT_TRUE(second);
    // No UUID anywhere: the device name alone would let the next disk pass.
    EXPECT_EQ(second->identity, QStringLiteral("fs:exfat|/dev/sdb2|mount:41|dev:8:18"));
    EXPECT_EQ(second->wholeDisk, QStringLiteral("sdb"));

    const auto ram = volumeOf(media(QStringLiteral("Ohne")), sources);
    ASSERT_TRUE(ram);
    EXPECT_EQ(ram->identity, QStringLiteral("fs:tmpfs|tmpfs|mount:43|dev:0:50"));
    EXPECT_TRUE(ram->wholeDisk.isEmpty());

    // A neighbour whose name merely begins like a mount point is not on it.
    const auto root = volumeOf(media(QStringLiteral("Karte alt")), sources);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->mountPoint, QStringLiteral("/"));
    EXPECT_EQ(root->wholeDisk, QStringLiteral("vda"));
}

TEST_F(FakeVolumeSystem, DiskTraitsComeFromTheWholeDisk)
{
    auto write = [&](const QString& file, const QByteArray& text) {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    write(sources.sysBlock + QStringLiteral("/sdb/queue/rotational"), "0\n");
    write(sources.sysBlock + QStringLiteral("/sdb/removable"), "1\n");
    write(sources.sysBlock + QStringLiteral("/sdc/queue/rotational"), "1\n");
    write(sources.sysBlock + QStringLiteral("/sdc/removable"), "0\n");
    const struct {
        QString path;
        std::optional<DiskTraits> traits;
    } cases[] = {
        {media(QStringLiteral("Karte/DCIM")), DiskTraits{false, true}}, // a card in a USB reader
        {media(QStringLiteral("Andere")), DiskTraits{true, false}}, // a spinning disk
        {media(QStringLiteral("Ohne")), std::nullopt}, // no block device
        {base + QStringLiteral("/elsewhere"), std::nullopt}, // vda: sysfs says nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        const auto volume = volumeOf(c.path, sources);
        ASSERT_TRUE(volume);
        EXPECT_EQ(diskTraitsOf(*volume, sources), c.traits);
    }
    // The built-in card reader is removable though the kernel does not say so.
    Volume builtIn;
    builtIn.wholeDisk = QStringLiteral("mmcblk0");
    write(sources.sysBlock + QStringLiteral("/mmcblk0/queue/rotational"), "0\n");
    write(sources.sysBlock + QStringLiteral("/mmcblk0/removable"), "0\n");
    EXPECT_EQ(diskTraitsOf(builtIn, sources), (DiskTraits{false, true}));
}

TEST_F(FakeVolumeSystem, TwoPartitionsOfOneDiskAreTheSameDisk)
{
    EXPECT_TRUE(onSameDisk(media(QStringLiteral("Karte")), media(QStringLiteral("Zweite Partition")), sources));
    EXPECT_FALSE(onSameDisk(media(QStringLiteral("Karte")), media(QStringLiteral("Andere")), sources));
    EXPECT_FALSE(onSameDisk(media(QStringLiteral("Karte")), base, sources));
    EXPECT_TRUE(onSameDisk(media(QStringLiteral("Ohne/a")), media(QStringLiteral("Ohne/b")), sources));
}

TEST_F(FakeVolumeSystem, AMappedDeviceCountsAsTheDiskBelowIt)
{
    QFile f(sources.mountInfo);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("50 27 253:0 / " + mediaPath("Ohne") + "/krypt rw - ext4 /dev/dm-0 rw\n");
    f.close();
    const auto mapped = volumeOf(media(QStringLiteral("Ohne/krypt")), sources);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->wholeDisk, QStringLiteral("sdc"));
}

TEST_F(FakeVolumeSystem, AVolumeSpanningTwoDisksSharesEachOfThem)
{
    // An LVM volume over a partition of sdb and one of sdc.
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("sys-block/dm-1/slaves/sdb2")));
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("sys-block/dm-1/slaves/sdc1")));
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("media/Ohne/lvm")));
    QFile f(sources.mountInfo);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("51 27 253:1 / " + mediaPath("Ohne") + "/lvm rw - ext4 /dev/dm-1 rw\n");
    f.close();
    const auto spanning = volumeOf(media(QStringLiteral("Ohne/lvm")), sources);
    ASSERT_TRUE(spanning);
    EXPECT_EQ(spanning->disks, (QStringList{QStringLiteral("sdb"), QStringLiteral("sdc")}));
    EXPECT_TRUE(onSameDisk(media(QStringLiteral("Ohne/lvm")), media(QStringLiteral("Karte")), sources));
    EXPECT_TRUE(onSameDisk(media(QStringLiteral("Andere")), media(QStringLiteral("Ohne/lvm/x")), sources));
    EXPECT_FALSE(onSameDisk(media(QStringLiteral("Ohne/lvm")), base, sources)); // the system disk vda
}

TEST_F(FakeVolumeSystem, TheLaterOfTwoMountsOnOnePointIsOnTop)
{
    QFile f(sources.mountInfo);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("60 40 8:33 / " + mediaPath("Karte") + " rw - ext4 /dev/sdc1 rw\n");
    f.close();
    EXPECT_EQ(volumeIdentity(media(QStringLiteral("Karte")), sources), QStringLiteral("uuid:c0ffee00-aaaa"));
}

TEST_F(FakeVolumeSystem, AnUnpluggedDiskIsMissingNotAnEmptyFolder)
{
    const QString library = media(QStringLiteral("Karte"));
    const auto chosen = volumeIdentity(library, sources);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(placementOf(library, *chosen, sources), FolderPlacement::onVolume);
    EXPECT_EQ(placementOf(library + QStringLiteral("/Bibliothek"), *chosen, sources), FolderPlacement::folderMissing);

    writeMountInfo(false); // unplugged: the empty mount-point folder stays
    ASSERT_TRUE(QFileInfo(library).isDir());
    EXPECT_EQ(placementOf(library, *chosen, sources), FolderPlacement::volumeMissing);
    EXPECT_EQ(placementOf(library + QStringLiteral("/Bibliothek"), *chosen, sources), FolderPlacement::volumeMissing);
    EXPECT_EQ(placementOf(library, QString(), sources), FolderPlacement::volumeMissing);
}

// Every tmpfs has the same type and source: the mount itself tells two of
// them apart. An identity stored in the older form still finds its volume.
TEST_F(FakeVolumeSystem, AnotherMountWithoutAUuidAtTheSamePlaceIsAnotherVolume)
{
    const QString folder = media(QStringLiteral("Ohne"));
    const auto first = volumeIdentity(folder, sources);
    ASSERT_TRUE(first);
    EXPECT_EQ(placementOf(folder, *first, sources), FolderPlacement::onVolume);

    QFile f(sources.mountInfo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n44 27 0:51 / " + mediaPath("Ohne")
            + " rw - tmpfs tmpfs rw,size=4k\n");
    f.close();
    const auto second = volumeIdentity(folder, sources);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    EXPECT_EQ(placementOf(folder, *first, sources), FolderPlacement::volumeMissing);
    EXPECT_EQ(placementOf(folder, *second, sources), FolderPlacement::onVolume);
    EXPECT_EQ(placementOf(folder, QStringLiteral("fs:ramfs|tmpfs"), sources), FolderPlacement::volumeMissing);
}

// Type and source alone fit every tmpfs and the next disk at that device
// name, and an identity that names an earlier mount fits no mount now: such
// a stored identity is never accepted, only offered for an upgrade once the
// caller has verified the folder.
TEST_F(FakeVolumeSystem, AnIdentityInTheOlderFormIsRefusedUntilUpgraded)
{
    const struct {
        QString folder;
        QString stored;
        std::optional<QString> upgrade;
    } cases[] = {
        {media(QStringLiteral("Ohne")), QStringLiteral("fs:tmpfs|tmpfs"),
         QStringLiteral("fs:tmpfs|tmpfs|mount:43|dev:0:50")},
        {media(QStringLiteral("Zweite Partition")), QStringLiteral("fs:exfat|/dev/sdb2"),
         QStringLiteral("fs:exfat|/dev/sdb2|mount:41|dev:8:18")},
        // A disk that now states its UUID.
        {media(QStringLiteral("Andere")), QStringLiteral("fs:ext4|/dev/sdc1"), QStringLiteral("uuid:c0ffee00-aaaa")},
        // Stored from an earlier mount, when no source stated its UUID to
        // this user: the mount now, or the UUID that is stated now.
        {media(QStringLiteral("Zweite Partition")), QStringLiteral("fs:exfat|/dev/sdb2|mount:u2147483801|dev:8:18"),
         QStringLiteral("fs:exfat|/dev/sdb2|mount:41|dev:8:18")},
        {media(QStringLiteral("Andere")),
         QStringLiteral("fs:ext4|/dev/sdc1|mount:u2147483802|dev:8:33|born:1767000000.000000001"),
         QStringLiteral("uuid:c0ffee00-aaaa")},
        // Another type or device: nothing to upgrade.
        {media(QStringLiteral("Ohne")), QStringLiteral("fs:ramfs|tmpfs"), std::nullopt},
        {media(QStringLiteral("Zweite Partition")), QStringLiteral("fs:exfat|/dev/sdb3"), std::nullopt},
        // The identity the volume has now, and a UUID: nothing to upgrade.
        {media(QStringLiteral("Ohne")), QStringLiteral("fs:tmpfs|tmpfs|mount:43|dev:0:50"), std::nullopt},
        {media(QStringLiteral("Karte")), QStringLiteral("uuid:1234-ABCD"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.stored));
        EXPECT_EQ(isOlderIdentityForm(c.stored),
                  c.stored.startsWith(QLatin1String("fs:")) && !c.stored.contains(QLatin1String("|mount:")));
        if (isOlderIdentityForm(c.stored)) {
            EXPECT_EQ(placementOf(c.folder, c.stored, sources), FolderPlacement::volumeMissing);
        }
        EXPECT_EQ(upgradableIdentity(c.folder, c.stored, sources), c.upgrade);
    }
}

// Where udev made no link but keeps its database, the UUID comes from there.
TEST_F(FakeVolumeSystem, TheUuidComesFromUdevsDatabaseWithoutALink)
{
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("udev-data")));
    QFile f(sources.udevData + QStringLiteral("/b8:18"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("S:disk/by-id/usb-Stick\nE:ID_FS_TYPE=exfat\nE:ID_FS_UUID=5E1F-0A2B\n");
    f.close();
    const auto second = volumeOf(media(QStringLiteral("Zweite Partition")), sources);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->uuid, QStringLiteral("5E1F-0A2B"));
    EXPECT_EQ(second->identity, QStringLiteral("uuid:5E1F-0A2B"));
    // A UUID that would spell parts of an identity is no UUID.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("E:ID_FS_UUID=x|mount:1\n");
    f.close();
    EXPECT_EQ(volumeIdentity(media(QStringLiteral("Zweite Partition")), sources),
              QStringLiteral("fs:exfat|/dev/sdb2|mount:41|dev:8:18"));
}

// btrfs (and any file system with an anonymous device number) is known by
// the UUID of the block device mountinfo names as its source, read from
// udev's database as the desktop reads it, without opening the device.
TEST_F(FakeVolumeSystem, AnAnonymousDeviceIsKnownByTheUuidOfItsSourceDevice)
{
    struct stat device {};
    if (::stat("/dev/loop0", &device) != 0 || !S_ISBLK(device.st_mode))
        GTEST_SKIP() << "no block device /dev/loop0 to stand as the source";
    const QString numbers =
        QString::number(::major(device.st_rdev)) + QLatin1Char(':') + QString::number(::minor(device.st_rdev));
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("udev-data")));
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("media/Btrfs")));
    QFile f(sources.mountInfo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("27 1 254:0 / / rw - ext4 /dev/vda rw\n45 27 0:44 / " + mediaPath("Btrfs")
            + " rw - btrfs /dev/loop0 rw,subvolid=5\n");
    f.close();
    // Nothing names its UUID: the identity names only this mount, which the
    // next mount can have again, so it is never taken by its text.
    const auto unnamed = volumeOf(media(QStringLiteral("Btrfs")), sources);
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->identity, QStringLiteral("fs:btrfs|/dev/loop0|mount:45|dev:0:44"));
    EXPECT_FALSE(outlastsRemount(unnamed->identity));

    QFile udev(sources.udevData + QStringLiteral("/b") + numbers);
    ASSERT_TRUE(udev.open(QIODevice::WriteOnly));
    udev.write("E:ID_FS_TYPE=btrfs\nE:ID_FS_UUID=8d7f0c3e-1b2a-4c5d-9e8f-0a1b2c3d4e5f\n");
    udev.close();
    const auto named = volumeOf(media(QStringLiteral("Btrfs")), sources);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->identity, QStringLiteral("uuid:8d7f0c3e-1b2a-4c5d-9e8f-0a1b2c3d4e5f"));
    EXPECT_TRUE(outlastsRemount(named->identity));
    EXPECT_EQ(placementOf(media(QStringLiteral("Btrfs")), named->identity, sources), FolderPlacement::onVolume);
    EXPECT_EQ(placementOf(media(QStringLiteral("Btrfs")), unnamed->identity, sources), FolderPlacement::volumeMissing);
}

// Whatever names a mount is another text after the next mount, and a plain
// mount id and device number come back with a later one: only a UUID lasts.
TEST(VolumeIdentityParse, OnlyAUuidOutlastsARemount)
{
    const std::pair<const char*, bool> cases[] = {
        {"uuid:1234-ABCD", true},
        {"fs:exfat|/dev/sdb1|mount:u2147483801|dev:8:17", false},
        {"fs:tmpfs|tmpfs|mount:43|dev:0:50|born:1767000000.000000001", false},
        {"fs:btrfs|/dev/loop10|mount:142|dev:0:44", false},
        {"fs:ext4|/dev/sdb1", false},
        {"fs:tmpfs|tmpfs", false},
    };
    for (const auto& [identity, outlasts] : cases)
        EXPECT_EQ(outlastsRemount(QString::fromLatin1(identity)), outlasts) << identity;
}

// What a mounted file system answers for its id reads as blkid and udev
// write it for the same disk: a disk recorded by root or through udev is the
// same disk when a user reads it from the file system later. Checked against
// blkid itself on disk images made with a known id, where its tools are here.
TEST(VolumeIdentityParse, WhatAFileSystemStatesReadsAsBlkidWritesIt)
{
    const QByteArray bytes = QByteArray::fromHex("d083c65fbbca4901825d7be6f0b60db3");
    EXPECT_EQ(uuidTextOf(bytes), QStringLiteral("d083c65f-bbca-4901-825d-7be6f0b60db3"));
    EXPECT_EQ(uuidTextOf(QByteArray(16, '\0')), QString()); // a cleared UUID
    EXPECT_EQ(uuidTextOf(bytes.left(15)), QString());
    EXPECT_EQ(fatVolumeIdText(0x1234abcdU), QStringLiteral("1234-ABCD"));
    EXPECT_EQ(fatVolumeIdText(0x00a0000fU), QStringLiteral("00A0-000F"));
    EXPECT_EQ(fatVolumeIdText(0), QString());
    EXPECT_EQ(ntfsSerialText(0x0123456789abcdefULL), QStringLiteral("0123456789ABCDEF"));
    EXPECT_EQ(ntfsSerialText(0xaULL), QStringLiteral("000000000000000A"));
    EXPECT_EQ(ntfsSerialText(0), QString());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* size;
        const char* tool;
        QStringList options;
        QString stated;
    } rows[] = {
        {"8M",
         "mkfs.ext4",
         {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-U"),
          QStringLiteral("d083c65f-bbca-4901-825d-7be6f0b60db3")},
         uuidTextOf(bytes)},
        {"16M", "mkfs.vfat", {QStringLiteral("-i"), QStringLiteral("1234ABCD")}, fatVolumeIdText(0x1234abcdU)},
        // FAT32 keeps its serial at another place of the boot sector.
        {"64M",
         "mkfs.vfat",
         {QStringLiteral("-F"), QStringLiteral("32"), QStringLiteral("-i"), QStringLiteral("00A0000F")},
         fatVolumeIdText(0x00a0000fU)},
    };
    int checked = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tool + (QLatin1Char(' ') + row.options.join(QLatin1Char(' '))).toStdString());
        if (QStandardPaths::findExecutable(QLatin1String(row.tool),
                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                .isEmpty()
            && QStandardPaths::findExecutable(QLatin1String(row.tool)).isEmpty()) {
            std::printf("[  NOTE    ] no %s here\n", row.tool);
            continue;
        }
        const QString image = dir.filePath(QStringLiteral("disk-%1.img").arg(checked));
        ASSERT_TRUE(detail_volumeidentitytest::runTool(QStringLiteral("truncate"),
                                                       {QStringLiteral("-s"), QLatin1String(row.size), image}));
        ASSERT_TRUE(detail_volumeidentitytest::runTool(QLatin1String(row.tool), row.options + QStringList{image}));
        const auto blkid =
            detail_volumeidentitytest::runTool(QStringLiteral("blkid"),
                                               {QStringLiteral("-p"), QStringLiteral("-s"), QStringLiteral("UUID"),
                                                QStringLiteral("-o"), QStringLiteral("value"), image});
        if (!blkid) {
            std::printf("[  NOTE    ] no blkid here\n");
            break;
        }
        EXPECT_EQ(*blkid, row.stated);
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "neither mkfs.ext4 nor mkfs.vfat nor blkid here: only the text forms were checked";
}

namespace detail_volumeidentitytest {

/// The answer of `ask` asked on a thread of its own, as the pool's threads
/// ask, while this thread's event loop runs (a fake service on a bus of the
/// test answers from here).
template <typename Ask> auto onAnotherThread(Ask ask) -> decltype(ask())
{
    std::optional<decltype(ask())> answer;
    std::atomic<bool> done = false;
    std::thread thread([&] {
        answer = ask();
        done = true;
    });
    kelvast::testing::waitFor([&] { return done.load(); }, 60000);
    thread.join();
    return *answer;
}

} // namespace detail_volumeidentitytest

// Where udev's links and database are out of sight, udisks on the system bus
// names the UUID as the desktop reads it: the object of the device's name
// when it is of that device number, else the one of that number among all.
// Before udev's database, which it is read from; a UUID that would spell
// parts of an identity is none.
TEST_F(FakeVolumeSystem, UdisksNamesTheUuidOfTheDeviceNumber)
{
    using detail_volumeidentitytest::onAnotherThread;
    const kelvast::testing::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon here";
    kelvast::testing::FakeUdisks udisks;
    ASSERT_TRUE(udisks.offer(bus.connect(QStringLiteral("fake-udisks"))));
    sources.udisks = UdisksBus::at(bus.address());
    sources.udisks->timeoutMilliseconds = 30000; // the answer comes from this loaded thread
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("udev-data")));
    const QString folder = media(QStringLiteral("Zweite Partition")); // exfat on /dev/sdb2, 8:18
    const quint64 number = ::makedev(8, 18);
    const QString byName = QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdb2 GetAll");
    const QString all = QStringLiteral("/org/freedesktop/UDisks2 GetManagedObjects");
    using Block = kelvast::testing::FakeUdisks::Block;
    const struct {
        const char* what;
        QList<Block> blocks;
        QByteArray udev;
        QString identity;
        QStringList calls;
    } cases[] = {
        {"by its name",
         {{QStringLiteral("sdb2"), QStringLiteral("/dev/sdb2"), number, QStringLiteral("5E1F-0A2B")}},
         "E:ID_FS_UUID=7777-8888\n",
         QStringLiteral("uuid:5E1F-0A2B"),
         {byName}},
        {"by its number",
         {{QStringLiteral("sdb2"), QStringLiteral("/dev/sdb2"), ::makedev(8, 99), QStringLiteral("AAAA-AAAA")},
          {QStringLiteral("usb_2dstick"), QStringLiteral("/dev/usb-stick"), number, QStringLiteral("5E1F-0A2B")}},
         {},
         QStringLiteral("uuid:5E1F-0A2B"),
         {byName, all}},
        {"none stated",
         {{QStringLiteral("sdb2"), QStringLiteral("/dev/sdb2"), number, QString()}},
         "E:ID_FS_UUID=7777-8888\n",
         QStringLiteral("uuid:7777-8888"),
         {byName}},
        {"no such device", {}, {}, QStringLiteral("fs:exfat|/dev/sdb2|mount:41|dev:8:18"), {byName, all}},
        {"spelling parts",
         {{QStringLiteral("sdb2"), QStringLiteral("/dev/sdb2"), number, QStringLiteral("x|mount:1")}},
         {},
         QStringLiteral("fs:exfat|/dev/sdb2|mount:41|dev:8:18"),
         {byName}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        udisks.blocks = c.blocks;
        udisks.calls.clear();
        QFile udev(sources.udevData + QStringLiteral("/b8:18"));
        ASSERT_TRUE(udev.open(QIODevice::WriteOnly | QIODevice::Truncate));
        udev.write(c.udev);
        udev.close();
        EXPECT_EQ(onAnotherThread([&] { return volumeIdentity(folder, sources); }), c.identity);
        EXPECT_EQ(udisks.calls, c.calls);
    }
    EXPECT_EQ(udisksObjectName(QStringLiteral("dm-0")), QStringLiteral("dm_2d0"));
    EXPECT_EQ(udisksObjectName(QStringLiteral("nvme0n1p2")), QStringLiteral("nvme0n1p2"));
}

// Where nothing answers on the bus (no udisks there, or one that never
// answers), the next source tells the UUID, and the bus is not asked again
// for every path that follows.
TEST_F(FakeVolumeSystem, WithoutAnAnswerFromUdisksTheNextSourceAnswers)
{
    using detail_volumeidentitytest::onAnotherThread;
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("udev-data")));
    QFile udev(sources.udevData + QStringLiteral("/b8:18"));
    ASSERT_TRUE(udev.open(QIODevice::WriteOnly));
    udev.write("E:ID_FS_UUID=7777-8888\n");
    udev.close();
    const QString folder = media(QStringLiteral("Zweite Partition"));
    const QString udevs = QStringLiteral("uuid:7777-8888");

    // No bus at all.
    sources.udisks = UdisksBus::at(QStringLiteral("unix:path=") + base + QStringLiteral("/kein-bus"));
    EXPECT_EQ(onAnotherThread([&] { return volumeIdentity(folder, sources); }), udevs);

    const kelvast::testing::PrivateBus empty;
    const kelvast::testing::PrivateBus hanging;
    if (!empty.isRunning() || !hanging.isRunning())
        GTEST_SKIP() << "no dbus-daemon here";
    // A bus without udisks.
    sources.udisks = UdisksBus::at(empty.address());
    EXPECT_EQ(onAnotherThread([&] { return volumeIdentity(folder, sources); }), udevs);

    // udisks takes the question and never answers: asked once.
    kelvast::testing::FakeUdisks udisks;
    udisks.answers = false;
    ASSERT_TRUE(udisks.offer(hanging.connect(QStringLiteral("fake-udisks"))));
    sources.udisks = UdisksBus::at(hanging.address());
    sources.udisks->timeoutMilliseconds = 200;
    for (const char* path : {"Zweite Partition", "Zweite Partition/DCIM"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(onAnotherThread([&] { return volumeIdentity(media(QLatin1String(path)), sources); }), udevs);
    }
    EXPECT_EQ(udisks.calls.size(), 1) << udisks.calls.join(QLatin1Char('\n')).toStdString();
}

// The places an unplugged disk leaves behind: a folder of a mount root or
// a mount point of fstab with nothing mounted on it, on the disk above.
TEST_F(FakeVolumeSystem, AFolderAnUnpluggedDiskLeftIsToldFromOneOnItsDisk)
{
    sources.mediaFolders = {base + QStringLiteral("/media")};
    sources.systemFolders = {QStringLiteral("/")};
    sources.fstab = base + QStringLiteral("/fstab");
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("daten/Sicherung")));
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("eigenes/Bibliothek")));
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("media/Karte/Bibliothek")));
    QFile fstab(sources.fstab);
    ASSERT_TRUE(fstab.open(QIODevice::WriteOnly));
    fstab.write("# <fs> <point> <type>\nUUID=abc " + QFile::encodeName(base)
                + "/daten ext4 defaults 0 2\n"
                  "UUID=def none swap sw 0 0\n");
    fstab.close();
    // sys-block/vda makes "/" a disk of its own.
    const struct {
        const char* folder;
        bool cardPlugged;
        bool left;
        bool onSystem;
    } cases[] = {
        {"media/Karte/Bibliothek", true, false, false}, {"media/Karte/Bibliothek", false, true, true},
        {"media/Andere", true, false, false},           {"daten/Sicherung", true, true, true},
        {"eigenes/Bibliothek", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + (c.cardPlugged ? " plugged" : " unplugged"));
        writeMountInfo(c.cardPlugged);
        const QString folder = base + QLatin1Char('/') + QLatin1String(c.folder);
        EXPECT_EQ(leftByAbsentDisk(folder, sources), c.left);
        EXPECT_EQ(onSystemDisk(folder, sources), c.onSystem);
    }
}

// The same with the kernel's own mounts: a tmpfs unmounted and replaced by
// another at the same folder (which may get the same mount id and device
// number again) is not the first one's volume.
TEST(VolumeIdentityReal, TwoTmpfsMountsAtOnePlaceOneAfterTheOtherDiffer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString point = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/platte");
    ASSERT_TRUE(QDir().mkpath(point));
    const QByteArray native = QFile::encodeName(point);
    if (::mount("tmpfs", native.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << std::strerror(errno);
    const auto first = volumeIdentity(point);
    ASSERT_EQ(::umount(native.constData()), 0);
    ASSERT_TRUE(first);
    ASSERT_EQ(::mount("tmpfs", native.constData(), "tmpfs", 0, "size=64k"), 0);
    const auto second = volumeIdentity(point);
    const FolderPlacement placement = placementOf(point, *first);
    const FolderPlacement own = second ? placementOf(point, *second) : FolderPlacement::volumeMissing;
    const FolderPlacement olderForm = placementOf(point, QStringLiteral("fs:tmpfs|tmpfs"));
    ASSERT_EQ(::umount(native.constData()), 0);
    ASSERT_TRUE(second);
    EXPECT_TRUE(first->startsWith(QLatin1String("fs:tmpfs|tmpfs|mount:"))) << first->toStdString();
    EXPECT_NE(*second, *first);
    EXPECT_EQ(placement, FolderPlacement::volumeMissing);
    EXPECT_EQ(own, FolderPlacement::onVolume);
    // Type and source alone fit every tmpfs: never the chosen one.
    EXPECT_EQ(olderForm, FolderPlacement::volumeMissing);
    // Unmounted: the folder lies on the disk above.
    EXPECT_EQ(placementOf(point, *second), FolderPlacement::volumeMissing);
}

TEST_F(FakeVolumeSystem, WithoutAMountTableNothingIsFound)
{
    sources.mountInfo = base + QStringLiteral("/does-not-exist");
    EXPECT_FALSE(volumeOf(base, sources));
    EXPECT_EQ(placementOf(base, QStringLiteral("fs:ext4|/dev/vda"), sources), FolderPlacement::volumeMissing);
}

TEST(VolumeIdentityReal, TheRealMountsOfThisMachineAnswer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto volume = volumeOf(dir.path());
    ASSERT_TRUE(volume);
    EXPECT_FALSE(volume->fsType.isEmpty());
    EXPECT_FALSE(volume->identity.isEmpty());
    // The kernel lists the same device number as stat reports for the folder.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.path()).constData(), &st), 0);
    EXPECT_EQ(volume->major, int(major(st.st_dev)));
    EXPECT_EQ(volume->minor, int(minor(st.st_dev)));

    const auto proc = volumeOf(QStringLiteral("/proc/self"));
    ASSERT_TRUE(proc);
    EXPECT_EQ(proc->fsType, QStringLiteral("proc"));
    EXPECT_NE(proc->identity, volume->identity);

    const auto chosen = volumeIdentity(dir.path());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(placementOf(dir.path(), *chosen), FolderPlacement::onVolume);
    EXPECT_EQ(placementOf(dir.filePath(QStringLiteral("weg")), *chosen), FolderPlacement::folderMissing);
    EXPECT_EQ(placementOf(dir.path(), proc->identity), FolderPlacement::volumeMissing);
    EXPECT_TRUE(onSameDisk(dir.path(), dir.filePath(QStringLiteral("x"))));
}

// Two disk images of one file system type, one after the other at the same
// loop device, where udev names no UUID (as in a container): the second is
// another volume, with a UUID read from the device and without one. Needs
// loop devices and mounts: the test runs again in this program inside a
// private mount namespace as root. Skipped where that cannot be made.
TEST(VolumeIdentityReal, AnotherDiskAtTheSameDeviceNameIsAnotherVolume)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const kelvast::testing::MountNamespaceRun run = kelvast::testing::runInMountNamespace(
        QStringLiteral("command -v mkfs.ext4 >/dev/null && command -v losetup >/dev/null && mkdir \"$1/platte\" && "
                       "for i in a b c d; do truncate -s 8M \"$1/$i.img\" || exit 1; done && "
                       "mkfs.ext4 -q -F \"$1/a.img\" && mkfs.ext4 -q -F \"$1/b.img\" && "
                       "mkfs.ext4 -q -F -U clear \"$1/c.img\" && mkfs.ext4 -q -F -U clear \"$1/d.img\""),
        QFileInfo(dir.path()).canonicalFilePath(), QStringLiteral("VolumeIdentityImages.DISABLED_OneAfterTheOther"),
        QStringLiteral("VOLUME_IMAGES"), true);
    if (run.skipped)
        GTEST_SKIP() << run.skipped->toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
}

// Runs only inside the namespace made by the test above.
TEST(VolumeIdentityImages, DISABLED_OneAfterTheOther)
{
    using detail_volumeidentitytest::runTool;
    const QString folder = qEnvironmentVariable("VOLUME_IMAGES");
    ASSERT_FALSE(folder.isEmpty());
    const QString point = folder + QStringLiteral("/platte");
    const QByteArray native = QFile::encodeName(point);
    // No udev here to name a UUID: only the device itself can.
    VolumeSources sources;
    sources.byUuid = folder + QStringLiteral("/no-by-uuid");
    sources.udevData = folder + QStringLiteral("/no-udev-data");

    struct Mounted {
        QString device;
        std::optional<Volume> volume;
        FolderPlacement ownPlacement = FolderPlacement::volumeMissing;
        FolderPlacement earlierPlacement = FolderPlacement::volumeMissing;
    };
    // Attaches the image at `device` (any free one when empty), mounts it,
    // reads its volume and the placement of the point against `earlier`,
    // and takes it all down again.
    auto mountOnce = [&](const QString& image, const QString& device, const QString& earlier) {
        Mounted mounted;
        if (device.isEmpty())
            mounted.device =
                runTool(QStringLiteral("losetup"), {QStringLiteral("--find"), QStringLiteral("--show"), image})
                    .value_or(QString());
        else if (runTool(QStringLiteral("losetup"), {device, image}))
            mounted.device = device;
        if (mounted.device.isEmpty())
            return mounted;
        if (::mount(QFile::encodeName(mounted.device).constData(), native.constData(), "ext4", 0, nullptr) == 0) {
            mounted.volume = volumeOf(point, sources);
            if (mounted.volume)
                mounted.ownPlacement = placementOf(point, mounted.volume->identity, sources);
            if (!earlier.isEmpty())
                mounted.earlierPlacement = placementOf(point, earlier, sources);
            ::umount(native.constData());
        }
        runTool(QStringLiteral("losetup"), {QStringLiteral("-d"), mounted.device});
        return mounted;
    };

    for (const auto& [first, second, stated] :
         {std::tuple{"a.img", "b.img", true}, std::tuple{"c.img", "d.img", false}}) {
        SCOPED_TRACE(first);
        const Mounted one = mountOnce(folder + QLatin1Char('/') + QLatin1String(first), {}, {});
        ASSERT_TRUE(one.volume) << "could not mount " << first;
        // The same device name for the other disk (the next stick gets it).
        const Mounted two =
            mountOnce(folder + QLatin1Char('/') + QLatin1String(second), one.device, one.volume->identity);
        ASSERT_TRUE(two.volume) << "could not mount " << second << " at " << one.device.toStdString();
        EXPECT_EQ(two.volume->source, one.volume->source);
        EXPECT_EQ(two.volume->fsType, QStringLiteral("ext4"));
        EXPECT_EQ(one.volume->uuid.isEmpty(), !stated) << one.volume->identity.toStdString();
        EXPECT_EQ(one.volume->identity.startsWith(QLatin1String("uuid:")), stated)
            << one.volume->identity.toStdString();
        EXPECT_NE(two.volume->identity, one.volume->identity) << one.volume->identity.toStdString();
        EXPECT_EQ(one.ownPlacement, FolderPlacement::onVolume);
        EXPECT_EQ(two.ownPlacement, FolderPlacement::onVolume);
        EXPECT_EQ(two.earlierPlacement, FolderPlacement::volumeMissing) << two.volume->identity.toStdString();
        // The same image once more is the same volume again where it states its UUID.
        if (stated) {
            const Mounted again =
                mountOnce(folder + QLatin1Char('/') + QLatin1String(first), one.device, one.volume->identity);
            ASSERT_TRUE(again.volume);
            EXPECT_EQ(again.volume->identity, one.volume->identity);
            EXPECT_EQ(again.earlierPlacement, FolderPlacement::onVolume);
        }
    }
}

// Two disks of each file system, one after the other at the same loop
// device, read as the desktop of a normal user reads them: through udisks,
// through udev's database, through what the file system states to any user
// without the device node, and as root with libblkid. Every source gives the
// text blkid gives. Without udev and udisks (as in a container), a normal
// user reads the UUID of ext4, btrfs, XFS and FAT from the file system
// itself: the second disk is another volume, and the first one plugged in
// again is the same volume. exFAT (through its FUSE driver, "fuseblk")
// states nothing to a user: its identity then names the mount, which no
// re-plug brings back and which never counts as lasting. btrfs lists an
// anonymous device number in the mount table. Needs root, loop devices and
// mounts: the rows run again in this program inside a private mount
// namespace. A file system whose tools or driver are missing is left out of
// the setup and its row says so.
TEST(VolumeIdentityReal, EachFileSystemKeepsItsIdentityForANormalUser)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    // The user reads at the mount point: every folder above it must be open.
    for (QString above = QFileInfo(folder).path(); above != QLatin1String("/"); above = QFileInfo(above).path()) {
        if (!(QFileInfo(above).permissions() & QFileDevice::ExeOther))
            GTEST_SKIP() << above.toStdString() << " is closed to other users: no normal user can read there";
    }
    const kelvast::testing::MountNamespaceRun run = kelvast::testing::runInMountNamespace(
        kelvast::testing::twoImagesOf({QStringLiteral("ext4"), QStringLiteral("btrfs"), QStringLiteral("xfs"),
                                       QStringLiteral("vfat"), QStringLiteral("exfat")}),
        folder, QStringLiteral("VolumeIdentityImages.DISABLED_EachFileSystem"), QStringLiteral("VOLUME_IMAGES"), true);
    if (run.skipped)
        GTEST_SKIP() << run.skipped->toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
}

// Runs only inside the namespace made by the test above.
TEST(VolumeIdentityImages, DISABLED_EachFileSystem)
{
    using detail_volumeidentitytest::onAnotherThread;
    using detail_volumeidentitytest::runTool;
    const QString folder = qEnvironmentVariable("VOLUME_IMAGES");
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    const QString point = folder + QStringLiteral("/platte");
    const QByteArray native = QFile::encodeName(point);
    // Neither udev's links nor its database, nor udisks.
    VolumeSources bare;
    bare.byUuid = folder + QStringLiteral("/no-by-uuid");
    bare.byLabel = folder + QStringLiteral("/no-by-label");
    bare.udevData = folder + QStringLiteral("/no-udev-data");
    bare.udisks = UdisksBus::nowhere();
    // udev's database as udev writes it for the device.
    VolumeSources withUdev = bare;
    withUdev.udevData = folder + QStringLiteral("/udev-data");
    ASSERT_TRUE(QDir().mkpath(withUdev.udevData));
    // udisks stating what it read for the device.
    const kelvast::testing::PrivateBus bus;
    kelvast::testing::FakeUdisks udisks;
    VolumeSources withUdisks = bare;
    if (bus.isRunning() && udisks.offer(bus.connect(QStringLiteral("fake-udisks")))) {
        withUdisks.udisks = UdisksBus::at(bus.address());
        withUdisks.udisks->timeoutMilliseconds = 30000;
    } else {
        std::printf("[  NOTE    ] no dbus-daemon here: udisks is left out\n");
    }

    struct Mounted {
        QString blkid; // what the blkid program reads from the device
        std::optional<QString> asRoot; // root, without udev and udisks: libblkid
        QString stated; // what the file system states to a normal user
        std::optional<QString> asUser; // a normal user without udev and udisks
        std::optional<QString> throughUdev;
        std::optional<QString> throughUdisks;
        FolderPlacement earlierPlacement = FolderPlacement::volumeMissing; // as the user sees it
        bool listed = false; // offered as a disk
        QString problem;
    };
    // Waits until the loop device is free again (a FUSE daemon lets go of
    // it only as it ends).
    auto detach = [](const QString& device) {
        runTool(QStringLiteral("losetup"), {QStringLiteral("-d"), device});
        return kelvast::testing::waitFor([&] { return !runTool(QStringLiteral("losetup"), {device}).has_value(); },
                                         30000);
    };
    auto mountOnce = [&](const QString& type, const QString& image, const QString& device, const QString& earlier) {
        Mounted mounted;
        if (!runTool(QStringLiteral("losetup"), {device, image})) {
            mounted.problem = QStringLiteral("the loop device was taken meanwhile");
            return mounted;
        }
        const bool fuse = type == QLatin1String("exfat");
        // FAT's folders open to every user, whatever this program's umask.
        const char* options = type == QLatin1String("vfat") ? "dmask=0022,fmask=0133" : nullptr;
        const bool up = fuse ? runTool(QStringLiteral("mount.exfat-fuse"), {device, point}).has_value()
                             : ::mount(QFile::encodeName(device).constData(), native.constData(),
                                       type.toLatin1().constData(), 0, options)
                == 0;
        const auto mountedHere = [&] {
            const auto volume = volumeOf(point, bare);
            return volume && volume->mountPoint == point;
        };
        struct stat node {};
        if (up && kelvast::testing::waitFor(mountedHere) && ::stat(QFile::encodeName(device).constData(), &node) == 0) {
            MountEntry entry;
            for (const MountEntry& mount : parseMountInfo(readSystemFile(QStringLiteral("/proc/self/mountinfo"))))
                if (mount.mountPoint == point)
                    entry = mount;
            mounted.blkid = runTool(QStringLiteral("blkid"),
                                    {QStringLiteral("-p"), QStringLiteral("-s"), QStringLiteral("UUID"),
                                     QStringLiteral("-o"), QStringLiteral("value"), device})
                                .value_or(QString());
            QFile udev(withUdev.udevData
                       + QStringLiteral("/b%1:%2").arg(::major(node.st_rdev)).arg(::minor(node.st_rdev)));
            if (udev.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                const QString lines =
                    runTool(QStringLiteral("blkid"),
                            {QStringLiteral("-p"), QStringLiteral("-o"), QStringLiteral("udev"), device})
                        .value_or(QString());
                for (const QString& line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                    udev.write("E:" + line.toUtf8() + '\n');
            }
            udev.close();
            udisks.blocks = {
                {udisksObjectName(QFileInfo(device).fileName()), device, quint64(node.st_rdev), mounted.blkid}};
            mounted.asRoot = volumeIdentity(point, bare);
            {
                const kelvast::testing::AsAnotherUser user;
                mounted.stated = statedFileSystemUuid(entry);
                mounted.asUser = volumeIdentity(point, bare);
                mounted.throughUdev = volumeIdentity(point, withUdev);
                if (!earlier.isEmpty())
                    mounted.earlierPlacement = placementOf(point, earlier, bare);
            }
            if (withUdisks.udisks->kind == UdisksBus::Kind::address)
                mounted.throughUdisks = onAnotherThread([&] {
                    const kelvast::testing::AsAnotherUser user;
                    return volumeIdentity(point, withUdisks);
                });
            if (const auto candidates = volumeCandidates(bare))
                for (const VolumeCandidate& candidate : *candidates)
                    mounted.listed = mounted.listed || candidate.mount.mountPoint == point;
            ::umount(native.constData());
        } else {
            mounted.problem = QStringLiteral("could not mount");
        }
        if (!detach(device))
            mounted.problem += QStringLiteral(", the loop device stayed busy");
        return mounted;
    };

    const struct {
        const char* type;
        const char* fsType;
        bool statesToUser;
    } rows[] = {
        {"ext4", "ext4", true}, {"btrfs", "btrfs", true},    {"xfs", "xfs", true},
        {"vfat", "vfat", true}, {"exfat", "fuseblk", false},
    };
    int tried = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        const QString type = QLatin1String(row.type);
        const QString first = folder + QLatin1Char('/') + type + QStringLiteral("-a.img");
        const QString second = folder + QLatin1Char('/') + type + QStringLiteral("-b.img");
        if (!QFileInfo::exists(first)) {
            std::printf("[  NOTE    ] no %s here: its tools or driver are missing\n", row.type);
            continue;
        }
        const QString device = runTool(QStringLiteral("losetup"), {QStringLiteral("--find")}).value_or(QString());
        ASSERT_FALSE(device.isEmpty());
        const Mounted one = mountOnce(type, first, device, {});
        ASSERT_TRUE(one.problem.isEmpty()) << one.problem.toStdString();
        // The other disk at the same device name (the next stick gets it).
        const Mounted two = mountOnce(type, second, device, one.asUser.value_or(QString()));
        if (!two.problem.isEmpty()) {
            std::printf("[  NOTE    ] %s: %s\n", row.type, qPrintable(two.problem));
            continue;
        }
        const Mounted again = mountOnce(type, first, device, one.asUser.value_or(QString()));
        ASSERT_TRUE(again.problem.isEmpty()) << again.problem.toStdString();
        ++tried;
        for (const Mounted* disk : {&one, &two}) {
            // Every source names the disk as blkid does.
            const QString blkid = QStringLiteral("uuid:") + disk->blkid;
            ASSERT_FALSE(disk->blkid.isEmpty());
            EXPECT_EQ(disk->asRoot, blkid);
            EXPECT_EQ(disk->throughUdev, blkid);
            if (disk->throughUdisks) {
                EXPECT_EQ(disk->throughUdisks, blkid);
            }
            if (row.statesToUser) {
                EXPECT_EQ(disk->stated, disk->blkid);
                EXPECT_EQ(disk->asUser, blkid);
            } else {
                EXPECT_EQ(disk->stated, QString());
                ASSERT_TRUE(disk->asUser);
                EXPECT_TRUE(
                    disk->asUser->startsWith(QLatin1String("fs:") + QLatin1String(row.fsType) + QLatin1Char('|')))
                    << disk->asUser->toStdString();
                EXPECT_FALSE(outlastsRemount(*disk->asUser));
            }
            EXPECT_TRUE(disk->listed) << "offered as a disk";
        }
        EXPECT_NE(two.blkid, one.blkid);
        EXPECT_EQ(again.blkid, one.blkid);
        // The same disk again is the same volume where the file system
        // states its UUID. Where it does not, the identity names the mount:
        // with the id the kernel never hands out twice (Linux 6.8 on) each
        // mount is another volume; a plain mount id may come back, which is
        // why such an identity is never taken by its text.
        const bool uniqueMount = one.asUser && one.asUser->contains(QLatin1String("|mount:u"));
        if (row.statesToUser || uniqueMount) {
            EXPECT_NE(two.asUser, one.asUser);
            EXPECT_EQ(two.earlierPlacement, FolderPlacement::volumeMissing);
            EXPECT_EQ(again.asUser == one.asUser, row.statesToUser) << again.asUser.value_or(QString()).toStdString();
            EXPECT_EQ(again.earlierPlacement,
                      row.statesToUser ? FolderPlacement::onVolume : FolderPlacement::volumeMissing);
        }
    }
    EXPECT_GT(tried, 0) << "no file system could be mounted";
}
