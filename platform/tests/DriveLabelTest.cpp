#include "platform/DriveLabel.h"
#include "testsupport/FakeVolumeTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace kelvast::platform;
using kelvast::testsupport::FakeVolumeTree;

TEST(DriveLabel, TheDiskHoldingAPathIsNamedByItsLabelAndItsMountPoint)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeVolumeTree tree(dir.path());
    tree.addDisk(QStringLiteral("vda"), FakeVolumeTree::virtioBus(), false, 254, 0);
    tree.addDisk(QStringLiteral("sdb"), FakeVolumeTree::usbBus(), false);
    tree.addPartition(QStringLiteral("sdb"), QStringLiteral("sdb1"), 8, 17);
    tree.addDisk(QStringLiteral("sdc"), FakeVolumeTree::usbBus(1), true);
    tree.addPartition(QStringLiteral("sdc"), QStringLiteral("sdc1"), 8, 33);
    tree.addLabel(QStringLiteral("QLIB"), QStringLiteral("sdb1"));
    // A disk mounted by hand below /mnt, and a stick without a label.
    const QString qlib = tree.base() + QStringLiteral("/mnt/lf/QLIB");
    ASSERT_TRUE(QDir().mkpath(qlib));
    const QString stick = tree.mountPoint(QStringLiteral("Stick"));
    const auto line = [](const char* id, const char* numbers, const QString& at, const char* type, const char* source) {
        return QByteArray(id) + " 1 " + numbers + " / " + FakeVolumeTree::escaped(at) + " rw shared:1 - " + type + ' '
            + source + " rw\n";
    };
    tree.writeMountInfo(line("21", "254:0", QStringLiteral("/"), "ext4", "/dev/vda")
                        + line("30", "8:17", qlib, "exfat", "/dev/sdb1")
                        + line("31", "8:33", stick, "vfat", "/dev/sdc1"));

    struct Case {
        const char* what;
        QString path;
        std::optional<MountedDisk> disk;
    };
    const Case cases[] = {
        {"a folder on the labelled disk", qlib + QStringLiteral("/Bibliothek"),
         MountedDisk{qlib, QStringLiteral("QLIB")}},
        {"the mount point itself", qlib, MountedDisk{qlib, QStringLiteral("QLIB")}},
        {"a disk without a label", stick + QStringLiteral("/DCIM"), MountedDisk{stick, std::nullopt}},
        {"a name that only begins like the mount point", stick + QStringLiteral("2/DCIM"),
         MountedDisk{QStringLiteral("/"), std::nullopt}},
        {"anything else lies on the system disk", QStringLiteral("/home/anna"),
         MountedDisk{QStringLiteral("/"), std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mountedDiskHolding(c.path, tree.sources()), c.disk);
    }

    // A changed mount table is read anew: the stick is gone.
    tree.writeMountInfo(line("21", "254:0", QStringLiteral("/"), "ext4", "/dev/vda"));
    EXPECT_EQ(mountedDiskHolding(stick + QStringLiteral("/DCIM"), tree.sources()),
              (MountedDisk{QStringLiteral("/"), std::nullopt}));
    // Without a readable table nothing is known.
    VolumeSources missing = tree.sources();
    missing.mountInfo = tree.base() + QStringLiteral("/no-such-table");
    EXPECT_EQ(mountedDiskHolding(qlib, missing), std::nullopt);
}
