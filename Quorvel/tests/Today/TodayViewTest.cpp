// The today page over a central model with a library, a protection and a
// night run the tests set: the step actions, the status block's button, the
// page-bar items, the coalesced rebuild, and the page in five states (each
// saved as PNG under the build folder).

#include "Quorvel/Today/TodayView.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/TodayReadings.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/SetupSheets/PlaceSetupSheets.h"
#include "Quorvel/SetupSteps/SetupSheetDialog.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/Today/NightUploadViews.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "files/VolumeCheck.h"
#include "platform/Defaults.h"
#include "platform/WebAuthSession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel::testing {

namespace detail_todayviewtest_library {

/// Sets the library folder as chosen by the user: its disk is stored, so a
/// folder on the system disk counts as the library (one found without a
/// stored disk there would not).
template <typename Library> void useLibraryOnItsDisk(Library& library, const QString& folder)
{
    recordLibraryDisk(folder);
    library.setFolder(folder);
}

} // namespace detail_todayviewtest_library

using namespace detail_todayviewtest_library;

namespace detail_todayviewtest {

class TodayLibrary : public LibraryStore {
public:
    using LibraryStore::LibraryStore;
    using LibraryStore::setFolder;
    using LibraryStore::setScanProblem;
    using LibraryStore::setState;
    using LibraryStore::setTrips;
};

class TodayProtection : public Protection {
public:
    using Protection::Protection;
    using Protection::setBackupFolder;
    using Protection::setCompare;
    using Protection::setPhase;
    int compares = 0;
    QList<std::pair<std::optional<kelvast::SyncScope>, std::optional<kelvast::SyncScope>>> securing;
    void startCompare() override { ++compares; }
    void startSecuring(const std::optional<kelvast::SyncScope>& backup,
                       const std::optional<kelvast::SyncScope>& cloud) override
    {
        securing.append({backup, cloud});
    }
};

class TodayNight : public NightUploadService {
public:
    using NightUploadService::NightUploadService;
    using NightUploadService::setPausedUntil;
    using NightUploadService::setRunState;
    int followers() const { return receivers(SIGNAL(changed())); }
};

class TodayServices : public AppServices {
public:
    explicit TodayServices(QString arrangementFile) : m_arrangementFile(std::move(arrangementFile)) {}
    TodayLibrary* library = nullptr;
    TodayProtection* protection = nullptr;
    TodayNight* night = nullptr;

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<SetVolumesMonitor>(); }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.arrangementFile = m_arrangementFile;
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        auto made = std::make_unique<TodayLibrary>(environment);
        library = made.get();
        return made;
    }
    std::unique_ptr<Protection> makeProtection(LibraryStore& store, kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<TodayProtection>(store, oneDrive);
        protection = made.get();
        return made;
    }
    std::unique_ptr<NightUploadService> makeNightUpload(Protection& owner) override
    {
        auto made = std::make_unique<TodayNight>(owner);
        night = made.get();
        return made;
    }

private:
    QString m_arrangementFile;
};

kelvast::Trip todayTrip(const QString& folder, const QString& title, int photos)
{
    kelvast::Trip trip;
    trip.folder = folder;
    trip.title = title;
    for (int i = 0; i < photos; ++i)
        trip.photos.append(kelvast::LibraryFile{
            *kelvast::RelativePath::make(folder + QStringLiteral("/p%1.jpg").arg(i)), 1000, std::nullopt});
    return trip;
}

} // namespace detail_todayviewtest

using namespace detail_todayviewtest;

class TodayViewTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        services = std::make_unique<TodayServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    /// A ready library with `count` adventures.
    void readyLibrary(int count)
    {
        QList<kelvast::Trip> trips;
        for (int i = 0; i < count; ++i)
            trips.append(todayTrip(QStringLiteral("2026/Reise %1").arg(i), QStringLiteral("Reise %1").arg(i), 2));
        // The folder is there, so the store keeps the library ready.
        QDir().mkpath(tempPath(QStringLiteral("Bibliothek")));
        // Chosen on the disk it lies on, as a library in use is.
        useLibraryOnItsDisk(*services->library, tempPath(QStringLiteral("Bibliothek")));
        // A new folder is read first; the adventures are set once that is
        // done. The read is started here rather than left to the next volume
        // round, which would otherwise read the folder again later and
        // replace the adventures set below.
        services->library->refresh();
        // The metadata pass that follows the read derives the adventures from
        // the files again, so the adventures are set only once it is done.
        ASSERT_TRUE(waitFor(
            [this] {
                return services->library->state() == LibraryStore::State::ready && !services->library->isRefreshing()
                    && !services->library->metadataProgress();
            },
            30000));
        services->library->setTrips(trips);
        services->library->setState(LibraryStore::State::ready);
        QCoreApplication::processEvents();
        ASSERT_EQ(services->library->state(), LibraryStore::State::ready);
    }

    std::unique_ptr<TodayServices> services;
    std::unique_ptr<AppModel> model;
};

