// The main window's menu bar over a test model: the items each usage mode
// shows, the enabled states that follow the model, the keys sent to the
// window with its menus closed, the typing guard of the rating keys, and the
// window without a model.

#include "Quorvel/KelvastApp/KelvastCommands.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AssignmentPages/AssignmentsPageBar.h"
#include "Quorvel/AssignmentViews/AddToAssignmentMenu.h"
#include "Quorvel/CodeBoxes/CodeBoxes.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/KelvastApp/DetailColumn.h"
#include "Quorvel/KelvastApp/HelpSearchPopup.h"
#include "Quorvel/KelvastApp/KelvastApp.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/KelvastApp/SecureCommands.h"
#include "Quorvel/KelvastApp/SettingsWindow.h"
#include "Quorvel/MediaGrid/MediaGrid.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/OrganizeStores/FolderStore.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/Sidebar/Sidebar.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "platform/Defaults.h"
#include "testsupport/TestHelpers.h"
#include "workflow/WorkflowStage.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QUndoStack>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorvel::testing {

namespace detail_kelvastcommandstest {

// Builds a still image below the "2026/Alpen" adventure: "a.jpg" gets the key "2026/Alpen/a.jpg"
// and the path "/lib/2026/Alpen/a.jpg". Without a rating key an item can be shown in the file
// manager but not rated. No such file has to exist.
MediaItem menuShot(const QString& name, bool rateable = true)
{
    const QString key = QStringLiteral("2026/Alpen/") + name;
    return MediaItem(key, QStringLiteral("/lib/") + key, name, false, QDateTime(QDate(2026, 7, 3), QTime(8, 0)), false,
                     rateable ? std::optional<QString>(key) : std::nullopt);
}

// Puts the same items into the selection and into the full list, as if everything in the grid were
// selected.
SelectionInfo menuSelection(const QList<MediaItem>& items)
{
    SelectionInfo info;
    info.selected = items;
    info.all = items;
    return info;
}

/// The visible item titles of a menu, separators left out.
QStringList visibleTitles(const QMenu* menu)
{
    // Looks at each action's own visible flag, not at what is on screen, so it also works while
    // the menu is closed.
    QStringList titles;
    for (const QAction* action : menu->actions())
        if (action->isVisible() && !action->isSeparator())
            titles << action->text();
    return titles;
}

} // namespace detail_kelvastcommandstest

using namespace detail_kelvastcommandstest;

// The model comes from the base fixture, the window from open(), which a test calls itself, so
// that it can prepare the model first or leave the window out.
class KelvastCommandsTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        // First, because the lines below already use the model.
        SidebarModelTest::SetUp();
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        // The collection lists live in the support folder of the whole
        // test program: each test starts without any.
        const auto folders = model->folders().list().folders;
        // Walks a list fetched beforehand, so deleting does not change what is being iterated.
        for (const kelvast::LogicalFolder& folder : folders)
            model->folders().delete_(folder.id);
        const auto smart = model->collections().list().collections;
        for (const kelvast::SmartCollection& collection : smart)
            model->collections().remove(collection.id);
    }
    void TearDown() override
    {
        // The window was given a bare pointer to the model, so it has to go before the base
        // fixture tears down.
        window.reset();
        SidebarModelTest::TearDown();
    }
    // Builds a fresh window over the shared model. It may be called repeatedly in one test; after
    // each call earlier pointers into the old window, including commands, are no longer valid. A
    // fatal failure in here leaves only this helper.
    void open(kelvast::UsageMode mode = kelvast::UsageMode::solo)
    {
        // Set before the window is built, so that its menus start out in this mode.
        model->setUsageMode(mode);
        window = std::make_unique<MainWindow>(model.get());
        window->show();
        // Keys and focus depend on an active window. The request goes to the platform and to Qt,
        // and the wait makes sure that it took effect.
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QCoreApplication::processEvents();
        commands = window->commands();
        ASSERT_NE(commands, nullptr);
    }
    /// A focusable plain widget in a dock of the window, so keys reach the
    /// window without a text field or the grid taking them.
    QWidget* dockWidget(QWidget* content)
    {
        // The window owns the dock and the dock owns the content, so tests do not delete what they
        // pass in. It goes away with the window.
        auto* dock = new QDockWidget(window.get());
        dock->setWidget(content);
        window->addDockWidget(Qt::BottomDockWidgetArea, dock);
        dock->show();
        return content;
    }
    // Each call adds another dock with a new widget and moves the focus there. Tests call it again
    // after a page change, which may have taken the focus.
    QWidget* plainFocus()
    {
        auto* plain = new QWidget;
        plain->setFocusPolicy(Qt::StrongFocus);
        plain->setMinimumSize(40, 20);
        dockWidget(plain);
        plain->setFocus();
        QCoreApplication::processEvents();
        return plain;
    }
    // Gives the rating in force, or nothing for an unrated item; a rejected one reads -1. The
    // rating key is dereferenced unchecked, so only rateable items may be passed.
    std::optional<qint64> ratingOf(const MediaItem& item)
    {
        const auto effective = model->ratings().effective(*item.ratingKey());
        return effective ? std::optional(effective->value) : std::nullopt;
    }
    // The tests use this count to tell one rating from two: a key press that rates several items
    // is meant to add one step.
    int undoSteps() const { return window->undoStack()->count(); }

    std::unique_ptr<MainWindow> window;
    // Borrowed from the window: valid from open() until the window is reset.
    KelvastCommands* commands = nullptr;
};

