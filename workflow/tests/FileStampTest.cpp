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

} // namespace kelvast
