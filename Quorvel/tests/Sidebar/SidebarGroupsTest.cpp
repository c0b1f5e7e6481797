// The adventure groups of the sidebar over a real library store whose
// arrangement is written to "arrangement.json" in a temporary folder: the
// sections, drops, menus, prompts and the undoable group changes.

#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"
#include "Quorvel/Sidebar/Sidebar.h"
#include "Quorvel/WorkCloud/WorkCloudService.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUndoStack>

namespace quorvel::testing {

namespace detail_sidebargroupstest {

using Kind = SidebarRow::Kind;

/// The rows as "kind title" lines, children indented.
QStringList outline(const QList<SidebarRow>& rows)
{
    // Built once and shared by all calls. A kind without an entry here would give an empty name,
    // so its line would start with a blank and no expected line would match it.
    static const QMap<Kind, QString> names{{Kind::realmSwitch, "realm"},
                                           {Kind::today, "today"},
                                           {Kind::organize, "organize"},
                                           {Kind::assignments, "assignments"},
                                           {Kind::postPlan, "postPlan"},
                                           {Kind::brands, "brands"},
                                           {Kind::unsplash, "unsplash"},
                                           {Kind::section, "section"},
                                           {Kind::trip, "trip"},
                                           {Kind::prepared, "prepared"},
                                           {Kind::placeholder, "placeholder"},
                                           {Kind::block, "block"},
                                           {Kind::item, "item"}};
    QStringList lines;
    // The walk goes two levels deep, a row and its children. Anything below a child would not show
    // up in the lines.
    for (const SidebarRow& row : rows) {
        lines << names.value(row.kind) + QLatin1Char(' ') + row.title;
        for (const SidebarRow& child : row.children)
            lines << QStringLiteral("  ") + names.value(child.kind) + QLatin1Char(' ') + child.title;
    }
    return lines;
}

// Reduces the outline to the lines that concern groups. Top-level lines begin with their kind's
// name and child lines with two blanks, so "today Heute" is dropped while "section Reisen" and "
// trip Alpen" stay in their order.
QStringList adventureRows(const QList<SidebarRow>& rows)
{
    QStringList lines = outline(rows);
    // remove_if only moves the kept lines to the front and returns their new end; erase then cuts
    // the leftover tail, which would otherwise stay in the list.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& line) {
                                   return !line.startsWith(QLatin1String("section"))
                                       && !line.startsWith(QLatin1String("  "));
                               }),
                lines.end());
    return lines;
}

// Plain text with one folder per line, the form the rows' own drag produces too. The caller owns
// the result, so the tests put it into a unique_ptr.
QMimeData* folders(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

} // namespace detail_sidebargroupstest

using namespace detail_sidebargroupstest;

// Adds planned adventures to the shared sidebar fixture. They come from a file, so a test that
// needs them has to write that file and then build a new model on the same services.
class SidebarGroupsTest : public SidebarModelTest {
protected:
    /// Records planned adventures in the support folder and builds the model again.
    void plan(const QList<kelvast::PlannedAdventure>& planned)
    {
        // The old model goes first, so that none is alive while the plans are saved. A pointer or
        // reference taken from the model before this call is no longer usable after it.
        model.reset();
        const QString support = QFileInfo(PlannedAdventureStore::file()).path();
        // Creates the missing parent folders too and succeeds when the folder already exists, so
        // plan can run once per case.
        QDir().mkpath(support);
        kelvast::PlannedAdventureList(planned).save(support);
        model = std::make_unique<AppModel>(services.get());
        // Delivers what the new model has queued while it was built, so that the caller starts
        // from a settled state.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The waiting comes before the removal: a write that finished later could put the file
        // back for the next test. The base class takes its own things down last.
        SupportFile::waitForWrites();
        QFile::remove(PlannedAdventureStore::file());
        SidebarModelTest::TearDown();
    }
    static kelvast::PlannedAdventure planned(const QString& folder, const QString& title)
    {
        // A fixed moment instead of the current time keeps the planned entries the same in each
        // run.
        return {folder, title, QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC), {}, {}, false};
    }
};

