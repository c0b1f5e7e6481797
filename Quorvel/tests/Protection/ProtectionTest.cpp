#include "Quorvel/tests/AppTestSupport.h"

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/NetworkMonitor/NetworkMonitor.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "core/Json.h"
#include "files/FingerprintCache.h"
#include "files/LibraryScanner.h"
#include "platform/Defaults.h"
#include "platform/VolumeIdentity.h"
#include "sync/CompactListing.h"
#include "testsupport/FakeVolumeTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;
using kelvast::Fingerprint;
using kelvast::LibraryFile;
using kelvast::Listing;
using kelvast::RelativePath;

namespace detail_protectiontest {

RelativePath path(const char* text)
{
    return *RelativePath::make(QString::fromUtf8(text));
}
Fingerprint print(qint64 size, const char* digest)
{
    return Fingerprint(size, QString::fromLatin1(digest));
}

class ProtectionLibrary : public LibraryStore {
public:
    void open(const std::optional<QString>& folder, const QList<LibraryFile>& files = {})
    {
        setFolder(folder);
        setFiles(files);
    }
    void refresh() override {}
    void recheckAccess() override {}
};

class ProtectionOneDrive : public kelvast::OneDriveService {
public:
    void setState(State state) { m_state = state; }
    std::optional<double> uploadSpeed() const override { return speed; }
    bool relocationHoldsBack(const RelativePath& destination) const override { return heldBack.contains(destination); }
    std::optional<double> speed;
    QList<RelativePath> heldBack;
};

/// The controller with its results set as a compare pass would set them.
class TestProtection : public Protection {
public:
    using Protection::beginWork;
    using Protection::endWork;
    using Protection::Protection;
    using Protection::setBackupInventory;
    using Protection::setCloudPlan;
    using Protection::setDrive;
    using Protection::setLibraryInventory;
    using Protection::setPhase;
    using Protection::setPlan;
    using Protection::setPlannedLibrary;
    using Protection::setSpeed;

    /// A stand-in compare pass: runs until the test ends it.
    void startCompare() override
    {
        ++compareStarts;
        if (isBusy()) {
            Protection::startCompare();
            return;
        }
        running = beginWork(Phase::hashing, QStringLiteral("Bibliothek"));
        passLibrary = m_library->folder();
    }
    int compareStarts = 0;
    std::shared_ptr<CancelFlag> running;
    std::optional<QString> passLibrary;
};

kelvast::RemoteInventory remoteOf(const Listing& listing)
{
    kelvast::RemoteInventory remote;
    remote.inventory = listing;
    return remote;
}

kelvast::Transfer upload(const char* source, const char* destination, kelvast::Side from = kelvast::Side::local)
{
    kelvast::Transfer transfer;
    transfer.from = from;
    transfer.source = path(source);
    transfer.destination = path(destination);
    transfer.fingerprint = print(10, "aa");
    return transfer;
}

} // namespace detail_protectiontest

using namespace detail_protectiontest;

class ProtectionTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        library.open(QStringLiteral("/home/anna/Bilder/Bibliothek"));
    }
    std::unique_ptr<TestProtection> make()
    {
        auto made = std::make_unique<TestProtection>(library, oneDrive);
        made->volumeIdentityOf = [this](const QString& p) -> std::optional<QString> {
            for (auto it = identities.cbegin(); it != identities.cend(); ++it)
                if (p == it.key() || p.startsWith(it.key() + QLatin1Char('/')))
                    return it.value();
            return std::nullopt;
        };
        return made;
    }

    /// Waits until the counts asked for are assigned.
    static void settle(Protection& protection)
    {
        ASSERT_TRUE(waitFor([&] { return !protection.isCounting(); }));
    }

    ProtectionLibrary library;
    ProtectionOneDrive oneDrive;
    /// Folder → identity of its volume (an absent entry: unreadable).
    QHash<QString, QString> identities;
};

// ---- a first start -------------------------------------------------------------------------

TEST_F(ProtectionTest, AFirstStartHasNothingButDefaults)
{
    library.open(std::nullopt);
    auto protection = make();
    EXPECT_EQ(protection->backupScope(), kelvast::SyncScope(kelvast::SyncScope::Direction::uploadOnly));
    EXPECT_EQ(protection->cloudScope(), kelvast::SyncScope(kelvast::SyncScope::Direction::uploadOnly));
    EXPECT_FALSE(protection->backupFolder());
    EXPECT_EQ(protection->phase(), Protection::Phase::idle);
    EXPECT_EQ(protection->status().verdict, kelvast::CopyStatus::Verdict::notCompared);
    EXPECT_FALSE(protection->hasSecondPlace());
    EXPECT_FALSE(protection->interruption());
    EXPECT_FALSE(protection->cloudHeldUntil());
    oneDrive.setState(kelvast::OneDriveService::State::connected);
    EXPECT_TRUE(protection->hasSecondPlace());
}

// ---- stored forms --------------------------------------------------------------------------

TEST_F(ProtectionTest, StoredScopesLoadUploadOnlyAndKeepTheStoredDirection)
{
    struct Row {
        const char* name;
        std::optional<QByteArray> stored;
        std::optional<QSet<QString>> loadedFolders;
        const char* writtenDirection;
    };
    const QList<Row> rows = {
        {"missing", std::nullopt, std::nullopt, "uploadOnly"},
        {"undecodable", QByteArray("{kein json"), std::nullopt, "uploadOnly"},
        {"download only with folders", QByteArray(R"({"direction":"downloadOnly","folders":["2024"]})"),
         QSet<QString>{QStringLiteral("2024")}, "downloadOnly"},
        {"both without folders", QByteArray(R"({"direction":"both"})"), std::nullopt, "both"},
    };
    for (const Row& row : rows) {
        for (const QString& key : {kelvast::SyncScope::backupDefaultsKey, kelvast::SyncScope::cloudDefaultsKey}) {
            defaults().remove(key);
            if (row.stored)
                defaults().setData(key, *row.stored);
        }
        auto protection = make();
        for (const auto& loaded : {protection->backupScope(), protection->cloudScope()}) {
            EXPECT_EQ(loaded.direction, kelvast::SyncScope::Direction::uploadOnly) << row.name;
            EXPECT_EQ(loaded.folders, row.loadedFolders) << row.name;
        }
        QSignalSpy changed(protection.get(), &Protection::backupScopeChanged);
        const kelvast::SyncScope chosen(kelvast::SyncScope::Direction::uploadOnly,
                                        QSet<QString>{QStringLiteral("2025")});
        protection->setBackupScope(chosen);
        protection->setCloudScope(chosen);
        protection->setBackupScope(chosen);
        EXPECT_EQ(changed.count(), 1) << row.name;
        for (const QString& key : {kelvast::SyncScope::backupDefaultsKey, kelvast::SyncScope::cloudDefaultsKey}) {
            const kelvast::Json written = kelvast::json::parse(defaults().data(key).value_or(QByteArray()));
            EXPECT_EQ(written.value("direction", std::string()), row.writtenDirection) << row.name;
            EXPECT_EQ(written.value("folders", kelvast::Json()), kelvast::Json::array({"2025"})) << row.name;
        }
        EXPECT_EQ(make()->backupScope().folders, (QSet<QString>{QStringLiteral("2025")})) << row.name;
    }
}

TEST_F(ProtectionTest, TheHoldIsADateOrNothing)
{
    const QDateTime until = QDateTime(QDate(2026, 5, 1), QTime(18, 0), Qt::UTC);
    defaults().setString(Protection::cloudHeldUntilKey, QStringLiteral("2026-05-01"));
    EXPECT_FALSE(make()->cloudHeldUntil());
    defaults().setDate(Protection::cloudHeldUntilKey, until);
    auto protection = make();
    EXPECT_EQ(protection->cloudHeldUntil(), until);
    EXPECT_TRUE(protection->isCloudHeld(until.addSecs(-1)));
    EXPECT_FALSE(protection->isCloudHeld(until));
    protection->setCloudHeldUntil(std::nullopt);
    EXPECT_FALSE(defaults().contains(Protection::cloudHeldUntilKey));
}

TEST_F(ProtectionTest, InterruptionsAreStoredInTheirByteForm)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(978307200000) + 700000000500, Qt::UTC);
    Protection::Interruption paused{Protection::Interruption::Paused{}, 3, 10, at};
    Protection::Interruption missing{
        Protection::Interruption::DrivesMissing{{QStringLiteral("SSD"), QStringLiteral("Backup")}}, 0, 7, at};
    EXPECT_EQ(paused.toJson(),
              kelvast::json::parse(R"({"reason":{"paused":{}},"doneFiles":3,"totalFiles":10,"at":700000000.5})"));
    EXPECT_EQ(
        missing.toJson(),
        kelvast::json::parse(
            R"({"reason":{"drivesMissing":{"_0":["SSD","Backup"]}},"doneFiles":0,"totalFiles":7,"at":700000000.5})"));

    auto protection = make();
    QSignalSpy changed(protection.get(), &Protection::interruptionChanged);
    protection->setInterruption(missing);
    EXPECT_EQ(Protection::loadInterruption(), missing);
    protection->setInterruption(missing);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(make()->interruption(), missing);
    protection->setInterruption(std::nullopt);
    EXPECT_FALSE(defaults().contains(Protection::interruptionKey));

    Protection::Interruption reordered = missing;
    reordered.reason = Protection::Interruption::DrivesMissing{{QStringLiteral("Backup"), QStringLiteral("SSD")}};
    EXPECT_NE(reordered, missing);

    struct Row {
        const char* name;
        const char* stored;
        std::optional<Protection::Interruption> read;
    };
    const QList<Row> rows = {
        {"extra key", R"({"reason":{"paused":{}},"doneFiles":3,"totalFiles":10,"at":700000000.5,"neu":1})", paused},
        {"no at", R"({"reason":{"paused":{}},"doneFiles":3,"totalFiles":10})", std::nullopt},
        {"two reasons", R"({"reason":{"paused":{},"drivesMissing":{"_0":[]}},"doneFiles":3,"totalFiles":10,"at":1})",
         std::nullopt},
        {"no reason key", R"({"reason":{},"doneFiles":3,"totalFiles":10,"at":1})", std::nullopt},
        {"unknown reason", R"({"reason":{"stopped":{}},"doneFiles":3,"totalFiles":10,"at":1})", std::nullopt},
        {"not JSON", "abc", std::nullopt},
    };
    for (const Row& row : rows) {
        defaults().setData(Protection::interruptionKey, QByteArray(row.stored));
        EXPECT_EQ(Protection::loadInterruption(), row.read) << row.name;
    }
    try {
        Protection::Interruption::fromJson(kelvast::json::parse(R"({"reason":{"paused":{},"x":{}}})"));
        ADD_FAILURE() << "two keys decoded";
    } catch (const kelvast::DecodingError& error) {
        EXPECT_EQ(error.detail(), QStringLiteral("Invalid number of keys found, expected one."));
    }
}

TEST_F(ProtectionTest, CompareProgressIsEqualOnlyWhenEveryFieldIs)
{
    Protection::CompareProgress a;
    a.library = {3, 10, false};
    a.libraryPlace = QStringLiteral("SSD");
    Protection::CompareProgress b = a;
    EXPECT_EQ(a, b);
    b.backup = Protection::CompareProgress::Part{0, 0, true};
    EXPECT_NE(a, b);
    b = a;
    b.isFirst = true;
    EXPECT_NE(a, b);
}

// ---- the backup disk ---------------------------------------------------------------------------

