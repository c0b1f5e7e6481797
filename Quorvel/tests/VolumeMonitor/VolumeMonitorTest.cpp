/*
 * Checks how mounted volumes become a sorted list with their camera cards, when a folder counts as
 * lying on a volume, and which of several overlapping scans is applied. The fixture builds a fake
 * machine in a temporary folder: disks and labels first, then card contents, then the mount table
 * that ties device numbers to folders. Some tests call the static scan on it directly; others give
 * a VolumeMonitor a scan function of their own. A monitor's results arrive through the event loop,
 * so those tests must process events before they look at volumes or signals. The last test watches
 * the mount table of a forked child instead.
 */
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"
#include "platform/VolumeWatch.h"
#include "testsupport/FakeVolumeTree.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorvel;
using kelvast::CardScanner;
using kelvast::testsupport::FakeVolumeTree;

namespace detail_volumemonitortest {

// Runs the event loop by hand between checks, because results from a scan's thread are delivered
// to this thread as events; sleeping alone would never let them in. A condition that already holds
// returns at once without processing an event, and after a timeout the result is false, so callers
// wrap it in an assertion.
bool waitUntil(const std::function<bool()>& done, int milliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// The assertion inside leaves this helper and not the calling test: a file that cannot be opened
// is recorded as a failure, but the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes = "x")
{
    // QFile creates no folders, so the parents have to exist before the open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The url is derived from the name, so two calls with one name give equal volumes. A test that
// needs namesakes on different mount points has to set the url itself.
MountedVolume named(const QString& name)
{
    MountedVolume volume;
    volume.url = QStringLiteral("/media/u/") + name;
    volume.name = name;
    return volume;
}

} // namespace detail_volumemonitortest

using namespace detail_volumemonitortest;

// Volumes of a fake machine whose mount points are real folders with real
// card contents.
struct VolumeMonitorScan : ::testing::Test {
    // Declared before the tree, so that the folder is removed only after the tree built in it is
    // gone.
    QTemporaryDir dir;
    std::unique_ptr<FakeVolumeTree> tree;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        tree = std::make_unique<FakeVolumeTree>(dir.path());
        tree->addDisk(QStringLiteral("vda"), FakeVolumeTree::virtioBus(), false, 254, 0);
        // The partition's minor number is taken after the increment and then moved on by 15, which
        // puts the partitions 16 apart: sdb1 gets 17, sdc1 33, and so on up to sdh1 with 113. The
        // mount table and the udev entry below repeat these numbers by hand, so another order or
        // count of disks has to be carried over there.
        int minor = 16;
        for (const char* disk : {"sdb", "sdc", "sdd", "sde", "sdf", "sdg", "sdh"}) {
            const QString name = QString::fromLatin1(disk);
            tree->addDisk(name, FakeVolumeTree::usbBus(), true);
            tree->addPartition(name, name + QLatin1Char('1'), 8, ++minor);
            minor += 15;
        }
        tree->addDisk(QStringLiteral("mmcblk0"), FakeVolumeTree::mmcBus(), false);
        tree->addPartition(QStringLiteral("mmcblk0"), QStringLiteral("mmcblk0p1"), 179, 1);

        // Label names are written as udev encodes them, with \x20 for a space. The escape takes
        // exactly two hex digits, so the "10" after it is text and the label reads "Karte 10".
        tree->addLabel(QStringLiteral("Karte\\x2010"), QStringLiteral("sdb1"));
        tree->addUuid(QStringLiteral("AAAA-0010"), QStringLiteral("sdb1"));
        tree->addLabel(QStringLiteral("Karte\\x202"), QStringLiteral("mmcblk0p1"));
        tree->addUuid(QStringLiteral("AAAA-0002"), QStringLiteral("mmcblk0p1"));
        tree->addLabel(QStringLiteral("SSD"), QStringLiteral("sdc1"));
        tree->addLabel(QStringLiteral("Gesperrt"), QStringLiteral("sdd1"));
        tree->addLabel(QStringLiteral("Voll"), QStringLiteral("sde1"));
        tree->addLabel(QStringLiteral("Leer"), QStringLiteral("sdf1"));
        // sdg1 has no label and no UUID; sdh1 is named "Leer" too.
        tree->addUdev(8, 113, {QStringLiteral("ID_FS_LABEL_ENC=Leer")});

        // The sizes matter: the listing test expects the 1000 bytes of IMG_0001.JPG to come back
        // in the card's items.
        for (const char* card : {"Karte 10", "Karte 2", "SSD", "Gesperrt"})
            writeFile(tree->mountPoint(QString::fromUtf8(card)) + QStringLiteral("/DCIM/100CANON/IMG_0001.JPG"),
                      QByteArray(1000, 'j'));
        // A second file of another size gives this card two items, so that the tests can change
        // one of them and compare identities.
        writeFile(tree->mountPoint(QStringLiteral("Karte 2")) + QStringLiteral("/DCIM/100CANON/IMG_0002.CR3"),
                  QByteArray(3000, 'r'));
        // Six files, one more than the limit of 5 that the listing tests hand to the scan, so this
        // volume ends up without a card there.
        for (int i = 0; i < 6; ++i)
            writeFile(tree->mountPoint(QStringLiteral("Voll")) + QStringLiteral("/DCIM/100CANON/IMG_%1.JPG").arg(i));
        writeFile(tree->mountPoint(QStringLiteral("Leer")) + QStringLiteral("/notiz.txt"));
        // The dot file is there to make the DCIM folder exist; the volume still counts as a card,
        // though it holds no photo.
        writeFile(tree->mountPoint(QStringLiteral("sdg1")) + QStringLiteral("/DCIM/.keep"));
        tree->mountPoint(QStringLiteral("Leer zwei"));
        writeTable(true);
    }

    // Writes the whole table anew, so a volume left out here is unmounted as far as a reader can
    // tell. Anything a test appends by hand must therefore come after this call.
    void writeTable(bool withSecondCard)
    {
        // The root file system has mount ID 21, which the other rows name as their parent, and the
        // device number 254:0 that vda was given in SetUp.
        QByteArray table = "21 1 254:0 / / rw - ext4 /dev/vda rw\n";
        // Builds one row in the kernel's mountinfo layout: mount ID, parent ID, device number,
        // root, mount point, options, a dash, type, device, options. Fields are separated by
        // spaces, so a mount point such as "Karte 10" has to be escaped or the row would shift by
        // one field.
        const auto mount = [this, &table](int id, const char* numbers, const char* folder, const char* device) {
            table += QByteArray::number(id) + " 21 " + numbers + " / "
                + FakeVolumeTree::escaped(tree->mountPoint(QString::fromUtf8(folder))) + " rw - vfat /dev/" + device
                + " rw\n";
        };
        mount(30, "8:17", "Karte 10", "sdb1");
        if (withSecondCard)
            mount(31, "179:1", "Karte 2", "mmcblk0p1");
        mount(32, "8:33", "SSD", "sdc1");
        mount(33, "8:49", "Gesperrt", "sdd1");
        mount(34, "8:65", "Voll", "sde1");
        mount(35, "8:81", "Leer", "sdf1");
        mount(36, "8:97", "sdg1", "sdg1");
        // The folder is called "Leer zwei" but the label found through 8:113 is "Leer". This gives
        // two volumes with the same name that differ in their url.
        mount(37, "8:113", "Leer zwei", "sdh1");
        tree->writeMountInfo(table);
    }

    // The url expected for a volume goes by its mount folder and not by its label, which is how
    // the two volumes named "Leer" are told apart.
    QString media(const QString& name) const { return tree->base() + QStringLiteral("/media/u/") + name; }

    /// The file system's answer, except for the volume named "Gesperrt",
    /// whose marker this user may not read (the tests run as root, whom
    /// permission bits do not stop).
    static VolumeMonitor::Access access()
    {
        // Decides by the name the scan passes in, so the label must already have been resolved
        // when a volume is probed. The other volumes get a real look at their folders.
        return [](const QString& volume, const std::optional<QString>&, const QString& name) {
            return name == QLatin1String("Gesperrt") ? CardScanner::Access::locked : CardScanner::access(volume);
        };
    }
};

// The protected folder lies on "SSD", which therefore must come back without a card although its
// folder holds a DCIM photo. The last argument limits how many entries a card may have.
TEST_F(VolumeMonitorScan, ListsUserVolumesByNameWithTheirCards)
{
    const QList<MountedVolume> volumes =
        VolumeMonitor::scan({media(QStringLiteral("SSD/Bibliothek"))}, tree->sources(), access(), 5);

    QStringList names;
    for (const MountedVolume& volume : volumes)
        names << volume.name;
    // The root disk is not listed; "2" comes before "10"; the two "Leer"
    // keep the mount table's order; a volume without a label is named after
    // its mount point.
    ASSERT_EQ(names, (QStringList{"Gesperrt", "Karte 2", "Karte 10", "Leer", "Leer", "sdg1", "SSD", "Voll"}));

    // The fixed indices rest on the sorted order asserted above; since that assertion ends the
    // test on a mismatch, the list is known to have eight volumes here.
    const MountedVolume& card2 = volumes[1];
    EXPECT_EQ(card2.url, media(QStringLiteral("Karte 2")));
    EXPECT_EQ(card2.uuid, QStringLiteral("AAAA-0002"));
    EXPECT_FALSE(card2.isLocked);
    ASSERT_TRUE(card2.card);
    EXPECT_EQ(card2.card->vendor, kelvast::CameraVendor::canon);
    ASSERT_EQ(card2.card->items.size(), 2);
    EXPECT_EQ(card2.card->items[0].path.string(), QStringLiteral("DCIM/100CANON/IMG_0001.JPG"));
    EXPECT_EQ(card2.card->items[0].size, 1000);
    EXPECT_EQ(card2.card->items[1].size, 3000);
    ASSERT_TRUE(card2.totalBytes && card2.availableBytes);
    EXPECT_GT(*card2.totalBytes, 0);
    EXPECT_LE(*card2.availableBytes, *card2.totalBytes);

    // The card's identity is made with the scan, off the GUI thread, and
    // counts for that card only.
    ASSERT_TRUE(card2.cardIdentity);
    EXPECT_EQ(*card2.cardIdentity,
              kelvast::CardIdentity::make(QStringLiteral("AAAA-0002"), QStringLiteral("Karte 2"), card2.card->items));
    EXPECT_EQ(card2.identityOf(*card2.card), *card2.cardIdentity);
    // The stored identity may be used only for the very items it was made from. One byte more in
    // the second file, 3001 instead of 3000, must lead to a newly made identity with another
    // signature.
    kelvast::CameraCard changed = *card2.card;
    changed.items[1].size = 3001;
    EXPECT_EQ(card2.identityOf(changed),
              kelvast::CardIdentity::make(QStringLiteral("AAAA-0002"), QStringLiteral("Karte 2"), changed.items));
    EXPECT_NE(card2.identityOf(changed).signature, card2.cardIdentity->signature);
    // The name is part of the identity too: with the card unchanged but the volume renamed, the
    // identity has to carry the new name and not the stored one.
    MountedVolume renamed = card2;
    renamed.name = QStringLiteral("Urlaub");
    EXPECT_EQ(renamed.identityOf(*renamed.card).name, QStringLiteral("Urlaub"));

    const MountedVolume& card10 = volumes[2];
    EXPECT_EQ(card10.uuid, QStringLiteral("AAAA-0010"));
    ASSERT_TRUE(card10.card);
    EXPECT_EQ(card10.card->items.size(), 1);

    struct Row {
        // Position in the sorted list. Positions 1 and 2 are missing from the rows because the two
        // "Karte" volumes are checked in detail above.
        int index;
        bool hasCard;
        bool isLocked;
        std::optional<QString> uuid;
        QString url;
    };
    const std::vector<Row> rows{
        {0, false, true, std::nullopt, media(QStringLiteral("Gesperrt"))}, // marker not readable
        {3, false, false, std::nullopt, media(QStringLiteral("Leer"))}, // no marker
        {4, false, false, std::nullopt, media(QStringLiteral("Leer zwei"))}, // label from udev's database
        {5, true, false, std::nullopt, media(QStringLiteral("sdg1"))}, // an empty DCIM is a card
        {6, false, false, std::nullopt, media(QStringLiteral("SSD"))}, // holds the library: not probed
        {7, false, false, std::nullopt, media(QStringLiteral("Voll"))}, // more entries than the limit
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url.toStdString());
        const MountedVolume& volume = volumes[row.index];
        EXPECT_EQ(volume.url, row.url);
        EXPECT_EQ(volume.card.has_value(), row.hasCard);
        EXPECT_EQ(volume.isLocked, row.isLocked);
        EXPECT_EQ(volume.uuid, row.uuid);
    }
}

