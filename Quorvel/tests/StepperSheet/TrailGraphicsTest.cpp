/*
 * Tests the painted trail of marks and its summit in two widgets, TrailView and AdventureStepper,
 * plus the symbols, colour blending and stepper sheet they rest on. A typical test builds a Trail
 * with trailOf, hands it to a widget, renders it to an image and compares single pixels or small
 * areas with Palette colours, at points taken from the widget's own geometry methods. Stations and
 * steps share one numbering: marks count from 0 and the summit has the index equal to the number
 * of marks. Input is sent as synthetic mouse events or accessible actions, and choices come back
 * through a callback. Animated values are polled with the wait macros, while states that must hold
 * at once are read straight after the call.
 */
#include "Quorvel/Components/AdventureStepper.h"
#include "Quorvel/Components/TrailView.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedButtons.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <cmath>

#include "testsupport/TestPaths.h"
#include "testsupport/WaitAsserts.h"
#include <gtest/gtest.h>

namespace quorvel {

namespace detail_trailgraphicstest {

using kelvast::StepTrail;
using kelvast::Trail;
using State = Trail::MarkState;

// Builds a trail with one mark per state and the summit titled "Fertig". A title missing from
// `titles` falls back to the default name at the same index, so trailOf({done, open}) gives
// "Sichern" and "Auswählen". Other tests compare against these German names, so changing one
// breaks their expected texts.
Trail trailOf(std::initializer_list<State> states, QStringList titles = {})
{
    const QStringList names = {QStringLiteral("Sichern"), QStringLiteral("Auswählen"), QStringLiteral("Übergeben"),
                               QStringLiteral("Posten")};
    Trail trail;
    trail.summit = QStringLiteral("Fertig");
    qsizetype i = 0;
    for (State state : states) {
        // QStringList::value returns an empty string past the end instead of asserting, so a fifth
        // state without a title of its own gets an empty title.
        trail.marks.append({titles.value(i, names.value(i)), state});
        ++i;
    }
    return trail;
}

/// Whether some pixel of `area` (clipped to the image) is near `colour`.
bool shows(const QImage& image, const QRectF& area, const QColor& colour, int tolerance = 8)
{
    // toAlignedRect grows a fractional area outwards to whole pixels, so edge pixels that are
    // partly covered count too. An area wholly outside the image leaves an empty box, the loops do
    // not run and the answer is false; an EXPECT_FALSE on this function therefore says something
    // only while the area lies in the picture.
    const QRect box = area.toAlignedRect().intersected(image.rect());
    // QRect::bottom() and right() name the last row and column inside the rectangle, hence <= and
    // not <.
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (testing::nearColour(image.pixelColor(x, y), colour, tolerance))
                return true;
        }
    }
    return false;
}

// The pixel that contains `point`, for widget coordinates that fall between pixels. Floor keeps
// (12.9, 3.2) in pixel (12, 3) and sends -0.5 to -1, where a bare cast would give 0. A point
// outside the image yields an invalid QColor.
QColor at(const QImage& image, const QPointF& point)
{
    return image.pixelColor(int(std::floor(point.x())), int(std::floor(point.y())));
}

/// The colour `colour` takes over `ground`.
QColor over(const QColor& colour, const QColor& ground)
{
    // The colour goes into the blend opaque and its alpha becomes the mixing fraction, so the
    // alpha is counted once. Alpha 1 gives the colour itself, alpha 0 the bare ground.
    return Palette::blend(ground, QColor(colour.red(), colour.green(), colour.blue()), colour.alphaF());
}

/// A parent that paints the ground the view sits on: paper, or the accent
/// of a selected sidebar row.
class Ground : public QWidget {
public:
    explicit Ground(bool prominent) : m_prominent(prominent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The whole rectangle is filled, so pixels the view leaves unpainted show a known colour
        // that the tests can name.
        painter.fillRect(rect(), m_prominent ? Palette::accent() : Palette::paper());
    }

private:
    bool m_prominent;
};

/// Lays `view` on its ground, shows it, saves the PNG and returns the
/// view's own picture (its rectangle cut from the ground's).
QImage grabOnGround(TrailView* view, bool prominent, const QString& name, int width = 0)
{
    // The ground owns the view once addWidget has reparented it, so `view` must come from the
    // heap. Deleting view->parentWidget() frees the pair, and that is how the looping tests clean
    // up.
    auto* ground = new Ground(prominent);
    auto* row = new QHBoxLayout(ground);
    row->setContentsMargins(12, 12, 12, 12);
    // Set before sizeHint is asked, so that hint and picture belong to the same appearance of the
    // view.
    view->setProminentBackground(prominent);
    row->addWidget(view);
    const QSize hint = view->sizeHint();
    // The 24 is the layout margin of 12 on two sides. `width` is a lower bound for the view, not a
    // fixed size: 0, or anything below the hint, leaves the view at its hint.
    const QImage whole = testing::saveGrab(ground, name, QSize(std::max(width, hint.width()) + 24, hint.height() + 24));
    // The cut moves the origin to the view's own top left corner, so stationRect, segmentRect and
    // markCentre can be used on the result without an offset. geometry() counts in widget units
    // and copy() in pixels; the two agree at a device pixel ratio of 1.
    return whole.copy(view->geometry());
}

// Switches reduced motion on for the rest of a block. The destructor also runs when an ASSERT
// leaves the test early, so the setting does not leak into later tests. It sets the value to false
// and does not restore the earlier one, so scopes should not be nested: the inner one's end would
// switch the setting off for the outer.
struct ReduceMotionScope {
    explicit ReduceMotionScope(bool on) { ReduceMotion::setOn(on); }
    ~ReduceMotionScope() { ReduceMotion::setOn(false); }
};

