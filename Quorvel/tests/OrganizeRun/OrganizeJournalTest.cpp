// The organize run's journal on the application's path: an organize run of
// the run model killed half-way leaves a record of every move it made, the
// next start turns it into the run's protocol, and the undo offered then
// brings every moved file back. And how a start takes up the journals it
// finds: joined to the run's last checkpoint, or a protocol of their own.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/OrganizeRun/OrganizeRunModel.h"
#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"
#include "Quorvel/OrganizeStores/StoreDocuments.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "core/Json.h"
#include "core/RunDetached.h"
#include "files/Posix.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <signal.h>

namespace quorvel::testing {

namespace detail_organizejournaltest {

using kelvast::OrganizeCleanup::Action;
using kelvast::OrganizeCleanup::Done;
using kelvast::OrganizeCleanup::Outcome;

class OrganizeJournalServices : public AppServices {
public:
    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<SetVolumesMonitor>(); }
};

/// The regular files below `folder`, relative to it, sorted.
QStringList journalFilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

/// Copies the files of `from` into the folder `to` (made when missing).
void journalCopyFolder(const QString& from, const QString& to)
{
    ASSERT_TRUE(QDir().mkpath(to));
    for (const QString& name : QDir(from).entryList(QDir::Files | QDir::Hidden)) {
        QFile::remove(to + QLatin1Char('/') + name);
        ASSERT_TRUE(QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name)) << name.toStdString();
    }
}

Action journalMoveOf(const QString& place, const QString& path, const QString& target, bool merges = false)
{
    Action action;
    action.kind = Action::Kind::move;
    action.place = place;
    action.path = path;
    action.target = target;
    if (merges)
        action.merges = true;
    return action;
}

Done journalDoneMove(const QString& place, const QString& path, const QString& target)
{
    Done done;
    done.action = journalMoveOf(place, path, target);
    done.original = place + QLatin1Char('/') + path;
    done.now = place + QLatin1Char('/') + target;
    return done;
}

void journalWrite(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(kelvast::testing::writeFile(path, bytes)) << path.toStdString();
}

} // namespace detail_organizejournaltest

using namespace detail_organizejournaltest;

class OrganizeJournalTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        // The protocols lie in the support folder of the whole run: start
        // without the runs of earlier tests, as every test here ends.
        QDir(OrganizeCleanupLog::folder()).removeRecursively();
        QDir(OrganizeCleanupLog::journalFolder()).removeRecursively();
        const QString shared = qEnvironmentVariable(sharedFolderVariable);
        place = QDir::cleanPath(shared.isEmpty() ? tempPath(QStringLiteral("Platte")) : shared);
    }
    void TearDown() override
    {
        model.reset();
        kelvast::testing::waitForPools();
        QCoreApplication::processEvents();
        QDir(OrganizeCleanupLog::folder()).removeRecursively();
        QDir(OrganizeCleanupLog::journalFolder()).removeRecursively();
        AppCoreTest::TearDown();
    }

    /// The plan of the killed run: five trips into the archive (the library
    /// part, which ends with a checkpoint), then the new card folder merged
    /// into the old one, file by file (the sort part).
    kelvast::OrganizeCleanup::Plan plan() const
    {
        kelvast::OrganizeCleanup::Plan plan;
        for (int trip = 1; trip <= trips; ++trip)
            plan.library.append(
                journalMoveOf(place, QStringLiteral("Reise%1").arg(trip), QStringLiteral("Archiv/Reise%1").arg(trip)));
        plan.moves.append(journalMoveOf(place, QStringLiteral("Neu"), QStringLiteral("Alt"), true));
        return plan;
    }
    void makeTree() const
    {
        for (int trip = 1; trip <= trips; ++trip)
            journalWrite(place + QStringLiteral("/Reise%1/IMG_%1.JPG").arg(trip), QByteArray::number(trip));
        for (int n = 0; n < mergedFiles; ++n)
            journalWrite(place + QStringLiteral("/Neu/%1/MVI_%2.MP4").arg(n % 4).arg(n), QByteArray::number(n * 7));
        journalWrite(place + QStringLiteral("/Alt/schon.txt"), "da");
    }

    static constexpr int trips = 5;
    static constexpr int mergedFiles = 80;
    static constexpr const char* sharedFolderVariable = "QUORVEL_JOURNAL_TEST_FOLDER";
    QString place;
    OrganizeJournalServices services;
    std::unique_ptr<AppModel> model;
};

