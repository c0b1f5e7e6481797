// The whole road of a camera card over real files: a card folder listed as
// a mounted volume, the real library store, card session, protection and
// copier; only the sleep guard is counted instead of asking the desktop.
// The secure action of the card's today line carries the card from the
// import through the checks and the backup copy to "frei".

#include "Quorvel/AppBoot/AppBoot.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/CardRoad/CardRoadModel.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/LibraryViews/LibraryPartSources.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/CardRoadTestSupport.h"
#include "glance/CardName.h"
#include "ingest/CardReport.h"
#include "ingest/CardScanner.h"
#include "platform/OwnFileWriter.h"
#include "platform/Posix.h"
#include "platform/VolumeIdentity.h"

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

#include "testsupport/TestPaths.h"
#include "testsupport/WaitAsserts.h"
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::testing {

namespace detail_cardroadendtoend {

using RoadStep = kelvast::CardFlow::Step;
using RoadStatus = TodayCardLine::Status;

/// The real services, with the test's volumes and a counted sleep guard.
class RoadServices : public AppServices {
public:
    QList<MountedVolume> volumes;
    SetVolumesMonitor* monitor = nullptr;
    int guardsTaken = 0;
    int guardsHeld = 0;
    /// Called on the import's copy thread after each card file.
    std::function<void(const kelvast::BatchProgress&)> importCopied;
    /// Called on the backup run's copy thread after each file.
    std::function<void(const kelvast::BatchProgress&)> backupCopied;
    /// Called on a copy worker as each copy of the backup run starts.
    std::function<void(const kelvast::CopyJob&)> backupStarting;

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override
    {
        auto made = std::make_unique<SetVolumesMonitor>();
        made->setVolumes(volumes);
        monitor = made.get();
        return made;
    }
    /// Below this folder each folder of its own stands for a disk of its own
    /// (`foldersAsDisks`); the system's tables answer without it.
    QString disks;

    std::unique_ptr<Protection> makeProtection(LibraryStore& library, kelvast::OneDriveService& oneDrive) override
    {
        std::unique_ptr<Protection> made = AppServices::makeProtection(library, oneDrive);
        if (!disks.isEmpty())
            made->sameDisk = foldersAsDisks(disks);
        made->preventSleep = [this](const QString&) -> std::shared_ptr<void> {
            ++guardsTaken;
            ++guardsHeld;
            return std::shared_ptr<void>(nullptr, [this](void*) { --guardsHeld; });
        };
        made->copied = [this](const kelvast::BatchProgress& progress) {
            if (backupCopied)
                backupCopied(progress);
        };
        made->copyStarting = [this](const kelvast::CopyJob& job) {
            if (backupStarting)
                backupStarting(job);
        };
        return made;
    }
    std::unique_ptr<CardSession> makeCardSession(const MountedVolume& volume, const kelvast::CameraCard& card,
                                                 LibraryStore& library) override
    {
        CardSession::Environment environment = CardSession::Environment::standard();
        environment.copied = [this](const kelvast::BatchProgress& progress) {
            if (importCopied)
                importCopied(progress);
        };
        return std::make_unique<CardSession>(volume, card, library, environment);
    }
};

/// Holds the first copy that starts on its worker until the test lets it
/// go, so the test can change the disks under a copy that is under way.
/// Let go at the latest when it goes, so no worker waits for a test that
/// has ended.
class FirstCopyHold {
public:
    ~FirstCopyHold() { release(); }

    /// On the copy worker: the first call waits until `release`.
    void arrive()
    {
        std::unique_lock guard(m_lock);
        if (std::exchange(m_arrived, true))
            return;
        m_changed.notify_all();
        m_changed.wait(guard, [this] { return m_released; });
    }
    bool isHolding() const
    {
        std::lock_guard guard(m_lock);
        return m_arrived && !m_released;
    }
    void release()
    {
        std::lock_guard guard(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_arrived = false;
    bool m_released = false;
};

/// Every file below `folder` by its path relative to it.
QStringList roadFilesBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

/// Re-points the link `link` at `target` in one step, as a disk that is
/// unplugged leaves its empty mount point behind at the same path.
void pointRoadLink(const QString& link, const QString& target)
{
    const QByteArray next = QFile::encodeName(link + QStringLiteral(".next"));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), next.constData()), 0);
    ASSERT_EQ(::rename(next.constData(), QFile::encodeName(link).constData()), 0);
}

} // namespace detail_cardroadendtoend

using namespace detail_cardroadendtoend;

class CardRoadEndToEndTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        cardRoot = tempPath(QStringLiteral("EOS_DIGITAL"));
        libraryFolder = tempPath(QStringLiteral("Bibliothek"));
        backupFolder = tempPath(QStringLiteral("Sicherung"));
        ASSERT_TRUE(QDir().mkpath(libraryFolder));
        ASSERT_TRUE(QDir().mkpath(backupFolder));
    }
    void TearDown() override
    {
        if (model)
            waitFor([this] { return idle(); }, 20000);
        model.reset();
        kelvast::testing::waitForPools();
        QCoreApplication::processEvents();
        services.reset();
        AppCoreTest::TearDown();
    }

    /// Where a card on a disk of its own lies, and the folder pulling it
    /// leaves on the system disk.
    struct CardDisk {
        QString onDisk;
        QString mountPoint;
    };
    /// The card on a disk of its own, the road started on it.
    CardDisk startWithCardOnItsOwnDisk(const TwoDisks& disks)
    {
        const QString onDisk = disks.libraryDisk.filePath(QStringLiteral("EOS_DIGITAL"));
        const QString mountPoint = disks.systemDisk.filePath(QStringLiteral("EOS_DIGITAL"));
        EXPECT_TRUE(QDir().mkpath(mountPoint));
        writeCard(onDisk);
        pointRoadLink(cardRoot, onDisk);
        start(true);
        return {onDisk, mountPoint};
    }

    /// A card as a camera writes it: two photos, a short video, a sidecar
    /// and the camera's own management file.
    void writeCard(const QString& root)
    {
        const QString folder = root + QStringLiteral("/DCIM/100CANON/");
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const auto& [name, colour] :
             {std::pair{"IMG_0001.JPG", Qt::darkGreen}, std::pair{"IMG_0002.JPG", Qt::blue}}) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(colour);
            ASSERT_TRUE(image.save(folder + QLatin1String(name), "JPG"));
        }
        ASSERT_TRUE(QFile::copy(kelvast::testing::sourcePath("files/tests/data/day-only.mov"),
                                folder + QStringLiteral("MVI_0003.MOV")));
        cardroadtest::writeFile(folder + QStringLiteral("IMG_0001.XMP"),
                                "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/></x:xmpmeta>\n");
        cardroadtest::writeFile(root + QStringLiteral("/DCIM/CANONMSC/M0100.CTG"), QByteArray(512, '\x01'));
    }
    /// The card folder as the monitor lists a mounted card.
    MountedVolume cardVolume() const
    {
        return MountedVolume{cardRoot,       QStringLiteral("EOS_DIGITAL"),        QStringLiteral("3366-4A1B"),
                             false,          kelvast::CardScanner::scan(cardRoot), qint64(1) << 30,
                             qint64(1) << 29};
    }
    /// The model over the library (and the backup when `backup`), with the card plugged in.
    void start(bool backup)
    {
        defaults().setString(LibraryStore::folderKey(), libraryFolder);
        defaults().setString(LibraryStore::volumeKey(), kelvast::platform::volumeIdentity(libraryFolder).value_or(""));
        if (backup) {
            defaults().setString(Protection::backupFolderKey, backupFolder);
            defaults().setString(Protection::backupVolumeKey,
                                 kelvast::platform::volumeIdentity(backupFolder).value_or(""));
        }
        services = std::make_unique<RoadServices>();
        services->volumes = {cardVolume()};
        services->disks = tempPath(QString());
        model = std::make_unique<AppModel>(services.get());
        ASSERT_TRUE(waitFor([this] { return session() && session()->isChecked() && idle(); }));
    }
    CardSession* session() const { return cardroadtest::firstSession(*model); }
    bool idle() const { return cardroadtest::roadIdle(*model); }
    /// Runs the event loop until the card no longer wants its release and nothing works.
    bool settled()
    {
        return waitFor([this] { return session() && !session()->wantsRelease() && idle(); }, 120000);
    }
    bool released() const { return cardroadtest::released(*model); }
    /// The library copy of each card recording (by name), with the same bytes.
    QStringList libraryCopies() const
    {
        QStringList copies;
        const QStringList below = roadFilesBelow(libraryFolder);
        for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG", "MVI_0003.MOV", "IMG_0001.XMP"}) {
            const QByteArray original =
                cardroadtest::readFile(cardRoot + QStringLiteral("/DCIM/100CANON/") + QLatin1String(name));
            for (const QString& path : below)
                if (QFileInfo(path).fileName() == QLatin1String(name)
                    && cardroadtest::readFile(libraryFolder + QLatin1Char('/') + path) == original)
                    copies << path;
        }
        return copies;
    }

    /// The library copies of the card's recordings (`libraryCopies`, read in
    /// `library`) that `folder` does not hold at their path with the same bytes.
    QStringList copiesMissingOn(const QString& folder, const QString& library) const
    {
        QStringList missing;
        for (const QString& path : libraryCopies())
            if (cardroadtest::readFile(folder + QLatin1Char('/') + path)
                != cardroadtest::readFile(library + QLatin1Char('/') + path))
                missing << path;
        return missing;
    }

    QString cardRoot;
    QString libraryFolder;
    QString backupFolder;
    std::unique_ptr<RoadServices> services;
    std::unique_ptr<AppModel> model;
};

