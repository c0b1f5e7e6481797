#include "MediaFixtures.h"

#include "files/CameraMarksReader.h"
#include "files/CaptureFacts.h"
#include "files/EditSignalReader.h"
#include "files/ImageAnalyzer.h"
#include "files/MediaMetadataReader.h"
#include "files/PerceptualHasher.h"
#include "files/PhotoDecoder.h"
#include "files/PhotoTags.h"
#include "files/PixelSizeReader.h"
#include "files/VideoFrameSampler.h"
#include "files/XMPSidecar.h"

#include "files/MediaLibraries.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

extern "C" {
#include <libavutil/mem.h>
}

#include <sys/stat.h>

#include <limits>
#include <string>
#include <vector>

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

// 84 bytes that hold a QuickTime movie box whose movie header declares
// 256 MiB, 2 GiB and almost 4 GiB (files/tests/data/README.md). exiv2 picks
// its parser from the content and its QuickTime parser walks the declared
// size, so such a file held a reader for seconds. Under a photo's name each
// reader now takes it for what the name claims, finds no such photo in it
// and says so; under a video's name FFmpeg reads the empty movie it is.
TEST(MediaReadersHostile, AQuickTimeHeaderUnderAnyNameIsReadAsWhatTheNameClaims)
{
    QTemporaryDir dir;
    for (const char* fixture :
         {"quicktime-header-10000000.JPG", "quicktime-header-80000000.JPG", "quicktime-header-fffffff0.JPG"}) {
        QFile source(kelvast::testing::sourcePath(KELVAST_TEST_DATA "/") + QLatin1String(fixture));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        ASSERT_EQ(bytes.size(), 84);
        for (const char* name : {"IMG_0001.JPG", "IMG_0001.jpeg", "IMG_0001.HEIC", "IMG_0001.CR3", "IMG_0001.CR2",
                                 "DSC_0001.NEF", "DSC_0001.ARW", "P_0001.RW2", "IMG_0001.DNG", "IMG_0001.PNG",
                                 "IMG_0001.TIF", "IMG_0001.PSD", "IMG_0001.INSP"}) {
            SCOPED_TRACE(std::string(fixture) + " as " + name);
            const QString path = dir.filePath(QString::fromLatin1(name));
            ASSERT_TRUE(mediafixtures::writeBytes(path, bytes));
            EXPECT_EQ(PhotoTags::read(path, "Exif.Image.Make", "Xmp.xmp.Rating"), PhotoTags{});
            EXPECT_EQ(PhotoCaptureFacts::read(path), std::nullopt);
            const MediaMetadataReader::Reading metadata = MediaMetadataReader::readFile(path);
            EXPECT_TRUE(metadata.fileOpened);
            EXPECT_EQ(metadata.metadata, MediaMetadata{});
            EXPECT_EQ(PixelSizeReader::measure(path), (PixelSizeReader::Measurement{std::nullopt, true}));
            const EditSignalReader::Examination clues = EditSignalReader::examine(path);
            EXPECT_TRUE(clues.fileOpened);
            EditSignals bare;
            bare.fileName = QString::fromLatin1(name);
            EXPECT_EQ(clues.signals_, bare);
            EXPECT_EQ(CameraMarksReader::read(path, CameraMarksReader::defaultScanLimit).rating, std::nullopt);
            EXPECT_TRUE(PhotoDecoder::thumbnail(path, 64).isNull());
            EXPECT_TRUE(PhotoDecoder::fromFullImage(path, 64).isNull());
            EXPECT_EQ(PerceptualHasher::hash(path), std::nullopt);
            QFile::remove(path);
        }
        for (const char* name : {"MVI_0001.MOV", "C0001.MP4", "00001.MTS", "GX010001.360"}) {
            SCOPED_TRACE(std::string(fixture) + " as " + name);
            const QString path = dir.filePath(QString::fromLatin1(name));
            ASSERT_TRUE(mediafixtures::writeBytes(path, bytes));
            const std::optional<VideoCaptureFacts> facts = VideoCaptureFacts::read(path);
            if (facts) {
                EXPECT_EQ(facts->naturalSize, std::nullopt);
            }
            const MediaMetadataReader::Reading metadata = MediaMetadataReader::readFile(path);
            EXPECT_TRUE(metadata.fileOpened);
            EXPECT_EQ(metadata.metadata, MediaMetadata{});
            EXPECT_EQ(PixelSizeReader::measure(path), (PixelSizeReader::Measurement{std::nullopt, true}));
            EXPECT_TRUE(EditSignalReader::examine(path).fileOpened);
            EXPECT_TRUE(VideoFrameSampler::frames(path, {0.0, 0.5}, 32).isEmpty());
            EXPECT_EQ(PerceptualHasher::hash(path), std::nullopt);
            QFile::remove(path);
        }
    }
}

