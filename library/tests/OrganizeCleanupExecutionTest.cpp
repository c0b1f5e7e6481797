/*
 * Runs moves, merges, copies, transfers and undos on real files in a temporary folder and compares
 * both the returned records and the state of the disk. The fixture supplies a library folder, a
 * drive folder and a trash callback, and its helpers build the Action values that are handed to
 * the operations. The Done records that come back, are built by hand or are read from a journal go
 * into an Outcome for undo, and the order in which they are appended matters because undo works
 * backwards. Failures are provoked with faults injected into system calls, and interruptions by
 * forking a child and killing it. Many expected messages are German literals, so a changed wording
 * has to change here too.
 */
#include "library/OrganizeCleanupExecution.h"
#include "library/OrganizeCleanupChecks.h"

#include "files/LeftoverPartials.h"
#include "files/Posix.h"
#include "files/VolumeCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelvast;
using namespace kelvast::OrganizeCleanup;
namespace faults = kelvast::posix::faults;

namespace detail_OrganizeCleanupExecutionTest {

// A file that cannot be opened gives a marker text instead of empty bytes, so a missing file and
// an empty one compare differently and a failed expectation shows which it was.
QByteArray execReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
}

// lstat does not follow a link, so a dangling symbolic link counts as there. Whatever makes lstat
// fail counts as absent.
bool execThere(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Hidden and system entries are listed too, so a forgotten partial file with its leading dot
// breaks a comparison. Sorting by name lets callers compare whole lists. A folder that does not
// exist gives the same empty list as an empty one.
QStringList execNamesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The SHA-256 of a text, as contentDigest gives it for a file holding it.
QString execDigestOf(const QByteArray& bytes, const QString& folder)
{
    // The callers pass the temporary folder itself, which lies above the library and the drive, so
    // the probe stays out of the listings they check.
    const QString path = folder + QStringLiteral("/.digest-probe");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    // Closing flushes the buffered bytes, without which contentDigest could read a shorter file
    // and give another digest.
    file.close();
    const QString digest = contentDigest(path).value_or(QString());
    QFile::remove(path);
    return digest;
}

} // namespace detail_OrganizeCleanupExecutionTest

using namespace detail_OrganizeCleanupExecutionTest;

// A library and a second drive in one temporary folder, and a trash
// operation that files items into a folder of its own (plain renames), so
// the tests never touch a real Trash.
struct CleanupExecutionTest : ::testing::Test {
    // Declared first, so it is destroyed last, and its destructor removes the folder with all that
    // a test left in it.
    QTemporaryDir dir;
    faults::Scope faultScope;
    QString place;
    QString drive;
    QString bin;
    // Counts the calls that got past the refusal list. Tests that expect a source to stay check
    // that this is still 0.
    int trashed = 0;
    QStringList refuseTrash; // names the trash operation fails for
    // The callback set in SetUp captures this, so it must not outlive the fixture.
    TrashOperation trash;

    // The three folders are siblings, so the plain rename into the bin normally stays within one
    // file system, as rename() requires.
    void SetUp() override
    {
        place = dir.filePath(QStringLiteral("Bibliothek"));
        drive = dir.filePath(QStringLiteral("Platte"));
        bin = dir.filePath(QStringLiteral("Papierkorb"));
        for (const QString& folder : {place, drive, bin})
            ASSERT_TRUE(QDir().mkpath(folder));
        trash = [this](const QString& path) {
            // The match is on the last part of the path and comes before the rename, so a refused
            // item stays where it was.
            if (refuseTrash.contains(QFileInfo(path).fileName()))
                throw OperationError(QStringLiteral("Papierkorb voll."));
            // The running number keeps items of the same name apart: the first call, for
            // Neu/b.jpg, files it as 1-b.jpg, the next b.jpg as 2-b.jpg.
            const QString target =
                bin + QLatin1Char('/') + QString::number(++trashed) + QLatin1Char('-') + QFileInfo(path).fileName();
            if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
                throw OperationError(QStringLiteral("Umbenennen ging nicht."));
            // The new location is what a test stores as the present path of a Done record, from
            // which undo fetches the item back.
            return target;
        };
    }

    QString at(const QString& root, const char* relative) const
    {
        return root + QLatin1Char('/') + QString::fromUtf8(relative);
    }
    // Makes missing parent folders and truncates a file that is there, so it serves to create and
    // to edit. A failed ASSERT here leaves only this helper, and the calling test runs on. The
    // destructor of the QFile flushes, so the bytes are written when the helper returns.
    void write(const QString& path, const QByteArray& bytes) const
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The paths are relative to the library folder. A flag that is false is not assigned at all,
    // so the field keeps the default of Action.
    Action moveAction(const char* path, const char* target, bool merges = false, bool sameToTrash = false) const
    {
        Action action;
        action.kind = Action::Kind::move;
        action.place = place;
        action.path = QString::fromUtf8(path);
        action.target = QString::fromUtf8(target);
        if (merges)
            action.merges = true;
        if (sameToTrash)
            action.sameToTrash = true;
        return action;
    }
    // The volume identity is read when this is called, so the action stands for a plan made at
    // that moment. A test that wants a drive gone has to build its action first and take the drive
    // away afterwards.
    Action driveAction(Action::Kind kind, const char* path, const char* target) const
    {
        Action action;
        action.kind = kind;
        action.place = place;
        action.path = QString::fromUtf8(path);
        action.target = QString::fromUtf8(target);
        action.targetPlace = drive;
        action.targetVolume = VolumeCheck::identityOf(drive); // recorded when planned
        return action;
    }
    // Gives sorted paths relative to the folder, since the iterator promises no order. Cutting at
    // size + 1 drops the folder and its slash: for /t/Neu, six characters long, /t/Neu/1/x becomes
    // 1/x.
    QStringList filesBelow(const QString& folder) const
    {
        QStringList found;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next().mid(folder.size() + 1);
        found.sort();
        return found;
    }
};

// Needs no fixture, because the names are worked out from strings and none of these paths has to
// exist.
TEST(CleanupNames, PartialAndConflictNames)
{
    // 12 + 52 = 64 characters, the length of a SHA-256 in hex. The expected names show just the
    // first eight of them.
    const QString token = QStringLiteral("1a2b3c4d5e6f") + QString(52, QLatin1Char('0'));
    struct Case {
        const char* path;
        const char* conflict;
    };
    // The token goes in front of the last extension, so tar.gz is split before gz. A name without
    // a dot gets it at the end, and a leading dot does not start an extension.
    for (const Case& c :
         {Case{"/v/A/IMG_1.CR3", "/v/A/IMG_1 (1a2b3c4d).CR3"}, Case{"/v/A/Ordner", "/v/A/Ordner (1a2b3c4d)"},
          Case{"/v/A/archiv.tar.gz", "/v/A/archiv.tar (1a2b3c4d).gz"},
          Case{"/v/A/.versteckt", "/v/A/.versteckt (1a2b3c4d)"}})
        EXPECT_EQ(conflictName(QString::fromUtf8(c.path), token), QString::fromUtf8(c.conflict)) << c.path;
    // The partial lies in the same folder as its target, hidden by a dot, and keeps the full name
    // including the extension.
    EXPECT_EQ(partialName(QStringLiteral("/v/A/IMG_1.CR3")), QStringLiteral("/v/A/.IMG_1.CR3.morvane-teil"));
}

