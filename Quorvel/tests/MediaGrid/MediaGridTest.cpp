// The media grid's shared pieces: the day order, item equality, the hand-off
// of a page's actions to the model, the scroll into view, the media page
// header with its facts, and the placeholder pages that show the header.

#include "Quorvel/MediaGrid/MediaGrid.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/CollectionViews/CollectionPage.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/NumberRoll.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/FolderViews/FolderPage.h"
#include "Quorvel/MediaGrid/MediaPageHeader.h"
#include "Quorvel/ProjectPage/ProjectPage.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/DistantDates.h"
#include "testsupport/WaitAsserts.h"

#include <QAccessible>
#include <QListView>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

namespace quorvel::testing {

namespace detail_mediagridtest {

// Seconds are zero and the zone is fixed to UTC, so an expected time never depends on the zone of
// the machine running the tests.
QDateTime utcAt(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

// The id also fills the path, the name and the last field, the rating key. Two shots with the same
// id and date are therefore equal, so an expected item can be built afresh instead of being looked
// up in the input.
MediaItem shot(const QString& id, std::optional<QDateTime> date)
{
    return MediaItem(id, QStringLiteral("/lib/") + id, id, false, date, false, id);
}

/// The days as "id: item item …" lines, the undated day as "undated".
QStringList describe(const QList<MediaGrid::Day>& days)
{
    QStringList lines;
    for (const MediaGrid::Day& day : days) {
        QStringList ids;
        for (const MediaItem& item : day.items)
            ids << item.id();
        // The day's id is printed in UTC even when another calendar made the groups, so a Berlin
        // day shows up as 22:00 of the date before in summer. The distant past gets a word, so the
        // expected lists need not spell out that date.
        const QString id =
            day.id == kelvast::distantPast() ? QStringLiteral("undated") : day.id.toUTC().toString(Qt::ISODate);
        lines << id + QStringLiteral(": ") + ids.join(QLatin1Char(' '));
    }
    return lines;
}

} // namespace detail_mediagridtest

// ---- day order -----------------------------------------------------------------

TEST(MediaGridDaysTest, GroupsByCalendarDayAndOrdersStablyBothWays)
{
    using namespace detail_mediagridtest;
    const kelvast::Calendar utc = kelvast::Calendar::utc();
    const std::optional<kelvast::Calendar> berlin = kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
    // Berlin is dereferenced inside the table below, so the test has to stop here if the calendar
    // could not be made.
    ASSERT_TRUE(berlin);
    const QDateTime noon = utcAt(2026, 7, 4, 12, 0);
    // 23:30 and 00:30 UTC on either side of midnight; in Berlin (UTC+2 in
    // summer) both are 01:30 and 02:30 of one day.
    const QDateTime lateEvening = utcAt(2026, 7, 4, 23, 30);
    const QDateTime afterMidnight = utcAt(2026, 7, 5, 0, 30);
    struct Row {
        const char* what;
        QList<MediaItem> items;
        // A pointer, since the rows share two calendars. Both are locals declared before the table
        // and outlive it.
        const kelvast::Calendar* calendar;
        bool newestFirst;
        QStringList expected;
    };
    // The inputs are in page order and not in time order, so a row fails if the sort is skipped.
    // With newest first the whole ascending result is reversed: c a b at one equal time becomes b
    // a c, where a stable descending sort would have kept c a b. The same reversal turns u1 u2
    // into u2 u1 and moves the undated group to the end. In the Berlin row the day is 5 July,
    // which starts at 22:00 UTC on 4 July.
    const Row rows[] = {
        {"equal times keep page order",
         {shot("c", noon), shot("a", noon), shot("b", noon)},
         &utc,
         false,
         {"2026-07-04T00:00:00Z: c a b"}},
        {"newest first reverses after the stable sort",
         {shot("c", noon), shot("a", noon), shot("b", noon)},
         &utc,
         true,
         {"2026-07-04T00:00:00Z: b a c"}},
        {"undated form one group first, in page order",
         {shot("late", lateEvening), shot("u1", std::nullopt), shot("noon", noon), shot("u2", std::nullopt)},
         &utc,
         false,
         {"undated: u1 u2", "2026-07-04T00:00:00Z: noon late"}},
        {"undated come last with newest first",
         {shot("late", lateEvening), shot("u1", std::nullopt), shot("noon", noon), shot("u2", std::nullopt)},
         &utc,
         true,
         {"2026-07-04T00:00:00Z: late noon", "undated: u2 u1"}},
        {"23:30 and 00:30 split in UTC",
         {shot("after", afterMidnight), shot("before", lateEvening)},
         &utc,
         false,
         {"2026-07-04T00:00:00Z: before", "2026-07-05T00:00:00Z: after"}},
        {"23:30 and 00:30 UTC join in Berlin",
         {shot("after", afterMidnight), shot("before", lateEvening)},
         &*berlin,
         false,
         {"2026-07-04T22:00:00Z: before after"}},
        {"days ascend, items within a day ascend",
         {shot("d2", utcAt(2026, 7, 6, 9, 0)), shot("d1b", utcAt(2026, 7, 5, 18, 0)),
          shot("d1a", utcAt(2026, 7, 5, 8, 0))},
         &utc,
         false,
         {"2026-07-05T00:00:00Z: d1a d1b", "2026-07-06T00:00:00Z: d2"}},
        {"nothing gives no days", {}, &utc, false, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(describe(MediaGrid::days(row.items, *row.calendar, row.newestFirst)), row.expected) << row.what;
}

// Pins the two kinds of day id: the distant past for items without a date, and the calendar's own
// start of the day for the others.
TEST(MediaGridDaysTest, DayIdsAreTheStartOfTheDayAndTheDistantPast)
{
    using namespace detail_mediagridtest;
    const std::optional<kelvast::Calendar> berlin = kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
    ASSERT_TRUE(berlin);
    // The order argument is left out here. The undated group is expected first, as it is when
    // newest first is false.
    const QList<MediaGrid::Day> days =
        MediaGrid::days({shot("a", utcAt(2026, 1, 10, 15, 0)), shot("u", std::nullopt)}, *berlin);
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].id, kelvast::distantPast());
    EXPECT_EQ(days[1].id, *berlin->startOfDay(utcAt(2026, 1, 10, 15, 0)));
    // The same instant as a fixed number, so the check does not rest on the calendar alone: Berlin
    // is at UTC+1 in January, so 10 January starts there at 23:00 UTC on the 9th.
    EXPECT_EQ(days[1].id, utcAt(2026, 1, 9, 23, 0));
    // The items are the page's values themselves.
    EXPECT_EQ(days[1].items, QList<MediaItem>{shot("a", utcAt(2026, 1, 10, 15, 0))});
}

// Each unequal row differs from the item in a single field, so a comparison by id or path alone
// would fail it. The date row uses second 0 of the epoch: a date that is set but counts zero
// seconds must still differ from no date.
TEST(MediaGridDaysTest, ItemsAreEqualOnlyWhenAllSevenFieldsAre)
{
    const QString url = QStringLiteral("/lib/2026/Alpen/a.jpg");
    const MediaItem item(QStringLiteral("a"), url, QStringLiteral("a.jpg"), false, std::nullopt, false,
                         QStringLiteral("2026/Alpen/a.jpg"));
    struct Row {
        const char* what;
        MediaItem other;
        bool equal;
    };
    const Row rows[] = {
        {"same fields",
         MediaItem(QStringLiteral("a"), url, QStringLiteral("a.jpg"), false, std::nullopt, false,
                   QStringLiteral("2026/Alpen/a.jpg")),
         true},
        {"same file, other rating key",
         MediaItem(QStringLiteral("a"), url, QStringLiteral("a.jpg"), false, std::nullopt, false,
                   QStringLiteral("2026/Alpen/b.jpg")),
         false},
        {"same file, no rating key",
         MediaItem(QStringLiteral("a"), url, QStringLiteral("a.jpg"), false, std::nullopt, false, std::nullopt), false},
        {"same file, a date",
         MediaItem(QStringLiteral("a"), url, QStringLiteral("a.jpg"), false,
                   QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()), false, QStringLiteral("2026/Alpen/a.jpg")),
         false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(item == row.other, row.equal) << row.what;
}

// ---- hand-off of the page's actions ----------------------------------------------

namespace detail_mediagridtest {

/// Stands in for the grid until it exists: takes the page's actions and
/// items and publishes whenever the selection changes.
class StandInGrid : public QObject {
public:
    StandInGrid(AppModel& model, MediaGridActions actions, QList<MediaItem> items)
        : m_model(model), m_actions(std::move(actions)), m_items(std::move(items))
    {
        connect(&model.windowState(), &WindowState::gridSelectionChanged, this, [this] { publish(); });
    }
    // Hands over the full item list, not just the selected items. The selection itself is held by
    // the window state, and the summary needs both.
    void publish() { MediaGrid::publishSelection(m_model.windowState(), m_actions, m_items); }

private:
    // Held by reference, so the model must outlive the grid. The tests declare the model first,
    // which makes it go last.
    AppModel& m_model;
    MediaGridActions m_actions;
    QList<MediaItem> m_items;
};

} // namespace detail_mediagridtest

class MediaGridHandOffTest : public AppCoreTest {};

// Goes through the four combinations of given and absent actions and checks the flags in the
// summary as well as the actions the window state holds, since the two could drift apart.
TEST_F(MediaGridHandOffTest, ThePublishedSummaryTellsWhichActionsThePageGave)
{
    using namespace detail_mediagridtest;
    const QList<MediaItem> items{shot("a", std::nullopt), shot("b", std::nullopt), shot("c", std::nullopt)};
    struct Row {
        const char* what;
        bool cover;
        bool remove;
        QString title;
    };
    const Row rows[] = {
        {"no actions, a title all the same", false, false, QStringLiteral("Aus Sammlung entfernen")},
        {"cover only", true, false, QStringLiteral("Aus Projekt entfernen")},
        {"remove only", false, true, QStringLiteral("Aus Sammlung entfernen")},
        {"both", true, true, QStringLiteral("Aus Projekt entfernen")},
    };
    for (const Row& row : rows) {
        // A new model for each row, so that an action published by an earlier row cannot make a
        // later one pass.
        AppModel model;
        MediaGridActions actions;
        // An action the page does not give stays unset, and that is what the summary's flags must
        // reflect. The title is set in every row, because it is published even when there is no
        // remove action.
        if (row.cover)
            actions.setCover = [](const MediaItem&) {};
        if (row.remove)
            actions.removeFromFolder = [](const QList<MediaItem>&) {};
        actions.removeTitle = row.title;
        StandInGrid grid(model, actions, items);
        // The ids are given as c, a while the items run a, b, c. The summary must list a before c,
        // following the grid and not the order of selecting.
        model.windowState().setGridSelection({QStringLiteral("c"), QStringLiteral("a")});
        // The summary is dereferenced on the next line, so an absent one has to end the test here.
        ASSERT_TRUE(model.windowState().selectionInfo()) << row.what;
        const SelectionInfo& info = *model.windowState().selectionInfo();
        EXPECT_EQ(info.canSetCover, row.cover) << row.what;
        EXPECT_EQ(info.canRemoveFromFolder, row.remove) << row.what;
        EXPECT_EQ(info.removeTitle, row.title) << row.what;
        EXPECT_EQ(info.selected, (QList<MediaItem>{items[0], items[2]})) << "display order" << row.what;
        EXPECT_EQ(info.all, items) << row.what;
        EXPECT_EQ(bool(model.windowState().selectionCoverAction()), row.cover) << row.what;
        EXPECT_EQ(bool(model.windowState().selectionRemoveAction()), row.remove) << row.what;

        // The grid is still alive and hears this change too, so the summary is expected to be
        // withdrawn and not left over from the last selection.
        model.windowState().setGridSelection({});
        EXPECT_FALSE(model.windowState().selectionInfo()) << "an empty selection publishes no summary" << row.what;
    }
}

// Publishes from two grids in turn and runs the actions through the window state. The log shows
// whose action ran, in which order and with what argument.
TEST_F(MediaGridHandOffTest, TheModelHoldsTheActionsOfTheLastPublishingGrid)
{
    using namespace detail_mediagridtest;
    AppModel model;
    // The actions write into this list by reference, so it has to outlive each call made below.
    QStringList calls;
    const QList<MediaItem> items{shot("a", std::nullopt), shot("b", std::nullopt)};
    MediaGridActions first;
    first.setCover = [&calls](const MediaItem& item) { calls << QStringLiteral("first cover ") + item.id(); };
    first.removeFromFolder = [&calls](const QList<MediaItem>& removed) {
        calls << QStringLiteral("first remove %1").arg(removed.size());
    };
    // Has no remove action on purpose: taking over must clear the first grid's remove action and
    // not only replace what is set.
    MediaGridActions second;
    second.setCover = [&calls](const MediaItem& item) { calls << QStringLiteral("second cover ") + item.id(); };
    second.removeTitle = QStringLiteral("Aus Projekt entfernen");

    {
        // The grid lives only inside this block. The checks after it show that the window state
        // keeps the actions usable once the grid that published them is gone.
        StandInGrid grid(model, first, items);
        model.windowState().setGridSelection({QStringLiteral("b")});
    }
    ASSERT_TRUE(model.windowState().selectionCoverAction() && model.windowState().selectionRemoveAction());
    model.windowState().selectionCoverAction()(items[1]);
    // Passes both items although only b is selected. The log must read "first remove 2", so the
    // action works on what its caller hands it.
    model.windowState().selectionRemoveAction()(items);

    // Another page's grid takes over: its actions replace the first's, and
    // a missing remove action leaves none behind.
    StandInGrid grid(model, second, items);
    // Only the second grid is still connected, so this change is published once, with the second
    // set of actions.
    model.windowState().setGridSelection({QStringLiteral("a")});
    ASSERT_TRUE(model.windowState().selectionCoverAction());
    EXPECT_FALSE(model.windowState().selectionRemoveAction());
    // Takes the item from the published summary, so this call also proves that the summary was
    // renewed: it must name a, not the b selected before.
    model.windowState().selectionCoverAction()(model.windowState().selectionInfo()->selected.first());
    EXPECT_EQ(calls,
              (QStringList{QStringLiteral("first cover b"), QStringLiteral("first remove 2"),
                           QStringLiteral("second cover a")}));
}

// ---- scroll into view --------------------------------------------------------------

TEST(MediaGridScrollTest, ScrollsTheLeastThatShowsTheTileAnimatedThenForgetsTheRequest)
{
    // Runs with motion on and then reduced. The end position and the forgotten request must be the
    // same; only the choice of motion may differ.
    for (const bool reduce : {false, true}) {
        ReduceMotion::setOn(reduce);
        QStringList rows;
        for (int i = 0; i < 100; ++i)
            rows << QStringLiteral("Aufnahme %1").arg(i);
        QStringListModel list(rows);
        QListView view;
        view.setModel(&list);
        view.setUniformItemSizes(true);
        // Scrolls in pixels so that a tile's bottom can meet the viewport's bottom exactly.
        // Scrolling by item would make the bar count rows, and the edge check below could not hold
        // in general.
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.resize(200, 200);
        view.show();
        // The view has to be laid out before the bar has a range to scroll in and the tiles have
        // their rectangles.
        QCoreApplication::processEvents();
        QScrollBar* bar = view.verticalScrollBar();
        ASSERT_EQ(bar->value(), 0);

        // Row 50 comes in at the bottom edge: the least scroll.
        const QModelIndex target = list.index(50);
        std::optional<QString> request = QStringLiteral("Aufnahme 50");
        // The request is passed as an optional that the call empties straight away, before the
        // animation ends. Otherwise a later update could scroll to the same tile again.
        MediaGrid::bringIntoView(view, target, request);
        EXPECT_FALSE(request) << "the request is forgotten";
        EXPECT_EQ(bar->value(), 0) << "nothing jumps; the animation moves the bar";
        // The animation is found as a child of the scroll bar by its object name, so the name is
        // part of what this test relies on.
        auto* animation = bar->findChild<QPropertyAnimation*>(QStringLiteral("motionAnimation:value"));
        ASSERT_NE(animation, nullptr) << reduce;
        // The expected duration is picked under the current setting, so this one line covers both
        // passes of the loop.
        EXPECT_EQ(animation->duration(), Motion::pick(Motion::quick).durationMs) << reduce;
        // Positions are compared only once the bar has come to rest; before that the tile may
        // still be below the edge.
        ASSERT_TRUE(QTest::qWaitFor([&] { return animation->state() == QAbstractAnimation::Stopped; },
                                    kelvast::testing::defaultWaitMs));
        const QRect tile = view.visualRect(target);
        EXPECT_TRUE(view.viewport()->rect().contains(tile)) << reduce;
        // Both values are the last row of pixels inside their rectangles, so they can be compared
        // without an offset. Equality rules out scrolling further than needed.
        EXPECT_EQ(tile.bottom(), view.viewport()->rect().bottom()) << "at the edge, not centred" << reduce;

        // A visible tile does not scroll.
        const int shown = bar->value();
        request = QStringLiteral("Aufnahme 45");
        // Row 45 is five rows above row 50, which now sits at the bottom edge, so it is in view as
        // long as six rows fit into the height of the view. The request must be forgotten here as
        // well, though nothing moves.
        MediaGrid::bringIntoView(view, list.index(45), request);
        EXPECT_FALSE(request);
        // The same animation object is read again after it has finished, so it has to stay alive
        // once stopped.
        EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
        EXPECT_EQ(bar->value(), shown);
    }
    // The setting is shared by the whole process, so it is put back for the tests that follow.
    ReduceMotion::setOn(false);
}

// ---- media page header ---------------------------------------------------------------

namespace detail_mediagridtest {

// With a number the text is a count, such as "12 Aufnahmen"; without one it is a place name, which
// gives the tests a fact whose text has no number behind it. The help stays empty.
PageFact countFact(std::optional<qint64> value, const QColor& tint = Palette::inkMuted())
{
    const QString text = value ? QString::number(*value) + QStringLiteral(" Aufnahmen") : QStringLiteral("Alpen");
    return {QStringLiteral("photo"), text, value, tint, {}};
}

/// The colours in the square of the fact's symbol, ignoring the background.
QList<QColor> symbolColours(const QImage& image, const PageFactRow& row, const QWidget& header)
{
    // Only the width and height of this frame are used; the position comes from the fact's
    // rectangle, with the symbol at its left and centred on its height.
    const QRectF frame = Symbols::frameAt({}, PageFactRow::symbolSize);
    const QRectF fact = row.factRect(0);
    // The fact's rectangle is in the row's coordinates but the image shows the whole header, so it
    // is moved by the row's place in the header. The sum is then used directly as a pixel
    // position, which needs an image with one pixel per widget unit.
    const QPoint origin = row.mapTo(&header, QPoint(0, 0));
    QList<QColor> colours;
    // Rounds outwards, so that a symbol starting at a fraction of a pixel is not clipped.
    const QRect square = QRectF(fact.left(), fact.center().y() - frame.height() / 2, frame.width(), frame.height())
                             .toAlignedRect()
                             .translated(origin);
    // The bounds are inclusive because the right and bottom of a QRect name its last pixel, not
    // the one after it.
    for (int y = square.top(); y <= square.bottom(); ++y)
        for (int x = square.left(); x <= square.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // Drops pixels close to the paper and those that are not nearly opaque, leaving the
            // stroke and its darker edge pixels.
            if (!nearColour(colour, Palette::paper(), 30) && colour.alpha() > 200)
                colours << colour;
        }
    return colours;
}

/// The most saturated of the colours (the one nearest a pure stroke).
QColor darkest(const QList<QColor>& colours)
{
    // Chosen by lightness: edge pixels are blended with the light paper, so the darkest one comes
    // closest to the stroke's own colour. An empty list gives back the paper colour, as if no
    // stroke had been drawn.
    QColor best = Palette::paper();
    for (const QColor& colour : colours)
        if (colour.lightness() < best.lightness())
            best = colour;
    return best;
}

} // namespace detail_mediagridtest

// Registers the fonts before anything is measured, since the tests compare text widths and
// heights. Motion is set on both sides of each test, so neither an earlier test nor this one
// leaves reduce motion behind.
class MediaPageHeaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestFonts();
        ReduceMotion::setOn(false);
    }
    void TearDown() override { ReduceMotion::setOn(false); }
};

TEST_F(MediaPageHeaderTest, WithoutFactsItIsTheTitleAloneAndWithFactsTheRowSitsEightBelow)
{
    using namespace detail_mediagridtest;
    MediaPageHeader bare(QStringLiteral("Alpen"));
    bare.resize(600, bare.sizeHint().height());
    bare.show();
    QCoreApplication::processEvents();
    // Asks for the row's own hidden state, which does not depend on whether its parents are on
    // screen.
    EXPECT_TRUE(bare.factRow()->isHidden());
    const int titleHeight = bare.titleView()->heightForWidth(600);
    EXPECT_EQ(bare.sizeHint().height(), titleHeight) << "no empty row, no spacing";

    MediaPageHeader full(QStringLiteral("Alpen"), {countFact(12)});
    full.resize(600, full.sizeHint().height());
    full.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(full.factRow()->isHidden());
    EXPECT_EQ(full.sizeHint().height(),
              titleHeight + MediaPageHeader::factSpacing + full.factRow()->sizeHint().height());
    // The bottom of a QRect is its last pixel, so 1 is added to reach the first one below the
    // title. A title 36 high from 0 ends at 35, and the row must start at 44. The 8 is written out
    // so that a change to the constant is noticed here.
    EXPECT_EQ(full.factRow()->geometry().top(), full.titleView()->geometry().bottom() + 1 + 8);

    // Taking the facts away takes the row and its spacing away again.
    full.setFacts({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(full.factRow()->isHidden());
    EXPECT_EQ(full.sizeHint().height(), titleHeight);
}

TEST_F(MediaPageHeaderTest, TheTitleUsesThePageTitleFaceAndIsCutAfterTwoLines)
{
    const QFont font = MediaPageTitle::titleFont();
    EXPECT_EQ(font.pixelSize(), 30);
    // In steps of 1/64 the value -1.2 is -76.8 steps. It is kept as either -76 or -77 of them,
    // about -1.188 or -1.203, and both lie within one step.
    EXPECT_EQ(font.letterSpacingType(), QFont::AbsoluteSpacing);
    // Qt keeps letter spacing in 1/64 px.
    EXPECT_NEAR(font.letterSpacing(), -1.2, 1.0 / 64);
    EXPECT_EQ(QFont(font).styleName(), Font::variable(Font::hankenGrotesk, 30, 650.0).styleName());

    const QString longTitle = QStringLiteral(
        "Sommer in den Dolomiten mit Klettersteigen, Hütten, Gewittern am Nachmittag und einem langen Abstieg");
    MediaPageTitle title(longTitle);
    const QStringList lines = title.lines(300);
    ASSERT_EQ(lines.size(), 2);
    // Only the last line may carry the ellipsis; the first must be an unchanged start of the
    // title.
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    EXPECT_FALSE(lines[0].endsWith(QChar(0x2026)));
    EXPECT_TRUE(longTitle.startsWith(lines[0]));
    // The cut line is measured with its ellipsis, so room for that character must be set aside
    // before cutting.
    EXPECT_LE(QFontMetricsF(font).horizontalAdvance(lines[1]), 300);
    // At 5000 the whole title fits on one line, so twice that height proves the limit of two lines
    // without naming a line height.
    EXPECT_EQ(title.heightForWidth(300), 2 * title.heightForWidth(5000));

    // A title that fits is shown as it is, on one or two lines.
    MediaPageTitle shortTitle(QStringLiteral("Alpen"));
    EXPECT_EQ(shortTitle.lines(300), QStringList{QStringLiteral("Alpen")});
    MediaPageTitle twoLines(QStringLiteral("Sommer in den Dolomiten 2026"));
    const QFontMetricsF metrics(font);
    // Finds the narrowest width that holds both halves: the wider of the two, plus 4 to make up
    // for the cut to a whole number. The title as a whole does not fit into it and has to wrap
    // between "den" and "Dolomiten".
    const double wider = std::max(metrics.horizontalAdvance(QStringLiteral("Sommer in den")),
                                  metrics.horizontalAdvance(QStringLiteral("Dolomiten 2026")));
    const QStringList two = twoLines.lines(int(wider) + 4);
    ASSERT_EQ(two.size(), 2);
    EXPECT_FALSE(two[1].endsWith(QChar(0x2026)));
    // The space at the break belongs to neither line, so joining with one space must give back the
    // full title.
    EXPECT_EQ(two.join(QLatin1Char(' ')), QStringLiteral("Sommer in den Dolomiten 2026"));

    MediaPageHeader header(longTitle, {detail_mediagridtest::countFact(3)});
    const QImage image =
        saveGrab(&header, QStringLiteral("media-page-header-long-title"), QSize(320, header.heightForWidth(320)));
    EXPECT_FALSE(image.isNull());
}

TEST_F(MediaPageHeaderTest, MutedTextGetsAFaintSymbolAndAnyOtherTintColoursBoth)
{
    using namespace detail_mediagridtest;
    EXPECT_EQ(countFact(1, Palette::inkMuted()).symbolColour(), Palette::inkFaint());
    // The muted tint given as plain components: the choice must go by the colour's value, not by
    // where it came from.
    EXPECT_EQ(countFact(1, QColor(0x5E, 0x61, 0x63)).symbolColour(), Palette::inkFaint());
    EXPECT_EQ(countFact(1, Palette::accent()).symbolColour(), Palette::accent());
    EXPECT_EQ(countFact(1, Palette::ink()).symbolColour(), Palette::ink());

    // What is painted: the symbol of a muted fact is the faint grey, of an
    // accent fact the accent.
    for (const QColor& tint : {Palette::inkMuted(), Palette::accent()}) {
        MediaPageHeader header(QStringLiteral("Alpen"), {countFact(12, tint)});
        const QImage image = saveGrab(&header,
                                      tint == Palette::accent() ? QStringLiteral("media-page-header-accent")
                                                                : QStringLiteral("media-page-header"),
                                      QSize(400, 120));
        const QColor stroke = darkest(symbolColours(image, *header.factRow(), header));
        const QColor expected = tint == Palette::inkMuted() ? Palette::inkFaint() : Palette::accent();
        // Allows a distance of 24, because a thin stroke may have no pixel that is fully its own
        // colour.
        EXPECT_TRUE(nearColour(stroke, expected, 24))
            << stroke.name().toStdString() << " for " << tint.name().toStdString();
    }
}

TEST_F(MediaPageHeaderTest, GivenMoreThanItsWidthTheHeaderStaysAtTheLeadingEdge)
{
    using namespace detail_mediagridtest;
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    // The page is the parent and deletes the header; the page itself is a local of the test.
    auto* header = new MediaPageHeader(QStringLiteral("Alpen"), {countFact(12)}, &page);
    column->addWidget(header);
    // The stretch takes the spare height, so the header keeps its own height at the top.
    column->addStretch();
    // One width above the content's limit of 1440 and one below it, so the expected content is
    // 1440 wide and then 1000. Its height is compared with itself and is not under test.
    for (const int width : {1800, 1000}) {
        page.resize(width, 400);
        page.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(header->width(), width) << "the header takes the width it gets";
        EXPECT_EQ(header->content()->geometry(), QRect(0, 0, std::min(width, 1440), header->content()->height()))
            << width;
        // Centred content would start at (1800 - 1440) / 2 = 180 in the first pass.
        EXPECT_EQ(header->titleView()->mapTo(&page, QPoint(0, 0)).x(), 0);
    }
}

TEST_F(MediaPageHeaderTest, AValueChangeRollsWithTheStandardSpringExceptUnderReduceMotion)
{
    using namespace detail_mediagridtest;
    MediaPageHeader header(QStringLiteral("Alpen"), {countFact(12)});
    header.show();
    // This pointer is used across all the later calls to setFacts, so the row has to update its
    // roll in place while the number of facts stays the same.
    const NumberRoll* roll = header.factRow()->roll(0);
    ASSERT_NE(roll, nullptr);
    EXPECT_FALSE(roll->isRolling()) << "the first value comes at once";

    header.setFacts({countFact(13)});
    // No events are processed in between, so setFacts itself must start the roll.
    EXPECT_TRUE(roll->isRolling());
    EXPECT_EQ(roll->animation().duration(), Motion::gentle.durationMs());
    EXPECT_EQ(roll->animation().easingCurve(), Motion::gentle.curve());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !roll->isRolling(); }, kelvast::testing::defaultWaitMs));
    EXPECT_EQ(roll->text(), QStringLiteral("13 Aufnahmen"));

