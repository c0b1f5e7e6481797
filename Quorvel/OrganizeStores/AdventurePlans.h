#pragma once

// The planned adventures as the new-adventure sheet and a prepared
// adventure's page change them, with the team connection they open. Built
// by the central model over the store and the team, which outlive it; bound
// to the GUI thread.

#include "Quorvel/OrganizeStores/AdventurePlansModel.h"

#include <QObject>

namespace quorvel {

class PlannedAdventureStore;
class TeamService;

class AdventurePlans : public QObject, public AdventurePlansModel {
    Q_OBJECT
public:
    AdventurePlans(PlannedAdventureStore& planned, TeamService& team);

    QObject* adventurePlansObject() override { return this; }
    void planAdventure(const kelvast::AdventurePlan& plan, const kelvast::NewAdventure& adventure,
                       const QString& library, const QDateTime& now) override;
    void forgetPlannedAdventure(const QString& folder) override;
    bool teamConnected(const QString& folder) const override;
    void connectTeam(const QString& title, const QString& folder, std::chrono::milliseconds delay) override;

private:
    PlannedAdventureStore& m_planned;
    TeamService& m_team;
};

} // namespace quorvel
