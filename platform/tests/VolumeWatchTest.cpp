/*
 * Runs the volume listing against a made-up machine: disks, label and UUID links, a udev database
 * and a mount table, all written below a temporary directory. volumeCandidates picks the mounts
 * worth showing, volumeValues fills in one of them, and mountedVolumes gives the finished list;
 * decodeUdevLabel and probeLabel are also tested by themselves. The VolumeWatch tests rewrite the
 * table and wait for the signal. Disks and mount lines are tied together by their major:minor
 * numbers, so changing one side needs the same change on the other. Capacities come from the real
 * file system that holds the temporary directory, so a measured mount point has to exist as a
 * folder.
 */
#include "platform/VolumeWatch.h"
#include "testsupport/FakeVolumeTree.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <map>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace kelvast::platform;
using kelvast::testsupport::FakeVolumeTree;

namespace detail_volumewatchtest {

/// A FAT12 floppy image whose volume label (boot sector and root folder
/// entry) is `label`, as a camera or a computer formats it.
QByteArray fatImage(const QByteArray& label)
{
    // 2880 sectors of 512 bytes make 1,474,560 bytes. Starting from zeros leaves every field, FAT
    // entry and folder entry not written below empty.
    QByteArray image(2880 * 512, '\0');
    // FAT stores numbers with the low byte first: 512 is 0x0200, so offset 11 gets 0x00 and offset
    // 12 gets 0x02.
    auto put16 = [&image](int at, int value) {
        image[at] = char(value & 0xff);
        image[at + 1] = char((value >> 8) & 0xff);
    };
    // The size is passed explicitly, so the terminating zero of a string literal is not written
    // over the next field.
    auto put = [&image](int at, const char* data, int size) {
        for (int i = 0; i < size; ++i)
            image[at + i] = data[i];
    };
    put(0, "\xeb\x3c\x90", 3);
    put(3, "MSDOS5.0", 8);
    put16(11, 512); // bytes per sector
    image[13] = 1; // sectors per cluster
    put16(14, 1); // reserved sectors
    image[16] = 2; // FATs
    // 224 entries of 32 bytes fill 14 sectors. With the root folder starting at sector 19, the
    // data area starts at sector 33.
    put16(17, 224); // root entries
    // 2880 - 33 leaves 2847 one-sector clusters. Fewer than 4085 clusters is what makes a volume
    // FAT12, so changing the size or the cluster size can change the FAT type.
    put16(19, 2880); // sectors
    image[21] = char(0xf0);
    put16(22, 9); // sectors per FAT
    put16(24, 18);
    put16(26, 2);
    // Extended boot signature: it marks the serial number, label and type text that follow as
    // present. Without it a reader has no reason to look for the label at offset 43.
    image[38] = 0x29;
    put(39, "\xcd\xab\x34\x12", 4);
    // The label field is exactly 11 bytes. "KARTE 2" gets four spaces at its end, and a longer
    // label is cut, so put() below never reads past the padded text.
    const QByteArray padded = label.leftJustified(11, ' ', true);
    put(43, padded.constData(), 11);
    put(54, "FAT12   ", 8);
    image[510] = 0x55;
    image[511] = char(0xaa);
    // The first FAT follows the one reserved sector, the second starts 9 sectors later at 10. Each
    // begins with the media byte 0xf0 from offset 21 and must agree with it.
    for (const int fat : {1, 10})
        put(fat * 512, "\xf0\xff\xff", 3);
    // Sector 19 is 1 reserved sector plus 2 FATs of 9 sectors. The label here is the same text as
    // in the boot sector, so the result does not depend on which of the two a reader prefers.
    put(19 * 512, padded.constData(), 11); // the label entry of the root folder
    // Attribute 0x08 at offset 11 of the entry marks it as the volume label; without it the entry
    // would be an ordinary file name.
    image[19 * 512 + 11] = 0x08;
    return image;
}

} // namespace detail_volumewatchtest

using namespace detail_volumewatchtest;

