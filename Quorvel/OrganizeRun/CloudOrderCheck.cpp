/*
 * Passes questions about the cloud order check straight on to the OrganizeCloudModel it refers to,
 * and keeps no state of its own.
 */
#include "Quorvel/OrganizeRun/CloudOrderCheck.h"

namespace quorvel {

CloudOrderCheck::CloudOrderCheck(OrganizeCloudModel& cloud) : m_cloud(cloud)
{}

std::optional<CloudOrderModel::Key> CloudOrderCheck::cloudOrderKey() const
{
    return m_cloud.key();
}

QFuture<std::optional<CloudOrderModel::Summary>> CloudOrderCheck::refreshCloudOrder()
{
    return m_cloud.refresh();
}

void CloudOrderCheck::connectCloudOrderChanges(QObject* context, std::function<void()> changed)
{
    // Copied here, because the second connection moves `changed` away.
    QObject::connect(&m_cloud, &OrganizeCloudModel::summaryChanged, context, changed);
    QObject::connect(&m_cloud, &OrganizeCloudModel::isCheckingChanged, context, std::move(changed));
}

} // namespace quorvel
