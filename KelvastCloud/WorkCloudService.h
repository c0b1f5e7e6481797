#pragma once
// Neutral placeholder until the work cloud is built: no work target, standard routing.

#include "KelvastCloud/CloudTarget.h"
#include "KelvastCloud/CloudTargetsService.h"
#include "KelvastCloud/SecuringValues.h"
#include "core/Realm.h"
#include "platform/Defaults.h"
#include "sync/CloudRouting.h"
#include "sync/UnionPlanner.h"
#include "sync/UploadPriority.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kelvast {

/// The client of one account's drive, as the team service hands it out.
struct GraphClient {
    QString accountID;
    QString drive;
};

class WorkCloudService {
public:
    WorkCloudService() = default;
    virtual ~WorkCloudService() = default;

    std::function<void()> onChange;
    /// The client for an account and drive; null when there is none.
    std::function<std::shared_ptr<GraphClient>(const QString& accountID, const QString& drive)> client;
    /// The routing context, as the model answers it.
    std::function<CloudRouting::Context()> context;

    /// Compares the work destination with the library inventory; `done`
    /// follows when the check ended. Nothing to compare without a target.
    virtual void runCheck(const Listing& inventory, std::function<void()> done)
    {
        Q_UNUSED(inventory);
        if (done)
            done();
    }
    /// Copies to the work destination what it is missing.
    virtual void runSecuring(const SecuringValues& values, const UploadSignals& uploadSignals,
                             SecuringProgress progress, std::function<void()> done)
    {
        Q_UNUSED(values);
        Q_UNUSED(uploadSignals);
        Q_UNUSED(progress);
        if (done)
            done();
    }

    /// The routing in force for all cloud targets.
    const CloudRouting& routing() const { return m_routing; }
    /// Puts another routing in force: stored under "cloudRouting" in the
    /// standard user defaults and reported through `onChange`. An equal
    /// routing changes nothing.
    void setRouting(const CloudRouting& routing)
    {
        if (routing == m_routing)
            return;
        m_routing = routing;
        CloudRouting::store(platform::Defaults::standard(), m_routing);
        if (onChange)
            onChange();
    }
    /// The work target, when one is set.
    const std::optional<CloudTarget>& target() const { return m_target; }
    bool hasTarget() const { return m_target.has_value(); }
    bool hasWorkTarget() const { return hasTarget(); }
    /// The last remote listing of the work target.
    const std::optional<Listing>& remote() const { return m_remote; }

    /// Drops the work target and its listing when it belongs to `accountID`.
    void forgetAccount(const QString& accountID)
    {
        if (!m_target || m_target->accountID != accountID)
            return;
        m_target.reset();
        m_remote.reset();
        if (onChange)
            onChange();
    }

protected:
    CloudRouting m_routing = CloudRouting::standard();
    std::optional<CloudTarget> m_target;
    std::optional<Listing> m_remote;
};

} // namespace kelvast