// One machine with every kind of mount a desktop shows or hides.
struct FakeMachine : ::testing::Test {
    // Declared before tree, so it is destroyed after it and the folder still exists while the tree
    // is torn down.
    QTemporaryDir dir;
    // Created in SetUp, once the temporary directory is known to be valid.
    std::unique_ptr<FakeVolumeTree> tree;

    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null tree.
        ASSERT_TRUE(dir.isValid());
        tree = std::make_unique<FakeVolumeTree>(dir.path());
        // The numbers must equal the third field of the mount line for this device. vda and the
        // loop devices are mounted whole and get numbers here; the other disks are mounted through
        // their partitions, which carry the numbers instead.
        tree->addDisk(QStringLiteral("vda"), FakeVolumeTree::virtioBus(), false, 254, 0);
        tree->addDisk(QStringLiteral("nvme0n1"), FakeVolumeTree::nvmeBus(), false);
        tree->addPartition(QStringLiteral("nvme0n1"), QStringLiteral("nvme0n1p2"), 259, 2);
        tree->addPartition(QStringLiteral("nvme0n1"), QStringLiteral("nvme0n1p3"), 259, 3);
        tree->addDisk(QStringLiteral("sdb"), FakeVolumeTree::usbBus(), false); // USB SSD
        tree->addPartition(QStringLiteral("sdb"), QStringLiteral("sdb1"), 8, 17);
        tree->addDisk(QStringLiteral("sdc"), FakeVolumeTree::usbBus(1), true); // USB stick
        tree->addPartition(QStringLiteral("sdc"), QStringLiteral("sdc1"), 8, 33);
        tree->addDisk(QStringLiteral("mmcblk0"), FakeVolumeTree::mmcBus(), false); // built-in SD reader
        tree->addPartition(QStringLiteral("mmcblk0"), QStringLiteral("mmcblk0p1"), 179, 1);
        tree->addDisk(QStringLiteral("loop0"), QStringLiteral("virtual"), false, 7, 0);
        tree->addDisk(QStringLiteral("loop1"), QStringLiteral("virtual"), false, 7, 1);
        tree->addDisk(QStringLiteral("sdd"), FakeVolumeTree::sataBus(), false); // internal SATA disk
        tree->addPartition(QStringLiteral("sdd"), QStringLiteral("sdd1"), 8, 49);
        tree->addPartition(QStringLiteral("sdd"), QStringLiteral("sdd2"), 8, 50);
        tree->addDisk(QStringLiteral("sde"), FakeVolumeTree::usbBus(), true);
        tree->addPartition(QStringLiteral("sde"), QStringLiteral("sde1"), 8, 65);
        tree->addPartition(QStringLiteral("sde"), QStringLiteral("sde2"), 8, 66);
        tree->addPartition(QStringLiteral("sde"), QStringLiteral("sde3"), 8, 67);
        tree->addPartition(QStringLiteral("sde"), QStringLiteral("sde4"), 8, 68);

        tree->addUuid(QStringLiteral("64A5-F009"), QStringLiteral("sdb1"));
        tree->addLabel(QStringLiteral("Samsung\\x20T7"), QStringLiteral("sdb1"));
        tree->addUuid(QStringLiteral("1111-2222"), QStringLiteral("sdc1"));
        // A second stick with the same label: udev's link names only one
        // of them, the database both.
        tree->addUdev(8, 33,
                      {QStringLiteral("ID_FS_LABEL=Mein_Stick"), QStringLiteral("ID_FS_LABEL_ENC=Mein\\x20Stick")});
        tree->addUuid(QStringLiteral("3366-4A1B"), QStringLiteral("mmcblk0p1"));
        tree->addLabel(QStringLiteral("EOS_DIGITAL"), QStringLiteral("mmcblk0p1"));
        tree->addUuid(QStringLiteral("0f3e-root"), QStringLiteral("vda"));
        // sde1 has neither a label link nor a label in the udev database, so its name can only
        // come from reading this image.
        tree->addDeviceNode(QStringLiteral("sde1"), fatImage("KARTE 2"));
        tree->addUdev(8, 68, {QStringLiteral("UDISKS_IGNORE=1")});

