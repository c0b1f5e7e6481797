/*
 * Checks picture measurement on synthetic images, generated files and fixed clips whose right
 * answers can mostly be worked out by hand. Pixels reach ImageAnalyzer, PerceptualHasher and
 * SubjectFinder either directly, as QImage or GrayImage values, or through a file in a
 * QTemporaryDir that is removed when the test ends. Input that yields no answer is expected to
 * give an empty optional or a null image, while a GrayImage with the wrong pixel count throws. The
 * tests share only the two helpers below, so their order does not matter.
 */
#include "MediaFixtures.h"

#include "files/ImageAnalyzer.h"
#include "files/PerceptualHasher.h"
#include "files/SubjectFinder.h"
#include "files/VideoFrameSampler.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include "testsupport/TestPaths.h"
#include <gtest/gtest.h>

namespace kelvast {

// KELVAST_TEST_DATA has to be a string literal, because the slash is joined to it at compile time.
static QString analysisData(const char* name)
{
    return kelvast::testing::sourcePath(KELVAST_TEST_DATA "/") + QString::fromUtf8(name);
}

// Maps byte levels to the 0 to 1 range, so 255 becomes 1.0. The list is row by row and must hold
// width times height values, or the GrayImage constructor throws.
static GrayImage grayFromBytes(int width, int height, const std::vector<int>& bytes)
{
    std::vector<float> pixels;
    for (int b : bytes)
        pixels.push_back(float(b) / 255.0f);
    return GrayImage(width, height, pixels);
}

TEST(ImageAnalyzer, GrayGridIsScaledDownNeverUp)
{
    struct Case {
        int width, height, expectedWidth, expectedHeight;
    };
    // The longer side is brought down to 512 and the other follows: 3000 * 512 / 4000 = 384. For
    // 10000x10 the height works out at 0.512 and must still come out as one row, not none.
    for (const Case c : {Case{4000, 3000, 512, 384}, Case{100, 50, 100, 50}, Case{10000, 10, 512, 1}}) {
        QImage image(c.width, c.height, QImage::Format_RGB32);
        image.fill(Qt::gray);
        const auto gray = ImageAnalyzer::grayscale(image, ImageAnalyzer::analysisSide);
        ASSERT_TRUE(gray.has_value());
        EXPECT_EQ(gray->width, c.expectedWidth);
        EXPECT_EQ(gray->height, c.expectedHeight);
        EXPECT_EQ(gray->pixels.size(), size_t(c.expectedWidth) * size_t(c.expectedHeight));
    }
    EXPECT_FALSE(ImageAnalyzer::grayscale(QImage(), 512).has_value());
    EXPECT_FALSE(ImageAnalyzer::grayscale(mediafixtures::samplePicture(10, 10), 0).has_value());
}

TEST(ImageAnalyzer, LumaRuleAndTransparency)
{
    struct Case {
        QColor colour;
        double expected;
    };
    // The expected bytes follow the luma weights 0.299, 0.587 and 0.114: 255 * 0.587 is 149.7,
    // hence 150 for green. Fully transparent white counts as black, so hidden colour does not
    // brighten a picture.
    for (const Case& c : {Case{QColor(255, 0, 0), 76.0 / 255}, Case{QColor(0, 255, 0), 150.0 / 255},
                          Case{QColor(0, 0, 255), 29.0 / 255}, Case{QColor(255, 255, 255, 0), 0.0}}) {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(c.colour);
        const auto gray = ImageAnalyzer::grayscale(image, 512);
        ASSERT_TRUE(gray.has_value());
        EXPECT_NEAR(gray->pixels[0], c.expected, 1.0 / 255);
    }
}

TEST(ImageAnalyzer, StatisticsOfSimplePictures)
{
    // Uniform gray: no spread, no detail, even edges.
    const auto uniform = ImageAnalyzer::stats(GrayImage(8, 8, std::vector<float>(64, 0.5f)));
    EXPECT_NEAR(uniform.meanLuminance, 0.5, 1e-6);
    EXPECT_NEAR(uniform.contrast, 0, 1e-6);
    EXPECT_NEAR(uniform.sharpness, 0, 1e-9);
    EXPECT_DOUBLE_EQ(uniform.edgeBalance, 1);

    const auto black = ImageAnalyzer::stats(GrayImage(8, 8, std::vector<float>(64, 0.0f)));
    EXPECT_DOUBLE_EQ(black.meanLuminance, 0);
    EXPECT_DOUBLE_EQ(black.shadowClip, 1);
    EXPECT_DOUBLE_EQ(black.highlightClip, 0);

    // A single row: no interior pixels.
    const auto row = ImageAnalyzer::stats(GrayImage(512, 1, std::vector<float>(512, 0.3f)));
    // With no interior pixel to average, the results fall back to those of a uniform picture
    // instead of dividing by zero.
    EXPECT_DOUBLE_EQ(row.sharpness, 0);
    EXPECT_DOUBLE_EQ(row.edgeBalance, 1);

    // Half black, half white: contrast 0.5.
    std::vector<float> halves(100, 0.0f);
    std::fill(halves.begin() + 50, halves.end(), 1.0f);
    const auto split = ImageAnalyzer::stats(GrayImage(10, 10, halves));
    // Each pixel lies 0.5 away from the mean of 0.5, so the spread is 0.5 too.
    EXPECT_NEAR(split.contrast, 0.5, 1e-6);
    EXPECT_NEAR(split.shadowClip, 0.5, 1e-9);
    EXPECT_NEAR(split.highlightClip, 0.5, 1e-9);
}

TEST(ImageAnalyzer, ClippingThresholds)
{
    // Pins both limits to the byte: 10 counts as shadow and 11 does not, 245 counts as highlight
    // and 244 does not. One pixel of four on each side gives 0.25.
    const auto stats = ImageAnalyzer::stats(grayFromBytes(4, 1, {10, 11, 244, 245}));
    EXPECT_DOUBLE_EQ(stats.shadowClip, 0.25);
    EXPECT_DOUBLE_EQ(stats.highlightClip, 0.25);
}

TEST(ImageAnalyzer, EdgeBalance)
{
    std::vector<int> ramp, stripes;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // Each row runs 0, 40, up to 200, so brightness changes across the picture but never
            // down it. That one-sided slope is the balance of 0.
            ramp.push_back(x * 40);
            // In one-pixel stripes the left and right neighbours of an interior pixel are equal,
            // so a difference taken across it is zero, as in a flat picture. The pixel itself
            // differs from both by the full range, which is what sharpness picks up.
            stripes.push_back(x % 2 ? 255 : 0);
        }
    const auto rising = ImageAnalyzer::stats(grayFromBytes(6, 6, ramp));
    EXPECT_DOUBLE_EQ(rising.edgeBalance, 0);
    EXPECT_NEAR(rising.sharpness, 0, 1e-9); // an even ramp has no curvature
    const auto striped = ImageAnalyzer::stats(grayFromBytes(6, 6, stripes));
    EXPECT_DOUBLE_EQ(striped.edgeBalance, 1);
    EXPECT_GT(striped.sharpness, 1.0);
}