TEST_F(CardRoadEndToEndTest, FromAMountedCardToFreeWithACopyInTheLibraryAndOnTheBackup)
{
    writeCard(cardRoot);
    start(true);
    CardSession* card = session();
    ASSERT_EQ(card->card.items.size(), 4); // the management file is no recording
    const TodayCardLine before = model->cardRoad().todayCardLine(card);
    EXPECT_EQ(before.status, RoadStatus::action);
    EXPECT_EQ(before.actionKind, TodayCardLine::ActionKind::secure);
    EXPECT_EQ(model->cardFlowStep(*card), RoadStep::copy);

    EXPECT_TRUE(
        model->cardRoad().cardSheetState(*card).sentence.endsWith(QStringLiteral(" gibt es nur auf der Karte.")));

    // What the today line and the card sheet show while the card is copied.
    QList<TodayCardLine> whileImporting;
    QStringList sentences;
    // The connection ends with this test's body, not with the model, which
    // lives on until the tear-down has waited for the road.
    QObject thisTest;
    QObject::connect(card, &CardSession::importProgressChanged, &thisTest, [&] {
        if (session() && session()->isImporting())
            whileImporting.append(model->cardRoad().todayCardLine(session()));
        if (session())
            sentences.append(model->cardRoad().cardSheetState(*session()).sentence);
    });
    model->cardRoad().performCardLine(card);
    EXPECT_TRUE(card->wantsRelease());
    EXPECT_TRUE(card->isImporting());
    ASSERT_TRUE(settled());

    ASSERT_FALSE(whileImporting.isEmpty());
    EXPECT_TRUE(std::any_of(whileImporting.cbegin(), whileImporting.cend(), [](const TodayCardLine& line) {
        return line.status == RoadStatus::working && line.progress && *line.progress > 0 && *line.progress <= 1;
    }));

    // Every recording lies verified in the library under year and adventure,
    // and once more at the same place on the backup.
    const QStringList copies = libraryCopies();
    ASSERT_EQ(copies.size(), 4) << copies.join(QLatin1Char(' ')).toStdString();
    for (const QString& path : copies) {
        const QStringList parts = path.split(QLatin1Char('/'));
        ASSERT_GE(parts.size(), 3) << path.toStdString();
        EXPECT_EQ(parts.first().size(), 4) << path.toStdString();
        EXPECT_TRUE(parts.first().toInt() >= 2000) << path.toStdString();
        EXPECT_EQ(cardroadtest::readFile(backupFolder + QLatin1Char('/') + path),
                  cardroadtest::readFile(libraryFolder + QLatin1Char('/') + path))
            << path.toStdString();
    }
    EXPECT_FALSE(roadFilesBelow(libraryFolder).join(QLatin1Char(' ')).contains(QStringLiteral("M0100.CTG")));

    // Released: the book holds the card, the flow is at its end, the line says "frei".
    ASSERT_TRUE(released());
    EXPECT_EQ(CardReleaseBook::decoded(defaults().data(QStringLiteral("cardReleases")).value_or(QByteArray())),
              model->releases().book());
    EXPECT_EQ(model->cardFlowStep(*card), RoadStep::free);
    EXPECT_FALSE(card->wantsRelease());
    EXPECT_EQ(model->cardRoad().todayCardLine(card).status, RoadStatus::free);
    EXPECT_TRUE(std::any_of(sentences.cbegin(), sentences.cend(), [](const QString& sentence) {
        return sentence.startsWith(QStringLiteral("Sichere ")) && sentence.endsWith(QStringLiteral(" …"));
    })) << sentences.join(QLatin1Char('|')).toStdString();
    const CardSheetState freed = model->cardRoad().cardSheetState(*card);
    EXPECT_EQ(freed.sentence, QStringLiteral("Die Karte ist frei."));
    EXPECT_TRUE(freed.isFree);
    EXPECT_EQ(model->cardProgress(*card), [&] {
        kelvast::CardFlow::Progress progress;
        progress.isChecked = true;
        progress.onlyOnce = 0;
        progress.secondPlace = kelvast::CardFlow::SecondPlace::backup;
        progress.isReleased = true;
        return kelvast::CardFlow::trail(progress);
    }());
    // The sleep guard was held while copying and is given back.
    EXPECT_GE(services->guardsTaken, 1);
    EXPECT_EQ(services->guardsHeld, 0);
}

