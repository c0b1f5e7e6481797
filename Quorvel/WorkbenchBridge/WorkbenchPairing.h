#pragma once

// The computer's half of the phone pairing: the code in the keychain, cached
// for the run once it was read, made or renewed, and the phone's last
// contact, kept in the user defaults.

#include "Quorvel/WorkbenchBridge/PhonePairingModel.h"

#include <QObject>

namespace quorvel {

class WorkbenchPairing : public QObject, public PhonePairingModel {
    Q_OBJECT
public:
    /// Reads the phone's last contact from the user defaults.
    explicit WorkbenchPairing(QObject* parent = nullptr);

    QObject* phonePairingModelObject() override { return this; }
    /// The pairing key shared with the phone: the one loaded, made or
    /// renewed in this run; otherwise loaded from the keychain, or made and
    /// stored when none is stored yet. Absent while the keychain fails (its
    /// status in `workbenchKeyFailure`); a stored code that cannot be read
    /// is left as it is and never replaced by a new one.
    std::optional<kelvast::tasks::WorkbenchExchange::PairingKey> workbenchKey() override;
    /// Makes and stores a new pairing key. The German problem sentence when
    /// it could not be stored; then the key of this run is forgotten, so the
    /// next use reads the keychain again.
    std::optional<QString> renewWorkbenchKey() override;
    /// The keychain status of the last failed load or store of the pairing
    /// code; absent after a success (not observed).
    const std::optional<std::int32_t>& workbenchKeyFailure() const override { return m_keyFailure; }
    const std::optional<QDateTime>& workbenchLastPhone() const override { return m_lastPhone; }
    void connectWorkbenchLastPhoneChanges(QObject* context, std::function<void()> changed) override;

    /// The key as last loaded, made or renewed (not observed).
    const std::optional<kelvast::tasks::WorkbenchExchange::PairingKey>& loadedWorkbenchKey() const
    {
        return m_loadedKey;
    }
    /// Notes (and stores) when the phone last got in touch.
    void setWorkbenchLastPhone(const std::optional<QDateTime>& at);

signals:
    void workbenchLastPhoneChanged();

private:
    std::optional<QDateTime> m_lastPhone;
    std::optional<kelvast::tasks::WorkbenchExchange::PairingKey> m_loadedKey;
    std::optional<std::int32_t> m_keyFailure;
};

} // namespace quorvel
