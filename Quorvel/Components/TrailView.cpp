/*
 * Draws a trail of marks that ends in a summit, as a row of stations joined by segments, and
 * animates it when the trail or the selection changes. The trail is turned into a list of looks
 * and a list of segment colours, placementFor() works out the matching rectangles, and painting
 * pairs them by index, with the summit last. setTrail() records what is shown before it swaps the
 * trail, and while m_change runs the frames are mixed from that record towards the new target. The
 * small size is a bare strip that is copied from cached pictures at rest; the other sizes add
 * titles, hover and buttons.
 */
#include "Quorvel/Components/TrailView.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorvel {

using kelvast::Trail;

TrailPalette TrailPalette::standard()
{
    return {Palette::ok(),   Palette::paper(),   Palette::ink(), Palette::withOpacity(Palette::inkFaint(), 0.55),
            Palette::rule(), Palette::inkFaint()};
}

TrailPalette TrailPalette::prominent()
{
    const QColor& white = Palette::white();
    return {white,
            Palette::accent(),
            white,
            Palette::withOpacity(white, 0.5),
            Palette::withOpacity(white, 0.35),
            Palette::withOpacity(white, 0.7)};
}

void paintTrailArc(QPainter& painter, const QRectF& circle, double fraction, const QColor& colour, double width)
{
    // Fractions outside 0…1 are clamped: 1.3 draws the full circle, −0.2 draws nothing.
    const double share = std::clamp(fraction, 0.0, 1.0);
    if (share <= 0 || colour.alpha() == 0 || width <= 0)
        return;
    // A pen is centred on its path, so the path moves in by half the width and the outer edge of
    // the stroke lies on the circle.
    const QRectF ring = circle.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    // Pen and brush are the painter state changed here; both are put back at the end, and callers
    // rely on that.
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    painter.setBrush(Qt::NoBrush);
    // The arc starts at twelve o'clock and its negative span runs clockwise: a share of 0.25 is
    // 1440 sixteenths and ends at three o'clock. The round caps reach half the width beyond each
    // end.
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    // Qt counts sixteenths of a degree, counter-clockwise from three o'clock.
    painter.drawArc(ring, 90 * 16, -int(std::lround(share * 360 * 16)));
    painter.setPen(pen);
    painter.setBrush(brush);
}

void paintTrailRing(QPainter& painter, const QRectF& circle, const QColor& colour, double width)
{
    // A look without a visible ring carries a ring colour of opacity 0, which ends here.
    if (colour.alpha() == 0 || width <= 0)
        return;
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, width));
    painter.drawEllipse(circle.adjusted(width / 2, width / 2, -width / 2, -width / 2));
    painter.setPen(pen);
    painter.setBrush(brush);
}

QString summitAccessibilityLabel(const Trail& trail)
{
    return trail.summit
        + (trail.isSummitReached() ? QStringLiteral(", erreicht") : QStringLiteral(", noch nicht erreicht"));
}

TrailView::Metrics TrailView::Metrics::of(Size size)
{
    switch (size) {
    case Size::small:
        return {9, 4, 13, 0, 1.5};
    case Size::medium:
        return {20, 24, 24, 12, 2};
    case Size::large:
        return {26, 32, 32, 14, 2};
    }
    // Each case above returns, so only a value that none of them names gets here.
    return {};
}