// Runs a table of cases through one fixture. Each case gets a new model with its plans, then its
// trips, then a cleared arrangement, then its own changes, and the group rows are compared as
// text.
TEST_F(SidebarGroupsTest, SectionsFollowTheLibraryThePlansAndTheGroups)
{
    const kelvast::Trip alpen = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"));
    const kelvast::Trip anna = adventure(QStringLiteral("2026/Anna"), QStringLiteral("Anna"));
    struct Case {
        const char* what;
        QList<kelvast::Trip> trips;
        QList<kelvast::PlannedAdventure> planned;
        // May be empty for a case that needs no change to the arrangement; the loop tests it
        // before the call, since calling an empty std::function throws.
        std::function<void(LibraryStore&)> arrange;
        QStringList expected;
    };
    const QList<Case> cases{
        {"an empty library shows no section", {}, {}, {}, {}},
        {"only a plan: the adventures section with its planned row",
         {},
         {planned(QStringLiteral("2026/Rom"), QStringLiteral("Rom"))},
         {},
         {"section Abenteuer", "  prepared Rom"}},
        {"a plan hides the placeholder of the adventures section",
         {},
         {planned(QStringLiteral("2026/Rom"), QStringLiteral("Rom"))},
         [](LibraryStore& store) { store.addGroup(QStringLiteral("Reisen")); },
         {"section Abenteuer", "  prepared Rom", "section Reisen", "  placeholder Zieh ein Abenteuer hierher"}},
        {"the people section shows while it holds an adventure",
         {alpen, anna},
         {},
         [](LibraryStore& store) { store.move(QStringLiteral("2026/Anna"), QStringLiteral("menschen")); },
         {"section Abenteuer", "  trip Alpen", "section Menschen", "  trip Anna"}},
        {"emptied again, the people section goes; an empty own group stays",
         {alpen, anna},
         {},
         [](LibraryStore& store) {
             // The move there and back leaves Anna where she began, so the people section may show
             // no trace of having been filled. The own group "Leer" never held anything and still
             // gets its header and placeholder.
             store.move(QStringLiteral("2026/Anna"), QStringLiteral("menschen"));
             store.move(QStringLiteral("2026/Anna"), QStringLiteral("abenteuer"));
             store.addGroup(QStringLiteral("Leer"));
         },
         {"section Abenteuer", "  trip Alpen", "  trip Anna", "section Leer",
          "  placeholder Zieh ein Abenteuer hierher"}},
    };
    for (const Case& entry : cases) {
        // Has to come before the rest of the loop body, because it replaces the model the later
        // lines work on. The services stay the same over all cases, so trips and folder are set
        // anew each time, also when the list is empty.
        plan(entry.planned);
        services->library->setTrips(entry.trips);
        services->library->setFolder(tempPath(QStringLiteral("Bibliothek")));
        // A fresh arrangement for each case.
        for (const kelvast::TripGroup& group : model->library().arrangement().customGroups)
            model->library().removeGroup(group.id);
        // Removing the own groups does not touch the built-in ones. The case before the last
        // leaves Anna in "menschen", and without this move she would start the next case there.
        model->library().move(QStringLiteral("2026/Anna"), QStringLiteral("abenteuer"));
        if (entry.arrange)
            entry.arrange(model->library());
        // rowsFor computes the rows directly from the model's current state, so no row model has
        // to be kept up to date here. The case's text names the failing entry.
        EXPECT_EQ(adventureRows(SidebarModel::rowsFor(model->sidebarFaces(), {})), entry.expected) << entry.what;
    }
}