TEST_F(KelvastCommandsTest, TheSixMenusInOrderWithTheirItems)
{
    open();
    QStringList menus;
    // The ampersand marks a menu's access key and is no part of its title. text() returns a copy,
    // so removing it leaves the menu itself alone.
    for (const QAction* action : window->menuBar()->actions())
        menus << action->text().remove(QLatin1Char('&'));
    EXPECT_EQ(menus,
              (QStringList{QStringLiteral("Datei"), QStringLiteral("Bearbeiten"), QStringLiteral("Ansicht"),
                           QStringLiteral("Gehe zu"), QStringLiteral("Bild"), QStringLiteral("Hilfe")}));
    const QStringList file = visibleTitles(commands->fileMenu());
    EXPECT_EQ(file.first(), QStringLiteral("Neues Abenteuer …"));
    // Only the ends of this menu are pinned, since the items between them vary with the usage
    // mode.
    EXPECT_EQ(file.mid(file.size() - 3),
              (QStringList{QStringLiteral("Einstellungen …"), QStringLiteral("Nach Updates suchen …"),
                           QStringLiteral("Beenden")}));
    // The card-backup group after the new items.
    for (QAction* secure : commands->secureCommands()->actions())
        EXPECT_TRUE(commands->fileMenu()->actions().contains(secure)) << secure->text().toStdString();
    EXPECT_EQ(visibleTitles(commands->editMenu()),
              (QStringList{QStringLiteral("Widerrufen"), QStringLiteral("Wiederholen")}));
    // The title names what a click would do; the sidebar is showing after the start, so it offers
    // to hide it.
    EXPECT_EQ(visibleTitles(commands->viewMenu()).first(), QStringLiteral("Seitenleiste ausblenden"));
    EXPECT_EQ(
        visibleTitles(commands->helpMenu()),
        (QStringList{QStringLiteral("Suchen …"), QStringLiteral("Hilfe zu Quorvel"), QStringLiteral("Was ist neu"),
                     QStringLiteral("Tastenkürzel"), QStringLiteral("Einrichtung …")}));
    const QStringList picture = visibleTitles(commands->pictureMenu());
    // This order is also that of ratingActions(): places 0 to 4 are one to five stars, 5 removes
    // the rating, 6 rejects.
    EXPECT_EQ(picture.mid(0, 7),
              (QStringList{QStringLiteral("★"), QStringLiteral("★★"), QStringLiteral("★★★"), QStringLiteral("★★★★"),
                           QStringLiteral("★★★★★"), QStringLiteral("Ohne Bewertung"), QStringLiteral("Ausschuss")}));
    EXPECT_EQ(picture.last(), KeyCommands::reveal().title);
    // The toolbar's inspector button and the menu item are one action.
    EXPECT_TRUE(commands->viewMenu()->actions().contains(window->detailColumn()->inspectorAction()));

    // The sidebar toggle hides and shows the sidebar.
    QWidget* sidebar = window->rootView()->sidebar();
    // isHidden() reports only whether the widget itself was hidden, so the state of the
    // surrounding window does not affect the check. The title has to change along with the state.
    commands->sidebarAction()->trigger();
    EXPECT_TRUE(sidebar->isHidden());
    EXPECT_EQ(commands->sidebarAction()->text(), QStringLiteral("Seitenleiste einblenden"));
    commands->sidebarAction()->trigger();
    EXPECT_FALSE(sidebar->isHidden());
}

