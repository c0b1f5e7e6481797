#pragma once

// The two ways a verified copy refuses to count: the target name is taken,
// or two fingerprints of one copy disagree.

#include "core/KelvastError.h"
#include "core/QuickXorHash.h"

#include <QString>

namespace kelvast {

class VerifiedCopyError : public ErrorBase<VerifiedCopyError> {
public:
    enum class Kind {
        destinationExists,
        verificationFailed,
    };

    /// The target name is taken; carries the target.
    static VerifiedCopyError destinationExists(const QString& destination);
    /// Two fingerprints of one copy disagree.
    static VerifiedCopyError verificationFailed(const Fingerprint& expected, const Fingerprint& actual);

    Kind kind() const { return m_kind; }
    /// The target of `destinationExists` (empty otherwise).
    const QString& destination() const { return m_destination; }
    /// The fingerprints of `verificationFailed` (empty otherwise).
    const Fingerprint& expected() const { return m_expected; }
    const Fingerprint& actual() const { return m_actual; }

    /// "Am Ziel liegt schon eine Datei mit diesem Namen. Sie wurde nicht angefasst." or
    /// "Die Kopie war nicht identisch und wurde verworfen.".
    QString message() const override;

    bool operator==(const VerifiedCopyError& other) const;

private:
    VerifiedCopyError() = default;

    Kind m_kind = Kind::destinationExists;
    QString m_destination;
    Fingerprint m_expected;
    Fingerprint m_actual;
};

} // namespace kelvast
