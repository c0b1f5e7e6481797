/*
 * Tests the date phrases and the assignments and next-post views against a fixed moment, Tuesday 4
 * November 2025 at 10:00 in Berlin. Small builders fill snapshots with assignments or posts due
 * relative to that moment, a view is built from each, and its drawn texts are compared with the
 * expected German strings. Where text cannot show the result, as with dividers, the initials'
 * circle and the stage trail, the tests render the view and probe pixels at places derived from
 * the text rectangles. Changing the fixed moment or the order in which a view draws its texts
 * would break many of these expectations.
 */
#include "KelvastWidgets/Palette.h"
#include "KelvastWidgets/PlanGlanceViews.h"
#include "KelvastWidgets/tests/WidgetsTestSupport.h"
#include "glance/GlanceFormat.h"

#include <gtest/gtest.h>

namespace kelvast {

using namespace widgetstest;

namespace detail_planviewstest {

// A negative dueHours puts the due time in the past: -2 means 08:00 today. The status text stays
// "Geplant" whatever stage is passed, which lets a test tell the two apart.
GlanceAssignment assignment(int number, qint64 dueHours, GlanceStage stage = GlanceStage::planned)
{
    GlanceAssignment a;
    a.id = QString::number(number);
    a.title = QStringLiteral("Auftrag %1").arg(number);
    a.format = QStringLiteral("Reel");
    a.due = now().addSecs(dueHours * 3600);
    a.status = QStringLiteral("Geplant");
    a.stage = stage;
    return a;
}

// `count` assignments due later this week (Tuesday 10:00 up to Friday).
GlanceSnapshot withAssignments(int count, bool planWritten = false)
{
    GlanceSnapshot s(now());
    // The index serves as number and as hours ahead, so "Auftrag 1" is due first, at 11:00, and
    // the seventh at 17:00 the same day.
    for (int i = 1; i <= count; ++i)
        s.assignments.append(assignment(i, i));
    if (planWritten)
        s.planWrittenAt = now().addSecs(-1800);
    return s;
}

// Counts matching pixels down one column, not lines, so the result equals the number of dividers
// only while a divider is 1 px thick and column x crosses nothing else in the hairline colour.
int dividers(const QImage& image, int x)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        if (closeTo(image.pixelColor(x, y), WidgetPalette::hairline(), 2))
            ++count;
    return count;
}

} // namespace detail_planviewstest

using namespace detail_planviewstest;

TEST(GlanceDatesTest, DayLabelTimePhraseAndDaysAhead)
{
    EXPECT_EQ(GlanceDates::dayLabel(now(), berlin()), QStringLiteral("Di., 4.11."));
    // The phrases follow calendar days in Berlin, not elapsed hours. 5 November 00:05 is just 14
    // hours ahead yet counts as "morgen", and 7 November 09:30 is 71.5 hours ahead, short of three
    // full days, yet gives "in 3 Tagen". Today and tomorrow have no days-ahead phrase.
    const struct {
        QDateTime date;
        QString phrase;
        std::optional<QString> ahead;
    } cases[] = {
        {*berlin().date(2025, 11, 4, 18, 0), QStringLiteral("heute, 18:00"), std::nullopt},
        {*berlin().date(2025, 11, 5, 18, 0), QStringLiteral("morgen, 18:00"), std::nullopt},
        {*berlin().date(2025, 11, 5, 0, 5), QStringLiteral("morgen, 00:05"), std::nullopt},
        {*berlin().date(2025, 11, 7, 9, 30), QStringLiteral("Fr., 7.11., 09:30"), QStringLiteral("in 3 Tagen")},
        {*berlin().date(2025, 11, 6, 23, 59), QStringLiteral("Do., 6.11., 23:59"), QStringLiteral("in 2 Tagen")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GlanceDates::timePhrase(c.date, now(), berlin()), c.phrase);
        EXPECT_EQ(GlanceDates::daysAheadPhrase(c.date, now(), berlin()), c.ahead) << c.phrase.toStdString();
    }
}