// A 540-byte movie whose sample tables declare 80 million samples in one
// chunk (files/tests/data/README.md): FFmpeg allocated an index of 1.9 GB
// for it, on every open. No single FFmpeg allocation takes more than
// 128 MiB, so the movie opens without its index: its header is read, and
// there is no frame to sample.
TEST(MediaReadersHostile, AMovieDeclaringMillionsOfSamplesOpensWithoutItsIndex)
{
    prepareMediaLibraries();
    for (const auto& [bytes, allowed] : {std::pair{size_t(64) << 20, true}, std::pair{size_t(129) << 20, false}}) {
        void* block = av_malloc(bytes);
        EXPECT_EQ(block != nullptr, allowed) << bytes;
        av_free(block);
    }
    const QString path = kelvast::testing::sourcePath(KELVAST_TEST_DATA "/sample-count-80m.mov");
    const std::optional<VideoCaptureFacts> facts = VideoCaptureFacts::read(path);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->naturalSize, QSizeF(16, 16));
    EXPECT_EQ(facts->durationSeconds, 1.0);
    EXPECT_TRUE(VideoFrameSampler::frames(path, {0.0, 0.5}, 32).isEmpty());
    EXPECT_EQ(MediaMetadataReader::readFile(path).metadata, MediaMetadata{});
}

// A photo read only by the parser its name claims: a camera JPEG keeps its
// capture metadata under a JPEG name and gives none under a TIFF or RAW
// name, whose parsers find no TIFF in it. Its pixels are a picture's for
// Qt's readers whatever the name.
TEST(MediaReadersHostile, APhotoUnderAnotherTypesNameGivesNoMetadata)
{
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("original.jpg"));
    ASSERT_TRUE(mediafixtures::writePhoto(original, mediafixtures::samplePicture(64, 48), [](auto& exif, auto&) {
        exif["Exif.Image.Make"] = "Kanon";
        exif["Exif.Photo.DateTimeOriginal"] = "2024:05:01 10:11:12";
    }));
    QFile file(original);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    struct Case {
        const char* name;
        bool metadata;
    };
    for (const Case& c : {Case{"IMG_0001.JPG", true}, Case{"IMG_0001.JPEG", true}, Case{"IMG_0001.TIF", false},
                          Case{"DSC_0001.NEF", false}, Case{"IMG_0001.PNG", false}, Case{"IMG_0001.HEIC", false}}) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(mediafixtures::writeBytes(path, bytes));
        const PhotoTags tags = PhotoTags::read(path, "Exif.Image.Make", nullptr);
        EXPECT_EQ(tags.readable, c.metadata);
        EXPECT_EQ(tags.exifText, c.metadata ? std::optional(QStringLiteral("Kanon")) : std::nullopt);
        const std::optional<MediaMetadata> metadata = MediaMetadataReader::read(path);
        ASSERT_TRUE(metadata.has_value());
        EXPECT_EQ(metadata->make.has_value(), c.metadata);
        EXPECT_EQ(metadata->captured.has_value(), c.metadata);
        EXPECT_EQ(PhotoCaptureFacts::read(path).has_value(), c.metadata);
        EXPECT_EQ(PixelSizeReader::read(path), (PixelSize{64, 48}));
    }
}

