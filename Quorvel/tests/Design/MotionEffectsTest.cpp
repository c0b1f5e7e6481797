// The shared curves and the effects built on them: springs as easing curves
// settling by the 0.001 rule, the reduced curve under the flag, value
// animations, the staggered appearance, the hover tint and outline, the
// focus ring and the window reader.

#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QEnterEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace quorvel::testing {

namespace detail_motioneffectstest {

/// Puts the flag back however a test ends.
class FlagGuard {
public:
    // The old value is read in the member initialiser, which runs before the body sets the new
    // one; the other way round the guard would restore its own setting.
    explicit FlagGuard(bool on) : m_before(ReduceMotion::isOn()) { ReduceMotion::setOn(on); }
    // ASSERT leaves a test by returning, and the destructor still runs then, so a failed test does
    // not hand its flag on to the next.
    ~FlagGuard() { ReduceMotion::setOn(m_before); }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool m_before;
};

/// y of the CSS-style cubic Bézier (0.42, 0, 0.58, 1) at x.
double easeInOutAt(double x)
{
    // One coordinate of a cubic Bézier from 0 to 1: a and b are the two control points, and the
    // start point's term is zero. Called with (0.42, 0.58) it gives x, with (0, 1) it gives y.
    const auto coordinate = [](double a, double b, double t) {
        return 3 * (1 - t) * (1 - t) * t * a + 3 * (1 - t) * t * t * b + t * t * t;
    };
    // Bisects for the t whose x matches, which works because x rises steadily with t for these
    // control points. Sixty halvings go below the precision needed here. For x = 0.25, t comes to
    // about 0.225 and the y returned to about 0.129.
    double low = 0, high = 1;
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2;
        (coordinate(0.42, 0.58, mid) < x ? low : high) = mid;
    }
    return coordinate(0, 1, (low + high) / 2);
}

void sendEnter(QWidget* widget)
{
    const QPointF inside(2, 2);
    QEnterEvent enter(inside, inside, widget->mapToGlobal(inside));
    QCoreApplication::sendEvent(widget, &enter);
}

void sendLeave(QWidget* widget)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
}

/// A plain surface in `paper`, so tints and rings show against it.
QWidget* paperSurface(QWidget* parent = nullptr)
{
    auto* widget = new QWidget(parent);
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Palette::paper());
    widget->setPalette(palette);
    return widget;
}

} // namespace detail_motioneffectstest

using namespace detail_motioneffectstest;

