/*
 * Builds the main window's menu bar and keeps its entries in step with the application model. The
 * constructor creates six menus, has one build method fill each, connects a set of model signals
 * to refresh() and then runs refresh() once. From there the flow is a loop: a triggered action
 * changes model state, the model signals a change, and refresh() recomputes titles, visibility,
 * enabled states and check marks from the model. The build methods have to run before refresh(),
 * which uses the actions they store without null checks once a model is present. Without a model
 * the bar shrinks to the few entries that do not need one.
 */
#include "Quorvel/KelvastApp/KelvastCommands.h"

#include "Quorvel/AdventurePage/AdventurePage.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AssignmentViews/AddToAssignmentMenu.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Components/AddToFolderMenu.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/KelvastApp/SecureCommands.h"
#include "Quorvel/LibraryViews/LibraryPartSources.h"
#include "Quorvel/ProjectViews/ProjectMenus.h"
#include "Quorvel/Sidebar/Sidebar.h"
#include "Quorvel/UnsplashViews/UnsplashMarkMenuItems.h"
#include "platform/FileReveal.h"
#include "workflow/WorkflowStage.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUndoStack>

#include <utility>

namespace quorvel {

namespace detail_kelvastcommands {

using kelvast::ModeProfile;

// A null model yields the profile of the standard usage mode, so callers get a usable profile
// either way.
ModeProfile profileOf(const AppModel* model)
{
    return kelvast::profile(model ? model->usageMode() : kelvast::standardUsageMode);
}

// Without a model this is false, whatever the standard profile that profileOf() falls back to
// would show.
bool showsAssignments(const AppModel* model)
{
    return model && profileOf(model).shows(ModeProfile::Area::assignments);
}

/// The focused items that have a rating key, in focus order.
QStringList ratingKeysOf(const QList<MediaItem>& items)
{
    // Items whose key is absent or empty are skipped, so the result can be shorter than the input
    // and its positions do not match. Three items with the keys "a", none and "" give just ["a"].
    // Duplicate keys are kept.
    QStringList keys;
    for (const MediaItem& item : items)
        if (std::optional<QString> key = item.ratingKey(); key && !key->isEmpty())
            keys.append(std::move(*key));
    return keys;
}

// One item with a non-empty key is enough, so a mixed selection counts as rateable; an empty list
// does not. The test is the one ratingKeysOf() applies, but it stops at the first hit and builds
// no list.
bool isRateable(const QList<MediaItem>& items)
{
    for (const MediaItem& item : items)
        if (std::optional<QString> key = item.ratingKey(); key && !key->isEmpty())
            return true;
    return false;
}

/// The focus widget when it takes typed text: a field, a text box, an
/// editable spin box or combo box, and every field inside our own
/// text-like widgets (code boxes, search fields), which are line edits.
QWidget* typingWidget()
{
    // A read-only field does not count as typing, so a rating key pressed there still rates. Spin
    // boxes and editable combo boxes need cases of their own because Qt gives the focus to the box
    // itself, not to its inner line edit. QTextEdit and QPlainTextEdit are unrelated classes, so
    // one cast cannot cover both.
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return nullptr;
    if (const auto* line = qobject_cast<const QLineEdit*>(focus))
        return line->isReadOnly() ? nullptr : focus;
    if (const auto* text = qobject_cast<const QTextEdit*>(focus))
        return text->isReadOnly() ? nullptr : focus;
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focus))
        return plain->isReadOnly() ? nullptr : focus;
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(focus))
        return spin->isReadOnly() ? nullptr : focus;
    if (const auto* combo = qobject_cast<const QComboBox*>(focus))
        return combo->isEditable() ? focus : nullptr;
    return nullptr;
}

/// Deletes the submenus a rebuild of `menu` leaves behind.
void dropSubmenus(QMenu& menu)
{
    // QMenu::clear() takes the entries away, but submenus remain as child objects of the menu.
    // Direct children suffice, since deleting a submenu also deletes the menus nested in it.
    // findChildren() returns a list of its own, so deleting does not disturb the loop.
    for (QMenu* sub : menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        delete sub;
}

} // namespace detail_kelvastcommands

