#pragma once

// The content of the main window: the sidebar and the detail column side by
// side, the large viewer and the toast floating over them. It owns the one
// navigation state of the window, the selection, and keeps it in step with
// the workspace (remembering the last page of each), the usage mode, the
// navigation requests other parts leave in the model and the page route in
// the user defaults ("KelvastSelect", only read). Every change of the
// selection passes through `selectionDidChange`, which copies it into the
// model.

#include "Quorvel/MediaViewer/MediaViewer.h"
#include "Quorvel/WindowState/WindowSheets.h"
#include "core/UsageMode.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QSplitter;
class QUndoStack;
class QAbstractButton;
class QLabel;
class QVariantAnimation;

namespace quorvel {

class AppModel;
class DetailColumn;
class Sidebar;

/// The toast capsule, 36 px high: the symbol (bouncing once as the toast
/// comes in, unless motion is reduced), one line of text and, when it can
/// be undone, a separator and "Widerrufen" (its tooltip names the window's
/// undo keys). The pointer on it holds the toast; hiding releases it. It
/// enters and leaves with a fade and a move from the bottom edge (the fade
/// alone under reduce motion); a leaving view deletes itself.
class ToastView : public QWidget {
    Q_OBJECT
public:
    ToastView(AppModel* model, Toast toast, QWidget* parent = nullptr);
    const Toast& toast() const { return m_toast; }
    QAbstractButton* undoButton() const { return m_undo; }
    /// The line of text; its accessible name is the toast's text.
    QLabel* textLabel() const { return m_text; }
    QSize sizeHint() const override;
    /// Where the toast rests in its parent; it moves there (or from there,
    /// when leaving) from the bottom edge.
    void setRestingGeometry(const QRect& rect);
    QRect restingGeometry() const { return m_rest; }
    /// How far below its resting place the toast stands now.
    int rise() const { return m_rise; }
    /// The symbol's size factor now (1 at rest, more while it bounces).
    double symbolScale() const;
    /// Fades out and deletes itself; it no longer holds the toast meanwhile.
    void leave();
    bool isLeaving() const { return m_leaving; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void moveFromEdge(bool entering);
    void applyRise(double progress);
    QPointer<AppModel> m_model;
    Toast m_toast;
    QWidget* m_symbol;
    QLabel* m_text;
    QAbstractButton* m_undo = nullptr;
    QVariantAnimation* m_move;
    QRect m_rest;
    int m_rise = 0;
    /// The distance of this pass from the bottom edge (0 under reduce motion).
    int m_distance = 0;
    bool m_announced = false;
    bool m_leaving = false;
};

class RootView : public QWidget {
    Q_OBJECT
public:
    RootView(AppModel* model, QUndoStack* undoStack, QWidget* parent = nullptr);
    ~RootView() override;

    const std::optional<SidebarSelection>& selection() const { return m_selection; }
    /// Sets the selection and runs the selection handler with the old and new value.
    void setSelection(const std::optional<SidebarSelection>& selection);
    /// The last page shown in each workspace.
    const QMap<kelvast::Workspace, SidebarSelection>& lastSelection() const { return m_lastSelection; }

    /// The workspaces a selection belongs to (exactly one each here).
    static kelvast::Workspace workspaceOf(const SidebarSelection& selection);
    /// The page a workspace opens on.
    static SidebarSelection startPage(kelvast::Workspace workspace);
    /// The toast's distance from the bottom: 84 over the viewer, 88 over a
    /// grid selection, else 24.
    static int toastBottomInset(const AppModel& model);

    /// The window appeared (each non-spontaneous show): the start page of
    /// the workspace, the undo stack to the model, then the page route.
    void applyPendingSelection();
    /// Reads "KelvastSelect" and applies it: the deep-link pass, then the route pass.
    void applyStoredRoute();
    /// The route pass on one text.
    void applyRoute(const QString& text);
    /// Opens the settings window (the route "einstellungen").
    std::function<void()> openSettings;

    /// The pause between two tries of a reference follower.
    void setFollowInterval(int ms) { m_followInterval = ms; }
    static constexpr int followTries = 40;
    /// Followers still waiting for their record.
    int runningFollowers() const { return m_followers; }

    Sidebar* sidebar() const { return m_sidebar; }
    DetailColumn* detailColumn() const { return m_detail; }
    QSplitter* splitter() const { return m_split; }
    MediaViewer* viewer() const { return m_viewer; }
    ToastView* toastView() const { return m_toast; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Follow { assignment, collection, project };
    void selectionDidChange(const std::optional<SidebarSelection>& old, const std::optional<SidebarSelection>& now);
    void workspaceDidChange();
    void usageModeDidChange();
    void requestedSelectionDidChange();
    void noticeDidArrive();
    void updateViewer();
    void updateToast();
    void placeLayers();
    void follow(Follow kind, const QString& reference);
    bool tryFollow(Follow kind, const QString& reference);
    void viewerRoute(const QString& text, qsizetype prefixLength);

    QPointer<AppModel> m_model;
    QPointer<QUndoStack> m_undo;
    std::optional<SidebarSelection> m_selection = SidebarSelection::today();
    QMap<kelvast::Workspace, SidebarSelection> m_lastSelection;
    QSplitter* m_split;
    Sidebar* m_sidebar;
    DetailColumn* m_detail;
    QPointer<MediaViewer> m_viewer;
    QPointer<ToastView> m_toast;
    bool m_appeared = false;
    int m_followInterval = 250;
    int m_followers = 0;
    /// A notice pass is waiting for the next turn.
    bool m_noticeScheduled = false;
};

} // namespace quorvel