TEST_F(CardRoadEndToEndTest, ACardThatCannotBeFreedStopsAtItsReason)
{
    struct Row {
        const char* name;
        bool backup;
        /// Changes the card or the library before the model starts.
        std::function<void(const QString& card, const QString& library)> prepare;
        RoadStep step;
        qsizetype copies;
    };
    const QList<Row> rows{
        {"no backup folder, OneDrive signed out", false, nullptr, RoadStep::needsSecondPlace, 4},
        {"an entry on the card that cannot be read", true,
         [](const QString& card, const QString&) {
             ASSERT_EQ(::symlink("/nirgends/IMG_0009.JPG",
                                 QFile::encodeName(card + QStringLiteral("/DCIM/100CANON/IMG_0009.JPG")).constData()),
                       0);
         },
         RoadStep::stuck, 4},
        {"another file of the same name already in the library", true,
         [](const QString&, const QString& library) {
             cardroadtest::writeFile(library + QStringLiteral("/2025/Frueher/IMG_0002.JPG"), QByteArray(77, 'x'));
         },
         RoadStep::stuck, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (model)
            waitFor([this] { return idle(); }, 20000);
        model.reset();
        services.reset();
        for (const QString& folder : {cardRoot, libraryFolder, backupFolder}) {
            QDir(folder).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        defaults().remove(Protection::backupFolderKey);
        defaults().remove(Protection::backupVolumeKey);
        defaults().remove(QStringLiteral("cardReleases"));
        // Each row starts from a library never seen: no remembered listing of
        // the last row's library stands in for the new one until it is read.
        ASSERT_TRUE(emptySupportFolder());
        writeCard(cardRoot);
        if (row.prepare)
            row.prepare(cardRoot, libraryFolder);
        start(row.backup);
        CardSession* card = session();
        EXPECT_TRUE(model->cardRoad().secureCard(*card));
        ASSERT_TRUE(settled());
        EXPECT_EQ(model->cardFlowStep(*card), row.step);
        EXPECT_FALSE(card->wantsRelease());
        EXPECT_FALSE(released());
        EXPECT_TRUE(model->releases().book().releases.isEmpty());
        EXPECT_EQ(libraryCopies().size(), row.copies) << libraryCopies().join(QLatin1Char(' ')).toStdString();
        EXPECT_NE(model->cardRoad().todayCardLine(card).status, RoadStatus::free);
        EXPECT_EQ(model->cardRoad().cardSheetState(*card).sentence, QStringLiteral("Die Karte ist noch nicht frei."));
    }
}

TEST_F(CardRoadEndToEndTest, ABackupDiskSwappedForItsEmptyMountPointDuringTheRunFreesNothing)
{
    const TwoDisks disks;
    if (!disks.unusable().empty())
        GTEST_SKIP() << disks.unusable();
    // The backup lies on its own disk; the system disk holds the empty mount point.
    const QString onDisk = disks.libraryDisk.filePath(QStringLiteral("Sicherung"));
    const QString mountPoint = disks.systemDisk.filePath(QStringLiteral("Sicherung"));
    ASSERT_TRUE(QDir().mkpath(onDisk));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    ASSERT_TRUE(QDir(backupFolder).removeRecursively());
    pointRoadLink(backupFolder, onDisk);
    writeCard(cardRoot);
    start(true);
    services->backupCopied = [&](const kelvast::BatchProgress& progress) {
        if (progress.doneFiles == 1)
            pointRoadLink(backupFolder, mountPoint);
    };

    CardSession* card = session();
    model->cardRoad().secureCard(*card);
    ASSERT_TRUE(waitFor([&] { return model->protection().interruption().has_value() && idle(); }));
    EXPECT_TRUE(
        std::holds_alternative<Protection::Interruption::DrivesMissing>(model->protection().interruption()->reason));
    EXPECT_FALSE(released());
    EXPECT_NE(model->cardFlowStep(*card), RoadStep::free);
    EXPECT_EQ(libraryCopies().size(), 4);
    EXPECT_TRUE(roadFilesBelow(mountPoint).isEmpty())
        << roadFilesBelow(mountPoint).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(services->guardsHeld, 0);
}

TEST_F(CardRoadEndToEndTest, ACardPulledDuringTheImportIsNotFreedAndFinishesAfterItIsPluggedInAgain)
{
    const TwoDisks disks;
    if (!disks.unusable().empty())
        GTEST_SKIP() << disks.unusable();
    // The card lies on its own disk; pulling it leaves an empty folder on the system disk.
    const CardDisk card = startWithCardOnItsOwnDisk(disks);
    ASSERT_FALSE(HasFailure());
    const QString& onDisk = card.onDisk;
    const QString& mountPoint = card.mountPoint;
    services->importCopied = [&](const kelvast::BatchProgress& progress) {
        if (progress.doneFiles != 1)
            return;
        pointRoadLink(cardRoot, mountPoint);
        QMetaObject::invokeMethod(model.get(), [this] {
            services->monitor->setVolumes({});
            services->monitor->rescan();
        });
    };

    model->cardRoad().secureCard(*session());
    ASSERT_TRUE(waitFor([&] { return !session() && idle(); }));
    // The sheet went with the session; the notice says what happened and what is safe.
    EXPECT_EQ(AppNotices::shared().messages(),
              QStringList{CardRoad::pulledCardMessage(kelvast::CardName::display(QStringLiteral("EOS_DIGITAL")))});
    EXPECT_TRUE(model->releases().book().releases.isEmpty());
    EXPECT_LT(libraryCopies().size(), 4);
    EXPECT_TRUE(roadFilesBelow(mountPoint).isEmpty());

    // Plugged in again: the next secure action finishes the road.
    services->importCopied = nullptr;
    pointRoadLink(cardRoot, onDisk);
    services->monitor->setVolumes({cardVolume()});
    services->monitor->rescan();
    ASSERT_TRUE(waitFor([&] { return session() && session()->isChecked() && idle(); }));
    EXPECT_FALSE(released());
    model->cardRoad().secureCard(*session());
    ASSERT_TRUE(settled());
    EXPECT_TRUE(released());
    EXPECT_EQ(model->cardFlowStep(*session()), RoadStep::free);
    EXPECT_EQ(libraryCopies().size(), 4);

    // Taken out once it is free: nothing more to say.
    services->monitor->setVolumes({});
    services->monitor->rescan();
    ASSERT_TRUE(waitFor([&] { return !session(); }));
    EXPECT_EQ(AppNotices::shared().messages().size(), 1);
}

// The copies see the card's folder leave its volume before the monitor sees
// the card go: the import ends on its own, and the card's going afterwards is
// still told as a pull during its import.
TEST_F(CardRoadEndToEndTest, ACardWhoseCopiesStoppedBeforeTheMonitorSawItGoIsToldAsPulled)
{
    const TwoDisks disks;
    if (!disks.unusable().empty())
        GTEST_SKIP() << disks.unusable();
    const QString mountPoint = startWithCardOnItsOwnDisk(disks).mountPoint;
    ASSERT_FALSE(HasFailure());
    services->importCopied = [&](const kelvast::BatchProgress& progress) {
        if (progress.doneFiles == 1)
            pointRoadLink(cardRoot, mountPoint);
    };

    model->cardRoad().secureCard(*session());
    ASSERT_TRUE(waitFor([&] { return session() && !session()->isImporting() && session()->lastImport() && idle(); }));
    EXPECT_TRUE(session()->cardPulledDuringImport());
    EXPECT_TRUE(AppNotices::shared().messages().isEmpty());
    EXPECT_LT(libraryCopies().size(), 4);

    services->monitor->setVolumes({});
    services->monitor->rescan();
    ASSERT_TRUE(waitFor([&] { return !session() && idle(); }));
    EXPECT_EQ(AppNotices::shared().messages(),
              QStringList{CardRoad::pulledCardMessage(kelvast::CardName::display(QStringLiteral("EOS_DIGITAL")))});
    EXPECT_TRUE(model->releases().book().releases.isEmpty());
}

// The backup disk is unplugged when the card asks for its second copy: the
// sheet names the disk and has no button; once the disk is back the card is
// secured without another press.
TEST_F(CardRoadEndToEndTest, WithTheBackupDiskAwayTheSheetNamesItAndSecuringGoesOnWhenItIsBack)
{
    const TwoDisks disks;
    if (!disks.unusable().empty())
        GTEST_SKIP() << disks.unusable();
    const QString onDisk = disks.libraryDisk.filePath(QStringLiteral("Sicherung"));
    const QString mountPoint = disks.systemDisk.filePath(QStringLiteral("Sicherung"));
    ASSERT_TRUE(QDir().mkpath(onDisk));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    ASSERT_TRUE(QDir(backupFolder).removeRecursively());
    pointRoadLink(backupFolder, onDisk);
    writeCard(cardRoot);
    start(true);
    // Unplugged: its empty mount point stays at the path.
    pointRoadLink(backupFolder, mountPoint);
    services->monitor->rescan();
    ASSERT_TRUE(waitFor([&] { return !model->protection().isBackupAvailable(); }));

    CardSession* card = session();
    model->cardRoad().secureCard(*card);
    ASSERT_TRUE(waitFor([&] { return card->securedOnward() && idle(); }));
    EXPECT_TRUE(card->wantsRelease());
    EXPECT_EQ(libraryCopies().size(), 4);
    const CardSheetState waiting = model->cardRoad().cardSheetState(*card);
    const QString drive = LibraryLocation(backupFolder).driveName;
    EXPECT_EQ(waiting.detail,
              QStringLiteral("Steck ") + drive + QStringLiteral(" an. Dann sichert Quorvel von selbst weiter."));
    EXPECT_FALSE(waiting.action.has_value());
    EXPECT_FALSE(released());
    EXPECT_TRUE(roadFilesBelow(mountPoint).isEmpty());

    // Plugged in again: the card goes on by itself.
    pointRoadLink(backupFolder, onDisk);
    services->monitor->rescan();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(released());
    EXPECT_EQ(model->cardFlowStep(*card), RoadStep::free);
    EXPECT_EQ(copiesMissingOn(onDisk, libraryFolder), QStringList());
    EXPECT_TRUE(roadFilesBelow(mountPoint).isEmpty());
}

// A library folder from earlier settings, with no disk stored for it, on
// the system disk (where an unplugged library disk leaves its mount-point
// folder with the library's name in it): the card road writes nothing into
// it, records no disk for it, frees nothing, and the sheet asks for the
// library to be chosen, not for a disk to be plugged in.
TEST_F(CardRoadEndToEndTest, ALibraryFolderLeftOnTheSystemDiskIsNeverWrittenNorRecorded)
{
    const TwoDisks disks;
    if (!disks.systemDisk.isValid())
        GTEST_SKIP() << "no folder in the build tree";
    libraryFolder = disks.systemDisk.filePath(QStringLiteral("QLIB/Bibliothek"));
    ASSERT_TRUE(QDir().mkpath(libraryFolder));
    if (!kelvast::platform::onSystemDisk(libraryFolder))
        GTEST_SKIP() << "the build tree does not lie on the system disk here";
    writeCard(cardRoot);
    defaults().setString(LibraryStore::folderKey(), libraryFolder);
    defaults().setString(Protection::backupFolderKey, backupFolder);
    defaults().setString(Protection::backupVolumeKey, kelvast::platform::volumeIdentity(backupFolder).value_or(""));
    services = std::make_unique<RoadServices>();
    services->volumes = {cardVolume()};
    model = std::make_unique<AppModel>(services.get());
    KELVAST_WAIT_TRUE_FOR(session() && model->library().state() == LibraryStore::State::offline && idle(), 20000);

    CardSession* card = session();
    model->cardRoad().secureCard(*card);
    KELVAST_WAIT_TRUE_FOR(idle(), 20000);
    model->library().refresh();
    KELVAST_WAIT_TRUE_FOR(idle(), 20000);
    EXPECT_EQ(model->library().state(), LibraryStore::State::offline);
    EXPECT_TRUE(roadFilesBelow(libraryFolder).isEmpty());
    EXPECT_TRUE(roadFilesBelow(backupFolder).isEmpty());
    EXPECT_FALSE(defaults().contains(LibraryStore::volumeKey()));
    EXPECT_FALSE(released());
    const CardSheetState sheet = model->cardRoad().cardSheetState(*card);
    EXPECT_FALSE(sheet.isFree);
    EXPECT_EQ(sheet.sentence, QStringLiteral("Wähl die Bibliothek noch einmal."));
    EXPECT_EQ(sheet.detail,
              QStringLiteral("Quorvel weiß nicht sicher, ob der Ordner auf ") + LibraryLocation(libraryFolder).driveName
                  + QStringLiteral(" deine Bibliothek ist oder nur der leere Platz einer abgesteckten Platte."));
    ASSERT_TRUE(sheet.action.has_value());
    EXPECT_EQ(sheet.action->kind, CardSheetState::Action::Kind::chooseLibrary);

    // Chosen there by the user, it is the library, and the card goes on.
    model->library().choose(libraryFolder);
    KELVAST_WAIT_TRUE_FOR(model->library().state() == LibraryStore::State::ready && idle(), 20000);
    EXPECT_EQ(defaults().string(LibraryStore::volumeKey()), kelvast::platform::volumeIdentity(libraryFolder));
}

// A second camera numbers from IMG_0001 too: its files whose names the
// library holds with other content stay on the card, the trail does not
// mark the library done, and the sheet says what stays and what to do.
TEST_F(CardRoadEndToEndTest, ASecondCamerasClashingNamesStayOnTheCardAndTheSheetSaysSo)
{
    writeCard(cardRoot);
    cardroadtest::writeFile(libraryFolder + QStringLiteral("/2025/Zweite/IMG_0001.JPG"), QByteArray(77, 'x'));
    cardroadtest::writeFile(libraryFolder + QStringLiteral("/2025/Zweite/IMG_0002.JPG"), QByteArray(78, 'y'));
    start(true);
    CardSession* card = session();
    model->cardRoad().secureCard(*card);
    ASSERT_TRUE(settled());
    EXPECT_EQ(model->cardFlowStep(*card), RoadStep::stuck);
    EXPECT_FALSE(released());
    EXPECT_EQ(card->plan().heldBack.size(), 2);
    const kelvast::Trail trail = model->cardProgress(*card);
    ASSERT_EQ(trail.marks.size(), 3);
    EXPECT_EQ(trail.marks.at(1).title, QStringLiteral("Bibliothek"));
    EXPECT_EQ(trail.marks.at(1).state, kelvast::Trail::MarkState::single);
    const CardSheetState sheet = model->cardRoad().cardSheetState(*card);
    EXPECT_EQ(sheet.sentence, QStringLiteral("Die Karte ist noch nicht frei."));
    EXPECT_EQ(
        sheet.detail,
        QStringLiteral("2 Einträge liegen nur auf der Karte. Sichere sie von Hand, bevor du die Karte formatierst."));
    EXPECT_EQ(sheet.problem,
              QStringLiteral("2 Dateien heißen wie andere Aufnahmen in der Bibliothek und bleiben auf der Karte."));
    ASSERT_TRUE(sheet.action.has_value());
    EXPECT_EQ(sheet.action->kind, CardSheetState::Action::Kind::showReport);
    // The library's own files of those names are untouched.
    EXPECT_EQ(cardroadtest::readFile(libraryFolder + QStringLiteral("/2025/Zweite/IMG_0001.JPG")), QByteArray(77, 'x'));
}

// Files named like recordings that are none: photos whose bytes are a
// QuickTime header declaring gigabytes, a movie whose sample tables declare
// 80 million samples (files/tests/data/README.md). They sort first, so the
// device name is looked for in them; the camera marks and the library's
// metadata pass read them too. Each reader takes them for what their names
// claim and finds nothing, the files are copied, checked and backed up like
// any other, the card is freed and its report names every one as secured.
TEST_F(CardRoadEndToEndTest, FilesThatOnlyLookLikeRecordingsAreSecuredAndNamedInTheReport)
{
    writeCard(cardRoot);
    const QString folder = cardRoot + QStringLiteral("/DCIM/100CANON/");
    const QList<std::pair<QString, QString>> odd{
        {QStringLiteral("A_0001.JPG"), QStringLiteral("quicktime-header-10000000.JPG")},
        {QStringLiteral("A_0002.JPG"), QStringLiteral("quicktime-header-80000000.JPG")},
        {QStringLiteral("A_0003.JPG"), QStringLiteral("quicktime-header-fffffff0.JPG")},
        {QStringLiteral("A_0004.MOV"), QStringLiteral("sample-count-80m.mov")},
    };
    for (const auto& [name, fixture] : odd)
        ASSERT_TRUE(QFile::copy(kelvast::testing::sourcePath("files/tests/data/") + fixture, folder + name));
    start(true);
    CardSession* card = session();
    ASSERT_EQ(card->card.items.size(), 8);
    model->cardRoad().secureCard(*card);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(released());
    EXPECT_EQ(model->cardFlowStep(*card), RoadStep::free);

    const kelvast::CardReport report = model->cardRoad().cardReport(*card);
    ASSERT_EQ(report.rows.size(), 8);
    const QString text = report.text(QTimeZone::utc());
    for (const auto& [name, fixture] : odd) {
        SCOPED_TRACE(name.toStdString());
        const auto row = std::find_if(report.rows.cbegin(), report.rows.cend(), [&name](const auto& r) {
            return r.cardPath == QStringLiteral("DCIM/100CANON/") + name;
        });
        ASSERT_NE(row, report.rows.cend());
        EXPECT_EQ(row->outcome, kelvast::CardReport::Outcome::copied);
        EXPECT_EQ(row->inBackup, true);
        ASSERT_TRUE(row->libraryPath.has_value());
        EXPECT_EQ(cardroadtest::readFile(libraryFolder + QLatin1Char('/') + *row->libraryPath),
                  cardroadtest::readFile(folder + name));
        EXPECT_TRUE(text.contains(name));
    }
    EXPECT_EQ(report.onlyOnCard().size(), 0);
}

// NFC and NFD twins of one name: the scan lets the decomposed one through,
// which is copied into the library and onto the backup; the composed one
// stays on the card. The report, the sheet and the trail read that one
// result: the copied twin is secured, the other one is the only file left.
TEST_F(CardRoadEndToEndTest, TwinNamesReadTheSameInTheReportTheSheetAndOnDisk)
{
    writeCard(cardRoot);
    const QString folder = cardRoot + QStringLiteral("/DCIM/100CANON/");
    const QString decomposed = QStringLiteral("Cafe\u0301_0001.JPG");
    const QString composed = QStringLiteral("Caf\u00E9_0001.JPG");
    cardroadtest::writeFile(folder + decomposed, QByteArray(3000, 'd'));
    cardroadtest::writeFile(folder + composed, QByteArray(3000, 'c'));
    start(true);
    CardSession* card = session();
    ASSERT_EQ(card->card.items.size(), 6);
    model->cardRoad().secureCard(*card);
    ASSERT_TRUE(settled());
    EXPECT_FALSE(released());
    EXPECT_EQ(model->cardFlowStep(*card), RoadStep::stuck);

    // On disk: the decomposed twin, byte for byte, in the library and on the backup.
    QString copied;
    for (const QString& path : roadFilesBelow(libraryFolder))
        if (QFileInfo(path).fileName().normalized(QString::NormalizationForm_C) == composed)
            copied = path;
    ASSERT_FALSE(copied.isEmpty());
    EXPECT_EQ(QFileInfo(copied).fileName(), decomposed);
    EXPECT_EQ(cardroadtest::readFile(libraryFolder + QLatin1Char('/') + copied), QByteArray(3000, 'd'));
    EXPECT_EQ(cardroadtest::readFile(backupFolder + QLatin1Char('/') + copied), QByteArray(3000, 'd'));

    // The report says the same: the copied twin secured at its library path,
    // the other one the only file left on the card.
    const kelvast::CardReport report = model->cardRoad().cardReport(*card);
    ASSERT_EQ(report.rows.size(), 6);
    for (const kelvast::CardReport::Row& row : report.rows) {
        SCOPED_TRACE(row.cardPath.toStdString());
        if (row.cardPath.endsWith(composed)) {
            EXPECT_EQ(row.outcome, kelvast::CardReport::Outcome::nameClash);
            EXPECT_FALSE(row.libraryPath.has_value());
        } else {
            EXPECT_TRUE(row.isSecured());
            if (row.cardPath.endsWith(decomposed)) {
                EXPECT_EQ(row.libraryPath, copied);
                EXPECT_EQ(row.inBackup, true);
            }
        }
    }
    ASSERT_EQ(report.onlyOnCard().size(), 1);
    EXPECT_EQ(report.summary(),
              QStringLiteral("5 von 6 Dateien liegen geprüft an zwei Orten. Eine liegt nur auf der Karte."));
    EXPECT_TRUE(report.text(QTimeZone::utc()).contains(QStringLiteral("Nur auf der Karte (1):")));

    // The sheet counts the same one entry, and the trail keeps the library step open.
    const CardSheetState sheet = model->cardRoad().cardSheetState(*card);
    EXPECT_EQ(sheet.detail,
              QStringLiteral("Ein Eintrag liegt nur auf der Karte. Sichere ihn von Hand, bevor du die "
                             "Karte formatierst."));
    EXPECT_EQ(sheet.problem,
              QStringLiteral("Eine Datei heißt wie eine andere Aufnahme in der Bibliothek und bleibt auf der Karte."));
    const kelvast::Trail trail = model->cardProgress(*card);
    ASSERT_EQ(trail.marks.size(), 3);
    EXPECT_EQ(trail.marks.at(1).state, kelvast::Trail::MarkState::single);
}

// The library disk is pulled while its files are copied to the backup: the
// copy that was under way fails with the disk's own sentence (not as a file
// that changed), Heute asks for the disk, and once it is back the card is
// secured without another press.
TEST_F(CardRoadEndToEndTest, ALibraryDiskPulledDuringTheBackupIsNamedAndSecuringGoesOnWhenItIsBack)
{
    const TwoDisks disks;
    if (!disks.unusable().empty())
        GTEST_SKIP() << disks.unusable();
    const QString onDisk = disks.libraryDisk.filePath(QStringLiteral("Bibliothek"));
    const QString mountPoint = disks.systemDisk.filePath(QStringLiteral("Bibliothek"));
    ASSERT_TRUE(QDir().mkpath(onDisk));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    ASSERT_TRUE(QDir(libraryFolder).removeRecursively());
    pointRoadLink(libraryFolder, onDisk);
    writeCard(cardRoot);
    start(true);
    // The first copy of the backup is held on its worker, started but not
    // yet at its source, while the disk goes.
    const auto hold = std::make_shared<FirstCopyHold>();
    const auto resumed = std::make_shared<FirstCopyHold>();
    // A failed assertion lets every held copy go, so the run can end.
    const auto letGo = qScopeGuard([hold, resumed] {
        hold->release();
        resumed->release();
    });
    services->backupStarting = [hold](const kelvast::CopyJob&) { hold->arrive(); };

    CardSession* card = session();
    model->cardRoad().secureCard(*card);
    ASSERT_TRUE(waitFor([&] { return hold->isHolding(); }));
    pointRoadLink(libraryFolder, mountPoint);
    hold->release();
    ASSERT_TRUE(waitFor([&] { return model->protection().interruption().has_value() && idle(); }));
    services->backupStarting = nullptr;
    const QString drive = LibraryLocation(libraryFolder).driveName;
    const std::optional<kelvast::BatchCopyReport>& report = model->protection().lastReport();
    ASSERT_TRUE(report.has_value());
    ASSERT_FALSE(report->failed.isEmpty());
    for (const kelvast::CopyFailure& failure : report->failed)
        EXPECT_EQ(failure.reason, QStringLiteral("„") + drive + QStringLiteral("“ ist nicht mehr da."));
    const QStringList problems = model->today().problemLines();
    EXPECT_TRUE(problems.contains(
        (report->failed.size() == 1 ? QStringLiteral("Eine Datei kam")
                                    : QString::number(report->failed.size()) + QStringLiteral(" Dateien kamen"))
        + QStringLiteral(" nicht aufs Backup: „") + drive + QStringLiteral("“ ist nicht mehr da.")))
        << problems.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(released());
    EXPECT_TRUE(roadFilesBelow(mountPoint).isEmpty());

    // Seen as gone: the sheet and Heute ask for the disk.
    services->monitor->rescan();
    ASSERT_TRUE(waitFor([&] { return model->library().state() == LibraryStore::State::offline && idle(); }));
    EXPECT_EQ(model->cardRoad().cardSheetState(*card).sentence,
              QStringLiteral("Steck ") + drive + QStringLiteral(" an."));
    EXPECT_FALSE(released());

    // Plugged in again: the card goes on by itself. While it copies, the
    // sheet and Heute count the same files of the same run.
    services->backupStarting = [resumed](const kelvast::CopyJob&) { resumed->arrive(); };
    pointRoadLink(libraryFolder, onDisk);
    services->monitor->rescan();
    ASSERT_TRUE(waitFor([&] { return resumed->isHolding(); }));
    ASSERT_EQ(model->protection().phase(), Protection::Phase::copying);
    const CardSheetState copying = model->cardRoad().cardSheetState(*card);
    EXPECT_EQ(copying.sentence, QStringLiteral("Ich sichere weiter ins Backup …"));
    ASSERT_TRUE(copying.detail.has_value());
    EXPECT_TRUE(copying.detail->startsWith(QStringLiteral("0 von "))) << copying.detail->toStdString();
    EXPECT_EQ(model->today().todayStatusLine().title,
              QStringLiteral("Sichere ") + *copying.detail + QStringLiteral(" · ") + model->protection().phasePlace());
    resumed->release();
    ASSERT_TRUE(waitFor([&] { return released() && idle(); }));
    services->backupStarting = nullptr;
    EXPECT_EQ(model->cardFlowStep(*card), RoadStep::free);
    EXPECT_EQ(copiesMissingOn(backupFolder, onDisk), QStringList());
    EXPECT_EQ(libraryCopies().size(), 4);
    EXPECT_TRUE(roadFilesBelow(mountPoint).isEmpty());
}

// The backup disk has no room left: nothing is lost and the card stays
// unfreed; the sheet says why and what to do and offers no button that
// cannot work, and the today line tells the same story. Once room is made on
// the disk the model notices by itself, the refusal goes from the sheet and
// from Heute, and securing frees the card.
TEST_F(CardRoadEndToEndTest, AFullBackupDiskIsNamedOnTheSheetAndTodayWithoutAButtonThatCannotWork)
{
    namespace faults = kelvast::posix::faults;
    writeCard(cardRoot);
    start(true);
    // The room the backup disk reports: none, until the test makes some.
    auto room = std::make_shared<std::atomic<qint64>>(0);
    model->protection().availableBytesOf = [room](const QString&) { return std::optional<qint64>(room->load()); };
    model->protection().roomCheckInterval = std::chrono::milliseconds(20);
    const faults::Scope faultScope;
    faults::add(faults::fail(faults::Call::write, ENOSPC).always().onPath("/Sicherung/"));

    CardSession* card = session();
    model->cardRoad().secureCard(*card);
    ASSERT_TRUE(waitFor([&] { return card->securedOnward() && model->protection().lastReport().has_value() && idle(); },
                        30000));
    ASSERT_TRUE(waitFor([&] { return idle() && model->cardFlowStep(*card) == RoadStep::waitForCopies; }));
    EXPECT_FALSE(released());
    EXPECT_EQ(libraryCopies().size(), 4);
    const std::optional<kelvast::BatchCopyReport>& report = model->protection().lastReport();
    ASSERT_FALSE(report->failed.isEmpty());
    const QString reason = report->failed.first().reason;
    EXPECT_TRUE(reason.endsWith(QStringLiteral("ist kein Platz mehr frei."))) << reason.toStdString();

    const CardSheetState sheet = model->cardRoad().cardSheetState(*card);
    EXPECT_EQ(sheet.detail, reason + QStringLiteral(" Mach dort Platz oder wähl ein anderes Backup."));
    ASSERT_TRUE(sheet.action.has_value());
    EXPECT_EQ(sheet.action->kind, CardSheetState::Action::Kind::setUpBackup);
    EXPECT_EQ(sheet.action->title, QStringLiteral("Anderes Backup wählen …"));

    const TodayStatusLine hero = model->today().todayStatusLine();
    EXPECT_FALSE(hero.detail.contains(QStringLiteral("kommen ins"))) << hero.detail.toStdString();
    EXPECT_TRUE(hero.detail.contains(reason)) << hero.detail.toStdString();
    EXPECT_NE(model->cardRoad().todayCardLine(card).status, RoadStatus::free);

    // Room made, less than the copies need: the refusal stands.
    room->store(1);
    EXPECT_EQ(model->cardRoad().cardSheetState(*card).detail, sheet.detail);
    // Room made for them: the model tells its views by itself.
    QSignalSpy told(&model->protection(), &Protection::backupChanged);
    room->store(qint64(1) << 40);
    faults::clear();
    ASSERT_TRUE(waitFor([&] { return told.count() > 0; }));
    const CardSheetState roomy = model->cardRoad().cardSheetState(*card);
    EXPECT_FALSE(roomy.detail && roomy.detail->contains(reason)) << roomy.detail.value_or(QString()).toStdString();
    ASSERT_TRUE(roomy.action.has_value());
    EXPECT_EQ(roomy.action->kind, CardSheetState::Action::Kind::secure);
    const TodayStatusLine today = model->today().todayStatusLine();
    EXPECT_FALSE(today.detail.contains(reason)) << today.detail.toStdString();
    for (const QString& line : model->today().problemLines())
        EXPECT_FALSE(line.contains(reason)) << line.toStdString();

    // "Sichern" now frees the card.
    model->cardRoad().secureCard(*card);
    ASSERT_TRUE(waitFor([&] { return released() && idle(); }, 60000));
    EXPECT_EQ(copiesMissingOn(backupFolder, libraryFolder), QStringList());
}

// The library chosen again onto the disk the backup lies on, as "Bibliothek
// wählen …" does: a card secured there is never "frei". Nothing is copied
// onto the backup as its second copy; the sheet and Heute say why and offer
// another backup, the backup choice refuses another folder of that disk, and
// with a backup on a disk of its own the card goes on by itself to "frei".
TEST_F(CardRoadEndToEndTest, ALibraryChosenOntoTheBackupDiskFreesNoCardUntilABackupOnAnotherDisk)
{
    // Below the test's folder each folder of its own stands for a disk: the
    // backup lies on "QLIB".
    backupFolder = tempPath(QStringLiteral("QLIB/Quorvel-Backup"));
    ASSERT_TRUE(QDir().mkpath(backupFolder));
    writeCard(cardRoot);
    start(true);
    ASSERT_FALSE(model->protection().backupNotSecondPlace());

    libraryFolder = tempPath(QStringLiteral("QLIB/Quorvel-Bibliothek"));
    ASSERT_TRUE(QDir().mkpath(libraryFolder));
    model->library().choose(libraryFolder);
    ASSERT_TRUE(waitFor([&] {
        return model->library().state() == LibraryStore::State::ready && session() && session()->isChecked() && idle();
    }));
    CardSession* card = session();
    model->cardRoad().secureCard(*card);
    ASSERT_TRUE(waitFor(
        [&] { return card->securedOnward() && idle() && model->cardFlowStep(*card) == RoadStep::waitForCopies; }));
    EXPECT_FALSE(released());
    EXPECT_TRUE(model->releases().book().releases.isEmpty());
    EXPECT_EQ(libraryCopies().size(), 4);
    EXPECT_TRUE(roadFilesBelow(backupFolder).isEmpty())
        << roadFilesBelow(backupFolder).join(QLatin1Char(' ')).toStdString();

    const QString same =
        QStringLiteral("Der Ordner liegt auf derselben Platte wie die Bibliothek. Fällt sie aus, wären beide weg.");
    EXPECT_EQ(model->protection().backupNotSecondPlace(), same);
    const CardSheetState sheet = model->cardRoad().cardSheetState(*card);
    EXPECT_FALSE(sheet.isFree);
    EXPECT_EQ(sheet.detail, same);
    ASSERT_TRUE(sheet.action.has_value());
    EXPECT_EQ(sheet.action->title, QStringLiteral("Anderes Backup wählen …"));
    EXPECT_EQ(sheet.action->kind, CardSheetState::Action::Kind::setUpBackup);
    const TodayStatusLine hero = model->today().todayStatusLine();
    EXPECT_EQ(hero.title,
              QStringLiteral("Deine Bibliothek liegt nur auf ") + LibraryLocation(libraryFolder).driveName
                  + QLatin1Char('.'));
    EXPECT_EQ(hero.detail, same);
    EXPECT_TRUE(hero.needsBackup);
    EXPECT_EQ(model->protection().status().verdict, kelvast::CopyStatus::Verdict::notCompared);
    EXPECT_NE(model->cardRoad().todayCardLine(card).status, RoadStatus::free);

    // The way on: the backup choice refuses the library's disk and takes
    // another one.
    const QString sameDisk = tempPath(QStringLiteral("QLIB/Anderes-Backup"));
    ASSERT_TRUE(QDir().mkpath(sameDisk));
    EXPECT_EQ(model->places().useAsBackup(PendingBackup(sameDisk, QStringLiteral("QLIB"), QString(), false)), same);
    EXPECT_EQ(model->protection().backupFolder(), backupFolder);
    const QString other = tempPath(QStringLiteral("QBACKUP/Quorvel-Backup"));
    ASSERT_TRUE(QDir().mkpath(other));
    EXPECT_EQ(model->places().useAsBackup(PendingBackup(other, QStringLiteral("QBACKUP"), QString(), false)),
              std::nullopt);
    ASSERT_TRUE(waitFor([&] { return released() && idle(); }, 60000));
    EXPECT_FALSE(model->protection().backupNotSecondPlace());
    EXPECT_EQ(model->cardRoad().cardSheetState(*card).sentence, QStringLiteral("Die Karte ist frei."));
    EXPECT_EQ(copiesMissingOn(other, libraryFolder), QStringList());
    EXPECT_TRUE(roadFilesBelow(backupFolder).isEmpty());
}

// A disk that is there at a folder's path but is not the disk stored for it
// (here a stored identity that no disk has, as a mount that changed leaves
// it) is said to be not recognised, with the way to choose again: for the
// library on a disk of its own and on the system disk on Heute, the card
// sheet and the page banner, for the backup on Heute and the card sheet.
// Nothing of it says "nicht angesteckt".
TEST_F(CardRoadEndToEndTest, ADiskThatIsThereButNotRecognisedIsNeverCalledUnplugged)
{
    const QString noDisk = QStringLiteral("uuid:0000-keine-platte");
    const TwoDisks disks;
    QList<std::pair<const char*, QString>> libraries;
    if (disks.unusable().empty())
        libraries.append(
            {"the library on a disk of its own", disks.libraryDisk.filePath(QStringLiteral("Bibliothek"))});
    if (disks.systemDisk.isValid() && kelvast::platform::onSystemDisk(disks.systemDisk.path()))
        libraries.append({"the library on the system disk", disks.systemDisk.filePath(QStringLiteral("Bibliothek"))});
    if (libraries.isEmpty())
        GTEST_SKIP() << "neither /dev/shm nor the build tree stands for a disk here";
    const auto noUnplugged = [](const QStringList& texts) {
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains(QStringLiteral("nicht angesteckt"))) << text.toStdString();
    };
    // The model of this start, once the card is in and nothing works any
    // more: compared with the library, or beside a library that is offline.
    const auto restart = [this](bool libraryThere) {
        if (model)
            waitFor([this] { return idle(); }, 20000);
        model.reset();
        services.reset();
        if (!emptySupportFolder())
            return false;
        services = std::make_unique<RoadServices>();
        services->volumes = {cardVolume()};
        services->disks = tempPath(QString());
        model = std::make_unique<AppModel>(services.get());
        return waitFor(
            [this, libraryThere] {
                return session() && idle()
                    && (libraryThere ? session()->isChecked()
                                     : model->library().state() == LibraryStore::State::offline);
            },
            30000);
    };
    writeCard(cardRoot);

    for (const auto& [name, folder] : libraries) {
        SCOPED_TRACE(name);
        libraryFolder = folder;
        cardroadtest::writeFile(libraryFolder + QStringLiteral("/2026/Alpen/A.JPG"), "aufnahme");
        defaults().setString(LibraryStore::folderKey(), libraryFolder);
        defaults().setString(LibraryStore::volumeKey(), noDisk);
        ASSERT_TRUE(restart(false));
        ASSERT_EQ(model->library().state(), LibraryStore::State::offline);
        ASSERT_TRUE(model->library().diskUnrecognized());
        const QString said = LibraryStore::unrecognizedDiskSentence(libraryFolder);

        const TodayStatusLine hero = model->today().todayStatusLine();
        EXPECT_EQ(hero.title, QStringLiteral("Wähl die Bibliothek noch einmal."));
        EXPECT_EQ(hero.detail, said);
        EXPECT_TRUE(hero.needsLibrary);
        const CardSheetState sheet = model->cardRoad().cardSheetState(*session());
        EXPECT_EQ(sheet.sentence, QStringLiteral("Wähl die Bibliothek noch einmal."));
        EXPECT_EQ(sheet.detail, said);
        ASSERT_TRUE(sheet.action.has_value());
        EXPECT_EQ(sheet.action->kind, CardSheetState::Action::Kind::chooseLibrary);
        EXPECT_EQ(sheet.action->title, QStringLiteral("Bibliothek wählen …"));
        Page page(pageLibrary(&model->library()), {}, true, std::nullopt, new QWidget);
        int chosen = 0;
        page.setChooseLibrary([&chosen] { ++chosen; });
        ASSERT_NE(page.offlineBanner(), nullptr);
        EXPECT_EQ(page.offlineBanner()->titleText(), QStringLiteral("Wähl die Bibliothek noch einmal"));
        EXPECT_TRUE(page.offlineBanner()->detailText().startsWith(said))
            << page.offlineBanner()->detailText().toStdString();
        ASSERT_NE(page.offlineBanner()->chooseButton(), nullptr);
        EXPECT_EQ(page.offlineBanner()->chooseButton()->text(), QStringLiteral("Bibliothek wählen …"));
        page.offlineBanner()->chooseButton()->click();
        EXPECT_EQ(chosen, 1);
        noUnplugged({hero.title, hero.detail, sheet.sentence, sheet.detail.value_or(QString()),
                     page.offlineBanner()->titleText(), page.offlineBanner()->detailText()});
        noUnplugged(model->today().problemLines());
    }

    // The backup: its folder is there with its files, on a disk whose
    // identity is not the stored one.
    libraryFolder = tempPath(QStringLiteral("Bibliothek"));
    cardroadtest::writeFile(backupFolder + QStringLiteral("/2025/Alt/X.JPG"), "alte Kopie");
    defaults().setString(LibraryStore::folderKey(), libraryFolder);
    defaults().setString(LibraryStore::volumeKey(), kelvast::platform::volumeIdentity(libraryFolder).value_or(""));
    defaults().setString(Protection::backupFolderKey, backupFolder);
    defaults().setString(Protection::backupVolumeKey, noDisk);
    ASSERT_TRUE(restart(true));
    ASSERT_FALSE(model->protection().isBackupAvailable());
    ASSERT_TRUE(model->protection().backupDiskUnrecognized());
    const QString said = BackupInventory::unrecognizedDiskSentence(backupFolder);
    const TodayStatusLine hero = model->today().todayStatusLine();
    EXPECT_EQ(hero.title, said);
    EXPECT_EQ(hero.detail, QStringLiteral("Wähl das Backup noch einmal."));
    EXPECT_TRUE(hero.needsBackup);
    CardSession* card = session();
    model->cardRoad().secureCard(*card);
    ASSERT_TRUE(waitFor([&] { return card->securedOnward() && idle(); }));
    const CardSheetState sheet = model->cardRoad().cardSheetState(*card);
    EXPECT_EQ(sheet.detail, said + QStringLiteral(" Wähl das Backup noch einmal."));
    ASSERT_TRUE(sheet.action.has_value());
    EXPECT_EQ(sheet.action->kind, CardSheetState::Action::Kind::setUpBackup);
    EXPECT_EQ(sheet.action->title, QStringLiteral("Anderes Backup wählen …"));
    EXPECT_FALSE(released());
    EXPECT_EQ(roadFilesBelow(backupFolder), QStringList{QStringLiteral("2025/Alt/X.JPG")});
    noUnplugged({hero.title, hero.detail, sheet.sentence, sheet.detail.value_or(QString())});
    const TodayStatusLine after = model->today().todayStatusLine();
    noUnplugged({after.title, after.detail});
    EXPECT_TRUE(after.needsBackup);
}

namespace detail_cardroadendtoend {

/// Every folder and file below `folder` (not `folder` itself; links not
/// followed) with its permission bits, as "0700 d <label>/<path>" lines
/// ("f" for a file) sorted by path.
QStringList roadModesBelow(const QString& folder, const QString& label)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISLNK(info.st_mode))
            continue;
        found << QStringLiteral("%1 %2 %3/%4")
                     .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'))
                     .arg(S_ISDIR(info.st_mode) ? QLatin1Char('d') : QLatin1Char('f'))
                     .arg(label, QDir(folder).relativeFilePath(path));
    }
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) { return a.mid(7) < b.mid(7); });
    return found;
}

