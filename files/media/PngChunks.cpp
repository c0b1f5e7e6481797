/*
 * Steps through a PNG from chunk header to chunk header, seeking over the bodies, and refuses the
 * file at the first length that cannot fit. A file it cannot open, read or recognise as PNG
 * passes, so the real reader reports the error.
 */
#include "files/media/PngChunks.h"

#include <QFile>

#include <array>
#include <cstring>

namespace kelvast::pngchunks {

namespace {

constexpr std::array<char, 8> signature = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
// A chunk's length field, its type and its check sum.
constexpr qint64 lengthField = 4;
constexpr qint64 typeField = 4;
constexpr qint64 checkSum = 4;
constexpr quint32 largestLength = 0x7fffffff;

quint32 bigEndian(const char* bytes)
{
    // Unsigned bytes keep values from 0x80 up from turning negative before the shifts.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

} // namespace

bool lengthsFitFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // the reader finds that out itself
    std::array<char, signature.size()> start{};
    if (file.read(start.data(), qint64(start.size())) != qint64(start.size()) || start != signature)
        return true;
    const qint64 size = file.size();
    qint64 at = qint64(signature.size());
    std::array<char, lengthField + typeField> head{};
    while (at + qint64(head.size()) <= size) {
        if (!file.seek(at) || file.read(head.data(), qint64(head.size())) != qint64(head.size()))
            return true;
        const quint32 length = bigEndian(head.data());
        // In a 100-byte file the chunk at 8 may hold at most 100 - 8 - 8 - 4 = 80 bytes.
        if (length > largestLength || length > size - at - qint64(head.size()) - checkSum)
            return false;
        // libpng reads the image data in pieces of its own size.
        if (std::memcmp(head.data() + lengthField, "IDAT", 4) == 0
            || std::memcmp(head.data() + lengthField, "IEND", 4) == 0)
            return true;
        // Moves on by at least 12 bytes even for an empty chunk, so the loop ends.
        at += qint64(head.size()) + qint64(length) + checkSum;
    }
    return true;
}

} // namespace kelvast::pngchunks
