/*
 * Builds the page widgets (headers, tabs, breadcrumbs, week strip, file rows, popover) in small
 * pages, drives them with clicks, resizes and new data, and checks both their accessors and their
 * drawn result. Most checks read state directly after the call that changed it; where layout or
 * animation needs the event loop, the test waits first. Grabs are saved under a name, and some
 * tests also sample pixels of the returned image. ReduceMotion and the default QLocale are shared
 * beyond a single test, so a test that changes them puts them back before it ends.
 */
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/Navigation.h"
#include "Quorvel/Components/PageBarEnvironment.h"
#include "Quorvel/Components/WeekStrip.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "testsupport/TestHelpers.h"
#include "testsupport/WaitAsserts.h"

#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel {

// Breathing follows the mark and the motion setting together: the empty mark breathes, two copies
// do not, and with ReduceMotion on the empty mark stays still as well.
TEST(HeadersTest, StatusHeroRowsAndBreathing)
{
    // With a null detail and no button there is no action row at all, while the detail label still
    // exists and is only hidden. Callers must therefore test actionRow() for null but may use
    // detailLabel().
    StatusHero bare(MarkState::copies(2), QStringLiteral("Alles doppelt gesichert"), QString());
    EXPECT_EQ(bare.actionRow(), nullptr);
    EXPECT_TRUE(bare.detailLabel()->isHidden());
    EXPECT_FALSE(bare.isBreathing());

    StatusHero hero(MarkState::empty(), QStringLiteral("Noch nichts gesichert"),
                    QStringLiteral("Steck eine Karte ein, dann geht es los."),
                    new PrimaryButton(QStringLiteral("Karte wählen")));
    ASSERT_NE(hero.actionRow(), nullptr);
    EXPECT_TRUE(hero.isBreathing());
    EXPECT_EQ(hero.mark()->markSize(), 44);
    testing::saveGrab(&hero, QStringLiteral("status-hero"));
    // Breathing has to be decided again on each new mark, not just in the constructor, or a hero
    // that starts empty would go on breathing once everything is copied.
    hero.setMark(MarkState::copies(2));
    EXPECT_FALSE(hero.isBreathing());

    // The switch goes on before the hero is built, and only an EXPECT stands between the two setOn
    // calls, so a failed check still reaches the reset. Left on, it would disturb later tests that
    // expect breathing, such as the one for EmptyState.
    ReduceMotion::setOn(true);
    StatusHero calm(MarkState::empty(), QStringLiteral("Leer"), QString());
    EXPECT_FALSE(calm.isBreathing());
    ReduceMotion::setOn(false);
}

TEST(HeadersTest, StatusHeroGivesALongTitleTheHeightOfAllItsLines)
{
    // Heute's column: the hero above more than the page holds, in a scroll
    // area that sizes its content to the width, wider than the title's
    // greatest width. No height is left over for the title to take.
    QScrollArea page;
    page.setWidgetResizable(true);
    page.setFrameShape(QFrame::NoFrame);
    // The column layout makes hero and rest children of content, and setWidget hands content to
    // the scroll area, so the page on the stack deletes them all.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* hero = new StatusHero(MarkState::copies(1), QStringLiteral("Kurz"), QStringLiteral("Eine Zeile darunter."),
                                new PrimaryButton(QStringLiteral("Sichern")));
    column->addWidget(hero);
    auto* rest = new QWidget;
    // 2000 px in a page 700 px high: the column is short of room however small the hero is, so the
    // title gets no spare height that could hide a wrong height request.
    rest->setFixedHeight(2000);
    column->addWidget(rest);
    page.setWidget(content);
    page.resize(1000, 700);
    page.show();
    QLabel* title = hero->titleLabel();
    // Layout settles through the event loop, so the baseline may be read only once the label has
    // the height its own width asks for. An earlier reading could be a provisional height.
    KELVAST_WAIT_TRUE(title->height() > 0 && title->height() >= title->heightForWidth(title->width()));
    const int oneLine = title->height();

    // The headline grows to three lines at its greatest width while the page is shown.
    hero->setTitle(QStringLiteral("Die Bibliothek liegt auf einer Platte, die gerade nicht angesteckt ist, und "
                                  "ihr Ordner auf diesem Rechner ist nur noch ein leerer Rest"));
    // The wrap must happen at the greatest width. If the title were narrower, extra lines would
    // come from the narrow column and the height checks below would prove nothing, hence ASSERT.
    ASSERT_EQ(title->width(), title->maximumWidth());
    // Two lines would give about twice the baseline, so only a height beyond that shows room for
    // the third.
    KELVAST_WAIT_TRUE(title->height() > 2 * oneLine);
    // Measures the wrapped text with font metrics instead of asking the label, so a wrong
    // heightForWidth cannot confirm itself. The 10000 px are just a height the text will not
    // reach.
    EXPECT_GE(title->height(),
              QFontMetrics(title->font())
                  .boundingRect(QRect(0, 0, title->width(), 10000), Qt::TextWordWrap, title->text())
                  .height());
    // Nothing below it overlaps it.
    const QRect titleBox(title->mapTo(content, QPoint(0, 0)), title->size());
    const QRect detailBox(hero->detailLabel()->mapTo(content, QPoint(0, 0)), hero->detailLabel()->size());
    // QRect::bottom() is top + height - 1, so boxes that touch still pass: a title at 0 with
    // height 120 has its bottom at 119, and a detail starting at 120 is greater.
    EXPECT_GT(detailBox.top(), titleBox.bottom());
    testing::saveGrab(&page, QStringLiteral("status-hero-three-lines"), QSize(1000, 700));
}