// Qt keeps the returned interface in its accessibility cache and deletes it there, so callers must
// not delete it.
QAccessibleInterface* accessible(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

/// The pointer moves over `widget` to `point` without a button held.
void hover(QWidget* widget, const QPoint& point)
{
    QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so hover state and cursor shape can be checked on the
    // next line. The real pointer of the desktop is not moved.
    QApplication::sendEvent(widget, &move);
}

/// A green track or fill, also where a thin shape only partly covers the pixel.
bool greenish(const QColor& c)
{
    // Green must lead both other channels by more than 20. A grey or near-white pixel has almost
    // equal channels and fails, while a thin green line mixed half and half with paper can still
    // pass where a comparison with the full colour would not.
    return c.green() - c.red() > 20 && c.green() - c.blue() > 20;
}

// Pins the size table and both palettes. The metrics are listed as mark, gap, summit, label and
// line, and other tests derive their pixel offsets from them: half a medium badge of 24 is 12,
// half a large mark of 26 is 13.
TEST(TrailViewTest, MetricsAndPalettesAsTabled)
{
    EXPECT_EQ(TrailView::Metrics::of(TrailView::Size::small), (TrailView::Metrics{9, 4, 13, 0, 1.5}));
    EXPECT_EQ(TrailView::Metrics::of(TrailView::Size::medium), (TrailView::Metrics{20, 24, 24, 12, 2}));
    EXPECT_EQ(TrailView::Metrics::of(TrailView::Size::large), (TrailView::Metrics{26, 32, 32, 14, 2}));
    const TrailPalette standard = TrailPalette::standard();
    EXPECT_EQ(standard.done, Palette::ok());
    EXPECT_EQ(standard.onDone, Palette::paper());
    EXPECT_EQ(standard.next, Palette::ink());
    EXPECT_EQ(standard.open, Palette::withOpacity(Palette::inkFaint(), 0.55));
    EXPECT_EQ(standard.track, Palette::rule());
    EXPECT_EQ(standard.flag, Palette::inkFaint());
    const TrailPalette prominent = TrailPalette::prominent();
    EXPECT_EQ(prominent.done, Palette::white());
    EXPECT_EQ(prominent.onDone, Palette::accent());
    // Alpha is stored as an integer inside QColor, so a fraction such as 0.35 does not come back
    // exactly and is compared with a tolerance.
    EXPECT_NEAR(prominent.open.alphaF(), 0.5, 0.01);
    EXPECT_NEAR(prominent.track.alphaF(), 0.35, 0.01);
    EXPECT_NEAR(prominent.flag.alphaF(), 0.7, 0.01);

    TrailView view(trailOf({State::done}), TrailView::Size::medium);
    EXPECT_EQ(view.trailPalette(), standard);
    // The palette follows the flag on a living view; no new view has to be built for the other
    // ground.
    view.setProminentBackground(true);
    EXPECT_EQ(view.trailPalette(), prominent);
}

// With no marks the summit is station 0, and one segment is still drawn before it. An empty trail
// does not count as finished, although it holds no mark that is still open.
TEST(TrailViewTest, EmptyTrailShowsTrackAndUnreachedSummit)
{
    const Trail empty = trailOf({});
    auto* small = new TrailView(empty, TrailView::Size::small);
    const QImage strip = grabOnGround(small, false, QStringLiteral("trail-small-empty"));
    ASSERT_EQ(small->segmentCount(), 1);
    EXPECT_TRUE(testing::nearColour(at(strip, small->segmentRect(0).center()), Palette::rule()));
    // No progress arc and no filled badge: nothing green anywhere.
    EXPECT_FALSE(shows(strip, strip.rect(), Palette::ok(), 20));
    EXPECT_TRUE(shows(strip, small->stationRect(0), Palette::inkFaint(), 30)); // the outline flag
    QAccessibleInterface* strip11y = accessible(small);
    ASSERT_NE(strip11y, nullptr);
    EXPECT_EQ(strip11y->text(QAccessible::Name), QStringLiteral("Weg"));
    EXPECT_EQ(strip11y->text(QAccessible::Value), QStringLiteral("noch leer"));
    // The small strip is one accessible element with a name and a value. The labelled sizes expose
    // each station as a child instead.
    EXPECT_EQ(strip11y->childCount(), 0);

    int picks = 0;
    // The summit is passed as the selection and a callback is present, yet it stays unclickable:
    // in this view an unreached summit is no button, selected or not. The stepper behaves
    // differently, there a selected summit is enabled.
    auto* labelled = new TrailView(empty, TrailView::Size::medium, 0, [&](qsizetype) { ++picks; });
    grabOnGround(labelled, false, QStringLiteral("trail-medium-empty"), 240);
    EXPECT_FALSE(labelled->isClickable(0));
    QTest::mouseClick(labelled, Qt::LeftButton, {}, labelled->stationRect(0).center().toPoint());
    EXPECT_EQ(picks, 0);
    QAccessibleInterface* row = accessible(labelled);
    ASSERT_EQ(row->childCount(), 1);
    EXPECT_EQ(row->child(0)->text(QAccessible::Name), QStringLiteral("Fertig, noch nicht erreicht"));
    EXPECT_EQ(row->child(0)->role(), QAccessible::StaticText);
}

TEST(TrailViewTest, AllDoneFillsEverySegmentAndOpensTheSummit)
{
    const Trail done = trailOf({State::done, State::done, State::done});
    // Runs through both grounds and three sizes, six pictures in all, with names such as
    // "trail-small-done-prominent".
    for (const bool prominent : {false, true}) {
        const TrailPalette palette = prominent ? TrailPalette::prominent() : TrailPalette::standard();
        const QColor ground = prominent ? Palette::accent() : Palette::paper();
        const QString suffix = prominent ? QStringLiteral("-prominent") : QString();
        for (const auto size : {TrailView::Size::small, TrailView::Size::medium, TrailView::Size::large}) {
            // Declared inside the loop, so a pick made in one size cannot satisfy the check of the
            // next.
            std::optional<qsizetype> picked;
            auto* view = new TrailView(done, size, std::nullopt, [&](qsizetype i) { picked = i; });
            const QString name = QStringLiteral("trail-%1-done%2")
                                     .arg(size == TrailView::Size::small        ? QStringLiteral("small")
                                              : size == TrailView::Size::medium ? QStringLiteral("medium")
                                                                                : QStringLiteral("large"))
                                     .arg(suffix);
            const QImage image = grabOnGround(view, prominent, name, 360);
            ASSERT_EQ(view->segmentCount(), 3);
            // (The small segments are 2 × 1.5: their middle pixel is not quite covered.)
            for (qsizetype j = 0; j < 3; ++j)
                EXPECT_TRUE(
                    testing::nearColour(at(image, view->segmentRect(j).center()), over(palette.done, ground), 24))
                    << name.toStdString() << " segment " << j;
            // The badge is filled: just above its bottom edge, below the flag.
            const QRectF badge = view->stationRect(3);
            const QPointF centre = view->markCentre(3);
            const double side = view->metrics().summit;
            // Samples 1.5 above the lower edge of the badge. For the medium size that is 24 / 2 -
            // 1.5 = 10.5 below the centre: inside the fill, clear of the softened edge and of the
            // flag in the middle.
            EXPECT_TRUE(testing::nearColour(at(image, {centre.x(), centre.y() + side / 2 - 1.5}), palette.done, 10))
                << name.toStdString();
            (void)badge;
            // Even a reached summit with a callback takes no clicks in the small size. The
            // finished state is then told by the accessible value, in the other sizes by the name
            // of the summit's own child.
            if (size == TrailView::Size::small) {
                EXPECT_FALSE(view->isClickable(3));
                EXPECT_EQ(accessible(view)->text(QAccessible::Value), QStringLiteral("Fertig"));
            } else {
                EXPECT_TRUE(view->isClickable(3));
                QTest::mouseClick(view, Qt::LeftButton, {}, view->stationRect(3).center().toPoint());
                EXPECT_EQ(picked, 3);
                EXPECT_EQ(accessible(view)->child(3)->text(QAccessible::Name), QStringLiteral("Fertig, erreicht"));
            }
            // Frees the ground and the view with it. The view's callback refers to `picked` of
            // this round, so neither may be used beyond it.
            delete view->parentWidget();
        }
    }
}

// Selection shows in three ways that have to agree: the halo around the mark, the title's colour
// and the accessible `selected` state. The summit can carry it without being reached, as here with
// two open marks.
TEST(TrailViewTest, SelectionOfMarksAndSummit)
{
    const Trail trail = trailOf({State::done, State::open, State::open});
    auto* summit = new TrailView(trail, TrailView::Size::medium, 3);
    const QImage image = grabOnGround(summit, false, QStringLiteral("trail-medium-summit-selected"), 360);
    const QPointF badge = summit->markCentre(3);
    // The halo lies inside the view, also at its end and above the row.
    EXPECT_LE(badge.x() + 12 + 6, summit->width());
    // The sums are half the shape plus the halo: 12 + 6 for the badge of 24, 10 + 6 for a dot of
    // 20. A view that laid out its shapes without this room would clip the halo at its edge.
    EXPECT_GE(badge.y() - 12 - 6, 0);
    EXPECT_GE(summit->markCentre(0).x() - 10 - 6, 0);
    // The halo reaches 6 beyond the badge (side 24): 3 beyond its edge is halo.
    EXPECT_TRUE(testing::nearColour(at(image, {badge.x() + 12 + 3, badge.y()}), Palette::accentTint()));
    QAccessibleInterface* row = accessible(summit);
    ASSERT_EQ(row->childCount(), 4);
    EXPECT_TRUE(row->child(3)->state().selected);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(row->child(i)->state().selected) << i;
    // Cutting 30 from the top leaves the part of the station where the title stands, so accent
    // found here comes from the text and not from the badge.
    EXPECT_TRUE(shows(image, summit->stationRect(3).adjusted(0, 30, 0, 0), Palette::accent(), 30)); // accent title

    auto* mark = new TrailView(trail, TrailView::Size::large, 1);
    const QImage markImage = grabOnGround(mark, false, QStringLiteral("trail-large-mark-selected"), 420);
    const QPointF dot = mark->markCentre(1);
    // The large mark is 26 wide, so 13 + 3 lies 3 beyond its edge, in the middle of a halo 6 wide.
    EXPECT_TRUE(testing::nearColour(at(markImage, {dot.x() + 13 + 3, dot.y() - 0.5}), Palette::accentTint()));
    EXPECT_TRUE(accessible(mark)->child(1)->state().selected);

    // Index 9 lies past the summit at 3. Such a selection is accepted and matches no station, so
    // there is neither a halo nor a selected child.
    auto* none = new TrailView(trail, TrailView::Size::medium, 9);
    const QImage noneImage = grabOnGround(none, false, QStringLiteral("trail-medium-select-nothing"), 360);
    EXPECT_FALSE(shows(noneImage, noneImage.rect(), Palette::accentTint(), 3));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(accessible(none)->child(i)->state().selected) << i;
}

TEST(TrailViewTest, SmallSizeIgnoresSelectionAndClicks)
{
    int picks = 0;
    const Trail trail = trailOf({State::done, State::single, State::open});
    auto* view = new TrailView(trail, TrailView::Size::small, 1, [&](qsizetype) { ++picks; });
    const QImage image = grabOnGround(view, false, QStringLiteral("trail-small-selected-ignored"));
    // Three marks of 9, three gaps of 4 and the summit of 13 make 27 + 12 + 13 = 52. The height is
    // that of the summit, the tallest part; there is no room for titles or a halo.
    EXPECT_EQ(view->sizeHint(), QSize(3 * 9 + 3 * 4 + 13, 13));
    EXPECT_FALSE(shows(image, image.rect(), Palette::accentTint(), 3));
    // Runs to 3 inclusive, so the summit after the three marks is tried as well.
    for (qsizetype i = 0; i <= 3; ++i) {
        EXPECT_FALSE(view->isClickable(i));
        QTest::mouseClick(view, Qt::LeftButton, {}, view->stationRect(i).center().toPoint());
    }
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(accessible(view)->childCount(), 0);
    // A `single` mark does not count as done. It is the first unfinished one here, so it is named
    // as the next, even though index 1 was also passed as the selection.
    EXPECT_EQ(accessible(view)->text(QAccessible::Value), QStringLiteral("1 von 3 erledigt, als Nächstes Auswählen"));
}

TEST(TrailViewTest, SingleMarkIsRedInBothPalettes)
{
    const Trail trail = trailOf({State::done, State::single, State::open});
    for (const bool prominent : {false, true}) {
        for (const auto size : {TrailView::Size::small, TrailView::Size::medium}) {
            auto* view = new TrailView(trail, size, std::nullopt);
            const QString name =
                QStringLiteral("trail-%1-single%2")
                    .arg(size == TrailView::Size::small ? QStringLiteral("small") : QStringLiteral("medium"),
                         prominent ? QStringLiteral("-prominent") : QString());
            const QImage image = grabOnGround(view, prominent, name, 300);
            // The signal colour is looked for on both grounds, since this mark does not switch to
            // the white of the prominent palette.
            EXPECT_TRUE(shows(image, view->stationRect(1), Palette::signal(), 24)) << name.toStdString();
            if (size == TrailView::Size::medium) {
                // The exclamation mark in dark red, the ring's inside paper.
                EXPECT_TRUE(shows(image, view->stationRect(1), Palette::alert(), 24)) << name.toStdString();
                const QPointF centre = view->markCentre(1);
                // The dot is 20 wide, so 6 left of the centre is inside the ring of radius 10 and
                // beside the narrow exclamation mark. Paper is expected on the accent ground too,
                // which shows that the inside is filled and not see-through.
                EXPECT_TRUE(testing::nearColour(at(image, {centre.x() - 6, centre.y()}), Palette::paper()))
                    << name.toStdString();
            }
            delete view->parentWidget();
        }
    }
    // On the accent ground the finished dot is white, its check accent.
    auto* light = new TrailView(trail, TrailView::Size::medium);
    const QImage image = grabOnGround(light, true, QStringLiteral("trail-medium-prominent"), 300);
    const QPointF centre = light->markCentre(0);
    // The offset (-7, -5) is about 8.6 from the centre: still inside the disc of radius 10, but
    // away from the check mark, whose accent colour would spoil the sample.
    EXPECT_TRUE(testing::nearColour(at(image, {centre.x() - 7, centre.y() - 5}), Palette::white()));
    EXPECT_TRUE(shows(image, light->stationRect(0).adjusted(0, 0, 0, -20), Palette::accent(), 12));
}

// A station is never narrower than its title, and a segment never shorter than the gap less 12: 12
// in the medium size, 20 in the large one. Free width beyond that goes to the segments alone.
TEST(TrailViewTest, LongTitlesStayWholeAndSegmentsShrinkToTheirMinimum)
{
    const QStringList titles = {QStringLiteral("Alle Karten der Reise gesichert"),
                                QStringLiteral("Die besten Aufnahmen ausgewählt"),
                                QStringLiteral("An die Kundschaft übergeben")};
    const Trail trail = trailOf({State::done, State::open, State::open}, titles);
    // The minimum is measured before the first picture: in the fonts the
    // pictures are drawn in, whichever test of the run comes first.
    testing::registerTestFonts();
    for (const auto size : {TrailView::Size::medium, TrailView::Size::large}) {
        auto* view = new TrailView(trail, size, 0, [](qsizetype) {});
        const TrailView::Metrics m = view->metrics();
        const QSize minimum = view->minimumSizeHint();
        grabOnGround(view, false,
                     size == TrailView::Size::medium ? QStringLiteral("trail-medium-long-titles")
                                                     : QStringLiteral("trail-large-long-titles"),
                     minimum.width());
        // grabOnGround takes the larger of the given width and the hint, so this also makes sure
        // that the hint did not widen the view. The segment checks below hold only at the minimum
        // width.
        ASSERT_EQ(view->width(), minimum.width());
        for (qsizetype j = 0; j < view->segmentCount(); ++j)
            EXPECT_NEAR(view->segmentRect(j).width(), m.gap - 12, 1.0) << j;
        for (qsizetype i = 0; i < 3; ++i) {
            // Selected and next titles are set in semibold, which usually runs wider. Measuring
            // them in the regular weight could let a clipped title pass.
            const bool strong = i == 0 || i == 1; // selected, next
            const QFont font = Font::text(m.label, strong ? Font::Weight::semibold : Font::Weight::regular);
            EXPECT_GE(view->stationRect(i).width(), QFontMetricsF(font).horizontalAdvance(titles[i])) << i;
        }
        // Wider: the segments take the free width, the stations keep theirs.
        const double station = view->stationRect(1).width();
        // The 300 extra units are shared by three segments, 100 each: 12 becomes 112 in the medium
        // size, 20 becomes 120 in the large one. The 24 is again the margin of the ground.
        view->parentWidget()->resize(minimum.width() + 24 + 300, view->parentWidget()->height());
        // The view gets its new width through the parent's layout, so the test polls for it. The
        // outcome of the wait is not checked here; the expectation after it reports the actual
        // width if the time ran out.
        kelvast::testing::waitFor([&] { return std::abs(view->segmentRect(0).width() - (m.gap - 12 + 100)) <= 1.0; });
        EXPECT_NEAR(view->segmentRect(0).width(), m.gap - 12 + 100, 1.0);
        EXPECT_DOUBLE_EQ(view->stationRect(1).width(), station);
        delete view->parentWidget();
    }
}

// The lift belongs to the change from unreached to reached, seen by a view that already shows the
// earlier trail. That is why the test starts from an unfinished trail and takes a picture before
// it sets the finished one.
TEST(TrailViewTest, ReachingTheSummitLiftsAndSettles)
{
    const Trail almost = trailOf({State::done, State::open});
    const Trail done = trailOf({State::done, State::done});
    TrailView view(almost, TrailView::Size::medium);
    testing::saveGrab(&view, QStringLiteral("trail-medium-before-summit"), QSize(300, view.sizeHint().height()));
    view.setTrail(done, std::nullopt);
    // Lift and duration are read right after setTrail, before the event loop runs: the call itself
    // has to start them.
    EXPECT_TRUE(view.isLifted());
    EXPECT_TRUE(view.isAnimating());
    EXPECT_EQ(view.lastAnimationMs(), Motion::gentle.durationMs());
    // The order of the two waits matters. The scale must first be seen above 1, otherwise the
    // second wait could pass on a badge that never moved.
    KELVAST_WAIT_TRUE(view.badgeScale() > 1.0);
    KELVAST_WAIT_TRUE(!view.isLifted() && view.badgeScale() == 1.0);

    // Not on first appearance, and not back to unreached.
    TrailView fresh(done, TrailView::Size::medium);
    EXPECT_FALSE(fresh.isLifted());
    view.setTrail(almost, std::nullopt);
    EXPECT_FALSE(view.isLifted());

    // Hidden half-way: the badge still settles.
    view.setTrail(done, std::nullopt);
    EXPECT_TRUE(view.isLifted());
    // hide() must end the lift at once, with no event loop in between. The scale is compared
    // exactly with 1.0, so stopping somewhere near it is not enough.
    view.hide();
    EXPECT_FALSE(view.isLifted());
    EXPECT_EQ(view.badgeScale(), 1.0);

    // Under reduce motion: no lift, and the change runs as the 0.2 s ease-in-out.
    view.show();
    view.setTrail(almost, std::nullopt);
    // Lets the pending show and update events run and paints once, so the unreached state is on
    // screen before the last change begins.
    QCoreApplication::processEvents();
    view.grab();
    // Switched on after the step back and before the next setTrail, because the duration is
    // settled when the change starts. It stays on until the test ends.
    ReduceMotionScope reduced(true);
    view.setTrail(done, std::nullopt);
    EXPECT_FALSE(view.isLifted());
    EXPECT_EQ(view.lastAnimationMs(), 200);
}

TEST(TrailViewTest, HoverPressAndClickOnStations)
{
    std::optional<qsizetype> picked;
    TrailView view(trailOf({State::done, State::open, State::open}), TrailView::Size::medium, 1,
                   [&](qsizetype i) { picked = i; });
    testing::saveGrab(&view, QStringLiteral("trail-medium-hover-before"), QSize(420, view.sizeHint().height()));
    const QPoint second = view.stationRect(2).center().toPoint();
    hover(&view, second);
    EXPECT_EQ(view.hoveredStation(), 2);
    EXPECT_EQ(view.cursor().shape(), Qt::PointingHandCursor);
    const auto* buttons = view.findChild<PaintedButtons*>();
    ASSERT_NE(buttons, nullptr);
    // The wash fades in, so the picture waits for its full strength of 1.0. A grab taken earlier
    // would hold a mixed colour and fail the narrow tolerance of 3 below.
    KELVAST_WAIT_EQ(buttons->wash(2), 1.0);
    const QImage hovered = view.grab().toImage();
    hovered.save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/trail-medium-hover.png"));
    // The wash: the rounded area behind the station, just inside its corner.
    const QRectF area = view.stationRect(2);
    // Taken at the middle of the width and 1.5 below the upper edge: inside the rounded shape, but
    // above dot and title.
    EXPECT_TRUE(testing::nearColour(at(hovered, {area.center().x(), area.top() + 1.5}), Palette::well(), 3));
    // The unreached summit is no button: no hover there.
    hover(&view, view.stationRect(3).center().toPoint());
    EXPECT_FALSE(view.hoveredStation().has_value());
    EXPECT_NE(view.cursor().shape(), Qt::PointingHandCursor);

    QTest::mousePress(&view, Qt::LeftButton, {}, second);
    // The pressed station is set by the press alone; the callback has to wait for the release on
    // the same station, after which the state is cleared.
    EXPECT_EQ(view.pressedStation(), 2);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, second);
    EXPECT_EQ(picked, 2);
    EXPECT_FALSE(view.pressedStation().has_value());
    // A press that leaves the station before the release chooses nothing.
    picked.reset();
    // Released on station 0, which is itself clickable. Neither the station pressed nor the one
    // released on may be reported.
    QTest::mousePress(&view, Qt::LeftButton, {}, second);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, view.stationRect(0).center().toPoint());
    EXPECT_FALSE(picked.has_value());

    // Without onSelect no station is a button.
    TrailView plain(trailOf({State::done}), TrailView::Size::medium);
    EXPECT_FALSE(plain.isClickable(0));
}