// Another user's card (mounted by the desktop in that user's folder) is
// never listed, never probed and never offered; the user's own is.
TEST_F(VolumeMonitorScan, AnotherUsersCardIsNeverListedNorProbed)
{
    // Continues the numbering of SetUp: 113 for sdh1 plus 16 gives 129. The disk is as removable
    // as the others, so that only the mount folder sets this card apart.
    tree->addDisk(QStringLiteral("sdi"), FakeVolumeTree::usbBus(), true);
    tree->addPartition(QStringLiteral("sdi"), QStringLiteral("sdi1"), 8, 129);
    tree->addLabel(QStringLiteral("BOBCARD"), QStringLiteral("sdi1"));
    const QString bob = tree->base() + QStringLiteral("/media/bob/BOBCARD");
    writeFile(bob + QStringLiteral("/DCIM/100CANON/IMG_0001.JPG"), QByteArray(1000, 'b'));
    writeTable(true);
    QFile table(tree->sources().mountInfo);
    ASSERT_TRUE(table.open(QIODevice::Append));
    table.write("38 21 8:129 / " + FakeVolumeTree::escaped(bob) + " rw - vfat /dev/sdi1 rw\n");
    // Closing flushes the appended row to disk; the scan opens the table by its path and would
    // otherwise miss it.
    table.close();

    QStringList probed;
    // Notes each volume that is probed before passing the question on to the fixture's own answer.
    const VolumeMonitor::Access counting = [&probed](const QString& volume, const std::optional<QString>& uuid,
                                                     const QString& name) {
        probed << name;
        return access()(volume, uuid, name);
    };
    const QList<MountedVolume> volumes = VolumeMonitor::scan({}, tree->sources(), counting, 5);
    QStringList names;
    for (const MountedVolume& volume : volumes)
        names << volume.name;
    EXPECT_EQ(names, (QStringList{"Gesperrt", "Karte 2", "Karte 10", "Leer", "Leer", "sdg1", "SSD", "Voll"}));
    EXPECT_FALSE(probed.contains(QStringLiteral("BOBCARD")));
    // Proves that the recorder was called at all; without this check the one above would also pass
    // if nothing had been probed.
    EXPECT_TRUE(probed.contains(QStringLiteral("Karte 2")));
}