// The window becomes the parent and has to be non-null, as its menu bar is fetched at once. Model,
// undo stack, root view and inspector action may each be null; the entries that depend on them are
// then left out or, for undo and redo, disabled.
KelvastCommands::KelvastCommands(AppModel* model, QMainWindow* window, QUndoStack* undo, RootView* root,
                                 QAction* inspector)
    : QObject(window), m_model(model), m_window(window), m_root(root), m_inspector(inspector)
{
    // The default way to show files. The handler in buildPicture() reads this member at trigger
    // time, so a function assigned later takes effect without rebuilding the menu.
    reveal = [](const QStringList& paths) { kelvast::platform::FileReveal::showItems(paths); };
    m_bar = window->menuBar();
    m_file = m_bar->addMenu(QStringLiteral("&Datei"));
    m_edit = m_bar->addMenu(QStringLiteral("&Bearbeiten"));
    m_view = m_bar->addMenu(QStringLiteral("&Ansicht"));
    m_go = m_bar->addMenu(QStringLiteral("&Gehe zu"));
    m_picture = m_bar->addMenu(QStringLiteral("B&ild"));
    m_help = m_bar->addMenu(QStringLiteral("&Hilfe"));
    // Object names let code find the menus with findChild() independently of the visible German
    // titles.
    m_file->setObjectName(QStringLiteral("fileMenu"));
    m_edit->setObjectName(QStringLiteral("editMenu"));
    m_view->setObjectName(QStringLiteral("viewMenu"));
    m_go->setObjectName(QStringLiteral("goMenu"));
    m_picture->setObjectName(QStringLiteral("pictureMenu"));
    m_help->setObjectName(QStringLiteral("helpMenu"));

    buildFile();
    if (undo) {
        // Actions made by QUndoStack follow the stack by themselves: they are enabled only while
        // there is a step to undo or redo, and they add that step's text after the given prefix.
        // That is why refresh() does not touch them.
        m_undo = undo->createUndoAction(this, KeyCommands::undo().title);
        m_redo = undo->createRedoAction(this, KeyCommands::redo().title);
    } else {
        m_undo = new QAction(KeyCommands::undo().title, this);
        m_redo = new QAction(KeyCommands::redo().title, this);
        m_undo->setEnabled(false);
        m_redo->setEnabled(false);
    }
    buildEdit();
    buildView();
    buildGo();
    buildPicture();
    buildHelp();
    // Signals report later changes only, so the refresh() that follows is what sets the initial
    // state.
    connectModel();
    refresh();
}

AppModel* KelvastCommands::current() const
{
    return m_model.data();
}

// The action's parent is this object, not the menu. This matters for the picture menu:
// QMenu::clear() deletes the actions a menu owns, but only detaches these, so they can be added
// again. The name is read as Latin-1.
QAction* KelvastCommands::command(QMenu* menu, const QString& title, const QKeySequence& keys, const char* name)
{
    auto* action = new QAction(title, this);
    action->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty())
        action->setShortcut(keys);
    // Active wherever the window has the focus, with the menus closed.
    action->setShortcutContext(Qt::WindowShortcut);
    menu->addAction(action);
    return action;
}

// Collects the actions with a shortcut from the file, go and help menus; edit, view and picture
// are not searched. Separators, submenus and entries without keys are skipped, hidden actions are
// not. The two workspace actions get their keys in refresh(), so they appear here only after it
// has run.
QList<QAction*> KelvastCommands::windowWideActions() const
{
    QList<QAction*> found;
    for (const QMenu* menu : {m_file, m_go, m_help}) {
        if (!menu)
            continue;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && !action->menu() && !action->shortcut().isEmpty())
                found.append(action);
    }
    return found;
}

// Asks the application to bring up the main window. Does nothing when no callback is set; callers
// go on to change the model regardless.
void KelvastCommands::forward()
{
    if (m_model && m_model->openMainWindow)
        m_model->openMainWindow();
}

// ---- "Datei" -------------------------------------------------------------------------------

void KelvastCommands::buildFile()
{
    // Without a model the actions inside this block are not created. refresh() allows for that by
    // returning before it reaches them.
    AppModel* model = m_model.data();
    if (model) {
        m_newAdventure =
            command(m_file, KeyCommands::newAdventure().title, KeyCommands::newAdventure().keys, "newAdventureCommand");
        connect(m_newAdventure, &QAction::triggered, this, [this] {
            if (!m_model)
                return;
            forward();
            m_model->windowState().setShowsNewAdventure(true);
        });
        m_newAssignment = command(m_file, KeyCommands::newAssignment().title, KeyCommands::newAssignment().keys,
                                  "newAssignmentCommand");
        connect(m_newAssignment, &QAction::triggered, this, &KelvastCommands::startAssignmentDraft);
        m_pairPhone = command(m_file, QStringLiteral("iPhone koppeln …"), {}, "pairPhoneCommand");
        connect(m_pairPhone, &QAction::triggered, this, [this] {
            if (!m_model)
                return;
            forward();
            m_model->windowState().setShowsPhonePairing(true);
        });
        m_teamToggle =
            command(m_file, QStringLiteral("Team-Aufträge fürs iPhone auf die SSD legen"), {}, "teamToggleCommand");
        m_teamToggle->setCheckable(true);
        // toggled also fires when code changes the check mark, not just on a click. Comparing with
        // the model first keeps a value it already holds from being written again: with sharing
        // on, a click gives on = false, the two differ, and the model is set.
        connect(m_teamToggle, &QAction::toggled, this, [this](bool on) {
            if (m_model && m_model->workbenchSharesTeam() != on)
                m_model->setWorkbenchSharesTeam(on);
        });
        m_newCollection = command(m_file, KeyCommands::newCollection().title, KeyCommands::newCollection().keys,
                                  "newCollectionCommand");
        connect(m_newCollection, &QAction::triggered, this, [this] {
            if (!m_model)
                return;
            forward();
            m_model->windowState().setCollectionSheet(CollectionSheet::create());
        });
        m_file->addSeparator();
        m_secure = new SecureCommands(model, this);
        m_file->addActions(m_secure->actions());
        m_file->addSeparator();
    }
    m_settings = command(m_file, KeyCommands::settings().title, KeyCommands::settings().keys, "settingsCommand");
    // On macOS this role moves the entry into the application menu; on other platforms it stays
    // here. The quit role below works the same way.
    m_settings->setMenuRole(QAction::PreferencesRole);
    m_update = command(m_file, QStringLiteral("Nach Updates suchen …"), {}, "updateCommand");
    m_file->addSeparator();
    m_quit = command(m_file, QStringLiteral("Beenden"), KeyCommands::quit().keys, "quitCommand");
    m_quit->setMenuRole(QAction::QuitRole);
}