TEST_F(ProtectionTest, TheBackupDiskIsKnownByItsVolume)
{
    struct Row {
        const char* name;
        bool exists;
        bool empty;
        std::optional<QString> stored;
        std::optional<QString> current;
        bool available;
        std::optional<QString> storedAfter;
        bool onOtherVolume;
    };
    const QString disk = QStringLiteral("uuid:backup");
    const QString system = QStringLiteral("uuid:system");
    const QList<Row> rows = {
        {"no folder on disk", false, true, disk, disk, false, disk, false},
        {"first check of a filled folder stores", true, false, std::nullopt, disk, true, disk, false},
        // An unplugged disk leaves its empty mount-point folder on the system disk.
        {"empty mount point before anything was stored", true, true, std::nullopt, system, false, std::nullopt, false},
        {"the stored disk", true, false, disk, disk, true, disk, false},
        {"the stored disk, still empty", true, true, disk, disk, true, disk, false},
        {"another disk at the same path", true, false, disk, QStringLiteral("uuid:fremd"), false, disk, true},
        {"empty mount point after the disk was stored", true, true, disk, system, false, disk, true},
        {"unreadable identity", true, false, disk, std::nullopt, true, disk, false},
        // Which disk it lies on cannot be told: never taken as the backup disk.
        {"unreadable identity, nothing stored", true, false, std::nullopt, std::nullopt, false, std::nullopt, false},
        // A folder taken over from earlier settings, empty, on a disk of its own.
        {"empty folder on another disk, nothing stored", true, true, std::nullopt, disk, true, disk, false},
        {"empty folder of unknown disk, nothing stored", true, true, std::nullopt, std::nullopt, false, std::nullopt,
         false},
    };
    for (const Row& row : rows) {
        const QString folder = tempPath(QStringLiteral("Sicherung"));
        QDir(folder).removeRecursively();
        if (row.exists) {
            ASSERT_TRUE(QDir().mkpath(folder));
            if (!row.empty) {
                QFile file(folder + QStringLiteral("/a.jpg"));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            }
        }
        defaults().setString(Protection::backupFolderKey, folder);
        if (row.stored)
            defaults().setString(Protection::backupVolumeKey, *row.stored);
        else
            defaults().remove(Protection::backupVolumeKey);
        identities.clear();
        identities.insert(QStringLiteral("/"), system);
        if (row.current)
            identities.insert(folder, *row.current);
        auto protection = make();
        protection->sameDisk = [p = protection.get()](const QString& a, const QString& b) {
            return p->volumeUUID(a) == p->volumeUUID(b);
        };
        ASSERT_EQ(protection->backupFolder(), folder);
        EXPECT_EQ(protection->isBackupAvailable(), row.available) << row.name;
        EXPECT_EQ(defaults().string(Protection::backupVolumeKey), row.storedAfter) << row.name;
        EXPECT_EQ(protection->backupOnOtherVolume(), row.onOtherVolume) << row.name;
    }
}