TEST_F(VolumeMonitorScan, WithoutAMountTableTheListIsEmpty)
{
    // A second tree in a subfolder, for which no mount table is written. The fixture's own tree
    // beside it stays untouched and must not be picked up.
    FakeVolumeTree empty(dir.path() + QStringLiteral("/leer"));
    EXPECT_TRUE(VolumeMonitor::scan({}, empty.sources(), access()).isEmpty());
}

TEST(VolumeMonitorVolume, OnlyUserVolumesAreMadeAndMissingValuesCountAgainstThem)
{
    struct Row {
        const char* what;
        std::optional<bool> root, internal, removable, ejectable;
        bool listed;
    };
    // A volume is listed if it is known not to be the root and is either known to be external or
    // is removable or ejectable. An absent value never helps: without a root value even an
    // external disk is left out, and without an internal value a fixed disk is treated as
    // internal.
    const std::vector<Row> rows{
        {"start-up disk", true, true, false, false, false},
        {"no kind given at all", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
        {"no root value, external", std::nullopt, false, false, false, false},
        {"internal fixed disk", false, true, false, false, false},
        {"no internal value", false, std::nullopt, false, false, false},
        {"internal card reader", false, true, false, true, true},
        {"internal removable", false, true, true, false, true},
        {"external disk", false, false, false, false, true},
    };
    for (const Row& row : rows) {
        kelvast::platform::VolumeValues values;
        values.mountPoint = QStringLiteral("/media/u/Name");
        values.isRootFileSystem = row.root;
        values.isInternal = row.internal;
        values.isRemovable = row.removable;
        values.isEjectable = row.ejectable;
        // No label is passed, so the name has to come from the last part of the mount point,
        // "/media/u/Name".
        const auto volume = VolumeMonitor::makeVolume(values, {}, {});
        EXPECT_EQ(volume.has_value(), row.listed) << row.what;
        if (volume) {
            EXPECT_EQ(volume->name, QStringLiteral("Name")) << row.what;
        }
    }
}

TEST(VolumeMonitorProtection, AProtectedFolderLiesOnTheVolumeThatHoldsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary folder may itself be reached through a link, so its real path is used as the
    // base. The links made below are then the only ones the rows deal with.
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    for (const char* folder : {"media/u/SSD/Bibliothek/2024", "media/u/SSD2/Backup", "home/u"})
        ASSERT_TRUE(QDir(base).mkpath(QString::fromLatin1(folder)));
    // "Lib" leads to the library folder and "Platte" to the mount point, so that either side of
    // the comparison can be the one that needs resolving.
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/media/u/SSD/Bibliothek"), base + QStringLiteral("/home/u/Lib")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/media/u/SSD"), base + QStringLiteral("/home/u/Platte")));

    struct Row {
        const char* volume;
        const char* folder;
        bool isProtected;
    };
    // Comparing plain text is not enough for these rows: "/media/u/SSD2/Backup" starts with
    // "/media/u/SSD" but lies on another volume, so whole path parts must match. The folder that
    // does not exist yet needs care as well, because Qt gives an empty canonical path for a
    // missing file.
    const std::vector<Row> rows{
        {"/media/u/SSD", "/media/u/SSD", true}, // the folder at the mount point
        {"/media/u/SSD", "/media/u/SSD/Bibliothek/2024", true}, // deep below it
        {"/media/u/SSD", "/media/u/SSD2/Backup", false}, // a neighbour with a longer name
        {"/media/u/SSD2", "/media/u/SSD/Bibliothek", false},
        {"/media/u/SSD/", "/media/u/SSD/Bibliothek/", true}, // trailing slashes
        {"/media/u/SSD//", "/media/u/SSD/./Bibliothek", true},
        {"/media/u/SSD", "/home/u/Lib", true}, // library reached through a link
        {"/home/u/Platte", "/media/u/SSD/Bibliothek", true}, // mount point reached through a link
        {"/media/u/SSD", "/media/u/SSD/Bibliothek/noch nicht da", true},
        {"/media/u/SSD", "/home/u", false},
    };
    for (const Row& row : rows) {
        // No scan is started here, so an empty scan function will do; the question is answered
        // from the volume and the protectedFolders callback.
        VolumeMonitor monitor{VolumeMonitor::Scan{}};
        const QString folder = base + QString::fromUtf8(row.folder);
        monitor.protectedFolders = [folder] { return QStringList{folder}; };
        MountedVolume volume;
        volume.url = base + QString::fromUtf8(row.volume);
        EXPECT_EQ(monitor.isProtected(volume), row.isProtected) << row.volume << " / " << row.folder;
    }
    // With no protectedFolders callback set, nothing is protected, and asking must not fail. This
    // call also uses the form that takes a path instead of a volume.
    VolumeMonitor none{VolumeMonitor::Scan{}};
    EXPECT_FALSE(none.isProtected(base + QStringLiteral("/media/u/SSD")));
}

