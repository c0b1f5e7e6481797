#pragma once

// The provider's content hash of local bytes, computed as they stream by:
// QuickXorHash (OneDrive, folder targets), MD5 (Google Drive), SHA-1 (Box)
// or the Dropbox block hash (SHA-256 over the SHA-256 digests of 4 MiB
// blocks). Every result is lower-case hexadecimal.
//
// A ContentHasher is a plain value: a copy forks the running state, and
// `finalize()` works on copies, so it may be called again and more bytes may
// follow it.

#include "KelvastCloud/ContentHashKind.h"
#include "core/Digest.h"
#include "core/QuickXorHash.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>

namespace kelvast {

class ReadOnlyFile;

class ContentHasher {
public:
    /// The Dropbox block size: 4 MiB.
    static constexpr qint64 dropboxBlockSize = 4194304;

    explicit ContentHasher(ContentHashKind kind);

    ContentHashKind kind() const { return m_kind; }

    /// Feeds bytes to the state of this hasher's kind. Dropbox block borders
    /// depend only on the position in the stream, not on how it is cut.
    void update(const void* data, std::size_t size);
    void update(const QByteArray& bytes) { update(bytes.constData(), std::size_t(bytes.size())); }

    /// The hash of everything fed so far; the state goes on unchanged.
    QString finalize() const;

    /// The hash of one buffer.
    static QString hash(const QByteArray& bytes, ContentHashKind kind);

private:
    ContentHashKind m_kind;
    QuickXorHash m_quickXor;
    /// MD5, SHA-1, or SHA-256 of the current Dropbox block; absent for quickXor.
    std::optional<Digest> m_digest;
    /// Bytes in the current Dropbox block.
    qint64 m_blockFill = 0;
    /// The 32-byte digests of the finished Dropbox blocks.
    QByteArray m_blockDigests;
};

namespace ContentHashReader {

/// The bytes of one read: 8 MiB.
inline constexpr std::size_t readSize = 8388608;

struct Result {
    /// Size and QuickXorHash of the bytes read.
    Fingerprint fingerprint;
    /// Their hash in the requested kind.
    QString hash;
    bool operator==(const Result&) const = default;
};

/// Reads the file at `path` once and gives its fingerprint and its hash in
/// `kind`. Throws PosixError (kNotRegularFile for a folder, FIFO or device,
/// which is never read).
Result read(const QString& path, ContentHashKind kind);
/// The same for a file opened already, read from its current position.
Result read(ReadOnlyFile& file, ContentHashKind kind);

} // namespace ContentHashReader

} // namespace kelvast
