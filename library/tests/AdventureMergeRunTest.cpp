// Carrying out a confirmed merge plan on a real library tree.

#include "library/AdventureMerge.h"

#include "library/tests/OrganizeTestTree.h"

#include <gtest/gtest.h>

using namespace kelvast;
using namespace kelvast::OrganizeCleanup;

namespace detail_AdventureMergeRunTest {

// `from` is relative to the source adventure and `to` to the target adventure, not to the library;
// the adventure folders are added when the plan becomes actions.
AdventureMerge::Move mergeMove(const char* from, const char* to, qint64 size)
{
    return AdventureMerge::Move{QString::fromUtf8(from), QString::fromUtf8(to), size};
}

} // namespace detail_AdventureMergeRunTest

using namespace detail_AdventureMergeRunTest;

// All four lists of the plan are filled, but only moves and doubles become actions, so five
// entries give three. Clashes and stays must not leak in, since an action is something the run
// carries out on the disk.
TEST(AdventureMergeRun, ActionsAreTheMovesThenTheDoubles)
{
    AdventureMerge::Plan plan;
    plan.moves = {mergeMove("a.jpg", "fotos/a.jpg", 1), mergeMove("b.jpg", "b.jpg", 2)};
    plan.doubles = {mergeMove("c.jpg", "fotos/c.jpg", 3)};
    plan.clashes = {mergeMove("d.jpg", "d.jpg", 4)};
    plan.stays = {QStringLiteral("verweis")};
    const QList<Action> actions = AdventureMerge::actions(plan, QStringLiteral("/Lib"), QStringLiteral("2024/Norwegen"),
                                                          QStringLiteral("2024/Norge"));
    ASSERT_EQ(actions.size(), 3);
    // Both paths get their adventure's folder in front and stay relative to the library, which is
    // held separately in `place`: "a.jpg" becomes "2024/Norwegen/a.jpg", and its target lies below
    // "2024/Norge".
    Action first;
    first.kind = Action::Kind::move;
    first.place = QStringLiteral("/Lib");
    first.path = QStringLiteral("2024/Norwegen/a.jpg");
    first.target = QStringLiteral("2024/Norge/fotos/a.jpg");
    first.bytes = 1;
    EXPECT_EQ(actions.at(0), first);
    EXPECT_EQ(actions.at(1).path, QStringLiteral("2024/Norwegen/b.jpg"));
    // For a double, `path` is the source's copy, the one to be trashed, and `keep` the target's
    // copy that remains. Swapping them would trash the wrong file.
    Action twin;
    twin.kind = Action::Kind::trashDuplicate;
    twin.place = QStringLiteral("/Lib");
    twin.path = QStringLiteral("2024/Norwegen/c.jpg");
    twin.keep = QStringLiteral("2024/Norge/fotos/c.jpg");
    twin.bytes = 3;
    EXPECT_EQ(actions.at(2), twin);
}

// The library is appended only when no given root already names it. "/Lib/" and "/Lib/." count as
// the same folder as "/Lib", and the caller's spelling and order are kept.
TEST(AdventureMergeRun, ProtectedRootsGainTheLibraryOnce)
{
    const QString library = QStringLiteral("/Lib");
    EXPECT_EQ(AdventureMerge::protectedRoots({QStringLiteral("/Backup")}, library),
              (QStringList{QStringLiteral("/Backup"), library}));
    for (const QString& named : {QStringLiteral("/Lib/"), QStringLiteral("/Lib/."), QStringLiteral("/Lib")})
        EXPECT_EQ(AdventureMerge::protectedRoots({named, QStringLiteral("/Backup")}, library),
                  (QStringList{named, QStringLiteral("/Backup")}));
}