TEST(VolumeMonitorSort, FinderOrderStableForEqualNames)
{
    // Two volumes with the same name and different urls, given in the order a, b. Only a stable
    // sort is sure to keep them that way.
    MountedVolume first = named(QStringLiteral("Karte"));
    first.url = QStringLiteral("/media/u/a");
    MountedVolume second = named(QStringLiteral("Karte"));
    second.url = QStringLiteral("/media/u/b");
    QList<MountedVolume> volumes{named(QStringLiteral("Karte 10")), first, named(QStringLiteral("karte 2")),
                                 named(QStringLiteral("Backup")), second};
    VolumeMonitor::sortByName(volumes);
    QStringList order;
    for (const MountedVolume& volume : volumes)
        order << volume.name + QLatin1Char('@') + volume.url.section(QLatin1Char('/'), -1);
    // Case is ignored and digits compare as numbers, so "karte 2" comes before "Karte 10";
    // comparing character by character would put "10" first.
    EXPECT_EQ(order, (QStringList{"Backup@Backup", "Karte@a", "Karte@b", "karte 2@karte 2", "Karte 10@Karte 10"}));
}

// Scans that wait until the test opens their gate, named by the protected
// folder the monitor handed them ("/g1", "/g2", …).
struct GatedScans {
    // Guards the set of open gates. The two counters are atomic so that the test can poll them
    // without taking the lock.
    std::mutex mutex;
    std::condition_variable opened;
    std::set<QString> open;
    std::atomic<int> started{0};
    std::atomic<int> finished{0};

