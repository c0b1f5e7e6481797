#pragma once
// Neutral placeholder until team projects are built: no accounts, no connections.

#include "KelvastCloud/OneDriveService.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace kelvast {

class TeamService {
public:
    explicit TeamService(OneDriveService& oneDrive) : m_oneDrive(&oneDrive) {}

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

private:
    OneDriveService* m_oneDrive;
};

} // namespace kelvast
