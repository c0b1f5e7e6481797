#include "library/OrganizeRun.h"

#include "files/VolumeCheck.h"
#include "library/OrganizeCleanupFiles.h"
#include "library/OrganizeCleanupRun.h"
#include "library/tests/OrganizeTestTree.h"

#include <gtest/gtest.h>

using namespace kelvast;
using namespace kelvast::OrganizeCleanup;

namespace detail_OrganizeRunTest {

using RunPart = kelvast::OrganizeRun::Part;
using RunState = kelvast::OrganizeRun::State;

struct Report {
    RunPart part;
    RunState state;
    bool operator==(const Report&) const = default;
};

// Everything a run tells its caller.
struct Recorder {
    QList<Report> reports;
    QList<Outcome> checkpoints;
    OrganizeRun::Progress progress()
    {
        return [this](RunPart part, const RunState& state) { reports.append({part, state}); };
    }
    OrganizeRun::Checkpoint checkpoint()
    {
        return [this](const Outcome& outcome) { checkpoints.append(outcome); };
    }
    QList<RunPart> finished() const
    {
        QList<RunPart> parts;
        for (const Report& r : reports)
            if (r.state.kind == RunState::Kind::done || r.state.kind == RunState::Kind::skipped)
                parts.append(r.part);
        return parts;
    }
    std::optional<RunState> last(RunPart part) const
    {
        std::optional<RunState> state;
        for (const Report& r : reports)
            if (r.part == part)
                state = r.state;
        return state;
    }
};

Action runStep(Action::Kind kind, const QString& place, const QString& path,
               std::optional<QString> target = std::nullopt)
{
    Action action;
    action.kind = kind;
    action.place = place;
    action.path = path;
    action.target = std::move(target);
    if (kind == Action::Kind::trash)
        action.junk = OrganizeJunk::Kind::emptyFolders;
    return action;
}

QStringList reasonsOf(const Outcome& outcome)
{
    QStringList reasons;
    for (const Skipped& s : outcome.skipped)
        reasons.append(s.reason);
    return reasons;
}

} // namespace detail_OrganizeRunTest

using namespace detail_OrganizeRunTest;

TEST(OrganizeRun, PartsAndStates)
{
    EXPECT_EQ(OrganizeRun::allParts().size(), 10);
    for (int raw = 0; raw < 10; ++raw) {
        ASSERT_TRUE(OrganizeRun::partFromRaw(raw));
        EXPECT_EQ(OrganizeRun::id(*OrganizeRun::partFromRaw(raw)), raw);
        EXPECT_EQ(OrganizeRun::allParts().at(raw), *OrganizeRun::partFromRaw(raw));
    }
    EXPECT_FALSE(OrganizeRun::partFromRaw(-1));
    EXPECT_FALSE(OrganizeRun::partFromRaw(10));
    EXPECT_EQ(RunState::running(1, 2), RunState::running(1, 2));
    EXPECT_NE(RunState::running(1, 2), RunState::running(2, 2));

    Plan plan;
    plan.repairs = {runStep(Action::Kind::trash, "/a", "1")};
    plan.copies = {runStep(Action::Kind::copy, "/a", "2")};
    plan.mac = {runStep(Action::Kind::trashDuplicate, "/a", "3")};
    plan.trash = {runStep(Action::Kind::trash, "/a", "4")};
    plan.catalogs = {runStep(Action::Kind::move, "/a", "5")};
    plan.library = {runStep(Action::Kind::move, "/a", "6")};
    plan.moves = {runStep(Action::Kind::move, "/a", "7")};
    plan.notes = {runStep(Action::Kind::note, "/a", "8")};
    for (const RunPart part : OrganizeRun::allParts()) {
        const QList<Action> list = OrganizeRun::actions(part, plan);
        if (part == RunPart::folders || part == RunPart::mirror) {
            EXPECT_TRUE(list.isEmpty());
        } else {
            ASSERT_EQ(list.size(), 1);
            EXPECT_EQ(list.at(0).path, QString::number(OrganizeRun::id(part)));
        }
    }
}