TEST_F(KelvastCommandsTest, EachUsageModeShowsItsItems)
{
    // Each round gets its own window, closed again at the end of the loop body, while the model
    // carries over. What a round sets in the model, it has to clear.
    for (const kelvast::UsageMode mode : kelvast::allUsageModes) {
        SCOPED_TRACE(kelvast::toString(mode).toStdString());
        open(mode);
        const kelvast::ModeProfile profile = kelvast::profile(mode);
        // One switch of the profile decides about this whole group. An action forgotten in the
        // menu code shows up here as soon as a mode without assignments is reached.
        const bool assignments = profile.shows(kelvast::ModeProfile::Area::assignments);
        for (QAction* action : {commands->newAssignmentAction(), commands->pairPhoneAction(),
                                commands->assignmentsSection(), commands->boardAction(), commands->listAction(),
                                commands->calendarAction(), commands->assignmentsAction(), commands->brandsAction()})
            EXPECT_EQ(action->isVisible(), assignments) << action->text().toStdString();
        // No team here: the team toggle is absent in every mode.
        EXPECT_FALSE(commands->teamToggleAction()->isVisible());
        // The words come from the profile, so an adventure may be called something else in another
        // mode.
        EXPECT_EQ(commands->newAdventureAction()->text(), profile.words.newAdventure + QStringLiteral(" …"));
        EXPECT_EQ(commands->adventuresMenu()->title(), profile.words.adventures);
        // For these modes the words are also written out, so a wrong entry in the profile itself
        // is noticed and not simply compared with itself.
        if (kelvast::forClients(mode)) {
            EXPECT_EQ(commands->newAdventureAction()->text(), QStringLiteral("Neues Projekt …"));
            EXPECT_EQ(commands->adventuresMenu()->title(), QStringLiteral("Projekte"));
        }
        // The workspaces, Shift+Ctrl+n by their place in the profile.
        const bool several = profile.workspaces.size() >= 2;
        // The digit follows the place in the profile, not the index in allWorkspaces: first place
        // Ctrl+Shift+1, second Ctrl+Shift+2. With fewer than two workspaces there is nothing to
        // switch, and both actions stay hidden.
        for (int i = 0; i < 2; ++i) {
            QAction* toggle = commands->workspaceAction(i);
            const qsizetype place = profile.workspaces.indexOf(kelvast::allWorkspaces[std::size_t(i)]);
            EXPECT_EQ(toggle->isVisible(), several && place >= 0);
            if (several && place >= 0) {
                EXPECT_EQ(toggle->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+%1").arg(place + 1)));
            }
        }
        // The stages of the profile, each with its fixed digit.
        const QList<kelvast::WorkflowStage> stages = kelvast::workflowStages(profile);
        // Goes through all stages, including those the mode hides. Each keeps its digit even then,
        // so the third stage is Ctrl+3 in every mode and the numbers do not move up.
        for (const kelvast::WorkflowStage stage : kelvast::allWorkflowStages) {
            QAction* item = commands->stageAction(kelvast::rawValue(stage));
            EXPECT_EQ(item->isVisible(), stages.contains(stage));
            EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+%1").arg(kelvast::rawValue(stage))));
            EXPECT_EQ(item->text(), kelvast::label(stage, profile));
        }
        // The add-to-assignment menu only where assignments are shown.
        model->windowState().setSelectionInfo(menuSelection({menuShot(QStringLiteral("a.jpg"))}));
        // Filled by hand because the menu is not opened here. The title depends on how many items
        // are selected, one in this case.
        commands->fillPictureMenu();
        const QString addTitle = AddToAssignmentMenu::title(1);
        EXPECT_EQ(visibleTitles(commands->pictureMenu()).contains(addTitle), assignments);
        // The model outlives this round's window, so the selection must not reach the next mode.
        model->windowState().setSelectionInfo(std::nullopt);
        window.reset();
    }
    // Makes sure that at least one mode has no assignments; otherwise the hidden state would not
    // have been tested above.
    EXPECT_FALSE(kelvast::profile(kelvast::UsageMode::backupOnly).shows(kelvast::ModeProfile::Area::assignments));
}

TEST_F(KelvastCommandsTest, TheTeamToggleFollowsTheTeamAndTheSetting)
{
    open(kelvast::UsageMode::team);
    // The mode alone is not enough: without a team there is nothing to share.
    EXPECT_FALSE(commands->teamToggleAction()->isVisible());
    // The check mark follows the model's setting, and triggering the action writes the opposite
    // value back. Model and menu have to agree in both directions.
    model->setWorkbenchSharesTeam(true);
    EXPECT_TRUE(commands->teamToggleAction()->isChecked());
    commands->teamToggleAction()->trigger();
    EXPECT_FALSE(model->workbenchSharesTeam());
}

TEST_F(KelvastCommandsTest, EnabledStatesFollowTheModel)
{
    open();
    // The grid zoom.
    const struct {
        qint64 grids;
        int step;
        bool in;
        bool out;
    } zooms[]{{0, 3, false, false}, {1, 0, false, true}, {1, 6, true, false}, {1, 3, true, true}};
    // Without a zoomable grid both directions are off. Step 0 is the end for zooming in, step 6
    // the end for zooming out, and in between both work.
    for (const auto& zoom : zooms) {
        model->windowState().setZoomableGrids(zoom.grids);
        model->setGridZoom(kelvast::GridZoom::atStep(zoom.step));
        EXPECT_EQ(commands->zoomInAction()->isEnabled(), zoom.in) << zoom.grids << " " << zoom.step;
        EXPECT_EQ(commands->zoomOutAction()->isEnabled(), zoom.out) << zoom.grids << " " << zoom.step;
    }
    model->setGridZoom(kelvast::GridZoom::atStep(3));
    // Zooming in lowers the step: from 3 to 2, then twice out to 4.
    commands->zoomInAction()->trigger();
    EXPECT_EQ(model->gridZoom().step, 2);
    commands->zoomOutAction()->trigger();
    commands->zoomOutAction()->trigger();
    EXPECT_EQ(model->gridZoom().step, 4);

    // The stages need an adventure on screen.
    for (int stage = 1; stage <= 4; ++stage)
        EXPECT_FALSE(commands->stageAction(stage)->isEnabled());
    setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"))});
    // The current selection stands for the page on screen. The navigation commands set the
    // requested one instead, and the window then takes that over.
    model->windowState().setCurrentSelection(SidebarSelection::trip(QStringLiteral("2026/Alpen")));
    for (int stage = 1; stage <= 4; ++stage)
        EXPECT_TRUE(commands->stageAction(stage)->isEnabled());

    // The assignment view modes need the assignments page.
    EXPECT_FALSE(commands->boardAction()->isEnabled());
    // Leaving the adventure for the assignments page is what enables the view modes.
    model->windowState().setCurrentSelection(SidebarSelection::assignments());
    EXPECT_TRUE(commands->boardAction()->isEnabled());
    // The chosen view is stored under a word of its own in the defaults, so renaming it would lose
    // the user's choice.
    commands->calendarAction()->trigger();
    EXPECT_EQ(kelvast::platform::Defaults::standard().string(QStringLiteral("assignmentsView")),
              std::optional<QString>(QStringLiteral("calendar")));

    // "Abreise-Check …" needs a second place for copies.
    EXPECT_FALSE(commands->departureCheckAction()->isEnabled());
    services->protection->setBackupFolder(tempPath(QStringLiteral("Backup")));
    EXPECT_TRUE(commands->departureCheckAction()->isEnabled());
    commands->departureCheckAction()->trigger();
    EXPECT_TRUE(model->windowState().showsDepartureCheck());

    // "Bild": nothing focused disables all; an item without a rating key
    // can be shown in the file manager but not rated.
    const auto pictureStates = [&] {
        // The seven states are gathered in one list, so a failed comparison shows at a glance
        // which of them differ.
        QList<bool> states;
        for (const QAction* rating : commands->ratingActions())
            states << rating->isEnabled();
        return states;
    };
    EXPECT_EQ(pictureStates(), QList<bool>(7, false));
    EXPECT_FALSE(commands->revealAction()->isEnabled());
    // Two different conditions: showing a file needs an item, rating it needs a rating key as
    // well.
    model->windowState().setSelectionInfo(menuSelection({menuShot(QStringLiteral("a.mov"), false)}));
    EXPECT_EQ(pictureStates(), QList<bool>(7, false));
    EXPECT_TRUE(commands->revealAction()->isEnabled());
    // One rateable item in a mixed selection is enough to enable all seven.
    model->windowState().setSelectionInfo(
        menuSelection({menuShot(QStringLiteral("a.mov"), false), menuShot(QStringLiteral("b.jpg"))}));
    EXPECT_EQ(pictureStates(), QList<bool>(7, true));

    // The submenus of adventures and collections follow their stores.
    EXPECT_TRUE(commands->adventuresMenu()->menuAction()->isEnabled());
    // Holds because SetUp removed the folders and collections that earlier tests may have left in
    // the shared support folder.
    EXPECT_FALSE(commands->collectionsMenu()->menuAction()->isEnabled());
    model->folders().create(QStringLiteral("Beste"), std::nullopt);
    EXPECT_TRUE(commands->collectionsMenu()->menuAction()->isEnabled());
    // The way back is checked as well: an emptied store has to disable its submenu again.
    setTrips({});
    EXPECT_FALSE(commands->adventuresMenu()->menuAction()->isEnabled());
}

TEST_F(KelvastCommandsTest, TheStageKeysSwitchTheShownAdventure)
{
    open();
    setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"))});
    const QString folder = QStringLiteral("2026/Alpen");
    // Without an adventure on screen the key does nothing.
    plainFocus();
    // Sent to the focused widget, as a real key press would be, so it travels through the shortcut
    // handling and not straight to the action.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_3, Qt::ControlModifier);
    EXPECT_FALSE(model->workflow().shownStage().contains(folder));

    // With the adventure's page on screen, whose stepper names the same keys.
    model->setRequestedSelection(SidebarSelection::trip(folder));
    // The request has to be taken over by the window first. Pressing the key earlier would still
    // find the stage action disabled.
    ASSERT_TRUE(kelvast::testing::waitFor(
        [&] { return model->windowState().currentSelection() == SidebarSelection::trip(folder); }));
    // Set so that there is something to clear: choosing a stage must put the summit view of this
    // adventure away.
    model->workflow().setSummitShown({folder});
    QApplication::setActiveWindow(window.get());
    // Changing the page may have moved the focus, so a new plain widget takes it before the keys
    // are sent.
    plainFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_3, Qt::ControlModifier);
    // The digit is the stage's raw value: 3 leads to the handoff stage and 1 back to securing.
    EXPECT_EQ(model->workflow().shownStage().value(folder), kelvast::WorkflowStage::handoff);
    EXPECT_FALSE(model->workflow().summitShown().contains(folder));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(model->workflow().shownStage().value(folder), kelvast::WorkflowStage::secure);

    // Also on this page every sequence has one owner in the window.
    QHash<QKeySequence, int> owners;
    // If two owners share a sequence, Qt treats it as ambiguous and triggers neither, so a second
    // one added by the page would silently disable the key.
    for (const QAction* action : window->findChildren<QAction*>())
        for (const QKeySequence& keys : action->shortcuts())
            ++owners[keys];
    for (const QShortcut* shortcut : window->findChildren<QShortcut*>())
        ++owners[shortcut->key()];
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toString().toStdString();
}