    ReduceMotion::setOn(true);
    // The new text has to be there as soon as the call returns, without a pass through the event
    // loop.
    header.setFacts({countFact(14)});
    EXPECT_FALSE(roll->isRolling()) << "no roll under reduce motion";
    EXPECT_EQ(roll->text(), QStringLiteral("14 Aufnahmen"));
    ReduceMotion::setOn(false);
    // The value was kept: the next change rolls again.
    header.setFacts({countFact(15)});
    EXPECT_TRUE(roll->isRolling());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !roll->isRolling(); }, kelvast::testing::defaultWaitMs));

    // A fact without a value counts as 0: its text changes at once.
    MediaPageHeader place(QStringLiteral("Alpen"), {countFact(std::nullopt)});
    PageFact renamed = countFact(std::nullopt);
    renamed.text = QStringLiteral("Dolomiten");
    place.setFacts({renamed});
    EXPECT_FALSE(place.factRow()->roll(0)->isRolling());
    // The number is set to 0 and not left empty, so both place names count the same and there is
    // nothing to roll between.
    EXPECT_EQ(place.factRow()->roll(0)->number(), std::optional<double>(0));
}

TEST_F(MediaPageHeaderTest, TheTitleIsAHeadingAndTheFactsReadAsOneElement)
{
    using namespace detail_mediagridtest;
    // Unlike the facts from countFact, this one has a help text, so the lookup by position below
    // can tell the two facts apart.
    PageFact videos{QStringLiteral("video"), QStringLiteral("3 Videos"), 3, Palette::inkMuted(),
                    QStringLiteral("3 Videos")};
    MediaPageHeader header(QStringLiteral("Alpen"), {countFact(12), videos});
    header.show();
    QCoreApplication::processEvents();
    QAccessibleInterface* title = QAccessible::queryAccessibleInterface(header.titleView());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->role(), QAccessible::Heading);
    EXPECT_EQ(title->text(QAccessible::Name), QStringLiteral("Alpen"));

    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(header.factRow());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::StaticText);
    // The row joins the texts of its facts with a comma, so a screen reader gets one sentence and
    // not a string of parts.
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("12 Aufnahmen, 3 Videos"));
    EXPECT_EQ(row->childCount(), 0) << "the symbols are not read";

    // Each fact's help is the page's.
    EXPECT_EQ(header.factRow()->helpAt(header.factRow()->factRect(1).center()), QStringLiteral("3 Videos"));
    EXPECT_EQ(header.factRow()->factRect(1).left() - header.factRow()->factRect(0).right(), PageFactRow::spacing);
}

