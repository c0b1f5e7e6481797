#include "core/UnitRect.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <limits>

using namespace kelvast;

namespace {

void expectUnitRectNear(const std::optional<UnitRect>& actual, const UnitRect& expected, const char* what)
{
    ASSERT_TRUE(actual.has_value()) << what;
    EXPECT_DOUBLE_EQ(actual->x, expected.x) << what;
    EXPECT_DOUBLE_EQ(actual->y, expected.y) << what;
    EXPECT_DOUBLE_EQ(actual->width, expected.width) << what;
    EXPECT_DOUBLE_EQ(actual->height, expected.height) << what;
}

} // namespace

TEST(UnitRectTest, EdgesCentresAndArea)
{
    const UnitRect r{0.1, 0.2, 0.3, 0.4};
    EXPECT_DOUBLE_EQ(r.minX(), 0.1);
    EXPECT_DOUBLE_EQ(r.minY(), 0.2);
    EXPECT_DOUBLE_EQ(r.maxX(), 0.4);
    EXPECT_DOUBLE_EQ(r.maxY(), 0.6000000000000001);
    EXPECT_DOUBLE_EQ(r.midX(), 0.25);
    EXPECT_DOUBLE_EQ(r.midY(), 0.4);
    EXPECT_DOUBLE_EQ(r.area(), 0.12);
    EXPECT_EQ(UnitRect::full, (UnitRect{0, 0, 1, 1}));
    EXPECT_EQ(UnitRect::full.area(), 1.0);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ((UnitRect{0, 0, -0.5, 0.5}.area()), 0.0);
    EXPECT_EQ((UnitRect{0, 0, 0.5, -0.5}.area()), 0.0);
    EXPECT_EQ((UnitRect{0, 0, nan, 0.5}.area()), 0.0);
    EXPECT_EQ((UnitRect{0, 0, 0.5, nan}.area()), 0.0);
}