// ---- "Bearbeiten" --------------------------------------------------------------------------

void KelvastCommands::buildEdit()
{
    // Undo and redo are not made by command(), so their names, keys and menu places are set here.
    // The constructor has to create both actions before this call.
    m_undo->setObjectName(QStringLiteral("undoCommand"));
    m_undo->setShortcut(KeyCommands::undo().keys);
    m_redo->setObjectName(QStringLiteral("redoCommand"));
    m_redo->setShortcut(KeyCommands::redo().keys);
    m_edit->addAction(m_undo);
    m_edit->addAction(m_redo);
}

// ---- "Ansicht" -----------------------------------------------------------------------------

void KelvastCommands::buildView()
{
    // The sidebar entry needs just the root view and therefore comes before the model check;
    // everything after that check depends on the model.
    if (m_root) {
        m_sidebar = command(m_view, QStringLiteral("Seitenleiste ausblenden"), KeyCommands::toggleSidebar().keys,
                            "sidebarCommand");
        connect(m_sidebar, &QAction::triggered, this, [this] {
            // isHidden() tells whether the sidebar itself was hidden, even while its window is not
            // on screen, where isVisible() would be false in both cases. Passing it to
            // setVisible() flips the state. No connected model signal reports this change, so
            // refresh() is called by hand to swap the title.
            if (m_root && m_root->sidebar())
                m_root->sidebar()->setVisible(m_root->sidebar()->isHidden());
            refresh();
        });
    }
    if (!m_model)
        return;
    if (m_sidebar)
        m_view->addSeparator();
    if (m_inspector) {
        // This action comes in from outside and may be shown elsewhere too. Its icon is suppressed
        // in menus only, and the window-wide shortcut that command() would otherwise give is set
        // here.
        m_inspector->setIconVisibleInMenu(false);
        m_inspector->setShortcut(KeyCommands::toggleInspector().keys);
        m_inspector->setShortcutContext(Qt::WindowShortcut);
        m_view->addAction(m_inspector);
    }
    m_view->addSeparator();
    m_view->addSection(QStringLiteral("Raster"));
    m_zoomIn = command(m_view, KeyCommands::zoomIn().title, KeyCommands::zoomIn().keys, "zoomInCommand");
    connect(m_zoomIn, &QAction::triggered, this, [this] {
        // The conditions from refresh() are tested again at trigger time, since the enabled state
        // is only as recent as the last refresh. An empty zoomedIn() means there is no further
        // step, and the zoom stays as it is. Zooming out mirrors this.
        if (!m_model || m_model->windowState().zoomableGrids() <= 0)
            return;
        if (const std::optional<kelvast::GridZoom> in = m_model->gridZoom().zoomedIn())
            m_model->setGridZoom(*in);
    });
    m_zoomOut = command(m_view, KeyCommands::zoomOut().title, KeyCommands::zoomOut().keys, "zoomOutCommand");
    connect(m_zoomOut, &QAction::triggered, this, [this] {
        if (!m_model || m_model->windowState().zoomableGrids() <= 0)
            return;
        if (const std::optional<kelvast::GridZoom> out = m_model->gridZoom().zoomedOut())
            m_model->setGridZoom(*out);
    });
    m_view->addSection(QStringLiteral("Weg"));
    // An action is made for every stage, including those the current profile leaves out, because
    // the usage mode can change later; refresh() then shows or hides them. Raw values have to lie
    // in 1 to 4, as they index m_stages less one: stage 3 gets the key of stage(3), the name
    // stageCommand3 and slot m_stages[2].
    for (const kelvast::WorkflowStage stage : kelvast::allWorkflowStages) {
        const int number = kelvast::rawValue(stage);
        // The digit is the stage's place in the fixed order, not in the menu.
        QAction* action = command(m_view, kelvast::label(stage), KeyCommands::stage(number).keys, "stageCommand");
        // Replaces the shared name given to command() so that the stages can be told apart.
        action->setObjectName(QStringLiteral("stageCommand%1").arg(number));
        connect(action, &QAction::triggered, this, [this, number] { switchStage(number); });
        m_stages[number - 1] = action;
    }
    // The heading is kept because refresh() hides it together with its three entries; otherwise it
    // would stand above nothing.
    m_assignmentsSection = m_view->addSection(QStringLiteral("Aufträge"));
    m_board =
        command(m_view, KeyCommands::assignmentBoard().title, KeyCommands::assignmentBoard().keys, "boardCommand");
    connect(m_board, &QAction::triggered, this, [this] { setAssignmentsView(QStringLiteral("board")); });
    m_list = command(m_view, KeyCommands::assignmentList().title, KeyCommands::assignmentList().keys, "listCommand");
    connect(m_list, &QAction::triggered, this, [this] { setAssignmentsView(QStringLiteral("list")); });
    m_calendar = command(m_view, KeyCommands::assignmentCalendar().title, KeyCommands::assignmentCalendar().keys,
                         "calendarCommand");
    connect(m_calendar, &QAction::triggered, this, [this] { setAssignmentsView(QStringLiteral("calendar")); });
}

