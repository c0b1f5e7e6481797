#include "library/OrganizeCamera.h"

#include "library/tests/OrganizeTestJpeg.h"
#include "testsupport/TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace kelvast;
using CameraVerdict = OrganizeCamera::Verdict;

namespace detail_OrganizeCameraTest {

bool writeBytes(const QString& path, qint64 size)
{
    return kelvast::testing::writeFile(path, QByteArray(int(size), 'x'));
}

QStringList relatives(const QList<OrganizeCamera::File>& files)
{
    QStringList result;
    for (const OrganizeCamera::File& file : files)
        result << file.relative + (file.isSidecar ? QStringLiteral(" (sidecar)") : QString());
    return result;
}

} // namespace detail_OrganizeCameraTest

using namespace detail_OrganizeCameraTest;

TEST(OrganizeCameraTest, VerdictAndCameraVideoFromNameAndSize)
{
    struct Case {
        const char* name;
        qint64 bytes;
        CameraVerdict verdict;
        bool cameraVideo;
    };
    const Case cases[] = {
        {"C0001.MP4", 999'999, CameraVerdict::none, true},
        {"C0001.MP4", 1'000'000, CameraVerdict::original, true},
        {"clip.mp4", 5'000'000'000, CameraVerdict::none, false},
        {"Clip.BRAW", 2'000'000, CameraVerdict::original, true},
        {"Clip.BRAW", 999'999, CameraVerdict::none, true},
        {"A001C003_250101_R1AB.mov", 5'000'000, CameraVerdict::original, true},
        {"GX010042.MP4", 5'000'000, CameraVerdict::original, true},
        {"VID_20240101_120000.mp4", 5'000'000, CameraVerdict::original, true},
        {"VID_2024.mp4", 5'000'000, CameraVerdict::none, false},
        {"20240101_120000.mp4", 5'000'000, CameraVerdict::original, true},
        {"dsc0001.mov", 5'000'000, CameraVerdict::original, true},
        {"my_C0001.mp4", 5'000'000, CameraVerdict::none, false},
        {"DSC_0001.NEF", 10, CameraVerdict::original, true},
        {"DSC_0001.DNG", 10, CameraVerdict::needsMake, true},
        {"IMG_0001.JPG", 10, CameraVerdict::needsMake, true},
        {"IMG_0001.XMP", 10, CameraVerdict::sidecar, true},
        {".DS_Store", 10, CameraVerdict::none, false},
        {"Bericht.pdf", 10, CameraVerdict::none, false},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(OrganizeCamera::verdict(name, c.bytes), c.verdict) << c.name << " " << c.bytes;
        EXPECT_EQ(OrganizeCamera::isCameraVideo(name), c.cameraVideo) << c.name;
    }
}

TEST(OrganizeCameraTest, PresetFoldersAndCodeFolderNames)
{
    EXPECT_TRUE(OrganizeCamera::isPresetFolder(QStringLiteral("My PRESETS")));
    EXPECT_FALSE(OrganizeCamera::isPresetFolder(QStringLiteral("Pre set")));
    EXPECT_TRUE(OrganizeCamera::isCodeFolder(QStringList{QStringLiteral("a.jpg"), QStringLiteral(".GIT")}));
    EXPECT_TRUE(OrganizeCamera::isCodeFolder(QStringList{QStringLiteral("App.XcodeProj")}));
    EXPECT_TRUE(OrganizeCamera::isCodeFolder(QStringList{QStringLiteral("Cargo.toml")}));
    EXPECT_FALSE(OrganizeCamera::isCodeFolder(QStringList{QStringLiteral("package.json.bak")}));
    EXPECT_FALSE(OrganizeCamera::isCodeFolder(QStringList{}));
}

TEST(OrganizeCameraTest, KindAsksForTheMakerOnlyWhenNeeded)
{
    int calls = 0;
    const auto noMaker = [&]() -> std::optional<QString> {
        ++calls;
        return std::nullopt;
    };
    const auto maker = [&]() -> std::optional<QString> {
        ++calls;
        return QStringLiteral("Canon");
    };
    EXPECT_EQ(OrganizeCamera::kind(QStringLiteral("IMG_0001.JPG"), 10, noMaker), OrganizeKind::other);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(OrganizeCamera::kind(QStringLiteral("IMG_0001.JPG"), 10, maker), OrganizeKind::photo);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(OrganizeCamera::kind(QStringLiteral("Bericht.pdf"), 10, maker), OrganizeKind::document);
    EXPECT_EQ(OrganizeCamera::kind(QStringLiteral("DSC_0001.NEF"), 10, maker), OrganizeKind::rawPhoto);
    EXPECT_EQ(OrganizeCamera::kind(QStringLiteral("clip.mp4"), 5'000'000, maker), OrganizeKind::other);
    EXPECT_EQ(OrganizeCamera::kind(QStringLiteral("IMG_0001.XMP"), 10, maker), OrganizeKind::sidecar);
    EXPECT_EQ(OrganizeCamera::kind(QStringLiteral(".hidden.jpg"), 10, maker), std::nullopt);
    EXPECT_EQ(calls, 2);
}

TEST(OrganizeCameraTest, MakerIsReadTrimmedOrAbsent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString padded = dir.filePath(QStringLiteral("padded.jpg"));
    const QString without = dir.filePath(QStringLiteral("without.jpg"));
    const QString blank = dir.filePath(QStringLiteral("blank.jpg"));
    const QString truncated = dir.filePath(QStringLiteral("truncated.jpg"));
    const QString text = dir.filePath(QStringLiteral("notes.jpg"));
    ASSERT_TRUE(organizetest::writeJpeg(padded, std::string("  FUJIFILM  \n")));
    ASSERT_TRUE(organizetest::writeJpeg(without, std::nullopt));
    ASSERT_TRUE(organizetest::writeJpeg(blank, std::string(" \n ")));
    ASSERT_TRUE(organizetest::writeJpeg(truncated, std::string("Canon")));
    QFile cut(truncated);
    ASSERT_TRUE(cut.resize(20));
    ASSERT_TRUE(kelvast::testing::writeFile(text, "Einkaufsliste\n"));

    EXPECT_EQ(OrganizeCamera::make(padded), QStringLiteral("FUJIFILM"));
    EXPECT_EQ(OrganizeCamera::make(without), std::nullopt);
    EXPECT_EQ(OrganizeCamera::make(blank), std::nullopt);
    EXPECT_EQ(OrganizeCamera::make(truncated), std::nullopt);
    EXPECT_EQ(OrganizeCamera::make(text), std::nullopt);
    EXPECT_EQ(OrganizeCamera::make(dir.filePath(QStringLiteral("missing.jpg"))), std::nullopt);

    EXPECT_TRUE(OrganizeCamera::isOriginal(padded));
    EXPECT_FALSE(OrganizeCamera::isOriginal(without));
    const QString video = dir.filePath(QStringLiteral("C0001.MP4"));
    ASSERT_TRUE(writeBytes(video, 1'000'000));
    EXPECT_TRUE(OrganizeCamera::isOriginal(video));
    EXPECT_FALSE(OrganizeCamera::isOriginal(video, 999'999));
    EXPECT_FALSE(OrganizeCamera::isOriginal(dir.filePath(QStringLiteral("C0002.MP4"))));
}

TEST(OrganizeCameraTest, CodeFolderOnDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("app/.git")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("photos")));
    EXPECT_TRUE(OrganizeCamera::isCodeFolder(dir.filePath(QStringLiteral("app"))));
    EXPECT_FALSE(OrganizeCamera::isCodeFolder(dir.filePath(QStringLiteral("photos"))));
    EXPECT_FALSE(OrganizeCamera::isCodeFolder(dir.filePath(QStringLiteral("missing"))));
}

TEST(OrganizeCameraTest, OriginalsWalkTheTreeByItsRules)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("Karte"));
    const auto at = [&](const char* relative) { return root + QLatin1Char('/') + QString::fromUtf8(relative); };
    ASSERT_TRUE(writeBytes(at("IMG_0001.CR3"), 100));
    ASSERT_TRUE(writeBytes(at("IMG_0001.xmp"), 10));
    ASSERT_TRUE(writeBytes(at("IMG_0001.CR3.xmp"), 11));
    ASSERT_TRUE(writeBytes(at("IMG_0002.xmp"), 12));
    ASSERT_TRUE(writeBytes(at("IMG_10.CR3"), 100));
    ASSERT_TRUE(writeBytes(at("IMG_2.CR3"), 100));
    ASSERT_TRUE(writeBytes(at(".IMG_0003.CR3"), 100));
    ASSERT_TRUE(writeBytes(at("clip.mp4"), 2'000'000));
    ASSERT_TRUE(writeBytes(at("C0001.MP4"), 1'000'000));
    ASSERT_TRUE(organizetest::writeJpeg(at("IMG_0004.JPG"), std::string("Canon")));
    ASSERT_TRUE(organizetest::writeJpeg(at("Export.JPG"), std::nullopt));
    // The sidecar of a camera file in another folder stays out.
    ASSERT_TRUE(writeBytes(at("Sub/IMG_2.xmp"), 10));
    ASSERT_TRUE(writeBytes(at("Sub/DSC_0001.NEF"), 100));
    ASSERT_TRUE(writeBytes(at("My Presets/DSC_0002.NEF"), 100));
    ASSERT_TRUE(writeBytes(at("DCIM/100CANON/IMG_0005.CR3"), 100));
    ASSERT_TRUE(writeBytes(at("Code/.git/HEAD"), 10));
    ASSERT_TRUE(writeBytes(at("Code/DSC_0003.NEF"), 100));
    ASSERT_TRUE(writeBytes(at("Code/Deep/DSC_0004.NEF"), 100));
    ASSERT_TRUE(writeBytes(at("Mac/Tool.xcodeproj/project.pbxproj"), 10));
    ASSERT_TRUE(writeBytes(at("Mac/DSC_0005.NEF"), 100));
    ASSERT_TRUE(writeBytes(at("Bundle.app/DSC_0006.NEF"), 100));
    ASSERT_TRUE(writeBytes(at(".hidden/DSC_0007.NEF"), 100));
    ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("Elsewhere/DSC_0008.NEF")), 100));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("Elsewhere")), at("Link")));
    ASSERT_TRUE(QFile::link(at("IMG_2.CR3"), at("IMG_9.CR3")));

    const QList<OrganizeCamera::File> found = OrganizeCamera::originals(root, {QStringLiteral("dcim/100canon")});
    EXPECT_EQ(relatives(found),
              (QStringList{
                  QStringLiteral("C0001.MP4"),
                  QStringLiteral("IMG_0001.CR3"),
                  QStringLiteral("IMG_0001.CR3.xmp (sidecar)"),
                  QStringLiteral("IMG_0001.xmp (sidecar)"),
                  QStringLiteral("IMG_2.CR3"),
                  QStringLiteral("IMG_0004.JPG"),
                  QStringLiteral("IMG_10.CR3"),
                  QStringLiteral("Sub/DSC_0001.NEF"),
              }));
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found.first(), (OrganizeCamera::File{QStringLiteral("C0001.MP4"), 1'000'000, false}));

    // The except entry in its own case; the folder itself not excluded.
    EXPECT_EQ(OrganizeCamera::originals(root + QStringLiteral("/DCIM"), {}).size(), 1);
    EXPECT_TRUE(OrganizeCamera::originals(root + QStringLiteral("/My Presets"), {}).isEmpty());
    EXPECT_TRUE(OrganizeCamera::originals(root + QStringLiteral("/Code"), {}).isEmpty());
    EXPECT_TRUE(OrganizeCamera::originals(root + QStringLiteral("/Mac"), {}).isEmpty());
    EXPECT_TRUE(OrganizeCamera::originals(dir.filePath(QStringLiteral("missing")), {}).isEmpty());
}
