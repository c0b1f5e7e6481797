/*
 * Checks the rows of capture facts shown for a photo or video, from the composing of single values
 * up to real files. Two helpers support this: one writes a small JPEG with chosen EXIF values, the
 * other formats a file's actual size the way the rows do. The compose and exposure tests feed
 * facts in directly and so reach values that are awkward to store in a file, such as NaN or
 * infinity. The read tests go through the disk, and one repeats its read through the asynchronous
 * load, which must give equal rows.
 */
#include "Quorvel/LibraryStore/CaptureInfo.h"

#include "core/GermanFormat.h"
#include "files/MediaLibraries.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>

#include <gtest/gtest.h>

#include "testsupport/TestPaths.h"
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

using CaptureInfoRows = QList<CaptureInfo::Row>;

QString captureInfoTestData(const char* name)
{
    return kelvast::testing::sourcePath("files/tests/data/") + QLatin1String(name);
}

/// A small JPEG with the EXIF the writer puts in.
bool captureInfoTestJpeg(const QString& path, const std::function<void(Exiv2::ExifData&)>& write)
{
    // Prepares the media libraries before Exiv2 is used below.
    kelvast::prepareMediaLibraries();
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(90, 140, 200));
    // The picture has to be on the disk first, since Exiv2 opens an existing file and writes the
    // metadata into it.
    if (!picture.save(path, "JPEG", 80))
        return false;
    // Exiv2 reports errors by throwing. Turning them into false lets the caller's ASSERT_TRUE end
    // the test at the right place.
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        Exiv2::ExifData exif;
        write(exif);
        image->setExifData(exif);
        image->writeMetadata();
        return true;
    } catch (const Exiv2::AnyError&) {
        return false;
    }
}

// The size of a written JPEG depends on the encoder, so the expected text is taken from the file
// instead of being fixed in the test.
QString captureInfoSizeOf(const QString& path)
{
    return kelvast::GermanFormat::bytes(QFileInfo(path).size());
}

} // namespace

TEST(CaptureInfoTest, APhotoGivesCameraLensExposurePixelsAndSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IMG_0001.JPG"));
    ASSERT_TRUE(captureInfoTestJpeg(path, [](Exiv2::ExifData& exif) {
        exif["Exif.Image.Make"] = "Kamera";
        exif["Exif.Image.Model"] = "X-T5";
        exif["Exif.Photo.LensModel"] = "XF23mmF2 R WR";
        // The fractions check the conversion: 237/10 is 23.7 and is cut to "23 mm", 28/10 gives
        // "2,8", and 4/1000 s is shown as its reciprocal, 1/250 s.
        exif["Exif.Photo.FocalLength"] = Exiv2::URational(237, 10);
        exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
        exif["Exif.Photo.ExposureTime"] = Exiv2::URational(4, 1000);
        exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
    }));
    // The camera row shows the model alone. "Kamera" here is the row's label, which happens to
    // equal the make written above.
    const CaptureInfoRows expected{{QStringLiteral("Kamera"), QStringLiteral("X-T5")},
                                   {QStringLiteral("Objektiv"), QStringLiteral("XF23mmF2 R WR")},
                                   {QStringLiteral("Belichtung"), QStringLiteral("23 mm · ƒ/2,8 · 1/250 s · ISO 400")},
                                   {QStringLiteral("Pixel"), QStringLiteral("64 × 48")},
                                   {QStringLiteral("Größe"), captureInfoSizeOf(path)}};
    EXPECT_EQ(CaptureInfo::read(path, false).rows, expected);

    // The same through the pool, handed back to this thread.
    QFutureWatcher<CaptureInfo> watcher;
    // The spy is connected before the future is set, so a load that ends at once cannot slip past
    // it. The wait below runs the event loop, through which the watcher delivers its signal.
    QSignalSpy finished(&watcher, &QFutureWatcher<CaptureInfo>::finished);
    watcher.setFuture(CaptureInfo::load(MediaItem(QStringLiteral("a"), path, QStringLiteral("IMG_0001.JPG"))));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(watcher.result().rows, expected);
}

