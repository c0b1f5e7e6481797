// The widget snapshot writer over a real model: what the snapshot holds, when
// "glance.json" is written, and the library step with the plan copy, the
// shot-wish sheet and the phone's fulfilled wishes.

#include "Quorvel/AppModel/GlanceWriter.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/HeldStoreTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "glance/GlanceStore.h"
#include "tasks/ShotWishExchange.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "testsupport/TestHelpers.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace quorvel::testing {

namespace detail_glancewritertest {

namespace SW = kelvast::tasks::ShotWishExchange;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentStatus;

// The tests count from this one instant, and the fixture's clock starts on it. It is in UTC, so
// adding days or seconds never crosses a change to or from summer time.
const QDateTime glanceTestNow = QDateTime(QDate(2026, 5, 4), QTime(10, 0), QTimeZone::utc());

// Builds a solo carousel entry with a fresh random id, so two entries with the same title are
// still different assignments. Tests that need another scope, an assignee, an adventure or the
// archived flag set it on the returned copy before handing it to the model.
AssignmentEntry glanceEntry(const QString& title, AssignmentStatus status, std::optional<QDateTime> due,
                            std::optional<QDateTime> postAt = std::nullopt)
{
    Assignment assignment(QUuid::createUuid(), title, AssignmentFormat::carousel, glanceTestNow.addDays(-30));
    assignment.status = status;
    assignment.due = due;
    assignment.postAt = postAt;
    return AssignmentEntry{AssignmentScope::solo(), assignment};
}

// Tells a rewritten file from an untouched one: a writer that puts a new file in the old one's
// place changes the inode, while a skipped write leaves it. A missing file gives 0, so two equal
// results prove something only when the file is known to exist.
qulonglong glanceInode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qulonglong(info.st_ino) : 0;
}

} // namespace detail_glancewritertest

using namespace detail_glancewritertest;

// Declared ahead because the fixture's gate helpers return a shared pointer to it, while its body
// stands further down beside the tests that use it.
struct WriteGate;

