#include "glance/CopyActivity.h"

#include "glance/GlanceSnapshot.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelvast {

namespace copy_activity_test {

using Phase = CopyActivityContent::Phase;

CopyActivityContent content(Phase phase, qint64 doneBytes, qint64 totalBytes)
{
    CopyActivityContent c;
    c.phase = phase;
    c.doneFiles = 1204;
    c.totalFiles = 3500;
    c.doneBytes = doneBytes;
    c.totalBytes = totalBytes;
    return c;
}

} // namespace copy_activity_test

TEST(CopyActivityTest, FractionAndPercent)
{
    using namespace copy_activity_test;
    struct Row {
        Phase phase;
        qint64 done;
        qint64 total;
        double fraction;
        int percent;
    };
    const Row rows[] = {
        {Phase::finished, 0, 0, 1.0, 100},
        {Phase::finished, 3, 1000, 1.0, 100},
        {Phase::copying, 995, 1000, 0.99, 99},
        {Phase::copying, 989, 1000, 0.989, 98},
        {Phase::copying, 990, 1000, 0.99, 99},
        {Phase::copying, 1500, 1000, 0.99, 99},
        {Phase::copying, 5, 0, 0.0, 0},
        {Phase::copying, 5, -3, 0.0, 0},
        {Phase::copying, -5, 100, 0.0, 0},
        {Phase::paused, 57, 100, 0.57, 57}, // 0.57 × 100 lies just below 57 in floating point
        {Phase::copying, 29, 100, 0.29, 29},
        {Phase::copying, std::numeric_limits<qint64>::max() / 2, std::numeric_limits<qint64>::max(), 0.5, 49},
        {Phase::copying, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(), 0.99, 99},
    };
    for (const Row& row : rows) {
        const CopyActivityContent c = content(row.phase, row.done, row.total);
        EXPECT_DOUBLE_EQ(c.fraction(), row.fraction) << row.done << "/" << row.total;
        EXPECT_EQ(c.percent(), row.percent) << row.done << "/" << row.total;
    }
}

TEST(CopyActivityTest, TitlesAndDetails)
{
    using namespace copy_activity_test;
    struct Row {
        Phase phase;
        qint64 failed;
        bool released;
        std::optional<double> remaining;
        const char* title;
        const char* detail;
    };
    const Row rows[] = {
        {Phase::copying, 0, false, std::nullopt, "Sichere 1.204 von 3.500", "Jede Kopie wird geprüft."},
        {Phase::copying, 0, false, 241.0, "Sichere 1.204 von 3.500", "noch 5 Min"},
        {Phase::copying, 0, false, std::numeric_limits<double>::quiet_NaN(), "Sichere 1.204 von 3.500",
         "noch unter 1 Min"},
        {Phase::paused, 0, false, std::nullopt, "Angehalten bei 1.204 von 3.500",
         "„Weiter“ in Quorvel kopiert nur den Rest."},
        {Phase::interrupted, 0, false, std::nullopt, "Angehalten bei 1.204 von 3.500",
         "Öffne Quorvel, dann geht es weiter."},
        {Phase::driveMissing, 0, false, std::nullopt, "Angehalten bei 1.204 von 3.500",
         "Karte oder SSD fehlt. Wieder anstecken."},
        {Phase::finished, 0, false, std::nullopt, "1.204 Dateien geprüft", "In der Bibliothek. Als Nächstes OneDrive."},
        {Phase::finished, 0, true, std::nullopt, "1.204 Dateien geprüft", "Die Karte ist frei."},
        {Phase::finished, 1, true, std::nullopt, "1 Datei nicht gesichert", "Der Rest ist geprüft."},
        {Phase::finished, 1, false, std::nullopt, "1 Datei nicht gesichert", "Der Rest ist geprüft."},
    };
    for (const Row& row : rows) {
        CopyActivityContent c = content(row.phase, 0, 0);
        c.failedFiles = row.failed;
        c.cardReleased = row.released;
        c.remainingSeconds = row.remaining;
        EXPECT_EQ(c.title(), QString::fromUtf8(row.title));
        EXPECT_EQ(c.detail(), QString::fromUtf8(row.detail));
        EXPECT_EQ(c.detail(false), QString::fromUtf8(row.detail));
        EXPECT_EQ(c.detail(true),
                  row.phase == Phase::finished ? QString::fromUtf8(row.detail)
                                               : QStringLiteral("Quorvel meldet sich nicht. Öffne die App."));
        EXPECT_EQ(c.isFinished(), row.phase == Phase::finished);
        EXPECT_EQ(c.isRunning(), row.phase == Phase::copying);
    }
}

