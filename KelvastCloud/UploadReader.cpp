/*
 * Opens the file, checks its size, then reads chunks at an offset that advances and hashes each
 * one before the caller gets it.
 */
#include "KelvastCloud/UploadReader.h"

#include "KelvastCloud/CloudTransferError.h"

#include <algorithm>

namespace kelvast {

namespace detail_uploadreader {

ReadOnlyFile openChecked(const QString& file, const Fingerprint& expected)
{
    ReadOnlyFile opened(file);
    if (opened.size() != expected.size)
        throw CloudTransferError::localFileChanged(file);
    return opened;
}

} // namespace detail_uploadreader

UploadReader::UploadReader(const QString& file, const Fingerprint& expected, ContentHashKind kind)
    : m_file(detail_uploadreader::openChecked(file, expected)), m_expected(expected), m_provider(kind)
{}

UploadReader::Chunk UploadReader::nextChunk(qint64 upTo)
{
    // A negative `upTo` gives an empty chunk; with 4 of 10 bytes left, asking for 8 reads 4.
    const qint64 length = std::clamp<qint64>(upTo, 0, m_expected.size - m_offset);
    Chunk chunk;
    chunk.bytes.resize(length);
    const std::size_t n = m_file.readAt(chunk.bytes.data(), std::size_t(length), m_offset);
    if (qint64(n) != length)
        throw CloudTransferError::localFileChanged(m_file.path());
    m_library.update(chunk.bytes);
    // For quickXor `m_library` already computes the wanted hash. contentHash() has to branch the
    // same way, since `m_provider` has then seen no bytes.
    if (m_provider.kind() != ContentHashKind::quickXor)
        m_provider.update(chunk.bytes);
    m_offset += length;
    chunk.isLast = m_offset == m_expected.size;
    // An empty file gets here on its first call, with zero bytes read.
    if (chunk.isLast && m_library.finalize().hex() != m_expected.digest)
        throw CloudTransferError::localFileChanged(m_file.path());
    return chunk;
}

QString UploadReader::contentHash() const
{
    if (m_provider.kind() == ContentHashKind::quickXor)
        return m_library.finalize().hex();
    return m_provider.finalize();
}

} // namespace kelvast
