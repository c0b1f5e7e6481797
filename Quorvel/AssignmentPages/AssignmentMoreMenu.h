#pragma once

// The page-bar item "Mehr" of an assignment's page: an icon-only button
// ("ellipsis") whose menu archives the assignment, brings an archived one
// back ("Zurückholen") or moves it to the trash ("Löschen"). There is no
// confirmation; the undo of each action is the way back. Archiving and
// deleting then show the assignments page, whatever the action returned.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"

#include <QPointer>

class QMenu;

namespace quorvel {

class AssignmentMoreMenu : public ToolbarMenuButton {
    Q_OBJECT
public:
    AssignmentMoreMenu(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent = nullptr);
    void setEntry(const AssignmentEntry& entry) { m_entry = entry; }
    const AssignmentEntry& entry() const { return m_entry; }
    /// Fills the menu for the assignment as it is now (each time it opens).
    void rebuild();

    /// The menu's actions.
    void restore();
    void archive();
    void remove();

private:
    ContentPlanFacesPointer m_model;
    AssignmentEntry m_entry;
};

} // namespace quorvel
