/*
 * Drives the night organize step through its stages: a scan surveys the places, a strategy and a
 * plan follow, and a started run ends in a finish text. The fixture swaps the survey, strategy,
 * plan, clock, editor list and run engine for functions that read its own fields, so a test sets
 * those fields first, then scans, then looks at the stage and at what the fakes recorded. The
 * survey works off the test's thread, which is why the tests wait for a stage and lock before
 * reading what the survey was given. A second, smaller fixture runs the same path through the
 * central model, from its upload part down to the stored history and settings.
 */
#include "Quorvel/NightOrganize/NightOrganize.h"
#include "Quorvel/NightOrganize/WriteAccess.h"
#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"
#include "Quorvel/OrganizeStores/OrganizeHistoryStore.h"
#include "Quorvel/tests/AccessTestSupport.h"
#include "Quorvel/tests/StatusTestSupport.h"
#include "library/OrganizeLayout.h"
#include "testsupport/TestHelpers.h"

#include <QMutex>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace quorvel::testing {

using kelvast::OrganizeScanner;
using kelvast::OrganizeTemplate;
using kelvast::OrganizeCleanup::Action;
using kelvast::OrganizeCleanup::Done;
using kelvast::OrganizeCleanup::Outcome;
using kelvast::OrganizeCleanup::Plan;
using kelvast::OrganizeCleanup::Skipped;
using Organize = kelvast::NightCheck::Organize;

namespace detail_nightorganizetest {

// The three paths work together: the library lies below the SSD, so the SSD is found as its drive,
// while the backup lies on another volume that is not in the default list of mounted volumes.
const QString nightSsd = QStringLiteral("/media/u/SSD");
const QString nightLibraryPath = QStringLiteral("/media/u/SSD/Bibliothek");
const QString nightBackupPath = QStringLiteral("/media/u/Backup/Sicherung");

// The place defaults to the SSD because most plans here work on it; library and computer actions
// pass their own place. The path is relative to that place, as in "Alt/.DS_Store" below the SSD.
Action nightAction(Action::Kind kind, const QString& path, const QString& place = nightSsd)
{
    Action action;
    action.kind = kind;
    action.place = place;
    action.path = path;
    return action;
}

/// A plan with one trash step on the drive: something to do.
Plan oneStepPlan()
{
    Plan plan;
    plan.trash = {nightAction(Action::Kind::trash, QStringLiteral("Alt/.DS_Store"))};
    return plan;
}

// Total and free bytes differ on purpose, so a test that reads them back as capacity and available
// space would notice if the two were swapped.
MountedVolume nightVolume(const QString& url, const QString& name)
{
    MountedVolume volume;
    volume.url = url;
    volume.name = name;
    volume.totalBytes = 1'000'000;
    volume.availableBytes = 400'000;
    return volume;
}

// Lists the computer first and the drive second. One test relies on this order: it removes the
// last place to get a survey without a drive. The fixed finish time lets a test recognise that
// exactly this survey was kept.
OrganizeScanner::Survey surveyOn(const QString& drive)
{
    OrganizeScanner::Survey survey;
    survey.places = {kelvast::OrganizePlace(QStringLiteral("/home/u"), QStringLiteral("Dieser Rechner"),
                                            kelvast::OrganizePlace::Kind::mac),
                     kelvast::OrganizePlace(drive, QStringLiteral("SSD"), kelvast::OrganizePlace::Kind::drive)};
    survey.finished = QDateTime(QDate(2026, 3, 14), QTime(22, 0), Qt::UTC);
    return survey;
}

// Builds a run result from two counts. With 5 and 2 it holds the done entries weg-0 to weg-4 and
// the skipped entries bleibt-0 and bleibt-1, from which the finish text must count "5 Schritte
// erledigt, 2 ausgelassen".
kelvast::OrganizeRun::Result resultOf(int done, int skipped)
{
    kelvast::OrganizeRun::Result result;
    result.outcome.date = QDateTime(QDate(2026, 3, 14), QTime(23, 0), Qt::UTC);
    for (int i = 0; i < done; ++i) {
        Done entry;
        entry.action = nightAction(Action::Kind::trash, QStringLiteral("weg-%1").arg(i));
        entry.original = nightSsd + QStringLiteral("/weg-%1").arg(i);
        // The current path equals the original one, so the outcome describes steps after which the
        // entry's path is unchanged.
        entry.now = entry.original;
        result.outcome.done.append(entry);
    }
    for (int i = 0; i < skipped; ++i)
        result.outcome.skipped.append(
            Skipped{nightAction(Action::Kind::trash, QStringLiteral("bleibt-%1").arg(i)), QStringLiteral("belegt")});
    return result;
}

/// The application as the night organize sees it, with every call recorded.
class FakeApp : public NightOrganize::App {
public:
    // Clearing this makes a scan do nothing at all: no survey starts and the stage stays idle.
    std::optional<QString> library = nightLibraryPath;
    std::optional<QString> backup;
    // Kept apart from the backup folder because a folder can be set while its drive is not there.
    // The run mirrors to the backup only when both hold, although the folder is guarded from the
    // plan as soon as it is set.
    bool backupAvailable = false;
    QList<MountedVolume> mounted = {nightVolume(nightSsd, QStringLiteral("SSD"))};
    bool connected = false;
    QList<Action> notes;
    QStringList notesAsked;
    // The int is the start score of the run, which the preparation took from the strategy. With
    // the fixture's strategy it is 61.
    QList<std::pair<Outcome, int>> recorded;
    QList<kelvast::OrganizeRelocation> relocations;