// Puts a GlanceWriter on a real AppModel whose library store the test drives by hand. A test sets
// up the model, makes a writer, changes data or emits a signal, and calls settle() before it looks
// at the files. `clock` and `locked` are read by the writer through callbacks, so a test moves
// time or takes the lock away by assigning them.
class GlanceWriterTest : public AppCoreTest {
protected:
    // The services come before the model, which keeps working with the raw pointer it is given. Of
    // the two folders only the library is created; the writer has to make the group folder itself.
    void SetUp() override
    {
        AppCoreTest::SetUp();
        services = std::make_unique<DrivenLibraryServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        QCoreApplication::processEvents();
        library = tempPath(QStringLiteral("Bibliothek"));
        glanceFolder = tempPath(QStringLiteral("group"));
        ASSERT_TRUE(QDir().mkpath(library));
    }
    // Goes backwards through what SetUp and the test built: the writer uses the model and the
    // model uses the services, each through a raw pointer. The writer's end may still write
    // waiting snapshots, so the folders have to outlive it too.
    void TearDown() override
    {
        writer.reset();
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    // Makes the writer with `store` as the target of the widget file; without a value there is no
    // such file. A test that makes a second writer resets the first one before, because the
    // assignment would build the new writer while the old one is still alive.
    void makeWriter(std::optional<kelvast::GlanceStore> store)
    {
        GlanceWriter::Setup setup;
        // Both callbacks read the fixture's members each time they are called, so a change to
        // `locked` or `clock` counts from the writer's next question on.
        setup.mayWrite = [this] { return locked; };
        setup.now = [this] { return clock; };
        setup.store = store;
        writer = std::make_unique<GlanceWriter>(model.get(), setup);
    }
    void makeWriter() { makeWriter(kelvast::GlanceStore::shared(QStringLiteral("group.test"), glanceFolder)); }
    // Brings the library to the ready state with its disk already recorded. The wait comes last
    // because the ready state sets off the model's own writer, which uses the same files in this
    // folder as the writer under test.
    void makeReady()
    {
        recordLibraryDisk(library);
        services->driven->setFolder(library);
        services->driven->setState(LibraryStore::State::ready);
        settleModelsWriter(library);
    }
    /// The model keeps a writer of its own, which writes the library's files
    /// too when this process holds the lock (on the real clock, so its plan
    /// is empty): waits until its step for `folder` is on the disk, so that
    /// it never lands after the test's writer's.
    void settleModelsWriter(const QString& folder)
    {
        // Without the lock the model's writer writes no library files, so there would be no step
        // to wait for and the wait below would run out.
        if (SupportFile::instanceLockState() != LockState::held)
            return;
        GlanceWriter& own = model->glance();
        // The folder is compared as well as the writing flag: before its step has begun the
        // model's writer is idle too, and idleness alone would end the wait too early. If the time
        // runs out the test is marked failed, but the assertion returns only from this helper.
        ASSERT_TRUE(kelvast::testing::waitFor(
            [&] { return own.libraryState() && own.libraryState()->folder == folder && !own.isWriting(); }));
    }
    /// The refreshes of the changes made so far, and the file writes they
    /// started, done and reported.
    void settle()
    {
        // Refreshes are queued, not run inside the signal, and handling one event may queue
        // another, hence several rounds. They must come before the question about writing, since a
        // writer whose refresh has not run yet is not writing either.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // Some tests settle the model before they have made a writer.
        if (writer) {
            ASSERT_TRUE(kelvast::testing::waitFor([this] { return !writer->isWriting(); }));
        }
    }
    QString glanceFile() const { return glanceFolder + QStringLiteral("/glance.json"); }

    std::shared_ptr<WriteGate> startWriterBehindAClosedGate();
    std::shared_ptr<WriteGate> startLibraryStepsBehindAClosedGate();

    std::unique_ptr<DrivenLibraryServices> services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<GlanceWriter> writer;
    QString library;
    QString glanceFolder;
    // Stands still unless a test moves it, so gaps and rewrite ages are exact to the second and do
    // not depend on how long the test runs.
    QDateTime clock = glanceTestNow;
    // The answer to the writer's mayWrite; it does not touch the real instance lock.
    bool locked = true;
};

// Both ends of the window belong to it, and one second beyond either end is out. Status counts as
// well: "fertig" and "gepostet" are due in an hour, well inside the window, and still do not show.
TEST_F(GlanceWriterTest, AssignmentWindowIncludesBothEndsAndNothingBeyond)
{
    struct Case {
        const char* title;
        qint64 offset;
        AssignmentStatus status;
        bool listed;
    };
    const Case cases[] = {
        {"genau -14", -GlanceWriter::assignmentsBefore, AssignmentStatus::idea, true},
        {"vor dem Fenster", -GlanceWriter::assignmentsBefore - 1, AssignmentStatus::planned, false},
        {"genau +21", GlanceWriter::assignmentsAfter, AssignmentStatus::review, true},
        {"nach dem Fenster", GlanceWriter::assignmentsAfter + 1, AssignmentStatus::inProgress, false},
        {"fertig", 3600, AssignmentStatus::readyToPost, false},
        {"gepostet", 3600, AssignmentStatus::posted, false},
    };
    QList<AssignmentEntry> entries;
    for (const Case& c : cases)
        entries.append(glanceEntry(QString::fromUtf8(c.title), c.status, glanceTestNow.addSecs(c.offset)));
    // Its due date and status would both put it on the list, so the archived flag alone keeps it
    // out.
    AssignmentEntry archived = glanceEntry(QStringLiteral("archiviert"), AssignmentStatus::idea, glanceTestNow);
    archived.assignment.archived = true;
    entries.append(archived);
    entries.append(glanceEntry(QStringLiteral("ohne Termin"), AssignmentStatus::idea, std::nullopt));
    model->assignments().setEntries(entries);
    makeWriter();
    QStringList titles;
    for (const kelvast::GlanceAssignment& item : writer->assignments(glanceTestNow))
        titles.append(item.title);
    // The list comes in order of due date, and what is missing from it matters as much as what it
    // holds: of the eight entries only the two at the edges remain.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("genau -14"), QStringLiteral("genau +21")}));
    const kelvast::GlanceAssignment first = writer->assignments(glanceTestNow).first();
    // Format and status are passed on as German display texts, the stage as a value of its own,
    // and the id in upper case without braces.
    EXPECT_EQ(first.format, QStringLiteral("Karussell"));
    EXPECT_EQ(first.status, QStringLiteral("Idee"));
    EXPECT_EQ(first.stage, kelvast::GlanceStage::idea);
    EXPECT_EQ(first.id, entries.first().assignment.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_FALSE(first.isBlocked);
}

// The titles run against the expected order, so keeping the order of insertion would fail: i = 0
// gives "T34" and i = 1 gives "T33", and i / 2 is 0 for both, so both are due at the test's now.
// The last, i = 34, is due 17 hours later. With the two entries added below, 37 compete for the
// places under the cap.
TEST_F(GlanceWriterTest, ThirtyEarliestAssignmentsTiesByPlainTitleOrder)
{
    QList<AssignmentEntry> entries;
    for (int i = 0; i < 35; ++i)
        entries.append(glanceEntry(QStringLiteral("T%1").arg(34 - i, 2, 10, QLatin1Char('0')),
                                   AssignmentStatus::planned, glanceTestNow.addSecs(3600 * (i / 2))));
    // Equal dates: plain string order puts "B" before "a".
    entries.append(glanceEntry(QStringLiteral("a"), AssignmentStatus::planned, glanceTestNow.addSecs(-60)));
    entries.append(glanceEntry(QStringLiteral("B"), AssignmentStatus::planned, glanceTestNow.addSecs(-60)));
    model->assignments().setEntries(entries);
    makeWriter();
    const QList<kelvast::GlanceAssignment> listed = writer->assignments(glanceTestNow);
    ASSERT_EQ(listed.size(), GlanceWriter::assignmentCap);
    EXPECT_EQ(listed[0].title, QStringLiteral("B"));
    EXPECT_EQ(listed[1].title, QStringLiteral("a"));
    // i = 0 and 1 share a date: "T33" before "T34".
    EXPECT_EQ(listed[2].title, QStringLiteral("T33"));
    EXPECT_EQ(listed[3].title, QStringLiteral("T34"));
    // Reading the due date without a check is fine here, because an assignment without one is
    // never listed.
    for (int i = 1; i < listed.size(); ++i)
        EXPECT_LE(*listed[i - 1].due, *listed[i].due);
}

// The horizon is open at its start and closed at its end: a post due exactly now is out, one at
// now + postHorizon is in, and one a second later is out. Posted ones are left out although their
// time lies ahead. The result is ordered by posting time, so "bald" at 60 seconds comes before
// "Rand".
TEST_F(GlanceWriterTest, PostsWithinTheHorizonIncludingReadyOnesAndAdventureNames)
{
    AssignmentEntry atNow =
        glanceEntry(QStringLiteral("jetzt"), AssignmentStatus::planned, std::nullopt, glanceTestNow);
    AssignmentEntry edge = glanceEntry(QStringLiteral("Rand"), AssignmentStatus::readyToPost, std::nullopt,
                                       glanceTestNow.addSecs(GlanceWriter::postHorizon));
    edge.assignment.adventureID = QStringLiteral("2026/Alpen");
    AssignmentEntry beyond = glanceEntry(QStringLiteral("danach"), AssignmentStatus::planned, std::nullopt,
                                         glanceTestNow.addSecs(GlanceWriter::postHorizon + 1));
    AssignmentEntry posted =
        glanceEntry(QStringLiteral("gepostet"), AssignmentStatus::posted, std::nullopt, glanceTestNow.addSecs(60));
    // The only entry here that also has a due date, and one inside the assignment window. Without
    // it the check for an empty assignment list would hold for lack of due dates and say nothing
    // about readyToPost.
    AssignmentEntry ready =
        glanceEntry(QStringLiteral("bald"), AssignmentStatus::readyToPost, glanceTestNow, glanceTestNow.addSecs(60));
    model->assignments().setEntries({atNow, edge, beyond, posted, ready});
    makeWriter();
    const QList<kelvast::GlancePost> posts = writer->posts(glanceTestNow);
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts[0].title, QStringLiteral("bald"));
    EXPECT_EQ(posts[0].stage, kelvast::GlanceStage::ready);
    EXPECT_EQ(posts[1].title, QStringLiteral("Rand"));
    EXPECT_EQ(posts[1].adventure, QStringLiteral("Alpen"));
    // readyToPost never shows among the assignments.
    EXPECT_TRUE(writer->assignments(glanceTestNow).isEmpty());

    // The name is the last part of the path that is not empty: a trailing slash is passed over,
    // and a path of nothing but a slash gives no name.
    EXPECT_EQ(GlanceWriter::adventureName(QStringLiteral("2026/Alpen")), QStringLiteral("Alpen"));
    EXPECT_EQ(GlanceWriter::adventureName(QStringLiteral("/")), std::nullopt);
    EXPECT_EQ(GlanceWriter::adventureName(QStringLiteral("Alpen/")), QStringLiteral("Alpen"));
    EXPECT_EQ(GlanceWriter::adventureName(std::nullopt), std::nullopt);
}

TEST_F(GlanceWriterTest, OwnAssigneesCarryNoPersonAndOthersTheirInitials)
{
    AssignmentEntry mine = glanceEntry(QStringLiteral("meins"), AssignmentStatus::planned, glanceTestNow);
    mine.assignment.assignee = QStringLiteral("ich");
    // An address no member has still stands for a person: its first letter.
    AssignmentEntry other = glanceEntry(QStringLiteral("fremd"), AssignmentStatus::planned, glanceTestNow);
    other.assignment.assignee = QStringLiteral("niemand@example.org");
    // Nobody assigned in a team: no member, no person.
    AssignmentEntry open = glanceEntry(QStringLiteral("offen"), AssignmentStatus::planned, glanceTestNow);
    open.scope = AssignmentScope::team(QUuid::createUuid());
    model->assignments().setEntries({mine, other, open});
    makeWriter();
    QHash<QString, std::optional<QString>> people;
    for (const kelvast::GlanceAssignment& item : writer->assignments(glanceTestNow))
        people.insert(item.title, item.person);
    // The count has to be right before the values mean anything: looking up a missing title also
    // gives an empty person, so an unlisted "meins" or "offen" would pass unnoticed.
    ASSERT_EQ(people.size(), 3);
    EXPECT_EQ(people.value(QStringLiteral("meins")), std::nullopt);
    EXPECT_EQ(people.value(QStringLiteral("fremd")), QStringLiteral("N"));
    EXPECT_EQ(people.value(QStringLiteral("offen")), std::nullopt);
}

// Asks for the snapshot directly, without waiting for a refresh or a file. It sets down which
// fields are left empty when there is nothing to report, and that the usage mode and the work
// setup are filled in all the same.
TEST_F(GlanceWriterTest, SnapshotWithoutCardOrLibrary)
{
    makeWriter();
    const kelvast::GlanceSnapshot snapshot = writer->makeSnapshot(glanceTestNow);
    EXPECT_EQ(snapshot.writtenAt, glanceTestNow);
    EXPECT_EQ(snapshot.backup.safety, kelvast::GlanceSafety::nothing);
    EXPECT_EQ(snapshot.copy, std::nullopt);
    EXPECT_EQ(snapshot.cardTrail, std::nullopt);
    EXPECT_EQ(snapshot.usageMode, kelvast::toString(model->usageMode()));
    ASSERT_TRUE(snapshot.workSetup);
    EXPECT_EQ(snapshot.workSetup->toUtf8(), *model->workSetup().encoded());
    EXPECT_EQ(snapshot.openShotWishes, std::nullopt);
    EXPECT_EQ(snapshot.planWrittenAt, std::nullopt);
}

// An unchanged snapshot is written again only when the last written one is older than
// rewriteSeconds. At exactly that age the file stays as it is; one second more and it is replaced.
// The bare signal causes a refresh without changing the content, so only the age decides.
TEST_F(GlanceWriterTest, UnchangedSnapshotIsRewrittenOnlyAfterTenMinutes)
{
    makeWriter();
    settle();
    ASSERT_TRUE(QFileInfo::exists(glanceFile()));
    const qulonglong first = glanceInode(glanceFile());
    clock = glanceTestNow.addSecs(GlanceWriter::rewriteSeconds);
    emit model->assignments().entriesChanged();
    settle();
    EXPECT_EQ(glanceInode(glanceFile()), first);
    EXPECT_EQ(writer->written()->writtenAt, glanceTestNow);
    // The age counts from the last write, not from the last refresh: the refresh one second
    // earlier wrote nothing and did not start the time anew.
    clock = glanceTestNow.addSecs(GlanceWriter::rewriteSeconds + 1);
    emit model->assignments().entriesChanged();
    settle();
    EXPECT_NE(glanceInode(glanceFile()), first);
    EXPECT_EQ(writer->written()->writtenAt, clock);
    // A real change is written at once.
    const qulonglong second = glanceInode(glanceFile());
    // The clock has not moved since the last write, so this file can only be new because its
    // content differs.
    model->assignments().setEntries({glanceEntry(QStringLiteral("neu"), AssignmentStatus::planned, clock.addDays(1))});
    settle();
    EXPECT_NE(glanceInode(glanceFile()), second);
    ASSERT_EQ(kelvast::GlanceStore::shared(QStringLiteral("group.test"), glanceFolder)
                  ->read()
                  .loadedSnapshot->assignments.size(),
              1);
}

TEST_F(GlanceWriterTest, NothingIsWrittenWithoutTheLockOrAStore)
{
    locked = false;
    makeWriter();
    settle();
    EXPECT_FALSE(QFileInfo::exists(glanceFile()));
    // The refresh ran and was counted, so the file is missing because the lock is, not because
    // nothing happened.
    EXPECT_GE(writer->refreshes(), 1);
    // The old writer goes before `locked` turns true again; its callback reads the same member,
    // and it would then be allowed to write.
    writer.reset();
    locked = true;
    // For both group names shared() gives no store. The lock is held again here, so the missing
    // store alone keeps the file from being written.
    for (const QString& group : {QString(), QStringLiteral("$(KELVAST_APP_GROUP)")}) {
        makeWriter(kelvast::GlanceStore::shared(group, glanceFolder));
        settle();
        EXPECT_FALSE(writer->store());
        EXPECT_FALSE(QFileInfo::exists(glanceFile())) << group.toStdString();
        writer.reset();
    }
}

TEST_F(GlanceWriterTest, NewerFileIsOverwrittenAndAFailedWriteIsTriedAgain)
{
    ASSERT_TRUE(QDir().mkpath(glanceFolder));
    QFile newer(glanceFile());
    ASSERT_TRUE(newer.open(QIODevice::WriteOnly));
    newer.write(R"({"schemaVersion": 99})");
    newer.close();
    makeWriter();
    // A file with a schema version this program cannot read is not taken over as the last written
    // snapshot, so the first refresh has nothing to compare with and writes.
    EXPECT_FALSE(writer->written());
    settle();
    ASSERT_TRUE(writer->written());
    EXPECT_EQ(kelvast::GlanceStore::shared(QStringLiteral("group.test"), glanceFolder)->read().kind,
              kelvast::GlanceSnapshot::Read::Kind::loaded);

    const kelvast::GlanceSnapshot before = *writer->written();
    // A file where the folder should be: the write fails (also for root).
    ASSERT_TRUE(QDir(glanceFolder).removeRecursively());
    QFile blocker(glanceFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    model->assignments().setEntries(
        {glanceEntry(QStringLiteral("neu"), AssignmentStatus::planned, glanceTestNow.addDays(1))});
    settle();
    // written() takes on a new snapshot when it is handed over, but a write reported as failed
    // brings back the one before it. Otherwise the next refresh would see no difference and leave
    // the plan off the disk until the rewrite age has passed.
    EXPECT_EQ(*writer->written(), before);
    ASSERT_TRUE(QFile::remove(glanceFolder));
    // Nothing in the model changes here and the clock stands still. The write comes about only
    // because the snapshot that failed does not count as written.
    emit model->assignments().entriesChanged();
    settle();
    EXPECT_EQ(writer->written()->assignments.size(), 1);
}

// Lets the test hold the writing thread at its next write.
struct WriteGate {
    // Guards all the fields below except `gui`, which is set once when the gate is made. The
    // tests' thread and the writing thread both use them.
    std::mutex mutex;
    std::condition_variable opened;
    bool closed = false;
    int waiting = 0;
    // Gets one entry for each write that reaches the gate, so its length is the number of writes,
    // including one still held.
    std::vector<std::thread::id> threads;
    std::vector<qsizetype> assignmentCounts;
    // The thread that makes the gate, which is the one the test runs on.
    const std::thread::id gui = std::this_thread::get_id();

    // Called by the writer just before it touches the disk. The thread and the count are recorded
    // before the wait, so a held write already shows in writes() while its file is not there yet.
    void pass(const kelvast::GlanceSnapshot& snapshot)
    {
        std::unique_lock lock(mutex);
        threads.push_back(std::this_thread::get_id());
        assignmentCounts.push_back(snapshot.assignments.size());
        // Never held on the test's own thread: a write there fails the
        // test instead of hanging it.
        if (std::this_thread::get_id() == gui)
            return;
        ++waiting;
        // Waiting gives the mutex free, so the test can ask and open the gate meanwhile. Since
        // `waiting` was raised under the same lock, held() is true only once the writing thread
        // has really come to rest here. With the gate open the condition holds at once and nothing
        // waits.
        opened.wait(lock, [this] { return !closed; });
        --waiting;
    }
    void close()
    {
        std::lock_guard lock(mutex);
        closed = true;
    }
    // The flag changes under the mutex, so a thread between checking the condition and falling
    // asleep cannot miss it. The notification follows after the lock is dropped, so the woken
    // thread does not run straight into it.
    void open()
    {
        {
            std::lock_guard lock(mutex);
            closed = false;
        }
        opened.notify_all();
    }
    bool held()
    {
        std::lock_guard lock(mutex);
        return waiting > 0;
    }
    int writes()
    {
        std::lock_guard lock(mutex);
        return int(threads.size());
    }
};

/// Starts the writer with every write held at a closed gate on the writing
/// thread, until the test opens it.
std::shared_ptr<WriteGate> GlanceWriterTest::startWriterBehindAClosedGate()
{
    // The hook below keeps its own reference to the gate. The test's local one ends with the test
    // body, while the writer lives on until TearDown.
    auto gate = std::make_shared<WriteGate>();
    // Closed before the writer exists, so that even its first write cannot slip through.
    gate->close();
    GlanceWriter::Setup setup;
    setup.mayWrite = [] { return true; };
    setup.now = [this] { return clock; };
    setup.store = kelvast::GlanceStore::shared(QStringLiteral("group.test"), glanceFolder);
    setup.writing = [gate](const kelvast::GlanceSnapshot& snapshot) { gate->pass(snapshot); };
    writer = std::make_unique<GlanceWriter>(model.get(), setup);
    return gate;
}

TEST_F(GlanceWriterTest, TheFileIsWrittenOffTheGuiThreadWhichGoesOnWhileTheDiskWaits)
{
    const auto gate = startWriterBehindAClosedGate();
    // The first refresh hands its snapshot over and returns; its write
    // waits at the gate on the writing thread.
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return gate->held(); }));
    EXPECT_TRUE(writer->isWriting());
    EXPECT_FALSE(QFileInfo::exists(glanceFile()));
    // The GUI thread goes on: three changes, three refreshes, while the
    // disk still holds the first write.
    for (int i = 1; i <= 3; ++i) {
        // The count is taken before the change and waited on afterwards. settle() is no use here:
        // it waits until nothing is being written, which cannot happen while the gate is closed.
        const int before = writer->refreshes();
        QList<AssignmentEntry> entries;
        for (int j = 0; j < i; ++j)
            entries.append(
                glanceEntry(QStringLiteral("Plan %1").arg(j), AssignmentStatus::planned, glanceTestNow.addDays(1)));
        model->assignments().setEntries(entries);
        ASSERT_TRUE(kelvast::testing::waitFor([&] { return writer->refreshes() > before; })) << i;
        // written() already names the snapshot handed over last, ahead of what the disk holds.
        EXPECT_EQ(writer->written()->assignments.size(), i);
    }
    EXPECT_EQ(gate->writes(), 1);
    gate->open();
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return !writer->isWriting(); }));
    // The first and the latest were written, the two between replaced.
    std::lock_guard lock(gate->mutex);
    ASSERT_EQ(gate->threads.size(), 2u);
    for (const std::thread::id thread : gate->threads)
        EXPECT_NE(thread, std::this_thread::get_id());
    // 0 is the first snapshot, taken before there were any plans, and 3 is the last. Those with
    // one and two plans were each replaced while waiting, as a newer snapshot holds everything an
    // older one would have shown.
    EXPECT_EQ(gate->assignmentCounts, (std::vector<qsizetype>{0, 3}));
    const auto stored = kelvast::GlanceStore::shared(QStringLiteral("group.test"), glanceFolder)->read();
    ASSERT_TRUE(stored.loadedSnapshot);
    EXPECT_EQ(stored.loadedSnapshot->assignments.size(), 3);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(glanceFile()).constData(), &info), 0);
    // The mask leaves only the permission bits: the file may be read and written by its owner
    // alone, and the folder, checked next, entered only by its owner.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(glanceFolder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(GlanceWriterTest, TheWritersEndWritesTheSnapshotStillWaiting)
{
    const auto gate = startWriterBehindAClosedGate();
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return gate->held(); }));
    const int before = writer->refreshes();
    model->assignments().setEntries(
        {glanceEntry(QStringLiteral("Letzte"), AssignmentStatus::planned, glanceTestNow.addDays(1))});
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return writer->refreshes() > before; }));
    // The program quits with the last snapshot still waiting behind the
    // first write: it is written before the writer is gone.
    gate->open();
    // Ending the writer waits for its writing thread, so the gate has to be open by now or this
    // line would never return.
    writer.reset();
    EXPECT_EQ(gate->writes(), 2);
    const auto stored = kelvast::GlanceStore::shared(QStringLiteral("group.test"), glanceFolder)->read();
    ASSERT_TRUE(stored.loadedSnapshot);
    ASSERT_EQ(stored.loadedSnapshot->assignments.size(), 1);
    EXPECT_EQ(stored.loadedSnapshot->assignments.first().title, QStringLiteral("Letzte"));
}

