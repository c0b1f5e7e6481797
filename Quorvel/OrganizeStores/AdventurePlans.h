#pragma once

// The planned adventures as the new-adventure sheet and a prepared
// adventure's page change them, with the team connection they open, and the
// ones the library has no adventure for yet. Built by the central model over
// the stores and the team, which outlive it; bound to the GUI thread.

#include "Quorvel/OrganizeStores/AdventurePlansModel.h"

#include "library/AdventurePlanner.h"

#include <QList>
#include <QObject>

namespace quorvel {

class LibraryStore;
class PlannedAdventureStore;
class TeamService;

/// The planned adventures, in stored order, that the library has no
/// adventure for yet (no adventure with the planned folder).
QList<kelvast::PlannedAdventure> plannedAdventuresWithoutContent(const LibraryStore& library,
                                                                 const PlannedAdventureStore& planned);

class AdventurePlans : public QObject, public AdventurePlansModel {
    Q_OBJECT
public:
    AdventurePlans(PlannedAdventureStore& planned, const LibraryStore& library, TeamService& team);

    /// The planned adventures, in stored order, that the library has no
    /// adventure for yet.
    QList<kelvast::PlannedAdventure> plannedAdventuresWithoutContent() const;

    QObject* adventurePlansObject() override { return this; }
    void planAdventure(const kelvast::AdventurePlan& plan, const kelvast::NewAdventure& adventure,
                       const QString& library, const QDateTime& now) override;
    void forgetPlannedAdventure(const QString& folder) override;
    bool teamConnected(const QString& folder) const override;
    void connectTeam(const QString& title, const QString& folder, std::chrono::milliseconds delay) override;

private:
    PlannedAdventureStore& m_planned;
    const LibraryStore& m_library;
    TeamService& m_team;
};

} // namespace quorvel
