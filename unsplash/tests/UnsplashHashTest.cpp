// The perceptual hash of the Unsplash matching: the grid rule, the bit
// order, the hexadecimal form, and generated JPEGs that are re-encoded,
// scaled or different pictures.

#include "unsplash/UnsplashHash.h"

#include "core/PerceptualHash.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace kelvast::unsplash {

namespace detail_UnsplashHashTest {

// Calls `value` row by row with x running fastest, so pixel (x, y) lands at index y * width + x.
// The tests that index their own vectors by hand rely on the same layout.
GrayImage hashGrid(int width, int height, const std::function<float(int x, int y)>& value)
{
    std::vector<float> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(value(x, y));
    return GrayImage(width, height, std::move(pixels));
}

/// A picture of coloured blocks in a seeded order, softly blended, with a
/// bright disc: something a camera could have taken, not a flat test card.
QImage hashPicture(int width, int height, quint32 seed)
{
    // The generator is seeded, so a seed gives the same picture in each run and the distances
    // measured on it are repeatable.
    QRandomGenerator random(seed);
    QImage blocks(16, 12, QImage::Format_RGB32);
    for (int y = 0; y < blocks.height(); ++y)
        for (int x = 0; x < blocks.width(); ++x)
            blocks.setPixel(x, y, qRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
    // Smooth scaling turns the 16 × 12 blocks into gradients; the aspect ratio is ignored so that
    // the result has exactly the requested size.
    QImage picture = blocks.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(250, 245, 230));
    painter.setPen(Qt::NoPen);
    // The centre lies between 0.2 and 0.8 of the width and the radius is 0.08 of it, so the disc
    // isn't cut off at the sides. At 1600 pixels the centre is between 320 and 1280 and the radius
    // is 128.
    painter.drawEllipse(QPointF(width * (0.2 + 0.6 * random.bounded(1.0)), height * 0.4), width * 0.08, width * 0.08);
    // Painting has to end before the image is returned, because the painter still refers to it
    // until then.
    painter.end();
    return picture;
}

// A failed save is recorded with EXPECT_TRUE and the path is returned anyway: the ASSERT macros
// return without a value and so can't be used in a function with a result.
QString hashJpeg(const QTemporaryDir& dir, const QString& name, const QImage& image, int quality)
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "JPEG", quality));
    return path;
}

} // namespace detail_UnsplashHashTest

using namespace detail_UnsplashHashTest;

TEST(UnsplashHashTest, TheGridRuleSetsABitWhereTheRightNeighbourIsBrighter)
{
    // Nine columns give eight neighbour pairs per row. The values climb from 0 to 1 in steps of
    // 0.125, so all 8 × 8 comparisons set their bit.
    const GrayImage rising = hashGrid(9, 8, [](int x, int) { return float(x) / 8.0f; });
    EXPECT_EQ(UnsplashHash::fromGray(rising).bits, ~std::uint64_t(0));

    const GrayImage uniform = hashGrid(9, 8, [](int, int) { return 0.5f; });
    // Equal neighbours leave the bit at 0, so the comparison is strict. An image without pixels
    // gives the same 0 instead of an error.
    EXPECT_EQ(UnsplashHash::fromGray(uniform).bits, 0u);
    EXPECT_EQ(UnsplashHash::fromGray(GrayImage()).bits, 0u);
    EXPECT_EQ(UnsplashHash::fromGray(GrayImage(0, 8, {})).bits, 0u);

    // Row 0, column 0 is the most significant bit; row 7, column 7 the least.
    const GrayImage firstOnly = hashGrid(9, 8, [](int x, int y) { return x == 1 && y == 0 ? 1.0f : 0.0f; });
    // Only the step from column 0 to column 1 rises. The step from 1 to 2 falls back and adds no
    // bit.
    EXPECT_EQ(UnsplashHash::fromGray(firstOnly).bits, std::uint64_t(1) << 63);
    const GrayImage lastOnly = hashGrid(9, 8, [](int x, int y) { return x == 8 && y == 7 ? 1.0f : 0.0f; });
    // Column 8 has no bit of its own; it only serves as the right neighbour of column 7.
    EXPECT_EQ(UnsplashHash::fromGray(lastOnly).bits, 1u);
}

