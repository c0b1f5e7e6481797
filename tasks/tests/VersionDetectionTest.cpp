#include "tasks/VersionDetection.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

namespace kelvast::tasks {

namespace version_detection_test {

QList<AssignmentVersion> versionsOf(std::initializer_list<std::pair<qint64, const char*>> list)
{
    QList<AssignmentVersion> versions;
    for (const auto& [number, file] : list)
        versions.append(AssignmentVersion(number, QString::fromUtf8(file), testing::utc(2026, 1, 1)));
    return versions;
}

TEST(VersionDetection, NumberInName)
{
    const struct {
        const char* name;
        std::optional<qint64> number;
    } cases[] = {
        {"Reise_v2.jpg", 2},
        {"Reise-V12.tif", 12},
        {"v3.mov", 3},
        {"Reise v4 final.jpg", 4},
        {"Reise.v5.jpg", 5},
        {"Reise_v007.jpg", 7},
        {"Reise_v999.mp4", 999},
        {"Reise_v2.5.jpg", 2},
        {"Reise_v2_v3.jpg", 2},
        {"Reise_v0.jpg", 0},
        {"Reisev2.jpg", {}},
        {"Reise_v1000.jpg", {}},
        {"Reise_v2a.jpg", {}},
        {"Reise_v2", 2},
        {".v2", 2},
        {"Reise_v\u0663.jpg", {}},
        {"Reise_v\uFF12.jpg", {}},
        {"Reise.jpg", {}},
        {"Reise_v2.jpg.mov", 2},
        {"x_v2.", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionDetection::number(QString::fromUtf8(c.name)), c.number) << c.name;
}

TEST(VersionDetection, NewVersions)
{
    const QDateTime at = testing::utc(2026, 5, 1, 12);
    const struct {
        const char* name;
        QStringList listed;
        QList<AssignmentVersion> existing;
        QList<std::pair<qint64, QString>> expected;
    } cases[] = {
        {"taken numbers move on",
         {"b.jpg", "a_v2.jpg"},
         versionsOf({{1, "x_v1.jpg"}, {2, "x_v2.jpg"}}),
         {{3, "a_v2.jpg"}, {4, "b.jpg"}}},
        {"two files claim the same number",
         {"Reise_v5.jpg", "Schnitt_v5.mov"},
         {},
         {{5, "Reise_v5.jpg"}, {6, "Schnitt_v5.mov"}}},
        {"v0 counts as unmarked", {"Reise_v0.jpg"}, versionsOf({{4, "a.jpg"}}), {{5, "Reise_v0.jpg"}}},
        {"unmarked files in file browser order",
         {"Bild 10.jpg", "Bild 2.jpg", "bild 1.png"},
         {},
         {{1, "bild 1.png"}, {2, "Bild 2.jpg"}, {3, "Bild 10.jpg"}}},
        {"hidden, lock and other files", {".DS_Store", "~lock.tif", "notes.txt", "._a.jpg"}, {}, {}},
        {"known names in other letter case",
         {"REISE_V1.JPG", "Reise_v2.jpg"},
         versionsOf({{1, "Reise_v1.jpg"}}),
         {{2, "Reise_v2.jpg"}}},
        {"empty listing", {}, versionsOf({{1, "a.jpg"}}), {}},
        {"no plain file names", {"sub/a.jpg", "", ".."}, {}, {}},
        {"a marked number above the used ones is kept",
         {"c.jpg", "a_v9.jpg"},
         versionsOf({{1, "x.jpg"}}),
         {{9, "a_v9.jpg"}, {10, "c.jpg"}}},
    };
    for (const auto& c : cases) {
        const QList<AssignmentVersion> found = VersionDetection::newVersions(c.listed, c.existing, at);
        QList<std::pair<qint64, QString>> got;
        for (const AssignmentVersion& version : found) {
            got.append({version.number, version.file});
            EXPECT_EQ(version.detected, at) << c.name;
            EXPECT_TRUE(version.notes.isEmpty());
            EXPECT_FALSE(version.approved);
            EXPECT_FALSE(version.approvedBy);
            EXPECT_FALSE(version.approvedAt);
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(VersionDetection, LargestStoredNumberDoesNotOverflow)
{
    const auto existing = versionsOf({{std::numeric_limits<qint64>::max(), "a.jpg"}, {1, "b.jpg"}});
    const auto found = VersionDetection::newVersions({QStringLiteral("c.jpg")}, existing, testing::utc(2026, 1, 2));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].number, 2);
}

} // namespace version_detection_test

} // namespace kelvast::tasks
