/*
 * Checks the application model as a whole: the order in which it builds and wires its services,
 * how mounted cards become sessions and announcements, when card releases are entered and revoked,
 * and what it keeps in the defaults. The model asks a factory for its services, and that factory
 * logs each request and hands out fakes for the volumes, the library and the protection. Setting a
 * fake's state notifies nobody, so a test changes the state first and then calls the model method,
 * or the callback, that would follow. Session values are likewise filled in by a hook or by hand
 * instead of by a real comparison. The model must be built before a fake can be reached.
 */
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/KelvastApp/QuitGuard.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "ingest/CardScanner.h"

#include <QFile>

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>

namespace quorvel::testing {

class FakeVolumeMonitor : public VolumeMonitor {
public:
    // Only the list changes here. A test that wants the model to react calls `onChange` or
    // `volumesChanged` itself.
    void setVolumes(const QList<MountedVolume>& volumes) { m_volumes = volumes; }
};

class FakeLibraryStore : public LibraryStore {
public:
    // Folder, state and generation change together without a callback. Call it before the volumes
    // arrive, because sessions copy the generation when they are made and the folder decides which
    // volume is skipped.
    void setReady(const QString& folder, qint64 generation)
    {
        m_folder = folder;
        m_state = State::ready;
        m_generation = generation;
    }
    int refreshes = 0;
};

class FakeProtection : public Protection {
public:
    using Protection::Protection;
    // Sets the phase without starting any work, so "copying" can be held for as long as a test
    // needs it.
    void setPhase(Phase phase) { m_phase = phase; }
};

/// Logs every service it makes and hands out fakes the tests can steer.
class LoggingServices : public AppServices {
public:
    QStringList log;
    // These pointers do not own anything. They are null until the model has asked for the service,
    // and dangle once the model has destroyed it.
    FakeVolumeMonitor* monitor = nullptr;
    FakeLibraryStore* library = nullptr;
    FakeProtection* protection = nullptr;
    /// Applied to every new card session.
    std::function<void(CardSession&)> prepareSession;

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override
    {
        log << QStringLiteral("VolumeMonitor");
        auto made = std::make_unique<FakeVolumeMonitor>();
        // The address is noted before the return, because returning hands ownership to the caller.
        monitor = made.get();
        return made;
    }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        log << QStringLiteral("LibraryStore");
        auto made = std::make_unique<FakeLibraryStore>();
        library = made.get();
        return made;
    }
    std::unique_ptr<kelvast::OneDriveService> makeOneDrive() override
    {
        // The request is logged before it is forwarded, so the log shows the order of requests
        // even if making one service should lead to another.
        log << QStringLiteral("OneDriveService");
        return AppServices::makeOneDrive();
    }
    std::unique_ptr<Ratings> makeRatings() override
    {
        log << QStringLiteral("Ratings");
        return AppServices::makeRatings();
    }
    std::unique_ptr<CardReleaseStore> makeReleases() override
    {
        log << QStringLiteral("CardReleaseStore");
        return AppServices::makeReleases();
    }
    std::unique_ptr<WorkflowStore> makeWorkflow() override
    {
        log << QStringLiteral("WorkflowStore");
        return AppServices::makeWorkflow();
    }
    std::unique_ptr<ExportWatchStore> makeExportWatch() override
    {
        log << QStringLiteral("ExportWatchStore");
        return AppServices::makeExportWatch();
    }
    std::unique_ptr<AutomationService> makeAutomation() override
    {
        log << QStringLiteral("AutomationService");
        return AppServices::makeAutomation();
    }
    std::unique_ptr<kelvast::WorkCloudService> makeWorkCloud() override
    {
        log << QStringLiteral("WorkCloudService");
        return AppServices::makeWorkCloud();
    }
    std::unique_ptr<kelvast::CloudTargetsService> makeCloudTargets() override
    {
        log << QStringLiteral("CloudTargetsService");
        return AppServices::makeCloudTargets();
    }
    std::unique_ptr<OrganizeWatcher> makeOrganizeWatcher() override
    {
        log << QStringLiteral("OrganizeWatcher");
        return AppServices::makeOrganizeWatcher();
    }
    // Library and OneDrive service are passed in by reference, so both must exist before this
    // call; the build-order test pins that order.
    std::unique_ptr<Protection> makeProtection(LibraryStore& lib, kelvast::OneDriveService& oneDrive) override
    {
        log << QStringLiteral("Protection");
        auto made = std::make_unique<FakeProtection>(lib, oneDrive);
        protection = made.get();
        return made;
    }
    std::unique_ptr<NightUploadService> makeNightUpload(Protection& p) override
    {
        log << QStringLiteral("NightUploadService");
        return AppServices::makeNightUpload(p);
    }
    std::unique_ptr<OrganizeCloudModel> makeOrganizeCloud(Protection& p, kelvast::OneDriveService& o) override
    {
        log << QStringLiteral("OrganizeCloudModel");
        return AppServices::makeOrganizeCloud(p, o);
    }
    std::unique_ptr<kelvast::TeamService> makeTeam(kelvast::OneDriveService& oneDrive) override
    {
        log << QStringLiteral("TeamService");
        return AppServices::makeTeam(oneDrive);
    }
    std::unique_ptr<CardSession> makeCardSession(const MountedVolume& volume, LibraryStore& lib) override
    {
        // The volume's name is part of the entry, so counting the "CardSession" entries tells how
        // many sessions were made and for which cards.
        log << QStringLiteral("CardSession ") + volume.name;
        auto made = AppServices::makeCardSession(volume, lib);
        // The hook runs before the session is handed over, so the model already finds it filled in
        // when it first considers announcing the card. Without a hook the session stays as the
        // base class made it.
        if (prepareSession)
            prepareSession(*made);
        return made;
    }
};

