#include "workflow/AestheticScore.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>

namespace kelvast {

namespace aesthetic_score_test {

// A scene with fine detail: a checker of 4-pixel squares around mid grey
// under a soft gradient, the same for every call.
QImage scene(int width = 440, int height = 293)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int base = 90 + (x * 60) / width;
            const int detail = ((x / 4 + y / 4) % 2) ? 40 : -40;
            const int v = std::clamp(base + detail, 0, 255);
            image.setPixel(x, y, qRgb(v, v, (v * 9) / 10));
        }
    return image;
}

// The scene blurred: a box blur of `radius` pixels.
QImage blurred(const QImage& image, int radius)
{
    QImage out(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            int r = 0, g = 0, b = 0, n = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = std::clamp(x + dx, 0, image.width() - 1);
                    const int sy = std::clamp(y + dy, 0, image.height() - 1);
                    const QRgb p = image.pixel(sx, sy);
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                    ++n;
                }
            out.setPixel(x, y, qRgb(r / n, g / n, b / n));
        }
    return out;
}

// The scene with every value shifted by `offset` (clipped at 0 and 255).
QImage exposed(const QImage& image, int offset)
{
    QImage out(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            out.setPixel(x, y,
                         qRgb(std::clamp(qRed(p) + offset, 0, 255), std::clamp(qGreen(p) + offset, 0, 255),
                              std::clamp(qBlue(p) + offset, 0, 255)));
        }
    return out;
}

TEST(AestheticScoreTest, ASharpFrameBeatsItsBlurredTwins)
{
    const QImage sharp = scene();
    const std::optional<float> s = AestheticScore::score(sharp);
    const std::optional<float> soft = AestheticScore::score(blurred(sharp, 2));
    const std::optional<float> softer = AestheticScore::score(blurred(sharp, 5));
    ASSERT_TRUE(s && soft && softer);
    EXPECT_GT(*s, *soft);
    EXPECT_GT(*soft, *softer);
}

TEST(AestheticScoreTest, MidExposureBeatsOverAndUnderExposure)
{
    const QImage mid = scene();
    const std::optional<float> m = AestheticScore::score(mid);
    ASSERT_TRUE(m);
    for (const int offset : {-110, -70, 90, 140}) {
        SCOPED_TRACE(offset);
        const std::optional<float> other = AestheticScore::score(exposed(mid, offset));
        ASSERT_TRUE(other);
        EXPECT_GT(*m, *other);
    }
}

TEST(AestheticScoreTest, TheScoreIsDeterministicAndBetweenMinusOneAndOne)
{
    QImage flat(16, 16, QImage::Format_RGB32);
    flat.fill(qRgb(128, 128, 128));
    const QImage images[]{scene(), blurred(scene(), 3), exposed(scene(), 200), exposed(scene(), -200), flat};
    for (const QImage& image : images) {
        const std::optional<float> first = AestheticScore::score(image);
        ASSERT_TRUE(first);
        EXPECT_EQ(AestheticScore::score(image), first);
        EXPECT_EQ(AestheticScore::score(image.copy()), first);
        EXPECT_GE(*first, -1.0f);
        EXPECT_LE(*first, 1.0f);
    }
}

TEST(AestheticScoreTest, NoPictureGivesNoScore)
{
    EXPECT_EQ(AestheticScore::score(QImage()), std::nullopt);
    EXPECT_EQ(AestheticScore::score(QImage(0, 10, QImage::Format_RGB32)), std::nullopt);
    ImageStats broken;
    broken.sharpness = std::nan("");
    EXPECT_EQ(AestheticScore::score(broken), std::nullopt);
}

} // namespace aesthetic_score_test

} // namespace kelvast