// ---- the placeholder pages -----------------------------------------------------------

class MediaPagePlaceholderTest : public AppCoreTest {};

TEST_F(MediaPagePlaceholderTest, TheFolderPageShowsTheHeaderWithNameAndCount)
{
    // This fixture is not the one that registers the fonts, so the test does it before the page is
    // built and grabbed.
    registerTestFonts();
    AppModel model;
    const kelvast::LogicalFolder made = model.folders().create(QStringLiteral("Beste Gipfel"), std::nullopt);
    // The call returns how many references it added. The three include a .mov file, which counts
    // as an Aufnahme like the others.
    ASSERT_EQ(model.folders().add({QStringLiteral("2026/Alpen/a.jpg"), QStringLiteral("2026/Alpen/b.jpg"),
                                   QStringLiteral("2026/Alpen/c.mov")},
                                  made.id),
              3);
    // The folder is read again because the copy returned by create dates from before the
    // references were added. The lookup wants the id as text without braces.
    const std::optional<kelvast::LogicalFolder> folder = model.folders().folder(made.id.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(folder);

    // The page works on parts of the model through pointers, so the model is declared first and
    // outlives it.
    FolderPage page(model.libraryPagesFaces(), model.mediaGridFaces(), &model.collectionFacts(), &model.folders(),
                    *folder);
    ASSERT_NE(page.header(), nullptr);
    EXPECT_EQ(page.header()->title(), QStringLiteral("Beste Gipfel"));
    ASSERT_EQ(page.header()->facts().size(), 1);
    const PageFact& fact = page.header()->facts().first();
    EXPECT_EQ(fact.symbol, QStringLiteral("photo.on.rectangle"));
    EXPECT_TRUE(Symbols::has(fact.symbol));
    EXPECT_EQ(fact.text, QStringLiteral("3 Aufnahmen"));
    // The number travels beside the text, since the row rolls by the value and does not parse the
    // words.
    EXPECT_EQ(fact.value, 3);
    EXPECT_EQ(fact.tint, Palette::inkMuted());
    EXPECT_EQ(fact.help, QStringLiteral("Nur Verweise: kein zusätzlicher Platz auf der SSD oder in OneDrive"));
    saveGrab(&page, QStringLiteral("folder-page-header"), QSize(900, 300));

    // The page follows the store: a rename and a removed reference show.
    model.folders().rename(made.id, QStringLiteral("Gipfel"));
    model.folders().remove({QStringLiteral("2026/Alpen/a.jpg"), QStringLiteral("2026/Alpen/b.jpg")}, made.id);
    // Read straight after the store changed, without processing events, so the page must update
    // within the store's own calls. Two of three references are gone, which also brings in the
    // singular, "1 Aufnahme".
    EXPECT_EQ(page.header()->title(), QStringLiteral("Gipfel"));
    EXPECT_EQ(page.header()->facts().first().text, QStringLiteral("1 Aufnahme"));
}

TEST_F(MediaPagePlaceholderTest, TheCollectionAndProjectPagesShowTheirNameAndCount)
{
    AppModel model;
    const kelvast::SmartCollection collection{QUuid::createUuid(), QStringLiteral("Alle Videos"), {}};
    CollectionPage collectionPage(model.libraryPagesFaces(), model.mediaGridFaces(), &model.collectionFacts(),
                                  collection);
    EXPECT_EQ(collectionPage.header()->title(), QStringLiteral("Alle Videos"));
    // No hit: only the rules, which the name does not say.
    ASSERT_EQ(collectionPage.header()->facts().size(), 1);
    EXPECT_EQ(collectionPage.header()->facts().first().text, QStringLiteral("alle Aufnahmen"));

    const kelvast::CampaignProject project(QUuid::createUuid(), QStringLiteral("Herbstkampagne"), std::nullopt, {},
                                           std::nullopt);
    ProjectPage projectPage(model.contentPlanFaces(), model.mediaGridFaces(), project, false);
    // The page works out its contents in the background; the count and the empty state are settled
    // only once that has ended.
    KELVAST_WAIT_TRUE(!projectPage.isComputing());
    EXPECT_EQ(projectPage.crumbTitles(), QStringList{QStringLiteral("Herbstkampagne")});
    EXPECT_FALSE(projectPage.mediaHeader()->count());
    // The page is never shown, so this asks whether the empty state was hidden on purpose; a check
    // for visibility would fail in either case.
    EXPECT_FALSE(projectPage.emptyState()->isHidden());
}

} // namespace quorvel::testing