class AppModelTest : public AppCoreTest {
protected:
    // Only the factory is made here. The model waits for `build()`, so that a test can first put
    // values into the defaults that the model reads on construction.
    void SetUp() override
    {
        AppCoreTest::SetUp();
        services = std::make_unique<LoggingServices>();
    }
    void TearDown() override
    {
        // The model was given a plain pointer to the factory, so it has to go first.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    AppModel& build()
    {
        model = std::make_unique<AppModel>(services.get());
        return *model;
    }
    /// A card, compared with the current library, with recordings on it.
    static MountedVolume card(const QString& name, const QString& url, bool locked = false)
    {
        // The UUID is derived from the name, for example "UUID-EOS", so the same name stands for
        // the same card across mounts.
        return MountedVolume{url, name, QStringLiteral("UUID-") + name, locked, true};
    }
    // Call this before `volumesChanged`, as sessions that already exist are not touched. With the
    // default of 3 recordings a session reports 3 files and 3000 bytes, which a card named EOS
    // turns into the seen entry "EOS|3|3000".
    void comparedSessions(qint64 recordings = 3)
    {
        services->prepareSession = [this, recordings](CardSession& session) {
            // The generation is read when the session is made, not when the hook is set, so it
            // matches the library at that moment and the card counts as compared.
            session.checkedGeneration = services->library->generation();
            session.recordingCount = recordings;
            session.identity.files = recordings;
            session.identity.bytes = recordings * 1000;
            session.identity.signature = QString(40, QLatin1Char('c'));
        };
    }

    std::unique_ptr<LoggingServices> services;
    std::unique_ptr<AppModel> model;
};

TEST_F(AppModelTest, BuildsServicesAndWiresThemInTheFixedOrder)
{
    AppModel& built = build();
    EXPECT_EQ(services->log,
              (QStringList{"VolumeMonitor", "LibraryStore", "OneDriveService", "Ratings", "CardReleaseStore",
                           "WorkflowStore", "ExportWatchStore", "AutomationService", "WorkCloudService",
                           "CloudTargetsService", "OrganizeWatcher", "Protection", "NightUploadService",
                           "OrganizeCloudModel", "TeamService"}));
    // Wiring steps start with W, digits and a space; only that first word is kept, so "W1
    // library.onChange" becomes "W1". The expected sequence goes from W5 straight to W7.
    QStringList wiring;
    for (const QString& step : built.wiringLog()) {
        static const QRegularExpression wiringStep(QStringLiteral("^W[0-9]+ "));
        if (wiringStep.match(step).hasMatch())
            wiring << step.section(QLatin1Char(' '), 0, 0);
    }
    EXPECT_EQ(wiring, (QStringList{"W1", "W2", "W3", "W4", "W5", "W7", "W8", "W9", "W10", "W11", "W12", "W13", "W14",
                                   "W15", "W16", "W17", "W18", "W19"}));
    // Construction steps are numbered; they run in ascending order and all
    // of them before the wiring; the team service is the last one built.
    const QStringList& log = built.wiringLog();
    int previous = 0;
    int constructionSteps = 0;
    for (const QString& step : log) {
        bool isNumber = false;
        // "40 TeamService" gives 40, while a wiring step such as "W1 library.onChange" fails the
        // conversion and is skipped.
        const int number = step.section(QLatin1Char(' '), 0, 0).toInt(&isNumber);
        if (!isNumber)
            continue;
        // Strictly greater rules out a repeated number but allows gaps: there are 37 steps
        // although the last one is number 40.
        EXPECT_GT(number, previous) << step.toStdString();
        previous = number;
        ++constructionSteps;
    }
    EXPECT_EQ(constructionSteps, 37);
    // The last construction entry must stand directly before the first wiring entry. If both were
    // missing, the comparison would be -1 against -2 and still fail.
    EXPECT_EQ(log.indexOf(QStringLiteral("40 TeamService")), log.indexOf(QStringLiteral("W1 library.onChange")) - 1);
    EXPECT_EQ(AppModel::current(), &built);
    EXPECT_EQ(built.oneDrive().defaultFolder, QStringLiteral("Kelvast"));
    EXPECT_TRUE(built.protectedPaths().isEmpty());
    EXPECT_TRUE(built.organizeWatcher().isStarted());
}

TEST_F(AppModelTest, CallbacksArriveQueuedNeverInsideTheCall)
{
    AppModel& built = build();
    // The start-up work has to be drained before the spy exists, or its signals would be counted
    // with the one under test.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(); // first scan and first library check
    services->monitor->setVolumes({card(QStringLiteral("EOS"), QStringLiteral("/media/u/EOS"))});
    QSignalSpy sessions(&built, &AppModel::sessionsChanged);
    // Called directly, as the monitor would do it. Until the event loop runs, neither the signal
    // nor the session may appear.
    services->monitor->onChange(services->monitor->volumes());
    EXPECT_EQ(sessions.count(), 0);
    EXPECT_TRUE(built.cardSessions().isEmpty());
    QCoreApplication::processEvents();
    // One round of events is enough, and one callback leads to one signal.
    EXPECT_EQ(sessions.count(), 1);
    EXPECT_EQ(built.cardSessions().size(), 1);
}

TEST_F(AppModelTest, SecondInstanceMessageStandsOnce)
{
    // This test process holds the lock; the message is the one a second
    // process shows, kept once however often it is added.
    ASSERT_EQ(SupportFile::instanceLockState(), LockState::held);
    AppNotices::shared().addMessage(SupportFile::secondInstanceMessage());
    AppNotices::shared().addMessage(SupportFile::secondInstanceMessage());
    EXPECT_EQ(AppNotices::shared().messages().count(SupportFile::secondInstanceMessage()), 1);
    // Building the model must not add the message a second time either.
    build();
    EXPECT_EQ(AppNotices::shared().messages().count(SupportFile::secondInstanceMessage()), 1);
}

TEST_F(AppModelTest, CardSessionsFollowTheVolumeOrderAndSkipProtectedVolumes)
{
    build();
    // The library folder lies on the volume "Archiv", so that volume holds the library and must
    // not be treated as a card.
    services->library->setReady(QStringLiteral("/media/u/Archiv/Bibliothek"), 1);
    const QList<MountedVolume> volumes{card(QStringLiteral("B"), QStringLiteral("/media/u/B")),
                                       card(QStringLiteral("Archiv"), QStringLiteral("/media/u/Archiv")),
                                       MountedVolume{QStringLiteral("/media/u/Stick"), QStringLiteral("Stick"),
                                                     std::nullopt, false, false},
                                       card(QStringLiteral("A"), QStringLiteral("/media/u/A"))};
    model->volumesChanged(volumes);
    QStringList names;
    for (CardSession* session : model->cardSessions())
        names << session->volume.name;
    // Of four volumes two become sessions: "Archiv" holds the library, and the stick has neither a
    // UUID nor the last flag set. B stays before A, which shows that the given order is kept and
    // not sorted.
    EXPECT_EQ(names, (QStringList{"B", "A"}));
    // The same cards again keep their sessions.
    CardSession* first = model->cardSessions().first();
    model->volumesChanged(volumes);
    EXPECT_EQ(model->cardSessions().first(), first);
    // Both calls together made two sessions, so the second call reused them instead of building
    // new ones.
    EXPECT_EQ(services->log.filter(QStringLiteral("CardSession")).size(), 2);
}

TEST_F(AppModelTest, CardsAreAnnouncedOncePerMount)
{
    build();
    services->library->setReady(QStringLiteral("/home/u/Bilder/Bibliothek"), 4);
    comparedSessions();
    QSignalSpy announced(model.get(), &AppModel::cardAnnounced);
    const QList<MountedVolume> mounted{card(QStringLiteral("EOS"), QStringLiteral("/media/u/EOS"))};
    model->volumesChanged(mounted);
    // The card has already been announced by `volumesChanged`. This call and the library change
    // are further occasions that must not repeat it.
    model->announceCards();
    model->libraryChanged();
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(model->cardSheet(), model->cardSessions().first()); // a new card opens its sheet

    // An empty list ends the mount: the sheet closes, and the same card counts as new when it
    // returns.
    model->volumesChanged({}); // ejected
    EXPECT_EQ(model->cardSheet(), nullptr);
    model->volumesChanged(mounted); // inserted again
    EXPECT_EQ(announced.count(), 2);
    // Two announcements leave a single entry, made of name, recordings and bytes, so a known card
    // is not listed twice.
    EXPECT_EQ(defaults().array(QStringLiteral("seenCards")), (QVariantList{QStringLiteral("EOS|3|3000")}));
}

TEST_F(AppModelTest, CardWithoutRecordingsOrNotComparedIsNotAnnounced)
{
    build();
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 2);
    // The card counts as compared but has nothing on it, so only the number of recordings holds
    // the announcement back.
    comparedSessions(0);
    QSignalSpy announced(model.get(), &AppModel::cardAnnounced);
    model->volumesChanged({card(QStringLiteral("Leer"), QStringLiteral("/media/u/Leer"))});
    EXPECT_EQ(announced.count(), 0);
    // Found recordings later: announced then.
    model->cardSessions().first()->recordingCount = 2;
    // No new mount is needed: the card was not marked as announced while it was empty.
    model->announceCards();
    EXPECT_EQ(announced.count(), 1);
}

