#pragma once

// What the pairing sheet, the setup's phone step and the general settings
// read and change of the pairing with the phone: the code shared with it, the
// keychain's failure, and when the phone last got in touch. The pairing
// (`WorkbenchPairing`) implements it; these views reach it only through this
// surface.

#include "core/ModelPointer.h"
#include "tasks/WorkbenchExchangePairing.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace quorvel {

class PhonePairingModel {
public:
    /// The pairing object: the context of work a view starts, held weakly.
    virtual QObject* phonePairingModelObject() = 0;
    /// The pairing key shared with the phone; absent while the keychain fails.
    virtual std::optional<kelvast::tasks::WorkbenchExchange::PairingKey> workbenchKey() = 0;
    /// Makes and stores a new pairing key; the German problem sentence when
    /// it could not be stored.
    virtual std::optional<QString> renewWorkbenchKey() = 0;
    /// The keychain status of the last failed load or store of the pairing code.
    virtual const std::optional<std::int32_t>& workbenchKeyFailure() const = 0;
    /// When the phone last got in touch; `connectWorkbenchLastPhoneChanges` tells its changes.
    virtual const std::optional<QDateTime>& workbenchLastPhone() const = 0;
    /// Calls `changed` on each change of the phone's last contact while `context` lives.
    virtual void connectWorkbenchLastPhoneChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~PhonePairingModel() = default;
};

/// The pairing surface held so that it reads null once the pairing is gone.
using PhonePairingPointer = kelvast::ModelPointer<PhonePairingModel, &PhonePairingModel::phonePairingModelObject>;

} // namespace quorvel