TEST(OrganizeRun, NothingToDo)
{
    testtree::TestTree tree;
    Recorder recorder;
    OrganizeRun::Work work;
    work.folders = QStringList{QStringLiteral("Eingang")}; // without a drive: nothing is made
    const OrganizeRun::Result result =
        OrganizeRun::perform(work, tree.trash, recorder.progress(), recorder.checkpoint());
    EXPECT_EQ(recorder.finished(), OrganizeRun::allParts());
    for (const Report& r : recorder.reports)
        EXPECT_EQ(r.state, RunState::skipped());
    EXPECT_TRUE(recorder.checkpoints.isEmpty());
    EXPECT_TRUE(result.outcome.done.isEmpty());
    EXPECT_TRUE(result.outcome.skipped.isEmpty());
    EXPECT_TRUE(result.parts.isEmpty());
    EXPECT_FALSE(result.created);
    EXPECT_FALSE(result.createFailed);
    EXPECT_EQ(result.swept, 0);
    EXPECT_FALSE(tree.there(tree.path(QStringLiteral("Eingang"))));
}

TEST(OrganizeRun, CreateFolders)
{
    testtree::TestTree tree;
    const QString root = tree.path(QStringLiteral("Platte"));
    QDir().mkpath(root + QStringLiteral("/Da"));
    EXPECT_EQ(OrganizeRun::createFolders({tree.path(QStringLiteral("Absolut")), QStringLiteral("a/../b"), QString(),
                                          QStringLiteral("Da"), QStringLiteral("..")},
                                         root),
              0);
    EXPECT_FALSE(tree.there(tree.path(QStringLiteral("Absolut"))));
    EXPECT_FALSE(tree.there(root + QStringLiteral("/b")));
    EXPECT_EQ(OrganizeRun::createFolders({QStringLiteral("Eins/Zwei/Drei")}, root), 1);
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/Eins/Zwei/Drei")).isDir());

    // A file in the way: the error of that folder, and what came before stays.
    tree.write(root + QStringLiteral("/Datei"), "x");
    EXPECT_THROW(OrganizeRun::createFolders({QStringLiteral("Vorher"), QStringLiteral("Datei/Unter")}, root),
                 OperationError);
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/Vorher")).isDir());

    // Through the run: the count, and a failure reported as such.
    Recorder recorder;
    OrganizeRun::Work work;
    work.drive = root;
    work.folders = QStringList{QStringLiteral("Eingang"), QStringLiteral("Bibliothek")};
    OrganizeRun::Result result = OrganizeRun::perform(work, tree.trash, recorder.progress(), {});
    EXPECT_EQ(result.created, 2);
    EXPECT_EQ(recorder.reports.at(0), (Report{RunPart::folders, RunState::running(0, 2)}));
    EXPECT_EQ(recorder.reports.at(1), (Report{RunPart::folders, RunState::done()}));
    work.folders = QStringList{QStringLiteral("Datei/Unter")};
    result = OrganizeRun::perform(work, tree.trash, {}, {});
    EXPECT_FALSE(result.created);
    EXPECT_TRUE(result.createFailed);
}