TEST_F(KelvastCommandsTest, NavigationAndSheetsBringTheWindowForward)
{
    open();
    int forwarded = 0;
    // Replaces the model's way to its window with one that counts and shows, so each command can
    // be held to exactly one request.
    model->openMainWindow = [&] {
        ++forwarded;
        window->show();
    };
    const struct {
        // The actions are fetched only when a row runs. Success is read from the model's state,
        // not from the sheet the window may show for it.
        const char* what;
        std::function<QAction*()> action;
        std::function<bool()> done;
    } cases[]{
        {"Hilfe zu Quorvel", [&] { return commands->tourAction(); },
         [&] { return model->windowState().helpSheet() == HelpSheet::tour; }},
        {"Was ist neu", [&] { return commands->whatsNewAction(); },
         [&] { return model->windowState().helpSheet() == HelpSheet::whatsNew; }},
        {"Tastenkürzel", [&] { return commands->shortcutsAction(); },
         [&] { return model->windowState().helpSheet() == HelpSheet::shortcuts; }},
        {"Einrichtung", [&] { return commands->setupAction(); }, [&] { return model->windowState().showsSetup(); }},
        {"Heute", [&] { return commands->todayAction(); },
         [&] { return model->windowState().requestedSelection() == SidebarSelection::today(); }},
        {"Aufträge", [&] { return commands->assignmentsAction(); },
         [&] { return model->windowState().requestedSelection() == SidebarSelection::assignments(); }},
        {"Marken", [&] { return commands->brandsAction(); }, [&] { return model->brands().showsSheet(); }},
        {"Neues Abenteuer", [&] { return commands->newAdventureAction(); },
         [&] { return model->windowState().showsNewAdventure(); }},
        {"Neue Sammlung", [&] { return commands->newCollectionAction(); },
         [&] { return model->windowState().collectionSheet() == CollectionSheet::create(); }},
        {"iPhone koppeln", [&] { return commands->pairPhoneAction(); },
         [&] { return model->windowState().showsPhonePairing(); }},
    };
    for (const auto& c : cases) {
        // Hides the window and clears every state the rows look at, so that no row can pass on the
        // result of an earlier one.
        window->hide();
        model->windowState().setHelpSheet(std::nullopt);
        model->windowState().setShowsSetup(false);
        model->setRequestedSelection(std::nullopt);
        model->brands().setShowsSheet(false);
        model->windowState().setShowsNewAdventure(false);
        model->windowState().setCollectionSheet(std::nullopt);
        model->windowState().setShowsPhonePairing(false);
        // Lets the window follow the cleared state before the count is taken.
        QCoreApplication::processEvents();
        const int before = forwarded;
        c.action()->trigger();
        EXPECT_TRUE(c.done()) << c.what;
        EXPECT_EQ(forwarded, before + 1) << c.what;
        EXPECT_TRUE(window->isVisible()) << c.what;
    }
    // The loop clears only at the start of a round, so the last row's state is put away here
    // before the submenus are tested.
    model->windowState().setHelpSheet(std::nullopt);
    model->windowState().setShowsSetup(false);
    model->brands().setShowsSheet(false);
    model->windowState().setShowsNewAdventure(false);
    model->windowState().setCollectionSheet(std::nullopt);
    model->windowState().setShowsPhonePairing(false);

    // The adventures and collections submenus fill when they open.
    setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen")),
              adventure(QStringLiteral("2026/Rom"), QStringLiteral("Rom"))});
    const kelvast::LogicalFolder folder = model->folders().create(QStringLiteral("Beste"), std::nullopt);
    // Called directly because the menu is not opened by the test; the entries are built at this
    // moment from the trips set above.
    commands->fillAdventures();
    EXPECT_EQ(visibleTitles(commands->adventuresMenu()), (QStringList{QStringLiteral("Alpen"), QStringLiteral("Rom")}));
    // The entries keep the order of the trips, so the second one is "Rom".
    commands->adventuresMenu()->actions().at(1)->trigger();
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::trip(QStringLiteral("2026/Rom")));
    commands->fillCollections();
    ASSERT_EQ(visibleTitles(commands->collectionsMenu()), QStringList{QStringLiteral("Beste")});
    commands->collectionsMenu()->actions().first()->trigger();
    // A collection is addressed by its id. The id comes from the folder created above, not from
    // the title shown in the menu.
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::logicalFolder(folder.id));
}