        // Builds one line in the format of /proc/self/mountinfo: id, parent, major:minor, root,
        // mount point, options, an optional field, a dash, then type, source and superblock
        // options. Id 33, for example, starts "33 1 7:0 / " and ends "ro shared:1 - iso9660
        // /dev/loop0 rw". The mount point is escaped because spaces separate the fields and names
        // such as "Samsung T7" contain one.
        const auto line = [](const char* id, const char* numbers, const char* root, const QString& at,
                             const char* options, const char* type, const char* source) {
            return QByteArray(id) + " 1 " + numbers + ' ' + root + ' ' + FakeVolumeTree::escaped(at) + ' ' + options
                + " shared:1 - " + type + ' ' + source + " rw\n";
        };
        QByteArray table;
        table += line("21", "254:0", "/", QStringLiteral("/"), "rw,relatime", "ext4", "/dev/vda");
        table += line("22", "0:20", "/", QStringLiteral("/proc"), "rw", "proc", "proc");
        // These two lie outside the media folder and are created by hand, since volumes are
        // measured through their mount points.
        QDir().mkpath(tree->base() + QStringLiteral("/home"));
        QDir().mkpath(tree->base() + QStringLiteral("/snap/core22/1"));
        table += line("23", "259:2", "/", tree->base() + QStringLiteral("/home"), "rw", "ext4", "/dev/nvme0n1p2");
        table += line("24", "259:3", "/", tree->mountPoint(QStringLiteral("Daten")), "rw", "ext4", "/dev/nvme0n1p3");
        table +=
            line("30", "8:17", "/", tree->mountPoint(QStringLiteral("Samsung T7")), "rw,nosuid", "exfat", "/dev/sdb1");
        table += line("31", "8:33", "/", tree->mountPoint(QStringLiteral("Mein Stick")), "rw", "vfat", "/dev/sdc1");
        table +=
            line("32", "179:1", "/", tree->mountPoint(QStringLiteral("EOS_DIGITAL")), "rw", "vfat", "/dev/mmcblk0p1");
        table += line("33", "7:0", "/", tree->mountPoint(QStringLiteral("Abbild")), "ro", "iso9660", "/dev/loop0");
        table +=
            line("34", "7:1", "/", tree->base() + QStringLiteral("/snap/core22/1"), "ro", "squashfs", "/dev/loop1");
        // Same device as id 31, but the root field is "/DCIM" and not "/": this shows a folder of
        // the stick, not the stick itself.
        table += line("35", "8:33", "/DCIM", tree->base() + QStringLiteral("/mnt/bind"), "rw", "vfat", "/dev/sdc1");
        // Second whole mount of 8:17. Id 30 stands earlier in the table and is the one that gets
        // listed, so the order of these lines matters.
        table += line("36", "8:17", "/", tree->mountPoint(QStringLiteral("Nochmal")), "rw", "exfat", "/dev/sdb1");
        // Nothing in this line or the next says hidden. The x-gvfs-hide option for them stands in
        // utab and in fstab, one source for each, so both lookups are exercised.
        table += line("37", "8:49", "/", tree->mountPoint(QStringLiteral("Versteckt")), "rw", "ext4", "/dev/sdd1");
        table += line("38", "8:50", "/", tree->mountPoint(QStringLiteral("Auch versteckt")), "rw", "ext4", "/dev/sdd2");
        table += line("39", "8:65", "/", tree->mountPoint(QStringLiteral("sde1")), "rw", "vfat", "/dev/sde1");
        table += line("40", "0:50", "/", tree->mountPoint(QStringLiteral("ram")), "rw", "tmpfs", "tmpfs");
        table += line("41", "0:51", "/", tree->mountPoint(QStringLiteral("nas")), "rw", "nfs4", "server:/share");
        table += line("42", "8:66", "/", tree->mountPoint(QStringLiteral("ntfs")), "rw", "fuseblk", "/dev/sde2");
        table += line("43", "8:67", "/", tree->mountPoint(QStringLiteral("Ohne Name")), "rw", "exfat", "/dev/sde3");
        table += line("44", "8:68", "/", tree->mountPoint(QStringLiteral("Ignoriert")), "rw", "vfat", "/dev/sde4");
        tree->writeMountInfo(table);
        tree->writeUtab("SRC=/dev/sdd1 TARGET=" + FakeVolumeTree::escaped(tree->mountPoint(QStringLiteral("Versteckt")))
                        + " ROOT=/ OPTS=uhelper=udisks2,x-gvfs-hide\n");
        tree->writeFstab("# <file system> <mount point> <type> <options> <dump> <pass>\n"
                         "UUID=abc "
                         + FakeVolumeTree::escaped(tree->mountPoint(QStringLiteral("Auch versteckt")))
                         + " ext4 defaults,x-gvfs-hide 0 2\n");
    }

    // Spells out the path expected from tree->mountPoint() for the same name, for use in
    // expectations.
    QString media(const char* name) const
    {
        return tree->base() + QStringLiteral("/media/u/") + QString::fromUtf8(name);
    }
};