TEST(CopyActivityTest, CopyTrail)
{
    using namespace copy_activity_test;
    using State = Trail::MarkState;
    struct Row {
        Phase phase;
        qint64 failed;
        bool released;
        State library;
        State cloud;
    };
    const Row rows[] = {
        {Phase::finished, 2, false, State::single, State::open}, {Phase::copying, 0, true, State::done, State::done},
        {Phase::finished, 0, false, State::done, State::open},   {Phase::copying, 0, false, State::single, State::open},
        {Phase::finished, 2, true, State::done, State::done},
    };
    for (const Row& row : rows) {
        CopyActivityContent c = content(row.phase, 0, 0);
        c.failedFiles = row.failed;
        c.cardReleased = row.released;
        const GlanceTrail trail = c.trail();
        ASSERT_EQ(trail.marks.size(), 3);
        EXPECT_EQ(trail.marks[0], (Trail::Mark{QStringLiteral("SD-Karte"), State::done}));
        EXPECT_EQ(trail.marks[1], (Trail::Mark{QStringLiteral("Bibliothek"), row.library}));
        EXPECT_EQ(trail.marks[2], (Trail::Mark{QStringLiteral("OneDrive"), row.cloud}));
        EXPECT_EQ(trail.summit, QStringLiteral("frei"));
    }
}

TEST(CopyActivityTest, JsonForm)
{
    using namespace copy_activity_test;
    CopyActivityContent c = content(Phase::driveMissing, 10, 20);
    c.failedFiles = 2;
    EXPECT_EQ(json::compact(c.toJson()),
              QByteArray(R"({"cardReleased":false,"doneBytes":10,"doneFiles":1204,"failedFiles":2,)"
                         R"("phase":"driveMissing","totalBytes":20,"totalFiles":3500})"));
    EXPECT_EQ(CopyActivityContent::fromJson(c.toJson()), c);
    c.remainingSeconds = 12.5;
    EXPECT_EQ(CopyActivityContent::fromJson(c.toJson()), c);
    EXPECT_EQ(c.toJson()["remainingSeconds"], 12.5);

    Json unknown = c.toJson();
    unknown["phase"] = "waiting";
    EXPECT_THROW(CopyActivityContent::fromJson(unknown), DecodingError);
    Json missing = c.toJson();
    missing.erase("failedFiles");
    EXPECT_THROW(CopyActivityContent::fromJson(missing), DecodingError);
    c.remainingSeconds = std::numeric_limits<double>::infinity();
    EXPECT_THROW(c.toJson(), GlanceEncodingError);
    EXPECT_EQ(CopyActivityContent::phaseFromRawValue(QStringLiteral("finished")), Phase::finished);
    EXPECT_EQ(CopyActivityContent::phaseFromRawValue(QStringLiteral("Finished")), std::nullopt);
}

TEST(ActivityThrottleTest, Sequences)
{
    using namespace copy_activity_test;
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1700000000000, QTimeZone::utc());
    auto at = [&](double seconds) { return t0.addMSecs(qint64(seconds * 1000)); };
    auto percent = [](int p, Phase phase = Phase::copying) { return content(phase, p, 100); };

    struct Step {
        double time;
        CopyActivityContent content;
        bool admitted;
    };
    struct Sequence {
        const char* what;
        QList<Step> steps;
    };
    CopyActivityContent failed = percent(11);
    failed.failedFiles = 1;
    CopyActivityContent released = percent(10);
    released.cardReleased = true;
    CopyActivityContent remaining = percent(10);
    remaining.remainingSeconds = 30;
    const Sequence sequences[] = {
        {"one percent further",
         {{0, percent(10), true}, {0.5, percent(11), false}, {2, percent(11), false}, {11, percent(11), true}}},
        {"five percent further", {{0, percent(10), true}, {2, percent(15), true}, {2.5, percent(20), false}}},
        {"five percent, but too soon", {{0, percent(10), true}, {0.5, percent(15), false}}},
        {"five percent back", {{0, percent(10), true}, {3, percent(5), true}}},
        {"the same state again", {{0, percent(10), true}, {60, percent(10), false}, {61, percent(11), true}}},
        {"a new phase at once", {{0, percent(10), true}, {0.1, percent(10, Phase::paused), true}}},
        {"a failure at once", {{0, percent(10), true}, {0.1, failed, true}}},
        {"a release at once", {{0, percent(10), true}, {0.1, released, true}}},
        {"a remaining time only", {{0, percent(10), true}, {0.5, remaining, false}, {10, remaining, true}}},
        // A clock set back: the time since the last state is negative.
        {"clock set back", {{0, percent(10), true}, {-3600, percent(11), true}, {-3599.5, percent(12), false}}},
    };
    for (const Sequence& sequence : sequences) {
        ActivityThrottle throttle(10, 1, 5);
        for (const Step& step : sequence.steps)
            EXPECT_EQ(throttle.admit(step.content, at(step.time)), step.admitted)
                << sequence.what << " at " << step.time << " s";
    }
}

TEST(ActivityThrottleTest, ResetAdmitsTheNextStateEvenWhenEqual)
{
    using namespace copy_activity_test;
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1700000000000, QTimeZone::utc());
    ActivityThrottle throttle(10, 1, 5);
    const CopyActivityContent c = content(Phase::copying, 10, 100);
    EXPECT_TRUE(throttle.admit(c, t0));
    EXPECT_FALSE(throttle.admit(c, t0.addSecs(1)));
    throttle.reset();
    EXPECT_TRUE(throttle.admit(c, t0.addSecs(1)));
}

} // namespace kelvast