TEST(UnsplashHashTest, ASmallPictureRepeatsItsColumnsAndRowsAcrossTheCells)
{
    // Four columns spread over nine cells: 0 0 0 1 1 2 2 3 3, so each row
    // gives 00101010.
    const GrayImage columns = hashGrid(4, 4, [](int x, int) { return 0.1f * float(x + 1); });
    // 00101010 is 0x2A, and since the rows are alike that byte appears eight times. The ones stand
    // at the steps 2→3, 4→5 and 6→7, where the source column changes.
    EXPECT_EQ(UnsplashHash::fromGray(columns).bits, 0x2A2A2A2A2A2A2A2Aull);

    // Any 4 × 4 picture hashes as its cells drawn one pixel each.
    const int sourceColumn[9] = {0, 0, 0, 1, 1, 2, 2, 3, 3};
    // These tables follow from integer division: cell x reads column x * 4 / 9 and cell y reads
    // row y * 4 / 8. Cell x = 5 gives 20 / 9 = 2, cell y = 3 gives 12 / 8 = 1.
    const int sourceRow[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    QRandomGenerator random(7);
    std::vector<float> values(16);
    for (float& value : values)
        value = float(random.bounded(1.0));
    const GrayImage small(4, 4, values);
    const GrayImage spread =
        hashGrid(9, 8, [&](int x, int y) { return values[size_t(sourceRow[y] * 4 + sourceColumn[x])]; });
    EXPECT_EQ(UnsplashHash::fromGray(small), UnsplashHash::fromGray(spread));
    // Without this check the equality above would also hold if both hashes were simply 0.
    EXPECT_NE(UnsplashHash::fromGray(small).bits, 0u);
}

TEST(UnsplashHashTest, CellsAreMeansOfTheirSourcePixels)
{
    // 18 × 16: every cell is a 2 × 2 block. Column pairs alternate between
    // a mean of 0.5 (0 and 1) and 0.6 (0.6 throughout), so bits go 1010….
    const GrayImage blocks = hashGrid(18, 16, [](int x, int y) {
        // Odd cell columns are 0.6 throughout; in the even ones the checkerboard puts two zeros
        // and two ones into each 2 × 2 block, which makes 0.5.
        if ((x / 2) % 2 == 1)
            return 0.6f;
        return (x + y) % 2 == 0 ? 0.0f : 1.0f;
    });
    // The step from 0.5 to 0.6 sets a bit and the step back doesn't, so a row reads 10101010,
    // which is 0xAA.
    EXPECT_EQ(UnsplashHash::fromGray(blocks).bits, 0xAAAAAAAAAAAAAAAAull);
}

TEST(UnsplashHashTest, TheRuleIsNotTheLibrarysDuplicateHash)
{
    // The same grid: the duplicate hash sets a bit where the right
    // neighbour is darker, this one where it is brighter.
    QRandomGenerator random(11);
    std::vector<float> values(72);
    for (float& value : values)
        value = float(random.bounded(1.0));
    const GrayImage grid(9, 8, values);
    const std::optional<PerceptualHash> duplicates = PerceptualHash::dHash(values, 9, 8);
    ASSERT_TRUE(duplicates);
    // Equal neighbours give 0 here, so the exact complement is checked on random values, where
    // ties are unlikely. It also shows that both hashes put a comparison at the same bit position.
    EXPECT_EQ(UnsplashHash::fromGray(grid).bits, ~duplicates->bits);

    const GrayImage rising = hashGrid(9, 8, [](int x, int) { return float(x) / 8.0f; });
    EXPECT_EQ(PerceptualHash::dHash(rising.pixels, 9, 8)->bits, 0u);
    EXPECT_EQ(UnsplashHash::fromGray(rising).bits, ~std::uint64_t(0));
}

TEST(UnsplashHashTest, TheHexadecimalFormHasSixteenDigitsAndReadsBack)
{
    const UnsplashHash lowest{1};
    // Small values are padded with zeros on the left, so the length doesn't depend on the value.
    EXPECT_EQ(lowest.hexString(), QStringLiteral("0000000000000001"));
    EXPECT_EQ(UnsplashHash::fromHexString(lowest.hexString()), lowest);
    EXPECT_EQ(UnsplashHash{0xFEDCBA9876543210ull}.hexString(), QStringLiteral("fedcba9876543210"));
    // Reading accepts capitals, while writing gives small letters.
    EXPECT_EQ(UnsplashHash::fromHexString(QStringLiteral("FEDCBA9876543210")).bits, 0xFEDCBA9876543210ull);

    // The first three have the wrong length. The others are 16 characters long, so their content
    // must be what refuses them; a general parser such as strtoull in base 16 would take the
    // prefix, the leading blank and the signs.
    const char* refused[] = {"000000000000001",  "00000000000000001", "",
                             "000000000000000g", "0x00000000000001",  " 000000000000001",
                             "+000000000000001", "-000000000000001",  "00000000 0000001"};
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_THROW(UnsplashHash::fromHexString(QString::fromLatin1(text)), UnsplashHash::NotAHash);
        EXPECT_FALSE(UnsplashHash::parse(QString::fromLatin1(text)));
    }
    // Full-width digits are digits to Unicode, not to the hexadecimal form.
    EXPECT_FALSE(UnsplashHash::parse(QStringLiteral("000000000000000\uFF11")));
}