TEST_F(FakeMachine, ListsTheFirstRootMountOfEachBlockDeviceThatIsNotHidden)
{
    const auto candidates = volumeCandidates(tree->sources());
    // An empty optional means the table could not be read, so it is ruled out before the list is
    // dereferenced.
    ASSERT_TRUE(candidates);
    QStringList listed;
    for (const VolumeCandidate& candidate : *candidates) {
        const QString& at = candidate.mount.mountPoint;
        // Cuts off the temporary prefix, which differs in each run: "<base>/media/u/Daten" on
        // nvme0n1p3 becomes "/media/u/Daten nvme0n1p3". The system root does not start with the
        // base and stays "/".
        listed << (at.startsWith(tree->base()) ? at.mid(tree->base().size()) : at) + QLatin1Char(' ')
                + candidate.device;
    }
    // Not listed: proc, the bind mount of a folder, the second mount of
    // the SSD, the two x-gvfs-hide mounts, tmpfs, NFS, FUSE, udisks-ignored.
    EXPECT_EQ(listed,
              (QStringList{QStringLiteral("/ vda"), QStringLiteral("/home nvme0n1p2"),
                           QStringLiteral("/media/u/Daten nvme0n1p3"), QStringLiteral("/media/u/Samsung T7 sdb1"),
                           QStringLiteral("/media/u/Mein Stick sdc1"), QStringLiteral("/media/u/EOS_DIGITAL mmcblk0p1"),
                           QStringLiteral("/media/u/Abbild loop0"), QStringLiteral("/snap/core22/1 loop1"),
                           QStringLiteral("/media/u/sde1 sde1"), QStringLiteral("/media/u/Ohne Name sde3")}));
}