TEST_F(CleanupExecutionTest, MergeMovesFilesAndDealsWithTwinsAndTakenNames)
{
    // The same tree is built for both settings, and the only file whose fate may differ is
    // twin.jpg.
    for (const bool sameToTrash : {false, true}) {
        SCOPED_TRACE(sameToTrash);
        // The first round has moved and trashed files, so the library and the bin are emptied
        // before the tree is written anew.
        QDir(place).removeRecursively();
        QDir(bin).removeRecursively();
        QDir().mkpath(bin);
        write(at(place, "Neu/a.jpg"), "A");
        write(at(place, "Neu/Sub/b.jpg"), "B");
        write(at(place, "Neu/twin.jpg"), "T");
        write(at(place, "Neu/.DS_Store"), "x");
        write(at(place, "Neu/anders.jpg"), "new");
        write(at(place, "Neu/belegt.jpg"), "mine");
        write(at(place, "Neu/gleich.jpg"), "same");
        write(at(place, "Alt/twin.jpg"), "T");
        write(at(place, "Alt/anders.jpg"), "old");
        write(at(place, "Alt/belegt.jpg"), "old");
        // Takes the very name the merge would fall back to for belegt.jpg, and with other content.
        // Both possible names are then occupied, so the file has to stay in Neu.
        write(conflictName(at(place, "Alt/belegt.jpg"), execDigestOf("mine", dir.path())), "someone else");
        write(at(place, "Alt/gleich.jpg"), "");
        // link() fails on a name that exists, so the name has to be free before the hard link is
        // made.
        QFile::remove(at(place, "Alt/gleich.jpg"));
        // The same file under both names: never trashed, whatever sameToTrash says.
        ASSERT_EQ(::link(QFile::encodeName(at(place, "Neu/gleich.jpg")).constData(),
                         QFile::encodeName(at(place, "Alt/gleich.jpg")).constData()),
                  0);

        const MoveResult result = move(moveAction("Neu", "Alt", true, sameToTrash), trash);
        // Files that cannot move are reported in problem and do not stop the merge; error stays
        // unset.
        EXPECT_FALSE(result.error);
        EXPECT_EQ(execReadAll(at(place, "Alt/a.jpg")), "A");
        EXPECT_EQ(execReadAll(at(place, "Alt/Sub/b.jpg")), "B");
        EXPECT_EQ(execReadAll(at(place, "Alt/anders.jpg")), "old");
        // The suffix comes from the digest of the arriving file, not of the one already there, so
        // the expected name is built from "new".
        EXPECT_EQ(execReadAll(conflictName(at(place, "Alt/anders.jpg"), execDigestOf("new", dir.path()))), "new");
        EXPECT_EQ(execReadAll(at(place, "Neu/belegt.jpg")), "mine");
        // This file is left behind without being moved, and the problem text below does not
        // mention it either.
        EXPECT_EQ(execReadAll(at(place, "Neu/.DS_Store")), "x");
        // Reading "same" under the old name shows that the second hard link was not dropped as a
        // duplicate. Were it trashed, one of two names of a single file would be lost.
        EXPECT_EQ(execReadAll(at(place, "Neu/gleich.jpg")), "same");
        if (sameToTrash) {
            EXPECT_FALSE(execThere(at(place, "Neu/twin.jpg")));
            EXPECT_EQ(result.problem, QStringLiteral("belegt.jpg: Ziel belegt, gleich.jpg: liegt dort schon"));
        } else {
            EXPECT_EQ(execReadAll(at(place, "Neu/twin.jpg")), "T");
            EXPECT_EQ(
                result.problem,
                QStringLiteral("belegt.jpg: Ziel belegt, gleich.jpg: liegt dort schon, twin.jpg: liegt dort schon"));
        }
        QStringList nows;
        for (const Done& done : result.done)
            nows.append(relativePath(done.now, place));
        // Three records are moves: a.jpg, Sub/b.jpg and anders.jpg under its conflict name.
        // Trashing twin.jpg adds the fourth.
        const qsizetype expectedRecords = sameToTrash ? 4 : 3;
        ASSERT_EQ(result.done.size(), expectedRecords) << nows.join(QLatin1Char(' ')).toStdString();
        if (sameToTrash) {
            // The record of the twin comes after the three moves. The size was asserted above, so
            // the index is valid.
            const Done& duplicate = result.done.at(3);
            EXPECT_EQ(duplicate.action.kind, Action::Kind::trashDuplicate);
            EXPECT_EQ(duplicate.action.path, QStringLiteral("Neu/twin.jpg"));
            EXPECT_EQ(duplicate.action.keep, QStringLiteral("Alt/twin.jpg"));
            // The content "T" is one byte long.
            EXPECT_EQ(duplicate.action.bytes, 1);
            EXPECT_EQ(duplicate.original, at(place, "Neu/twin.jpg"));
            EXPECT_EQ(execReadAll(duplicate.now), "T");
        }
    }
}

TEST_F(CleanupExecutionTest, MergeThatStopsKeepsTheRecordsOfWhatItMoved)
{
    write(at(place, "Neu/a.jpg"), "A");
    write(at(place, "Neu/b.jpg"), "B");
    write(at(place, "Neu/c.jpg"), "C");
    write(at(place, "Alt/b.jpg"), "B");
    // b.jpg has the same content on both sides and sameToTrash is set, so the merge must call the
    // trash operation for it, which then throws.
    refuseTrash = {QStringLiteral("b.jpg")};
    const MoveResult result = move(moveAction("Neu", "Alt", true, true), trash);
    EXPECT_EQ(result.error, QStringLiteral("Papierkorb voll."));
    // The exception does not escape from move: the text becomes error, and the record made for
    // a.jpg before it is still returned.
    ASSERT_EQ(result.done.size(), 1);
    EXPECT_EQ(result.done.at(0).now, at(place, "Alt/a.jpg"));
    EXPECT_EQ(execReadAll(at(place, "Neu/c.jpg")), "C"); // nothing after the error

    // The kept record is enough to take the move back.
    Outcome outcome;
    // Nothing but the list of records is handed over, so undo has to manage without the merge's
    // own result.
    outcome.done = result.done;
    const UndoResult undone = undo(outcome, trash);
    EXPECT_EQ(undone.restored, 1);
    EXPECT_EQ(execReadAll(at(place, "Neu/a.jpg")), "A");
}

TEST_F(CleanupExecutionTest, MergeOfAnUnlistableFolderMovesNothing)
{
    // The destination exists, so the missing source folder is the one thing that can cause the
    // message.
    write(at(place, "Alt/a.jpg"), "A");
    // Calls mergeMove directly with full paths instead of going through move.
    const MoveResult result = mergeMove(at(place, "Fehlt"), at(place, "Alt"), moveAction("Fehlt", "Alt", true), trash);
    EXPECT_TRUE(result.done.isEmpty());
    EXPECT_EQ(result.problem, QStringLiteral("Ordner nicht lesbar."));
}

TEST_F(CleanupExecutionTest, MergeTargetProblems)
{
    write(at(place, "Alt/datei"), "x");
    write(at(place, "Alt/belegt.jpg"), "x");
    write(at(place, "Neu/a.jpg"), "A");
    // QFile::link makes a symbolic link on this platform, so Alt/link is a way out of the library
    // onto the drive folder.
    ASSERT_TRUE(QFile::link(drive, at(place, "Alt/link")));
    const QString source = at(place, "Neu/a.jpg");
    const QString root = at(place, "Alt");
    // An empty problem means that the target may be used.
    struct Case {
        const char* target;
        std::optional<QString> problem;
    };
    // In the first case the folder Alt/neu does not exist yet, which is no obstacle. The next
    // three meet a taken name, a file and a link on the way, and the last leaves the root of the
    // merge.
    for (const Case& c : {Case{"Alt/neu/a.jpg", std::nullopt}, Case{"Alt/belegt.jpg", QStringLiteral("Ziel belegt")},
                          Case{"Alt/datei/a.jpg", QStringLiteral("Im Ziel liegt eine Datei.")},
                          Case{"Alt/link/a.jpg", QStringLiteral("Im Ziel liegt eine Verknüpfung.")},
                          Case{"Anders/a.jpg", QStringLiteral("Das Ziel liegt außerhalb.")}})
        EXPECT_EQ(mergeTargetProblem(at(place, c.target), root, source), c.problem) << c.target;

    // Another disk (a device number no disk here has).
    faults::add(faults::otherDevice(faults::Call::stat).onPath("Neu/a.jpg").always());
    // This target was accepted in the first case above, so the pretended device number alone
    // causes the refusal.
    EXPECT_EQ(mergeTargetProblem(at(place, "Alt/neu/a.jpg"), root, source),
              QStringLiteral("Das Ziel liegt auf einer anderen Platte."));
}

