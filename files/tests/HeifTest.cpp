/*
 * Writes one small HEIC with EXIF into a temporary directory and puts the same file to five
 * readers, so that their answers on time, camera, size, thumbnail, hash and software can be
 * compared. It skips where libheif cannot encode HEVC, because the picture could not be written
 * there.
 */
#include "MediaFixtures.h"

#include "files/EditSignalReader.h"
#include "files/ImageAnalyzer.h"
#include "files/MediaMetadataReader.h"
#include "files/PerceptualHasher.h"
#include "files/PixelSizeReader.h"

#include <QTemporaryDir>

#include <libheif/heif.h>

#include <gtest/gtest.h>

namespace kelvast {

// A phone photo: HEIC, stored sideways with a rotation, EXIF inside.
TEST(HeifPhotos, EveryReaderUnderstandsAPhonePhoto)
{
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        GTEST_SKIP() << "libheif has no HEVC encoder here";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IMG_4711.HEIC"));
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Pomme";
    exif["Exif.Image.Model"] = "Fon 15";
    exif["Exif.Image.Software"] = "17.4.1";
    exif["Exif.Photo.DateTimeOriginal"] = "2023:07:14 18:02:33";
    exif["Exif.Photo.OffsetTimeOriginal"] = "+02:00";
    ASSERT_TRUE(mediafixtures::writeHeic(path, mediafixtures::samplePicture(96, 64), 6, exif));

    const auto metadata = MediaMetadataReader::read(path);
    ASSERT_TRUE(metadata.has_value());
    // The capture time is stored as UTC: 18:02:33 at offset +02:00 becomes 16:02:33.
    EXPECT_EQ(metadata->captured, QDateTime(QDate(2023, 7, 14), QTime(16, 2, 33), Qt::UTC));
    EXPECT_EQ(metadata->make, QStringLiteral("Pomme"));
    EXPECT_EQ(metadata->model, QStringLiteral("Fon 15"));
    EXPECT_EQ(metadata->software, QStringLiteral("17.4.1"));

    // Rotation 6 is a quarter turn, so the 96x64 picture counts as 64x96; the thumbnail below
    // halves that upright size to 32x48.
    EXPECT_EQ(PixelSizeReader::read(path), (PixelSize{64, 96}));
    const QImage thumbnail = ImageAnalyzer::thumbnail(path, 48);
    EXPECT_EQ(thumbnail.size(), QSize(32, 48));
    EXPECT_TRUE(PerceptualHasher::hash(path).has_value());
    EXPECT_EQ(EditSignalReader::read(path).software, QStringLiteral("17.4.1"));
}

} // namespace kelvast