TEST(ImageAnalyzer, Difference)
{
    const GrayImage a = grayFromBytes(2, 1, {0, 255});
    const GrayImage b = grayFromBytes(2, 1, {255, 255});
    EXPECT_DOUBLE_EQ(*ImageAnalyzer::difference(a, a), 0);
    // The result is a mean of absolute differences: one pixel differs by 1, the other by 0, giving
    // 0.5.
    EXPECT_NEAR(*ImageAnalyzer::difference(a, b), 0.5, 1e-6);
    // Grids of different shape have no pixel pairs to compare, so the answer is absent; callers
    // must check before dereferencing as the lines above do.
    EXPECT_FALSE(ImageAnalyzer::difference(GrayImage(10, 10, std::vector<float>(100)),
                                           GrayImage(10, 11, std::vector<float>(110)))
                     .has_value());
    EXPECT_THROW(GrayImage(3, 3, std::vector<float>(8)), std::invalid_argument);
}

TEST(ImageAnalyzer, FittedSizes)
{
    struct Case {
        QSize source;
        int side;
        QSize expected;
    };
    // The side limits the longer edge, and fractions of the shorter one are cut off: 200 * 220 /
    // 300 is 146.67 and gives 146. In the three halvings, 1760x1172 passes through 880x586 and
    // 440x293.
    const Case cases[] = {
        {{440, 293}, 220, {220, 146}}, // one exact halving, the odd row left out
        {{293, 440}, 220, {146, 220}}, {{1760, 1172}, 220, {220, 146}}, // three halvings
        {{500, 300}, 220, {220, 132}}, // one halving, then the smooth scaler
        {{300, 200}, 220, {220, 146}}, // no whole halving fits
        {{220, 100}, 220, {220, 100}}, // already small enough: unchanged
        {{100, 50}, 220, {100, 50}}, // never scaled up
        {{4000, 3}, 220, {220, 1}}, // a sliver keeps at least one pixel
    };
    for (const Case& c : cases) {
        QImage source(c.source, QImage::Format_RGB32);
        source.fill(Qt::darkCyan);
        // Sizes here are in device pixels, so a ratio of 2 must not alter them, yet it has to be
        // carried over to the result.
        source.setDevicePixelRatio(2);
        const QImage fitted = ImageAnalyzer::fitted(source, c.side);
        EXPECT_EQ(fitted.size(), c.expected) << c.source.width() << "x" << c.source.height();
        EXPECT_EQ(fitted.devicePixelRatio(), 2.0);
        // Averaging equal pixels must return the same colour exactly; a rounding drift in the
        // halving would show here.
        EXPECT_EQ(fitted.pixel(0, 0), QColor(Qt::darkCyan).rgb());
    }
    EXPECT_TRUE(ImageAnalyzer::fitted(QImage(), 220).isNull());
    EXPECT_TRUE(ImageAnalyzer::fitted(QImage(10, 10, QImage::Format_RGB32), 0).isNull());
}

