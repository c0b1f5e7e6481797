// The shared views of the organize screens, built offscreen: the score
// ring's arc, colours, size classes, motion and accessible name; the status
// and place rows; the history log and the date text. Pictures of each land
// under the build folder.

#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/NumberRoll.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/OrganizeViews/OrganizeHistoryLog.h"
#include "Quorvel/OrganizeViews/OrganizeParts.h"
#include "Quorvel/OrganizeViews/OrganizePlaceRow.h"
#include "Quorvel/OrganizeViews/OrganizeStatusRow.h"
#include "Quorvel/OrganizeViews/ScoreRing.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/GermanFormat.h"
#include "testsupport/TestHelpers.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace quorvel::testing {

namespace detail_organizeviewstest {

using Entry = kelvast::OrganizeHistory::Entry;

/// The ring drawn at its size on paper, at device pixel ratio 1.
QImage ringPicture(int score, double size, const QString& name)
{
    // The host lives on the stack and owns the layout and the ring, so both are gone when the
    // function returns. The image is a value of its own and outlives them.
    QWidget host;
    Palette::fillWithPaper(&host);
    auto* column = new QVBoxLayout(&host);
    // Without margins the ring can fill the host from corner to corner, which the pixel arithmetic
    // on its picture relies on.
    column->setContentsMargins(0, 0, 0, 0);
    auto* ring = new ScoreRing(score, size, &host);
    column->addWidget(ring);
    saveGrab(&host, name, QSize(int(size), int(size)));
    // A grab comes in device pixels. Scaling it back to the nominal size makes one image pixel one
    // logical pixel, so the coordinates from ringPixel hold on a screen with a higher ratio too.
    return ring->grab().toImage().scaled(int(size), int(size));
}

/// The pixel on the ring's centre line at `degrees` clockwise from twelve.
QColor ringPixel(const QImage& picture, double size, double degrees)
{
    // The centre line of the stroke lies half a stroke inside the edge. At size 90 with stroke 8
    // the radius is 45 - 4 = 41.
    const double stroke = ScoreRing::strokeWidth(size);
    const double radius = size / 2 - stroke / 2;
    // Sine for x and minus cosine for y put zero at twelve and run clockwise, because y grows
    // downwards in an image. At size 90 and 90 degrees the pixel is x = 45 + 41 = 86, y = 45.
    const double angle = degrees * M_PI / 180;
    const int x = int(std::lround(size / 2 + radius * std::sin(angle)));
    const int y = int(std::lround(size / 2 - radius * std::cos(angle)));
    // The clamp keeps a rounded coordinate inside the picture, as pixelColor needs a valid
    // position.
    return picture.pixelColor(std::clamp(x, 0, picture.width() - 1), std::clamp(y, 0, picture.height() - 1));
}

// Counts the pixels with a grey value below 200. The area is cut to the picture first, so one that
// lies wholly outside gives 0.
int darkPixels(const QImage& picture, const QRect& area)
{
    int count = 0;
    // QRect::bottom() and right() name the last pixel inside the rectangle, hence <= in both
    // loops. A rectangle at x = 25 with width 40 has right() = 64.
    for (int y = std::max(0, area.top()); y <= std::min(picture.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(picture.width() - 1, area.right()); ++x)
            if (qGray(picture.pixel(x, y)) < 200)
                ++count;
    return count;
}

/// Reduce motion off for the test, as it was after.
struct MotionOn {
    // This initialiser runs before the constructor body, so it catches the setting from before
    // setOn changes it. The destructor puts that value back even when an ASSERT leaves the test
    // early.
    bool before = ReduceMotion::isOn();
    // The argument is the Reduce Motion setting itself: false lets the animations run, true makes
    // changes take effect at once.
    explicit MotionOn(bool reduce) { ReduceMotion::setOn(reduce); }
    ~MotionOn() { ReduceMotion::setOn(before); }
};

// Makes an entry for 08:00 UTC on a day of May 2026, so the day must lie between 1 and 31. Each
// call draws a new id, so equal arguments still give distinct entries.
Entry viewsEntry(Entry::Kind kind, int day, int score)
{
    Entry entry(QUuid::createUuid(), QDateTime(QDate(2026, 5, day), QTime(8, 0), Qt::UTC), kind, score);
    if (kind == Entry::Kind::run)
        entry.done = 0;
    // A check leaves with the done value its constructor gave it; a run starts at 0, and a test
    // may overwrite that.
    return entry;
}

} // namespace detail_organizeviewstest

using namespace detail_organizeviewstest;

// Each score is checked twice: through the static functions for share and colour, and through
// single pixels of the drawn ring, so a right calculation drawn wrongly also shows.
TEST(ScoreRingTest, TheArcStartsAtTwelveRunsClockwiseAndTurnsGreenFrom85)
{
    registerTestFonts();
    struct Case {
        int score;
        double fraction;
        QColor colour;
        /// Angles (clockwise from twelve) that lie on the arc, and off it.
        QList<double> on;
        // At these angles the pixel must have the colour of the track, which proves that the arc
        // has ended there.
        QList<double> off;
    };
    // The angles follow from share times 360: 2 % ends at 7.2 degrees, 84 % at 302.4 and 85 % at
    // 306. Samples keep clear of the arc's end, where the edge blends into the track. The
    // neighbours 84 and 85 pin the colour change, and 130 shows that the share stops at 1.
    const QList<Case> cases{
        // A 2 % stub, never an empty ring.
        {0, 0.02, Palette::ink(), {2}, {45, 90, 180, 270, 330}},
        {2, 0.02, Palette::ink(), {2}, {45, 180, 270}},
        {50, 0.50, Palette::ink(), {20, 90, 160}, {200, 270, 340}},
        {84, 0.84, Palette::ink(), {90, 180, 290}, {320}},
        {85, 0.85, Palette::ok(), {90, 180, 290}, {325}},
        // Closed.
        {100, 1.0, Palette::ok(), {90, 180, 270, 355}, {}},
        {130, 1.0, Palette::ok(), {270}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_DOUBLE_EQ(ScoreRing::fraction(c.score), c.fraction);
        EXPECT_EQ(ScoreRing::fillColour(c.score), c.colour);
        const QImage picture = ringPicture(c.score, 96, QStringLiteral("score-ring-%1").arg(c.score));
        for (const double degrees : c.on)
            EXPECT_TRUE(nearColour(ringPixel(picture, 96, degrees), c.colour, 24)) << "on the arc at " << degrees;
        for (const double degrees : c.off)
            EXPECT_TRUE(nearColour(ringPixel(picture, 96, degrees), Palette::rule(), 24))
                << "on the track at " << degrees;
    }
}

// The two sizes sit on either side of the limit, so moving it by one pixel in either direction
// breaks a case.
TEST(ScoreRingTest, Size89IsSmallAnd90IsLarge)
{
    registerTestFonts();
    struct Case {
        double size;
        double stroke;
        int numberPixels;
        bool outOf;
    };
    // The flag outOf serves twice: as the expected answer of isLarge and as whether a second line
    // is drawn under the number.
    for (const Case& c : {Case{89, 6, 20, false}, Case{90, 8, 28, true}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(ScoreRing::isLarge(c.size), c.outOf);
        EXPECT_DOUBLE_EQ(ScoreRing::strokeWidth(c.size), c.stroke);
        EXPECT_EQ(ScoreRing::numberFont(c.size).pixelSize(), c.numberPixels);
        // A score of 100 closes the ring, so the column sampled at the top is filled on whichever
        // side of twelve it falls.
        const QImage picture = ringPicture(100, c.size, QStringLiteral("score-ring-size-%1").arg(c.size));
        // The drawn stroke: the dark run down the centre line from the top.
        int thickness = 0;
        // Sixteen rows are twice the wider stroke of 8, so a stroke that is too thick is noticed
        // as well.
        for (int y = 0; y < 16; ++y)
            if (qGray(picture.pixel(int(c.size / 2), y)) < 160)
                ++thickness;
        // One pixel of tolerance covers a soft edge row that lands on the other side of the grey
        // limit.
        EXPECT_NEAR(thickness, c.stroke, 1);
        // "von 100" lies under the number, inside the ring.
        const double number = QFontMetricsF(ScoreRing::numberFont(c.size)).height();
        const double outOf = QFontMetricsF(ScoreRing::outOfFont()).height();
        // Number and second line form one block centred in the ring; adding the number's height to
        // the block's top gives the edge between them. With heights of 34 and 14 at size 90 that
        // is 45 - 24 + 34 = 55. Without the second line the number is centred alone.
        const double top = c.size / 2 - (number + (c.outOf ? outOf : 0)) / 2 + number;
        // The band is 40 pixels wide around the middle, starts a pixel below the number's box and
        // is two pixels lower than the line, so neither the number nor the ring's stroke should be
        // counted.
        const QRect band(int(c.size / 2 - 20), int(std::ceil(top)) + 1, 40, int(outOf) - 2);
        EXPECT_EQ(darkPixels(picture, band) > 0, c.outOf);
    }
}

TEST(ScoreRingTest, AChangeMovesWithTheSpringAndStandsAtOnceUnderReduceMotion)
{
    {
        // The braces end this guard's life before the second one is made, so each block starts
        // from the restored setting.
        const MotionOn motion(false);
        ScoreRing ring(40, 96);
        // A new ring stands at its share without animating; the motion begins with a change of
        // score.
        EXPECT_DOUBLE_EQ(ring.shownFraction(), 0.40);
        ring.setScore(85);
        EXPECT_EQ(ring.score(), 85);
        EXPECT_TRUE(ring.isAnimating());
        EXPECT_TRUE(ring.numberRoll().isRolling());
        // No event loop has run since setScore, so the arc cannot have arrived yet. The score and
        // the roll's text already give the target, while the drawn share lags behind.
        EXPECT_LT(ring.shownFraction(), 0.85);
        EXPECT_EQ(ring.numberRoll().text(), QStringLiteral("85"));
        ASSERT_TRUE(kelvast::testing::waitFor([&ring] { return !ring.isAnimating(); }));
        // The narrow tolerance demands that the spring ends on the target and leaves no remainder
        // when it reports rest.
        EXPECT_NEAR(ring.shownFraction(), 0.85, 1e-9);
    }
    {
        const MotionOn motion(true);
        ScoreRing ring(40, 96);
        ring.setScore(12);
        // Nothing waits in this block: the end state must be there when setScore returns.
        EXPECT_FALSE(ring.isAnimating());
        EXPECT_FALSE(ring.numberRoll().isRolling());
        EXPECT_DOUBLE_EQ(ring.shownFraction(), 0.12);
        EXPECT_EQ(ring.numberRoll().text(), QStringLiteral("12"));
    }
}

TEST(ScoreRingTest, ScreenReadersReadOneElementWithTheScore)
{
    ScoreRing ring(85, 96);
    // Qt keeps the interface in its own cache, so the test does not delete it. The same pointer is
    // read again after setScore, which shows that the name follows the score.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&ring);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Sauber-Wert 85 von 100"));
    EXPECT_EQ(face->role(), QAccessible::StaticText);
    // No children means that the number and the line below it are not announced as separate
    // elements.
    EXPECT_EQ(face->childCount(), 0);
    ring.setScore(7);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Sauber-Wert 7 von 100"));
}

TEST(OrganizeStatusRowTest, TheRowShowsItsMarkElidesTheDetailInTheMiddleAndDrawsAHairlineUnlessLast)
{
    registerTestFonts();
    // The text begins and ends with words of its own, so a cut in the middle can be told from a
    // cut at either end.
    const QString detail =
        QStringLiteral("Anfang der langen Zeile, die nie in die Breite passt, und ganz am Schluss steht das Ende");
    struct Case {
        bool ok;
        std::optional<QString> detail;
        bool isLast;
        QString symbol;
        QColor colour;
        QString value;
    };
    // The spoken value joins the time, the detail if there is one, and the state in words. The
    // title is left to the accessible name.
    const QList<Case> cases{
        {true, std::nullopt, false, QStringLiteral("checkmark.circle.fill"), Palette::ok(),
         QStringLiteral("4. Mai, 10:00 Uhr, in Ordnung")},
        {false, detail, true, QStringLiteral("circle.dashed"), Palette::inkFaint(),
         QStringLiteral("4. Mai, 10:00 Uhr, ") + detail + QStringLiteral(", offen")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ok);
        QWidget host;
        Palette::fillWithPaper(&host);
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        auto* row = new OrganizeStatusRow(QStringLiteral("Zuletzt geprüft"), QStringLiteral("4. Mai, 10:00 Uhr"), c.ok,
                                          c.detail, c.isLast, 140, &host);
        column->addWidget(row);
        // The geometry below is read after the host has been grabbed at 420 x 60, since positions
        // mean little before the layout has run.
        const QImage picture = saveGrab(&host, QStringLiteral("organize-status-row-%1").arg(++n), QSize(420, 60));
        EXPECT_EQ(row->titleLabel()->width(), 140);
        EXPECT_GE(row->height(), 40);
        EXPECT_EQ(row->mark()->name(), c.symbol);
        EXPECT_EQ(row->mark()->colour(), c.colour);
        // The mark sits at the trailing end with or without a detail.
        EXPECT_EQ(row->mark()->geometry().right(), row->width() - 1);
        if (c.detail) {
            ASSERT_NE(row->detailText(), nullptr);
            const QString shown = row->detailText()->shownText();
            EXPECT_TRUE(shown.contains(QStringLiteral("…"))) << shown.toStdString();
            EXPECT_TRUE(shown.startsWith(QStringLiteral("Anfang"))) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(QStringLiteral("Ende"))) << shown.toStdString();
        } else {
            EXPECT_EQ(row->detailText(), nullptr);
        }
        // The picture is the host's but the height is the row's, so this hits the row's lowest
        // line as long as the row begins at the host's top edge.
        const QColor bottom = picture.pixelColor(picture.width() / 2, row->height() - 1);
        // The tolerance is tight because the last row must compare as different from the hairline
        // colour, not merely as a little lighter.
        EXPECT_EQ(nearColour(bottom, Palette::hairline(), 2), !c.isLast);

        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(row);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->childCount(), 0);
        EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Zuletzt geprüft"));
        EXPECT_EQ(face->text(QAccessible::Value), c.value);
    }
}

TEST(OrganizePlaceRowTest, AClickAnywhereOnTheRowTogglesThePlace)
{
    registerTestFonts();
    // With Reduce Motion on, the change of symbol could not be caught under way further down.
    const MotionOn motion(false);
    QWidget host;
    Palette::fillWithPaper(&host);
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    int toggles = 0;
    // The pointer is declared ahead of the row because the callback captures it by reference. It
    // is null while the constructor runs and valid by the first click.
    OrganizePlaceRow* row = nullptr;
    row = new OrganizePlaceRow(
        0, QStringLiteral("Reise SSD"), QStringLiteral("1,2 TB frei"), QStringLiteral("externaldrive"), true,
        [&] {
            ++toggles;
            // The row leaves its state to the callback. If it also toggled itself, the first click
            // would end at on again and the check for off would fail.
            row->setOn(!row->isOn());
        },
        &host);
    column->addWidget(row);
    host.resize(560, 44);
    host.show();
    // The row fades in when shown; the picture waits for it.
    saveGrab(&host, QStringLiteral("organize-place-row-on"), QSize(560, 44));
    const QRect place = row->placeCell()->geometry();
    const QRect detail = row->detailLabel()->geometry();
    // The click into the gap aims halfway between these two edges, so the cells must stand in this
    // order without overlapping.
    ASSERT_LT(place.right(), detail.left());

    // The check box, the detail text, the gap between the cells.
    QTest::mouseClick(row->checkBox(), Qt::LeftButton);
    // Exactly one call: a click handled by both the check box and the row would count twice.
    EXPECT_EQ(toggles, 1);
    EXPECT_FALSE(row->isOn());
    EXPECT_TRUE(row->checkBox()->isReplacing());
    QTest::mouseClick(row->detailLabel(), Qt::LeftButton);
    EXPECT_EQ(toggles, 2);
    // This click goes to the row itself and not to a child. Three clicks take the state from on to
    // off, on and off.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint((place.right() + detail.left()) / 2, row->height() / 2));
    EXPECT_EQ(toggles, 3);
    EXPECT_FALSE(row->isOn());
    // The picture of the off state waits until the old symbol has been replaced, or it would show
    // a mixture of both.
    ASSERT_TRUE(kelvast::testing::waitFor([row] { return !row->checkBox()->isReplacing(); }));
    saveGrab(&host, QStringLiteral("organize-place-row-off"), QSize(560, 44));
    // The other cells stay where they were.
    EXPECT_EQ(row->placeCell()->geometry(), place);
    EXPECT_EQ(row->detailLabel()->geometry(), detail);
}

TEST(OrganizePlaceRowTest, TheCheckBoxTheValueAndTheSelectedStateFollowTheState)
{
    struct Case {
        bool on;
        QString symbol;
        QColor colour;
        QString value;
    };
    for (const Case& c :
         {Case{true, QStringLiteral("checkmark.square.fill"), Palette::accent(), QStringLiteral("gewählt")},
          Case{false, QStringLiteral("square"), Palette::inkFaint(), QStringLiteral("nicht gewählt")}}) {
        SCOPED_TRACE(c.on);
        EXPECT_EQ(PlaceCheckBox::symbol(c.on), c.symbol);
        EXPECT_TRUE(Symbols::has(c.symbol));
        EXPECT_EQ(PlaceCheckBox::colour(c.on), c.colour);
        // The callback is empty and the row is not shown, so what the interface reports below
        // comes from the constructor and setOn alone.
        OrganizePlaceRow row(1, QStringLiteral("Dieser Rechner"), QStringLiteral("Bilder, Filme"),
                             QStringLiteral("laptopcomputer"), c.on, [] {});
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&row);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Dieser Rechner"));
        EXPECT_EQ(face->text(QAccessible::Value), c.value);
        EXPECT_EQ(face->state().selected, c.on);
        row.setOn(!c.on);
        // The interface was fetched before the change, so it must read the row's current state and
        // not a copy from its creation.
        EXPECT_EQ(face->text(QAccessible::Value), OrganizePlaceRow::stateText(!c.on));
        EXPECT_EQ(face->state().selected, !c.on);
    }
}