namespace detail_trailview {

using Look = TrailView::Look;
using Metrics = TrailView::Metrics;

/// Space between a station's dot row and its title.
constexpr double titleSpacing = 8;
/// How far the selection halo reaches beyond a dot or badge.
constexpr double haloReach = 6;
/// Padding of a station that is a button (left and right, top and bottom).
constexpr double buttonPadX = 6;
constexpr double buttonPadY = 4;
constexpr double washRadius = 8;
// Applies to a whole station, title included, while its button is held.
constexpr double pressedOpacity = 0.7;
constexpr double liftScale = 1.08;
// Counted from the start of the growing, not from its end.
constexpr int liftMs = 420;

// t is taken as it comes, so a value beyond 1 carries on past b.
double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

Look mix(const Look& from, const Look& to, double t)
{
    // Held to 0…1, so a curve that overshoots cannot push colours and widths beyond `to`.
    const double k = std::clamp(t, 0.0, 1.0);
    // Starting from `to` means that what has no in-between, such as the symbol's name, switches at
    // once.
    Look look = to;
    look.fill = Palette::blend(from.fill, to.fill, k);
    look.ring = Palette::blend(from.ring, to.ring, k);
    look.ringWidth = lerp(from.ringWidth, to.ringWidth, k);
    look.centre = Palette::blend(from.centre, to.centre, k);
    look.arc = lerp(from.arc, to.arc, k);
    look.arcColour = Palette::blend(from.arcColour, to.arcColour, k);
    look.halo = Palette::blend(from.halo, to.halo, k);
    look.title = Palette::blend(from.title, to.title, k);
    if (from.symbol == to.symbol) {
        look.symbolColour = Palette::blend(from.symbolColour, to.symbolColour, k);
    } else {
        // Different symbols cross-fade: at k = 0.25 the new one is given opacity 0.25 and the old
        // one 0.75. An empty name on either side is skipped by paintMark(), so a symbol that comes
        // or goes alone simply fades.
        look.symbolColour = Palette::withOpacity(to.symbolColour, k);
        look.fadingSymbol = from.symbol;
        look.fadingColour = Palette::withOpacity(from.symbolColour, 1 - k);
    }
    return look;
}

/// What is drawn while a change runs: each value of `to` mixed from its
/// value before; the last one belongs to the summit, also where the list
/// grew or shrank, and new values show as they are.
template <typename T, typename Mix> QList<T> mixedFrom(const QList<T>& from, QList<T> to, double t, Mix mix)
{
    if (from.isEmpty() || to.isEmpty())
        return to;
    const qsizetype last = to.size() - 1;
    // The bound leaves out the old summit. Going from 2 marks to 3, marks 0 and 1 are mixed, mark
    // 2 shows its target, and the old summit at index 2 is mixed with the new one at index 3.
    for (qsizetype i = 0; i < last && i < from.size() - 1; ++i)
        to[i] = mix(from[i], to[i], t);
    to[last] = mix(from.last(), to[last], t);
    return to;
}

QColor titleColour(bool isSelected, bool isEmphasised)
{
    // The selection outweighs the emphasis.
    if (isSelected)
        return Palette::accent();
    return isEmphasised ? Palette::ink() : Palette::inkMuted();
}

Look dotLook(Trail::MarkState state, bool isNext, bool isSelected, const Metrics& m, const TrailPalette& p)
{
    const bool roomy = m.isRoomy();
    Look look;
    look.ringWidth = roomy ? m.line : 1.25;
    // A hidden centre or halo keeps the colour it has when shown, at opacity 0, so fading it in
    // changes the opacity and not the hue.
    look.centre = Palette::withOpacity(p.next, 0);
    look.arcColour = Palette::clear();
    look.halo = isSelected ? Palette::accentTint() : Palette::withOpacity(Palette::accentTint(), 0);
    look.title = titleColour(isSelected, isNext);
    switch (state) {
    case Trail::MarkState::done:
        look.fill = p.done;
        look.ring = Palette::withOpacity(p.done, 0);
        if (roomy) {
            look.symbol = QStringLiteral("checkmark");
            look.symbolColour = p.onDone;
        }
        break;
    case Trail::MarkState::open:
        // The paper comes from Palette and not from `p`, so a roomy open mark has the same fill
        // under either trail palette; the small one is hollow.
        look.fill = roomy ? Palette::paper() : Palette::withOpacity(Palette::paper(), 0);
        // Being next shows on open marks alone, apart from the title colour: in the ring and,
        // where there is room, in a centre disc.
        look.ring = isNext ? p.next : p.open;
        if (roomy && isNext)
            look.centre = p.next;
        break;
    case Trail::MarkState::single:
        // Red in every palette.
        look.fill = roomy ? Palette::paper() : Palette::withOpacity(Palette::paper(), 0);
        look.ring = Palette::signal();
        if (roomy) {
            look.symbol = QStringLiteral("exclamationmark");
            look.symbolColour = Palette::alert();
        }
        break;
    }
    if (look.symbol.isEmpty())
        look.symbolColour = Palette::clear();
    return look;
}

Look badgeLook(double fill, bool reached, bool isSelected, bool roomy, const TrailPalette& p)
{
    Look look;
    look.ringWidth = roomy ? 2 : 1.25;
    look.centre = Palette::clear();
    look.halo = isSelected ? Palette::accentTint() : Palette::withOpacity(Palette::accentTint(), 0);
    look.title = titleColour(isSelected, reached);
    look.arcColour = p.done;
    if (reached) {
        look.fill = p.done;
        look.ring = Palette::withOpacity(p.track, 0);
        // A full arc, so on reaching the summit the ring closes from its former share while fill
        // and symbol blend.
        look.arc = 1;
        look.symbol = QStringLiteral("flag.fill");
        look.symbolColour = p.onDone;
    } else {
        look.fill = roomy ? Palette::paper() : Palette::withOpacity(Palette::paper(), 0);
        look.ring = p.track;
        // The track is a whole ring and the arc is painted over it: a fill of 0.25 covers the
        // first quarter from the top.
        look.arc = std::clamp(fill, 0.0, 1.0);
        look.symbol = QStringLiteral("flag");
        look.symbolColour = p.flag;
    }
    return look;
}

/// The looks of every station at rest: marks, then the summit.
/// The next station: from the selected one on when there is a selection.
std::optional<qsizetype> nextFrom(const Trail& trail, std::optional<qsizetype> selected)
{
    return selected ? trail.next(*selected) : trail.next();
}

QList<Look> looksFor(const Trail& trail, const Metrics& m, std::optional<qsizetype> selected,
                     const TrailPalette& palette)
{
    const qsizetype n = trail.marks.size();
    const auto next = nextFrom(trail, selected);
    QList<Look> looks;
    looks.reserve(n + 1);
    // An empty optional equals no index, so without a selection or a next station no mark is
    // singled out.
    for (qsizetype i = 0; i < n; ++i)
        looks.append(dotLook(trail.marks[i].state, next == i, selected == i, m, palette));
    // The summit has the index n, one past the marks; selection, looks and stations all count this
    // way.
    looks.append(badgeLook(trail.summitFill(), trail.isSummitReached(), selected == n, m.isRoomy(), palette));
    return looks;
}

qsizetype segmentsOf(const Trail& trail)
{
    // n marks have n − 1 segments between them and one up to the summit, so 3 marks give 3. A
    // trail without marks still has one stretch before the summit, which also keeps divisions by
    // this count valid.
    return std::max<qsizetype>(trail.marks.size(), 1);
}

QList<QColor> segmentColours(const Trail& trail, const TrailPalette& palette)
{
    const qsizetype n = trail.marks.size();
    QList<QColor> colours;
    // A segment between two marks takes its colour from the mark it leaves. The last one depends
    // on the summit instead, so it can stay in the track colour although the last mark is done.
    for (qsizetype j = 0; j + 1 < n; ++j)
        colours.append(trail.marks[j].state == Trail::MarkState::done ? palette.done : palette.track);
    colours.append(trail.isSummitReached() ? palette.done : palette.track);
    return colours;
}

/// Symbol size of a dot (0.42 × its diameter) or a badge (0.4 × side when
/// roomy, else 0.5 ×).
double symbolPoints(bool isSummit, double side, bool roomy)
{
    if (!isSummit)
        return 0.42 * side;
    return (roomy ? 0.4 : 0.5) * side;
}

/// One dot or badge: halo, fill, inner ring, centre disc, arc, symbols.
void paintMark(QPainter& painter, const QPointF& centre, double side, double points, const Look& look, double scale = 1,
               double opacity = 1, bool haloScales = true)
{
    // Save and restore only where a transform or an opacity is set: long
    // lists of small trails paint many marks a frame.
    const bool transformed = scale != 1 || opacity != 1;
    if (transformed) {
        painter.save();
        // Multiplied into the painter's opacity so that the dimming of a held station still
        // counts: 0.7 there and 0.5 here give 0.35.
        painter.setOpacity(painter.opacity() * std::clamp(opacity, 0.0, 1.0));
    }
    painter.setPen(Qt::NoPen);
    // Scales about the mark's centre. Qt applies the transform added last first, so points move to
    // the origin, are scaled and move back.
    const auto scaled = [&] {
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
    };
    // A mark that appears grows together with its halo. For the badge the scale is set only after
    // the halo is drawn, so a lift leaves the halo at its size.
    if (haloScales && scale != 1)
        scaled();
    if (look.halo.alpha() > 0) {
        const double d = side + 2 * haloReach;
        painter.setBrush(look.halo);
        painter.drawEllipse(QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d));
    }
    if (!haloScales && scale != 1)
        scaled();
    const QRectF circle(centre.x() - side / 2, centre.y() - side / 2, side, side);
    if (look.fill.alpha() > 0) {
        painter.setBrush(look.fill);
        painter.drawEllipse(circle);
    }
    // The ring and arc functions put the pen back, so the centre disc below is drawn without an
    // outline.
    paintTrailRing(painter, circle, look.ring, look.ringWidth);
    if (look.centre.alpha() > 0) {
        const double d = 0.32 * side;
        painter.setBrush(look.centre);
        painter.drawEllipse(QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d));
    }
    // The same width as the ring, so the arc exactly covers the track where it runs.
    paintTrailArc(painter, circle, look.arc, look.arcColour, look.ringWidth);
    if (!look.fadingSymbol.isEmpty())
        Symbols::paintAt(painter, centre, points, look.fadingSymbol, look.fadingColour);
    if (!look.symbol.isEmpty())
        Symbols::paintAt(painter, centre, points, look.symbol, look.symbolColour);
    if (transformed)
        painter.restore();
}