TEST(MotionCurveTest, SpringsSettleByTheRuleAndOnlyGentleOvershootsALittle)
{
    FlagGuard flag(false);
    // A duration of -1 leaves out the comparison with a fixed number: gentle overshoots, so it is
    // damped below 1 and the closed form does not apply to it. For the other two the time is
    // 1.4695 responses; a response of 0.38 s gives 558 ms.
    const struct {
        const char* name;
        Spring spring;
        int durationMs;
        bool overshoots;
    } cases[]{// ζ = 1 settles after a phase of 9.2334 (e^-s (1 + s) = 0.001): 1.4695 responses.
              {"quick", Motion::quick, 265, false},
              {"smooth", Motion::smooth, 558, false},
              {"gentle", Motion::gentle, -1, true}};
    for (const auto& entry : cases) {
        const Spring& spring = entry.spring;
        const int duration = spring.durationMs();
        if (entry.durationMs > 0) {
            EXPECT_NEAR(duration, entry.durationMs, 1) << entry.name;
        }
        // The settle rule: within 0.001 from the duration on, not just before it.
        for (int ms = duration + 1; ms < duration * 4; ms += 2)
            ASSERT_LT(std::abs(1.0 - spring.position(ms / 1000.0)), 0.001) << entry.name << " " << ms;
        // Looks back over the last 30 ms for a point still 0.001 or more away. Without this a
        // duration that is much too long would pass the loop above. The last millisecond is left
        // out, since the duration is rounded to whole ones.
        bool outside = false;
        for (int ms = duration - 30; ms < duration - 1; ++ms)
            outside = outside || std::abs(1.0 - spring.position(ms / 1000.0)) >= 0.001;
        EXPECT_TRUE(outside) << entry.name;

        // The easing curve is the spring over its duration.
        const Curve curve = Motion::pick(spring);
        EXPECT_EQ(curve.durationMs, duration) << entry.name;
        double previous = 0, highest = 0;
        bool monotonic = true;
        for (int i = 0; i <= 1000; ++i) {
            const double progress = i / 1000.0;
            // The curve is asked by progress and the spring by seconds: progress 0.5 of a 558 ms
            // spring is compared with its position at 0.279 s.
            const double value = curve.curve.valueForProgress(progress);
            if (i < 1000) {
                ASSERT_NEAR(value, spring.position(progress * duration / 1000.0), 0.005) << entry.name;
            }
            monotonic = monotonic && value >= previous - 1e-12;
            highest = std::max(highest, value);
            previous = value;
        }
        EXPECT_DOUBLE_EQ(curve.curve.valueForProgress(0), 0.0) << entry.name;
        // The spring may still be nearly 0.001 away at its settle time, yet the curve has to end
        // on exactly 1, so that an animated value lands on its end value.
        EXPECT_DOUBLE_EQ(curve.curve.valueForProgress(1), 1.0) << entry.name;
        EXPECT_EQ(monotonic, !entry.overshoots) << entry.name;
        if (entry.overshoots) {
            EXPECT_GT(highest, 1.0) << entry.name;
            EXPECT_LT(highest, 1.01) << entry.name;
        } else {
            EXPECT_LE(highest, 1.0) << entry.name;
        }
    }
}

// The settle time of every damping the curves are made for is the one a
// walk over the whole span finds: the step after the last phase in 0 … 60
// (steps of 0.0005) where the distance reaches 0.001.
TEST(MotionCurveTest, TheSettleTimeIsTheOneAWalkOverTheWholeSpanFinds)
{
    FlagGuard flag(false);
    // Remaining distance to the target for a spring released at rest, where phase is 2π · time /
    // response. At damping 1 the second formula would divide by zero, so critical damping has its
    // own.
    const auto distance = [](double zeta, double phase) {
        if (zeta >= 1.0)
            return std::exp(-phase) * (1.0 + phase);
        const double damped = std::sqrt(1.0 - zeta * zeta);
        return std::exp(-zeta * phase) * (std::cos(damped * phase) + zeta / damped * std::sin(damped * phase));
    };
    for (int index = 0; index <= 10; ++index) {
        // Built from whole numbers so that index 10 gives exactly 1.0 and takes the critical
        // branch; adding up steps of 0.05 could end just beside it.
        const double zeta = (500 + 50 * index) / 1000.0;
        constexpr double step = 0.0005;
        // Overwritten at each hit, so it ends as the last one. The first time inside 0.001 could
        // be too early, because a spring damped below 1 crosses the target and may leave that band
        // again.
        double last = 0;
        for (double at = 0; at < 60.0; at += step)
            if (std::abs(distance(zeta, at)) >= 0.001)
                last = at;
        const double phase = last + step;
        for (const double response : {0.18, 0.32, 0.38, 1.0}) {
            const Spring spring{response, zeta};
            // Turns the phase back into time. At damping 1 the walk ends near 9.2334, so a
            // response of 0.38 gives 9.2334 / 2π × 0.38 × 1000 = 558.4, rounded to 558. The match
            // has to be exact, without a tolerance.
            EXPECT_EQ(spring.durationMs(), int(std::lround(phase / (2 * std::numbers::pi) * response * 1000)))
                << "damping " << zeta << ", response " << response;
            EXPECT_EQ(Motion::pick(spring).durationMs, spring.durationMs()) << "damping " << zeta;
        }
    }
}

