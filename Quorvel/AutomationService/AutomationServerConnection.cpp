/*
 * Passes the assistant server's settings surface through to the automation service and keeps no
 * state of its own. Readings are copied from the service on request, and changes arrive through
 * the service's own signals. Switching and choosing a port store the setting first and then stop
 * or start the service.
 */
#include "Quorvel/AutomationService/AutomationServerConnection.h"

#include "Quorvel/AutomationService/AutomationService.h"

namespace quorvel {

// The surface and the service each declare the port range; the build stops when one is changed
// without the other.
static_assert(AutomationServerModel::lowestPort == AutomationService::lowestPort
              && AutomationServerModel::highestPort == AutomationService::highestPort);

AutomationServerConnection::AutomationServerConnection(AutomationService& automation) : m_automation(automation)
{}

AutomationServerReading AutomationServerConnection::automationServer() const
{
    // A snapshot that does not follow later changes. `port` stays empty until the server listens,
    // while `requestedPort` is filled even when it is stopped.
    AutomationServerReading reading;
    reading.enabled = m_automation.enabled();
    reading.running = m_automation.isRunning();
    reading.port = m_automation.port();
    reading.token = m_automation.token();
    reading.problem = m_automation.problem();
    reading.lastContact = m_automation.lastContact();
    reading.requestedPort = m_automation.requestedPort();
    reading.terminalCommand = m_automation.terminalCommand();
    return reading;
}

void AutomationServerConnection::connectAutomationServerChanges(QObject* context, std::function<void()> changed)
{
    // One action can call `changed` several times: a successful start may report port, key,
    // running and problem separately. Storing the wish or the requested port emits none of these
    // signals.
    for (auto signal :
         {&AutomationService::isRunningChanged, &AutomationService::portChanged, &AutomationService::tokenChanged,
          &AutomationService::problemChanged, &AutomationService::lastContactChanged})
        connect(&m_automation, signal, context, changed);
}

void AutomationServerConnection::switchServer(bool on)
{
    // The wish first: the server reads it at its start.
    m_automation.setEnabled(on);
    if (on)
        m_automation.startServer();
    else
        m_automation.stopServer();
}

void AutomationServerConnection::useServerPort(quint16 port)
{
    // As the switch does: the setting first, then the service, which reads
    // it at its start.
    m_automation.setRequestedPort(port);
    // A start returns at once while a server exists, so without this stop the old port would stay
    // in use.
    m_automation.stopServer();
    m_automation.startServer();
}

void AutomationServerConnection::renewKey()
{
    m_automation.renewKey();
}

} // namespace quorvel