TEST(AdventureMergeRun, MovesDoublesAndTheSweepOfTheSourceAdventure)
{
    testtree::TestTree tree;
    const QString library = tree.path(QStringLiteral("Bibliothek"));
    tree.write(library + QStringLiteral("/2024/Norwegen/fotos/a.jpg"), "a");
    tree.write(library + QStringLiteral("/2024/Norwegen/fotos/b.jpg"), "b");
    // Both planned doubles have 4 bytes on either side, but only c.jpg also has equal content.
    // d.jpg ("mine" against "your") shows that equal size is not enough to trash a file.
    tree.write(library + QStringLiteral("/2024/Norwegen/c.jpg"), "same");
    tree.write(library + QStringLiteral("/2024/Norwegen/d.jpg"), "mine");
    tree.write(library + QStringLiteral("/2024/Norge/c.jpg"), "same");
    tree.write(library + QStringLiteral("/2024/Norge/d.jpg"), "your");
    // An empty folder beside the source adventure, to show that the sweep for emptied folders does
    // not reach beyond the adventure.
    QDir().mkpath(library + QStringLiteral("/2024/Leer"));
    AdventureMerge::Plan plan;
    plan.moves = {mergeMove("fotos/a.jpg", "fotos/a.jpg", 1), mergeMove("fotos/b.jpg", "fotos/b.jpg", 1)};
    plan.doubles = {mergeMove("c.jpg", "c.jpg", 4), mergeMove("d.jpg", "d.jpg", 4)};

    QList<std::pair<qint64, qint64>> progress;
    QList<Outcome> checkpoints;
    const Outcome outcome = AdventureMerge::run(
        plan, library, QStringLiteral("2024/Norwegen"), QStringLiteral("2024/Norge"), std::nullopt, {}, tree.trash,
        [&](qint64 done, qint64 total) {
            progress.append({done, total});
        },
        [&](const Outcome& o) { checkpoints.append(o); });

    // The total is the number of actions, 2 moves and 2 doubles, reported once at 0 before the
    // first. The skipped d.jpg also advances the count, so the display reaches 4 of 4, while
    // removing the emptied folder adds no step.
    EXPECT_EQ(progress, (QList<std::pair<qint64, qint64>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_EQ(testtree::TestTree::files(library + QStringLiteral("/2024")),
              (QMap<QString, QByteArray>{{QStringLiteral("Norge/c.jpg"), "same"},
                                         {QStringLiteral("Norge/d.jpg"), "your"},
                                         {QStringLiteral("Norge/fotos/a.jpg"), "a"},
                                         {QStringLiteral("Norge/fotos/b.jpg"), "b"},
                                         {QStringLiteral("Norwegen/d.jpg"), "mine"}}));
    // The emptied fotos folder went; the adventure, which still holds the
    // differing double, and the folder outside it stay.
    EXPECT_FALSE(tree.there(library + QStringLiteral("/2024/Norwegen/fotos")));
    EXPECT_TRUE(QFileInfo(library + QStringLiteral("/2024/Leer")).isDir());
    // A double that differs does not stop the run: it is reported as skipped with its reason, and
    // both files stay where they are.
    ASSERT_EQ(outcome.skipped.size(), 1);
    EXPECT_EQ(outcome.skipped.at(0).action.path, QStringLiteral("2024/Norwegen/d.jpg"));
    EXPECT_EQ(outcome.skipped.at(0).reason, QStringLiteral("Der Inhalt ist nicht ganz gleich."));
    // Two moves, one trashed double and the removed fotos folder make four. The folder comes last
    // because it is empty only after its files have moved, and it is recorded with its absolute
    // path.
    ASSERT_EQ(outcome.done.size(), 4);
    EXPECT_EQ(outcome.done.last().original, library + QStringLiteral("/2024/Norwegen/fotos"));
    // After the library part, after the run's own final sweep, and once
    // more with the merge's sweep.
    ASSERT_EQ(checkpoints.size(), 3);
    // The last checkpoint equals the returned outcome, so whoever stores each checkpoint ends with
    // the complete record. The first holds 3 entries because the folder has not been removed yet.
    EXPECT_EQ(checkpoints.last(), outcome);
    EXPECT_EQ(checkpoints.at(0).done.size(), 3);
}

TEST(AdventureMergeRun, AWhollyEmptiedAdventureGoesButNotTheFolderHoldingIt)
{
    // Runs once with an adventure below a year folder and once with one directly in the library.
    // In the second round no 2024 folder ever exists, so the year folder check below expects false
    // there.
    for (const QString& source : {QStringLiteral("2024/Norwegen"), QStringLiteral("Norwegen")}) {
        SCOPED_TRACE(qPrintable(source));
        testtree::TestTree tree;
        const QString library = tree.path(QStringLiteral("Bibliothek"));
        // The only file lies one level down, so its move empties both fotos and the adventure
        // itself; the sweep has to remove the inner folder before the outer one is empty.
        tree.write(library + QLatin1Char('/') + source + QStringLiteral("/fotos/a.jpg"), "a");
        QDir().mkpath(library + QStringLiteral("/Ziel"));
        AdventureMerge::Plan plan;
        plan.moves = {mergeMove("fotos/a.jpg", "a.jpg", 1)};
        // The library is passed with a trailing slash, and the emptied adventure below it must
        // still go. Progress and checkpoint functions are left empty, which the run has to accept.
        const Outcome outcome = AdventureMerge::run(plan, library, source, QStringLiteral("Ziel"), std::nullopt,
                                                    {library + QLatin1Char('/')}, tree.trash, {}, {});
        EXPECT_TRUE(outcome.skipped.isEmpty());
        EXPECT_EQ(tree.read(library + QStringLiteral("/Ziel/a.jpg")), "a");
        EXPECT_FALSE(tree.there(library + QLatin1Char('/') + source));
        // The year folder is kept even though it is empty now.
        EXPECT_EQ(QFileInfo(library + QStringLiteral("/2024")).isDir(), source.startsWith(QStringLiteral("2024")));
        EXPECT_TRUE(QFileInfo(library + QStringLiteral("/Ziel")).isDir());
    }
}

// Without moves and doubles there are no actions, so the run reports nothing at all: no opening
// progress call with 0, no checkpoint, and an outcome with neither done nor skipped entries.
TEST(AdventureMergeRun, APlanOfClashesAndStaysDoesNothing)
{
    testtree::TestTree tree;
    const QString library = tree.path(QStringLiteral("Bibliothek"));
    // Same name but 1 byte against 2, which is why the plan lists it as a clash. The source file
    // must still be in place afterwards.
    tree.write(library + QStringLiteral("/A/x.jpg"), "x");
    tree.write(library + QStringLiteral("/B/x.jpg"), "yy");
    AdventureMerge::Plan plan;
    plan.clashes = {mergeMove("x.jpg", "x.jpg", 1)};
    plan.stays = {QStringLiteral("verweis")};
    int progressCalls = 0;
    int checkpointCalls = 0;
    const Outcome outcome = AdventureMerge::run(
        plan, library, QStringLiteral("A"), QStringLiteral("B"), std::nullopt, {}, tree.trash,
        [&](qint64, qint64) { ++progressCalls; }, [&](const Outcome&) { ++checkpointCalls; });
    EXPECT_TRUE(outcome.done.isEmpty());
    EXPECT_TRUE(outcome.skipped.isEmpty());
    EXPECT_EQ(progressCalls, 0);
    EXPECT_EQ(checkpointCalls, 0);
    EXPECT_EQ(tree.read(library + QStringLiteral("/A/x.jpg")), "x");
}
