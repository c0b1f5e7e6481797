#include "MediaFixtures.h"

#include "files/CameraMarksReader.h"
#include "files/EditSignalReader.h"
#include "files/ImageAnalyzer.h"
#include "files/MediaMetadataReader.h"
#include "files/PerceptualHasher.h"
#include "files/PixelSizeReader.h"
#include "files/VideoFrameSampler.h"
#include "files/XMPSidecar.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "testsupport/TestPaths.h"
#include <gtest/gtest.h>

namespace kelvast {

// Named like recordings, but a FIFO would block a reader forever and a
// truncated file must not crash one.
TEST(MediaReadersHostile, FifoNamedLikeMediaIsNeverWaitedOn)
{
    QTemporaryDir dir;
    for (const char* name : {"falle.jpg", "falle.mov", "falle.CR3"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromUtf8(name));
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        const auto metadata = MediaMetadataReader::readFile(path);
        EXPECT_FALSE(metadata.fileOpened);
        EXPECT_FALSE(PixelSizeReader::read(path).has_value());
        EXPECT_TRUE(ImageAnalyzer::thumbnail(path, 64).isNull());
        EXPECT_FALSE(PerceptualHasher::hash(path).has_value());
        EXPECT_FALSE(VideoFrameSampler::duration(path).has_value());
        EXPECT_TRUE(VideoFrameSampler::frames(path, {0.5}, 64).isEmpty());
        EXPECT_FALSE(CameraMarksReader::read(path, CameraMarksReader::defaultScanLimit).rating.has_value());
        EXPECT_FALSE(EditSignalReader::read(path).captured.has_value());
    }
    const QString sidecar = dir.filePath(QStringLiteral("IMG_1.xmp"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(sidecar).constData(), 0644), 0);
    EXPECT_FALSE(XMPSidecar::rating(dir.filePath(QStringLiteral("IMG_1.CR3"))).has_value());
    EXPECT_EQ(XMPSidecar::setRating(3, dir.filePath(QStringLiteral("IMG_1.CR3"))), XMPSidecar::Outcome::keptForeign);
}

TEST(MediaReadersHostile, TruncatedFilesGiveAbsentAnswers)
{
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("ganz.jpg"));
    ASSERT_TRUE(mediafixtures::writePhoto(jpeg, mediafixtures::samplePicture(64, 48), [](auto& exif, auto&) {
        exif["Exif.Photo.DateTimeOriginal"] = "2024:05:01 10:11:12";
    }));
    QFile whole(jpeg);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile video(kelvast::testing::sourcePath(KELVAST_TEST_DATA "/sampler-10s.mp4"));
    ASSERT_TRUE(video.open(QIODevice::ReadOnly));
    const QByteArray clip = video.readAll();
    for (const qsizetype cut : {qsizetype(3), qsizetype(40), bytes.size() / 2}) {
        const QString path = dir.filePath(QStringLiteral("halb%1.jpg").arg(cut));
        ASSERT_TRUE(mediafixtures::writeBytes(path, bytes.left(cut)));
        EXPECT_TRUE(MediaMetadataReader::read(path).has_value());
        PixelSizeReader::read(path);
        ImageAnalyzer::stats(path);
        EditSignalReader::read(path);
        CameraMarksReader::read(path, CameraMarksReader::defaultScanLimit);
    }
    // RAW names over data LibRaw and exiv2 must reject: a bare TIFF header,
    // and a TIFF header whose directory points far past the end.
    for (const QByteArray& raw :
         {QByteArray("II*\0\x08\0\0\0", 8), QByteArray("MM\0*\x7f\xff\xff\xf0", 8) + QByteArray(64, '\xff')}) {
        const QString path = dir.filePath(QStringLiteral("DSC_%1.NEF").arg(raw.size()));
        ASSERT_TRUE(mediafixtures::writeBytes(path, raw));
        EXPECT_EQ(MediaMetadataReader::read(path), MediaMetadata{});
        EXPECT_FALSE(PixelSizeReader::read(path).has_value());
        EXPECT_TRUE(ImageAnalyzer::thumbnail(path, 64).isNull());
        EXPECT_FALSE(CameraMarksReader::read(path, CameraMarksReader::defaultScanLimit).rating.has_value());
    }
    for (const qsizetype cut : {qsizetype(8), qsizetype(100), clip.size() / 2}) {
        const QString path = dir.filePath(QStringLiteral("halb%1.mp4").arg(cut));
        ASSERT_TRUE(mediafixtures::writeBytes(path, clip.left(cut)));
        EXPECT_TRUE(MediaMetadataReader::read(path).has_value());
        PixelSizeReader::read(path);
        VideoFrameSampler::frames(path, {0.5, 9.0}, 32);
        PerceptualHasher::hash(path);
        EditSignalReader::read(path);
    }
}

} // namespace kelvast
