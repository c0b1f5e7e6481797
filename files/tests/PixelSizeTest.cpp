#include "MediaFixtures.h"

#include "files/PixelSizeCache.h"
#include "files/PixelSizeReader.h"

#include <QDir>
#include <QTemporaryDir>

#include <cmath>

#include "testsupport/TestPaths.h"
#include <gtest/gtest.h>

namespace kelvast {

static QString pixelData(const char* name)
{
    return kelvast::testing::sourcePath(KELVAST_TEST_DATA "/") + QString::fromUtf8(name);
}

TEST(PixelSizeReader, PhotoOrientationMarkSwapsOnQuarterTurns)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        std::optional<uint16_t> orientation;
        PixelSize expected;
    };
    for (const Case& c : {Case{"a.jpg", 6, {40, 60}}, Case{"b.jpg", 8, {40, 60}}, Case{"c.jpg", 5, {40, 60}},
                          Case{"d.jpg", 3, {60, 40}}, Case{"e.jpg", std::nullopt, {60, 40}}, Case{"f.tif", 6, {40, 60}},
                          Case{"g.png", std::nullopt, {60, 40}}}) {
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        mediafixtures::MetadataWriter writer;
        if (c.orientation)
            writer = [o = *c.orientation](auto& exif, auto&) { exif["Exif.Image.Orientation"] = o; };
        ASSERT_TRUE(mediafixtures::writePhoto(path, mediafixtures::samplePicture(60, 40), writer)) << c.name;
        EXPECT_EQ(PixelSizeReader::read(path), c.expected) << c.name;
    }
}

TEST(PixelSizeReader, UnreadableAndNonMediaFiles)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("kaputt.jpg"));
    ASSERT_TRUE(mediafixtures::writeBytes(broken, "kein Bild"));
    const auto measured = PixelSizeReader::measure(broken);
    EXPECT_FALSE(measured.pixels.has_value());
    EXPECT_TRUE(measured.fileOpened);

    const auto missing = PixelSizeReader::measure(dir.filePath(QStringLiteral("fehlt.mov")));
    EXPECT_FALSE(missing.pixels.has_value());
    EXPECT_FALSE(missing.fileOpened);

    const QString sidecar = dir.filePath(QStringLiteral("IMG_1.xmp"));
    ASSERT_TRUE(mediafixtures::writeBytes(sidecar, "<x/>"));
    EXPECT_FALSE(PixelSizeReader::read(sidecar).has_value());
    EXPECT_FALSE(PixelSizeReader::read(pixelData("sampler-audio.mp4")).has_value());
}

TEST(PixelSizeReader, VideoDisplaySize)
{
    EXPECT_EQ(PixelSizeReader::read(pixelData("phone-portrait.mov")), (PixelSize{18, 32}));
    EXPECT_EQ(PixelSizeReader::read(pixelData("sampler-10s.mp4")), (PixelSize{48, 32}));

    // A phone's upright recording: 1920 × 1080 with a quarter turn.
    EXPECT_EQ(PixelSizeReader::displayedSize(QSizeF(1920, 1080), 0, 1, -1, 0), (PixelSize{1080, 1920}));
    EXPECT_EQ(PixelSizeReader::displayedSize(QSizeF(1079.5, 10), 1, 0, 0, 1), (PixelSize{1080, 10}));
    EXPECT_EQ(PixelSizeReader::displayedSize(QSizeF(-1079.5, 10), 1, 0, 0, 1), (PixelSize{1080, 10}));
    EXPECT_FALSE(PixelSizeReader::displayedSize(QSizeF(NAN, 10), 1, 0, 0, 1).has_value());
    EXPECT_FALSE(PixelSizeReader::displayedSize(QSizeF(1e300, 10), 1e10, 0, 0, 1).has_value());
    // A matrix that folds the width away, a width that rounds to nothing.
    EXPECT_FALSE(PixelSizeReader::displayedSize(QSizeF(1920, 1080), 0, 0, 0, 1).has_value());
    EXPECT_FALSE(PixelSizeReader::displayedSize(QSizeF(0.4, 10), 1, 0, 0, 1).has_value());
}

TEST(PixelSizeCache, AnswersNoSizeUntilTheFileChanges)
{
    LibraryFile file{*RelativePath::make(QStringLiteral("2024/kaputt.jpg")), 100,
                     QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC)};
    PixelSizeCache cache;
    EXPECT_FALSE(cache.cached(file).has_value());
    cache.store(std::nullopt, file);
    const auto answer = cache.cached(file);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
    file.size = 101;
    EXPECT_FALSE(cache.cached(file).has_value());

    cache.store(PixelSize{4000, 6000}, file);
    EXPECT_EQ(cache.cached(file), std::optional<std::optional<PixelSize>>(PixelSize{4000, 6000}));
    file.modified = file.modified->addMSecs(1);
    EXPECT_FALSE(cache.cached(file).has_value());
}

TEST(PixelSizeCache, MeasurementOfAnUnopenableFileIsNotRemembered)
{
    const LibraryFile file{*RelativePath::make(QStringLiteral("weg.jpg")), 5, std::nullopt};
    PixelSizeCache cache;
    cache.store(PixelSize{3, 2}, file);
    cache.store(PixelSizeReader::Measurement{std::nullopt, false}, file);
    EXPECT_EQ(cache.cached(file), std::optional<std::optional<PixelSize>>(PixelSize{3, 2}));
    cache.store(PixelSizeReader::Measurement{std::nullopt, true}, file);
    EXPECT_EQ(cache.cached(file), std::optional<std::optional<PixelSize>>(std::optional<PixelSize>()));
}

TEST(PixelSizeCache, StoredForm)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cache/pixel.json"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("cache"))));
    ASSERT_TRUE(mediafixtures::writeBytes(
        path,
        R"({"entries":{"a.jpg":{"size":3,"modified":12.5,"pixels":{"width":6,"height":4}},"b.mov":{"size":9}}})"));
    const PixelSizeCache cache = PixelSizeCache::load(path);
    ASSERT_EQ(cache.entries.size(), 2);
    EXPECT_EQ(cache.entries.value(QStringLiteral("a.jpg")), (PixelSizeCache::Entry{3, 12.5, PixelSize{6, 4}}));
    EXPECT_EQ(cache.entries.value(QStringLiteral("b.mov")), (PixelSizeCache::Entry{9, std::nullopt, std::nullopt}));
    const LibraryFile noSize{*RelativePath::make(QStringLiteral("b.mov")), 9, std::nullopt};
    EXPECT_EQ(cache.cached(noSize), std::optional<std::optional<PixelSize>>(std::optional<PixelSize>()));

    cache.save(dir.filePath(QStringLiteral("neu/pixel.json")));
    EXPECT_EQ(PixelSizeCache::load(dir.filePath(QStringLiteral("neu/pixel.json"))), cache);
    for (const char* text : {"[]", R"({"entries":{"a":{}}})", R"({"entries":{"a":{"size":1,"pixels":{"width":1}}}})"}) {
        ASSERT_TRUE(mediafixtures::writeBytes(path, text));
        EXPECT_TRUE(PixelSizeCache::load(path).entries.isEmpty()) << text;
    }
}

} // namespace kelvast