// The second process of the test below: the run model carries the plan out
// with every rename slowed down, until it is killed. Runs only when started
// by that test.
TEST_F(OrganizeJournalTest, SecondProcessRunsTheOrganizeRunUntilKilled)
{
    if (!qEnvironmentVariableIsSet(sharedFolderVariable))
        GTEST_SKIP() << "runs as the second process of AKilledRunIsUndoneAfterTheNextStart";
    const kelvast::posix::faults::Scope faults;
    kelvast::posix::faults::add(kelvast::posix::faults::delay(kelvast::posix::faults::Call::renameat2, 40)
                                    .always()
                                    .onPath(QFile::encodeName(place).toStdString()));
    OrganizeCleanupLog log;
    const std::shared_ptr<OrganizeRunModel> run = OrganizeRunModel::create(log);
    run->setPlan(plan());
    bool finished = false;
    run->start(
        {}, std::nullopt, [](const QStringList& roots) { return std::optional<QStringList>(roots); },
        [&finished] { finished = true; });
    ASSERT_TRUE(run->isRunning());
    kelvast::testing::waitFor([&finished] { return finished; }, 300000);
    ADD_FAILURE() << "the run ended before it was killed";
}

// An organize run of the application killed in the middle of a merge: the
// next start offers the undo of everything the run did, and the undo brings
// every moved file back to its place.
TEST_F(OrganizeJournalTest, AKilledRunIsUndoneAfterTheNextStart)
{
    if (qEnvironmentVariableIsSet(sharedFolderVariable))
        GTEST_SKIP() << "the second process runs its own half";
    ASSERT_NO_FATAL_FAILURE(makeTree());
    const QStringList before = journalFilesBelow(place);
    ASSERT_EQ(before.size(), trips + mergedFiles + 1);

    QProcess second;
    ASSERT_NO_FATAL_FAILURE(
        startSecondProcess(second, QStringLiteral("OrganizeJournalTest.SecondProcessRunsTheOrganizeRunUntilKilled"),
                           {{QString::fromLatin1(sharedFolderVariable), place}}));
    ASSERT_TRUE(second.waitForStarted(10000));
    // Killed without warning once the trips are in the archive and about
    // half of the card folder is merged.
    const QString old = place + QStringLiteral("/Alt");
    ASSERT_TRUE(waitFor(
        [&] { return second.state() != QProcess::Running || journalFilesBelow(old).size() > 1 + mergedFiles / 2; },
        240000));
    ASSERT_EQ(second.state(), QProcess::Running) << second.readAll().toStdString();
    ASSERT_EQ(::kill(pid_t(second.processId()), SIGKILL), 0);
    ASSERT_TRUE(second.waitForFinished(10000));
    ASSERT_EQ(second.exitStatus(), QProcess::CrashExit);
    const qsizetype merged = journalFilesBelow(old).size() - 1;
    ASSERT_GT(merged, mergedFiles / 2);
    ASSERT_LT(merged, mergedFiles) << "the merge ended before the kill";
    ASSERT_EQ(journalFilesBelow(place + QStringLiteral("/Archiv")).size(), trips);

    // The second process kept its support folder in its own home; the next
    // start of the same user finds it as that process left it.
    const QString secondTemp = tempPath(QStringLiteral("second-tmp"));
    const QStringList homes = QDir(secondTemp).entryList({QStringLiteral("quorvel-apptests-*")}, QDir::Dirs);
    ASSERT_EQ(homes.size(), 1);
    const QString support = secondTemp + QLatin1Char('/') + homes.first() + QStringLiteral("/XDG_DATA_HOME/Brevlin");
    ASSERT_TRUE(QFileInfo(support + QStringLiteral("/ordnen-journal")).isDir()) << "the run kept no journal";
    ASSERT_NO_FATAL_FAILURE(
        journalCopyFolder(support + QStringLiteral("/ordnen-journal"), OrganizeCleanupLog::journalFolder()));
    if (QFileInfo(support + QStringLiteral("/ordnen-protokolle")).isDir()) {
        ASSERT_NO_FATAL_FAILURE(
            journalCopyFolder(support + QStringLiteral("/ordnen-protokolle"), OrganizeCleanupLog::folder()));
    }

    // The next start.
    model = std::make_unique<AppModel>(&services);
    OrganizeCleanupLog& log = model->cleanupLog();
    ASSERT_TRUE(waitFor([&] {
        const std::optional<OrganizeCleanupLog::Stored> latest = log.latest();
        return latest && latest->outcome.done.size() == trips + merged;
    })) << "the undo offered does not hold every move of the killed run";
    EXPECT_TRUE(waitFor([] { return QDir(OrganizeCleanupLog::journalFolder()).isEmpty(); }))
        << "the journal stays once its run is a protocol";
    const std::optional<OrganizeCleanupLog::Stored> offered = log.latest();
    ASSERT_TRUE(offered);
    EXPECT_EQ(QDir(OrganizeCleanupLog::folder()).entryList(QDir::Files).size(), 1) << "one protocol for one run";

    std::optional<QString> sentence;
    bool answered = false;
    kelvast::whenFinished(&log, log.undo(offered->outcome, OrganizeCleanupLog::writeAccess(), std::nullopt, nullptr),
                          [&](const QFuture<std::optional<QString>>& done) {
                              answered = true;
                              if (done.resultCount() > 0)
                                  sentence = done.result();
                          });
    ASSERT_TRUE(waitFor([&] { return answered; }));
    ASSERT_TRUE(sentence);
    EXPECT_EQ(*sentence, QString::number(trips + merged) + QStringLiteral(" Schritte sind zurückgenommen."));
    EXPECT_EQ(journalFilesBelow(place), before);
    EXPECT_FALSE(QFileInfo::exists(place + QStringLiteral("/Archiv"))) << "the folder the run made is gone again";
    EXPECT_FALSE(log.latest()) << "the undone run is offered again";
}

