/*
 * Answers the routing sheet from four sources that it only refers to: the work cloud, the library,
 * the planned adventures and the team. The routing itself stays in the work cloud, so a change
 * made here comes back through that service's signal. Undo and usage mode come through callables
 * that may be unset; each use checks for that.
 */
#include "Quorvel/WorkCloud/WorkCloudRouting.h"

#include "Quorvel/OrganizeStores/AdventurePlans.h"

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/WorkCloud/WorkCloudService.h"
#include "library/AdventurePlanner.h"
#include "library/TripArrangement.h"

namespace quorvel {

WorkCloudRouting::WorkCloudRouting(WorkCloudService& cloud, LibraryStore& library, PlannedAdventureStore& planned,
                                   TeamService& team, QObject* parent)
    : QObject(parent), m_cloud(cloud), m_library(library), m_planned(planned), m_team(team)
{}

kelvast::CloudRouting WorkCloudRouting::routing() const
{
    return m_cloud.routing();
}

void WorkCloudRouting::setRouting(const kelvast::CloudRouting& routing)
{
    m_cloud.setRouting(routing);
}

void WorkCloudRouting::connectRoutingChanges(QObject* context, std::function<void()> changed)
{
    connect(&m_cloud, &WorkCloudService::routingChanged, context, std::move(changed));
}

void WorkCloudRouting::registerRoutingUndo(const kelvast::CloudRouting& previous)
{
    if (registerUndo)
        registerUndo(previous);
}

// Built anew on each call: trips as the arrangement orders them, then the plans without content.
// With 3 trips and 2 such plans there are 5 rows, the plans at 3 and 4.
QList<RoutingAdventure> WorkCloudRouting::adventures() const
{
    QList<RoutingAdventure> rows;
    // An adventure counts as a team project when the team has a connection for its folder, so the
    // folder is the key.
    const auto add = [this, &rows](const QString& folder, const QString& title) {
        rows.append({folder, title, m_team.connection(folder).has_value()});
    };
    const kelvast::ArrangedLibrary arranged = m_library.arrangement().apply(m_library.trips());
    for (const kelvast::Trip& trip : arranged.all)
        add(trip.folder, trip.title);
    for (const kelvast::PlannedAdventure& planned : plannedAdventuresWithoutContent(m_library, m_planned))
        add(planned.folder, planned.title);
    return rows;
}

void WorkCloudRouting::connectAdventureChanges(QObject* context, std::function<void()> changed)
{
    // Each source tells on its own, so `changed` can be called several times for one action. Only
    // the last connection may move it; the ones before need their copies.
    connect(&m_library, &LibraryStore::tripsChanged, context, changed);
    connect(&m_library, &LibraryStore::arrangementChanged, context, changed);
    connect(&m_planned, &PlannedAdventureStore::listChanged, context, changed);
    connect(&m_team, &TeamService::connectionsChanged, context, std::move(changed));
}

kelvast::UsageMode WorkCloudRouting::usageMode() const
{
    // Solo until the callable is set.
    return readUsageMode ? readUsageMode() : kelvast::UsageMode::solo;
}

void WorkCloudRouting::connectUsageModeChanges(QObject* context, std::function<void()> changed)
{
    if (followUsageMode)
        followUsageMode(context, std::move(changed));
}

} // namespace quorvel