TEST_F(TodayViewTest, StepActionsReachTheirStores)
{
    using Step = kelvast::TodayAgenda::Step;
    using Direction = kelvast::SyncScope::Direction;
    TodayProtection& protection = *services->protection;

    model->today().performTodayStep(Step::secure(3));
    ASSERT_EQ(protection.securing.size(), 1);
    EXPECT_FALSE(protection.securing[0].first) << "the stored scopes apply";
    EXPECT_FALSE(protection.securing[0].second);

    // "excluded" clears both folder sets and keeps the directions.
    protection.setCloudScope(kelvast::SyncScope(Direction::uploadOnly, QSet<QString>{QStringLiteral("2026/A")}));
    protection.setBackupScope(kelvast::SyncScope(Direction::downloadOnly, QSet<QString>{}));
    model->today().performTodayStep(Step::excluded(2));
    EXPECT_EQ(protection.cloudScope(), kelvast::SyncScope(Direction::uploadOnly));
    EXPECT_EQ(protection.backupScope(), kelvast::SyncScope(Direction::downloadOnly));
    EXPECT_TRUE(defaults().contains(kelvast::SyncScope::cloudDefaultsKey));
    EXPECT_TRUE(defaults().contains(kelvast::SyncScope::backupDefaultsKey));

    // Fetching from OneDrive: nothing to the backup disk, downloads of the OneDrive-only folders.
    model->today().performTodayStep(Step::fetchFromOneDrive(4));
    ASSERT_EQ(protection.securing.size(), 2);
    EXPECT_EQ(protection.securing[1].first, kelvast::SyncScope(Direction::uploadOnly, QSet<QString>{}));
    ASSERT_TRUE(protection.securing[1].second);
    EXPECT_EQ(protection.securing[1].second->direction, Direction::downloadOnly);

    model->today().performTodayStep(Step::compare());
    EXPECT_EQ(protection.compares, 1);

    // Resume clears the interruption and compares, then secures.
    protection.setInterruption(Protection::Interruption{});
    model->today().performTodayStep(Step::resume());
    EXPECT_FALSE(protection.interruption());
    EXPECT_TRUE(protection.secureAfterCheck());
    EXPECT_EQ(protection.compares, 2);

    model->today().performTodayStep(Step::overdue(1));
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignments());
    model->today().performTodayStep(Step::newExports(1));
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::postPlan());
    // "OneDrive verbinden" opens the Microsoft sign-in in the browser.
    QStringList signIns;
    const auto browserBefore = kelvast::platform::WebAuthSession::setBrowser([&signIns](const QString& url) {
        signIns.append(url);
        return true;
    });
    model->today().performTodayStep(Step::setUpBackup());
    EXPECT_EQ(model->oneDrive().state(), kelvast::OneDriveService::State::signingIn);
    ASSERT_EQ(signIns.size(), 1);
    EXPECT_TRUE(QUrl(signIns[0]).path().endsWith(QStringLiteral("/authorize"))) << signIns[0].toStdString();
    EXPECT_NE(model->windowState().setupSheet(), SetupSheet::backup());
    // While that sign-in waits, the step offers the backup sheet instead.
    model->today().performTodayStep(Step::setUpBackup());
    EXPECT_EQ(signIns.size(), 1);
    EXPECT_EQ(model->windowState().setupSheet(), SetupSheet::backup());
    kelvast::platform::WebAuthSession::setBrowser(browserBefore);

    int opened = 0;
    model->openMainWindow = [&opened] { ++opened; };
    QSignalSpy departure(&model->windowState(), &WindowState::showsDepartureCheckChanged);
    model->today().performTodayStep(Step::departureCheck());
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(model->windowState().showsDepartureCheck());
    model->today().openDepartureCheck();
    EXPECT_EQ(departure.count(), 1) << "observers hear only a real change";

    // Plugging in has no action.
    model->today().performTodayStep(Step::plugIn(QStringLiteral("T7")));
    EXPECT_EQ(protection.securing.size(), 2);
}

TEST_F(TodayViewTest, ReconnectingOneDriveOpensTheSignInInTheBrowser)
{
    using Step = kelvast::TodayAgenda::Step;
    QStringList browsed;
    const auto before = kelvast::platform::WebAuthSession::setBrowser([&browsed](const QString& url) {
        browsed.append(url);
        return true;
    });
    ASSERT_EQ(model->oneDrive().state(), kelvast::OneDriveService::State::signedOut);
    model->today().performTodayStep(Step::reconnectOneDrive());
    EXPECT_EQ(model->oneDrive().state(), kelvast::OneDriveService::State::signingIn);
    ASSERT_EQ(browsed.size(), 1);
    EXPECT_TRUE(QUrl(browsed[0]).path().endsWith(QStringLiteral("/authorize"))) << browsed[0].toStdString();
    // A second press while the browser is open starts no second sign-in.
    model->today().performTodayStep(Step::reconnectOneDrive());
    EXPECT_EQ(browsed.size(), 1);
    kelvast::platform::WebAuthSession::setBrowser(before);
}

