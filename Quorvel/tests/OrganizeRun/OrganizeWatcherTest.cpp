/*
 * Drives an OrganizeWatcher with its clock, mount test and survey replaced by lambdas over fixture
 * members, so that due checks, recorded counts and notices can be tested without waiting for real
 * time or plugging in a drive. A test writes its settings to defaults(), builds the watcher with
 * make(), then starts a check through checkStarts() or hands over a finished survey through
 * recordNow(). Checks and recordings end asynchronously, so results are read only after the event
 * loop has run until isChecking() or isRecording() turns false. The last test records through the
 * watcher that the sidebar's model owns.
 */
#include "Quorvel/OrganizeRun/OrganizeWatcher.h"
#include "Quorvel/Notifier/Notifier.h"
#include "Quorvel/OrganizeRun/OrganizeSettings.h"
#include "Quorvel/OrganizeStores/OrganizeHistoryStore.h"
#include "Quorvel/Sidebar/Sidebar.h"
#include "Quorvel/tests/AccessTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "library/OrganizeStrategy.h"
#include "platform/Notifications.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThreadPool>

#include <atomic>

namespace quorvel::testing {

using kelvast::OrganizeScanner;

namespace detail_organizewatchertest {

/// Takes the organize notices in place of the desktop notifier.
class WatcherNoticeRecorder : public Notifier {
public:
    // The base class needs a Notifications object, but the override below answers organize notices
    // without using it.
    WatcherNoticeRecorder() : Notifier(std::make_unique<kelvast::platform::Notifications>(QDBusConnection(QString())))
    {}
    // Kept in posting order as title and body, so that a test can also prove that no further
    // notice came.
    void postOrganizeNotice(const QString& title, const QString& body) override { notices.append({title, body}); }
    QList<std::pair<QString, QString>> notices;
};

// Clock values and survey times are offsets from this UTC moment, so whether a check is due
// depends neither on the day of the test run nor on the local time zone.
const QDateTime watcherStart(QDate(2026, 5, 4), QTime(8, 0), Qt::UTC);

/// A survey of one drive with junk, finished at `finished`: it leaves open
/// steps to count.
OrganizeScanner::Survey watcherJunkSurvey(const QString& root, const QDateTime& finished)
{
    kelvast::OrganizePlace drive(root, QStringLiteral("T7"), kelvast::OrganizePlace::Kind::drive);
    kelvast::OrganizeFolder photos(QStringLiteral("2026/Japan"));
    for (int i = 0; i < 3; ++i)
        photos.add(kelvast::OrganizeKind::photo, 1000, finished);
    drive.folders = {photos};
    // The tests only require that the open step count is above zero, never a fixed number, so a
    // changed strategy does not break them as long as this drive still leaves a step open.
    drive.junk = {{kelvast::OrganizeJunk::Kind::resolveCache, QStringLiteral("CacheClip"), 4000, std::nullopt},
                  {kelvast::OrganizeJunk::Kind::installers, QStringLiteral("Setup.dmg"), 2000, std::nullopt}};
    // Duplicates, strays, library and catalogs keep their defaults; the places are the only
    // content handed to the strategy.
    OrganizeScanner::Survey survey;
    survey.places = {drive};
    survey.finished = finished;
    return survey;
}

// Works out the expected count from the survey itself with the ssd template, the same one the
// tests pass to record(). With another template here the two counts could differ.
int watcherOpenStepsOf(const OrganizeScanner::Survey& survey)
{
    const kelvast::OrganizeStrategy strategy =
        kelvast::OrganizeStrategy::make(survey.places, survey.duplicates, kelvast::OrganizeTemplate::ID::ssd, {},
                                        std::nullopt, survey.strays, survey.library, survey.catalogs);
    // Habit steps are left out, because the watcher's open step count does not contain them
    // either.
    return int(std::count_if(strategy.steps.cbegin(), strategy.steps.cend(), [](const auto& step) {
        return step.kind != kelvast::OrganizeStrategy::Step::Kind::habit;
    }));
}

} // namespace detail_organizewatchertest

using namespace detail_organizewatchertest;

// Holds the watcher together with the values its lambdas read. Changing clock, mounted or
// surveyFinished after make() therefore takes effect at the watcher's next call.
class OrganizeWatcherTest : public AccessCoreTest {
protected:
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        // A history file left behind would add its entries to the ones the tests count.
        QFile::remove(OrganizeHistoryStore::file());
        Notifier::setShared(&notices);
        drive = folder(QStringLiteral("T7"));
        other = folder(QStringLiteral("Archiv"));
        mounted = {drive, other};
    }
    // The order matters: the watcher goes first because its lambdas use this fixture, and the
    // shared notifier is reset before the recorder it points to is destroyed. Pending writes are
    // awaited before the history file is removed, since a late one would create it again.
    void TearDown() override
    {
        watcher.reset();
        Notifier::setShared(nullptr);
        SupportFile::waitForWrites();
        QFile::remove(OrganizeHistoryStore::file());
        AccessCoreTest::TearDown();
    }
    /// A watcher on the stored settings with the test's clock, mount roots
    /// and survey.
    OrganizeWatcher& make()
    {
        // Calling make() again stands for a restart: the new watcher reads the stored values anew,
        // and the old one is destroyed by the assignment.
        watcher = std::make_unique<OrganizeWatcher>();
        watcher->now = [this] { return clock; };
        watcher->isMountRoot = [this](const QString& path) { return mounted.contains(path); };
        watcher->survey = [this](const QList<OrganizeScanner::Source>& sources, const QStringList&,
                                 const std::optional<QString>&) {
            // Counting here, rather than looking at signals, shows how often a check really went
            // as far as surveying.
            ++surveys;
            surveyed = sources;
            // The result is the same junk drive whatever sources were passed in; those are kept in
            // surveyed for the tests that look at them.
            return watcherJunkSurvey(drive, surveyFinished);
        };
        return *watcher;
    }
    void driveListed() { defaults().setString(QStringLiteral("organizeDrives"), drive); }
    /// Whether a check starts now, waiting for it to be recorded.
    bool checkStarts()
    {
        // True needs both a check that is running right after checkIfDue() and exactly one survey
        // by its end. A check that never starts gives false at once, without waiting.
        const int before = surveys;
        watcher->checkIfDue();
        if (!watcher->isChecking())
            return false;
        // EXPECT is used because ASSERT would need a function returning void.
        EXPECT_TRUE(waitFor([this] { return !watcher->isChecking(); }));
        return surveys == before + 1;
    }
    /// Records the survey and waits until the record is applied.
    void recordNow(const OrganizeScanner::Survey& survey, bool automatic)
    {
        // record() returns before its result is applied, so isRecording() must be true right
        // afterwards; reading the count without the wait below would give the old one.
        watcher->record(survey, kelvast::OrganizeTemplate::ID::ssd, automatic);
        EXPECT_TRUE(watcher->isRecording());
        EXPECT_TRUE(waitFor([this] { return !watcher->isRecording(); }));
    }