void paintSegment(QPainter& painter, const QRectF& capsule, const QColor& colour)
{
    if (capsule.width() <= 0 || colour.alpha() == 0)
        return;
    // Half of the shorter side, which rounds the ends into half circles.
    const double radius = std::min(capsule.width(), capsule.height()) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(capsule, radius, radius);
}

QFont titleFont(const Metrics& m, bool strong)
{
    return Font::text(m.label, strong ? Font::Weight::semibold : Font::Weight::regular);
}

/// The small strip's stations and segments, laid out from `origin`.
struct Strip {
    QList<QPointF> centres; ///< marks, then the summit
    QList<QRectF> segments;
};

Strip stripAt(const Trail& trail, const QPointF& origin)
{
    const Metrics m = Metrics::of(TrailView::Size::small);
    // The strip is as high as the badge, so dots and segments line up on the badge's middle.
    const double cy = origin.y() + m.summit / 2;
    const double pad = 1;
    Strip strip;
    double x = origin.x();
    const auto segment = [&] {
        // The bar is 1 shorter than the gap at each end, while x moves on by the whole gap.
        strip.segments.append(QRectF(x + pad, cy - m.line / 2, m.gap - 2 * pad, m.line));
        x += m.gap;
    };
    for (qsizetype i = 0; i < trail.marks.size(); ++i) {
        // No segment comes before the first mark, but the one before the summit is added
        // unconditionally. This has to agree with segmentsOf(), on which smallSize() relies.
        if (i > 0)
            segment();
        strip.centres.append(QPointF(x + m.dot / 2, cy));
        x += m.dot;
    }
    segment();
    strip.centres.append(QPointF(x + m.summit / 2, cy));
    return strip;
}

