#pragma once

// The failures of a verified transfer: the remote name was taken, the local
// file no longer matches what was planned, or the stored or received copy
// is not the planned content. Nothing is replaced or deleted in any case.

#include "core/KelvastError.h"
#include "core/QuickXorHash.h"

#include <QString>

#include <optional>

namespace kelvast {

class CloudTransferError : public ErrorBase<CloudTransferError> {
public:
    enum class Kind {
        /// An item already lies at `path()` and was left untouched.
        remoteExists,
        /// The local file `path()` no longer matches its fingerprint.
        localFileChanged,
        /// The provider reports other content than was uploaded: `expected()`
        /// and, when it reported one, `actual()`.
        remoteVerificationFailed,
        /// The downloaded content differs: `expected()` and `actual()`.
        downloadVerificationFailed,
    };

    /// `remotePath`: the remote path text.
    static CloudTransferError remoteExists(QString remotePath);
    /// `localFile`: the local file's path.
    static CloudTransferError localFileChanged(QString localFile);
    static CloudTransferError remoteVerificationFailed(Fingerprint expected, std::optional<Fingerprint> actual);
    static CloudTransferError downloadVerificationFailed(Fingerprint expected, Fingerprint actual);

    Kind kind() const { return m_kind; }
    /// The remote path of `remoteExists`, the local file of `localFileChanged`.
    const QString& path() const { return m_path; }
    const Fingerprint& expected() const { return m_expected; }
    const std::optional<Fingerprint>& actual() const { return m_actual; }

    /// A sentence without the place: "Am Ziel liegt unter diesem Namen schon
    /// eine Datei. Sie wurde nicht angefasst.", "Die Datei hat sich seit dem
    /// Einlesen verändert. Es wurde nichts hochgeladen.", "Das Ziel meldet
    /// einen anderen Inhalt als hochgeladen. …", "Der Download war nicht
    /// identisch und wurde verworfen.".
    QString message() const override;

    bool operator==(const CloudTransferError& other) const;

private:
    explicit CloudTransferError(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    QString m_path;
    Fingerprint m_expected;
    std::optional<Fingerprint> m_actual;
};

} // namespace kelvast