TEST(HeadersTest, CompactHeaderLeavesTitleToThePageBar)
{
    QWidget page;
    // The headers are created without a parent and join the page through the layout, so they
    // cannot know this environment in their constructors. The title is compared later: "Heute"
    // matches the bar and is hidden, "Reisen" differs and stays.
    auto* env = new PageBarEnvironment(&page, QStringLiteral("Heute"));
    auto* layout = new QVBoxLayout(&page);
    auto* same = new CompactHeader(QStringLiteral("Heute"), QStringLiteral("3 Karten"), QStringLiteral("warten"), true);
    auto* other = new CompactHeader(QStringLiteral("Reisen"), QString(), QStringLiteral("nur Detail"));
    layout->addWidget(same);
    layout->addWidget(other);
    page.show();
    EXPECT_FALSE(same->showsTitle());
    EXPECT_TRUE(same->titleLabel()->isHidden());
    EXPECT_TRUE(other->showsTitle());
    // Headline and detail are joined by one space, and an empty headline leaves no leading space,
    // as the check on the second header shows.
    EXPECT_EQ(same->lineLabel()->accessibleName(), QStringLiteral("3 Karten warten"));
    // QColor::name() gives a #rrggbb string, so finding it in the text means the colour sits in
    // the label's markup. That is why the plain wording is read from the accessible name.
    EXPECT_TRUE(same->lineLabel()->text().contains(Palette::alert().name()));
    EXPECT_EQ(other->lineLabel()->accessibleName(), QStringLiteral("nur Detail"));
    env->setTitle(QStringLiteral("Anders"));
    CompactHeader outside(QStringLiteral("Heute"), QString(), QString());
    outside.show();
    EXPECT_TRUE(outside.showsTitle());
    // With neither headline nor detail the whole line is hidden, not left as an empty row.
    EXPECT_TRUE(outside.lineLabel()->isHidden());
    testing::saveGrab(&page, QStringLiteral("compact-headers"), QSize(600, 160));
}

// The headline takes the header's width up to 720 and wraps only where it
// must, not in a narrow column of a word-wrapping label's own choosing.
TEST(HeadersTest, TheCompactHeadersLineWrapsOnlyWhereTheWidthEnds)
{
    // Where a line breaks depends on glyph widths, so the fonts are registered before any widget
    // measures text.
    testing::registerTestFonts();
    const QString headline = QStringLiteral("Vorlage „Ganze SSD“ auf „Macintosh HD“, mit Bibliothek.");
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* header = new CompactHeader(QStringLiteral("Ordnen"), headline, QString(), false,
                                     new PrimaryButton(QStringLiteral("Neu prüfen")));
    layout->addWidget(header);
    layout->addStretch(1);
    const QFontMetrics metrics(header->lineLabel()->font());
    // 1400 px leaves the headline its full 720 beside the button; 440 px is below that limit even
    // before the button takes its share, so there it has to wrap.
    const struct {
        int width;
        bool oneLine;
    } cases[]{{1400, true}, {440, false}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.width);
        page.resize(each.width, 300);
        page.show();
        // Applies the new page width at once; otherwise the line could still have its height from
        // the previous case.
        layout->activate();
        const QLabel* line = header->lineLabel();
        // Integer division drops small extra height: with a spacing of 20, a label 25 high counts
        // as one line and one 40 high as two.
        const int lines = line->height() / metrics.lineSpacing();
        if (each.oneLine) {
            EXPECT_EQ(lines, 1) << line->width();
        } else {
            EXPECT_GE(lines, 2);
            // Maps the line's right end into page coordinates, so a line that wraps but still runs
            // past the page's edge fails too.
            EXPECT_LE(line->mapTo(&page, QPoint(line->width(), 0)).x(), each.width);
        }
    }
}