void paintStrip(QPainter& painter, const Strip& strip, const QList<Look>& looks, const QList<QColor>& segments,
                qsizetype appearFrom, double t, double badgeScale)
{
    const Metrics m = Metrics::of(TrailView::Size::small);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (qsizetype j = 0; j < strip.segments.size() && j < segments.size(); ++j)
        paintSegment(painter, strip.segments[j], segments[j]);
    const qsizetype n = strip.centres.size() - 1;
    for (qsizetype i = 0; i < n && i < looks.size(); ++i) {
        // −1 means that nothing appears. Otherwise the marks from this index on grow from 0.8 to 1
        // and fade in with t; halfway they are at 0.9 of their size and 0.5 opacity.
        const bool appearing = appearFrom >= 0 && i >= appearFrom;
        // The symbol size is 0 because dotLook() gives small dots no symbol.
        paintMark(painter, strip.centres[i], m.dot, 0, looks[i], appearing ? lerp(0.8, 1, t) : 1.0,
                  appearing ? t : 1.0);
    }
    if (!looks.isEmpty())
        paintMark(painter, strip.centres[n], m.summit, symbolPoints(true, m.summit, false), looks.last(), badgeScale, 1,
                  false);
    painter.restore();
}

} // namespace detail_trailview

namespace trailview = detail_trailview;

TrailView::TrailView(Trail trail, Size size, std::optional<qsizetype> selected, std::function<void(qsizetype)> onSelect,
                     QWidget* parent)
    : QWidget(parent), m_trail(std::move(trail)), m_size(size), m_selected(selected), m_onSelect(std::move(onSelect))
{
    installPaintedAccessibility();
    if (m_size == Size::small) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(QStringLiteral("Weg"));
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The hover wash follows the quick spring whatever the reduce-motion
        // setting says.
        m_buttons = new PaintedButtons(
            this,
            [this](const QPointF& position) -> std::optional<qsizetype> {
                // A station that cannot be clicked, such as a summit not yet reached, counts as no
                // button at this position.
                const auto station = stationAt(position);
                return station && isClickable(*station) ? station : std::nullopt;
            },
            [this](qsizetype index) { select(index); }, false);
        m_buttons->buttonsChanged(m_trail.marks.size() + 1);
    }

    connect(&m_change, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&m_change, &QVariantAnimation::finished, this, [this] {
        // The record of the former state is needed only while the change runs; from here on
        // shownLooks() returns the target itself.
        m_appearFrom = -1;
        m_fromLooks.clear();
        m_fromSegments.clear();
        update();
    });
    connect(&m_liftAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_badgeScale = value.toDouble();
        update();
    });
    // setLift(true) starts this timer, and its timeout lets the badge settle back to 1.
    m_liftTimer.setSingleShot(true);
    connect(&m_liftTimer, &QTimer::timeout, this, [this] { setLift(false); });
}

TrailPalette TrailView::trailPalette() const
{
    return m_prominent ? TrailPalette::prominent() : TrailPalette::standard();
}

void TrailView::setProminentBackground(bool prominent)
{
    if (m_prominent == prominent)
        return;
    m_prominent = prominent;
    // The palette affects colours alone, so the placement stays valid and a repaint is enough.
    update();
}

