#include "KelvastCloud/ContentHasher.h"

#include "files/AlignedBuffer.h"
#include "files/ReadOnlyFile.h"

#include <algorithm>

namespace kelvast {

namespace detail_contenthasher {

std::optional<Digest> digestFor(ContentHashKind kind)
{
    switch (kind) {
    case ContentHashKind::quickXor:
        return std::nullopt;
    case ContentHashKind::md5:
        return Digest(Digest::Algorithm::md5);
    case ContentHashKind::sha1:
        return Digest(Digest::Algorithm::sha1);
    case ContentHashKind::dropbox:
        return Digest(Digest::Algorithm::sha256);
    }
    return std::nullopt;
}

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace detail_contenthasher

ContentHasher::ContentHasher(ContentHashKind kind) : m_kind(kind), m_digest(detail_contenthasher::digestFor(kind))
{}

void ContentHasher::update(const void* data, std::size_t size)
{
    switch (m_kind) {
    case ContentHashKind::quickXor:
        m_quickXor.update(data, size);
        return;
    case ContentHashKind::md5:
    case ContentHashKind::sha1:
        m_digest->update(data, size);
        return;
    case ContentHashKind::dropbox:
        break;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const std::size_t piece = std::min<std::size_t>(size, std::size_t(dropboxBlockSize - m_blockFill));
        m_digest->update(bytes, piece);
        m_blockFill += qint64(piece);
        bytes += piece;
        size -= piece;
        if (m_blockFill == dropboxBlockSize) {
            m_blockDigests += m_digest->finalize();
            m_digest->reset();
            m_blockFill = 0;
        }
    }
}

QString ContentHasher::finalize() const
{
    switch (m_kind) {
    case ContentHashKind::quickXor:
        return m_quickXor.finalize().hex();
    case ContentHashKind::md5:
    case ContentHashKind::sha1:
        return detail_contenthasher::hex(m_digest->finalize());
    case ContentHashKind::dropbox:
        break;
    }
    QByteArray digests = m_blockDigests;
    if (m_blockFill > 0)
        digests += m_digest->finalize();
    return detail_contenthasher::hex(Digest::hash(Digest::Algorithm::sha256, digests));
}

QString ContentHasher::hash(const QByteArray& bytes, ContentHashKind kind)
{
    ContentHasher hasher(kind);
    hasher.update(bytes);
    return hasher.finalize();
}

namespace ContentHashReader {

Result read(const QString& path, ContentHashKind kind)
{
    ReadOnlyFile file(path);
    return read(file, kind);
}

Result read(ReadOnlyFile& file, ContentHashKind kind)
{
    AlignedBuffer buffer(readSize);
    QuickXorHash library;
    ContentHasher provider(kind);
    qint64 size = 0;
    for (;;) {
        const std::size_t n = file.read(buffer.data(), buffer.size());
        if (n == 0)
            break;
        library.update(buffer.data(), n);
        if (kind != ContentHashKind::quickXor)
            provider.update(buffer.data(), n);
        size += qint64(n);
        if (n < buffer.size())
            break;
    }
    const QString digest = library.finalize().hex();
    return Result{Fingerprint(size, digest), kind == ContentHashKind::quickXor ? digest : provider.finalize()};
}

} // namespace ContentHashReader

} // namespace kelvast