/// The lines of `modes` whose bits are not `folders` for a folder and
/// `files` for a file ("0700", "0600").
QStringList roadModesOtherThan(const QStringList& modes, const char* folders, const char* files)
{
    QStringList other;
    for (const QString& line : modes)
        if (!line.startsWith(QLatin1String(line.at(5) == QLatin1Char('d') ? folders : files)))
            other << line;
    return other;
}

/// The lines of `modes` whose path gives its group or others any right.
QStringList roadModesOpenToOthers(const QStringList& modes)
{
    QStringList open;
    for (const QString& line : modes)
        if ((line.left(4).toUInt(nullptr, 8) & 077) != 0)
            open << line;
    return open;
}

const char* const modesVariable = "CARDROAD_MODES_RUN";

} // namespace detail_cardroadendtoend

// The second process of the test below: in its own fresh home, the
// program's start (the boot object builds the model) and a card carried to
// "frei", under the common umask 022. Runs only when started by that test.
TEST_F(CardRoadEndToEndTest, SecondProcessStartsAndFreesACardInAFreshHome)
{
    if (!qEnvironmentVariableIsSet(modesVariable))
        GTEST_SKIP() << "runs as the second process of AFreshStartAndACardRunKeepTheirOwnFilesPrivate";
    ::umask(022);
    const QStringList bases{QStringLiteral("XDG_DATA_HOME"), QStringLiteral("XDG_CACHE_HOME"),
                            QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_RUNTIME_DIR"),
                            QStringLiteral("HOME")};
    for (const QString& base : bases)
        ASSERT_EQ(roadModesBelow(appTestHome() + QLatin1Char('/') + base, base), QStringList()) << "a fresh home";
    writeCard(cardRoot);
    defaults().setString(LibraryStore::folderKey(), libraryFolder);
    defaults().setString(LibraryStore::volumeKey(), kelvast::platform::volumeIdentity(libraryFolder).value_or(""));
    defaults().setString(Protection::backupFolderKey, backupFolder);
    defaults().setString(Protection::backupVolumeKey, kelvast::platform::volumeIdentity(backupFolder).value_or(""));
    services = std::make_unique<RoadServices>();
    services->disks = tempPath(QString());
    services->volumes = {cardVolume()};
    auto boot = std::make_unique<AppBoot>([this] { return std::make_unique<AppModel>(services.get()); });
    AppModel* app = boot->model();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(waitFor([&] { return boot->tidied().isFinished(); }));
    ASSERT_TRUE(waitFor([&] {
        CardSession* card = cardroadtest::firstSession(*app);
        return card && card->isChecked() && cardroadtest::roadIdle(*app);
    }));
    CardSession* card = cardroadtest::firstSession(*app);
    app->cardRoad().performCardLine(card);
    ASSERT_TRUE(waitFor([&] { return !card->wantsRelease() && cardroadtest::roadIdle(*app); }));
    ASSERT_TRUE(cardroadtest::released(*app));
    // Whatever the model writes a moment after a change is written now.
    defaults().sync();
    ASSERT_TRUE(waitFor([&] { return cardroadtest::roadIdle(*app); }));
    kelvast::testing::waitForPools();
    boot.reset();
    kelvast::testing::waitForPools();
    // The thumbnails go to disk on the cache's own threads.
    ThumbnailCache::shared().waitForIdle();

    // Every path below the home's folders and the library's own folder,
    // listed; the recordings in the library and on the backup apart.
    QStringList home;
    QStringList own;
    for (const QString& base : bases)
        for (const QString& line : roadModesBelow(appTestHome() + QLatin1Char('/') + base, base)) {
            home << line;
            if (line.mid(7).section(QLatin1Char('/'), 1, 1) == QLatin1String("Brevlin"))
                own << line;
        }
    const QString kelvastFolder = libraryFolder + QStringLiteral("/.kelvast");
    QStringList kelvast = roadModesBelow(kelvastFolder, QStringLiteral("Bibliothek/.kelvast"));
    struct stat top {};
    ASSERT_EQ(::lstat(QFile::encodeName(kelvastFolder).constData(), &top), 0) << "the library's own folder";
    kelvast.prepend(QStringLiteral("%1 d Bibliothek/.kelvast").arg(top.st_mode & 07777, 4, 8, QLatin1Char('0')));
    QStringList recordings;
    for (const QString& line : roadModesBelow(libraryFolder, QStringLiteral("Bibliothek")))
        if (!line.mid(7).startsWith(QLatin1String("Bibliothek/.kelvast")))
            recordings << line;
    const QStringList backup = roadModesBelow(backupFolder, QStringLiteral("Sicherung"));
    const QString listing = (home + kelvast + recordings + backup).join(QLatin1Char('\n'));
    std::printf("%s\n", qPrintable(listing));

    EXPECT_EQ(roadModesOpenToOthers(home + kelvast), QStringList()) << listing.toStdString();
    ASSERT_TRUE(std::any_of(own.cbegin(), own.cend(), [](const QString& line) { return line.startsWith("0600 f "); }))
        << listing.toStdString();
    EXPECT_EQ(roadModesOtherThan(own + kelvast, "0700", "0600"), QStringList()) << listing.toStdString();
    ASSERT_EQ(roadFilesBelow(libraryFolder).size() - roadFilesBelow(kelvastFolder).size(), 4) << listing.toStdString();
    EXPECT_EQ(roadModesOtherThan(recordings, "0755", "0644"), QStringList()) << listing.toStdString();
    EXPECT_FALSE(backup.isEmpty());
    EXPECT_EQ(roadModesOtherThan(backup, "0755", "0644"), QStringList()) << listing.toStdString();
}