QAction* KelvastCommands::stageAction(int stage) const
{
    // Takes the stage's raw value, which starts at 1, not an array index. Anything outside 1 to 4
    // gives null.
    return stage >= 1 && stage <= 4 ? m_stages[stage - 1] : nullptr;
}

// Goes to a stage of the open adventure. Nothing happens without a current adventure, for a number
// that is no stage, or for a stage the profile does not have.
void KelvastCommands::switchStage(int number)
{
    AppModel* model = m_model.data();
    if (!model)
        return;
    const std::optional<QString> adventure = model->currentAdventurePath();
    const std::optional<kelvast::WorkflowStage> stage = kelvast::workflowStageFromRawValue(number);
    if (!adventure || !stage)
        return;
    // The stage's place in the profile's road; the adventure's page follows
    // the store and moves with its stage spring.
    const QList<kelvast::WorkflowStage> stages = kelvast::workflowStages(detail_kelvastcommands::profileOf(model));
    // The page wants the position within the profile's own list. If a profile had only the stages
    // 1, 3 and 4, number 3 would become index 1 here, and number 2 would give -1 and end the call.
    const qsizetype index = stages.indexOf(*stage);
    if (index < 0)
        return;
    AdventurePage::showStage(int(index), stages, *adventure, model->workflow());
}

// Takes "board", "list" or "calendar", the three values the view menu passes. It stores the mode
// but does not select the assignments page; refresh() enables those entries only while that page
// is selected.
void KelvastCommands::setAssignmentsView(const QString& mode)
{
    if (!m_model)
        return;
    // The assignments page follows the setting with its own transition.
    m_model->assignments().storeView(mode);
}

// ---- "Gehe zu" -----------------------------------------------------------------------------