// Screen readers get the row as a group with one child per station, the summit included, so three
// marks give four children. A press action has to reach the same callback as a mouse click.
TEST(TrailViewTest, StationsAreAccessibleElements)
{
    std::optional<qsizetype> picked;
    const Trail trail = trailOf({State::done, State::single, State::open});
    TrailView view(trail, TrailView::Size::large, 0, [&](qsizetype i) { picked = i; });
    view.show();
    QAccessibleInterface* row = accessible(&view);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::Grouping);
    ASSERT_EQ(row->childCount(), 4);
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* station = row->child(i);
        EXPECT_EQ(station->text(QAccessible::Name), trail.accessibilityLabel(i));
        EXPECT_EQ(station->role(), QAccessible::Button);
        // Child, index and parent must agree in both directions, since assistive tools walk the
        // tree either way.
        EXPECT_EQ(row->indexOfChild(station), i);
        EXPECT_EQ(station->parent(), row);
    }
    EXPECT_EQ(row->child(1)->text(QAccessible::Name),
              QStringLiteral("Schritt 2 von 3, Auswählen, gibt es nur einmal, als Nächstes"));
    EXPECT_TRUE(row->child(0)->state().selected);
    auto* action = row->child(2)->actionInterface();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(picked, 2);
    // The unreached summit has no press action.
    picked.reset();
    QAccessibleInterface* summit = row->child(3);
    EXPECT_EQ(summit->text(QAccessible::Name), QStringLiteral("Fertig, noch nicht erreicht"));
    // The summit still has an action interface but lists no actions. Calling press on it
    // regardless must do nothing, so the refusal cannot rest on the list of names alone.
    EXPECT_TRUE(summit->actionInterface()->actionNames().isEmpty());
    summit->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(picked.has_value());
    // childAt expects screen coordinates, hence the mapping from the view's own.
    EXPECT_EQ(row->childAt(view.mapToGlobal(view.stationRect(1).center().toPoint()).x(),
                           view.mapToGlobal(view.stationRect(1).center().toPoint()).y()),
              row->child(1));
}