// A stored identity that cannot tell the plugged-in disk from another (the
// older form, or a mount's part the next mount can have again, or one that
// named a mount that has changed): the same text again counts on a disk that
// is there while nothing recorded contradicts it; an empty folder on a disk of its own that
// now states its UUID is taken over; else the backup is away, and where a
// disk is there at its path (its own, or the system disk with the folder's
// files on it) it is "not recognised" (the sheet offers another backup)
// instead of missing. Only an empty folder on the system disk is what an
// unplugged disk leaves.
TEST_F(ProtectionTest, AnIdentityThatCannotTellTheDiskIsTakenOverWhenEmptyOrNotRecognised)
{
    const QString older = QStringLiteral("fs:ext4|/dev/sdb1");
    const QString btrfs = QStringLiteral("fs:btrfs|/dev/loop10|mount:142|dev:0:44");
    const QString remounted = QStringLiteral("fs:btrfs|/dev/loop10|mount:151|dev:0:47");
    const QString disk = QStringLiteral("uuid:qbackup");
    const QString system = QStringLiteral("uuid:system");
    const struct {
        const char* name;
        QString stored;
        QString current;
        bool empty;
        bool available;
        QString storedAfter;
        bool unrecognized;
        /// The folder lies on the system disk.
        bool onSystemDisk;
        /// The stored identity has a newer form for the disk there.
        bool upgrades;
    } rows[] = {
        {"older form, empty, the disk states its UUID", older, disk, true, true, disk, false, false, true},
        {"older form, with files and no record", older, disk, false, false, older, true, false, true},
        {"older form, empty, on the system disk", older, system, true, false, older, false, true, true},
        {"a mount's part, empty, now with its UUID", btrfs, disk, true, true, disk, false, false, true},
        {"a mount's part, the same text, nothing recorded to hold", btrfs, btrfs, false, true, btrfs, false, false,
         true},
        {"a mount's part, the same text on the system disk", btrfs, btrfs, true, false, btrfs, false, true, true},
        {"a mount that changed, with files", btrfs, remounted, false, false, btrfs, true, false, false},
        {"a mount that changed, with files on the system disk", btrfs, remounted, false, false, btrfs, true, true,
         false},
        {"a mount that changed, empty on the system disk", btrfs, remounted, true, false, btrfs, false, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = tempPath(QStringLiteral("QBACKUP"));
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        if (!row.empty) {
            QFile file(folder + QStringLiteral("/a.jpg"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        defaults().setString(Protection::backupFolderKey, folder);
        defaults().setString(Protection::backupVolumeKey, row.stored);
        identities.clear();
        identities.insert(QStringLiteral("/"), row.onSystemDisk ? row.current : system);
        identities.insert(folder, row.current);
        auto protection = make();
        protection->sameDisk = [p = protection.get()](const QString& a, const QString& b) {
            return p->volumeUUID(a) == p->volumeUUID(b);
        };
        const QString current = row.current;
        const bool upgrades = row.upgrades;
        protection->upgradedVolumeOf = [current, upgrades](const QString&, const QString& stored) {
            return upgrades && stored != current ? std::optional<QString>(current) : std::nullopt;
        };
        EXPECT_EQ(protection->isBackupAvailable(), row.available);
        EXPECT_EQ(defaults().string(Protection::backupVolumeKey), row.storedAfter);
        EXPECT_EQ(protection->backupDiskUnrecognized(), row.unrecognized);
    }
}

// A backup folder taken over without a stored volume, read from a fake mount
// table: empty on its plugged-in disk it is the backup, and that disk is
// remembered; the same empty folder with the disk unplugged is a mount point
// on the system disk and never the backup.
TEST_F(ProtectionTest, AnEmptyTakenOverBackupFolderCountsOnItsOwnDiskOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    kelvast::testsupport::FakeVolumeTree tree(dir.path());
    tree.addDisk(QStringLiteral("vda"), kelvast::testsupport::FakeVolumeTree::virtioBus(), false, 254, 0);
    tree.addDisk(QStringLiteral("sdb"), kelvast::testsupport::FakeVolumeTree::usbBus(), false);
    tree.addPartition(QStringLiteral("sdb"), QStringLiteral("sdb1"), 8, 17);
    tree.addUuid(QStringLiteral("5b1c-qbackup"), QStringLiteral("sdb1"));
    const QString disk = tree.mountPoint(QStringLiteral("QBACKUP"));
    const QByteArray root = "21 1 254:0 / / rw - ext4 /dev/vda rw\n";
    const QByteArray plugged =
        root + "30 21 8:17 / " + kelvast::testsupport::FakeVolumeTree::escaped(disk) + " rw - ext4 /dev/sdb1 rw\n";
    const auto sources = tree.sources();
    const auto use = [sources](Protection& protection) {
        protection.volumeIdentityOf = [sources](const QString& p) {
            return kelvast::platform::volumeIdentity(p, sources);
        };
        protection.sameDisk = [sources](const QString& a, const QString& b) {
            return kelvast::platform::onSameDisk(a, b, sources);
        };
    };
    library.open(QStringLiteral("/srv/Bibliothek"));

    // Unplugged: the empty mount point lies on the system disk.
    tree.writeMountInfo(root);
    defaults().setString(Protection::backupFolderKey, disk);
    defaults().remove(Protection::backupVolumeKey);
    {
        auto protection = make();
        use(*protection);
        EXPECT_FALSE(protection->isBackupAvailable());
        EXPECT_FALSE(defaults().contains(Protection::backupVolumeKey));
    }

    // Plugged in, still empty: accepted, and its disk is remembered.
    tree.writeMountInfo(plugged);
    {
        auto protection = make();
        use(*protection);
        EXPECT_TRUE(protection->isBackupAvailable());
        EXPECT_EQ(defaults().string(Protection::backupVolumeKey), QStringLiteral("uuid:5b1c-qbackup"));
    }

    // Unplugged again: the remembered disk is not there.
    tree.writeMountInfo(root);
    {
        auto protection = make();
        use(*protection);
        EXPECT_FALSE(protection->isBackupAvailable());
        EXPECT_TRUE(protection->backupOnOtherVolume());
    }
}

TEST_F(ProtectionTest, ChoosingABackupFolderStoresItAndForgetsTheOldBackup)
{
    const QString folder = tempPath(QStringLiteral("Neu"));
    ASSERT_TRUE(QDir().mkpath(folder)); // empty: chosen on purpose, so its volume counts
    identities.insert(folder, QStringLiteral("uuid:neu"));
    auto protection = make();
    protection->setLibraryInventory(Listing{{path("a.jpg"), print(5, "aa")}});
    protection->setBackupInventory(Listing{{path("x/a.jpg"), print(5, "aa")}});
    protection->setPlan(kelvast::ListingPlan::of(kelvast::SyncPlan{{upload("a.jpg", "a.jpg")}}));
    protection->recountCopies();
    settle(*protection);
    ASSERT_EQ(protection->copyCount(path("a.jpg")), 2);
    const int starts = protection->compareStarts;

    protection->chooseBackupFolder(folder);
    settle(*protection);
    EXPECT_EQ(defaults().string(Protection::backupFolderKey), folder);
    EXPECT_EQ(defaults().string(Protection::backupVolumeKey), QStringLiteral("uuid:neu"));
    EXPECT_EQ(protection->backupFolder(), folder);
    EXPECT_FALSE(protection->backupInventory());
    EXPECT_FALSE(protection->plan());
    EXPECT_FALSE(protection->copies());
    EXPECT_EQ(protection->compareStarts, starts + 1);
    EXPECT_TRUE(protection->isBackupAvailable());

    identities.clear();
    protection->endWork();
    protection->chooseBackupFolder(folder);
    EXPECT_FALSE(defaults().contains(Protection::backupVolumeKey));
}

// ---- copy counts and verdicts ----------------------------------------------------------------

TEST_F(ProtectionTest, CopiesCountEveryPlaceThatHoldsTheContent)
{
    const Listing inventory{
        {path("a.jpg"), print(5, "aa")}, {path("b.jpg"), print(6, "bb")}, {path("c.jpg"), print(7, "cc")}};
    const QList<LibraryFile> files{{path("a.jpg"), 5, {}}, {path("b.jpg"), 6, {}}, {path("c.jpg"), 7, {}}};
    const Listing backup{{path("elsewhere/A.JPG"), print(5, "aa")}};
    const Listing drive{{path("Kelvast/b.jpg"), print(6, "bb")}, {path("Kelvast/a.jpg"), print(5, "aa")}};
    const Listing extra{{path("work/c.jpg"), print(7, "cc")}};
    using Verdict = kelvast::CopyStatus::Verdict;
    struct Row {
        const char* name;
        std::optional<Listing> library;
        std::optional<Listing> backup;
        std::optional<Listing> drive;
        bool connected;
        QList<Listing> extras;
        std::optional<QHash<RelativePath, qint64>> copies;
        Verdict verdict;
    };
    const QList<Row> rows = {
        {"only the backup",
         inventory,
         backup,
         std::nullopt,
         false,
         {},
         QHash<RelativePath, qint64>{{path("a.jpg"), 2}, {path("b.jpg"), 1}, {path("c.jpg"), 1}},
         Verdict::singleCopies},
        {"OneDrive kept while signed out",
         inventory,
         backup,
         drive,
         false,
         {},
         QHash<RelativePath, qint64>{{path("a.jpg"), 2}, {path("b.jpg"), 1}, {path("c.jpg"), 1}},
         Verdict::singleCopies},
        {"every place",
         inventory,
         backup,
         drive,
         true,
         {extra},
         QHash<RelativePath, qint64>{{path("a.jpg"), 3}, {path("b.jpg"), 2}, {path("c.jpg"), 2}},
         Verdict::safe},
        {"no other place", inventory, std::nullopt, drive, false, {}, std::nullopt, Verdict::notCompared},
        {"no library inventory", std::nullopt, backup, drive, true, {extra}, std::nullopt, Verdict::notCompared},
    };
    for (const Row& row : rows) {
        library.open(QStringLiteral("/home/anna/Bilder/Bibliothek"), files);
        oneDrive.setState(row.connected ? kelvast::OneDriveService::State::connected
                                        : kelvast::OneDriveService::State::signedOut);
        auto protection = make();
        protection->extraInventories = [&row] { return row.extras; };
        protection->setLibraryInventory(row.library);
        protection->setBackupInventory(row.backup);
        protection->setDrive(row.drive ? std::optional(remoteOf(*row.drive)) : std::nullopt);
        protection->recountCopies();
        settle(*protection);
        EXPECT_EQ(protection->copies(), row.copies) << row.name;
        EXPECT_EQ(protection->status().verdict, row.verdict) << row.name;
        EXPECT_EQ(protection->backupContents().has_value(), row.backup.has_value()) << row.name;
        EXPECT_EQ(protection->oneDriveContents().has_value(), row.connected && row.drive) << row.name;
        if (row.copies) {
            EXPECT_EQ(protection->copyCount(path("b.jpg")), row.copies->value(path("b.jpg"))) << row.name;
        }
        EXPECT_FALSE(protection->copyCount(path("fehlt.jpg"))) << row.name;
    }
}

TEST_F(ProtectionTest, CountsArriveFromAWorkerAndOnlyTheNewestIsAssigned)
{
    library.open(QStringLiteral("/home/anna/Bilder/Bibliothek"), {{path("a.jpg"), 5, {}}, {path("b.jpg"), 6, {}}});
    auto protection = make();
    QSignalSpy copiesChanged(protection.get(), &Protection::copiesChanged);
    QSignalSpy statusChanged(protection.get(), &Protection::statusChanged);
    protection->setLibraryInventory(Listing{{path("a.jpg"), print(5, "aa")}, {path("b.jpg"), print(6, "bb")}});
    protection->setBackupInventory(Listing{{path("x.jpg"), print(5, "aa")}});
    protection->recountCopies();
    EXPECT_TRUE(protection->isCounting());
    EXPECT_FALSE(protection->copies()); // assigned on this thread, later

    // The backup was read again before the first count came back; a status
    // request meanwhile does not lose the recount.
    protection->setBackupInventory(Listing{{path("x.jpg"), print(5, "aa")}, {path("y.jpg"), print(6, "bb")}});
    protection->recountCopies();
    protection->updateStatus();
    settle(*protection);
    const QHash<RelativePath, qint64> both{{path("a.jpg"), 2}, {path("b.jpg"), 2}};
    EXPECT_EQ(protection->copies(), both);
    EXPECT_EQ(protection->status().verdict, kelvast::CopyStatus::Verdict::safe);
    EXPECT_EQ(copiesChanged.count(), 1); // the older count never showed
    EXPECT_EQ(statusChanged.count(), 1);

    // The same places again: nothing changes, nobody is told.
    protection->recountCopies();
    settle(*protection);
    EXPECT_EQ(copiesChanged.count(), 1);
    EXPECT_EQ(statusChanged.count(), 1);

    // A file grows: the verdict follows the files without a recount.
    library.open(QStringLiteral("/home/anna/Bilder/Bibliothek"), {{path("a.jpg"), 5, {}}, {path("b.jpg"), 9, {}}});
    protection->updateStatus();
    settle(*protection);
    EXPECT_EQ(protection->status().verdict, kelvast::CopyStatus::Verdict::notFullyCompared);
    EXPECT_EQ(protection->departureCheck()->singleFiles, 1);
    EXPECT_EQ(copiesChanged.count(), 1);
}

TEST_F(ProtectionTest, SigningOutOfOneDriveForgetsItsResults)
{
    oneDrive.setState(kelvast::OneDriveService::State::connected);
    auto protection = make();
    protection->setLibraryInventory(Listing{{path("a.jpg"), print(5, "aa")}});
    protection->setDrive(remoteOf(Listing{{path("a.jpg"), print(5, "aa")}}));
    protection->setCloudPlan(kelvast::ListingPlan::of(kelvast::SyncPlan{{upload("a.jpg", "a.jpg")}}));
    protection->recountCopies();
    settle(*protection);
    ASSERT_EQ(protection->copyCount(path("a.jpg")), 2);
    QSignalSpy compared(protection.get(), &Protection::compared);
    oneDrive.setState(kelvast::OneDriveService::State::signedOut);
    protection->forgetCloud();
    EXPECT_EQ(compared.count(), 0); // told only once the counts follow
    settle(*protection);
    EXPECT_FALSE(protection->drive());
    EXPECT_FALSE(protection->cloudPlan());
    EXPECT_FALSE(protection->copies());
    EXPECT_FALSE(protection->oneDriveContents());
    EXPECT_EQ(compared.count(), 1);
}

// ---- what is still to do ----------------------------------------------------------------------

TEST_F(ProtectionTest, TheOpenUploadCountIsKeptUntilThePlanTheScopeOrTheAdmissionChanges)
{
    auto protection = make();
    oneDrive.setState(kelvast::OneDriveService::State::connected);
    const kelvast::Transfer alps = upload("2024/Alpen/a.jpg", "2024/Alpen/a.jpg");
    const kelvast::Transfer rome = upload("2023/Rom/b.jpg", "2023/Rom/b.jpg");
    protection->setCloudPlan(kelvast::ListingPlan::of(kelvast::SyncPlan{{alps, rome}}));
    const auto counted = [&] {
        const Protection::PendingCount count = protection->openUploadCount();
        EXPECT_EQ(count.files, protection->openUploads().size());
        return std::pair(qint64(count.files), count.bytes);
    };
    EXPECT_EQ(counted(), std::pair(qint64(2), qint64(20)));
    protection->setCloudScope(
        kelvast::SyncScope(kelvast::SyncScope::Direction::uploadOnly, QSet<QString>{QStringLiteral("2024")}));
    EXPECT_EQ(counted(), std::pair(qint64(1), qint64(10)));
    kelvast::CloudRouting routing = kelvast::CloudRouting::standard();
    routing.setAdventure(QStringLiteral("2024/Alpen"), kelvast::RealmSet{kelvast::Realm::work});
    protection->cloudUploadAdmission = [routing] { return Protection::UploadAdmission::of(routing, {}); };
    EXPECT_EQ(counted(), std::pair(qint64(0), qint64(0)));
    protection->cloudUploadAdmission = [] { return Protection::UploadAdmission{}; };
    EXPECT_EQ(counted(), std::pair(qint64(1), qint64(10)));
    protection->setCloudPlan(kelvast::ListingPlan::of(kelvast::SyncPlan{{rome}}));
    EXPECT_EQ(counted(), std::pair(qint64(0), qint64(0)));
    oneDrive.setState(kelvast::OneDriveService::State::signedOut);
    protection->setCloudScope(kelvast::SyncScope());
    EXPECT_EQ(counted(), std::pair(qint64(0), qint64(0))) << "nothing goes up while OneDrive is not connected";
}

TEST_F(ProtectionTest, UploadsFollowScopeFilterRelocationsAndConnection)
{
    auto protection = make();
    const kelvast::Transfer inScope = upload("2024/a.jpg", "2024/a.jpg");
    const kelvast::Transfer outOfScope = upload("2023/b.jpg", "2023/b.jpg");
    const kelvast::Transfer filtered = upload("2024/Arbeit/work.jpg", "2024/Arbeit/work.jpg");
    const kelvast::Transfer heldBack = upload("2024/moved.jpg", "2024/moved.jpg");
    const kelvast::Transfer download = upload("2024/d.jpg", "2024/d.jpg", kelvast::Side::remote);
    protection->setCloudPlan(
        kelvast::ListingPlan::of(kelvast::SyncPlan{{inScope, outOfScope, filtered, heldBack, download}}));
    protection->setCloudScope(
        kelvast::SyncScope(kelvast::SyncScope::Direction::uploadOnly, QSet<QString>{QStringLiteral("2024")}));
    // The routing sends that adventure to the work side only.
    kelvast::CloudRouting routing = kelvast::CloudRouting::standard();
    routing.setAdventure(QStringLiteral("2024/Arbeit"), kelvast::RealmSet{kelvast::Realm::work});
    protection->cloudUploadAdmission = [routing] { return Protection::UploadAdmission::of(routing, {}); };
    oneDrive.heldBack = {path("2024/moved.jpg")};

    EXPECT_TRUE(protection->openUploads().isEmpty()); // not connected
    EXPECT_TRUE(protection->uploadGroups().isEmpty());
    EXPECT_TRUE(protection->pendingTransfers().isEmpty());
    oneDrive.setState(kelvast::OneDriveService::State::connected);
    // The scope is upload-only: the copy back into the library never runs.
    EXPECT_EQ(protection->pendingCloudUploads(), (QList<kelvast::Transfer>{inScope, heldBack}));
    EXPECT_EQ(protection->openUploads().toSyncPlan().transfers, (QList<kelvast::Transfer>{inScope}));
    EXPECT_EQ(protection->pendingTransfers(), (QList<kelvast::Transfer>{inScope, heldBack}));
    // The count agrees with the list without making it.
    const Protection::PendingCount count = protection->pendingCount();
    EXPECT_EQ(count.files, 2);
    EXPECT_EQ(count.bytes, inScope.fingerprint.size + heldBack.fingerprint.size);
    EXPECT_FALSE(protection->uploadGroups().isEmpty());
    EXPECT_FALSE(protection->pendingBackupCopies());
}

// The pending count is kept with the plans; after every change that can
// change the list it must still be the list's number and bytes.
TEST_F(ProtectionTest, ThePendingCountKeptWithThePlansIsTheListsAfterEveryChange)
{
    const QString backup = tempPath(QStringLiteral("Sicherung"));
    ASSERT_TRUE(QDir().mkpath(backup));
    {
        QFile held(backup + QStringLiteral("/a.jpg"));
        ASSERT_TRUE(held.open(QIODevice::WriteOnly));
    }
    defaults().setString(Protection::backupFolderKey, backup);
    defaults().setString(Protection::backupVolumeKey, QStringLiteral("uuid:backup")); // chosen on that disk
    identities.insert(backup, QStringLiteral("uuid:backup"));
    oneDrive.setState(kelvast::OneDriveService::State::connected);
    auto protection = make();
    const auto sized = [](const char* source, qint64 size, kelvast::Side from = kelvast::Side::local) {
        kelvast::Transfer transfer = upload(source, source, from);
        transfer.fingerprint = print(size, "aa");
        return transfer;
    };
    const kelvast::SyncPlan backupPlan{{sized("2024/Alpen/a.jpg", 1), sized("2023/Meer/b.jpg", 2)}};
    const kelvast::SyncPlan cloudPlan{{sized("2024/Alpen/c.jpg", 4), sized("2024/Arbeit/d.jpg", 8),
                                       sized("2023/Meer/e.jpg", 16),
                                       sized("2024/Arbeit/f.jpg", 32, kelvast::Side::remote)}};
    protection->setPlan(kelvast::ListingPlan::of(backupPlan));
    protection->setCloudPlan(kelvast::ListingPlan::of(cloudPlan));
    const kelvast::SyncScope whole(kelvast::SyncScope::Direction::both, std::nullopt);
    protection->setBackupScope(whole);
    protection->setCloudScope(whole);

    kelvast::CloudRouting routing = kelvast::CloudRouting::standard();
    kelvast::CloudRouting::Context context;
    int contextReads = 0;
    int admissions = 0;
    protection->cloudUploadAdmission = [&] {
        ++admissions;
        return Protection::UploadAdmission::of(routing, [&] {
            ++contextReads;
            return context;
        });
    };
    const auto workOnly = kelvast::RealmSet{kelvast::Realm::work};
    const auto personal = kelvast::RealmSet{kelvast::Realm::personal};
    const auto starredTo = [](qint64 min, kelvast::RealmSet realms) {
        return kelvast::UploadRule{QUuid::createUuid(), kelvast::UploadRule::Scope::starred(min), std::move(realms)};
    };

    struct Step {
        const char* name;
        std::function<void()> change;
        qsizetype files;
        qint64 bytes;
    };
    const QList<Step> steps = {
        {"everything pending", [] {}, 6, 1 + 2 + 4 + 8 + 16 + 32},
        {"the cloud scope narrows",
         [&] {
             protection->setCloudScope(
                 kelvast::SyncScope(kelvast::SyncScope::Direction::uploadOnly, QSet<QString>{QStringLiteral("2024")}));
         },
         4, 1 + 2 + 4 + 8},
        {"the backup scope narrows",
         [&] {
             protection->setBackupScope(
                 kelvast::SyncScope(kelvast::SyncScope::Direction::both, QSet<QString>{QStringLiteral("2023")}));
         },
         3, 2 + 4 + 8},
        {"the work adventure goes to the work side only",
         [&] { routing.setAdventure(QStringLiteral("2024/Arbeit"), workOnly); }, 2, 2 + 4},
        {"a star rule to the work side changes no personal answer",
         [&] {
             routing.rules.append(starredTo(4, workOnly));
             context.ratings.insert(path("2024/Arbeit/d.jpg"), 5);
         },
         2, 2 + 4},
        {"a star rule to the personal side adds the rated file", [&] { routing.rules.append(starredTo(4, personal)); },
         3, 2 + 4 + 8},
        {"its rating drops", [&] { context.ratings.insert(path("2024/Arbeit/d.jpg"), 2); }, 2, 2 + 4},
        {"assignment material to the personal side",
         [&] {
             routing.rules.append(
                 kelvast::UploadRule{QUuid::createUuid(), kelvast::UploadRule::Scope::assignments(), personal});
             context.assignmentMaterial.insert(path("2024/Arbeit/d.jpg"));
         },
         3, 2 + 4 + 8},
        {"a new cloud plan",
         [&] {
             protection->setCloudPlan(kelvast::ListingPlan::of(kelvast::SyncPlan{{sized("2024/Alpen/g.jpg", 64)}}));
         },
         2, 2 + 64},
        {"a new backup plan",
         [&] {
             protection->setPlan(kelvast::ListingPlan::of(
                 kelvast::SyncPlan{{sized("2023/Meer/h.jpg", 128), sized("2023/Meer/i.jpg", 256)}}));
         },
         3, 128 + 256 + 64},
        {"the backup disk is unplugged", [&] { identities.insert(backup, QStringLiteral("uuid:fremd")); }, 1, 64},
        {"OneDrive disconnects", [&] { oneDrive.setState(kelvast::OneDriveService::State::signedOut); }, 0, 0},
        {"both back",
         [&] {
             identities.insert(backup, QStringLiteral("uuid:backup"));
             oneDrive.setState(kelvast::OneDriveService::State::connected);
         },
         3, 128 + 256 + 64},
    };
    for (const Step& step : steps) {
        step.change();
        const QList<kelvast::Transfer> list = protection->pendingTransfers();
        qint64 listBytes = 0;
        for (const kelvast::Transfer& transfer : list)
            listBytes += transfer.fingerprint.size;
        // Twice: the second answer comes from the count kept.
        for (int ask = 0; ask < 2; ++ask) {
            const int before = admissions;
            const Protection::PendingCount count = protection->pendingCount();
            EXPECT_EQ(count.files, list.size()) << step.name;
            EXPECT_EQ(count.bytes, listBytes) << step.name;
            EXPECT_EQ(count.files, step.files) << step.name;
            EXPECT_EQ(count.bytes, step.bytes) << step.name;
            // The admission is asked once for a count, never for each upload.
            EXPECT_LE(admissions - before, 1) << step.name;
        }
    }
    // Without a rule to the personal side that reads it, the context is never asked.
    routing = kelvast::CloudRouting::standard();
    contextReads = 0;
    (void)protection->pendingCount();
    EXPECT_EQ(contextReads, 0);
}

TEST_F(ProtectionTest, MissingDrivesAreTheOnesTheNextRunNeeds)
{
    const QString backup = QStringLiteral("/media/anna/Sicherung/Kopie"); // not plugged in
    struct Row {
        const char* name;
        QString libraryFolder;
        bool pendingCopies;
        bool interrupted;
        bool connected;
        QStringList drives;
    };
    const QString reachable = tempPath(QStringLiteral("Bibliothek"));
    ASSERT_TRUE(QDir().mkpath(reachable));
    const QList<Row> rows = {
        {"nothing pending", reachable, false, false, false, {}},
        {"copies pending", reachable, true, false, false, {QStringLiteral("Sicherung")}},
        {"interrupted", reachable, false, true, false, {QStringLiteral("Sicherung")}},
        {"OneDrive connected", reachable, true, true, true, {}},
        {"library unplugged too",
         QStringLiteral("/media/anna/SSD/Bibliothek"),
         false,
         false,
         true,
         {QStringLiteral("SSD")}},
        {"both unplugged",
         QStringLiteral("/media/anna/SSD/Bibliothek"),
         true,
         false,
         false,
         {QStringLiteral("SSD"), QStringLiteral("Sicherung")}},
    };
    for (const Row& row : rows) {
        library.open(row.libraryFolder);
        oneDrive.setState(row.connected ? kelvast::OneDriveService::State::connected
                                        : kelvast::OneDriveService::State::signedOut);
        defaults().setString(Protection::backupFolderKey, backup);
        auto protection = make();
        protection->setPlan(kelvast::ListingPlan::of(kelvast::SyncPlan{
            row.pendingCopies ? QList<kelvast::Transfer>{upload("a.jpg", "a.jpg")} : QList<kelvast::Transfer>{}}));
        if (row.interrupted)
            protection->setInterruption(Protection::Interruption{{}, 0, 1, QDateTime::currentDateTimeUtc()});
        EXPECT_EQ(protection->missingDrives(), row.drives) << row.name;
        protection->setInterruption(std::nullopt);
    }
}

TEST_F(ProtectionTest, TheDepartureCheckCountsNewFilesOnceAtTheirSizeNow)
{
    const QList<LibraryFile> files{{path("a.jpg"), 5, {}},
                                   {path("b.jpg"), 6, {}},
                                   {path("neu.jpg"), 4000000, {}},
                                   {path("grown.jpg"), 2000000, {}}};
    library.open(QStringLiteral("/home/anna/Bilder/Bibliothek"), files);
    auto protection = make();
    EXPECT_FALSE(protection->departureCheck()); // before the first comparison
    protection->setLibraryInventory(Listing{
        {path("a.jpg"), print(5, "aa")}, {path("b.jpg"), print(6, "bb")}, {path("grown.jpg"), print(100, "gg")}});
    protection->setBackupInventory(Listing{{path("a.jpg"), print(5, "aa")}, {path("grown.jpg"), print(100, "gg")}});
    protection->recountCopies();
    settle(*protection);

    struct Row {
        const char* name;
        std::optional<double> serviceSpeed;
        bool copyingToOneDrive;
        double bytesPerSecond;
        bool measured;
    };
    const QList<Row> rows = {
        {"unmeasured", std::nullopt, false, kelvast::DepartureCheck::assumedWiFiBytesPerSecond, false},
        {"the service's speed", 5e6, true, 5e6, true},
        {"the own speed while uploading", std::nullopt, true, 1e6, true},
    };
    for (const Row& row : rows) {
        oneDrive.speed = row.serviceSpeed;
        protection->setSpeed(1e6);
        protection->setPhase(row.copyingToOneDrive ? Protection::Phase::copying : Protection::Phase::idle,
                             row.copyingToOneDrive ? QStringLiteral("OneDrive") : QString());
        const auto check = protection->departureCheck();
        ASSERT_TRUE(check) << row.name;
        // b.jpg (6), the new file (4,000,000) and the grown one at its size
        // now (2,000,000): its new content lies nowhere else yet.
        EXPECT_EQ(check->singleFiles, 3) << row.name;
        EXPECT_EQ(check->singleBytes, 6000006) << row.name;
        EXPECT_EQ(check->bytesPerSecond, row.bytesPerSecond) << row.name;
        EXPECT_EQ(check->speedIsMeasured, row.measured) << row.name;
    }
}

// ---- the backup folder check ------------------------------------------------------------------

TEST_F(ProtectionTest, ABackupFolderMustBeASecondPlace)
{
    const QString same =
        QStringLiteral("Der Ordner liegt auf derselben Platte wie die Bibliothek. Fällt sie aus, wären beide weg.");
    const QString itself = QStringLiteral("Das ist die Bibliothek selbst. Wähl einen Ordner auf einer anderen Platte.");
    const QString inside =
        QStringLiteral("Der Ordner liegt in der Bibliothek. Wähl einen Ordner auf einer anderen Platte.");
    const QString around =
        QStringLiteral("Die Bibliothek liegt in diesem Ordner. Wähl einen Ordner auf einer anderen Platte.");
    struct Row {
        const char* name;
        std::optional<QString> libraryFolder;
        QString folder;
        std::optional<QString> answer;
    };
    const QList<Row> rows = {
        {"itself with a trailing slash", QStringLiteral("/media/anna/SSD/Bibliothek"),
         QStringLiteral("/media/anna/SSD/Bibliothek/"), itself},
        {"itself through ./", QStringLiteral("/media/anna/SSD/Bibliothek"),
         QStringLiteral("/media/anna/SSD/./Bibliothek"), itself},
        {"inside", QStringLiteral("/media/anna/SSD/Bibliothek"), QStringLiteral("/media/anna/SSD/Bibliothek/Backup"),
         inside},
        {"around", QStringLiteral("/media/anna/SSD/Bibliothek"), QStringLiteral("/media/anna/SSD"), around},
        {"Foto beside Fotos on one volume", QStringLiteral("/media/anna/A/Fotos"), QStringLiteral("/media/anna/A/Foto"),
         same},
        {"two USB disks", QStringLiteral("/media/anna/SSD/Bibliothek"), QStringLiteral("/media/anna/Sicherung/Kopie"),
         std::nullopt},
        {"no identity, both on this computer", QStringLiteral("/srv/Bibliothek"), QStringLiteral("/home/anna/Backup"),
         same},
        {"no identity, another drive", QStringLiteral("/srv/Bibliothek"), QStringLiteral("/media/anna/X/Backup"),
         std::nullopt},
        {"no library", std::nullopt, QStringLiteral("/media/anna/SSD/Bibliothek"), std::nullopt},
    };
    identities = {{QStringLiteral("/media/anna/SSD"), QStringLiteral("uuid:ssd")},
                  {QStringLiteral("/media/anna/A"), QStringLiteral("uuid:a")},
                  {QStringLiteral("/media/anna/Sicherung"), QStringLiteral("uuid:sicherung")}};
    for (const Row& row : rows) {
        library.open(row.libraryFolder);
        auto protection = make();
        protection->sameDisk = [p = protection.get()](const QString& a, const QString& b) {
            return p->volumeUUID(a) == p->volumeUUID(b);
        };
        EXPECT_EQ(protection->validateBackupFolder(row.folder), row.answer) << row.name;
    }
}

// Two partitions of one disk and an LVM volume over two disks, from a fake
// mount table and sysfs tree: the whole disks decide, not the volumes.
TEST_F(ProtectionTest, AnotherPartitionOfTheLibraryDiskIsTheSameDisk)
{
    const QString base = QFileInfo(tempPath(QString())).canonicalFilePath();
    kelvast::platform::VolumeSources sources;
    sources.mountInfo = base + QStringLiteral("/mountinfo");
    sources.byUuid = base + QStringLiteral("/by-uuid");
    sources.sysDevBlock = base + QStringLiteral("/keine");
    sources.sysBlock = base + QStringLiteral("/sys-block");
    for (const char* folder : {"m/teil1/Bibliothek", "m/teil2/Backup", "m/andere/Backup", "m/lvm/Backup", "by-uuid",
                               "sys-block/sdb/sdb1", "sys-block/sdb/sdb2", "sys-block/sdc/sdc1", "sys-block/sdd/sdd1",
                               "sys-block/dm-1/slaves/sdb2", "sys-block/dm-1/slaves/sdd1", "sys-block/vda"})
        ASSERT_TRUE(QDir(base).mkpath(QString::fromLatin1(folder)));
    const QByteArray root = QFile::encodeName(base);
    QFile table(sources.mountInfo);
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("1 0 254:0 / / rw - ext4 /dev/vda rw\n"
                "2 1 8:17 / "
                + root
                + "/m/teil1 rw - ext4 /dev/sdb1 rw\n"
                  "3 1 8:18 / "
                + root
                + "/m/teil2 rw - ext4 /dev/sdb2 rw\n"
                  "4 1 8:33 / "
                + root
                + "/m/andere rw - ext4 /dev/sdc1 rw\n"
                  "5 1 253:1 / "
                + root + "/m/lvm rw - ext4 /dev/dm-1 rw\n");
    table.close();

    library.open(base + QStringLiteral("/m/teil1/Bibliothek"));
    auto protection = make();
    protection->volumeIdentityOf = [sources](const QString& p) {
        return kelvast::platform::volumeIdentity(p, sources);
    };
    protection->sameDisk = [sources](const QString& a, const QString& b) {
        return kelvast::platform::onSameDisk(a, b, sources);
    };
    const QString same =
        QStringLiteral("Der Ordner liegt auf derselben Platte wie die Bibliothek. Fällt sie aus, wären beide weg.");
    EXPECT_NE(protection->volumeUUID(base + QStringLiteral("/m/teil2/Backup")),
              protection->volumeUUID(base + QStringLiteral("/m/teil1/Bibliothek")));
    EXPECT_EQ(protection->validateBackupFolder(base + QStringLiteral("/m/teil2/Backup")), same);
    EXPECT_EQ(protection->validateBackupFolder(base + QStringLiteral("/m/lvm/Backup")), same);
    EXPECT_EQ(protection->validateBackupFolder(base + QStringLiteral("/m/andere/Backup")), std::nullopt);
}

// ---- another library while a pass runs ---------------------------------------------------------

TEST_F(ProtectionTest, AnotherLibraryCancelsTheRunningPassAndStartsANewOne)
{
    library.open(QStringLiteral("/media/anna/SSD/Bibliothek"), {{path("a.jpg"), 5, {}}});
    defaults().setString(Protection::backupFolderKey, QStringLiteral("/media/anna/Sicherung"));
    auto protection = make();
    protection->setPlannedLibrary(library.folder());
    protection->setLibraryInventory(Listing{{path("a.jpg"), print(5, "aa")}});
    protection->setBackupInventory(Listing{{path("a.jpg"), print(5, "aa")}});
    protection->recountCopies();
    settle(*protection);
    protection->startCompare();
    const std::shared_ptr<CancelFlag> first = protection->running;
    ASSERT_TRUE(first);
    ASSERT_EQ(protection->compareStarts, 1);

    // Every result goes before anyone hears of the first one going.
    bool sawPartial = false;
    const auto check = [&] {
        sawPartial =
            sawPartial || protection->libraryInventory() || protection->backupInventory() || protection->copies();
    };
    for (auto signal : {&Protection::inventoryChanged, &Protection::backupInventoryChanged, &Protection::copiesChanged})
        QObject::connect(protection.get(), signal, protection.get(), check);
    library.open(QStringLiteral("/media/anna/Andere/Bibliothek"));
    protection->restartIfLibraryChanged();
    EXPECT_TRUE(first->isCancelled());
    EXPECT_FALSE(sawPartial);
    EXPECT_FALSE(protection->libraryInventory());
    EXPECT_FALSE(protection->copies());
    EXPECT_FALSE(protection->plannedLibrary());
    EXPECT_EQ(protection->compareStarts, 2); // only noted while busy
    EXPECT_EQ(protection->running, first);

    protection->endWork();
    EXPECT_EQ(protection->compareStarts, 3);
    ASSERT_TRUE(protection->running);
    EXPECT_NE(protection->running, first);
    EXPECT_EQ(protection->passLibrary, QStringLiteral("/media/anna/Andere/Bibliothek"));
    protection->endWork();
    EXPECT_EQ(protection->compareStarts, 3); // nothing more was asked for
    EXPECT_EQ(protection->phase(), Protection::Phase::idle);
}

// ---- the network -------------------------------------------------------------------------------

TEST(NetworkMonitorTest, ReportsChangeTheFlagsOnlyWhenTheyDiffer)
{
    using Reach = QNetworkInformation::Reachability;
    struct Step {
        Reach reachability;
        bool metered;
        bool online;
        bool expensive;
        int changes; // calls so far
    };
    struct Row {
        const char* name;
        QList<Step> steps;
    };
    const QList<Row> rows = {
        {"unchanged report", {{Reach::Online, false, true, false, 0}}},
        {"metered only", {{Reach::Online, true, true, true, 1}}},
        {"local and site count as online",
         {{Reach::Local, false, true, false, 0}, {Reach::Site, false, true, false, 0}}},
        {"unknown keeps offline",
         {{Reach::Disconnected, false, false, false, 1},
          {Reach::Unknown, false, false, false, 1},
          {Reach::Online, false, true, false, 2}}},
        {"offline and online twice",
         {{Reach::Disconnected, false, false, false, 1},
          {Reach::Online, false, true, false, 2},
          {Reach::Disconnected, false, false, false, 3},
          {Reach::Online, false, true, false, 4}}},
    };
    for (const Row& row : rows) {
        auto* source = new NetworkSource;
        NetworkMonitor monitor(source);
        int changes = 0;
        QObject::connect(&monitor, &NetworkMonitor::changed, [&changes] { ++changes; });
        for (const Step& step : row.steps) {
            const int before = changes;
            emit source->reported(step.reachability, step.metered);
            EXPECT_EQ(changes, before) << row.name; // applied as a step of its own
            QCoreApplication::processEvents();
            EXPECT_EQ(monitor.isOnline(), step.online) << row.name;
            EXPECT_EQ(monitor.isExpensive(), step.expensive) << row.name;
            EXPECT_FALSE(monitor.isConstrained()) << row.name;
            EXPECT_EQ(changes, step.changes) << row.name;
        }
    }
}

TEST(NetworkMonitorTest, AConstrainedOnlyChangeIsOneChange)
{
    NetworkMonitor monitor(new NetworkSource);
    int changes = 0;
    QObject::connect(&monitor, &NetworkMonitor::changed, [&changes] { ++changes; });
    monitor.apply(true, false, true);
    EXPECT_TRUE(monitor.isConstrained());
    EXPECT_EQ(changes, 1);
    monitor.apply(true, false, true);
    EXPECT_EQ(changes, 1);
}

TEST(NetworkMonitorTest, AReportForAMonitorThatIsGoneDoesNothing)
{
    auto* source = new NetworkSource;
    auto monitor = std::make_unique<NetworkMonitor>(source);
    QObject keeper;
    source->setParent(&keeper); // outlives the monitor
    emit source->reported(QNetworkInformation::Reachability::Disconnected, true);
    monitor.reset();
    QCoreApplication::processEvents(); // nothing to run, nothing crashes
    SUCCEED();
}

// ---- the compare pass ---------------------------------------------------------------------------

namespace detail_protectiontest {

/// A library store over a real folder, scanned and fresh.
class PassLibrary : public LibraryStore {
public:
    void open(const QString& folder, bool fresh = true)
    {
        setFolder(folder);
        setFiles(kelvast::LibraryScanner::scan(folder));
        setState(State::ready);
        setFresh(fresh);
    }
    using LibraryStore::setRefreshing;
    void refresh() override {}
    void recheckAccess() override {}
};

/// The controller with its real compare pass; a securing run only counts.
class PassProtection : public Protection {
public:
    using Protection::applyHashingProgress;
    using Protection::Protection;
    using Protection::setBackupInventory;
    using Protection::setCloudPlan;
    using Protection::setLibraryInventory;
    using Protection::setPlannedLibrary;
    void startSecuring(const std::optional<kelvast::SyncScope>&, const std::optional<kelvast::SyncScope>&) override
    {
        ++securingStarts;
    }
    int securingStarts = 0;
};

Fingerprint contentPrint(const QByteArray& bytes)
{
    return Fingerprint(bytes.size(), kelvast::QuickXorHash::hash(bytes));
}

} // namespace detail_protectiontest

class ComparePassTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        libraryFolder = tempPath(QStringLiteral("Bibliothek"));
        backupFolder = tempPath(QStringLiteral("Sicherung"));
        write(libraryFolder + QStringLiteral("/a.jpg"), "aaaa");
        write(libraryFolder + QStringLiteral("/b.jpg"), "bbbbbb");
        write(libraryFolder + QStringLiteral("/2026/Alpen/c.mov"), "cccccccc");
        write(backupFolder + QStringLiteral("/alt/a-kopie.jpg"), "aaaa");
        write(backupFolder + QStringLiteral("/fremd.jpg"), "zz");
        library.open(libraryFolder);
        oneDrive.setDefaultFolder(QStringLiteral("Bibliothek"));
    }
    static void write(const QString& file, const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    std::unique_ptr<PassProtection> make(bool withBackup = true)
    {
        if (withBackup) {
            defaults().setString(Protection::backupFolderKey, backupFolder);
            defaults().setString(Protection::backupVolumeKey,
                                 kelvast::platform::volumeIdentity(backupFolder).value_or(QString()));
        }
        auto made = std::make_unique<PassProtection>(library, oneDrive);
        // The library and the backup folder stand for two disks.
        made->sameDisk = foldersAsDisks(tempPath(QString()));
        made->preventSleep = [this](const QString& reason) -> std::shared_ptr<void> {
            reasons << reason;
            ++guardsHeld;
            return std::shared_ptr<void>(nullptr, [this](void*) { --guardsHeld; });
        };
        // OneDrive as the fake listing says, answered later on this thread.
        made->refreshCloudInventory = [this](std::function<void(const Protection::CloudListingProgress&)> progress,
                                             std::function<void(const Protection::CloudListing&)> done) {
            ++listings;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, progress, done] {
                    progress({7, std::nullopt});
                    if (beforeListed)
                        beforeListed();
                    done(cloudAnswer);
                },
                Qt::QueuedConnection);
        };
        return made;
    }
    static void finish(Protection& protection)
    {
        ASSERT_TRUE(waitFor([&] { return !protection.isBusy() && !protection.isCounting(); }));
    }

    QString libraryFolder;
    QString backupFolder;
    PassLibrary library;
    ProtectionOneDrive oneDrive;
    Protection::CloudListing cloudAnswer = kelvast::RemoteInventory{};
    std::function<void()> beforeListed;
    int listings = 0;
    QStringList reasons;
    int guardsHeld = 0;
};

TEST_F(ComparePassTest, APassAppliesInventoriesPlansAndCountsOfAllThreePlaces)
{
    oneDrive.setState(kelvast::OneDriveService::State::connected);
    kelvast::RemoteInventory drive;
    drive.inventory.insert(path("bibliothek/b.jpg"), contentPrint("bbbbbb")); // in the folder
    drive.inventory.insert(path("Andere/Film/c-kopie.mov"), contentPrint("cccccccc")); // elsewhere in OneDrive
    drive.inventory.insert(path("Bibliothek/nur-dort.jpg"), contentPrint("dd"));
    cloudAnswer = drive;
    auto protection = make();
    QSignalSpy compared(protection.get(), &Protection::compared);
    QList<Protection::Phase> phases;
    QObject::connect(protection.get(), &Protection::phaseChanged, protection.get(),
                     [&] { phases << protection->phase(); });

    protection->startCompare();
    EXPECT_EQ(protection->phase(), Protection::Phase::hashing);
    EXPECT_EQ(protection->phaseTotal(), 3);
    ASSERT_TRUE(protection->compare());
    EXPECT_TRUE(protection->compare()->isFirst);
    EXPECT_EQ(guardsHeld, 1);
    EXPECT_EQ(reasons, QStringList{QStringLiteral("Quorvel vergleicht Fotos und Videos")});
    finish(*protection);

    EXPECT_EQ(guardsHeld, 0);
    EXPECT_EQ(compared.count(), 1);
    EXPECT_EQ(phases.last(), Protection::Phase::idle);
    EXPECT_FALSE(protection->compare());
    EXPECT_EQ(protection->listedFiles(), 7);
    const Listing expected{{path("a.jpg"), contentPrint("aaaa")},
                           {path("b.jpg"), contentPrint("bbbbbb")},
                           {path("2026/Alpen/c.mov"), contentPrint("cccccccc")}};
    EXPECT_EQ(protection->libraryInventory(), expected);
    EXPECT_EQ(protection->plannedLibrary(), libraryFolder);
    EXPECT_EQ(protection->unreadableFiles(), 0);
    ASSERT_TRUE(protection->backupInventory());
    EXPECT_EQ(protection->backupInventory()->value(path("alt/a-kopie.jpg")), contentPrint("aaaa"));
    EXPECT_FALSE(protection->backupProblem());
    ASSERT_TRUE(protection->plan());
    QStringList toBackup;
    const QList<kelvast::Transfer> copies = protection->pendingBackupCopies().value_or(QList<kelvast::Transfer>{});
    for (const kelvast::Transfer& transfer : copies)
        toBackup << transfer.source.string();
    toBackup.sort();
    EXPECT_EQ(toBackup, (QStringList{QStringLiteral("2026/Alpen/c.mov"), QStringLiteral("b.jpg")}));
    // Only a.jpg goes up: b.jpg lies in the folder, c.mov elsewhere in OneDrive.
    QStringList uploads;
    for (const kelvast::Transfer& transfer : protection->openUploads().toSyncPlan().transfers)
        uploads << transfer.source.string();
    EXPECT_EQ(uploads, QStringList{QStringLiteral("a.jpg")});
    ASSERT_TRUE(protection->remote());
    EXPECT_TRUE(protection->remote()->inventory.contains(path("nur-dort.jpg")));
    EXPECT_EQ(protection->drive()->inventory, drive.inventory);
    const QHash<RelativePath, qint64> counts{{path("a.jpg"), 2}, {path("b.jpg"), 2}, {path("2026/Alpen/c.mov"), 2}};
    EXPECT_EQ(protection->copies(), counts);
    EXPECT_TRUE(protection->lastChecked());
    EXPECT_EQ(protection->cloudOnlyFolders(),
              (QList<Protection::CloudOnlyFolder>{{QStringLiteral("nur-dort.jpg"), 1, 2}}));
    // Every pass that listed OneDrive writes its diagnosis.
    QFile report(SupportFile::supportFolder() + QStringLiteral("/reports/onedrive.json"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const kelvast::Json written = kelvast::json::parse(report.readAll());
    EXPECT_EQ(written["remoteFolder"], "Bibliothek");
    EXPECT_EQ(written["onlyRemote"], 1);

    // The second pass finds everything in the fingerprint caches.
    protection->startCompare();
    EXPECT_FALSE(protection->compare()->isFirst);
    finish(*protection);
    EXPECT_EQ(protection->copies(), counts);
    EXPECT_EQ(compared.count(), 2);
}

TEST_F(ComparePassTest, OneDriveResultsStayWhenItFailsAndGoWhenItDisconnects)
{
    kelvast::RemoteInventory drive;
    drive.inventory.insert(path("Bibliothek/a.jpg"), contentPrint("aaaa"));
    struct Row {
        const char* name;
        bool connected;
        Protection::CloudListing answer;
        bool disconnectMidway;
        int listings;
        std::optional<QString> problem;
        bool driveApplied;
    };
    const QList<Row> rows = {
        {"listed", true, drive, false, 1, std::nullopt, true},
        {"failing", true, QStringLiteral("Zeitüberschreitung"), false, 1,
         QStringLiteral("OneDrive war nicht erreichbar: Zeitüberschreitung"), false},
        {"signed out", false, drive, false, 0, std::nullopt, false},
        {"disconnected midway", true, drive, true, 1, std::nullopt, false},
    };
    for (const Row& row : rows) {
        oneDrive.setState(row.connected ? kelvast::OneDriveService::State::connected
                                        : kelvast::OneDriveService::State::signedOut);
        cloudAnswer = row.answer;
        beforeListed = [&] {
            if (row.disconnectMidway)
                oneDrive.setState(kelvast::OneDriveService::State::signedOut);
        };
        listings = 0;
        auto protection = make(false);
        protection->startCompare();
        finish(*protection);
        EXPECT_EQ(listings, row.listings) << row.name;
        EXPECT_EQ(protection->oneDriveProblem(), row.problem) << row.name;
        EXPECT_EQ(protection->drive().has_value(), row.driveApplied) << row.name;
        EXPECT_EQ(protection->cloudPlan().has_value(), row.driveApplied) << row.name;
        EXPECT_TRUE(protection->libraryInventory()) << row.name;
        EXPECT_TRUE(protection->lastChecked()) << row.name;
    }
}

TEST_F(ComparePassTest, ABackupThatCannotBeReadWholeKeepsItsOldInventory)
{
    const Listing old{{path("alt/a.jpg"), contentPrint("aaaa")}};
    std::string unnamed;
    struct Row {
        const char* name;
        std::function<void()> prepare;
        QString problemStart;
        QString problemEnd;
    };
    const QList<Row> rows = {
        {"an unreadable place",
         [this, &unnamed] {
             // A name that is no UTF-8 cannot be a library path.
             unnamed = (backupFolder + QStringLiteral("/")).toStdString() + "\xff.jpg";
             std::FILE* file = std::fopen(unnamed.c_str(), "w");
             ASSERT_TRUE(file);
             std::fclose(file);
         },
         QStringLiteral("1 Stellen auf "),
         QStringLiteral(" ließen sich nicht lesen. Das Backup wird erst nach einem vollständigen Durchlauf "
                        "abgeglichen.")},
        {"another disk at the path",
         [this] { defaults().setString(Protection::backupVolumeKey, QStringLiteral("uuid:die-richtige-platte")); },
         QString(), QStringLiteral("ist nicht angesteckt.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto protection = make();
        row.prepare();
        // The check at the start sees the stored disk; the listing does not.
        protection->volumeIdentityOf = [this](const QString&) {
            return defaults().string(Protection::backupVolumeKey);
        };
        protection->setBackupInventory(old);
        protection->startCompare();
        finish(*protection);
        ASSERT_TRUE(protection->backupProblem());
        EXPECT_TRUE(protection->backupProblem()->startsWith(row.problemStart))
            << protection->backupProblem()->toStdString();
        EXPECT_TRUE(protection->backupProblem()->endsWith(row.problemEnd))
            << protection->backupProblem()->toStdString();
        EXPECT_FALSE(protection->plan());
        EXPECT_EQ(protection->backupInventory(), old);
        EXPECT_EQ(protection->copyCount(path("a.jpg")), 2); // the old inventory still counts
        EXPECT_EQ(protection->copyCount(path("b.jpg")), 1);
        if (!unnamed.empty())
            std::remove(unnamed.c_str()); // a name Qt cannot hold
        unnamed.clear();
    }
}

// Each pass keeps its listings' compact forms in the support folder; the
// first pass of the next run (a new controller) starts from them, and its
// plan is the one it makes without them, also when they are damaged.
TEST_F(ComparePassTest, TheNextRunsFirstPassStartsFromTheCompactFormsThisRunKept)
{
    const auto keptFile = [](const QString& folder) {
        QString file = kelvast::FingerprintStore::cacheFile(SupportFile::supportFolder(), folder);
        file.chop(int(QStringLiteral(".json").size()));
        return file + QStringLiteral(".listing");
    };
    const auto keptSize = [&](const QString& folder) {
        const std::optional<kelvast::CompactListing> kept = kelvast::CompactListing::load(keptFile(folder));
        return kept ? kept->size() : -1;
    };
    const auto pendingCopies = [](const Protection& protection) {
        QStringList copies;
        for (const kelvast::Transfer& t : protection.pendingBackupCopies().value_or(QList<kelvast::Transfer>{}))
            copies << t.source.string() + QStringLiteral(" -> ") + t.destination.string();
        copies.sort();
        return copies;
    };
    const auto run = [&] {
        auto protection = make();
        protection->startCompare();
        finish(*protection);
        return pendingCopies(*protection);
    };

    EXPECT_EQ(run(),
              (QStringList{QStringLiteral("2026/Alpen/c.mov -> 2026/Alpen/c.mov"), QStringLiteral("b.jpg -> b.jpg")}));
    ASSERT_TRUE(waitFor([&] { return keptSize(libraryFolder) == 3 && keptSize(backupFolder) == 2; }));

    // The next run: a card's file in the library, and one on the backup
    // that takes a library path with other content.
    write(libraryFolder + QStringLiteral("/2026/Alpen/d.jpg"), "dddd");
    write(backupFolder + QStringLiteral("/b.jpg"), "anders");
    library.open(libraryFolder);
    const QStringList expected = {
        QStringLiteral("2026/Alpen/c.mov -> 2026/Alpen/c.mov"), QStringLiteral("2026/Alpen/d.jpg -> 2026/Alpen/d.jpg"),
        QStringLiteral("b.jpg -> b (") + contentPrint("bbbbbb").digest.left(8) + QStringLiteral(").jpg")};
    EXPECT_EQ(run(), expected);
    ASSERT_TRUE(waitFor([&] { return keptSize(libraryFolder) == 4 && keptSize(backupFolder) == 3; }));

    // Damaged, or of the other folder: the same plan all the same.
    QFile::remove(keptFile(libraryFolder));
    ASSERT_TRUE(QFile::copy(keptFile(backupFolder), keptFile(libraryFolder)));
    QFile damaged(keptFile(backupFolder));
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    ASSERT_TRUE(damaged.seek(damaged.size() / 2));
    damaged.write("xxxxxxxx");
    damaged.close();
    EXPECT_EQ(run(), expected);
    ASSERT_TRUE(waitFor([&] { return keptSize(libraryFolder) == 4 && keptSize(backupFolder) == 3; }));
}

TEST_F(ComparePassTest, AnUnpluggedBackupDiskKeepsTheOldResults)
{
    auto protection = make();
    const Listing old{{path("alt/a.jpg"), contentPrint("aaaa")}};
    protection->setBackupInventory(old);
    protection->volumeIdentityOf = [](const QString&) { return std::optional<QString>(QStringLiteral("uuid:andere")); };
    protection->startCompare();
    finish(*protection);
    EXPECT_FALSE(protection->isBackupAvailable());
    EXPECT_EQ(protection->backupInventory(), old);
    EXPECT_FALSE(protection->backupProblem());
    EXPECT_EQ(protection->copyCount(path("a.jpg")), 2);
}

// A pass made while the backup disk was away counts nothing on it; when
// the disk is back (or a taken-over folder is accepted on its disk at its
// first check) the comparison is made again by itself.
TEST_F(ComparePassTest, APassWithoutTheBackupDiskIsMadeAgainWhenTheDiskIsBack)
{
    auto protection = make();
    const std::optional<QString> stored = defaults().string(Protection::backupVolumeKey);
    protection->volumeIdentityOf = [](const QString&) { return std::optional<QString>(QStringLiteral("uuid:andere")); };
    QSignalSpy compared(protection.get(), &Protection::compared);
    protection->startCompare();
    finish(*protection);
    ASSERT_EQ(compared.count(), 1);
    EXPECT_TRUE(protection->backupLeftOut());
    EXPECT_FALSE(protection->backupInventory());

    // Still away: nothing to do.
    protection->compareIfBackupReturned();
    EXPECT_FALSE(protection->isBusy());

    // Back: compared again, this time with the backup.
    protection->volumeIdentityOf = [stored](const QString&) { return stored; };
    protection->compareIfBackupReturned();
    EXPECT_TRUE(protection->isBusy());
    finish(*protection);
    ASSERT_TRUE(waitFor([&] { return compared.count() == 2 && !protection->isBusy(); }));
    EXPECT_FALSE(protection->backupLeftOut());
    ASSERT_TRUE(protection->backupInventory());
    EXPECT_EQ(protection->copyCount(path("a.jpg")), 2);

    // Once compared with it, the disk's news ask for nothing more.
    protection->compareIfBackupReturned();
    EXPECT_FALSE(protection->isBusy());
}

TEST_F(ComparePassTest, ATakenOverBackupFolderAcceptedAtItsFirstCheckIsComparedByItself)
{
    const QString empty = tempPath(QStringLiteral("Leer"));
    ASSERT_TRUE(QDir().mkpath(empty));
    defaults().setString(Protection::backupFolderKey, empty);
    defaults().remove(Protection::backupVolumeKey);
    auto protection = make(false);
    bool onSystemDisk = true; // the disk is not plugged in: its empty mount point
    const std::optional<QString> identity = kelvast::platform::volumeIdentity(empty);
    ASSERT_TRUE(identity);
    protection->volumeIdentityOf = [identity](const QString&) { return identity; };
    protection->sameDisk = [&onSystemDisk](const QString&, const QString&) { return onSystemDisk; };
    QSignalSpy compared(protection.get(), &Protection::compared);
    protection->startCompare();
    finish(*protection);
    ASSERT_EQ(compared.count(), 1);
    EXPECT_TRUE(protection->backupLeftOut());

    // Plugged in: whoever checks first accepts it, and the pass follows.
    onSystemDisk = false;
    EXPECT_TRUE(protection->isBackupAvailable());
    EXPECT_EQ(defaults().string(Protection::backupVolumeKey), identity);
    ASSERT_TRUE(waitFor([&] { return compared.count() == 2 && !protection->isBusy(); }));
    EXPECT_FALSE(protection->backupLeftOut());
    EXPECT_EQ(protection->backupInventory(), Listing{});
}

// A backup folder whose identity was stored in the older form (type and
// device name alone, which the next disk at that name has too) is taken
// over once, over the folder that holds the files its fingerprint cache
// recorded on that disk, and the cache keeps its entries. Another disk at
// the same place, with other files, stays away and the stored identity as
// it was.
TEST_F(ComparePassTest, AnOlderFormBackupIdentityIsTakenOverOnlyOverTheRecordedFiles)
{
    const QString older = QStringLiteral("fs:fuse.sshfs|nas:/sicherung");
    const QString now = QStringLiteral("fs:fuse.sshfs|nas:/sicherung|mount:u42");
    auto protection = make();
    defaults().setString(Protection::backupVolumeKey, older);
    protection->volumeIdentityOf = [now](const QString&) { return std::optional<QString>(now); };
    protection->upgradedVolumeOf = [older, now](const QString&, const QString& stored) {
        return stored == older ? std::optional<QString>(now) : std::nullopt;
    };
    const QString cacheFile = kelvast::FingerprintStore::cacheFile(SupportFile::supportFolder(), backupFolder);
    QFile::remove(cacheFile);

    // Without a record of the folder nothing shows it is the same disk.
    EXPECT_FALSE(protection->isBackupAvailable());
    EXPECT_EQ(defaults().string(Protection::backupVolumeKey), older);

    // The record of that disk: its files as the last pass found them.
    kelvast::FingerprintCache recorded;
    recorded.volume = older;
    for (const char* name : {"alt/a-kopie.jpg", "fremd.jpg"}) {
        const QFileInfo file(backupFolder + QLatin1Char('/') + QLatin1String(name));
        recorded.entries.insert(
            QLatin1String(name),
            {file.size(), file.lastModified().toMSecsSinceEpoch() / 1000.0, QStringLiteral("0123456789abcdef")});
    }
    const auto record = [&cacheFile](const kelvast::FingerprintCache& cache) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(cacheFile).path()));
        cache.save(cacheFile);
    };

    // Another disk at the same place holds other files: still away.
    const QString file = backupFolder + QStringLiteral("/fremd.jpg");
    const QString aside = tempPath(QStringLiteral("fremd.jpg"));
    ASSERT_TRUE(QFile::rename(file, aside));
    write(file, "eine andere Datei");
    record(recorded);
    EXPECT_FALSE(protection->isBackupAvailable());
    EXPECT_EQ(defaults().string(Protection::backupVolumeKey), older);
    EXPECT_TRUE(protection->backupOnOtherVolume());
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(aside, file));

    // A record made on another volume proves nothing for this one.
    kelvast::FingerprintCache elsewhere = recorded;
    elsewhere.volume = QStringLiteral("uuid:andere");
    record(elsewhere);
    EXPECT_FALSE(protection->isBackupAvailable());
    EXPECT_EQ(defaults().string(Protection::backupVolumeKey), older);

    // The disk that holds the recorded files: taken over, the cache with it.
    record(recorded);
    EXPECT_TRUE(protection->isBackupAvailable());
    EXPECT_EQ(defaults().string(Protection::backupVolumeKey), now);
    EXPECT_FALSE(protection->backupOnOtherVolume());
    const kelvast::FingerprintCache kept = kelvast::FingerprintStore::load(cacheFile);
    EXPECT_EQ(kept.volume, now);
    EXPECT_EQ(kept.entries, recorded.entries);

    // From now on the identity taken over is the one checked.
    protection->upgradedVolumeOf = nullptr;
    EXPECT_TRUE(protection->isBackupAvailable());
    QFile::remove(cacheFile);
}

// An identity that names one mount, found again by its text (the mount ids
// begin again after a restart, and another disk at that place may have the
// same one): the backup while its folder holds the files recorded there,
// not recognised once one of them is another file.
TEST_F(ComparePassTest, AMountsIdentityFoundAgainByItsTextCountsWhileTheRecordedFilesAreThere)
{
    const QString mount = QStringLiteral("fs:ext4|/dev/sdc1|mount:142|dev:8:33");
    auto protection = make();
    defaults().setString(Protection::backupVolumeKey, mount);
    protection->volumeIdentityOf = [mount](const QString&) { return std::optional<QString>(mount); };
    protection->sameDisk = [](const QString& a, const QString& b) { return a == b; };
    const QString cacheFile = kelvast::FingerprintStore::cacheFile(SupportFile::supportFolder(), backupFolder);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(cacheFile).path()));
    kelvast::FingerprintCache recorded;
    recorded.volume = mount;
    const QFileInfo file(backupFolder + QStringLiteral("/fremd.jpg"));
    recorded.entries.insert(
        QStringLiteral("fremd.jpg"),
        {file.size(), file.lastModified().toMSecsSinceEpoch() / 1000.0, QStringLiteral("0123456789abcdef")});
    recorded.save(cacheFile);
    EXPECT_TRUE(protection->isBackupAvailable());
    EXPECT_FALSE(protection->backupDiskUnrecognized());

    // Another disk with the same mount's text: its fremd.jpg is another file.
    const QString aside = tempPath(QStringLiteral("fremd.jpg"));
    ASSERT_TRUE(QFile::rename(file.filePath(), aside));
    write(file.filePath(), "eine andere Datei, länger als die erste");
    EXPECT_FALSE(protection->isBackupAvailable());
    EXPECT_TRUE(protection->backupDiskUnrecognized());
    EXPECT_EQ(defaults().string(Protection::backupVolumeKey), mount);

    // The disk chosen again: the backup.
    ASSERT_TRUE(QFile::remove(file.filePath()));
    ASSERT_TRUE(QFile::rename(aside, file.filePath()));
    EXPECT_TRUE(protection->isBackupAvailable());
    QFile::remove(cacheFile);

    // Once a pass of this run has listed the folder, that listing is the
    // record, without the cache file.
    protection->setBackupInventory(Listing{{path("fremd.jpg"), print(file.size(), "fremd")}});
    EXPECT_TRUE(protection->isBackupAvailable());
    ASSERT_TRUE(QFile::rename(file.filePath(), aside));
    write(file.filePath(), "eine andere Datei, länger als die erste");
    EXPECT_FALSE(protection->isBackupAvailable());
    EXPECT_TRUE(protection->backupDiskUnrecognized());
    ASSERT_TRUE(QFile::remove(file.filePath()));
    ASSERT_TRUE(QFile::rename(aside, file.filePath()));
    EXPECT_TRUE(protection->isBackupAvailable());
}

