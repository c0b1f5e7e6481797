#include "files/EditSignalReader.h"

#include "core/MediaKind.h"
#include "core/Unicode.h"
#include "files/CaptureDate.h"
#include "files/ContainerMetadata.h"
#include "files/MediaLibraries.h"
#include "files/Posix.h"
#include "files/VideoContainer.h"
#include "files/media/PhotoMetadata.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

// The edit clues read from the files themselves; the searches of XMP packet
// text are the reader's public functions in files/EditSignalReader.cpp.

namespace kelvast {

namespace detail_editsignalreadermedia {

std::optional<QString> trimmedOrAbsent(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString value = unicode::trimmed(*text);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

void fromMetadata(const PhotoMetadata& metadata, EditSignals& clues)
{
    // The keys are made once: taking a key's name apart costs more than
    // finding it among a file's few tags.
    static const Exiv2::ExifKey software("Exif.Image.Software");
    static const Exiv2::ExifKey serial("Exif.Photo.BodySerialNumber");
    static const Exiv2::ExifKey original("Exif.Photo.DateTimeOriginal");
    static const Exiv2::ExifKey offset("Exif.Photo.OffsetTimeOriginal");
    clues.software = trimmedOrAbsent(metadata.exifText(software));
    clues.cameraSerial = trimmedOrAbsent(metadata.exifText(serial));
    if (const auto date = metadata.exifText(original))
        clues.captured = parseCaptureDate(*date, metadata.exifText(offset));
    if (metadata.xmpPacket.empty())
        return;
    const QString packet = QString::fromUtf8(metadata.xmpPacket.data(), qsizetype(metadata.xmpPacket.size()));
    auto fill = [&packet](std::optional<QString>& field, std::initializer_list<QStringView> tags) {
        for (const QStringView tag : tags) {
            if (field)
                return;
            field = EditSignalReader::xmpValue(tag.toString(), packet);
        }
    };
    fill(clues.creatorTool, {u"xmp:CreatorTool"});
    fill(clues.documentID, {u"xmpMM:DocumentID"});
    fill(clues.originalDocumentID, {u"xmpMM:OriginalDocumentID"});
    fill(clues.originalFileName, {u"crs:RawFileName", u"xmpMM:PreservedFileName"});
    fill(clues.cameraSerial, {u"aux:SerialNumber", u"exifEX:BodySerialNumber"});
    if (!clues.derivedFrom)
        clues.derivedFrom = EditSignalReader::derivedFrom(packet);
}

void photo(const QString& path, EditSignals& clues)
{
    const auto metadata = PhotoMetadata::read(path);
    if (metadata)
        fromMetadata(*metadata, clues);
}

/// What reading a JPEG's head found.
enum class Head { unreadable, notJpeg, read };

/// The first bytes read of a JPEG; its metadata segments come before the
/// picture data, and an export's have room in here (a camera's with their
/// maker notes and preview take one more read).
constexpr qsizetype headFirst = 16 * 1024;
/// How much more is read at least when the segments go on.
constexpr qsizetype headChunk = 64 * 1024;
/// Metadata segments beyond this are left to the general reader.
constexpr qsizetype headLimit = 16 * 1024 * 1024;

/// The EXIF block and the XMP packet of a JPEG, from the segments before its
/// picture data, through one open file and without reading the picture:
/// the clues need nothing else, and the general reader would open the file
/// three times and take the XMP packet apart although only its text is
/// searched. `notJpeg` when the file does not start as a JPEG or its
/// segments do not hold together (the general reader then decides).
Head readJpegHead(const QString& path, PhotoMetadata& metadata)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = posix::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Head::unreadable;
    struct stat info {};
    if (posix::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        posix::close(fd);
        return Head::unreadable;
    }
    const qint64 fileSize = info.st_size;
    QByteArray head(std::min<qint64>(headFirst, fileSize), Qt::Uninitialized);
    const ssize_t got = posix::readFull(fd, head.data(), size_t(head.size()));
    // Makes sure the bytes up to `end` are in `head`; false when the file
    // is shorter, the segments too large, or reading fails.
    bool failed = got < 0;
    const auto have = [&](qint64 end) {
        if (end <= head.size())
            return true;
        if (end > fileSize || end > headLimit)
            return false;
        const qsizetype before = head.size();
        head.resize(qsizetype(std::min<qint64>(std::max<qint64>(end, before + headChunk), fileSize)));
        const ssize_t more = posix::preadFull(fd, head.data() + before, size_t(head.size() - before), before);
        if (more < 0 || more != head.size() - before) {
            failed = failed || more < 0;
            return false;
        }
        return true;
    };
    if (!failed)
        head.truncate(got);
    Head result = Head::notJpeg;
    const auto byte = [&head](qint64 at) { return quint8(head[qsizetype(at)]); };
    if (!failed && head.size() >= 4 && byte(0) == 0xFF && byte(1) == 0xD8) {
        static const QByteArray exifId("Exif\0\0", 6);
        static const QByteArray xmpId("http://ns.adobe.com/xap/1.0/\0", 29);
        bool exifFound = false;
        bool xmpFound = false;
        qint64 at = 2;
        while (true) {
            if (!have(at + 2))
                break;
            if (byte(at) != 0xFF)
                break;
            const quint8 marker = byte(at + 1);
            if (marker == 0xFF) { // fill byte
                ++at;
                continue;
            }
            if (marker == 0xDA || marker == 0xD9) { // picture data or end: all segments seen
                result = Head::read;
                break;
            }
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
                at += 2;
                continue;
            }
            if (!have(at + 4))
                break;
            const qint64 length = (qint64(byte(at + 2)) << 8) | byte(at + 3);
            const qint64 end = at + 2 + length;
            if (length < 2 || !have(end))
                break;
            if (marker == 0xE1) {
                const QByteArrayView payload(head.constData() + at + 4, end - at - 4);
                if (!exifFound && payload.startsWith(exifId)) {
                    exifFound = true;
                    const QByteArrayView tiff = payload.sliced(exifId.size());
                    try {
                        Exiv2::ExifParser::decode(metadata.exif, reinterpret_cast<const Exiv2::byte*>(tiff.data()),
                                                  uint32_t(tiff.size()));
                    } catch (const std::exception&) {
                        metadata.exif.clear();
                    }
                } else if (!xmpFound && payload.startsWith(xmpId)) {
                    xmpFound = true;
                    const QByteArrayView packet = payload.sliced(xmpId.size());
                    metadata.xmpPacket.assign(packet.data(), std::size_t(packet.size()));
                }
            }
            at = end;
        }
    }
    posix::close(fd);
    if (failed)
        return Head::unreadable;
    return result;
}

bool isJpegName(const QString& suffix)
{
    return suffix.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("jpe"), Qt::CaseInsensitive) == 0;
}