TEST(TrailViewTest, ChangesAnimateAndNewDotsAppear)
{
    TrailView view(trailOf({State::open}), TrailView::Size::medium, 0);
    testing::saveGrab(&view, QStringLiteral("trail-medium-one-mark"), QSize(320, view.sizeHint().height()));
    // Mark 0 turns from open to done, mark 1 is new and the selection moves on, all in one call
    // that runs as one animation.
    view.setTrail(trailOf({State::done, State::open}), 1);
    EXPECT_TRUE(view.isAnimating());
    EXPECT_EQ(view.lastAnimationMs(), Motion::gentle.durationMs());
    // The green is compared within 6, which holds once the colour change has ended, so the picture
    // is taken after the animation.
    KELVAST_WAIT_TRUE(!view.isAnimating());
    const QImage image = view.grab().toImage();
    EXPECT_TRUE(shows(image, view.stationRect(0), Palette::ok(), 6));
    // An equal trail and selection change nothing.
    view.setTrail(trailOf({State::done, State::open}), 1);
    EXPECT_FALSE(view.isAnimating());
}

// paintSmall draws without any widget, so a list row can use it in its own painting. The picture
// has to match what a small TrailView lays out for the same trail.
TEST(TrailViewTest, PaintSmallDrawsTheStripForListRows)
{
    const Trail trail = trailOf({State::done, State::done, State::open});
    const QSizeF size = TrailView::smallSize(trail);
    EXPECT_EQ(size, QSizeF(3 * 9 + 3 * 4 + 13, 13));
    // The strip of 52 by 13, drawn from (2, 3), ends at (54, 16) and so fits in 60 by 20.
    QImage image(60, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Palette::paper());
    QPainter painter(&image);
    TrailView::paintSmall(painter, QPointF(2, 3), trail, TrailPalette::standard());
    // The painter has to finish before the image is saved and read.
    painter.end();
    image.save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/trail-small-painted.png"));
    TrailView view(trail, TrailView::Size::small);
    // This view is never shown; it gets its ideal size so that its geometry can serve as a ruler.
    // Adding (2, 3) moves its coordinates to where the strip was painted.
    view.resize(view.sizeHint());
    const QPointF first = view.markCentre(0) + QPointF(2, 3);
    EXPECT_TRUE(testing::nearColour(at(image, first), Palette::ok()));
    // A small segment is just 2 by 1.5 and does not cover its pixels fully, so greenish is used in
    // place of an exact colour. Segment j follows mark j: 0 and 1 come after done marks, 2 after
    // the open one.
    EXPECT_TRUE(greenish(at(image, view.segmentRect(0).center() + QPointF(2, 3))));
    EXPECT_TRUE(greenish(at(image, view.segmentRect(1).center() + QPointF(2, 3))));
    EXPECT_FALSE(greenish(at(image, view.segmentRect(2).center() + QPointF(2, 3))));
}

