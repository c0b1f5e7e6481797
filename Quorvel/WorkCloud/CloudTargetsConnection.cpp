/*
 * Gives its callers one access point to the work target and the further cloud targets, forwarding
 * nearly every call straight to the service that holds the data. It keeps no copy of targets or
 * statuses, so each getter asks the service afresh. Changes from three sources are merged into a
 * single callback that does not say what changed.
 */
#include "Quorvel/WorkCloud/CloudTargetsConnection.h"

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/WorkCloud/WorkCloudService.h"

#include <QMetaObject>

namespace quorvel {

using kelvast::CloudTargetsService;

// Holds the services by reference without owning them, so they must outlive this object.
CloudTargetsConnection::CloudTargetsConnection(WorkCloudService& workCloud, CloudTargetsService& targets,
                                               Protection& protection, LibraryStore& library)
    : m_workCloud(workCloud), m_targets(targets), m_protection(protection), m_library(library)
{}

void CloudTargetsConnection::connectTargetChanges(QObject* context, std::function<void()> changed)
{
    // `changed` is copied for this connection and the three in the loop, and moved only into the
    // last; moving it sooner would leave the later connections an empty function.
    connect(&m_workCloud, &WorkCloudService::targetChanged, context, changed);
    for (auto signal : {&CloudTargetsService::listChanged, &CloudTargetsService::statusesChanged,
                        &CloudTargetsService::signingInChanged})
        connect(&m_targets, signal, context, changed);
    // Needed because statusLine() is computed from the inventory as well as the connection.
    connect(&m_protection, &Protection::inventoryChanged, context, std::move(changed));
}

std::optional<kelvast::CloudTarget> CloudTargetsConnection::workTarget() const
{
    return m_workCloud.target();
}

void CloudTargetsConnection::chooseWorkTarget(const QString& accountID, const kelvast::DriveLocation& drive,
                                              const QString& folder, const QString& driveName)
{
    m_workCloud.choose(accountID, drive, folder, driveName);
}

QList<kelvast::CloudConnection> CloudTargetsConnection::furtherTargets() const
{
    return m_targets.list();
}

QString CloudTargetsConnection::statusLine(const kelvast::CloudConnection& connection) const
{
    return m_targets.statusLine(connection, m_protection.libraryInventory());
}

void CloudTargetsConnection::saveTarget(const kelvast::CloudConnection& connection)
{
    m_targets.save(connection);
}

void CloudTargetsConnection::removeTarget(const QString& id)
{
    m_targets.remove(id);
}

void CloudTargetsConnection::openTarget(const kelvast::CloudConnection& connection)
{
    m_targets.open(connection);
}

void CloudTargetsConnection::checkTargets()
{
    // `inventory` is only a reference to a value that can change before the queued check runs,
    // hence the copies of it and of the folder in the lambda. With `this` as context, Qt drops the
    // queued call if this object is destroyed first.
    const std::optional<kelvast::Listing>& inventory = m_protection.libraryInventory();
    const std::optional<QString> folder = m_library.folder();
    if (m_targets.list().isEmpty() || !inventory || !folder)
        return;
    // After the current call: the services' callbacks never re-enter the
    // call that triggered them.
    QMetaObject::invokeMethod(
        this, [this, snapshot = *inventory, folder = *folder] { m_targets.runCheck(snapshot, folder, {}); },
        Qt::QueuedConnection);
}

std::optional<kelvast::CloudProvider> CloudTargetsConnection::signingIn() const
{
    return m_targets.signingIn();
}

void CloudTargetsConnection::signIn(kelvast::CloudProvider provider, std::function<void(SignInResult)> done)
{
    // `done` moves on to the service and no copy stays here.
    m_targets.signIn(provider, std::move(done));
}

void CloudTargetsConnection::forgetPending(const QString& id)
{
    m_targets.forgetPending(id);
}

} // namespace quorvel