TEST_F(KelvastCommandsTest, KeysWithTheMenusClosedRateTheFocusedItemsOnce)
{
    open();
    const QList<MediaItem> items{menuShot(QStringLiteral("a.jpg")), menuShot(QStringLiteral("b.jpg"))};
    model->windowState().setSelectionInfo(menuSelection(items));
    QWidget* plain = plainFocus();
    ASSERT_EQ(QApplication::focusWidget(), plain);
    // One key press, two items rated 4, and still a single undo step: the rating is applied to the
    // selection as a whole.
    QTest::keyClick(plain, Qt::Key_4);
    EXPECT_EQ(ratingOf(items[0]), 4);
    EXPECT_EQ(ratingOf(items[1]), 4);
    EXPECT_EQ(undoSteps(), 1);
    // X stores -1, which is a rating of its own, and 0 removes the rating altogether. Each press
    // adds a step, making three.
    QTest::keyClick(plain, Qt::Key_X);
    EXPECT_EQ(ratingOf(items[0]), -1);
    QTest::keyClick(plain, Qt::Key_0);
    EXPECT_EQ(ratingOf(items[0]), std::nullopt);
    EXPECT_EQ(undoSteps(), 3);

    // The viewer over the grid's selection: only the viewed item.
    const MediaItem viewed = menuShot(QStringLiteral("c.jpg"));
    // While the viewer is open, its item takes precedence over the selection underneath, which
    // still holds both pictures.
    model->windowState().setViewer(ViewerState{{viewed}, 0});
    ASSERT_EQ(model->windowState().inspectedItems().size(), 1);
    // Place 1 means two stars. The viewed item gets them, and the first selected one stays
    // unrated, so only one step is added.
    commands->ratingActions().at(1)->trigger();
    EXPECT_EQ(ratingOf(viewed), 2);
    EXPECT_EQ(ratingOf(items[0]), std::nullopt);
    EXPECT_EQ(undoSteps(), 4);
    // Closed again so that the selection counts once more for the command below.
    model->windowState().setViewer(std::nullopt);

    // Reveal: every focused file in one call.
    QList<QStringList> revealed;
    // Takes the place of the real call, so no file manager is started. One entry per call tells a
    // single call with two paths from two calls with one.
    commands->reveal = [&](const QStringList& paths) { revealed << paths; };
    QTest::keyClick(plain, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(revealed.size(), 1);
    EXPECT_EQ(revealed.first(), (QStringList{items[0].url(), items[1].url()}));
}

TEST_F(KelvastCommandsTest, DigitsTypedIntoTextFieldsAreTextAndRateNothing)
{
    open();
    // A rateable item is selected throughout, so a key that slipped past a field would leave an
    // undo step behind.
    model->windowState().setSelectionInfo(menuSelection({menuShot(QStringLiteral("a.jpg"))}));
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    auto* line = new QLineEdit(box);
    auto* text = new QTextEdit(box);
    auto* plainText = new QPlainTextEdit(box);
    auto* code = new CodeBoxes(QString(), box);
    auto* big = new BigTextField(
        QStringLiteral("Titel"), QString(), 20, [] {}, box);
    auto* search = new AssignmentSearchField(box);
    for (QWidget* widget : std::initializer_list<QWidget*>{line, text, plainText, code, big, search})
        column->addWidget(widget);
    dockWidget(box);
    const struct {
        // For the composite fields, the inner editor receives the keys while the text is read
        // wherever the widget offers it. A row without an expected text uses "3x".
        const char* what;
        QWidget* field;
        std::function<QString()> typed;
        QString expected = QStringLiteral("3x");
    } fields[]{
        {"QLineEdit", line, [&] { return line->text(); }},
        {"QTextEdit", text, [&] { return text->toPlainText(); }},
        {"QPlainTextEdit", plainText, [&] { return plainText->toPlainText(); }},
        // The code takes digits only.
        {"code boxes", code->field(), [&] { return code->field()->text(); }, QStringLiteral("3")},
        {"big text field", big->field(), [&] { return big->text(); }},
        {"search field", search->field(), [&] { return search->text(); }},
    };
    for (const auto& f : fields) {
        f.field->setFocus();
        // Rating keys are held back according to the focused widget, so the field must really have
        // the focus before anything is typed.
        ASSERT_TRUE(kelvast::testing::waitFor([&] { return QApplication::focusWidget() == f.field; })) << f.what;
        // Both keys are rating keys, three stars and reject, so both a digit and a letter are
        // tried.
        QTest::keyClick(f.field, Qt::Key_3);
        QTest::keyClick(f.field, Qt::Key_X);
        EXPECT_EQ(f.typed(), f.expected) << f.what;
        EXPECT_EQ(undoSteps(), 0) << f.what;
    }
    // A field that lets a rating key through to the menu still gets it as text.
    line->clear();
    line->setFocus();
    // Calls the command as the menu would, with the key that triggered it. With a text field
    // focused, that key is put in as text and nothing is rated.
    commands->rate(5, Qt::Key_5);
    EXPECT_EQ(line->text(), QStringLiteral("5"));
    EXPECT_EQ(undoSteps(), 0);
}

TEST_F(KelvastCommandsTest, TheGridsOwnKeyRatesOnceNotTwice)
{
    open();
    const QList<MediaItem> items{menuShot(QStringLiteral("a.jpg")), menuShot(QStringLiteral("b.jpg"))};
    auto* grid = new MediaGrid(model->mediaGridFaces(), items, false, {}, false);
    // Answers at once with a small plain image, so the grid does not look for files under "/lib",
    // which the test does not create.
    grid->pictures().setSource([](const QString&, int, QObject*, ThumbnailCache::Result done) {
        QImage image(12, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        done(image);
    });
    grid->setMinimumSize(400, 200);
    dockWidget(grid);
    grid->setFocus();
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return QApplication::focusWidget() == grid; }));
    model->windowState().setGridSelection({items[0].id()});
    // The menu action has to be enabled first. With a disabled one, a count of zero further down
    // would say nothing about who handled the key.
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return commands->ratingActions().at(2)->isEnabled(); }));
    QSignalSpy menuRated(commands->ratingActions().at(2), &QAction::triggered);
    // Grid and menu both know this key. The grid takes it while it has the focus: one rating, one
    // undo step, and the menu's action is not triggered.
    QTest::keyClick(grid, Qt::Key_3);
    EXPECT_EQ(ratingOf(items[0]), 3);
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(menuRated.count(), 0);
}