TEST(TrailSymbolsTest, FlagsAndExclamationMarkDrawInTheirColour)
{
    for (const char* name : {"exclamationmark", "flag", "flag.fill", "checkmark"}) {
        EXPECT_TRUE(Symbols::has(QString::fromLatin1(name))) << name;
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Symbols::paintAt(painter, QPointF(20, 20), 16, QString::fromLatin1(name), Palette::signal());
        painter.end();
        EXPECT_TRUE(shows(image, image.rect(), Palette::signal(), 4)) << name;
        // The frame is one and a half times the symbol size: 16 gives a side of 24, so around (20,
        // 20) it runs from 8 to 32.
        EXPECT_EQ(Symbols::frameAt(QPointF(20, 20), 16), QRectF(8, 8, 24, 24));
    }
    // On a device of pixel ratio 2 the symbol is made at 48 pixels for its
    // 24-point frame and lands inside that frame.
    QImage sharp(80, 80, QImage::Format_ARGB32_Premultiplied);
    // The painter now counts in points, 40 by 40, while pixelColor goes on counting in pixels, 80
    // by 80. The frame from 8 to 32 points is therefore 16 to 64 in the checks below.
    sharp.setDevicePixelRatio(2);
    sharp.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&sharp);
        Symbols::paintAt(painter, QPointF(20, 20), 16, QStringLiteral("flag.fill"), Palette::ok());
    }
    EXPECT_TRUE(shows(sharp, QRectF(16, 16, 48, 48), Palette::ok(), 4));
    // The two strips lie outside the frame, one above it and one to its right. A symbol drawn at
    // twice its size or place would reach into them.
    EXPECT_FALSE(shows(sharp, QRectF(0, 0, 80, 14), Palette::ok(), 60));
    EXPECT_FALSE(shows(sharp, QRectF(66, 0, 14, 80), Palette::ok(), 60));
    // A filled flag covers its cloth, the outline leaves it empty.
    const auto cloth = [](const QString& name) {
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Symbols::paint(painter, QRectF(0, 0, 48, 48), name, Palette::ink());
        painter.end();
        // The pixel (22, 17) lies within the cloth of the flag at this size of 48. On a
        // transparent image its alpha tells filled from empty whatever the colour; the limits 200
        // and 40 leave room for soft edges.
        return image.pixelColor(22, 17).alpha();
    };
    EXPECT_GT(cloth(QStringLiteral("flag.fill")), 200);
    EXPECT_LT(cloth(QStringLiteral("flag")), 40);
}

// Blending from a fully clear colour must change the alpha and not the hue. Mixing the channels
// without regard to alpha would pull them towards those of the clear colour, and a shape fading in
// would pass through a wrong tint.
TEST(TrailPaletteTest, BlendKeepsTheHueWhenFadingFromClear)
{
    const QColor half = Palette::blend(Palette::clear(), Palette::ok(), 0.5);
    EXPECT_TRUE(testing::nearColour(half, Palette::ok(), 1));
    EXPECT_NEAR(half.alphaF(), 0.5, 0.01);
    // Fractions outside 0 to 1 are held at the ends: -1 gives the first colour and 2 the second.
    // Neither runs on past the palette.
    EXPECT_EQ(Palette::blend(Palette::ink(), Palette::paper(), -1), Palette::ink());
    EXPECT_EQ(Palette::blend(Palette::ink(), Palette::paper(), 2), Palette::paper());
    const QColor mid = Palette::blend(Palette::white(), Palette::ink(), 0.5);
    // Between two opaque colours the blend is the plain mean of each channel; white contributes
    // the 1.0.
    EXPECT_NEAR(mid.redF(), (1.0 + Palette::ink().redF()) / 2, 0.01);
}

