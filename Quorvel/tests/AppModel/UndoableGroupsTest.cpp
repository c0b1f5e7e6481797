// The undoable changes of the sidebar's own groups over a real library
// store, each step read back from "arrangement.json": a group made with a
// folder from another group, a deleted group coming back under its id with
// its members and sort, and the changes that do nothing.

#include "Quorvel/tests/SidebarTestSupport.h"

#include <QUndoStack>

namespace quorvel::testing {

// The group changes are checked directly after each call, with no waiting, so they and their undo
// steps must have reached the store by the time they return.
class UndoableGroupsTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        model->setUndoManager(&undo);
        // These three paths are the keys under which the arrangement records group membership.
        setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen")),
                  adventure(QStringLiteral("2026/Rom"), QStringLiteral("Rom")),
                  adventure(QStringLiteral("2025/Wald"), QStringLiteral("Wald"))});
    }
    /// The stored groups as "name: members" lines, members in path order.
    QStringList groups() const
    {
        // Groups and memberships come from one read, so each line describes a single state of the
        // store.
        const kelvast::TripArrangement arrangement = stored();
        QStringList lines;
        for (const kelvast::TripGroup& group : arrangement.customGroups) {
            QStringList members;
            // Membership maps a folder path to one group id, so a folder belongs to at most one
            // group and joining another takes it out of the former. Finding a group's members
            // therefore means scanning the whole map.
            for (auto it = arrangement.membership.cbegin(); it != arrangement.membership.cend(); ++it)
                if (it.value() == group.id)
                    members << it.key();
            // Sorting makes the line independent of the map's order. The groups themselves keep
            // their stored order, and one without members gives "Familie: ".
            members.sort();
            lines << group.name + QStringLiteral(": ") + members.join(QLatin1Char(','));
        }
        return lines;
    }

    QUndoStack undo;
};

TEST_F(UndoableGroupsTest, AGroupMadeWithAFolderOfAnotherGroupGivesItBackOnUndo)
{
    const auto family = model->groupChanges().createGroup(QStringLiteral("Familie"), {QStringLiteral("2026/Rom")},
                                                          std::nullopt, QStringLiteral("Neue Gruppe"));
    ASSERT_TRUE(family);
    EXPECT_FALSE(model->windowState().toast());
    // The name is given with surrounding white space and a line break; the group is stored as
    // "Reisen". Taking 2026/Rom moves it out of "Familie".
    const auto travel = model->groupChanges().createGroup(QStringLiteral(" Reisen \n"), {QStringLiteral("2026/Rom")},
                                                          kelvast::TripSort::recent, QStringLiteral("Neue Gruppe"));
    ASSERT_TRUE(travel);
    EXPECT_EQ(travel->name, QStringLiteral("Reisen"));
    EXPECT_EQ(groups(), (QStringList{"Familie: ", "Reisen: 2026/Rom"}));
    EXPECT_EQ(stored().sort(travel->id), kelvast::TripSort::recent);

    // This one step both removes "Reisen" and returns its folder to the group that held it before.
    undo.undo();
    EXPECT_EQ(model->windowState().toast()->text, QStringLiteral("Widerrufen: Neue Gruppe"));
    EXPECT_EQ(groups(), (QStringList{"Familie: 2026/Rom"}));
    undo.redo();
    EXPECT_EQ(model->windowState().toast()->text, QStringLiteral("Wiederholt: Neue Gruppe"));
    EXPECT_EQ(groups(), (QStringList{"Familie: ", "Reisen: 2026/Rom"}));
    // The id is read again from the store, second group in order, so the check does not depend on
    // the redo reusing the id in `travel`.
    EXPECT_EQ(stored().sort(stored().customGroups[1].id), kelvast::TripSort::recent);
    // Undo and redo move along the stack without adding to it, so only the two creations count.
    EXPECT_EQ(undo.count(), 2);
}