// Follows a drop from the mime text to the stored arrangement: lines that are no library folder
// are left out, and the row under the pointer decides the group. A drop with no usable line is
// refused as a whole.
TEST_F(SidebarGroupsTest, DropsKeepOnlyLibraryFoldersAndStoreTheArrangement)
{
    setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen")),
              adventure(QStringLiteral("2026/Wald"), QStringLiteral("Wald"))});
    const auto group = model->library().addGroup(QStringLiteral("Reisen"));
    ASSERT_TRUE(group);
    // Created after the group was added, so its first rows already contain the section "Reisen"
    // that is looked up next.
    SidebarModel rows(model->sidebarFaces());
    const QModelIndex reisen = rows.sectionIndex(group->id);
    ASSERT_TRUE(reisen.isValid());

    // Foreign text is refused and changes nothing.
    std::unique_ptr<QMimeData> foreign(folders(QStringLiteral("2026/Unbekannt\n/etc")));
    // Row and column -1 with a valid parent is Qt's form for a drop directly on an item, here the
    // header. Asking and dropping are both tested, as the drop must refuse by itself even if
    // nobody asked before.
    EXPECT_FALSE(rows.canDropMimeData(foreign.get(), Qt::CopyAction, -1, -1, reisen));
    EXPECT_FALSE(rows.dropMimeData(foreign.get(), Qt::CopyAction, -1, -1, reisen));
    EXPECT_TRUE(stored().membership.isEmpty());

    // The row's own drag: its folder as plain text, dropped on the header.
    const QModelIndex alpen = rows.indexOf(SidebarSelection::trip(QStringLiteral("2026/Alpen")));
    // The model hands over a new object that the caller has to delete, as
    // QAbstractItemModel::mimeData prescribes.
    std::unique_ptr<QMimeData> own(rows.mimeData({alpen}));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->text(), QStringLiteral("2026/Alpen"));
    EXPECT_TRUE(rows.dropMimeData(own.get(), Qt::CopyAction, -1, -1, reisen));
    // Read straight after the drop with no events run in between: the stored arrangement must not
    // depend on a later refresh of the rows.
    EXPECT_EQ(stored().groupOf(QStringLiteral("2026/Alpen")), group->id);

    // Two folders at once, one foreign line among them, on the adventures header.
    QCoreApplication::processEvents();
    std::unique_ptr<QMimeData> two(folders(QStringLiteral("2026/Alpen\nfremd\n2026/Wald")));
    // Of the three lines, "fremd" is skipped and the other two are moved; one bad line does not
    // spoil the drop. The header is looked up again, because an index taken before the events ran
    // may belong to replaced rows.
    EXPECT_TRUE(rows.dropMimeData(two.get(), Qt::CopyAction, -1, -1, rows.sectionIndex(QStringLiteral("abenteuer"))));
    const kelvast::TripArrangement back = stored();
    // The adventures group is the default and needs no entry. Alpen's entry for "Reisen" is
    // removed rather than overwritten, and groupOf answers "abenteuer" for a folder without one.
    EXPECT_FALSE(back.membership.contains(QStringLiteral("2026/Alpen")));
    EXPECT_EQ(back.groupOf(QStringLiteral("2026/Wald")), QStringLiteral("abenteuer"));

    // A drop on an adventure row goes into that row's group; on "Heute" nowhere.
    QCoreApplication::processEvents();
    // Wald goes into "Reisen" through the store, and the events that follow let the rows catch up.
    // Only then does Wald's row stand under that section and can serve as the target for Alpen.
    model->library().move(QStringLiteral("2026/Wald"), group->id);
    QCoreApplication::processEvents();
    std::unique_ptr<QMimeData> onRow(folders(QStringLiteral("2026/Alpen")));
    EXPECT_TRUE(rows.dropMimeData(onRow.get(), Qt::CopyAction, -1, -1,
                                  rows.indexOf(SidebarSelection::trip(QStringLiteral("2026/Wald")))));
    EXPECT_EQ(stored().groupOf(QStringLiteral("2026/Alpen")), group->id);
    // The same data was accepted a moment ago, so this refusal comes from the target row and not
    // from the text.
    EXPECT_FALSE(rows.canDropMimeData(onRow.get(), Qt::CopyAction, -1, -1, rows.indexOf(SidebarSelection::today())));
}