TEST(OrganizePlaceRowTest, ALongTitleStaysOnOneLineAndThePlaceCellKeeps180)
{
    registerTestFonts();
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    const QString title = QStringLiteral("Ein sehr langer Name einer Platte, die nirgends ganz hinpasst");
    auto* row = new OrganizePlaceRow(
        0, title, QStringLiteral("3 Ordner"), QStringLiteral("folder"), false, [] {}, &host);
    column->addWidget(row);
    // At 260 pixels the title cannot fit beside the detail, which puts the place cell's minimum
    // width to the test.
    host.resize(260, 44);
    host.show();
    saveGrab(&host, QStringLiteral("organize-place-row-narrow"), QSize(260, 44));
    EXPECT_GE(row->placeCell()->width(), OrganizePlaceRow::placeMinimumWidth);
    // The title is broken at the width it really has. One line ending in an ellipsis shows a cut
    // at the end, unlike the status row's detail, which is cut in the middle.
    const QStringList lines = row->titleText()->lines(row->titleText()->width());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("…"))) << lines.first().toStdString();
    EXPECT_EQ(row->placeSymbol()->name(), QStringLiteral("folder"));
}

TEST(OrganizeHistoryLogTest, TheLogShowsTheLastEightEntriesNewestAtTheBottom)
{
    registerTestFonts();
    EXPECT_EQ(OrganizeHistoryLog::defaultColumns(),
              (QList<DataColumn>{
                  {QStringLiteral("Wann"), QStringLiteral("Wann"), 190, Qt::AlignLeft | Qt::AlignVCenter},
                  {QStringLiteral("Was"), QStringLiteral("Was"), std::nullopt, Qt::AlignLeft | Qt::AlignVCenter},
                  {QStringLiteral("Wert"), QStringLiteral("Wert"), 44, Qt::AlignRight | Qt::AlignVCenter}}));
    struct Case {
        int entries;
        /// The days of the entries shown, top to bottom.
        QList<int> days;
    };
    // The cases cover no entries, fewer than eight and more than eight. Of ten entries the days 1
    // and 2 drop out and 3 to 10 remain.
    for (const Case& c : {Case{0, {}}, Case{3, {1, 2, 3}}, Case{10, {3, 4, 5, 6, 7, 8, 9, 10}}}) {
        SCOPED_TRACE(c.entries);
        kelvast::OrganizeHistory history;
        // Entries are appended oldest first. The score 60 + day makes each value point to its
        // entry: day 3 shows 63.
        for (int day = 1; day <= c.entries; ++day)
            history.entries.append(viewsEntry(Entry::Kind::check, day, 60 + day));
        OrganizeHistoryLog log(history);
        log.resize(640, 420);
        log.show();
        // The rows fade in when shown; the picture waits for them.
        saveGrab(&log, QStringLiteral("organize-history-log-%1").arg(c.entries), QSize(640, 420));
        EXPECT_EQ(log.showsEmptyText(), c.entries == 0);
        const QList<DataTableRow*> rows = log.rows();
        // Stops here on a wrong count, because the loop uses the same index for both lists.
        ASSERT_EQ(rows.size(), c.days.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QDateTime date(QDate(2026, 5, c.days[i]), QTime(8, 0), Qt::UTC);
            // Both sides turn the date into text with the same default time zone, so the check
            // does not depend on where it runs.
            EXPECT_EQ(rows[i]->findChild<QLabel*>(QStringLiteral("organizeHistoryDate"))->text(),
                      organizeDateText(date));
            EXPECT_EQ(rows[i]->findChild<QLabel*>(QStringLiteral("organizeHistoryValue"))->text(),
                      QString::number(60 + c.days[i]));
            // The index counts the rows shown, not the history: with ten entries the row for day 3
            // has index 0.
            EXPECT_EQ(rows[i]->index(), i);
            EXPECT_FALSE(rows[i]->hasAction());
        }
    }
}

