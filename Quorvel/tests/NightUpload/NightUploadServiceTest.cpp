/*
 * Plays night upload runs against a scripted library, OneDrive, upload controller and cards, with
 * a clock that stands still until a case moves it. make() builds the real NightUploadService on
 * these doubles and ties its environment and callbacks to fields of the fixture; a case then
 * changes a double, moves `clock`, calls tick() and checks activity, events and counters. The
 * doubles count comparisons, uploads, imports and byte comparisons without doing them, so a case
 * has to report their results itself through compared(), setPhase(), setLastCloudReport() or
 * setImporting(). The stored log and the kept pass records outlive the service, so service.reset()
 * followed by make() plays a relaunch. A comparison has to be dated later than the end of the last
 * pass before the next pass may start, which is why the clock moves between the two. One pair of
 * cases kills a real second process in the middle of a pass and resumes from the files it left.
 */
#include "Quorvel/tests/AppTestSupport.h"

#include "KelvastCloud/CloudSyncRunner.h"
#include "Quorvel/CardRoad/NightCards.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/NetworkMonitor/NetworkMonitor.h"
#include "Quorvel/NightUpload/NightUploadService.h"
#include "core/GermanFormat.h"
#include "files/VolumeCheck.h"
#include "platform/Defaults.h"
#include "platform/VolumeWatch.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::testing;
using kelvast::NightLog;
using kelvast::NightPass;
using kelvast::RelativePath;
using kelvast::Transfer;

namespace detail_nightuploadservicetest {

// Dereferences the result of make() without looking at it, so the text has to be a path that
// RelativePath accepts. The callers pass fixed texts for that reason.
RelativePath nightPath(const QString& text)
{
    return *RelativePath::make(text);
}

// Builds the fingerprint from the size and the source alone, so a second call with the same
// arguments gives the same one. Tests rely on that to name a file again in a report or an
// inventory instead of keeping the first Transfer. Without a size the file has 1000 bytes, so
// three of them make the 3000 bytes seen in many expectations.
Transfer nightUpload(const QString& source, qint64 size = 1000)
{
    Transfer transfer;
    transfer.from = kelvast::Side::local;
    transfer.source = nightPath(source);
    transfer.destination = nightPath(source);
    transfer.fingerprint = kelvast::Fingerprint(size, QStringLiteral("aa") + source);
    return transfer;
}

// A library whose folder, state and generation change only when a test changes them. refresh() and
// recheckAccess() are empty so that nothing the service asks for can move the generation a card
// was compared with. open() may be called again to bring back a folder that a case replaced or
// took away.
class NightLibrary : public LibraryStore {
public:
    using LibraryStore::setFolder;
    using LibraryStore::setGeneration;
    using LibraryStore::setState;
    void open(const QString& folder)
    {
        setFolder(folder);
        setState(State::ready);
        setFresh(true);
    }
    void refresh() override {}
    void recheckAccess() override {}
};

class NightOneDrive : public kelvast::OneDriveService {
public:
    using kelvast::OneDriveService::setQuota;
    // Writes the state without emitting a signal, so the service learns of a sign-out or a return
    // only by asking, which the tests make it do with the next tick().
    void setState(State state) { m_state = state; }
    std::optional<double> uploadSpeed() const override { return speed; }
    bool relocationHoldsBack(const RelativePath& destination) const override { return heldBack.contains(destination); }
    std::optional<double> speed;
    QList<RelativePath> heldBack;
};

/// The controller as the night run sees it: its phase, plans, comparison
/// date and reports set by the test; compares and runs only counted.
class NightProtection : public Protection {
public:
    // Tests set the network of this controller with network().apply(), whose arguments are, in
    // order, whether there is a network, whether it is metered and whether it is constrained.
    NightProtection(LibraryStore& library, kelvast::OneDriveService& oneDrive)
        : Protection(library, oneDrive, new NetworkSource)
    {}
    using Protection::beginWork;
    using Protection::endWork;
    using Protection::setCloudPlan;
    using Protection::setCloudWaitsForWiFi;
    using Protection::setLastChecked;
    using Protection::setLastCloudReport;
    using Protection::setPhase;
    using Protection::setPlannedLibrary;
    using Protection::setRemote;
    using Protection::setSpeed;

    // Leaves the plan and the comparison date as they are. To the service the comparison is still
    // unanswered, and it asks again after a while, until the test answers with compared().
    void startCompare() override { ++compares; }
    // Does not change the phase either. A test that wants a running upload sets Phase::copying
    // itself; otherwise the service sees an idle controller and takes the pass as ended once its
    // start grace is over.
    void startSecuring(const std::optional<kelvast::SyncScope>&, const std::optional<kelvast::SyncScope>&) override
    {
        ++runs;
    }
    QStringList missingDrives() override { return missing; }

    int compares = 0;
    int runs = 0;
    QStringList missing;
};

// The path is built from the name alone, so plugging in "Alpen" twice gives two sessions of the
// same volume, /media/fotograf/Alpen. The test that compares each card once per launch depends on
// that path.
MountedVolume volumeNamed(const QString& name)
{
    MountedVolume volume;
    volume.url = QStringLiteral("/media/fotograf/") + name;
    volume.name = name;
    return volume;
}

/// A plugged-in card whose plan, comparison and import the test sets; its
/// comparisons, imports and byte comparisons are only counted.
class NightCard : public CardSession {
public:
    NightCard(const QString& name, LibraryStore& library)
        : CardSession(volumeNamed(name), kelvast::CameraCard{}, library)
    {
        // The comparison the session began on its own is never applied.
        stopComparison();
    }
    using CardSession::setImporting;
    using CardSession::setVerifyProgress;

    /// A plan of `files` files of `size` bytes each.
    void planned(int files, qint64 size = 1000000)
    {
        // Starts from an empty plan, so another call replaces the steps instead of adding to them.
        // planned(2) gives IMG_0 and IMG_1 with 1,000,000 bytes each, the "2 Dateien" and
        // 2,000,000 bytes that the card events name.
        m_plan = {};
        for (int i = 0; i < files; ++i) {
            kelvast::CardItem item;
            item.path = nightPath(QStringLiteral("DCIM/100/IMG_%1.CR3").arg(i));
            item.kind = kelvast::MediaKind::photo;
            item.size = size;
            m_plan.steps << kelvast::ImportStep{item, nightPath(QStringLiteral("2026/Alpen/IMG_%1.CR3").arg(i))};
        }
        // The plan was written straight into the member, so the change has to be announced by hand
        // for anyone listening to the session.
        emit planChanged();
    }
    /// Compared with the library's current generation.
    void compared() { setCheckedGeneration(library->generation()); }
    /// `count` of its files already lie in the library, none checked byte for byte.
    void alreadyThere(int count)
    {
        // The OLD_ names and the 2025 folder keep these files apart from the IMG_ files of
        // planned(), so a card can have files to import and files already in the library at the
        // same time.
        QList<kelvast::ImportCheckResult> results;
        for (int i = 0; i < count; ++i) {
            kelvast::CardItem item;
            item.path = nightPath(QStringLiteral("DCIM/100/OLD_%1.CR3").arg(i));
            item.size = 1000;
            results << kelvast::ImportCheckResult::alreadyThere(item,
                                                                nightPath(QStringLiteral("2025/OLD_%1.CR3").arg(i)));
        }
        setResults(results);
    }

    void refresh() override { ++refreshes; }
    void startImport() override
    {
        // The session stays importing until the test calls setImporting(false), so a case decides
        // at which tick an import ends. The plan keeps its steps afterwards; an expected count of
        // 1 therefore also shows that the service does not take up a finished card a second time.
        ++imports;
        setImporting(true);
    }
    // Sets no progress and no results, so the session looks the same afterwards. If a second
    // verifyCards() leaves the count at 1, that is due to the service's own record of started
    // cards and not to a comparison that seems to be running.
    void verify() override { ++verifies; }

    int refreshes = 0;
    int imports = 0;
    int verifies = 0;
};

/// The road's night work over the plugged-in cards the test holds.
class PluggedCards : public QObject, public NightCardRoad {
public:
    // Asks `sessions` afresh at each call, so cards plugged in or taken out after make() are seen.
    // The choosing, planning and verifying is done by the real NightCards functions; only the
    // sessions are doubles. Library and protection are kept as plain pointers and have to outlive
    // this object.
    PluggedCards(std::function<QList<CardSession*>()> sessions, LibraryStore& library, Protection& protection)
        : m_sessions(std::move(sessions)), m_library(&library), m_protection(&protection)
    {}
    QObject* nightCardRoadObject() override { return this; }
    NightCardStep takeUpNextCard(const NightCardAsk& ask) override
    {
        return NightCards::takeUpNext(m_sessions(), *m_library, ask);
    }
    NightCardPlans nightCardPlans() const override { return NightCards::plans(m_sessions()); }
    // `started` names the volumes whose byte comparison this launch has begun already. The service
    // passes it in, so this class keeps no memory of its own about cards.
    QList<NightCardVerify> verifyCardsForNight(const QSet<QString>& started) override
    {
        return NightCards::verify(m_sessions(), m_protection->copies(), started);
    }

private:
    std::function<QList<CardSession*>()> m_sessions;
    LibraryStore* m_library;
    Protection* m_protection;
};

} // namespace detail_nightuploadservicetest

using namespace detail_nightuploadservicetest;

class NightUploadServiceTest : public AppCoreTest {
protected:
    // Opens the library and connects OneDrive before the controller is built, so it finds both
    // ready. The clock starts on Sunday, 20 December 2026, at 22:00 in Berlin; expected texts such
    // as "Pausiert bis 00:00" are counted from there, and no change to or from summer time lies
    // near.
    void SetUp() override
    {
        AppCoreTest::SetUp();
        libraryFolder = tempPath(QStringLiteral("Bibliothek"));
        ASSERT_TRUE(QDir().mkpath(libraryFolder));
        recordLibraryDisk(libraryFolder);
        library.open(libraryFolder);
        oneDrive.setState(kelvast::OneDriveService::State::connected);
        protection = std::make_unique<NightProtection>(library, oneDrive);
        clock = QDateTime(QDate(2026, 12, 20), QTime(22, 0), berlin);
    }
    // The service goes first because it holds a reference to the controller and uses the cards.
    // The sessions and the controller follow while the library they were built on still exists,
    // and the base class takes down its own part last.
    void TearDown() override
    {
        service.reset();
        plugged.clear();
        protection.reset();
        AppCoreTest::TearDown();
    }