void KelvastCommands::buildGo()
{
    if (!m_model)
        return;
    m_workspaces = new QActionGroup(this);
    m_workspaces->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    // The index refers to allWorkspaces and to m_workspaceActions alike, so both have to keep the
    // same order. No shortcut is given here, because the key depends on the workspace's position
    // in the profile, which refresh() works out.
    const auto workspaceItem = [this](int index, const char* name) {
        const kelvast::Workspace workspace = kelvast::allWorkspaces[std::size_t(index)];
        QAction* action = command(m_go, kelvast::title(workspace), {}, name);
        action->setCheckable(true);
        m_workspaces->addAction(action);
        // Choosing the one already on keeps it on and stores it again.
        connect(action, &QAction::triggered, this, [this, index] { chooseWorkspace(index); });
        m_workspaceActions[index] = action;
    };
    workspaceItem(0, "mediaWorkspaceCommand");
    workspaceItem(1, "socialWorkspaceCommand");
    m_workspaceSeparator = m_go->addSeparator();

    // Makes an entry that leads to a sidebar page. The selection is captured by value, so the
    // handler keeps its own copy after this method has returned.
    const auto navigate = [this](QMenu* menu, const KeyCommand& key, const char* name, SidebarSelection selection) {
        QAction* action = command(menu, key.title, key.keys, name);
        connect(action, &QAction::triggered, this, [this, selection] {
            if (!m_model)
                return;
            forward();
            m_model->setRequestedSelection(selection);
        });
        return action;
    };
    m_today = navigate(m_go, KeyCommands::today(), "todayCommand", SidebarSelection::today());
    m_assignments = navigate(m_go, KeyCommands::assignments(), "assignmentsCommand", SidebarSelection::assignments());
    m_brands = command(m_go, KeyCommands::brands().title, KeyCommands::brands().keys, "brandsCommand");
    connect(m_brands, &QAction::triggered, this, [this] {
        if (!m_model)
            return;
        forward();
        m_model->brands().setShowsSheet(true);
    });
    m_unsplash = command(m_go, KeyCommands::unsplash().title, KeyCommands::unsplash().keys, "unsplashCommand");
    connect(m_unsplash, &QAction::triggered, this, [this] {
        if (m_model)
            m_model->unsplash().openStudio();
    });
    m_go->addSeparator();
    m_syncDetails =
        command(m_go, KeyCommands::syncDetails().title, KeyCommands::syncDetails().keys, "syncDetailsCommand");
    connect(m_syncDetails, &QAction::triggered, this, [this] {
        if (m_model)
            m_model->today().openSyncDetails();
    });
    m_departureCheck =
        command(m_go, KeyCommands::departureCheck().title, KeyCommands::departureCheck().keys, "departureCheckCommand");
    connect(m_departureCheck, &QAction::triggered, this, [this] {
        // Repeats the condition by which refresh() enables the entry, in case the second place has
        // gone since.
        if (m_model && m_model->protection().hasSecondPlace())
            m_model->today().openDepartureCheck();
    });
    m_go->addSeparator();
    // This submenu and the collections one are filled when they open, so a changed library or
    // folder list needs no rebuild here. Until then refresh() just decides from the lists whether
    // they can be opened. The title is a first value that refresh() replaces when the profile
    // changes.
    m_adventures = m_go->addMenu(detail_kelvastcommands::profileOf(m_model).words.adventures);
    m_adventures->setObjectName(QStringLiteral("adventuresMenu"));
    connect(m_adventures, &QMenu::aboutToShow, this, &KelvastCommands::fillAdventures);
    m_collections = m_go->addMenu(QStringLiteral("Sammlungen"));
    m_collections->setObjectName(QStringLiteral("collectionsMenu"));
    connect(m_collections, &QMenu::aboutToShow, this, &KelvastCommands::fillCollections);
}

QAction* KelvastCommands::workspaceAction(int workspace) const
{
    // Takes an index into allWorkspaces, 0 or 1, and gives null for anything else.
    return workspace >= 0 && workspace < 2 ? m_workspaceActions[workspace] : nullptr;
}

// The index is used unchecked and has to be 0 or 1, as the two entries from buildGo() pass it.
void KelvastCommands::chooseWorkspace(int index)
{
    AppModel* model = m_model.data();
    if (!model)
        return;
    const kelvast::Workspace workspace = kelvast::allWorkspaces[std::size_t(index)];
    forward();
    // Stored and written again also when it is the one already stored; the
    // model tells of a change only when there is one.
    model->setWorkspace(workspace);
    // Choosing the stored workspace again changes nothing in the model, so no signal would lead to
    // a refresh; this call covers that case.
    refresh();
}

void KelvastCommands::fillAdventures()
{
    if (!m_adventures)
        return;
    // The old entries are children of this submenu, so clear() deletes them along with their
    // connections. Without it, each opening would append the whole list again.
    m_adventures->clear();
    AppModel* model = m_model.data();
    if (!model)
        return;
    const QList<kelvast::Trip>& trips = model->library().trips();
    QList<QAction*> items;
    items.reserve(trips.size());
    for (const kelvast::Trip& trip : trips) {
        auto* action = new QAction(trip.title, m_adventures);
        // The handler keeps a copy of the folder, not a reference to the trip, so it still works
        // if the library replaces its list while the menu is open. The folder also identifies the
        // trip where two share a title.
        const QString folder = trip.folder;
        connect(action, &QAction::triggered, this, [this, folder] {
            if (!m_model)
                return;
            forward();
            m_model->setRequestedSelection(SidebarSelection::trip(folder));
        });
        items.append(action);
    }
    m_adventures->addActions(items);
}

// Lists the logical folders first and the smart collections after them, in the order of their
// stores. A folder and a collection with the same name stay distinct, because each entry carries
// its own selection with the id.
void KelvastCommands::fillCollections()
{
    if (!m_collections)
        return;
    m_collections->clear();
    AppModel* model = m_model.data();
    if (!model)
        return;
    const auto& folders = model->folders().list().folders;
    const auto& smart = model->collections().list().collections;
    QList<QAction*> items;
    items.reserve(folders.size() + smart.size());
    const auto item = [this, &items](const QString& name, SidebarSelection selection) {
        auto* action = new QAction(name, m_collections);
        connect(action, &QAction::triggered, this, [this, selection = std::move(selection)] {
            if (!m_model)
                return;
            forward();
            m_model->setRequestedSelection(selection);
        });
        items.append(action);
    };
    for (const kelvast::LogicalFolder& folder : folders)
        item(folder.name, SidebarSelection::logicalFolder(folder.id));
    for (const kelvast::SmartCollection& collection : smart)
        item(collection.name, SidebarSelection::collection(collection.id));
    m_collections->addActions(items);
}