TEST(ImageAnalyzer, FittedHalvingAveragesLikeTheSmoothScaler)
{
    // A checker of black and white blocks of one pixel averages to mid grey.
    QImage checker(4, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            checker.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    // Each 2x2 block holds two black and two white pixels: 510 / 4 is 127.5, which rounds up to
    // 128.
    const QImage grey = ImageAnalyzer::fitted(checker, 2);
    ASSERT_EQ(grey.size(), QSize(2, 1));
    EXPECT_EQ(grey.pixel(0, 0), qRgb(128, 128, 128));

    // A noisy picture halves to what the smooth scaler gives, within rounding.
    QImage noise(64, 48, QImage::Format_RGB32);
    // A fixed seed gives the same noise on each run. The state wraps at 32 bits, and the channels
    // come from its upper three bytes because the lowest bits of such a generator repeat quickly.
    quint32 state = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            noise.setPixel(x, y, qRgb(int(state >> 24), int((state >> 16) & 0xFF), int((state >> 8) & 0xFF)));
        }
    const QImage ours = ImageAnalyzer::fitted(noise, 32);
    // 64x48 to 32x24 is an exact halving, so both ways average the same 2x2 blocks and may differ
    // only by rounding, one step per channel.
    const QImage qts = noise.scaled(32, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ASSERT_EQ(ours.size(), qts.size());
    int worst = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb a = ours.pixel(x, y), b = qts.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(worst, 1);

    // Transparency is averaged premultiplied: half a white pixel over nothing.
    QImage clear(2, 2, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    clear.setPixel(0, 0, qRgba(255, 255, 255, 255));
    clear.setPixel(1, 1, qRgba(255, 255, 255, 255));
    // Two opaque pixels of four give alpha 510 / 4, rounded to 128. Red must stay 255: averaging
    // the colours without their alpha would mix in the black of the transparent pixels and leave a
    // dark fringe.
    const QImage half = ImageAnalyzer::fitted(clear, 1).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(half.pixel(0, 0)), 128);
    EXPECT_EQ(qRed(half.pixel(0, 0)), 255);
}

TEST(ImageAnalyzer, ThumbnailIsUprightAndSmall)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hoch.jpg"));
    ASSERT_TRUE(mediafixtures::writePhoto(path, mediafixtures::samplePicture(600, 400),
                                          [](auto& exif, auto&) { exif["Exif.Image.Orientation"] = uint16_t(6); }));
    const QImage small = ImageAnalyzer::thumbnail(path, 120);
    ASSERT_FALSE(small.isNull());
    // Orientation 6 turns 600x400 into 400x600, and the longer side of 120 then leaves 80 for the
    // width.
    EXPECT_EQ(small.size(), QSize(80, 120));
    EXPECT_TRUE(ImageAnalyzer::stats(path).has_value());

    const QString broken = dir.filePath(QStringLiteral("kaputt.jpg"));
    // Real JPEG markers followed by plain text: the start looks right, but there is no picture
    // behind it to decode.
    ASSERT_TRUE(mediafixtures::writeBytes(broken, QByteArray("\xFF\xD8\xFF\xE0 nicht wirklich", 20)));
    EXPECT_TRUE(ImageAnalyzer::thumbnail(broken, 120).isNull());
    EXPECT_FALSE(ImageAnalyzer::stats(broken).has_value());
    EXPECT_FALSE(ImageAnalyzer::stats(dir.filePath(QStringLiteral("fehlt.jpg"))).has_value());
}