    NightUploadService::Environment environment()
    {
        NightUploadService::Environment made;
        // The functions read the fixture's fields at each call instead of copying them now. A test
        // can therefore move `clock` or unplug the power while the service runs, and the next
        // question gets the new answer.
        made.now = [this] { return clock; };
        made.timeZone = [this] { return berlin; };
        made.keepAwake = [this](const QString& reason) -> kelvast::platform::SleepGuard::Token {
            reasons << reason;
            ++guards;
            // A shared_ptr built from nullptr with a deleter still runs that deleter when its last
            // owner lets go. So `guards` goes up by one when a token is handed out and down when
            // it is released, and its value is the number of tokens held right now: 1 while a run
            // keeps the computer awake, 0 when it is paused or over.
            return std::shared_ptr<void>(nullptr, [this](void*) { --guards; });
        };
        made.onMains = [this] { return onMains; };
        // Read at each measurement, so a test may change the free space while the service runs.
        made.availableBytes = [this, measured = NightUploadService::Environment::standard().availableBytes](
                                  const QString& folder) { return available ? available(folder) : measured(folder); };
        // Leaving here keeps keepPass and keptPass as the Environment brings them, which the kill
        // test needs because its record has to pass through a real file between two processes.
        if (diskPassRecord)
            return made;
        // The records in their stored form, kept at once unless the test holds the answer back.
        made.keepPass = [this](const kelvast::NightPass& pass, std::function<void()> done) {
            keptPasses << pass.encoded();
            // Holding `done` back plays a disk that has not answered yet. The service may not
            // begin to upload in that time; the test gives the answer later by calling
            // heldPassRecord().
            if (holdPassRecord)
                heldPassRecord = std::move(done);
            else
                done();
        };
        // `keptPasses` belongs to the fixture and not to the service, so a service built after a
        // reset finds the last record just as a relaunched program would. Decoding it from bytes
        // also tests the stored form.
        made.keptPass = [this]() -> std::optional<kelvast::NightPass> {
            if (keptPasses.isEmpty())
                return std::nullopt;
            return kelvast::NightPass::decoded(keptPasses.last());
        };
        return made;
    }
    NightUploadService& make()
    {
        // One call stands for one launch: a running log found in the settings is resumed during
        // construction. The assignment destroys an older service only after the new one is built,
        // so a test that plays a relaunch calls service.reset() first; otherwise both would live
        // for a moment and hold their tokens together.
        service = std::make_unique<NightUploadService>(*protection, environment());
        // A resumed run may already be going at this point. Its first tick is only queued, though,
        // so the callbacks set from here on are in place before it runs.
        service->onFinished = [this](const NightLog& log) { finished << log; };
        // Answers at once with no summary, unless the test holds the answer back.
        service->refreshCloudSummary = [this](std::function<void(std::optional<OrganizeCloudSummary>)> done) {
            ++refreshes;
            if (holdSummary)
                pendingSummary = std::move(done);
            else
                done(std::nullopt);
        };
        service->moveInOneDrive = [this] { ++movesQueued; };
        pluggedCards = std::make_unique<PluggedCards>(
            [this] {
                QList<CardSession*> sessions;
                for (const auto& card : plugged)
                    sessions << card.get();
                return sessions;
            },
            library, *protection);
        service->cards = NightCardRoadPointer(pluggedCards.get());
        return *service;
    }
    /// The check the user confirmed: `files` files of 1000 bytes each.
    static kelvast::NightCheck check(qint64 files)
    {
        // Says nothing about cards or the organize step. A test that wants one of those phases
        // sets cardsFit or organizeRuns on the result before it calls start().
        kelvast::NightCheck made;
        made.neededFiles = files;
        made.neededBytes = files * 1000;
        made.finishLabel = QStringLiteral("fertig gegen 23:00");
        return made;
    }
    /// A comparison of this library ended now and left `files` open uploads.
    void compared(qint64 files)
    {
        QList<Transfer> uploads;
        // compared(3) leaves IMG_0 to IMG_2 open; compared(0) leaves an empty plan, which tells
        // the service that everything is in OneDrive.
        for (qint64 i = 0; i < files; ++i)
            uploads << nightUpload(QStringLiteral("2026/Alpen/IMG_%1.JPG").arg(i));
        compared(uploads);
    }
    /// A comparison of this library ended now and left these uploads open.
    void compared(const QList<Transfer>& uploads)
    {
        // Plan, library and date belong together. A plan for another folder or one without a date
        // does not count as a comparison, as the preflight test shows. The date is the current
        // `clock`, and one equal to the end of the last pass is not later than it, so call
        // advance(1) first when a pass has just ended.
        protection->setCloudPlan(kelvast::ListingPlan::of(kelvast::SyncPlan{uploads}));
        protection->setPlannedLibrary(libraryFolder);
        protection->setLastChecked(clock);
    }
    /// OneDrive's library folder holds these uploads.
    void inOneDrive(const QList<Transfer>& uploads)
    {
        // Builds a whole new inventory instead of adding to the last one. Pass everything that has
        // arrived so far, not only the newest files.
        kelvast::RemoteInventory remote;
        for (const Transfer& upload : uploads)
            remote.inventory.insert(upload.destination, upload.fingerprint);
        protection->setRemote(remote);
    }
    /// The five uploads of the passes cut off by a kill, 1000 to 1004 bytes.
    static QList<Transfer> fiveUploads()
    {
        QList<Transfer> uploads;
        // Each file has its own size so that a byte sum shows which files were counted. The first
        // three make 3003 and all five 5010; a file left out or counted twice gives another sum,
        // which equal sizes would show less clearly.
        for (int i = 0; i < 5; ++i)
            uploads << nightUpload(QStringLiteral("2026/Alpen/IMG_%1.JPG").arg(i), 1000 + i);
        return uploads;
    }
    /// The resumed run after a kill during its pass over `fiveUploads()`,
    /// in which the first three arrived: it credits what its cut-off pass
    /// left uncounted, uploads the last two and ends.
    void resumeAfterTheKill()
    {
        const QList<Transfer> uploads = fiveUploads();
        // OneDrive holds three files while the stored log counts two. The difference is the
        // arrival the kill kept out of the log, and the resumed run has to find it with the help
        // of the kept pass record.
        inOneDrive(uploads.mid(0, 3));
        protection->setPhase(Protection::Phase::idle);
        const int runs = protection->runs;
        make();
        ASSERT_TRUE(service->isRunning());
        // Only the fourth and fifth file are still open, so the new pass uploads 1003 + 1004 =
        // 2007 bytes, the total given to setPhase() further down.
        compared(uploads.mid(3));
        // The first tick is queued; the credit is worked out on a pool thread.
        ASSERT_TRUE(waitFor([this] { return !service->creditsCutOffPass(); }));
        EXPECT_EQ(service->log()->uploadedFiles, 3) << "the third file's arrival is credited, none twice";
        EXPECT_EQ(service->log()->uploadedBytes, 1000 + 1001 + 1002);
        service->tick(); // past the OneDrive order phase, with no summary
        // Passes are numbered from one in each launch, so this is pass 1 again although the pass
        // that was cut off had that number too.
        ASSERT_EQ(lastEvent(), QStringLiteral("Durchlauf 1: 2 Dateien offen."));
        // The upload begins only when keepPass has answered. With the record on disk that answer
        // may come after tick() has returned, so the test waits for the count instead of reading
        // it at once.
        ASSERT_TRUE(waitFor([this, runs] { return protection->runs == runs + 1; }))
            << "the pass began once its record was kept";
        protection->setPhase(Protection::Phase::copying, QStringLiteral("OneDrive"), {0, 2, 0, 2007});
        service->tick();
        emit protection->cloudFileArrived(uploads[3]);
        emit protection->cloudFileArrived(uploads[4]);
        kelvast::CloudSyncReport report;
        // The report names the same two files whose arrival was signalled just before. The service
        // has to recognise them, or the run would end with seven files instead of five.
        report.done << uploads[3] << uploads[4];
        protection->setLastCloudReport(report);
        protection->setPhase(Protection::Phase::idle);
        inOneDrive(uploads);
        advance(20);
        service->tick();
        ASSERT_EQ(lastEvent(), QStringLiteral("Durchlauf 1 zu Ende: 2 Dateien oben."));
        // The pass ended at the time `clock` shows now. Without this second the comparison below
        // would carry the same time, would not count as later than the pass, and the run could not
        // end.
        advance(1);
        compared(0);
        advance(20);
        service->tick();
        ASSERT_EQ(service->log()->outcome, NightLog::Outcome::done());
        EXPECT_EQ(service->log()->uploadedFiles, 5);
        EXPECT_EQ(service->log()->uploadedBytes, 1000 + 1001 + 1002 + 1003 + 1004);
        EXPECT_EQ(service->log()->headline(), QStringLiteral("Über Nacht hochgeladen: 5 Dateien."));
    }
    // Moves only the time the service reads. Nothing happens until the test calls tick() or lets a
    // queued tick run, so several changes can be made for the same moment.
    void advance(qint64 seconds) { clock = clock.addSecs(seconds); }
    // Gives the texts without their times. Without a log the list is empty and lastEvent() gives
    // an empty string, so both can be asked before a run and after clearLog().
    QStringList events() const
    {
        QStringList texts;
        if (service->log())
            for (const NightLog::Event& event : service->log()->events)
                texts << event.text;
        return texts;
    }
    QString lastEvent() const { return events().isEmpty() ? QString() : events().last(); }
    /// A stored log as a run of an earlier launch left it.
    void storeLog(const NightLog& log) { NightLog::store(defaults(), log); }

    const QTimeZone berlin{"Europe/Berlin"};
    QDateTime clock;
    QString libraryFolder;
    // Library and OneDrive are declared before the controller and the service built on them.
    // Members are destroyed in reverse order, so these two outlast their users even if TearDown()
    // did not get to reset them.
    NightLibrary library;
    NightOneDrive oneDrive;
    std::unique_ptr<NightProtection> protection;
    std::unique_ptr<NightUploadService> service;
    QList<NightLog> finished;
    QStringList reasons;
    int guards = 0;
    int refreshes = 0;
    int movesQueued = 0;
    bool holdSummary = false;
    std::function<void(std::optional<OrganizeCloudSummary>)> pendingSummary;
    /// The pass records the service kept, oldest first; the answer held back.
    QList<QByteArray> keptPasses;
    bool holdPassRecord = false;
    std::function<void()> heldPassRecord;
    /// The service keeps its pass records as the application does.
    bool diskPassRecord = false;
    /// The folder of the settings file the kill test's second process leaves.
    static constexpr const char* nightShareVariable = "QUORVEL_NIGHT_KILL_TEST_FOLDER";
    bool onMains = true;
    /// The free space the service measures; empty: statvfs.
    std::function<std::optional<qint64>(const QString&)> available;
    /// The cards plugged in, in their order.
    std::vector<std::unique_ptr<NightCard>> plugged;
    std::unique_ptr<PluggedCards> pluggedCards;

    NightCard& plug(const QString& name)
    {
        // The vector holds pointers, so the returned reference stays good when more cards are
        // plugged in and the vector grows. It ends with plugged.clear(), after which a test has to
        // plug the card in again and use the new reference.
        plugged.push_back(std::make_unique<NightCard>(name, library));
        return *plugged.back();
    }
    /// The free space on the library drive is `bytes`.
    void freeSpace(qint64 bytes)
    {
        // The answer is the same for every folder, even one that does not exist. A case about a
        // drive that is not there has to empty `available` again so that the real measurement is
        // asked.
        available = [bytes](const QString&) -> std::optional<qint64> { return bytes; };
    }
    /// A running night whose card phase holds.
    NightUploadService& cardNight()
    {
        // A run of an earlier case would be resumed.
        NightLog::store(defaults(), std::nullopt);
        NightUploadService& night = make();
        // With no uploads planned, the events that follow are about the cards. cardsFit is set by
        // hand because check() leaves it alone; start() then opens the card phase but takes up no
        // card before the first step.
        kelvast::NightCheck confirmed = check(0);
        confirmed.cardsFit = true;
        night.start(confirmed);
        EXPECT_TRUE(night.cardPhase());
        return night;
    }
};

// ---- a whole night ------------------------------------------------------------------------------

