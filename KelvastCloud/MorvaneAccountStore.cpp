#include "KelvastCloud/MorvaneAccountStore.h"

#include "KelvastCloud/KeychainItem.h"

#include <QMutexLocker>

namespace kelvast {

std::optional<MorvaneAccountSession> InMemoryMorvaneAccountStore::load() const
{
    QMutexLocker lock(&m_mutex);
    return m_session;
}

void InMemoryMorvaneAccountStore::save(const MorvaneAccountSession& session)
{
    QMutexLocker lock(&m_mutex);
    m_session = session;
}

void InMemoryMorvaneAccountStore::remove()
{
    QMutexLocker lock(&m_mutex);
    m_session.reset();
}

QByteArray KeychainMorvaneAccountStore::encode(const MorvaneAccountSession& session)
{
    return json::compact(session.toJson(json::DateCoding::secondsSince2001()));
}

MorvaneAccountSession KeychainMorvaneAccountStore::decode(const QByteArray& data)
{
    return MorvaneAccountSession::fromJson(json::parse(data), json::DateCoding::secondsSince2001());
}

KeychainItem KeychainMorvaneAccountStore::item() const
{
    return KeychainItem{m_service, m_account, false, m_dataProtection};
}

std::optional<MorvaneAccountSession> KeychainMorvaneAccountStore::load() const
{
    const std::optional<QByteArray> data = item().read();
    if (!data)
        return std::nullopt;
    return decode(*data);
}

void KeychainMorvaneAccountStore::save(const MorvaneAccountSession& session)
{
    item().write(encode(session), KeychainItem::Access::afterFirstUnlock);
}

void KeychainMorvaneAccountStore::remove()
{
    item().remove();
}

std::shared_ptr<MorvaneAccountStore> keychainScope::accountStore(KeychainScope scope, const QString& account)
{
    if (const std::optional<QString> name = service(scope, accountService))
        return std::make_shared<KeychainMorvaneAccountStore>(*name, account, true);
    return std::make_shared<InMemoryMorvaneAccountStore>();
}

} // namespace kelvast
