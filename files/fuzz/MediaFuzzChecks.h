#pragma once

// The invariant of the media readers' fuzz target, shared by the libFuzzer
// target (scripts/fuzz.sh) and the replay of its corpus in files_tests.
//
// The input's first byte picks a file name from `mediaFuzzNames` (photos of
// every parser's type, videos, an XMP sidecar); the rest is the file's
// content, written to a private folder and read by every reader a card
// scan, the library's metadata pass, the inspector, the thumbnails and the
// camera marks use. The same bytes go to the readers of bytes: the camera
// marks' rating search, the XMP packet searches of the edit clues, the
// phone's ratings inbox and the earlier version's settings file.
//
// No reader throws or fails: each answers for the file it was given (the
// file opens, its sizes are positive, a rating lies in its range, a picture
// within the size asked for). A photo gives metadata only through an exiv2
// parser of a photo type: content exiv2 would read as a video, as a
// sidecar, or not at all, yields none under any photo name. The time each input may take is
// the fuzz run's -timeout.

#include "core/KelvastError.h"
#include "core/MediaKind.h"
#include "files/CameraMarksReader.h"
#include "files/CaptureFacts.h"
#include "files/EditSignalReader.h"
#include "files/MediaMetadataReader.h"
#include "files/PhotoDecoder.h"
#include "files/PhotoTags.h"
#include "files/PixelSizeReader.h"
#include "files/PropertyList.h"
#include "files/RatingInbox.h"
#include "files/VideoFrameSampler.h"
#include "files/XMPSidecar.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace kelvast::fuzz {

/// The names the first byte picks from (its value modulo the count). The
/// corpus seeds are written against this order: append, never reorder.
inline constexpr std::array<const char*, 24> mediaFuzzNames = {
    "IMG_0001.JPG", "IMG_0001.HEIC", "IMG_0001.CR3",  "IMG_0001.CR2", "DSC_0001.NEF", "DSC_0001.ARW",
    "IMG_0001.DNG", "DSCF0001.RAF",  "P_0001.RW2",    "P_0001.ORF",   "CRW_0001.CRW", "IMG_0001.PNG",
    "IMG_0001.TIF", "Entwurf.PSD",   "IMG_0001.INSP", "SDIM0001.X3F", "MVI_0001.MOV", "C0001.MP4",
    "00001.MTS",    "C0001.MXF",     "VID_0001.INSV", "A001.R3D",     "IMG_0001.XMP", "IMG_0001.AVIF",
};

/// The byte that picks `name` (for writing seeds).
inline std::uint8_t mediaFuzzNameByte(const char* name)
{
    for (std::size_t i = 0; i < mediaFuzzNames.size(); ++i)
        if (std::string(mediaFuzzNames[i]) == name)
            return std::uint8_t(i);
    return 0;
}

