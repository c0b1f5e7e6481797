/*
 * Joins the planned adventures with the library and the team behind one model: planning and
 * forgetting change the planned store, the library is only read, and the team receives the prefill
 * and the connecting state.
 */
#include "Quorvel/OrganizeStores/AdventurePlans.h"

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"
#include "Quorvel/Team/TeamService.h"

#include <QPointer>
#include <QTimer>

namespace quorvel {

// Matches by exact folder text, through a set so that each plan costs one lookup. With trips in A
// and B and plans for B and C, the plan for C is returned.
QList<kelvast::PlannedAdventure> plannedAdventuresWithoutContent(const LibraryStore& library,
                                                                 const PlannedAdventureStore& planned)
{
    QSet<QString> filled;
    for (const kelvast::Trip& trip : library.trips())
        filled.insert(trip.folder);
    QList<kelvast::PlannedAdventure> empty;
    for (const kelvast::PlannedAdventure& adventure : planned.list().adventures)
        if (!filled.contains(adventure.folder))
            empty.append(adventure);
    return empty;
}

AdventurePlans::AdventurePlans(PlannedAdventureStore& planned, const LibraryStore& library, TeamService& team)
    : m_planned(planned), m_library(library), m_team(team)
{}

QList<kelvast::PlannedAdventure> AdventurePlans::plannedAdventuresWithoutContent() const
{
    return quorvel::plannedAdventuresWithoutContent(m_library, m_planned);
}

void AdventurePlans::planAdventure(const kelvast::AdventurePlan& plan, const kelvast::NewAdventure& adventure,
                                   const QString& library, const QDateTime& now)
{
    m_planned.plan(plan, adventure, library, now);
}

void AdventurePlans::forgetPlannedAdventure(const QString& folder)
{
    m_planned.remove(folder);
}

bool AdventurePlans::teamConnected(const QString& folder) const
{
    return m_team.connection(folder).has_value();
}

void AdventurePlans::connectTeam(const QString& title, const QString& folder, std::chrono::milliseconds delay)
{
    // Set at once, even when the connecting itself waits for the delay.
    m_team.setConnectPrefill(kelvast::team::ConnectPrefill{title, folder});
    if (delay <= std::chrono::milliseconds(0)) {
        m_team.setConnecting(true);
        return;
    }
    // The timer hangs on the team and captures nothing else, so it still fires when this object is
    // gone and is dropped when the team is.
    TeamService* team = &m_team;
    QTimer::singleShot(delay, team, [team] { team->setConnecting(true); });
}

} // namespace quorvel