TEST_F(ComparePassTest, ARefusedTakeOverIsNotTriedAgainUntilTheRecordChanges)
{
    const QString older = QStringLiteral("fs:fuse.sshfs|nas:/sicherung");
    const QString now = QStringLiteral("fs:fuse.sshfs|nas:/sicherung|mount:u42");
    auto protection = make();
    defaults().setString(Protection::backupVolumeKey, older);
    protection->volumeIdentityOf = [now](const QString&) { return std::optional<QString>(now); };
    int tries = 0;
    protection->upgradedVolumeOf = [&tries, older, now](const QString&, const QString& stored) {
        ++tries;
        return stored == older ? std::optional<QString>(now) : std::nullopt;
    };
    const QString cacheFile = kelvast::FingerprintStore::cacheFile(SupportFile::supportFolder(), backupFolder);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(cacheFile).path()));
    kelvast::FingerprintCache elsewhere;
    elsewhere.volume = QStringLiteral("uuid:andere");
    elsewhere.save(cacheFile);

    // Asked on every redraw: one refusal reads the record once.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(protection->isBackupAvailable());
    EXPECT_EQ(tries, 1);

    // A new record is read at the next question, and taken over when it fits.
    kelvast::FingerprintCache recorded;
    recorded.volume = older;
    const QFileInfo file(backupFolder + QStringLiteral("/fremd.jpg"));
    recorded.entries.insert(
        QStringLiteral("fremd.jpg"),
        {file.size(), file.lastModified().toMSecsSinceEpoch() / 1000.0, QStringLiteral("0123456789abcdef")});
    recorded.save(cacheFile);
    EXPECT_TRUE(protection->isBackupAvailable());
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(defaults().string(Protection::backupVolumeKey), now);
    QFile::remove(cacheFile);
}