TEST_F(AppModelTest, SeenCardsDropTheOldestFirst)
{
    QVariantList seen;
    // The list starts with 200 entries, alt-0 to alt-199. The new card would be number 201, so
    // alt-0 goes and alt-1 becomes the first.
    for (int i = 0; i < 200; ++i)
        seen << QStringLiteral("alt-%1").arg(i);
    defaults().setArray(QStringLiteral("seenCards"), seen);
    // With this switched off the card is still entered as seen, but no sheet opens for it.
    defaults().setBool(QStringLiteral("wizardOnCard"), false);
    build();
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 1);
    comparedSessions();
    model->volumesChanged({card(QStringLiteral("NEU"), QStringLiteral("/media/u/NEU"))});
    const QVariantList stored = defaults().array(QStringLiteral("seenCards")).value_or(QVariantList{});
    ASSERT_EQ(stored.size(), 200);
    EXPECT_EQ(stored.first().toString(), QStringLiteral("alt-1"));
    EXPECT_EQ(stored.last().toString(), QStringLiteral("NEU|3|3000"));
    EXPECT_EQ(model->cardSheet(), nullptr); // the wizard is off
}

TEST_F(AppModelTest, LockedCardsAreAnnouncedOncePerMount)
{
    build();
    QSignalSpy locked(model.get(), &AppModel::lockedCardAnnounced);
    const QList<MountedVolume> volumes{card(QStringLiteral("GESPERRT"), QStringLiteral("/media/u/G"), true)};
    // The same list is passed twice; a locked card is remembered for as long as it stays in the
    // list.
    model->announceLockedVolumes(volumes);
    model->announceLockedVolumes(volumes);
    EXPECT_EQ(locked.count(), 1);
    // A list without the card makes the model forget it, so its return is announced again.
    model->announceLockedVolumes({});
    model->announceLockedVolumes(volumes);
    EXPECT_EQ(locked.count(), 2);
}