TEST(HeadersTest, SectionHeaderStacksWhenNarrowAndEmptyStatePictures)
{
    SectionHeader header(QStringLiteral("Letzte Reisen"), QStringLiteral(""),
                         new SecondaryButton(QStringLiteral("Alle Reisen anzeigen")));
    ASSERT_NE(header.detailLabel(), nullptr);
    header.resize(600, 80);
    header.show();
    EXPECT_FALSE(header.isStacked());
    // At 150 px title and button no longer fit side by side. The flag is read right after the
    // resize, so stacking must be decided in the resize itself and not later from the event loop.
    header.resize(150, 120);
    EXPECT_TRUE(header.isStacked());
    testing::saveGrab(&header, QStringLiteral("section-header-stacked"), QSize(150, 120));

    EmptyState plain(QStringLiteral("Noch keine Reisen"), QStringLiteral("Leg deine erste Reise an."));
    // qobject_cast returns null for another type, so this checks which picture was chosen: without
    // an illustration a breathing status mark 32 px wide, with one an IllustrationView 64 px wide.
    EXPECT_NE(qobject_cast<StatusMark*>(plain.picture()), nullptr);
    EXPECT_EQ(plain.picture()->width(), 32);
    EXPECT_TRUE(plain.isBreathing());
    EmptyState pictured(QStringLiteral("Alles erledigt"), QStringLiteral("Nichts mehr offen."), Illustration::fertig,
                        new SecondaryButton(QStringLiteral("Zu Heute")));
    EXPECT_NE(qobject_cast<IllustrationView*>(pictured.picture()), nullptr);
    EXPECT_EQ(pictured.picture()->width(), 64);
    const QImage image = testing::saveGrab(&pictured, QStringLiteral("empty-state"), QSize(520, 140));
    // Samples near the left edge at half the 140 px height to see that the ground is filled with
    // the well colour.
    EXPECT_TRUE(testing::nearColour(image.pixelColor(10, 70), Palette::well(), 3));
}

TEST(NavigationTest, SegmentThumbSlidesAndStaysNatural)
{
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    auto& segment =
        *new ViewSegment({QStringLiteral("Raster"), QStringLiteral("Liste"), QStringLiteral("Karte mit Orten")}, 0);
    // The alignment lets the segment keep its hinted width; without it the layout could stretch it
    // across the 700 px holder.
    layout->addWidget(&segment, 0, Qt::AlignLeft);
    holder.resize(700, 60);
    holder.show();
    EXPECT_EQ(segment.width(), segment.sizeHint().width());
    EXPECT_EQ(segment.height(), 34);
    int requested = -1;
    QObject::connect(&segment, &SelectionControl::selectionRequested, [&](int i) { requested = i; });
    const QRectF third = segment.optionRect(2);
    QTest::mouseClick(&segment, Qt::LeftButton, {}, third.center().toPoint());
    EXPECT_EQ(requested, 2);
    EXPECT_EQ(segment.selection(), 2);
    // Selection and signal change with the click, while the thumb is still on its way. This must
    // be read before the wait below, which lasts until the thumb has arrived.
    EXPECT_TRUE(segment.isThumbMoving());
    EXPECT_EQ(segment.animationDurationMs(), Motion::quick.durationMs());
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return !segment.isThumbMoving(); }));
    EXPECT_NEAR(segment.thumbRect().left(), third.left(), 0.01);
    EXPECT_NEAR(segment.thumbRect().width(), third.width(), 0.01);
    testing::saveGrab(&segment, QStringLiteral("view-segment"));

    // The existing segment must follow the switch, so the setting is read when the animation
    // starts. Reduced motion still reports a duration, 200 ms, not zero.
    ReduceMotion::setOn(true);
    QTest::mouseClick(&segment, Qt::LeftButton, {}, segment.optionRect(0).center().toPoint());
    EXPECT_EQ(segment.animationDurationMs(), 200);
    ReduceMotion::setOn(false);
    // Clicking the chosen option asks again.
    requested = -1;
    // The previous click already left 0 in requested, so only the reset to -1 proves that a second
    // signal came.
    QTest::mouseClick(&segment, Qt::LeftButton, {}, segment.optionRect(0).center().toPoint());
    EXPECT_EQ(requested, 0);
}