TEST_F(GlanceWriterTest, EachInputAloneGivesANewRefreshAndBurstsCoalesce)
{
    makeWriter();
    settle();
    // Counted only after settling, so the refresh from the writer's own start is not taken for one
    // caused by the signals.
    int before = writer->refreshes();
    for (int i = 0; i < 1000; ++i)
        emit model->assignments().entriesChanged();
    settle();
    EXPECT_EQ(writer->refreshes(), before + 1);
    // Each signal is emitted by hand with no data changed behind it, so what is tested is the
    // connection itself. Exactly one refresh more means the input is neither missed nor connected
    // twice.
    const std::vector<std::function<void()>> inputs = {
        [this] { emit model->assignments().entriesChanged(); },
        [this] { emit model->assignments().shotsChanged(); },
        [this] { emit model->team().connectionsChanged(); },
        [this] { emit model->team().statesChanged(); },
        [this] { emit model->usageModeChanged(); },
        [this] { emit model->workSetupChanged(); },
        [this] { emit model->releases().bookChanged(); },
        [this] { emit model->cardRoad().sessionsChanged(); },
        [this] { emit model->protection().statusChanged(); },
        [this] { emit model->library().stateChanged(); },
        [this] { emit model->library().folderChanged(); },
    };
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        before = writer->refreshes();
        inputs[i]();
        settle();
        EXPECT_EQ(writer->refreshes(), before + 1) << "input " << i;
    }
}

