/*
 * Loads, saves and clears a single token, kept either in a keychain item or in a memory box
 * guarded by a mutex. Each of the three operations first looks at m_item, which the constructor or
 * forScope settles before the store is handed out, and takes the keychain only when it is set.
 * Loading and clearing swallow standard exceptions, while saving lets them reach the caller.
 */
#include "unsplash/UnsplashTokenStore.h"

#include "core/Json.h"

#include <QMutexLocker>

namespace kelvast::unsplash {

QString UnsplashTokenStore::service()
{
    return QStringLiteral("com.brevlin.Brevlin.unsplash");
}

QString UnsplashTokenStore::account()
{
    return QStringLiteral("token");
}

UnsplashTokenStore::UnsplashTokenStore(const std::optional<QString>& service)
{
    if (service)
        m_item = KeychainItem{*service, account(), false, true};
}

UnsplashTokenStore UnsplashTokenStore::forScope(KeychainScope scope)
{
    UnsplashTokenStore store;
    // The default-built store has no item, so when the scope yields none the store simply stays on
    // its memory box and load, save and clear need no further case.
    store.m_item = keychainScope::secretItem(scope, service(), account());
    return store;
}

std::optional<UnsplashToken> UnsplashTokenStore::load() const
{
    if (!m_item) {
        const QMutexLocker locker(&m_memory->lock);
        return m_memory->stored;
    }
    try {
        const std::optional<QByteArray> data = m_item->read();
        if (!data)
            return std::nullopt;
        return UnsplashToken::fromJson(json::parse(*data));
    } catch (const std::exception&) {
        // A failing read or a record that no longer reads: signed out.
        return std::nullopt;
    }
}

void UnsplashTokenStore::save(const UnsplashToken& token) const
{
    if (!m_item) {
        const QMutexLocker locker(&m_memory->lock);
        m_memory->stored = token;
        return;
    }
    m_item->write(json::compact(token.toJson()), KeychainItem::Access::whenUnlockedThisDeviceOnly);
}

void UnsplashTokenStore::clear() const
{
    if (!m_item) {
        const QMutexLocker locker(&m_memory->lock);
        m_memory->stored.reset();
        return;
    }
    try {
        m_item->remove();
    } catch (const std::exception&) {
    }
}

} // namespace kelvast::unsplash