    WatcherNoticeRecorder notices;
    std::unique_ptr<OrganizeWatcher> watcher;
    QDateTime clock = watcherStart;
    // Becomes the survey's finish time and with it the stored last check, independent of clock.
    QDateTime surveyFinished = watcherStart;
    // The paths that isMountRoot accepts. A folder can exist and still be missing here, which is
    // how an unplugged drive is imitated.
    QStringList mounted;
    QString drive;
    QString other;
    // Atomic, so that the survey may raise it on another thread than the one comparing it.
    std::atomic<int> surveys = 0;
    QList<OrganizeScanner::Source> surveyed;
};

TEST_F(OrganizeWatcherTest, AStoredCountAndCheckAreReadAtStart)
{
    // Stored before make(), because the watcher takes over both values when it is built.
    defaults().setInteger(QStringLiteral("organizeOpenSteps"), 3);
    defaults().setDate(QStringLiteral("organizeLastCheck"), watcherStart);
    make();
    EXPECT_EQ(watcher->openSteps(), 3);
    EXPECT_EQ(watcher->lastCheck(), watcherStart);
    EXPECT_FALSE(watcher->isChecking());

    // Text that is no date counts as no last check at all.
    defaults().setString(QStringLiteral("organizeLastCheck"), QStringLiteral("gestern"));
    make();
    EXPECT_EQ(watcher->lastCheck(), std::nullopt);
}