TEST_F(GlanceWriterTest, LibraryStepKeepsItsGapAndWritesAPlanOnlyOverview)
{
    makeReady();
    model->assignments().setEntries(
        {glanceEntry(QStringLiteral("Plan"), AssignmentStatus::planned, glanceTestNow.addDays(2))});
    makeWriter();
    settle();
    // The first step runs at once, as there is no earlier one to keep a gap from.
    ASSERT_EQ(writer->librarySteps(), 1);
    const auto overview = kelvast::GlanceStore::library(library).read().loadedSnapshot;
    ASSERT_TRUE(overview);
    EXPECT_EQ(overview->assignments.size(), 1);
    EXPECT_EQ(overview->writtenAt, glanceTestNow);
    // The copy in the library holds the plan but nothing about this computer: the backup part is
    // at its defaults, and usage mode and work setup are absent.
    EXPECT_EQ(overview->backup, kelvast::GlanceBackup());
    EXPECT_EQ(overview->usageMode, std::nullopt);
    EXPECT_EQ(overview->workSetup, std::nullopt);
    EXPECT_TRUE(SW::readSheet(library));

    clock = glanceTestNow.addSecs(30);
    emit model->assignments().entriesChanged();
    settle();
    EXPECT_EQ(writer->librarySteps(), 1);
    // After the gap the step runs, finds the overview equal and leaves it.
    const qulonglong overviewInode = glanceInode(library + QStringLiteral("/.kelvast/ueberblick.json"));
    // The gap counts as over at exactly libraryGapSeconds, unlike the rewrite age of the widget
    // file, which must be exceeded. The step is counted even though it finds nothing to write, and
    // the later writtenAt alone does not make the overview a different one.
    clock = glanceTestNow.addSecs(GlanceWriter::libraryGapSeconds);
    emit model->assignments().entriesChanged();
    settle();
    EXPECT_EQ(writer->librarySteps(), 2);
    EXPECT_EQ(glanceInode(library + QStringLiteral("/.kelvast/ueberblick.json")), overviewInode);
    // Another folder: at once.
    const QString other = tempPath(QStringLiteral("Andere"));
    ASSERT_TRUE(QDir().mkpath(other));
    services->driven->setFolder(other);
    settle();
    settleModelsWriter(other);
    // The clock has not moved since the second step, so only the change of folder can have let
    // this one through the gap.
    EXPECT_EQ(writer->librarySteps(), 3);
    EXPECT_TRUE(kelvast::GlanceStore::library(other).read().loadedSnapshot);
}

