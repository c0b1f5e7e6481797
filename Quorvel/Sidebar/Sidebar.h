#pragma once

// The left column of the main window: the wordmark, the list of rows of the
// usage profile and workspace (with the adventure groups) and the bar with
// the settings link and the "new" menu. Picking a row asks the root view to
// select it; the sidebar keeps no navigation state of its own. It also owns
// the group prompts: one name prompt or delete question at a time, from
// whichever row or header asked for it.

#include "Quorvel/Sidebar/SidebarModel.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "library/TripArrangement.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <variant>

class QDialog;
class QLineEdit;
class QMenu;
class QMessageBox;
class QAbstractButton;
class QToolButton;
class QVariantAnimation;

namespace quorvel {

class DeleteFolderDialog;
class CollectionsSidebarSection;
class ProjectsSidebarHeader;
class SidebarSelectionStyle;

/// Which group-name prompt is open.
struct GroupPrompt {
    /// Make a group; `moving` is moved into it.
    struct New {
        std::optional<QString> moving;
        bool operator==(const New&) const = default;
    };
    /// Rename the group.
    struct Rename {
        kelvast::TripGroup group;
        bool operator==(const Rename&) const = default;
    };
    std::variant<New, Rename> value;
    bool operator==(const GroupPrompt&) const = default;

    bool isNew() const { return std::holds_alternative<New>(value); }
    /// "Neue Gruppe" or "Gruppe umbenennen".
    QString title() const;
    /// "Anlegen" or "Umbenennen".
    QString confirmTitle() const;
    static QString message();
    /// The confirm button is enabled while the name, without spaces and tabs
    /// at both ends, is not empty.
    static bool canConfirm(const QString& name);
};

/// Paints the sidebar rows: label style, counts, covers, trails and dots.
class SidebarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SidebarDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The colour of a count badge. The selected row lies on the white pill,
    /// so its count keeps the colours of an unselected row: the alert colour
    /// when alerting, else the secondary text colour.
    static QColor countColour(bool selected, bool alert);
    /// The text of a count badge; empty below 1.
    static QString countText(int value);
    /// What an adventure row shows at its right edge.
    static kelvast::Trail::SidebarSignal signalOf(const kelvast::Trail& trail, bool selected, bool hovered)
    {
        return trail.sidebarSignal(selected, hovered);
    }
    /// The row under the pointer (the view tells it).
    void setHovered(const QPersistentModelIndex& index) { m_hovered = index; }

    /// Where the label of a row starts, before the indentation of its depth.
    static double labelLeft(const QRectF& row, const QModelIndex& index);
    /// The chevron's hit box of a tree row inside a block; empty for a row
    /// without one.
    static QRectF chevronRect(const QRectF& row, const QModelIndex& index);
    /// The chevron of the row tagged `turning` is drawn at `degrees`
    /// while it turns (0: pointing right, 90: down); none: every chevron
    /// as its row's fold state says.
    void setTurn(const std::optional<SidebarSelection>& turning, double degrees);
    std::optional<double> turnOf(const QModelIndex& index) const;

private:
    QPersistentModelIndex m_hovered;
    std::optional<SidebarSelection> m_turning;
    double m_turnDegrees = 0;
};

class SidebarList : public QTreeView {
    Q_OBJECT
public:
    explicit SidebarList(QWidget* parent = nullptr);
    /// True while the list takes the focus: the cursor the view then puts on
    /// its first row is no choice of the user's.
    bool isTakingFocus() const { return m_takingFocus; }
    /// Called when a row's chevron is pressed (or Left folds, Right unfolds
    /// the current row); the row is not chosen by that press.
    std::function<void(const QModelIndex&)> onChevron;
    /// Lays the rows out now and scrolls to `value` (a rebuild keeps where
    /// the list stood).
    void restoreScroll(int value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    /// The manual collection whose row lies at the point.
    std::optional<QUuid> collectionAt(const QPoint& point) const;
    /// The project whose row lies at the point.
    std::optional<QUuid> projectAt(const QPoint& point) const;
    /// Accepts a drag over a collection or project row when it names
    /// library files, and marks that row; true when such a row is under it.
    bool followDrag(QDragMoveEvent* event);
    bool m_takingFocus = false;
    bool m_chevronPressed = false;
};

class Sidebar : public QWidget {
    Q_OBJECT
public:
    Sidebar(const SidebarFaces& model, SidebarProviders providers = {}, QWidget* parent = nullptr);