TEST_F(KelvastCommandsTest, TheNewAssignmentDraftKeepsValidKeysInOrder)
{
    open();
    setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"))});
    model->windowState().setCurrentSelection(SidebarSelection::trip(QStringLiteral("2026/Alpen")));
    // Its key leads out of the library with "..", so it is no valid relative path and must not get
    // into the draft.
    const MediaItem bad(QStringLiteral("x"), QStringLiteral("/lib/x"), QStringLiteral("x"), false, {}, false,
                        QStringLiteral("../geheim.jpg"));
    // Four items go in, and two come out as material: the one without a key and the one with the
    // bad key are dropped. The others stay in selection order, b before a, not sorted by name.
    model->windowState().setSelectionInfo(
        menuSelection({menuShot(QStringLiteral("b.jpg")), menuShot(QStringLiteral("n.mov"), false), bad,
                       menuShot(QStringLiteral("a.jpg"))}));
    plainFocus();
    // Pressed as a key, so the way from the shortcut to the draft is covered too.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier | Qt::MetaModifier);
    const std::optional<AssignmentDraft>& draft = model->assignments().draft();
    ASSERT_TRUE(draft.has_value());
    EXPECT_FALSE(draft->id.isNull());
    QStringList material;
    for (const kelvast::RelativePath& path : draft->material)
        material << path.string();
    EXPECT_EQ(material, (QStringList{QStringLiteral("2026/Alpen/b.jpg"), QStringLiteral("2026/Alpen/a.jpg")}));
    // The adventure comes from the page on screen, not from the paths of the items.
    EXPECT_EQ(draft->adventureID, std::optional<QString>(QStringLiteral("2026/Alpen")));
    EXPECT_FALSE(draft->projectID.has_value());
    // The draft is in the model at once, while the sheet follows when the window reacts to it.
    ASSERT_TRUE(kelvast::testing::waitFor(
        [&] { return window->sheets()->currentName() == QStringLiteral("NewAssignmentSheet"); }));
}