TEST(CaptureInfoTest, ExposurePartsAreLeftOutWhenMissingOrUnusable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Below one second the time becomes a fraction: 1/0.3 = 3.33 gives "1/3 s". From one second on
    // it is a decimal with up to three places, so 1.23456 reads "1,235 s". Focal lengths are cut
    // (35.9 to 35), apertures rounded to one place (1.75 to 1,8), and of several ISO values the
    // first counts.
    const struct {
        std::optional<double> focal, fNumber, exposure;
        QList<qint64> iso;
        const char* text;
    } cases[] = {
        {23.7, 2.8, 0.004, {400}, "23 mm · ƒ/2,8 · 1/250 s · ISO 400"},
        {{}, {}, 0.3, {}, "1/3 s"},
        {{}, {}, 1.0, {}, "1 s"},
        {{}, {}, 2.5, {}, "2,5 s"},
        {{}, {}, 1.23456, {}, "1,235 s"},
        {{}, {}, 0.0, {}, ""},
        {{}, {}, -1.0, {}, ""},
        // 1/0.0032 = 312.5: halves away from zero.
        {{}, {}, 0.0032, {}, "1/313 s"},
        {{}, 8.0, {}, {}, "ƒ/8"},
        {{}, 1.75, {}, {}, "ƒ/1,8"},
        {{}, 1.4, {}, {}, "ƒ/1,4"},
        {{}, {}, {}, {100, 200}, "ISO 100"},
        {35.9, {}, {}, {}, "35 mm"},
        // Not finite, or beyond 64 bits: the part is left out.
        {nan, nan, infinity, {}, ""},
        {1e30, {}, 1e-30, {}, ""},
        {{}, {}, {}, {}, ""},
    };
    for (const auto& c : cases) {
        kelvast::PhotoCaptureFacts photo;
        photo.focalLength = c.focal;
        photo.fNumber = c.fNumber;
        photo.exposureTime = c.exposure;
        photo.isoSpeeds = c.iso;
        EXPECT_EQ(CaptureInfo::exposure(photo), QString::fromUtf8(c.text)) << c.text;
        // The size of 10 bytes keeps the list from falling back to the unreachable row, so a
        // missing exposure shows purely as a missing row.
        const CaptureInfoRows rows = CaptureInfo::compose(photo, std::nullopt, 10).rows;
        const bool hasExposure = std::any_of(rows.begin(), rows.end(), [](const CaptureInfo::Row& row) {
            return row.label == QStringLiteral("Belichtung");
        });
        // An empty expected text also means no row at all, not a row with an empty value.
        EXPECT_EQ(hasExposure, *c.text != 0) << c.text;
    }
}

TEST(CaptureInfoTest, RowsOfPhotoAndVideoFactsAndTheClosingRow)
{
    kelvast::PhotoCaptureFacts halfSize;
    halfSize.pixelWidth = 6000;
    EXPECT_EQ(CaptureInfo::compose(halfSize, std::nullopt, 1500000).rows,
              (CaptureInfoRows{{QStringLiteral("Größe"), QStringLiteral("1,5 MB")}}))
        << "a width without a height gives no pixel row";

    // Passes no file size, so the rows hold nothing but the video's own facts, or the unreachable
    // row when none of them is usable.
    const auto videoRows = [](std::optional<double> duration, std::optional<QSizeF> size, std::optional<double> rate) {
        kelvast::VideoCaptureFacts video;
        video.durationSeconds = duration;
        video.naturalSize = size;
        video.frameRate = rate;
        return CaptureInfo::compose(std::nullopt, video, std::nullopt).rows;
    };
    // Seconds are rounded before they are split, so 59.5 becomes 60 and reads "1:00", never
    // "0:60". Minutes run on past the hour: 3725 s = 62 · 60 + 5 reads "62:05".
    EXPECT_EQ(videoRows(59.5, {}, {}), (CaptureInfoRows{{QStringLiteral("Länge"), QStringLiteral("1:00")}}));
    EXPECT_EQ(videoRows(3725, {}, {}), (CaptureInfoRows{{QStringLiteral("Länge"), QStringLiteral("62:05")}}));
    EXPECT_EQ(videoRows(75, {}, {}), (CaptureInfoRows{{QStringLiteral("Länge"), QStringLiteral("1:15")}}));
    // The sign is dropped and the fraction cut, so -1920.7 by 1080.2 reads "1920 × 1080".
    EXPECT_EQ(videoRows({}, QSizeF(-1920.7, 1080.2), 25.0),
              (CaptureInfoRows{{QStringLiteral("Auflösung"), QStringLiteral("1920 × 1080")},
                               {QStringLiteral("Bilder pro Sekunde"), QStringLiteral("25")}}));
    // 30000/1001 is about 29.97003 and is shown with two places, while a whole rate such as 25
    // gets none.
    EXPECT_EQ(videoRows({}, {}, 30000.0 / 1001),
              (CaptureInfoRows{{QStringLiteral("Bilder pro Sekunde"), QStringLiteral("29,97")}}));
    // Nothing usable and no size: the file counts as unreachable.
    const CaptureInfoRows unreachable{{QStringLiteral("Datei"), QStringLiteral("nicht erreichbar")}};
    EXPECT_EQ(videoRows({}, {}, 0.0), unreachable) << "a rate of 0 gives no row";
    EXPECT_EQ(videoRows(std::numeric_limits<double>::infinity(), QSizeF(1e300, 10), {}), unreachable);
    // CaptureInfoRows without a size: no closing row.
    EXPECT_EQ(videoRows(10, {}, {}).size(), 1);
}

