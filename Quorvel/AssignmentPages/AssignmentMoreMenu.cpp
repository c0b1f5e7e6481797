/*
 * Fills the menu from the assignment's current state and passes the chosen action to the changes
 * model. Each opening runs rebuild, which looks the entry up again, so the choice between
 * archiving and restoring follows the latest known state. Archive and remove hand their future to
 * thenAssignments, which changes the selection when it finishes; restore does not.
 */
#include "Quorvel/AssignmentPages/AssignmentMoreMenu.h"

#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Design/BrandMenu.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "core/RunDetached.h"

#include <QAction>

namespace quorvel {

namespace detail_assignmentmoremenu {

/// Shows the assignments page once the action has returned.
void thenAssignments(const ContentPlanFacesPointer& model, const QFuture<void>& action)
{
    // A guarded copy is captured because the button and its page may be gone when the action
    // finishes.
    const ContentPlanFacesPointer guarded = model;
    kelvast::whenFinished(guarded.object(), action, [guarded](const QFuture<void>&) {
        if (SelectionRequestModel* requests = guarded.selectionRequests())
            requests->setRequestedSelection(SidebarSelection::assignments());
    });
}

} // namespace detail_assignmentmoremenu

AssignmentMoreMenu::AssignmentMoreMenu(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent)
    : ToolbarMenuButton(QStringLiteral("ellipsis"), QStringLiteral("Mehr"), new BrandMenu, 28, parent), m_model(faces),
      m_entry(std::move(entry))
{
    setObjectName(QStringLiteral("mehr"));
    setAccessibleName(QStringLiteral("Mehr"));
    setToolTip(QStringLiteral("Archivieren oder löschen"));
    // The one-argument setParent would reset the window flags and turn the popup into an embedded
    // child, so the flags are passed along.
    menu()->setParent(this, menu()->windowFlags());
    connect(menu(), &QMenu::aboutToShow, this, &AssignmentMoreMenu::rebuild);
    rebuild();
}

void AssignmentMoreMenu::rebuild()
{
    // If the assignment is no longer found, the last known entry stays and the menu is built from
    // that.
    if (m_model)
        if (const std::optional<AssignmentEntry> now = m_model.assignments()->entry(m_entry.assignment.id))
            m_entry = *now;
    QMenu* shown = menu();
    // Clearing also deletes the actions the menu owns, and their connections with them, so
    // repeated openings add no duplicates.
    shown->clear();
    if (m_entry.assignment.archived)
        connect(shown->addAction(QStringLiteral("Zurückholen")), &QAction::triggered, this,
                &AssignmentMoreMenu::restore);
    else
        connect(shown->addAction(QStringLiteral("Archivieren")), &QAction::triggered, this,
                &AssignmentMoreMenu::archive);
    QAction* remove = shown->addAction(QStringLiteral("Löschen"));
    BrandMenu::setDestructive(remove);
    connect(remove, &QAction::triggered, this, &AssignmentMoreMenu::remove);
}

void AssignmentMoreMenu::restore()
{
    AssignmentChangesModel* changes = m_model.assignmentChanges();
    if (!changes)
        return;
    // The page stays open.
    changes->changeAssignment(
        m_entry.assignment.id, QStringLiteral("Zurückholen"),
        [](kelvast::tasks::Assignment& assignment, const QString&) { assignment.archived = false; });
}

void AssignmentMoreMenu::archive()
{
    if (AssignmentChangesModel* changes = m_model.assignmentChanges())
        detail_assignmentmoremenu::thenAssignments(m_model, changes->archive(m_entry.assignment.id));
}

void AssignmentMoreMenu::remove()
{
    if (AssignmentChangesModel* changes = m_model.assignmentChanges())
        detail_assignmentmoremenu::thenAssignments(m_model, changes->trash(m_entry.assignment.id));
}

} // namespace quorvel