void video(const QString& path, EditSignals& clues)
{
    const auto container = VideoContainer::open(path);
    if (!container)
        return;
    const auto items = container->metadataItems();
    clues.captured = containerCreationDate(items);
    clues.encoders = EditSignalReader::encoders(items);
}

} // namespace detail_editsignalreadermedia

EditSignals EditSignalReader::read(const QString& path)
{
    return examine(path).signals_;
}

EditSignalReader::Examination EditSignalReader::examine(const QString& path)
{
    Examination result;
    EditSignals& clues = result.signals_;
    const QFileInfo info(path);
    clues.fileName = info.fileName();
    const QString suffix = info.suffix();
    if (detail_editsignalreadermedia::isJpegName(suffix)) {
        prepareMediaLibraries();
        PhotoMetadata metadata;
        switch (detail_editsignalreadermedia::readJpegHead(path, metadata)) {
        case detail_editsignalreadermedia::Head::unreadable:
            return result;
        case detail_editsignalreadermedia::Head::read:
            result.fileOpened = true;
            detail_editsignalreadermedia::fromMetadata(metadata, clues);
            return result;
        case detail_editsignalreadermedia::Head::notJpeg:
            break; // the general reader decides
        }
    }
    result.fileOpened = canOpenRegularFile(path);
    if (!result.fileOpened)
        return result;
    const auto kind = mediakind::fromFileExtension(suffix);
    if (kind == MediaKind::photo)
        detail_editsignalreadermedia::photo(path, clues);
    else if (kind == MediaKind::video)
        detail_editsignalreadermedia::video(path, clues);
    // Clues that stayed empty may come from a disk that went away while
    // reading; the file must open still for them to count.
    EditSignals bare;
    bare.fileName = clues.fileName;
    if (clues == bare && !canOpenRegularFile(path))
        result.fileOpened = false;
    return result;
}

} // namespace kelvast