/// Starts the writer on a ready library with each library step's files held
/// at a closed gate on their writing thread, until the test opens it.
std::shared_ptr<WriteGate> GlanceWriterTest::startLibraryStepsBehindAClosedGate()
{
    // The model's own writer has finished with this folder before the gated one is made. The gate
    // hangs on the library hook alone, so writes of the widget file go through unhindered.
    makeReady();
    auto gate = std::make_shared<WriteGate>();
    gate->close();
    GlanceWriter::Setup setup;
    setup.mayWrite = [] { return true; };
    setup.now = [this] { return clock; };
    setup.store = kelvast::GlanceStore::shared(QStringLiteral("group.test"), glanceFolder);
    setup.writingLibrary = [gate](const QString&, const kelvast::GlanceSnapshot& plan) { gate->pass(plan); };
    writer = std::make_unique<GlanceWriter>(model.get(), setup);
    return gate;
}

TEST_F(GlanceWriterTest, LibraryFilesAreWrittenOffTheGuiThreadAndOnlyTheNewestWaitingStep)
{
    const kelvast::tasks::ShotRequest wish(QUuid::createUuid(), QStringLiteral("Gipfel"), QStringLiteral("ich"),
                                           glanceTestNow);
    model->assignments().setShots({ShotEntry{AssignmentScope::solo(), wish}});
    const auto gate = startLibraryStepsBehindAClosedGate();
    // The model's own writer (on the real clock, whose window holds none of
    // these plans) may have written an empty overview; none of this
    // writer's plans is on the disk before the gate opens.
    const auto plannedOnDisk = [this] {
        // -1 means there is no readable overview and 0 an empty one from the model's writer.
        // Either is fine before the gate opens, hence the check for at most 0.
        const auto stored = kelvast::GlanceStore::library(library).read().loadedSnapshot;
        return stored ? stored->assignments.size() : qsizetype(-1);
    };
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return gate->held(); }));
    EXPECT_TRUE(writer->isWritingLibrary());
    // Three new plans within the gap: three steps while the disk still
    // holds none of them.
    for (int i = 1; i <= 3; ++i) {
        const int before = writer->refreshes();
        QList<AssignmentEntry> entries;
        for (int j = 0; j < i; ++j)
            entries.append(
                glanceEntry(QStringLiteral("Plan %1").arg(j), AssignmentStatus::planned, glanceTestNow.addDays(1)));
        model->assignments().setEntries(entries);
        ASSERT_TRUE(kelvast::testing::waitFor([&] { return writer->refreshes() > before; })) << i;
        // The clock stands still, so a changed plan starts a step within the gap; the gap holds
        // back only steps with the same plan. The counter rises when a step is handed over, not
        // when its files are written.
        EXPECT_EQ(writer->librarySteps(), 1 + i);
    }
    EXPECT_EQ(gate->writes(), 1);
    EXPECT_LE(plannedOnDisk(), 0);
    gate->open();
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return !writer->isWritingLibrary(); }));
    {
        std::lock_guard lock(gate->mutex);
        ASSERT_EQ(gate->threads.size(), 2u);
        for (const std::thread::id thread : gate->threads)
            EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(gate->assignmentCounts, (std::vector<qsizetype>{0, 3}));
    }
    EXPECT_EQ(writer->libraryFailures(), 0);
    const auto overview = kelvast::GlanceStore::library(library).read().loadedSnapshot;
    ASSERT_TRUE(overview);
    ASSERT_EQ(overview->assignments.size(), 3);
    // All three plans are due at the same moment, so the title decides which comes first.
    EXPECT_EQ(overview->assignments.first().title, QStringLiteral("Plan 0"));
    EXPECT_EQ(overview->writtenAt, glanceTestNow);
    EXPECT_EQ(overview->backup, kelvast::GlanceBackup());
    EXPECT_EQ(overview->usageMode, std::nullopt);
    EXPECT_EQ(overview->copy, std::nullopt);
    const std::optional<SW::Sheet> sheet = SW::readSheet(library);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->wishes.size(), 1);
    EXPECT_EQ(sheet->wishes.first().id, wish.id);
    EXPECT_EQ(sheet->wishes.first().text, QStringLiteral("Gipfel"));
    EXPECT_EQ(sheet->wishes.first().project, std::nullopt);
}

