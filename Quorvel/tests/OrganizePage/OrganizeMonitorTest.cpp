/*
 * Checks the monitor that heads the organize page after set-up, mostly by building it from Fields
 * and reading its labels, buttons and panels. Tests take the base values from monitorFields(),
 * change what matters to them and build a new monitor for each case. Rules that need no widget,
 * such as the health rows, the trend line's points and the summary texts, are called directly. The
 * made-up history has predictable dates and scores, so expected values can be worked out from an
 * index.
 */
#include "Quorvel/OrganizePage/OrganizeMonitor.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/OrganizePage/OrganizeSummary.h"
#include "Quorvel/OrganizePage/OrganizeTrendLine.h"
#include "Quorvel/OrganizeViews/OrganizeHistoryLog.h"
#include "Quorvel/OrganizeViews/OrganizeStatusRow.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "core/GermanFormat.h"
#include "testsupport/TestHelpers.h"
#include "testsupport/TestPaths.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimeZone>
#include <QUuid>

namespace quorvel::testing {

namespace detail_organizemonitortest {

using MonitorEntry = kelvast::OrganizeHistory::Entry;
using MonitorStepKind = kelvast::OrganizeStrategy::Step::Kind;

// Keeps the order of the kinds and numbers the titles from 1. The headline is fixed, so a test can
// tell the strategy's own text from one the monitor puts in its place.
kelvast::OrganizeStrategy monitorStrategy(int score, QList<MonitorStepKind> kinds)
{
    kelvast::OrganizeStrategy strategy;
    strategy.score = score;
    strategy.headline = QStringLiteral("Sauber.");
    strategy.primary = QStringLiteral("T7");
    int number = 0;
    for (MonitorStepKind kind : kinds) {
        kelvast::OrganizeStrategy::Step step;
        step.kind = kind;
        step.title = QStringLiteral("Schritt %1").arg(++number);
        strategy.steps.append(step);
    }
    return strategy;
}

// Entries run from oldest to newest: check number index falls on 1 January plus index days and
// scores 50 + index, so 30 checks end at 79. The runs follow their check by 60 seconds and thus
// stay ahead of the next one.
kelvast::OrganizeHistory monitorHistory(int checks, int runsAfterEach = 0)
{
    kelvast::OrganizeHistory history;
    // Uses the system's zone because the history panel test formats the dates in that zone too;
    // noon keeps clear of the change of day.
    const QDateTime start(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::systemTimeZone());
    for (int index = 0; index < checks; ++index) {
        history.entries.append(
            MonitorEntry(QUuid::createUuid(), start.addDays(index), MonitorEntry::Kind::check, 50 + index));
        for (int run = 0; run < runsAfterEach; ++run) {
            MonitorEntry entry(QUuid::createUuid(), start.addDays(index).addSecs(60), MonitorEntry::Kind::run, 0);
            entry.done = 1;
            history.entries.append(entry);
        }
    }
    return history;
}

// The base case: one junk step and one habit step, three checks, watching switched on, and neither
// backup nor cloud set.
OrganizeMonitor::Fields monitorFields()
{
    OrganizeMonitor::Fields fields;
    fields.strategy = monitorStrategy(70, {MonitorStepKind::junk, MonitorStepKind::habit});
    fields.survey.finished = QDateTime(QDate(2026, 2, 3), QTime(9, 30), QTimeZone::systemTimeZone());
    fields.history = monitorHistory(3);
    fields.watches = true;
    return fields;
}

QStringList healthTitles(const QList<OrganizeMonitor::HealthRow>& rows)
{
    QStringList titles;
    for (const OrganizeMonitor::HealthRow& row : rows)
        titles.append(row.title);
    return titles;
}

} // namespace detail_organizemonitortest

using namespace detail_organizemonitortest;

class OrganizeMonitorTest : public AppCoreTest {};

// Habit steps are advice and do not count as open. Of the two steps here just the junk step
// counts, which gives "1 Schritt offen" and, at a score of 90, the monitor's own headline.
TEST_F(OrganizeMonitorTest, HeadlineAndCleanUpFollowTheOpenSteps)
{
    OrganizeMonitor::Fields fields = monitorFields();
    fields.strategy = monitorStrategy(90, {MonitorStepKind::junk, MonitorStepKind::habit});
    int cleanUps = 0;
    fields.onCleanUp = [&cleanUps] { ++cleanUps; };
    OrganizeMonitor one(fields);
    EXPECT_EQ(one.summary()->headlineLabel()->text(), QStringLiteral("Fast sauber."));
    EXPECT_EQ(one.summary()->openLabel()->text(), QStringLiteral("1 Schritt offen"));
    ASSERT_NE(one.cleanUpButton(), nullptr);
    EXPECT_EQ(one.cleanUpButton()->text(), QStringLiteral("Aufräumen …"));
    // The key goes to the monitor itself, not to the button, so Return must start the cleanup from
    // there, and exactly once.
    QTest::keyClick(&one, Qt::Key_Return);
    EXPECT_EQ(cleanUps, 1);

    // With just a habit step left nothing is open: the same score of 90 now keeps the strategy's
    // headline, and there is no button to clean up.
    fields.strategy = monitorStrategy(90, {MonitorStepKind::habit});
    OrganizeMonitor advice(fields);
    EXPECT_EQ(advice.summary()->headlineLabel()->text(), QStringLiteral("Sauber."));
    EXPECT_EQ(advice.summary()->openLabel()->text(), QStringLiteral("Aufgeräumt"));
    EXPECT_EQ(advice.cleanUpButton(), nullptr);

    EXPECT_EQ(OrganizeSummary::openText(3), QStringLiteral("3 Schritte offen"));
    // Comparing just the end, or a part, keeps the format of the date out of these checks.
    EXPECT_TRUE(OrganizeSummary::checkedText(fields.survey.finished, false)
                    .endsWith(QStringLiteral(" · Von selbst prüfen ist aus")));
    EXPECT_TRUE(OrganizeSummary::checkedText(fields.survey.finished, true).contains(QStringLiteral("Nächste Prüfung")));
}

// One check is not enough for a line and shows the placeholder; two are the least that bring the
// count and the line.
TEST_F(OrganizeMonitorTest, HistoryPanelByNumberOfChecks)
{
    OrganizeMonitor::Fields fields = monitorFields();
    fields.history = monitorHistory(1);
    OrganizeMonitor one(fields);
    EXPECT_EQ(one.checkCount(), nullptr);
    EXPECT_EQ(one.trendLine(), nullptr);
    ASSERT_NE(one.trendPlaceholder(), nullptr);

    fields.history = monitorHistory(2);
    OrganizeMonitor two(fields);
    ASSERT_NE(two.checkCount(), nullptr);
    EXPECT_EQ(two.checkCount()->text(), QStringLiteral("2 Prüfungen"));
    ASSERT_NE(two.trendLine(), nullptr);
    EXPECT_EQ(two.trendLine()->points().size(), 2);
    EXPECT_NE(two.firstDate()->text(), two.lastDate()->text());

    fields.history = monitorHistory(30);
    OrganizeMonitor thirty(fields);
    const QList<std::pair<QDateTime, int>> line = fields.history.line();
    // The line draws the last 24 checks. Of 30 the first 6 drop out, so it begins at index 6,
    // which is 7 January with a score of 56.
    ASSERT_EQ(thirty.trendLine()->points().size(), 24);
    EXPECT_EQ(thirty.trendLine()->points().constFirst(), line.at(6).second);
    EXPECT_EQ(thirty.firstDate()->text(),
              kelvast::GermanFormat::dayMonth(line.at(6).first, QTimeZone::systemTimeZone()));
    // The spoken text and the count cover the whole history, not just the 24 points drawn. The
    // latest score is 50 + 29 = 79.
    EXPECT_EQ(thirty.trendLine()->accessibleName(), QStringLiteral("Wert über 30 Prüfungen, zuletzt 79 von 100"));
    EXPECT_EQ(thirty.checkCount()->text(), QStringLiteral("30 Prüfungen"));
    thirty.resize(900, 1400);
    QDir().mkpath(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT));
    thirty.grab().save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/organize-monitor.png"));
}

