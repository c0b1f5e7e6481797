#include "KelvastCloud/KeychainItem.h"

#include "core/PlatformWords.h"
#include "platform/Keychain.h"

namespace kelvast {

namespace detail_keychainitem {

platform::SecretAddress addressOf(const KeychainItem& item)
{
    if (item.synchronizable)
        throw KeychainItem::Failure(KeychainItem::missingEntitlement);
    return {item.service, item.account, item.memoryFallback};
}

} // namespace detail_keychainitem

QString KeychainItem::Failure::message() const
{
    // Only the number: the item's name and bytes never reach a message.
    return QStringLiteral("Die %1 meldet den Fehler %2.")
        .arg(PlatformWords::word(QStringLiteral("Schlüsselbund")), QString::number(m_status));
}

std::optional<QByteArray> KeychainItem::read() const
{
    const platform::SecretAddress address = detail_keychainitem::addressOf(*this);
    const platform::SecretRead answer = platform::Keychain::shared()->read(address);
    if (answer.status == itemNotFound)
        return std::nullopt;
    if (answer.status != platform::KeychainStatus::success)
        throw Failure(answer.status);
    return answer.data;
}

void KeychainItem::write(const QByteArray& data, Access) const
{
    const platform::SecretAddress address = detail_keychainitem::addressOf(*this);
    const std::int32_t status = platform::Keychain::shared()->write(address, data);
    if (status != platform::KeychainStatus::success)
        throw Failure(status);
}

void KeychainItem::remove() const
{
    const platform::SecretAddress address = detail_keychainitem::addressOf(*this);
    const std::int32_t status = platform::Keychain::shared()->remove(address);
    if (status != platform::KeychainStatus::success && status != itemNotFound)
        throw Failure(status);
}

} // namespace kelvast