// Checks the menus against the arrangement after a drop and after a change of sort. Each menu
// shows the state at the time it was built, so it is requested again after a change.
TEST_F(SidebarGroupsTest, MenusShowCheckmarksAndDateRemovesTheSort)
{
    setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"))});
    const auto group = model->library().addGroup(QStringLiteral("Reisen"));
    model->library().move(QStringLiteral("2026/Alpen"), group->id);
    Sidebar sidebar(model->sidebarFaces());
    QCoreApplication::processEvents();
    // The sidebar owns this model. The reference stays good for the whole test, while indexes are
    // fetched anew after each change.
    SidebarModel& rows = *sidebar.model();

    // The caller owns a context menu; reset later deletes the old one together with its submenus.
    std::unique_ptr<QMenu> row(sidebar.contextMenu(rows.indexOf(SidebarSelection::trip(QStringLiteral("2026/Alpen")))));
    ASSERT_TRUE(row);
    EXPECT_EQ(menuLines(submenu(row.get(), QStringLiteral("Gruppe"))),
              (QStringList{"Abenteuer", "Menschen", "✓ Reisen", "—", "Neue Gruppe …"}));

    // Dragged onto the adventures header: the checkmark moves to the first group.
    std::unique_ptr<QMimeData> data(folders(QStringLiteral("2026/Alpen")));
    rows.dropMimeData(data.get(), Qt::CopyAction, -1, -1, rows.sectionIndex(QStringLiteral("abenteuer")));
    QCoreApplication::processEvents();
    row.reset(sidebar.contextMenu(rows.indexOf(SidebarSelection::trip(QStringLiteral("2026/Alpen")))));
    EXPECT_EQ(menuLines(submenu(row.get(), QStringLiteral("Gruppe"))),
              (QStringList{"✓ Abenteuer", "Menschen", "Reisen", "—", "Neue Gruppe …"}));

    // Header menus: own groups can be renamed and deleted, built-in ones not.
    std::unique_ptr<QMenu> own(sidebar.contextMenu(rows.sectionIndex(group->id)));
    // The order counts beyond this test: the prompt test triggers entries of this menu by
    // position. The separator has a position too, so renaming is 3 and deleting is 4.
    EXPECT_EQ(menuLines(own.get()),
              (QStringList{"Sortieren nach", "—", "Neue Gruppe …", "Gruppe umbenennen …", "Gruppe löschen …"}));
    std::unique_ptr<QMenu> builtIn(sidebar.contextMenu(rows.sectionIndex(QStringLiteral("abenteuer"))));
    EXPECT_EQ(menuLines(builtIn.get()), (QStringList{"Sortieren nach", "—", "Neue Gruppe …"}));

    QMenu* sorts = submenu(own.get(), QStringLiteral("Sortieren nach"));
    // No sort has been stored for the group yet, and "Datum" is checked all the same because date
    // is the fallback.
    EXPECT_EQ(menuLines(sorts), (QStringList{"✓ Datum", "Name", "Zuletzt benutzt"}));
    sorts->actions()[1]->trigger();
    EXPECT_EQ(stored().sorts.value(group->id), kelvast::TripSort::name);
    QCoreApplication::processEvents();
    // Deletes the earlier menu and with it the submenu that sorts points to, which is why sorts is
    // fetched again before its next use.
    own.reset(sidebar.contextMenu(rows.sectionIndex(group->id)));
    sorts = submenu(own.get(), QStringLiteral("Sortieren nach"));
    EXPECT_EQ(menuLines(sorts), (QStringList{"Datum", "✓ Name", "Zuletzt benutzt"}));
    sorts->actions()[0]->trigger();
    // Choosing the default sort takes the group's entry out instead of storing date. The next line
    // reads through sort(), which then falls back to date.
    EXPECT_FALSE(stored().sorts.contains(group->id));
    EXPECT_EQ(model->library().arrangement().sort(group->id), kelvast::TripSort::date);
}

// The view's expanded state and the stored one have to agree in both directions: folding in the
// list writes the arrangement, and the refreshed rows must keep the section folded.
TEST_F(SidebarGroupsTest, CollapsingASectionIsStored)
{
    setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"))});
    Sidebar sidebar(model->sidebarFaces());
    QCoreApplication::processEvents();
    const QModelIndex section = sidebar.model()->sectionIndex(QStringLiteral("abenteuer"));
    ASSERT_TRUE(sidebar.list()->isExpanded(section));
    sidebar.list()->collapse(section);
    EXPECT_TRUE(stored().isCollapsed(QStringLiteral("abenteuer")));
    QCoreApplication::processEvents();
    // Looked up again instead of reusing the earlier index, since the rows may have been rebuilt
    // while the events ran. A rebuild that forgot the stored state would show the section open
    // here.
    EXPECT_FALSE(sidebar.list()->isExpanded(sidebar.model()->sectionIndex(QStringLiteral("abenteuer"))));
    sidebar.list()->expand(sidebar.model()->sectionIndex(QStringLiteral("abenteuer")));
    EXPECT_FALSE(stored().isCollapsed(QStringLiteral("abenteuer")));
}

