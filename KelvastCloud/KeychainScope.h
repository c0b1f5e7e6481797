#pragma once

// Which keychain names an installation uses, decided afresh whenever a
// caller builds a store: the normal names (`release`), names with ".debug"
// (`debug`), or no keychain at all (`sealed`: every store keeps its value in
// memory only, so a restart forgets it). The application passes its desktop
// id ("quorvel") as the bundle identifier; an identifier with a "demo" piece
// never touches the keychain.

#include "KelvastCloud/KeychainItem.h"

#include <QString>

#include <memory>
#include <optional>

namespace kelvast {

class TokenStore;

enum class KeychainScope { release, debug, sealed };

namespace keychainScope {

/// `sealed` when isolated or for a demo identifier, else `debug` for a
/// debug build, else `release`.
KeychainScope resolve(bool isDebugBuild, const std::optional<QString>& bundleIdentifier, bool isIsolated);

/// True when one of the identifier's "."-separated pieces is exactly "demo".
bool isDemoBundle(const std::optional<QString>& bundleIdentifier);

/// The keychain service for a base name: unchanged, + ".debug", or none.
std::optional<QString> service(KeychainScope scope, const QString& base);

/// The item of a single secret (on this computer, data protection on); none
/// in the sealed scope.
std::optional<KeychainItem> secretItem(KeychainScope scope, const QString& base, const QString& account);

/// "com.brevlin.onedrive": Microsoft accounts (OneDrive and SharePoint).
inline const QString tokenService = QStringLiteral("com.brevlin.onedrive");
/// "com.brevlin.cloud": Google Drive, Dropbox and Box.
inline const QString cloudTokenService = QStringLiteral("com.brevlin.cloud");

/// The token store of a Microsoft account: the keychain under
/// `tokenService` (".debug" in the debug scope), or a new empty store in
/// memory in the sealed scope.
std::shared_ptr<TokenStore> tokenStore(KeychainScope scope, const QString& account);
/// The same under `cloudTokenService`, for Google Drive, Dropbox and Box.
std::shared_ptr<TokenStore> cloudTokenStore(KeychainScope scope, const QString& account);

} // namespace keychainScope
} // namespace kelvast