// ---------------------------------------------------------------------------
// Adventure stepper

QList<std::optional<QString>> stageShortcuts()
{
    QList<std::optional<QString>> shortcuts;
    // Key_0 + 1 is Key_1, so the stages get Ctrl+1 and Ctrl+2. The text is asked from QKeySequence
    // because its native form differs between platforms and languages.
    for (int stage = 1; stage <= 2; ++stage)
        shortcuts.append(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + stage)).toString(QKeySequence::NativeText));
    return shortcuts;
}

// Renders the stepper itself, without a ground, so step and glyph rectangles apply to the picture
// directly. The stepper stays with the caller, unlike a view given to grabOnGround.
QImage grabStepper(AdventureStepper& stepper, const QString& name, QSize size = {})
{
    return testing::saveGrab(&stepper, name, size);
}

TEST(AdventureStepperTest, SummitSelectedCarriesTheThumb)
{
    const Trail trail = trailOf({State::done, State::open, State::open, State::open});
    // Four marks make the summit step 4, and five steps in all. The last argument is the callback
    // for a chosen step.
    AdventureStepper stepper(trail, 4, stageShortcuts(), [](qsizetype) {});
    const QImage image = grabStepper(stepper, QStringLiteral("stepper-summit-selected"));
    EXPECT_EQ(stepper.thumbRect(), stepper.stepRect(4));
    EXPECT_EQ(stepper.titleColour(4), Palette::ink());
    EXPECT_EQ(stepper.titleFont(4).weight(), Font::text(13, Font::Weight::semibold).weight());
    EXPECT_EQ(stepper.titleFont(1).weight(), Font::text(13, Font::Weight::medium).weight());
    // The summit is selected, so enabled although not reached.
    EXPECT_TRUE(stepper.isStepEnabled(4));
    EXPECT_EQ(stepper.stepOpacity(4), 1.0);
    QAccessibleInterface* row = accessible(&stepper);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Weg"));
    ASSERT_EQ(row->childCount(), 5);
    EXPECT_TRUE(row->child(4)->state().selected);
    EXPECT_EQ(row->child(4)->role(), QAccessible::Button);
    // The thumb is paper on the well-coloured capsule.
    const QRectF thumb = stepper.thumbRect();
    // Sampled 6 inside the right end of the thumb, past the title, so the background is hit and
    // not a letter. The next check takes the same height in an unselected step, where the capsule
    // itself must show.
    EXPECT_TRUE(testing::nearColour(at(image, {thumb.right() - 6, thumb.center().y()}), Palette::paper(), 3));
    EXPECT_TRUE(
        testing::nearColour(at(image, {stepper.stepRect(1).right() - 4, thumb.center().y()}), Palette::well(), 3));
    // The next step's title is ink, a later one's secondary.
    EXPECT_EQ(stepper.titleColour(1), Palette::ink());
    EXPECT_EQ(stepper.titleColour(2), Palette::inkMuted());
}

TEST(AdventureStepperTest, AllDoneGivesGreenFlagFilledConnectorAndReached)
{
    const Trail trail = trailOf({State::done, State::done, State::done, State::done});
    AdventureStepper stepper(trail, 0, stageShortcuts(), [](qsizetype) {});
    const QImage image = grabStepper(stepper, QStringLiteral("stepper-all-done"));
    // The summit's glyph carries its progress, 1.0 for four marks of four, and whether it is
    // reached.
    EXPECT_EQ(stepper.glyphKind(4), StepGlyph::Kind(StepGlyph::Summit{1.0, true}));
    ASSERT_EQ(stepper.connectorCount(), 4);
    // Connector j lies between step j and step j + 1, so connector 3 of four leads to the summit.
    EXPECT_TRUE(stepper.isConnectorDone(3));
    EXPECT_EQ(stepper.connectorFill(3), 1.0);
    EXPECT_TRUE(greenish(at(image, stepper.connectorRect(3).center())));
    const QRectF glyph = stepper.glyphRect(4);
    // The lower edge of the glyph lies below the flag, so green here proves the filled badge and
    // not just a green flag.
    EXPECT_TRUE(testing::nearColour(at(image, {glyph.center().x(), glyph.bottom() - 1.5}), Palette::ok(), 6));
    EXPECT_TRUE(stepper.isStepEnabled(4));
    EXPECT_EQ(accessible(&stepper)->child(4)->text(QAccessible::Name), QStringLiteral("Fertig, erreicht"));
    // Reached, but another step is chosen: the summit title stays secondary.
    EXPECT_EQ(stepper.titleColour(4), Palette::inkMuted());
}

// The opposite of the selected summit above: neither reached nor chosen, it is dimmed to 0.55 and
// must refuse hover, click and accessible press, each of which is tried.
TEST(AdventureStepperTest, UnreachedUnselectedSummitIsDisabled)
{
    std::optional<qsizetype> picked;
    const Trail trail = trailOf({State::open, State::open});
    AdventureStepper stepper(trail, 0, {}, [&](qsizetype i) { picked = i; });
    const QImage image = grabStepper(stepper, QStringLiteral("stepper-summit-disabled"));
    EXPECT_FALSE(stepper.isStepEnabled(2));
    EXPECT_DOUBLE_EQ(stepper.stepOpacity(2), 0.55);
    EXPECT_EQ(stepper.glyphKind(2), StepGlyph::Kind(StepGlyph::Summit{0.0, false}));
    // No arc: nothing green in the glyph.
    EXPECT_FALSE(shows(image, stepper.glyphRect(2), Palette::ok(), 30));
    const QPoint summit = stepper.stepRect(2).center().toPoint();
    hover(&stepper, summit);
    EXPECT_FALSE(stepper.hoveredStep().has_value());
    EXPECT_NE(stepper.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&stepper, Qt::LeftButton, {}, summit);
    EXPECT_FALSE(picked.has_value());
    QAccessibleInterface* step = accessible(&stepper)->child(2);
    EXPECT_TRUE(step->state().disabled);
    EXPECT_EQ(step->text(QAccessible::Name), QStringLiteral("Fertig, noch nicht erreicht"));
    // Called directly although the step is disabled, since an assistive tool may do the same. The
    // guard has to sit in the action and not just in the mouse handling.
    step->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(picked.has_value());
}