// ---- "Bild" --------------------------------------------------------------------------------

void KelvastCommands::buildPicture()
{
    if (!m_model)
        return;
    // The two arrays run in parallel and have to keep the same length and order. Index 0 is one
    // star, index 4 is five stars, index 5 removes the rating with an empty value, and index 6
    // rejects with -1. The object names use this index, so one star is ratingCommand0, not
    // ratingCommand1.
    const KeyCommand* keys[] = {&KeyCommands::rating(1),     &KeyCommands::rating(2), &KeyCommands::rating(3),
                                &KeyCommands::rating(4),     &KeyCommands::rating(5), &KeyCommands::noRating(),
                                &KeyCommands::rejectRating()};
    const std::optional<qint64> values[] = {1, 2, 3, 4, 5, std::nullopt, -1};
    for (int i = 0; i < 7; ++i) {
        QAction* action = command(m_picture, keys[i]->title, keys[i]->keys, "ratingCommand");
        action->setObjectName(QStringLiteral("ratingCommand%1").arg(i));
        const std::optional<qint64> value = values[i];
        // The bare key of the first combination, without modifiers. rate() needs it to hand the
        // key press on to a text field, so each of these commands must have a non-empty key
        // sequence.
        const int key = keys[i]->keys[0].key();
        connect(action, &QAction::triggered, this, [this, value, key] { rate(value, key); });
        m_ratings.append(action);
    }
    // Not made by command(), which would put it into the menu at once; fillPictureMenu() places it
    // at the end. Being a child of this object, it outlasts each clearing of the menu.
    m_reveal = new QAction(KeyCommands::reveal().title, this);
    m_reveal->setObjectName(QStringLiteral("revealCommand"));
    m_reveal->setShortcut(KeyCommands::reveal().keys);
    m_reveal->setShortcutContext(Qt::WindowShortcut);
    connect(m_reveal, &QAction::triggered, this, [this] {
        if (!m_model)
            return;
        QStringList paths;
        // The entry is enabled for any non-empty selection, even if none of its items has a
        // location. Those items are dropped here, and with no path left nothing is called.
        for (const MediaItem& item : m_model->windowState().inspectedItems())
            if (!item.url().isEmpty())
                paths.append(item.url());
        if (!paths.isEmpty() && reveal)
            reveal(paths);
    });
    connect(m_picture, &QMenu::aboutToShow, this, &KelvastCommands::fillPictureMenu);
    // Filling the menu once up front also makes the reveal shortcut work: a QAction's shortcut is
    // active only after the action has been added to a widget, and this action is added nowhere
    // else. Waiting for the first opening would leave the key dead until then.
    fillPictureMenu();
}

// Rebuilds the picture menu for the items inspected at this moment. The rating and reveal actions
// are reused, while the submenus and mark entries are made anew because their content depends on
// the selection.
void KelvastCommands::fillPictureMenu()
{
    using namespace detail_kelvastcommands;
    AppModel* model = m_model.data();
    if (!model)
        return;
    m_picture->clear();
    // Without this step, every opening would leave another set of submenus behind as children of
    // the menu.
    dropSubmenus(*m_picture);
    m_picture->addActions(m_ratings);
    m_picture->addSeparator();
    const QList<MediaItem> items = model->windowState().inspectedItems();
    const bool rateable = isRateable(items);
    const QStringList keys = ratingKeysOf(items);
    // Greys out a whole submenu through the action that represents it. The pointer may be null, in
    // which case there is nothing to switch.
    const auto enable = [rateable](QMenu* sub) {
        if (sub)
            sub->menuAction()->setEnabled(rateable);
    };
    if (showsAssignments(model))
        enable(AddToAssignmentMenu::add(*m_picture, model->contentPlanFaces(), items));
    enable(AddToFolderMenu::add(*m_picture, manualCollections(model->libraryPagesFaces()), keys, std::nullopt));
    enable(AddToProjectMenu::add(*m_picture, model->contentPlanFaces(), keys));
    // The entries added next are found by comparing the menu before and after. With 10 actions
    // before and 13 after, the 3 new ones are adjusted. Combining with isEnabled() can only switch
    // an entry off, so one that arrives disabled stays so.
    const QList<QAction*> before = m_picture->actions();
    UnsplashMarkMenuItems::add(*m_picture, &model->unsplash(), model->workSetup(), keys);
    for (QAction* added : m_picture->actions())
        if (!before.contains(added))
            added->setEnabled(added->isEnabled() && rateable);
    m_picture->addSeparator();
    m_picture->addAction(m_reveal);
}