TEST(OrganizeHistoryLogTest, RunsAndChecksHaveTheirMarksTextsAndValues)
{
    registerTestFonts();
    // The run carries a score of 40, yet its value text is expected to be empty: a run shows its
    // moves, not a score.
    Entry run = viewsEntry(Entry::Kind::run, 1, 40);
    run.moved = 12;
    run.done = 3;
    Entry check = viewsEntry(Entry::Kind::check, 2, 88);
    Entry automatic = viewsEntry(Entry::Kind::check, 3, 71);
    automatic.automatic = true;
    // Open steps change the sentence of a check but not its symbol or colour, which stay those of
    // a check with nothing open.
    automatic.openSteps = 2;
    automatic.openBytes = 2'500'000'000;
    struct Case {
        Entry entry;
        QString symbol;
        QColor colour;
        QString what;
        QString value;
    };
    const QList<Case> cases{
        {run, QStringLiteral("sparkles"), Palette::accent(), QStringLiteral("Aufgeräumt: 12 Umzüge"), QString()},
        {check, QStringLiteral("checkmark.circle"), Palette::ok(), QStringLiteral("Geprüft: alles an seinem Platz"),
         QStringLiteral("88")},
        {automatic, QStringLiteral("checkmark.circle"), Palette::ok(),
         QStringLiteral("Von selbst geprüft: 2 Schritte offen, ") + kelvast::GermanFormat::bytes(2'500'000'000),
         QStringLiteral("71")},
    };
    kelvast::OrganizeHistory history;
    // The history takes the order of the cases, and three entries stay below the limit of eight,
    // so row i belongs to case i.
    for (const Case& c : cases)
        history.entries.append(c.entry);
    OrganizeHistoryLog log(history);
    log.resize(640, 260);
    log.show();
    saveGrab(&log, QStringLiteral("organize-history-log-kinds"), QSize(640, 260));
    const QList<DataTableRow*> rows = log.rows();
    ASSERT_EQ(rows.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what.toStdString());
        // The static functions are compared first and the labels in the row afterwards, which
        // separates a wrong text from one that is not passed on.
        EXPECT_EQ(OrganizeHistoryLog::whatText(c.entry), c.what);
        EXPECT_EQ(OrganizeHistoryLog::valueText(c.entry), c.value);
        // The glyph has no meta-object of its own: found by its type.
        const SymbolGlyph* mark = nullptr;
        for (QWidget* child : rows[i]->findChildren<QWidget*>())
            if (auto* glyph = dynamic_cast<SymbolGlyph*>(child))
                mark = glyph;
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->name(), c.symbol);
        EXPECT_EQ(mark->colour(), c.colour);
        EXPECT_EQ(rows[i]->findChild<ClampedText*>(QStringLiteral("organizeHistoryWhat"))->text(), c.what);
        EXPECT_EQ(rows[i]->findChild<QLabel*>(QStringLiteral("organizeHistoryValue"))->text(), c.value);
    }

    // A new history replaces the rows.
    log.setHistory({});
    // The pointers in the list above belong to the earlier content and are not used after the
    // change; the rows are asked for anew.
    EXPECT_TRUE(log.rows().isEmpty());
    EXPECT_TRUE(log.showsEmptyText());
}

TEST(OrganizeHistoryLogTest, TheDateTextHasDayMonthNameTimeAndUhr)
{
    // A fixed zone makes the expected times independent of the computer's own setting.
    const QTimeZone berlin("Europe/Berlin");
    // Berlin is two hours ahead of UTC in May, so 08:00 becomes 10:00. The day is written without
    // a leading zero.
    EXPECT_EQ(organizeDateText(QDateTime(QDate(2026, 5, 4), QTime(8, 0), Qt::UTC), berlin),
              QStringLiteral("4. Mai, 10:00 Uhr"));
    // In winter the offset is one hour: 23:05 UTC on 31 December is 00:05 on 1 January, so day and
    // month must be taken after the conversion. The hour keeps its leading zero.
    EXPECT_EQ(organizeDateText(QDateTime(QDate(2026, 12, 31), QTime(23, 5), Qt::UTC), berlin),
              QStringLiteral("1. Januar, 00:05 Uhr"));
}

} // namespace quorvel::testing