TEST(AdventureStepperTest, DoneSingleOpenGlyphsAndConnectors)
{
    const Trail trail = trailOf({State::done, State::single, State::open});
    AdventureStepper stepper(trail, 0, {}, [](qsizetype) {});
    const QImage image = grabStepper(stepper, QStringLiteral("stepper-done-single-open"));
    // The flag beside the state says whether this is the next step. It belongs to the first mark
    // that is not done, here the `single` one at 1, so the open mark at 2 does not get it.
    EXPECT_EQ(stepper.glyphKind(0), StepGlyph::Kind(StepGlyph::Mark{State::done, false}));
    EXPECT_EQ(stepper.glyphKind(1), StepGlyph::Kind(StepGlyph::Mark{State::single, true}));
    EXPECT_EQ(stepper.glyphKind(2), StepGlyph::Kind(StepGlyph::Mark{State::open, false}));
    EXPECT_TRUE(shows(image, stepper.glyphRect(0), Palette::ok(), 6));
    EXPECT_TRUE(shows(image, stepper.glyphRect(1), Palette::signal(), 20));
    EXPECT_TRUE(shows(image, stepper.glyphRect(1), Palette::alert(), 30));
    EXPECT_FALSE(shows(image, stepper.glyphRect(2), Palette::ink(), 20));
    EXPECT_EQ(stepper.titleColour(1), Palette::ink());
    EXPECT_EQ(stepper.titleColour(2), Palette::inkMuted());
    ASSERT_EQ(stepper.connectorCount(), 3);
    // These are read without a wait: a new stepper starts with its connectors at their final
    // values, and filling is animated on later changes alone. Connector 0 follows the done mark
    // and is full, the other two are empty.
    EXPECT_EQ(stepper.connectorFill(0), 1.0);
    EXPECT_EQ(stepper.connectorFill(1), 0.0);
    EXPECT_EQ(stepper.connectorFill(2), 0.0);
    EXPECT_TRUE(greenish(at(image, stepper.connectorRect(0).center())));
    EXPECT_FALSE(greenish(at(image, stepper.connectorRect(1).center())));
    EXPECT_FALSE(greenish(at(image, stepper.connectorRect(2).center())));
    // The first step has no connector before it.
    EXPECT_GT(stepper.connectorRect(0).left(), stepper.stepRect(0).right());
}

TEST(AdventureStepperTest, NextOpenMarkIsAnInkRingWithDot)
{
    AdventureStepper stepper(trailOf({State::done, State::open, State::open}), 0, {}, [](qsizetype) {});
    const QImage image = grabStepper(stepper, QStringLiteral("stepper-done-open-open"));
    EXPECT_EQ(stepper.glyphKind(1), StepGlyph::Kind(StepGlyph::Mark{State::open, true}));
    EXPECT_TRUE(testing::nearColour(at(image, stepper.glyphRect(1).center()), Palette::ink(), 10));
    // Between the dot (5) and the ring: the well shows through.
    const QRectF glyph = stepper.glyphRect(1);
    // The dot 5 wide ends 2.5 from the centre, so 4.5 is past it and still short of the ring.
    EXPECT_TRUE(testing::nearColour(at(image, {glyph.center().x() + 4.5, glyph.center().y()}), Palette::well(), 10));
    EXPECT_FALSE(testing::nearColour(at(image, stepper.glyphRect(2).center()), Palette::ink(), 40));
}

TEST(AdventureStepperTest, HelpTextsNameShortcutsWhereGiven)
{
    AdventureStepper stepper(trailOf({State::done, State::open, State::open, State::open}), 0, stageShortcuts(),
                             [](qsizetype) {});
    const QString first = QKeySequence(Qt::CTRL | Qt::Key_1).toString(QKeySequence::NativeText);
    // The help text is the title, followed by the shortcut in brackets if the step has one. The
    // list holds two entries, so step 2 and the summit show their title alone.
    EXPECT_EQ(stepper.helpText(0), QStringLiteral("Sichern (") + first + QStringLiteral(")"));
    EXPECT_TRUE(stepper.helpText(1).startsWith(QStringLiteral("Auswählen (")));
    EXPECT_EQ(stepper.helpText(2), QStringLiteral("Übergeben"));
    EXPECT_EQ(stepper.helpText(4), QStringLiteral("Fertig"));
    // A missing value inside the list counts like a list that is too short: step 0 loses its
    // brackets, step 1 takes the new text as given.
    stepper.setShortcuts({std::nullopt, QStringLiteral("Strg+2")});
    EXPECT_EQ(stepper.helpText(0), QStringLiteral("Sichern"));
    EXPECT_EQ(stepper.helpText(1), QStringLiteral("Auswählen (Strg+2)"));
    EXPECT_EQ(accessible(&stepper)->child(1)->text(QAccessible::Help), QStringLiteral("Auswählen (Strg+2)"));
}

TEST(AdventureStepperTest, ClicksAndPressActionsReportTheStep)
{
    QList<qsizetype> picked;
    AdventureStepper stepper(trailOf({State::done, State::open}), 0, {}, [&](qsizetype i) { picked.append(i); });
    grabStepper(stepper, QStringLiteral("stepper-clicks"));
    hover(&stepper, stepper.stepRect(1).center().toPoint());
    EXPECT_EQ(stepper.hoveredStep(), 1);
    EXPECT_EQ(stepper.cursor().shape(), Qt::PointingHandCursor);
    // Press and release are sent apart, because the opacity of 0.7 exists just while the button is
    // held.
    QTest::mousePress(&stepper, Qt::LeftButton, {}, stepper.stepRect(1).center().toPoint());
    EXPECT_DOUBLE_EQ(stepper.stepOpacity(1), 0.7);
    QTest::mouseRelease(&stepper, Qt::LeftButton, {}, stepper.stepRect(1).center().toPoint());
    QTest::mouseClick(&stepper, Qt::LeftButton, {}, stepper.stepRect(0).center().toPoint());
    accessible(&stepper)->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The disabled summit reports nothing, neither by click nor by action.
    QTest::mouseClick(&stepper, Qt::LeftButton, {}, stepper.stepRect(2).center().toPoint());
    accessible(&stepper)->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Release on step 1, click on step 0 and the press action on step 1, in this order. Step 0 is
    // reported although it is already the chosen one.
    EXPECT_EQ(picked, (QList<qsizetype>{1, 0, 1}));
    // Hover wash behind an unselected enabled step.
    hover(&stepper, stepper.stepRect(1).center().toPoint());
    KELVAST_WAIT_TRUE(stepper.hoverWash(1) == 1.0);
}

TEST(AdventureStepperTest, GivenLessThanItsIdealWidthOnlyTheChosenAndNextStepsKeepTheirTitles)
{
    // A narrow window: the four stations of a posting mode and the summit.
    QList<qsizetype> picked;
    AdventureStepper stepper(trailOf({State::done, State::open, State::open, State::open}), 0, stageShortcuts(),
                             [&](qsizetype i) { picked.append(i); });
    // Both hints are read before any resizing. The height is the same in both, so a narrow window
    // changes the width of the stepper and not the row it stands in.
    const QSize ideal = stepper.sizeHint();
    const QSize least = stepper.minimumSizeHint();
    EXPECT_LT(least.width(), ideal.width());
    EXPECT_EQ(least.height(), ideal.height());

    grabStepper(stepper, QStringLiteral("stepper-ideal"));
    EXPECT_FALSE(stepper.isCompact());
    for (qsizetype i = 0; i < stepper.stepCount(); ++i)
        EXPECT_TRUE(stepper.showsTitle(i)) << i;

    grabStepper(stepper, QStringLiteral("stepper-compact"), least);
    ASSERT_TRUE(stepper.isCompact());
    // The chosen step (0) and the next (1) keep their titles, the others are their glyph.
    EXPECT_TRUE(stepper.showsTitle(0));
    EXPECT_TRUE(stepper.showsTitle(1));
    for (qsizetype i = 2; i < stepper.stepCount(); ++i) {
        EXPECT_FALSE(stepper.showsTitle(i)) << i;
        // The glyph, 8 points of room on either side.
        EXPECT_DOUBLE_EQ(stepper.stepRect(i).width(), stepper.glyphRect(i).width() + 16) << i;
    }
    // The last step must still end inside the widget at its minimum width; otherwise the summit
    // would be cut off.
    EXPECT_LE(stepper.stepRect(stepper.stepCount() - 1).right(), stepper.width());
    EXPECT_EQ(stepper.thumbRect(), stepper.stepRect(0));
    // The titles stay in the help and the accessible names, and a glyph alone is a step to click.
    EXPECT_EQ(stepper.helpText(2), stepper.trail().marks[2].title);
    EXPECT_EQ(accessible(&stepper)->child(2)->text(QAccessible::Name), stepper.trail().accessibilityLabel(2));
    // The accessible rectangle is in whole pixels and the step's is not, so they may differ by the
    // rounding.
    EXPECT_NEAR(accessible(&stepper)->child(2)->rect().width(), stepper.stepRect(2).width(), 1);
    QTest::mouseClick(&stepper, Qt::LeftButton, {}, stepper.stepRect(3).center().toPoint());
    EXPECT_EQ(picked, (QList<qsizetype>{3}));

    // Given its ideal width again, every title is back.
    grabStepper(stepper, QStringLiteral("stepper-ideal-again"), ideal);
    EXPECT_FALSE(stepper.isCompact());
    EXPECT_TRUE(stepper.showsTitle(3));
}

