/*
 * Collects capture facts for one photo or one video into a plain record. The photo side takes text
 * and numbers from the EXIF data and then asks a separate reader for the pixel size; the video
 * side takes everything from one opened container. Failing to read the metadata or open the
 * container makes the whole result absent, while a single unusable tag only leaves its own fact
 * empty.
 */
#include "files/CaptureFacts.h"

#include "files/PixelSizeReader.h"
#include "files/VideoContainer.h"
#include "files/media/PhotoMetadata.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cmath>

namespace kelvast {

namespace detail_capturefacts {

/// The first entry of a numeric EXIF tag as a number; absent when the tag is
/// missing, empty or holds no number (a float tag's bytes can spell NaN or
/// an infinity).
std::optional<double> exifNumber(const Exiv2::ExifData& exif, const char* key)
{
    try {
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        if (it == exif.end() || it->count() < 1)
            return std::nullopt;
        switch (it->typeId()) {
        case Exiv2::unsignedRational:
        case Exiv2::signedRational: {
            // The division is done in double because exposure times are fractions: 1/250 gives
            // 0.004, where integers would give 0. A zero denominator counts as no number.
            const Exiv2::Rational value = it->toRational(0);
            if (value.second == 0)
                return std::nullopt;
            return double(value.first) / double(value.second);
        }
        case Exiv2::unsignedByte:
        case Exiv2::unsignedShort:
        case Exiv2::unsignedLong:
        case Exiv2::signedByte:
        case Exiv2::signedShort:
        case Exiv2::signedLong:
        case Exiv2::tiffFloat:
        case Exiv2::tiffDouble: {
            // toFloat returns a float, so a TIFF double keeps only about seven significant digits
            // here.
            const double value = double(it->toFloat(0));
            if (!std::isfinite(value))
                return std::nullopt;
            return value;
        }
        default:
            return std::nullopt;
        }
    } catch (const Exiv2::AnyError&) {
        return std::nullopt;
    }
}

// Returns every entry of an integer tag, in stored order. A missing tag and a tag of another type
// both give an empty list, so a caller cannot tell them apart.
QList<qint64> exifIntegers(const Exiv2::ExifData& exif, const char* key)
{
    QList<qint64> values;
    try {
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        if (it == exif.end())
            return values;
        switch (it->typeId()) {
        case Exiv2::unsignedByte:
        case Exiv2::unsignedShort:
        case Exiv2::unsignedLong:
        case Exiv2::signedByte:
        case Exiv2::signedShort:
        case Exiv2::signedLong:
            for (long i = 0; i < it->count(); ++i)
                values.push_back(it->toLong(i));
            return values;
        default:
            return values;
        }
    } catch (const Exiv2::AnyError&) {
        // Entries gathered before the exception are dropped, so a caller gets the full list or
        // none of it.
        return {};
    }
}

// FFmpeg marks an unknown rate with a zero numerator, as in 0/1, which becomes absent here. A
// known one such as 30000/1001 becomes about 29.97.
std::optional<double> rate(AVRational rational)
{
    if (rational.num <= 0 || rational.den <= 0)
        return std::nullopt;
    return av_q2d(rational);
}

} // namespace detail_capturefacts

std::optional<PhotoCaptureFacts> PhotoCaptureFacts::read(const QString& path)
{
    using namespace detail_capturefacts;
    const std::optional<PhotoMetadata> metadata = PhotoMetadata::read(path);
    if (!metadata)
        return std::nullopt;
    PhotoCaptureFacts facts;
    facts.model = metadata->exifText("Exif.Image.Model");
    facts.lens = metadata->exifText("Exif.Photo.LensModel");
    facts.focalLength = exifNumber(metadata->exif, "Exif.Photo.FocalLength");
    facts.fNumber = exifNumber(metadata->exif, "Exif.Photo.FNumber");
    facts.exposureTime = exifNumber(metadata->exif, "Exif.Photo.ExposureTime");
    facts.isoSpeeds = exifIntegers(metadata->exif, "Exif.Photo.ISOSpeedRatings");
    // The size comes from its own reader, so it can be missing while the EXIF facts are present;
    // the fields then keep their initial values.
    if (const std::optional<PixelSize> size = PixelSizeReader::read(path)) {
        facts.pixelWidth = size->width;
        facts.pixelHeight = size->height;
    }
    return facts;
}

std::optional<VideoCaptureFacts> VideoCaptureFacts::read(const QString& path)
{
    using namespace detail_capturefacts;
    const std::unique_ptr<VideoContainer> container = VideoContainer::open(path);
    if (!container)
        return std::nullopt;
    VideoCaptureFacts facts;
    facts.durationSeconds = container->durationSeconds();
    facts.naturalSize = container->naturalSize();
    if (const AVStream* stream = container->videoStream()) {
        // The average rate is preferred; FFmpeg's guessed base rate steps in only when the average
        // is unknown. With both unknown, frameRate stays absent.
        facts.frameRate = rate(stream->avg_frame_rate);
        if (!facts.frameRate)
            facts.frameRate = rate(stream->r_frame_rate);
    }
    return facts;
}

} // namespace kelvast