TEST(AssignmentsGlanceViewTest, RowsCountFooterAndDividersByFamily)
{
    // Built with the program's own formatter, so the cases test how the footer is put together and
    // not the wording of the moment. The 1800 seconds must match those in withAssignments().
    const QString stand =
        QStringLiteral("vom Rechner, Stand ") + GlanceFormat::moment(now().addSecs(-1800), now(), berlin());
    // Medium has room for two rows and large for six; the remainder goes into the footer. Five
    // assignments on medium leave 5 - 2 = 3, seven on large leave 7 - 6 = 1, and six on large
    // leave nothing to mention.
    const struct {
        WidgetFamily family;
        int count;
        bool planWritten;
        int rows;
        QString header;
        // When no remainder precedes it, the note on the plan's age opens the line and takes a
        // capital V, as in the last case.
        QString footer;
    } cases[] = {
        {WidgetFamily::medium, 5, true, 2, QStringLiteral("5 Aufträge"), QStringLiteral("Und 3 weitere · ") + stand},
        {WidgetFamily::medium, 5, false, 2, QStringLiteral("5 Aufträge"), QStringLiteral("Und 3 weitere")},
        {WidgetFamily::large, 6, false, 6, QStringLiteral("6 Aufträge"), QString()},
        {WidgetFamily::large, 7, false, 6, QStringLiteral("7 Aufträge"), QStringLiteral("Und 1 weitere")},
        {WidgetFamily::medium, 1, true, 1, QStringLiteral("1 Auftrag"), QStringLiteral("V") + stand.mid(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header.toStdString() + (c.family == WidgetFamily::large ? " large" : " medium"));
        const AssignmentsGlanceView view(withAssignments(c.count, c.planWritten), now(), c.family, berlin());
        EXPECT_EQ(view.countText(), c.header);
        EXPECT_EQ(view.footer(), c.footer);
        const QStringList drawn = view.drawnStrings();
        QStringList titles;
        // The trailing space in the prefix keeps to row titles: the headers "1 Auftrag" and "5
        // Aufträge" start with the number and are not counted.
        for (const QString& text : drawn)
            if (text.startsWith(QStringLiteral("Auftrag ")))
                titles.append(text);
        EXPECT_EQ(titles.size(), c.rows);
        // value() gives an empty string for a missing index, so a view without rows fails here
        // instead of reading past the end of the list.
        EXPECT_EQ(titles.value(0), QStringLiteral("Auftrag 1"));
        EXPECT_TRUE(drawn.contains(c.header));
        // An empty footer must be left out of the drawn strings altogether, not drawn as an empty
        // text.
        EXPECT_EQ(drawn.contains(c.footer), !c.footer.isEmpty());
        const QImage image = view.render();
        EXPECT_EQ(dividers(image, 200), c.rows - 1) << "a divider under every row but the last";
    }
}

TEST(AssignmentsGlanceViewTest, EmptyWeekBlockedOverdueAndHint)
{
    for (const bool planWritten : {false, true}) {
        const AssignmentsGlanceView view(withAssignments(0, planWritten), now(), WidgetFamily::medium, berlin());
        QStringList expected = {QStringLiteral("DIESE WOCHE"), QStringLiteral("Diese Woche ist nichts fällig.")};
        // The plan's footer is drawn between the header and the message, hence index 1; the
        // comparison below is strict about order.
        if (planWritten)
            expected.insert(1, view.footer());
        EXPECT_EQ(view.drawnStrings(), expected);
        const DrawnText text = find(view.drawnTexts(), QStringLiteral("Diese Woche ist nichts fällig."));
        EXPECT_GT(text.rect.top(), 40) << "centred in the free space";
    }

    GlanceSnapshot s(now());
    // Due Monday 10:00, so this assignment is late as well as blocked. The row is expected to say
    // "blockiert", which means that being blocked takes precedence over being overdue.
    GlanceAssignment blocked = assignment(1, -24);
    blocked.isBlocked = true;
    blocked.person = QStringLiteral("CK");
    GlanceAssignment overdue = assignment(2, -2);
    // In progress by stage but "Geplant" by status; the row's text must come from the status.
    GlanceAssignment open = assignment(3, 5, GlanceStage::inProgress);
    // Titles are plain text, so the tags have to appear as typed instead of turning the font bold.
    open.title = QStringLiteral("<b>Kein Markup</b>");
    s.assignments = {blocked, overdue, open};
    const AssignmentsGlanceView view(s, now(), WidgetFamily::large, berlin());
    const auto texts = view.drawnTexts();
    EXPECT_EQ(find(texts, QStringLiteral("Mo., 3.11.")).colour, WidgetPalette::alertRed());
    EXPECT_EQ(find(texts, QStringLiteral("Reel · blockiert")).colour, WidgetPalette::alertRed());
    EXPECT_EQ(find(texts, QStringLiteral("Reel · überfällig")).colour, WidgetPalette::alertRed());
    EXPECT_EQ(find(texts, QStringLiteral("Reel · Geplant")).colour, WidgetPalette::inkSoft());
    EXPECT_EQ(find(texts, QStringLiteral("<b>Kein Markup</b>")).lines, QStringList{"<b>Kein Markup</b>"});
    const DrawnText initials = find(texts, QStringLiteral("CK"));
    EXPECT_TRUE(view.accessibleName().contains(QStringLiteral("Auftrag 1, Reel · blockiert, Für CK")))
        << view.accessibleName().toStdString();
    EXPECT_EQ(initials.font.weight(), QFont::Bold);
    const QImage image = view.render();
    savePicture(image, QStringLiteral("assignments-large-blocked-overdue"));
    // One pixel above the initials' rectangle is clear of the letters but still within the circle
    // behind them.
    EXPECT_TRUE(closeTo(image.pixelColor(int(initials.rect.center().x()), int(initials.rect.top()) - 1),
                        WidgetPalette::mist(), 4))
        << "initials on the mist circle";
    // Only the open row, neither overdue nor blocked, carries a stage trail:
    // its first (done) dot is green; the blocked row has none.
    const DrawnText openRow = find(texts, QStringLiteral("Reel · Geplant"));
    const DrawnText blockedRow = find(texts, QStringLiteral("Reel · blockiert"));
    // Looks for the green of a done dot in columns 200 to 347 between two heights. Scanning an
    // area spares the test from knowing where exactly the trail's dots fall.
    const auto greenIn = [&](double top, double bottom) {
        for (int x = 200; x < 348; ++x)
            for (int y = int(top); y < int(bottom); ++y)
                if (closeTo(image.pixelColor(x, y), WidgetPalette::safeGreen(), 10))
                    return true;
        return false;
    };
    // The search starts 18 px above the detail line to take in the upper part of the row as well.
    EXPECT_TRUE(greenIn(openRow.rect.top() - 18, openRow.rect.bottom()));
    EXPECT_FALSE(greenIn(blockedRow.rect.top() - 18, blockedRow.rect.bottom()));

    GlanceSnapshot hinted(now());
    hinted.usageMode = QStringLiteral("backupOnly");
    // There is an assignment to show, yet the expected strings hold just the header and the hint:
    // in this mode the hint replaces the rows.
    hinted.assignments = {assignment(1, 2)};
    // Stops the test here if there is no hint, because the optional is dereferenced below.
    ASSERT_TRUE(hinted.assignmentsHint());
    const AssignmentsGlanceView hintView(hinted, now(), WidgetFamily::medium, berlin());
    EXPECT_EQ(hintView.drawnStrings(), QStringList({QStringLiteral("DIESE WOCHE"), *hinted.assignmentsHint()}));
}

TEST(NextPostGlanceViewTest, TitleSizesTimePhrasesAdventureAndHint)
{
    const auto post = [](const QDateTime& when, std::optional<QString> adventure) {
        GlancePost p;
        p.id = QStringLiteral("p");
        p.title = QStringLiteral("Story Passstraße");
        p.format = QStringLiteral("Story");
        p.scheduled = when;
        p.adventure = std::move(adventure);
        p.stage = GlanceStage::ready;
        return p;
    };
    // The texts are listed in drawing order, with the time phrase at index 3 in each case; the
    // weight test below relies on that position. The title is 17 px on small and 20 px on medium.
    const struct {
        QDateTime when;
        std::optional<QString> adventure;
        WidgetFamily family;
        QStringList texts;
        int titleSize;
    } cases[] = {
        {*berlin().date(2025, 11, 4, 18, 0),
         QStringLiteral("Alpen"),
         WidgetFamily::small,
         {"GEHT ONLINE", "Story Passstraße", "Story · Alpen", "heute, 18:00"},
         17},
        {*berlin().date(2025, 11, 5, 18, 0),
         std::nullopt,
         WidgetFamily::medium,
         {"GEHT ONLINE", "Story Passstraße", "Story", "morgen, 18:00"},
         20},
        {*berlin().date(2025, 11, 7, 18, 0),
         QStringLiteral("Alpen"),
         WidgetFamily::medium,
         {"GEHT ONLINE", "Story Passstraße", "Story · Alpen", "Fr., 7.11., 18:00", "in 3 Tagen"},
         20},
    };
    for (const auto& c : cases) {
        GlanceSnapshot s(now());
        s.posts = {post(c.when, c.adventure)};
        const NextPostGlanceView view(s, now(), c.family, berlin());
        const auto texts = view.drawnTexts();
        // Comparing the whole list also proves what is absent: no separator dot without an
        // adventure, and no days-ahead text for today or tomorrow.
        EXPECT_EQ(strings(texts), c.texts);
        const DrawnText title = find(texts, QStringLiteral("Story Passstraße"));
        EXPECT_EQ(title.font.pixelSize(), c.titleSize);
        EXPECT_EQ(title.font.weight(), QFont::DemiBold);
        EXPECT_EQ(find(texts, c.texts[3]).font.weight(), QFont::DemiBold);
    }

    GlanceSnapshot nothing(now());
    // This mode changes the heading from "GEHT ONLINE" to "ABGABE", and without posts a single
    // line stands in for title and time.
    nothing.usageMode = QStringLiteral("soloClients");
    EXPECT_EQ(NextPostGlanceView(nothing, now(), WidgetFamily::small, berlin()).drawnStrings(),
              QStringList({QStringLiteral("ABGABE"), QStringLiteral("Nichts geplant.")}));

    // The hint comes with the backup-only mode, which is not client work.
    GlanceSnapshot hinted(now());
    hinted.usageMode = QStringLiteral("backupOnly");
    // A post due in an hour would normally be shown; here the hint must take its place.
    hinted.posts = {post(now().addSecs(3600), std::nullopt)};
    ASSERT_TRUE(hinted.assignmentsHint());
    EXPECT_EQ(NextPostGlanceView(hinted, now(), WidgetFamily::small, berlin()).drawnStrings(),
              QStringList({QStringLiteral("NÄCHSTER AUFTRAG"), *hinted.assignmentsHint()}));
}

} // namespace kelvast