// libpng reads a chunk into a buffer of the length the chunk states: a few
// kilobytes whose text chunk claims almost 2 GiB had every reader that hands
// the file to Qt ask for that much before the short read failed. A chunk
// that states more than the file holds is damage; the file gives no picture
// and no pixel size, as it did when libpng found out itself. A large text
// chunk that is in the file is read past as before.
TEST(MediaReadersHostile, APngChunkLongerThanTheFileIsNotHandedToLibpng)
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(mediafixtures::samplePicture(64, 48).save(&buffer, "PNG"));
    }
    ASSERT_EQ(png.mid(12, 4), QByteArray("IHDR"));
    const qsizetype afterHeader = 8 + 4 + 4 + 13 + 4;
    const auto withText = [&](quint32 statedLength, qsizetype textBytes) {
        QByteArray chunk;
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.append(char((statedLength >> shift) & 0xff));
        chunk.append("tEXt");
        chunk.append("Comment");
        chunk.append('\0');
        chunk.append(QByteArray(textBytes, 'x'));
        chunk.append(QByteArray(4, '\0')); // a wrong check sum: libpng drops the chunk
        QByteArray bytes = png;
        bytes.insert(afterHeader, chunk);
        return bytes;
    };
    const qsizetype restOfFile = png.size() - afterHeader;
    struct Case {
        const char* name;
        QByteArray bytes;
        bool readable;
    };
    const std::vector<Case> cases = {
        {"plain", png, true},
        {"a large text in the file", withText(8 + 200'000, 200'000), true},
        {"a text one byte past the end", withText(quint32(8 + 100 + restOfFile + 1), 100), false},
        {"a text of almost 2 GiB", withText(0x7ffffff0u, 100), false},
        {"a length over 31 bits", withText(0x80000010u, 100), false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        for (const char* name : {"IMG_0001.PNG", "IMG_0001.JPG"}) {
            SCOPED_TRACE(std::string(c.name) + " as " + name);
            const QString path = dir.filePath(QString::fromLatin1(name));
            ASSERT_TRUE(mediafixtures::writeBytes(path, c.bytes));
            EXPECT_EQ(PixelSizeReader::read(path), c.readable ? std::optional(PixelSize{64, 48}) : std::nullopt);
            EXPECT_EQ(PhotoDecoder::fromFullImage(path, 32).isNull(), !c.readable);
            EXPECT_EQ(PhotoDecoder::thumbnail(path, 32).isNull(), !c.readable);
            QFile::remove(path);
        }
    }
}

// A float tag's four bytes can spell NaN or an infinity: such a capture
// fact is absent, the photo's other facts stay.
TEST(MediaReadersHostile, AFloatTagThatIsNoNumberGivesNoCaptureFact)
{
    QTemporaryDir dir;
    for (const float broken : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(broken);
        const QString path = dir.filePath(QStringLiteral("IMG_0001.JPG"));
        ASSERT_TRUE(mediafixtures::writePhoto(path, mediafixtures::samplePicture(64, 48), [&](auto& exif, auto&) {
            Exiv2::FloatValue value;
            value.value_.push_back(broken);
            exif["Exif.Photo.FNumber"].setValue(&value);
            Exiv2::DoubleValue twice;
            twice.value_.push_back(double(broken));
            exif["Exif.Photo.ExposureTime"].setValue(&twice);
            exif["Exif.Photo.FocalLength"] = Exiv2::URational(237, 10);
        }));
        const std::optional<PhotoCaptureFacts> facts = PhotoCaptureFacts::read(path);
        ASSERT_TRUE(facts.has_value());
        EXPECT_EQ(facts->fNumber, std::nullopt);
        EXPECT_EQ(facts->exposureTime, std::nullopt);
        EXPECT_EQ(facts->focalLength, 23.7);
    }
}

} // namespace kelvast