TEST_F(AppModelTest, ReleaseAndRevokeThroughTheBookForARealCardFolder)
{
    // A card as the camera wrote it, in a temporary folder.
    const QString root = tempPath(QStringLiteral("EOS_DIGITAL"));
    QDir().mkpath(root + QStringLiteral("/DCIM/100CANON"));
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.CR3"}) {
        QFile file(root + QStringLiteral("/DCIM/100CANON/") + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1234, 'k'));
    }
    const std::optional<kelvast::CameraCard> scanned = kelvast::CardScanner::scan(root);
    ASSERT_TRUE(scanned);
    ASSERT_EQ(scanned->items.size(), 2);

    build();
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 7);
    comparedSessions();
    model->volumesChanged({card(QStringLiteral("EOS_DIGITAL"), root)});
    CardSession* session = model->cardSessions().first();
    // The identity from the hook is replaced by one made from the files just scanned, keeping the
    // id. The later rescan can then give a different identity for the same card.
    session->identity = kelvast::CardIdentity::make(session->identity.id, QStringLiteral("EOS_DIGITAL"), scanned->items);
    QSignalSpy released(model.get(), &AppModel::cardReleased);

    // The verdict is set by hand; `rejudgeReleases` acts on it and does not compare the card
    // again.
    session->releaseCheck = ReleaseCheck::release;
    session->isImporting = true;
    model->rejudgeReleases();
    EXPECT_TRUE(model->releases().book().releases.isEmpty()); // importing cards wait

    session->isImporting = false;
    model->rejudgeReleases();
    ASSERT_EQ(released.count(), 1);
    EXPECT_TRUE(model->releases().book().release(session->identity));
    EXPECT_TRUE(model->setupCardSecured());
    EXPECT_EQ(defaults().boolean(QStringLiteral("setupCardSecured")), true);
    // The book in the defaults must decode to the one in memory, so a release survives a restart.
    EXPECT_EQ(CardReleaseBook::decoded(defaults().data(QStringLiteral("cardReleases")).value_or("")),
              model->releases().book());

    model->rejudgeReleases(); // unchanged: no second notice
    EXPECT_EQ(released.count(), 1);

    // A file added on the card: another signature, the old release no longer counts.
    {
        // The file object lives in its own block, so its destructor closes and flushes the file
        // before the folder is scanned again.
        QFile extra(root + QStringLiteral("/DCIM/100CANON/IMG_0003.JPG"));
        ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
        extra.write("neu");
    }
    const auto rescanned = kelvast::CardScanner::scan(root);
    ASSERT_TRUE(rescanned);
    // Id and name are the same as before and only the items differ, so the third file alone makes
    // the release lookup fail.
    const kelvast::CardIdentity changed =
        kelvast::CardIdentity::make(session->identity.id, QStringLiteral("EOS_DIGITAL"), rescanned->items);
    EXPECT_FALSE(model->releases().book().release(changed));

    session->releaseCheck = ReleaseCheck::revoke;
    model->rejudgeReleases();
    EXPECT_TRUE(model->releases().book().releases.isEmpty());
    // Revoking has to reach the defaults as well, or the release would be back the next time the
    // book is read.
    EXPECT_EQ(CardReleaseBook::decoded(defaults().data(QStringLiteral("cardReleases")).value_or("")),
              CardReleaseBook{});
}

