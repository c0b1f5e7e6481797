#pragma once

// The campaign projects in the sidebar: under the header "Projekte" (with a
// "plus" that opens the name prompt for a new top-level project) one row per
// visible project of the project tree, indented by its depth, in outline
// order. A project with live subprojects carries a chevron that folds them
// away or brings them back; the folded ids and whether the whole block is
// open are the section's only state, kept in the user defaults
// "sidebarProjectsCollapsed" and "sidebarProjectsOpen". Without a live
// project the block holds only the button "Projekt anlegen …".
//
// A row shows its project's page, takes recordings dropped onto it (library
// paths or file URLs inside the library, as text or as URLs) and offers the
// project's actions as its context menu. The rows are made afresh from the
// project store's list whenever it or the folding changes; they hold no
// project data of their own.

#include "Quorvel/Sidebar/SidebarModel.h"
#include "Quorvel/WindowState/ViewChoices.h"
#include "library/CampaignProject.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMimeData;
class QRectF;
class QToolButton;

namespace quorvel {

namespace ProjectsSidebarSection {

/// The user-defaults keys: whether the block is open (default true), and
/// the folded projects as upper-case UUID texts joined with ",".
inline const QString openKey = ViewChoices::key(ViewChoices::Choice::projectsOpen);
inline const QString collapsedKey = ViewChoices::key(ViewChoices::Choice::projectsCollapsed);

/// The group of the block's header row (tells it from other blocks).
inline const QString blockID = QStringLiteral("projects");
inline const QString title = QStringLiteral("Projekte");
/// The symbol of a row, and of the row a drag hovers over.
inline const QString symbol = QStringLiteral("folder");
inline const QString targetedSymbol = QStringLiteral("folder.fill.badge.plus");
/// The one button of an empty block, and the header button's name.
inline const QString createTitle = QStringLiteral("Projekt anlegen …");
inline const QString newProjectTitle = QStringLiteral("Neues Projekt");

/// Points of indentation per level of the tree.
inline constexpr double indentPerLevel = 16;

/// One visible project: its depth (0 at the top) and its fold state:
/// absent without live subprojects, true while they show, false while
/// they are folded away.
struct VisibleRow {
    kelvast::CampaignProject project;
    int depth = 0;
    std::optional<bool> expansion;
    bool operator==(const VisibleRow&) const = default;
};

/// The ids a collapsed text names: split at ",", empty pieces and pieces
/// that are no UUID text skipped. Ids of projects that are gone stay.
QSet<QUuid> parseCollapsed(const QString& text);
/// The stored form: the upper-case UUID texts sorted ascending, joined
/// with "," (the empty text for no id).
QString collapsedText(const QSet<QUuid>& ids);
/// The folded ids as the setting holds them now.
QSet<QUuid> collapsedIDs();

/// The projects of the outline that show with these folded: everything
/// below a folded project is left out, up to the next project at its depth
/// or shallower; the folded project itself shows. One pass over the outline.
QList<VisibleRow> visibleRows(const kelvast::CampaignProjectList& list, const QSet<QUuid>& collapsed);

/// Folds the project when it shows its subprojects, else unfolds it, and
/// writes the setting in its clean form; the new folded set.
QSet<QUuid> toggle(const QUuid& project, const QSet<QUuid>& collapsed);

/// Whether the block is open ("sidebarProjectsOpen", default true).
bool isOpen();
void setOpen(bool open);

/// Asks for the name of a new top-level project (the prompt the main
/// window shows).
void promptNewProject(const SidebarPointer& model);

/// The projects block: the header and its rows (or the one button).
QList<SidebarRow> rows(const SidebarPointer& model);
/// The project a row stands for.
std::optional<QUuid> projectOf(const SidebarRow& row);
/// Whether the row is the block's header, or the button of an empty block.
bool isHeader(const SidebarRow& row);
bool isCreateButton(const SidebarRow& row);
/// The row's count: the project's own items (subprojects not counted).
int count(const SidebarPointer& model, const QUuid& project);

/// The library paths the dropped texts name, in drop order.
QStringList droppedPaths(const SidebarPointer& model, const QStringList& texts);
QStringList droppedPaths(const SidebarPointer& model, const QMimeData& data);
/// Adds what the drop names to the project (undoably, with its toast);
/// false (refused, nothing changed) when it names no library file, true
/// otherwise, also when everything was in the project already.
bool acceptDrop(const SidebarPointer& model, const QStringList& texts, const QUuid& project);
bool acceptDrop(const SidebarPointer& model, const QMimeData& data, const QUuid& project);

/// "Unterprojekte zuklappen" while the subprojects show, else
/// "Unterprojekte aufklappen".
QString chevronName(bool expanded);
/// The chevron's 14 × 20 hit box in a row whose label starts at
/// `labelLeft` (before the depth's indentation): shifted by
/// depth × 16 − 15, so it sits left of the folder icon.
QRectF chevronRect(double labelLeft, double rowTop, double rowHeight, int depth);

} // namespace ProjectsSidebarSection

/// The header of the projects block: the title, the "plus" for a new
/// project and the block's disclosure chevron. A press outside the "plus"
/// asks to open or close the block.
class ProjectsSidebarHeader : public QWidget {
    Q_OBJECT
public:
    ProjectsSidebarHeader(const SidebarFaces& model, std::function<bool()> isOpen, QWidget* parent = nullptr);
    QToolButton* plusButton() const { return m_plus; }
    /// Called when the header is pressed outside its button.
    std::function<void()> onToggle;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SidebarPointer m_model;
    std::function<bool()> m_isOpen;
    QLabel* m_title;
    QToolButton* m_plus;
};

} // namespace quorvel