TEST_F(CleanupExecutionTest, PlainMoveRenameAndHardLinks)
{
    write(at(place, "a.jpg"), "A");
    // Neither Neu nor Neu/Tief exists, so the move has to make both folders before it renames.
    MoveResult result = move(moveAction("a.jpg", "Neu/Tief/a.jpg"), trash);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(execReadAll(at(place, "Neu/Tief/a.jpg")), "A");
    ASSERT_EQ(result.done.size(), 1);
    EXPECT_EQ(result.done.at(0).original, at(place, "a.jpg"));

    // Onto a taken name: refused, both stay.
    write(at(place, "b.jpg"), "B");
    result = move(moveAction("b.jpg", "Neu/Tief/a.jpg"), trash);
    EXPECT_EQ(result.error, QStringLiteral("Am Ziel liegt schon etwas."));
    EXPECT_EQ(execReadAll(at(place, "b.jpg")), "B");
    EXPECT_EQ(execReadAll(at(place, "Neu/Tief/a.jpg")), "A");

    // Two really different names of one file (hard links, here differing
    // only in case on a case-sensitive disk): neither name goes.
    write(at(place, "c.jpg"), "C");
    // On a disk that ignores case, link() would find C.jpg taken and the test would end here.
    ASSERT_EQ(
        ::link(QFile::encodeName(at(place, "c.jpg")).constData(), QFile::encodeName(at(place, "C.jpg")).constData()),
        0);
    // POSIX rename() does nothing and reports success when both names are links to the same file.
    // A plain rename would therefore look done while the old name is still there, so an exception
    // is expected instead.
    EXPECT_THROW(renameInPlace(at(place, "c.jpg"), at(place, "C.jpg")), OperationError);
    EXPECT_TRUE(execThere(at(place, "c.jpg")));
    EXPECT_TRUE(execThere(at(place, "C.jpg")));
    // The same pair through move: the refusal arrives as error, not as an exception.
    result = move(moveAction("c.jpg", "C.jpg"), trash);
    EXPECT_EQ(result.error, QStringLiteral("Am Ziel liegt schon etwas."));

    // A disk that can rename only by replacing refuses the move.
    faults::add(faults::fail(faults::Call::renameat2, EINVAL).always());
    // renameat2 can be told not to replace, and link() refuses an existing name. With both
    // failing, no way is left to take the name d.jpg without the risk of replacing something.
    faults::add(faults::fail(faults::Call::link, EPERM).always());
    result = move(moveAction("b.jpg", "d.jpg"), trash);
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.error->contains(QStringLiteral("ohne dabei zu ersetzen")));
    EXPECT_EQ(execReadAll(at(place, "b.jpg")), "B");
    EXPECT_FALSE(execThere(at(place, "d.jpg")));
    // Both faults are set to strike always, so they would also spoil the next step if they stayed.
    faults::clear();

    // A move to another disk is never answered with copy and delete.
    faults::add(faults::fail(faults::Call::renameat2, EXDEV).always());
    result = move(moveAction("b.jpg", "e.jpg"), trash);
    EXPECT_EQ(result.error, QStringLiteral("Liegt auf einer anderen Platte."));
    EXPECT_EQ(execReadAll(at(place, "b.jpg")), "B");
}

// The target's folder is checked on the way to it whether it is there
// already or made: a folder reached through a link onto another file
// system (here /proc) takes nothing, deep or shallow, a folder of the
// place takes the file.
TEST_F(CleanupExecutionTest, MoveIntoAFolderOnAnotherFileSystemIsRefused)
{
    // The link itself lies in the library, so the path looks harmless and only following it shows
    // the other file system.
    ASSERT_EQ(::symlink("/proc", QFile::encodeName(at(place, "System")).constData()), 0);
    ASSERT_TRUE(QDir().mkpath(at(place, "Da/Drin")));
    write(at(place, "a.jpg"), "A");
    // The three targets differ in the folder meant to take the file: the link itself, a folder
    // that exists below it, and one that would have to be made first.
    for (const char* target : {"System/a.jpg", "System/self/a.jpg", "System/neu/a.jpg"}) {
        const MoveResult result = move(moveAction("a.jpg", target), trash);
        EXPECT_EQ(result.error, QStringLiteral("Liegt auf einer anderen Platte.")) << target;
        EXPECT_TRUE(result.done.isEmpty()) << target;
        EXPECT_EQ(execReadAll(at(place, "a.jpg")), "A") << target;
    }
    // The same file with an ordinary folder as target, which shows that the refusals were not due
    // to the file.
    const MoveResult result = move(moveAction("a.jpg", "Da/Drin/a.jpg"), trash);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(execReadAll(at(place, "Da/Drin/a.jpg")), "A");
}

TEST_F(CleanupExecutionTest, CopyIsVerifiedAndNeverOverwrites)
{
    // IMG_1 to IMG_5 stand for five situations: already copied, name taken by another file, copied
    // earlier under the conflict name, both names taken, and free with an old partial in the way.
    write(at(place, "Karte/IMG_1.CR3"), "one");
    write(at(place, "Karte/IMG_2.CR3"), "two");
    write(at(place, "Karte/IMG_3.CR3"), "three");
    write(at(place, "Karte/IMG_4.CR3"), "four");
    write(at(place, "Karte/Sub/IMG_5.CR3"), "five");
    write(at(drive, "Ziel/IMG_1.CR3"), "one"); // already there
    write(at(drive, "Ziel/IMG_2.CR3"), "other"); // a different file: next to it
    write(at(drive, "Ziel/IMG_3.CR3"), "other");
    write(conflictName(at(drive, "Ziel/IMG_3.CR3"), execDigestOf("three", dir.path())), "three"); // copied before
    write(at(drive, "Ziel/IMG_4.CR3"), "other");
    // As this content is not "four", it cannot count as an earlier copy, and IMG_4 is left with no
    // name to go to.
    write(conflictName(at(drive, "Ziel/IMG_4.CR3"), execDigestOf("four", dir.path())), "someone else");
    // Lies under the exact name the copy needs for its own partial. The leftover must neither
    // block the copy nor end up in the result.
    write(at(drive, "Ziel/Sub/.IMG_5.CR3.morvane-teil"), "stale partial");
    ASSERT_EQ(::chmod(QFile::encodeName(at(place, "Karte/Sub/IMG_5.CR3")).constData(), 0640), 0);
    // The first entry is the access time, the second the modification time. The 123 milliseconds
    // would reveal a copy that keeps whole seconds only.
    const struct timespec times[2] = {{1'500'000'000, 0}, {1'600'000'000, 123'000'000}};
    // Set after the file was written, since writing would change the modification time again.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(at(place, "Karte/Sub/IMG_5.CR3")).constData(), times, 0), 0);

    const CopyResult result = copyOriginals(driveAction(Action::Kind::copy, "Karte", "Ziel"));
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.destination, at(drive, "Ziel"));
    const QString conflict2 =
        QFileInfo(conflictName(at(drive, "Ziel/IMG_2.CR3"), execDigestOf("two", dir.path()))).fileName();
    // Holds the names as they are on the drive. IMG_1 and IMG_3 are missing because equal content
    // was there already, so an undo will not take those away.
    EXPECT_EQ(result.copied, (QStringList{conflict2, QStringLiteral("Sub/IMG_5.CR3")}));
    // Runs parallel to copied: entry 0 says that the conflict name on the drive came from
    // IMG_2.CR3.
    EXPECT_EQ(result.sources, (QStringList{QStringLiteral("IMG_2.CR3"), QStringLiteral("Sub/IMG_5.CR3")}));
    EXPECT_EQ(result.problem, QStringLiteral("IMG_4.CR3: Ziel belegt"));
    EXPECT_EQ(execReadAll(at(drive, "Ziel/IMG_2.CR3")), "other");
    EXPECT_EQ(execReadAll(at(drive, "Ziel/") + conflict2), "two");
    EXPECT_EQ(execReadAll(at(drive, "Ziel/Sub/IMG_5.CR3")), "five");
    // A single entry shows that the stale partial is gone as well.
    EXPECT_EQ(execNamesIn(at(drive, "Ziel/Sub")), QStringList{QStringLiteral("IMG_5.CR3")});
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(at(drive, "Ziel/Sub/IMG_5.CR3")).constData(), &info), 0);
    // The mask removes the file type and leaves the permission bits together with setuid, setgid
    // and sticky.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_mtim.tv_sec, 1'600'000'000);
    EXPECT_EQ(info.st_mtim.tv_nsec, 123'000'000);
    EXPECT_EQ(execReadAll(at(place, "Karte/IMG_2.CR3")), "two"); // the sources stay
}