void TrailView::setTrail(const Trail& trail, std::optional<qsizetype> selected)
{
    // Setting the same values again leaves a running change undisturbed.
    if (trail == m_trail && selected == m_selected)
        return;
    const bool wasReached = m_trail.isSummitReached();
    // Before the first paint, or while hidden, there is nothing on screen to start from, so the
    // new state simply takes over.
    const bool animate = m_painted && isVisible();
    if (animate) {
        // The change starts from what is drawn right now.
        QList<Look> looks = shownLooks();
        // During an earlier change these are mixed values, so an interrupted change goes on from
        // its in-between state without a jump. They have to be taken before m_trail and m_selected
        // are replaced, as the targets are computed from both.
        QList<QColor> segments = shownSegments();
        m_fromLooks = std::move(looks);
        m_fromSegments = std::move(segments);
        // Marks beyond the old count are the ones that appear: from 2 marks to 4, these are the
        // indexes 2 and 3.
        m_appearFrom = m_trail.marks.size();
    }
    m_trail = trail;
    m_selected = selected;
    // Titles, their weights and the padding of clickable stations feed the layout, so it depends
    // on the trail and the selection alike.
    invalidatePlacement();
    if (m_buttons)
        m_buttons->buttonsChanged(m_trail.marks.size() + 1);

    if (animate) {
        const Curve curve = Motion::pick(Motion::gentle);
        m_lastAnimationMs = curve.durationMs;
        Motion::run(m_change, curve);
    }
    // The badge lifts only when a visible trail goes from not reached to reached; a trail that is
    // built as reached starts at rest.
    if (!wasReached && m_trail.isSummitReached() && animate && !ReduceMotion::isOn())
        setLift(true);
    // Comes after the trail, the selection and the placement are renewed, since
    // accessibleElements() reads all three.
    paintedElementsChanged(this);
    update();
}

bool TrailView::isAnimating() const
{
    return m_change.state() == QAbstractAnimation::Running;
}

double TrailView::progress() const
{
    // At rest this is 1, the value at which everything that appears or blends has arrived.
    return isAnimating() ? m_change.currentValue().toDouble() : 1.0;
}

std::optional<qsizetype> TrailView::nextStation() const
{
    // The small size shows no selection, so neither its next station nor its looks in
    // targetLooks() take one into account.
    return trailview::nextFrom(m_trail, m_size == Size::small ? std::nullopt : m_selected);
}

QList<TrailView::Look> TrailView::targetLooks() const
{
    const std::optional<qsizetype> selected = m_size == Size::small ? std::nullopt : m_selected;
    // Computed anew on each call and not stored, so a palette switched during a change already
    // counts in the next frame.
    return trailview::looksFor(m_trail, metrics(), selected, trailPalette());
}

QList<QColor> TrailView::targetSegments() const
{
    return trailview::segmentColours(m_trail, trailPalette());
}

QList<TrailView::Look> TrailView::shownLooks() const
{
    if (!isAnimating())
        return targetLooks();
    return trailview::mixedFrom(m_fromLooks, targetLooks(), progress(), trailview::mix);
}

QList<QColor> TrailView::shownSegments() const
{
    if (!isAnimating())
        return targetSegments();
    return trailview::mixedFrom(m_fromSegments, targetSegments(), progress(), Palette::blend);
}

