/*
 * Turns a picture file into a QImage fitted to a given long side, and reports any failure as a
 * null image. RAW files go to LibRaw first, HEIF files to libheif and the rest to Qt, with a
 * preview found by exiv2 as the last resort. The two public entry points share this path and
 * differ only in whether a stored thumbnail or preview may replace the real picture. Pixel counts
 * known in advance are checked before the costly decoding, and scaling comes last, after any
 * turning.
 */
#include "files/PhotoDecoder.h"

#include "core/MediaKind.h"
#include "files/MediaLibraries.h"
#include "files/media/PhotoMetadata.h"
#include "files/media/PngChunks.h"
#include "platform/LargeBuffer.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>

#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>
#include <libraw/libraw.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kelvast {

namespace detail_photodecoder {

// Pictures with more pixels than this are not decoded in full.
constexpr qint64 largestPixelCount = 200'000'000;

// The proportions are settled by fittedSize, so Qt is told to use that size as it is. A picture
// that already fits is returned without resampling.
QImage fitWithin(QImage image, int maxPixel)
{
    if (image.isNull())
        return image;
    const QSize fitted = PhotoDecoder::fittedSize(image.size(), maxPixel);
    if (fitted == image.size())
        return image;
    return image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

/// A JPEG decoded at a power-of-two fraction of its stored size that is at
/// least `wanted` on both sides, then scaled smoothly to `wanted` once.
/// Asked for exactly such a fraction, Qt's JPEG reader lets libjpeg scale
/// in its inverse DCT and skips its own resampling; the picture lands in a
/// buffer made here, which asks for huge pages, as a fresh buffer of a
/// camera picture otherwise faults on every 4 KiB page.
QImage jpegAtFraction(QImageReader& reader, const QSize& stored, int maxPixel)
{
    const QSize wanted = PhotoDecoder::fittedSize(stored, maxPixel);
    // Starts with the smallest decode and doubles it until both sides reach the wanted size. For
    // 6000x4000 and a limit of 1024, an eighth (750x500) is too small and a quarter (1500x1000) is
    // enough. At 1 the picture is decoded at full size.
    int denominator = 8;
    while (denominator > 1
           && (stored.width() / denominator < wanted.width() || stored.height() / denominator < wanted.height()))
        denominator /= 2;
    const QSize fraction(stored.width() / denominator, stored.height() / denominator);
    reader.setScaledSize(fraction);
    // Qt can decode into this buffer only if its size and format match what the reader produces;
    // otherwise the reader allocates its own.
    QImage image(fraction, QImage::Format_RGB32);
    if (!image.isNull())
        largebuffer::preferHugePages(image.bits(), size_t(image.sizeInBytes()));
    if (!reader.read(&image))
        return {};
    // Fitted again from the decoded image, since the reader may have swapped its sides while
    // turning it upright.
    return fitWithin(std::move(image), maxPixel);
}

QImage withQt(const QString& path, int maxPixel)
{
    // Runs before Qt sees the file; a file that fails this check is not decoded by Qt at all.
    if (!pngchunks::lengthsFitFile(path))
        return {};
    QImageReader reader(path);
    // The content decides the format, so a JPEG named .png is still read.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid() && !stored.isEmpty()) {
        // Multiplied in 64 bits: 50000x50000 is 2.5 billion, more than an int holds.
        if (qint64(stored.width()) * qint64(stored.height()) > largestPixelCount)
            return {};
        const int longest = std::max(stored.width(), stored.height());
        // Only larger pictures get a scaled size, as setting one would enlarge a small picture.
        // Formats without this option are decoded in full and scaled at the end.
        if (longest > maxPixel && reader.supportsOption(QImageIOHandler::ScaledSize)) {
            if (reader.format() == "jpeg")
                return jpegAtFraction(reader, stored, maxPixel);
            reader.setScaledSize(PhotoDecoder::fittedSize(stored, maxPixel));
        }
    }
    return fitWithin(reader.read(), maxPixel);
}

// These deleters let unique_ptr release libheif's objects on every early return. Locals are
// destroyed in reverse order, so the image and handles go before the context.
struct HeifContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HeifHandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct HeifImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};