TEST(AdventureStepperTest, ThumbSlidesAndTrailChangesAnimate)
{
    AdventureStepper stepper(trailOf({State::open, State::open, State::open}), 0, {}, [](qsizetype) {});
    grabStepper(stepper, QStringLiteral("stepper-before-move"));
    stepper.setSelected(2);
    // The slide starts within setSelected, before the event loop runs. Once it ends the thumb must
    // equal the step's rectangle exactly, with no remainder of the animation.
    EXPECT_TRUE(stepper.isThumbMoving());
    EXPECT_EQ(stepper.lastThumbMs(), Motion::smooth.durationMs());
    KELVAST_WAIT_TRUE(!stepper.isThumbMoving());
    EXPECT_EQ(stepper.thumbRect(), stepper.stepRect(2));
    // A new choice half-way through a slide: the thumb turns to it.
    stepper.setSelected(0);
    // Waits until the thumb has left step 2, so that the next choice really falls into a running
    // slide.
    KELVAST_WAIT_TRUE(stepper.thumbRect() != stepper.stepRect(2));
    stepper.setSelected(1);
    KELVAST_WAIT_TRUE(!stepper.isThumbMoving());
    EXPECT_EQ(stepper.thumbRect(), stepper.stepRect(1));
    stepper.setSelected(2);
    KELVAST_WAIT_TRUE(!stepper.isThumbMoving());

    stepper.setTrail(trailOf({State::done, State::open, State::open}));
    EXPECT_EQ(stepper.lastTrailMs(), Motion::gentle.durationMs());
    // Mark 0 has just become done, so its connector fills from empty and cannot be full yet right
    // after the call.
    EXPECT_LT(stepper.connectorFill(0), 1.0);
    KELVAST_WAIT_TRUE(stepper.connectorFill(0) == 1.0);
    grabStepper(stepper, QStringLiteral("stepper-after-move"));

    // A stage more: the summit keeps its glyph's change, the new connector starts empty.
    stepper.setTrail(trailOf({State::done, State::open, State::open, State::open}));
    // The counts follow the new trail at once, even while its change is still animated. Code that
    // reads connectors or steps after setTrail can rely on the new indices.
    ASSERT_EQ(stepper.connectorCount(), 4);
    EXPECT_EQ(stepper.stepCount(), 5);
    KELVAST_WAIT_TRUE(stepper.connectorFill(0) == 1.0 && stepper.connectorFill(3) == 0.0);
    stepper.setTrail(trailOf({State::done, State::open, State::open}));

    // From here on both animations must take 200 ms, thumb and trail alike, in place of their own
    // durations.
    ReduceMotionScope reduced(true);
    stepper.setSelected(0);
    EXPECT_EQ(stepper.lastThumbMs(), 200);
    stepper.setTrail(trailOf({State::done, State::done, State::open}));
    EXPECT_EQ(stepper.lastTrailMs(), 200);
}

TEST(AdventureStepperTest, GlyphKindsCompareAndHashByCaseAndPayload)
{
    const StepGlyph::Kind mark = StepGlyph::Mark{State::open, true};
    const StepGlyph::Kind summit = StepGlyph::Summit{0.5, false};
    EXPECT_EQ(mark, StepGlyph::Kind(StepGlyph::Mark{State::open, true}));
    EXPECT_NE(mark, StepGlyph::Kind(StepGlyph::Mark{State::open, false}));
    EXPECT_NE(summit, StepGlyph::Kind(StepGlyph::Summit{0.5, true}));
    // Equal kinds must have equal hashes, or a hash container would not find them again.
    EXPECT_EQ(qHash(summit), qHash(StepGlyph::Kind(StepGlyph::Summit{0.5, false})));
    // Hashes of different values may collide in general. This pair has a payload of zeros in both
    // cases, so it checks that the case itself goes into the hash.
    EXPECT_NE(qHash(StepGlyph::Kind(StepGlyph::Summit{0.0, false})),
              qHash(StepGlyph::Kind(StepGlyph::Mark{State::done, false})));
    // 0.0 and -0.0 compare equal although their bits differ, so a hash taken over the raw bits
    // would break the rule that equal values hash alike.
    EXPECT_EQ(qHash(StepGlyph::Kind(StepGlyph::Summit{0.0, false})),
              qHash(StepGlyph::Kind(StepGlyph::Summit{-0.0, false})));
}

// ---------------------------------------------------------------------------
// The stepper sheet's trail

TEST(TrailViewTest, StepperSheetShowsItsTrailAndJumpsOnAClick)
{
    const StepTrail steps(
        {{QStringLiteral("name"), QStringLiteral("Name"), QStringLiteral("Wie heißt die Reise?"), false},
         {QStringLiteral("date"), QStringLiteral("Zeit"), QStringLiteral("Wann?"), true},
         {QStringLiteral("place"), QStringLiteral("Ort"), QStringLiteral("Wo?"), false}},
        QStringLiteral("Fertig"), {QStringLiteral("name")});
    StepperSheet sheet(QStringLiteral("Neue Reise"), steps, QStringLiteral("Anlegen"), QStringLiteral("Passt alles?"),
                       640, 520, [](const std::optional<StepTrail::Step>&) { return new QLabel; });
    // The sheet announces a changed trail and the test hands it back through setTrail, as the
    // owner of the state would. The connection has to stand before advance(), so that its change
    // is passed on.
    QObject::connect(&sheet, &StepperSheet::trailChanged, &sheet, [&](const StepTrail& t) { sheet.setTrail(t); });
    sheet.show();
    sheet.advance();
    testing::saveGrab(&sheet, QStringLiteral("stepper-sheet-trail"));
    TrailView* trail = sheet.trailView();
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->trailSize(), TrailView::Size::medium);
    // advance() has moved from step 0 to step 1, and the view's selection has followed.
    EXPECT_EQ(trail->selected(), 1);
    EXPECT_EQ(trail->trail(), sheet.trail().trail());
    EXPECT_GE(trail->width(), trail->minimumSizeHint().width());
    EXPECT_TRUE(trail->isClickable(0));
    QTest::mouseClick(trail, Qt::LeftButton, {}, trail->stationRect(0).center().toPoint());
    // A single click must arrive in both places: as the position in the sheet's trail and as the
    // selection in the view.
    EXPECT_EQ(sheet.trail().position, 0);
    EXPECT_EQ(trail->selected(), 0);
}

} // namespace detail_trailgraphicstest

} // namespace quorvel