    // A gate stays open once released, so a scan that reaches it later does not block. All waiters
    // are woken because they share one condition variable while each waits for a gate of its own;
    // waking a single one could pick the wrong scan.
    void release(const QString& gate)
    {
        std::lock_guard lock(mutex);
        open.insert(gate);
        opened.notify_all();
    }
    QList<MountedVolume> run(const QStringList& paths)
    {
        const QString gate = paths.value(0);
        // Counted before the wait, so that the test can tell when a scan is running and held at
        // its gate.
        ++started;
        {
            std::unique_lock lock(mutex);
            opened.wait(lock, [&] { return open.count(gate) > 0; });
        }
        ++finished;
        // Drops the "/g" of the gate, so the scan held at "/g3" returns one volume named "Scan 3"
        // and the result shows which scan it came from.
        return {named(QStringLiteral("Scan ") + gate.mid(2))};
    }
};

TEST(VolumeMonitorGenerations, OnlyTheNewestScanIsAppliedWhateverTheOrderTheyEnd)
{
    // Three scans are held at the same time and each blocks a thread. In a pool with fewer threads
    // the third would not start, and the wait for three started scans would time out.
    QThreadPool::globalInstance()->setMaxThreadCount(std::max(4, QThreadPool::globalInstance()->maxThreadCount()));
    // Shared with the scan function, so the gates live as long as any copy of that function does.
    auto gates = std::make_shared<GatedScans>();
    VolumeMonitor monitor([gates](const QStringList& paths) { return gates->run(paths); });
    int next = 0;
    // Hands out a new folder on each call: the first rescan gets "/g1", the second "/g2", the
    // third "/g3". This ties a gate to a generation and relies on the monitor asking once per
    // rescan.
    monitor.protectedFolders = [&next] { return QStringList{QStringLiteral("/g") + QString::number(++next)}; };
    QList<QList<MountedVolume>> reported;
    QObject::connect(&monitor, &VolumeMonitor::scanApplied,
                     [&reported](const QList<MountedVolume>& volumes) { reported.append(volumes); });
    QSignalSpy volumesChanged(&monitor, &VolumeMonitor::volumesChanged);
    QSignalSpy scanning(&monitor, &VolumeMonitor::isScanningChanged);

    EXPECT_FALSE(monitor.isScanning());
    EXPECT_EQ(monitor.generation(), 0);
    monitor.rescan();
    monitor.rescan();
    monitor.rescan();
    // The generation counts the scans asked for and not those finished, so it stands at 3 while
    // all of them are still held.
    EXPECT_EQ(monitor.generation(), 3);
    EXPECT_TRUE(monitor.isScanning());
    ASSERT_TRUE(waitUntil([&] { return gates->started == 3; }));

    // The oldest ends first: dropped, and the monitor still scans.
    gates->release(QStringLiteral("/g1"));
    ASSERT_TRUE(waitUntil([&] { return gates->finished == 1; }));
    // The finished counter rises inside the scan function, before the monitor has its result. As
    // nothing is expected to happen, there is no condition to wait for; these passes give the
    // dropped result a chance to arrive.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_TRUE(monitor.isScanning());

    // The newest ends before the middle one: applied.
    gates->release(QStringLiteral("/g3"));
    ASSERT_TRUE(waitUntil([&] { return !reported.isEmpty(); }));
    EXPECT_EQ(reported, (QList<QList<MountedVolume>>{{named(QStringLiteral("Scan 3"))}}));
    EXPECT_EQ(monitor.volumes(), QList<MountedVolume>{named(QStringLiteral("Scan 3"))});
    EXPECT_FALSE(monitor.isScanning());

    // The middle one ends last: dropped.
    gates->release(QStringLiteral("/g2"));
    ASSERT_TRUE(waitUntil([&] { return gates->finished == 3; }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(monitor.volumes(), QList<MountedVolume>{named(QStringLiteral("Scan 3"))});
    EXPECT_EQ(volumesChanged.count(), 1);
    // Three rescans give only two signals: true with the first, as the later ones find the monitor
    // already scanning, and false once the newest result is applied. The late result of the middle
    // scan adds none.
    ASSERT_EQ(scanning.count(), 2);
    EXPECT_EQ(scanning[0][0].toBool(), true);
    EXPECT_EQ(scanning[1][0].toBool(), false);
}

TEST(VolumeMonitorGenerations, AnEqualListIsReportedAsAppliedButNotAsChanged)
{
    const QList<MountedVolume> same{named(QStringLiteral("EOS_DIGITAL"))};
    VolumeMonitor monitor([same](const QStringList&) { return same; });
    int calls = 0;
    QObject::connect(&monitor, &VolumeMonitor::scanApplied, [&calls](const QList<MountedVolume>&) { ++calls; });
    QSignalSpy volumesChanged(&monitor, &VolumeMonitor::volumesChanged);
    monitor.rescan();
    // No events have been processed since rescan() was called, so a count of 1 here would mean
    // that the signal was emitted from within the call.
    EXPECT_EQ(calls, 0) << "never inside the call";
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    monitor.rescan();
    ASSERT_TRUE(waitUntil([&] { return calls == 2; }));
    // The first scan changes the empty list to one volume; the second finds the same volume and
    // only reports that it was applied.
    EXPECT_EQ(volumesChanged.count(), 1);
    EXPECT_EQ(monitor.volumes(), same);
}

TEST(VolumeMonitorGenerations, AScanThatThrowsEmptiesTheList)
{
    // Atomic because the test's thread sets it while the scan function reads it on another.
    std::atomic<bool> fail{false};
    VolumeMonitor monitor([&fail](const QStringList&) -> QList<MountedVolume> {
        if (fail)
            throw std::runtime_error("kaputt");
        return {named(QStringLiteral("A"))};
    });
    int calls = 0;
    QObject::connect(&monitor, &VolumeMonitor::scanApplied, [&calls](const QList<MountedVolume>&) { ++calls; });
    // The first scan must succeed and fill the list, so that the empty list at the end shows that
    // the failed scan replaced it. The failure is still reported through scanApplied.
    monitor.rescan();
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    fail = true;
    monitor.rescan();
    ASSERT_TRUE(waitUntil([&] { return calls == 2; }));
    EXPECT_TRUE(monitor.volumes().isEmpty());
}

TEST_F(VolumeMonitorScan, AChangedMountTableStartsAScan)
{
    const auto sources = tree->sources();
    auto scans = std::make_shared<std::atomic<int>>(0);
    // The sources are given twice: the scan function reads them, and the monitor gets them as its
    // second argument to watch the mount table for changes.
    VolumeMonitor monitor(
        [scans, sources](const QStringList& paths) {
            ++*scans;
            return VolumeMonitor::scan(paths, sources, access(), 100);
        },
        sources);
    QList<MountedVolume> last;
    QObject::connect(&monitor, &VolumeMonitor::scanApplied,
                     [&last](const QList<MountedVolume>& volumes) { last = volumes; });
    monitor.rescan();
    ASSERT_TRUE(waitUntil([&] { return last.size() == 8; }));

    writeTable(false); // the SD card was taken out
    // No rescan() is called after the table is rewritten, so the second scan can only come from
    // the watch. Waiting for the list of seven as well makes sure that its result has been
    // applied.
    ASSERT_TRUE(waitUntil([&] { return *scans == 2 && last.size() == 7; }));
    for (const MountedVolume& volume : last)
        EXPECT_NE(volume.name, QStringLiteral("Karte 2"));

    writeTable(true); // and put back
    ASSERT_TRUE(waitUntil([&] { return last.size() == 8; }));
    // One scan asked for and one for each of the two table changes.
    EXPECT_EQ(*scans, 3);
}

// A child process mounts a tmpfs in a mount namespace of its own; the
// monitor watches that namespace's table and scans again. Skipped where the
// system allows no mount namespace.
TEST(VolumeMonitorWatch, AMountInTheWatchedNamespaceStartsAScan)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The kernel lists mount points by their resolved path, and the search at the end compares
    // this folder with such an entry.
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    // These byte arrays are built before the fork because allocating memory in the child is not
    // safe: another thread may have held the heap's lock at the moment of the fork.
    const QByteArray target = QFile::encodeName(folder);
    // One line of an ID map: ID inside, ID outside, count. For user 1000 it reads "0 1000 1",
    // which makes that user root within the child's own namespace.
    const QByteArray uidMap = "0 " + QByteArray::number(uint(::getuid())) + " 1\n";
    const QByteArray gidMap = "0 " + QByteArray::number(uint(::getgid())) + " 1\n";
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(::pipe2(toChild, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(fromChild, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // This branch has to end in _exit. Returning would carry on with the test run in the child and
    // let its copy of the temporary folder delete the real one.
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        auto put = [](const char* path, const char* text, size_t size) {
            const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                return false;
            // The text must go out in a single write, since the kernel does not accept an ID map
            // in pieces; a short write counts as failure.
            const bool ok = ::write(fd, text, size) == ssize_t(size);
            ::close(fd);
            return ok;
        };
        char answer = 'n';
        // With enough rights a mount namespace alone will do. It starts with the parent's
        // propagation settings, so all mounts are made private first; otherwise the tmpfs could
        // also show up outside the child.
        if (::unshare(CLONE_NEWNS) == 0) {
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
                answer = 'y';
        } else if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
            // Without privileges the kernel refuses a write to gid_map until setgroups is denied,
            // so this has to come before the maps.
            put("/proc/self/setgroups", "deny", 4);
            if (put("/proc/self/uid_map", uidMap.constData(), size_t(uidMap.size()))
                && put("/proc/self/gid_map", gidMap.constData(), size_t(gidMap.size())))
                answer = 'y';
        }
        (void)!::write(fromChild[1], &answer, 1);
        // The child mounts only after the parent's first byte and reports 'm' or 'f'. It then
        // blocks on a second read, which keeps its namespace and its entry in /proc alive while
        // the parent looks at the table.
        char go = 0;
        if (answer == 'y' && ::read(toChild[0], &go, 1) == 1) {
            const char mounted = ::mount("quorvel-test", target.constData(), "tmpfs", 0, "size=64k") == 0 ? 'm' : 'f';
            (void)!::write(fromChild[1], &mounted, 1);
            (void)!::read(toChild[0], &go, 1);
        }
        ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    const auto finish = [&] {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
    };
    char answer = 0;
    // The parent has closed its copy of the pipe's write end, so a child that dies without
    // answering gives a read of 0 bytes here and not an endless wait.
    if (::read(fromChild[0], &answer, 1) != 1 || answer != 'y') {
        finish();
        GTEST_SKIP() << "no mount namespace may be made here";
    }

    kelvast::platform::VolumeSources sources;
    // The child's own table, because the mount is made in its namespace and does not appear in
    // that of the test process.
    sources.mountInfo = QStringLiteral("/proc/%1/mountinfo").arg(child);
    auto scans = std::make_shared<std::atomic<int>>(0);
    VolumeMonitor monitor(
        [scans](const QStringList&) {
            ++*scans;
            return QList<MountedVolume>{};
        },
        sources);
    // Gives a scan started by the constructor alone, or by a false alarm of the watch, a chance to
    // show before the mount is made.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(*scans, 0) << "nothing happened yet";

    char go = 'g';
    ASSERT_EQ(::write(toChild[1], &go, 1), 1);
    char mounted = 0;
    // Blocks until the child has tried to mount, so the wait below begins with the table already
    // changed.
    ASSERT_EQ(::read(fromChild[0], &mounted, 1), 1);
    if (mounted != 'm') {
        finish();
        GTEST_SKIP() << "mounting is not permitted here";
    }
    // At least one, not exactly one: the test does not depend on how many notices a single mount
    // causes.
    EXPECT_TRUE(waitUntil([&] { return *scans >= 1; }));
    bool listed = false;
    // The scan function returns an empty list, so the table is read directly to show that the new
    // tmpfs is really in it. This must come before the second byte, since the child's table goes
    // away when it exits.
    for (const auto& entry : kelvast::platform::parseMountInfo(kelvast::platform::readSystemFile(sources.mountInfo)))
        listed = listed || (entry.mountPoint == folder && entry.fsType == QLatin1String("tmpfs"));
    EXPECT_TRUE(listed);
    // Ends the child's second read, so that it exits and finish() can collect it.
    ASSERT_EQ(::write(toChild[1], &go, 1), 1);
    finish();
}
