#pragma once
// Neutral placeholder until team projects are built: no accounts, no connections.

#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/WorkCloudService.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace kelvast {

enum class CloudAccountKind { personal, work };

/// A signed-in cloud account.
struct CloudAccount {
    QString id;
    QString displayName;
    QString email;
    CloudAccountKind kind = CloudAccountKind::personal;

    bool operator==(const CloudAccount&) const = default;
};

struct CloudAccountList {
    QList<CloudAccount> accounts;

    /// Whether the list holds an account of kind work.
    bool hasWork() const
    {
        return std::any_of(accounts.cbegin(), accounts.cend(),
                           [](const CloudAccount& account) { return account.kind == CloudAccountKind::work; });
    }

    bool operator==(const CloudAccountList&) const = default;
};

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

class TeamService {
public:
    explicit TeamService(OneDriveService& oneDrive) : m_oneDrive(&oneDrive) {}
    virtual ~TeamService() = default;

    const CloudAccountList& accounts() const { return m_accounts; }
    /// The connected team projects, in stored order.
    const QList<TeamConnection>& connections() const { return m_connections; }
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

protected:
    OneDriveService* m_oneDrive;
    CloudAccountList m_accounts;
    QList<TeamConnection> m_connections;
};

} // namespace kelvast
