#pragma once

// The two menu contents of the campaign projects that other screens embed:
//
// - `ProjectActions`: what can be done with one project (add media, start
//   an assignment in it, a subproject, rename, move in the tree, delete);
//   the context menu of a project row and the menu of the project page.
// - `AddToProjectMenu`: the submenu that adds given library paths to any
//   project or to a new one; embedded by the grid, the selection and the
//   viewer.
//
// Both fill their menu anew from the live project list each time it is
// about to show, so targets and check marks are never stale. They change
// nothing themselves beyond calling the projects' list and their undoable
// changes; the dialogs they open (through the window's planning state) are
// the name prompt and the media picker.

#include "library/CampaignProject.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <utility>

class QMenu;

namespace quorvel {

struct ContentPlanFaces;

namespace ProjectActions {
/// The projects `project` may move below: the outline without the project
/// and its whole subtree, in outline order, with their depths.
QList<std::pair<kelvast::CampaignProject, int>> moveTargets(const kelvast::CampaignProjectList& list,
                                                            const kelvast::CampaignProject& project);
/// Three spaces per level, then the name.
QString indented(const QString& name, int depth);
/// Replaces the menu's entries with the actions of the live project; none
/// when it is not live.
void fill(QMenu& menu, const ContentPlanFaces& faces, const QUuid& project);
/// Keeps `menu` filled with the project's actions each time it opens.
void attach(QMenu& menu, const ContentPlanFaces& faces, const QUuid& project);
} // namespace ProjectActions

namespace AddToProjectMenu {
/// "Zu Projekt hinzufügen" for fewer than two paths, else "<n> zu Projekt
/// hinzufügen".
QString title(qsizetype paths);
/// Appends the submenu for the paths, filled each time it opens; returns
/// null (and adds nothing) where the usage mode has no marketing workspace.
QMenu* add(QMenu& menu, const ContentPlanFaces& faces, const QStringList& paths);
/// Replaces the submenu's entries: one per live project, a divider, then
/// "Neues Projekt …".
void fill(QMenu& submenu, const ContentPlanFaces& faces, const QStringList& paths);
} // namespace AddToProjectMenu

} // namespace quorvel