// Only this user's cards and disks are offered: below a mount root only
// the user's own folder, elsewhere a mount of the user or of the system,
// never one that belongs to another user. A FUSE file system over a block
// device (exFAT, NTFS) is a disk like any other; other FUSE mounts are not.
TEST(VolumeCandidates, OnlyTheUsersOwnMountsAndFuseOverABlockDeviceAreOffered)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeVolumeTree tree(dir.path());
    struct stat device {};
    // The fuseblk case needs a source that really is a block device, which a test cannot create
    // without privileges. It borrows /dev/loop7 if the host has it and drops the case otherwise.
    const bool realBlock = ::stat("/dev/loop7", &device) == 0 && S_ISBLK(device.st_mode);
    if (realBlock)
        tree.addDisk(QStringLiteral("loop7"), QStringLiteral("virtual"), false, int(::major(device.st_rdev)),
                     int(::minor(device.st_rdev)));
    tree.addDisk(QStringLiteral("sdb"), FakeVolumeTree::usbBus(), true);
    tree.addPartition(QStringLiteral("sdb"), QStringLiteral("sdb1"), 8, 17);
    tree.addPartition(QStringLiteral("sdb"), QStringLiteral("sdb2"), 8, 18);
    tree.addPartition(QStringLiteral("sdb"), QStringLiteral("sdb3"), 8, 19);
    tree.addPartition(QStringLiteral("sdb"), QStringLiteral("sdb4"), 8, 20);
    const QString media = tree.base() + QStringLiteral("/media");
    const QString foreign = tree.base() + QStringLiteral("/mnt/fremd");
    const QString system = tree.base() + QStringLiteral("/mnt/daten");
    for (const QString& folder : {media + QStringLiteral("/bob/BOBCARD"), media + QStringLiteral("/ubuntu/KARTE"),
                                  foreign, system, tree.base() + QStringLiteral("/mnt/archiv")})
        ASSERT_TRUE(QDir().mkpath(folder));
    // As root the test can give a mount point to another user.
    const bool foreignOwned = ::geteuid() == 0 && ::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0;
    const auto line = [](const char* id, const char* numbers, const QString& at, const char* type, const char* source) {
        return QByteArray(id) + " 1 " + numbers + " / " + FakeVolumeTree::escaped(at) + " rw shared:1 - " + type + ' '
            + source + " rw\n";
    };
    QByteArray table = line("21", "254:0", QStringLiteral("/"), "ext4", "/dev/vda");
    table += line("30", "8:17", tree.mountPoint(QStringLiteral("EIGENE")), "exfat", "/dev/sdb1");
    table += line("31", "8:18", media + QStringLiteral("/bob/BOBCARD"), "exfat", "/dev/sdb2");
    table += line("32", "8:19", media + QStringLiteral("/ubuntu/KARTE"), "vfat", "/dev/sdb3");
    table += line("33", "8:20", foreign, "ext4", "/dev/sdb4");
    if (realBlock) {
        // The node's actual numbers go into both the fake disk above and this line, so that the
        // two match whatever the host assigned.
        const QByteArray numbers =
            QByteArray::number(::major(device.st_rdev)) + ':' + QByteArray::number(::minor(device.st_rdev));
        table += line("34", numbers.constData(), tree.mountPoint(QStringLiteral("EXFAT")), "fuseblk", "/dev/loop7");
    }
    // This source and the next begin with "/dev/" without naming a block device. Accepting a FUSE
    // mount by that prefix alone would let both in.
    table += line("35", "0:60", tree.base() + QStringLiteral("/mnt/archiv"), "fuse.archivemount", "/dev/sdb1.tar");
    table += line("36", "0:61", tree.mountPoint(QStringLiteral("Netz")), "fuse.sshfs", "/dev/../server:/");
    tree.writeMountInfo(table);

    const auto candidates = volumeCandidates(tree.sources());
    ASSERT_TRUE(candidates);
    QStringList listed;
    // The slash after the base keeps the "/" line of the table out of the comparison.
    for (const VolumeCandidate& candidate : *candidates)
        if (candidate.mount.mountPoint.startsWith(tree.base() + QLatin1Char('/')))
            listed << candidate.mount.mountPoint.mid(tree.base().size());
    QStringList expected{QStringLiteral("/media/u/EIGENE")};
    // Without the change of owner the folder belongs to the user running the test, so the mount is
    // that user's own and has to be listed. The order of the additions follows the table: id 33
    // before id 34.
    if (!foreignOwned)
        expected << QStringLiteral("/mnt/fremd");
    if (realBlock)
        expected << QStringLiteral("/media/u/EXFAT");
    EXPECT_EQ(listed, expected);
}

