/*
 * Checks how a backup folder is chosen, tied to its disk, validated and listed. Real temporary
 * folders supply the paths, while the questions about disks are answered by functions the fixture
 * plugs into the inventory. A test swaps disks by changing one member, which the inventory then
 * sees at its next question. Choosing has to come first, because it stores the identity that later
 * answers are compared with.
 */
#include "Quorvel/tests/AppTestSupport.h"

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/BackupInventory.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace detail_backupinventorytest {

// Setting the folder is all the library does here: refreshing and checking access are empty, so no
// scan of it runs during a test.
class BackupLibrary : public LibraryStore {
public:
    void open(const QString& folder) { setFolder(folder); }
    void refresh() override {}
    void recheckAccess() override {}
};

} // namespace detail_backupinventorytest

using namespace detail_backupinventorytest;

class BackupInventoryTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        library.open(tempPath(QStringLiteral("Bibliothek")));
        backupFolder = tempPath(QStringLiteral("Backup"));
        ASSERT_TRUE(QDir().mkpath(backupFolder));
        QFile file(backupFolder + QStringLiteral("/a.jpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // This single file is what the listing test finds.
        file.write("aaaa");
    }
    /// The backup place on a disk of its own whose identity the test names;
    /// the library lies on another.
    std::unique_ptr<BackupInventory> make()
    {
        auto made = std::make_unique<BackupInventory>(library);
        // The function reads disk on every call, so a test that assigns a new identity changes the
        // answer for an inventory that already exists.
        made->volumeIdentityOf = [this](const QString& p) -> std::optional<QString> {
            // The slash keeps out neighbours: ".../Backup/a.jpg" is on the backup disk,
            // ".../Backup2" is not.
            if (p == backupFolder || p.startsWith(backupFolder + QLatin1Char('/')))
                return disk;
            if (p == library.folder())
                return QStringLiteral("uuid:system");
            return std::nullopt;
        };
        // Both folders really lie under the temporary path, so without this answer they could
        // count as one disk.
        made->sameDisk = [](const QString&, const QString&) { return false; };
        made->upgradedVolumeOf = [](const QString&, const QString&) { return std::optional<QString>(); };
        return made;
    }

    BackupLibrary library;
    QString backupFolder;
    std::optional<QString> disk = QStringLiteral("uuid:platte-a");
};

// The place answers on its own: a folder chosen on one disk and found at
// its path on another is refused until its own disk is back.
TEST_F(BackupInventoryTest, AChosenFolderOnAnotherDiskIsRefusedUntilItsOwnDiskIsBack)
{
    auto backup = make();
    QSignalSpy changed(backup.get(), &BackupInventory::folderChanged);
    backup->choose(backupFolder);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(backup->folder(), backupFolder);
    EXPECT_EQ(defaults().string(BackupInventory::folderKey), backupFolder);
    EXPECT_EQ(defaults().string(BackupInventory::volumeKey), QStringLiteral("uuid:platte-a"));
    EXPECT_TRUE(backup->isAvailable());
    EXPECT_FALSE(backup->onOtherVolume());

    // Another disk at the backup's path is plugged in: it is said to be not
    // recognised, never to be unplugged.
    disk = QStringLiteral("uuid:platte-b");
    EXPECT_TRUE(backup->onOtherVolume());
    EXPECT_FALSE(backup->isAvailable());
    EXPECT_TRUE(backup->diskUnrecognized());
    // The stored identity stays the chosen disk's.
    EXPECT_EQ(defaults().string(BackupInventory::volumeKey), QStringLiteral("uuid:platte-a"));

    // Nothing is chosen again: the stored identity matches once more, and that alone makes the
    // folder available.
    disk = QStringLiteral("uuid:platte-a");
    EXPECT_FALSE(backup->onOtherVolume());
    EXPECT_TRUE(backup->isAvailable());
}

TEST_F(BackupInventoryTest, AFolderInsideTheLibraryIsNoBackup)
{
    auto backup = make();
    // The result is the reason for refusing; an empty one means the folder is accepted, as for
    // backupFolder below.
    const std::optional<QString> refused = backup->validate(library.folder().value() + QStringLiteral("/Kopie"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused,
              QStringLiteral("Der Ordner liegt in der Bibliothek. Wähl einen Ordner auf einer anderen Platte."));
    EXPECT_FALSE(backup->validate(backupFolder));
}

TEST_F(BackupInventoryTest, TheListingOfTheFolderGivesItsFilesOrWhyItCannotBeRead)
{
    auto backup = make();
    std::optional<BackupInventory::Listed> listed;
    backup->list(backupFolder, std::nullopt, [&listed](const BackupInventory::Listed& result) { listed = result; });
    ASSERT_TRUE(waitFor([&] { return listed.has_value(); }));
    ASSERT_TRUE(listed->files);
    ASSERT_EQ(listed->files->size(), 1);
    EXPECT_EQ(listed->files->first().path.string(), QStringLiteral("a.jpg"));

    // Cleared first, or the wait below would end at once on the result of the first listing.
    listed.reset();
    backup->list(tempPath(QStringLiteral("Fehlt")), std::nullopt,
                 [&listed](const BackupInventory::Listed& result) { listed = result; });
    ASSERT_TRUE(waitFor([&] { return listed.has_value(); }));
    // An unreadable folder gives no list at all, which keeps it apart from an empty folder.
    EXPECT_FALSE(listed->files);
    EXPECT_TRUE(listed->problem.contains(QStringLiteral(" ließ sich nicht lesen: "))) << listed->problem.toStdString();
}
