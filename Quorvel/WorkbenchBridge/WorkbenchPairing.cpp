/*
 * Keeps the pairing key and the phone's last contact in step with their stored forms.
 * workbenchKey() answers from m_loadedKey and turns to the keychain only while that is empty;
 * renewWorkbenchKey() goes past the cache and stores a fresh key at once. In both, the keychain
 * write comes before the cache, so m_loadedKey does not take a key whose save threw. The last
 * contact is read at construction and afterwards changes through setWorkbenchLastPhone().
 */
#include "Quorvel/WorkbenchBridge/WorkbenchPairing.h"

#include "KelvastCloud/PairingKeychain.h"
#include "Quorvel/SupportFile/Keychain.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"
#include "platform/DesktopHandoff.h"

namespace quorvel {

using kelvast::tasks::WorkbenchExchange::PairingKey;

namespace {

const QString lastPhoneKey = QStringLiteral("workbenchLastPhoneAt");

// Must stay below lastPhoneKey: the objects of one source file are initialised from top to bottom,
// and this one reads that text.
const kelvast::platform::DefaultsKeys::Registration registration({lastPhoneKey});

} // namespace

WorkbenchPairing::WorkbenchPairing(QObject* parent)
    : QObject(parent), m_lastPhone(kelvast::platform::Defaults::standard().date(lastPhoneKey))
{}

void WorkbenchPairing::setWorkbenchLastPhone(const std::optional<QDateTime>& at)
{
    using kelvast::platform::Defaults;
    if (at)
        Defaults::standard().setDate(lastPhoneKey, *at);
    else
        Defaults::standard().remove(lastPhoneKey);
    // An equal value is still written to the defaults above; only the signal is held back.
    if (m_lastPhone == at)
        return;
    m_lastPhone = at;
    emit workbenchLastPhoneChanged();
}

void WorkbenchPairing::connectWorkbenchLastPhoneChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &WorkbenchPairing::workbenchLastPhoneChanged, context, std::move(changed));
}

std::optional<PairingKey> WorkbenchPairing::workbenchKey()
{
    if (m_loadedKey)
        return m_loadedKey;
    const kelvast::PairingKeychain keychain(installationKeychain());
    const kelvast::PairingKeychain::Loaded loaded = keychain.load(false);
    switch (loaded.kind) {
    case kelvast::PairingKeychain::Loaded::Kind::code: {
        std::optional<PairingKey> key = PairingKey::fromCode(loaded.code);
        if (!key) {
            // Unreadable, not absent: the stored text stays, and no new
            // code is made over it.
            m_keyFailure = kelvast::KeychainItem::decodeFailed;
            return std::nullopt;
        }
        m_loadedKey = std::move(key);
        m_keyFailure.reset();
        return m_loadedKey;
    }
    case kelvast::PairingKeychain::Loaded::Kind::failed:
        m_keyFailure = loaded.status;
        return std::nullopt;
    // The one outcome that goes on to make a key. A failed load has returned by now, as the
    // keychain may still hold a code that saving would replace.
    case kelvast::PairingKeychain::Loaded::Kind::missing:
        break;
    }
    PairingKey made = PairingKey::random();
    try {
        keychain.save(made.code());
    } catch (const kelvast::KeychainItem::Failure& failure) {
        m_keyFailure = failure.status();
        return std::nullopt;
    }
    m_loadedKey = std::move(made);
    m_keyFailure.reset();
    return m_loadedKey;
}

std::optional<QString> WorkbenchPairing::renewWorkbenchKey()
{
    PairingKey made = PairingKey::random();
    try {
        kelvast::PairingKeychain(installationKeychain()).save(made.code());
    } catch (const kelvast::KeychainItem::Failure& failure) {
        m_loadedKey.reset();
        return QStringLiteral("Der neue Code konnte nicht gespeichert werden. %1 Versuch es noch einmal.")
            .arg(kelvast::platform::DesktopHandoff::keychainProblem(failure.status()));
    }
    m_loadedKey = std::move(made);
    m_keyFailure.reset();
    return std::nullopt;
}

} // namespace quorvel