TEST(MotionCurveTest, UnderTheFlagEveryPickIsTheReducedEaseInOut)
{
    FlagGuard flag(true);
    for (const Spring& spring : {Motion::quick, Motion::gentle, Motion::smooth, Spring{0.5, 1}}) {
        const Curve curve = Motion::pick(spring);
        EXPECT_EQ(curve.durationMs, 200);
        for (const double x : {0.1, 0.25, 0.5, 0.8})
            EXPECT_NEAR(curve.curve.valueForProgress(x), easeInOutAt(x), 0.002) << x;
    }
    // The Bézier, not a quadratic: at 0.25 they differ by 0.004.
    EXPECT_NEAR(Motion::reduced().curve.valueForProgress(0.25), 0.1291, 0.001);
}

TEST(MotionCurveTest, AValueAnimationBelongsToItsTargetAndTheNewestValueWins)
{
    QWidget target;
    target.setMinimumWidth(0);
    {
        FlagGuard flag(false);
        QPropertyAnimation* first = motionAnimation(&target, "minimumWidth", 100, Motion::smooth);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->parent(), &target);
        EXPECT_EQ(first->duration(), Motion::smooth.durationMs());
        // Half-way through, whatever the clock did meanwhile.
        first->setCurrentTime(first->duration() / 2);
        const int between = target.minimumWidth();
        EXPECT_GT(between, 0);
        EXPECT_LT(between, 100);
        // A second call for the same property hands back the same object, now running from the
        // present value toward 20. Two animations on one property would write against each other.
        // A pointer kept from an earlier call therefore describes the newest run.
        QPropertyAnimation* second = motionAnimation(&target, "minimumWidth", 20, Motion::smooth);
        // One animation per property: the first is replaced, from where it stood.
        EXPECT_EQ(second, first);
        EXPECT_EQ(target.findChildren<QPropertyAnimation*>().size(), 1);
        EXPECT_EQ(second->endValue().toInt(), 20);
        EXPECT_NEAR(second->startValue().toInt(), between, 15);
        // The pointer is still read after the run has stopped, so the animation must not delete
        // itself when it finishes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return second->state() == QAbstractAnimation::Stopped; },
                                    kelvast::testing::defaultWaitMs));
        EXPECT_EQ(target.minimumWidth(), 20);
    }
    // Under the flag it still animates, with the reduced curve.
    FlagGuard flag(true);
    QPropertyAnimation* reduced = motionAnimation(&target, "minimumWidth", 60, Motion::smooth);
    EXPECT_EQ(reduced->duration(), 200);
    EXPECT_EQ(reduced->easingCurve(), Motion::reduced().curve);
    EXPECT_EQ(reduced->state(), QAbstractAnimation::Running);
    ASSERT_TRUE(QTest::qWaitFor([&] { return target.minimumWidth() == 60; }, kelvast::testing::defaultWaitMs));
}

TEST(MotionEffectTest, StaggeredAppearDelaysByIndexAndAppearsOnce)
{
    // The delay is 40 ms per index, with the index held between 0 and 8: 3 gives 120, 20 gives 8 ×
    // 40 = 320 and -1 gives 0. Under the flag the entrance lasts 200 ms and does not shift the
    // row.
    const struct {
        int index;
        bool reduce;
        int delayMs;
        int durationMs;
        double offset;
    } cases[]{{3, false, 120, Motion::gentle.durationMs(), 6.0},
              {20, false, 320, Motion::gentle.durationMs(), 6.0},
              {-1, false, 0, Motion::gentle.durationMs(), 6.0},
              {3, true, 0, 200, 0.0}};
    for (const auto& entry : cases) {
        FlagGuard flag(entry.reduce);
        QWidget row;
        auto* appear = new StaggeredAppear(&row, entry.index);
        row.show();
        auto* effect = qobject_cast<FadeShiftEffect*>(row.graphicsEffect());
        ASSERT_TRUE(effect) << entry.index;
        EXPECT_DOUBLE_EQ(effect->offset(), entry.offset) << entry.index;
        EXPECT_EQ(appear->animation().duration(), entry.durationMs) << entry.index;
        EXPECT_EQ(appear->animation().easingCurve(), Motion::pick(Motion::gentle).curve) << entry.index;
        const int waited = entry.reduce ? 0 : entry.delayMs;
        EXPECT_EQ(entry.reduce ? 0 : appear->delayMs(), waited) << entry.index;
        // Not started before its delay, started one turn after it.
        if (waited > 40) {
            // Looks 40 ms before the delay is up, at 80 ms for index 3 and 280 ms for index 20,
            // which leaves room for timer inaccuracy. Without a delay there is no such moment to
            // look at.
            QTest::qWait(waited - 40);
            EXPECT_EQ(appear->animation().state(), QAbstractAnimation::Stopped) << entry.index;
        }
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return appear->animation().state() == QAbstractAnimation::Running; }, waited + 500))
            << entry.index;
        ASSERT_TRUE(QTest::qWaitFor([&] { return row.graphicsEffect() == nullptr; }, kelvast::testing::defaultWaitMs))
            << entry.index;
        // Shown again: no second entrance.
        row.hide();
        row.show();
        EXPECT_EQ(row.graphicsEffect(), nullptr) << entry.index;
    }
}

