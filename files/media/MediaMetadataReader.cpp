/*
 * Reads the camera make, model, software and capture time of a photo or video into one record. The
 * file name's extension picks the route: photos go through their EXIF tags, with LibRaw as the
 * fallback for RAW files, and videos go through their container's items. Absent metadata means the
 * file is no photo or video by name, while a present but empty record means nothing could be read;
 * fileOpened tells whether the file could be opened at all.
 */
#include "files/MediaMetadataReader.h"

#include "core/Unicode.h"
#include "files/CaptureDate.h"
#include "files/ContainerMetadata.h"
#include "files/VideoContainer.h"
#include "files/media/PhotoMetadata.h"

#include "files/MediaLibraries.h"

#include <QFile>
#include <QFileInfo>

#include <libraw/libraw.h>

#include <memory>

namespace kelvast {

namespace detail_mediametadatareader {

// Only absent text gives an absent result; a tag holding nothing but spaces stays present after
// trimming.
std::optional<QString> trimmedText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return unicode::trimmedSpaces(*text);
}

/// The keys read from every photo, made once: making a key costs more than
/// finding it.
struct ExifKeys {
    // The order is the order of preference: photoFromExif takes the first of these that is
    // present.
    Exiv2::ExifKey dates[3] = {Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"),
                               Exiv2::ExifKey("Exif.Photo.DateTimeDigitized"), Exiv2::ExifKey("Exif.Image.DateTime")};
    Exiv2::ExifKey offset{"Exif.Photo.OffsetTimeOriginal"};
    Exiv2::ExifKey make{"Exif.Image.Make"};
    Exiv2::ExifKey model{"Exif.Image.Model"};
    Exiv2::ExifKey software{"Exif.Image.Software"};

    static const ExifKeys& shared()
    {
        // Built on the first call, and the language makes that safe when several threads arrive at
        // once. The keys are const afterwards, so they can be shared.
        static const ExifKeys keys;
        return keys;
    }
};

MediaMetadata photoFromExif(const PhotoMetadata& photo)
{
    const ExifKeys& keys = ExifKeys::shared();
    MediaMetadata result;
    std::optional<QString> date;
    // The search ends at the first tag that has text. Parsing happens after the loop, so the
    // choice depends on presence alone.
    for (const Exiv2::ExifKey& key : keys.dates) {
        date = photo.exifText(key);
        if (date)
            break;
    }
    if (date)
        result.captured = parseCaptureDate(*date, photo.exifText(keys.offset));
    result.make = trimmedText(photo.exifText(keys.make));
    result.model = trimmedText(photo.exifText(keys.model));
    result.software = trimmedText(photo.exifText(keys.software));
    return result;
}

/// RAW files exiv2 cannot parse: LibRaw's reading of the same tags.
std::optional<MediaMetadata> photoFromLibRaw(const QString& path)
{
    // A LibRaw object is very large, so it lives on the heap rather than on a worker thread's
    // stack.
    auto raw = std::make_unique<LibRaw>();
    quietLibRaw(*raw);
    if (raw->open_file(QFile::encodeName(path).constData()) != LIBRAW_SUCCESS)
        return std::nullopt;
    MediaMetadata result;
    const auto text = [](const char* chars, size_t size) -> std::optional<QString> {
        // The tags sit in fixed-size arrays; qstrnlen stops at the array's end even if no
        // terminating zero is found. An empty array means the tag is absent.
        const QString value = QString::fromUtf8(chars, qsizetype(qstrnlen(chars, uint(size))));
        if (value.isEmpty())
            return std::nullopt;
        return unicode::trimmedSpaces(value);
    };
    result.make = text(raw->imgdata.idata.make, sizeof raw->imgdata.idata.make);
    result.model = text(raw->imgdata.idata.model, sizeof raw->imgdata.idata.model);
    result.software = text(raw->imgdata.idata.software, sizeof raw->imgdata.idata.software);
    // Zero stands for no known time; without this test such a file would be dated 1 January 1970.
    if (raw->imgdata.other.timestamp > 0)
        result.captured = QDateTime::fromSecsSinceEpoch(qint64(raw->imgdata.other.timestamp), Qt::UTC);
    return result;
}

// A container that cannot be opened gives an empty record, not an absent one. For make, model and
// software a later item replaces an earlier one with the same meaning.
MediaMetadata video(const QString& path)
{
    MediaMetadata result;
    const auto container = VideoContainer::open(path);
    if (!container)
        return result;
    const auto items = container->metadataItems();
    result.captured = containerCreationDate(items);
    for (const auto& item : items) {
        if (item.stream != -1)
            continue; // the container's own items only
        switch (containerKey(item.key).commonKey) {
        case ContainerCommonKey::make:
            result.make = item.value;
            break;
        case ContainerCommonKey::model:
            result.model = item.value;
            break;
        case ContainerCommonKey::software:
            result.software = item.value;
            break;
        case ContainerCommonKey::creationDate:
            // containerCreationDate has already looked at all items; this only fills a date it did
            // not find, and the first value that parses is then kept.
            if (!result.captured)
                result.captured = parseContainerDate(item.value);
            break;
        case ContainerCommonKey::none:
            break;
        }
    }
    return result;
}

} // namespace detail_mediametadatareader

MediaMetadataReader::Reading MediaMetadataReader::readFile(const QString& path)
{
    using namespace detail_mediametadatareader;
    Reading reading;
    const QString suffix = QFileInfo(path).suffix();
    const auto kind = mediakind::fromFileExtension(suffix);
    // Returns before touching the disk, leaving metadata absent: sidecars and unknown extensions
    // are not this reader's business.
    if (!kind || *kind == MediaKind::sidecar)
        return reading;
    reading.fileOpened = canOpenRegularFile(path);
    if (!reading.fileOpened) {
        reading.metadata = MediaMetadata{};
        return reading;
    }
    if (*kind == MediaKind::photo) {
        // LibRaw is asked only when exiv2 yields nothing and the extension is a RAW one. A RAW
        // file that exiv2 reads but finds no tags in is not tried again.
        if (const auto photo = PhotoMetadata::readRegularFile(path))
            reading.metadata = photoFromExif(*photo);
        else if (mediakind::isRaw(suffix))
            reading.metadata = photoFromLibRaw(path);
        // Neither library could read the photo, yet it is a photo by name, so the record is empty
        // instead of absent.
        if (!reading.metadata)
            reading.metadata = MediaMetadata{};
    } else {
        reading.metadata = video(path);
    }
    return reading;
}

// Drops fileOpened, so a file that could not be opened looks the same here as one without tags.
std::optional<MediaMetadata> MediaMetadataReader::read(const QString& path)
{
    return readFile(path).metadata;
}

} // namespace kelvast
