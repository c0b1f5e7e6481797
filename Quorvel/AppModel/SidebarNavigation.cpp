// The sidebar's surface: the team and the realm in effect, and the changes
// the sidebar follows; its lists and row values are those of the modules
// that own them.

#include "Quorvel/AppModel/SidebarNavigation.h"

#include "Quorvel/CardRoad/CardReleaseStore.h"
#include "Quorvel/CardRoad/CardRoad.h"
#include "Quorvel/NightUpload/NightUploadService.h"
#include "Quorvel/OrganizeRun/OrganizeWatcher.h"
#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/WindowState/WorkingModeModel.h"
#include "Quorvel/WorkCloud/WorkCloudService.h"

#include <memory>

namespace quorvel {

SidebarNavigation::SidebarNavigation(Links links, QObject* parent) : QObject(parent), m_links(std::move(links))
{}

bool SidebarNavigation::hasTeam() const
{
    return m_links.team.accounts().hasWork() || !m_links.team.connections().isEmpty();
}

kelvast::Realm SidebarNavigation::activeRealm() const
{
    return hasTeam() ? m_links.workingMode.realm() : kelvast::Realm::personal;
}

void SidebarNavigation::connectSidebarChanges(QObject* context, std::function<void(SidebarChange)> changed)
{
    const auto tell = std::make_shared<std::function<void(SidebarChange)>>(std::move(changed));
    const auto on = [tell](SidebarChange change) { return [tell, change] { (*tell)(change); }; };
    // What decides the rows.
    if (m_links.followStructure)
        m_links.followStructure(context, on(SidebarChange::structure));
    connect(&m_links.unsplash, &UnsplashService::inUseChanged, context, on(SidebarChange::structure));
    connect(&m_links.plannedAdventures, &PlannedAdventureStore::listChanged, context, on(SidebarChange::structure));
    connect(&m_links.team, &TeamService::changed, context, on(SidebarChange::structure));
    // The routing decides which side shows an adventure.
    connect(&m_links.workCloud, &WorkCloudService::routingChanged, context, on(SidebarChange::structure));
    // What one row shows.
    connect(&m_links.protection, &Protection::phaseChanged, context, on(SidebarChange::today));
    connect(&m_links.nightUpload, &NightUploadService::changed, context, on(SidebarChange::today));
    connect(&m_links.cardRoad, &CardRoad::sessionsChanged, context, on(SidebarChange::today));
    connect(&m_links.releases, &CardReleaseStore::bookChanged, context, on(SidebarChange::today));
    connect(&m_links.organizeWatcher, &OrganizeWatcher::openStepsChanged, context, on(SidebarChange::organize));
    // What the adventure rows show of their copies.
    if (m_links.followComparisons)
        m_links.followComparisons(context, on(SidebarChange::tripValues));
    connect(&m_links.protection, &Protection::copiesChanged, context, on(SidebarChange::tripValues));
}

} // namespace quorvel