// How a start takes up the journals it finds, case by case.
TEST_F(OrganizeJournalTest, AStartJoinsEachJournalToItsRunsCheckpoint)
{
    const QDateTime started = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53, 120), Qt::UTC);
    const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(60);
    // Three moves that happened and one whose record was written but which
    // never came (the kill came first).
    for (const char* name : {"a", "b", "c"})
        journalWrite(place + QStringLiteral("/Ziel/") + QLatin1String(name) + QStringLiteral("/bild.jpg"), name);
    journalWrite(place + QStringLiteral("/d/bild.jpg"), "d");
    const Done a = journalDoneMove(place, QStringLiteral("a"), QStringLiteral("Ziel/a"));
    const Done b = journalDoneMove(place, QStringLiteral("b"), QStringLiteral("Ziel/b"));
    const Done c = journalDoneMove(place, QStringLiteral("c"), QStringLiteral("Ziel/c"));
    const Done notMoved = journalDoneMove(place, QStringLiteral("d"), QStringLiteral("Ziel/d"));
    kelvast::OrganizeCleanup::Skipped left{journalMoveOf(place, QStringLiteral("e"), QStringLiteral("Ziel/e")),
                                           QStringLiteral("Ist nicht mehr da.")};

    struct Case {
        const char* name;
        /// The run's last checkpoint, when it reached one.
        std::optional<Outcome> checkpoint;
        QList<Done> journal;
        /// The protocol the start leaves; absent: none.
        std::optional<Outcome> expected;
        /// How many runs the start made undoable or more complete.
        qint64 recovered = 0;
    };
    Outcome checkpoint;
    checkpoint.date = started;
    checkpoint.done = {a};
    checkpoint.skipped = {left};
    Outcome whole = checkpoint;
    whole.done = {a, b, c};
    Outcome own;
    own.date = started;
    own.done = {a, b, c};
    const QList<Case> cases{
        {"killed after a checkpoint", checkpoint, {a, b, c, notMoved}, whole, 1},
        {"killed before the first checkpoint", std::nullopt, {a, b, c, notMoved}, own, 1},
        {"killed after its final protocol", whole, {a, b, c}, whole, 0},
        {"killed before its first move", std::nullopt, {notMoved}, std::nullopt, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QDir(OrganizeCleanupLog::folder()).removeRecursively();
        QDir(OrganizeCleanupLog::journalFolder()).removeRecursively();
        OrganizeCleanupLog log;
        if (test.checkpoint) {
            ASSERT_TRUE(log.save(*test.checkpoint));
        }
        const QString journal = OrganizeCleanupLog::journalFile(started);
        {
            ASSERT_TRUE(QDir().mkpath(OrganizeCleanupLog::journalFolder()));
            kelvast::OrganizeCleanup::DoneJournal writing(journal);
            for (const Done& done : test.journal)
                writing.append(done);
        }
        // A run that started after the start's own moment is still going.
        const QString running = OrganizeCleanupLog::journalFile(later);
        {
            kelvast::OrganizeCleanup::DoneJournal writing(running);
            writing.append(c);
        }
        int told = 0;
        QObject::connect(&log, &OrganizeCleanupLog::protocolsChanged, &log, [&told] { ++told; });

        const QFuture<qint64> recovered = log.recoverJournals(later.addSecs(-30));
        ASSERT_TRUE(waitFor([&] { return recovered.isFinished(); }));
        const std::optional<OrganizeCleanupLog::Stored> latest = log.latest();
        if (test.expected) {
            ASSERT_TRUE(latest);
            EXPECT_EQ(latest->outcome.done, test.expected->done);
            EXPECT_EQ(latest->outcome.skipped, test.expected->skipped);
            EXPECT_EQ(latest->outcome.date.toSecsSinceEpoch(), started.toSecsSinceEpoch());
            EXPECT_EQ(QDir(OrganizeCleanupLog::folder()).entryList(QDir::Files).size(), 1);
        } else {
            EXPECT_FALSE(latest);
        }
        EXPECT_EQ(recovered.result(), test.recovered);
        EXPECT_EQ(told, test.recovered > 0 ? 1 : 0);
        EXPECT_FALSE(QFileInfo::exists(journal));
        EXPECT_TRUE(QFileInfo::exists(running)) << "a running run's journal is taken";
    }
}

