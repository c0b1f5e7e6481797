#include "Quorvel/AppModel/AppModel.h"

// The sidebar's surfaces and the changes it follows; its lists and row
// values are those of the modules that own them.

#include "Quorvel/WorkCloud/WorkCloudService.h"

#include <memory>

namespace quorvel {

SidebarFaces AppModel::sidebarFaces()
{
    SidebarFaces faces{
        this, m_sidebarLists.get(), m_sidebarRows.get(), m_windowState.get(), m_collectionFacts.get(), this, this};
    faces.planFaces = keptPlanFaces();
    return faces;
}

void AppModel::connectSidebarChanges(QObject* context, std::function<void(SidebarChange)> changed)
{
    const auto tell = std::make_shared<std::function<void(SidebarChange)>>(std::move(changed));
    const auto on = [tell](SidebarChange change) { return [tell, change] { (*tell)(change); }; };
    // What decides the rows.
    connect(this, &AppModel::usageModeChanged, context, on(SidebarChange::structure));
    connect(this, &AppModel::workspaceChanged, context, on(SidebarChange::structure));
    connect(this, &AppModel::realmChanged, context, on(SidebarChange::structure));
    connect(this, &AppModel::libraryUpdated, context, on(SidebarChange::structure));
    connect(m_unsplash.get(), &UnsplashService::inUseChanged, context, on(SidebarChange::structure));
    connect(m_plannedAdventures.get(), &PlannedAdventureStore::listChanged, context, on(SidebarChange::structure));
    connect(m_team.get(), &quorvel::TeamService::changed, context, on(SidebarChange::structure));
    // The routing decides which side shows an adventure.
    connect(m_workCloud.get(), &WorkCloudService::routingChanged, context, on(SidebarChange::structure));
    // What one row shows.
    connect(m_protection.get(), &Protection::phaseChanged, context, on(SidebarChange::today));
    connect(m_nightUpload.get(), &NightUploadService::changed, context, on(SidebarChange::today));
    connect(m_cardRoad.get(), &CardRoad::sessionsChanged, context, on(SidebarChange::today));
    connect(m_releases.get(), &CardReleaseStore::bookChanged, context, on(SidebarChange::today));
    connect(m_organizeWatcher.get(), &OrganizeWatcher::openStepsChanged, context, on(SidebarChange::organize));
    // What the adventure rows show of their copies.
    connect(this, &AppModel::comparisonFinished, context, on(SidebarChange::tripValues));
    connect(m_protection.get(), &Protection::copiesChanged, context, on(SidebarChange::tripValues));
}

} // namespace quorvel