TEST(CaptureInfoTest, VideosAreReadThroughTheirContainer)
{
    const QString rate = captureInfoTestData("rate-2997.mp4");
    EXPECT_EQ(CaptureInfo::read(rate, true).rows,
              (CaptureInfoRows{{QStringLiteral("Länge"), QStringLiteral("0:01")},
                               {QStringLiteral("Auflösung"), QStringLiteral("48 × 32")},
                               {QStringLiteral("Bilder pro Sekunde"), QStringLiteral("29,97")},
                               {QStringLiteral("Größe"), captureInfoSizeOf(rate)}}));
    // The stored size, before the track's quarter turn.
    const QString portrait = captureInfoTestData("phone-portrait.mov");
    const CaptureInfoRows turned = CaptureInfo::read(portrait, true).rows;
    // Guards the index access in the next line.
    ASSERT_GE(turned.size(), 2);
    EXPECT_EQ(turned[1], (CaptureInfo::Row{QStringLiteral("Auflösung"), QStringLiteral("32 × 18")}));
    const QString audio = captureInfoTestData("sampler-audio.mp4");
    // Neither a resolution nor a frame rate is expected here, and their rows are left out instead
    // of showing zeros.
    EXPECT_EQ(CaptureInfo::read(audio, true).rows,
              (CaptureInfoRows{{QStringLiteral("Länge"), QStringLiteral("0:01")},
                               {QStringLiteral("Größe"), captureInfoSizeOf(audio)}}));
}

TEST(CaptureInfoTest, UnreachableAndUnreadableFiles)
{
    QTemporaryDir dir;
    const CaptureInfoRows unreachable{{QStringLiteral("Datei"), QStringLiteral("nicht erreichbar")}};
    EXPECT_EQ(CaptureInfo::read(dir.filePath(QStringLiteral("fehlt.jpg")), false).rows, unreachable);
    EXPECT_EQ(CaptureInfo::read(dir.filePath(QStringLiteral("fehlt.mov")), true).rows, unreachable);
    EXPECT_EQ(CaptureInfo::read(dir.path(), false).rows, unreachable) << "a folder has no file size";

    // A known size but no image: only the size.
    const QString broken = dir.filePath(QStringLiteral("kaputt.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(300, 'x'));
    // Closing writes out what QFile still buffers; before that the size on the disk could be less
    // than 300.
    file.close();
    EXPECT_EQ(CaptureInfo::read(broken, false).rows,
              (CaptureInfoRows{{QStringLiteral("Größe"), QStringLiteral("300 Byte")}}));
    // The same bytes read as a video must end the same way: unreadable content with a known size
    // does not count as unreachable.
    EXPECT_EQ(CaptureInfo::read(broken, true).rows,
              (CaptureInfoRows{{QStringLiteral("Größe"), QStringLiteral("300 Byte")}}));

    // A photo without any of the exposure parts and an empty ISO entry.
    const QString plain = dir.filePath(QStringLiteral("plain.jpg"));
    ASSERT_TRUE(captureInfoTestJpeg(plain, [](Exiv2::ExifData& exif) {
        // A make without a model gives no camera row.
        exif["Exif.Image.Make"] = "Kamera";
        // A value without any elements puts the ISO key into the file with a count of zero, so the
        // reader finds the key but has no first entry to take.
        Exiv2::UShortValue empty;
        exif.add(Exiv2::ExifKey("Exif.Photo.ISOSpeedRatings"), &empty);
    }));
    EXPECT_EQ(CaptureInfo::read(plain, false).rows,
              (CaptureInfoRows{{QStringLiteral("Pixel"), QStringLiteral("64 × 48")},
                               {QStringLiteral("Größe"), captureInfoSizeOf(plain)}}));
}

} // namespace quorvel