TEST(OrganizeRun, ProgressCheckpointsAndTheSweepAfterRepairAndAtTheEnd)
{
    testtree::TestTree tree;
    const QString drive = tree.path(QStringLiteral("Platte"));
    QDir().mkpath(drive + QStringLiteral("/X/Y/leer"));
    tree.write(drive + QStringLiteral("/X/b.jpg"), "b");
    tree.write(drive + QStringLiteral("/Eingang/Alt/c.jpg"), "c");
    OrganizeRun::Work work;
    work.drive = drive;
    work.keep = {QStringLiteral("Eingang")};
    work.actions.insert(RunPart::repair, {runStep(Action::Kind::trash, drive, QStringLiteral("X/Y/leer"))});
    work.actions.insert(
        RunPart::sort,
        {runStep(Action::Kind::move, drive, QStringLiteral("X/b.jpg"), QStringLiteral("Z/b.jpg")),
         runStep(Action::Kind::move, drive, QStringLiteral("Eingang/Alt/c.jpg"), QStringLiteral("Z/c.jpg"))});
    work.actions.insert(RunPart::trash, {}); // an empty list: skipped
    Recorder recorder;
    const OrganizeRun::Result result =
        OrganizeRun::perform(work, tree.trash, recorder.progress(), recorder.checkpoint());

    // Y went with the sweep after repair (X still held b.jpg); X and
    // Eingang/Alt with the final sweep; the kept Eingang stays.
    EXPECT_FALSE(tree.there(drive + QStringLiteral("/X")));
    EXPECT_FALSE(tree.there(drive + QStringLiteral("/Eingang/Alt")));
    EXPECT_TRUE(QFileInfo(drive + QStringLiteral("/Eingang")).isDir());
    EXPECT_EQ(testtree::TestTree::files(drive).keys(),
              (QStringList{QStringLiteral("Z/b.jpg"), QStringLiteral("Z/c.jpg")}));
    EXPECT_EQ(result.swept, 3);
    ASSERT_TRUE(result.parts.contains(RunPart::repair));
    EXPECT_EQ(result.parts.value(RunPart::repair).done.size(), 4); // its own step and the three sweeps
    EXPECT_EQ(result.outcome.done.size(), 6);
    EXPECT_TRUE(result.outcome.skipped.isEmpty()) << qPrintable(reasonsOf(result.outcome).join(", "));

    const QList<Report> sortReports = [&] {
        QList<Report> list;
        for (const Report& r : recorder.reports)
            if (r.part == RunPart::sort)
                list.append(r);
        return list;
    }();
    EXPECT_EQ(sortReports,
              (QList<Report>{{RunPart::sort, RunState::running(0, 2)},
                             {RunPart::sort, RunState::running(1, 2)},
                             {RunPart::sort, RunState::running(2, 2)},
                             {RunPart::sort, RunState::done()}}));
    EXPECT_EQ(recorder.finished(), OrganizeRun::allParts());
    EXPECT_EQ(recorder.last(RunPart::trash), RunState::skipped());
    // After repair (with its sweep), after sort, after the final sweep; each
    // holds all that the one before held.
    ASSERT_EQ(recorder.checkpoints.size(), 3);
    EXPECT_EQ(recorder.checkpoints.at(0).done.size(), 2);
    EXPECT_EQ(recorder.checkpoints.at(1).done.size(), 4);
    EXPECT_EQ(recorder.checkpoints.at(2), result.outcome);
}

// Every done entry of a run reaches the recorder, in the outcome's order:
// a move's record before the item moves, a trashed item's once it lies in
// the Trash; the outcome carries the run's date. A move whose record cannot
// be written does not happen.
TEST(OrganizeRun, EveryStepIsRecordedAndAMoveBeforeItMoves)
{
    testtree::TestTree tree;
    const QString drive = tree.path(QStringLiteral("Platte"));
    QDir().mkpath(drive + QStringLiteral("/X/Y/leer"));
    tree.write(drive + QStringLiteral("/X/b.jpg"), "b");
    tree.write(drive + QStringLiteral("/Neu/1/c.jpg"), "c");
    tree.write(drive + QStringLiteral("/Neu/2/d.jpg"), "d");
    tree.write(drive + QStringLiteral("/Alt/schon.txt"), "da");
    QDir().mkpath(drive + QStringLiteral("/leer"));
    OrganizeRun::Work work;
    work.drive = drive;
    work.date = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53, 120), Qt::UTC);
    work.actions.insert(RunPart::repair, {runStep(Action::Kind::trash, drive, QStringLiteral("X/Y/leer"))});
    work.actions.insert(RunPart::trash, {runStep(Action::Kind::trash, drive, QStringLiteral("leer"))});
    Action merge = runStep(Action::Kind::move, drive, QStringLiteral("Neu"), QStringLiteral("Alt"));
    merge.merges = true;
    work.actions.insert(
        RunPart::sort,
        {runStep(Action::Kind::move, drive, QStringLiteral("X/b.jpg"), QStringLiteral("Z/b.jpg")), merge});
    QList<Done> recorded;
    QStringList wrong;
    const DoneRecorder record = [&](const Done& done) {
        const bool moved = !tree.there(done.original) && tree.there(done.now);
        if (done.action.kind == Action::Kind::move && moved)
            wrong.append(done.original + QStringLiteral(": moved before its record"));
        if (done.action.kind == Action::Kind::trash && !moved)
            wrong.append(done.original + QStringLiteral(": recorded before it was in the Trash"));
        recorded.append(done);
    };
    const OrganizeRun::Result result = OrganizeRun::perform(work, tree.trash, {}, {}, record);
    EXPECT_TRUE(result.outcome.skipped.isEmpty()) << qPrintable(reasonsOf(result.outcome).join(", "));
    EXPECT_EQ(result.outcome.date, *work.date);
    EXPECT_EQ(wrong, QStringList());
    // At least the repair step and its sweep of Y, the trash step, the move
    // and the two files of the merge; then the final sweep.
    EXPECT_GE(result.outcome.done.size(), 6);
    EXPECT_EQ(recorded, result.outcome.done);

    // A recorder that fails keeps every move from happening.
    tree.write(drive + QStringLiteral("/Q/e.jpg"), "e");
    OrganizeRun::Work refused;
    refused.actions.insert(RunPart::sort,
                           {runStep(Action::Kind::move, drive, QStringLiteral("Q/e.jpg"), QStringLiteral("Z/e.jpg"))});
    const OrganizeRun::Result none = OrganizeRun::perform(refused, tree.trash, {}, {}, [](const Done&) {
        throw OperationError(QStringLiteral("Kein Platz mehr auf dem Datenträger."));
    });
    EXPECT_TRUE(none.outcome.done.isEmpty());
    EXPECT_EQ(reasonsOf(none.outcome), QStringList{QStringLiteral("Ging nicht: Kein Platz mehr auf dem Datenträger.")});
    EXPECT_TRUE(tree.there(drive + QStringLiteral("/Q/e.jpg")));
}

