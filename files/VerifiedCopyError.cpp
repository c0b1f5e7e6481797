#include "files/VerifiedCopyError.h"

namespace kelvast {

VerifiedCopyError VerifiedCopyError::destinationExists(const QString& destination)
{
    VerifiedCopyError e;
    e.m_kind = Kind::destinationExists;
    e.m_destination = destination;
    return e;
}

VerifiedCopyError VerifiedCopyError::verificationFailed(const Fingerprint& expected, const Fingerprint& actual)
{
    VerifiedCopyError e;
    e.m_kind = Kind::verificationFailed;
    e.m_expected = expected;
    e.m_actual = actual;
    return e;
}

QString VerifiedCopyError::message() const
{
    switch (m_kind) {
    case Kind::destinationExists:
        return QStringLiteral("Am Ziel liegt schon eine Datei mit diesem Namen. Sie wurde nicht angefasst.");
    case Kind::verificationFailed:
        return QStringLiteral("Die Kopie war nicht identisch und wurde verworfen.");
    }
    return {};
}

bool VerifiedCopyError::operator==(const VerifiedCopyError& other) const
{
    if (m_kind != other.m_kind)
        return false;
    if (m_kind == Kind::destinationExists)
        return m_destination == other.m_destination;
    return m_expected == other.m_expected && m_actual == other.m_actual;
}

} // namespace kelvast