// Works from the given size instead of the widget's own, so sizeHint() can pass 0 × 0 and read
// just the minimum.
TrailView::Placement TrailView::placementFor(double width, double height) const
{
    const Metrics m = metrics();
    const qsizetype n = m_trail.marks.size();
    Placement g;
    if (!m.isRoomy()) {
        const QSizeF size = smallSize(m_trail);
        g.minimum = size;
        // Spare height is shared above and below; spare width stays empty on the right. With too
        // little height the strip starts at the top.
        const trailview::Strip strip =
            trailview::stripAt(m_trail, QPointF(0, std::max(0.0, (height - size.height()) / 2)));
        // The list holds at least the summit, so first() is valid for a trail without marks too.
        g.centreY = strip.centres.first().y();
        for (qsizetype i = 0; i <= n; ++i) {
            const double side = i < n ? m.dot : m.summit;
            const QPointF c = strip.centres[i];
            g.stations.append(QRectF(c.x() - side / 2, c.y() - side / 2, side, side));
        }
        g.segments = strip.segments;
        return g;
    }

    const auto next = nextStation();
    const bool reached = m_trail.isSummitReached();
    struct Station {
        double width = 0;
        double above = 0;
        double below = 0;
        double titleWidth = 0;
        double titleHeight = 0;
    };
    QList<Station> stations;
    double above = m.line / 2;
    double below = m.line / 2;
    double fixed = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        const bool summit = i == n;
        // Must pick the same weight as paintEvent(), or a semibold title would be drawn into a
        // rectangle measured for the regular one.
        const bool strong = m_selected == i || (summit ? reached : next == i);
        const QFontMetricsF fm(trailview::titleFont(m, strong));
        Station s;
        s.titleWidth = fm.horizontalAdvance(summit ? m_trail.summit : m_trail.marks[i].title);
        s.titleHeight = fm.height();
        // Only clickable stations are padded, so with a handler set, the summit's station gains 12
        // in width and 8 in height once it is reached.
        const double padX = isClickable(i) ? trailview::buttonPadX : 0;
        const double padY = isClickable(i) ? trailview::buttonPadY : 0;
        s.width = std::max(summit ? m.summit : m.dot, s.titleWidth) + 2 * padX;
        // Measured with the badge's size for the dots as well, which puts the titles of all
        // stations at one height.
        s.above = padY + m.summit / 2;
        s.below = m.summit / 2 + trailview::titleSpacing + s.titleHeight + padY;
        above = std::max(above, s.above);
        below = std::max(below, s.below);
        fixed += s.width;
        stations.append(s);
    }
    // Room for the selection halo where it reaches beyond the first or last
    // station or above the row (kept whether or not one is selected, so the
    // row does not move with the selection).
    const auto overhang = [&](qsizetype i) {
        // A station that its title or padding already makes wider than the halo gives 0 here.
        const double halo = (i < n ? m.dot : m.summit) / 2 + trailview::haloReach;
        return std::max(0.0, halo - stations[i].width / 2);
    };
    const double leading = overhang(0);
    const double trailing = overhang(n);
    above = std::max(above, m.summit / 2 + trailview::haloReach);
    const qsizetype segments = trailview::segmentsOf(m_trail);
    g.minimum = QSizeF(leading + fixed + double(segments) * m.gap + trailing, above + below);
    // Spare width goes to the segments in equal parts: 60 over 3 segments makes each 20 longer
    // than the gap. Below the minimum they keep the gap, and the row runs past the widget's right
    // edge.
    const double segment = m.gap + std::max(0.0, width - g.minimum.width()) / double(segments);
    g.centreY = std::max(0.0, (height - g.minimum.height()) / 2) + above;
    const double pad = 6;
    double x = leading;
    const auto addSegment = [&] {
        g.segments.append(QRectF(x + pad, g.centreY - m.line / 2, segment - 2 * pad, m.line));
        x += segment;
    };
    for (qsizetype i = 0; i <= n; ++i) {
        // With marks, each station but the first has a segment before it. Without marks, station 0
        // is the summit and still gets one, in line with segmentsOf().
        if (i > 0 || n == 0)
            addSegment();
        const Station& s = stations[i];
        g.stations.append(QRectF(x, g.centreY - s.above, s.width, s.above + s.below));
        g.titles.append(QRectF(x + (s.width - s.titleWidth) / 2, g.centreY + m.summit / 2 + trailview::titleSpacing,
                               s.titleWidth, s.titleHeight));
        x += s.width;
    }
    return g;
}

const TrailView::Placement& TrailView::placement() const
{
    // Worked out at first use and kept until a resize or invalidatePlacement() drops it; a
    // reference handed out earlier must not be used after that.
    if (!m_placement)
        m_placement = placementFor(width(), height());
    return *m_placement;
}

void TrailView::invalidatePlacement()
{
    m_placement.reset();
    updateGeometry();
}

void TrailView::resizeEvent(QResizeEvent* event)
{
    // Only the cache goes: the size hint does not depend on the current size, so the parent layout
    // need not be told.
    m_placement.reset();
    QWidget::resizeEvent(event);
}

QSizeF TrailView::smallSize(const Trail& trail)
{
    const Metrics m = Metrics::of(Size::small);
    const auto n = double(trail.marks.size());
    // Must add up to what stripAt() lays out, since the cached picture is cut to this size.
    return {n * m.dot + double(trailview::segmentsOf(trail)) * m.gap + m.summit, m.summit};
}