TEST(UnitRectTest, ContainsWithTolerance)
{
    struct Case {
        UnitRect outer;
        UnitRect inner;
        bool expected;
    };
    const Case cases[]{
        {UnitRect::full, UnitRect::full, true},
        {UnitRect::full, {0.25, 0.25, 0.5, 0.5}, true},
        {UnitRect::full, {0, 0, 0, 0}, true},
        {UnitRect::full, {-0.0000000005, 0, 1, 1}, true},
        {UnitRect::full, {0, -0.0000000005, 1, 1}, true},
        {UnitRect::full, {0, 0, 1.0000000005, 1}, true},
        {UnitRect::full, {0, 0, 1, 1.0000000005}, true},
        {UnitRect::full, {-0.000001, 0, 1, 1}, false},
        {UnitRect::full, {0, -0.000001, 1, 1}, false},
        {UnitRect::full, {0, 0, 1.000001, 1}, false},
        {UnitRect::full, {0, 0, 1, 1.000001}, false},
        {{0.25, 0.25, 0.5, 0.5}, UnitRect::full, false},
        {{0.5, 0.5, 0.1, 0.1}, {0.55, 0.55, 0.1, 0.1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.outer.contains(c.inner), c.expected)
            << c.inner.x << " " << c.inner.y << " " << c.inner.width << " " << c.inner.height;
    }
}

TEST(UnitRectTest, IntersectionNeedsARealOverlap)
{
    const UnitRect left{0, 0, 0.5, 1};
    const UnitRect right{0.5, 0, 0.5, 1};
    EXPECT_EQ(left.intersection(right), std::nullopt);
    EXPECT_EQ((UnitRect{0, 0, 0.5, 0.5}.intersection(UnitRect{0.5, 0.5, 0.5, 0.5})), std::nullopt);
    EXPECT_EQ((UnitRect{0, 0, 0.2, 0.2}.intersection(UnitRect{0.6, 0.6, 0.2, 0.2})), std::nullopt);
    EXPECT_EQ((UnitRect{0.2, 0.2, 0, 0.5}.intersection(UnitRect::full)), std::nullopt);

    expectUnitRectNear(UnitRect{0, 0, 0.6, 0.6}.intersection(UnitRect{0.4, 0.5, 0.6, 0.5}), {0.4, 0.5, 0.2, 0.1},
                       "overlap");
    // Clipped to the picture.
    expectUnitRectNear(UnitRect{-0.2, 0.8, 0.5, 0.5}.intersection(UnitRect::full), {0, 0.8, 0.3, 0.2}, "clip");
    expectUnitRectNear(UnitRect::full.intersection(UnitRect{0.1, 0.1, 0.2, 0.2}), {0.1, 0.1, 0.2, 0.2}, "inside");
}

TEST(UnitRectTest, UnionSpansBoth)
{
    const UnitRect left{0, 0, 0.5, 1};
    const UnitRect right{0.5, 0, 0.5, 1};
    EXPECT_EQ(left.union_(right), UnitRect::full);
    EXPECT_EQ(right.union_(left), UnitRect::full);
    const UnitRect r{0.1, 0.2, 0.3, 0.4};
    EXPECT_EQ(r.union_(r), r);
    EXPECT_EQ(r.union_(UnitRect::full), UnitRect::full);
    EXPECT_EQ(UnitRect::full.union_(r), UnitRect::full);
    expectUnitRectNear(UnitRect{0.1, 0.6, 0.2, 0.2}.union_(UnitRect{0.5, 0.1, 0.1, 0.1}), {0.1, 0.1, 0.5, 0.7},
                       "apart");
}

TEST(UnitRectTest, RelativeToAFrame)
{
    const UnitRect r{0.25, 0.25, 0.5, 0.5};
    expectUnitRectNear(r.relative(UnitRect{0, 0, 0.5, 0.5}), {0.5, 0.5, 0.5, 0.5}, "top left frame");
    expectUnitRectNear(r.relative(UnitRect{0.5, 0.5, 0.5, 0.5}), {0, 0, 0.5, 0.5}, "bottom right frame");
    expectUnitRectNear(r.relative(UnitRect::full), r, "full frame");
    expectUnitRectNear(UnitRect::full.relative(r), UnitRect::full, "covers the frame");
    EXPECT_EQ(r.relative(UnitRect{0, 0, 0, 1}), std::nullopt);
    EXPECT_EQ(r.relative(UnitRect{0, 0, 1, 0}), std::nullopt);
    EXPECT_EQ(r.relative(UnitRect{0, 0, -1, 1}), std::nullopt);
    EXPECT_EQ(r.relative(UnitRect{0, 0, std::numeric_limits<double>::quiet_NaN(), 1}), std::nullopt);
    EXPECT_EQ(r.relative(UnitRect{0.8, 0.8, 0.2, 0.2}), std::nullopt);
    EXPECT_EQ(r.relative(UnitRect{0.75, 0, 0.25, 1}), std::nullopt); // only an edge
}

TEST(UnitRectTest, VerticalFlip)
{
    const UnitRect r{0.1, 0.2, 0.3, 0.4};
    expectUnitRectNear(r.flippedVertically(), {0.1, 0.4, 0.3, 0.4}, "flip");
    expectUnitRectNear(r.flippedVertically().flippedVertically(), r, "flip twice");
    EXPECT_EQ(UnitRect::full.flippedVertically(), UnitRect::full);
}

TEST(UnitRectTest, EqualityHashAndJson)
{
    const UnitRect r{0.1, 0.2, 0.3, 0.4};
    EXPECT_NE(r, (UnitRect{0.1, 0.2, 0.3, 0.5}));
    EXPECT_EQ((QSet<UnitRect>{r, r, UnitRect::full}.size()), 2);

    const Json j = r;
    EXPECT_EQ(json::compact(j), QByteArray(R"({"height":0.4,"width":0.3,"x":0.1,"y":0.2})"));
    EXPECT_EQ(json::parse(json::compact(j)).get<UnitRect>(), r);
    EXPECT_EQ(json::parse(R"({"x":0,"y":1,"width":-2,"height":3})").get<UnitRect>(), (UnitRect{0, 1, -2, 3}));
    for (const char* bad : {R"({"x":0,"y":0,"width":1})", R"({"x":0,"y":0,"width":1,"height":"1"})",
                            R"({"x":null,"y":0,"width":1,"height":1})", "[0,0,1,1]"}) {
        EXPECT_THROW(json::parse(QByteArray(bad)).get<UnitRect>(), DecodingError) << bad;
    }
}