// An undo killed in the middle: the next start keeps in the protocol only
// the steps still to undo, and an undo of the rest takes them back.
TEST_F(OrganizeJournalTest, AKilledUndoLeavesTheRestToUndo)
{
    const QDateTime started = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53), Qt::UTC);
    // a and b were moved by the run; c is back at its place already.
    journalWrite(place + QStringLiteral("/Ziel/a/bild.jpg"), "a");
    journalWrite(place + QStringLiteral("/Ziel/b/bild.jpg"), "b");
    journalWrite(place + QStringLiteral("/c/bild.jpg"), "c");
    const Done a = journalDoneMove(place, QStringLiteral("a"), QStringLiteral("Ziel/a"));
    const Done b = journalDoneMove(place, QStringLiteral("b"), QStringLiteral("Ziel/b"));
    const Done c = journalDoneMove(place, QStringLiteral("c"), QStringLiteral("Ziel/c"));
    OrganizeCleanupLog log;
    Outcome run;
    run.date = started;
    run.done = {a, b, c};
    ASSERT_TRUE(log.save(run));
    // The undo went last step first: c is back, b was recorded when the
    // kill came.
    OrganizeCleanupLog::makeJournalFolder();
    const QString journal =
        OrganizeCleanupLog::journalFolder() + QStringLiteral("/2026-03-14T09-26-53Z.rueckgabe.jsonl");
    {
        kelvast::OrganizeCleanup::DoneJournal writing(journal);
        writing.append(c);
        writing.append(b);
    }
    const QFuture<qint64> recovered = log.recoverJournals(QDateTime::currentDateTimeUtc().addSecs(5));
    ASSERT_TRUE(waitFor([&] { return recovered.isFinished(); }));
    EXPECT_EQ(recovered.result(), 1);
    EXPECT_FALSE(QFileInfo::exists(journal));
    std::optional<OrganizeCleanupLog::Stored> latest = log.latest();
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->outcome.done, (QList<Done>{a, b}));

    // The rest is undone, with the undo's own journal gone afterwards.
    const QFuture<QString> undone = log.undo(latest->outcome);
    ASSERT_TRUE(waitFor([&] { return undone.isFinished(); }));
    ASSERT_EQ(undone.resultCount(), 1);
    EXPECT_EQ(undone.result(), QStringLiteral("2 Schritte sind zurückgenommen."));
    for (const char* name : {"a", "b", "c"})
        EXPECT_TRUE(QFileInfo::exists(place + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("/bild.jpg")))
            << name;
    EXPECT_FALSE(log.latest());
    EXPECT_TRUE(QDir(OrganizeCleanupLog::journalFolder()).isEmpty());
}