// Walks one sidebar through the life of a group: cancelled, refused, created, renamed and deleted,
// with the prompt or dialog opened from the menus. The steps build on each other, as renaming and
// deleting need the group made before.
TEST_F(SidebarGroupsTest, PromptsOpenWithTheirNameAndConfirmOnlyAName)
{
    setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"))});
    QWidget window;
    // The window is the parent and deletes the sidebar, so the test does not.
    auto* sidebar = new Sidebar(model->sidebarFaces(), {}, &window);
    window.show();
    QCoreApplication::processEvents();

    // "Neue Gruppe …" starts empty even after a prompt cancelled with text.
    sidebar->openPrompt(GroupPrompt{GroupPrompt::New{}}, QString());
    ASSERT_TRUE(sidebar->promptField());
    // Leaves half a name behind on purpose; the prompt opened next must not show it.
    sidebar->promptField()->setText(QStringLiteral("Halb"));
    sidebar->cancelPrompt();
    EXPECT_FALSE(sidebar->groupPrompt());
    std::unique_ptr<QMenu> menu(sidebar->newMenu());
    menu->actions().last()->trigger();
    ASSERT_TRUE(sidebar->promptField());
    EXPECT_EQ(sidebar->promptField()->text(), QString());
    EXPECT_EQ(sidebar->promptDialog()->windowTitle(), QStringLiteral("Neue Gruppe"));

    // Blanks keep the button off; a line break enables it, but nothing is made.
    const struct {
        const char* text;
        // Blanks and tabs at the ends do not count for the button, but a line break does. " Reisen
        // " therefore enables it and is stored further down as "Reisen".
        bool enabled;
    } names[]{{"", false}, {" \t ", false}, {"\n", true}, {" Reisen ", true}};
    for (const auto& name : names) {
        sidebar->promptField()->setText(QString::fromUtf8(name.text));
        EXPECT_EQ(sidebar->promptConfirm()->isEnabled(), name.enabled) << name.text;
    }
    // The loop ends with " Reisen " in the field, which would make a group if confirmed. The field
    // has to hold the line break again to test the refusal.
    sidebar->promptField()->setText(QStringLiteral("\n"));
    sidebar->confirmPrompt();
    EXPECT_TRUE(model->library().arrangement().customGroups.isEmpty());
    EXPECT_FALSE(sidebar->groupPrompt());

    // From an adventure's menu: the group is made with that adventure in it.
    std::unique_ptr<QMenu> row(
        sidebar->contextMenu(sidebar->model()->indexOf(SidebarSelection::trip(QStringLiteral("2026/Alpen")))));
    // The last entry of the submenu is "Neue Gruppe …". Opened from a row, the prompt remembers
    // that row's adventure until it is confirmed.
    submenu(row.get(), QStringLiteral("Gruppe"))->actions().last()->trigger();
    sidebar->promptField()->setText(QStringLiteral(" Reisen "));
    sidebar->confirmPrompt();
    // Exactly one group also shows that the confirmed line break above stored nothing.
    ASSERT_EQ(stored().customGroups.size(), 1);
    EXPECT_EQ(stored().customGroups[0].name, QStringLiteral("Reisen"));
    EXPECT_EQ(stored().groupOf(QStringLiteral("2026/Alpen")), stored().customGroups[0].id);

    // Renaming opens with the current name.
    QCoreApplication::processEvents();
    // Built while the group is still called "Reisen" and used again after the renaming, for the
    // deletion.
    std::unique_ptr<QMenu> header(sidebar->contextMenu(sidebar->model()->sectionIndex(stored().customGroups[0].id)));
    header->actions()[3]->trigger();
    EXPECT_EQ(sidebar->promptField()->text(), QStringLiteral("Reisen"));
    EXPECT_EQ(sidebar->promptConfirm()->text(), QStringLiteral("Umbenennen"));
    sidebar->promptField()->setText(QStringLiteral("Fernreisen"));
    sidebar->confirmPrompt();
    EXPECT_EQ(stored().customGroups[0].name, QStringLiteral("Fernreisen"));

    // Deleting asks with the group's name and the profile's word.
    header->actions()[4]->trigger();
    ASSERT_TRUE(sidebar->removeDialog());
    // The menu that opened this dialog was built under the old name, so the name has to be read
    // when the entry is triggered, not when the menu is made.
    EXPECT_EQ(sidebar->removeDialog()->text(), QStringLiteral("„Fernreisen“ löschen?"));
    EXPECT_TRUE(sidebar->removeDialog()->informativeText().startsWith(
        QStringLiteral("Die Abenteuer darin stehen danach wieder unter „Abenteuer“.")));
    // Searched by role, because QMessageBox arranges its buttons differently from platform to
    // platform and a fixed position would not hold.
    QAbstractButton* remove = nullptr;
    for (QAbstractButton* button : sidebar->removeDialog()->buttons())
        if (sidebar->removeDialog()->buttonRole(button) == QMessageBox::DestructiveRole)
            remove = button;
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->text(), QStringLiteral("Gruppe löschen"));
    // Runs the button's handlers before it returns, so the result can be checked on the next line.
    remove->click();
    EXPECT_TRUE(stored().customGroups.isEmpty());
    EXPECT_FALSE(sidebar->removing());
}