TEST(NavigationTest, TabsAndBreadcrumbs)
{
    UnderlineTabs tabs({QStringLiteral("Übersicht"), QStringLiteral("Dateien"), QStringLiteral("Posts")}, 0);
    tabs.resize(500, 32);
    tabs.show();
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.optionRect(1).center().toPoint());
    EXPECT_EQ(tabs.selection(), 1);
    // Tabs keep the width of their text and sit at the left. Shared out evenly over 500 px, the
    // third would end at 500 instead of before 300.
    EXPECT_LT(tabs.optionRect(2).right(), 300);
    const QImage image = testing::saveGrab(&tabs, QStringLiteral("underline-tabs"), QSize(500, 32));
    // Underline of the chosen tab just above the hairline; hairline over the full width.
    const QRectF chosen = tabs.optionRect(1);
    // The image has rows 0 to 31: the underline is on row 30, the hairline on row 31. Column 490
    // lies right of every tab, so the hairline there shows that it spans the full width.
    EXPECT_TRUE(testing::nearColour(image.pixelColor(int(chosen.center().x()), 30), Palette::ink(), 10));
    EXPECT_TRUE(testing::nearColour(image.pixelColor(490, 31), Palette::hairline(), 4));

    // The two actions add different amounts, so the total names the link that ran: 10 is the
    // second link once, 1 would be the first, 11 both.
    int opened = 0;
    Breadcrumb crumbs({{QUuid::createUuid(), QStringLiteral("Reisen"), [&] { ++opened; }},
                       {QUuid::createUuid(), QStringLiteral("Island"), [&] { opened += 10; }}});
    crumbs.show();
    const auto labels = crumbs.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1); // one separator, none after the last link
    const auto links = crumbs.findChildren<LinkButton*>();
    ASSERT_EQ(links.size(), 2);
    QTest::mouseClick(links[1], Qt::LeftButton);
    EXPECT_EQ(opened, 10);
    testing::saveGrab(&crumbs, QStringLiteral("breadcrumb"));

    // With no links before it the current title gets no separator, so the single label found is
    // the title itself.
    Breadcrumb onlyCurrent({}, QStringLiteral("Einstellungen"));
    onlyCurrent.show();
    ASSERT_EQ(onlyCurrent.findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(onlyCurrent.findChildren<QLabel*>().first()->text(), QStringLiteral("Einstellungen"));

    QWidget page;
    auto* env = new PageBarEnvironment(&page, QStringLiteral("Island"));
    // Inside a page with an environment the breadcrumb hands its trail to the bar and takes no
    // room itself. Two links plus the current title make three crumbs, the last without an action.
    auto* inPage = new Breadcrumb({{QUuid::createUuid(), QStringLiteral("Reisen"), [&] { ++opened; }},
                                   {QUuid::createUuid(), QStringLiteral("Reisen"), {}}},
                                  QStringLiteral("Island"), &page);
    page.show();
    EXPECT_EQ(inPage->size(), QSize(0, 0));
    ASSERT_EQ(env->crumbs().size(), 3);
    // Both entries were given different random UUIDs, yet their ids in the bar are equal, so the
    // bar does not take over the UUID. What the two share is the title "Reisen".
    EXPECT_EQ(env->crumbs()[0].id, env->crumbs()[1].id);
    EXPECT_FALSE(bool(env->crumbs()[2].action));
    EXPECT_EQ(env->crumbs()[2].title, QStringLiteral("Island"));
}

namespace detail_pageblocks_test {
// A time in March 2026 in the computer's own zone. It has to agree with the system calendar given
// to the strip, or an entry at 23:30 could fall on another day.
QDateTime berlin(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), QTimeZone::systemTimeZone());
}
} // namespace detail_pageblocks_test