// The undo hands each step to its recorder before it takes it back, last
// step first; a step whose record cannot be written stays where it is.
TEST(OrganizeRun, TheUndoRecordsEachStepBeforeItIsTakenBack)
{
    testtree::TestTree tree;
    const QString drive = tree.path(QStringLiteral("Platte"));
    tree.write(drive + QStringLiteral("/a/1.jpg"), "1");
    tree.write(drive + QStringLiteral("/b/2.jpg"), "2");
    OrganizeRun::Work work;
    work.actions.insert(RunPart::sort,
                        {runStep(Action::Kind::move, drive, QStringLiteral("a"), QStringLiteral("Z/a")),
                         runStep(Action::Kind::move, drive, QStringLiteral("b"), QStringLiteral("Z/b"))});
    const OrganizeRun::Result result = OrganizeRun::perform(work, tree.trash, {}, {});
    ASSERT_EQ(result.outcome.done.size(), 2);
    EXPECT_FALSE(isTakenBack(result.outcome.done.at(0)));

    QList<Done> recorded;
    QStringList wrong;
    UndoResult undone = undo(result.outcome, tree.trash, {}, [&](const Done& done) {
        if (isTakenBack(done))
            wrong.append(done.original);
        recorded.append(done);
        if (recorded.size() == 2)
            throw OperationError(QStringLiteral("Kein Platz mehr auf dem Datenträger."));
    });
    EXPECT_EQ(wrong, QStringList());
    EXPECT_EQ(recorded, (QList<Done>{result.outcome.done.at(1), result.outcome.done.at(0)}));
    EXPECT_EQ(undone.restored, 1);
    EXPECT_EQ(undone.failed, QStringList{QStringLiteral("a: Kein Platz mehr auf dem Datenträger.")});
    EXPECT_TRUE(isTakenBack(result.outcome.done.at(1)));
    EXPECT_FALSE(isTakenBack(result.outcome.done.at(0)));
    EXPECT_TRUE(tree.there(drive + QStringLiteral("/Z/a/1.jpg")));
    EXPECT_TRUE(tree.there(drive + QStringLiteral("/b/2.jpg")));
}

TEST(OrganizeRun, TheSweepsKeepLists)
{
    testtree::TestTree tree;
    const QString home = tree.path(QStringLiteral("Heim"));
    const QString library = home + QStringLiteral("/Lib");
    tree.write(home + QStringLiteral("/Pictures/Reise/a.jpg"), "a");
    tree.write(library + QStringLiteral("/Top/Sub/b.jpg"), "b");
    QDir().mkpath(library + QStringLiteral("/.versteckt/x/leer"));
    OrganizeRun::Work work;
    work.library = library;
    work.protectedPaths = {library};
    work.actions.insert(
        RunPart::trash,
        {runStep(Action::Kind::move, home, QStringLiteral("Pictures/Reise/a.jpg"), QStringLiteral("Woanders/a.jpg")),
         runStep(Action::Kind::trash, home, QStringLiteral("Lib/.versteckt/x/leer"))});
    work.actions.insert(
        RunPart::library,
        {runStep(Action::Kind::move, home, QStringLiteral("Lib/Top/Sub/b.jpg"), QStringLiteral("Lib/Anders/b.jpg"))});
    const OrganizeRun::Result result = OrganizeRun::perform(work, tree.trash, {}, {});
    EXPECT_TRUE(result.outcome.skipped.isEmpty()) << qPrintable(reasonsOf(result.outcome).join(", "));
    // A standard folder of a computer place stays; its emptied child goes.
    EXPECT_TRUE(QFileInfo(home + QStringLiteral("/Pictures")).isDir());
    EXPECT_FALSE(tree.there(home + QStringLiteral("/Pictures/Reise")));
    // In the library: its top folder that held the emptied one stays, and a
    // hidden folder on the way; what lies below them goes.
    EXPECT_TRUE(QFileInfo(library + QStringLiteral("/Top")).isDir());
    EXPECT_FALSE(tree.there(library + QStringLiteral("/Top/Sub")));
    EXPECT_TRUE(QFileInfo(library + QStringLiteral("/.versteckt")).isDir());
    EXPECT_FALSE(tree.there(library + QStringLiteral("/.versteckt/x")));
    EXPECT_EQ(result.swept, 3);
    // The repair part did not run, but the sweep's entries are under it.
    ASSERT_TRUE(result.parts.contains(RunPart::repair));
    EXPECT_EQ(result.parts.value(RunPart::repair).done.size(), 3);
}

