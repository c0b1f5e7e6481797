#include "sync/NightLog.h"

#include "core/GermanFormat.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace kelvast;

namespace kelvast::nightlogtest {
inline QDateTime at(qint64 secondsAfterStart)
{
    return QDateTime::fromSecsSinceEpoch(1767225600 + secondsAfterStart, Qt::UTC);
}
} // namespace kelvast::nightlogtest

TEST(NightLogTest, EventsFailedNamesAndPause)
{
    using kelvast::nightlogtest::at;
    NightLog log(at(0), 10, 10000);
    EXPECT_TRUE(log.isRunning());
    for (int i = 1; i <= 201; ++i)
        log.note(QStringLiteral("Ereignis %1").arg(i), at(i));
    ASSERT_EQ(log.events.size(), 200);
    EXPECT_EQ(log.events.first().text, QStringLiteral("Ereignis 2"));
    EXPECT_EQ(log.events.last().text, QStringLiteral("Ereignis 201"));

    log.record(2, 500, {QStringLiteral("b.jpg"), QStringLiteral("a.jpg")});
    log.record(1, 250, {QStringLiteral("a.jpg"), QStringLiteral("c.jpg")});
    EXPECT_EQ(log.failedNames,
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    EXPECT_EQ(log.uploadedFiles, 3);
    EXPECT_EQ(log.uploadedBytes, 750);

    QStringList many;
    for (int i = 0; i < 60; ++i)
        many.append(QStringLiteral("f%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    NightLog other(at(0), 1, 1);
    other.record(0, 0, many);
    EXPECT_EQ(other.failedNames, many.mid(0, 50));

    log.pause(at(100), at(50));
    EXPECT_TRUE(log.isPaused(at(99)));
    EXPECT_FALSE(log.isPaused(at(100)));
    EXPECT_TRUE(log.isPaused(at(-3600))); // a clock set back stays inside the pause
    log.resume(at(60));
    EXPECT_FALSE(log.isPaused(at(61)));
}

TEST(NightLogTest, UploadedByComparison)
{
    using kelvast::nightlogtest::at;
    struct Case {
        qint64 uploaded;
        std::optional<qint64> open;
        qint64 expected;
    };
    const Case cases[] = {
        {5000, 4000, 6000}, {7000, 4000, 7000}, {0, 12000, 0}, {300, std::nullopt, 300}, {-5, std::nullopt, 0}};
    for (const Case& c : cases) {
        NightLog log(at(0), 3, 10000);
        log.uploadedBytes = c.uploaded;
        if (c.open)
            log.recordOpen(*c.open);
        EXPECT_EQ(log.uploadedByComparison(), c.expected) << c.uploaded;
    }
}

TEST(NightLogTest, HeadlineAndDetail)
{
    using kelvast::nightlogtest::at;
    NightLog log(at(0), 1234, 5000000000);
    log.record(1, 1500000, {});
    EXPECT_EQ(log.headline(), QStringLiteral("1 von 1.234 Dateien sind hochgeladen."));
    // Running: measured up to now; hours already end with a period.
    EXPECT_EQ(log.detail(at(7200)), GermanFormat::bytes(1500000) + QStringLiteral(" in etwa 2 Std."));
    EXPECT_EQ(log.detail(at(600)), GermanFormat::bytes(1500000) + QStringLiteral(" in etwa 10 Min."));

    log.finish(NightLog::Outcome::gaveUp(QStringLiteral("1 Datei kamen auch nach mehreren Versuchen nicht an.")),
               at(120));
    EXPECT_FALSE(log.isRunning());
    EXPECT_EQ(log.headline(), QStringLiteral("1 von 1.234 Dateien sind hochgeladen."));
    EXPECT_TRUE(
        log.detail(at(99999)).endsWith(QStringLiteral("Min. 1 Datei kamen auch nach mehreren Versuchen nicht an.")));

    log.finish(NightLog::Outcome::stopped(), at(120));
    EXPECT_TRUE(log.detail(at(0)).endsWith(QStringLiteral(" Angehalten. Der Rest kommt beim nächsten Sichern.")));

    log.finish(NightLog::Outcome::done(), at(30));
    EXPECT_EQ(log.headline(), QStringLiteral("Über Nacht hochgeladen: 1 Datei."));
    EXPECT_EQ(log.detail(at(0)),
              GermanFormat::bytes(1500000) + QStringLiteral(" in weniger als 1 Min. Alles liegt jetzt zweimal."));
    log.uploadedFiles = 2000;
    EXPECT_EQ(log.headline(), QStringLiteral("Über Nacht hochgeladen: 2.000 Dateien."));
}

TEST(NightLogTest, StoredForm)
{
    using kelvast::nightlogtest::at;
    NightLog log(at(0), 3, 300);
    log.note(QStringLiteral("Start"), at(1));
    log.record(1, 100, {QStringLiteral("x.jpg")});
    log.pause(at(500), at(2));
    log.recordOpen(200);
    log.finish(NightLog::Outcome::gaveUp(QStringLiteral("Grund")), at(900));
    EXPECT_EQ(NightLog::decoded(log.encoded()), log);

    const Json written = log.toJson();
    EXPECT_EQ(written["outcome"], Json::parse(R"({"gaveUp":{"_0":"Grund"}})"));
    EXPECT_DOUBLE_EQ(written["started"].get<double>(), 1767225600.0 - 978307200.0);

    const NightLog fresh(at(0), 1, 1);
    const NightLog read = NightLog::decoded(fresh.encoded());
    EXPECT_EQ(read, fresh);
    EXPECT_TRUE(read.isRunning());
    EXPECT_FALSE(read.finished || read.pausedUntil || read.openBytes);

    Json twoCases = fresh.toJson();
    twoCases["outcome"] = Json::parse(R"({"done":{},"stopped":{}})");
    EXPECT_THROW(NightLog::decoded(json::compact(twoCases)), DecodingError);
    Json extraKey = fresh.toJson();
    extraKey["outcome"] = Json::parse(R"({"done":{},"sonst":1})");
    EXPECT_EQ(NightLog::decoded(json::compact(extraKey)).outcome, NightLog::Outcome::done());
    Json missing = fresh.toJson();
    missing.erase("events");
    EXPECT_THROW(NightLog::decoded(json::compact(missing)), DecodingError);
    Json wrongType = fresh.toJson();
    wrongType["plannedBytes"] = "viel";
    EXPECT_THROW(NightLog::decoded(json::compact(wrongType)), DecodingError);
}

TEST(NightLogTest, AnUnreadableStoredLogIsSetAsideAndTheNightStartsFresh)
{
    using kelvast::nightlogtest::at;
    QTemporaryDir dir;
    platform::Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    EXPECT_FALSE(NightLog::load(defaults, at(0)));

    const NightLog log(at(0), 2, 20);
    NightLog::store(defaults, log);
    EXPECT_EQ(NightLog::load(defaults, at(5)), log);

    const QByteArray damaged(R"({"started":"gestern"})");
    defaults.setData(NightLog::defaultsKey, damaged);
    EXPECT_FALSE(NightLog::load(defaults, at(10)));
    EXPECT_FALSE(defaults.contains(NightLog::defaultsKey));
    EXPECT_EQ(defaults.data(QStringLiteral("nightUploadLog.defekt-%1").arg(1767225610)), damaged);

    NightLog::store(defaults, std::nullopt);
    EXPECT_FALSE(defaults.contains(NightLog::defaultsKey));
}