TEST_F(ComparePassTest, ACancelledBackupSideStillRecountsTheNewLibraryInventory)
{
    auto protection = make();
    protection->fingerprint = [this](const QString& root, const QList<LibraryFile>& files, const auto&,
                                     const auto&) -> std::optional<Listing> {
        if (root == backupFolder)
            return std::nullopt; // the backup's hashing did not finish
        Listing result;
        for (const LibraryFile& file : files)
            result.insert(file.path, Fingerprint(file.size, QStringLiteral("neu-") + file.path.string()));
        return result;
    };
    // An earlier pass counted a.jpg twice under its old content.
    protection->setBackupInventory(Listing{{path("x.jpg"), print(4, "alt")}});
    protection->setLibraryInventory(Listing{{path("a.jpg"), print(4, "alt")}});
    protection->recountCopies();
    ASSERT_TRUE(waitFor([&] { return !protection->isCounting(); }));
    ASSERT_EQ(protection->copyCount(path("a.jpg")), 2);
    QSignalSpy compared(protection.get(), &Protection::compared);

    protection->startCompare();
    finish(*protection);
    EXPECT_EQ(protection->libraryInventory()->value(path("a.jpg")).digest, QStringLiteral("neu-a.jpg"));
    EXPECT_EQ(protection->copyCount(path("a.jpg")), 1); // the new content lies nowhere else
    EXPECT_FALSE(protection->lastChecked());
    EXPECT_EQ(compared.count(), 0);
    EXPECT_EQ(guardsHeld, 0);
}