TEST(UnsplashHashTest, SimilarMeansAtMostTenDifferentBits)
{
    const UnsplashHash base{0};
    // 0x3FF has ten bits set and 0x7FF eleven, which puts them on either side of the default
    // limit. The limit itself still counts as similar.
    EXPECT_TRUE(base.isSimilar(UnsplashHash{0x3FFull}));
    EXPECT_EQ(base.distance(UnsplashHash{0x3FFull}), 10);
    EXPECT_FALSE(base.isSimilar(UnsplashHash{0x7FFull}));
    EXPECT_TRUE(base.isSimilar(UnsplashHash{0x7FFull}, 11));
    EXPECT_EQ(UnsplashHash{~std::uint64_t(0)}.distance(base), 64);

    const Json coded = UnsplashHash{0xFEDCBA9876543210ull};
    // This number is larger than a signed 64-bit integer can hold, so the bits must go through
    // JSON unsigned. A negative number is refused rather than wrapped round.
    EXPECT_EQ(coded, Json::parse(R"({"bits":18364758544493064720})"));
    EXPECT_EQ(coded.get<UnsplashHash>().bits, 0xFEDCBA9876543210ull);
    EXPECT_THROW(Json::parse(R"({"bits":-1})").get<UnsplashHash>(), DecodingError);
}

TEST(UnsplashHashTest, ARecodedOrHalvedJpegStaysCloseAndAnotherPictureDoesNot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage picture = hashPicture(1600, 1066, 3);
    const QString original = hashJpeg(dir, QStringLiteral("original.jpg"), picture, 95);
    const QString recoded = hashJpeg(dir, QStringLiteral("recoded.jpg"), picture, 60);
    const QString halved = hashJpeg(dir, QStringLiteral("halved.jpg"),
                                    picture.scaled(800, 533, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 85);
    const QString other = hashJpeg(dir, QStringLiteral("other.jpg"), hashPicture(1600, 1066, 4), 95);

    const std::optional<UnsplashHash> base = UnsplashHash::fromFile(original);
    ASSERT_TRUE(base);
    // A hash of 0 is also what a uniform image gives, so the distances below would say little if
    // the base were 0.
    EXPECT_NE(base->bits, 0u);
    EXPECT_LE(base->distance(*UnsplashHash::fromFile(recoded)), UnsplashHash::similarityThreshold);
    EXPECT_LE(base->distance(*UnsplashHash::fromFile(halved)), UnsplashHash::similarityThreshold);
    EXPECT_GT(base->distance(*UnsplashHash::fromFile(other)), UnsplashHash::similarityThreshold);

    // An Unsplash thumbnail arrives as bytes.
    QByteArray thumbnail;
    // The buffer writes straight into `thumbnail`, so the JPEG bytes are there as soon as save()
    // returns.
    QBuffer buffer(&thumbnail);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(picture.scaled(200, 133, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(&buffer, "JPEG", 80));
    const std::optional<UnsplashHash> fromBytes = UnsplashHash::fromImageData(thumbnail);
    ASSERT_TRUE(fromBytes);
    EXPECT_LE(base->distance(*fromBytes), UnsplashHash::similarityThreshold);
    // copy() puts the same pixels into memory of their own; the hash must depend on the pixels
    // alone.
    EXPECT_EQ(UnsplashHash::fromImage(picture), UnsplashHash::fromImage(picture.copy()));
}

TEST(UnsplashHashTest, WhatCannotBeReadGivesNoHash)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile broken(dir.filePath(QStringLiteral("broken.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\xFF\xD8 not really a picture");
    // Closing writes the buffered bytes to disk before fromFile() opens the file by its name.
    broken.close();

    EXPECT_FALSE(UnsplashHash::fromFile(broken.fileName()));
    EXPECT_FALSE(UnsplashHash::fromFile(dir.filePath(QStringLiteral("missing.jpg"))));
    EXPECT_FALSE(UnsplashHash::fromImageData(QByteArray("no picture")));
    EXPECT_FALSE(UnsplashHash::fromImageData(QByteArray()));
    // A null QImage gives no hash at all, whereas an empty GrayImage hashes to 0: callers that
    // start from an image can tell "unreadable" from "uniform".
    EXPECT_FALSE(UnsplashHash::fromImage(QImage()));
}

} // namespace kelvast::unsplash
