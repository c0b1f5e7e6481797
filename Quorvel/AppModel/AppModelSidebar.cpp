#include "Quorvel/AppModel/AppModel.h"

// The sidebar's surfaces; its lists and row values are those of the modules
// that own them, the changes it follows come through its own surface.

namespace quorvel {

SidebarFaces AppModel::sidebarFaces()
{
    SidebarFaces faces{m_sidebarNavigation.get(), m_sidebarLists.get(),     m_sidebarRows.get(), m_windowState.get(),
                       m_collectionFacts.get(),   m_planSurface.get(),      m_workingMode.get(), m_projectChanges.get(),
                       m_groupChanges.get(),      m_collectionChanges.get()};
    faces.planFaces = keptPlanFaces();
    return faces;
}

} // namespace quorvel