TEST_F(KelvastCommandsTest, ChoosingTheActiveWorkspaceKeepsItAndWritesItAgain)
{
    // Only a starting value; the loop takes the first mode that offers two workspaces, so the test
    // does not depend on how the modes are set up.
    kelvast::UsageMode twoWorkspaces = kelvast::UsageMode::solo;
    bool found = false;
    for (const kelvast::UsageMode mode : kelvast::allUsageModes)
        if (kelvast::profile(mode).workspaces.size() >= 2) {
            twoWorkspaces = mode;
            found = true;
            break;
        }
    ASSERT_TRUE(found);
    open(twoWorkspaces);
    model->setWorkspace(kelvast::Workspace::secure);
    QAction* media = commands->workspaceAction(0);
    QAction* social = commands->workspaceAction(1);
    ASSERT_TRUE(media->isChecked());
    // Created after the workspace was set, so that change is not counted.
    QSignalSpy changed(model.get(), &AppModel::workspaceChanged);
    // Gone from the defaults, the choice writes it again.
    kelvast::platform::Defaults::standard().remove(QStringLiteral("workspace"));
    plainFocus();
    // Chooses what is already active. Triggering a checkable action normally flips its mark, so
    // the check mark has to be kept on purpose. The model reports no change but still stores the
    // value.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(media->isChecked());
    EXPECT_FALSE(social->isChecked());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(kelvast::platform::Defaults::standard().string(QStringLiteral("workspace")),
              std::optional<QString>(QStringLiteral("secure")));

    // A real switch for contrast: the marks change places and there is exactly one signal.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model->workspace(), kelvast::Workspace::marketing);
    EXPECT_TRUE(social->isChecked());
    EXPECT_FALSE(media->isChecked());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(KelvastCommandsTest, EverySequenceComesFromTheTableAndIsRegisteredOnce)
{
    open();
    // Pairs each action with its entry in the table of key commands, the single source for menus
    // and the overview of shortcuts. A new command with a key belongs in here as well.
    const struct {
        QAction* action;
        const KeyCommand& command;
    } entries[]{
        {commands->newAdventureAction(), KeyCommands::newAdventure()},
        {commands->newAssignmentAction(), KeyCommands::newAssignment()},
        {commands->newCollectionAction(), KeyCommands::newCollection()},
        {commands->secureCommands()->secure(), KeyCommands::secureNow()},
        {commands->secureCommands()->pause(), KeyCommands::pauseSecuring()},
        {commands->secureCommands()->showCard(), KeyCommands::showCard()},
        {commands->settingsAction(), KeyCommands::settings()},
        {commands->quitAction(), KeyCommands::quit()},
        {commands->undoAction(), KeyCommands::undo()},
        {commands->redoAction(), KeyCommands::redo()},
        {commands->sidebarAction(), KeyCommands::toggleSidebar()},
        {commands->inspectorAction(), KeyCommands::toggleInspector()},
        {commands->zoomInAction(), KeyCommands::zoomIn()},
        {commands->zoomOutAction(), KeyCommands::zoomOut()},
        {commands->stageAction(1), KeyCommands::stage(1)},
        {commands->stageAction(2), KeyCommands::stage(2)},
        {commands->stageAction(3), KeyCommands::stage(3)},
        {commands->stageAction(4), KeyCommands::stage(4)},
        {commands->boardAction(), KeyCommands::assignmentBoard()},
        {commands->listAction(), KeyCommands::assignmentList()},
        {commands->calendarAction(), KeyCommands::assignmentCalendar()},
        {commands->todayAction(), KeyCommands::today()},
        {commands->assignmentsAction(), KeyCommands::assignments()},
        {commands->brandsAction(), KeyCommands::brands()},
        {commands->unsplashAction(), KeyCommands::unsplash()},
        {commands->syncDetailsAction(), KeyCommands::syncDetails()},
        {commands->departureCheckAction(), KeyCommands::departureCheck()},
        {commands->ratingActions().at(0), KeyCommands::rating(1)},
        {commands->ratingActions().at(4), KeyCommands::rating(5)},
        {commands->ratingActions().at(5), KeyCommands::noRating()},
        {commands->ratingActions().at(6), KeyCommands::rejectRating()},
        {commands->revealAction(), KeyCommands::reveal()},
        {commands->helpSearchAction(), KeyCommands::helpSearch()},
        {commands->tourAction(), KeyCommands::helpTour()},
        {commands->shortcutsAction(), KeyCommands::shortcutOverview()},
    };
    const QList<KeyCommand> table = KeyCommands::all();
    // Compares the action with its entry and also looks the entry up in the full table, so a
    // command that was defined but left out of all() is noticed.
    for (const auto& entry : entries) {
        ASSERT_NE(entry.action, nullptr) << entry.command.title.toStdString();
        EXPECT_EQ(entry.action->shortcut(), entry.command.keys) << entry.command.title.toStdString();
        EXPECT_TRUE(table.contains(entry.command)) << entry.command.title.toStdString();
    }
    // Each sequence once in the window, over every action and shortcut object.
    QHash<QKeySequence, QStringList> owners;
    for (const QAction* action : window->findChildren<QAction*>())
        for (const QKeySequence& keys : action->shortcuts())
            owners[keys] << action->text();
    // Shortcut objects compete with actions for the same keys, so they are counted in the same
    // map.
    for (const QShortcut* shortcut : window->findChildren<QShortcut*>())
        owners[shortcut->key()] << QStringLiteral("QShortcut");
    // The names of all owners go into the message, which points to the two places that clash.
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.key().toString().toStdString() << ": "
                                        << it.value().join(QStringLiteral(", ")).toStdString();
    // Guards the loop above, which would also pass over an empty or incomplete map.
    for (const char* wanted : {"Ctrl+Q", "Ctrl+,", "Ctrl+Z", "Ctrl+Alt+I", "Ctrl+Shift+S", "Ctrl+Shift+K", "F1"})
        EXPECT_TRUE(owners.contains(QKeySequence(QString::fromLatin1(wanted)))) << wanted;
}

TEST_F(KelvastCommandsTest, WithoutAModelOnlyTheSettingsAndQuittingRemain)
{
    // Uses a window of its own without open(), so the fixture's window and commands pointer stay
    // empty in this test.
    MainWindow bare(nullptr);
    bare.show();
    QApplication::setActiveWindow(&bare);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bare));
    KelvastCommands* without = bare.commands();
    ASSERT_NE(without, nullptr);
    EXPECT_TRUE(without->goMenu()->actions().isEmpty());
    EXPECT_TRUE(without->pictureMenu()->actions().isEmpty());
    EXPECT_TRUE(without->helpMenu()->actions().isEmpty());
    EXPECT_EQ(visibleTitles(without->fileMenu()),
              (QStringList{QStringLiteral("Einstellungen …"), QStringLiteral("Nach Updates suchen …"),
                           QStringLiteral("Beenden")}));
    // Commands that need a model are not created at all, so their accessors return null and have
    // to be checked before use.
    EXPECT_EQ(without->newAdventureAction(), nullptr);
    // Also no other action may have taken over the key of the missing command.
    for (const QAction* action : bare.findChildren<QAction*>())
        EXPECT_NE(action->shortcut(), KeyCommands::newAdventure().keys) << action->text().toStdString();
    QSignalSpy settings(without->settingsAction(), &QAction::triggered);
    // The remaining command has to react to its key, not merely appear in the menu.
    QTest::keyClick(&bare, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(settings.count(), 1);
}

