#include "files/PhotoDecoder.h"

#include <QColor>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <libheif/heif.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelvast {

namespace detail_photodecoderfullimagetest {

heif_image* solidHeifImage(int width, int height, const QColor& colour)
{
    heif_image* image = nullptr;
    if (heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code
        != heif_error_Ok)
        return nullptr;
    heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            plane[y * stride + x * 3] = uint8_t(colour.red());
            plane[y * stride + x * 3 + 1] = uint8_t(colour.green());
            plane[y * stride + x * 3 + 2] = uint8_t(colour.blue());
        }
    return image;
}

/// An AVIF file whose primary image is `main` and whose stored thumbnail
/// shows `thumbnail`.
bool writeAvifWithThumbnail(const QString& path, const QColor& main, const QColor& thumbnail)
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    bool ok = heif_context_get_encoder_for_format(context, heif_compression_AV1, &encoder).code == heif_error_Ok;
    heif_image* mainImage = ok ? solidHeifImage(128, 96, main) : nullptr;
    heif_image* thumbImage = ok ? solidHeifImage(128, 96, thumbnail) : nullptr; // scaled down to 64 × 48
    heif_image_handle* handle = nullptr;
    heif_image_handle* thumbHandle = nullptr;
    ok = ok && mainImage && thumbImage;
    if (ok) {
        heif_encoder_set_lossy_quality(encoder, 90);
        ok = heif_context_encode_image(context, mainImage, encoder, nullptr, &handle).code == heif_error_Ok
            && heif_context_encode_thumbnail(context, thumbImage, handle, encoder, nullptr, 64, &thumbHandle).code
                == heif_error_Ok
            && heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
    }
    if (thumbHandle)
        heif_image_handle_release(thumbHandle);
    if (handle)
        heif_image_handle_release(handle);
    if (thumbImage)
        heif_image_release(thumbImage);
    if (mainImage)
        heif_image_release(mainImage);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

bool nearColour(const QImage& image, const QColor& expected, int tolerance)
{
    const QColor actual = image.pixelColor(image.width() / 2, image.height() / 2);
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

} // namespace detail_photodecoderfullimagetest

using namespace detail_photodecoderfullimagetest;

TEST(PhotoDecoderFullImage, AStoredHeifThumbnailIsNeverUsed)
{
    if (!heif_have_encoder_for_format(heif_compression_AV1))
        GTEST_SKIP() << "libheif has no AV1 encoder here";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zwei.avif"));
    const QColor green(40, 190, 70);
    const QColor red(210, 40, 40);
    ASSERT_TRUE(writeAvifWithThumbnail(path, green, red));
    ASSERT_TRUE(PhotoDecoder::isHeif(path));

    // The grid's thumbnail takes the stored one; the full-image mode never does.
    const QImage grid = PhotoDecoder::thumbnail(path, 64);
    ASSERT_FALSE(grid.isNull());
    EXPECT_TRUE(nearColour(grid, red, 16));
    const QImage full = PhotoDecoder::fromFullImage(path, 64);
    ASSERT_FALSE(full.isNull());
    EXPECT_EQ(full.size(), QSize(64, 48));
    EXPECT_TRUE(nearColour(full, green, 16));
    EXPECT_EQ(PhotoDecoder::fromFullImage(path, 500).size(), QSize(128, 96)) << "never enlarged";
}

TEST(PhotoDecoderFullImage, UnreadableFilesGiveNoPicture)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notiz.jpg"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kein Bild");
    file.close();
    EXPECT_TRUE(PhotoDecoder::fromFullImage(text, 100).isNull());
    EXPECT_TRUE(PhotoDecoder::fromFullImage(dir.filePath(QStringLiteral("fehlt.jpg")), 100).isNull());
    EXPECT_TRUE(PhotoDecoder::fromFullImage(dir.path(), 100).isNull());
}

} // namespace kelvast