TEST(OrganizeRun, OnlyCopiesAndNotesLeaveNothingToSweep)
{
    testtree::TestTree tree;
    const QString library = tree.path(QStringLiteral("Bibliothek"));
    const QString drive = tree.path(QStringLiteral("Platte"));
    tree.write(library + QStringLiteral("/Karte/IMG_1.CR3"), "raw");
    QDir().mkpath(drive);
    Action copy = runStep(Action::Kind::copy, library, QStringLiteral("Karte"), QStringLiteral("Ziel/Karte"));
    copy.targetPlace = drive;
    copy.targetVolume = VolumeCheck::identityOf(drive);
    OrganizeCloudOnly::Note note{QStringLiteral("2024/Alpen"), QStringLiteral("x"), std::nullopt, 1, 1};
    OrganizeRun::Work work;
    work.library = library;
    work.actions.insert(RunPart::copy, {copy});
    work.actions.insert(RunPart::notes, {OrganizeCloudOnly::action(note, library, QDateTime::currentDateTimeUtc())});
    const OrganizeRun::Result result = OrganizeRun::perform(work, tree.trash, {}, {});
    EXPECT_TRUE(result.outcome.skipped.isEmpty()) << qPrintable(reasonsOf(result.outcome).join(", "));
    EXPECT_EQ(result.outcome.done.size(), 2);
    EXPECT_EQ(result.swept, 0);
    EXPECT_FALSE(result.parts.contains(RunPart::repair));
    EXPECT_EQ(tree.read(drive + QStringLiteral("/Ziel/Karte/IMG_1.CR3")), "raw");
}

// The computer part also puts the originals the copy part copied into the
// trash, each only against its identical copy on the drive.
TEST(OrganizeRun, CopyFollowUpsInTheComputerPart)
{
    testtree::TestTree tree;
    const QString mac = tree.path(QStringLiteral("Rechner"));
    const QString drive = tree.path(QStringLiteral("Platte"));
    tree.write(mac + QStringLiteral("/Karte/IMG_1.CR3"), "one");
    tree.write(mac + QStringLiteral("/Karte/IMG_2.CR3"), "two");
    QDir().mkpath(drive);
    Action copy = runStep(Action::Kind::copy, mac, QStringLiteral("Karte"), QStringLiteral("Eingang/Karte"));
    copy.targetPlace = drive;
    copy.targetVolume = VolumeCheck::identityOf(drive);
    OrganizeRun::Work work;
    work.drive = drive;
    work.actions.insert(RunPart::copy, {copy});
    work.actions.insert(RunPart::mac, {});
    const OrganizeRun::Result result = OrganizeRun::perform(work, tree.trash, {}, {});
    ASSERT_TRUE(result.parts.contains(RunPart::mac));
    EXPECT_EQ(result.parts.value(RunPart::mac).done.size(), 2);
    EXPECT_FALSE(tree.there(mac + QStringLiteral("/Karte/IMG_1.CR3")));
    EXPECT_EQ(tree.read(drive + QStringLiteral("/Eingang/Karte/IMG_1.CR3")), "one");
    const Action& followUp = result.parts.value(RunPart::mac).done.at(0).action;
    EXPECT_EQ(followUp.kind, Action::Kind::trashDuplicate);
    EXPECT_EQ(followUp.keepPlace, drive);
    EXPECT_EQ(followUp.bytes, 3);

    // Unequal lists give nothing; the part's own step is not doubled.
    Done record;
    record.action = copy;
    record.original = mac + QStringLiteral("/Karte");
    record.now = drive + QStringLiteral("/Eingang/Karte");
    record.copied = QStringList{QStringLiteral("IMG_1.CR3"), QStringLiteral("IMG_2.CR3")};
    record.sources = QStringList{QStringLiteral("IMG_1.CR3")};
    Outcome copied;
    copied.done = {record};
    EXPECT_TRUE(OrganizeRun::copyFollowUps(copied, {}).isEmpty());
    copied.done[0].sources = record.copied;
    const QList<Action> both = OrganizeRun::copyFollowUps(copied, {});
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both.at(1).path, QStringLiteral("Karte/IMG_2.CR3"));
    EXPECT_EQ(both.at(1).keep, QStringLiteral("Eingang/Karte/IMG_2.CR3"));
    EXPECT_EQ(OrganizeRun::copyFollowUps(copied, {both.at(0)}), QList<Action>{both.at(1)});
}