// With the clock at 10 March the strip covers 10 to 16 March. "b" and "a" fall on the first day
// and "e", at 23:30 on the 16th, on the last; "c" on the 9th and "d" on the 17th are outside,
// which leaves three.
TEST(WeekStripTest, SevenDaysFromTodayWithSortedChips)
{
    using detail_pageblocks_test::berlin;
    int opens = 0;
    QList<WeekEntry> entries = {
        {QStringLiteral("a"), QStringLiteral("Schnitt"), berlin(10, 14), WeekEntry::Style::open, std::nullopt,
         [&] { ++opens; }},
        {QStringLiteral("b"),
         QStringLiteral("Dreh am See"),
         berlin(10, 9),
         WeekEntry::Style::draft,
         QStringLiteral("Entwurf"),
         {}},
        {QStringLiteral("c"), QStringLiteral("Gestern"), berlin(9, 12), WeekEntry::Style::done, std::nullopt, {}},
        {QStringLiteral("d"), QStringLiteral("Zu spät"), berlin(17, 12), WeekEntry::Style::open, std::nullopt, {}},
        {QStringLiteral("e"), QStringLiteral("Abgabe"), berlin(16, 23, 30), WeekEntry::Style::done, std::nullopt, {}},
    };
    WeekStrip strip(entries);
    // Fixes today, so the result does not depend on the date of the run. It has to come before
    // days() is read.
    strip.setClock([] { return detail_pageblocks_test::berlin(10, 8); }, kelvast::Calendar::system());
    const auto days = strip.days();
    ASSERT_EQ(days.size(), 7);
    // Days are given as their midnight, although the clock says 8:00.
    EXPECT_EQ(days.first(), berlin(10, 0));
    const auto today = strip.entriesOn(days[0]);
    ASSERT_EQ(today.size(), 2);
    // "b" at 9:00 comes before "a" at 14:00 although it was passed in second, so entriesOn sorts
    // by time.
    EXPECT_EQ(today[0].id, QStringLiteral("b"));
    EXPECT_EQ(today[1].id, QStringLiteral("a"));
    int shown = 0;
    for (const auto& day : days)
        shown += int(strip.entriesOn(day).size());
    EXPECT_EQ(shown, 3); // yesterday and seven days ahead are left out
    EXPECT_EQ(strip.columns().size(), 7);
    for (QWidget* column : strip.columns())
        EXPECT_GE(column->minimumHeight(), 56);
    testing::saveGrab(&strip, QStringLiteral("week-strip"), QSize(900, 140));

    const auto chips = strip.columns()[0]->findChildren<WeekChip*>();
    ASSERT_EQ(chips.size(), 2);
    // "b" has no action, so its chip is no button and a click on it does nothing. The tooltip
    // shows the status text where there is one and otherwise falls back to the title, as for "a".
    EXPECT_FALSE(chips[0]->isButton());
    EXPECT_EQ(chips[0]->toolTip(), QStringLiteral("Entwurf"));
    EXPECT_EQ(chips[1]->toolTip(), QStringLiteral("Schnitt"));
    QTest::mouseClick(chips[0], Qt::LeftButton);
    EXPECT_EQ(opens, 0);
    QTest::mouseClick(chips[1], Qt::LeftButton);
    chips[1]->activate();
    // The mouse click and the direct activate() each run the action once, so neither path may
    // swallow or double it.
    EXPECT_EQ(opens, 2);
    const auto heading = strip.columns()[0]->findChildren<QLabel*>().first();
    EXPECT_EQ(labelColour(heading), Palette::inkStrong());
    EXPECT_EQ(labelColour(strip.columns()[1]->findChildren<QLabel*>().first()), Palette::inkMuted());
}

