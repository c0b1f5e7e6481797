#pragma once

// The main window's menu bar: "Datei", "Bearbeiten", "Ansicht", "Gehe zu",
// "Bild" and "Hilfe". Every command is one action with its keys from the
// key-command table; the window's commands that existed before the menu
// bar (undo and redo, the inspector toggle, the card-backup commands, the
// help sheet's commands and the search) are moved in here, so no key
// sequence is registered twice in the window. Qt fires the shortcut of a
// closed menu only for a visible, enabled action: visibility, enabled state
// and titles follow the model's change signals, not only a menu's opening.
// The adventure and collection submenus fill their entries when they open.
//
// Without a model (first start), "Gehe zu" and "Bild" are there without
// items, the new items and the help items are absent, and only the
// settings, the update check and quitting remain.

#include "Quorvel/WindowState/WindowSheets.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QMenuBar;
class QUndoStack;
class QWidget;

namespace quorvel {

class AppModel;
class RootView;
class SecureCommands;

class KelvastCommands : public QObject {
    Q_OBJECT
public:
    /// Builds the menus into `window`'s menu bar. `undo` and `root` may be
    /// null (no model); `inspector` is the detail column's toggle, which the
    /// toolbar shows too.
    KelvastCommands(AppModel* model, QMainWindow* window, QUndoStack* undo, RootView* root, QAction* inspector);

    /// The application model; null before it exists.
    AppModel* current() const;
    QMenuBar* menuBar() const { return m_bar; }

    QMenu* fileMenu() const { return m_file; }
    QMenu* editMenu() const { return m_edit; }
    QMenu* viewMenu() const { return m_view; }
    QMenu* goMenu() const { return m_go; }
    QMenu* pictureMenu() const { return m_picture; }
    QMenu* helpMenu() const { return m_help; }
    /// The commands with keys that work from every window of the application
    /// ("Datei", "Gehe zu", "Hilfe"): each opens or brings up something of
    /// its own. The commands that act on what the main window shows (editing,
    /// the view, the picture) stay with the main window.
    QList<QAction*> windowWideActions() const;

    // "Datei"
    QAction* newAdventureAction() const { return m_newAdventure; }
    QAction* newAssignmentAction() const { return m_newAssignment; }
    QAction* pairPhoneAction() const { return m_pairPhone; }
    QAction* teamToggleAction() const { return m_teamToggle; }
    QAction* newCollectionAction() const { return m_newCollection; }
    /// The card-backup commands; null without a model.
    SecureCommands* secureCommands() const { return m_secure; }
    /// "Einstellungen …", "Nach Updates suchen …", "Beenden": the
    /// application connects what they do.
    QAction* settingsAction() const { return m_settings; }
    QAction* updateAction() const { return m_update; }
    QAction* quitAction() const { return m_quit; }

    // "Bearbeiten"
    QAction* undoAction() const { return m_undo; }
    QAction* redoAction() const { return m_redo; }

    // "Ansicht"
    QAction* sidebarAction() const { return m_sidebar; }
    QAction* inspectorAction() const { return m_inspector; }
    QAction* zoomInAction() const { return m_zoomIn; }
    QAction* zoomOutAction() const { return m_zoomOut; }
    /// The stage item of the stage with this number (1 … 4); null for another.
    QAction* stageAction(int stage) const;
    QAction* boardAction() const { return m_board; }
    QAction* listAction() const { return m_list; }
    QAction* calendarAction() const { return m_calendar; }
    QAction* assignmentsSection() const { return m_assignmentsSection; }

    // "Gehe zu"
    /// The workspace toggle of "Medien" (secure) or "Social" (marketing).
    QAction* workspaceAction(int workspace) const;
    QActionGroup* workspaceGroup() const { return m_workspaces; }
    QAction* todayAction() const { return m_today; }
    QAction* assignmentsAction() const { return m_assignments; }
    QAction* brandsAction() const { return m_brands; }
    QAction* unsplashAction() const { return m_unsplash; }
    QAction* syncDetailsAction() const { return m_syncDetails; }
    QAction* departureCheckAction() const { return m_departureCheck; }
    QMenu* adventuresMenu() const { return m_adventures; }
    QMenu* collectionsMenu() const { return m_collections; }

