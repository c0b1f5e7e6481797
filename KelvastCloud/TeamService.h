#pragma once
// Neutral placeholder until team projects are built: no accounts, no connections.

#include "KelvastCloud/CloudAccount.h"
#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TeamInvitation.h"
#include "KelvastCloud/WorkCloudService.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace kelvast {

class OneDriveClient;
namespace team {
class TeamRepository;
struct TeamProjectState;
} // namespace team

/// A connected team project.
struct TeamConnection {
    QString id;
    QString accountID;
    QString drive;
    QString root;
    QString projectName;
    /// The adventure folder the project is linked to.
    std::optional<QString> adventureID;

    bool operator==(const TeamConnection&) const = default;
};

class TeamService : public QObject {
    Q_OBJECT
public:
    explicit TeamService(OneDriveService& oneDrive) : m_oneDrive(&oneDrive) {}
    ~TeamService() override = default;

    /// The invitation waiting to be accepted. A write that changes nothing
    /// notifies nobody.
    const std::optional<TeamInvitation>& pendingInvitation() const { return m_pendingInvitation; }
    void setPendingInvitation(const std::optional<TeamInvitation>& invitation)
    {
        if (m_pendingInvitation == invitation)
            return;
        m_pendingInvitation = invitation;
        emit changed();
    }
    /// Whether connecting to a project is under way; an invitation link starts it.
    bool isConnecting() const { return m_isConnecting; }
    void setConnecting(bool connecting)
    {
        if (m_isConnecting == connecting)
            return;
        m_isConnecting = connecting;
        emit changed();
    }

    const CloudAccountList& accounts() const { return m_accounts; }
    /// The connected team projects, in stored order.
    const QList<TeamConnection>& connections() const { return m_connections; }
    /// The connection of the team project with the identifier; none when
    /// that project is not connected.
    std::optional<TeamConnection> connection(const QUuid& id) const
    {
        for (const TeamConnection& connection : m_connections)
            if (!id.isNull() && QUuid::fromString(connection.id) == id)
                return connection;
        return std::nullopt;
    }
    /// The first project connection linked to the adventure folder.
    std::optional<TeamConnection> connection(const QString& adventure) const
    {
        for (const TeamConnection& connection : m_connections)
            if (connection.adventureID == adventure)
                return connection;
        return std::nullopt;
    }

    /// The client of a known account's drive; null for an unknown account.
    std::shared_ptr<GraphClient> oneDriveClient(const QString& accountID, const QString& drive) const
    {
        for (const CloudAccount& account : m_accounts.accounts)
            if (account.id == accountID)
                return std::make_shared<GraphClient>(GraphClient{accountID, drive});
        return nullptr;
    }

    /// The repository of a connection's project; none while its account is
    /// not signed in.
    virtual std::shared_ptr<const team::TeamRepository> repository(const TeamConnection& connection) const
    {
        Q_UNUSED(connection);
        return nullptr;
    }
    /// What was last read of a connection's project; none before the first read.
    virtual std::shared_ptr<const team::TeamProjectState> state(const TeamConnection& connection) const
    {
        Q_UNUSED(connection);
        return nullptr;
    }
    /// The user's address in a connection's project; none when unknown.
    virtual std::optional<QString> myEmail(const TeamConnection& connection) const
    {
        Q_UNUSED(connection);
        return std::nullopt;
    }
    /// The drive client that creates folders in a known account's drive;
    /// null for an unknown account.
    virtual std::shared_ptr<const OneDriveClient> driveClient(const QString& accountID, const QString& drive) const
    {
        Q_UNUSED(accountID);
        Q_UNUSED(drive);
        return nullptr;
    }

    /// Starts the polling loop on the GUI thread unless it runs already.
    void startPolling()
    {
        if (m_polling)
            return;
        m_polling = true;
        runPolling();
    }
    /// Whether the polling loop was started.
    bool isPolling() const { return m_polling; }

    /// Given the identifier of a removed account.
    std::function<void(const QString&)> onAccountsChange;
    /// The running model, held weakly.
    QPointer<QObject> model;

    /// Adopts the connected personal OneDrive as a team account; nothing to
    /// adopt while OneDrive is not connected.
    void adoptConnectedOneDrive()
    {
        if (!m_oneDrive->isConnected())
            return;
    }

signals:
    /// The observed state changed.
    void changed();

protected:
    /// The loop itself; nothing to poll while no project is connected.
    virtual void runPolling() {}

    OneDriveService* m_oneDrive;
    CloudAccountList m_accounts;
    QList<TeamConnection> m_connections;
    std::optional<TeamInvitation> m_pendingInvitation;
    bool m_isConnecting = false;
    bool m_polling = false;
};

} // namespace kelvast