// A fresh home after a start and a card run: every folder the program made
// for itself (below the home and in the library) is 0700 and every file
// 0600, while the recordings in the library and on the backup keep the
// user's umask. The run is a second process, so its home is new.
TEST_F(CardRoadEndToEndTest, AFreshStartAndACardRunKeepTheirOwnFilesPrivate)
{
    QProcess second;
    ASSERT_NO_FATAL_FAILURE(
        startSecondProcess(second, QStringLiteral("CardRoadEndToEndTest.SecondProcessStartsAndFreesACardInAFreshHome"),
                           {{QString::fromLatin1(modesVariable), QStringLiteral("1")}}));
    ASSERT_TRUE(second.waitForStarted(10000));
    ASSERT_TRUE(second.waitForFinished(180000));
    const QByteArray output = second.readAll();
    ASSERT_EQ(second.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(second.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace quorvel::testing

namespace quorvel::testing {

// While a card is imported, checked, backed up and freed, and the user rates
// a new recording and tells what its adventure was, the GUI thread never
// flushes or renames a file: the settings, the stores and the caches are
// written on other threads, and what the stores were handed is on the disk
// once their writer has drained.
TEST_F(CardRoadEndToEndTest, TheGuiThreadNeverFlushesNorRenamesAFileDuringACardRun)
{
    using kelvast::posix::faults::Call;
    writeCard(cardRoot);
    kelvast::posix::faults::Scope faults;
    std::mutex lock;
    QStringList onGuiThread;
    const QThread* gui = QCoreApplication::instance()->thread();
    for (const auto& [call, name] :
         {std::pair{Call::fsync, "fsync"}, std::pair{Call::fdatasync, "fdatasync"}, std::pair{Call::syncfs, "syncfs"},
          std::pair{Call::rename, "rename"}, std::pair{Call::renameat2, "renameat2"}}) {
        kelvast::posix::faults::add(
            kelvast::posix::faults::observe(call, [&lock, &onGuiThread, gui, name = name](long) {
                if (QThread::currentThread() != gui)
                    return;
                std::lock_guard guard(lock);
                onGuiThread << QString::fromLatin1(name);
            }).always());
    }
    start(true);
    model->cardRoad().performCardLine(session());
    ASSERT_TRUE(
        waitFor([this] { return !model->library().files().isEmpty() && !model->library().trips().isEmpty(); }, 120000));
    const QString rated = model->library().files().first().path.string();
    model->ratings().set(4, rated);
    model->library().setKind(kelvast::TripKind::shoot, model->library().trips().first());
    ASSERT_TRUE(settled());
    ASSERT_TRUE(released());
    defaults().sync();
    kelvast::platform::OwnFileWriter::shared().drain();
    {
        std::lock_guard guard(lock);
        EXPECT_TRUE(onGuiThread.isEmpty()) << onGuiThread.join(QLatin1Char(' ')).toStdString();
    }

    // What the stores were handed is what their files hold.
    const kelvast::Json ratings = kelvast::Json::parse(
        cardroadtest::readFile(SupportFile::url(QStringLiteral("ratings"), libraryFolder)).toStdString(), nullptr,
        false);
    ASSERT_TRUE(ratings.is_object()) << ratings.dump();
    EXPECT_EQ(ratings.value(rated.toStdString(), kelvast::Json()), kelvast::Json(4)) << ratings.dump();
    const QByteArray arrangement =
        cardroadtest::readFile(SupportFile::supportFolder() + QLatin1Char('/') + kelvast::TripArrangement::fileName());
    EXPECT_TRUE(arrangement.contains(model->library().trips().first().folder.toUtf8())) << arrangement.toStdString();
}

} // namespace quorvel::testing
