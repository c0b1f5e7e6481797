#pragma once

// Where the Unsplash token is kept: the keychain item of the service
// "com.brevlin.Brevlin.unsplash" (".debug" in debug builds) with the account
// "token", or, for a store without a service, a box in memory that every
// copy of the store shares. The token is never logged.
//
// The desktop keychain has no data-protection class and no "this device
// only" access; `usesDataProtection` answers as the item asks, and nothing
// else depends on it.

#include "KelvastCloud/KeychainItem.h"
#include "KelvastCloud/KeychainScope.h"
#include "unsplash/UnsplashAuth.h"

#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

namespace kelvast::unsplash {

class UnsplashTokenStore {
public:
    /// "com.brevlin.Brevlin.unsplash".
    static QString service();
    /// "token".
    static QString account();

    /// With a service: the keychain item of that service and the account
    /// "token", on this computer only. Without one: in memory only.
    explicit UnsplashTokenStore(const std::optional<QString>& service = std::nullopt);
    /// The store of an installation's keychain names: the item under
    /// `service()` in the release and debug scopes, memory only when sealed.
    static UnsplashTokenStore forScope(KeychainScope scope);

    const std::optional<KeychainItem>& item() const { return m_item; }
    bool usesDataProtection() const { return m_item && m_item->dataProtection; }

    /// None for a missing entry, a failing read or data that does not read
    /// as a token: the user is simply signed out.
    std::optional<UnsplashToken> load() const;
    /// Throws KeychainItem::Failure when the keychain refuses the write.
    void save(const UnsplashToken& token) const;
    /// Ignores every failure.
    void clear() const;

private:
    struct MemoryBox {
        QMutex lock;
        std::optional<UnsplashToken> stored;
    };

    std::optional<KeychainItem> m_item;
    std::shared_ptr<MemoryBox> m_memory = std::make_shared<MemoryBox>();
};

} // namespace kelvast::unsplash
