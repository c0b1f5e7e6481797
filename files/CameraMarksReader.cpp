/*
 * Finds a photo's rating from 1 to 5 and whether a file is protected against writing. The rating
 * is sought first in the metadata tags, then in the file's raw bytes, where XMP text comes before
 * a binary TIFF directory; the first usable value wins. How the tag reading went decides how far
 * the raw scan may go. A file that cannot be opened or examined here gives an absent rating or
 * counts as unprotected.
 */
#include "files/CameraMarksReader.h"

#include "core/MediaKind.h"
#include "files/PhotoTags.h"
#include "files/Posix.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace kelvast {

namespace detail_cameramarksreader {

constexpr qint64 exifWindow = 1'048'576;

// Zero, negative and larger values count as no rating, so "0" and "-1" both give an absent result.
std::optional<qint64> ratingFrom(const QString& digit)
{
    bool ok = false;
    const qint64 value = digit.toLongLong(&ok);
    if (!ok || value < 1 || value > 5)
        return std::nullopt;
    return value;
}

/// Strict decimal integer: optional sign, digits only, no overflow.
std::optional<qint64> strictInteger(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // The pattern sets no limit on length, so a number too large for 64 bits is refused here.
    if (!ok)
        return std::nullopt;
    return value;
}

// Tells metadata that was read but holds no usable rating apart from metadata that was unreadable
// or empty; the extent of the later byte scan depends on it.
struct PlatformRating {
    std::optional<qint64> rating;
    bool metadataRead = false;
};

PlatformRating platformRating(const QString& path)
{
    PlatformRating result;
    const PhotoTags tags = PhotoTags::read(path, nullptr, "Xmp.xmp.Rating");
    if (!tags.readable || tags.empty)
        return result;
    result.metadataRead = true;
    const auto& text = tags.xmpText;
    if (!text || text->isEmpty())
        return result;
    const auto value = strictInteger(*text);
    if (value && *value >= 1 && *value <= 5)
        result.rating = value;
    return result;
}

std::optional<qint64> xmpTextRating(const QByteArray& bytes)
{
    static const QByteArray key = QByteArrayLiteral("xmp:Rating");
    static const QRegularExpression attribute(QStringLiteral("^\\s*=\\s*[\"'](-?[0-9])[\"']"));
    static const QRegularExpression element(QStringLiteral("^>\\s*(-?[0-9])\\s*<"));
    qsizetype from = 0;
    while (true) {
        const qsizetype at = bytes.indexOf(key, from);
        if (at < 0)
            return std::nullopt;
        const qsizetype after = at + key.size();
        // The value must follow within 24 bytes. After xmp:RatingPercent neither pattern matches,
        // and the search moves on behind that key.
        const QString following = QString::fromUtf8(bytes.mid(after, 24));
        auto match = attribute.match(following);
        if (!match.hasMatch())
            match = element.match(following);
        if (match.hasMatch())
            return ratingFrom(match.captured(1)); // any other value ends the search
        from = after;
    }
}

// Reads numbers in the byte order of the header. A read outside the block returns 0 and clears
// `ok`, which no read sets again, so a caller may do several reads and check once.
struct TiffReader {
    const unsigned char* data;
    qint64 size;
    bool little;
    bool ok = true;