TEST_F(FakeMachine, ReadsNameKindsUuidAndCapacityOfEachVolume)
{
    // Expected values for one volume. The rows are filled by position, so the order of the four
    // flags at the end must not change.
    struct Row {
        QString mountPoint;
        // Empty means that no name may be reported. The folders "Daten" and "Ohne Name" have such
        // rows, which shows that the mount point's folder name is not used as a substitute.
        std::optional<QString> name;
        std::optional<QString> uuid;
        bool root, internal, removable, ejectable;
    };
    // The rows separate flags that are easily confused. The USB SSD and the SD card are ejectable
    // though their disks are not marked removable; the USB stick is both. Two loop devices differ
    // by place: the one below /media is external and ejectable, the one below /snap is internal.
    // "Mein Stick" must come from the encoded udev label, not from "Mein_Stick". sde1 gets its
    // name from the image but no UUID, although the image holds a serial number.
    const std::vector<Row> rows{
        {QStringLiteral("/"), std::nullopt, QStringLiteral("0f3e-root"), true, true, false, false},
        {media("Daten"), std::nullopt, std::nullopt, false, true, false, false}, // internal NVMe
        {media("Samsung T7"), QStringLiteral("Samsung T7"), QStringLiteral("64A5-F009"), false, false, false, true},
        {media("Mein Stick"), QStringLiteral("Mein Stick"), QStringLiteral("1111-2222"), false, false, true, true},
        {media("EOS_DIGITAL"), QStringLiteral("EOS_DIGITAL"), QStringLiteral("3366-4A1B"), false, false, false, true},
        {media("Abbild"), std::nullopt, std::nullopt, false, false, false, true}, // image below /media
        {tree->base() + QStringLiteral("/snap/core22/1"), std::nullopt, std::nullopt, false, true, false, false},
        {media("sde1"), QStringLiteral("KARTE 2"), std::nullopt, false, false, true, true}, // label from the probe
        {media("Ohne Name"), std::nullopt, std::nullopt, false, false, true, true},
    };
    // The root line is "/" in the table; only the flags are looked at there.
    const auto candidates = volumeCandidates(tree->sources());
    ASSERT_TRUE(candidates);
    std::map<QString, VolumeValues> byMountPoint;
    for (const VolumeCandidate& candidate : *candidates) {
        // A volume that yields no values is left out of the map, and the count check below then
        // reports it by its mount point.
        const auto values = volumeValues(candidate, tree->sources());
        if (values)
            byMountPoint[values->mountPoint] = *values;
    }
    // All fake mount points are plain folders in one temporary directory, so each must report the
    // size of the file system below it.
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(QFile::encodeName(tree->base()).constData(), &fs), 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mountPoint.toStdString());
        // Checked before the lookup, because operator[] on a map would insert an empty entry for a
        // missing key and hide the real reason for the failure.
        ASSERT_EQ(byMountPoint.count(row.mountPoint), 1u);
        const VolumeValues& values = byMountPoint[row.mountPoint];
        // The "/" row is the host's real root, whose size may differ from that of the temporary
        // directory.
        if (row.mountPoint != QLatin1String("/")) {
            EXPECT_EQ(values.name, row.name);
            // f_blocks counts units of f_frsize, not of f_bsize.
            EXPECT_EQ(values.totalBytes, qint64(fs.f_blocks * fs.f_frsize));
            ASSERT_TRUE(values.availableBytes);
            // Free space can change between two calls while other programs write, so it is only
            // bounded by the total and not compared exactly.
            EXPECT_LE(*values.availableBytes, *values.totalBytes);
        }
        EXPECT_EQ(values.uuid, row.uuid);
        EXPECT_EQ(values.isRootFileSystem, row.root);
        EXPECT_EQ(values.isInternal, row.internal);
        EXPECT_EQ(values.isRemovable, row.removable);
        EXPECT_EQ(values.isEjectable, row.ejectable);
    }
}

TEST_F(FakeMachine, AVolumeThatCannotBeMeasuredIsLeftOut)
{
    QDir(media("Mein Stick")).removeRecursively(); // the mount point is gone
    const auto volumes = mountedVolumes(tree->sources());
    ASSERT_TRUE(volumes);
    for (const VolumeValues& values : *volumes)
        EXPECT_NE(values.mountPoint, media("Mein Stick"));
    // The fixture has ten candidates; one unmeasurable volume costs just its own entry and not the
    // whole list.
    EXPECT_EQ(volumes->size(), 9u);

    // No mount table is ever written here. The result must be an empty optional, which a caller
    // can tell apart from a machine without volumes.
    FakeVolumeTree empty(dir.path() + QStringLiteral("/nothing"));
    EXPECT_FALSE(mountedVolumes(empty.sources())) << "no mount table: no list at all";
}

