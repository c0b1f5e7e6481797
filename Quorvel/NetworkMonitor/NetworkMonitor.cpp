#include "Quorvel/NetworkMonitor/NetworkMonitor.h"

#include "platform/FirstFrame.h"

namespace quorvel {

namespace {

/// Loads the desktop's network information (once per process) and has
/// `source` report it.
void followDesktop(NetworkSource* source)
{
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return;
    const auto tell = [source, info] { emit source->reported(info->reachability(), info->isMetered()); };
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, source, tell);
    QObject::connect(info, &QNetworkInformation::isMeteredChanged, source, tell);
    // The first report, as soon as the event loop runs.
    QMetaObject::invokeMethod(source, tell, Qt::QueuedConnection);
}

} // namespace

NetworkSource* NetworkSource::desktop(QObject* parent)
{
    auto* source = new NetworkSource(parent);
    // The backends are plugins that ask the system bus: they load once the
    // window's first frame is drawn. Until the first report the network
    // counts as online and not metered, as it does before any report.
    kelvast::platform::FirstFrame::afterward(source, [source] { followDesktop(source); });
    return source;
}

NetworkMonitor::NetworkMonitor(QObject* parent) : NetworkMonitor(NetworkSource::desktop(), parent)
{}

NetworkMonitor::NetworkMonitor(NetworkSource* source, QObject* parent) : QObject(parent)
{
    if (!source)
        return;
    source->setParent(this);
    // Queued: a report becomes a step of its own on this object's thread and
    // is dropped when the monitor is gone.
    connect(source, &NetworkSource::reported, this, &NetworkMonitor::report, Qt::QueuedConnection);
}

void NetworkMonitor::report(QNetworkInformation::Reachability reachability, bool metered)
{
    // "Unknown" says nothing about the link: the last state stays.
    const bool online = reachability == QNetworkInformation::Reachability::Unknown
        ? m_online
        : reachability != QNetworkInformation::Reachability::Disconnected;
    apply(online, metered, false);
}

void NetworkMonitor::apply(bool online, bool expensive, bool constrained)
{
    if (online == m_online && expensive == m_expensive && constrained == m_constrained)
        return;
    m_online = online;
    m_expensive = expensive;
    m_constrained = constrained;
    emit changed();
}

} // namespace quorvel
