#include "MediaFixtures.h"

#include "files/CameraMarksReader.h"
#include "files/CaptureFacts.h"
#include "files/EditSignalReader.h"
#include "files/MediaLibraries.h"
#include "files/MediaMetadataReader.h"
#include "files/MediaModule.h"
#include "files/PhotoDecoder.h"
#include "files/PhotoTags.h"
#include "files/PixelSizeReader.h"
#include "files/VideoFrameSampler.h"
#include "testsupport/TestPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvast {

namespace {

QString moduleTestClip()
{
    return kelvast::testing::sourcePath(KELVAST_TEST_DATA "/") + QStringLiteral("sampler-10s.mp4");
}

/// Points the loader at `path` for the life of the scope, then back at the
/// module beside the executable.
struct ModulePathScope {
    explicit ModulePathScope(const QString& path) { media::setModulePathForTesting(path); }
    ~ModulePathScope() { media::setModulePathForTesting(std::nullopt); }
    ModulePathScope(const ModulePathScope&) = delete;
    ModulePathScope& operator=(const ModulePathScope&) = delete;
};

/// A JPEG of 64 × 48 pixels with a camera make and a three-star XMP rating.
QString moduleTestPhoto(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("Bild.jpg"));
    const bool written = mediafixtures::writePhoto(path, mediafixtures::samplePicture(64, 48),
                                                   [](Exiv2::ExifData& exif, Exiv2::XmpData& xmp) {
                                                       exif["Exif.Image.Make"] = "Kamerahaus";
                                                       exif["Exif.Photo.DateTimeOriginal"] = "2024:05:01 10:11:12";
                                                       xmp["Xmp.xmp.Rating"] = "3";
                                                   });
    return written ? path : QString();
}

} // namespace

TEST(MediaModule, LiesBesideTheExecutableAndIsLoadedThere)
{
    const QString expected =
        QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(QLatin1Char('/'), 0, -2)
        + QStringLiteral("/libkelvast-media.so");
    EXPECT_EQ(media::defaultModulePath(), expected);
    EXPECT_TRUE(QFileInfo::exists(expected)) << expected.toStdString();
    ASSERT_NE(media::entryPoints(), nullptr);
    EXPECT_EQ(mediaLibrariesProblem(), std::nullopt);
}

TEST(MediaModule, WithoutItEveryReaderAnswersAsForAFileItCannotOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString photo = moduleTestPhoto(dir);
    ASSERT_FALSE(photo.isEmpty());
    const QString video = moduleTestClip();
    // With the module, the files read as they are.
    ASSERT_EQ(PixelSizeReader::read(photo), (PixelSize{64, 48}));
    ASSERT_EQ(PhotoTags::read(photo, "Exif.Image.Make", nullptr).exifText, QStringLiteral("Kamerahaus"));
    ASSERT_TRUE(VideoFrameSampler::duration(video).has_value());

    const QString notAModule = dir.filePath(QStringLiteral("libkelvast-media.so"));
    ASSERT_TRUE(mediafixtures::writeBytes(notAModule, QByteArrayLiteral("kein Modul")));
    const struct Case {
        const char* what;
        QString path;
    } cases[] = {
        {"no file there", dir.filePath(QStringLiteral("fehlt/libkelvast-media.so"))},
        {"a file that is no library", notAModule},
        {"a library without the entry points", QStringLiteral("libz.so.1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ModulePathScope scope(c.path);
        EXPECT_EQ(media::entryPoints(), nullptr);
        EXPECT_EQ(mediaLibrariesProblem(),
                  QStringLiteral("Die Medienbibliotheken von Quorvel fehlen. Installiere Quorvel neu, damit du "
                                 "Vorschauen und Metadaten siehst."));
        prepareMediaLibraries();

        // Not "opened": the caches then remember nothing about the files.
        EXPECT_EQ(PixelSizeReader::measure(photo), PixelSizeReader::Measurement{});
        EXPECT_EQ(PixelSizeReader::read(video), std::nullopt);
        EXPECT_TRUE(PhotoDecoder::thumbnail(photo, 32).isNull());
        EXPECT_TRUE(PhotoDecoder::fromFullImage(photo, 32).isNull());
        EXPECT_FALSE(PhotoDecoder::isHeif(photo));
        EXPECT_EQ(PhotoDecoder::fittedSize(QSize(64, 48), 32), QSize(32, 24)); // no file, no module
        EXPECT_EQ(VideoFrameSampler::duration(video), std::nullopt);
        EXPECT_EQ(VideoFrameSampler::size(video), std::nullopt);
        EXPECT_TRUE(VideoFrameSampler::frames(video, {1.0}, 64).isEmpty());
        const MediaMetadataReader::Reading reading = MediaMetadataReader::readFile(photo);
        EXPECT_FALSE(reading.fileOpened);
        EXPECT_EQ(reading.metadata, MediaMetadata{});
        EXPECT_EQ(MediaMetadataReader::readFile(dir.filePath(QStringLiteral("Bild.xmp"))).metadata, std::nullopt);
        EXPECT_EQ(PhotoCaptureFacts::read(photo), std::nullopt);
        EXPECT_EQ(VideoCaptureFacts::read(video), std::nullopt);
        const EditSignalReader::Examination examination = EditSignalReader::examine(photo);
        EXPECT_FALSE(examination.fileOpened);
        EXPECT_EQ(examination.signals_.fileName, QStringLiteral("Bild.jpg"));
        EXPECT_EQ(examination.signals_.captured, std::nullopt);
        EXPECT_EQ(PhotoTags::read(photo, "Exif.Image.Make", "Xmp.xmp.Rating"), PhotoTags{});
        // The camera's rating is still found in the file's bytes.
        EXPECT_EQ(CameraMarksReader::read(photo, CameraMarksReader::defaultScanLimit).rating, 3);
    }

    // Back beside the executable, everything reads again.
    EXPECT_EQ(mediaLibrariesProblem(), std::nullopt);
    EXPECT_EQ(PixelSizeReader::read(photo), (PixelSize{64, 48}));
    EXPECT_TRUE(EditSignalReader::examine(photo).signals_.captured.has_value());
    EXPECT_EQ(mediaLibrariesProblem(), std::nullopt);
}

} // namespace kelvast