TEST_F(ComparePassTest, RequestsAreRememberedOrDroppedAsTheStateSays)
{
    struct Row {
        const char* name;
        std::function<void(ComparePassTest&, PassProtection&)> during; // while the first pass runs
        bool fresh;
        int passes; // compared passes in all
        int securingStarts;
        bool applied;
    };
    const QList<Row> rows = {
        {"nothing asked meanwhile", {}, true, 1, 0, true},
        {"asked again while busy", [](ComparePassTest&, PassProtection& p) { p.startCompare(); }, true, 2, 0, true},
        {"a cached library is not compared", {}, false, 0, 0, false},
        {"secure after the check", [](ComparePassTest&, PassProtection& p) { p.setSecureAfterCheck(true); }, true, 1, 1,
         true},
    };
    for (const Row& row : rows) {
        library.open(libraryFolder, row.fresh);
        auto protection = make(false);
        QSignalSpy compared(protection.get(), &Protection::compared);
        protection->startCompare();
        EXPECT_EQ(protection->isBusy(), row.fresh) << row.name;
        if (row.during) {
            row.during(*this, *protection);
            EXPECT_EQ(protection->needsRecheck(), std::string(row.name) == "asked again while busy") << row.name;
        }
        finish(*protection);
        ASSERT_TRUE(waitFor([&] { return compared.count() >= row.passes && !protection->isBusy(); })) << row.name;
        QCoreApplication::processEvents();
        EXPECT_EQ(compared.count(), row.passes) << row.name;
        EXPECT_EQ(protection->securingStarts, row.securingStarts) << row.name;
        EXPECT_EQ(protection->libraryInventory().has_value(), row.applied) << row.name;
        EXPECT_FALSE(protection->needsRecheck()) << row.name;
    }
}