TEST(PerceptualHasher, SameSubjectSurvivesReencodingAndResizing)
{
    QTemporaryDir dir;
    const QImage picture = mediafixtures::samplePicture(640, 480);
    const QString original = dir.filePath(QStringLiteral("original.jpg"));
    const QString smaller = dir.filePath(QStringLiteral("kleiner.png"));
    const QString other = dir.filePath(QStringLiteral("anders.jpg"));
    ASSERT_TRUE(mediafixtures::writePhoto(original, picture));
    ASSERT_TRUE(
        mediafixtures::writePhoto(smaller, picture.scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    // The mirrored copy has the same colours and contrast in another arrangement, so a hash that
    // ignored layout would wrongly match it.
    ASSERT_TRUE(mediafixtures::writePhoto(other, picture.mirrored(true, false)));
    const auto a = PerceptualHasher::hash(original);
    const auto b = PerceptualHasher::hash(smaller);
    const auto c = PerceptualHasher::hash(other);
    ASSERT_TRUE(a && b && c);
    EXPECT_LE(a->distance(*b), PerceptualHash::sameSubject);
    EXPECT_GT(a->distance(*c), PerceptualHash::sameSubject);
    EXPECT_FALSE(PerceptualHasher::hash(dir.filePath(QStringLiteral("IMG_0001.xmp"))).has_value());
}

TEST(PerceptualHasher, VideoIsHashedFromAnEarlyFrame)
{
    // A 1.2-second clip is sampled at 0.6 seconds.
    const QString clip = analysisData("phone-portrait.mov");
    const auto frames = VideoFrameSampler::frames(clip, {0.6}, 64);
    // Stops the test before frames[0] is read from an empty list.
    ASSERT_EQ(frames.size(), 1);
    const auto fromFile = PerceptualHasher::hash(clip);
    ASSERT_TRUE(fromFile.has_value());
    // Equality, not mere closeness, shows that hashing the file picks this very frame and treats
    // it like an image passed in directly.
    EXPECT_EQ(*fromFile, *PerceptualHasher::hash(frames[0].image));
    EXPECT_TRUE(PerceptualHasher::hash(analysisData("sampler-10s.mp4")).has_value());
    EXPECT_FALSE(PerceptualHasher::hash(analysisData("sampler-audio.mp4")).has_value());
}

TEST(SubjectFinder, BoxesAreFlippedJoinedAndCut)
{
    // Boxes come in measured from the bottom edge and leave measured from the top: 1 - 0.1 - 0.4
    // gives y = 0.5.
    const auto one = SubjectFinder::subject(QList<UnitRect>{{0.2, 0.1, 0.3, 0.4}});
    ASSERT_TRUE(one.has_value());
    EXPECT_NEAR(one->x, 0.2, 1e-12);
    EXPECT_NEAR(one->y, 0.5, 1e-12);
    EXPECT_NEAR(one->width, 0.3, 1e-12);
    EXPECT_NEAR(one->height, 0.4, 1e-12);

    // Two small boxes in opposite corners join into one rectangle that spans the whole picture.
    const auto corners = SubjectFinder::subject(QList<UnitRect>{{0.0, 0.0, 0.1, 0.1}, {0.9, 0.9, 0.1, 0.1}});
    ASSERT_TRUE(corners.has_value());
    EXPECT_NEAR(corners->width, 1.0, 1e-12);
    EXPECT_NEAR(corners->height, 1.0, 1e-12);

    // The box would end at 0.8 + 0.5 = 1.3; cut at the right edge, 0.2 of its width remains.
    const auto past = SubjectFinder::subject(QList<UnitRect>{{0.8, 0.5, 0.5, 0.2}});
    ASSERT_TRUE(past.has_value());
    EXPECT_NEAR(past->width, 0.2, 1e-12);

    // No subject comes from a box without width, from an empty list, or from a box that lies
    // wholly outside the picture.
    EXPECT_FALSE(SubjectFinder::subject(QList<UnitRect>{{0.3, 0.3, 0.0, 0.2}}).has_value());
    EXPECT_FALSE(SubjectFinder::subject(QList<UnitRect>{}).has_value());
    EXPECT_FALSE(SubjectFinder::subject(QList<UnitRect>{{1.5, 0.2, 0.2, 0.2}}).has_value());
}

TEST(SubjectFinder, FindsABrightObjectOnAPlainGround)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(30, 40, 50));
    // The temporary painter is destroyed at the end of this statement, so the drawing is finished
    // before the image is read.
    QPainter(&image).fillRect(QRect(200, 40, 60, 50), QColor(250, 220, 120));
    const auto subject = SubjectFinder::subject(image);
    ASSERT_TRUE(subject.has_value());
    const UnitRect object{200.0 / 320, 40.0 / 240, 60.0 / 320, 50.0 / 240};
    EXPECT_NEAR(subject->midX(), object.midX(), 0.08);
    // The object's centre is 65 / 240 = 0.27 from the top. A result flipped vertically would sit
    // near 0.73 and miss the tolerance.
    EXPECT_NEAR(subject->midY(), object.midY(), 0.08);
    EXPECT_LT(subject->area(), 0.25);
    const auto overlap = subject->intersection(object);
    ASSERT_TRUE(overlap.has_value());
    // The object covers about 0.039 of the picture. The area limit above rules out an answer of
    // nearly the whole frame, and this one rules out a small box that merely lies close by.
    EXPECT_GT(overlap->area(), object.area() * 0.5);
}