// Decodes the primary image, or its first listed thumbnail when storedThumbnail is set. Failing to
// get a thumbnail is no error: chosen stays empty and the primary image is used.
QImage withHeif(const QString& path, int maxPixel, bool storedThumbnail)
{
    std::unique_ptr<heif_context, HeifContextDeleter> context(heif_context_alloc());
    if (!context)
        return {};
    const QByteArray file = QFile::encodeName(path);
    if (heif_context_read_from_file(context.get(), file.constData(), nullptr).code != heif_error_Ok)
        return {};
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image_handle, HeifHandleDeleter> primary(rawHandle);
    std::unique_ptr<heif_image_handle, HeifHandleDeleter> chosen;
    if (storedThumbnail && heif_image_handle_get_number_of_thumbnails(primary.get()) > 0) {
        heif_item_id id = 0;
        heif_image_handle* thumb = nullptr;
        if (heif_image_handle_get_list_of_thumbnail_IDs(primary.get(), &id, 1) == 1
            && heif_image_handle_get_thumbnail(primary.get(), id, &thumb).code == heif_error_Ok)
            chosen.reset(thumb);
    }
    heif_image_handle* handle = chosen ? chosen.get() : primary.get();
    const qint64 w = heif_image_handle_get_width(handle);
    const qint64 h = heif_image_handle_get_height(handle);
    // The limit applies to the handle about to be decoded, so a huge primary image can still be
    // shown through its small thumbnail.
    if (w <= 0 || h <= 0 || w * h > largestPixelCount)
        return {};
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle, &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
        != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image, HeifImageDeleter> image(rawImage);
    int stride = 0;
    const uint8_t* data = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int iw = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int ih = heif_image_get_height(image.get(), heif_channel_interleaved);
    // An RGBA pixel takes four bytes, so a row of 100 pixels needs a stride of at least 400; with
    // less, the view below would read beyond its rows.
    if (!data || iw <= 0 || ih <= 0 || stride < iw * 4)
        return {};
    const QImage view(data, iw, ih, stride, QImage::Format_RGBA8888);
    // The view only borrows libheif's memory, which is freed when image goes out of scope, so the
    // pixels must be copied before returning.
    QImage picture = view.copy();
    // The primary image's ICC profile, so a caller can convert the colours.
    const size_t profileSize = heif_image_handle_get_raw_color_profile_size(primary.get());
    // Zero means there is no ICC profile. The upper bound of 16 MiB keeps a declared size from
    // causing a huge allocation; the picture is then returned without a colour space.
    if (profileSize > 0 && profileSize < 16 * 1024 * 1024) {
        QByteArray profile(qsizetype(profileSize), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(primary.get(), profile.data()).code == heif_error_Ok)
            picture.setColorSpace(QColorSpace::fromIccProfile(profile));
    }
    return fitWithin(picture, maxPixel);
}

// Quarter turns swap the sides, 6000x4000 becoming 4000x6000, so callers fit the picture after
// this step. Any other flip value leaves it as it is.
QImage turnedByFlip(QImage image, int flip)
{
    // LibRaw's flip: 3 half turn, 5 quarter turn counter-clockwise, 6 clockwise.
    switch (flip) {
    case 3:
        return image.transformed(QTransform().rotate(180));
    case 5:
        return image.transformed(QTransform().rotate(-90));
    case 6:
        return image.transformed(QTransform().rotate(90));
    default:
        return image;
    }
}

// Tries the camera's embedded preview if allowed, and otherwise develops the sensor data. LibRaw
// needs the steps in this order: open, set the parameters, unpack, process, then make the image.
QImage withLibRaw(const QString& path, int maxPixel, bool embeddedPreview)
{
    auto raw = std::make_unique<LibRaw>();
    quietLibRaw(*raw);
    const QByteArray file = QFile::encodeName(path);
    if (raw->open_file(file.constData()) != LIBRAW_SUCCESS)
        return {};
    const int flip = raw->imgdata.sizes.flip;
    if (embeddedPreview && raw->unpack_thumb() == LIBRAW_SUCCESS) {
        int error = 0;
        libraw_processed_image_t* thumb = raw->dcraw_make_mem_thumb(&error);
        QImage image;
        if (thumb && thumb->type == LIBRAW_IMAGE_JPEG) {
            // Decoding gives the image its own pixels, so it does not depend on the thumb buffer
            // freed below.
            image = QImage::fromData(thumb->data, int(thumb->data_size), "JPEG");
        } else if (thumb && thumb->type == LIBRAW_IMAGE_BITMAP && thumb->colors == 3 && thumb->bits == 8
                   && qint64(thumb->data_size) >= qint64(thumb->width) * thumb->height * 3) {
            // Rows are packed without padding, so the stride is given explicitly; QImage would
            // otherwise assume rows aligned to four bytes. The size test above covers it: 160x120
            // needs 57600 bytes. The copy must be made before dcraw_clear_mem frees the source.
            image = QImage(thumb->data, thumb->width, thumb->height, thumb->width * 3, QImage::Format_RGB888).copy();
        }
        if (thumb)
            LibRaw::dcraw_clear_mem(thumb);
        // A preview that is missing, of another type or undecodable leaves image null, and control
        // goes on to developing.
        if (!image.isNull())
            return fitWithin(turnedByFlip(image, flip), maxPixel);
    }
    // No usable preview: develop the picture at half size.
    if (qint64(raw->imgdata.sizes.raw_width) * raw->imgdata.sizes.raw_height > largestPixelCount)
        return {};
    // Half size makes one pixel from each 2x2 block of the sensor, so 6000x4000 gives about
    // 3000x2000, and much faster. This holds for fromFullImage too, so a RAW picture never comes
    // out at full resolution.
    raw->imgdata.params.half_size = 1;
    // Uses the white balance the camera recorded, where there is one.
    raw->imgdata.params.use_camera_wb = 1;
    if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS)
        return {};
    int error = 0;
    libraw_processed_image_t* developed = raw->dcraw_make_mem_image(&error);
    if (!developed)
        return {};
    QImage image;
    // Any other layout, such as a single-colour picture, leaves image null, and decode then tries
    // the other readers.
    if (developed->type == LIBRAW_IMAGE_BITMAP && developed->colors == 3 && developed->bits == 8)
        image =
            QImage(developed->data, developed->width, developed->height, developed->width * 3, QImage::Format_RGB888)
                .copy();
    LibRaw::dcraw_clear_mem(developed);
    // dcraw_process already turned the developed picture upright.
    return fitWithin(image, maxPixel);
}