// Scores from 100 down to 0 are spread over the height less 6 at the top and at the bottom. At
// height 120 that leaves 108, so 100 lies at 6, 50 at 60 and 0 at 114. The width is used in full,
// without a margin.
TEST_F(OrganizeMonitorTest, TrendLinePositions)
{
    // A single point has no distance to divide the width by and sits at x = 0. Its score of 40
    // lies 60 percent of the way down: 6 + 64.8 = 70.8.
    const QList<QPointF> single = OrganizeTrendLine::positions({40}, QSizeF(200, 120));
    ASSERT_EQ(single.size(), 1);
    EXPECT_DOUBLE_EQ(single.constFirst().x(), 0);
    EXPECT_DOUBLE_EQ(single.constFirst().y(), 6 + 0.6 * 108);
    const QList<QPointF> three = OrganizeTrendLine::positions({100, 0, 50}, QSizeF(200, 120));
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(three.at(0), QPointF(0, 6));
    EXPECT_EQ(three.at(1), QPointF(100, 114));
    EXPECT_EQ(three.at(2), QPointF(200, 60));
    OrganizeTrendLine drawn({40});
    drawn.resize(200, 120);
    const QImage image = drawn.grab().toImage();
    // The single point is the large green dot at the left edge.
    EXPECT_EQ(image.pixelColor(4 * image.devicePixelRatio(), 70 * image.devicePixelRatio()).green() > 80, true);
}