    quint32 u16(qint64 at)
    {
        if (at < 0 || at + 2 > size) {
            ok = false;
            return 0;
        }
        return little ? quint32(data[at] | (data[at + 1] << 8)) : quint32((data[at] << 8) | data[at + 1]);
    }
    quint32 u32(qint64 at)
    {
        if (at < 0 || at + 4 > size) {
            ok = false;
            return 0;
        }
        const quint32 a = data[at], b = data[at + 1], c = data[at + 2], d = data[at + 3];
        return little ? (a | (b << 8) | (c << 16) | (d << 24)) : ((a << 24) | (b << 16) | (c << 8) | d);
    }
};

std::optional<qint64> tiffRating(const QByteArray& block, qint64 p)
{
    const qint64 size = block.size();
    if (p < 0 || p + 8 > size)
        return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(block.constData());
    if (data[p] != 'I' && data[p] != 'M')
        return std::nullopt;
    TiffReader reader{data, size, data[p] == 'I'};
    if (reader.u16(p + 2) != 42 || !reader.ok)
        return std::nullopt;
    // Offsets count from the header, not from the block: with p = 36 and a stored offset of 8 the
    // directory starts at 44 and its first entry, behind the two-byte count, at 46.
    const qint64 directory = p + qint64(reader.u32(p + 4));
    const quint32 count = reader.u16(directory);
    if (!reader.ok || count >= 1000)
        return std::nullopt;
    for (quint32 i = 0; i < count; ++i) {
        const qint64 entry = directory + 2 + qint64(i) * 12;
        const quint32 tag = reader.u16(entry);
        const quint32 type = reader.u16(entry + 2);
        if (!reader.ok)
            return std::nullopt;
        if (tag == 0x4746 && type == 3) {
            const quint32 value = reader.u16(entry + 8);
            if (!reader.ok || value < 1 || value > 5)
                return std::nullopt;
            return qint64(value);
        }
    }
    return std::nullopt;
}

// A block that itself starts with II or MM is tried first; if that gives no rating, the first
// embedded header is tried. Offsets leading beyond the window end as no rating.
std::optional<qint64> exifTagRating(const QByteArray& bytes)
{
    const QByteArray block = bytes.left(exifWindow);
    if (block.size() >= 4 && ((block[0] == 'I' && block[1] == 'I') || (block[0] == 'M' && block[1] == 'M')))
        if (const auto rating = tiffRating(block, 0))
            return rating;
    static const QByteArray exifHeader("Exif\0\0", 6);
    const qsizetype at = block.indexOf(exifHeader);
    if (at >= 0)
        if (const auto rating = tiffRating(block, at + exifHeader.size()))
            return rating;
    return std::nullopt;
}

std::optional<qint64> scanFile(const QString& path, qint64 limit)
{
    if (limit < 1)
        return std::nullopt;
    const QByteArray name = QFile::encodeName(path);
    const int fd = posix::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<qint64> result;
    if (posix::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // Allocates no more than the file holds, however large the limit; if the file shrank
        // meanwhile, the buffer is cut to what was read.
        const qint64 wanted = std::min<qint64>(limit, std::max<qint64>(info.st_size, 0));
        QByteArray bytes(wanted, Qt::Uninitialized);
        const ssize_t got = posix::readFull(fd, bytes.data(), size_t(wanted));
        if (got >= 0) {
            bytes.truncate(got);
            result = CameraMarksReader::rating(bytes);
        }
    }
    posix::close(fd);
    return result;
}

} // namespace detail_cameramarksreader

std::optional<qint64> CameraMarksReader::rating(const QByteArray& bytes)
{
    // An XMP rating of 0 comes back absent, so the binary tag is still asked.
    if (const auto fromXmp = detail_cameramarksreader::xmpTextRating(bytes))
        return fromXmp;
    return detail_cameramarksreader::exifTagRating(bytes);
}

bool CameraMarksReader::isProtected(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return false;
    // statx gives the immutable attribute (chattr +i) beside the mode.
    struct statx info {};
    if (posix::statx(AT_FDCWD, name.constData(), 0, STATX_MODE, &info) != 0)
        return false;
    // The attribute bit means something only where the mask says the file system reports it.
    if ((info.stx_attributes_mask & STATX_ATTR_IMMUTABLE) && (info.stx_attributes & STATX_ATTR_IMMUTABLE))
        return true;
    // One write bit for anyone is enough to count as unprotected: 0444 is protected, 0644 is not.
    return (info.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

CameraMarks CameraMarksReader::read(const QString& path, qint64 scanLimit)
{
    using namespace detail_cameramarksreader;
    CameraMarks marks;
    if (mediakind::fromFileExtension(QFileInfo(path).suffix()) == MediaKind::photo) {
        const PlatformRating platform = platformRating(path);
        marks.rating = platform.rating;
        // Tags that were read but gave no rating also cap the scan at the head limit; otherwise
        // the caller's full limit applies.
        if (!marks.rating)
            marks.rating = scanFile(path, platform.metadataRead ? std::min(scanLimit, headScanLimit) : scanLimit);
    }
    marks.isProtected = isProtected(path);
    return marks;
}

} // namespace kelvast