TEST_F(AppModelTest, QuitGuardAsksOnlyWhileCopyingOrImporting)
{
    struct Row {
        Protection::Phase phase;
        bool importing;
        bool asks;
    };
    // All eight combinations of four phases and the importing flag. While importing the answer is
    // yes in each phase; otherwise only copying asks.
    const Row rows[] = {
        {Protection::Phase::idle, false, false},    {Protection::Phase::hashing, false, false},
        {Protection::Phase::listing, false, false}, {Protection::Phase::copying, false, true},
        {Protection::Phase::idle, true, true},      {Protection::Phase::hashing, true, true},
        {Protection::Phase::listing, true, true},   {Protection::Phase::copying, true, true},
    };
    build();
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 1);
    model->volumesChanged({card(QStringLiteral("EOS"), QStringLiteral("/media/u/EOS"))});
    for (const Row& row : rows) {
        EXPECT_EQ(QuitGuard::needsAsking(row.phase, row.importing), row.asks);
        services->protection->setPhase(row.phase);
        model->cardSessions().first()->isImporting = row.importing;
        // The same row is checked twice: once with the bare values, and here through the model,
        // which has to gather phase and importing state itself.
        EXPECT_EQ(QuitGuard::needsAsking(model.get()), row.asks);
    }
    // Without a model there is nothing to interrupt, so quitting needs no question.
    EXPECT_FALSE(QuitGuard::needsAsking(nullptr));
    EXPECT_TRUE(QuitGuard::allowsQuit(nullptr, nullptr));
}

