#pragma once

// The pairing code shared with the phone companion, kept in the keychain.
// The synchronised slot is preferred so a phone on the same keychain finds
// the code without typing it; where synchronised items are refused (-34018,
// always so on the Linux desktop) the code lives in the slot on this
// computer. Every write is read back and compared (a mismatch fails with
// -26275). The code never lives in memory only: without a Secret Service the
// slots answer -25291 (no backend), which the pairing sheet shows.

#include "KelvastCloud/KeychainItem.h"
#include "KelvastCloud/KeychainScope.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace kelvast {

/// The two slots of one name, told apart by `synchronizable`. Failures are
/// KeychainItem::Failure.
class PairingSlots {
public:
    virtual ~PairingSlots() = default;
    virtual std::optional<QByteArray> read(bool synchronizable) const = 0;
    virtual void write(const QByteArray& data, bool synchronizable) const = 0;
    virtual void remove(bool synchronizable) const = 0;
};

/// The slots as keychain items (data protection on, access after first unlock).
class KeychainPairingSlots : public PairingSlots {
public:
    KeychainPairingSlots(QString service, QString account)
        : m_service(std::move(service)), m_account(std::move(account))
    {}
    std::optional<QByteArray> read(bool synchronizable) const override;
    void write(const QByteArray& data, bool synchronizable) const override;
    void remove(bool synchronizable) const override;

    const QString& service() const { return m_service; }
    const QString& account() const { return m_account; }
    KeychainItem item(bool synchronizable) const;

private:
    QString m_service;
    QString m_account;
};

class PairingKeychain {
public:
    /// What loading found.
    struct Loaded {
        enum class Kind { code, failed, missing };
        Kind kind = Kind::missing;
        /// The code of `code`.
        QString code;
        /// The keychain status of `failed`.
        std::int32_t status = 0;

        static Loaded found(QString code) { return {Kind::code, std::move(code), 0}; }
        static Loaded failure(std::int32_t status) { return {Kind::failed, {}, status}; }
        static Loaded none() { return {}; }
        bool operator==(const Loaded&) const = default;
    };

    /// "Kelvast Werkbank" (".debug" in the debug scope) and "kopplung".
    static inline const QString service = QStringLiteral("Kelvast Werkbank");
    static inline const QString account = QStringLiteral("kopplung");

    /// No slots: every load gives `missing`, every save and removal succeeds
    /// without storing anything.
    explicit PairingKeychain(std::shared_ptr<const PairingSlots> slotPair) : m_slots(std::move(slotPair)) {}
    /// The keychain slots of the scope's names; none in the sealed scope.
    explicit PairingKeychain(KeychainScope scope);

    /// The slots (`slots` is a Qt keyword macro); none without keychain.
    const std::shared_ptr<const PairingSlots>& slots_() const { return m_slots; }

    /// Both slots, this computer's first when `thisDeviceFirst`.
    Loaded load(bool thisDeviceFirst) const;
    Loaded loadFromThisDevice() const;
    /// Into the synchronised slot, or on -34018 into this computer's; read
    /// back. Fails with KeychainItem::Failure.
    void save(const QString& code) const;
    void saveOnThisDevice(const QString& code) const;
    /// Every failure ignored.
    void removeFromThisDevice() const;

private:
    Loaded combine(std::initializer_list<bool> order) const;

    std::shared_ptr<const PairingSlots> m_slots;
};

} // namespace kelvast