TEST_F(CleanupExecutionTest, CopyThatDoesNotReadBackEqualLeavesNoPartial)
{
    write(at(place, "Karte/IMG_1.CR3"), QByteArray(4096, 'a'));
    // The fault matches the partial's name, so it alters what is read back from the drive and not
    // what is read from the source.
    faults::add(faults::corruptRead(faults::Effect::flipByte).onPath(".morvane-teil"));
    const CopyResult result = copyOriginals(driveAction(Action::Kind::copy, "Karte", "Ziel"));
    EXPECT_FALSE(result.error);
    // Shows that the fault really struck, so the message below comes from the read-back
    // comparison.
    EXPECT_EQ(faults::struck(), 1);
    EXPECT_EQ(result.problem, QStringLiteral("IMG_1.CR3: Kopie nicht gleich"));
    EXPECT_TRUE(result.copied.isEmpty());
    EXPECT_TRUE(execNamesIn(at(drive, "Ziel")).isEmpty());
}

TEST_F(CleanupExecutionTest, CopyProblemTextHoldsTheFirstThreeLines)
{
    // Four files that fail, one more than the text is expected to name.
    for (const char* name : {"Karte/IMG_1.CR3", "Karte/IMG_2.CR3", "Karte/IMG_3.CR3", "Karte/IMG_4.CR3"}) {
        write(at(place, name), "x");
        // Turns Platte/Karte/IMG_1.CR3 into Platte/Ziel/IMG_1.CR3, so a different file already
        // waits at each target.
        write(at(drive, name).replace(QStringLiteral("Karte"), QStringLiteral("Ziel")), "taken");
    }
    // The path pattern contains the library's folder name, so the files on the drive can still be
    // opened.
    faults::add(faults::fail(faults::Call::open, EACCES).onPath("Bibliothek/Karte/IMG_").always());
    const CopyResult result = copyOriginals(driveAction(Action::Kind::copy, "Karte", "Ziel"));
    EXPECT_EQ(result.problem,
              QStringLiteral("IMG_1.CR3: nicht lesbar, IMG_2.CR3: nicht lesbar, IMG_3.CR3: nicht lesbar"));
}

TEST_F(CleanupExecutionTest, CopyThatStopsKeepsTheListOfWhatItCopied)
{
    write(at(place, "Karte/IMG_1.CR3"), "one");
    write(at(place, "Karte/IMG_2.CR3"), "two");
    // A full disk and an input/output error both end the whole copy with error set, unlike the
    // problems of single files, which are merely listed.
    for (const int error : {ENOSPC, EIO}) {
        SCOPED_TRACE(error);
        // Without this the second round would find IMG_1 already copied and would not list it.
        QDir(at(drive, "Ziel")).removeRecursively();
        faults::clear();
        // The pattern names the partial of IMG_2, so IMG_1 is finished before the fault strikes.
        faults::add(faults::fail(faults::Call::write, error).onPath(".IMG_2.CR3.morvane-teil"));
        const CopyResult result = copyOriginals(driveAction(Action::Kind::copy, "Karte", "Ziel"));
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.copied, QStringList{QStringLiteral("IMG_1.CR3")});
        EXPECT_EQ(result.sources, QStringList{QStringLiteral("IMG_1.CR3")});
        // No partial of IMG_2 either, although its writing had begun.
        EXPECT_EQ(execNamesIn(at(drive, "Ziel")), QStringList{QStringLiteral("IMG_1.CR3")});
    }
}

TEST_F(CleanupExecutionTest, TransferCopiesVerifiesThenTrashesTheSource)
{
    write(at(place, "Projekt/a.mov"), "movie");
    // An empty file alone in its folder: it has to arrive even though there are no bytes to copy.
    write(at(place, "Projekt/Leer/.keep"), "");
    write(at(place, "Projekt/Tief/b.txt"), "text");
    const TransferResult result = transferItem(driveAction(Action::Kind::transfer, "Projekt", "Archiv/Projekt"), trash);
    EXPECT_EQ(result.copy, at(drive, "Archiv/Projekt"));
    EXPECT_EQ(execReadAll(at(drive, "Archiv/Projekt/a.mov")), "movie");
    EXPECT_EQ(execReadAll(at(drive, "Archiv/Projekt/Tief/b.txt")), "text");
    EXPECT_TRUE(execThere(at(drive, "Archiv/Projekt/Leer/.keep")));
    // The folder holds the final name and nothing else, so the partial was renamed and not left
    // beside it.
    EXPECT_EQ(execNamesIn(at(drive, "Archiv")), QStringList{QStringLiteral("Projekt")});
    EXPECT_FALSE(execThere(at(place, "Projekt")));
    // The source was trashed as one folder, so its files lie below the returned path.
    EXPECT_EQ(execReadAll(result.trashed + QStringLiteral("/a.mov")), "movie");

    // A single file.
    write(at(place, "clip.mp4"), "clip");
    // A target directly on the drive's top level, with no folder to make on the way.
    const TransferResult single = transferItem(driveAction(Action::Kind::transfer, "clip.mp4", "clip.mp4"), trash);
    EXPECT_EQ(execReadAll(at(drive, "clip.mp4")), "clip");
    EXPECT_FALSE(execThere(at(place, "clip.mp4")));
    EXPECT_EQ(execReadAll(single.trashed), "clip");
}