TEST_F(OrganizeWatcherTest, ACheckIsDueAfterAWeekOrWhenTheLastOneLiesFarAhead)
{
    driveListed();
    // The seconds are added to the last check to get the clock, so a negative value puts the last
    // check in the future. The limit of a week is inclusive: 7 * 86,400 = 604,800 is due, 604,799
    // is not. A last check up to one day ahead is tolerated, while one two days ahead no longer
    // blocks the next check.
    const struct {
        const char* name;
        qint64 secondsSinceLastCheck;
        bool due;
    } cases[] = {
        {"a week less a second", 604'799, false}, {"a week", 604'800, true},
        {"an hour ahead", -3600, false},          {"a day ahead", -86'400, false},
        {"two days ahead", -2 * 86'400, true},
    };
    for (const auto& entry : cases) {
        defaults().setDate(QStringLiteral("organizeLastCheck"), watcherStart);
        make();
        // Set after make(), which works because the watcher asks for the time only when a check is
        // considered.
        clock = watcherStart.addSecs(entry.secondsSinceLastCheck);
        EXPECT_EQ(checkStarts(), entry.due) << entry.name;
    }
    // Without a last check it is due.
    defaults().remove(QStringLiteral("organizeLastCheck"));
    make();
    EXPECT_TRUE(checkStarts());
}

TEST_F(OrganizeWatcherTest, TheWatchSwitchCountsAsOnUnlessItHoldsFalse)
{
    driveListed();
    make();
    // Changed with the watcher already built: the switch is read at each checkIfDue(), not once at
    // the start.
    defaults().setBool(QStringLiteral("organizeWatch"), false);
    EXPECT_FALSE(OrganizeSettings::watches());
    EXPECT_FALSE(checkStarts());
    // Stored text is no false, so even this word leaves the watch on.
    defaults().setString(QStringLiteral("organizeWatch"), QStringLiteral("nein"));
    EXPECT_TRUE(OrganizeSettings::watches());
    defaults().remove(QStringLiteral("organizeWatch"));
    EXPECT_TRUE(OrganizeSettings::watches());
    EXPECT_TRUE(checkStarts());
}

TEST_F(OrganizeWatcherTest, WithoutAMountedDriveNoCheckStarts)
{
    make();
    // Nothing listed, and this computer never starts a check on its own.
    EXPECT_FALSE(checkStarts());
    // sources() may still name folders of this computer, so the test demands only that none of
    // them is a drive.
    for (const auto& source : watcher->sources())
        EXPECT_NE(source.kind, kelvast::OrganizePlace::Kind::drive);

    // A listed drive path that is a plain folder now (the drive is
    // unplugged and its mount folder stayed), or is missing: no drive.
    mounted.clear();
    defaults().setString(QStringLiteral("organizeDrives"), drive + QStringLiteral("\n") + tempPath("fehlt"));
    EXPECT_FALSE(checkStarts());
    // Neither attempt got as far as a survey.
    EXPECT_EQ(surveys, 0);

    // The volume monitor's list counts too.
    watcher->mountedVolumes = [this] { return QStringList{drive}; };
    // The mount test still rejects the path, so the monitor's list alone is enough to make the
    // drive count as mounted.
    EXPECT_TRUE(checkStarts());
}

TEST_F(OrganizeWatcherTest, DrivePathsAreSortedLinesAndDrivesAreNamedByTheirFolder)
{
    // Three paths and an empty line: the empty line is dropped and the repeated drive is kept
    // once, which leaves two.
    defaults().setString(QStringLiteral("organizeDrives"),
                         drive + QStringLiteral("\n\n") + other + QStringLiteral("\n") + drive);
    make();
    EXPECT_EQ(OrganizeSettings::drives(), (QSet<QString>{drive, other}));
    // Takes this computer's own folders out, so that the size check below sees just the two
    // drives.
    defaults().setBool(QStringLiteral("organizeIncludesMac"), false);
    const QList<OrganizeScanner::Source> sources = watcher->sources();
    ASSERT_EQ(sources.size(), 2);
    // Listed after the drive but returned before it: the order comes from sorting the paths, not
    // from the setting.
    EXPECT_EQ(sources[0].url, other);
    EXPECT_EQ(sources[0].name, QStringLiteral("Archiv"));
    EXPECT_EQ(sources[0].kind, kelvast::OrganizePlace::Kind::drive);
    EXPECT_EQ(sources[1].url, drive);
    EXPECT_EQ(sources[1].name, QStringLiteral("T7"));
}

TEST_F(OrganizeWatcherTest, TheTemplateFallsBackToTheSsdOne)
{
    const struct {
        std::optional<QString> stored;
        kelvast::OrganizeTemplate::ID expected;
    } cases[] = {
        {std::nullopt, kelvast::OrganizeTemplate::ID::ssd},
        {QStringLiteral("davinci"), kelvast::OrganizeTemplate::ID::davinci},
        {QStringLiteral("Lightroom"), kelvast::OrganizeTemplate::ID::ssd},
        {QStringLiteral("irgendwas"), kelvast::OrganizeTemplate::ID::ssd},
    };
    // A missing value and text that is not recognised end the same way, with the ssd template
    // instead of an error.
    for (const auto& entry : cases) {
        if (entry.stored)
            defaults().setString(QStringLiteral("organizeTemplate"), *entry.stored);
        else
            defaults().remove(QStringLiteral("organizeTemplate"));
        EXPECT_EQ(OrganizeSettings::templateID(), entry.expected) << entry.stored.value_or("-").toStdString();
    }
}

TEST_F(OrganizeWatcherTest, ASecondCallWhileCheckingDoesNothing)
{
    driveListed();
    make();
    // One check gives two signals, one when it begins and one when it ends; a second check would
    // add to them.
    QSignalSpy checking(watcher.get(), &OrganizeWatcher::isCheckingChanged);
    watcher->checkIfDue();
    watcher->checkIfDue();
    EXPECT_TRUE(watcher->isChecking());
    ASSERT_TRUE(waitFor([this] { return !watcher->isChecking(); }));
    // Delivers what is still queued, so that a second check started by mistake would show up in
    // the counts below.
    QCoreApplication::processEvents();
    EXPECT_EQ(surveys, 1);
    EXPECT_EQ(checking.count(), 2);
    // The other folder is mounted too but not listed in the settings, so it is not surveyed.
    ASSERT_EQ(surveyed.size(), 1);
    EXPECT_EQ(surveyed[0].url, drive);
    // The check is stored and so the next one waits a week.
    EXPECT_EQ(watcher->lastCheck(), surveyFinished);
    EXPECT_EQ(defaults().date(QStringLiteral("organizeLastCheck")), surveyFinished);
    EXPECT_EQ(defaults().integer(QStringLiteral("organizeOpenSteps")), watcher->openSteps());
    // The clock still stands at the finish time just stored, so no time at all has passed since
    // the last check.
    EXPECT_FALSE(checkStarts());
}

TEST_F(OrganizeWatcherTest, TheSameSurveyIsRecordedOnceButCountedEveryTime)
{
    make();
    OrganizeHistoryStore history;
    watcher->history = &history;
    QSignalSpy steps(watcher.get(), &OrganizeWatcher::openStepsChanged);
    QSignalSpy checks(watcher.get(), &OrganizeWatcher::lastCheckChanged);
    const OrganizeScanner::Survey survey = watcherJunkSurvey(drive, watcherStart);
    const int open = watcherOpenStepsOf(survey);
    // With zero open steps the comparisons below would hold even if nothing had been counted.
    ASSERT_GT(open, 0);

    recordNow(survey, false);
    ASSERT_EQ(history.history().entries.size(), 1);
    EXPECT_FALSE(history.history().entries[0].automatic);
    EXPECT_EQ(watcher->openSteps(), open);

    // Counted again without a second entry: the stored values are written
    // anew (the settings were changed in between).
    defaults().setInteger(QStringLiteral("organizeOpenSteps"), 0);
    recordNow(survey, true);
    EXPECT_EQ(history.history().entries.size(), 1);
    EXPECT_EQ(defaults().integer(QStringLiteral("organizeOpenSteps")), open);
    // The second recording rewrote the setting but changed neither value in the watcher, so no
    // further signal was sent.
    EXPECT_EQ(steps.count(), 1);
    EXPECT_EQ(checks.count(), 1);

    // The same content with a later finish time is a new check and gets its own entry.
    recordNow(watcherJunkSurvey(drive, watcherStart.addDays(8)), true);
    EXPECT_EQ(history.history().entries.size(), 2);
    (void)SupportFile::waitForWrite(OrganizeHistoryStore::file());
    EXPECT_TRUE(QFile::exists(OrganizeHistoryStore::file()));

    // Without a history the check is still counted.
    watcher->history = nullptr;
    // A survey without places leaves no steps, which brings the count back to zero.
    OrganizeScanner::Survey clean;
    clean.finished = watcherStart.addDays(9);
    recordNow(clean, true);
    EXPECT_EQ(watcher->openSteps(), 0);
    EXPECT_EQ(watcher->lastCheck(), watcherStart.addDays(9));
}

TEST_F(OrganizeWatcherTest, RecordsApplyInTheirOrderAndKeepARunRecordedMeanwhile)
{
    make();
    OrganizeHistoryStore history;
    watcher->history = &history;
    // An older check of many folders is still being worked out when a
    // newer, clean one is asked for, and a cleanup run is recorded while
    // both wait.
    OrganizeScanner::Survey older = watcherJunkSurvey(drive, watcherStart);
    // The many folders make the older check take longer. If the two were worked out side by side,
    // the newer one could be applied first and then be overwritten by the older count.
    for (int i = 0; i < 2000; ++i) {
        kelvast::OrganizeFolder trip(QStringLiteral("2025/Reise %1").arg(i));
        trip.add(kelvast::OrganizeKind::photo, 1000, watcherStart);
        older.places[0].folders.append(trip);
    }
    ASSERT_GT(watcherOpenStepsOf(older), 0);
    OrganizeScanner::Survey newer;
    newer.finished = watcherStart.addDays(1);
    watcher->record(older, kelvast::OrganizeTemplate::ID::ssd, true);
    watcher->record(newer, kelvast::OrganizeTemplate::ID::ssd, false);
    // Enters the history at once while both checks are still pending, so it comes first although
    // it was asked for last.
    history.record(kelvast::OrganizeCleanup::Outcome{}, 80);
    ASSERT_TRUE(watcher->isRecording());
    // isRecording() covers both requests and turns false only when the second one has been
    // applied.
    ASSERT_TRUE(waitFor([this] { return !watcher->isRecording(); }));

    // The newer check's count and time stay.
    EXPECT_EQ(watcher->openSteps(), 0);
    EXPECT_EQ(watcher->lastCheck(), newer.finished);
    EXPECT_EQ(defaults().integer(QStringLiteral("organizeOpenSteps")), 0);
    // Nothing is lost: the run, then both checks in the order they were asked for.
    const QList<kelvast::OrganizeHistory::Entry>& entries = history.history().entries;
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].kind, kelvast::OrganizeHistory::Entry::Kind::run);
    EXPECT_EQ(entries[1].kind, kelvast::OrganizeHistory::Entry::Kind::check);
    EXPECT_EQ(entries[1].date, older.finished);
    EXPECT_TRUE(entries[1].automatic);
    EXPECT_GT(entries[1].openSteps, 0);
    EXPECT_EQ(entries[2].date, newer.finished);
    EXPECT_FALSE(entries[2].automatic);
    EXPECT_EQ(entries[2].openSteps, 0);
    // And so does the file.
    OrganizeHistoryStore reread;
    // A new store knows only what was saved, so equal ids show that the file holds the same
    // entries in the same order.
    ASSERT_EQ(reread.history().entries.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reread.history().entries[i].id, entries[i].id);
}