TEST(VolumeWatchLabels, UdevEscapesAreDecoded)
{
    EXPECT_EQ(decodeUdevLabel(QStringLiteral("EOS\\x20DIGITAL")), QStringLiteral("EOS DIGITAL"));
    // A slash cannot occur in a file name, so udev has to escape it in a link name; the decoded
    // label may contain it again.
    EXPECT_EQ(decodeUdevLabel(QStringLiteral("a\\x2fb")), QStringLiteral("a/b"));
    // The two escapes are the two UTF-8 bytes of one letter. They have to be joined as bytes
    // before the text is decoded; converting each alone would give two wrong characters.
    EXPECT_EQ(decodeUdevLabel(QStringLiteral("K\\xc3\\xa4se")), QStringLiteral("Käse"));
    // Anything that is not a complete escape stays as it is: here the digits are not hexadecimal,
    // below the text ends after one digit.
    EXPECT_EQ(decodeUdevLabel(QStringLiteral("roh\\xZZ")), QStringLiteral("roh\\xZZ"));
    EXPECT_EQ(decodeUdevLabel(QStringLiteral("Ende\\x2")), QStringLiteral("Ende\\x2"));
}

TEST(VolumeWatchLabels, TheProbeReadsAFilesystemLabelAndNothingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString image = dir.filePath(QStringLiteral("card.img"));
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fatImage("NIKON D850"));
    // Closing writes out buffered data, so the probe, which opens the path itself, sees the
    // complete image.
    file.close();
    // The image stores this ten-character label with a space after it; the padding must not reach
    // the result.
    EXPECT_EQ(probeLabel(image), QStringLiteral("NIKON D850"));

    const QString zeros = dir.filePath(QStringLiteral("zeros.img"));
    QFile blank(zeros);
    ASSERT_TRUE(blank.open(QIODevice::WriteOnly));
    // A readable file without any file system signature has no label, which is a normal result and
    // not an empty name.
    blank.write(QByteArray(64 * 1024, '\0'));
    blank.close();
    EXPECT_EQ(probeLabel(zeros), std::nullopt);
    EXPECT_EQ(probeLabel(dir.filePath(QStringLiteral("missing"))), std::nullopt);
    EXPECT_EQ(probeLabel(dir.path()), std::nullopt) << "a folder is not probed";
}

TEST(VolumeWatchFake, ARewrittenTableIsReportedOnlyWhenItChanged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeVolumeTree tree(dir.path());
    const QByteArray rootOnly = "21 1 254:0 / / rw - ext4 /dev/vda rw\n";
    // The table must exist before the watch is constructed, otherwise there is nothing to watch.
    tree.writeMountInfo(rootOnly);
    VolumeWatch watch(tree.sources());
    ASSERT_TRUE(watch.isWatching());
    // Connected before the first change, so that no signal is missed in the counts.
    QSignalSpy changed(&watch, &VolumeWatch::changed);

    tree.writeMountInfo(rootOnly + "30 21 8:17 / /media/u/Karte rw - vfat /dev/sdb1 rw\n");
    // wait() runs the event loop and returns at the first signal; 5000 ms is only the upper limit
    // for a slow machine.
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(changed.count(), 1);

    // The file is written again with identical bytes. A write alone must not count, so the watch
    // has to compare the content.
    tree.writeMountInfo(rootOnly + "30 21 8:17 / /media/u/Karte rw - vfat /dev/sdb1 rw\n"); // same text
    // Silence can only be shown by waiting, so this step always takes the full 300 ms when it
    // passes.
    EXPECT_FALSE(changed.wait(300));

    // Going back to the first text is a change too, since it differs from the table reported last.
    tree.writeMountInfo(rootOnly); // unplugged
    ASSERT_TRUE(changed.wait(5000));
    // Two in total also confirms that the identical rewrite added no late signal.
    EXPECT_EQ(changed.count(), 2);
}

TEST(VolumeWatchFake, WithoutATableNothingIsWatched)
{
    // Only the path of the mount table is set. A missing table must still give a usable object
    // that says it is not watching.
    VolumeSources sources;
    sources.mountInfo = QStringLiteral("/nonexistent/mountinfo");
    VolumeWatch watch(sources);
    EXPECT_FALSE(watch.isWatching());
}
