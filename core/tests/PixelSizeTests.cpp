#include "core/PixelSize.h"

#include <gtest/gtest.h>

#include <QSet>

#include <limits>

using namespace kelvast;

struct PixelSizeOrientationCase {
    qint64 width;
    qint64 height;
    std::optional<PixelSize::Orientation> expected;
};

void PrintTo(const PixelSizeOrientationCase& c, std::ostream* out)
{
    *out << c.width << "x" << c.height;
}

class PixelSizeOrientationTest : public testing::TestWithParam<PixelSizeOrientationCase> {};

TEST_P(PixelSizeOrientationTest, FollowsFromTheSides)
{
    const auto& c = GetParam();
    EXPECT_EQ((PixelSize{c.width, c.height}.orientation()), c.expected) << c.width << " x " << c.height;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PixelSizeOrientationTest,
    testing::Values(PixelSizeOrientationCase{4000, 3000, PixelSize::Orientation::landscape},
                    PixelSizeOrientationCase{3000, 4000, PixelSize::Orientation::portrait},
                    PixelSizeOrientationCase{4000, 3960, PixelSize::Orientation::square},
                    PixelSizeOrientationCase{3960, 4000, PixelSize::Orientation::square},
                    PixelSizeOrientationCase{4000, 3959, PixelSize::Orientation::landscape},
                    PixelSizeOrientationCase{3959, 4000, PixelSize::Orientation::portrait},
                    PixelSizeOrientationCase{1, 1, PixelSize::Orientation::square},
                    PixelSizeOrientationCase{101, 100, PixelSize::Orientation::square},
                    PixelSizeOrientationCase{99, 100, PixelSize::Orientation::square},
                    PixelSizeOrientationCase{98, 100, PixelSize::Orientation::portrait},
                    PixelSizeOrientationCase{2, 1, PixelSize::Orientation::landscape},
                    PixelSizeOrientationCase{0, 100, std::nullopt}, PixelSizeOrientationCase{100, 0, std::nullopt},
                    PixelSizeOrientationCase{-5, 10, std::nullopt},
                    // Sides far beyond any real picture must not overflow.
                    PixelSizeOrientationCase{std::numeric_limits<qint64>::max(), 1, PixelSize::Orientation::landscape},
                    PixelSizeOrientationCase{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max() - 1,
                                             PixelSize::Orientation::square}));

TEST(PixelSizeTest, OrientationRawValuesAndLabels)
{
    const std::array<std::tuple<PixelSize::Orientation, const char*, const char*>, 3> expected{{
        {PixelSize::Orientation::portrait, "portrait", "Hochformat"},
        {PixelSize::Orientation::landscape, "landscape", "Querformat"},
        {PixelSize::Orientation::square, "square", "Quadrat"},
    }};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [orientation, raw, text] = expected[i];
        EXPECT_EQ(PixelSize::allOrientations[i], orientation);
        EXPECT_EQ(toString(orientation), QString::fromUtf8(raw));
        EXPECT_EQ(label(orientation), QString::fromUtf8(text));
        EXPECT_EQ(orientationFromString(QString::fromUtf8(raw)), orientation);
        EXPECT_EQ(Json(orientation), Json(raw));
        EXPECT_EQ(Json(raw).get<PixelSize::Orientation>(), orientation);
    }
    EXPECT_EQ(orientationFromString(QStringLiteral("Portrait")), std::nullopt);
    EXPECT_EQ(orientationFromString(QString()), std::nullopt);
    EXPECT_THROW(Json("Portrait").get<PixelSize::Orientation>(), DecodingError);
    EXPECT_THROW(Json(0).get<PixelSize::Orientation>(), DecodingError);
}

TEST(PixelSizeTest, StoresValuesUnchangedAndComparesBothFields)
{
    const PixelSize size{-5, 70000};
    EXPECT_EQ(size.width, -5);
    EXPECT_EQ(size.height, 70000);
    EXPECT_EQ((PixelSize{4000, 3000}), (PixelSize{4000, 3000}));
    EXPECT_NE((PixelSize{4000, 3000}), (PixelSize{3000, 4000}));
    const QSet<PixelSize> set{PixelSize{4000, 3000}, PixelSize{3000, 4000}, PixelSize{4000, 3000}};
    EXPECT_EQ(set.size(), 2);
}

TEST(PixelSizeTest, JsonRoundTripAndRequiredKeys)
{
    const PixelSize size{6048, -4024};
    const Json j = size;
    EXPECT_EQ(json::compact(j), QByteArray(R"({"height":-4024,"width":6048})"));
    EXPECT_EQ(json::parse(json::compact(j)).get<PixelSize>(), size);

    for (const char* text :
         {R"({"width":1})", R"({"height":1})", R"({"width":1.5,"height":2})", R"({"width":"1","height":2})",
          R"({"width":9223372036854775808,"height":2})", R"([1,2])", "null"}) {
        EXPECT_THROW(json::parse(QByteArray(text)).get<PixelSize>(), DecodingError) << text;
    }
}
