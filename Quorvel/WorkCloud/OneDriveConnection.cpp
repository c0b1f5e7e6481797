/*
 * Passes the views' surface on to the OneDrive service and keeps no state of its own. Each reading
 * is put together fresh from the service's getters, and commands go straight through. Changes
 * reach a view through connections from the service's signals to the function it handed in, so a
 * view reads again when that function is called.
 */
#include "Quorvel/WorkCloud/OneDriveConnection.h"

#include "KelvastCloud/OneDriveService.h"

namespace quorvel {

using kelvast::OneDriveService;

OneDriveConnection::OneDriveConnection(OneDriveService& oneDrive) : m_oneDrive(oneDrive)
{}

// A copy of the moment that doesn't follow the service. Upload speed and a running test are part
// of it, but their changes are told by `connectTransferChanges` alone.
OneDriveReading OneDriveConnection::oneDriveReading() const
{
    OneDriveReading reading;
    reading.connected = m_oneDrive.isConnected();
    reading.signingIn = m_oneDrive.state() == OneDriveService::State::signingIn;
    reading.expired = m_oneDrive.isExpired();
    if (m_oneDrive.account())
        reading.email = m_oneDrive.account()->email;
    reading.lastError = m_oneDrive.lastError();
    reading.defaultFolder = m_oneDrive.defaultFolder();
    reading.chosenFolder = m_oneDrive.chosenFolder();
    reading.rootFolders = m_oneDrive.rootFolders();
    reading.uploadSpeed = m_oneDrive.uploadSpeed();
    reading.testingSpeed = m_oneDrive.isTestingSpeed();
    return reading;
}

void OneDriveConnection::connectOneDriveChanges(QObject* context, std::function<void()> changed)
{
    // The braced list deduces a single type, so a signal with another signature can't join it.
    // `changed` is copied into each connection and therefore not moved; the connections end with
    // `context`.
    for (auto signal :
         {&OneDriveService::stateChanged, &OneDriveService::accountChanged, &OneDriveService::lastErrorChanged,
          &OneDriveService::isExpiredChanged, &OneDriveService::rootFoldersChanged,
          &OneDriveService::defaultFolderChanged, &OneDriveService::chosenFolderChanged})
        QObject::connect(&m_oneDrive, signal, context, changed);
}

void OneDriveConnection::connectConnectionChanges(QObject* context, std::function<void()> changed)
{
    QObject::connect(&m_oneDrive, &OneDriveService::stateChanged, context, std::move(changed));
}

void OneDriveConnection::connectTransferChanges(QObject* context, std::function<void()> changed)
{
    for (auto signal : {&OneDriveService::stateChanged, &OneDriveService::quotaChanged,
                        &OneDriveService::uploadSpeedChanged, &OneDriveService::isTestingSpeedChanged})
        QObject::connect(&m_oneDrive, signal, context, changed);
}

void OneDriveConnection::signIn()
{
    m_oneDrive.signIn();
}

void OneDriveConnection::signOut()
{
    m_oneDrive.signOut();
}

void OneDriveConnection::chooseFolder(const QString& folder)
{
    m_oneDrive.chooseFolder(folder);
}

void OneDriveConnection::testUploadSpeed()
{
    m_oneDrive.testUploadSpeed();
}

} // namespace quorvel