TEST_F(OrganizeMonitorTest, HealthRowsTable)
{
    OrganizeMonitor::Fields fields = monitorFields();
    // Without a backup or a connected cloud these two rows are left; the others come in when their
    // fields are set.
    EXPECT_EQ(healthTitles(OrganizeMonitor::healthRows(fields)),
              (QStringList{QStringLiteral("Überwacher"), QStringLiteral("Platte")}));
    OrganizeMonitor two(fields);
    ASSERT_EQ(two.health().size(), 2);
    EXPECT_FALSE(two.health().at(0)->isLast());
    EXPECT_TRUE(two.health().at(1)->isLast());

    fields.backup = QStringLiteral("Backup-Platte");
    fields.backupOnline = false;
    fields.cloudConnected = true;
    fields.cloudOpen = 3;
    fields.strategy.primary = std::nullopt;
    fields.watches = false;
    const QList<OrganizeMonitor::HealthRow> rows = OrganizeMonitor::healthRows(fields);
    // Comparing the whole list also fixes the order of the rows. Each holds title, value, whether
    // it is in order, and an optional note.
    const QList<OrganizeMonitor::HealthRow> expected = {
        {QStringLiteral("Überwacher"), QStringLiteral("aus"), false, std::nullopt},
        {QStringLiteral("Platte"), QStringLiteral("nicht angesteckt"), false, std::nullopt},
        {QStringLiteral("Backup"), QStringLiteral("nicht angesteckt"), false, QStringLiteral("Backup-Platte")},
        {QStringLiteral("OneDrive"), QStringLiteral("offene Umzüge: 3"), false,
         QStringLiteral("zieht beim nächsten Abgleich nach")},
    };
    EXPECT_EQ(rows, expected);
    // Just these two values change, so the number of rows stays the same and indexes 2 and 3 still
    // mean backup and cloud. With no moves open, the cloud's note goes away as well.
    fields.cloudOpen = 0;
    fields.backupOnline = true;
    const QList<OrganizeMonitor::HealthRow> settled = OrganizeMonitor::healthRows(fields);
    EXPECT_EQ(settled.at(2).value, QStringLiteral("nachgezogen"));
    EXPECT_EQ(
        settled.at(3),
        (OrganizeMonitor::HealthRow{QStringLiteral("OneDrive"), QStringLiteral("nachgezogen"), true, std::nullopt}));
}