TEST_F(NightUploadServiceTest, AScriptedNightRunsFromTheStartToEverythingInOneDrive)
{
    // Holding the summary back keeps the OneDrive order phase open over several ticks, so the
    // table can show that it holds the run until the answer comes.
    holdSummary = true;
    NightUploadService& night = make();
    night.start(check(3));
    EXPECT_EQ(events(),
              QStringList{QStringLiteral("Los: 3 Dateien, ") + kelvast::GermanFormat::bytes(3000)
                          + QStringLiteral(", fertig gegen 23:00.")});
    EXPECT_TRUE(night.isLooping());
    EXPECT_EQ(guards, 1);
    EXPECT_EQ(reasons, QStringList{QStringLiteral("Quorvel lädt über Nacht nach OneDrive hoch")});
    EXPECT_EQ(night.activity(), QString()) << "the first tick is queued, not run inside start";
    EXPECT_EQ(night.pending(), (NightUploadService::Pending{3, 3000}));

    OrganizeCloudSummary threeMoves;
    threeMoves.moves = {{QStringLiteral("2026/Alp"), QStringLiteral("2026/Alpen")},
                        {QStringLiteral("2025/Rom"), QStringLiteral("2025/Italien/Rom")},
                        {QStringLiteral("alt"), QStringLiteral("Archiv/alt")}};
    // The four numbers are files done, files in all, bytes done and bytes in all. copying(1) means
    // 1 of 3 files and 1000 of 3000 bytes.
    const auto copying = [this](qint64 done) {
        protection->setPhase(Protection::Phase::copying, QStringLiteral("OneDrive"), {done, 3, done * 1000, 3000});
    };
    // The failed file is IMG_2, the arrived ones count up from IMG_0. idleWith(2, 1) ends pass 1
    // with IMG_0 and IMG_1 up, and idleWith(1, 0) then reports IMG_0 once more for pass 2. It is
    // counted again, 2 + 1 = 3 files at the end, because a file is counted once within a pass and
    // not once within the whole run.
    const auto idleWith = [this](int arrived, int failed) {
        protection->setPhase(Protection::Phase::idle);
        kelvast::CloudSyncReport report;
        for (int i = 0; i < arrived; ++i)
            report.done << nightUpload(QStringLiteral("2026/Alpen/IMG_%1.JPG").arg(i));
        for (int i = 0; i < failed; ++i)
            report.failed << kelvast::CloudTransferProblem{nightUpload(QStringLiteral("2026/Alpen/IMG_2.JPG")),
                                                           QStringLiteral("Zeitüberschreitung")};
        protection->setLastCloudReport(report);
    };

    // One tick of the script: the seconds that pass, what changes before the tick, and what has to
    // be seen after it. `compares` and `runs` are totals since the start, so a step that repeats
    // the number of the step above says that nothing new was asked for.
    struct Step {
        const char* what;
        qint64 seconds;
        std::function<void()> before;
        QString activity;
        std::optional<NightUploadService::Pending> pending;
        QString lastEvent;
        int compares;
        int runs;
    };
    const QString los = lastEvent();
    const QString orderNote =
        QStringLiteral("OneDrive: 3 Umzüge in die Ordnung der Bibliothek (verschieben, nichts löschen).");
    const QString asks = QStringLiteral("Vergleicht, was schon in OneDrive liegt …");
    // The first three steps fix when an unanswered comparison is asked for again: exactly 30 s
    // after the request nothing happens, at 31 s the count goes from 1 to 2. Later requests have
    // other reasons: moves were queued, or a pass has ended. `pending` changes only with a
    // comparison, so it still shows 3 files after pass 1 has brought two of them up.
    const QList<Step> steps{
        {"first tick: nothing compared yet", 0, nullptr, asks, NightUploadService::Pending{3, 3000}, los, 1, 0},
        {"within 30 s no second request", 30, nullptr, asks, NightUploadService::Pending{3, 3000}, los, 1, 0},
        {"after 30 s one more", 1, nullptr, asks, NightUploadService::Pending{3, 3000}, los, 2, 0},
        {"compared: the OneDrive order phase begins", 20, [&] { compared(3); },
         QStringLiteral("Vergleicht die Ordnung in OneDrive …"), NightUploadService::Pending{3, 3000}, los, 2, 0},
        {"the order phase holds the tick", 20, nullptr, QStringLiteral("Vergleicht die Ordnung in OneDrive …"),
         NightUploadService::Pending{3, 3000}, los, 2, 0},
        {"three moves queued: compare again first", 20, [&] { pendingSummary(threeMoves); }, asks,
         NightUploadService::Pending{3, 3000}, orderNote, 3, 0},
        {"compared after the moves: pass 1", 20, [&] { compared(3); }, QStringLiteral("Lädt hoch …"),
         NightUploadService::Pending{3, 3000}, QStringLiteral("Durchlauf 1: 3 Dateien offen."), 3, 1},
        {"uploading", 20, [&] { copying(1); }, QStringLiteral("Lädt nach OneDrive: 1 von 3 Dateien"),
         NightUploadService::Pending{3, 3000}, QStringLiteral("Durchlauf 1: 3 Dateien offen."), 3, 1},
        {"the pass ends with one file missing", 20, [&] { idleWith(2, 1); }, asks, NightUploadService::Pending{3, 3000},
         QStringLiteral("Durchlauf 1 zu Ende: 2 Dateien oben, 1 Datei nicht angekommen."), 4, 1},
        {"compared: pass 2 for the rest", 20, [&] { compared(1); }, QStringLiteral("Lädt hoch …"),
         NightUploadService::Pending{1, 1000}, QStringLiteral("Durchlauf 2: 1 Datei offen."), 4, 2},
        {"uploading the last one", 20, [&] { copying(2); }, QStringLiteral("Lädt nach OneDrive: 2 von 3 Dateien"),
         NightUploadService::Pending{1, 1000}, QStringLiteral("Durchlauf 2: 1 Datei offen."), 4, 2},
        {"pass 2 ends", 20, [&] { idleWith(1, 0); }, asks, NightUploadService::Pending{1, 1000},
         QStringLiteral("Durchlauf 2 zu Ende: 1 Datei oben."), 5, 2},
        {"compared: nothing open", 20, [&] { compared(0); }, QString(), NightUploadService::Pending{0, 0},
         QStringLiteral("Fertig. Alles ist in OneDrive."), 5, 2},
    };
    bool first = true;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        advance(step.seconds);
        if (step.before)
            step.before();
        // Step one lets the event loop run the tick that start() queued, which also proves that it
        // was queued. The later ticks are called directly, so the test never waits for real time
        // to pass.
        if (first)
            QCoreApplication::processEvents(); // the queued first tick
        else
            night.tick();
        first = false;
        EXPECT_EQ(night.activity(), step.activity);
        EXPECT_EQ(night.pending(), step.pending);
        EXPECT_EQ(lastEvent(), step.lastEvent);
        EXPECT_EQ(protection->compares, step.compares);
        EXPECT_EQ(protection->runs, step.runs);
    }
    // One order check and one batch of moves, although the library was compared several times: the
    // phase is over once it has had its answer, and later comparisons lead straight to a pass.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(movesQueued, 1);
    EXPECT_EQ(events().count(orderNote), 1);
    ASSERT_TRUE(night.log());
    EXPECT_EQ(night.log()->outcome, NightLog::Outcome::done());
    EXPECT_EQ(night.log()->finished, clock);
    EXPECT_EQ(night.log()->uploadedFiles, 3);
    EXPECT_EQ(night.log()->uploadedBytes, 3000);
    // The name of a file that failed in pass 1 stays in the log although pass 2 reported no
    // failure. The morning report can therefore name a file even when nothing is open any more.
    EXPECT_EQ(night.log()->failedNames, QStringList{QStringLiteral("IMG_2.JPG")});
    EXPECT_EQ(night.log()->openBytes, 0);
    EXPECT_FALSE(night.isLooping());
    EXPECT_EQ(guards, 0);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first(), *night.log());
    // Stored as it ended.
    EXPECT_EQ(NightLog::load(defaults(), clock), night.log());
    EXPECT_DOUBLE_EQ(night.progress(), 1.0);
}

TEST_F(NightUploadServiceTest, PendingMovesAreOnlyNotedAndNoSummaryEndsThePhaseQuietly)
{
    holdSummary = true;
    NightUploadService& night = make();
    night.start(check(2));
    compared(2);
    night.tick();
    ASSERT_TRUE(night.cloudPhaseRunning());
    OrganizeCloudSummary pending;
    // The summary holds a new move as well as two pending ones. The pending ones decide: the
    // service writes the summary's own line, queues nothing and asks for no new comparison, unlike
    // the scripted night, where three new moves lead to both.
    pending.moves = {{QStringLiteral("a"), QStringLiteral("b")}};
    pending.pendingMoves = 2;
    pendingSummary(pending);
    EXPECT_EQ(lastEvent(), QStringLiteral("OneDrive: ") + pending.preflight());
    EXPECT_EQ(movesQueued, 0);
    EXPECT_FALSE(night.cloudPhase());
    EXPECT_FALSE(night.cloudPhaseRunning());
    // Nothing to wait for: the pass follows on the same comparison.
    night.tick();
    EXPECT_EQ(lastEvent(), QStringLiteral("Durchlauf 1: 2 Dateien offen."));

    // A relaunch runs the phase again; without a summary it leaves no note.
    const int before = events().size();
    // The stored log is still running, so make() resumes it. Of the phases before the uploads only
    // the OneDrive order check is due again; organizing and cards belong to the start of a run and
    // are not repeated.
    service.reset();
    protection->setPhase(Protection::Phase::idle);
    make();
    EXPECT_TRUE(service->cloudPhase());
    EXPECT_FALSE(service->organizePhase());
    EXPECT_FALSE(service->cardPhase());
    compared(2);
    QCoreApplication::processEvents();
    ASSERT_TRUE(service->cloudPhaseRunning());
    pendingSummary(std::nullopt);
    EXPECT_FALSE(service->cloudPhase());
    EXPECT_EQ(events().size(), before + 1) << "only the restart note";
}

TEST_F(NightUploadServiceTest, SignedOutTheRunStopsItsPassesSaysSoOnceAndGoesOnAfterTheSignIn)
{
    NightUploadService& night = make();
    night.start(check(3));
    compared(0); // a comparison of this library, but OneDrive has gone
    oneDrive.setState(kelvast::OneDriveService::State::signedOut);
    // Without a pending count, uploadedBytes() goes by the current plan. 3000 bytes planned and
    // none open would read as 3000 uploaded, although the plan is empty only because OneDrive is
    // gone. While signed out the answer has to stay 0.
    night.setPending(std::nullopt);
    EXPECT_EQ(night.uploadedBytes(), 0) << "nothing counts as arrived";
    const QString signIn = QStringLiteral("Melde dich wieder bei OneDrive an, dann geht es weiter.");
    for (int i = 0; i < 5; ++i) {
        // Each round is longer than the 30 s after which an unanswered comparison is asked for
        // again. If the sign-in were not checked first, `compares` would grow with these ticks.
        advance(31);
        night.tick();
    }
    ASSERT_TRUE(night.log());
    EXPECT_TRUE(night.isRunning());
    EXPECT_TRUE(night.needsSignIn());
    EXPECT_EQ(night.activity(), signIn);
    EXPECT_EQ(protection->compares, 0) << "no comparison that only looks like work";
    EXPECT_EQ(protection->runs, 0);
    EXPECT_EQ(events().count(signIn), 1) << "said once, not at every tick";
    EXPECT_EQ(night.lastProgressAt(), clock) << "waiting for the user is no stall";
    EXPECT_TRUE(finished.isEmpty());

    // A pass cut by a sign-out counts as interrupted, not as without progress.
    oneDrive.setState(kelvast::OneDriveService::State::connected);
    compared(3);
    advance(1);
    night.tick(); // the OneDrive order phase, with no summary
    night.tick();
    EXPECT_EQ(lastEvent(), QStringLiteral("Durchlauf 1: 3 Dateien offen."));
    EXPECT_FALSE(night.needsSignIn());
    oneDrive.setState(kelvast::OneDriveService::State::signedOut);
    protection->setPhase(Protection::Phase::idle);
    // The controller never became busy in this pass, so only the end of the start grace tells the
    // service that the pass is over. Being signed out at that moment marks it as interrupted.
    advance(NightUploadService::passStartGrace + 1);
    night.tick();
    EXPECT_TRUE(night.needsSignIn());
    EXPECT_TRUE(night.passInterrupted());
    EXPECT_EQ(events().count(signIn), 2);

    // Once OneDrive is back and compared after the cut pass, the night goes on as usual.
    oneDrive.setState(kelvast::OneDriveService::State::connected);
    // The comparison has to be later than the end of the cut pass. With nothing open, one tick is
    // then enough to finish, as the OneDrive order phase of this launch is already behind.
    advance(1);
    compared(0);
    night.tick();
    EXPECT_EQ(night.log()->outcome, NightLog::Outcome::done());
    EXPECT_FALSE(night.needsSignIn());
}

TEST_F(NightUploadServiceTest, FilesAreCreditedAsTheyArriveSoARunCutOffMidPassReportsThemAll)
{
    NightUploadService& night = make();
    night.start(check(5));
    compared(5);
    night.tick(); // the OneDrive order phase, with no summary
    night.tick();
    ASSERT_EQ(lastEvent(), QStringLiteral("Durchlauf 1: 5 Dateien offen."));
    protection->setPhase(Protection::Phase::copying, QStringLiteral("OneDrive"), {0, 5, 0, 5000});
    QList<Transfer> uploads;
    for (int i = 0; i < 5; ++i)
        uploads << nightUpload(QStringLiteral("2026/Alpen/IMG_%1.JPG").arg(i), 1000 + i);
    for (int i = 0; i < 3; ++i)
        emit protection->cloudFileArrived(uploads[i]);
    emit protection->cloudFileArrived(uploads[0]); // told twice: counted once
    EXPECT_EQ(night.log()->uploadedFiles, 3);
    EXPECT_EQ(night.log()->uploadedBytes, 1000 + 1001 + 1002);
    EXPECT_EQ(NightLog::load(defaults(), clock), night.log()) << "stored with each arrival";
    // The pass's own bytes done hold those three as well: shown once, not twice.
    protection->setPhase(Protection::Phase::copying, QStringLiteral("OneDrive"), {3, 5, 3003 + 400, 5000});
    // The log holds 3003 bytes of the three arrived files, and the controller reports 3403 done in
    // the same pass, those three included. Adding both would give 6406; the right figure is 3403,
    // the three files and 400 bytes of the fourth.
    EXPECT_EQ(night.uploadedBytes(), 3003 + 400);

    // Killed mid-pass: the pass never ends, the next launch resumes the stored log.
    service.reset();
    protection->setPhase(Protection::Phase::idle);
    make();
    ASSERT_TRUE(service->isRunning());
    EXPECT_EQ(service->log()->uploadedFiles, 3);
    // A resumed run has no pass yet, so an arrival told now has nothing to be counted for. The
    // same file counts further down, once pass 1 of this launch is uploading.
    emit protection->cloudFileArrived(uploads[3]); // outside a pass: not this run's
    EXPECT_EQ(service->log()->uploadedFiles, 3);
    compared(2);
    QCoreApplication::processEvents(); // the queued first tick: the OneDrive order phase
    service->tick();
    ASSERT_EQ(lastEvent(), QStringLiteral("Durchlauf 1: 2 Dateien offen."));
    protection->setPhase(Protection::Phase::copying, QStringLiteral("OneDrive"), {0, 2, 0, 2000});
    service->tick();
    emit protection->cloudFileArrived(uploads[3]);
    // The pass's report lists both; the one told already is not counted again.
    kelvast::CloudSyncReport report;
    report.done << uploads[3] << uploads[4];
    protection->setLastCloudReport(report);
    protection->setPhase(Protection::Phase::idle);
    advance(20);
    service->tick();
    EXPECT_EQ(lastEvent(), QStringLiteral("Durchlauf 1 zu Ende: 2 Dateien oben."));
    advance(1);
    compared(0);
    advance(20);
    service->tick();
    ASSERT_EQ(service->log()->outcome, NightLog::Outcome::done());
    EXPECT_EQ(service->log()->uploadedFiles, 5);
    EXPECT_EQ(service->log()->uploadedBytes, 1000 + 1001 + 1002 + 1003 + 1004);
    EXPECT_EQ(service->log()->headline(), QStringLiteral("Über Nacht hochgeladen: 5 Dateien."));
}