TEST_F(ComparePassTest, AnotherLibraryDuringAPassCancelsItAndComparesTheNewOne)
{
    auto protection = make(false);
    protection->setPlannedLibrary(libraryFolder); // an earlier pass compared it
    const QString other = tempPath(QStringLiteral("Andere"));
    write(other + QStringLiteral("/z.jpg"), "zzz");
    QSignalSpy compared(protection.get(), &Protection::compared);
    protection->startCompare();
    library.open(other);
    protection->restartIfLibraryChanged();
    EXPECT_FALSE(protection->libraryInventory());
    finish(*protection);
    ASSERT_TRUE(waitFor([&] { return compared.count() == 1 && !protection->isBusy(); }));
    EXPECT_EQ(protection->plannedLibrary(), other);
    EXPECT_EQ(protection->libraryInventory(), (Listing{{path("z.jpg"), contentPrint("zzz")}}));
    EXPECT_EQ(reasons.size(), 2);
    EXPECT_EQ(guardsHeld, 0); // the cancelled pass let go of its guard too
}

TEST_F(ComparePassTest, ACompareAskedWhileTheLibraryIsListedRunsOnThatListing)
{
    // A card's copies were written while the listing ran that is about to
    // replace the shown one; securing on the shown one would leave them out.
    library.setRefreshing(true);
    auto protection = make(false);
    QSignalSpy compared(protection.get(), &Protection::compared);
    protection->setSecureAfterCheck(true);
    protection->startCompare();
    EXPECT_FALSE(protection->isBusy());
    write(libraryFolder + QStringLiteral("/d.jpg"), "dd");
    library.open(libraryFolder);
    library.setRefreshing(false);
    protection->restartIfLibraryChanged();
    EXPECT_TRUE(protection->isBusy());
    finish(*protection);
    ASSERT_TRUE(waitFor([&] { return compared.count() == 1 && !protection->isBusy(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(compared.count(), 1);
    EXPECT_EQ(protection->securingStarts, 1);
    ASSERT_TRUE(protection->libraryInventory());
    EXPECT_TRUE(protection->libraryInventory()->contains(path("d.jpg")));
}

// ---- progress and status lines -------------------------------------------------------------------

TEST(CompareProgressTest, OnlyReportsWithoutReadsEveryTwentyFifthFileAndTheLastPass)
{
    struct Row {
        qint64 done;
        qint64 total;
        qint64 readBytes;
        bool passes;
    };
    const QList<Row> rows = {{26, 100, 10, false}, {50, 100, 10, true}, {100, 100, 10, true},
                             {26, 100, 0, true},   {1, 3, 5, false},    {3, 3, 5, true}};
    for (const Row& row : rows) {
        kelvast::LibraryHasher::Progress progress;
        progress.done = row.done;
        progress.total = row.total;
        progress.readBytesDone = row.readBytes;
        EXPECT_EQ(hashingReportPasses(progress), row.passes) << row.done << "/" << row.total;
    }
}

TEST_F(ComparePassTest, TheSpeedIsSmoothedOverSamplesFiveSecondsApart)
{
    auto protection = make(false);
    protection->startCompare();
    const QDateTime start = QDateTime::currentDateTimeUtc();
    kelvast::LibraryHasher::Progress report;
    report.total = 100;
    report.readBytesTotal = 1000000000;
    const auto at = [&](qint64 done, qint64 bytes, double seconds) {
        report.done = done;
        report.readBytesDone = bytes;
        protection->applyHashingProgress(report, false, start.addMSecs(qint64(seconds * 1000)));
    };
    at(25, 0, 0);
    EXPECT_FALSE(protection->speed()); // the first report only takes the sample
    at(50, 40000000, 3);
    EXPECT_FALSE(protection->speed()); // less than five seconds on
    at(75, 100000000, 5);
    EXPECT_EQ(protection->speed(), 20000000.0);
    EXPECT_EQ(protection->remaining(), 900000000.0 / 20000000.0);
    at(80, 150000000, 10); // 10 MB/s now
    EXPECT_DOUBLE_EQ(protection->speed().value_or(0), 16000000.0);
    EXPECT_EQ(protection->workBytesDone(), 150000000);
    at(100, 1000000000, 11);
    EXPECT_FALSE(protection->remaining());
    EXPECT_EQ(protection->compare()->library, (Protection::CompareProgress::Part{100, 100, true}));
    finish(*protection);
    // A report after the pass changes nothing.
    at(100, 1000000000, 20);
    EXPECT_FALSE(protection->compare());
}

TEST(CompareProgressTest, TheLineTellsThePartThatIsStillRunning)
{
    using Progress = Protection::CompareProgress;
    const QTimeZone zone("Europe/Berlin");
    const QDateTime now = QDateTime(QDate(2026, 3, 6), QTime(15, 0), zone);
    const auto title = [](const QString& folder) -> std::optional<QString> {
        if (folder == QLatin1String("2026/Alpen"))
            return QStringLiteral("Alpen");
        return std::nullopt;
    };
    const auto make = [](Progress::Part library, std::optional<Progress::Part> backup, bool cloudFinished) {
        Progress p;
        p.library = library;
        p.backup = backup;
        p.isCloudFinished = cloudFinished;
        return p;
    };
    const Progress::Part done{10, 10, true};
    struct Row {
        const char* name;
        Progress progress;
        const char* line;
    };
    QList<Row> rows;
    Progress alpen = make({1234, 5678, false}, std::nullopt, false);
    alpen.folder = QStringLiteral("2026/Alpen");
    rows.append({"library in an adventure", alpen, "1.234 von 5.678 Dateien · gerade Alpen"});
    Progress unnamed = alpen;
    unnamed.folder = QStringLiteral("2025/Ohne Titel");
    rows.append({"library in a folder", unnamed, "1.234 von 5.678 Dateien · gerade 2025/Ohne Titel"});
    Progress backup = make(done, Progress::Part{3, 12400, false}, false);
    backup.backupPlace = QStringLiteral("Sicherung");
    rows.append({"backup", backup, "Backup (Sicherung): 3 von 12.400 Dateien"});
    Progress listed = make(done, done, false);
    listed.cloudListed = 12400;
    rows.append({"OneDrive listed", listed, "OneDrive: 12.400 Dateien gefunden"});
    rows.append({"OneDrive starting", make(done, std::nullopt, false), "Ich schaue in OneDrive"});
    Progress today = make(done, std::nullopt, false);
    today.cloudSince = QDateTime(QDate(2026, 3, 6), QTime(9, 5), zone);
    rows.append({"catching up today", today, "OneDrive: Änderungen seit 09:05 …"});
    Progress yesterday = today;
    yesterday.cloudSince = QDateTime(QDate(2026, 3, 5), QTime(9, 5), zone);
    rows.append({"catching up yesterday", yesterday, "OneDrive: Änderungen seit Do., 09:05 …"});
    rows.append({"nothing left", make(done, std::nullopt, true), ""});
    for (const Row& row : rows)
        EXPECT_EQ(row.progress.line(title, now, zone), QString::fromUtf8(row.line)) << row.name;
}

TEST_F(ComparePassTest, CloudOnlyFoldersGroupTheFilesOnlyInOneDrive)
{
    auto protection = make(false);
    EXPECT_TRUE(protection->cloudOnlyFolders().isEmpty());
    kelvast::SyncPlan plan;
    const auto transfer = [](kelvast::Side from, const char* source, qint64 size) {
        kelvast::Transfer t;
        t.from = from;
        t.source = path(source);
        t.destination = path(source);
        t.fingerprint = print(size, "aa");
        return t;
    };
    plan.transfers = {
        transfer(kelvast::Side::remote, "2026/Alpen/Tag 1/a.mov", 100),
        transfer(kelvast::Side::remote, "2026/Alpen/b.jpg", 5), transfer(kelvast::Side::remote, "2025/Rom/c.jpg", 7),
        transfer(kelvast::Side::remote, "lose.jpg", 1), transfer(kelvast::Side::local, "2027/Neu/d.jpg", 9)};
    protection->setCloudPlan(kelvast::ListingPlan::of(plan));
    const QList<Protection::CloudOnlyFolder> expected{
        {QStringLiteral("lose.jpg"), 1, 1}, {QStringLiteral("2026/Alpen"), 2, 105}, {QStringLiteral("2025/Rom"), 1, 7}};
    EXPECT_EQ(protection->cloudOnlyFolders(), expected);
}

// ---- the OneDrive diagnosis ------------------------------------------------------------------------

TEST(OneDriveDiagnosisTest, TheReportHasItsSixteenKeysInTheirForm)
{
    const Listing local{
        {path("a.jpg"), print(4, "aa")}, {path("b.jpg"), print(5, "bb")}, {path("leer.txt"), print(0, "00")}};
    const Listing remote{
        {path("x/a.jpg"), print(4, "aa")}, {path("B.JPG"), print(5, "cc")}, {path("c.jpg"), print(6, "dd")}};
    const kelvast::Json report = oneDriveDiagnosis(local, remote, {path("ohne.jpg")}, QStringLiteral("Bibliothek"));
    const char* golden = R"({
  "emptyLocal": 1,
  "emptyLocalSample": [
    "leer.txt"
  ],
  "localFiles": 3,
  "onlyLocal": 2,
  "onlyLocalBytes": 5,
  "onlyLocalSample": [
    {
      "hash": "bb",
      "path": "b.jpg",
      "size": "5"
    },
    {
      "hash": "00",
      "path": "leer.txt",
      "size": "0"
    }
  ],
  "onlyRemote": 2,
  "onlyRemoteBytes": 11,
  "onlyRemoteSample": [
    {
      "hash": "cc",
      "path": "B.JPG",
      "size": "5"
    },
    {
      "hash": "dd",
      "path": "c.jpg",
      "size": "6"
    }
  ],
  "remoteFiles": 3,
  "remoteFolder": "Bibliothek",
  "remoteWithoutHash": 1,
  "remoteWithoutHashSample": [
    "ohne.jpg"
  ],
  "sameContent": 1,
  "sameNameAndSizeButDifferentHash": 1,
  "sameNameAndSizeButDifferentHashSample": [
    {
      "local": {
        "hash": "bb",
        "path": "b.jpg",
        "size": "5"
      },
      "remote": [
        {
          "hash": "cc",
          "path": "B.JPG",
          "size": "5"
        }
      ]
    }
  ]
})";
    EXPECT_EQ(kelvast::json::pretty(report).toStdString(), golden);
    EXPECT_EQ(report.size(), 16u);
}

TEST(OneDriveDiagnosisTest, SamplesAreCappedAndPairsListThreeCandidates)
{
    Listing local{{path("IMG_1.JPG"), print(10, "11")}};
    Listing remote;
    for (const char* folder : {"a", "b", "c", "d"})
        remote.insert(path((std::string(folder) + "/img_1.jpg").c_str()), print(10, "22"));
    remote.insert(path("e/img_1.jpg"), print(11, "22")); // another size
    QList<RelativePath> withoutHash;
    for (int i = 0; i < 25; ++i)
        withoutHash << *RelativePath::make(QStringLiteral("ohne/%1.jpg").arg(i));
    const kelvast::Json report = oneDriveDiagnosis(local, remote, withoutHash, QString());
    EXPECT_EQ(report["remoteWithoutHash"], 25);
    EXPECT_EQ(report["remoteWithoutHashSample"].size(), 20u);
    EXPECT_EQ(report["remoteFolder"], "");
    ASSERT_EQ(report["sameNameAndSizeButDifferentHashSample"].size(), 1u);
    const kelvast::Json& candidates = report["sameNameAndSizeButDifferentHashSample"][0]["remote"];
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0]["path"], "a/img_1.jpg");
    EXPECT_EQ(candidates[2]["path"], "c/img_1.jpg");
}