TEST_F(AppModelTest, StateIsReadFromTheDefaultsAndWrittenOnEveryAssignment)
{
    defaults().setString(QStringLiteral("realm"), QStringLiteral("work"));
    defaults().setString(QStringLiteral("usageMode"), QStringLiteral("teamClients"));
    defaults().setString(QStringLiteral("workspace"), QStringLiteral("Marketing"));
    // The stored 9 does not become the zoom; the model is expected to come up with the standard
    // one.
    defaults().setInteger(QStringLiteral("gridZoom"), 9);
    AppModel& built = build();
    EXPECT_EQ(built.realm(), kelvast::Realm::work);
    EXPECT_EQ(built.usageMode(), kelvast::UsageMode::teamClients);
    EXPECT_EQ(built.workspace(), kelvast::Workspace::secure);
    EXPECT_EQ(built.gridZoom(), kelvast::GridZoom::standard());
    QSignalSpy changed(&built, &AppModel::stateChanged);
    // Removing the key makes the next write visible: assigning the value the model already has
    // emits no signal, yet still puts "work" back into the defaults.
    defaults().remove(QStringLiteral("realm"));
    built.setRealm(kelvast::Realm::work);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(defaults().string(QStringLiteral("realm")), QStringLiteral("work"));
    built.setRealm(kelvast::Realm::personal);
    EXPECT_EQ(changed.count(), 1);
}

} // namespace quorvel::testing

namespace quorvel::testing {

TEST_F(AppModelTest, NoSweepWhileSecuringAndTheNextChangeSweeps)
{
    build();
    services->library->setReady(tempPath(QStringLiteral("bib")), 1);
    QDir().mkpath(tempPath(QStringLiteral("bib")));
    // Copying is one of two reasons to hold a sweep back, the other being a running import. Each
    // is tried alone, so neither can hide behind the other.
    services->protection->setPhase(Protection::Phase::copying);
    model->sweepLeftovers(tempPath(QStringLiteral("bib")));
    EXPECT_TRUE(model->swept().isEmpty());
    services->protection->setPhase(Protection::Phase::idle);
    model->volumesChanged({card(QStringLiteral("EOS"), QStringLiteral("/media/u/EOS"))});
    model->cardSessions().first()->isImporting = true;
    model->sweepLeftovers(tempPath(QStringLiteral("bib")));
    EXPECT_TRUE(model->swept().isEmpty());
    model->cardSessions().first()->isImporting = false;
    // Nobody asks for the sweep again; the library change alone makes up for the two that were
    // held back.
    model->libraryChanged();
    EXPECT_EQ(model->swept().size(), 1);
}

} // namespace quorvel::testing

namespace quorvel::testing {

TEST_F(AppModelTest, UploadSignalsAreCachedForThreeSecondsPerRatingsRevision)
{
    build();
    // The count is taken after building, so computations made during construction do not matter.
    const int before = model->signalsComputations();
    model->uploadSignals(1000.0);
    model->uploadSignals(1001.0);
    // The call at 1000.0 computes and the one at 1001.0 is answered from the cache.
    EXPECT_EQ(model->signalsComputations(), before + 1);
    // A change to the ratings makes the cached result stale at once, although only 1.5 seconds
    // have passed at the next call.
    model->ratings().noteChange();
    model->uploadSignals(1001.5);
    EXPECT_EQ(model->signalsComputations(), before + 2);
    // Exactly 3.0 seconds after the computation at 1001.5, so a result that old is no longer used.
    model->uploadSignals(1004.5);
    EXPECT_EQ(model->signalsComputations(), before + 3);
}

} // namespace quorvel::testing