TEST_F(NightUploadServiceTest, APassUploadsOnceItsRecordIsKeptAndTheResumedRunCreditsWhatTheKillLeftUncounted)
{
    holdPassRecord = true;
    NightUploadService& night = make();
    night.start(check(5));
    const QList<Transfer> uploads = fiveUploads();
    compared(uploads);
    night.tick(); // the OneDrive order phase, with no summary
    night.tick();
    ASSERT_EQ(lastEvent(), QStringLiteral("Durchlauf 1: 5 Dateien offen."));
    EXPECT_TRUE(night.keepsPassRecord());
    EXPECT_EQ(protection->runs, 0) << "nothing uploads before its record is kept";
    // The start grace is meant for a controller that was told to upload. While the record is still
    // being written nothing has been asked of the controller, so this time may not end the pass.
    advance(NightUploadService::passStartGrace + 1);
    night.tick();
    EXPECT_EQ(lastEvent(), QStringLiteral("Durchlauf 1: 5 Dateien offen.")) << "the pass waits for its record";
    ASSERT_EQ(keptPasses.size(), 1);
    const NightPass kept = NightPass::decoded(keptPasses.last());
    EXPECT_EQ(kept.runStarted, night.log()->started);
    EXPECT_EQ(kept.number, 1);
    EXPECT_EQ(kept.uploads, protection->openUploads()) << "what the controller uploads now";
    // The record carries the counts from before the pass, 0 here, together with the list of its
    // uploads. With these a later launch can work out from OneDrive that three files arrived, even
    // though the stored log speaks of two.
    EXPECT_EQ(kept.uploadedFiles, 0);
    EXPECT_EQ(kept.uploadedBytes, 0);
    heldPassRecord();
    EXPECT_FALSE(night.keepsPassRecord());
    EXPECT_EQ(protection->runs, 1);

    // Three arrive; the kill comes right after the third, before the log
    // that counts it reaches the disk: the stored log counts two.
    protection->setPhase(Protection::Phase::copying, QStringLiteral("OneDrive"), {0, 5, 0, 5010});
    emit protection->cloudFileArrived(uploads[0]);
    emit protection->cloudFileArrived(uploads[1]);
    // The service stores the log with each arrival, so the third one would be in the settings as
    // well. Copying the log here and writing the copy back after the reset gives the state on disk
    // after a kill between the arrival and the write.
    const NightLog onDisk = *night.log();
    emit protection->cloudFileArrived(uploads[2]);
    service.reset();
    storeLog(onDisk);
    holdPassRecord = false;
    resumeAfterTheKill();
    // One record for each pass: the one of the pass that was cut off and the one the resumed run
    // wrote before it uploaded.
    ASSERT_EQ(keptPasses.size(), 2);
    EXPECT_EQ(NightPass::decoded(keptPasses.last()).uploadedFiles, 3) << "the next pass begins from the credited log";
}

TEST_F(NightUploadServiceTest, APassPausedWhileItsRecordIsKeptUploadsNothingAndEndsInterrupted)
{
    holdPassRecord = true;
    NightUploadService& night = make();
    night.start(check(3));
    compared(3);
    night.tick();
    night.tick();
    ASSERT_TRUE(night.keepsPassRecord());
    // The answer about the record comes only after the pause has begun. It may not start the
    // upload then, and the pass has to end as interrupted, so that it does not later count as one
    // that moved nothing.
    night.pause(clock.addSecs(3600));
    heldPassRecord();
    EXPECT_EQ(protection->runs, 0);
    EXPECT_FALSE(night.passStartedAt());
    EXPECT_TRUE(night.passInterrupted());
}

// The night run of the second process: a pass of `fiveUploads()`, killed
// without warning right after the third arrived, when the settings file
// counts the first two.
TEST_F(NightUploadServiceTest, SecondProcessIsKilledRightAfterAnArrival)
{
    // In a normal run of the suite the variable is not set and the case skips itself. It does its
    // work only when the kill test starts it in a process of its own and names the shared folder.
    const QString shared = qEnvironmentVariable(nightShareVariable);
    if (shared.isEmpty())
        GTEST_SKIP() << "the second process of the kill test";
    kelvast::platform::Defaults stored(shared + QStringLiteral("/defaults.json"));
    kelvast::platform::Defaults::setStandard(&stored);
    // A failed ASSERT returns from the function it stands in. Inside the lambda it leaves only the
    // lambda and reaches _exit(3), so the first process sees a normal exit and not the crash it
    // waits for, and can tell a failed script from a kill.
    [&] {
        recordLibraryDisk(libraryFolder);
        diskPassRecord = true;
        NightUploadService& night = make();
        night.start(check(5));
        const QList<Transfer> uploads = fiveUploads();
        compared(uploads);
        night.tick(); // the OneDrive order phase, with no summary
        night.tick();
        ASSERT_TRUE(waitFor([this] { return protection->runs == 1; }));
        protection->setPhase(Protection::Phase::copying, QStringLiteral("OneDrive"), {0, 5, 0, 5010});
        emit protection->cloudFileArrived(uploads[0]);
        emit protection->cloudFileArrived(uploads[1]);
        // Puts the log with two arrivals on disk. The third arrival changes the settings only
        // afterwards, and SIGKILL lets no destructor or handler write them, so the file still says
        // two.
        ASSERT_TRUE(stored.sync());
        emit protection->cloudFileArrived(uploads[2]);
        ::raise(SIGKILL);
    }();
    // Not killed: the run above failed before.
    ::_exit(3);
}

TEST_F(NightUploadServiceTest, ARunKilledRightAfterAnArrivalReportsEveryFileItMovedOnceResumed)
{
    if (qEnvironmentVariableIsSet(nightShareVariable))
        GTEST_SKIP() << "the second process runs its own half";
    const QString shared = tempPath(QStringLiteral("geteilt"));
    ASSERT_TRUE(QDir().mkpath(shared));
    QProcess second;
    // startSecondProcess() may hold assertions of its own, and a fatal one ends only that
    // function. This wrapper ends the test as well, instead of waiting for a process that did not
    // start.
    ASSERT_NO_FATAL_FAILURE(
        startSecondProcess(second, QStringLiteral("NightUploadServiceTest.SecondProcessIsKilledRightAfterAnArrival"),
                           {{QString::fromLatin1(nightShareVariable), shared}}));
    // As long as it takes: the suite's own time limit is the bound.
    ASSERT_TRUE(second.waitForFinished(-1));
    // Qt reports a process ended by a signal as CrashExit. If the script failed before the kill,
    // it left with _exit(3), a normal exit, and the output printed here tells why.
    ASSERT_EQ(second.exitStatus(), QProcess::CrashExit) << second.readAll().toStdString();

    // The next start of the same user finds the second process's files as it left them.
    const QString secondTemp = tempPath(QStringLiteral("second-tmp"));
    // The second process made its own home below this folder under a name this process does not
    // know, so the record is looked for by pattern. Exactly one home has to be there, or the
    // record could be that of another run.
    const QStringList homes = QDir(secondTemp).entryList({QStringLiteral("quorvel-apptests-*")}, QDir::Dirs);
    ASSERT_EQ(homes.size(), 1);
    const QString record = secondTemp + QLatin1Char('/') + homes.first()
        + QStringLiteral("/XDG_DATA_HOME/Brevlin/nachtlauf-durchlauf.json");
    ASSERT_TRUE(QFileInfo::exists(record)) << "the pass began without its record";
    // Only the owner may read and write the record. Qt reports the rights of the current user
    // beside those of the owner, and both are the same person here, so both pairs belong in the
    // expected value.
    EXPECT_EQ(QFile::permissions(record),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    const QString mine = NightUploadService::passRecordFile();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(mine).path()));
    // QFile::copy() does not overwrite, so a record already lying at the target has to go first.
    QFile::remove(mine);
    ASSERT_TRUE(QFile::copy(record, mine));
    auto resumed = std::make_unique<kelvast::platform::Defaults>(shared + QStringLiteral("/defaults.json"));
    kelvast::platform::Defaults::setStandard(resumed.get());
    // SetUp() recorded the disk before the standard settings were switched to the second process's
    // file, so it is recorded again after the switch, just as the second process does.
    recordLibraryDisk(libraryFolder);
    const std::optional<NightLog> stored = NightLog::load(*resumed, clock);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->uploadedFiles, 2) << "killed after the log that counts the third was written";

    // Makes the service read its record from the file copied above. Otherwise it would ask
    // `keptPasses`, which is empty in this process, and the third file could not be credited.
    diskPassRecord = true;
    resumeAfterTheKill();
    // The order matters: the service ends while the settings it writes to still exist, and the
    // standard settings are set back before `resumed` is destroyed at the end of the function.
    service.reset();
    kelvast::platform::Defaults::setStandard(&defaults());
}

// ---- the watchdog ---------------------------------------------------------------------------------

TEST_F(NightUploadServiceTest, WaitsAreNotedOncePerDistinctDecision)
{
    NightUploadService& night = make();
    night.start(check(2));
    protection->missing = {QStringLiteral("SSD"), QStringLiteral("Backup"), QStringLiteral("Archiv")};
    night.tick();
    night.tick();
    EXPECT_EQ(night.activity(), QStringLiteral("Wartet auf SSD und Backup und Archiv …"));
    // Two ticks with the same three drives missing give one event. When only the SSD is missing
    // the decision is a different one and is noted again, although the run is waiting as before.
    EXPECT_EQ(events().count(QStringLiteral("SSD und Backup und Archiv fehlt. Wartet.")), 1);
    protection->missing = {QStringLiteral("SSD")};
    night.tick();
    EXPECT_EQ(lastEvent(), QStringLiteral("SSD fehlt. Wartet."));
    protection->missing.clear();

    protection->network().apply(false, false, false);
    night.tick();
    night.tick();
    EXPECT_EQ(night.activity(), QStringLiteral("Wartet auf das Netz …"));
    EXPECT_EQ(events().count(QStringLiteral("Kein Netz (oder nur Handy-Netz). Wartet.")), 1);
    // Uploads that wait for Wi-Fi on a metered network wait the same way.
    protection->network().apply(true, true, false);
    protection->setCloudWaitsForWiFi(true);
    night.tick();
    EXPECT_EQ(night.activity(), QStringLiteral("Wartet auf das Netz …"));
    // Still one event: a metered network that uploads may not use leads to the same decision as no
    // network at all, and the count goes by the decision, not by its cause.
    EXPECT_EQ(events().count(QStringLiteral("Kein Netz (oder nur Handy-Netz). Wartet.")), 1);
    protection->network().apply(true, false, false);
    night.tick();
    EXPECT_EQ(night.activity(), QStringLiteral("Vergleicht, was schon in OneDrive liegt …"));
}

TEST_F(NightUploadServiceTest, AStallIsRestartedThroughTheCancelFlagAfterItsLimit)
{
    struct Case {
        Protection::Phase phase;
        qint64 limit;
    };
    // Hashing sends no bytes for long stretches, so it is given an hour while copying is given 900
    // s. At exactly the limit the work still goes on; one second later its flag is cancelled.
    for (const Case& c : {Case{Protection::Phase::copying, 900}, Case{Protection::Phase::hashing, 3600}}) {
        SCOPED_TRACE(c.limit);
        NightUploadService& night = make();
        night.start(check(2));
        const std::shared_ptr<CancelFlag> flag = protection->beginWork(c.phase, QStringLiteral("OneDrive"));
        ASSERT_TRUE(flag);
        night.tick(); // sees the new phase: progress
        advance(c.limit);
        night.tick();
        EXPECT_FALSE(flag->isCancelled());
        EXPECT_NE(lastEvent(), QStringLiteral("Seit einer Weile bewegt sich nichts. Neu begonnen."));
        advance(1);
        night.tick();
        EXPECT_TRUE(flag->isCancelled());
        EXPECT_EQ(lastEvent(), QStringLiteral("Seit einer Weile bewegt sich nichts. Neu begonnen."));
        EXPECT_EQ(night.activity(), QStringLiteral("Beginnt neu …"));
        // The restart counts as progress. Without that the next tick would find the limit still
        // exceeded and cancel again at once.
        EXPECT_EQ(night.lastProgressAt(), clock);
        protection->endWork();
        service.reset();
        // The run is still going, so its log would be resumed by the next make(), and start()
        // would keep that run instead of beginning one for the next case.
        defaults().remove(NightLog::defaultsKey);
    }
}