// Goes back and forth over a stack of three steps: create, rename and delete. Each state is
// compared with the stored arrangement, so that undo must reach the file's content and not just
// the rows.
TEST_F(SidebarGroupsTest, GroupChangesUndoAndRedoOnTheStoredArrangement)
{
    setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen")),
              adventure(QStringLiteral("2026/Wald"), QStringLiteral("Wald"))});
    QUndoStack undo;
    model->setUndoManager(&undo);

    // A new group takes the moved adventure; undo and redo.
    const auto made = model->groupChanges().createGroup(QStringLiteral("Reisen"), {QStringLiteral("2026/Alpen")},
                                                        kelvast::TripSort::name, QStringLiteral("Neue Gruppe"));
    ASSERT_TRUE(made);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Neue Gruppe"));
    // One step covers the group, its member and its sort: a single undo clears the groups and the
    // membership together.
    undo.undo();
    EXPECT_TRUE(stored().customGroups.isEmpty());
    EXPECT_TRUE(stored().membership.isEmpty());
    undo.redo();
    ASSERT_EQ(stored().customGroups.size(), 1);
    // Taken after the redo, as the group has been made a second time by then. All later steps
    // refer to this id.
    const QString reisen = stored().customGroups[0].id;
    EXPECT_EQ(stored().groupOf(QStringLiteral("2026/Alpen")), reisen);
    EXPECT_EQ(stored().sort(reisen), kelvast::TripSort::name);

    // Rename, then delete: the delete shows its toast once, with undo.
    model->groupChanges().renameGroup(reisen, QStringLiteral("Fernreisen"));
    // Goes straight to the library store and so adds no undo step. Wald is thus a member that the
    // create step knows nothing about.
    model->library().move(QStringLiteral("2026/Wald"), reisen);
    // Cleared first, so that the toast checked below can only come from the deletion.
    model->windowState().setToast(std::nullopt);
    model->groupChanges().deleteGroup(reisen, {}, QStringLiteral("Gruppe löschen"));
    ASSERT_TRUE(model->windowState().toast());
    EXPECT_EQ(model->windowState().toast()->text, QStringLiteral("„Fernreisen“ gelöscht · die Ordner bleiben"));
    EXPECT_EQ(model->windowState().toast()->symbol, QStringLiteral("minus.circle"));
    EXPECT_TRUE(model->windowState().toast()->canUndo);
    EXPECT_TRUE(stored().customGroups.isEmpty());
    EXPECT_TRUE(stored().membership.isEmpty());

    // Undo makes it again (under its own id) with its members and sort; the
    // feedback is the only toast.
    model->windowState().setToast(std::nullopt);
    // Takes back the deletion, the latest step. It has to bring back Wald as well, so the delete
    // step needs the members as they were at the deletion, not those the group was created with.
    undo.undo();
    ASSERT_TRUE(model->windowState().toast());
    EXPECT_EQ(model->windowState().toast()->text, QStringLiteral("Widerrufen: Gruppe löschen"));
    ASSERT_EQ(stored().customGroups.size(), 1);
    const QString again = stored().customGroups[0].id;
    // A new id would cut off the older steps, because the rename and create steps find their group
    // by it.
    EXPECT_EQ(again, reisen);
    EXPECT_EQ(stored().customGroups[0].name, QStringLiteral("Fernreisen"));
    EXPECT_EQ(stored().groupOf(QStringLiteral("2026/Alpen")), again);
    EXPECT_EQ(stored().groupOf(QStringLiteral("2026/Wald")), again);
    EXPECT_EQ(stored().sort(again), kelvast::TripSort::name);

    // Redo deletes the re-made group without the deletion toast, undo brings
    // it back once more.
    undo.redo();
    ASSERT_TRUE(model->windowState().toast());
    EXPECT_EQ(model->windowState().toast()->text, QStringLiteral("Wiederholt: Gruppe löschen"));
    EXPECT_TRUE(stored().customGroups.isEmpty());
    undo.undo();
    ASSERT_EQ(stored().customGroups.size(), 1);
    // Older steps find the group under its id: undoing the rename works.
    undo.undo();
    // The deletion was already undone above, so this undo reaches the rename. The direct move of
    // Wald lies between the two but has no step of its own.
    EXPECT_EQ(stored().customGroups[0].name, QStringLiteral("Reisen"));
    undo.undo();
    EXPECT_TRUE(stored().customGroups.isEmpty());
    // With its group gone, Alpen falls back to the default group.
    EXPECT_EQ(stored().groupOf(QStringLiteral("2026/Alpen")), QStringLiteral("abenteuer"));

    // Nothing happens for a built-in group, an empty name or an unchanged one.
    const int steps = undo.count();
    model->groupChanges().deleteGroup(QStringLiteral("menschen"), {}, QStringLiteral("Gruppe löschen"));
    EXPECT_FALSE(
        model->groupChanges().createGroup(QStringLiteral(" \n"), {}, std::nullopt, QStringLiteral("Neue Gruppe")));
    // All three steps are undone at this point but still counted. A pushed step would discard them
    // and leave a count of 1 instead of 3, so even one wrong step would show.
    EXPECT_EQ(undo.count(), steps);
}