namespace detail_mediafuzz {

/// The private folder the inputs are written to, made once per process.
inline const QString& folder()
{
    static const auto made = [] {
        // A folder in memory where there is one: the run writes a file per input.
        const QString shared = QStringLiteral("/dev/shm");
        auto dir = std::make_unique<QTemporaryDir>(QFileInfo(shared).isDir() && QFileInfo(shared).isWritable()
                                                       ? shared + QStringLiteral("/media-fuzz-XXXXXX")
                                                       : QString());
        if (!dir->isValid())
            dir = std::make_unique<QTemporaryDir>();
        return dir;
    }();
    static const QString path = made->path();
    return path;
}

/// exiv2's parsers of the photo types a name can claim (its readers of
/// videos, of its own metadata container and of XMP sidecars are none).
inline bool isPhotoType(int type)
{
    for (const int photo : {Exiv2::ImageType::jpeg, Exiv2::ImageType::tiff, Exiv2::ImageType::png,
                            Exiv2::ImageType::psd, Exiv2::ImageType::bmff, Exiv2::ImageType::cr2, Exiv2::ImageType::crw,
                            Exiv2::ImageType::raf, Exiv2::ImageType::rw2, Exiv2::ImageType::orf})
        if (type == photo)
            return true;
    return false;
}

/// The type exiv2 takes the content for; none when it throws while looking.
inline int exiv2Type(const QByteArray& content)
{
    try {
        return Exiv2::ImageFactory::getType(reinterpret_cast<const Exiv2::byte*>(content.constData()),
                                            long(content.size()));
    } catch (const Exiv2::AnyError&) {
        return Exiv2::ImageType::none;
    }
}

inline bool validSize(const std::optional<PixelSize>& size)
{
    return !size || (size->width > 0 && size->height > 0);
}

inline bool fits(const QImage& image, int maxSide)
{
    return image.isNull() || (image.width() <= maxSide && image.height() <= maxSide);
}

inline bool finiteOrAbsent(const std::optional<double>& value)
{
    return !value || std::isfinite(*value);
}

/// The readers of files, on one file; empty when every answer holds.
inline std::string checkFile(const QString& path, const QByteArray& content)
{
    const QFileInfo info(path);
    const std::optional<MediaKind> kind = mediakind::fromFileExtension(info.suffix());
    const bool media = kind && *kind != MediaKind::sidecar;
    constexpr int maxSide = 48;

    const PixelSizeReader::Measurement pixels = PixelSizeReader::measure(path);
    if (media && !pixels.fileOpened)
        return "the pixel size reader did not open a regular file";
    if (!validSize(pixels.pixels))
        return "a pixel size that is not positive";

    const MediaMetadataReader::Reading metadata = MediaMetadataReader::readFile(path);
    if (media && (!metadata.fileOpened || !metadata.metadata))
        return "the metadata reader gave no record for a regular file";

    const EditSignalReader::Examination clues = EditSignalReader::examine(path);
    if (clues.signals_.fileName != info.fileName())
        return "the edit clues name another file";
    if (media && !clues.fileOpened)
        return "the edit clue reader did not open a regular file";

    const CameraMarks marks = CameraMarksReader::read(path, CameraMarksReader::defaultScanLimit);
    if (marks.rating && (*marks.rating < 1 || *marks.rating > 5))
        return "a camera mark rating outside 1 to 5";

    if (kind == MediaKind::photo) {
        const PhotoTags tags = PhotoTags::read(path, "Exif.Image.Make", "Xmp.xmp.Rating");
        const int type = exiv2Type(content);
        if (tags.readable && !isPhotoType(type))
            return "a photo name gave metadata through exiv2's parser of type " + std::to_string(type);
        if (const std::optional<PhotoCaptureFacts> facts = PhotoCaptureFacts::read(path)) {
            if (!tags.readable)
                return "capture facts of a photo whose tags are unreadable";
            if (!finiteOrAbsent(facts->focalLength) || !finiteOrAbsent(facts->fNumber)
                || !finiteOrAbsent(facts->exposureTime))
                return "a capture fact that is not finite";
        }
        if (!fits(PhotoDecoder::thumbnail(path, maxSide), maxSide)
            || !fits(PhotoDecoder::fromFullImage(path, maxSide), maxSide))
            return "a picture larger than asked for";
    } else if (kind == MediaKind::video) {
        if (const std::optional<VideoCaptureFacts> facts = VideoCaptureFacts::read(path)) {
            if (!finiteOrAbsent(facts->durationSeconds) || !finiteOrAbsent(facts->frameRate))
                return "a video fact that is not finite";
        }
        for (const VideoFrameSampler::Frame& frame : VideoFrameSampler::frames(path, {0.0, 0.5, 2.0}, maxSide))
            if (!fits(frame.image, maxSide) || frame.image.isNull())
                return "a video frame that is empty or larger than asked for";
    } else if (info.suffix().compare(QLatin1String("xmp"), Qt::CaseInsensitive) == 0) {
        const QString recording = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".CR2");
        if (const std::optional<int> rating = XMPSidecar::rating(recording); rating && (*rating < -9 || *rating > 9))
            return "a sidecar rating outside -9 to 9";
    }
    return {};
}

/// The readers of bytes; empty when every answer holds.
inline std::string checkBytes(const QByteArray& content)
{
    if (const std::optional<qint64> rating = CameraMarksReader::rating(content); rating && (*rating < 1 || *rating > 5))
        return "a rating in the bytes outside 1 to 5";

    const QString packet = QString::fromUtf8(content);
    (void)EditSignalReader::xmpValue(QStringLiteral("xmp:CreatorTool"), packet);
    (void)EditSignalReader::derivedFrom(packet);

    if (const std::optional<RatingInbox::Ratings> ratings = RatingInbox::decode(content))
        for (const auto& [path, rating] : *ratings)
            if (rating != -1 && (rating < 1 || rating > 5))
                return "an inbox rating that is neither 1 to 5 nor -1";

    try {
        (void)PropertyList::parseDictionary(content);
    } catch (const DecodingError&) {
    }
    return {};
}

} // namespace detail_mediafuzz

inline std::string checkMediaReaders(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return {};
    const char* name = mediaFuzzNames[data[0] % mediaFuzzNames.size()];
    const QByteArray content(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString path = detail_mediafuzz::folder() + QLatin1Char('/') + QString::fromLatin1(name);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            return "the input could not be written"; // the machine, not a reader
    }
    std::string broken;
    try {
        broken = detail_mediafuzz::checkFile(path, content);
        if (broken.empty())
            broken = detail_mediafuzz::checkBytes(content);
    } catch (const std::exception& error) {
        broken = std::string("a reader threw: ") + error.what();
    } catch (...) {
        broken = "a reader threw something that is not an exception";
    }
    QFile::remove(path);
    if (!broken.empty())
        broken += std::string(" (as ") + name + ")";
    return broken;
}

} // namespace kelvast::fuzz
