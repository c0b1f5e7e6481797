#include "core/GridZoom.h"

#include "platform/Defaults.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace kelvast;

TEST(GridZoomTest, ArrowKeysInSections)
{
    struct Row {
        QList<qint64> sections;
        qint64 columns;
        std::optional<qint64> from;
        GridDirection direction;
        std::optional<qint64> expected;
    };
    const QList<qint64> fiveThree{5, 3};
    const Row rows[] = {
        {fiveThree, 4, 1, GridDirection::down, 4},
        {fiveThree, 4, 4, GridDirection::down, 5},
        {fiveThree, 4, 2, GridDirection::down, 4},
        {fiveThree, 4, 3, GridDirection::down, 4},
        {fiveThree, 4, 1, GridDirection::up, 1},
        {fiveThree, 4, 6, GridDirection::down, 6},
        {fiveThree, 4, 6, GridDirection::up, 4},
        {fiveThree, 4, 5, GridDirection::up, 4},
        {fiveThree, 4, 4, GridDirection::up, 0},
        {fiveThree, 4, 0, GridDirection::up, 0},
        {fiveThree, 4, 4, GridDirection::right, 5},
        {fiveThree, 4, 5, GridDirection::left, 4},
        {fiveThree, 4, 0, GridDirection::left, 0},
        {fiveThree, 4, 7, GridDirection::right, 7},
        {{2, 0, 3}, 2, 0, GridDirection::down, 2},
        {{2, 0, 3}, 2, 3, GridDirection::up, 1},
        {{2, 0, 3}, 2, 2, GridDirection::up, 0},
        {{3, -4, 3}, 2, 3, GridDirection::up, 2}, // a negative count holds nothing
        {{3, -4, 3}, 2, 5, GridDirection::right, 5},
        {{7}, 3, 1, GridDirection::down, 4},
        {{7}, 3, 5, GridDirection::down, 6},
        {{7}, 3, 6, GridDirection::up, 3},
        // Fewer than 2 columns: one column.
        {fiveThree, 0, 1, GridDirection::down, 2},
        {fiveThree, -5, 4, GridDirection::down, 5},
        {fiveThree, 1, 5, GridDirection::up, 4},
        // Nothing valid selected: the first item.
        {fiveThree, 4, std::nullopt, GridDirection::up, 0},
        {fiveThree, 4, 99, GridDirection::left, 0},
        {fiveThree, 4, 8, GridDirection::down, 0},
        {fiveThree, 4, -1, GridDirection::right, 0},
        // No items at all.
        {{}, 4, 0, GridDirection::down, std::nullopt},
        {{0, 0}, 4, std::nullopt, GridDirection::right, std::nullopt},
        {{-2, 1}, 4, 0, GridDirection::right, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(GridNavigation::next(r.from, r.direction, r.sections, r.columns), r.expected)
            << "from " << r.from.value_or(-100) << " dir " << int(r.direction) << " cols " << r.columns;
    }
}

TEST(GridZoomTest, HugeCountsDoNotOverflow)
{
    const qint64 big = std::numeric_limits<qint64>::max() - 10;
    const QList<qint64> sections{big, big};
    EXPECT_EQ(GridNavigation::next(0, GridDirection::down, sections, std::numeric_limits<qint64>::max()), big);
    EXPECT_EQ(GridNavigation::next(big + 1, GridDirection::up, sections, std::numeric_limits<qint64>::max()), 1);
    EXPECT_EQ(GridNavigation::next(0, GridDirection::down, sections, 2), 2);
    EXPECT_EQ(GridNavigation::next(3, GridDirection::up, sections, 2), 1);
}

TEST(GridZoomTest, ColumnsTilesAndThumbnails)
{
    const std::tuple<double, double, double, int> columnCases[] = {
        {1000, 150, 10, 6},
        {100, 150, 10, 1},
        {0, 150, 10, 1},
        {1000, 0, 10, 1},
        {-5, 150, 10, 1},
        {320, 150, 10, 2},
        {309, 150, 10, 1},
        {1000, 150, -150, 1},
        {std::nan(""), 150, 10, 1},
        {1e12, 1, 0, std::numeric_limits<int>::max()},
        {1e300, 1e-300, 0, 1},
    };
    for (const auto& [width, minimum, spacing, expected] : columnCases)
        EXPECT_EQ(GridNavigation::columns(width, minimum, spacing), expected)
            << width << " " << minimum << " " << spacing;

    EXPECT_NEAR(GridZoom::tileWidth(1000, 6, 10), 158.3333333, 1e-6);
    EXPECT_DOUBLE_EQ(GridZoom::tileWidth(1000, 1, 10), 1000);
    EXPECT_DOUBLE_EQ(GridZoom::tileWidth(1000, 0, 10), 1000);
    EXPECT_DOUBLE_EQ(GridZoom::tileWidth(0, 6, 10), 0);
    EXPECT_DOUBLE_EQ(GridZoom::tileWidth(-1, 6, 10), 0);

    const std::pair<double, int> sides[] = {{110, 110}, {110.5, 220}, {220, 220}, {300, 360}, {360, 360},
                                            {361, 540}, {5000, 540},  {0, 220},   {-3, 220},  {1, 110}};
    for (const auto& [tile, side] : sides)
        EXPECT_EQ(GridZoom::thumbnailSide(tile), side) << tile;
    EXPECT_EQ(GridZoom::thumbnailSides, (std::array<int, 4>{110, 220, 360, 540}));
}

TEST(GridZoomTest, ZoomSteps)
{
    const std::pair<int, GridZoom::Layout> layouts[] = {
        {0, GridZoom::Layout::grid(3)}, {1, GridZoom::Layout::grid(4)},  {2, GridZoom::Layout::grid(6)},
        {3, GridZoom::Layout::grid(8)}, {4, GridZoom::Layout::grid(11)}, {5, GridZoom::Layout::grid(14)},
        {6, GridZoom::Layout::days()},
    };
    for (const auto& [step, layout] : layouts) {
        const GridZoom zoom = GridZoom::atStep(step);
        EXPECT_EQ(zoom.step, step);
        EXPECT_EQ(zoom.layout(), layout);
        EXPECT_EQ(zoom.isCompact(), step >= 4);
    }
    EXPECT_EQ(GridZoom::Layout::grid(6).columns(), 6);
    EXPECT_FALSE(GridZoom::Layout::days().columns());
    EXPECT_EQ((GridZoom::Layout{GridZoom::Layout::Kind::days, 5}), GridZoom::Layout::days());
    EXPECT_NE(GridZoom::Layout::grid(6), GridZoom::Layout::grid(8));
    EXPECT_EQ(qHash(GridZoom::Layout{GridZoom::Layout::Kind::days, 5}), qHash(GridZoom::Layout::days()));

    EXPECT_EQ(GridZoom::standard().step, 2);
    EXPECT_EQ(GridZoom().step, 2);
    EXPECT_EQ(GridZoom::defaultsKey(), QStringLiteral("gridZoom"));

    const std::pair<std::optional<qint64>, int> stored[] = {
        {std::nullopt, 2}, {-1, 2}, {7, 2}, {6, 6}, {0, 0}, {std::numeric_limits<qint64>::min(), 2}};
    for (const auto& [value, step] : stored)
        EXPECT_EQ(GridZoom::fromStored(value).step, step) << value.value_or(-99);
    EXPECT_EQ(GridZoom::atStep(9).step, 6);
    EXPECT_EQ(GridZoom::atStep(-3).step, 0);

    EXPECT_FALSE(GridZoom::atStep(0).zoomedIn());
    EXPECT_EQ(GridZoom::atStep(1).zoomedIn(), GridZoom::atStep(0));
    EXPECT_FALSE(GridZoom::atStep(6).zoomedOut());
    EXPECT_EQ(GridZoom::atStep(5).zoomedOut(), GridZoom::atStep(6));

    EXPECT_EQ(GridZoom::atStep(1).zoomed(2).step, 0);
    EXPECT_EQ(GridZoom::atStep(3).zoomed(-10).step, 6);
    EXPECT_EQ(GridZoom::atStep(3).zoomed(1).step, 2);
    EXPECT_EQ(GridZoom::atStep(3).zoomed(std::numeric_limits<qint64>::min()).step, 6);
    EXPECT_EQ(GridZoom::atStep(3).zoomed(std::numeric_limits<qint64>::max()).step, 0);
}

TEST(GridZoomTest, PinchAndSpread)
{
    const std::pair<double, int> pinches[] = {
        {1.3, 1},         {1.69, 2}, {1.29, 0},  {0.7, -1},     {1.0, 0},
        {0, 0},           {-2, 0},   {2.197, 3}, {1 / 1.3, -1}, {std::numeric_limits<double>::infinity(), 0},
        {std::nan(""), 0}};
    for (const auto& [factor, steps] : pinches)
        EXPECT_EQ(GridZoom::pinchSteps(factor), steps) << factor;

    const std::tuple<qint64, qint64, QList<qint64>> spreads[] = {
        {10, 4, {1, 3, 6, 8}}, {3, 5, {0, 1, 2}},    {7, 1, {3}}, {0, 3, {}}, {3, 0, {}},
        {-1, 3, {}},           {4, 4, {0, 1, 2, 3}},
    };
    for (const auto& [count, limit, indices] : spreads)
        EXPECT_EQ(GridZoom::spread(count, limit), indices) << count << " " << limit;
}

struct GridZoomDefaultsTest : ::testing::Test {
    QTemporaryDir dir;
    platform::Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
};

TEST_F(GridZoomDefaultsTest, StepRoundTripsAsAnInteger)
{
    EXPECT_EQ(GridZoom::read(defaults), GridZoom::standard());
    GridZoom::atStep(5).write(defaults);
    EXPECT_EQ(defaults.integer(QStringLiteral("gridZoom")), 5);
    ASSERT_TRUE(defaults.sync());
    platform::Defaults reopened(defaults.filePath());
    EXPECT_EQ(GridZoom::read(reopened).step, 5);

    defaults.setString(QStringLiteral("gridZoom"), QStringLiteral("5"));
    EXPECT_EQ(GridZoom::read(defaults), GridZoom::standard());
    defaults.setDouble(QStringLiteral("gridZoom"), 4.0);
    EXPECT_EQ(GridZoom::read(defaults), GridZoom::standard());
    defaults.setInteger(QStringLiteral("gridZoom"), 12);
    EXPECT_EQ(GridZoom::read(defaults), GridZoom::standard());
}