    std::optional<QString> libraryFolder() const override { return library; }
    std::optional<QString> backupFolder() const override { return backup; }
    bool isBackupAvailable() override { return backupAvailable; }
    QList<MountedVolume> volumes() const override { return mounted; }
    bool isOneDriveConnected() const override { return connected; }
    QFuture<QList<Action>> cloudOnlyNotes(const QString& path) override
    {
        notesAsked.append(path);
        // The future is finished before it is returned, so a preparation never has to wait for the
        // notes and no test needs to complete them by hand.
        return QtFuture::makeReadyFuture(notes);
    }
    void recordRun(const Outcome& outcome, int score) override { recorded.append({outcome, score}); }
    void followUp(const kelvast::OrganizeRelocation& relocation) override { relocations.append(relocation); }
};

/// A survey the test scripts: it records its inputs, reports the scripted
/// file counts, holds until released when asked to, and keeps its progress
/// callback for reports after the end.
struct ScriptedSurvey {
    // Read when the survey runs, not when the function is handed out, so a test may still change
    // it after SetUp as long as it does so before the scan.
    OrganizeScanner::Survey answer = surveyOn(nightSsd);
    // These and the hold flag are read by the survey without the lock, so they have to be set
    // before the scan starts.
    QList<qint64> reports;
    bool hold = false;

    // Guards the release flag and the recorded inputs, which the survey writes on its own thread
    // and the test reads on another. The call counter is atomic instead and can be read without
    // the lock.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> calls = 0;
    QList<OrganizeScanner::Source> sources;
    QStringList guarded;
    std::optional<QString> library;
    OrganizeScanner::ProgressCallback progress;

    NightOrganize::SurveyFunction function()
    {
        // Captures this object by pointer, so the object must outlive any survey still going. The
        // fixture therefore replaces it only after the old night organize is gone.
        return [this](const QList<OrganizeScanner::Source>& given, const QStringList& paths,
                      const std::optional<QString>& path, const OrganizeScanner::ProgressCallback& report) {
            {
                // The lock ends before the reports and the wait. Held any longer, it would make a
                // test that looks at the inputs, or one that lets the survey go, wait for the
                // survey itself.
                std::lock_guard lock(mutex);
                sources = given;
                guarded = paths;
                library = path;
                progress = report;
            }
            ++calls;
            for (const qint64 files : reports)
                report(OrganizeScanner::Progress{files, QStringLiteral("SSD")});
            // Blocks the survey's thread while the test's thread keeps handling events, so the
            // checking stage can be looked at for as long as needed.
            if (hold) {
                std::unique_lock lock(mutex);
                // The predicate covers both orders: if the release came before the wait, it is
                // already true and the wait returns at once, and a spurious wake-up goes back to
                // waiting.
                released.wait(lock, [this] { return release; });
            }
            return answer;
        };
    }
    void letGo()
    {
        {
            std::lock_guard lock(mutex);
            // Stays true for the rest of this object's life, so a later survey with the same
            // object is not held again. A new hold needs a new object, which fresh() makes.
            release = true;
        }
        released.notify_all();
    }
};

} // namespace detail_nightorganizetest

using namespace detail_nightorganizetest;

class NightOrganizeTest : public AccessCoreTest {
public:
    // Puts the scripted functions in place before a test body runs. They read the fixture's fields
    // at the time of the call, so changing the plan, the editors, the clock or the run result
    // later needs no new setup.
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        // The log is made first because the night organize takes it by reference; TearDown lets go
        // of them in the opposite order.
        log = std::make_unique<OrganizeCleanupLog>();
        organize = std::make_unique<NightOrganize>(*log);
        organize->surveyPlaces = survey->function();
        organize->makeStrategy = [this](const OrganizeScanner::Survey&, OrganizeTemplate::ID templateId,
                                        const QStringList&, const QString&) {
            strategyTemplates.append(templateId);
            kelvast::OrganizeStrategy strategy;
            // The score and the recommendation are values the tests look for again: 61 as the
            // start score of the run, and the davinci template whenever no usable template is
            // stored.
            strategy.score = 61;
            strategy.recommended = OrganizeTemplate::ID::davinci;
            return strategy;
        };
        organize->makePlan = [this](const OrganizeScanner::Survey&, OrganizeTemplate::ID templateId,
                                    const QStringList& guarded, const QString& library, const QList<Action>& notes) {
            // Records the template the plan was really built with. It can differ from the one the
            // strategy was asked with, because the strategy's recommendation is applied between
            // the two calls.
            planTemplates.append(templateId);
            planGuarded = guarded;
            planLibrary = library;
            planNotes = notes;
            return plan;
        };
        organize->runningMediaEditors = [this] { return editors; };
        organize->homeSpace = [](const QString&) {
            // The free space is left unknown, so the tests can see that a missing value reaches
            // the survey as missing and not as zero.
            return std::pair<std::optional<qint64>, std::optional<qint64>>(500'000, std::nullopt);
        };
        organize->now = [this] { return clock; };
        // Ignores its inputs and returns the prepared result at once, so no file is moved or
        // trashed and the outcome depends on the test alone.
        organize->run().engine = [this](const kelvast::OrganizeRun::Work&,
                                        const kelvast::OrganizeCleanup::TrashOperation&,
                                        const kelvast::OrganizeRun::Progress&, const kelvast::OrganizeRun::Checkpoint&,
                                        const kelvast::OrganizeCleanup::JournalSink&) { return runResult; };
    }
    void TearDown() override
    {
        // Comes first, because a survey still held would otherwise block its thread with nobody
        // left to release it. Calling it when nothing is held has no effect.
        survey->letGo();
        // A run still going finishes first: its model keeps the protocol.
        EXPECT_TRUE(kelvast::testing::waitFor([this] { return !organize || !organize->isRunning(); }));
        organize.reset();
        log.reset();
        // Handles events still queued after the two objects are gone, before the base class takes
        // down what it set up.
        QCoreApplication::processEvents();
        AccessCoreTest::TearDown();
    }

