// The computer's half of the phone pairing: the code in the keychain, cached
// for the run once it was read, made or renewed.

#include "Quorvel/AppModel/AppModel.h"
#include "platform/DesktopHandoff.h"

#include "KelvastCloud/PairingKeychain.h"
#include "Quorvel/SupportFile/Keychain.h"

namespace quorvel {

using kelvast::tasks::WorkbenchExchange::PairingKey;

// Returns the cached key, else the stored one, else a newly made one. An empty result goes with a
// status in m_workbenchKeyFailure, and each success clears that status.
std::optional<PairingKey> AppModel::workbenchKey()
{
    if (m_loadedWorkbenchKey)
        return m_loadedWorkbenchKey;
    const kelvast::PairingKeychain keychain(installationKeychain());
    const kelvast::PairingKeychain::Loaded loaded = keychain.load(false);
    switch (loaded.kind) {
    case kelvast::PairingKeychain::Loaded::Kind::code: {
        std::optional<PairingKey> key = PairingKey::fromCode(loaded.code);
        if (!key) {
            // Unreadable, not absent: the stored text stays, and no new
            // code is made over it.
            m_workbenchKeyFailure = kelvast::KeychainItem::decodeFailed;
            return std::nullopt;
        }
        m_loadedWorkbenchKey = std::move(key);
        m_workbenchKeyFailure.reset();
        return m_loadedWorkbenchKey;
    }
    // A failed read must not fall through to making a code: one may well be stored, and saving
    // would replace it.
    case kelvast::PairingKeychain::Loaded::Kind::failed:
        m_workbenchKeyFailure = loaded.status;
        return std::nullopt;
    // Only a keychain that reports no code at all leads on to a new one.
    case kelvast::PairingKeychain::Loaded::Kind::missing:
        break;
    }
    PairingKey made = PairingKey::random();
    try {
        keychain.save(made.code());
    } catch (const kelvast::KeychainItem::Failure& failure) {
        m_workbenchKeyFailure = failure.status();
        return std::nullopt;
    }
    // Cached only after the save succeeded, so a code the keychain refused is never handed out.
    m_loadedWorkbenchKey = std::move(made);
    m_workbenchKeyFailure.reset();
    return m_loadedWorkbenchKey;
}

// Here an empty result means success; otherwise it holds the sentence to show.
std::optional<QString> AppModel::renewWorkbenchKey()
{
    PairingKey made = PairingKey::random();
    try {
        kelvast::PairingKeychain(installationKeychain()).save(made.code());
    } catch (const kelvast::KeychainItem::Failure& failure) {
        // Dropping the cache makes the next workbenchKey() ask the keychain what is really stored
        // instead of trusting the earlier copy.
        m_loadedWorkbenchKey.reset();
        return QStringLiteral("Der neue Code konnte nicht gespeichert werden. %1 Versuch es noch einmal.")
            .arg(kelvast::platform::DesktopHandoff::keychainProblem(failure.status()));
    }
    m_loadedWorkbenchKey = std::move(made);
    m_workbenchKeyFailure.reset();
    return std::nullopt;
}

} // namespace quorvel
