#pragma once

// Reads a local file for an upload, chunk by chunk, and proves on the way
// that it is still exactly the file the library knows: the size must match
// before the first byte is read, and the QuickXorHash of everything read
// must match once the last byte is in. The same pass feeds the provider's
// own content hash, which the client compares with what the provider
// stored. Never more than the expected size is read, so a file that grows
// meanwhile is sent as the content its fingerprint describes.
//
// The open file belongs to the reader and is closed when the reader goes.
// After a failure the reader is not used again.

#include "KelvastCloud/ContentHasher.h"
#include "core/QuickXorHash.h"
#include "files/ReadOnlyFile.h"

#include <QByteArray>
#include <QString>

namespace kelvast {

class UploadReader {
public:
    struct Chunk {
        QByteArray bytes;
        /// True when this chunk ends the file.
        bool isLast = false;
    };

    /// Opens `file`. Throws PosixError when it cannot be opened (or is no
    /// regular file), CloudTransferError::localFileChanged when its size is
    /// not `expected.size`.
    UploadReader(const QString& file, const Fingerprint& expected, ContentHashKind kind);

    const QString& file() const { return m_file.path(); }
    const Fingerprint& expected() const { return m_expected; }
    ContentHashKind kind() const { return m_provider.kind(); }
    /// Bytes read so far.
    qint64 offset() const { return m_offset; }

    /// The next bytes, at most `upTo` and never past the expected size. A
    /// short read (the file shrank) or, at the end, another QuickXorHash
    /// than expected throws CloudTransferError::localFileChanged; a read
    /// error throws PosixError.
    Chunk nextChunk(qint64 upTo);

    /// After the last chunk: the hash of everything read in this reader's
    /// kind (for quickXor the library hash itself).
    QString contentHash() const;

private:
    ReadOnlyFile m_file;
    Fingerprint m_expected;
    QuickXorHash m_library;
    ContentHasher m_provider;
    qint64 m_offset = 0;
};

} // namespace kelvast