TEST(MotionEffectTest, ListRowsComeInAsStaggeredWidgetRowsWouldAndTintUnderThePointer)
{
    for (const bool reduce : {false, true}) {
        FlagGuard flag(reduce);
        QStandardItemModel items;
        for (int i = 0; i < 20; ++i)
            items.appendRow(new QStandardItem(QStringLiteral("Zeile %1").arg(i)));
        items.item(3)->setEnabled(false);
        QListView view;
        view.setModel(&items);
        view.resize(300, 400);
        auto* effects = new ListRowEffects(&view, 6);
        // Nothing shows before the view does.
        EXPECT_FALSE(effects->hasStarted()) << reduce;
        EXPECT_EQ(effects->opacity(0), 0) << reduce;
        view.show();
        EXPECT_TRUE(effects->hasStarted()) << reduce;
        EXPECT_DOUBLE_EQ(effects->offset(0), reduce ? 0.0 : 6.0) << reduce;
        // The first row leads; the ninth and every later row come in together.
        ASSERT_TRUE(QTest::qWaitFor([&] { return effects->opacity(0) > 0.5; }, kelvast::testing::defaultWaitMs))
            << reduce;
        // From index 8 on the rows share one delay, so rows 8 and 19 must be equal, while the
        // first is ahead or level. Under the flag there is no stagger and the three agree.
        const double first = effects->opacity(0);
        const double ninth = effects->opacity(8);
        EXPECT_EQ(effects->opacity(19), ninth) << reduce;
        if (reduce)
            EXPECT_EQ(ninth, first);
        else
            EXPECT_LE(ninth, first);
        ASSERT_TRUE(QTest::qWaitFor([&] { return effects->hasAppeared(); }, kelvast::testing::defaultWaitMs)) << reduce;
        for (const int row : {0, 8, 19}) {
            EXPECT_EQ(effects->opacity(row), 1.0) << row;
            EXPECT_EQ(effects->offset(row), 0.0) << row;
        }

        // The row under the pointer is tinted; a disabled one never.
        const auto moveTo = [&](int row) {
            // The move goes to the viewport, where item views take their mouse input, and
            // visualRect is in viewport coordinates as well. No button is pressed, so it is a
            // hover and not a drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(view.visualRect(items.index(row, 0)).center()),
                             view.viewport()->mapToGlobal(view.visualRect(items.index(row, 0)).center()), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view.viewport(), &move);
        };
        moveTo(2);
        EXPECT_EQ(effects->hovered(), items.index(2, 0)) << reduce;
        ASSERT_TRUE(QTest::qWaitFor([&] { return effects->tintOpacity(items.index(2, 0)) >= 0.0399; },
                                    kelvast::testing::defaultWaitMs));
        // Moving onto a disabled row clears the hover instead of leaving it on row 2; row 2 then
        // fades out while row 3 stays at 0.
        moveTo(3);
        EXPECT_FALSE(effects->hovered().isValid()) << reduce;
        EXPECT_EQ(effects->tintOpacity(items.index(3, 0)), 0) << reduce;
        ASSERT_TRUE(QTest::qWaitFor([&] { return effects->tintOpacity(items.index(2, 0)) == 0; },
                                    kelvast::testing::defaultWaitMs));
        moveTo(4);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(view.viewport(), &leave);
        EXPECT_FALSE(effects->hovered().isValid()) << reduce;
        ASSERT_TRUE(QTest::qWaitFor([&] { return effects->tintOpacity(items.index(4, 0)) == 0; },
                                    kelvast::testing::defaultWaitMs));
        // Shown again: no second entrance.
        view.hide();
        view.show();
        EXPECT_TRUE(effects->hasAppeared()) << reduce;
        EXPECT_EQ(effects->opacity(5), 1.0) << reduce;
    }
}

