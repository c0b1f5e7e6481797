#include "core/AppVersion.h"

#include <gtest/gtest.h>

#include <QString>

#include <limits>
#include <vector>

namespace kelvast {

TEST(AppVersionTest, ReadsDottedNumbers)
{
    struct Row {
        const char* text;
        std::optional<std::vector<qint64>> parts;
    };
    const std::vector<Row> rows = {
        {"2.1", std::vector<qint64>{2, 1}},
        {"2.1.3", std::vector<qint64>{2, 1, 3}},
        {"1..2", std::vector<qint64>{1, 2}},
        {".5", std::vector<qint64>{5}},
        {"5.", std::vector<qint64>{5}},
        {"1.-1", std::vector<qint64>{1, -1}},
        {"+2", std::vector<qint64>{2}},
        {"007", std::vector<qint64>{7}},
        {"9223372036854775807", std::vector<qint64>{9223372036854775807LL}},
        {"-9223372036854775808", std::vector<qint64>{std::numeric_limits<qint64>::min()}},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"", std::nullopt},
        {"...", std::nullopt},
        {"1.2b", std::nullopt},
        {" 1.2", std::nullopt},
        {"1.2 ", std::nullopt},
        {"Version 1.2", std::nullopt},
        {"1.+", std::nullopt},
        {"1.-", std::nullopt},
        {"1.+-2", std::nullopt},
        {"1.\u0661", std::nullopt}, // an Arabic-Indic digit is not a decimal digit here
    };
    for (const Row& row : rows) {
        const auto version = AppVersion::fromString(QString::fromUtf8(row.text));
        ASSERT_EQ(version.has_value(), row.parts.has_value()) << row.text;
        if (version) {
            EXPECT_EQ(std::vector<qint64>(version->parts.begin(), version->parts.end()), *row.parts) << row.text;
        }
    }
}

TEST(AppVersionTest, ComparesPartByPart)
{
    const auto v = [](const char* text) { return *AppVersion::fromString(QString::fromLatin1(text)); };
    EXPECT_EQ(v("2"), v("2.0"));
    EXPECT_EQ(v("2.0"), v("2.0.0"));
    EXPECT_EQ(qHash(v("2")), qHash(v("2.0")));
    EXPECT_EQ(qHash(v("2")), qHash(v("2.0.0")));
    EXPECT_EQ(qHash(v("0")), qHash(AppVersion{}));
    EXPECT_NE(qHash(v("2.1")), qHash(v("1.2")));
    EXPECT_GT(v("2.0.1"), v("2"));
    EXPECT_GT(v("2.0.1"), v("2.0.0"));
    EXPECT_LT(v("1.9"), v("1.10"));
    EXPECT_LT(v("1.-1"), v("1.0"));
    EXPECT_LT(v("1.-1"), v("1"));
    EXPECT_FALSE(v("1.2") < v("1.2.0"));
    EXPECT_FALSE(v("1.2.0") < v("1.2"));
    EXPECT_LE(v("1.2"), v("1.2.0"));
    EXPECT_GE(v("3"), v("2.99.99"));
    EXPECT_NE(v("1.2"), v("1.2.1"));
    EXPECT_EQ((v("7").major)(), 7);
    EXPECT_EQ((v("7").minor)(), 0);
    EXPECT_EQ((v("7.4.1").minor)(), 4);
    EXPECT_EQ((AppVersion{}.major)(), 0);
}

TEST(AppVersionTest, WhatsNewIsDueWhenMajorOrMinorGrew)
{
    struct Row {
        std::optional<const char*> lastSeen;
        const char* current;
        bool due;
    };
    const Row rows[] = {
        {std::nullopt, "2.0", false}, {"1.4.9", "1.5.0", true}, {"1.5.0", "1.5.3", false}, {"2.0", "1.9", false},
        {"1.5", "1.5", false},        {"beta", "2.0", false},   {"2.0", "beta", false},    {"1.9", "2.0", true},
        {"1.9.9", "2", true},         {"2.3", "3.0", true},     {"2.3", "2.10", true},     {"", "2.0", false},
    };
    for (const Row& row : rows) {
        const std::optional<QString> seen =
            row.lastSeen ? std::optional<QString>(QString::fromLatin1(*row.lastSeen)) : std::nullopt;
        EXPECT_EQ(WhatsNew::shouldShow(seen, QString::fromLatin1(row.current)), row.due)
            << (row.lastSeen ? *row.lastSeen : "(none)") << " -> " << row.current;
    }
}

} // namespace kelvast