void TrailView::paintSmall(QPainter& painter, const QPointF& origin, const Trail& trail, const TrailPalette& palette)
{
    const auto draw = [&](QPainter& target, const QPointF& at) {
        // The last three arguments stand for a strip at rest: nothing appears, progress is
        // complete, the badge has its normal size.
        trailview::paintStrip(target, trailview::stripAt(trail, at),
                              trailview::looksFor(trail, Metrics::of(Size::small), std::nullopt, palette),
                              trailview::segmentColours(trail, palette), -1, 1, 1);
    };
    // Under a scale or rotation a copied picture would be resampled, so the strip is drawn
    // directly.
    if (painter.worldTransform().type() > QTransform::TxTranslate) {
        draw(painter, origin);
        return;
    }
    // A list shows the same few strips in many rows: each is drawn once
    // into a picture and copied from then on.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // One character for each mark's state, 24 bytes for the six colours, then the pixel ratio in
    // hundredths, so that 1.25 ends the key with 125.
    QByteArray key;
    key.reserve(trail.marks.size() + 6 * 4 + 8);
    for (const Trail::Mark& mark : trail.marks)
        key.append(char('0' + int(mark.state)));
    for (const QColor* colour :
         {&palette.done, &palette.onDone, &palette.next, &palette.open, &palette.track, &palette.flag}) {
        const QRgb rgba = colour->rgba();
        key.append(reinterpret_cast<const char*>(&rgba), sizeof rgba);
    }
    key.append(QByteArray::number(int(std::lround(ratio * 100))));
    // Shared by every call and not locked, so small strips must be painted from one thread at a
    // time.
    static QHash<QByteArray, QImage> pictures;
    auto found = pictures.constFind(key);
    if (found == pictures.constEnd()) {
        const QSizeF size = smallSize(trail);
        // Rounded up to whole pixels so that a fractional size does not cut the right or bottom
        // edge. With the ratio set on the picture, draw() keeps working in logical units.
        QImage picture(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)),
                       QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        {
            // The inner block ends this painter before the picture is stored and copied.
            QPainter canvas(&picture);
            draw(canvas, QPointF(0, 0));
        }
        // Bounds the table: the 257th distinct picture empties it first. Clearing before the
        // insert keeps `found` pointing at a live entry.
        if (pictures.size() >= 256)
            pictures.clear();
        found = pictures.insert(key, picture);
    }
    Symbols::drawOnPixelGrid(painter, origin, *found);
}

QSize TrailView::sizeHint() const
{
    const QSizeF minimum = placementFor(0, 0).minimum;
    return {int(std::ceil(minimum.width())), int(std::ceil(minimum.height()))};
}

QSize TrailView::minimumSizeHint() const
{
    return sizeHint();
}

QPointF TrailView::markCentre(qsizetype index) const
{
    const Placement& g = placement();
    if (index < 0 || index >= g.stations.size())
        return {};
    // The height comes from the centre line, as a roomy station's rectangle includes the title and
    // has its own centre lower down.
    return {g.stations[index].center().x(), g.centreY};
}

QRectF TrailView::stationRect(qsizetype index) const
{
    // An index out of range gives an empty rectangle.
    return placement().stations.value(index);
}

QRectF TrailView::segmentRect(qsizetype index) const
{
    return placement().segments.value(index);
}

qsizetype TrailView::segmentCount() const
{
    return trailview::segmentsOf(m_trail);
}

bool TrailView::isClickable(qsizetype index) const
{
    if (m_size == Size::small || !m_onSelect || index < 0)
        return false;
    const qsizetype n = m_trail.marks.size();
    if (index < n)
        return true;
    // Marks can be pressed in whatever state they are, the summit only once it is reached.
    return index == n && m_trail.isSummitReached();
}

std::optional<qsizetype> TrailView::stationAt(const QPointF& position) const
{
    const Placement& g = placement();
    for (qsizetype i = 0; i < g.stations.size(); ++i) {
        // The rectangle takes in title and padding, so a click on the title counts too; a position
        // over a segment finds no station.
        if (g.stations[i].contains(position))
            return i;
    }
    return std::nullopt;
}