TEST_F(GlanceWriterTest, TheWritersEndWritesTheLibraryStepsStillWaitingForEachFolder)
{
    const auto gate = startLibraryStepsBehindAClosedGate();
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return gate->held(); }));
    int before = writer->refreshes();
    model->assignments().setEntries(
        {glanceEntry(QStringLiteral("Letzte"), AssignmentStatus::planned, glanceTestNow.addDays(1))});
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return writer->refreshes() > before; }));
    // A step for another folder waits beside the first folder's, never in
    // its place.
    const QString other = tempPath(QStringLiteral("Andere"));
    ASSERT_TRUE(QDir().mkpath(other));
    before = writer->refreshes();
    services->driven->setFolder(other);
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return writer->refreshes() > before; }));
    // One step is held at the gate, one with the new plan waits for the first folder, and one
    // waits for the other folder. A newer step takes the place of a waiting one only for the same
    // folder, so all three are written in the end.
    EXPECT_EQ(writer->librarySteps(), 3);
    // The model's writer reaches for the new folder too. It has to be done there before the gate
    // opens, so that the plan checked below is the last one written.
    settleModelsWriter(other);
    // The program quits with both still waiting behind the first write.
    gate->open();
    writer.reset();
    EXPECT_EQ(gate->writes(), 3);
    for (const QString& folder : {library, other}) {
        const auto overview = kelvast::GlanceStore::library(folder).read().loadedSnapshot;
        ASSERT_TRUE(overview) << folder.toStdString();
        ASSERT_EQ(overview->assignments.size(), 1);
        EXPECT_EQ(overview->assignments.first().title, QStringLiteral("Letzte"));
        EXPECT_TRUE(SW::readSheet(folder)) << folder.toStdString();
    }
}