TEST(MotionEffectTest, HoverTintTintsEnabledWidgetsAndLiftsOnlyWithoutTheFlag)
{
    const struct {
        const char* name;
        bool enabled;
        bool lifts;
        bool reduce;
        bool tinted;
        double scale;
    } cases[]{{"lifting", true, true, false, true, 1.01},
              {"flat", true, false, false, true, 1.0},
              {"reduced", true, true, true, true, 1.0},
              {"disabled", false, true, false, false, 1.0}};
    for (const auto& entry : cases) {
        FlagGuard flag(entry.reduce);
        std::unique_ptr<QWidget> surface(paperSurface());
        surface->resize(120, 40);
        surface->setEnabled(entry.enabled);
        auto* tint = new HoverTint(surface.get(), 8, entry.lifts);
        const QImage before = saveGrab(surface.get(), QStringLiteral("hover-tint-rest"), QSize(120, 40));
        sendEnter(surface.get());
        EXPECT_EQ(tint->isHovering(), entry.enabled) << entry.name;
        const double tinted = entry.tinted ? 0.04 : 0.0;
        // The exact comparison works because the animation ends on its end value. In the disabled
        // case the awaited value is 0, so the wait ends at once and the checks after it confirm
        // that no tint was drawn.
        EXPECT_TRUE(QTest::qWaitFor([&] { return tint->tintOpacity() == tinted; }, kelvast::testing::defaultWaitMs))
            << entry.name;
        EXPECT_NEAR(tint->tintOpacity(), entry.tinted ? 0.04 : 0.0, 1e-6) << entry.name;
        EXPECT_NEAR(tint->scale(), entry.scale, 1e-6) << entry.name;
        const QImage after =
            saveGrab(surface.get(), QStringLiteral("hover-tint-") + QLatin1String(entry.name), QSize(120, 40));
        const QColor centre = after.pixelColor(60, 20);
        EXPECT_TRUE(nearColour(before.pixelColor(60, 20), Palette::paper(), 1)) << entry.name;
        if (entry.tinted) {
            // ink at 0.04 over paper: about 10 levels darker.
            EXPECT_NEAR(centre.red(), 0.96 * 0xFC + 0.04 * 0x11, 2) << entry.name;
        } else {
            EXPECT_TRUE(nearColour(centre, Palette::paper(), 1)) << entry.name;
        }
        // The lifted surface reaches the widget's edge; at rest it keeps 1 % inside.
        if (entry.lifts && entry.tinted) {
            // With a lift of 1.01 the raised width is 120 × 1.01 / 1.01 = 120; with the flag on
            // the scale stays 1 and the width is 120 / 1.01, about 118.8.
            EXPECT_NEAR(tint->tintRect().width(), 120.0 * tint->scale() / HoverTint::lift, 1e-6) << entry.name;
        }
        sendLeave(surface.get());
        EXPECT_TRUE(QTest::qWaitFor([&] { return tint->tintOpacity() == 0.0; }, kelvast::testing::defaultWaitMs))
            << entry.name;
        EXPECT_DOUBLE_EQ(tint->tintOpacity(), 0.0) << entry.name;
        EXPECT_DOUBLE_EQ(tint->scale(), 1.0) << entry.name;
    }
}