    /// Starts the test again with everything fresh, the stored settings too.
    void fresh()
    {
        TearDown();
        // The settings lie in this file, so a template or drive list that one row stored would
        // otherwise be found by the next.
        QFile::remove(tempPath(QStringLiteral("defaults.json")));
        app = FakeApp();
        // A new object instead of an assignment, since the mutex inside makes the type impossible
        // to copy or move.
        survey = std::make_unique<ScriptedSurvey>();
        plan = oneStepPlan();
        editors.clear();
        runResult = resultOf(1, 0);
        strategyTemplates.clear();
        planTemplates.clear();
        SetUp();
    }
    bool checking() const { return std::holds_alternative<NightOrganize::Checking>(organize->stage()); }
    /// Scans and waits until the preparation has ended.
    void prepare()
    {
        organize->scan(app);
        ASSERT_TRUE(kelvast::testing::waitFor([this] { return !checking(); }));
    }
    /// Prepares, starts and waits for the end of the run; the finish texts.
    QStringList runToEnd()
    {
        prepare();
        QStringList texts;
        EXPECT_TRUE(organize->start(app, [&texts](const QString& text) { texts.append(text); }));
        EXPECT_TRUE(kelvast::testing::waitFor(
            [this] { return std::holds_alternative<NightOrganize::Finished>(organize->stage()); }));
        return texts;
    }

    FakeApp app;
    std::unique_ptr<ScriptedSurvey> survey = std::make_unique<ScriptedSurvey>();
    Plan plan = oneStepPlan();
    // Names in this list make the night check report busy and the start refuse. It is asked for at
    // each call, so a change takes effect without another scan.
    QStringList editors;
    // Stands still unless a test moves it, which makes the 600 second limit between two
    // preparations exact to test.
    QDateTime clock = QDateTime(QDate(2026, 3, 14), QTime(21, 0), Qt::UTC);
    kelvast::OrganizeRun::Result runResult = resultOf(1, 0);
    QList<OrganizeTemplate::ID> strategyTemplates;
    QList<OrganizeTemplate::ID> planTemplates;
    QStringList planGuarded;
    QString planLibrary;
    QList<Action> planNotes;
    std::unique_ptr<OrganizeCleanupLog> log;
    std::unique_ptr<NightOrganize> organize;
};

// Before any scan the night state has no value, which is different from a clean or a planned
// answer. All parts of the run are chosen from the beginning and nothing is excluded.
TEST_F(NightOrganizeTest, AFreshObjectIsIdleWithItsOwnRunModelAndTheDriveTemplate)
{
    EXPECT_EQ(organize->stage(), NightOrganize::Stage(NightOrganize::Idle{}));
    EXPECT_EQ(organize->templateID(), OrganizeTemplate::ID::ssd);
    EXPECT_EQ(organize->preparedAt(), std::nullopt);
    EXPECT_EQ(organize->survey(), std::nullopt);
    EXPECT_EQ(organize->nightState(), std::nullopt);
    EXPECT_EQ(organize->run().chosen().size(), kelvast::OrganizeRun::allParts().size());
    EXPECT_TRUE(organize->run().excluded().isEmpty());
    EXPECT_FALSE(organize->isRunning());
    EXPECT_EQ(organize->current(), std::nullopt);
}