TEST_F(OrganizeMonitorTest, NewsShowsTheFirstSix)
{
    OrganizeMonitor::Fields fields = monitorFields();
    // The first item has 1 photo and the others 1200, to reach the singular and the grouped number
    // "1.200". Even indexes are in place and odd ones are not, so the first two rows cover both
    // texts.
    for (int index = 0; index < 7; ++index)
        fields.news.append({QStringLiteral("2026/Ort-%1").arg(index), index == 0 ? 1 : 1200, index % 2 == 0});
    OrganizeMonitor monitor(fields);
    ASSERT_NE(monitor.newsPanel(), nullptr);
    const QList<QStringList> shown = monitor.newsShown();
    // The seventh item is left out, and the rest keep the order they were given in.
    ASSERT_EQ(shown.size(), 6);
    EXPECT_EQ(shown.at(0),
              (QStringList{QStringLiteral("2026/Ort-0"), QStringLiteral("1 neue Aufnahme"), QStringLiteral("passt")}));
    EXPECT_EQ(shown.at(1),
              (QStringList{QStringLiteral("2026/Ort-1"), QStringLiteral("1.200 neue Aufnahmen"),
                           QStringLiteral("liegt noch nicht richtig")}));

    fields.news.clear();
    OrganizeMonitor none(fields);
    EXPECT_EQ(none.newsPanel(), nullptr);
}

TEST_F(OrganizeMonitorTest, MenuAndLog)
{
    OrganizeMonitor::Fields fields = monitorFields();
    int undos = 0;
    fields.onUndo = [&undos] { ++undos; };
    // Separators carry no text of their own here and become a dash, so that their place in the
    // menu is compared too.
    const auto titles = [](const QMenu* menu) {
        QStringList found;
        for (const QAction* action : menu->actions())
            found.append(action->isSeparator() ? QStringLiteral("—") : action->text());
        return found;
    };
    // onUndo is already set, yet the menu offers no undo: it takes canUndo as well.
    OrganizeMonitor without(fields);
    EXPECT_EQ(titles(without.moreMenu()),
              (QStringList{QStringLiteral("Vorlage ändern …"), QStringLiteral("Neu einrichten …")}));
    EXPECT_EQ(without.moreButton()->text(), QStringLiteral("Mehr"));

    fields.canUndo = true;
    fields.undoMessage = QStringLiteral("1 Schritt ist zurückgenommen.");
    fields.history = monitorHistory(5, 1);
    OrganizeMonitor with(fields);
    EXPECT_EQ(titles(with.moreMenu()),
              (QStringList{QStringLiteral("Vorlage ändern …"), QStringLiteral("Neu einrichten …"), QStringLiteral("—"),
                           QStringLiteral("Letztes Aufräumen rückgängig")}));
    // Relies on undo being the last action, which the comparison above has just checked.
    with.moreMenu()->actions().constLast()->trigger();
    EXPECT_EQ(undos, 1);
    ASSERT_NE(with.undoLabel(), nullptr);
    EXPECT_EQ(with.undoLabel()->text(), QStringLiteral("1 Schritt ist zurückgenommen."));
    // Ten entries: the log shows the third to the tenth.
    ASSERT_EQ(fields.history.entries.size(), 10);
    EXPECT_EQ(with.historyLog()->rows().size(), 8);
    EXPECT_EQ(OrganizeHistoryLog::shown(fields.history).constFirst(), fields.history.entries.at(2));
}

TEST_F(OrganizeMonitorTest, PanelsStackWhenNarrow)
{
    OrganizeMonitor monitor(monitorFields());
    monitor.resize(1000, 900);
    // Qt holds back resize events for hidden widgets, so the monitor has to be shown before its
    // arrangement can follow the width.
    monitor.show();
    EXPECT_TRUE(kelvast::testing::waitFor([&] { return monitor.sideBySide(); }));
    // Narrowing the same widget shows that the arrangement changes while it lives, not just when
    // it is built. The switch lies somewhere between 500 and 1000.
    monitor.resize(500, 900);
    EXPECT_TRUE(kelvast::testing::waitFor([&] { return !monitor.sideBySide(); }));
}

} // namespace quorvel::testing
