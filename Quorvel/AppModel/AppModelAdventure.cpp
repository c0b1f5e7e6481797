/*
 * Bundles the application model's services into structs of borrowed pointers, so that pages and
 * surfaces receive the faces they need instead of the whole model. The bundles nest: the page
 * bundle holds the adventure bundle, which in turn holds the content plan bundle. Each is built
 * anew on every call from the model's members, so those members must exist before the call and
 * outlive whatever keeps the result.
 */
#include "KelvastCloud/MorvaneAccountModel.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/LibraryMoveLinks.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/EditedStore/EditedStore.h"
#include "Quorvel/Handoff/Handoff.h"
#include "Quorvel/Handoff/HandoffLinks.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/Protection/RecordingCopies.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/RejectService/RejectSuggestions.h"

namespace quorvel {

LibraryMoveModel& AppModel::libraryMove()
{
    // Dereferenced without a check, so the member must be set before the first call.
    return *m_libraryMove;
}

AdventureFaces AppModel::adventureFaces()
{
    // Filled by position, so this order must match the struct's declaration; m_brands and
    // m_library each stand twice because one object fills two neighbouring places.
    AdventureFaces faces{m_adventure.get(),   m_ratings.get(),  m_brands.get(),      m_brands.get(),
                         m_assignments.get(), m_workflow.get(), m_windowState.get(), m_planSurface.get(),
                         m_unsplash.get(),    m_library.get(),  m_library.get(),     contentPlanFaces()};
    faces.workingMode = m_workingMode.get();
    faces.selection = m_windowState.get();
    faces.items = m_libraryItems.get();
    // Taken from the library pages' bundle so both share one access value; libraryPagesFaces()
    // must not call back into this method, or the two would recurse without end.
    faces.access = libraryPagesFaces().access;
    return faces;
}

AdventurePageFaces AppModel::adventurePageFaces()
{
    AdventurePageFaces faces{m_sidebarLists.get(), adventureFaces(), mediaGridFaces(), m_edited.get(),
                             m_rejectSuggestions.get()};
    faces.today = m_today.get();
    faces.copyRun = m_copyRun.get();
    faces.oneDrive = m_oneDriveConnection.get();
    faces.places = m_setupPlaces.get();
    faces.setupWindow = m_windowState.get();
    faces.copies = m_recordingCopies.get();
    return faces;
}

ContentPlanFaces AppModel::contentPlanFaces()
{
    ContentPlanFaces faces{m_planSurface.get(), m_assignments.get(), m_library.get(),
                           m_workflow.get(),    m_brands.get(),      m_brands.get()};
    faces.assignmentCommands = m_assignments.get();
    faces.assignmentBoards = m_assignments.get();
    faces.assignmentChoices = m_assignments.get();
    faces.window = m_windowState.get();
    faces.setupWindow = m_windowState.get();
    faces.edits = m_editsConnection.get();
    faces.projects = m_projects.get();
    faces.planWindow = m_windowState.get();
    faces.brandChanges = m_brandChanges.get();
    faces.projectChanges = m_projectChanges.get();
    faces.reels = m_reels.get();
    faces.teamPosts = m_teamPlan.get();
    faces.teamWork = m_teamPlan.get();
    faces.teamConnecting = m_teamPlan.get();
    faces.selectionRequests = m_windowState.get();
    faces.handoff = m_handoffLinks.get();
    faces.display = m_assignmentDisplay.get();
    faces.assignmentChanges = m_assignmentChanges.get();
    faces.workingMode = m_workingMode.get();
    faces.items = m_libraryItems.get();
    faces.access = libraryPagesFaces().access;
    return faces;
}

const ContentPlanFaces* AppModel::keptPlanFaces()
{
    // The faces are the model's members and do not change once it is built.
    m_planFaces = contentPlanFaces();
    // The pointer leads to a member of the model: it stays valid only while the model lives, and a
    // later call overwrites the same struct in place.
    return &m_planFaces;
}

} // namespace quorvel
