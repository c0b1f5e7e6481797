#pragma once

// One keychain item: the thin wrapper through which every secret of the
// program is read, written and removed. It knows nothing of what it stores
// (plain bytes) and reports every keychain failure with its status code.
//
// On Linux the item's service and account are the Secret Service item's
// service and key (platform/Keychain). The desktop keychain has no
// synchronised items: every operation on a `synchronizable` item fails with
// -34018, which the pairing code slot answers by falling back to the item
// on this computer. `dataProtection` and `Access` have no counterpart there
// and change nothing.

#include "core/KelvastError.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace kelvast {

struct KeychainItem {
    QString service;
    QString account;
    /// The synchronised item rather than the one on this computer.
    bool synchronizable = false;
    bool dataProtection = true;
    /// May live in memory only when no Secret Service answers; false for a
    /// secret whose loss breaks trust with a peer (the pairing code), which
    /// then answers -25291 instead.
    bool memoryFallback = true;

    bool operator==(const KeychainItem&) const = default;

    /// The failure of every operation: a keychain status code.
    class Failure : public ErrorBase<Failure> {
    public:
        explicit Failure(std::int32_t status) : m_status(status) {}
        std::int32_t status() const { return m_status; }
        /// "Die Schlüsselverwaltung meldet den Fehler <status>." (the word
        /// for the keychain from the platform words).
        QString message() const override;
        bool operator==(const Failure& other) const { return m_status == other.m_status; }

    private:
        std::int32_t m_status;
    };

    /// The protection class given to a newly created item.
    enum class Access { afterFirstUnlock, whenUnlockedThisDeviceOnly };

    static constexpr std::int32_t itemNotFound = -25300;
    static constexpr std::int32_t missingEntitlement = -34018;
    static constexpr std::int32_t decodeFailed = -26275;

    /// The stored bytes; none when there is no item.
    std::optional<QByteArray> read() const;
    /// Replaces the item's bytes, or creates it. A failed write leaves an
    /// existing item unchanged.
    void write(const QByteArray& data, Access access) const;
    /// Removing a missing item succeeds.
    void remove() const;
};

} // namespace kelvast