TEST_F(CleanupExecutionTest, TransferThatCannotFinishLeavesNoPartialAndTheSourceUntouched)
{
    // prepare sets up the obstacle and has to run after the tree was rebuilt, because it may link
    // to files in it or arm a fault. message is the full text expected from the exception.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString message;
    };
    const std::vector<Case> cases{
        {"link inside",
         [&] { ASSERT_TRUE(QFile::link(at(place, "Projekt/a.mov"), at(place, "Projekt/Tief/verweis"))); },
         QStringLiteral("Tief/verweis: ist eine Verknüpfung")},
        {"copy differs",
         [&] { faults::add(faults::corruptRead(faults::Effect::flipByte).onPath(".morvane-teil/Tief")); },
         QStringLiteral("Tief/b.txt: Kopie nicht gleich")},
        {"target appears",
         [&] {
             // The folder appears during an fsync below Archiv, when the transfer is already under
             // way, so a check made at the start cannot see it. It is empty, and rename() may
             // replace an empty folder with another folder, so the last step must refuse to
             // replace.
             faults::add(faults::run(faults::Call::fsync,
                                     [&] {
                                         if (!execThere(at(drive, "Archiv/Projekt")))
                                             QDir().mkpath(at(drive, "Archiv/Projekt"));
                                     })
                             .onPath("Platte/Archiv")
                             .always());
         },
         QStringLiteral("Am Ziel liegt schon etwas.")},
        {"disk full", [&] { faults::add(faults::fail(faults::Call::write, ENOSPC).onPath("morvane-teil")); },
         posix::germanText(ENOSPC)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the fault of the previous case before the tree is built again.
        faults::clear();
        QDir(place).removeRecursively();
        QDir(drive).removeRecursively();
        QDir().mkpath(drive);
        write(at(place, "Projekt/a.mov"), "movie");
        write(at(place, "Projekt/Tief/b.txt"), "text");
        c.prepare();
        try {
            // transferItem reports failure by throwing and not in its result, so returning at all
            // is a test failure here.
            transferItem(driveAction(Action::Kind::transfer, "Projekt", "Archiv/Projekt"), trash);
            ADD_FAILURE() << "no error";
        } catch (const OperationError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        faults::clear();
        EXPECT_FALSE(execThere(at(drive, "Archiv/.Projekt.morvane-teil")));
        EXPECT_EQ(execReadAll(at(place, "Projekt/a.mov")), "movie");
        EXPECT_EQ(execReadAll(at(place, "Projekt/Tief/b.txt")), "text");
        // The source may go to the trash only after the copy is complete, and none of these cases
        // gets that far.
        EXPECT_EQ(trashed, 0);
    }
}

TEST_F(CleanupExecutionTest, UndoTakesBackInReverseOrder)
{
    // A → B → C, then back: C to B before B to A.
    write(at(place, "A/x.jpg"), "X");
    Outcome outcome;
    // Moves the whole folder; the second move then starts from the place where this one ended.
    MoveResult first = move(moveAction("A", "B"), trash);
    MoveResult second = move(moveAction("B", "C"), trash);
    ASSERT_FALSE(first.error);
    ASSERT_FALSE(second.error);
    // Kept in the order in which they happened. The first record says the folder is at B, which is
    // true again only after the second move was taken back.
    outcome.done = first.done + second.done;
    // A trashed empty folder that has been made again meanwhile.
    ASSERT_TRUE(QDir().mkpath(at(place, "Leer")));
    Action empty;
    empty.kind = Action::Kind::trash;
    empty.place = place;
    empty.path = QStringLiteral("Leer");
    empty.junk = OrganizeJunk::Kind::emptyFolders;
    const QString trashedEmpty = trash(at(place, "Leer"));
    // Done is filled by position: the action, the old path, the present path, then the optional
    // details, which a plain trash step leaves empty.
    outcome.done.append(Done{empty, at(place, "Leer"), trashedEmpty, {}, {}, {}, {}, {}});
    // The place is occupied again, but by an empty folder, so there is nothing left for the undo
    // to bring back.
    ASSERT_TRUE(QDir().mkpath(at(place, "Leer")));
    // A trashed file whose place is taken again.
    write(at(place, "weg.jpg"), "old");
    Action gone;
    gone.kind = Action::Kind::trash;
    gone.place = place;
    gone.path = QStringLiteral("weg.jpg");
    outcome.done.append(Done{gone, at(place, "weg.jpg"), trash(at(place, "weg.jpg")), {}, {}, {}, {}, {}});
    write(at(place, "weg.jpg"), "new");
    // A trashed file that has left the Trash.
    write(at(place, "fort.jpg"), "f");
    // Copies the action built for weg.jpg, so only the path has to change.
    Action lost = gone;
    lost.path = QStringLiteral("fort.jpg");
    const QString lostNow = trash(at(place, "fort.jpg"));
    QFile::remove(lostNow);
    outcome.done.append(Done{lost, at(place, "fort.jpg"), lostNow, {}, {}, {}, {}, {}});

    const UndoResult result = undo(outcome, trash);
    // Both moves and the empty folder count. The folder is counted as restored although the
    // trashed one is not moved.
    EXPECT_EQ(result.restored, 3);
    // fort.jpg was appended last and stands first here, because the undo starts at the end of the
    // list.
    EXPECT_EQ(result.failed,
              (QStringList{QStringLiteral("fort.jpg: nicht mehr im Papierkorb oder am neuen Platz"),
                           QStringLiteral("weg.jpg: am alten Platz liegt schon etwas")}));
    EXPECT_EQ(execReadAll(at(place, "A/x.jpg")), "X");
    EXPECT_FALSE(execThere(at(place, "B")));
    EXPECT_FALSE(execThere(at(place, "C")));
    // The file that came later wins over the trashed one; the undo does not overwrite it.
    EXPECT_EQ(execReadAll(at(place, "weg.jpg")), "new");
    EXPECT_TRUE(execThere(trashedEmpty)); // stays in the Trash
}

// A folder moved away, then a later move that makes a folder of that
// name again on its way: the undo takes the later move back with the
// folder it made, and the first folder returns to its old place.
TEST_F(CleanupExecutionTest, UndoRemovesTheFoldersAMoveMadeSoAnEarlierStepCanReturn)
{
    write(at(place, "F/alt.jpg"), "alt");
    write(at(place, "A/f5.jpg"), "f5");
    ASSERT_TRUE(QDir().mkpath(at(place, "A")));
    Outcome outcome;
    // Frees the name F, which the next move then makes again as a new folder.
    const MoveResult away = move(moveAction("F", "A/Teil6"), trash);
    const MoveResult into = move(moveAction("A/f5.jpg", "F/Neu/f5.jpg"), trash);
    ASSERT_FALSE(away.error);
    ASSERT_FALSE(into.error);
    ASSERT_EQ(into.done.size(), 1);
    // The folders are listed from the outside in. Removing them has to go the other way, since F
    // is not empty while F/Neu exists.
    EXPECT_EQ(into.done.at(0).created, (QStringList{at(place, "F"), at(place, "F/Neu")}));
    ASSERT_EQ(away.done.size(), 1);
    EXPECT_FALSE(away.done.at(0).created); // its target's folder was there
    // If the undo of the second move left the empty F behind, the first move could not return to
    // that name.
    outcome.done = away.done + into.done;
    // The record survives its way through a protocol.
    EXPECT_EQ(Done::fromJson(into.done.at(0).toJson()), into.done.at(0));

    const UndoResult result = undo(outcome, trash);
    EXPECT_EQ(result.failed, QStringList());
    EXPECT_EQ(result.restored, 2);
    EXPECT_EQ(execReadAll(at(place, "F/alt.jpg")), "alt");
    EXPECT_EQ(execReadAll(at(place, "A/f5.jpg")), "f5");
    // Neu is gone too, and the folder holds just what it held before the first move.
    EXPECT_EQ(execNamesIn(at(place, "F")), QStringList{QStringLiteral("alt.jpg")});
    EXPECT_EQ(execNamesIn(at(place, "A")), QStringList{QStringLiteral("f5.jpg")});
}

// A folder a move made stays when something else has come into it since.
TEST_F(CleanupExecutionTest, UndoKeepsAFolderAMoveMadeWhenItHoldsSomethingElse)
{
    write(at(place, "a.jpg"), "a");
    Outcome outcome;
    outcome.done = move(moveAction("a.jpg", "Neu/a.jpg"), trash).done;
    ASSERT_EQ(outcome.done.size(), 1);
    // Makes the created folder non-empty by the time of the undo.
    write(at(place, "Neu/b.jpg"), "b");
    const UndoResult result = undo(outcome, trash);
    // Keeping the folder is not reported as a failure, since the moved file itself has returned.
    EXPECT_EQ(result.failed, QStringList());
    EXPECT_EQ(execReadAll(at(place, "a.jpg")), "a");
    EXPECT_EQ(execNamesIn(at(place, "Neu")), QStringList{QStringLiteral("b.jpg")});
}

// The subfolders a merge made in its destination go with its undo.
TEST_F(CleanupExecutionTest, UndoOfAMergeRemovesTheSubfoldersItMade)
{
    write(at(place, "Von/Tief/x.jpg"), "x");
    // Puts a file in the destination beforehand, so the merge finds Nach there and has to make
    // Tief itself.
    write(at(place, "Nach/y.jpg"), "y");
    Outcome outcome;
    const MoveResult merged = move(moveAction("Von", "Nach", true), trash);
    ASSERT_FALSE(merged.error);
    outcome.done = merged.done;
    ASSERT_TRUE(execThere(at(place, "Nach/Tief/x.jpg")));
    const UndoResult result = undo(outcome, trash);
    EXPECT_EQ(result.failed, QStringList());
    EXPECT_EQ(execReadAll(at(place, "Von/Tief/x.jpg")), "x");
    // Tief is gone while Nach, which the merge did not make, keeps its own file.
    EXPECT_EQ(execNamesIn(at(place, "Nach")), QStringList{QStringLiteral("y.jpg")});
}

TEST_F(CleanupExecutionTest, UndoOfCopyAndTransfer)
{
    write(at(place, "Karte/IMG_1.CR3"), "one");
    write(at(place, "Karte/IMG_2.CR3"), "two");
    // Forces the copy of IMG_2 onto its conflict name, so the undo has to find it through the two
    // lists.
    write(at(drive, "Ziel/IMG_2.CR3"), "other");
    const Action copyAction = driveAction(Action::Kind::copy, "Karte", "Ziel");
    const CopyResult copied = copyOriginals(copyAction);
    ASSERT_EQ(copied.copied.size(), 2);
    // Built by hand from the copy's result. The two lists must stay in step, as the undo compares
    // a copy with the source it came from.
    Done copyDone{copyAction, at(place, "Karte"), copied.destination, qint64(2), copied.copied, copied.sources, {}, {}};
    // The source of the first copy changes: that copy stays.
    write(at(place, "Karte/IMG_1.CR3"), "changed");
    // Gives the number of copies taken away. Here that is the one under the conflict name, which
    // still equals its source.
    EXPECT_EQ(undoCopy(copyDone, trash), 1);
    EXPECT_EQ(execReadAll(at(drive, "Ziel/IMG_1.CR3")), "one");
    EXPECT_EQ(execReadAll(at(drive, "Ziel/IMG_2.CR3")), "other");
    // The conflict name is gone. The foreign IMG_2.CR3 was not in the list and is untouched.
    EXPECT_EQ(execNamesIn(at(drive, "Ziel")), (QStringList{QStringLiteral("IMG_1.CR3"), QStringLiteral("IMG_2.CR3")}));

    // Without the list the folder is walked.
    write(at(place, "Karte/IMG_1.CR3"), "one");
    // With the list reset, equal content decides: IMG_1 matches its source again and goes, while
    // the IMG_2 on the drive holds "other" against "two" and stays.
    copyDone.copied.reset();
    EXPECT_EQ(undoCopy(copyDone, trash), 1);
    EXPECT_EQ(execNamesIn(at(drive, "Ziel")), QStringList{QStringLiteral("IMG_2.CR3")});

    // A transfer: the source comes back, the copy goes to the Trash.
    write(at(place, "Projekt/a.mov"), "movie");
    const Action transferAction = driveAction(Action::Kind::transfer, "Projekt", "Projekt");
    const TransferResult moved = transferItem(transferAction, trash);
    Outcome outcome;
    // For a transfer the present path is the trashed source, and the path of the copy goes into a
    // field of its own, so the undo can deal with both.
    outcome.done.append(Done{transferAction, at(place, "Projekt"), moved.trashed, {}, {}, {}, moved.copy, {}});
    const UndoResult result = undo(outcome, trash);
    EXPECT_EQ(result.restored, 1);
    EXPECT_TRUE(result.failed.isEmpty());
    EXPECT_EQ(execReadAll(at(place, "Projekt/a.mov")), "movie");
    EXPECT_FALSE(execThere(at(drive, "Projekt")));
}

TEST_F(CleanupExecutionTest, UndoOfNotesGoesThroughTheHook)
{
    Action note;
    note.kind = Action::Kind::note;
    note.place = place;
    note.path = QStringLiteral("Reise");
    // Neither Reise nor the note exists on disk, so the outcome depends on the hook alone, and one
    // Outcome can serve all cases.
    Outcome outcome;
    outcome.done.append(Done{note, at(place, "Reise"), at(place, "Reise/Notiz.txt"), {}, {}, {}, {}, {}});
    // The hook returns nothing when it has taken the note back and a message when it refuses. An
    // empty hook counts as a failure with a text of its own, not as done.
    struct Case {
        const char* name;
        NoteUndo hook;
        qint64 restored;
        QStringList failed;
    };
    const std::vector<Case> cases{
        {"undone", [](const Done&) { return std::optional<QString>(); }, 1, {}},
        {"refused",
         [](const Done&) { return std::optional<QString>(QStringLiteral("Die Notiz wurde geändert.")); },
         0,
         {QStringLiteral("Reise: Die Notiz wurde geändert.")}},
        {"no hook", NoteUndo(), 0, {QStringLiteral("Reise: Die Notiz kann hier nicht zurückgenommen werden.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UndoResult result = undo(outcome, trash, c.hook);
        EXPECT_EQ(result.restored, c.restored);
        EXPECT_EQ(result.failed, c.failed);
    }
}

TEST_F(CleanupExecutionTest, KilledCopyOrTransferNeverLeavesIncompleteContentUnderAName)
{
    QHash<QString, QByteArray> contents;
    // Six files of 3 MiB, each with its own letter and an X at another offset, so a cut-off or
    // mixed-up file cannot equal the expected one.
    for (int i = 0; i < 6; ++i) {
        QByteArray bytes(3 * 1024 * 1024, char('a' + i));
        bytes[i * 1000] = 'X';
        const QString name = QStringLiteral("IMG_%1.CR3").arg(i);
        contents.insert(name, bytes);
        write(at(place, "Karte/") + name, bytes);
        write(at(place, "Projekt/") + name, bytes);
    }
    // Every name that is not hidden holds the whole content of its source.
    auto checkComplete = [&](const QString& folder) {
        // A folder that does not exist lists no names and passes, which is right for a child
        // killed before it made anything.
        for (const QString& name : execNamesIn(folder)) {
            if (name.startsWith(QLatin1Char('.')))
                continue;
            const QString base = QFileInfo(name).fileName();
            ASSERT_TRUE(contents.contains(base)) << name.toStdString();
            EXPECT_EQ(execReadAll(folder + QLatin1Char('/') + name), contents.value(base)) << name.toStdString();
        }
    };
    // A fixed start value gives the same series of delays in each run, though where the kill lands
    // still depends on the machine.
    unsigned state = 20261217;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // Even rounds copy, odd rounds transfer.
        const bool transfer = round % 2 == 1;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child has to end with _exit. Returning from the test would run the fixture's
        // destructor and delete the temporary folder the parent still uses.
        if (child == 0) {
            if (transfer)
                transferItem(driveAction(Action::Kind::transfer, "Projekt", "Archiv"), trash);
            else
                copyOriginals(driveAction(Action::Kind::copy, "Karte", "Ziel"));
            ::_exit(0);
        }
        // The lowest eight bits are dropped because they vary least in such a generator. The delay
        // is then between 2000 and 151999 microseconds.
        state = state * 1103515245u + 12345u;
        ::usleep(useconds_t(2000 + (state >> 8) % 150'000));
        ::kill(child, SIGKILL);
        // The child may have finished before the signal came, and both endings are acceptable, so
        // the status is not examined. Waiting for it makes sure nothing is still writing during
        // the checks.
        int status = 0;
        ::waitpid(child, &status, 0);
        // Ziel is not emptied between rounds, so later copies also meet files that earlier ones
        // finished.
        checkComplete(at(drive, "Ziel"));
        if (transfer) {
            if (execThere(at(drive, "Archiv"))) {
                // The folder may appear under its final name only with all six files in it.
                EXPECT_EQ(execNamesIn(at(drive, "Archiv")).size(), 6);
                checkComplete(at(drive, "Archiv"));
            }
            // Put everything back for the next round.
            if (!execThere(at(place, "Projekt"))) {
                // The source was already trashed. The child counted in its own copy of trashed, so
                // the entry is 1-Projekt in each such round, and moving it back keeps the bin free
                // for the next.
                const QStringList binned = execNamesIn(bin);
                ASSERT_FALSE(binned.isEmpty());
                ASSERT_TRUE(QDir().rename(bin + QLatin1Char('/') + binned.last(), at(place, "Projekt")));
            }
            QDir(at(drive, "Archiv")).removeRecursively();
            // Clears what a killed transfer left, so the next one starts without the folder or its
            // partial.
            QDir(at(drive, ".Archiv.morvane-teil")).removeRecursively();
        }
        // Also holds when the transfer was killed early: the source is either untouched or back
        // from the bin as a whole.
        checkComplete(at(place, "Projekt"));
    }
}

// A copy or transfer writes only to the drive it was planned on: a drive
// folder on another volume now (an unplugged drive leaves its empty mount
// point on the disk above), or one planned without its volume, is refused
// before anything is written, and the source stays where it is.
TEST_F(CleanupExecutionTest, CopyAndTransferRefuseADriveThatIsNotTheOnePlannedOn)
{
    write(at(place, "Karte/IMG_1.CR3"), "one");
    write(at(place, "Projekt/a.mov"), "movie");
    // First an identity that belongs to no volume here, then none at all; both must be refused
    // alike.
    for (const std::optional<QString>& volume :
         {std::optional<QString>(QStringLiteral("uuid:abgesteckt")), std::optional<QString>()}) {
        SCOPED_TRACE(volume.value_or(QStringLiteral("none")).toStdString());
        Action copy = driveAction(Action::Kind::copy, "Karte", "Ziel");
        // Replaces the identity that driveAction has just read from the drive folder.
        copy.targetVolume = volume;
        const CopyResult copied = copyOriginals(copy);
        EXPECT_EQ(copied.error, QStringLiteral("Das Laufwerk ist nicht da."));
        EXPECT_TRUE(copied.copied.isEmpty());
        Action transfer = driveAction(Action::Kind::transfer, "Projekt", "Archiv/Projekt");
        transfer.targetVolume = volume;
        try {
            transferItem(transfer, trash);
            ADD_FAILURE() << "transferred to a drive that is not there";
        } catch (const OperationError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Das Laufwerk ist nicht da."));
        }
        // Not even the target folders were made, so the refusal comes before the first step on the
        // drive.
        EXPECT_EQ(execNamesIn(drive), QStringList());
        EXPECT_EQ(execReadAll(at(place, "Projekt/a.mov")), "movie");
        EXPECT_EQ(execReadAll(at(place, "Karte/IMG_1.CR3")), "one");
        EXPECT_EQ(trashed, 0);
    }
}

// The same with a real drive: a tmpfs mounted on the drive folder when the
// steps are planned, unmounted before they run.
TEST_F(CleanupExecutionTest, AnUnmountedDriveIsRefusedAndNothingLandsOnTheDiskBelow)
{
    const QByteArray point = QFile::encodeName(drive);
    // Mounting needs privileges that an ordinary test run may lack, so the test is then skipped
    // and not failed.
    if (::mount("tmpfs", point.constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << std::strerror(errno);
    write(at(place, "Karte/IMG_1.CR3"), "one");
    write(at(place, "Projekt/a.mov"), "movie");
    // Built while the tmpfs is mounted, so both actions carry its identity and not that of the
    // disk below.
    const Action copy = driveAction(Action::Kind::copy, "Karte", "Ziel");
    const Action transfer = driveAction(Action::Kind::transfer, "Projekt", "Archiv/Projekt");
    // The result is kept and judged after the unmount. It shows that the same actions were valid
    // while the drive was there, so their later refusal is due to the missing volume.
    const bool checkedWhileMounted =
        !checkCopy(copy, at(place, "Karte")) && !checkTransfer(transfer, at(place, "Projekt"));
    ASSERT_EQ(::umount(point.constData()), 0);
    EXPECT_TRUE(checkedWhileMounted);
    // The checks ahead of a run and the run itself must give the same answer, so both are asked.
    EXPECT_EQ(checkCopy(copy, at(place, "Karte")), QStringLiteral("Das Laufwerk ist nicht da."));
    EXPECT_EQ(checkTransfer(transfer, at(place, "Projekt")), QStringLiteral("Das Laufwerk ist nicht da."));
    EXPECT_EQ(copyOriginals(copy).error, QStringLiteral("Das Laufwerk ist nicht da."));
    EXPECT_THROW(transferItem(transfer, trash), OperationError);
    EXPECT_EQ(execNamesIn(drive), QStringList()); // the empty mount point stays empty
    EXPECT_EQ(execReadAll(at(place, "Projekt/a.mov")), "movie");
    EXPECT_EQ(execReadAll(at(place, "Karte/IMG_1.CR3")), "one");
    EXPECT_EQ(trashed, 0);
}

// The undo of a transfer takes the copy away only while it equals the
// source it restores: a copy edited on the drive since stays, and the undo
// says so.
TEST_F(CleanupExecutionTest, UndoOfATransferKeepsACopyEditedSince)
{
    // edited has three meanings: nullptr leaves the copy alone, an empty text edits the copy
    // itself, and a path names a file below it.
    struct Case {
        const char* name;
        const char* item;
        const char* edited; // below the copy; nullptr: nothing edited
    };
    for (const Case& c :
         {Case{"file edited", "clip.mov", ""}, Case{"file in a folder edited", "Projekt", "Tief/b.txt"},
          Case{"file added to a folder", "Projekt", "neu.txt"}, Case{"untouched", "Projekt", nullptr}}) {
        SCOPED_TRACE(c.name);
        // The previous case leaves a restored source and perhaps a kept copy, so both sides are
        // rebuilt.
        QDir(place).removeRecursively();
        QDir(drive).removeRecursively();
        QDir().mkpath(drive);
        write(at(place, "clip.mov"), "movie");
        write(at(place, "Projekt/a.mov"), "movie");
        write(at(place, "Projekt/Tief/b.txt"), "text");
        const Action action = driveAction(Action::Kind::transfer, c.item, c.item);
        const TransferResult moved = transferItem(action, trash);
        // For clip.mov the copy itself is overwritten. For neu.txt a file is added that the source
        // never had, which also has to count as a change.
        if (c.edited)
            write(*c.edited ? moved.copy + QLatin1Char('/') + QString::fromUtf8(c.edited) : moved.copy, "bearbeitet");
        Outcome outcome;
        outcome.done.append(Done{action, at(place, c.item), moved.trashed, {}, {}, {}, moved.copy, {}});
        const UndoResult result = undo(outcome, trash);
        // The source returns in all four cases; a copy that stays does not make the step count as
        // unrestored.
        EXPECT_EQ(result.restored, 1);
        EXPECT_TRUE(execThere(at(place, c.item)));
        if (c.edited) {
            // The step is counted as restored and listed as failed at the same time, since the
            // source is back but the copy was not removed.
            EXPECT_EQ(result.failed,
                      QStringList{QString::fromUtf8(c.item)
                                  + QStringLiteral(": Die Kopie am Ziel wurde seither geändert und bleibt dort.")});
            EXPECT_EQ(execReadAll(*c.edited ? moved.copy + QLatin1Char('/') + QString::fromUtf8(c.edited) : moved.copy),
                      "bearbeitet");
        } else {
            EXPECT_TRUE(result.failed.isEmpty());
            EXPECT_FALSE(execThere(moved.copy));
        }
    }
}

// A merge of a few thousand files killed half-way: its journal holds every
// move that happened, and the undo takes each of them back.
TEST_F(CleanupExecutionTest, AnUndoAfterAMergeWasKilledTakesBackEveryMove)
{
    constexpr int kFiles = 2500;
    // Spreads the files over 25 subfolders, 100 in each: file 27 goes to Neu/2 because 27 % 25 =
    // 2. Its content is its own number.
    for (int i = 0; i < kFiles; ++i)
        write(place + QStringLiteral("/Neu/%1/IMG_%2.JPG").arg(i % 25).arg(i), QByteArray::number(i));
    write(at(place, "Alt/schon.txt"), "da");
    const QStringList before = filesBelow(at(place, "Neu"));
    ASSERT_EQ(before.size(), kFiles);
    // Lies beside the library and not in it, so it does not turn up in the listings.
    const QString journal = dir.filePath(QStringLiteral("aufraeumen.journal"));
    Action action = moveAction("Neu", "Alt", true);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Slowed down so the kill lands in the middle.
        faults::add(faults::delay(faults::Call::renameat2, 2).always());
        DoneJournal record(journal);
        // The recorder writes the records to the journal while the merge runs. The returned result
        // dies with the child, so the journal is all the parent has.
        mergeMove(at(place, "Neu"), at(place, "Alt"), action, trash, record.recorder());
        ::_exit(0);
    }
    // Killed once a good part has moved, without warning.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Waits until the journal has reached 200 * 150 = 30000 bytes. The deadline keeps a stuck
    // child from blocking the test forever.
    while (QFileInfo(journal).size() < 200 * 150 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // kill() also succeeds on a child that has ended but was not yet waited for, so only the
    // status tells whether the merge was really interrupted.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the merge ended before it was killed";

    // Less one for schon.txt, which was there before the merge.
    const int moved = int(filesBelow(at(place, "Alt")).size()) - 1;
    ASSERT_GT(moved, 0);
    // Together with the check above this proves that the merge stopped somewhere in the middle.
    ASSERT_LT(moved, kFiles);
    Outcome outcome;
    outcome.done = DoneJournal::read(journal);
    // Equal numbers mean that no finished move lacks its record and that no record stands for a
    // move that did not happen.
    EXPECT_EQ(outcome.done.size(), moved);
    const UndoResult result = undo(outcome, trash);
    EXPECT_EQ(result.restored, moved);
    EXPECT_EQ(result.failed, QStringList());
    // Compares the names with those listed before the merge, so files moved before the kill and
    // files never touched must add up to the full set.
    EXPECT_EQ(filesBelow(at(place, "Neu")), before);
    EXPECT_EQ(filesBelow(at(place, "Alt")), QStringList{QStringLiteral("schon.txt")});
}

// After a transfer was killed, the sweep of the drive removes the organize
// copy's partial file and nothing else: not a finished copy, not an item
// the organize rename parks under its hidden name.
TEST_F(CleanupExecutionTest, TheSweepRemovesAKilledTransfersPartialAndNothingElse)
{
    write(at(place, "clip.mov"), QByteArray(4 * 1024 * 1024, 'm'));
    write(at(drive, "fertig.mov"), "fertig");
    // Hidden, but without the partial suffix, so a leading dot alone must not be enough for
    // removal.
    write(at(drive, ".fertig.mov"), "versteckt, aber kein Teilstück");
    // Has both the dot and the suffix of a partial. The sweep must tell it apart by the rest of
    // the name.
    write(at(drive, ".0b7e6c2a-4c1d-4e6f-9a3b-5d2c1e0f9a8b.morvane-teil"), "geparkt beim Umbenennen");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        faults::add(faults::delay(faults::Call::write, 60000).always().onPath("morvane-teil"));
        transferItem(driveAction(Action::Kind::transfer, "clip.mov", "clip.mov"), trash);
        ::_exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Kills no earlier than the partial exists, as there would be nothing to sweep otherwise.
    while (!execThere(at(drive, ".clip.mov.morvane-teil")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The partial has outlived the child, so the transfer was cut off before its final rename.
    ASSERT_TRUE(execThere(at(drive, ".clip.mov.morvane-teil")));

    // The time passed lies 60 seconds ahead, so the partial written a moment ago is older than it.
    const LeftoverPartials::Removed removed =
        LeftoverPartials::sweep(drive, 0, QDateTime::currentDateTimeUtc().addSecs(60));
    EXPECT_EQ(removed.files, 1);
    EXPECT_EQ(execNamesIn(drive),
              (QStringList{QStringLiteral(".0b7e6c2a-4c1d-4e6f-9a3b-5d2c1e0f9a8b.morvane-teil"),
                           QStringLiteral(".fertig.mov"), QStringLiteral("fertig.mov")}));
    // The source was not trashed, so removing the partial loses nothing.
    EXPECT_EQ(execReadAll(at(place, "clip.mov")), QByteArray(4 * 1024 * 1024, 'm'));
}

// A transfer of a whole folder killed while it copies leaves its partial
// folder, files and subfolders in it; the sweep removes that folder as a
// whole, and neither a finished folder nor a folder the organize rename
// parks under its hidden name.
TEST_F(CleanupExecutionTest, TheSweepRemovesAKilledFolderTransfersPartialFolder)
{
    // The first file is small and written without delay, the second is large and slowed down, so
    // the kill finds one finished and one still being written.
    write(at(place, "Projekt/Tag1/a.mov"), QByteArray(64 * 1024, 'a'));
    write(at(place, "Projekt/Tag2/b.mov"), QByteArray(4 * 1024 * 1024, 'b'));
    write(at(drive, "Fertig/c.mov"), "fertig");
    write(at(drive, ".0b7e6c2a-4c1d-4e6f-9a3b-5d2c1e0f9a8b.morvane-teil/d.mov"), "geparkt beim Umbenennen");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        faults::add(faults::delay(faults::Call::write, 60000).always().onPath("Tag2/b.mov"));
        transferItem(driveAction(Action::Kind::transfer, "Projekt", "Projekt"), trash);
        ::_exit(0);
    }
    // Waiting for the second file, and not just for the partial folder, makes sure that the folder
    // already has content in two subfolders.
    const QString stalled = at(drive, ".Projekt.morvane-teil/Tag2/b.mov");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!execThere(stalled) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(execThere(stalled));
    // The partial folder holds a complete file as well, which must go with the rest.
    ASSERT_EQ(execReadAll(at(drive, ".Projekt.morvane-teil/Tag1/a.mov")), QByteArray(64 * 1024, 'a'));

    const LeftoverPartials::Removed removed =
        LeftoverPartials::sweep(drive, 0, QDateTime::currentDateTimeUtc().addSecs(60));
    // Counts the files a.mov and b.mov; the folders around them are not counted.
    EXPECT_EQ(removed.files, 2);
    EXPECT_EQ(
        execNamesIn(drive),
        (QStringList{QStringLiteral(".0b7e6c2a-4c1d-4e6f-9a3b-5d2c1e0f9a8b.morvane-teil"), QStringLiteral("Fertig")}));
    EXPECT_EQ(execReadAll(at(drive, "Fertig/c.mov")), QByteArray("fertig"));
    // The parked folder must keep its content too, not merely its name.
    EXPECT_EQ(execReadAll(at(drive, ".0b7e6c2a-4c1d-4e6f-9a3b-5d2c1e0f9a8b.morvane-teil/d.mov")),
              QByteArray("geparkt beim Umbenennen"));
    EXPECT_EQ(execReadAll(at(place, "Projekt/Tag2/b.mov")), QByteArray(4 * 1024 * 1024, 'b'));
}
