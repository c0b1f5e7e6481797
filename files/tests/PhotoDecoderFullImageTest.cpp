#include "files/PhotoDecoder.h"

#include <QColor>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <QPainter>

#include <exiv2/exiv2.hpp>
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

/// Four quadrants: red, green over blue, yellow.
QImage quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::yellow);
    return image;
}

bool colourAt(const QImage& image, double fx, double fy, const QColor& expected)
{
    const QColor actual = image.pixelColor(int(fx * image.width()), int(fy * image.height()));
    return std::abs(actual.red() - expected.red()) <= 12 && std::abs(actual.green() - expected.green()) <= 12
        && std::abs(actual.blue() - expected.blue()) <= 12;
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

TEST(PhotoDecoderFullImage, FittedSizesKeepTheShapeAndNeverEnlarge)
{
    struct Case {
        QSize size;
        int maxPixel;
        QSize fitted;
    };
    for (const Case& c : QList<Case>{{{6000, 4000}, 2700, {2700, 1800}},
                                     {{4000, 6000}, 2700, {1800, 2700}},
                                     {{1001, 601}, 500, {500, 300}},
                                     {{300, 200}, 500, {300, 200}},
                                     {{5000, 3}, 100, {100, 1}}})
        EXPECT_EQ(PhotoDecoder::fittedSize(c.size, c.maxPixel), c.fitted) << c.size.width() << "x" << c.size.height();
}

TEST(PhotoDecoderFullImage, LargeJpegsAreDecodedSmallAndUpright)
{
    QTemporaryDir dir;
    struct Case {
        QSize stored;
        int orientation;
        int maxPixel;
        QSize expected;
    };
    // Fractions of a half and an eighth, an odd size whose half is not
    // whole, a size too close for any fraction, and a turned picture.
    const QList<Case> cases = {{{1000, 600}, 0, 300, {300, 180}},
                               {{4000, 3000}, 0, 100, {100, 75}},
                               {{1001, 601}, 0, 500, {500, 300}},
                               {{1000, 600}, 0, 900, {900, 540}},
                               {{1200, 800}, 6, 400, {267, 400}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.width());
        SCOPED_TRACE(c.maxPixel);
        const QString path = dir.filePath(QStringLiteral("q%1-%2.jpg").arg(c.stored.width()).arg(c.orientation));
        QImageWriter writer(path, "jpeg");
        writer.setQuality(95);
        ASSERT_TRUE(writer.write(quadrants(c.stored.width(), c.stored.height())));
        if (c.orientation != 0) {
            auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
            file->readMetadata();
            Exiv2::ExifData exif = file->exifData();
            exif["Exif.Image.Orientation"] = uint16_t(c.orientation);
            file->setExifData(exif);
            file->writeMetadata();
        }
        const QImage image = PhotoDecoder::fromFullImage(path, c.maxPixel);
        ASSERT_EQ(image.size(), c.expected);
        // Turned a quarter clockwise, the left column holds blue over red.
        const bool turned = c.orientation == 6;
        EXPECT_TRUE(colourAt(image, 0.25, 0.25, turned ? QColor(Qt::blue) : QColor(Qt::red)));
        EXPECT_TRUE(colourAt(image, 0.75, 0.25, turned ? QColor(Qt::red) : QColor(Qt::green)));
        EXPECT_TRUE(colourAt(image, 0.25, 0.75, turned ? QColor(Qt::yellow) : QColor(Qt::blue)));
        EXPECT_TRUE(colourAt(image, 0.75, 0.75, turned ? QColor(Qt::green) : QColor(Qt::yellow)));
    }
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