// Rates the inspected items with 1 to 5 stars, clears the rating for an empty value, or rejects
// for -1. The key is used only when a text field has the focus.
void KelvastCommands::rate(std::optional<qint64> stars, int key)
{
    using namespace detail_kelvastcommands;
    // Keys typed into a text field are text: a field that did not claim the
    // key gets it as typing, and nothing is rated.
    if (QWidget* field = typingWidget()) {
        // Rebuilds the text the key would have typed. Qt names letter keys in capitals, so an X
        // key gives "X" and is lowered to "x"; the digit 3 stays "3".
        const QString typed = QKeySequence(key).toString(QKeySequence::PortableText).toLower();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
        // sendEvent() delivers at once and does not take ownership, so events on the stack are
        // fine here; postEvent() would need them on the heap.
        QCoreApplication::sendEvent(field, &press);
        QCoreApplication::sendEvent(field, &release);
        return;
    }
    AppModel* model = m_model.data();
    if (!model)
        return;
    const QList<MediaItem> items = model->windowState().inspectedItems();
    if (!isRateable(items))
        return;
    // The whole selection is passed on, including items without a key; the check above just
    // ensures that at least one has a key.
    model->ratingChanges().rate(items, stars);
}

// Starts a new assignment from what is on screen. The draft is filled completely before setDraft()
// hands it over. Its material can be empty, and it has no adventure when none is open.
void KelvastCommands::startAssignmentDraft()
{
    AppModel* model = m_model.data();
    if (!model)
        return;
    forward();
    AssignmentDraft draft;
    draft.id = QUuid::createUuid();
    // Items without a key, or whose key is no library path, are left out.
    draft.material = AddToAssignmentMenu::paths(model->windowState().inspectedItems());
    draft.adventureID = model->currentAdventurePath();
    model->assignments().setDraft(draft);
}

// ---- "Hilfe" -------------------------------------------------------------------------------

void KelvastCommands::buildHelp()
{
    if (!m_model)
        return;
    m_helpSearch =
        command(m_help, KeyCommands::helpSearch().title, KeyCommands::helpSearch().keys, "helpSearchCommand");
    m_tour = command(m_help, KeyCommands::helpTour().title, KeyCommands::helpTour().keys, "tourCommand");
    connect(m_tour, &QAction::triggered, this, [this] { helpSheet(HelpSheet::tour); });
    m_whatsNew = command(m_help, QStringLiteral("Was ist neu"), {}, "whatsNewCommand");
    connect(m_whatsNew, &QAction::triggered, this, [this] { helpSheet(HelpSheet::whatsNew); });
    m_shortcuts = command(m_help, KeyCommands::shortcutOverview().title, KeyCommands::shortcutOverview().keys,
                          "shortcutsCommand");
    connect(m_shortcuts, &QAction::triggered, this, [this] { helpSheet(HelpSheet::shortcuts); });
    m_help->addSeparator();
    m_setup = command(m_help, QStringLiteral("Einrichtung …"), {}, "setupCommand");
    connect(m_setup, &QAction::triggered, this, [this] {
        if (!m_model)
            return;
        forward();
        m_model->windowState().setShowsSetup(true);
    });
}

// Shared by the tour, news and shortcut entries, which differ only in the sheet they ask for.
void KelvastCommands::helpSheet(HelpSheet sheet)
{
    if (!m_model)
        return;
    forward();
    m_model->windowState().setHelpSheet(sheet);
}

// ---- states --------------------------------------------------------------------------------

void KelvastCommands::connectModel()
{
    AppModel* model = m_model.data();
    if (!model)
        return;
    // refresh() takes no arguments, so signals with any parameters can be connected to it. When
    // refresh() starts to read another model value, the signal for that value belongs in this
    // list, or the menus will go stale. Closing the last gap in the trip list, for example,
    // reaches the adventures submenu through tripsChanged.
    const auto follow = [this](auto* sender, auto signal) { connect(sender, signal, this, &KelvastCommands::refresh); };
    follow(model, &AppModel::usageModeChanged);
    follow(model, &AppModel::showsInspectorChanged);
    follow(&model->windowState(), &WindowState::zoomableGridsChanged);
    follow(model, &AppModel::gridZoomChanged);
    follow(&model->windowState(), &WindowState::currentSelectionChanged);
    follow(model, &AppModel::workspaceChanged);
    follow(model, &AppModel::workbenchSharesTeamChanged);
    follow(&model->windowState(), &WindowState::inspectedItemsChanged);
    follow(&model->library(), &LibraryStore::tripsChanged);
    follow(&model->folders(), &FolderStore::listChanged);
    follow(&model->collections(), &CollectionStore::listChanged);
    follow(&model->protection(), &Protection::backupChanged);
    follow(&model->protection(), &Protection::remoteChanged);
    follow(&model->oneDrive(), &kelvast::OneDriveService::stateChanged);
    follow(&model->team(), &TeamService::accountsChanged);
    follow(&model->team(), &TeamService::connectionsChanged);
}