// A run that ends removes its journal once its protocol is saved; a run
// whose protocol could not be saved keeps it for the next start.
TEST_F(OrganizeJournalTest, AFinishedRunLeavesNoJournal)
{
    ASSERT_NO_FATAL_FAILURE(makeTree());
    OrganizeCleanupLog log;
    const std::shared_ptr<OrganizeRunModel> run = OrganizeRunModel::create(log);
    kelvast::OrganizeCleanup::Plan small;
    small.moves.append(journalMoveOf(place, QStringLiteral("Reise1"), QStringLiteral("Archiv/Reise1")));
    run->setPlan(small);
    std::optional<QList<Done>> recorded;
    run->engine = [&recorded](const kelvast::OrganizeRun::Work& work,
                              const kelvast::OrganizeCleanup::TrashOperation& trash,
                              const kelvast::OrganizeRun::Progress& progress,
                              const kelvast::OrganizeRun::Checkpoint& checkpoint,
                              const kelvast::OrganizeCleanup::JournalSink& record) {
        QList<Done> seen;
        kelvast::OrganizeCleanup::JournalSink both = record;
        both.done = [&](const Done& done) {
            // The journal of the run is open while it goes, named by its date.
            EXPECT_TRUE(work.date && QFileInfo::exists(OrganizeCleanupLog::journalFile(*work.date)));
            seen.append(done);
            record.done(done);
        };
        kelvast::OrganizeRun::Result result = kelvast::OrganizeRun::perform(work, trash, progress, checkpoint, both);
        recorded = seen;
        return result;
    };
    bool finished = false;
    run->start(
        {}, std::nullopt, [](const QStringList& roots) { return std::optional<QStringList>(roots); },
        [&finished] { finished = true; });
    ASSERT_TRUE(waitFor([&finished] { return finished; }));
    ASSERT_TRUE(run->result());
    ASSERT_TRUE(recorded);
    EXPECT_EQ(*recorded, run->result()->outcome.done);
    ASSERT_EQ(run->result()->outcome.done.size(), 1);
    EXPECT_TRUE(QDir(OrganizeCleanupLog::journalFolder()).isEmpty());
    ASSERT_TRUE(log.latest());
    EXPECT_EQ(log.latest()->outcome.done, run->result()->outcome.done);

    Outcome unsaved;
    unsaved.done = run->result()->outcome.done;
    const QString journal = OrganizeCleanupLog::journalFile(QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(kelvast::testing::writeFile(journal, "{}\n"));
    EXPECT_FALSE(OrganizeCleanupLog::closeJournal(journal, unsaved, false));
    EXPECT_TRUE(QFileInfo::exists(journal));
    EXPECT_TRUE(OrganizeCleanupLog::closeJournal(journal, Outcome{}, false));
    EXPECT_FALSE(QFileInfo::exists(journal));
}

} // namespace quorvel::testing
