#include "Quorvel/NetworkMonitor/NetworkMonitor.h"

#include <QNetworkInformation>

namespace quorvel {

NetworkMonitor::NetworkMonitor(bool follow, QObject* parent) : QObject(parent)
{
    if (!follow)
        return;
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return;
    const auto update = [this, info] {
        const auto reach = info->reachability();
        const bool online = reach == QNetworkInformation::Reachability::Online
            || reach == QNetworkInformation::Reachability::Unknown;
        set(online, info->isMetered(), false);
    };
    connect(info, &QNetworkInformation::reachabilityChanged, this, update);
    connect(info, &QNetworkInformation::isMeteredChanged, this, update);
    update();
}

void NetworkMonitor::set(bool online, bool expensive, bool constrained)
{
    if (online == m_online && expensive == m_expensive && constrained == m_constrained)
        return;
    m_online = online;
    m_expensive = expensive;
    m_constrained = constrained;
    emit changed();
}

} // namespace quorvel