// The arrangement is shared by both realms; the realm only filters which adventures are shown in
// it. Switching therefore changes the rows but not the groups.
TEST_F(SidebarGroupsTest, TheWorkRealmHidesPersonalAdventures)
{
    setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen")),
              adventure(QStringLiteral("2026/Kunde"), QStringLiteral("Kunde"))});
    const auto group = model->library().addGroup(QStringLiteral("Privat"));
    model->library().move(QStringLiteral("2026/Alpen"), group->id);
    kelvast::team::TeamConnection connection;
    connection.id = QUuid::createUuid();
    // The connection is what brings an adventure to the work side. Kunde has one and Alpen has
    // none.
    connection.adventureID = QStringLiteral("2026/Kunde");
    services->team->setConnections({connection});
    model->setRealm(kelvast::Realm::work);
    // "Privat" keeps its header but gets no placeholder: the group is not empty, its only
    // adventure is merely hidden here.
    EXPECT_EQ(adventureRows(SidebarModel::rowsFor(model->sidebarFaces(), {})),
              (QStringList{"section Abenteuer", "  trip Kunde", "section Privat"}));
    model->setRealm(kelvast::Realm::personal);
    EXPECT_EQ(adventureRows(SidebarModel::rowsFor(model->sidebarFaces(), {})),
              (QStringList{"section Abenteuer", "  trip Kunde", "section Privat", "  trip Alpen"}));

    // A change of what goes where rebuilds the rows: Alpen only to work
    // leaves the personal side.
    SidebarModel rows(model->sidebarFaces());
    // Works on a copy that is changed and handed back whole; changing the copy alone would have no
    // effect.
    kelvast::CloudRouting routing = model->workCloud().routing();
    routing.setAdventure(QStringLiteral("2026/Alpen"), kelvast::RealmSet{kelvast::Realm::work});
    model->workCloud().setRouting(routing);
    // The rows object is refreshed through the event loop, unlike rowsFor above, so its rows are
    // read only after this.
    QCoreApplication::processEvents();
    // The realm is still personal, so Alpen is missing because of its routing. As on the work
    // side, no placeholder takes its place.
    EXPECT_EQ(adventureRows(rows.rows()), (QStringList{"section Abenteuer", "  trip Kunde", "section Privat"}));
}

} // namespace quorvel::testing