TEST(OrganizeRun, KeepPathsFollowEarlierMoves)
{
    testtree::TestTree tree;
    const QString drive = tree.path(QStringLiteral("Platte"));
    tree.write(drive + QStringLiteral("/Alt/orig.jpg"), "same");
    tree.write(drive + QStringLiteral("/Lose/kopie.jpg"), "same");
    tree.write(drive + QStringLiteral("/Sub/A/x.jpg"), "x");
    tree.write(drive + QStringLiteral("/Sub/dup.jpg"), "x");
    Action twin = runStep(Action::Kind::trashDuplicate, drive, QStringLiteral("Lose/kopie.jpg"));
    twin.keep = QStringLiteral("Alt/orig.jpg");
    // Its keep root is Sub; the move carries its keep out of Sub.
    Action outside = runStep(Action::Kind::trashDuplicate, drive, QStringLiteral("Sub/dup.jpg"));
    outside.keep = QStringLiteral("A/x.jpg");
    outside.keepPlace = drive + QStringLiteral("/Sub");
    OrganizeRun::Work work;
    work.actions.insert(RunPart::catalogs,
                        {runStep(Action::Kind::move, drive, QStringLiteral("Alt"), QStringLiteral("Neu")),
                         runStep(Action::Kind::move, drive, QStringLiteral("Sub/A"), QStringLiteral("Anders/A"))});
    work.actions.insert(RunPart::sort, {twin, outside});
    const OrganizeRun::Result result = OrganizeRun::perform(work, tree.trash, {}, {});
    const Outcome sort = result.parts.value(RunPart::sort);
    ASSERT_EQ(sort.done.size(), 1);
    EXPECT_EQ(sort.done.at(0).action.keep, QStringLiteral("Neu/orig.jpg"));
    ASSERT_EQ(sort.skipped.size(), 1);
    EXPECT_EQ(sort.skipped.at(0).action.keep, QStringLiteral("A/x.jpg"));
    EXPECT_EQ(sort.skipped.at(0).reason, QStringLiteral("Die Kopie, die bleibt, ist nicht da."));
    EXPECT_EQ(tree.read(drive + QStringLiteral("/Sub/dup.jpg")), "x");

    QList<Action> list{twin};
    OrganizeRun::carryKeepPaths(list, {});
    EXPECT_EQ(list.at(0).keep, twin.keep);
}

