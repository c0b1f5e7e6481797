#include "KelvastCloud/CloudTransferError.h"

namespace kelvast {

CloudTransferError CloudTransferError::remoteExists(QString remotePath)
{
    CloudTransferError error(Kind::remoteExists);
    error.m_path = std::move(remotePath);
    return error;
}

CloudTransferError CloudTransferError::localFileChanged(QString localFile)
{
    CloudTransferError error(Kind::localFileChanged);
    error.m_path = std::move(localFile);
    return error;
}

CloudTransferError CloudTransferError::remoteVerificationFailed(Fingerprint expected, std::optional<Fingerprint> actual)
{
    CloudTransferError error(Kind::remoteVerificationFailed);
    error.m_expected = std::move(expected);
    error.m_actual = std::move(actual);
    return error;
}

CloudTransferError CloudTransferError::downloadVerificationFailed(Fingerprint expected, Fingerprint actual)
{
    CloudTransferError error(Kind::downloadVerificationFailed);
    error.m_expected = std::move(expected);
    error.m_actual = std::move(actual);
    return error;
}

QString CloudTransferError::message() const
{
    switch (m_kind) {
    case Kind::remoteExists:
        return QStringLiteral("Am Ziel liegt unter diesem Namen schon eine Datei. Sie wurde nicht angefasst.");
    case Kind::localFileChanged:
        return QStringLiteral("Die Datei hat sich seit dem Einlesen verändert. Es wurde nichts hochgeladen.");
    case Kind::remoteVerificationFailed:
        return QStringLiteral("Das Ziel meldet einen anderen Inhalt als hochgeladen. Die Datei dort zählt nicht "
                              "als Sicherung, gelöscht wurde nichts.");
    case Kind::downloadVerificationFailed:
        return QStringLiteral("Der Download war nicht identisch und wurde verworfen.");
    }
    return {};
}

bool CloudTransferError::operator==(const CloudTransferError& other) const
{
    return m_kind == other.m_kind && m_path == other.m_path && m_expected == other.m_expected
        && m_actual == other.m_actual;
}

} // namespace kelvast
