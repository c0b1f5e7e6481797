/*
 * Readings and change signals are passed straight through from the bridge, so no second copy of
 * the state is kept here. The one action of its own is taking over a new key, which goes to the
 * keychain, then to the bridge's cache, then into a check.
 */
#include "Quorvel/EditsBridge/EditsConnection.h"

#include "Quorvel/EditsBridge/AutomationSecrets.h"
#include "Quorvel/EditsBridge/EditsBridge.h"

namespace quorvel {

EditsConnection::EditsConnection(EditsBridge& bridge, QObject* parent) : QObject(parent), m_bridge(bridge)
{}

EditsConnectionReading EditsConnection::editsConnection() const
{
    EditsConnectionReading reading;
    reading.verified = m_bridge.isVerified();
    reading.lastCheck = m_bridge.lastCheck();
    return reading;
}

QString EditsConnection::editsToken()
{
    return m_bridge.token();
}

void EditsConnection::connectVerifiedChanges(QObject* context, std::function<void()> changed)
{
    connect(&m_bridge, &EditsBridge::isVerifiedChanged, context, std::move(changed));
}

void EditsConnection::connectCheckChanges(QObject* context, std::function<void()> changed)
{
    connect(&m_bridge, &EditsBridge::lastCheckChanged, context, std::move(changed));
}

QFuture<void> EditsConnection::useToken(const QString& token)
{
    AutomationSecrets::write(token, AutomationSecrets::editsTokenAccount());
    // The bridge does not watch the keychain.
    m_bridge.setCachedToken(token);
    // The check has to come last, because it takes its key from the cache and would otherwise test
    // the old one. An empty token removes the stored item and leads to the sentence about the
    // missing key, without a request.
    return m_bridge.check();
}

} // namespace quorvel