TEST_F(NightUploadServiceTest, GivingUpSaysOneDriveIsFullBelowAGigabyteFree)
{
    struct Case {
        std::optional<qint64> free;
        bool full;
    };
    // Full means less than 1,000,000,000 bytes free: 999,999,999 is full, one byte more is not. An
    // unknown quota is not called full. The quota is built from a total of 5,000,000,000 and the
    // used bytes that leave just this much over.
    for (const Case& c : {Case{std::nullopt, false}, Case{999'999'999, true}, Case{1'000'000'000, false}}) {
        SCOPED_TRACE(c.free.value_or(-1));
        finished.clear();
        if (c.free)
            oneDrive.setQuota(kelvast::DriveQuota{5'000'000'000, 5'000'000'000 - *c.free, 0});
        else
            oneDrive.setQuota(std::nullopt);
        NightUploadService& night = make();
        night.start(check(5));
        // Four passes over the same five files: three without progress.
        for (int i = 0; i < 4; ++i)
            night.startPass(5, clock);
        // The first of the four passes only sets the number to compare with; the other three find
        // the same 5 files open, which gives 3. That many are enough to give up once the next
        // comparison still shows open files.
        EXPECT_EQ(night.passesWithoutProgress(), 3);
        advance(61);
        night.tick(); // the pass ends after a minute without the controller busy
        EXPECT_EQ(night.passStartedAt(), std::nullopt);
        advance(1);
        compared(5);
        advance(1);
        night.tick(); // the OneDrive order phase, with no summary
        EXPECT_FALSE(night.cloudPhase());
        night.tick();
        const QString reason = QStringLiteral("5 Dateien kamen auch nach mehreren Versuchen nicht an.");
        const QString text = c.full ? QStringLiteral("OneDrive ist voll. ") + reason : reason;
        ASSERT_TRUE(night.log());
        EXPECT_EQ(night.log()->outcome, NightLog::Outcome::gaveUp(text));
        EXPECT_EQ(lastEvent(), text);
        EXPECT_EQ(finished.size(), 1);
        EXPECT_FALSE(night.isLooping());
        // No stored log has to be removed here: the run gave up and is finished, so the next
        // make() does not resume it and start() replaces it.
        service.reset();
    }
}

// ---- passes ---------------------------------------------------------------------------------------

TEST_F(NightUploadServiceTest, APassCountsAsWithoutProgressOnlyWhenNothingWentDownUndisturbed)
{
    struct Case {
        const char* what;
        bool interrupted;
        qint64 pending;
        qint64 expected;
    };
    // Each case starts two passes with 120 open files, which brings the count to 1, and then a
    // third. With 120 again the count becomes 2; if the second pass was interrupted it stays at 1;
    // with 119 something went up and it falls back to 0.
    for (const Case& c : {Case{"same number, undisturbed", false, 120, 2},
                          Case{"same number, interrupted", true, 120, 1}, Case{"one fewer", false, 119, 0}}) {
        SCOPED_TRACE(c.what);
        NightUploadService& night = make();
        night.start(check(120));
        night.startPass(120, clock);
        EXPECT_EQ(night.passesWithoutProgress(), 0) << "the first pass changes nothing";
        night.startPass(120, clock);
        EXPECT_EQ(night.passesWithoutProgress(), 1);
        if (c.interrupted) {
            // Losing the network while a pass is under way marks it as interrupted at the next
            // tick. The next startPass() uses the mark and clears it, so it excuses just this one
            // pass.
            protection->network().apply(false, false, false);
            night.tick();
            EXPECT_TRUE(night.passInterrupted());
            protection->network().apply(true, false, false);
        }
        night.startPass(c.pending, clock);
        EXPECT_EQ(night.passesWithoutProgress(), c.expected);
        EXPECT_FALSE(night.passInterrupted());
        EXPECT_EQ(night.passes(), 3);
        EXPECT_EQ(night.lastPending(), c.pending);
        service.reset();
        defaults().remove(NightLog::defaultsKey);
    }
}

TEST_F(NightUploadServiceTest, APassReportNamesSkippedFilesButCountsOnlyTheFailedOnes)
{
    NightUploadService& night = make();
    night.start(check(12));
    night.startPass(12, clock);
    protection->setPhase(Protection::Phase::copying, QStringLiteral("OneDrive"), {0, 12, 0, 12000});
    // The watcher has to see the controller busy once. After that an idle controller means the end
    // of the pass, 5 s later here; without it the service would still be waiting within the start
    // grace.
    EXPECT_TRUE(night.watchPass(clock));
    kelvast::CloudSyncReport report;
    for (int i = 0; i < 10; ++i)
        report.done << nightUpload(QStringLiteral("2026/Alpen/IMG_%1.JPG").arg(i), 500);
    // A skipped file lands in failedNames, so the user learns its name, but the closing event says
    // only "10 Dateien oben" and does not add it as not arrived. The bytes are those of the ten
    // others, 10 × 500 = 5000.
    report.skipped << kelvast::CloudTransferProblem{nightUpload(QStringLiteral("2026/Alpen/a:b.JPG")),
                                                    QStringLiteral("Name geht nicht")};
    protection->setLastCloudReport(report);
    protection->setPhase(Protection::Phase::idle);
    advance(5);
    EXPECT_FALSE(night.watchPass(clock));
    EXPECT_EQ(lastEvent(), QStringLiteral("Durchlauf 1 zu Ende: 10 Dateien oben."));
    EXPECT_EQ(night.log()->uploadedFiles, 10);
    EXPECT_EQ(night.log()->uploadedBytes, 5000);
    EXPECT_EQ(night.log()->failedNames, QStringList{QStringLiteral("a:b.JPG")});
    EXPECT_EQ(night.passEndedAt(), clock);

    // A comparison that ended with the pass is not after it: no new pass.
    compared(2);
    // This is the same time as passEndedAt(), and only a later comparison counts, so the tick asks
    // for another one. The comparison made one second later is enough for pass 2.
    protection->setLastChecked(clock);
    advance(1);
    night.tick();
    EXPECT_EQ(protection->runs, 1) << "only the first pass ran";
    EXPECT_EQ(night.activity(), QStringLiteral("Vergleicht, was schon in OneDrive liegt …"));
    advance(1);
    compared(2);
    advance(1);
    night.tick(); // the OneDrive order phase, with no summary
    night.tick();
    EXPECT_EQ(lastEvent(), QStringLiteral("Durchlauf 2: 2 Dateien offen."));
    EXPECT_EQ(protection->runs, 2);
}

// ---- pause -----------------------------------------------------------------------------------------

TEST_F(NightUploadServiceTest, APauseHoldsComparesOnceAndEndsAtItsTime)
{
    NightUploadService& night = make();
    night.start(check(2));
    QCoreApplication::processEvents();
    const int asked = protection->compares; // the first tick asked for a comparison
    night.startPass(2, clock);
    protection->setPhase(Protection::Phase::copying, QStringLiteral("OneDrive"), {0, 2, 0, 2000});
    const QDateTime until = clock.addSecs(7200); // 00:00 in Berlin
    night.pause(until);
    EXPECT_EQ(lastEvent(), QStringLiteral("Pausiert bis 00:00."));
    EXPECT_EQ(night.activity(), QStringLiteral("Pausiert bis 00:00"));
    EXPECT_EQ(night.pausedUntil(), until);
    EXPECT_EQ(protection->cloudHeldUntil(), until);
    EXPECT_EQ(guards, 0) << "the computer may sleep during the pause";
    EXPECT_EQ(night.finishEstimate(), std::nullopt);

    // A copy that runs without the hold is held again.
    protection->setCloudHeldUntil(std::nullopt);
    advance(20);
    night.tick();
    // The hold was gone while a copy was running, and the tick has put it back with the same end.
    // So a tick during a pause does more than wait: it makes sure that nothing uploads.
    EXPECT_EQ(protection->cloudHeldUntil(), until);
    EXPECT_EQ(night.lastProgressAt(), clock);

    // Idle: one comparison per launch, and its open bytes recorded once.
    protection->setPhase(Protection::Phase::idle);
    advance(20);
    night.tick();
    // One comparison is allowed in the pause so that the log can say how much is still open. The
    // next tick asks for no other, even though this one is not answered yet.
    EXPECT_EQ(protection->compares, asked + 1);
    advance(20);
    night.tick();
    EXPECT_EQ(protection->compares, asked + 1);
    compared(1);
    advance(20);
    night.tick();
    // One open file of 1000 bytes. The later comparison with two files would make 2000, but the
    // figure is taken only once in a launch.
    EXPECT_EQ(night.log()->openBytes, 1000);
    compared(2);
    advance(20);
    night.tick();
    EXPECT_EQ(night.log()->openBytes, 1000) << "recorded once per launch";
    EXPECT_EQ(protection->compares, asked + 1);
    EXPECT_EQ(night.lastProgressAt(), clock);
    EXPECT_EQ(protection->runs, 1) << "no pass during the pause";

    // The tick at exactly the pause's end resumes and ticks again.
    clock = until;
    night.tick();
    EXPECT_EQ(night.pausedUntil(), std::nullopt);
    EXPECT_FALSE(night.log()->pausedUntil);
    EXPECT_TRUE(events().contains(QStringLiteral("Weiter nach der Pause.")));
    EXPECT_EQ(protection->cloudHeldUntil(), std::nullopt);
    EXPECT_EQ(guards, 1);
    // The end of the pause is set as the end of the pass. Each comparison made during the pause is
    // older than that or just as old, so a new one is needed before anything is uploaded.
    EXPECT_EQ(night.passEndedAt(), until);
    EXPECT_EQ(night.activity(), QStringLiteral("Vergleicht, was schon in OneDrive liegt …"));
    EXPECT_EQ(protection->compares, asked + 2);
    // The interrupted pass does not count against the run.
    advance(31);
    compared(2);
    advance(1);
    night.tick(); // the OneDrive order phase, with no summary
    night.tick();
    // Both passes began with 2 open files, which would normally count as a pass without progress.
    // The pause interrupted the first one, so the count stays at 0.
    EXPECT_EQ(night.passes(), 2);
    EXPECT_EQ(night.passesWithoutProgress(), 0);
}

TEST_F(NightUploadServiceTest, PausingALongWhileNamesTheWeekdayAndFinishingReleasesTheHold)
{
    NightUploadService& night = make();
    night.start(check(2));
    const QDateTime until = clock.addSecs(30 * 3600); // Tuesday 04:00
    night.pause(until);
    // From Sunday 22:00 the next 04:00 is on Monday, and this pause ends on Tuesday. The time
    // alone would name the wrong night, so the text carries the weekday.
    EXPECT_EQ(night.activity(), QStringLiteral("Pausiert bis ") + kelvast::GermanFormat::weekdayTime(until, berlin));
    EXPECT_EQ(protection->cloudHeldUntil(), until);
    night.stop();
    // The hold belongs to the pause of this run. If it stayed after stop(), uploads started by
    // hand would still be held back until Tuesday.
    EXPECT_EQ(protection->cloudHeldUntil(), std::nullopt);
    EXPECT_TRUE(protection->pauseRequested());
    EXPECT_EQ(night.log()->outcome, NightLog::Outcome::stopped());
    EXPECT_EQ(lastEvent(), QStringLiteral("Von Hand angehalten."));
    EXPECT_EQ(night.activity(), QString());
    EXPECT_EQ(finished.size(), 1);
}

// ---- operations without a run ------------------------------------------------------------------

TEST_F(NightUploadServiceTest, OperationsNeedARunningLogAndStartKeepsARunningOne)
{
    NightUploadService& night = make();
    // Without a log these calls have nothing to act on. They may neither create one nor write to
    // the settings, or the next launch would find a run that nobody started.
    night.stop();
    night.pause(clock.addSecs(3600));
    night.resumeNow();
    EXPECT_FALSE(night.log());
    EXPECT_FALSE(defaults().data(NightLog::defaultsKey));

    night.start(check(4));
    night.startPass(4, clock);
    const NightLog started = *night.log();
    advance(60);
    // A second start during a run is ignored as a whole: the plan stays at 4 files and does not
    // become 9, the start time stays, and the pass count is not set back. clearLog() is ignored in
    // the same way as long as the run goes on.
    night.start(check(9));
    EXPECT_EQ(*night.log(), started);
    EXPECT_EQ(night.passes(), 1);
    night.resumeNow(); // not paused: nothing
    EXPECT_EQ(*night.log(), started);
    night.clearLog();
    EXPECT_TRUE(night.log());

    // A running copy stops through the flag, and the run ends by hand.
    const std::shared_ptr<CancelFlag> flag =
        protection->beginWork(Protection::Phase::copying, QStringLiteral("OneDrive"));
    night.stop();
    EXPECT_TRUE(flag->isCancelled());
    EXPECT_EQ(night.log()->outcome, NightLog::Outcome::stopped());
    protection->endWork();

    // A new start replaces the report; clearing removes the stored key.
    night.start(check(1));
    EXPECT_EQ(night.log()->plannedFiles, 1);
    EXPECT_EQ(events(),
              QStringList{QStringLiteral("Los: 1 Datei, ") + kelvast::GermanFormat::bytes(1000)
                          + QStringLiteral(", fertig gegen 23:00.")});
    night.stop();
    night.clearLog();
    EXPECT_FALSE(night.log());
    EXPECT_FALSE(defaults().data(NightLog::defaultsKey));
}

TEST_F(NightUploadServiceTest, TheOrganizeStepRunsFirstAndItsClosingTextReachesTheLog)
{
    NightUploadService& night = make();
    std::function<void(const QString&)> handler;
    bool running = true;
    std::optional<QString> current;
    // The service hands over a function for the closing text and gets back whether organizing has
    // begun. The test keeps that function so that it can call it at a time of its choosing, even
    // after the service is gone.
    night.startOrganize = [&](std::function<void(const QString&)> onFinished) {
        handler = std::move(onFinished);
        return true;
    };
    night.organizeRunning = [&] { return running; };
    night.organizeCurrent = [&] { return current; };
    kelvast::NightCheck planned = check(2);
    planned.organizeRuns = true;
    night.start(planned);
    EXPECT_EQ(lastEvent(), QStringLiteral("Ordnen räumt auf."));
    EXPECT_TRUE(night.organizePhase());
    night.tick();
    EXPECT_EQ(night.activity(), QStringLiteral("Ordnen räumt auf …"));
    current = QStringLiteral("Alpen 2026");
    night.tick();
    EXPECT_EQ(night.activity(), QStringLiteral("Ordnen räumt auf: Alpen 2026"));
    EXPECT_EQ(protection->compares, 0);
    ASSERT_TRUE(handler);
    handler(QStringLiteral("Ordnen ist fertig: 3 Ordner umgezogen."));
    EXPECT_EQ(lastEvent(), QStringLiteral("Ordnen ist fertig: 3 Ordner umgezogen."));
    // The closing text has been noted already. The phase itself ends at the next tick, when
    // organizeRunning answers false.
    running = false;
    advance(20);
    night.tick();
    EXPECT_FALSE(night.organizePhase());
    // Organizing may have moved folders, so its end is treated like the end of a pass: a
    // comparison from before no longer counts, and the same tick asks for a new one.
    EXPECT_EQ(night.passEndedAt(), clock);
    EXPECT_EQ(protection->compares, 1);

    // An organize step that cannot start leaves the run without it.
    night.stop();
    night.startOrganize = [](std::function<void(const QString&)>) { return false; };
    night.start(planned);
    EXPECT_EQ(lastEvent(), QStringLiteral("Ordnen konnte nicht starten und bleibt aus."));
    EXPECT_FALSE(night.organizePhase());
    // The handler of an ended service notes nothing.
    service.reset();
    handler(QStringLiteral("spät"));
}

// ---- relaunch ----------------------------------------------------------------------------------------

TEST_F(NightUploadServiceTest, ARelaunchResumesARunningLogAndLeavesAFinishedOne)
{
    NightLog running(clock.addSecs(-3600), 5, 5000);
    running.note(QStringLiteral("Los: 5 Dateien"), clock.addSecs(-3600));
    storeLog(running);
    NightUploadService& night = make();
    EXPECT_EQ(lastEvent(), QStringLiteral("Quorvel wurde neu gestartet. Es geht weiter."));
    EXPECT_TRUE(night.isLooping());
    EXPECT_TRUE(night.cloudPhase());
    // Pass count and pending files are not part of the stored log. After a relaunch the run knows
    // neither until its first comparison, while the counts of uploaded files do come from the log.
    EXPECT_EQ(night.passes(), 0);
    EXPECT_EQ(night.pending(), std::nullopt);
    EXPECT_EQ(guards, 1);
    EXPECT_EQ(NightLog::load(defaults(), clock), night.log()) << "the note is stored at once";
    EXPECT_EQ(protection->compares, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(protection->compares, 1) << "the first tick runs at once";

    service.reset();
    NightLog done = running;
    done.finish(NightLog::Outcome::done(), clock);
    storeLog(done);
    // The raw bytes are kept to show that loading a finished log writes nothing back: no restart
    // note and no new coding.
    const QByteArray stored = *defaults().data(NightLog::defaultsKey);
    make();
    EXPECT_EQ(service->log(), done);
    EXPECT_FALSE(service->isLooping());
    EXPECT_EQ(guards, 0);
    EXPECT_EQ(defaults().data(NightLog::defaultsKey), stored);
}

TEST_F(NightUploadServiceTest, ARelaunchDuringAPauseStaysPausedWithoutKeepingAwake)
{
    NightLog paused(clock.addSecs(-3600), 5, 5000);
    paused.pause(clock.addSecs(3600), clock.addSecs(-60));
    storeLog(paused);
    NightUploadService& night = make();
    EXPECT_TRUE(night.isLooping());
    // The run is alive and keeps looping, but during a pause the computer may sleep, so no token
    // is taken until the pause ends.
    EXPECT_EQ(guards, 0);
    EXPECT_EQ(night.pausedUntil(), clock.addSecs(3600));
    QCoreApplication::processEvents();
    EXPECT_EQ(night.activity(), QStringLiteral("Pausiert bis 23:00"));
    EXPECT_EQ(protection->compares, 1) << "the one comparison during the pause";
}

TEST_F(NightUploadServiceTest, DamagedStoredDataIsSetAsideAndTheServiceStartsWithoutALog)
{
    defaults().setData(NightLog::defaultsKey, QByteArray("{\"started\":\"gestern\"}"));
    NightUploadService& night = make();
    EXPECT_FALSE(night.log());
    EXPECT_FALSE(night.isLooping());
    EXPECT_FALSE(defaults().data(NightLog::defaultsKey));
    bool setAside = false;
    // The key under which damaged data is set aside has an ending that the test does not know, so
    // the search goes by its beginning. The content has to be the old bytes unchanged, so nothing
    // of the user's log is lost.
    for (const QString& key : defaults().keys())
        if (key.startsWith(QStringLiteral("nightUploadLog.defekt-")))
            setAside = defaults().data(key) == QByteArray("{\"started\":\"gestern\"}");
    EXPECT_TRUE(setAside);
}

// ---- figures ------------------------------------------------------------------------------------------

TEST_F(NightUploadServiceTest, ProgressUploadedBytesAndTheFinishEstimate)
{
    NightUploadService& night = make();
    EXPECT_EQ(night.progress(), 0);
    EXPECT_EQ(night.uploadedBytes(), 0);
    EXPECT_EQ(night.finishEstimate(), std::nullopt);

    struct Case {
        const char* what;
        qint64 planned;
        qint64 uploaded;
        qint64 elapsed;
        std::optional<double> controllerSpeed;
        std::optional<double> oneDriveSpeed;
        double progress;
        qint64 finishInSeconds;
    };
    // The remaining time is the open bytes divided by the best known speed. With 30,000,000 open,
    // the controller's 10,000 B/s give 3000 s and OneDrive's 5,000 B/s give 6000 s; with no speed
    // known, 40,000,000 / 2,000,000 is 20 s. After 1000 s the run's own rate counts, 10,000,000 /
    // 1000 = 10,000 B/s, again 3000 s, and the reported speeds of 1.0 are ignored.
    const QList<Case> cases{
        {"nothing planned", 0, 0, 60, std::nullopt, std::nullopt, 0, 0},
        {"more arrived than planned", 1000, 3000, 60, std::nullopt, std::nullopt, 1, 0},
        {"the first 600 s use the controller's speed", 40'000'000, 10'000'000, 300, 10'000.0, 5'000.0, 0.25, 3000},
        {"then OneDrive's", 40'000'000, 10'000'000, 300, std::nullopt, 5'000.0, 0.25, 6000},
        {"unknown speed: 2,000,000 B/s", 40'000'000, 0, 300, std::nullopt, std::nullopt, 0, 20},
        {"after 600 s the run's own rate", 40'000'000, 10'000'000, 1000, 1.0, 1.0, 0.25, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        night.stop();
        protection->setSpeed(c.controllerSpeed);
        oneDrive.speed = c.oneDriveSpeed;
        kelvast::NightLog log(clock.addSecs(-c.elapsed), 1, c.planned);
        log.uploadedBytes = c.uploaded;
        night.setLog(log);
        EXPECT_DOUBLE_EQ(night.progress(), c.progress);
        EXPECT_EQ(night.uploadedBytes(), c.uploaded);
        EXPECT_EQ(night.finishEstimate(), kelvast::NightCheck::finish(clock.addSecs(c.finishInSeconds), clock, berlin));
    }

    // A running upload pass adds what the copy to OneDrive has done.
    night.startPass(3, clock);
    protection->setPhase(Protection::Phase::copying, QStringLiteral("OneDrive"), {1, 3, 1'000'000, 3'000'000});
    // The log of the last case holds 10,000,000 bytes, and the running copy adds the 1,000,000 it
    // has done.
    EXPECT_EQ(night.uploadedBytes(), 11'000'000);
    // The same progress on a copy to a backup drive adds nothing, because those bytes do not go to
    // OneDrive. The name given with the phase decides.
    protection->setPhase(Protection::Phase::copying, QStringLiteral("Backup"), {1, 3, 1'000'000, 3'000'000});
    EXPECT_EQ(night.uploadedBytes(), 10'000'000);
    protection->setPhase(Protection::Phase::idle);

    // Before the watcher saw the open uploads, the current plan tells.
    night.stop();
    kelvast::NightLog fresh(clock, 5, 5000);
    night.setLog(fresh);
    night.setPending(std::nullopt);
    compared(2);
    // 5000 bytes planned and 2 × 1000 still open in the current plan leave 3000 as already
    // uploaded, although the log itself counts nothing yet.
    EXPECT_EQ(night.uploadedBytes(), 3000);
    // Paused: no estimate.
    fresh.pause(clock.addSecs(60), clock);
    night.setLog(fresh);
    EXPECT_EQ(night.finishEstimate(), std::nullopt);
}

// ---- the stored log ------------------------------------------------------------------------------

TEST_F(NightUploadServiceTest, TheStoredLogIsCompactJsonInTheLogsOwnCoding)
{
    NightUploadService& night = make();
    // Times are stored as seconds since the start of 2001 in UTC. This one is 1 minute 40 seconds
    // and 250 ms after it, hence 100.25; the end 50 s later is 150.25 and the pause 200.25. The
    // quarter second shows that fractions survive.
    const QDateTime started(QDate(2001, 1, 1), QTime(0, 1, 40, 250), Qt::UTC);
    NightLog log(started, 3, 3000);
    log.uploadedFiles = 2;
    log.uploadedBytes = 2000;
    log.failedNames = {QStringLiteral("IMG_2.JPG")};
    log.note(QStringLiteral("Los"), started);
    log.pausedUntil = started.addSecs(100);
    log.openBytes = 1000;
    log.finished = started.addSecs(50);
    struct Case {
        NightLog::Outcome outcome;
        const char* coded;
    };
    const QList<Case> cases{
        {NightLog::Outcome::done(), R"({"done":{}})"},
        {NightLog::Outcome::stopped(), R"({"stopped":{}})"},
        {NightLog::Outcome::gaveUp(QStringLiteral("OneDrive ist voll.")), R"({"gaveUp":{"_0":"OneDrive ist voll."}})"}};
    QSignalSpy logChanges(&night, &NightUploadService::logChanged);
    for (const Case& c : cases) {
        log.outcome = c.outcome;
        night.setLog(log);
        // The bytes are compared as a whole, so the order of the keys, which is alphabetical, the
        // missing spaces and the names all belong to the format. A change to any of them would
        // show here before it met logs that are already stored.
        const QByteArray golden = QByteArray(R"({"events":[{"at":100.25,"text":"Los"}],"failedNames":["IMG_2.JPG"],)")
            + R"("finished":150.25,"openBytes":1000,"outcome":)" + c.coded
            + R"(,"pausedUntil":200.25,"plannedBytes":3000,"plannedFiles":3,"started":100.25,)"
            + R"("uploadedBytes":2000,"uploadedFiles":2})";
        EXPECT_EQ(defaults().data(NightLog::defaultsKey), golden);
    }
    EXPECT_EQ(logChanges.count(), 3);
    // An equal log is stored again but not announced.
    defaults().remove(NightLog::defaultsKey);
    night.setLog(log);
    EXPECT_TRUE(defaults().data(NightLog::defaultsKey));
    EXPECT_EQ(logChanges.count(), 3);
    // Optional fields are left out.
    night.setLog(NightLog(started, 0, 0));
    EXPECT_EQ(defaults().data(NightLog::defaultsKey),
              QByteArray(R"({"events":[],"failedNames":[],"plannedBytes":0,"plannedFiles":0,"started":100.25,)"
                         R"("uploadedBytes":0,"uploadedFiles":0})"));
}

// ---- the card phase -----------------------------------------------------------------------------

namespace detail_nightuploadservicetest {

/// One tick of a scripted card phase: the seconds since the last one, what
/// changes before it, and what it does.
struct CardTick {
    qint64 seconds = 0;
    std::function<void()> before;
    bool holds = false;
    QString activity;
    /// The event this tick notes; absent: it notes none.
    std::optional<QString> event;
};

struct CardScenario {
    const char* what;
    std::function<void()> setup;
    // Needs at least one entry, because the runner reads from the last one whether the card phase
    // is still open at the end.
    std::vector<CardTick> ticks;
    /// Per plugged card, in their order.
    std::vector<int> imports;
    // Needs as many entries as `imports`, since the runner goes through both with the same index.
    std::vector<int> refreshes;
};

} // namespace detail_nightuploadservicetest

TEST_F(NightUploadServiceTest, TheCardPhaseTakesUpTheCardsOneAfterTheOtherWithinItsWaits)
{
    using kelvast::GermanFormat::bytes;
    const qint64 margin = kelvast::NightCheck::cardMargin;
    const QString done = QStringLiteral("Karten gesichert. Jetzt geht es nach OneDrive.");
    const QString comparesCards = QStringLiteral("Vergleicht die Karten …");
    const QString comparesAlpen = QStringLiteral("Vergleicht Alpen mit der Bibliothek …");
    const QString securesAlpen = QStringLiteral("Sichert Alpen …");
    const QString alpenTwo = QStringLiteral("Sichert Alpen: 2 Dateien, ") + bytes(2000000) + QLatin1Char('.');
    // Looks the card up when it is called. The scenarios are written down before a card is plugged
    // in, so they cannot hold a reference yet; at() throws if a scenario names a card it did not
    // plug in.
    const auto card = [this](size_t index) -> NightCard& { return *plugged.at(index); };
    const auto alpenPlanned = [this] {
        NightCard& alpen = plug(QStringLiteral("Alpen"));
        alpen.planned(2);
        alpen.compared();
    };

    // There are two waits. A card with a plan that is not yet compared has 120 s of its own: at
    // 119 s it still waits, at 120 s it is imported anyway. A card without a plan falls under the
    // wait common to all cards, which ends the phase at 180 s. A compared card with an empty plan
    // needs neither. A tick that starts an import or leaves a card behind still holds the run; the
    // phase closes at a later one.
    const std::vector<CardScenario> scenarios{
        {"two cards with plans are imported one after the other",
         [&] {
             alpenPlanned();
             NightCard& coast = plug(QStringLiteral("Küste"));
             coast.planned(1, 500000);
             coast.compared();
         },
         {{0, nullptr, true, securesAlpen, alpenTwo},
          {20, nullptr, true, QStringLiteral("Sichert Alpen: ") + bytes(0) + QStringLiteral(" von ") + bytes(2000000),
           std::nullopt},
          {20, [&] { card(0).setImporting(false); }, true, QStringLiteral("Sichert Küste …"),
           QStringLiteral("Sichert Küste: 1 Datei, ") + bytes(500000) + QLatin1Char('.')},
          {20, [&] { card(1).setImporting(false); }, false, QStringLiteral("Sichert Küste …"), done}},
         {1, 1},
         {0, 0}},
        {"a compared card with an empty plan is neither imported nor waited for",
         [&] { plug(QStringLiteral("Alpen")).compared(); },
         {{0, nullptr, false, QString(), done}},
         {0},
         {0}},
        {"a comparison that never finishes is taken up after 120 seconds",
         [&] { plug(QStringLiteral("Alpen")).planned(2); },
         {{0, nullptr, true, comparesAlpen, std::nullopt},
          {119, nullptr, true, comparesAlpen, std::nullopt},
          {1, nullptr, true, securesAlpen, alpenTwo}},
         {1},
         {2}},
        {"cards still not compared after the common 180 seconds end the phase",
         [&] { plug(QStringLiteral("Alpen")); },
         {{0, nullptr, true, comparesCards, std::nullopt},
          {179, nullptr, true, comparesCards, std::nullopt},
          {1, nullptr, false, comparesCards, done}},
         {0},
         {2}},
        {"a card compared during the common wait is taken up by the next tick",
         [&] { plug(QStringLiteral("Alpen")); },
         {{0, nullptr, true, comparesCards, std::nullopt},
          {20,
           [&] {
               card(0).planned(3);
               card(0).compared();
           },
           true, securesAlpen, QStringLiteral("Sichert Alpen: 3 Dateien, ") + bytes(3000000) + QLatin1Char('.')}},
         {1},
         {1}},
        {"free space of the planned bytes and the margin fits",
         [&] {
             // The limit belongs to what fits: the two files need 2,000,000 bytes, and with
             // exactly that and the margin free the import starts. The next scenario takes one
             // byte away and the card is left alone.
             alpenPlanned();
             freeSpace(2000000 + margin);
         },
         {{0, nullptr, true, securesAlpen, alpenTwo}},
         {1},
         {0}},
        {"one byte less stays on the card, named with the drive",
         [&] {
             alpenPlanned();
             freeSpace(2000000 + margin - 1);
         },
         {{0, nullptr, true, QString(), QStringLiteral("Alpen passt nicht auf diesem Rechner. Bleibt auf der Karte.")},
          {20, nullptr, false, QString(), done}},
         {0},
         {0}},
        {"a library drive that is not there has no room",
         [&] {
             // The folder lies on a drive that is not mounted. `available` is emptied so that the
             // real measurement is asked, which finds no room there, and the event names the drive
             // from the path instead of this computer.
             library.setFolder(QStringLiteral("/media/fotograf/Reise-SSD/Bibliothek"));
             available = nullptr;
             alpenPlanned();
         },
         {{0, nullptr, true, QString(), QStringLiteral("Alpen passt nicht auf Reise-SSD. Bleibt auf der Karte.")}},
         {0},
         {0}},
        {"the closing note names the failed cards",
         [&] {
             for (const QString& name : {QStringLiteral("EOS_DIGITAL"), QStringLiteral("Küste")}) {
                 NightCard& failed = plug(name);
                 failed.planned(1);
                 failed.compared();
                 // A card whose copy has failed is not tried again, although it still has a plan
                 // and is compared. It is only named in the closing event, where EOS_DIGITAL
                 // appears as "SD-Karte".
                 failed.setCopyFailed(true);
             }
         },
         {{0, nullptr, false, QString(), QStringLiteral("SD-Karte, Küste: nicht alles kam an. Weiter mit OneDrive.")}},
         {0, 0},
         {0, 0}},
    };

    const QDateTime begin = clock;
    for (const CardScenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.what);
        // Each scenario starts afresh: the service goes before the cards it uses, open() undoes a
        // changed folder, and the clock returns to 22:00. The ample free space is set before
        // setup(), so a scenario can still replace it.
        service.reset();
        plugged.clear();
        library.open(libraryFolder);
        clock = begin;
        freeSpace(1000000000000);
        scenario.setup();
        NightUploadService& night = cardNight();
        int number = 0;
        for (const CardTick& tick : scenario.ticks) {
            SCOPED_TRACE(::testing::Message() << "tick " << ++number);
            advance(tick.seconds);
            if (tick.before)
                tick.before();
            const qsizetype noted = events().size();
            // Calls the card step directly instead of tick(), so the later phases cannot change
            // the activity or add events. The result says whether the cards hold back the rest of
            // the tick.
            EXPECT_EQ(night.stepCards(clock), tick.holds);
            EXPECT_EQ(night.activity(), tick.activity);
            if (tick.event) {
                EXPECT_EQ(lastEvent(), *tick.event);
            } else {
                // An absent event means that the list did not grow. Comparing the last text would
                // not be enough, because the same text could have been noted a second time.
                EXPECT_EQ(events().size(), noted) << qPrintable(lastEvent());
            }
        }
        EXPECT_EQ(night.cardPhase(), scenario.ticks.back().holds);
        ASSERT_EQ(plugged.size(), scenario.imports.size());
        for (size_t i = 0; i < plugged.size(); ++i) {
            EXPECT_EQ(plugged[i]->imports, scenario.imports[i]) << i;
            EXPECT_EQ(plugged[i]->refreshes, scenario.refreshes[i]) << i;
        }
        if (!night.cardPhase()) {
            EXPECT_EQ(night.passEndedAt(), clock) << "the new files are compared before a pass";
        }
    }
}

TEST_F(NightUploadServiceTest, AScriptedNightSecuresTwoCardsBeforeOneDrive)
{
    holdSummary = true;
    freeSpace(1000000000000);
    for (const QString& name : {QStringLiteral("Alpen"), QStringLiteral("Küste")}) {
        NightCard& card = plug(name);
        card.planned(2);
        card.compared();
    }
    // There is a valid comparison before the cards are imported. The third step still expects a
    // new one, because the imported files are missing from it; the seven open uploads that follow
    // stand for the old three and the two files from each card.
    compared(3);
    NightUploadService& night = cardNight();
    const QString securesCoast = QStringLiteral("Sichert Küste …");

    struct Step {
        const char* what;
        std::function<void()> before;
        QString activity;
        bool cardPhase;
        int compares;
        int orderChecks;
    };
    const std::vector<Step> steps{
        {"the first card", nullptr, QStringLiteral("Sichert Alpen …"), true, 0, 0},
        {"the second after the first import", [&] { plugged[0]->setImporting(false); }, securesCoast, true, 0, 0},
        {"both secured: the new files are compared first", [&] { plugged[1]->setImporting(false); },
         QStringLiteral("Vergleicht, was schon in OneDrive liegt …"), false, 1, 0},
        {"then OneDrive is put in order", [&] { compared(7); }, QStringLiteral("Vergleicht die Ordnung in OneDrive …"),
         false, 1, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        advance(20);
        if (step.before)
            step.before();
        night.tick();
        EXPECT_EQ(night.activity(), step.activity);
        EXPECT_EQ(night.cardPhase(), step.cardPhase);
        EXPECT_EQ(protection->compares, step.compares);
        EXPECT_EQ(refreshes, step.orderChecks);
    }
    EXPECT_EQ(plugged[0]->imports, 1);
    EXPECT_EQ(plugged[1]->imports, 1);
    EXPECT_TRUE(events().contains(QStringLiteral("Karten gesichert. Jetzt geht es nach OneDrive.")));
}

TEST_F(NightUploadServiceTest, WithoutALibraryFolderTheCardPhaseWaitsAndTheTickGoesOn)
{
    holdSummary = true;
    NightCard& card = plug(QStringLiteral("Alpen"));
    card.planned(2);
    card.compared();
    compared(3);
    NightUploadService& night = cardNight();
    // The folder goes away after the start. The step then answers false and lets the tick go on,
    // but the card phase stays open, so the cards are taken up later instead of being given up.
    library.setFolder(std::nullopt);
    EXPECT_FALSE(night.stepCards(clock));
    EXPECT_TRUE(night.cardPhase());

    // The later phases run meanwhile.
    night.tick();
    EXPECT_EQ(night.activity(), QStringLiteral("Vergleicht, was schon in OneDrive liegt …"));
    EXPECT_EQ(protection->compares, 1);
    EXPECT_TRUE(night.cardPhase());
    EXPECT_EQ(card.imports, 0);
    // Once the folder is back, the card is taken up.
    library.open(libraryFolder);
    freeSpace(1000000000000);
    EXPECT_TRUE(night.stepCards(clock));
    EXPECT_EQ(card.imports, 1);
}

TEST_F(NightUploadServiceTest, TheCommonWaitCountsFromTheFirstWaitOfTheLaunch)
{
    plug(QStringLiteral("Alpen"));
    NightUploadService& night = cardNight();
    EXPECT_TRUE(night.stepCards(clock));
    EXPECT_EQ(night.cardWaitSince().value(NightUploadService::cardsWaitKey), clock);
    // The wait began at the first step, and 180 s is its full length, so the phase ends here
    // without the card.
    advance(180);
    EXPECT_FALSE(night.stepCards(clock));

    // A second run in the same launch does not wait again.
    night.stop();
    kelvast::NightCheck again = check(0);
    again.cardsFit = true;
    night.start(again);
    EXPECT_TRUE(night.cardsTried().isEmpty());
    // start() has cleared the cards tried but not the time the wait began. That was 180 + 20 = 200
    // s ago, more than the 180 s allowed, so the new run moves on at its first step.
    advance(20);
    EXPECT_FALSE(night.stepCards(clock));
    EXPECT_EQ(lastEvent(), QStringLiteral("Karten gesichert. Jetzt geht es nach OneDrive."));
}

// ---- byte comparison of the cards ---------------------------------------------------------------

TEST_F(NightUploadServiceTest, TheByteComparisonStartsOnlyForComparedCardsWithFilesInTheLibrary)
{
    struct Case {
        const char* what;
        std::function<void(NightCard&)> setup;
        int verifies;
    };
    // The first case meets all conditions, and each of the others breaks one of them: the card is
    // importing, was not compared, was compared with another generation, has no file in the
    // library, or is already being compared byte for byte.
    const std::vector<Case> cases{
        {"compared, two files in the library",
         [](NightCard& card) {
             card.compared();
             card.alreadyThere(2);
         },
         1},
        {"importing",
         [](NightCard& card) {
             card.compared();
             card.alreadyThere(2);
             card.setImporting(true);
         },
         0},
        {"not compared", [](NightCard& card) { card.alreadyThere(2); }, 0},
        {"compared with an older library",
         [this](NightCard& card) {
             card.compared();
             card.alreadyThere(2);
             // The card keeps the generation it was compared with, and the library is now one
             // ahead, so the list of files found there may be out of date.
             library.setGeneration(library.generation() + 1);
         },
         0},
        {"no file in the library", [](NightCard& card) { card.compared(); }, 0},
        {"a byte comparison runs",
         [](NightCard& card) {
             card.compared();
             card.alreadyThere(2);
             card.setVerifyProgress(CardSession::VerifyProgress{0, 2});
         },
         0},
    };
    for (const Case& tableCase : cases) {
        SCOPED_TRACE(tableCase.what);
        service.reset();
        plugged.clear();
        library.open(libraryFolder);
        NightCard& card = plug(QStringLiteral("Alpen"));
        tableCase.setup(card);
        NightUploadService& night = cardNight();
        night.verifyCards();
        EXPECT_EQ(card.verifies, tableCase.verifies);
        // Compares two truth values: the event has to be there exactly when the comparison was
        // started, and missing when it was not.
        EXPECT_EQ(lastEvent() == QStringLiteral("Vergleicht Alpen Byte für Byte mit der Bibliothek."),
                  tableCase.verifies == 1);
    }
}

TEST_F(NightUploadServiceTest, EachCardIsComparedByteForByteOncePerLaunch)
{
    NightCard& first = plug(QStringLiteral("Alpen"));
    first.compared();
    first.alreadyThere(2);
    NightUploadService& night = cardNight();
    night.verifyCards();
    night.verifyCards();
    EXPECT_EQ(first.verifies, 1);

    // Unplugged and plugged in again: a new session of the same volume.
    plugged.clear();
    // The new session has counters of its own and knows nothing of the first one. Its count stays
    // 0 because the service remembers the path of the volume, which is the same as before.
    NightCard& again = plug(QStringLiteral("Alpen"));
    again.compared();
    again.alreadyThere(2);
    NightCard& other = plug(QStringLiteral("Küste"));
    other.compared();
    other.alreadyThere(1);
    night.verifyCards();
    EXPECT_EQ(again.verifies, 0);
    EXPECT_EQ(other.verifies, 1);
    EXPECT_EQ(night.cardsVerified(),
              (QSet<QString>{QStringLiteral("/media/fotograf/Alpen"), QStringLiteral("/media/fotograf/Küste")}));
}

// ---- the check before a run ---------------------------------------------------------------------

TEST_F(NightUploadServiceTest, ThePreflightInputComesFromTheLiveServices)
{
    const QString drive = QStringLiteral("Reise-SSD");
    // What the service should gather with everything at its normal value. The 3000 bytes and 3
    // files come from compared(3) in the loop below; each case changes only the fields its setup
    // touches, so a field that changes along with them by mistake makes the comparison fail.
    kelvast::NightCheck::Input base(true, true, drive, true, std::nullopt, 3000, 3, false, std::nullopt);
    base.libraryFreeBytes = 500000000000;

    OrganizeCloudSummary twoPending;
    twoPending.pendingMoves = 2;
    OrganizeCloudSummary full;
    full.uploadBytes = 3000;
    full.free = 0;

    struct Case {
        const char* what;
        std::function<void()> setup;
        std::function<void(kelvast::NightCheck::Input&)> expect;
    };
    const std::vector<Case> cases{
        {"as the services are", nullptr, nullptr},
        {"on battery", [this] { onMains = false; }, [](auto& input) { input.isOnPower = false; }},
        {"a quota with room",
         [this] {
             // Total 5000 and used 1000 leave 4000 free. The case after it has 5000 used of 1000,
             // which has to give 0 and not -4000.
             oneDrive.setQuota(kelvast::DriveQuota{5000, 1000, 0});
         },
         [](auto& input) { input.freeBytes = 4000; }},
        {"a quota used beyond its total",
         [this] {
             oneDrive.setQuota(kelvast::DriveQuota{1000, 5000, 0});
         },
         [](auto& input) { input.freeBytes = 0; }},
        {"a measured upload speed", [this] { oneDrive.speed = 3000000.0; },
         [](auto& input) { input.bytesPerSecond = 3000000.0; }},
        {"a metered network", [this] { protection->network().apply(true, true, false); },
         [](auto& input) { input.isMetered = true; }},
        {"a constrained network", [this] { protection->network().apply(true, false, true); },
         [](auto& input) { input.isMetered = true; }},
        {"an importing card is not counted",
         [this] {
             // Only Alpen counts, with 2 files and 2,000,000 bytes. Küste is being imported
             // already and would otherwise be counted twice, and Wald has no plan and adds
             // nothing.
             plug(QStringLiteral("Alpen")).planned(2);
             NightCard& importing = plug(QStringLiteral("Küste"));
             importing.planned(1, 500000);
             importing.setImporting(true);
             plug(QStringLiteral("Wald"));
         },
         [](auto& input) {
             input.cardFiles = 2;
             input.cardBytes = 2000000;
         }},
        {"a library drive that cannot be measured",
         [this] { available = [](const QString&) -> std::optional<qint64> { return std::nullopt; }; },
         [](auto& input) { input.libraryFreeBytes.reset(); }},
        {"the organize step's state",
         [this] {
             // The callback hangs on a service, so this setup has to build it first. The loop
             // calls make() only when the setup has not done so.
             make();
             service->organizeState = [] { return kelvast::NightCheck::Organize::open(4); };
         },
         [](auto& input) { input.organize = kelvast::NightCheck::Organize::open(4); }},
        {"an order check with moves still open",
         [&] {
             make();
             service->cloudSummary = [&] { return std::optional<OrganizeCloudSummary>(twoPending); };
         },
         [](auto& input) {
             input.cloudOrder = kelvast::NightCheck::CloudOrder{
                 true, QStringLiteral("OneDrive zieht noch 2 Umzüge nach. Das macht der Lauf zuerst.")};
         }},
        {"an order check without room gives no order line",
         [&] {
             // 3000 bytes to upload with none free: the order check cannot run, so the input
             // carries no order line and stays equal to the base.
             make();
             service->cloudSummary = [&] { return std::optional<OrganizeCloudSummary>(full); };
         },
         nullptr},
    };
    // Every field a case may have changed is set back here before the next setup runs, and the
    // service is dropped so that callbacks from the last case are gone.
    for (const Case& tableCase : cases) {
        SCOPED_TRACE(tableCase.what);
        service.reset();
        plugged.clear();
        onMains = true;
        freeSpace(500000000000);
        oneDrive.setQuota(std::nullopt);
        oneDrive.speed.reset();
        protection->network().apply(true, false, false);
        compared(3);
        if (tableCase.setup)
            tableCase.setup();
        if (!service)
            make();
        kelvast::NightCheck::Input expected = base;
        if (tableCase.expect)
            tableCase.expect(expected);
        const std::optional<kelvast::NightCheck::Input> input = service->preflightInput(drive, true);
        ASSERT_TRUE(input);
        EXPECT_EQ(*input, expected);
        EXPECT_EQ(service->preflight(drive, true), kelvast::NightCheck::evaluate(expected, clock, berlin));
    }
}

TEST_F(NightUploadServiceTest, ThereIsNoPreflightBeforeTheCurrentLibraryWasCompared)
{
    NightUploadService& night = make();
    EXPECT_EQ(night.preflight(QStringLiteral("Reise-SSD"), true), std::nullopt) << "never compared";
    // The library is known but there is no date yet, as in the time when plans exist and the
    // comparison is still going on. Both are needed before the figures may be shown.
    protection->setPlannedLibrary(libraryFolder);
    EXPECT_EQ(night.preflight(QStringLiteral("Reise-SSD"), true), std::nullopt) << "planned, not finished";
    compared(3);
    ASSERT_TRUE(night.preflight(QStringLiteral("Reise-SSD"), true));

    // Another library folder chosen: the plans are of the old one.
    const QString other = tempPath(QStringLiteral("Andere"));
    ASSERT_TRUE(QDir().mkpath(other));
    // The plan and its date are still there, but the planned library is the old folder. The
    // current folder differs from it, so the figures would describe another library.
    library.open(other);
    EXPECT_EQ(night.preflight(QStringLiteral("Reise-SSD"), true), std::nullopt);
    EXPECT_EQ(night.preflightInput(QStringLiteral("Reise-SSD"), true), std::nullopt);
}

TEST(NightUploadCloudOrder, TheOrderLineByTheReadinessOfTheOrderCheck)
{
    const auto summary = [](const std::function<void(OrganizeCloudSummary&)>& change) {
        OrganizeCloudSummary made;
        change(made);
        return made;
    };
    const auto moves = [](int count) {
        QList<kelvast::CloudRelocation::Move> list;
        for (int i = 0; i < count; ++i)
            list.append({QStringLiteral("alt/%1").arg(i), QStringLiteral("neu/%1").arg(i)});
        return list;
    };
    const QString movesText =
        QStringLiteral(" an den Platz der Bibliothek. Das macht der Lauf zuerst, nur verschieben, nichts löschen.");
    struct Case {
        const char* what;
        OrganizeCloudSummary summary;
        bool isOK;
        std::optional<QString> text; // absent: the summary's own verdict
    };
    // Open moves from an earlier run come first, then new folders to move, each with its own
    // wording for one and for several. Without either, the summary's own sentence is used.
    // Leftovers in the wrong place do not stop a run; an outdated check and missing room do. 1200
    // is written without a separator.
    const std::vector<Case> cases{
        {"one move still open", summary([](auto& s) { s.pendingMoves = 1; }), true,
         QStringLiteral("OneDrive zieht noch einen Umzug nach. Das macht der Lauf zuerst.")},
        {"two moves still open", summary([](auto& s) { s.pendingMoves = 2; }), true,
         QStringLiteral("OneDrive zieht noch 2 Umzüge nach. Das macht der Lauf zuerst.")},
        {"one folder to move", summary([&](auto& s) { s.moves = moves(1); }), true,
         QStringLiteral("In OneDrive zieht ein Ordner") + movesText},
        {"three folders to move", summary([&](auto& s) { s.moves = moves(3); }), true,
         QStringLiteral("In OneDrive ziehen 3 Ordner") + movesText},
        {"1200 folders in plain digits", summary([&](auto& s) { s.moves = moves(1200); }), true,
         QStringLiteral("In OneDrive ziehen 1200 Ordner") + movesText},
        {"the same order", summary([](auto&) {}), true, std::nullopt},
        {"leftovers", summary([](auto& s) { s.misplaced = 2; }), true, std::nullopt},
        {"outdated", summary([](auto& s) { s.isOutdated = true; }), false, std::nullopt},
        {"no room", summary([](auto& s) {
             // 3000 bytes to upload and 1000 free: the upload does not fit, so the line is not OK.
             s.uploadBytes = 3000;
             s.free = 1000;
         }),
         false, std::nullopt},
    };
    for (const Case& tableCase : cases) {
        SCOPED_TRACE(tableCase.what);
        const kelvast::NightCheck::CloudOrder line = NightUploadService::cloudOrder(tableCase.summary);
        EXPECT_EQ(line.isOK, tableCase.isOK);
        EXPECT_EQ(line.text, tableCase.text.value_or(tableCase.summary.preflight()));
    }
}

// ---- mains power and free space -----------------------------------------------------------------

TEST_F(NightUploadServiceTest, PowerComesFromTheEnvironment)
{
    onMains = false;
    EXPECT_FALSE(make().isOnACPower());
    onMains = true;
    EXPECT_TRUE(make().isOnACPower());
}

TEST_F(NightUploadServiceTest, FreeBytesAreMeasuredOnlyWhileTheFolderLiesOnItsVolume)
{
    NightUploadService& night = make();
    const std::optional<qint64> free = night.freeBytes(libraryFolder);
    ASSERT_TRUE(free);
    EXPECT_GT(*free, 0);
    EXPECT_EQ(night.freeBytes(tempPath(QStringLiteral("fehlt"))), std::nullopt);

    // Recorded on its own volume: measured.
    const std::optional<QString> identity = kelvast::VolumeCheck::identityOf(libraryFolder);
    ASSERT_TRUE(identity);
    // Records the identity the folder's volume really has, so the check before the measurement
    // finds a match and the free space is given.
    defaults().setString(LibraryStore::volumeKey(), *identity);
    EXPECT_TRUE(night.freeBytes(libraryFolder));

    // The disk it was chosen on is gone: its mount point now measures the
    // disk below, which is not the library's room.
    defaults().setString(LibraryStore::volumeKey(), QStringLiteral("uuid:0a1b2c3d-ausgesteckt"));
    // Shows that the folder itself can still be measured. The missing answer that follows
    // therefore comes from the recorded identity no longer matching, and not from a failed
    // measurement.
    ASSERT_TRUE(kelvast::platform::folderAvailableBytes(libraryFolder));
    EXPECT_EQ(night.freeBytes(libraryFolder), std::nullopt);
}
