/*
 * Runs lists of cleanup actions against real files in a test tree and compares what the run
 * records as done and as skipped, and in places what is left on disk. Small builders make the
 * actions; a table of cases shares one loop that prepares a tree, runs the actions with the tree's
 * own trash and turns the outcome into short relative strings. Separate tests cover the empty
 * list, the progress callback, the records and roots that are no longer mounted. The expected
 * reasons are the exact German sentences of the run, so a new wording there has to be followed
 * here.
 */
#include "library/OrganizeCleanupRun.h"

#include "library/OrganizeCleanupFiles.h"
#include "library/OrganizeCloudOnly.h"
#include "library/tests/OrganizeTestTree.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <functional>

#include <unistd.h>

using namespace kelvast;
using namespace kelvast::OrganizeCleanup;

namespace detail_OrganizeCleanupRunTest {

// One case of the run: a tree, the actions, and what the run must record.
struct RunCase {
    // Printed by SCOPED_TRACE with each failure; the cases share their assertions, so nothing else
    // tells them apart.
    const char* name;
    // Called when the folder `place` exists but before the actions are built. A fatal assertion
    // inside returns from the lambda only, so the loop still runs the case after it.
    std::function<void(testtree::TestTree& tree, const QString& place)> prepare;
    // A function and not a list, because the absolute place is known only once the loop has made
    // the tree.
    std::function<QList<Action>(const QString& place)> actions;
    QStringList protectedPaths; // relative to the tree
    /// The reasons of the skipped entries, in order.
    QStringList skipped;
    /// `original` → `now` of the done entries, relative to the tree ("<bin>" for the trash).
    QStringList done;
    /// The library, relative to the tree; none when empty.
    QString library = {};
    // Looks at the disk after the run, for cases whose records can't show that a file was left
    // alone. An empty function is skipped.
    std::function<void(testtree::TestTree& tree, const QString& place)> verify = {};
};

// Sets `junk` for the kind `trash` only, and to emptyFolders whatever the path holds. A
// `trashDuplicate` made here has no junk kind, and its caller still has to set `keep`.
Action runAction(Action::Kind kind, const QString& place, const QString& path)
{
    Action action;
    action.kind = kind;
    action.place = place;
    action.path = path;
    if (kind == Action::Kind::trash)
        action.junk = OrganizeJunk::Kind::emptyFolders;
    return action;
}

// `merges` is an optional, so it stays absent unless asked for; writing false would give a
// different value.
Action runMove(const QString& place, const QString& path, const QString& target, bool merges = false)
{
    Action action = runAction(Action::Kind::move, place, path);
    action.target = target;
    if (merges)
        action.merges = true;
    return action;
}

// Paths below the bin shrink to "<bin>", so a case need not know which name an item gets in the
// trash. The slash in the test keeps a sibling whose name merely begins like the bin's from
// matching. Other paths lose the tree's prefix: `Ort/a.jpg` stays.
QString relativeTo(const testtree::TestTree& tree, const QString& path)
{
    if (path.startsWith(tree.bin + QLatin1Char('/')))
        return QStringLiteral("<bin>");
    return QDir(tree.dir.path()).relativeFilePath(path);
}

} // namespace detail_OrganizeCleanupRunTest

using namespace detail_OrganizeCleanupRunTest;

