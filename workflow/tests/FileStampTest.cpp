#include "workflow/FileStamp.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace kelvast {

TEST(FileStampCacheTest, AValueIsFoundOnlyForTheSameStateOfTheFile)
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'772'357'400'250, Qt::UTC);
    FileStampCache<double> cache;
    cache.store(12.5, QStringLiteral("a.mov"), FileStamp(100, when));
    cache.store(0, QStringLiteral("b.mov"), FileStamp(100, std::nullopt));
    const struct {
        const char* path;
        FileStamp stamp;
        std::optional<double> value;
    } cases[] = {
        {"a.mov", FileStamp(100, when), 12.5},
        {"a.mov", FileStamp(101, when), std::nullopt}, // size changed
        {"a.mov", FileStamp(100, when.addMSecs(1)), std::nullopt}, // a millisecond later
        {"a.mov", FileStamp(100, std::nullopt), std::nullopt}, // time against none
        {"b.mov", FileStamp(100, std::nullopt), 0.0}, // two absent times match
        {"b.mov", FileStamp(100, when), std::nullopt},
        {"c.mov", FileStamp(100, when), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cache.value(QString::fromUtf8(c.path), c.stamp), c.value) << c.path;
}

TEST(FileStampCacheTest, StoredFormRoundTripsAndRefusesBrokenEntries)
{
    FileStampCache<double> cache;
    cache.store(3.25, QStringLiteral("2026/Alpen/a.mov"), FileStamp(7, QDateTime::fromSecsSinceEpoch(1000, Qt::UTC)));
    cache.store(0, QStringLiteral("b.mov"), FileStamp(9, std::nullopt));
    const Json stored = FileStampNumbers::toJson(cache);
    EXPECT_EQ(stored["entries"]["2026/Alpen/a.mov"]["stamp"]["modified"], 1000.0);
    EXPECT_FALSE(stored["entries"]["b.mov"]["stamp"].contains("modified"));
    EXPECT_EQ(FileStampNumbers::fromJson(json::parse(json::compact(stored))), cache);

    for (const char* broken :
         {R"({})", R"({"entries": {"a": {"value": 1}}})", R"({"entries": {"a": {"stamp": {"size": 1}}}})",
          R"({"entries": {"a": {"stamp": {"size": 1, "modified": "1000"}, "value": 1}}})"})
        EXPECT_THROW(FileStampNumbers::fromJson(json::parse(QByteArray(broken))), DecodingError) << broken;
}

TEST(FileStampCacheTest, EqualStampsHashAlikeAndATimeNeverEqualsNone)
{
    const FileStamp zero(5, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    FileStamp negativeZero(5, std::nullopt);
    negativeZero.modified = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(qHash(zero, 3), qHash(negativeZero, 3));

    const FileStamp none(5, std::nullopt);
    EXPECT_NE(zero, none); // time 0 against no time
    EXPECT_NE(qHash(zero, 3), qHash(none, 3));
    EXPECT_EQ(qHash(none, 3), qHash(FileStamp(5, std::nullopt), 3));
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'772'357'400'250, Qt::UTC);
    EXPECT_EQ(qHash(FileStamp(5, when)), qHash(FileStamp(5, when)));
    EXPECT_EQ(FileStamp(5, when).modified, 1'772'357'400.25);
    EXPECT_FALSE(FileStamp(5, QDateTime()).modified); // an invalid date is no time
}

TEST(FileStampCacheTest, CountsStaleEntriesAndPrunesToTheGivenPaths)
{
    FileStampCache<double> cache;
    cache.store(1, QStringLiteral("a"), FileStamp(1, std::nullopt));
    cache.store(2, QStringLiteral("b"), FileStamp(2, std::nullopt));
    cache.store(3, QStringLiteral("a"), FileStamp(3, std::nullopt)); // replaces
    EXPECT_EQ(cache.count(), 2);
    EXPECT_EQ(cache.value(QStringLiteral("a"), FileStamp(3, std::nullopt)), 3.0);
    EXPECT_FALSE(cache.value(QStringLiteral("a"), FileStamp(1, std::nullopt)));
    EXPECT_EQ(cache.count(), 2); // a miss leaves the stale entry

    cache.prune({QStringLiteral("b"), QStringLiteral("z")});
    EXPECT_EQ(cache.entries.keys(), QStringList{"b"});
    EXPECT_EQ(cache.value(QStringLiteral("b"), FileStamp(2, std::nullopt)), 2.0);
    cache.prune({});
    EXPECT_EQ(cache.count(), 0);
}

TEST(FileStampCacheTest, AStampWithoutTimeDecodesAndASizeMustBeWhole)
{
    const auto cache = FileStampNumbers::fromJson(
        json::parse(QByteArray(R"({"entries": {"a": {"stamp": {"size": 4}, "value": 2.5}}})")));
    EXPECT_EQ(cache.value(QStringLiteral("a"), FileStamp(4, std::nullopt)), 2.5);
    for (const char* broken : {R"({"entries": {"a": {"stamp": {"size": 1.5}, "value": 1}}})",
                               R"({"entries": {"a": {"stamp": {"size": "1"}, "value": 1}}})",
                               R"({"entries": {"a": {"stamp": {}, "value": 1}}})",
                               R"({"entries": {"a": {"stamp": {"size": 1}, "value": "x"}}})", R"({"entries": []})"})
        EXPECT_THROW(FileStampNumbers::fromJson(json::parse(QByteArray(broken))), DecodingError) << broken;
}

} // namespace kelvast