TEST_F(TodayViewTest, QuietActionsPauseCopyAndNightRun)
{
    TodayNight& night = *services->night;
    model->today().runQuietAction(TodayStatusLine::QuietKind::pauseCopy);
    EXPECT_TRUE(services->protection->pauseRequested());
    EXPECT_EQ(model->today().pauseAction().title, QStringLiteral("Pause"));

    night.setRunState(kelvast::NightLog(QDateTime::currentDateTimeUtc(), 10, 1000), 250, {});
    EXPECT_EQ(model->today().pauseAction().title, QStringLiteral("Pause bis 20:00"));
    model->today().runQuietAction(TodayStatusLine::QuietKind::pauseNight);
    ASSERT_TRUE(night.pausedUntil());
    EXPECT_EQ(night.pausedUntil()->toTimeZone(QTimeZone::systemTimeZone()).time(), QTime(20, 0));
    model->today().runQuietAction(TodayStatusLine::QuietKind::resumeNight);
    EXPECT_FALSE(night.pausedUntil());

    const QTimeZone berlin("Europe/Berlin");
    EXPECT_EQ(NightUploadService::nextEvening(QDateTime(QDate(2026, 10, 14), QTime(19, 59), berlin), berlin),
              QDateTime(QDate(2026, 10, 14), QTime(20, 0), berlin));
    EXPECT_EQ(NightUploadService::nextEvening(QDateTime(QDate(2026, 10, 14), QTime(20, 0), berlin), berlin),
              QDateTime(QDate(2026, 10, 15), QTime(20, 0), berlin));
}

TEST_F(TodayViewTest, ReadingsOfTheModel)
{
    readyLibrary(2);
    EXPECT_EQ(model->tripTitle(QStringLiteral("2026/Reise 1")), QStringLiteral("Reise 1"));
    EXPECT_EQ(model->tripTitle(QStringLiteral("2026/reise 1")), std::nullopt) << "exact comparison";
    EXPECT_EQ(model->today().todayStatusLine().title,
              QStringLiteral("Deine Bibliothek liegt nur auf ")
                  + LibraryLocation(tempPath(QStringLiteral("Bibliothek"))).driveName + QLatin1Char('.'));
    EXPECT_EQ(model->today().todaySteps(),
              QList<kelvast::TodayAgenda::Step>{kelvast::TodayAgenda::Step::setUpBackup()});
    services->library->setScanProblem(QStringLiteral("Ein Ordner ist nicht lesbar."));
    EXPECT_EQ(model->today().problemLines(), QStringList{QStringLiteral("Ein Ordner ist nicht lesbar.")});
    services->library->setState(LibraryStore::State::scanning);
    EXPECT_TRUE(model->today().todaySteps().isEmpty());
    // No mounted drives: no backup candidates.
    EXPECT_TRUE(model->places().backupDrives(model->library().folder()).isEmpty());
}

TEST_F(TodayViewTest, BackupCandidatesComeFromTheMountedVolumes)
{
    auto& monitor = static_cast<SetVolumesMonitor&>(model->monitor());
    MountedVolume small{
        QStringLiteral("/media/anna/Klein"), QStringLiteral("Klein"), std::nullopt, false, std::nullopt, 1000, 100};
    MountedVolume big{
        QStringLiteral("/media/anna/Gross"), QStringLiteral("Gross"), std::nullopt, false, std::nullopt, 9000, 5000};
    // The drive of the library folder (below the test's folder) is no candidate.
    MountedVolume library{m_dir.path(), QStringLiteral("T7"), std::nullopt, false, std::nullopt, 9000, 8000};
    monitor.setVolumes({small, big, library});
    monitor.rescan();
    ASSERT_TRUE(waitFor([&] { return model->monitor().volumes().size() == 3; }));
    const QList<kelvast::SetupFlow::Drive> drives =
        model->places().backupDrives(tempPath(QStringLiteral("Bibliothek")));
    ASSERT_EQ(drives.size(), 2);
    EXPECT_EQ(drives[0].name, QStringLiteral("Gross")) << "most free space first";
    EXPECT_EQ(drives[1].name, QStringLiteral("Klein"));

    // The status block offers the first candidate for "set up backup".
    readyLibrary(0);
    TodayView view(model->todayFaces(), &AppNotices::shared());
    view.resize(900, 700);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.status());
    QAbstractButton* button = view.status()->button();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("„Gross“ als Backup verwenden"));
    EXPECT_EQ(button->shortcut(), QKeySequence(Qt::Key_Return));
    button->click();
    EXPECT_EQ(model->windowState().setupSheet(), SetupSheet::useAsBackup(QStringLiteral("/media/anna/Gross")));
    EXPECT_TRUE(view.stepRows().isEmpty()) << "the primary step is not listed again";
    // The backup sheet it opens starts on its summary with that disk.
    QPointer<SetupSheetDialog> shown;
    presentSetupSheet(shown, model->windowState().setupSheet(), model->setupFaces(), &view,
                      [this](const std::optional<SetupSheet>& next) { model->windowState().setSetupSheet(next); });
    ASSERT_TRUE(shown);
    auto* backup = shown->findChild<BackupSetupSheet*>();
    ASSERT_TRUE(backup);
    EXPECT_TRUE(backup->trail().isSummary());
    ASSERT_TRUE(backup->pending());
    EXPECT_TRUE(backup->pending()->url.startsWith(QStringLiteral("/media/anna/Gross/")));
    shown->reject();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->windowState().setupSheet());
}