TEST(OrganizeCleanupRun, AnEmptyListGivesAnEmptyOutcomeAndNoProgress)
{
    testtree::TestTree tree;
    // A second of slack on both sides lets a date cut to whole seconds pass too: 12:00:05.9 cut to
    // 12:00:05 still lies after 12:00:04.9.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    int calls = 0;
    const Outcome outcome = run({}, {}, std::nullopt, false, tree.trash, [&](qint64) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(outcome.done.isEmpty());
    EXPECT_TRUE(outcome.skipped.isEmpty());
    EXPECT_GE(outcome.date, before);
    EXPECT_LE(outcome.date, QDateTime::currentDateTimeUtc().addSecs(1));
}

TEST(OrganizeCleanupRun, ProgressComesBeforeEachActionsTestsAlsoForSkippedOnes)
{
    testtree::TestTree tree;
    const QString place = tree.path(QStringLiteral("Ort"));
    tree.write(place + QStringLiteral("/a.jpg"), "a");
    QList<qint64> seen;
    QStringList thereAtProgress;
    // The actions build on each other: the first makes `b.jpg`, the second finds no item, the
    // third needs the `b.jpg` of the first. The folder therefore shows `a.jpg`, then `b.jpg`, then
    // `b.jpg` again, because the skipped action changed nothing.
    const QList<Action> actions{runMove(place, QStringLiteral("a.jpg"), QStringLiteral("b.jpg")),
                                runMove(place, QStringLiteral("fehlt.jpg"), QStringLiteral("c.jpg")),
                                runMove(place, QStringLiteral("b.jpg"), QStringLiteral("d.jpg"))};
    const Outcome outcome = run(actions, {}, std::nullopt, false, tree.trash, [&](qint64 i) {
        seen.append(i);
        // Before the action's tests: its item is untouched still.
        thereAtProgress.append(QDir(place).entryList(QDir::Files).join(QLatin1Char(',')));
    });
    EXPECT_EQ(seen, (QList<qint64>{0, 1, 2}));
    EXPECT_EQ(thereAtProgress,
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(outcome.done.size(), 2);
    // Fatal, since at(0) below must not be reached with an empty list.
    ASSERT_EQ(outcome.skipped.size(), 1);
    EXPECT_EQ(outcome.skipped.at(0).reason, QStringLiteral("Ist nicht mehr da."));
}

TEST(OrganizeCleanupRun, EdgeCases)
{
    const QList<RunCase> cases{
        {"protection skips a move but not a trash step",
         [](auto&, const QString& place) { QDir().mkpath(place + QStringLiteral("/Backup/leer")); },
         [](const QString& place) {
             // The protected path is the parent `Ort/Backup`, so protection has to reach down to
             // `leer`. The order matters: the refused move leaves the folder in place, and the
             // trash step then still finds it.
             return QList<Action>{runMove(place, QStringLiteral("Backup/leer"), QStringLiteral("leer")),
                                  runAction(Action::Kind::trash, place, QStringLiteral("Backup/leer"))};
         },
         {QStringLiteral("Ort/Backup")},
         {QStringLiteral("Gehört zur Bibliothek oder zum Backup.")},
         {QStringLiteral("Ort/Backup/leer -> <bin>")}},
        {"two actions on one item",
         [](auto& tree, const QString& place) { tree.write(place + QStringLiteral("/a.jpg"), "a"); },
         [](const QString& place) {
             // Each action is tested at its turn. The first move has emptied `a.jpg` by then, so
             // the second is skipped and the file stays in `Neu`.
             return QList<Action>{runMove(place, QStringLiteral("a.jpg"), QStringLiteral("Neu/a.jpg")),
                                  runMove(place, QStringLiteral("a.jpg"), QStringLiteral("Anders/a.jpg"))};
         },
         {},
         {QStringLiteral("Ist nicht mehr da.")},
         {QStringLiteral("Ort/a.jpg -> Ort/Neu/a.jpg")}},
        {"a removed root, a note included",
         [](auto&, const QString&) {},
         [](const QString& place) {
             // Nothing creates `Ort/weg`, which is the root of both actions and the library at
             // once. A note makes the folders it needs below its root, as RecordsOfEachKind shows,
             // but a missing root itself must not be made that way.
             OrganizeCloudOnly::Note note{QStringLiteral("2024/Alpen"), QStringLiteral("Bilder/2024/Alpen"),
                                          std::nullopt, 3, 300};
             return QList<Action>{
                 runMove(place + QStringLiteral("/weg"), QStringLiteral("a.jpg"), QStringLiteral("b.jpg")),
                 OrganizeCloudOnly::action(note, place + QStringLiteral("/weg"), QDateTime::currentDateTimeUtc())};
         },
         {},
         {QStringLiteral("Der Ort ist nicht da."), QStringLiteral("Der Ort ist nicht da.")},
         {},
         QStringLiteral("Ort/weg")},
        {"a path with a parent component, asked before the item",
         [](auto& tree, const QString& place) { tree.write(place + QStringLiteral("/b"), "b"); },
         [](const QString& place) {
             // There is no folder `a`, so the file system would find no item under this path,
             // although its text shortens to the existing `b`. The expected reason is the one
             // about the path, which shows that this test comes first.
             return QList<Action>{runMove(place, QStringLiteral("a/../b"), QStringLiteral("c"))};
         },
         {},
         {QStringLiteral("Pfad zeigt aus dem Ort heraus.")},
         {}},
        {"a link item, and an item reached through a link that points out",
         [](auto& tree, const QString& place) {
             tree.write(tree.path(QStringLiteral("Draußen/x.jpg")), "x");
             QDir().mkpath(place);
             ASSERT_TRUE(QFile::link(tree.path(QStringLiteral("Draußen")), place + QStringLiteral("/verweis")));
         },
         [](const QString& place) {
             // The first action names the link itself and is refused as a link. The second has no
             // parent component in its text and leaves the place only through the link, so looking
             // at the text alone would let it pass.
             return QList<Action>{runMove(place, QStringLiteral("verweis"), QStringLiteral("anders")),
                                  runMove(place, QStringLiteral("verweis/x.jpg"), QStringLiteral("x.jpg"))};
         },
         {},
         {QStringLiteral("Ist eine Verknüpfung."), QStringLiteral("Pfad zeigt aus dem Ort heraus.")},
         {},
         {},
         [](auto& tree, const QString&) { EXPECT_EQ(tree.read(tree.path(QStringLiteral("Draußen/x.jpg"))), "x"); }},
        {"a merge with problems for some files records each moved file and one skip",
         [](auto& tree, const QString& place) {
             tree.write(place + QStringLiteral("/Alt/a.jpg"), "a");
             tree.write(place + QStringLiteral("/Alt/b.jpg"), "b");
             tree.write(place + QStringLiteral("/Neu/b.jpg"), "b");
         },
         [](const QString& place) {
             // One action on a folder gives one record per moved file, hence `Ort/Alt/a.jpg` and
             // not `Ort/Alt`. Both `b.jpg` hold the same byte, but `sameToTrash` is not set, so
             // the one in `Alt` counts as blocked.
             return QList<Action>{runMove(place, QStringLiteral("Alt"), QStringLiteral("Neu"), true)};
         },
         {},
         {QStringLiteral("b.jpg: liegt dort schon")},
         {QStringLiteral("Ort/Alt/a.jpg -> Ort/Neu/a.jpg")}},
        {"a trash that fails gives its sentence after the prefix",
         [](auto& tree, const QString& place) {
             QDir().mkpath(place + QStringLiteral("/leer"));
             // The tree's trash fails for `leer` with this sentence; the run must keep it whole
             // and put "Ging nicht: " before it.
             tree.refuse.insert(QStringLiteral("leer"), QStringLiteral("Der Papierkorb ist voll."));
         },
         [](const QString& place) {
             return QList<Action>{runAction(Action::Kind::trash, place, QStringLiteral("leer"))};
         },
         {},
         {QStringLiteral("Ging nicht: Der Papierkorb ist voll.")},
         {}},
        {"two names of one file go through the rename in place, which refuses hard links",
         [](auto& tree, const QString& place) {
             tree.write(place + QStringLiteral("/c.jpg"), "c");
             // A hard link makes two names lead to one file, which is also how two spellings look
             // on a file system that ignores case. The case needs one that tells `c.jpg` from
             // `C.jpg`; elsewhere ::link fails and the assertion reports it.
             ASSERT_EQ(::link(QFile::encodeName(place + QStringLiteral("/c.jpg")).constData(),
                              QFile::encodeName(place + QStringLiteral("/C.jpg")).constData()),
                       0);
         },
         [](const QString& place) {
             return QList<Action>{runMove(place, QStringLiteral("c.jpg"), QStringLiteral("C.jpg"))};
         },
         {},
         {QStringLiteral("Ging nicht: Am Ziel liegt schon etwas.")},
         {}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case, so that moved files, refusals and the bin don't carry over to
        // the next one.
        testtree::TestTree tree;
        const QString place = tree.path(QStringLiteral("Ort"));
        // Made before `prepare`, because some cases prepare nothing and still need an existing
        // place.
        QDir().mkpath(place);
        c.prepare(tree, place);
        QStringList guarded;
        for (const QString& p : c.protectedPaths)
            guarded.append(tree.path(p));
        // The second branch spells out the optional, as std::nullopt and a plain QString have no
        // common type.
        const std::optional<QString> library =
            c.library.isEmpty() ? std::nullopt : std::optional<QString>(tree.path(c.library));
        const Outcome outcome = run(c.actions(place), guarded, library, false, tree.trash);
        QStringList reasons;
        for (const Skipped& s : outcome.skipped)
            reasons.append(s.reason);
        // Whole lists are compared, so a missing, extra or reordered entry fails the case as well
        // as a wrong sentence.
        EXPECT_EQ(reasons, c.skipped);
        QStringList done;
        for (const Done& d : outcome.done)
            done.append(relativeTo(tree, d.original) + QStringLiteral(" -> ") + relativeTo(tree, d.now));
        EXPECT_EQ(done, c.done);
        if (c.verify)
            c.verify(tree, place);
    }
}

TEST(OrganizeCleanupRun, RecordsOfEachKind)
{
    testtree::TestTree tree;
    const QString place = tree.path(QStringLiteral("Ort"));
    tree.write(place + QStringLiteral("/a.jpg"), "same");
    tree.write(place + QStringLiteral("/Kopie/a.jpg"), "same");
    QDir().mkpath(place + QStringLiteral("/leer"));

    // `path` is the copy that goes and `keep` the twin that stays. Without a `keepPlace` the twin
    // is looked for in the same place.
    Action duplicate = runAction(Action::Kind::trashDuplicate, place, QStringLiteral("Kopie/a.jpg"));
    duplicate.keep = QStringLiteral("a.jpg");
    const OrganizeCloudOnly::Note note{QStringLiteral("2026/Neu"), QStringLiteral("Bilder/2026/Neu"), std::nullopt, 1,
                                       10};
    const Action noteAction = OrganizeCloudOnly::action(note, place, QDateTime::currentDateTimeUtc());
    // The indexes 0 to 2 below follow this order, which holds only because nothing is skipped.
    const QList<Action> actions{duplicate, runAction(Action::Kind::trash, place, QStringLiteral("leer")), noteAction};
    const Outcome outcome = run(actions, {}, place, false, tree.trash);
    // The streamed message is evaluated only when the assertion fails, so at(0) is never called on
    // an empty list.
    ASSERT_TRUE(outcome.skipped.isEmpty()) << qPrintable(outcome.skipped.at(0).reason);
    ASSERT_EQ(outcome.done.size(), 3);
    EXPECT_EQ(outcome.done.at(0).action, duplicate);
    EXPECT_EQ(outcome.done.at(0).original, place + QStringLiteral("/Kopie/a.jpg"));
    EXPECT_TRUE(outcome.done.at(0).now.startsWith(tree.bin));
    // Tests that the optional count is absent; a present 0 would fail here.
    EXPECT_FALSE(outcome.done.at(0).files);
    const Done& written = outcome.done.at(2);
    EXPECT_EQ(written.original, place + QStringLiteral("/2026/Neu/Nur in OneDrive.txt"));
    // A note is written and not moved, so both paths of its record are the same.
    EXPECT_EQ(written.now, written.original);
    // Lists just the folders that were missing, outer before inner. The place existed already and
    // the text file is no folder, so neither appears.
    EXPECT_EQ(written.created, (QStringList{place + QStringLiteral("/2026"), place + QStringLiteral("/2026/Neu")}));
    EXPECT_EQ(QString::fromUtf8(tree.read(written.now)), *noteAction.note);
    // The twin that stays is untouched.
    EXPECT_EQ(tree.read(place + QStringLiteral("/a.jpg")), "same");
}

// A drive root that was a mounted volume when surveyed and is now a plain
// folder (an unplugged drive's mount point): nothing runs on it or onto it.
TEST(OrganizeCleanupRun, ARootThatIsNoLongerAMountRootIsRefused)
{
    testtree::TestTree tree;
    const QString place = tree.path(QStringLiteral("Ort"));
    const QString drive = tree.path(QStringLiteral("Laufwerk"));
    tree.write(place + QStringLiteral("/Karte/IMG_1.CR3"), "raw");
    tree.write(drive + QStringLiteral("/a.jpg"), "a");
    // The precondition of everything below: were the folder a mount root, the refusals would have
    // no ground.
    ASSERT_FALSE(isMountRoot(drive));

    // Here only the target lies on the drive; the source in `Ort` is fine. The transfer is the
    // same action with another kind.
    Action copy = runAction(Action::Kind::copy, place, QStringLiteral("Karte"));
    copy.target = QStringLiteral("Ziel");
    copy.targetPlace = drive;
    copy.targetVolume = QStringLiteral("egal");
    Action transfer = copy;
    transfer.kind = Action::Kind::transfer;
    // The item to trash is in an existing place, and only the twin to keep is on the drive.
    // Without the drive nothing proves that a twin remains.
    Action twin = runAction(Action::Kind::trashDuplicate, place, QStringLiteral("Karte/IMG_1.CR3"));
    twin.keep = QStringLiteral("a.jpg");
    twin.keepPlace = drive;
    const Action onDrive = runMove(drive, QStringLiteral("a.jpg"), QStringLiteral("b.jpg"));
    // The volume ends in a slash while the actions name the drive without one, so the comparison
    // must not depend on it.
    const QStringList volumes{drive + QLatin1Char('/')};

    // The sentence depends on the role of the root: "Ort" for the action's own place, "Laufwerk"
    // for a target or the place of the kept twin.
    EXPECT_EQ(check(onDrive, volumes), QStringLiteral("Der Ort ist nicht da."));
    EXPECT_EQ(check(copy, volumes), QStringLiteral("Das Laufwerk ist nicht da."));
    EXPECT_EQ(check(twin, volumes), QStringLiteral("Das Laufwerk ist nicht da."));
    // Without the survey's volumes the move would run.
    EXPECT_EQ(check(onDrive), std::nullopt);

    // The empty braces before `volumes` stand for no progress callback. The transfer is covered
    // here only, not by the checks above.
    const Outcome outcome = run({onDrive, copy, transfer, twin}, {}, std::nullopt, false, tree.trash, {}, volumes);
    EXPECT_TRUE(outcome.done.isEmpty());
    EXPECT_EQ(outcome.skipped.size(), 4);
    EXPECT_EQ(testtree::TestTree::files(drive).keys(), QStringList{QStringLiteral("a.jpg")});
    EXPECT_EQ(tree.read(place + QStringLiteral("/Karte/IMG_1.CR3")), "raw");
    EXPECT_EQ(tree.trashed, 0);
}