// The last constructor argument picks the way of shortening: a path stays on one line and loses
// its beginning, so the file name remains readable; a message wraps to two lines and loses its
// end.
TEST(FileRowTest, DetailElidesByKind)
{
    const QString path = QStringLiteral("/Volumes/Archiv/Reisen/2026/Island/Tag 3/Drohne/DJI_0042.MP4");
    FileRow value(QStringLiteral("DJI_0042.MP4"), QStringLiteral("Video"), path, false);
    // What is shown depends on the row's width, so the grab at 360 px comes before shownDetail()
    // is read.
    testing::saveGrab(&value, QStringLiteral("file-row"), QSize(360, 34));
    EXPECT_TRUE(value.shownDetail().startsWith(QStringLiteral("…")));
    EXPECT_TRUE(value.shownDetail().endsWith(QStringLiteral("DJI_0042.MP4")));

    FileRow message(QStringLiteral("IMG_1.JPG"), std::nullopt,
                    QStringLiteral("Die Datei konnte nicht gelesen werden, weil das Laufwerk während des Kopierens "
                                   "getrennt wurde und noch nicht wieder verbunden ist."),
                    true);
    EXPECT_EQ(message.kindLabel(), nullptr);
    testing::saveGrab(&message, QStringLiteral("file-row-message"), QSize(360, 50));
    // One line break means exactly two lines; the rest of the message is cut behind the ellipsis.
    EXPECT_EQ(message.shownDetail().count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(message.shownDetail().endsWith(QStringLiteral("…")));
}

TEST(GermanDateTest, GermanWhateverTheSystemLanguage)
{
    const QDateTime date(QDate(2025, 10, 3), QTime(12, 5), QTimeZone::utc());
    // Friday noon on this computer's clock, in whatever zone it runs.
    const QDateTime friday(QDate(2025, 10, 3), QTime(12, 5));
    // Remembers the default locale so it can be put back; it applies to the whole process.
    const QLocale before;
    // With US English as default, a formatter that followed it would write "Oct", so finding "Okt"
    // shows that the language is fixed.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(GermanDate::dayMonthShort(friday).contains(QStringLiteral("Okt")));
    EXPECT_TRUE(GermanDate::weekdayDay(friday).startsWith(QStringLiteral("Fr")));
    EXPECT_TRUE(GermanDate::dayMonthShortYear(friday).contains(QStringLiteral("2025")));
    EXPECT_TRUE(GermanDate::weekdayDayMonth(friday).contains(QStringLiteral("Okt")));
    QLocale::setDefault(before);
    // 12:05 UTC is 21:05 in Tokyo (+9) and 02:05 in Honolulu (-10), so the zone passed in decides,
    // not the one stored in the date.
    const QString tokyo = GermanDate::time(date, QTimeZone("Asia/Tokyo"));
    EXPECT_EQ(tokyo, QStringLiteral("21:05"));
    EXPECT_EQ(GermanDate::time(date, QTimeZone("Pacific/Honolulu")), QStringLiteral("02:05"));
    EXPECT_TRUE(GermanDate::dateTime(date).contains(QStringLiteral(":05")));

    // The reference time is an argument, so the wording does not depend on the real clock. Sign
    // and size choose the phrase: 3 * 3600 s before it gives "vor 3 Stunden", 14 days after it "in
    // 2 Wochen" and not a count of days.
    const QDateTime now(QDate(2026, 5, 20), QTime(12, 0), QTimeZone::utc());
    EXPECT_EQ(GermanDate::relative(now.addSecs(-3 * 3600), now), QStringLiteral("vor 3 Stunden"));
    EXPECT_EQ(GermanDate::relative(now.addSecs(3 * 3600), now), QStringLiteral("in 3 Stunden"));
    EXPECT_EQ(GermanDate::relative(now.addDays(14), now), QStringLiteral("in 2 Wochen"));
    EXPECT_EQ(GermanDate::relative(now.addDays(-14), now), QStringLiteral("vor 2 Wochen"));
}

// The shape a popover is cut to where no compositor blends it: its rounded
// body and the arrow towards its anchor, nothing of the room around them.
TEST(PopoverTest, TheMaskHoldsTheRoundedBodyAndTheArrowOnly)
{
    QWidget anchor;
    anchor.resize(120, 30);
    anchor.show();
    auto* popover = new Popover(&anchor);
    popover->contentLayout()->addWidget(new QLabel(QStringLiteral("Zeitraum wählen"), popover));
    popover->present();
    // The points below assume the arrow on the top edge, pointing up at the anchor. With another
    // edge they would test the wrong places, so the test stops here.
    ASSERT_EQ(popover->arrowEdge(), Popover::ArrowEdge::top);
    const QRegion shape = popover->shapeMask();
    const QRect box = popover->rect();
    const int middle = box.width() / 2;
    EXPECT_TRUE(shape.contains(box.center()));
    EXPECT_TRUE(shape.contains(QPoint(middle, 3))) << "the arrow's tip";
    // Same height as the tip but 20 px to the side: the strip beside the arrow must stay out of
    // the mask.
    EXPECT_FALSE(shape.contains(QPoint(middle + 20, 3))) << "beside the arrow";
    EXPECT_FALSE(shape.contains(QPoint(3, 9))) << "the rounded corner";
    // Three pixels in from the right and two up from the bottom, inside the widget but cut off by
    // the rounding. The next check finds the body at the middle of the bottom edge.
    EXPECT_FALSE(shape.contains(QPoint(box.width() - 4, box.height() - 3)));
    EXPECT_TRUE(shape.contains(QPoint(middle, box.height() - 4)));
    popover->close();
}

} // namespace quorvel
