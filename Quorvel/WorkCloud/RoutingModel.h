#pragma once

// What the routing sheet ("Was wohin") reads and changes: the one routing of
// the work side, the adventures it can choose for one by one (the library's
// trips in arranged order, then the planned adventures without a folder yet)
// and whether each is a team project, and the usage mode that names them.
// The work side's routing (`WorkCloudRouting`) implements it; the sheet
// reaches it only through this surface.

#include "core/ModelPointer.h"
#include "core/UsageMode.h"
#include "sync/CloudRouting.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace quorvel {

/// One adventure the routing can choose for.
struct RoutingAdventure {
    QString folder;
    QString title;
    bool inTeam = false;
    bool operator==(const RoutingAdventure&) const = default;
};

class RoutingModel {
public:
    /// The routing object: the context of work a view starts, held weakly.
    virtual QObject* routingModelObject() = 0;
    /// The routing now; `connectRoutingChanges` tells its changes.
    virtual kelvast::CloudRouting routing() const = 0;
    /// Stores the routing at once.
    virtual void setRouting(const kelvast::CloudRouting& routing) = 0;
    /// Calls `changed` on each change of the routing while `context` lives.
    virtual void connectRoutingChanges(QObject* context, std::function<void()> changed) = 0;
    /// The sheet changed the routing from `previous`: registers its undo (the
    /// changes that undo and redo make register none).
    virtual void registerRoutingUndo(const kelvast::CloudRouting& previous) = 0;
    /// The adventures in the sheet's order; `connectAdventureChanges` tells
    /// their changes.
    virtual QList<RoutingAdventure> adventures() const = 0;
    /// Calls `changed` whenever the trips, their arrangement, the plans or
    /// the team's connections changed while `context` lives.
    virtual void connectAdventureChanges(QObject* context, std::function<void()> changed) = 0;
    /// The usage mode; `connectUsageModeChanges` tells its changes.
    virtual kelvast::UsageMode usageMode() const = 0;
    virtual void connectUsageModeChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~RoutingModel() = default;
};

/// The routing surface held so that it reads null once the routing is gone.
using RoutingModelPointer = kelvast::ModelPointer<RoutingModel, &RoutingModel::routingModelObject>;

} // namespace quorvel