TEST_F(UndoableGroupsTest, ADeletedGroupComesBackUnderItsIdSoEarlierStepsStillFindIt)
{
    // The members are passed in a different order from the one `groups()` prints, which sorts them
    // by path.
    const auto group = model->groupChanges().createGroup(
        QStringLiteral("Reisen"),
        {QStringLiteral("2026/Rom"), QStringLiteral("2025/Wald"), QStringLiteral("2026/Alpen")},
        kelvast::TripSort::name, QStringLiteral("Neue Gruppe"));
    ASSERT_TRUE(group);
    model->groupChanges().renameGroup(group->id, QStringLiteral("Fernreisen"));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Gruppe umbenennen"));

    model->windowState().setToast(std::nullopt);
    model->groupChanges().deleteGroup(group->id, {}, QStringLiteral("Gruppe löschen"));
    EXPECT_EQ(model->windowState().toast()->text, QStringLiteral("„Fernreisen“ gelöscht · die Ordner bleiben"));
    EXPECT_EQ(model->windowState().toast()->symbol, QStringLiteral("minus.circle"));
    EXPECT_TRUE(model->windowState().toast()->canUndo);
    EXPECT_TRUE(groups().isEmpty());
    // The folders' entries go with the group; no membership is left pointing at an id that no
    // longer exists.
    EXPECT_TRUE(stored().membership.isEmpty());

    undo.undo();
    EXPECT_EQ(model->windowState().toast()->text, QStringLiteral("Widerrufen: Gruppe löschen"));
    EXPECT_EQ(groups(), (QStringList{"Fernreisen: 2025/Wald,2026/Alpen,2026/Rom"}));
    // The rename step below this one on the stack refers to the group by id, so a fresh id here
    // would leave it without a target.
    EXPECT_EQ(stored().customGroups[0].id, group->id);
    EXPECT_EQ(stored().sort(group->id), kelvast::TripSort::name);

    // The redo deletes again without its own toast.
    undo.redo();
    EXPECT_EQ(model->windowState().toast()->text, QStringLiteral("Wiederholt: Gruppe löschen"));
    EXPECT_TRUE(groups().isEmpty());
    // The stack holds creation, rename and deletion. This undo brings the group back a second
    // time, which leaves the rename as the next step to undo and the creation after it.
    undo.undo();

    // The rename registered before the deletion still finds its group.
    undo.undo();
    EXPECT_EQ(model->windowState().toast()->text, QStringLiteral("Widerrufen: Gruppe umbenennen"));
    EXPECT_EQ(groups(), (QStringList{"Reisen: 2025/Wald,2026/Alpen,2026/Rom"}));
    undo.undo();
    EXPECT_TRUE(groups().isEmpty());
    EXPECT_TRUE(stored().membership.isEmpty());
}

TEST_F(UndoableGroupsTest, ChangesThatChangeNothingLeaveNoStep)
{
    const auto group =
        model->groupChanges().createGroup(QStringLiteral("Reisen"), {}, std::nullopt, QStringLiteral("Neue Gruppe"));
    ASSERT_TRUE(group);
    // The whole arrangement is compared at the end, so an unwanted change to a name, a sort or a
    // membership would show.
    const kelvast::TripArrangement before = stored();
    model->windowState().setToast(std::nullopt);
    // Trimmed, this is the name the group already has. The next two calls try a blank name and an
    // id no group carries.
    model->groupChanges().renameGroup(group->id, QStringLiteral("  Reisen \n"));
    model->groupChanges().renameGroup(group->id, QStringLiteral(" "));
    model->groupChanges().renameGroup(QStringLiteral("weg"), QStringLiteral("Neu"));
    // These two ids belong to built-in groups, which can be neither renamed nor deleted.
    for (const QString& builtIn : {QStringLiteral("abenteuer"), QStringLiteral("menschen")}) {
        model->groupChanges().renameGroup(builtIn, QStringLiteral("Neu"));
        model->groupChanges().deleteGroup(builtIn, {}, QStringLiteral("Gruppe löschen"));
    }
    // A blank name yields no group, and 2026/Rom must not be moved on the way.
    EXPECT_FALSE(model->groupChanges().createGroup(QStringLiteral(" \t"), {QStringLiteral("2026/Rom")}, std::nullopt,
                                                   QStringLiteral("Neue Gruppe")));
    EXPECT_EQ(stored(), before);
    // The one step is the creation at the start.
    EXPECT_EQ(undo.count(), 1);
    EXPECT_FALSE(model->windowState().toast());
}

TEST_F(UndoableGroupsTest, DeletingMovesTheGivenFoldersAfterwards)
{
    const auto home =
        model->groupChanges().createGroup(QStringLiteral("Heimat"), {}, std::nullopt, QStringLiteral("Neue Gruppe"));
    const auto away = model->groupChanges().createGroup(QStringLiteral("Weg"),
                                                        {QStringLiteral("2026/Rom"), QStringLiteral("2025/Wald")},
                                                        std::nullopt, QStringLiteral("Neue Gruppe"));
    ASSERT_TRUE(home && away);
    // The map names a target group for each folder to be moved. 2026/Rom goes to "Heimat", while
    // 2025/Wald is not listed and ends up in no group.
    model->groupChanges().deleteGroup(away->id, {{QStringLiteral("2026/Rom"), home->id}},
                                      QStringLiteral("Zusammenführen"));
    EXPECT_EQ(groups(), (QStringList{"Heimat: 2026/Rom"}));
    undo.undo();
    // Deletion and move are one step: a single undo takes 2026/Rom out of "Heimat" again and
    // restores "Weg" with both folders.
    EXPECT_EQ(groups(), (QStringList{"Heimat: ", "Weg: 2025/Wald,2026/Rom"}));
    undo.redo();
    EXPECT_EQ(groups(), (QStringList{"Heimat: 2026/Rom"}));
}

} // namespace quorvel::testing