TEST_F(GlanceWriterTest, AFailedLibraryStepIsTriedAgainAfterTheGap)
{
    makeReady();
    model->assignments().setEntries(
        {glanceEntry(QStringLiteral("Plan"), AssignmentStatus::planned, glanceTestNow.addDays(2))});
    // Folders where the overview and the sheet belong (the model's own
    // writer has written its files there already).
    const QStringList blockers = {library + QStringLiteral("/.kelvast/ueberblick.json"),
                                  library + QLatin1Char('/') + QLatin1String(SW::sheetPath)};
    for (const QString& blocker : blockers) {
        QFile::remove(blocker);
        // A folder with something in it cannot be replaced by a file, so both writes fail whatever
        // the permissions are.
        ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/voll")));
    }
    makeWriter();
    settle();
    ASSERT_EQ(writer->librarySteps(), 1);
    // Both files failed, yet the count is 1: it counts failed steps, not files.
    EXPECT_EQ(writer->libraryFailures(), 1);
    for (const QString& blocker : blockers)
        ASSERT_TRUE(QDir(blocker).removeRecursively());
    // Within the gap the same plan is not stepped again.
    clock = glanceTestNow.addSecs(30);
    emit model->assignments().entriesChanged();
    settle();
    EXPECT_EQ(writer->librarySteps(), 1);
    EXPECT_FALSE(kelvast::GlanceStore::library(library).read().loadedSnapshot);
    clock = glanceTestNow.addSecs(GlanceWriter::libraryGapSeconds);
    emit model->assignments().entriesChanged();
    settle();
    EXPECT_EQ(writer->librarySteps(), 2);
    // Still 1 from the first attempt: the second step wrote both files.
    EXPECT_EQ(writer->libraryFailures(), 1);
    const auto overview = kelvast::GlanceStore::library(library).read().loadedSnapshot;
    ASSERT_TRUE(overview);
    EXPECT_EQ(overview->assignments.size(), 1);
    EXPECT_TRUE(SW::readSheet(library));
}

TEST_F(GlanceWriterTest, PersonalWishesHaveNoProjectAndLostTeamProjectsAreNamedProjekt)
{
    const kelvast::tasks::ShotRequest own(QUuid::createUuid(), QStringLiteral("Gipfel"), QStringLiteral("ich"),
                                          glanceTestNow);
    const kelvast::tasks::ShotRequest team(QUuid::createUuid(), QStringLiteral("Hütte"), QStringLiteral("ich"),
                                           glanceTestNow);
    model->assignments().setShots(
        {ShotEntry{AssignmentScope::solo(), own}, ShotEntry{AssignmentScope::team(QUuid::createUuid()), team}});
    makeWriter();
    // The sources come in the order of the model's shots. The second belongs to a team id made up
    // on the spot, which the model does not know, so the general name "Projekt" takes the place of
    // the team's project name.
    const QList<SW::Source> sources = writer->shotSources();
    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources[0].request, own);
    EXPECT_EQ(sources[0].project, std::nullopt);
    EXPECT_EQ(sources[1].project, QStringLiteral("Projekt"));
    EXPECT_TRUE(sources[1].waiting.isEmpty());
}

TEST_F(GlanceWriterTest, KeptAppliedNamesDropGoneFilesFirstAndNeverListedOnes)
{
    // Exactly as many names as may be kept, oldest first, so each added name puts the list one
    // over.
    QStringList applied;
    for (int i = 0; i < 500; ++i)
        applied.append(QStringLiteral("alt-%1").arg(i, 3, 10, QLatin1Char('0')));
    struct Case {
        const char* name;
        QSet<QString> added;
        QSet<QString> listed;
        qsizetype size;
        QStringList mustKeep;
        QStringList mustDrop;
    };
    const Case cases[] = {
        {"under the cap", {}, {}, 500, {QStringLiteral("alt-000")}, {}},
        {"gone oldest first",
         {QStringLiteral("neu-1"), QStringLiteral("neu-2")},
         {},
         500,
         {QStringLiteral("neu-1"), QStringLiteral("neu-2"), QStringLiteral("alt-002")},
         {QStringLiteral("alt-000"), QStringLiteral("alt-001")}},
        {"listed stay",
         {QStringLiteral("neu-1")},
         {QStringLiteral("alt-000"), QStringLiteral("neu-1")},
         500,
         {QStringLiteral("alt-000"), QStringLiteral("neu-1")},
         {QStringLiteral("alt-001")}},
    };
    // Traced through: with two new names there are 502 and none is listed, so the two oldest,
    // "alt-000" and "alt-001", go. With one new name there are 501, but "alt-000" is listed, so
    // the next oldest, "alt-001", goes in its place. Added names stay even when they are not
    // listed.
    for (const Case& c : cases) {
        const QStringList kept = GlanceWriter::keptApplied(applied, c.added, c.listed);
        EXPECT_EQ(kept.size(), c.size) << c.name;
        for (const QString& name : c.mustKeep)
            EXPECT_TRUE(kept.contains(name)) << c.name << " " << name.toStdString();
        for (const QString& name : c.mustDrop)
            EXPECT_FALSE(kept.contains(name)) << c.name << " " << name.toStdString();
    }
    // Everything listed: more than the cap is kept rather than a listed name dropped.
    QSet<QString> all(applied.begin(), applied.end());
    all.insert(QStringLiteral("neu-1"));
    EXPECT_EQ(GlanceWriter::keptApplied(applied, {QStringLiteral("neu-1")}, all).size(), 501);
}

