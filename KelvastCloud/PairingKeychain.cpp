#include "KelvastCloud/PairingKeychain.h"

#include "core/Unicode.h"

namespace kelvast {

KeychainItem KeychainPairingSlots::item(bool synchronizable) const
{
    // The code must outlast the process: never kept in memory only.
    return KeychainItem{m_service, m_account, synchronizable, true, false};
}

std::optional<QByteArray> KeychainPairingSlots::read(bool synchronizable) const
{
    return item(synchronizable).read();
}

void KeychainPairingSlots::write(const QByteArray& data, bool synchronizable) const
{
    item(synchronizable).write(data, KeychainItem::Access::afterFirstUnlock);
}

void KeychainPairingSlots::remove(bool synchronizable) const
{
    item(synchronizable).remove();
}

PairingKeychain::PairingKeychain(KeychainScope scope)
{
    if (const std::optional<QString> name = keychainScope::service(scope, service))
        m_slots = std::make_shared<KeychainPairingSlots>(*name, account);
}

PairingKeychain::Loaded PairingKeychain::combine(std::initializer_list<bool> order) const
{
    if (!m_slots)
        return Loaded::none();
    std::optional<std::int32_t> firstFailure;
    for (const bool synchronizable : order) {
        std::optional<QByteArray> bytes;
        try {
            bytes = m_slots->read(synchronizable);
        } catch (const KeychainItem::Failure& failure) {
            if (failure.status() != KeychainItem::missingEntitlement && !firstFailure)
                firstFailure = failure.status();
            continue;
        }
        if (!bytes)
            continue;
        if (const std::optional<QString> code = unicode::fromStrictUtf8(*bytes))
            return Loaded::found(*code);
        if (!firstFailure)
            firstFailure = KeychainItem::decodeFailed;
    }
    return firstFailure ? Loaded::failure(*firstFailure) : Loaded::none();
}

PairingKeychain::Loaded PairingKeychain::load(bool thisDeviceFirst) const
{
    return thisDeviceFirst ? combine({false, true}) : combine({true, false});
}

PairingKeychain::Loaded PairingKeychain::loadFromThisDevice() const
{
    return combine({false});
}

void PairingKeychain::save(const QString& code) const
{
    if (!m_slots)
        return;
    const QByteArray bytes = code.toUtf8();
    bool synchronised = true;
    try {
        m_slots->write(bytes, true);
    } catch (const KeychainItem::Failure& failure) {
        if (failure.status() != KeychainItem::missingEntitlement)
            throw;
        synchronised = false;
        m_slots->write(bytes, false);
    }
    if (synchronised) {
        // No stale copy stays on this computer.
        try {
            m_slots->remove(false);
        } catch (const KeychainItem::Failure&) {
        }
    }
    if (load(false) != Loaded::found(code))
        throw KeychainItem::Failure(KeychainItem::decodeFailed);
}

void PairingKeychain::saveOnThisDevice(const QString& code) const
{
    if (!m_slots)
        return;
    m_slots->write(code.toUtf8(), false);
    if (loadFromThisDevice() != Loaded::found(code))
        throw KeychainItem::Failure(KeychainItem::decodeFailed);
}

void PairingKeychain::removeFromThisDevice() const
{
    if (!m_slots)
        return;
    try {
        m_slots->remove(false);
    } catch (const KeychainItem::Failure&) {
    }
}

} // namespace kelvast