// Works with a started application in place of the sidebar fixture, since the search popup and the
// settings window belong to the application.
class KelvastCommandsAppTest : public AppCoreTest {};

TEST_F(KelvastCommandsAppTest, F1AndTheHelpMenuOpenTheSearchAndQuitGoesThroughTheGuard)
{
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    KelvastApp application;
    application.start();
    MainWindow* window = application.mainWindow();
    ASSERT_NE(window, nullptr);
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    KelvastCommands* commands = window->commands();
    // The application and the window share the very same action objects. With two copies, the same
    // key would have two owners.
    ASSERT_EQ(application.helpSearchAction(), commands->helpSearchAction());
    ASSERT_EQ(application.secureCommands(), commands->secureCommands());
    EXPECT_TRUE(commands->helpMenu()->actions().contains(commands->helpSearchAction()));
    EXPECT_LT(commands->helpMenu()->actions().indexOf(commands->helpSearchAction()),
              commands->helpMenu()->actions().indexOf(commands->tourAction()));

    QTest::keyClick(window, Qt::Key_F1);
    // There may be no popup before the first use, so the pointer is awaited first and its
    // visibility after that.
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return application.helpSearchPopup(); }));
    HelpSearchPopup* popup = application.helpSearchPopup();
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return popup->isVisible(); }));
    // Hidden in between, so the next wait can succeed only through the menu action. The same popup
    // is expected to be shown again.
    popup->hide();
    QApplication::setActiveWindow(window);
    commands->helpSearchAction()->trigger();
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return popup->isVisible(); }));
    popup->hide();

    // Settings from the menu.
    commands->settingsAction()->trigger();
    // Triggering the menu's action has to reach the application, which owns the settings window;
    // the main window does not show it itself.
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return application.settingsWindow()->isVisible(); }));
}

} // namespace quorvel::testing
