#include "KelvastCloud/KeychainScope.h"

#include "KelvastCloud/TokenStore.h"

#include <QStringList>

namespace kelvast::keychainScope {

namespace detail_keychainscope {

std::shared_ptr<TokenStore> storeUnder(KeychainScope scope, const QString& base, const QString& account)
{
    if (const std::optional<QString> name = service(scope, base))
        return std::make_shared<KeychainTokenStore>(*name, account, true);
    return std::make_shared<InMemoryTokenStore>();
}

} // namespace detail_keychainscope

KeychainScope resolve(bool isDebugBuild, const std::optional<QString>& bundleIdentifier, bool isIsolated)
{
    if (isIsolated)
        return KeychainScope::sealed;
    if (bundleIdentifier && isDemoBundle(bundleIdentifier))
        return KeychainScope::sealed;
    return isDebugBuild ? KeychainScope::debug : KeychainScope::release;
}

bool isDemoBundle(const std::optional<QString>& bundleIdentifier)
{
    if (!bundleIdentifier)
        return false;
    return bundleIdentifier->split(u'.', Qt::SkipEmptyParts).contains(QStringLiteral("demo"));
}

std::optional<QString> service(KeychainScope scope, const QString& base)
{
    switch (scope) {
    case KeychainScope::release:
        return base;
    case KeychainScope::debug:
        return base + QStringLiteral(".debug");
    case KeychainScope::sealed:
        break;
    }
    return std::nullopt;
}

std::optional<KeychainItem> secretItem(KeychainScope scope, const QString& base, const QString& account)
{
    const std::optional<QString> name = service(scope, base);
    if (!name)
        return std::nullopt;
    return KeychainItem{*name, account, false, true};
}

std::shared_ptr<TokenStore> tokenStore(KeychainScope scope, const QString& account)
{
    return detail_keychainscope::storeUnder(scope, tokenService, account);
}

std::shared_ptr<TokenStore> cloudTokenStore(KeychainScope scope, const QString& account)
{
    return detail_keychainscope::storeUnder(scope, cloudTokenService, account);
}

} // namespace kelvast::keychainScope