void TrailView::paintEvent(QPaintEvent*)
{
    // From now on setTrail() has a drawn state to animate from.
    m_painted = true;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<Look> looks = shownLooks();
    const QList<QColor> segments = shownSegments();
    const double t = progress();
    const qsizetype appearFrom = isAnimating() ? m_appearFrom : -1;
    const Metrics m = metrics();
    const Placement& g = placement();
    if (!m.isRoomy()) {
        // Only a strip at rest uses the cached pictures; the frames of a change or a lift are
        // in-between states and are drawn directly.
        if (appearFrom < 0 && m_badgeScale == 1 && !isAnimating()) {
            paintSmall(painter, QPointF(0, g.centreY - m.summit / 2), m_trail, trailPalette());
            return;
        }
        trailview::Strip strip;
        for (qsizetype i = 0; i < g.stations.size(); ++i)
            strip.centres.append(QPointF(g.stations[i].center().x(), g.centreY));
        strip.segments = g.segments;
        trailview::paintStrip(painter, strip, looks, segments, appearFrom, t, m_badgeScale);
        return;
    }

    for (qsizetype j = 0; j < g.segments.size() && j < segments.size(); ++j)
        trailview::paintSegment(painter, g.segments[j], segments[j]);
    const qsizetype n = m_trail.marks.size();
    const auto next = nextStation();
    for (qsizetype i = 0; i <= n && i < looks.size(); ++i) {
        const bool summit = i == n;
        const QRectF& area = g.stations[i];
        painter.save();
        // Set before anything of the station is drawn, so wash, mark and title dim together; the
        // restore at the end keeps it from the next station.
        if (m_buttons && m_buttons->isHeld(i))
            painter.setOpacity(trailview::pressedOpacity);
        if (const double wash = m_buttons ? m_buttons->wash(i) : 0.0; wash > 0 && isClickable(i)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::withOpacity(Palette::well(), wash));
            painter.drawPath(roundedShape(area, trailview::washRadius));
        }
        const QPointF centre(area.center().x(), g.centreY);
        const Look& look = looks[i];
        if (summit) {
            // The badge takes no part in the appearing of new marks, even when its index moves;
            // only the lift scales it.
            trailview::paintMark(painter, centre, m.summit, trailview::symbolPoints(true, m.summit, true), look,
                                 m_badgeScale, 1, false);
        } else {
            const bool appearing = appearFrom >= 0 && i >= appearFrom;
            trailview::paintMark(painter, centre, m.dot, trailview::symbolPoints(false, m.dot, true), look,
                                 appearing ? trailview::lerp(0.8, 1, t) : 1.0, appearing ? t : 1.0);
        }
        const bool strong = m_selected == i || (summit ? m_trail.isSummitReached() : next == i);
        painter.setFont(trailview::titleFont(m, strong));
        // During a change the title's colour blends, while its weight switches at once.
        painter.setPen(look.title);
        painter.drawText(g.titles[i], Qt::AlignCenter | Qt::TextSingleLine,
                         summit ? m_trail.summit : m_trail.marks[i].title);
        painter.restore();
    }
}

std::optional<qsizetype> TrailView::hoveredStation() const
{
    return m_buttons ? m_buttons->hovered() : std::nullopt;
}

std::optional<qsizetype> TrailView::pressedStation() const
{
    return m_buttons ? m_buttons->pressed() : std::nullopt;
}

void TrailView::hideEvent(QHideEvent* event)
{
    // A lift cut short by hiding still settles back.
    if (m_lifted || m_badgeScale != 1) {
        // Timer and animation stop before the scale is reset, or a later tick would write
        // m_badgeScale again.
        m_liftTimer.stop();
        m_liftAnimation.stop();
        m_lifted = false;
        m_badgeScale = 1;
    }
    QWidget::hideEvent(event);
}

void TrailView::setLift(bool lifted)
{
    m_lifted = lifted;
    // Starts from the present scale, so settling in the middle of growing does not jump. The
    // gentle curve is used as it is, because setTrail() has already ruled out reduced motion.
    Motion::run(m_liftAnimation, Curve{Motion::gentle.durationMs(), Motion::gentle.curve()}, m_badgeScale,
                lifted ? trailview::liftScale : 1.0);
    if (lifted)
        m_liftTimer.start(trailview::liftMs);
    else
        m_liftTimer.stop();
}

void TrailView::select(qsizetype index)
{
    // m_selected is left alone: the handler is told, and a new selection shows once setTrail()
    // brings it.
    if (m_onSelect)
        m_onSelect(index);
}

QList<PaintedElement> TrailView::accessibleElements() const
{
    // The small strip is one piece of text, read out through accessibleValue().
    if (m_size == Size::small)
        return {};
    const Placement& g = placement();
    const qsizetype n = m_trail.marks.size();
    QList<PaintedElement> elements;
    for (qsizetype i = 0; i <= n; ++i) {
        PaintedElement e;
        // Without a selection the labels are asked for with index 0, but e.selected below compares
        // with the real selection and stays false.
        e.name = i < n ? m_trail.accessibilityLabel(i, m_selected.value_or(0)) : summitAccessibilityLabel(m_trail);
        e.pressable = isClickable(i);
        e.role = e.pressable ? QAccessible::Button : QAccessible::StaticText;
        e.selected = m_selected == i;
        e.rect = g.stations.value(i);
        elements.append(e);
    }
    return elements;
}

void TrailView::pressAccessibleElement(qsizetype index)
{
    // Checked again here, because summit or marks may be asked for while they are not pressable.
    if (isClickable(index))
        select(index);
}

QAccessible::Role TrailView::accessibleRole() const
{
    return m_size == Size::small ? QAccessible::StaticText : QAccessible::Grouping;
}

QString TrailView::accessibleValue() const
{
    return m_size == Size::small ? m_trail.accessibilitySummary() : QString();
}

} // namespace quorvel
