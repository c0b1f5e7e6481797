#pragma once
// Neutral placeholder until the work cloud is built: no work target, standard routing, no connections.

#include "core/Realm.h"
#include "sync/CloudRouting.h"
#include "sync/UnionPlanner.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kelvast {

/// The work-side OneDrive or SharePoint target.
struct CloudTarget {
    Realm realm = Realm::work;
    QString accountID;
    QString drive;
    QString folder;
    QString driveName;

    bool operator==(const CloudTarget&) const = default;
};

/// A further cloud destination the user connected.
struct CloudConnection {
    QString id;
    Realm realm = Realm::personal;
    /// The name the place rows show.
    QString placeName;
    QString folder;

    bool operator==(const CloudConnection&) const = default;
};

class WorkCloudService {
public:
    WorkCloudService() = default;
    virtual ~WorkCloudService() = default;

    std::function<void()> onChange;

    /// The routing in force for all cloud targets.
    const CloudRouting& routing() const { return m_routing; }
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

class CloudTargetsService {
public:
    struct Status {
        /// The last remote listing, when the target was listed.
        std::optional<Listing> remote;
    };

    CloudTargetsService() = default;
    virtual ~CloudTargetsService() = default;

    std::function<void()> onChange;
    /// The routing in force, as the model answers it.
    std::function<CloudRouting()> routing;
    /// The routing context, as the model answers it.
    std::function<CloudRouting::Context()> context;

    /// The remote listings held for the further targets.
    QList<Listing> inventories() const
    {
        QList<Listing> listings;
        for (const CloudConnection& connection : m_list)
            if (const auto status = m_statuses.constFind(connection.id);
                status != m_statuses.cend() && status->remote)
                listings.append(*status->remote);
        return listings;
    }

    const QList<CloudConnection>& list() const { return m_list; }
    /// Keyed by the connection's id.
    const QHash<QString, Status>& statuses() const { return m_statuses; }
    int connectionCount() const { return int(m_list.size()); }

protected:
    QList<CloudConnection> m_list;
    QHash<QString, Status> m_statuses;
};

} // namespace kelvast