/// The largest preview exiv2 finds in the file (the EXIF thumbnail of a
/// JPEG, the preview of a Photoshop document, the JPEGs inside a RAW),
/// turned upright by the file's orientation mark; read only as the type its
/// name claims (`openPhotoImage`).
QImage withExiv2Preview(const QString& path, int maxPixel)
{
    try {
        const std::unique_ptr<Exiv2::Image> image = openPhotoImage(path);
        if (!image)
            return {};
        image->readMetadata();
        Exiv2::PreviewManager previews(*image);
        const Exiv2::PreviewPropertiesList list = previews.getPreviewProperties();
        if (list.empty())
            return {};
        // exiv2 lists previews from the smallest to the largest, so the last one is the biggest.
        const Exiv2::PreviewImage preview = previews.getPreviewImage(list.back());
        QImage picture = QImage::fromData(preview.pData(), int(preview.size()));
        if (picture.isNull())
            return {};
        // The preview's pixels are turned by the mark of the file around it. The marks 1 to 8 are
        // the EXIF orientations; 1 and unknown values need no change.
        const auto orientation = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (orientation != image->exifData().end() && orientation->count() > 0) {
            const QTransform quarter = QTransform().rotate(90);
            switch (orientation->toLong(0)) {
            case 2:
                picture = picture.mirrored(true, false);
                break;
            case 3:
                picture = picture.transformed(QTransform().rotate(180));
                break;
            case 4:
                picture = picture.mirrored(false, true);
                break;
            case 5:
                // The turn must come before the mirroring. For mark 5 the stored top left corner
                // moves to the top right and back to the top left, which swaps rows and columns.
                // For mark 7 the vertical mirroring sends it from the top right to the bottom
                // right.
                picture = picture.transformed(quarter).mirrored(true, false);
                break;
            case 6:
                picture = picture.transformed(quarter);
                break;
            case 7:
                picture = picture.transformed(quarter).mirrored(false, true);
                break;
            case 8:
                picture = picture.transformed(QTransform().rotate(270));
                break;
            default:
                break;
            }
        }
        return fitWithin(picture, maxPixel);
    } catch (const Exiv2::AnyError&) {
        // Damaged metadata or previews count as having no preview.
        return {};
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace detail_photodecoder

// Judges by the first bytes, not the name. Twelve bytes are the least that can hold the box size,
// the box type and the main brand, four bytes each.
bool PhotoDecoder::isHeif(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray head = file.read(32);
    if (head.size() < 12)
        return false;
    const auto result = heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size()));
    // A "maybe" is accepted and left to withHeif to settle. A HEIF brand this libheif cannot
    // decode is refused, so decode goes on to Qt.
    return result == heif_filetype_yes_supported || result == heif_filetype_maybe;
}

namespace detail_photodecoder {

/// The picture of `path` at most `maxPixel` on its long side; with
/// `previews`, a stored thumbnail or camera preview may stand in for it.
QImage decode(const QString& path, int maxPixel, bool previews)
{
    // Must come before any decoder is used, as it sets the libraries' limits and silences their
    // messages. Repeated calls do the work only once.
    prepareMediaLibraries();
    if (maxPixel <= 0 || path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    if (mediakind::isRaw(info.suffix())) {
        // A failure here is not final: a file with a RAW extension but other content still gets
        // its chance below.
        QImage image = withLibRaw(path, maxPixel, previews);
        if (!image.isNull())
            return image;
    }
    // Final, unlike the RAW branch: once a file counts as HEIF, neither Qt nor the exiv2 preview
    // is tried.
    if (PhotoDecoder::isHeif(path))
        return withHeif(path, maxPixel, previews);
    QImage image = withQt(path, maxPixel);
    if (image.isNull() && previews)
        image = withExiv2Preview(path, maxPixel);
    return image;
}

} // namespace detail_photodecoder

QImage PhotoDecoder::thumbnail(const QString& path, int maxPixel)
{
    return detail_photodecoder::decode(path, maxPixel, true);
}

// May still be smaller than maxPixel, for example when a RAW file is developed at half size.
QImage PhotoDecoder::fromFullImage(const QString& path, int maxPixel)
{
    return detail_photodecoder::decode(path, maxPixel, false);
}

} // namespace kelvast