TEST(SubjectFinder, NothingInAPlainPicture)
{
    QImage plain(200, 100, QImage::Format_RGB32);
    plain.fill(QColor(120, 120, 120));
    // An even picture gives no subject at all, rather than a rectangle around the whole frame.
    EXPECT_FALSE(SubjectFinder::subject(plain).has_value());
    EXPECT_FALSE(SubjectFinder::subject(QImage()).has_value());
}

} // namespace kelvast

namespace kelvast {

TEST(SubjectFinder, TwoObjectsGiveOneRectangleAroundBoth)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(20, 30, 30));
    QPainter painter(&image);
    painter.fillRect(QRect(10, 10, 40, 30), QColor(240, 60, 60));
    painter.fillRect(QRect(250, 160, 40, 30), QColor(240, 60, 60));
    // The painter has to let go of the image before the finder reads it.
    painter.end();
    const auto subject = SubjectFinder::subject(image);
    ASSERT_TRUE(subject.has_value());
    // The objects reach from 10 / 300 to 290 / 300 across and from 10 / 200 to 190 / 200 down.
    // Only a rectangle around both can pass these four limits.
    EXPECT_LT(subject->minX(), 0.1);
    EXPECT_LT(subject->minY(), 0.1);
    EXPECT_GT(subject->maxX(), 0.9);
    EXPECT_GT(subject->maxY(), 0.9);
}

} // namespace kelvast

namespace kelvast {

// A JPEG whose picture cannot be decoded but whose EXIF thumbnail survives: the thumbnail is taken, turned upright.
TEST(ImageAnalyzer, EmbeddedPreviewWhenThePictureCannotBeDecoded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("halb.jpg"));
    QImage preview(40, 30, QImage::Format_RGB32);
    preview.fill(Qt::red);
    QByteArray previewBytes;
    {
        QBuffer buffer(&previewBytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(preview.save(&buffer, "JPEG"));
    }
    ASSERT_TRUE(mediafixtures::writePhoto(path, mediafixtures::samplePicture(400, 300), [&](auto& exif, auto&) {
        // The preview is stored unturned like the main picture, so this one orientation has to be
        // applied to it as well.
        exif["Exif.Image.Orientation"] = uint16_t(6);
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(previewBytes.constData()),
                                                long(previewBytes.size()));
    }));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // The main picture's frame header becomes an unknown segment: no decoder
    // can read the picture any more, the metadata is still intact.
    qsizetype at = 2;
    bool patched = false;
    // Walks the JPEG segments, each 0xFF, a marker and a two-byte length, and stops at 0xDA, where
    // compressed data begins. The bound keeps those four bytes in range, and the uchar casts
    // matter because a signed char would hold 0xFF as -1.
    while (at + 4 <= bytes.size() && uchar(bytes[at]) == 0xFF && uchar(bytes[at + 1]) != 0xDA) {
        if (uchar(bytes[at + 1]) == 0xC0) {
            // Only the marker changes. The length stays valid, so a decoder can step over the
            // segment and the following ones remain in place.
            bytes[at + 1] = char(0xE5);
            patched = true;
        }
        // The big-endian length counts its own two bytes but not the marker: a length of 16 moves
        // on by 18. The EXIF segment is passed over whole, so the frame header of the preview
        // inside it is left intact.
        at += 2 + ((uchar(bytes[at + 2]) << 8) | uchar(bytes[at + 3]));
    }
    // Without a baseline frame header nothing would have been broken, and the thumbnail could come
    // from the main picture.
    ASSERT_TRUE(patched);
    ASSERT_TRUE(mediafixtures::writeBytes(path, bytes));
    const QImage small = ImageAnalyzer::thumbnail(path, 512);
    ASSERT_FALSE(small.isNull());
    // The 40x30 preview turned upright is 30x40, and it is not enlarged towards 512. The red
    // centre confirms the source, with some room for JPEG loss.
    EXPECT_EQ(small.size(), QSize(30, 40));
    EXPECT_GT(qRed(small.pixel(15, 20)), 200);
}

} // namespace kelvast