TEST_F(TodayViewTest, PageInFiveStates)
{
    // 1. No library: "Bibliothek wählen …" opens the library setup sheet.
    {
        TodayView view(model->todayFaces(), &AppNotices::shared());
        saveGrab(&view, QStringLiteral("today-no-library"), QSize(900, 600));
        ASSERT_TRUE(view.status());
        EXPECT_EQ(view.status()->hero()->titleLabel()->text(), QStringLiteral("Wo liegen deine Fotos?"));
        ASSERT_TRUE(view.status()->button());
        EXPECT_EQ(view.status()->button()->text(), QStringLiteral("Bibliothek wählen …"));
        view.status()->button()->click();
        EXPECT_EQ(model->windowState().setupSheet(), SetupSheet::library());
        EXPECT_TRUE(view.stepRows().isEmpty());
        EXPECT_FALSE(view.recent());
        EXPECT_TRUE(view.protocolItem()->isHidden());
        EXPECT_TRUE(view.detailsItem()->isHidden());
    }
    // 2. Ready without a second place, ten adventures: the step is the
    // block's button and the first three adventures are listed.
    readyLibrary(10);
    {
        TodayView view(model->todayFaces(), &AppNotices::shared());
        saveGrab(&view, QStringLiteral("today-no-backup"), QSize(900, 700));
        ASSERT_TRUE(view.status()->button());
        EXPECT_EQ(view.status()->button()->text(), kelvast::TodayAgenda::Step::setUpBackup().action());
        int signIns = 0;
        const auto browserBefore = kelvast::platform::WebAuthSession::setBrowser([&signIns](const QString&) {
            ++signIns;
            return true;
        });
        view.status()->button()->click();
        EXPECT_EQ(signIns, 1) << "the button starts the OneDrive sign-in";
        EXPECT_EQ(model->oneDrive().state(), kelvast::OneDriveService::State::signingIn);
        kelvast::platform::WebAuthSession::setBrowser(browserBefore);
        ASSERT_TRUE(view.recent());
        EXPECT_EQ(view.recent()->title(), QStringLiteral("Zuletzt unterwegs"));
        ASSERT_EQ(view.recent()->rows().size(), 3);
        EXPECT_EQ(view.recent()->rows()[0]->periodLabel()->text(), QStringLiteral("2 Fotos"))
            << "no capture dates: the counts";
        view.recent()->rows()[1]->open();
        ASSERT_TRUE(model->windowState().requestedSelection());
        EXPECT_EQ(model->windowState().requestedSelection()->which, SidebarSelection::Case::trip);
    }
    // 3. Copying: the quiet "Pause" and the progress track.
    services->protection->setPhase(Protection::Phase::copying, QStringLiteral("OneDrive"),
                                   ProtectionPhaseCounts{1, 1234, 250, 1000});
    {
        TodayView view(model->todayFaces(), &AppNotices::shared());
        saveGrab(&view, QStringLiteral("today-copying"), QSize(900, 700));
        EXPECT_EQ(view.status()->hero()->titleLabel()->text(),
                  QStringLiteral("Sichere 1 von 1.234 Dateien · OneDrive"));
        ASSERT_TRUE(view.status()->button());
        EXPECT_EQ(view.status()->button()->text(), QStringLiteral("Pause"));
        EXPECT_FALSE(view.status()->progress()->isHidden());
        EXPECT_DOUBLE_EQ(view.status()->progress()->fraction(), 0.25);
        EXPECT_TRUE(view.problems() == nullptr) << "no problem lines while copying";
        view.status()->button()->click();
        EXPECT_TRUE(services->protection->pauseRequested());
    }
    services->protection->setPhase(Protection::Phase::idle);
    // 4. A night run: its card in place of the status block, "Pause bis
    // 20:00", and the "protokoll" item.
    services->night->setRunState(kelvast::NightLog(QDateTime::currentDateTimeUtc(), 10, 4'000'000'000), 1'000'000'000,
                                 QStringLiteral("Lädt Reise 0"));
    {
        TodayView view(model->todayFaces(), &AppNotices::shared());
        saveGrab(&view, QStringLiteral("today-night"), QSize(900, 700));
        EXPECT_FALSE(view.status());
        ASSERT_TRUE(view.nightCard());
        EXPECT_EQ(view.nightCard()->pill()->text(), QStringLiteral("Lädt · 25 %"));
        EXPECT_EQ(view.nightCard()->pauseButton()->text(), QStringLiteral("Pause bis 20:00"));
        EXPECT_EQ(view.nightCard()->activity()->text(), QStringLiteral("Lädt Reise 0"));
        EXPECT_TRUE(view.stepRows().isEmpty()) << "the primary step is offered nowhere during a night run";
        EXPECT_FALSE(view.protocolItem()->isHidden());
        view.protocolItem()->click();
        EXPECT_TRUE(model->windowState().showsNightUpload());
    }
    services->night->setRunState(std::nullopt, 0, {});
    // 5. Offline library with a notice: no steps, no adventures, the notice with "Ausblenden".
    services->library->setState(LibraryStore::State::offline);
    AppNotices::shared().addMessage(QStringLiteral("Eine Karte konnte nicht gelesen werden."));
    {
        TodayView view(model->todayFaces(), &AppNotices::shared());
        saveGrab(&view, QStringLiteral("today-offline"), QSize(760, 600));
        EXPECT_TRUE(view.status()->hero()->titleLabel()->text().endsWith(QStringLiteral(" ist nicht angesteckt.")));
        EXPECT_FALSE(view.recent());
        ASSERT_TRUE(view.problems());
        const QList<QLabel*> lines = view.problems()->findChildren<QLabel*>(QStringLiteral("problemLine"));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0]->text(), QStringLiteral("Eine Karte konnte nicht gelesen werden."));
        QList<LinkButton*> dismiss = view.problems()->findChildren<LinkButton*>();
        ASSERT_EQ(dismiss.size(), 1);
        dismiss[0]->click();
        EXPECT_TRUE(AppNotices::shared().messages().isEmpty());
    }
}

