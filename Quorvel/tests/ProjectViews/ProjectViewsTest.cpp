// The campaign projects' dialogs and menus in the main window: the name
// prompt (create at the top, below a parent, rename; Return and Escape),
// the media picker (its labels, the order of what it adds, a project gone
// meanwhile), the project actions and the add-to-project menu, and the
// placeholder project page's menu.

#include "Quorvel/AssignmentViews/Material/MaterialBrowser.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Design/BrandMenu.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/MediaGrid/MediaPageHeader.h"
#include "Quorvel/ProjectPage/ProjectPage.h"
#include "Quorvel/ProjectViews/ProjectMenus.h"
#include "Quorvel/ProjectViews/ProjectPrompt.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "testsupport/WaitAsserts.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace quorvel::testing {

using kelvast::CampaignProject;
using kelvast::UsageMode;

// Each test drives a real main window over the model: a request goes into the model's window
// state, the window puts up the matching sheet, and keys or clicks are sent to it. The results are
// then read back from the project list, the window state and the sidebar selection. Requests take
// effect at once, so the tests look for the sheet right after setting one.
class ProjectViewsTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        // The mode matters to the menus: in backupOnly, for one, the add-to-project submenu is not
        // made at all.
        model->setUsageMode(UsageMode::soloClients);
        // The tests compare whole menus of project names, so projects that are already there would
        // turn up as extra entries.
        for (const CampaignProject& project : model->projects().list().projects())
            model->projects().delete_(project.id);
        window = std::make_unique<MainWindow>(model.get());
        window->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The window works on a plain pointer to the model, so it has to go before the base class
        // takes its own parts down.
        window.reset();
        SidebarModelTest::TearDown();
    }
    QDialog* current() { return window->sheets()->current(); }
    // Null both when no sheet is up and when the sheet is of another kind, so a check of prompt()
    // or picker() covers the two cases at once.
    ProjectPromptDialog* prompt() { return qobject_cast<ProjectPromptDialog*>(current()); }
    ProjectMediaPicker* picker() { return qobject_cast<ProjectMediaPicker*>(current()); }
    CampaignProject make(const QString& name, std::optional<QUuid> parent = std::nullopt)
    {
        return *model->projects().create(name, parent);
    }
    /// The live project; none once it is deleted.
    std::optional<CampaignProject> live(const QUuid& id) const { return model->projects().list().project(id); }
    /// The project, also when it is deleted.
    CampaignProject stored(const QUuid& id) const
    {
        for (const CampaignProject& project : model->projects().list().projects())
            if (project.id == id)
                return project;
        return {};
    }
    // A deleted project stays in the list with a mark, so the mark is checked too. The name must
    // match exactly: finding "Kunde A" after typing blanks around it shows that they were trimmed.
    std::optional<CampaignProject> named(const QString& name) const
    {
        for (const CampaignProject& project : model->projects().list().projects())
            if (project.name == name && !project.isDeleted())
                return project;
        return std::nullopt;
    }
    // Selecting everything first makes the text replace a prefilled name: "Sommer 2026" typed over
    // "Sommer" gives "Sommer 2026", not both in a row. A failed assertion leaves only this helper,
    // and the calling test runs on.
    void type(const QString& text)
    {
        ASSERT_TRUE(prompt());
        QLineEdit* field = prompt()->field();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    // With a prompt up the key goes to its text field, as it would while typing; with any other
    // sheet it goes to the dialog itself. Pending events are worked off afterwards, so the caller
    // sees the state after the sheet has reacted.
    void press(Qt::Key key)
    {
        QWidget* target = prompt() ? static_cast<QWidget*>(prompt()->field()) : current();
        ASSERT_TRUE(target);
        QTest::keyClick(target, key);
        QCoreApplication::processEvents();
    }
    // Separators come out as a dash, so a comparison also checks where the dividers stand and that
    // there are no more of them than expected.
    static QStringList titles(const QMenu& menu)
    {
        QStringList texts;
        for (const QAction* action : menu.actions())
            texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
        return texts;
    }
    // Compares the whole text, including the blanks that indent a subproject: "   C1" is not found
    // as "C1". The first match wins, and null means there is no such entry.
    static QAction* entry(const QMenu& menu, const QString& text)
    {
        for (QAction* action : menu.actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    // Keeps the order in which the project holds its items, so the comparisons check the order as
    // well as the contents.
    static QStringList libraryPaths(const CampaignProject& project)
    {
        QStringList texts;
        for (const kelvast::RelativePath& path : project.items())
            texts << path.string();
        return texts;
    }
    // Numbers are padded to four digits from zero: 3 photos give IMG_0000.JPG, IMG_0001.JPG and
    // IMG_0002.JPG, reached as 2026/Lofoten/IMG_0000.JPG and so on.
    void withLibrary(int photos)
    {
        QStringList names;
        for (int i = 0; i < photos; ++i)
            names << QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        setTrips({adventure(QStringLiteral("2026/Lofoten"), QStringLiteral("Lofoten"), names)});
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(ProjectViewsTest, ThePromptCreatesAtTheTopAndBelowAParentAndRenames)
{
    registerTestFonts();
    // At the top: the trimmed name, its page selected; Return confirms.
    model->windowState().setProjectPrompt(ProjectPrompt::create(std::nullopt));
    ASSERT_TRUE(prompt());
    EXPECT_EQ(prompt()->windowTitle(), QStringLiteral("Neues Projekt"));
    EXPECT_EQ(prompt()->field()->placeholderText(), QStringLiteral("Name"));
    EXPECT_EQ(prompt()->confirmButton()->text(), QStringLiteral("Anlegen"));
    EXPECT_TRUE(prompt()->confirmButton()->isDefault());
    EXPECT_EQ(prompt()->messageLabel()->text(),
              QStringLiteral("Ein Projekt enthält nur Verweise. Kopiert oder verschoben wird nichts."));
    saveGrab(prompt(), QStringLiteral("ProjectPrompt-create"));
    type(QStringLiteral("  Kunde A \t"));
    press(Qt::Key_Return);
    const std::optional<CampaignProject> top = named(QStringLiteral("Kunde A"));
    ASSERT_TRUE(top);
    EXPECT_FALSE(top->parentID);
    // Confirming has three effects that belong together: the request is cleared, the sheet closes,
    // and the sidebar moves to the new project.
    EXPECT_FALSE(model->windowState().projectPrompt());
    EXPECT_FALSE(current());
    EXPECT_EQ(window->rootView()->selection(), SidebarSelection::project(top->id));

    // Below it: the parent's name in the title, the field empty again.
    model->windowState().setProjectPrompt(ProjectPrompt::create(top->id));
    ASSERT_TRUE(prompt());
    EXPECT_EQ(prompt()->windowTitle(), QStringLiteral("Neues Unterprojekt in „Kunde A“"));
    EXPECT_EQ(prompt()->field()->text(), QString());
    type(QStringLiteral(" Sommer "));
    // Confirmed by the button this time, which must do the same as Return. The click does not go
    // through press(), so the events are worked off by hand.
    prompt()->confirmButton()->click();
    QCoreApplication::processEvents();
    const std::optional<CampaignProject> child = named(QStringLiteral("Sommer"));
    ASSERT_TRUE(child);
    EXPECT_EQ(child->parentID, top->id);
    EXPECT_EQ(window->rootView()->selection(), SidebarSelection::project(child->id));

    // Rename: prefilled; a blank text keeps the name; Escape cancels.
    model->windowState().setProjectPrompt(ProjectPrompt::rename(child->id));
    ASSERT_TRUE(prompt());
    EXPECT_EQ(prompt()->windowTitle(), QStringLiteral("Projekt umbenennen"));
    EXPECT_EQ(prompt()->confirmButton()->text(), QStringLiteral("Umbenennen"));
    EXPECT_EQ(prompt()->field()->text(), QStringLiteral("Sommer"));
    type(QStringLiteral("   "));
    press(Qt::Key_Return);
    // Read from the live list again, because child is a copy taken before the rename and would
    // show the old name whatever happened.
    EXPECT_EQ(live(child->id)->name, QStringLiteral("Sommer"));
    model->windowState().setProjectPrompt(ProjectPrompt::rename(child->id));
    type(QStringLiteral("Sommer 2026"));
    // The field holds a valid new name at this point, so an unchanged project shows that Escape
    // drops the text and does not confirm it.
    press(Qt::Key_Escape);
    EXPECT_FALSE(model->windowState().projectPrompt());
    EXPECT_EQ(live(child->id)->name, QStringLiteral("Sommer"));
    model->windowState().setProjectPrompt(ProjectPrompt::rename(child->id));
    type(QStringLiteral("Sommer 2026"));
    press(Qt::Key_Return);
    EXPECT_EQ(live(child->id)->name, QStringLiteral("Sommer 2026"));

    // A blank new name becomes "Neues Projekt"; the field starts empty.
    model->windowState().setProjectPrompt(ProjectPrompt::create(std::nullopt));
    EXPECT_EQ(prompt()->field()->text(), QString());
    // Nothing was typed, so the name comes from the prompt's own fallback. For a rename a blank
    // text keeps the old name instead, since there is one to keep.
    press(Qt::Key_Return);
    EXPECT_TRUE(named(QStringLiteral("Neues Projekt")));
}

TEST_F(ProjectViewsTest, APromptForAParentGoneMeanwhileCreatesNothing)
{
    const CampaignProject parent = make(QStringLiteral("Weg"));
    model->setRequestedSelection(std::nullopt);
    model->windowState().setProjectPrompt(ProjectPrompt::create(parent.id));
    ASSERT_TRUE(prompt());
    // Deleted while its prompt is open, the case in which the request still names a parent that
    // the live list no longer has.
    model->projects().delete_(parent.id);
    // The title was made when the prompt came; a new prompt shows the empty name.
    model->windowState().setProjectPrompt(std::nullopt);
    model->windowState().setProjectPrompt(ProjectPrompt::create(parent.id));
    ASSERT_TRUE(prompt());
    EXPECT_EQ(prompt()->windowTitle(), QStringLiteral("Neues Unterprojekt in „“"));
    // Taken after the deletion, so the comparison at the end covers only what confirming does, not
    // a change the deletion may have caused.
    const std::optional<SidebarSelection> before = window->rootView()->selection();
    type(QStringLiteral("Kind"));
    press(Qt::Key_Return);
    // The project is not created at the top as a substitute. The prompt still closes, and the
    // selection stays where it was.
    EXPECT_FALSE(named(QStringLiteral("Kind")));
    EXPECT_FALSE(model->windowState().projectPrompt());
    EXPECT_EQ(window->rootView()->selection(), before);
}

TEST_F(ProjectViewsTest, APromptWithPathsMakesTheProjectAddsThemAndOpensIt)
{
    // Deliberately out of order (2, 0, 1): a prompt keeps the paths as they were handed over,
    // whereas the media picker sorts what was chosen.
    const QStringList paths{QStringLiteral("2026/Lofoten/IMG_0002.JPG"), QStringLiteral("2026/Lofoten/IMG_0000.JPG"),
                            QStringLiteral("2026/Lofoten/IMG_0001.JPG")};
    model->windowState().setProjectPrompt(ProjectPrompt::create(std::nullopt, paths));
    // The toast goes on a timer of its own: on a loaded machine it may be gone
    // again before the page is built, so what it said is taken as it comes.
    std::optional<Toast> toasted;
    QObject::connect(&model->windowState(), &WindowState::toastChanged, window.get(), [&] {
        // The signal also comes when a toast goes away, and then there is none to read. Without
        // this check that second signal would wipe out the toast just recorded.
        if (model->windowState().toast())
            toasted = model->windowState().toast();
    });
    type(QStringLiteral("Kampagne"));
    press(Qt::Key_Return);
    const std::optional<CampaignProject> made = named(QStringLiteral("Kampagne"));
    ASSERT_TRUE(made);
    EXPECT_EQ(libraryPaths(*made), paths);
    EXPECT_TRUE(toasted);
    EXPECT_EQ(window->rootView()->selection(), SidebarSelection::project(made->id));
}

TEST_F(ProjectViewsTest, ThePickerCountsSortsAndAddsOnlyToALiveProject)
{
    registerTestFonts();
    withLibrary(3);
    const CampaignProject project = make(QStringLiteral("Kunde B"));
    model->windowState().setProjectMediaPicker(ProjectPickerRequest{project.id});
    ASSERT_TRUE(picker());
    EXPECT_EQ(picker()->size(), QSize(860, 620));
    EXPECT_EQ(picker()->titleLabel()->text(), QStringLiteral("Medien für „Kunde B“"));
    EXPECT_EQ(picker()->browser()->height(), 440);
    // Three forms of the button: disabled without a number for nothing chosen, a wording of its
    // own for a single file, and from there a number grouped the German way, so 1234 reads
    // "1.234".
    const struct {
        qsizetype chosen;
        const char* label;
        bool enabled;
    } labels[]{{0, "Hinzufügen", false}, {1, "Eine Datei hinzufügen", true}, {1234, "1.234 Dateien hinzufügen", true}};
    for (const auto& c : labels) {
        QSet<QString> chosen;
        // These paths are not in the library, which has three photos. The label goes by the size
        // of the chosen set alone, so 1234 files need not exist.
        for (qsizetype i = 0; i < c.chosen; ++i)
            chosen.insert(QStringLiteral("2026/X/%1.JPG").arg(i));
        picker()->browser()->setChosen(chosen);
        EXPECT_EQ(picker()->confirmButton()->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(picker()->confirmButton()->isEnabled(), c.enabled);
    }
    saveGrab(picker(), QStringLiteral("ProjectMediaPicker"));

    // Chosen in any order, added in code-point order; Return confirms.
    picker()->browser()->setChosen({QStringLiteral("2026/Lofoten/IMG_0002.JPG"),
                                    QStringLiteral("2026/Lofoten/IMG_0000.JPG"),
                                    QStringLiteral("2026/Lofoten/IMG_0001.JPG")});
    // The chosen paths are a set and have no order of their own, so the order checked below can
    // only come from the picker's sorting.
    press(Qt::Key_Return);
    EXPECT_FALSE(model->windowState().projectMediaPicker());
    EXPECT_FALSE(current());
    EXPECT_EQ(libraryPaths(*live(project.id)),
              (QStringList{QStringLiteral("2026/Lofoten/IMG_0000.JPG"), QStringLiteral("2026/Lofoten/IMG_0001.JPG"),
                           QStringLiteral("2026/Lofoten/IMG_0002.JPG")}));
    // This tells code points from UTF-16 units. By code point the order is U+0062, U+FB01,
    // U+1F600. The last one is stored as a surrogate pair starting with D83D, which is below FB01,
    // so a plain comparison of units would put it second.
    EXPECT_EQ(
        ProjectMediaPicker::sorted({QStringLiteral("b"), QString::fromUcs4(U"\U0001F600"), QStringLiteral("\uFB01")}),
        (QStringList{QStringLiteral("b"), QStringLiteral("\uFB01"), QString::fromUcs4(U"\U0001F600")}));

    // A new request starts fresh; what it had is already there and dimmed.
    model->windowState().setProjectMediaPicker(ProjectPickerRequest{project.id});
    ASSERT_TRUE(picker());
    EXPECT_TRUE(picker()->browser()->chosen().isEmpty());
    // These are the three files added above. They count as existing, not as chosen, so confirming
    // cannot start out with files the project already has.
    EXPECT_EQ(picker()->browser()->existing().size(), 3);

    // Escape closes it and clears the request.
    press(Qt::Key_Escape);
    EXPECT_FALSE(model->windowState().projectMediaPicker());

    // The project deleted while the picker is open: nothing added, no toast.
    const CampaignProject gone = make(QStringLiteral("Weg"));
    model->windowState().setProjectMediaPicker(ProjectPickerRequest{gone.id});
    ASSERT_TRUE(picker());
    model->projects().delete_(gone.id);
    // Adding files above may have left a toast standing; it is cleared so that one seen at the end
    // could only come from this attempt.
    model->windowState().setToast(std::nullopt);
    // One file is chosen so that the button is enabled and the click really reaches the adding
    // code.
    picker()->browser()->setChosen({QStringLiteral("2026/Lofoten/IMG_0000.JPG")});
    picker()->confirmButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(live(gone.id));
    // The deleted entry is looked at directly, since live() would only say that it is gone and not
    // whether files had been written into it.
    EXPECT_TRUE(stored(gone.id).isDeleted());
    EXPECT_TRUE(stored(gone.id).items().isEmpty());
    EXPECT_FALSE(model->windowState().toast());
}

TEST_F(ProjectViewsTest, TheMoveTargetsLeaveOutTheProjectsOwnSubtree)
{
    // The tree is P > C1 > G with Q beside P. A project may not move below itself or its own
    // descendants, as that would close a circle, so each level offers a different set of targets.
    const CampaignProject p = make(QStringLiteral("P"));
    const CampaignProject c1 = make(QStringLiteral("C1"), p.id);
    const CampaignProject g = make(QStringLiteral("G"), c1.id);
    const CampaignProject q = make(QStringLiteral("Q"));
    QMenu menu;
    // The same menu is filled again for each project, and filling replaces the old entries. The
    // move submenu therefore has to be fetched anew after every call; the earlier pointer belongs
    // to the entries before.
    ProjectActions::fill(menu, model->contentPlanFaces(), p.id);
    EXPECT_EQ(titles(menu),
              (QStringList{"Medien hinzufügen …", "Neuer Auftrag …", "Neues Unterprojekt …", "—", "Umbenennen …",
                           "Verschieben nach", "—", "Projekt löschen"}));
    EXPECT_TRUE(BrandMenu::isDestructive(entry(menu, QStringLiteral("Projekt löschen"))));
    QMenu* move = entry(menu, QStringLiteral("Verschieben nach"))->menu();
    ASSERT_TRUE(move);
    // C1 and G are missing because they lie below P, and P itself is missing too. "Ganz oben" is
    // listed but disabled, as P is there already.
    EXPECT_EQ(titles(*move), (QStringList{"Ganz oben", "Q"}));
    EXPECT_FALSE(entry(*move, QStringLiteral("Ganz oben"))->isEnabled());

    ProjectActions::fill(menu, model->contentPlanFaces(), c1.id);
    move = entry(menu, QStringLiteral("Verschieben nach"))->menu();
    // The current parent stays in the list, disabled, so the user sees where the project is. Only
    // G, below C1, is left out along with C1 itself.
    EXPECT_EQ(titles(*move), (QStringList{"Ganz oben", "P", "Q"}));
    EXPECT_TRUE(entry(*move, QStringLiteral("Ganz oben"))->isEnabled());
    EXPECT_FALSE(entry(*move, QStringLiteral("P"))->isEnabled());
    EXPECT_TRUE(entry(*move, QStringLiteral("Q"))->isEnabled());

    ProjectActions::fill(menu, model->contentPlanFaces(), g.id);
    move = entry(menu, QStringLiteral("Verschieben nach"))->menu();
    // G has nothing below it, so every other project shows up. Three blanks of indent stand for
    // one level of depth.
    EXPECT_EQ(titles(*move), (QStringList{"Ganz oben", "P", "   C1", "Q"}));
    // The move happens on triggering, without a further question. The menu is not filled again in
    // between: "Ganz oben" was enabled when G was below C1 and also serves for the way back from
    // Q.
    entry(*move, QStringLiteral("Q"))->trigger();
    EXPECT_EQ(live(g.id)->parentID, q.id);
    entry(*move, QStringLiteral("Ganz oben"))->trigger();
    EXPECT_FALSE(live(g.id)->parentID);

    // Only one live project: the move menu holds only "Ganz oben", disabled.
    for (const QUuid& id : {p.id, q.id, g.id})
        model->projects().delete_(id);
    // C1 needs no deletion of its own, as it goes with P. G was moved to the top above and would
    // have stayed, so it is deleted by name.
    const CampaignProject alone = make(QStringLiteral("Allein"));
    ProjectActions::fill(menu, model->contentPlanFaces(), alone.id);
    move = entry(menu, QStringLiteral("Verschieben nach"))->menu();
    EXPECT_EQ(titles(*move), (QStringList{"Ganz oben"}));
    EXPECT_FALSE(move->actions().at(0)->isEnabled());
}

TEST_F(ProjectViewsTest, EachProjectActionSetsWhatItOpens)
{
    const CampaignProject project = make(QStringLiteral("Kunde C"));
    QMenu menu;
    // The menu keeps the project's id, not a copy of the project, and looks it up each time it is
    // about to show. The tests emit aboutToShow themselves, which fills the menu without opening
    // it on screen.
    ProjectActions::attach(menu, model->contentPlanFaces(), project.id);
    // Filled on showing, from the live list.
    EXPECT_TRUE(menu.actions().isEmpty());
    emit menu.aboutToShow();
    entry(menu, QStringLiteral("Neuer Auftrag …"))->trigger();
    ASSERT_TRUE(model->assignments().draft());
    const AssignmentDraft draft = *model->assignments().draft();
    // The draft arrives with an id and the project and nothing else, so the new assignment starts
    // without material, template or platform.
    EXPECT_FALSE(draft.id.isNull());
    EXPECT_EQ(draft.projectID, project.id);
    EXPECT_TRUE(draft.material.isEmpty());
    EXPECT_FALSE(draft.adventureID || draft.templateID || draft.cover || draft.crop || draft.safeZoneProfile
                 || draft.platform || draft.format || draft.caption);
    // Each step puts its request back to none and lets the window follow, so the next action
    // starts with no sheet open.
    model->assignments().setDraft(std::nullopt);
    QCoreApplication::processEvents();

    emit menu.aboutToShow();
    entry(menu, QStringLiteral("Medien hinzufügen …"))->trigger();
    // The actions do not open dialogs themselves; they only set a request in the window state,
    // which is why comparing the request is enough here.
    EXPECT_EQ(model->windowState().projectMediaPicker(), ProjectPickerRequest{project.id});
    model->windowState().setProjectMediaPicker(std::nullopt);
    QCoreApplication::processEvents();

    emit menu.aboutToShow();
    entry(menu, QStringLiteral("Neues Unterprojekt …"))->trigger();
    EXPECT_EQ(model->windowState().projectPrompt(), ProjectPrompt::create(project.id));
    model->windowState().setProjectPrompt(std::nullopt);
    QCoreApplication::processEvents();

    emit menu.aboutToShow();
    entry(menu, QStringLiteral("Umbenennen …"))->trigger();
    EXPECT_EQ(model->windowState().projectPrompt(), ProjectPrompt::rename(project.id));
    model->windowState().setProjectPrompt(std::nullopt);
    QCoreApplication::processEvents();

    emit menu.aboutToShow();
    entry(menu, QStringLiteral("Projekt löschen"))->trigger();
    EXPECT_FALSE(live(project.id));
    // A menu of a project that is gone offers nothing.
    emit menu.aboutToShow();
    // The entries from the filling before must be removed as well: the project is looked up, not
    // found, and the menu is left empty.
    EXPECT_TRUE(menu.actions().isEmpty());
}

TEST_F(ProjectViewsTest, TheAddToProjectMenuChecksWhatHoldsAllAndAddsOnlyWhatIsMissing)
{
    const QString a = QStringLiteral("2026/Lofoten/IMG_0000.JPG");
    const QString b = QStringLiteral("2026/Lofoten/IMG_0001.JPG");
    // No projects: only "Neues Projekt …", no divider.
    QMenu host;
    // The submenu has its entries as soon as it is returned, so they can be read here without
    // aboutToShow. That signal only reads the project list again.
    QMenu* sub = AddToProjectMenu::add(host, model->contentPlanFaces(), {a});
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->title(), QStringLiteral("Zu Projekt hinzufügen"));
    EXPECT_EQ(titles(*sub), (QStringList{"Neues Projekt …"}));
    entry(*sub, QStringLiteral("Neues Projekt …"))->trigger();
    // The path travels in the request, so the project created from the prompt receives the file on
    // confirming.
    EXPECT_EQ(model->windowState().projectPrompt(), ProjectPrompt::create(std::nullopt, {a}));
    model->windowState().setProjectPrompt(std::nullopt);
    QCoreApplication::processEvents();

    // No path leaves the submenu visible but disabled, a single one is not counted in the title,
    // and from several on the number leads: 12 paths give "12 zu Projekt hinzufügen".
    const struct {
        qsizetype paths;
        const char* title;
        bool enabled;
    } titlesByCount[]{{0, "Zu Projekt hinzufügen", false},
                      {1, "Zu Projekt hinzufügen", true},
                      {12, "12 zu Projekt hinzufügen", true}};
    for (const auto& c : titlesByCount) {
        QMenu each;
        QStringList paths;
        for (qsizetype i = 0; i < c.paths; ++i)
            paths << QStringLiteral("2026/X/%1.JPG").arg(i);
        QMenu* made = AddToProjectMenu::add(each, model->contentPlanFaces(), paths);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(made->isEnabled(), c.enabled);
    }

    // Three states for the paths a and b: "Alles" holds both, "Teil" only a, and "Kind" neither.
    const CampaignProject all = make(QStringLiteral("Alles"));
    const CampaignProject some = make(QStringLiteral("Teil"));
    make(QStringLiteral("Kind"), some.id);
    model->addToProject({a, b}, all.id);
    model->addToProject({a}, some.id);
    QMenu host2;
    sub = AddToProjectMenu::add(host2, model->contentPlanFaces(), {a, b});
    emit sub->aboutToShow();
    EXPECT_EQ(titles(*sub), (QStringList{"Alles", "Teil", "   Kind", "—", "Neues Projekt …"}));
    QAction* full = entry(*sub, QStringLiteral("Alles"));
    EXPECT_TRUE(full->isCheckable() && full->isChecked());
    // A project that has every path is checked and cannot be chosen, since there is nothing left
    // to add to it.
    EXPECT_FALSE(full->isEnabled());
    QAction* partial = entry(*sub, QStringLiteral("Teil"));
    EXPECT_FALSE(partial->isChecked());
    EXPECT_TRUE(partial->isEnabled());
    partial->trigger();
    // Both paths are handed over, but a is already there: only b is appended, and a is neither
    // doubled nor moved.
    EXPECT_EQ(libraryPaths(*live(some.id)), (QStringList{a, b}));
    // Shown again, the list is read again.
    emit sub->aboutToShow();
    EXPECT_TRUE(entry(*sub, QStringLiteral("Teil"))->isChecked());

    // A mode without the marketing workspace: no submenu at all.
    model->setUsageMode(UsageMode::backupOnly);
    QMenu host3;
    EXPECT_FALSE(AddToProjectMenu::add(host3, model->contentPlanFaces(), {a}));
    // The host menu must stay untouched too, without an empty or disabled entry left behind.
    EXPECT_TRUE(host3.actions().isEmpty());
}

TEST_F(ProjectViewsTest, TheProjectPageOffersTheActionsAndAddsThroughThePicker)
{
    withLibrary(3);
    // Created through the prompt and not through make(), because confirming also selects the
    // project, and the window then builds its page.
    model->windowState().setProjectPrompt(ProjectPrompt::create(std::nullopt));
    type(QStringLiteral("Kunde D"));
    press(Qt::Key_Return);
    const std::optional<CampaignProject> project = named(QStringLiteral("Kunde D"));
    ASSERT_TRUE(project);
    QCoreApplication::processEvents();
    auto* page = window->findChild<ProjectPage*>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->project().id, project->id);
    ASSERT_TRUE(page->moreButton());
    EXPECT_EQ(page->moreButton()->toolTip(), QStringLiteral("Unterprojekt, Umbenennen, Verschieben, Löschen"));
    emit page->moreMenu()->aboutToShow();
    entry(*page->moreMenu(), QStringLiteral("Medien hinzufügen …"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(picker());
    // Chosen in reverse; the picker sorts them, as the comparison below shows.
    picker()->browser()->setChosen(
        {QStringLiteral("2026/Lofoten/IMG_0001.JPG"), QStringLiteral("2026/Lofoten/IMG_0000.JPG")});
    std::optional<Toast> toasted;
    QObject::connect(&model->windowState(), &WindowState::toastChanged, page, [&] {
        if (model->windowState().toast())
            toasted = model->windowState().toast();
    });
    picker()->confirmButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(libraryPaths(*live(project->id)),
              (QStringList{QStringLiteral("2026/Lofoten/IMG_0000.JPG"), QStringLiteral("2026/Lofoten/IMG_0001.JPG")}));
    EXPECT_TRUE(toasted);
    // The header's count may come only after the files are added, so it is waited for. It is
    // optional, which keeps "not known yet" apart from zero.
    KELVAST_WAIT_EQ(page->mediaHeader()->count(), std::optional<qint64>(2));

    // The delete entry is drawn in the alert red.
    auto* brand = qobject_cast<BrandMenu*>(page->moreMenu());
    ASSERT_TRUE(brand);
    // Showing fills the menu again, so the entries are fetched after the signal and not carried
    // over from the use above.
    emit brand->aboutToShow();
    const QStyleOptionMenuItem option = brand->optionFor(entry(*brand, QStringLiteral("Projekt löschen")));
    EXPECT_EQ(option.palette.color(QPalette::Text), Palette::alert());
    // The counterpart: the red belongs to the destructive entry alone and not to the whole menu.
    EXPECT_NE(brand->optionFor(entry(*brand, QStringLiteral("Umbenennen …"))).palette.color(QPalette::Text),
              Palette::alert());
}

} // namespace quorvel::testing