// The run's folder moves are repeated in the mirror, the library's backup
// folder, even though the backup is protected.
TEST(OrganizeRun, MirrorRepeatsFolderMovesInTheBackup)
{
    testtree::TestTree tree;
    const QString library = tree.path(QStringLiteral("Bibliothek"));
    const QString backup = tree.path(QStringLiteral("Backup"));
    tree.write(library + QStringLiteral("/2024/Alt/a.jpg"), "a");
    tree.write(backup + QStringLiteral("/2024/Alt/a.jpg"), "a");
    tree.write(backup + QStringLiteral("/2024/Alt/b.jpg"), "b");
    OrganizeRun::Work work;
    work.library = library;
    work.mirror = backup;
    work.protectedPaths = {library, backup + QLatin1Char('/')};
    work.actions.insert(RunPart::library,
                        {runStep(Action::Kind::move, library, QStringLiteral("2024/Alt"), QStringLiteral("2024/Neu"))});
    work.actions.insert(RunPart::mirror, {});
    Recorder recorder;
    const OrganizeRun::Result result = OrganizeRun::perform(work, tree.trash, recorder.progress(), {});
    EXPECT_TRUE(result.outcome.skipped.isEmpty()) << qPrintable(reasonsOf(result.outcome).join(", "));
    EXPECT_EQ(recorder.last(RunPart::mirror), RunState::done());
    EXPECT_EQ(testtree::TestTree::files(backup).keys(),
              (QStringList{QStringLiteral("2024/Neu/a.jpg"), QStringLiteral("2024/Neu/b.jpg")}));
    EXPECT_EQ(testtree::TestTree::files(library).keys(), QStringList{QStringLiteral("2024/Neu/a.jpg")});

    // Without folder moves of the run, the mirror has nothing to do.
    Recorder second;
    work.actions.remove(RunPart::library);
    OrganizeRun::perform(work, tree.trash, second.progress(), {});
    EXPECT_EQ(second.last(RunPart::mirror), RunState::skipped());
    // Without a mirror folder neither.
    Recorder third;
    work.mirror.reset();
    work.actions.insert(
        RunPart::library,
        {runStep(Action::Kind::move, library, QStringLiteral("2024/Neu"), QStringLiteral("2024/Wieder"))});
    OrganizeRun::perform(work, tree.trash, third.progress(), {});
    EXPECT_EQ(third.last(RunPart::mirror), RunState::skipped());
    EXPECT_EQ(testtree::TestTree::files(backup).keys(),
              (QStringList{QStringLiteral("2024/Neu/a.jpg"), QStringLiteral("2024/Neu/b.jpg")}));
}

// A drive root that the survey saw mounted and that is now a plain folder:
// no layout folder, no copy, no transfer, no step on it, nothing below it.
TEST(OrganizeRun, AnUnpluggedDrivesMountFolderGetsNothing)
{
    testtree::TestTree tree;
    const QString mac = tree.path(QStringLiteral("Rechner"));
    const QString drive = tree.path(QStringLiteral("Laufwerk"));
    tree.write(mac + QStringLiteral("/Karte/IMG_1.CR3"), "one");
    tree.write(mac + QStringLiteral("/Projekt/a.mov"), "movie");
    QDir().mkpath(drive + QStringLiteral("/Alt"));
    ASSERT_FALSE(isMountRoot(drive));
    Action copy = runStep(Action::Kind::copy, mac, QStringLiteral("Karte"), QStringLiteral("Eingang/Karte"));
    copy.targetPlace = drive;
    copy.targetVolume = VolumeCheck::identityOf(drive); // the folder's volume as it is now
    Action transfer = runStep(Action::Kind::transfer, mac, QStringLiteral("Projekt"), QStringLiteral("Projekte/P"));
    transfer.targetPlace = drive;
    transfer.targetVolume = copy.targetVolume;
    OrganizeRun::Work work;
    work.drive = drive;
    work.folders = QStringList{QStringLiteral("Eingang")};
    work.volumes = {drive};
    work.actions.insert(RunPart::copy, {copy});
    work.actions.insert(RunPart::mac, {});
    work.actions.insert(RunPart::catalogs, {transfer});
    work.actions.insert(RunPart::sort,
                        {runStep(Action::Kind::move, drive, QStringLiteral("Alt"), QStringLiteral("Neu"))});
    const OrganizeRun::Result result = OrganizeRun::perform(work, tree.trash, {}, {});
    EXPECT_TRUE(result.createFailed);
    EXPECT_FALSE(result.created);
    EXPECT_TRUE(result.outcome.done.isEmpty());
    EXPECT_EQ(reasonsOf(result.outcome),
              (QStringList{QStringLiteral("Das Laufwerk ist nicht da."), QStringLiteral("Das Laufwerk ist nicht da."),
                           QStringLiteral("Der Ort ist nicht da.")}));
    EXPECT_EQ(QDir(drive).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Alt")});
    EXPECT_EQ(tree.read(mac + QStringLiteral("/Karte/IMG_1.CR3")), "one");
    EXPECT_EQ(tree.read(mac + QStringLiteral("/Projekt/a.mov")), "movie");
    EXPECT_EQ(tree.trashed, 0);
}
