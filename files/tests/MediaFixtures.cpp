#include "MediaFixtures.h"

#include "files/MediaLibraries.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <libheif/heif.h>

#include <cstring>

namespace kelvast::mediafixtures {

QImage samplePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(40 + (x * 120) / std::max(1, width), 60, 80 + (y * 100) / std::max(1, height)));
    QPainter painter(&image);
    painter.fillRect(QRect(width / 4, height / 4, std::max(1, width / 5), std::max(1, height / 5)), Qt::white);
    return image;
}

bool writePhoto(const QString& path, const QImage& image, const MetadataWriter& metadata)
{
    prepareMediaLibraries();
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (!image.save(path, format == "tif" ? "TIFF" : format.constData(), 90))
        return false;
    if (!metadata)
        return true;
    try {
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        file->readMetadata();
        Exiv2::ExifData exif = file->exifData();
        Exiv2::XmpData xmp = file->xmpData();
        metadata(exif, xmp);
        file->setExifData(exif);
        file->setXmpData(xmp);
        file->writeMetadata();
        return true;
    } catch (const Exiv2::AnyError&) {
        return false;
    }
}

bool writeHeic(const QString& path, const QImage& image, int orientation, const Exiv2::ExifData& exif)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    heif_context* context = heif_context_alloc();
    heif_image* picture = nullptr;
    heif_encoder* encoder = nullptr;
    heif_image_handle* handle = nullptr;
    bool ok =
        heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &picture).code
        == heif_error_Ok;
    ok = ok
        && heif_image_add_plane(picture, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code == heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
        for (int y = 0; y < rgb.height(); ++y)
            std::memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    }
    ok = ok && heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok;
    if (ok) {
        heif_encoder_set_lossy_quality(encoder, 80);
        heif_encoding_options* options = heif_encoding_options_alloc();
        options->image_orientation = heif_orientation(orientation);
        ok = heif_context_encode_image(context, picture, encoder, options, &handle).code == heif_error_Ok;
        heif_encoding_options_free(options);
    }
    if (ok && !exif.empty()) {
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        ok = heif_context_add_exif_metadata(context, handle, blob.data(), int(blob.size())).code == heif_error_Ok;
    }
    ok = ok && heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
    if (handle)
        heif_image_handle_release(handle);
    if (encoder)
        heif_encoder_release(encoder);
    if (picture)
        heif_image_release(picture);
    heif_context_free(context);
    return ok;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace kelvast::mediafixtures
