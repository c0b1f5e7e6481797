/*
 * Tests the protocols that record what a cleanup did, from writing them to undoing their steps.
 * Helpers build an outcome, save() writes it as JSON under a name made from its date, latest()
 * finds the newest usable one, and undo() moves the files back and removes the protocol that
 * belongs to the outcome. Undo delivers a future, which result() awaits while the event loop runs.
 * The protocol folder and the single older file have fixed locations shared by the tests, so the
 * fixture clears both before and after each one. Folder access and the search for running editors
 * are tested at the end.
 */
#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"
#include "Quorvel/OrganizeStores/OrganizeFollowUp.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/AccessTestSupport.h"
#include "Quorvel/tests/OrganizeFollowUpTestSupport.h"
#include "library/LibraryDocument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::testing {

using kelvast::OrganizeCleanup::Action;
using kelvast::OrganizeCleanup::Done;
using kelvast::OrganizeCleanup::Outcome;
using kelvast::OrganizeCleanup::UndoResult;

namespace {

// Day 14 at 9:26:53, for example, becomes the file name 2026-03-14T09-26-53Z.json.
QDateTime cleanupLogDate(int day, int hour, int minute, int second)
{
    return QDateTime(QDate{2026, 3, day}, QTime(hour, minute, second), Qt::UTC);
}

/// A done move of `path` to `target` below `place`.
Done cleanupLogMove(const QString& place, const QString& path, const QString& target)
{
    // Only describes a move and touches no file. Undoing such a step fails unless something exists
    // at its target, which several tests rely on.
    Done done;
    done.action.kind = Action::Kind::move;
    done.action.place = place;
    done.action.path = path;
    done.action.target = target;
    // Absolute paths before and after the move: undo takes the file from now back to original.
    done.original = place + QLatin1Char('/') + path;
    done.now = place + QLatin1Char('/') + target;
    return done;
}

Outcome cleanupLogOutcome(const QDateTime& date, QList<Done> done)
{
    Outcome outcome;
    outcome.date = date;
    outcome.done = std::move(done);
    return outcome;
}

// A failed ASSERT leaves only this helper, not the calling test. The file is closed on return, so
// the bytes can be read right afterwards.
void cleanupLogWrite(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// The log under test and a temporary place that holds the real files to be moved back.
class OrganizeCleanupLogTest : public AccessCoreTest {
protected:
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        clearProtocols();
        ASSERT_TRUE(place.isValid());
    }
    void TearDown() override
    {
        clearProtocols();
        AccessCoreTest::TearDown();
    }
    // Clears both locations that latest() searches; a leftover in either could be found instead of
    // the test's own protocol.
    static void clearProtocols()
    {
        QDir(OrganizeCleanupLog::folder()).removeRecursively();
        QFile::remove(OrganizeCleanupLog::singleFile());
    }
    // Sorted by name, so that tests can compare whole lists. Damaged protocols that were set aside
    // stay in this folder and are listed too.
    static QStringList protocols() { return QDir(OrganizeCleanupLog::folder()).entryList(QDir::Files, QDir::Name); }
    /// A file at `target` below the place, as a move left it.
    Done moved(const QString& path, const QString& target)
    {
        // Just the target is created. The original path stays free, as after a real move, so an
        // undo has a file to take back and room to put it.
        cleanupLogWrite(place.filePath(target), "bild");
        return cleanupLogMove(place.path(), path, target);
    }
    /// Runs the event loop until the future has finished.
    template <typename T> static T result(const QFuture<T>& future)
    {
        // Waits with the event loop running, since calling result() straight away would block this
        // thread until the future is done.
        EXPECT_TRUE(waitFor([&future] { return future.isFinished(); }));
        return future.result();
    }

    QTemporaryDir place;
    OrganizeCleanupLog log;
};

TEST_F(OrganizeCleanupLogTest, AProtocolIsNamedByItsDateInUtcAndWrittenOnlyWithADoneStep)
{
    // Berlin is one hour ahead of UTC in the middle of March, so 10:26:53.480 becomes 09-26-53.
    // The milliseconds are dropped, and hyphens replace the colons of the time.
    EXPECT_EQ(OrganizeCleanupLog::fileName(
                  QDateTime(QDate{2026, 3, 14}, QTime(10, 26, 53, 480), QTimeZone(QByteArrayLiteral("Europe/Berlin")))),
              QStringLiteral("2026-03-14T09-26-53Z.json"));

    Outcome nothing = cleanupLogOutcome(cleanupLogDate(14, 9, 26, 53), {});
    // A skipped step changed nothing on the disk, so there is nothing to undo and save() refuses
    // to write.
    nothing.skipped = {{Action{}, QStringLiteral("Ging nicht.")}};
    EXPECT_FALSE(log.save(nothing));
    EXPECT_TRUE(protocols().isEmpty());
    EXPECT_EQ(log.latest(), std::nullopt);

    const Outcome one =
        cleanupLogOutcome(cleanupLogDate(14, 9, 26, 53), {cleanupLogMove(place.path(), "Alp/a.jpg", "Alpen/a.jpg")});
    EXPECT_TRUE(log.save(one));
    EXPECT_EQ(protocols(), QStringList{QStringLiteral("2026-03-14T09-26-53Z.json")});
    QFile file(OrganizeCleanupLog::folder() + QStringLiteral("/2026-03-14T09-26-53Z.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Inside the file the date keeps its colons; only the file name does without them.
    EXPECT_TRUE(bytes.contains("\"date\": \"2026-03-14T09:26:53Z\"")) << bytes.toStdString();
    // Comparing the whole outcome shows that writing and reading lose nothing.
    EXPECT_EQ(log.latest(), (OrganizeCleanupLog::Stored{file.fileName(), one}));
}

// The folders of the protocols and of the journals are the program's own:
// made private whatever the umask, as the protocols in them.
TEST_F(OrganizeCleanupLogTest, TheProtocolAndJournalFoldersArePrivateWhateverTheUmask)
{
    // Removed first so that it has to be created under the umask set below; an existing folder
    // would keep the mode it has.
    QDir(OrganizeCleanupLog::journalFolder()).removeRecursively();
    // With this umask a folder usually ends up as 0755 and a file as 0644, so private modes cannot
    // come about by accident.
    const mode_t before = ::umask(022);
    const bool saved = log.save(
        cleanupLogOutcome(cleanupLogDate(14, 9, 26, 53), {cleanupLogMove(place.path(), "Alp/a.jpg", "Alpen/a.jpg")}));
    OrganizeCleanupLog::makeJournalFolder();
    ::umask(before);
    // Checked only after the umask is back: it applies to the whole process, and a failed ASSERT
    // would leave the test before restoring it.
    ASSERT_TRUE(saved);
    // lstat looks at the entry itself rather than at the target of a link. The result -1 equals no
    // mode, so a missing path fails the comparison.
    const auto modeOf = [](const QString& path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    EXPECT_EQ(modeOf(OrganizeCleanupLog::folder()), 0700);
    EXPECT_EQ(modeOf(OrganizeCleanupLog::folder() + QStringLiteral("/2026-03-14T09-26-53Z.json")), 0600);
    EXPECT_EQ(modeOf(OrganizeCleanupLog::journalFolder()), 0700);
    // The fixture's clean-up does not cover the journal folder.
    QDir(OrganizeCleanupLog::journalFolder()).removeRecursively();
}

TEST_F(OrganizeCleanupLogTest, TheSearchTakesTheNewestProtocolWithADoneStep)
{
    const Outcome older =
        cleanupLogOutcome(cleanupLogDate(14, 9, 26, 53), {cleanupLogMove(place.path(), "Alp/a.jpg", "Alpen/a.jpg")});
    const Outcome newer =
        cleanupLogOutcome(cleanupLogDate(15, 8, 0, 0), {cleanupLogMove(place.path(), "Alp/b.jpg", "Alpen/b.jpg")});
    ASSERT_TRUE(log.save(older));
    ASSERT_TRUE(log.save(newer));
    ASSERT_TRUE(log.latest());
    EXPECT_EQ(log.latest()->outcome, newer);

    // A newer protocol without a done step is passed over.
    const QString newest = OrganizeCleanupLog::folder() + QStringLiteral("/2026-03-16T08-00-00Z.json");
    // Written by hand because save() refuses an outcome without a done step.
    cleanupLogWrite(newest,
                    kelvast::LibraryDocument::encode(cleanupLogOutcome(cleanupLogDate(16, 8, 0, 0), {}).toJson()));
    EXPECT_EQ(log.latest()->outcome, newer);

    // A damaged protocol is set aside once, with the notice, and skipped.
    QFile::remove(newest);
    // Its date is the latest of all, so the search meets the damaged file before any readable one.
    const QString damaged = OrganizeCleanupLog::folder() + QStringLiteral("/2026-03-17T08-00-00Z.json");
    cleanupLogWrite(damaged, "{\"date\": ");
    EXPECT_EQ(log.latest()->outcome, newer);
    // The second search must neither fail nor report again, because the first one has already
    // moved the file out of the way.
    EXPECT_EQ(log.latest()->outcome, newer);
    ASSERT_TRUE(waitFor([] { return !AppNotices::shared().messages().isEmpty(); }));
    // Gives a second notice, had one been queued, the chance to arrive before the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(AppNotices::shared().messages().size(), 1);
    EXPECT_TRUE(AppNotices::shared().messages()[0].startsWith(
        QStringLiteral("Das Protokoll des Aufräumens „2026-03-17T08-00-00Z.json“ ließ sich nicht lesen.")));
    // The damaged file is renamed and not deleted, so its content stays available to the user.
    EXPECT_EQ(protocols().filter(QStringLiteral(".defekt-")).size(), 1);
    // And so it is by a new log, as after a start.
    EXPECT_EQ(OrganizeCleanupLog().latest()->outcome, newer);
}

TEST_F(OrganizeCleanupLogTest, TheSingleOlderFileIsTheLastCandidateAndItsUndoRemovesIt)
{
    const Outcome single = cleanupLogOutcome(cleanupLogDate(1, 7, 0, 0), {moved("Alp/a.jpg", "Alpen/a.jpg")});
    // With no protocol in the folder the search falls through to this one file.
    cleanupLogWrite(OrganizeCleanupLog::singleFile(), kelvast::LibraryDocument::encode(single.toJson()));
    ASSERT_TRUE(log.latest());
    EXPECT_EQ(*log.latest(), (OrganizeCleanupLog::Stored{OrganizeCleanupLog::singleFile(), single}));

    EXPECT_EQ(result(log.undo(single)), QStringLiteral("1 Schritt ist zurückgenommen."));
    EXPECT_FALSE(QFileInfo::exists(OrganizeCleanupLog::singleFile()));
    EXPECT_TRUE(QFileInfo::exists(place.filePath(QStringLiteral("Alp/a.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(place.filePath(QStringLiteral("Alpen/a.jpg"))));
    // The undo took away the only candidate, so the same steps cannot be offered a second time.
    EXPECT_EQ(log.latest(), std::nullopt);
}

TEST_F(OrganizeCleanupLogTest, TwoCleanupsWithinOneSecondKeepTwoProtocolsAndCheckpointsReplaceTheirOwn)
{
    const QDateTime second = cleanupLogDate(14, 9, 26, 53);
    Outcome first = cleanupLogOutcome(second, {cleanupLogMove(place.path(), "Alp/a.jpg", "Alpen/a.jpg")});
    ASSERT_TRUE(log.save(first));
    // The run's next checkpoint replaces its own file.
    first.done.append(cleanupLogMove(place.path(), "Alp/b.jpg", "Alpen/b.jpg"));
    // Same date and a longer list of steps: the log recognises the run it has already saved and
    // does not start a numbered file.
    ASSERT_TRUE(log.save(first));
    EXPECT_EQ(protocols(), QStringList{QStringLiteral("2026-03-14T09-26-53Z.json")});

    // Another cleanup of the same second gets its own numbered file, found first.
    const Outcome other =
        cleanupLogOutcome(second.addMSecs(700), {cleanupLogMove(place.path(), "Japan/c.jpg", "Kyoto/c.jpg")});
    // The 700 milliseconds do not reach the file name, so both cleanups ask for the same one and
    // the second has to take a number.
    ASSERT_TRUE(log.save(other));
    Outcome third = cleanupLogOutcome(second, {cleanupLogMove(place.path(), "Rom/d.jpg", "Roma/d.jpg")});
    ASSERT_TRUE(log.save(third));
    // The unnumbered name comes first because a full stop sorts before an underscore.
    EXPECT_EQ(protocols(),
              (QStringList{QStringLiteral("2026-03-14T09-26-53Z.json"), QStringLiteral("2026-03-14T09-26-53Z_2.json"),
                           QStringLiteral("2026-03-14T09-26-53Z_3.json")}));
    ASSERT_TRUE(log.latest());
    // Among protocols of the same second the highest number counts as the newest.
    EXPECT_EQ(log.latest()->outcome, third);
    EXPECT_TRUE(log.latest()->file.endsWith(QStringLiteral("_3.json")));

    // Undoing one removes exactly its own protocol.
    result(log.undo(other));
    EXPECT_EQ(
        protocols(),
        (QStringList{QStringLiteral("2026-03-14T09-26-53Z.json"), QStringLiteral("2026-03-14T09-26-53Z_3.json")}));
    result(log.undo(first));
    EXPECT_EQ(protocols(), QStringList{QStringLiteral("2026-03-14T09-26-53Z_3.json")});
}

TEST_F(OrganizeCleanupLogTest, TheSentenceCountsRestoredAndFailedSteps)
{
    struct Case {
        qint64 restored;
        int failed;
        QString sentence;
    };
    const Case cases[] = {
        {1, 0, QStringLiteral("1 Schritt ist zurückgenommen.")},
        {0, 0, QStringLiteral("0 Schritte sind zurückgenommen.")},
        {1234, 0, QStringLiteral("1234 Schritte sind zurückgenommen.")},
        {2, 2, QStringLiteral("2 zurück, 2 gingen nicht (schon aus dem Papierkorb gelöscht?).")},
        {1, 1, QStringLiteral("1 zurück, 1 gingen nicht (schon aus dem Papierkorb gelöscht?).")},
    };
    for (const Case& c : cases) {
        UndoResult undone;
        undone.restored = c.restored;
        // Only the number of failures enters the sentence; the text of each entry does not.
        for (int i = 0; i < c.failed; ++i)
            undone.failed.append(QStringLiteral("a: weg"));
        EXPECT_EQ(OrganizeCleanupLog::sentence(undone), c.sentence);
    }
}

TEST_F(OrganizeCleanupLogTest, AnUndoRestoresWhatItCanAndRemovesTheProtocolAllTheSame)
{
    // The first two moves have a file at their target and can be undone, the last two are only
    // described and fail. That gives the two and two in the sentence below.
    const Outcome outcome = cleanupLogOutcome(cleanupLogDate(14, 9, 26, 53),
                                              {moved("Alp/a.jpg", "Alpen/a.jpg"), moved("Alp/b.jpg", "Alpen/b.jpg"),
                                               cleanupLogMove(place.path(), "Alp/c.jpg", "Alpen/c.jpg"),
                                               cleanupLogMove(place.path(), "Alp/d.jpg", "Alpen/d.jpg")});
    ASSERT_TRUE(log.save(outcome));
    EXPECT_EQ(result(log.undo(outcome)),
              QStringLiteral("2 zurück, 2 gingen nicht (schon aus dem Papierkorb gelöscht?)."));
    EXPECT_TRUE(QFileInfo::exists(place.filePath(QStringLiteral("Alp/a.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(place.filePath(QStringLiteral("Alp/b.jpg"))));
    // Removed although two steps failed; otherwise the same undo would be offered again with
    // nothing left to restore.
    EXPECT_TRUE(protocols().isEmpty());
}

TEST_F(OrganizeCleanupLogTest, AnOutcomeWithoutItsProtocolRemovesNoOtherOne)
{
    const Outcome stored =
        cleanupLogOutcome(cleanupLogDate(14, 9, 26, 53), {cleanupLogMove(place.path(), "Alp/a.jpg", "Alpen/a.jpg")});
    ASSERT_TRUE(log.save(stored));
    // The older single file holds the same outcome, so both places have something that could be
    // removed by mistake.
    cleanupLogWrite(OrganizeCleanupLog::singleFile(), kelvast::LibraryDocument::encode(stored.toJson()));
    // Another run of the same second and one of another day, neither stored.
    const Outcome sameSecond = cleanupLogOutcome(cleanupLogDate(14, 9, 26, 53), {moved("Rom/d.jpg", "Roma/d.jpg")});
    const Outcome otherDay = cleanupLogOutcome(cleanupLogDate(2, 9, 0, 0), {moved("Rom/e.jpg", "Roma/e.jpg")});
    // The undo works from the outcome it is given and needs no stored protocol.
    EXPECT_EQ(result(log.undo(sameSecond)), QStringLiteral("1 Schritt ist zurückgenommen."));
    EXPECT_EQ(result(log.undo(otherDay)), QStringLiteral("1 Schritt ist zurückgenommen."));
    // The first undone run has the same file name as the stored protocol but other steps, so the
    // date alone does not decide what is removed.
    EXPECT_EQ(protocols(), QStringList{QStringLiteral("2026-03-14T09-26-53Z.json")});
    EXPECT_TRUE(QFileInfo::exists(OrganizeCleanupLog::singleFile()));
}

TEST_F(OrganizeCleanupLogTest, ThePlacesAreTheDistinctRootsOfTheDoneStepsInOrder)
{
    // A trashed duplicate involves two roots: the one it was taken from and the one that keeps the
    // other copy.
    Done duplicate = cleanupLogMove(QStringLiteral("/media/u/B"), "x.jpg", "y.jpg");
    duplicate.action.kind = Action::Kind::trashDuplicate;
    duplicate.action.keepPlace = QStringLiteral("/home/u/Bilder");
    Done transfer = cleanupLogMove(QStringLiteral("/home/u/Bilder"), "z.jpg", "z.jpg");
    transfer.action.kind = Action::Kind::transfer;
    // A transfer likewise adds its target root. /home/u/Bilder now occurs in both steps but must
    // be listed once.
    transfer.action.targetPlace = QStringLiteral("/media/u/A");
    Outcome outcome = cleanupLogOutcome(cleanupLogDate(14, 9, 0, 0), {duplicate, transfer});
    // The root of a skipped step is left out, as nothing was changed there.
    outcome.skipped = {{cleanupLogMove(QStringLiteral("/media/u/C"), "q", "r").action, QStringLiteral("Nein.")}};
    // Sorted by path and not by step: /media/u/B belongs to the first step and still comes last.
    EXPECT_EQ(
        OrganizeCleanupLog::places(outcome),
        (QStringList{QStringLiteral("/home/u/Bilder"), QStringLiteral("/media/u/A"), QStringLiteral("/media/u/B")}));
}

TEST_F(OrganizeCleanupLogTest, ACancelledAccessChangesNothingAndOnlyALibraryBringsTheFollowUp)
{
    const Outcome outcome =
        cleanupLogOutcome(cleanupLogDate(14, 9, 26, 53), {moved("Bibliothek/2026/Alp", "Bibliothek/2026/Alpen")});
    ASSERT_TRUE(log.save(outcome));
    FollowUpRecorder stores;
    OrganizeFollowUp followUp(stores);
    ManualLater timer;
    followUp.later = timer.later();

    QList<QStringList> asked;
    // Notes what was asked for and answers like a cancelled dialog. The return type is written out
    // because std::nullopt alone would not give an optional list.
    const auto cancel = [&asked](const QStringList& places) -> std::optional<QStringList> {
        asked.append(places);
        return std::nullopt;
    };
    // An undo that was called off has no sentence to show, which sets it apart from one that ran
    // and restored nothing.
    EXPECT_EQ(result(log.undo(outcome, cancel, place.filePath(QStringLiteral("Bibliothek")), &followUp)), std::nullopt);
    // Access is asked for once, with the root of the place and not with the single paths in it.
    EXPECT_EQ(asked, QList<QStringList>{QStringList{place.path()}});
    EXPECT_TRUE(QFileInfo::exists(place.filePath(QStringLiteral("Bibliothek/2026/Alpen"))));
    EXPECT_EQ(protocols().size(), 1);
    EXPECT_TRUE(stores.calls.isEmpty());

    // Without a library: undone, no follow-up.
    const auto grant = [](const QStringList& places) -> std::optional<QStringList> { return places; };
    // The follow-up is passed in but stays unused, since without a library there are no stored
    // paths to correct.
    EXPECT_EQ(result(log.undo(outcome, grant, std::nullopt, &followUp)),
              std::optional<QString>(QStringLiteral("1 Schritt ist zurückgenommen.")));
    EXPECT_TRUE(QFileInfo::exists(place.filePath(QStringLiteral("Bibliothek/2026/Alp"))));
    EXPECT_TRUE(protocols().isEmpty());
    EXPECT_TRUE(stores.calls.isEmpty());

    // With one: the stored paths go back along the inverse relocation.
    const Outcome again =
        cleanupLogOutcome(cleanupLogDate(15, 9, 0, 0), {moved("Bibliothek/2026/Rom", "Bibliothek/2026/Roma")});
    EXPECT_EQ(result(log.undo(again, grant, place.filePath(QStringLiteral("Bibliothek")), &followUp)),
              std::optional<QString>(QStringLiteral("1 Schritt ist zurückgenommen.")));
    EXPECT_EQ(stores.calls.first(), QStringLiteral("arrangement"));
    // The cleanup moved Rom to Roma, so the stores have to be led from Roma back to Rom.
    EXPECT_EQ(stores.lastRelocation,
              kelvast::OrganizeRelocation(again, place.filePath(QStringLiteral("Bibliothek"))).inverse());
    ASSERT_EQ(stores.lastRelocation->moves.size(), 1);
    // Relative to the library folder, which is why the leading Bibliothek is missing.
    EXPECT_EQ(stores.lastRelocation->moves[0].from, QStringLiteral("2026/Roma"));
}

TEST_F(OrganizeCleanupLogTest, TheStandardAccessAsksTheFolderAccess)
{
    const QString drive = folder(QStringLiteral("Laufwerk"));
    const QString locked = folder(QStringLiteral("Gesperrt"));
    readOnly.insert(locked);
    const OrganizeCleanupLog::Access access = OrganizeCleanupLog::writeAccess();
    EXPECT_EQ(access({drive}), QStringList{drive});
    // All or nothing: a single folder that cannot be written withholds the access to the writable
    // one too.
    EXPECT_EQ(access({drive, locked}), std::nullopt);

    // Confined: a folder that cannot be written is asked for; a cancelled
    // panel calls the undo off, a refusal says why.
    sandboxed(true);
    ScriptedPanel panel;
    FolderAccess::shared().setPicker(panel.picker());
    EXPECT_EQ(access({drive}), QStringList{drive});
    EXPECT_EQ(access({drive, locked}), std::nullopt);
    // Two calls named three folders, but only the locked one led to a question.
    ASSERT_EQ(panel.asked.size(), 1);
    // The message names the last folder of the path, not the whole path.
    EXPECT_EQ(panel.asked[0].message, OrganizeCleanupLog::accessMessage(locked));
    EXPECT_EQ(OrganizeCleanupLog::accessMessage(locked),
              QStringLiteral("Zum Aufräumen braucht Quorvel Schreibrecht für „Gesperrt“. Es legt nur in den Papierkorb "
                             "und verschiebt nur auf derselben Platte."));
    QStringList refusals;
    // The answer is a different folder from the one asked for. That is a refusal with a reason,
    // unlike the cancelled panel above, which ends without one.
    panel.answers = {QStringLiteral("/")};
    EXPECT_EQ(OrganizeCleanupLog::writeAccess([&refusals](const QString& why) { refusals << why; })({locked}),
              std::nullopt);
    EXPECT_EQ(refusals.size(), 1);
    // FolderAccess is shared beyond this test, while the panel behind the picker is local and
    // about to be destroyed.
    FolderAccess::shared().setPicker({});
}

TEST_F(OrganizeCleanupLogTest, OnlyTheUsersOwnResolveCountsAsARunningEditor)
{
    // Imitates the process table of Linux: one folder per process id with the files status and
    // comm and the link exe.
    QTemporaryDir table;
    ASSERT_TRUE(table.isValid());
    const auto add = [&table](qint64 pid, uint user, const QString& comm, const QString& exe) {
        const QString folder = table.filePath(QString::number(pid));
        // The four numbers are the real, effective, saved and file system user id, here all the
        // same.
        cleanupLogWrite(folder + QStringLiteral("/status"),
                        QStringLiteral("Name:\t%1\nUid:\t%2\t%2\t%2\t%2\n").arg(comm).arg(user).toUtf8());
        cleanupLogWrite(folder + QStringLiteral("/comm"), (comm + QLatin1Char('\n')).toUtf8());
        // The link may point to a program that is not installed, because symlink() does not check
        // its target.
        ASSERT_EQ(::symlink(QFile::encodeName(exe).constData(), QFile::encodeName(folder + "/exe").constData()), 0);
    };
    const uint me = ::getuid();
    // The right program under another user's id, followed by another program under the own id:
    // each meets one condition only, so the list stays empty.
    add(300, me + 1, QStringLiteral("resolve"), QStringLiteral("/opt/resolve/bin/resolve"));
    add(301, me, QStringLiteral("bash"), QStringLiteral("/usr/bin/bash"));
    EXPECT_TRUE(OrganizeCleanupLog::runningMediaEditors(table.path()).isEmpty());
    add(302, me, QStringLiteral("resolve"), QStringLiteral("/opt/resolve/bin/resolve"));
    // The result holds the name to show to the user, not the name of the process.
    EXPECT_EQ(OrganizeCleanupLog::runningMediaEditors(table.path()), QStringList{QStringLiteral("DaVinci Resolve")});
}

} // namespace quorvel::testing
