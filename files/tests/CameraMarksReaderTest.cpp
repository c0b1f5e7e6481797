#include "MediaFixtures.h"

#include "files/CameraMarksReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace kelvast {

// A TIFF header whose first directory holds one entry.
static QByteArray marksTiffBlock(bool little, quint16 tag, quint16 type, quint16 value, quint16 entries = 1)
{
    QByteArray b;
    auto u16 = [&](quint16 v) {
        if (little) {
            b.append(char(v & 0xFF));
            b.append(char(v >> 8));
        } else {
            b.append(char(v >> 8));
            b.append(char(v & 0xFF));
        }
    };
    auto u32 = [&](quint32 v) {
        if (little) {
            u16(quint16(v & 0xFFFF));
            u16(quint16(v >> 16));
        } else {
            u16(quint16(v >> 16));
            u16(quint16(v & 0xFFFF));
        }
    };
    b.append(little ? "II" : "MM");
    u16(42);
    u32(8);
    u16(entries);
    for (int i = 0; i < 1; ++i) {
        u16(tag);
        u16(type);
        u32(1);
        u16(value);
        u16(0);
    }
    u32(0);
    return b;
}

TEST(CameraMarksReader, RatingInBytes)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<qint64> expected;
    };
    const QByteArray junk(64, 'x');
    const std::vector<Case> cases = {
        {"attribute", junk + "xmp:Rating=\"3\"", 3},
        {"attribute with blanks and single quotes", "xmp:Rating = '2' ", 2},
        {"element", "<xmp:Rating>  5</xmp:Rating>", 5},
        {"zero goes on to EXIF", "xmp:Rating=\"0\"" + marksTiffBlock(true, 0x4746, 3, 4), std::nullopt},
        {"minus one ends the search", "xmp:Rating=\"-1\" xmp:Rating=\"4\"", std::nullopt},
        {"two digits match neither form", "xmp:Rating=\"10\" xmp:Rating=\"4\"", 4},
        {"little-endian tag", marksTiffBlock(true, 0x4746, 3, 2), 2},
        {"tag value out of range", marksTiffBlock(true, 0x4746, 3, 6), std::nullopt},
        {"LONG type passed over", marksTiffBlock(true, 0x4746, 4, 2), std::nullopt},
        {"big-endian tag", marksTiffBlock(false, 0x4746, 3, 5), 5},
        {"too many entries", marksTiffBlock(true, 0x4746, 3, 2, 1000), std::nullopt},
        {"EXIF block in a JPEG",
         QByteArray("\xFF\xD8\xFF\xE1\x00\x40", 6) + QByteArray("Exif\0\0", 6) + marksTiffBlock(false, 0x4746, 3, 1),
         1},
        {"truncated header", QByteArray("II*\0\x08", 5), std::nullopt},
        {"nothing", junk, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CameraMarksReader::rating(c.bytes), c.expected);
    }
    // The attribute zero does give the EXIF rating when there is one.
    EXPECT_EQ(CameraMarksReader::rating("xmp:Rating=\"0\"" + QByteArray(8, ' ') + QByteArray("Exif\0\0", 6)
                                        + marksTiffBlock(true, 0x4746, 3, 4)),
              4);
}

TEST(CameraMarksReader, XmpRatingOfAPhotoIsReadWithoutScanning)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IMG_0001.JPG"));
    ASSERT_TRUE(mediafixtures::writePhoto(path, mediafixtures::samplePicture(64, 48),
                                          [](auto&, auto& xmp) { xmp["Xmp.xmp.Rating"] = "4"; }));
    EXPECT_EQ(CameraMarksReader::read(path, CameraMarksReader::defaultScanLimit).rating, 4);
    // Even a scan limit of 0 does not hide what the metadata says.
    EXPECT_EQ(CameraMarksReader::read(path, 0).rating, 4);
}

TEST(CameraMarksReader, ExifRatingTagFoundByTheHeadScan)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IMG_0002.jpg"));
    ASSERT_TRUE(mediafixtures::writePhoto(path, mediafixtures::samplePicture(64, 48), [](auto& exif, auto&) {
        exif["Exif.Image.Make"] = "Kamera";
        exif["Exif.Image.Rating"] = uint16_t(3);
    }));
    EXPECT_EQ(CameraMarksReader::read(path, CameraMarksReader::defaultScanLimit).rating, 3);
    EXPECT_EQ(CameraMarksReader::read(path, 0).rating, std::nullopt);
}

TEST(CameraMarksReader, UnreadableRawIsScannedUpToTheLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DSC0001.ARW"));
    ASSERT_TRUE(mediafixtures::writeBytes(path, QByteArray(300 * 1024, '\0') + "<x xmp:Rating=\"3\"/>"));
    EXPECT_EQ(CameraMarksReader::read(path, CameraMarksReader::defaultScanLimit).rating, 3);
    EXPECT_EQ(CameraMarksReader::read(path, CameraMarksReader::headScanLimit).rating, std::nullopt);
    EXPECT_EQ(CameraMarksReader::read(path, -5).rating, std::nullopt);
}

TEST(CameraMarksReader, OnlyPhotosHaveRatingsButEveryFileAProtectMark)
{
    QTemporaryDir dir;
    for (const char* name : {"C0001.MP4", "IMG_0001.xmp", "notiz.txt"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(mediafixtures::writeBytes(path, "xmp:Rating=\"5\""));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        const CameraMarks marks = CameraMarksReader::read(path, CameraMarksReader::defaultScanLimit);
        EXPECT_EQ(marks.rating, std::nullopt) << name;
        EXPECT_TRUE(marks.isProtected) << name;
    }
}

TEST(CameraMarksReader, ProtectMark)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IMG_0003.JPG"));
    ASSERT_TRUE(mediafixtures::writeBytes(path, "x"));
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::chmod(name.constData(), 0644), 0);
    EXPECT_FALSE(CameraMarksReader::isProtected(path));
    ASSERT_EQ(::chmod(name.constData(), 0444), 0);
    EXPECT_TRUE(CameraMarksReader::isProtected(path));
    ASSERT_EQ(::chmod(name.constData(), 0400), 0);
    EXPECT_TRUE(CameraMarksReader::isProtected(path));
    ASSERT_EQ(::chmod(name.constData(), 0464), 0);
    EXPECT_FALSE(CameraMarksReader::isProtected(path));
    EXPECT_FALSE(CameraMarksReader::isProtected(dir.filePath(QStringLiteral("fehlt.JPG"))));

    // The immutable flag (where the file system and our rights allow setting it).
    ASSERT_EQ(::chmod(name.constData(), 0644), 0);
    const int fd = ::open(name.constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        int locked = flags | FS_IMMUTABLE_FL;
        if (::ioctl(fd, FS_IOC_SETFLAGS, &locked) == 0) {
            EXPECT_TRUE(CameraMarksReader::isProtected(path));
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
    }
    ::close(fd);
}

} // namespace kelvast