    // "Bild"
    /// The rating items in menu order: "★" … "★★★★★", "Ohne Bewertung", "Ausschuss".
    const QList<QAction*>& ratingActions() const { return m_ratings; }
    QAction* revealAction() const { return m_reveal; }

    // "Hilfe"
    QAction* helpSearchAction() const { return m_helpSearch; }
    QAction* tourAction() const { return m_tour; }
    QAction* whatsNewAction() const { return m_whatsNew; }
    QAction* shortcutsAction() const { return m_shortcuts; }
    QAction* setupAction() const { return m_setup; }

    /// Shows the files selected in the file manager, all in one call
    /// (tests put their own in place).
    std::function<void(const QStringList& paths)> reveal;

    /// Reads titles, visibility and enabled states again.
    void refresh();
    /// Fills the "Bild" menu's embedded menus for the focused items (done
    /// when the menu opens).
    void fillPictureMenu();
    /// Fills the adventures and the collections submenus (done when they open).
    void fillAdventures();
    void fillCollections();

    /// What a rating key (`key`, a plain key) does: 1 … 5 stars, none, or
    /// −1 for a reject; typed into a text field, it is text.
    void rate(std::optional<qint64> stars, int key);
    /// Starts a new assignment with the focused recordings as its material.
    void startAssignmentDraft();

private:
    void buildFile();
    void buildEdit();
    void buildView();
    void buildGo();
    void buildPicture();
    void buildHelp();
    void connectModel();
    /// Calls the model's way to bring the main window forward.
    void forward();
    QAction* command(QMenu* menu, const QString& title, const QKeySequence& keys, const char* name);
    void switchStage(int stage);
    void setAssignmentsView(const QString& mode);
    void chooseWorkspace(int workspace);
    void helpSheet(HelpSheet sheet);

    QPointer<AppModel> m_model;
    QMainWindow* m_window;
    QPointer<RootView> m_root;
    QMenuBar* m_bar;
    QMenu* m_file;
    QMenu* m_edit;
    QMenu* m_view;
    QMenu* m_go;
    QMenu* m_picture;
    QMenu* m_help;

    QAction* m_newAdventure = nullptr;
    QAction* m_newAssignment = nullptr;
    QAction* m_pairPhone = nullptr;
    QAction* m_teamToggle = nullptr;
    QAction* m_newCollection = nullptr;
    SecureCommands* m_secure = nullptr;
    QAction* m_settings = nullptr;
    QAction* m_update = nullptr;
    QAction* m_quit = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QAction* m_sidebar = nullptr;
    QAction* m_inspector = nullptr;
    QAction* m_zoomIn = nullptr;
    QAction* m_zoomOut = nullptr;
    QAction* m_stages[4] = {};
    QAction* m_assignmentsSection = nullptr;
    QAction* m_board = nullptr;
    QAction* m_list = nullptr;
    QAction* m_calendar = nullptr;
    QActionGroup* m_workspaces = nullptr;
    QAction* m_workspaceActions[2] = {};
    QAction* m_workspaceSeparator = nullptr;
    QAction* m_today = nullptr;
    QAction* m_assignments = nullptr;
    QAction* m_brands = nullptr;
    QAction* m_unsplash = nullptr;
    QAction* m_syncDetails = nullptr;
    QAction* m_departureCheck = nullptr;
    QMenu* m_adventures = nullptr;
    QMenu* m_collections = nullptr;
    QList<QAction*> m_ratings;
    QAction* m_reveal = nullptr;
    QAction* m_helpSearch = nullptr;
    QAction* m_tour = nullptr;
    QAction* m_whatsNew = nullptr;
    QAction* m_shortcuts = nullptr;
    QAction* m_setup = nullptr;
};

} // namespace quorvel
