#include "Quorvel/SupportFile/Keychain.h"

#include <QGuiApplication>

#include <optional>

namespace quorvel {

kelvast::KeychainScope installationKeychain()
{
    const QString desktopID = QGuiApplication::desktopFileName();
    return kelvast::keychainScope::resolve(false, desktopID.isEmpty() ? std::nullopt : std::optional(desktopID), false);
}

} // namespace quorvel
