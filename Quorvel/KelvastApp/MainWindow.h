#pragma once

// The main window: the detail column with its toolbar (on "Heute" until the
// sidebar is built); without a model, the notices of the application. Closing it leaves the application running in the
// tray; without a tray, closing it quits (through the quit guard).

#include "Quorvel/Components/AppFacts.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAction;
class QUndoStack;

namespace quorvel {

class AppModel;
class MainWindowSheets;
class DetailColumn;
class KelvastCommands;
class RootView;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int defaultWidth = AppFacts::mainWindowWidth;
    static constexpr int defaultHeight = AppFacts::mainWindowHeight;
    static constexpr int minimumWidth = AppFacts::mainWindowMinimumWidth;
    static constexpr int minimumHeight = AppFacts::mainWindowMinimumHeight;

    explicit MainWindow(AppModel* model, QWidget* parent = nullptr);

    /// Decides what closing the window does: true keeps the application
    /// running (the window only hides), false asks to quit.
    std::function<bool()> closeHides;
    /// Runs when closing the window should quit the application.
    std::function<void()> onQuitRequested;

    /// Gives `window` (this window or the first-start window, which share
    /// their sizes) its size now, or `wanted` when that is valid, placed
    /// wholly within the free area of its screen with room for the frame the
    /// desktop adds: shrunk where the screen is smaller, its minimum size
    /// with it, so no part of the window (such as the sidebar's last row)
    /// lies off the screen.
    static void fitToScreen(QWidget* window, const QRect& wanted = {});
    /// The height of a title bar before the desktop has drawn one.
    static constexpr int assumedTitleBar = 30;

    /// Tells the "Heute" page to read the library, the cards and the notices again.
    void refresh();
    /// How often the window re-read the model (tests check that a change
    /// refreshes only the views that show it).
    int refreshCount() const { return m_refreshes; }

    /// The window's handler of opened "brevlin://" links; nothing happens
    /// while there is no model.
    void openURL(const QString& url);
    /// The onboarding and help sheets over this window.
    MainWindowSheets* sheets() const { return m_sheets; }
    /// The detail column; null without a model.
    DetailColumn* detailColumn() const { return m_detail; }
    /// The sidebar, the detail column and the layers; null without a model.
    RootView* rootView() const { return m_root; }
    /// The window's undo stack; null without a model.
    QUndoStack* undoStack() const { return m_undo; }
    /// The menu bar's commands.
    KelvastCommands* commands() const { return m_commands; }
    /// The help commands with their keys: "Hilfe zu Quorvel" opens the
    /// tour, "Tastenkürzel" the shortcut overview (the "Hilfe" menu's
    /// items). Null without a model.
    QAction* tourAction() const;
    QAction* shortcutsAction() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showInfos();
    void installSheets();

    QPointer<AppModel> m_model;
    DetailColumn* m_detail = nullptr;
    RootView* m_root = nullptr;
    QUndoStack* m_undo = nullptr;
    KelvastCommands* m_commands = nullptr;
    MainWindowSheets* m_sheets = nullptr;
    int m_refreshes = 0;
    /// The next show is an appearance of the window (the first, or one after
    /// it was hidden), which applies the stored route.
    bool m_awaitsAppearance = true;
};

} // namespace quorvel