TEST_F(OrganizeWatcherTest, AWatcherGoneWhileRecordingIsNeverCalledBack)
{
    make();
    OrganizeHistoryStore history;
    watcher->history = &history;
    QSignalSpy changed(&history, &OrganizeHistoryStore::historyChanged);
    watcher->record(watcherJunkSurvey(drive, watcherStart), kelvast::OrganizeTemplate::ID::ssd, true);
    ASSERT_TRUE(watcher->isRecording());
    // Destroyed with its work still under way; whatever that work delivers later must find no
    // watcher to call.
    watcher.reset();
    // The work ends on its thread; what it hands back would be posted then,
    // before the marker posted after it.
    ASSERT_TRUE(kelvast::testing::waitForPools(kelvast::testing::defaultWaitMs));
    // Posted events of equal priority are delivered in the order they were posted. Once the marker
    // is set, a callback posted before it would already have run.
    bool marker = false;
    QMetaObject::invokeMethod(
        qApp, [&marker] { marker = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitFor([&marker] { return marker; }));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(history.history().entries.isEmpty());
    // No value means that the setting was never written, which a stored zero would not show.
    EXPECT_EQ(defaults().integer(QStringLiteral("organizeOpenSteps")), std::nullopt);
}

TEST_F(OrganizeWatcherTest, ANoticeTellsOnlyARisenOrChangedCount)
{
    // One step takes the singular, and larger numbers are written without a thousands separator.
    EXPECT_EQ(OrganizeWatcher::noticeTitle(1), QStringLiteral("Ordnen: 1 Schritt offen"));
    EXPECT_EQ(OrganizeWatcher::noticeTitle(2), QStringLiteral("Ordnen: 2 Schritte offen"));
    EXPECT_EQ(OrganizeWatcher::noticeTitle(1234), QStringLiteral("Ordnen: 1234 Schritte offen"));
    // Without a drive name the sentence falls back to a general wording instead of empty quotation
    // marks.
    EXPECT_EQ(OrganizeWatcher::noticeBody({}),
              QStringLiteral("Auf „deiner SSD“ liegt wieder etwas nicht an seinem Platz. Ein Klick zeigt den Weg."));

    driveListed();
    make();
    // The notice depends on the count before the check, so the rise has to start from a known
    // zero.
    ASSERT_EQ(watcher->openSteps(), 0);
    ASSERT_TRUE(checkStarts());
    const int open = watcher->openSteps();
    ASSERT_GT(open, 0);
    ASSERT_EQ(notices.notices.size(), 1);
    EXPECT_EQ(notices.notices[0].first, OrganizeWatcher::noticeTitle(open));
    EXPECT_EQ(notices.notices[0].second,
              QStringLiteral("Auf „T7“ liegt wieder etwas nicht an seinem Platz. Ein Klick zeigt den Weg."));

    // The same count a week later: nothing new to tell.
    clock = clock.addDays(8);
    // Moved along with the clock, so that this is a new check a week later and not a repetition of
    // the survey already recorded.
    surveyFinished = clock;
    ASSERT_TRUE(checkStarts());
    EXPECT_EQ(notices.notices.size(), 1);
}

TEST_F(OrganizeWatcherTest, StartAddsTheSetUpRootOnceAndSchedulesTheChecks)
{
    defaults().setString(QStringLiteral("organizeDrives"), other);
    defaults().setString(QStringLiteral("organizeSetUp"), drive);
    make();
    watcher->start();
    // "…/Archiv" sorts before "…/T7".
    const QString sorted = other + QStringLiteral("\n") + drive;
    EXPECT_EQ(defaults().string(QStringLiteral("organizeDrives")), sorted);
    // A second start finds the set-up root already listed and must leave the setting as it is.
    watcher->start();
    EXPECT_EQ(defaults().string(QStringLiteral("organizeDrives")), sorted);

    // A relative set-up path is not added.
    defaults().setString(QStringLiteral("organizeDrives"), QString());
    defaults().setString(QStringLiteral("organizeSetUp"), QStringLiteral("Volumes/T7"));
    // Called without start(), so the rejected path is tested apart from the timers.
    OrganizeWatcher::addSetUpRoot();
    EXPECT_EQ(defaults().string(QStringLiteral("organizeDrives")), QString());

    // Two timers share the work: a repeating one for the hourly look and a single one that puts
    // the first check 90 seconds after the start. Intervals are in milliseconds.
    EXPECT_TRUE(watcher->hourlyTimer().isActive());
    EXPECT_FALSE(watcher->hourlyTimer().isSingleShot());
    EXPECT_EQ(watcher->hourlyTimer().interval(), 3600 * 1000);
    EXPECT_TRUE(watcher->startWait().isActive());
    EXPECT_TRUE(watcher->startWait().isSingleShot());
    EXPECT_EQ(watcher->startWait().interval(), 90 * 1000);

    // The wait's end starts the check that is due.
    driveListed();
    // Sends the timer's signal directly instead of waiting 90 seconds. The drive had to be listed
    // again before this, because the setting was emptied above.
    QMetaObject::invokeMethod(&watcher->startWait(), "timeout");
    EXPECT_TRUE(watcher->isChecking());
    ASSERT_TRUE(waitFor([this] { return !watcher->isChecking(); }));
    EXPECT_EQ(surveys, 1);
}

// The count of a recorded check reaches the sidebar's organize entry.
using OrganizeWatcherSidebarTest = SidebarModelTest;

// Uses the model's own watcher with no replaced lambdas. That works because record() is given a
// finished survey and needs neither a drive nor a due time.
TEST_F(OrganizeWatcherSidebarTest, ARecordedCheckShowsItsOpenStepsOnTheOrganizeEntry)
{
    model->setWorkspace(kelvast::Workspace::secure);
    SidebarModel rows(model->sidebarFaces());
    const QModelIndex organize = rows.indexOf(SidebarSelection::organize());
    ASSERT_TRUE(organize.isValid());
    EXPECT_EQ(rows.data(organize, SidebarModel::CountRole).toInt(), 0);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);

    // This fixture does not remove the history file beforehand, so the test compares with the
    // entries already there instead of a fixed number.
    const qsizetype entriesBefore = model->organizeHistory().history().entries.size();
    OrganizeWatcher& watcher = model->organizeWatcher();
    const OrganizeScanner::Survey survey = watcherJunkSurvey(tempPath(QStringLiteral("T7")), watcherStart);
    watcher.record(survey, kelvast::OrganizeTemplate::ID::ssd, true);
    const int open = watcherOpenStepsOf(survey);
    ASSERT_GT(open, 0);
    ASSERT_TRUE(waitFor([&] { return !watcher.isRecording(); }));
    EXPECT_EQ(rows.data(organize, SidebarModel::CountRole).toInt(), open);
    EXPECT_EQ(SidebarDelegate::countText(rows.data(organize, SidebarModel::CountRole).toInt()), QString::number(open));
    // A view redraws the entry only on this signal; a correct value without it would stay unseen.
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_EQ(model->organizeHistory().history().entries.size(), entriesBefore + 1);
    QFile::remove(OrganizeHistoryStore::file());
}

} // namespace quorvel::testing