TEST_F(NightOrganizeTest, TheScanSkipsByItsRulesInOrder)
{
    // The count includes a survey made by the row's own preparation. The row at 600 seconds
    // therefore expects 2, one from its setup and one from the scan under test, while the row at
    // 599 seconds expects 1.
    struct Row {
        const char* name;
        std::function<void(NightOrganizeTest&)> setUp;
        int surveys;
        std::function<bool(const NightOrganize::Stage&)> stageAfter;
    };
    // Wraps the expected stage in the variant, so that both the kind and its content are compared.
    // The last row cannot use it without knowing the finish text, and checks only the kind.
    const auto is = [](auto stage) {
        return [stage](const NightOrganize::Stage& now) { return now == NightOrganize::Stage(stage); };
    };
    const Row rows[] = {
        {"from idle it always prepares", [](NightOrganizeTest&) {}, 1, is(NightOrganize::Planned{})},
        {"no library folder changes nothing", [](NightOrganizeTest& t) { t.app.library.reset(); }, 0,
         is(NightOrganize::Idle{})},
        {"599 seconds after a preparation nothing changes",
         [](NightOrganizeTest& t) {
             t.prepare();
             t.clock = t.clock.addSecs(599);
         },
         1, is(NightOrganize::Planned{})},
        {"600 seconds after a preparation it prepares again",
         [](NightOrganizeTest& t) {
             t.prepare();
             // The limit itself already counts as old enough: 599 seconds keep the plan, 600
             // replace it.
             t.clock = t.clock.addSecs(600);
         },
         2, is(NightOrganize::Planned{})},
        {"while the run goes nothing changes",
         [](NightOrganizeTest& t) {
             t.prepare();
             ASSERT_TRUE(t.organize->start(t.app, {}));
             // An hour is far beyond the 600 second limit, so the age of the preparation cannot be
             // what keeps the scan out here. Only the running stage can.
             t.clock = t.clock.addSecs(3600);
         },
         1, is(NightOrganize::Running{})},
        {"after a run in this process nothing changes",
         [](NightOrganizeTest& t) {
             t.runToEnd();
             t.clock = t.clock.addSecs(3600);
         },
         1, [](const NightOrganize::Stage& now) { return std::holds_alternative<NightOrganize::Finished>(now); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        row.setUp(*this);
        organize->scan(app);
        ASSERT_TRUE(kelvast::testing::waitFor([this] { return !checking(); }));
        EXPECT_EQ(survey->calls.load(), row.surveys);
        EXPECT_TRUE(row.stageAfter(organize->stage()));
    }
}

TEST_F(NightOrganizeTest, ASecondScanWhileCheckingIsKeptOutAndTheCountFollowsTheSurvey)
{
    survey->hold = true;
    survey->reports = {12, 40};
    QList<NightOrganize::Stage> seen;
    // Connected before the scan, so the list can also take in the first changes of the stage.
    QObject::connect(organize.get(), &NightOrganize::stageChanged, [this, &seen] { seen.append(organize->stage()); });
    organize->scan(app);
    EXPECT_EQ(organize->stage(), NightOrganize::Stage(NightOrganize::Checking{0}));
    ASSERT_TRUE(kelvast::testing::waitFor(
        [this] { return organize->stage() == NightOrganize::Stage(NightOrganize::Checking{40}); }));
    // The survey is still held at this point, which guarantees that the second scan meets the
    // checking stage. After the release it might meet a finished plan instead and be turned away
    // by the time limit.
    organize->scan(app);
    survey->letGo();
    ASSERT_TRUE(kelvast::testing::waitFor([this] { return !checking(); }));
    EXPECT_EQ(survey->calls.load(), 1);
    // Every notice is a real change; the last one is the plan.
    for (qsizetype i = 1; i < seen.size(); ++i)
        EXPECT_NE(seen[i], seen[i - 1]);
    EXPECT_EQ(seen.last(), NightOrganize::Stage(NightOrganize::Planned{}));
}

TEST_F(NightOrganizeTest, ALateProgressReportDoesNotTurnThePlanBackToChecking)
{
    prepare();
    ASSERT_EQ(organize->stage(), NightOrganize::Stage(NightOrganize::Planned{}));
    OrganizeScanner::ProgressCallback late;
    {
        std::lock_guard lock(survey->mutex);
        // Copied out under the lock and called after it, just as the survey's thread could do with
        // a report that arrives after its end.
        late = survey->progress;
    }
    ASSERT_TRUE(late);
    late(OrganizeScanner::Progress{999, QStringLiteral("SSD")});
    // A report may be passed on through the event queue, so the stage is compared only after the
    // queue has had the chance to deliver it.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(organize->stage(), NightOrganize::Stage(NightOrganize::Planned{}));
}

TEST_F(NightOrganizeTest, TheSurveyCoversThisComputerAndTheLibrarysDrive)
{
    app.backup = nightBackupPath;
    prepare();
    std::lock_guard lock(survey->mutex);
    // The order is fixed: the computer comes first and the library's drive second. The backup is
    // on neither list of sources; it appears only among the guarded paths.
    ASSERT_EQ(survey->sources.size(), 2);
    const OrganizeScanner::Source& mac = survey->sources[0];
    EXPECT_EQ(mac.url, tempPath(QStringLiteral("home")));
    EXPECT_EQ(mac.name, QStringLiteral("Dieser Rechner"));
    EXPECT_EQ(mac.kind, kelvast::OrganizePlace::Kind::mac);
    // Capacity and free space come from different sources for the two places: the home space
    // function for the computer, and the mounted volume for the drive.
    EXPECT_EQ(mac.capacity, std::optional<qint64>(500'000));
    EXPECT_EQ(mac.available, std::nullopt);
    const OrganizeScanner::Source& drive = survey->sources[1];
    EXPECT_EQ(drive.url, nightSsd);
    EXPECT_EQ(drive.name, QStringLiteral("SSD"));
    EXPECT_EQ(drive.kind, kelvast::OrganizePlace::Kind::drive);
    EXPECT_EQ(drive.capacity, std::optional<qint64>(1'000'000));
    EXPECT_EQ(drive.available, std::optional<qint64>(400'000));
    EXPECT_EQ(survey->guarded, (QStringList{nightLibraryPath, nightBackupPath}));
    EXPECT_EQ(survey->library, std::optional<QString>(nightLibraryPath));
}

TEST_F(NightOrganizeTest, TheDriveIsTheFirstVolumeWhosePathWithASlashBeginsTheLibrary)
{
    // A row without a drive expects the scan to fail before any survey is made, so its call count
    // must be 0.
    struct Row {
        const char* name;
        QList<MountedVolume> volumes;
        QString library;
        std::optional<QString> drive;
    };
    // The added slash keeps "/media/u/SS" from matching "/media/u/SSD/Bibliothek", since
    // "/media/u/SS/" is no beginning of it. "/media/u" would match too but comes after the SSD.
    // For the same reason a library that is the volume's root finds no drive: "/media/u/SSD" does
    // not begin with "/media/u/SSD/".
    const Row rows[] = {
        {"inside a volume",
         {nightVolume(QStringLiteral("/media/u/SS"), QStringLiteral("SS")),
          nightVolume(nightSsd, QStringLiteral("SSD")), nightVolume(QStringLiteral("/media/u"), QStringLiteral("u"))},
         nightLibraryPath + QStringLiteral("/./"),
         nightSsd},
        {"exactly a volume's root", {nightVolume(nightSsd, QStringLiteral("SSD"))}, nightSsd, std::nullopt},
        {"on no volume",
         {nightVolume(QStringLiteral("/media/u/Karte"), QStringLiteral("Karte"))},
         nightLibraryPath,
         std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        app.mounted = row.volumes;
        app.library = row.library;
        prepare();
        if (row.drive) {
            std::lock_guard lock(survey->mutex);
            ASSERT_EQ(survey->sources.size(), 2);
            EXPECT_EQ(survey->sources[1].url, *row.drive);
            // The row gave the library with a trailing "/./", so this shows that the path is
            // cleaned before it is passed on.
            EXPECT_EQ(survey->library, std::optional<QString>(nightLibraryPath));
        } else {
            EXPECT_EQ(survey->calls.load(), 0);
            EXPECT_EQ(organize->stage(),
                      NightOrganize::Stage(
                          NightOrganize::Failed{QStringLiteral("Ordnen findet die SSD der Bibliothek nicht und lässt "
                                                               "die Nacht aus.")}));
            // The night check then falls back to the application's answer.
            EXPECT_EQ(organize->nightState(), std::nullopt);
        }
    }
}

TEST_F(NightOrganizeTest, ConfinedWithoutPicturesTheSurveyCoversOnlyTheDrive)
{
    // The pictures folder stands for the computer as a whole here: when it cannot be read in a
    // confined run, the computer is left out and the preparation goes on with the drive. The drive
    // has no such way out, as the next test shows.
    sandboxed(true);
    locked.insert(NightOrganize::picturesFolder(tempPath(QStringLiteral("home"))));
    prepare();
    std::lock_guard lock(survey->mutex);
    ASSERT_EQ(survey->sources.size(), 1);
    EXPECT_EQ(survey->sources[0].kind, kelvast::OrganizePlace::Kind::drive);
    EXPECT_EQ(survey->sources[0].url, nightSsd);
}

TEST_F(NightOrganizeTest, ConfinedAnUnreadableDriveIsAskedForAndARefusalFails)
{
    sandboxed(true);
    const QString drive = folder(QStringLiteral("SSD"));
    locked.insert(drive);
    app.mounted = {nightVolume(drive, QStringLiteral("SSD"))};
    app.library = drive + QStringLiteral("/Bibliothek");
    ScriptedPanel panel;
    FolderAccess::shared().setPicker(panel.picker());

    // The answer is the asked drive itself, which grants the access, and the preparation goes on
    // to a plan after one question.
    panel.answers = {drive};
    prepare();
    ASSERT_EQ(panel.asked.size(), 1);
    EXPECT_EQ(panel.asked[0].message, QStringLiteral("Quorvel liest „SSD“, um vor der Nacht aufzuräumen."));
    EXPECT_EQ(organize->stage(), NightOrganize::Stage(NightOrganize::Planned{}));

    fresh();
    // The restart ran the base class's teardown and setup and replaced the application, so the
    // confinement, the lock, the volumes and the picker are put in place again.
    sandboxed(true);
    locked.insert(drive);
    app.mounted = {nightVolume(drive, QStringLiteral("SSD"))};
    app.library = drive + QStringLiteral("/Bibliothek");
    FolderAccess::shared().setPicker(panel.picker());
    // An empty answer is a refusal. The preparation then ends as failed, because without its drive
    // nothing useful is left to survey.
    panel.answers = {std::nullopt};
    prepare();
    EXPECT_EQ(organize->stage(), NightOrganize::Stage(NightOrganize::Failed{NightOrganize::driveMissingText()}));
    FolderAccess::shared().setPicker({});
}

TEST_F(NightOrganizeTest, TheTemplateIsTheStoredOneElseTheStrategysRecommendation)
{
    struct Row {
        const char* name;
        std::optional<QString> stored;
        OrganizeTemplate::ID strategy;
        OrganizeTemplate::ID chosen;
    };
    // The stored text is matched with its case: "lightroom" is known, "Lightroom" is not and
    // counts like a missing one. Then the strategy is asked with the ssd template and its
    // recommendation, davinci, goes into the plan. A stored template goes to both and the
    // recommendation is ignored.
    const Row rows[] = {
        {"stored", QStringLiteral("lightroom"), OrganizeTemplate::ID::lightroom, OrganizeTemplate::ID::lightroom},
        {"unknown text", QStringLiteral("Lightroom"), OrganizeTemplate::ID::ssd, OrganizeTemplate::ID::davinci},
        {"missing", std::nullopt, OrganizeTemplate::ID::ssd, OrganizeTemplate::ID::davinci},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        if (row.stored)
            defaults().setString(QStringLiteral("organizeTemplate"), *row.stored);
        prepare();
        EXPECT_EQ(strategyTemplates, QList<OrganizeTemplate::ID>{row.strategy});
        EXPECT_EQ(planTemplates, QList<OrganizeTemplate::ID>{row.chosen});
        EXPECT_EQ(organize->templateID(), row.chosen);
    }
}

TEST_F(NightOrganizeTest, APreparationLoadsThePlanIntoTheRunModel)
{
    app.backup = nightBackupPath;
    app.notes = {nightAction(Action::Kind::note, QStringLiteral("2025/Island"), nightLibraryPath)};
    // This exclusion and the start score below are leftovers from before. The preparation has to
    // replace both, or old choices would apply to the new plan.
    organize->run().setExcluded({QStringLiteral("alt")});
    organize->run().setStartScore(3);
    prepare();
    EXPECT_EQ(app.notesAsked, QStringList{nightLibraryPath});
    EXPECT_EQ(planNotes, app.notes);
    EXPECT_EQ(planGuarded, (QStringList{nightLibraryPath, nightBackupPath}));
    EXPECT_EQ(planLibrary, nightLibraryPath);
    EXPECT_EQ(organize->run().plan(), std::optional<Plan>(plan));
    EXPECT_EQ(organize->run().startScore(), 61);
    EXPECT_TRUE(organize->run().excluded().isEmpty());
    // Taken from the place of the plan's one action, the SSD.
    EXPECT_EQ(organize->run().volumes(), QStringList{nightSsd});
    EXPECT_EQ(organize->preparedAt(), std::optional<QDateTime>(clock));
    ASSERT_TRUE(organize->survey());
    EXPECT_EQ(organize->survey()->finished, survey->answer.finished);

    struct Row {
        bool backupAvailable;
        bool connected;
        std::optional<QString> mirror;
    };
    // The mirror follows the backup's availability and the cloud flag follows the connection, each
    // without regard to the other. The rows cover the four combinations to show this.
    const Row rows[] = {{false, false, std::nullopt},
                        {true, false, nightBackupPath},
                        {false, true, std::nullopt},
                        {true, true, nightBackupPath}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.backupAvailable * 2 + row.connected);
        app.backupAvailable = row.backupAvailable;
        app.connected = row.connected;
        // Each round needs a new preparation to pick up the changed answers, and the clock must
        // reach the 600 second limit for the scan to make one.
        clock = clock.addSecs(600);
        prepare();
        EXPECT_EQ(organize->run().mirror(), row.mirror);
        EXPECT_EQ(organize->run().followsCloud(), row.connected);
    }
}

TEST_F(NightOrganizeTest, APlanWithoutWorkIsNothingToDoAndTheNightCheckSaysClean)
{
    // An empty plan is still a successful preparation. The night check gets a definite clean
    // answer instead of no answer, and a start is refused because there is nothing to run.
    plan = Plan();
    prepare();
    EXPECT_EQ(organize->stage(), NightOrganize::Stage(NightOrganize::NothingToDo{}));
    EXPECT_EQ(organize->nightState(), std::optional<Organize>(Organize::clean()));
    EXPECT_FALSE(organize->start(app, {}));
}

TEST_F(NightOrganizeTest, TheSummarySaysWhatThePlanDoes)
{
    const QString opening = QStringLiteral("Zuerst räumt Ordnen auf: ");
    const QString closing = QStringLiteral(". Alles lässt sich in Ordnen rückgängig machen.");
    Plan each;
    each.moves = {nightAction(Action::Kind::move, QStringLiteral("Fotos"))};
    each.copies = {nightAction(Action::Kind::copy, QStringLiteral("Bilder"), QStringLiteral("/home/u"))};
    each.trash = {nightAction(Action::Kind::trash, QStringLiteral(".DS_Store"))};
    each.notes = {nightAction(Action::Kind::note, QStringLiteral("2025/Island"), nightLibraryPath)};
    Plan threeAndTwo;
    threeAndTwo.moves = {nightAction(Action::Kind::move, QStringLiteral("a")),
                         nightAction(Action::Kind::move, QStringLiteral("b"))};
    // Library actions are counted together with the others by what they do, not where: its move
    // joins a and b to make 3, and its duplicate joins e to make 2 in the trash.
    threeAndTwo.library = {nightAction(Action::Kind::move, QStringLiteral("c"), nightLibraryPath),
                           nightAction(Action::Kind::trashDuplicate, QStringLiteral("d"), nightLibraryPath)};
    threeAndTwo.trash = {nightAction(Action::Kind::trash, QStringLiteral("e"))};
    Plan withLayout;
    withLayout.drive = nightSsd;
    // The layout is what makes the summary mention the template's folders. They are named before
    // any of the counts.
    withLayout.layout = kelvast::OrganizeLayout(OrganizeTemplate::ID::ssd);
    // A transfer and a copy both count as copies to the SSD, so these two read "2 Kopien".
    withLayout.catalogs = {nightAction(Action::Kind::transfer, QStringLiteral("Lightroom/Katalog")),
                           nightAction(Action::Kind::copy, QStringLiteral("Lightroom/Vorschau"))};
    struct Row {
        const char* name;
        std::optional<Plan> plan;
        QSet<QString> excluded;
        QString text;
    };
    const Row rows[] = {
        {"no plan", std::nullopt, {}, QStringLiteral("Ordnen räumt zuerst auf.")},
        {"one of each kind",
         each,
         {},
         opening
             + QStringLiteral("ein Eintrag zieht um, eine Kopie vom Rechner auf die SSD, geprüft, eine Datei kommt "
                              "in den Papierkorb, ein Ordner, die nur in OneDrive liegen, bekommen in der "
                              "Bibliothek eine Notiz")
             + closing},
        {"three moves and two trashed",
         threeAndTwo,
         {},
         opening + QStringLiteral("3 Einträge ziehen um, 2 Dateien kommen in den Papierkorb") + closing},
        {"template folders first",
         withLayout,
         {},
         opening + QStringLiteral("legt die Ordner der Vorlage an, 2 Kopien vom Rechner auf die SSD, geprüft")
             + closing},
        {"excluded actions are dropped",
         threeAndTwo,
         {threeAndTwo.moves[0].id(), threeAndTwo.trash[0].id()},
         opening + QStringLiteral("2 Einträge ziehen um, eine Datei kommt in den Papierkorb") + closing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        organize->run().setPlan(row.plan);
        organize->run().setExcluded(row.excluded);
        EXPECT_EQ(organize->summary(), row.text);
    }
}

TEST_F(NightOrganizeTest, AnOpenEditorMakesTheCheckBusyAndRefusesTheStart)
{
    prepare();
    // While a plan is ready the night state carries the summary as its text, so the two must
    // agree.
    EXPECT_EQ(organize->nightState(), std::optional<Organize>(Organize::planned(organize->summary())));
    editors = {QStringLiteral("DaVinci Resolve")};
    // No scan happened in between: the editors are asked for when the state is read, and the stage
    // itself stays planned. Closing the editor is therefore enough to allow the start again.
    EXPECT_EQ(organize->nightState(), std::optional<Organize>(Organize::busy({QStringLiteral("DaVinci Resolve")})));
    EXPECT_FALSE(organize->start(app, {}));
    EXPECT_EQ(organize->stage(), NightOrganize::Stage(NightOrganize::Planned{}));
    EXPECT_FALSE(organize->run().isRunning());
}

TEST_F(NightOrganizeTest, ARefusedWriteAccessLeavesThePlanAsItWas)
{
    prepare();
    // The confinement starts only after the preparation, so the one question counted below belongs
    // to the start.
    sandboxed(true);
    readOnly.insert(nightSsd);
    ScriptedPanel panel;
    FolderAccess::shared().setPicker(panel.picker());
    EXPECT_FALSE(organize->start(app, {}));
    // The folder access is shared by the whole program and outlives this local panel, so the
    // picker is taken away before the panel goes.
    FolderAccess::shared().setPicker({});
    ASSERT_EQ(panel.asked.size(), 1);
    EXPECT_EQ(panel.asked[0].message, writeAccessMessage(nightSsd));
    EXPECT_EQ(organize->stage(), NightOrganize::Stage(NightOrganize::Planned{}));
    EXPECT_FALSE(organize->run().isRunning());
}

TEST_F(NightOrganizeTest, AStartedRunIsRunningAndEndsWithItsText)
{
    prepare();
    QStringList texts;
    ASSERT_TRUE(organize->start(app, [&texts](const QString& text) { texts.append(text); }));
    EXPECT_EQ(organize->stage(), NightOrganize::Stage(NightOrganize::Running{}));
    EXPECT_TRUE(organize->isRunning());
    // The night check keeps giving the planned answer while the run goes and also after its end,
    // where it is compared again.
    EXPECT_EQ(organize->nightState(), std::optional<Organize>(Organize::planned(organize->summary())));
    ASSERT_TRUE(kelvast::testing::waitFor([&texts] { return !texts.isEmpty(); }));
    // Gives a second call of the handler the chance to arrive, so the comparison with a single
    // text means something.
    QCoreApplication::processEvents();
    EXPECT_EQ(texts, QStringList{QStringLiteral("Ordnen fertig: ein Schritt erledigt.")});
    EXPECT_EQ(organize->stage(), NightOrganize::Stage(NightOrganize::Finished{texts[0]}));
    EXPECT_EQ(organize->nightState(), std::optional<Organize>(Organize::planned(organize->summary())));
}

TEST_F(NightOrganizeTest, TheFinishTextCountsDoneAndSkippedSteps)
{
    // One step has its own wording, while zero uses the plural form "0 Schritte". The part about
    // skipped steps appears only when there are some, and keeps the same form for one and for
    // several.
    EXPECT_EQ(NightOrganize::finishText(1, 0), QStringLiteral("Ordnen fertig: ein Schritt erledigt."));
    EXPECT_EQ(NightOrganize::finishText(5, 2),
              QStringLiteral("Ordnen fertig: 5 Schritte erledigt, 2 ausgelassen (stehen in Ordnen)."));
    EXPECT_EQ(NightOrganize::finishText(0, 0), QStringLiteral("Ordnen fertig: 0 Schritte erledigt."));
    EXPECT_EQ(NightOrganize::finishText(12, 1),
              QStringLiteral("Ordnen fertig: 12 Schritte erledigt, 1 ausgelassen (stehen in Ordnen)."));
}

TEST_F(NightOrganizeTest, TheFinishRecordsFollowsUpAndRemembersTemplateAndDrive)
{
    struct Row {
        const char* name;
        int done;
        int skipped;
        bool dropResult;
        std::optional<QString> setUp;
        QString drives;
        QString text;
        QString setUpAfter;
        QString drivesAfter;
    };
    const QString other = QStringLiteral("/media/u/Andere");
    // The drive list is text with one path on each line. The SSD is appended when absent, so
    // "Andere" becomes "Andere" and the SSD, and a list that already holds it stays as it is. A
    // setup already stored as "eingerichtet" is kept, while with nothing stored it becomes the
    // SSD.
    const Row rows[] = {
        {"one done", 1, 0, false, std::nullopt, QString(), QStringLiteral("Ordnen fertig: ein Schritt erledigt."),
         nightSsd, nightSsd},
        {"five done, two skipped", 5, 2, false, QString(), other + QLatin1Char('\n') + nightSsd,
         QStringLiteral("Ordnen fertig: 5 Schritte erledigt, 2 ausgelassen (stehen in Ordnen)."), nightSsd,
         other + QLatin1Char('\n') + nightSsd},
        {"no result", 0, 0, true, QStringLiteral("eingerichtet"), other,
         QStringLiteral("Ordnen fertig: 0 Schritte erledigt."), QStringLiteral("eingerichtet"),
         other + QLatin1Char('\n') + nightSsd},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        runResult = resultOf(row.done, row.skipped);
        if (row.setUp)
            defaults().setString(QStringLiteral("organizeSetUp"), *row.setUp);
        if (!row.drives.isEmpty())
            defaults().setString(QStringLiteral("organizeDrives"), row.drives);
        // Stored before the run so that the check at the end can show the finish writes back the
        // template in use, and not the strategy's recommendation, davinci.
        defaults().setString(QStringLiteral("organizeTemplate"), QStringLiteral("kelvast"));
        if (row.dropResult) {
            // A run that ends without a result: the result is gone again by
            // the time the completion runs.
            OrganizeRunModel* runModel = &organize->run();
            QObject::connect(runModel, &OrganizeRunModel::resultChanged, runModel, [runModel] {
                // Clearing the result can raise the same signal again. The check ends that chain,
                // because the second time there is no result left to clear.
                if (runModel->result())
                    runModel->setResult(std::nullopt);
            });
        }
        const QStringList texts = runToEnd();
        EXPECT_EQ(texts, QStringList{row.text});
        if (row.dropResult) {
            // Without a result nothing goes into the history, yet the follow-up still happens once
            // with no moves, and the template and drive are still remembered.
            EXPECT_TRUE(app.recorded.isEmpty());
            ASSERT_EQ(app.relocations.size(), 1);
            EXPECT_TRUE(app.relocations[0].moves.isEmpty());
        } else {
            ASSERT_EQ(app.recorded.size(), 1);
            EXPECT_EQ(app.recorded[0].first, runResult.outcome);
            EXPECT_EQ(app.recorded[0].second, 61);
            ASSERT_EQ(app.relocations.size(), 1);
            // The relocation is worked out from the outcome together with the library folder, so
            // the follow-up concerns the library that was set for this run.
            EXPECT_EQ(app.relocations[0], kelvast::OrganizeRelocation(runResult.outcome, nightLibraryPath));
        }
        EXPECT_EQ(defaults().string(QStringLiteral("organizeTemplate")),
                  std::optional<QString>(QStringLiteral("kelvast")));
        EXPECT_EQ(defaults().string(QStringLiteral("organizeSetUp")), std::optional<QString>(row.setUpAfter));
        EXPECT_EQ(defaults().string(QStringLiteral("organizeDrives")), std::optional<QString>(row.drivesAfter));
    }
}

TEST_F(NightOrganizeTest, WithoutADrivePlaceTheSetUpReadsEingerichtet)
{
    // Takes away the drive and leaves the computer. With no drive to name, the setup is stored as
    // the plain word and the drive list gains nothing.
    survey->answer.places.removeLast();
    const QStringList texts = runToEnd();
    EXPECT_EQ(texts.size(), 1);
    EXPECT_EQ(defaults().string(QStringLiteral("organizeSetUp")),
              std::optional<QString>(QStringLiteral("eingerichtet")));
    EXPECT_EQ(defaults().string(QStringLiteral("organizeDrives")).value_or(QString()), QString());
    EXPECT_EQ(defaults().string(QStringLiteral("organizeTemplate")), std::optional<QString>(QStringLiteral("davinci")));
}

TEST_F(NightOrganizeTest, TheWriteAccessAsksOnlyInAConfinedRunAndStopsAtTheFirstRefusal)
{
    const QString first = folder(QStringLiteral("Eins"));
    const QString second = folder(QStringLiteral("Zwei"));
    const QString third = folder(QStringLiteral("Drei"));
    // "Eins" stays writable on purpose, so it can show that a folder with access is passed through
    // without a question.
    readOnly = {second, third};
    // An empty list is a success with nothing in it and must not be confused with the missing
    // value that means a refusal.
    EXPECT_EQ(writeAccess({}), std::optional<QStringList>(QStringList()));
    EXPECT_EQ(writeAccess({first, second, third}), std::optional<QStringList>(QStringList{first, second, third}));

    sandboxed(true);
    ScriptedPanel panel;
    FolderAccess::shared().setPicker(panel.picker());
    EXPECT_EQ(writeAccess({}), std::optional<QStringList>(QStringList()));
    // The question is for "Zwei" but the answer is "Eins", which gives no access to it, so this
    // counts as a refusal. "Drei" is never asked for, which is why one question is counted.
    panel.answers = {first};
    EXPECT_EQ(writeAccess({first, second, third}), std::nullopt);
    ASSERT_EQ(panel.asked.size(), 1);
    EXPECT_EQ(panel.asked[0].message,
              QStringLiteral("Zum Aufräumen braucht Quorvel Schreibrecht für „Zwei“. Es legt nur in den Papierkorb "
                             "und verschiebt nur auf derselben Platte."));

    // Granted folders take the place of the ones asked for, in order.
    panel.asked.clear();
    // The first answer is "Zwei" itself. The second is not "Drei", but it is accepted for it and
    // stands in its position in the result, in cleaned form. "Eins" needs no answer, which leaves
    // two questions.
    panel.answers = {second, tempPath(QString())};
    EXPECT_EQ(writeAccess({first, second, third}),
              std::optional<QStringList>(QStringList{first, second, QDir::cleanPath(tempPath(QString()))}));
    EXPECT_EQ(panel.asked.size(), 2);
    FolderAccess::shared().setPicker({});
}

// ---- through the central model --------------------------------------------------

class NightOrganizeWiringTest : public statustest::StatusModelTest {
protected:
    // The organize history lies in the run's support folder, where an
    // earlier test of this program may have recorded runs; the model reads
    // it when it is made.
    void SetUp() override
    {
        // Has to come before the base setup, which makes the model.
        QFile::remove(OrganizeHistoryStore::file());
        statustest::StatusModelTest::SetUp();
    }
    void TearDown() override
    {
        statustest::StatusModelTest::TearDown();
        QFile::remove(OrganizeHistoryStore::file());
    }
};

TEST_F(NightOrganizeWiringTest, TheNightRunsHandlerReceivesTheFinishTextOnce)
{
    // Both folders are created here, with the library inside the drive, so the model's own volume
    // list and library setting lead to this drive by the same prefix rule as in the other fixture.
    const QString drive = folder(QStringLiteral("SSD"));
    const QString library = folder(QStringLiteral("SSD/Bibliothek"));
    services->library->setFolder(library);
    services->library->setState(LibraryStore::State::ready);
    services->monitor->setVolumes({nightVolume(drive, QStringLiteral("SSD"))});
    NightOrganize& organize = model->nightOrganize();
    // The functions are replaced on the model's own object before the scan, because the
    // preparation calls them from then on. The clock and the home space keep their built-in
    // functions.
    organize.surveyPlaces = [drive](const QList<OrganizeScanner::Source>&, const QStringList&,
                                    const std::optional<QString>&,
                                    const OrganizeScanner::ProgressCallback&) { return surveyOn(drive); };
    organize.makeStrategy = [](const OrganizeScanner::Survey&, OrganizeTemplate::ID, const QStringList&,
                               const QString&) { return kelvast::OrganizeStrategy(); };
    organize.makePlan = [drive](const OrganizeScanner::Survey&, OrganizeTemplate::ID, const QStringList&,
                                const QString&, const QList<Action>&) {
        Plan plan;
        plan.trash = {nightAction(Action::Kind::trash, QStringLiteral("weg"), drive)};
        return plan;
    };
    organize.runningMediaEditors = [] { return QStringList(); };
    organize.run().engine = [](const kelvast::OrganizeRun::Work&, const kelvast::OrganizeCleanup::TrashOperation&,
                               const kelvast::OrganizeRun::Progress&, const kelvast::OrganizeRun::Checkpoint&,
                               const kelvast::OrganizeCleanup::JournalSink&) { return resultOf(1, 0); };

    organize.scan(model->nightOrganizeApp());
    ASSERT_TRUE(kelvast::testing::waitFor(
        [&organize] { return organize.stage() == NightOrganize::Stage(NightOrganize::Planned{}); }));
    // Shows that the upload part asks the same night organize object, since its answer carries
    // that object's summary.
    EXPECT_EQ(model->nightUpload().organizeState(), std::optional<Organize>(Organize::planned(organize.summary())));

    QStringList texts;
    ASSERT_TRUE(model->nightUpload().startOrganize([&texts](const QString& text) { texts.append(text); }));
    EXPECT_TRUE(model->nightUpload().organizeRunning());
    ASSERT_TRUE(kelvast::testing::waitFor([&texts] { return !texts.isEmpty(); }));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(texts, QStringList{QStringLiteral("Ordnen fertig: ein Schritt erledigt.")});
    EXPECT_FALSE(model->nightUpload().organizeRunning());
    // A second start is refused, because the run of this process has finished and no plan is
    // waiting. The handler given here must stay uncalled.
    EXPECT_FALSE(model->nightUpload().startOrganize([&texts](const QString& text) { texts.append(text); }));
    // One entry shows that the finish went through the model's real application interface into the
    // history, where the other fixture only records the call.
    ASSERT_EQ(model->organizeHistory().history().entries.size(), 1);
    EXPECT_EQ(defaults().string(QStringLiteral("organizeSetUp")), std::optional<QString>(drive));
}

} // namespace quorvel::testing