    /// The page the window shows: selects its row (none when no row has it).
    void setSelection(const std::optional<SidebarSelection>& selection);
    const std::optional<SidebarSelection>& selection() const { return m_selection; }
    /// Called when the user picks a row.
    std::function<void(const SidebarSelection&)> onSelect;
    /// Opens the settings window.
    std::function<void()> openSettings;
    /// Adds the entries of one adventure (its kind, merging, showing it in
    /// the file manager) at the end of its context menu.
    std::function<void(QMenu& menu, const kelvast::Trip& trip)> tripMenu;

    SidebarModel* model() const { return m_rows; }
    SidebarList* list() const { return m_list; }
    QAbstractButton* settingsButton() const { return m_settings; }
    QToolButton* newButton() const { return m_new; }

    /// The "new" menu as it is for the profile and workspace now.
    QMenu* newMenu();
    /// The help text of the "new" menu.
    QString newMenuHelp() const;
    /// The context menu of a row or header, built for its current state.
    QMenu* contextMenu(const QModelIndex& index);

    // The prompts. Opening one sets the name first, then the prompt.
    const std::optional<GroupPrompt>& groupPrompt() const { return m_prompt; }
    const QString& groupName() const { return m_name; }
    void openPrompt(const GroupPrompt& prompt, const QString& name);
    /// The open name dialog, its field and its confirm button.
    QDialog* promptDialog() const;
    QLineEdit* promptField() const;
    QAbstractButton* promptConfirm() const;
    /// Confirms the name prompt as its button does.
    void confirmPrompt();
    void cancelPrompt();
    const std::optional<kelvast::TripGroup>& removing() const { return m_removing; }
    void askRemove(const kelvast::TripGroup& group);
    QMessageBox* removeDialog() const;
    /// "„Reisen“ löschen?" and its message, in the profile's words.
    static QString removeTitle(const kelvast::TripGroup& group);
    static QString removeMessage(const kelvast::ModeProfile& profile);
    /// The removal confirmation of a manual collection (a row's context menu).
    DeleteFolderDialog* folderRemoval() const { return m_folderRemoval; }

    /// The removal confirmation of a rule-based collection, while
    /// `CollectionsSidebarSection::deleting` holds one.
    QMessageBox* collectionRemoval() const;
    /// The section of the collections block (counts, removal); none without one.
    CollectionsSidebarSection* collectionsSection() const;

    /// The header of the projects block, while the profile shows it.
    ProjectsSidebarHeader* projectsHeader() const;
    /// Folds or unfolds a project's subprojects, as its chevron does; the
    /// chevron turns with the quick spring (the reduce-motion curve when
    /// the desktop asks for less motion at that moment).
    void toggleProject(const QUuid& project);
    /// The chevron's turn (running or done).
    const QVariantAnimation* chevronTurn() const { return m_chevronTurn; }

private:
    void rowsReset();
    void fillNewMenu(QMenu& menu);
    void applyExpansion();
    void expansionChanged(const QModelIndex& index, bool open);
    void picked(const QModelIndex& index);
    void placeIndexWidgets();
    void showPrompt();
    void closePrompt();
    /// Opens or closes the collection removal confirmation with the section's `deleting`.
    void followCollectionRemoval();

    SidebarPointer m_model;
    SidebarModel* m_rows;
    SidebarList* m_list;
    SidebarDelegate* m_delegate;
    QAbstractButton* m_settings;
    QToolButton* m_new;
    std::optional<SidebarSelection> m_selection;
    std::optional<GroupPrompt> m_prompt;
    QString m_name;
    std::optional<kelvast::TripGroup> m_removing;
    QPointer<QDialog> m_promptDialog;
    QPointer<QLineEdit> m_promptField;
    QPointer<QAbstractButton> m_promptConfirm;
    QPointer<QMessageBox> m_removeDialog;
    QPointer<QMessageBox> m_collectionRemoval;
    DeleteFolderDialog* m_folderRemoval = nullptr;
    QVariantAnimation* m_chevronTurn = nullptr;
    QUuid m_turningProject;
    int m_scrollBeforeReset = 0;
    bool m_applying = false;
};

} // namespace quorvel
