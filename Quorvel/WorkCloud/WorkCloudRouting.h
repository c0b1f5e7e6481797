#pragma once

// The routing sheet's surface over the work side's routing: it reads the
// routing of the work cloud, the library's trips and their arrangement, the
// planned adventures and the team's connections. What the central model
// keeps itself (the planned adventures without a folder, the usage mode, the
// undo) it hands in as callables.

#include "Quorvel/WorkCloud/RoutingModel.h"

#include <QObject>

#include <functional>

namespace kelvast {
struct PlannedAdventure;
}

namespace quorvel {

class LibraryStore;
class PlannedAdventureStore;
class TeamService;
class WorkCloudService;

class WorkCloudRouting : public QObject, public RoutingModel {
    Q_OBJECT
public:
    WorkCloudRouting(WorkCloudService& cloud, LibraryStore& library, PlannedAdventureStore& planned, TeamService& team,
                     QObject* parent = nullptr);

    std::function<kelvast::UsageMode()> readUsageMode;
    std::function<void(QObject* context, std::function<void()> changed)> followUsageMode;
    std::function<void(const kelvast::CloudRouting& previous)> registerUndo;

    QObject* routingModelObject() override { return this; }
    kelvast::CloudRouting routing() const override;
    void setRouting(const kelvast::CloudRouting& routing) override;
    void connectRoutingChanges(QObject* context, std::function<void()> changed) override;
    void registerRoutingUndo(const kelvast::CloudRouting& previous) override;
    QList<RoutingAdventure> adventures() const override;
    void connectAdventureChanges(QObject* context, std::function<void()> changed) override;
    kelvast::UsageMode usageMode() const override;
    void connectUsageModeChanges(QObject* context, std::function<void()> changed) override;

private:
    WorkCloudService& m_cloud;
    LibraryStore& m_library;
    PlannedAdventureStore& m_planned;
    TeamService& m_team;
};

} // namespace quorvel