TEST_F(GlanceWriterTest, ThePhonesFulfilledWishesAreWrittenAndRecordedOnlyWhenAllWereWritten)
{
    makeReady();
    emit services->driven->changed();
    settle();
    const std::optional<kelvast::tasks::AssignmentRepository> repository =
        model->assignments().repository(AssignmentScope::solo());
    ASSERT_TRUE(repository);
    // Writes the wish only into the repository on the disk. The model learns of it with the reload
    // further down, so the reload has to come after all three.
    const auto stored = [&](const QString& title) {
        const kelvast::tasks::ShotRequest wish(QUuid::createUuid(), title, QStringLiteral("ich"), glanceTestNow);
        repository->create(wish);
        return wish;
    };
    const kelvast::tasks::ShotRequest first = stored(QStringLiteral("Gipfel"));
    const kelvast::tasks::ShotRequest second = stored(QStringLiteral("Hütte"));
    const kelvast::tasks::ShotRequest third = stored(QStringLiteral("See"));
    ASSERT_EQ(futureError(model->assignments().reload(AssignmentScope::solo())), std::nullopt);
    ASSERT_EQ(model->assignments().shots().size(), 3);

    const auto fulfilled = [&](const QUuid& id) {
        const std::optional<ShotEntry> shot = model->assignments().shot(id);
        return shot && shot->request.isFulfilled();
    };
    const auto recorded = [] {
        QStringList names;
        for (const QVariant& value :
             kelvast::platform::Defaults::standard().array(GlanceWriter::appliedKey()).value_or(QVariantList()))
            names.append(value.toString());
        return names;
    };
    const QString inbox = library + QLatin1Char('/') + QLatin1String(SW::inboxFolder);
    // Moves the clock to 61 and then 121 seconds after the start, so that the library step runs
    // again and reads the inbox, and waits for what it sets off.
    const auto step = [&](int minute) {
        clock = glanceTestNow.addSecs(minute * 60 + 1);
        emit model->assignments().entriesChanged();
        settle();
    };
    const QDateTime at = glanceTestNow.addSecs(-3600);
    // The time is part of the name, so the three batches get three different files from the same
    // device.
    const QString firstName = SW::inboxName(QStringLiteral("Telefon"), at);
    const QString secondName = SW::inboxName(QStringLiteral("Telefon"), at.addSecs(60));
    const QString thirdName = SW::inboxName(QStringLiteral("Telefon"), at.addSecs(120));

    // A known wish and one the store does not know: the known one is
    // written, the batch is not recorded.
    SW::writeInbox({{first.id, at}, {QUuid::createUuid(), at}}, firstName, library);
    makeWriter();
    settle();
    // The update of a wish finishes some time after the step. Settling once more afterwards gives
    // a wrongly made record the time to appear before its absence is checked.
    ASSERT_TRUE(waitFor([&] { return fulfilled(first.id); }));
    settle();
    // The time of fulfilment is the one the phone sent, an hour before the writer's clock.
    EXPECT_EQ(model->assignments().shot(first.id)->request.fulfilledAt, at);
    EXPECT_TRUE(recorded().isEmpty());

    // A wish whose file is gone: its update fails, nothing is recorded.
    ASSERT_TRUE(QFile::remove(inbox + QLatin1Char('/') + firstName));
    // The root is an optional read in the next line, so it is checked first. The model still lists
    // the second wish after its file is gone; the wish therefore counts as known, and the failure
    // comes from the update itself.
    ASSERT_TRUE(model->assignments().soloRoot());
    ASSERT_TRUE(QFile::remove(*model->assignments().soloRoot() + QLatin1Char('/') + repository->shotFile(second.id)));
    // No message may be pending yet, because the wait below takes the first one to appear as the
    // sign that the update has failed.
    ASSERT_FALSE(model->assignments().message());
    SW::writeInbox({{second.id, at}}, secondName, library);
    step(1);
    ASSERT_TRUE(waitFor([&] { return model->assignments().message().has_value(); }));
    settle();
    EXPECT_FALSE(fulfilled(second.id));
    EXPECT_TRUE(recorded().isEmpty());

    // Every wish known and written: the batch is recorded.
    ASSERT_TRUE(QFile::remove(inbox + QLatin1Char('/') + secondName));
    // The earlier batches were removed from the inbox because they were never recorded and would
    // be tried again; this leaves one batch, which can succeed as a whole.
    SW::writeInbox({{third.id, at}}, thirdName, library);
    step(2);
    const QList<SW::InboxEntry> listed = SW::inboxEntries(library);
    ASSERT_EQ(listed.size(), 1);
    // What is recorded is the id of the inbox entry, not of the wish. Comparing the whole list
    // also shows that neither of the two failed batches was recorded later.
    ASSERT_TRUE(waitFor([&] { return recorded() == QStringList{listed.first().id}; }));
    EXPECT_TRUE(fulfilled(third.id));
}

} // namespace quorvel::testing