TEST(MotionEffectTest, HoverOutlineWritesTheCallersValueAndTakesNoPointer)
{
    FlagGuard flag(false);
    std::unique_ptr<QWidget> surface(paperSurface());
    surface->resize(80, 40);
    QList<bool> written;
    auto* outline = new HoverOutline(surface.get(), 6, [&written](bool hovering) { written << hovering; });
    // The outline covers the whole widget, so it has to let the pointer through, or the widget
    // beneath would get no clicks.
    EXPECT_TRUE(outline->testAttribute(Qt::WA_TransparentForMouseEvents));
    saveGrab(surface.get(), QStringLiteral("hover-outline-rest"), QSize(80, 40));
    EXPECT_EQ(outline->geometry(), surface->rect());
    sendEnter(surface.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return outline->outlineOpacity() == 0.22; }, kelvast::testing::defaultWaitMs));
    // At opacity 0.22 the red of the edge column is 0.78 × 252 + 0.22 × 17, about 200, while the
    // column beside it stays at paper's 252.
    const QImage hovered = saveGrab(surface.get(), QStringLiteral("hover-outline"), QSize(80, 40));
    // 1 px inside the edge: the edge column is inked, the next one is not.
    EXPECT_NEAR(hovered.pixelColor(0, 20).red(), 0.78 * 0xFC + 0.22 * 0x11, 3);
    EXPECT_TRUE(nearColour(hovered.pixelColor(1, 20), Palette::paper(), 1));
    EXPECT_TRUE(nearColour(hovered.pixelColor(40, 20), Palette::paper(), 1));
    sendLeave(surface.get());
    // Fades out with the quick spring, not at once.
    EXPECT_GT(outline->outlineOpacity(), 0.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outline->outlineOpacity() == 0.0; }, kelvast::testing::defaultWaitMs));
    EXPECT_EQ(written, (QList<bool>{true, false}));
    // Follows the widget's size.
    surface->resize(100, 50);
    EXPECT_EQ(outline->geometry(), surface->rect());
}

TEST(MotionEffectTest, FocusRingLiesThreePixelsOutsideWithTheRadiusPlusThree)
{
    std::unique_ptr<QWidget> room(paperSurface());
    room->resize(200, 120);
    QWidget* content = new QWidget(room.get());
    content->setGeometry(50, 40, 80, 40);
    auto* ring = new FocusRing(content, 8);
    EXPECT_DOUBLE_EQ(ring->ringRadius(), 11.0);
    // A child widget is clipped to its parent, so a ring drawn outside the content cannot be the
    // content's own child.
    EXPECT_EQ(ring->parentWidget(), room.get());
    const QImage plain = saveGrab(room.get(), QStringLiteral("focus-ring-off"), QSize(200, 120));
    EXPECT_TRUE(nearColour(plain.pixelColor(47, 60), Palette::paper(), 1));
    ring->setFocused(true);
    // The content covers x 50 to 129 and y 40 to 79. The left line is centred on 47 and fills
    // pixels 46 and 47, the right one 132 and 133, the top one rows 36 and 37, the bottom one rows
    // 82 and 83. Columns 44, 50 and 135 lie beside the lines and must stay clear. The tolerance of
    // 40 allows for smoothed edges.
    const QImage focused = saveGrab(room.get(), QStringLiteral("focus-ring"), QSize(200, 120));
    // A 2 px line centred 3 px outside each side: pixels 2 … 4 px out.
    for (const QPoint at : {QPoint(47, 60), QPoint(46, 60), QPoint(132, 60), QPoint(90, 37), QPoint(90, 82)})
        EXPECT_TRUE(nearColour(focused.pixelColor(at), Palette::accent(), 40)) << at.x() << "," << at.y();
    for (const QPoint at : {QPoint(44, 60), QPoint(50, 60), QPoint(90, 60), QPoint(135, 60)})
        EXPECT_TRUE(nearColour(focused.pixelColor(at), Palette::paper(), 2)) << at.x() << "," << at.y();
    // The corner is rounded with radius 11: the square corner stays clear.
    EXPECT_TRUE(nearColour(focused.pixelColor(47, 37), Palette::paper(), 8));
    // It goes with its widget.
    content->move(20, 40);
    const QImage moved = saveGrab(room.get(), QStringLiteral("focus-ring-moved"), QSize(200, 120));
    EXPECT_TRUE(nearColour(moved.pixelColor(17, 60), Palette::accent(), 40));
    EXPECT_TRUE(nearColour(moved.pixelColor(47, 60), Palette::paper(), 2));
    ring->setFocused(false);
    const QImage cleared = saveGrab(room.get(), QStringLiteral("focus-ring-cleared"), QSize(200, 120));
    EXPECT_TRUE(nearColour(cleared.pixelColor(17, 60), Palette::paper(), 1));
}