// A backup folder inside the library is no second place: the block says so
// and its one button opens the backup's choice.
TEST_F(TodayViewTest, ABackupThatIsNoSecondPlaceOffersAnotherBackup)
{
    readyLibrary(2);
    services->protection->setBackupFolder(tempPath(QStringLiteral("Bibliothek/Quorvel-Backup")));
    services->protection->checkBackupPlace();
    const QString inside =
        QStringLiteral("Der Ordner liegt in der Bibliothek. Wähl einen Ordner auf einer anderen Platte.");
    ASSERT_EQ(services->protection->backupNotSecondPlace(), inside);
    TodayView view(model->todayFaces(), &AppNotices::shared());
    saveGrab(&view, QStringLiteral("today-backup-inside"), QSize(900, 600));
    ASSERT_TRUE(view.status());
    EXPECT_EQ(view.status()->hero()->titleLabel()->text(),
              QStringLiteral("Deine Bibliothek liegt nur auf ")
                  + LibraryLocation(tempPath(QStringLiteral("Bibliothek"))).driveName + QLatin1Char('.'));
    ASSERT_TRUE(view.status()->button());
    EXPECT_EQ(view.status()->button()->text(), QStringLiteral("Anderes Backup wählen …"));
    view.status()->button()->click();
    EXPECT_EQ(model->windowState().setupSheet(), SetupSheet::backup());
}

TEST_F(TodayViewTest, ChangesRebuildOncePerTurnAndTicksOnlyMoveProgress)
{
    readyLibrary(2);
    TodayView view(model->todayFaces(), &AppNotices::shared());
    QCoreApplication::processEvents();
    const int before = view.rebuilds();
    // Several store changes in one turn: one rebuild.
    services->library->setScanProblem(QStringLiteral("A"));
    services->library->setScanProblem(QStringLiteral("B"));
    services->protection->setInterruption(Protection::Interruption{});
    EXPECT_EQ(view.rebuilds(), before);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.rebuilds(), before + 1);
    // The resume step is the block's button, so the list leaves it out.
    EXPECT_TRUE(view.stepRows().isEmpty());
    ASSERT_TRUE(view.status()->button());
    EXPECT_EQ(view.status()->button()->text(), kelvast::TodayAgenda::Step::resume().action().value_or(QString()));
}

// A compare or a copy reports many times a second: the page keeps its
// widgets and only moves their texts and marks, so it never goes blank in
// between; a rebuild that is due shows its new widgets at once.
TEST_F(TodayViewTest, ProgressReportsMoveThePageInPlaceAndARebuildShowsAtOnce)
{
    readyLibrary(3);
    TodayView view(model->todayFaces(), &AppNotices::shared());
    view.resize(900, 700);
    view.show();
    QCoreApplication::processEvents();
    Protection::CompareProgress progress;
    progress.library = {0, 400, false};
    progress.libraryPlace = QStringLiteral("SSD");
    services->protection->setCompare(progress);
    services->protection->setPhase(Protection::Phase::hashing, QStringLiteral("SSD"), {0, 400, 0, 0});
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.status());
    ASSERT_TRUE(view.status()->button());
    EXPECT_EQ(view.status()->button()->text(), QStringLiteral("Abbrechen"));
    const int before = view.rebuilds();
    const QPointer<TodayStatus> status = view.status();
    const QPointer<RecentAdventures> recent = view.recent();
    const QString first = view.status()->hero()->detailLabel()->text();
    // A volume round of the model may read the library folder again
    // meanwhile: each such change may rebuild the page once.
    QSignalSpy libraryState(services->library, &LibraryStore::stateChanged);
    QSignalSpy libraryTrips(services->library, &LibraryStore::tripsChanged);
    for (int done = 20; done <= 400; done += 20) {
        progress.library.done = done;
        services->protection->setCompare(progress);
        services->protection->setPhase(Protection::Phase::hashing, QStringLiteral("SSD"), {done, 400, 0, 0});
        QCoreApplication::processEvents();
    }
    const int libraryChanges = int(libraryState.count() + libraryTrips.count());
    EXPECT_LE(view.rebuilds(), before + libraryChanges) << "progress alone builds nothing anew";
    if (libraryChanges == 0) {
        EXPECT_EQ(view.status(), status.data());
        EXPECT_EQ(view.recent(), recent.data());
    }
    EXPECT_EQ(view.status()->hero()->detailLabel()->text(), model->today().todayStatusLine().detail);
    EXPECT_NE(view.status()->hero()->detailLabel()->text(), first) << first.toStdString();

    // The end of the pass changes what the block offers: one rebuild, and
    // the new widgets are up before control returns to the event loop.
    services->protection->setCompare(std::nullopt);
    services->protection->setPhase(Protection::Phase::idle);
    QCoreApplication::processEvents();
    EXPECT_GE(view.rebuilds(), before + 1);
    view.refresh();
    ASSERT_TRUE(view.status());
    EXPECT_TRUE(view.status()->isVisible());
    if (view.recent()) {
        EXPECT_EQ(view.recent()->isVisible(), !view.recent()->trips().isEmpty());
    }
    EXPECT_FALSE(view.status()->geometry().isEmpty());
}

