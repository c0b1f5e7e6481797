#include "workflow/FileStamp.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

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

TEST(FileStampCacheTest, TheTextWrittenEntryByEntryIsTheWholeDocumentsText)
{
    FileStampCache<double> odd;
    for (const char* name : {"2026/Alpen/a.mov", "quote\"d\\back", "tab\tline\n", "Caf\xC3\xA9", "Cafe\xCC\x81",
                             "\xF0\x9F\x98\x80.mov", "\xEE\x80\x80.mov", "", "Z"})
        odd.store(1.5, QString::fromUtf8(name), FileStamp(7, QDateTime::fromMSecsSinceEpoch(1'000'250, Qt::UTC)));
    odd.store(-0.0, QString(QChar(0xDFFF)), FileStamp(3, std::nullopt));
    odd.store(2, QStringLiteral("?"), FileStamp(4, std::nullopt));
    FileStampCache<double> many;
    for (int i = 0; i < 1000; ++i)
        many.store(i / 3.0, QStringLiteral("%1/Tag/C%2.MP4").arg(2000 + i % 27).arg(i), FileStamp(i, std::nullopt));
    const FileStampCache<double> empty;
    for (const FileStampCache<double>* cache :
         std::initializer_list<const FileStampCache<double>*>{&odd, &many, &empty}) {
        const QByteArray whole = json::compact(FileStampNumbers::toJson(*cache));
        for (const std::size_t pieceBytes : {std::size_t(1), std::size_t(64), std::size_t(1) << 20}) {
            std::string written;
            int pieces = 0;
            EXPECT_TRUE(cache->encode([](const double& v) { return Json(v); },
                                      [&](const char* data, std::size_t size) {
                                          written.append(data, size);
                                          ++pieces;
                                          return true;
                                      },
                                      pieceBytes));
            EXPECT_EQ(QByteArray::fromStdString(written), whole) << pieceBytes;
            // One piece a member (two paths meet in one: a lone surrogate
            // is written as "?"), and the close.
            if (pieceBytes == 1) {
                EXPECT_EQ(pieces, qsizetype(json::parse(whole)["entries"].size()) + 1);
            }
        }
    }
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

    // Nothing stale: nothing changes, also in a copy made before.
    const FileStampCache<double> before = cache;
    cache.prune({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(cache, before);
    cache.prune({QStringLiteral("b"), QStringLiteral("z")});
    EXPECT_EQ(cache.entries.keys(), QStringList{"b"});
    EXPECT_EQ(before.count(), 2);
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

/// Runs a test in a time zone with daylight saving time.
class FileStampLocalTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_before = qgetenv("TZ");
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    void TearDown() override
    {
        if (m_hadZone)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_before;
    bool m_hadZone = false;
};

TEST_F(FileStampLocalTimeTest, ALocalTimeGivesTheSecondsOfItsMomentAlsoAroundClockChanges)
{
    // Local times as a listing gives them (from the moment), in ordinary
    // hours, across the spring gap and through the repeated autumn hour,
    // in an order that keeps switching hours.
    const QDateTime spring(QDate(2026, 3, 29), QTime(1, 0), QTimeZone::utc()); // 03:00 local after the change
    const QDateTime autumn(QDate(2026, 10, 25), QTime(0, 0), QTimeZone::utc()); // 02:00 local, summer time
    QList<QDateTime> moments;
    for (int minutes : {-185, -125, -61, -60, -59, -1, 0, 1, 59, 60, 61, 119, 120, 121, 185})
        for (const QDateTime& base : {spring, autumn})
            moments.append(base.addSecs(qint64(minutes) * 60).addMSecs(250));
    moments.append(QDateTime(QDate(2026, 7, 1), QTime(12, 30, 15, 500), QTimeZone::utc()));
    moments.append(QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc()));
    moments.append(QDateTime(QDate(2026, 7, 1), QTime(12, 45), QTimeZone::utc()));
    for (int round = 0; round < 2; ++round)
        for (const QDateTime& moment : moments) {
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(moment.toMSecsSinceEpoch(), Qt::LocalTime);
            ASSERT_EQ(local.timeSpec(), Qt::LocalTime);
            EXPECT_EQ(FileStamp(1, local), FileStamp(1, moment)) << local.toString(Qt::ISODateWithMs).toStdString();
        }
    // The two 02:30 of the autumn night are two moments.
    const QDateTime first = QDateTime::fromMSecsSinceEpoch(autumn.addSecs(1800).toMSecsSinceEpoch(), Qt::LocalTime);
    const QDateTime second = QDateTime::fromMSecsSinceEpoch(autumn.addSecs(5400).toMSecsSinceEpoch(), Qt::LocalTime);
    EXPECT_EQ(first.time(), second.time());
    EXPECT_EQ(*FileStamp(1, second).modified - *FileStamp(1, first).modified, 3600.0);
}

} // namespace kelvast