TEST(MotionEffectTest, AFocusRingWhoseParentEndsAtTheWidgetIsDrawnWholeInAnAncestorWithRoom)
{
    std::unique_ptr<QWidget> room(paperSurface());
    room->resize(200, 120);
    // A card that fills its grid exactly: the grid has no room for the ring.
    QWidget* grid = new QWidget(room.get());
    // Grid and card cover the same rectangle, so a ring inside the grid would be cut off on each
    // side; it has to go up to the room.
    grid->setGeometry(50, 40, 80, 40);
    QWidget* card = new QWidget(grid);
    card->setGeometry(0, 0, 80, 40);
    auto* ring = new FocusRing(card, 8);
    ring->setFocused(true);
    EXPECT_EQ(ring->parentWidget(), room.get());
    EXPECT_TRUE(room->rect().contains(ring->geometry()));
    const QImage focused = saveGrab(room.get(), QStringLiteral("focus-ring-in-ancestor"), QSize(200, 120));
    for (const QPoint at : {QPoint(47, 60), QPoint(132, 60), QPoint(90, 37), QPoint(90, 82)})
        EXPECT_TRUE(nearColour(focused.pixelColor(at), Palette::accent(), 40)) << at.x() << "," << at.y();
    // A move of the grid moves the ring with it.
    grid->move(20, 40);
    // The card's position inside the grid has not changed, so the ring must also follow moves of a
    // widget that lies between the card and the ring's own parent.
    const QImage moved = saveGrab(room.get(), QStringLiteral("focus-ring-in-ancestor-moved"), QSize(200, 120));
    EXPECT_TRUE(nearColour(moved.pixelColor(17, 60), Palette::accent(), 40));
    EXPECT_TRUE(nearColour(moved.pixelColor(47, 60), Palette::paper(), 2));
}

TEST(MotionEffectTest, WindowReaderAnswersOneTurnLaterAndNotForAGoneWidget)
{
    QWidget first;
    QWidget second;
    auto* widget = new QWidget(&first);
    QList<QWidget*> found;
    new WindowReader(widget, [&found](QWidget* window) { found << window; });
    EXPECT_TRUE(found.isEmpty());
    // The answer is queued and comes with the next turn of the event loop, so the callback does
    // not run from within the constructor. The window need not be shown to be reported.
    QCoreApplication::processEvents();
    EXPECT_EQ(found, QList<QWidget*>{&first});
    // Moved to another window: told one turn later.
    widget->setParent(&second);
    EXPECT_EQ(found.size(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(found, (QList<QWidget*>{&first, &second}));
    second.show();
    QCoreApplication::processEvents();
    // Showing the window reports it again although it is the same one, so a callback has to cope
    // with repeats.
    EXPECT_EQ(found.size(), 3);
    EXPECT_EQ(found.last(), &second);

    // Gone before its turn: never called.
    auto* gone = new QWidget(&first);
    int calls = 0;
    new WindowReader(gone, [&calls](QWidget*) { ++calls; });
    // The widget goes while its answer is still queued. The next turn must drop that answer, or
    // the callback would be told about the window of a widget that no longer exists.
    delete gone;
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

} // namespace quorvel::testing