TEST_F(TodayViewTest, TheNightRunIsFollowedByEveryLiveViewAndByNoneThatIsGone)
{
    readyLibrary(2);
    // The model's own parts (the widget snapshot among them) follow it too.
    const int ownFollowers = services->night->followers();
    TodayView kept(model->todayFaces(), &AppNotices::shared());
    for (int i = 0; i < 3; ++i)
        TodayView(model->todayFaces(), &AppNotices::shared()); // each made and gone again
    QCoreApplication::processEvents();
    const int before = kept.rebuilds();
    services->night->setRunState(kelvast::NightLog(QDateTime::currentDateTimeUtc(), 10, 1000), 250, {});
    QCoreApplication::processEvents();
    EXPECT_EQ(kept.rebuilds(), before + 1);
    EXPECT_EQ(services->night->followers(), ownFollowers + 1) << "no follower is left behind by a closed view";
    services->night->setRunState(std::nullopt, 0, {});
}

TEST_F(TodayViewTest, ARebuildWhileAnAdventuresMenuIsOpenTakesTheMenuAlong)
{
    readyLibrary(3);
    TodayView view(model->todayFaces(), &AppNotices::shared());
    view.resize(900, 700);
    view.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.recent());
    ASSERT_EQ(view.recent()->rows().size(), 3);
    QPointer<RecentAdventureRow> row = view.recent()->rows()[0];
    const int before = view.rebuilds();

    // While the row's menu is open, a change rebuilds the page: the old rows
    // are deleted from within whatever loop runs the menu.
    QPointer<QMenu> opened;
    QTimer::singleShot(0, &view, [&] {
        opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        view.refresh();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    // A menu still open is closed, as a click elsewhere would.
    QTimer::singleShot(40, &view, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), row->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(row, &event);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 120)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // At least the one rebuild asked for; a volume round of the model may
    // read the library folder again meanwhile and rebuild once more.
    EXPECT_GE(view.rebuilds(), before + 1);
    EXPECT_FALSE(row) << "the old row is gone";
    EXPECT_FALSE(opened) << "its menu went with it";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The period column of "Zuletzt unterwegs" is narrow: a long date range
// ends in "…" (whole in its tool tip), a short one shows whole, and no text
// is ever cut at the column's edge.
TEST_F(TodayViewTest, ALongPeriodOfARecentAdventureEndsInAnEllipsis)
{
    const auto dated = [](const QString& folder, const QString& title, const QList<QDate>& days) {
        kelvast::Trip trip = todayTrip(folder, title, int(days.size()));
        for (qsizetype i = 0; i < days.size(); ++i) {
            kelvast::MediaFacts facts = trip.facts.value(trip.photos[i].path);
            facts.captured = QDateTime(days[i], QTime(12, 0));
            trip.facts.insert(trip.photos[i].path, facts);
        }
        return trip;
    };
    QDir().mkpath(tempPath(QStringLiteral("Bibliothek")));
    useLibraryOnItsDisk(*services->library, tempPath(QStringLiteral("Bibliothek")));
    services->library->refresh();
    ASSERT_TRUE(waitFor(
        [this] {
            return services->library->state() == LibraryStore::State::ready && !services->library->isRefreshing()
                && !services->library->metadataProgress();
        },
        30000));
    const kelvast::Trip longTrip =
        dated(QStringLiteral("2025/Weltreise"), QStringLiteral("Weltreise"), {QDate(2025, 5, 3), QDate(2026, 12, 19)});
    const kelvast::Trip shortTrip =
        dated(QStringLiteral("2026/Ausflug"), QStringLiteral("Ausflug"), {QDate(2026, 10, 3), QDate(2026, 10, 3)});
    services->library->setTrips({longTrip, shortTrip});
    services->library->setState(LibraryStore::State::ready);
    QCoreApplication::processEvents();

    TodayView view(model->todayFaces(), &AppNotices::shared());
    view.resize(520, 700);
    view.show();
    ASSERT_TRUE(waitFor([&] { return view.recent() && view.recent()->rows().size() == 2; }));
    QHash<QString, QLabel*> periods;
    for (RecentAdventureRow* row : view.recent()->rows())
        periods.insert(row->trip().title, row->periodLabel());
    ASSERT_EQ(periods.size(), 2) << view.recent()->rows().size();

    const QString longText = *longTrip.periodText();
    QLabel* longPeriod = periods.value(QStringLiteral("Weltreise"));
    const QFontMetrics metrics(longPeriod->font());
    // The label elides once the layout has given it its width.
    EXPECT_TRUE(waitFor([&] { return longPeriod->text().endsWith(QStringLiteral("…")); }))
        << longPeriod->text().toStdString();
    ASSERT_GT(metrics.horizontalAdvance(longText), longPeriod->width()) << "the range must not fit";
    EXPECT_TRUE(longText.startsWith(longPeriod->text().chopped(1)));
    EXPECT_LE(metrics.horizontalAdvance(longPeriod->text()), longPeriod->width());
    EXPECT_EQ(longPeriod->toolTip(), longText);

    QLabel* shortPeriod = periods.value(QStringLiteral("Ausflug"));
    EXPECT_EQ(shortPeriod->text(), *shortTrip.periodText());
    EXPECT_LE(QFontMetrics(shortPeriod->font()).horizontalAdvance(shortPeriod->text()), shortPeriod->width());
    EXPECT_TRUE(shortPeriod->toolTip().isEmpty());
}

// The window asks the page to read the model again after each library
// change: the page reads it once for all such requests and the model's own
// changes of the turn, and builds anew only when what it lists changed.
TEST_F(TodayViewTest, ARequestedCheckBuildsOnceWithTheLastStateAndOnlyWhenTheListChanged)
{
    readyLibrary(3);
    TodayView view(model->todayFaces(), &AppNotices::shared());
    view.resize(900, 700);
    view.show();
    ASSERT_TRUE(waitFor([&] { return view.recent() && view.recent()->rows().size() == 3; }));
    auto* watch = view.findChild<TodayWatch*>();
    ASSERT_TRUE(watch);
    QSignalSpy checks(watch, &TodayWatch::changed);
    const int before = view.rebuilds();
    const QPointer<RecentAdventures> recent = view.recent();

    // Nothing changed: the page is read once and keeps its widgets.
    for (int i = 0; i < 3; ++i)
        view.requestCheck();
    EXPECT_EQ(view.rebuilds(), before) << "read on the next turn, not now";
    ASSERT_TRUE(waitFor([&] { return checks.count() >= 1; }));
    EXPECT_EQ(checks.count(), 1);
    EXPECT_EQ(view.rebuilds(), before);
    EXPECT_EQ(view.recent(), recent.data());

    // Requests around two library changes of one turn: one build, with the last adventures.
    checks.clear();
    view.requestCheck();
    services->library->setTrips({todayTrip(QStringLiteral("2026/Zwischenstand"), QStringLiteral("Zwischenstand"), 1)});
    view.requestCheck();
    services->library->setTrips({todayTrip(QStringLiteral("2026/Insel"), QStringLiteral("Insel"), 2),
                                 todayTrip(QStringLiteral("2026/Berge"), QStringLiteral("Berge"), 1)});
    view.requestCheck();
    ASSERT_TRUE(waitFor([&] { return checks.count() >= 1 && view.rebuilds() > before; }));
    ASSERT_TRUE(view.recent());
    QStringList titles;
    for (RecentAdventureRow* row : view.recent()->rows())
        titles.append(row->trip().title);
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Berge"), QStringLiteral("Insel")}));
    EXPECT_EQ(view.rebuilds(), before + 1);
    EXPECT_EQ(checks.count(), 1);
    EXPECT_TRUE(view.recent()->isVisible());
}

// A list about to go hands its adventures over whole (the page lets their
// file lists go on the pool); each row keeps what it still acts on.
// A change builds anew only the parts whose listing it changed, each in
// the old one's place; when the library comes up, the recent adventures
// follow the status block on a turn of their own, so no turn builds the
// whole page.
TEST_F(TodayViewTest, AChangeBuildsOnlyItsPartsAndTheAdventuresFollowOnATurnOfTheirOwn)
{
    readyLibrary(3);
    TodayView view(model->todayFaces(), &AppNotices::shared());
    view.resize(900, 700);
    view.show();
    ASSERT_TRUE(waitFor([&] { return view.recent() && view.recent()->rows().size() == 3; }));
    ASSERT_TRUE(view.status());
    const auto order = [&view] {
        QStringList names;
        auto* column = view.findChild<QWidget*>(QStringLiteral("todayColumn"));
        for (int i = 0; column && i < column->layout()->count(); ++i)
            if (QWidget* shown = column->layout()->itemAt(i)->widget())
                names.append(shown->objectName());
        return names;
    };
    const QStringList before = order();

    // A problem line: the status part only.
    QPointer<TodayStatus> status = view.status();
    QPointer<RecentAdventures> recent = view.recent();
    const int builds = view.rebuilds();
    services->library->setScanProblem(QStringLiteral("Ein Ordner ist nicht lesbar."));
    view.modelChanged();
    EXPECT_EQ(view.rebuilds(), builds + 1);
    EXPECT_FALSE(view.isBuilding());
    ASSERT_TRUE(view.problems());
    EXPECT_NE(view.status(), status.data()) << "the status part is built anew";
    EXPECT_EQ(view.recent(), recent.data()) << "the adventures are kept";
    EXPECT_EQ(order(), before) << "in the old one's place";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(status) << "the old block goes";

    // The library goes and comes back with other adventures: the block at
    // once, the list on a later turn.
    services->library->setScanProblem(QString());
    services->library->setState(LibraryStore::State::scanning);
    view.modelChanged();
    EXPECT_FALSE(view.recent()) << "no list while the library is read";
    services->library->setTrips({todayTrip(QStringLiteral("2026/Insel"), QStringLiteral("Insel"), 2),
                                 todayTrip(QStringLiteral("2026/Berge"), QStringLiteral("Berge"), 1)});
    services->library->setState(LibraryStore::State::ready);
    status = view.status();
    view.modelChanged();
    EXPECT_NE(view.status(), status.data());
    EXPECT_TRUE(view.isBuilding());
    EXPECT_FALSE(view.recent()) << "held for a turn of its own";
    ASSERT_TRUE(waitFor([&] { return !view.isBuilding() && view.recent(); }));
    QStringList titles;
    for (RecentAdventureRow* row : view.recent()->rows())
        titles.append(row->trip().title);
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Berge"), QStringLiteral("Insel")}));
    EXPECT_TRUE(waitFor([&] { return view.recent()->isVisible(); }));
    EXPECT_EQ(order(), before);

    // A whole build meanwhile drops what was held.
    services->library->setState(LibraryStore::State::scanning);
    view.modelChanged();
    services->library->setState(LibraryStore::State::ready);
    view.modelChanged();
    ASSERT_TRUE(view.isBuilding());
    view.refresh();
    EXPECT_FALSE(view.isBuilding());
    ASSERT_TRUE(view.recent());
    EXPECT_EQ(view.recent()->rows().size(), 2);
    EXPECT_EQ(order(), before);
}

TEST_F(TodayViewTest, AListAboutToGoHandsOverItsAdventuresAndItsRowsKeepTheirNames)
{
    readyLibrary(2);
    RecentAdventures list(model->todayFaces(),
                          RecentAdventures::shown(model->sidebarLists(), model->workingMode(), model->library()));
    ASSERT_EQ(list.rows().size(), 2);
    const QList<kelvast::Trip> listed = list.trips();
    ASSERT_EQ(listed.size(), 2);

    const QList<kelvast::Trip> taken = list.takeTrips();
    // The list's own copies and the rows' copies.
    ASSERT_EQ(taken.size(), 4);
    for (const kelvast::Trip& trip : taken) {
        EXPECT_TRUE(listed.contains(trip)) << trip.title.toStdString();
        EXPECT_EQ(trip.photos.size(), 2) << "handed over whole";
    }
    EXPECT_TRUE(list.trips().isEmpty());
    for (RecentAdventureRow* row : list.rows()) {
        const auto original = std::find_if(listed.begin(), listed.end(), [row](const kelvast::Trip& trip) {
            return trip.folder == row->trip().folder;
        });
        ASSERT_NE(original, listed.end()) << row->trip().folder.toStdString();
        EXPECT_EQ(row->trip().title, original->title);
        EXPECT_EQ(row->trip().kind, original->kind);
        EXPECT_TRUE(row->trip().photos.isEmpty());
        EXPECT_TRUE(row->trip().videos.isEmpty());
        EXPECT_TRUE(row->trip().facts.isEmpty());
    }
}

TEST_F(TodayViewTest, ARowsKindMenuGivesTheAdventureTheKindChosen)
{
    readyLibrary(2);
    RecentAdventures list(model->todayFaces(),
                          RecentAdventures::shown(model->sidebarLists(), model->workingMode(), model->library()));
    ASSERT_FALSE(list.rows().isEmpty());
    RecentAdventureRow* row = list.rows().first();
    const QString folder = row->trip().folder;
    const auto kindOf = [&] {
        const LibraryStore& library = model->library();
        const QList<kelvast::Trip> trips = library.trips();
        const auto trip = std::find_if(trips.begin(), trips.end(),
                                       [&](const kelvast::Trip& candidate) { return candidate.folder == folder; });
        return trip == trips.end() ? std::optional<kelvast::TripKind>()
                                   : std::optional(library.arrangement().apply(trips).kind(*trip));
    };
    ASSERT_NE(kindOf(), std::optional(kelvast::TripKind::shoot));

    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), row->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(row, &event);
    auto* menu = row->findChild<QMenu*>(QStringLiteral("adventureMenu"));
    ASSERT_NE(menu, nullptr);
    QAction* shoot = nullptr;
    for (QMenu* kinds : menu->findChildren<QMenu*>())
        for (QAction* action : kinds->actions())
            if (action->text() == kelvast::label(kelvast::TripKind::shoot))
                shoot = action;
    ASSERT_NE(shoot, nullptr);
    EXPECT_FALSE(shoot->isChecked());
    shoot->trigger();

    EXPECT_TRUE(waitFor([&] { return kindOf() == std::optional(kelvast::TripKind::shoot); }));
    menu->close();
}

} // namespace quorvel::testing
