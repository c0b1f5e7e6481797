#include "workflow/BurstGrouper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvast {

namespace burst_grouper_test {

using BurstGrouper::Shot;

// Seconds after 10:00:00 UTC on 3 October 2025.
QDateTime second(double s)
{
    return QDateTime::fromString(QStringLiteral("2025-10-03T10:00:00Z"), Qt::ISODate).addMSecs(std::llround(s * 1000));
}

Shot shot(const char* path, std::optional<double> s, const char* device = "A7")
{
    return Shot{QString::fromLatin1(path), s ? std::optional(second(*s)) : std::nullopt,
                device ? std::optional(QString::fromLatin1(device)) : std::nullopt};
}

QList<QStringList> groups(std::initializer_list<std::initializer_list<const char*>> list)
{
    QList<QStringList> result;
    for (const auto& group : list) {
        QStringList paths;
        for (const char* path : group)
            paths.append(QString::fromLatin1(path));
        result.append(paths);
    }
    return result;
}

TEST(BurstGrouperTest, Groups)
{
    struct Row {
        const char* name;
        QList<Shot> shots;
        double maxGap;
        QList<QStringList> expected;
    };
    const Row rows[] = {
        {"empty", {}, 2, {}},
        {"a chain of close shots", {shot("a", 0), shot("b", 1.5), shot("c", 3.0)}, 2, groups({{"a", "b", "c"}})},
        {"2.5 s later starts a group",
         {shot("d", 5.5), shot("a", 0), shot("c", 3.0), shot("b", 1.5)},
         2,
         groups({{"a", "b", "c"}, {"d"}})},
        {"exactly the gap", {shot("a", 0), shot("b", 2)}, 2, groups({{"a", "b"}})},
        {"just over the gap", {shot("a", 0), shot("b", 2.001)}, 2, groups({{"a"}, {"b"}})},
        {"a zero gap keeps equal times",
         {shot("b", 1), shot("a", 1), shot("c", 1.001)},
         0,
         groups({{"a", "b"}, {"c"}})},
        {"two devices at one second", {shot("a", 1, "A7"), shot("b", 1, "iPhone")}, 2, groups({{"a"}, {"b"}})},
        {"interleaved devices break each other's groups",
         {shot("a1", 0, "A7"), shot("b1", 0.5, "iPhone"), shot("a2", 1, "A7"), shot("b2", 1.5, "iPhone")},
         2,
         groups({{"a1"}, {"b1"}, {"a2"}, {"b2"}})},
        {"same time and device, by path", {shot("z", 4), shot("m", 4), shot("a", 4)}, 2, groups({{"a", "m", "z"}})},
        {"undated shots last, in input order, alone",
         {shot("u2", std::nullopt), shot("a", 0), shot("u1", std::nullopt), shot("b", 1)},
         2,
         groups({{"a", "b"}, {"u2"}, {"u1"}})},
        {"an unknown device beside a known one",
         {shot("a", 0, "A7"), shot("b", 1, nullptr), shot("c", 2, nullptr)},
         2,
         groups({{"a"}, {"b", "c"}})},
        {"groups in the order of their first shot",
         {shot("late", 100), shot("x", 10, "iPhone"), shot("y", 11, "iPhone"), shot("early", 0)},
         2,
         groups({{"early"}, {"x", "y"}, {"late"}})},
    };
    for (const Row& row : rows)
        EXPECT_EQ(BurstGrouper::group(row.shots, row.maxGap), row.expected) << row.name;
}

TEST(BurstGrouperTest, EveryShotInExactlyOneGroup)
{
    QList<Shot> shots;
    for (int i = 0; i < 500; ++i) {
        const char* devices[] = {"A7", "iPhone", nullptr};
        const std::optional<double> s = i % 17 == 0 ? std::nullopt : std::optional(double((i * 7919) % 600) / 3.0);
        shots.append(Shot{QStringLiteral("IMG_%1").arg(i), s ? std::optional(second(*s)) : std::nullopt,
                          devices[i % 3] ? std::optional(QString::fromLatin1(devices[i % 3])) : std::nullopt});
    }
    const QList<QStringList> result = BurstGrouper::group(shots, 2);
    QStringList all;
    for (const QStringList& group : result) {
        EXPECT_FALSE(group.isEmpty());
        all += group;
    }
    all.sort();
    QStringList expected;
    for (const Shot& s : shots)
        expected.append(s.path);
    expected.sort();
    EXPECT_EQ(all, expected);
}

} // namespace burst_grouper_test
} // namespace kelvast
