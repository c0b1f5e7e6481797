/*
 * Finds the size at which a photo or video is shown, from headers and metadata. `measure` sorts
 * files by extension: a photo goes through LibRaw, libheif, Qt and exiv2 as its type and earlier
 * failures demand, a video through `VideoContainer`. The photo readers end in `turned`, which
 * drops impossible sizes and swaps the sides for a quarter turn. The result keeps "could not be
 * opened" apart from "opened, but no size found".
 */
#include "files/PixelSizeReader.h"

#include "core/MediaKind.h"
#include "files/MediaLibraries.h"
#include "files/PhotoDecoder.h"
#include "files/VideoContainer.h"
#include "files/media/PhotoMetadata.h"
#include "files/media/PngChunks.h"

#include <QFile>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>

#include <libheif/heif.h>
#include <libraw/libraw.h>

#include <cmath>
#include <memory>

namespace kelvast {

namespace detail_pixelsizereader {

// With a quarter turn, 6000 × 4000 becomes 4000 × 6000. A side of zero or less gives no size,
// which lets `photo` go on to its next reader.
std::optional<PixelSize> turned(qint64 width, qint64 height, bool quarterTurn)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return quarterTurn ? PixelSize{height, width} : PixelSize{width, height};
}

std::optional<PixelSize> fromLibRaw(const QString& path)
{
    // A LibRaw object is very large, so it lives on the heap and not on a worker thread's stack.
    auto raw = std::make_unique<LibRaw>();
    quietLibRaw(*raw);
    if (raw->open_file(QFile::encodeName(path).constData()) != LIBRAW_SUCCESS)
        return std::nullopt;
    const auto& sizes = raw->imgdata.sizes;
    // LibRaw's flip is 5 or 6 for a quarter turn either way; 3 is a half turn and leaves the sides
    // as they are.
    return turned(sizes.width, sizes.height, sizes.flip == 5 || sizes.flip == 6);
}

std::optional<PixelSize> fromHeif(const QString& path)
{
    heif_context* context = heif_context_alloc();
    if (!context)
        return std::nullopt;
    std::optional<PixelSize> result;
    // Set only when both calls below succeed, so the handle is released inside that branch, ahead
    // of the context it came from.
    heif_image_handle* handle = nullptr;
    if (heif_context_read_from_file(context, QFile::encodeName(path).constData(), nullptr).code == heif_error_Ok
        && heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        // libheif reports the size with the stored rotation already applied.
        result = turned(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle), false);
        heif_image_handle_release(handle);
    }
    heif_context_free(context);
    return result;
}

std::optional<PixelSize> fromQt(const QString& path)
{
    if (!pngchunks::lengthsFitFile(path))
        return std::nullopt;
    QImageReader reader(path);
    // A PNG named ".jpg" still gets its size here, although `openPhotoImage` would refuse it.
    reader.setDecideFormatFromContent(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return std::nullopt;
    // The Rotate90 bit is also part of Qt's 270-degree value and of both mirrored quarter turns,
    // so this one test covers the four cases that swap the sides.
    const bool quarterTurn = reader.transformation() & QImageIOHandler::TransformationRotate90;
    return turned(stored.width(), stored.height(), quarterTurn);
}

std::optional<PixelSize> fromExiv2(const QString& path)
{
    const auto photo = PhotoMetadata::read(path);
    if (!photo)
        return std::nullopt;
    const auto orientation = photo->exifInteger("Exif.Image.Orientation");
    // EXIF orientations 5 to 8 include a quarter turn, 1 to 4 do not. A missing tag counts as not
    // turned.
    const bool quarterTurn = orientation && *orientation >= 5 && *orientation <= 8;
    return turned(photo->pixelWidth, photo->pixelHeight, quarterTurn);
}

std::optional<PixelSize> photo(const QString& path)
{
    // A RAW that LibRaw cannot open falls through to the readers below, whereas a HEIF file gets
    // no second try.
    if (mediakind::isRaw(QFileInfo(path).suffix()))
        if (auto size = fromLibRaw(path))
            return size;
    if (PhotoDecoder::isHeif(path))
        return fromHeif(path);
    if (auto size = fromQt(path))
        return size;
    return fromExiv2(path);
}

std::optional<PixelSize> video(const QString& path)
{
    const auto container = VideoContainer::open(path);
    if (!container || !container->videoStream())
        return std::nullopt;
    const auto natural = container->naturalSize();
    if (!natural)
        return std::nullopt;
    // Only the four linear terms are passed on, as shifting a picture does not change its size.
    const QTransform t = container->preferredTransform();
    return PixelSizeReader::displayedSize(*natural, t.m11(), t.m12(), t.m21(), t.m22());
}

} // namespace detail_pixelsizereader

PixelSizeReader::Measurement PixelSizeReader::measure(const QString& path)
{
    prepareMediaLibraries();
    Measurement result;
    const auto kind = mediakind::fromFileExtension(QFileInfo(path).suffix());
    // Unknown extensions and sidecars leave before the disk is touched.
    if (!kind || *kind == MediaKind::sidecar)
        return result;
    result.fileOpened = canOpenRegularFile(path);
    if (!result.fileOpened)
        return result;
    result.pixels =
        *kind == MediaKind::photo ? detail_pixelsizereader::photo(path) : detail_pixelsizereader::video(path);
    return result;
}

std::optional<PixelSize> PixelSizeReader::read(const QString& path)
{
    return measure(path).pixels;
}

} // namespace kelvast
