#include "core/PerceptualHash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace kelvast;

namespace {

// A 9 × 8 grid whose value at (row, column) is `value(row, column)`.
template <typename F> std::vector<float> perceptualGrid(F value)
{
    std::vector<float> grid;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 9; ++column)
            grid.push_back(value(row, column));
    return grid;
}

} // namespace

TEST(PerceptualHashTest, Constants)
{
    EXPECT_EQ(PerceptualHash::width, 9);
    EXPECT_EQ(PerceptualHash::height, 8);
    EXPECT_EQ(PerceptualHash::sameSubject, 10);
}

TEST(PerceptualHashTest, DifferenceHashOfSimpleGrids)
{
    struct Case {
        const char* name;
        std::vector<float> grid;
        std::uint64_t bits;
    };
    const std::vector<Case> cases{
        {"falling", perceptualGrid([](int, int c) { return float(100 - c); }), ~std::uint64_t(0)},
        {"constant", perceptualGrid([](int, int) { return 0.5f; }), 0},
        {"rising", perceptualGrid([](int, int c) { return float(c); }), 0},
        // Only the top-left pair falls: bit 63.
        {"top left", perceptualGrid([](int r, int c) { return r == 0 && c == 1 ? -1.0f : 0.0f; }),
         std::uint64_t(1) << 63},
        // Only the bottom-right pair (columns 7 and 8 of row 7) falls: bit 0.
        {"bottom right", perceptualGrid([](int r, int c) { return r == 7 && c == 8 ? -1.0f : 0.0f; }), 1},
        // Row 1 falls everywhere: the second byte from the top.
        {"row 1", perceptualGrid([](int r, int c) { return r == 1 ? float(-c) : 0.0f; }), std::uint64_t(0xFF) << 48},
        // Column 0 of each row is brighter than column 1: the highest bit of every byte.
        {"column 0", perceptualGrid([](int, int c) { return c == 0 ? 1.0f : 0.0f; }), 0x8080808080808080ull},
        // Only the order counts, not the scale.
        {"scale", perceptualGrid([](int, int c) { return c == 4 ? 1e30f : -1e30f; }), 0x0808080808080808ull},
        // NaN compares as not smaller on either side.
        {"nan", perceptualGrid([](int, int c) { return c == 3 ? std::nanf("") : float(100 - c); }),
         0xCFCFCFCFCFCFCFCFull},
    };
    for (const Case& c : cases) {
        const auto hash = PerceptualHash::dHash(c.grid, 9, 8);
        ASSERT_TRUE(hash.has_value()) << c.name;
        EXPECT_EQ(hash->bits, c.bits) << c.name << std::hex << " got " << hash->bits;
    }
}

TEST(PerceptualHashTest, DifferenceHashNeedsExactlyANineByEightGrid)
{
    const std::vector<float> grid71(71, 1.0f);
    const std::vector<float> grid72(72, 1.0f);
    const std::vector<float> grid73(73, 1.0f);
    EXPECT_EQ(PerceptualHash::dHash(grid71, 9, 8), std::nullopt);
    EXPECT_EQ(PerceptualHash::dHash(grid73, 9, 8), std::nullopt);
    EXPECT_EQ(PerceptualHash::dHash(grid72, 8, 9), std::nullopt);
    EXPECT_EQ(PerceptualHash::dHash(grid72, 9, 9), std::nullopt);
    EXPECT_EQ(PerceptualHash::dHash({}, 9, 8), std::nullopt);
    EXPECT_EQ(PerceptualHash::dHash(grid72, 9, 8), PerceptualHash{0});
}

TEST(PerceptualHashTest, DistanceCountsDifferingBits)
{
    const PerceptualHash zeros{0};
    const PerceptualHash ones{~std::uint64_t(0)};
    const PerceptualHash some{0xF0F0'0000'0000'0001ull};
    EXPECT_EQ(some.distance(some), 0);
    EXPECT_EQ(zeros.distance(ones), 64);
    EXPECT_EQ(ones.distance(zeros), 64);
    EXPECT_EQ(zeros.distance(some), 9);
    EXPECT_EQ(some.distance(zeros), 9);
    EXPECT_EQ(ones.distance(some), 55);
}

TEST(PerceptualHashTest, JsonKeepsAllSixtyFourBits)
{
    const PerceptualHash high{0x8000'0000'0000'0001ull};
    const QByteArray text = json::compact(Json(high));
    EXPECT_EQ(text, QByteArray(R"({"bits":9223372036854775809})"));
    EXPECT_EQ(json::parse(text).get<PerceptualHash>(), high);

    const PerceptualHash all{std::numeric_limits<std::uint64_t>::max()};
    EXPECT_EQ(json::parse(json::compact(Json(all))).get<PerceptualHash>(), all);
    EXPECT_EQ(json::parse(R"({"bits":0})").get<PerceptualHash>(), PerceptualHash{0});
    EXPECT_EQ(Json({{"bits", 42}}).get<PerceptualHash>(), PerceptualHash{42});

    for (const char* bad : {R"({})", R"({"bits":-1})", R"({"bits":1.5})", R"({"bits":"1"})",
                            R"({"bits":18446744073709551616})", R"(17)"}) {
        EXPECT_THROW(json::parse(QByteArray(bad)).get<PerceptualHash>(), DecodingError) << bad;
    }
}