// Can be called at any time and repeatedly: it derives everything from current state and keeps
// nothing between calls. The sidebar title is set before the model check, since that entry exists
// without a model too.
void KelvastCommands::refresh()
{
    using namespace detail_kelvastcommands;
    if (m_sidebar && m_root && m_root->sidebar())
        m_sidebar->setText(m_root->sidebar()->isHidden() ? QStringLiteral("Seitenleiste einblenden")
                                                         : QStringLiteral("Seitenleiste ausblenden"));
    AppModel* model = m_model.data();
    if (!model)
        return;
    const ModeProfile profile = profileOf(model);
    const bool assignments = profile.shows(ModeProfile::Area::assignments);

    // "Datei"
    m_newAdventure->setText(profile.words.newAdventure + QStringLiteral(" …"));
    m_newAssignment->setVisible(assignments);
    m_pairPhone->setVisible(assignments);
    m_teamToggle->setVisible(assignments && model->hasTeam());
    if (m_teamToggle->isChecked() != model->workbenchSharesTeam()) {
        // Without the blocker, setChecked() would emit toggled and run the handler from
        // buildFile(), although the value has just come from the model.
        const QSignalBlocker quiet(m_teamToggle);
        m_teamToggle->setChecked(model->workbenchSharesTeam());
    }

    // "Ansicht"
    if (m_inspector) {
        m_inspector->setText(model->showsInspector() ? QStringLiteral("Informationen ausblenden")
                                                     : QStringLiteral("Informationen einblenden"));
        // Set on every pass, so a hidden or disabled state given to this shared action elsewhere
        // lasts only until the next refresh.
        m_inspector->setVisible(true);
        m_inspector->setEnabled(true);
    }
    const bool grid = model->windowState().zoomableGrids() > 0;
    m_zoomIn->setEnabled(grid && model->gridZoom().zoomedIn().has_value());
    m_zoomOut->setEnabled(grid && model->gridZoom().zoomedOut().has_value());
    const QList<kelvast::WorkflowStage> stages = kelvast::workflowStages(profile);
    const bool adventure = model->currentAdventurePath().has_value();
    // Stages outside the profile are hidden, the others are named in the profile's wording.
    // Without an open adventure they stay visible but greyed out, matching the early return in
    // switchStage().
    for (const kelvast::WorkflowStage stage : kelvast::allWorkflowStages) {
        QAction* action = m_stages[kelvast::rawValue(stage) - 1];
        action->setVisible(stages.contains(stage));
        action->setText(kelvast::label(stage, profile));
        action->setEnabled(adventure);
    }
    const bool assignmentsShown = model->windowState().currentSelection()
        && model->windowState().currentSelection()->which == SidebarSelection::Case::assignments;
    m_assignmentsSection->setVisible(assignments);
    for (QAction* mode : {m_board, m_list, m_calendar}) {
        mode->setVisible(assignments);
        mode->setEnabled(assignmentsShown);
    }

    // "Gehe zu"
    const bool several = profile.workspaces.size() >= 2;
    const kelvast::Workspace active = model->activeWorkspace();
    for (int i = 0; i < 2; ++i) {
        QAction* action = m_workspaceActions[i];
        const kelvast::Workspace workspace = kelvast::allWorkspaces[std::size_t(i)];
        const qsizetype position = profile.workspaces.indexOf(workspace);
        action->setVisible(several && position >= 0);
        // The key follows the position in the profile, not the index i. If a profile listed
        // allWorkspaces[1] first, action 1 would get the media key and action 0 the social key. A
        // workspace missing from the profile has position -1 and also gets the media key, which
        // does not clash because Qt ignores the shortcuts of hidden actions.
        const KeyCommand& keys = position == 1 ? KeyCommands::socialWorkspace() : KeyCommands::mediaWorkspace();
        if (action->shortcut() != keys.keys)
            action->setShortcut(keys.keys);
        // The workspace handler listens to triggered, which setChecked() does not emit, so showing
        // the model's state here does not call chooseWorkspace().
        if (action->isChecked() != (workspace == active))
            action->setChecked(workspace == active);
    }
    m_workspaceSeparator->setVisible(several);
    m_assignments->setVisible(assignments);
    m_brands->setVisible(assignments);
    m_departureCheck->setEnabled(model->protection().hasSecondPlace());
    m_adventures->setTitle(profile.words.adventures);
    m_adventures->menuAction()->setEnabled(!model->library().trips().isEmpty());
    // Either kind of entry is enough, as fillCollections() lists folders and smart collections
    // together.
    m_collections->menuAction()->setEnabled(!model->folders().list().folders.isEmpty()
                                            || !model->collections().list().collections.isEmpty());

    // "Bild"
    const QList<MediaItem> items = model->windowState().inspectedItems();
    const bool rateable = isRateable(items);
    for (QAction* rating : std::as_const(m_ratings))
        rating->setEnabled(rateable);
    // Weaker than the rating condition: items without a rating key can still be revealed, so any
    // selection enables it.
    m_reveal->setEnabled(!items.isEmpty());
}

} // namespace quorvel
