#include "Quorvel/Components/TrailView.h"

#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Motion.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Surface.h"
#include "Quorvel/Brand/Symbols.h"

#include <QFontMetricsF>
#include <QMouseEvent>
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
    const double share = std::clamp(fraction, 0.0, 1.0);
    if (share <= 0 || colour.alpha() == 0 || width <= 0)
        return;
    const QRectF ring = circle.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath arc;
    arc.arcMoveTo(ring, 90);
    arc.arcTo(ring, 90, -360 * share);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(arc);
    painter.restore();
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
constexpr double pressedOpacity = 0.7;
constexpr double liftScale = 1.08;
constexpr int liftMs = 420;

double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

Look mix(const Look& from, const Look& to, double t)
{
    const double k = std::clamp(t, 0.0, 1.0);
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
        look.symbolColour = Palette::withOpacity(to.symbolColour, k);
        look.fadingSymbol = from.symbol;
        look.fadingColour = Palette::withOpacity(from.symbolColour, 1 - k);
    }
    return look;
}

QColor titleColour(bool isSelected, bool isEmphasised)
{
    if (isSelected)
        return Palette::accent();
    return isEmphasised ? Palette::ink() : Palette::inkMuted();
}

Look dotLook(Trail::MarkState state, bool isNext, bool isSelected, const Metrics& m, const TrailPalette& p)
{
    const bool roomy = m.isRoomy();
    Look look;
    look.ringWidth = roomy ? m.line : 1.25;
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
        look.fill = roomy ? Palette::paper() : Palette::withOpacity(Palette::paper(), 0);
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
        look.arc = 1;
        look.symbol = QStringLiteral("flag.fill");
        look.symbolColour = p.onDone;
    } else {
        look.fill = roomy ? Palette::paper() : Palette::withOpacity(Palette::paper(), 0);
        look.ring = p.track;
        look.arc = std::clamp(fill, 0.0, 1.0);
        look.symbol = QStringLiteral("flag");
        look.symbolColour = p.flag;
    }
    return look;
}

/// The looks of every station at rest: marks, then the summit.
QList<Look> looksFor(const Trail& trail, const Metrics& m, std::optional<qsizetype> selected,
                     const TrailPalette& palette)
{
    const qsizetype n = trail.marks.size();
    const auto next = trail.next();
    QList<Look> looks;
    looks.reserve(n + 1);
    for (qsizetype i = 0; i < n; ++i)
        looks.append(dotLook(trail.marks[i].state, next == i, selected == i, m, palette));
    looks.append(badgeLook(trail.summitFill(), trail.isSummitReached(), selected == n, m.isRoomy(), palette));
    return looks;
}

qsizetype segmentsOf(const Trail& trail)
{
    return std::max<qsizetype>(trail.marks.size(), 1);
}

QList<QColor> segmentColours(const Trail& trail, const TrailPalette& palette)
{
    const qsizetype n = trail.marks.size();
    QList<QColor> colours;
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
    painter.save();
    painter.setOpacity(painter.opacity() * std::clamp(opacity, 0.0, 1.0));
    painter.setPen(Qt::NoPen);
    const auto scaled = [&] {
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
    };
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
    strokeInside(painter, circle, side / 2, look.ring, look.ringWidth);
    if (look.centre.alpha() > 0) {
        const double d = 0.32 * side;
        painter.setBrush(look.centre);
        painter.drawEllipse(QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d));
    }
    paintTrailArc(painter, circle, look.arc, look.arcColour, look.ringWidth);
    if (!look.fadingSymbol.isEmpty())
        Symbols::paintAt(painter, centre, points, look.fadingSymbol, look.fadingColour);
    if (!look.symbol.isEmpty())
        Symbols::paintAt(painter, centre, points, look.symbol, look.symbolColour);
    painter.restore();
}

void paintSegment(QPainter& painter, const QRectF& capsule, const QColor& colour)
{
    if (capsule.width() <= 0 || colour.alpha() == 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(capsuleShape(capsule));
    painter.restore();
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
    const double cy = origin.y() + m.summit / 2;
    const double pad = 1;
    Strip strip;
    double x = origin.x();
    const auto segment = [&] {
        strip.segments.append(QRectF(x + pad, cy - m.line / 2, m.gap - 2 * pad, m.line));
        x += m.gap;
    };
    for (qsizetype i = 0; i < trail.marks.size(); ++i) {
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
        const bool appearing = appearFrom >= 0 && i >= appearFrom;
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
        setMouseTracking(true);
    }
    m_wash = m_washFrom = m_washTo = QList<double>(m_trail.marks.size() + 1, 0.0);

    connect(&m_change, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&m_change, &QVariantAnimation::finished, this, [this] {
        m_appearFrom = -1;
        m_fromLooks.clear();
        m_fromSegments.clear();
        update();
    });
    m_hoverAnimation.setStartValue(0.0);
    m_hoverAnimation.setEndValue(1.0);
    connect(&m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double k = std::clamp(value.toDouble(), 0.0, 1.0);
        for (qsizetype i = 0; i < m_wash.size(); ++i)
            m_wash[i] = trailview::lerp(m_washFrom.value(i), m_washTo.value(i), k);
        update();
    });
    connect(&m_liftAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_badgeScale = value.toDouble();
        update();
    });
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
    update();
}

void TrailView::setTrail(const Trail& trail, std::optional<qsizetype> selected)
{
    if (trail == m_trail && selected == m_selected)
        return;
    const bool wasReached = m_trail.isSummitReached();
    const bool animate = m_painted && isVisible();
    if (animate) {
        // The change starts from what is drawn right now.
        QList<Look> looks = shownLooks();
        QList<QColor> segments = shownSegments();
        m_fromLooks = std::move(looks);
        m_fromSegments = std::move(segments);
        m_appearFrom = m_trail.marks.size();
    }
    m_trail = trail;
    m_selected = selected;
    const qsizetype stations = m_trail.marks.size() + 1;
    m_wash.resize(stations, 0.0);
    m_washFrom.resize(stations, 0.0);
    m_washTo.resize(stations, 0.0);
    if (m_hovered && !isClickable(*m_hovered))
        setHovered(std::nullopt);
    if (m_pressed && !isClickable(*m_pressed))
        m_pressed.reset();
    invalidatePlacement();

    if (animate) {
        const Curve curve = Motion::animationFor(Motion::gentle);
        m_lastAnimationMs = curve.durationMs;
        m_change.stop();
        m_change.setStartValue(0.0);
        m_change.setEndValue(1.0);
        m_change.setDuration(curve.durationMs);
        m_change.setEasingCurve(curve.curve);
        m_change.start();
    }
    if (!wasReached && m_trail.isSummitReached() && animate && !ReduceMotion::isOn())
        setLift(true);
    paintedElementsChanged(this);
    update();
}

bool TrailView::isAnimating() const
{
    return m_change.state() == QAbstractAnimation::Running;
}

double TrailView::progress() const
{
    return isAnimating() ? m_change.currentValue().toDouble() : 1.0;
}

QList<TrailView::Look> TrailView::targetLooks() const
{
    const std::optional<qsizetype> selected = m_size == Size::small ? std::nullopt : m_selected;
    return trailview::looksFor(m_trail, metrics(), selected, trailPalette());
}

QList<QColor> TrailView::targetSegments() const
{
    return trailview::segmentColours(m_trail, trailPalette());
}

QList<TrailView::Look> TrailView::shownLooks() const
{
    QList<Look> looks = targetLooks();
    if (!isAnimating() || m_fromLooks.isEmpty())
        return looks;
    const double t = progress();
    const qsizetype n = looks.size() - 1;
    const qsizetype fromMarks = m_fromLooks.size() - 1;
    for (qsizetype i = 0; i < n; ++i) {
        if (i < fromMarks)
            looks[i] = trailview::mix(m_fromLooks[i], looks[i], t);
    }
    looks[n] = trailview::mix(m_fromLooks.last(), looks[n], t);
    return looks;
}

QList<QColor> TrailView::shownSegments() const
{
    QList<QColor> colours = targetSegments();
    if (!isAnimating() || m_fromSegments.isEmpty())
        return colours;
    const double t = progress();
    const qsizetype last = colours.size() - 1;
    const qsizetype fromLast = m_fromSegments.size() - 1;
    for (qsizetype j = 0; j < last; ++j) {
        if (j < fromLast)
            colours[j] = Palette::blend(m_fromSegments[j], colours[j], t);
    }
    colours[last] = Palette::blend(m_fromSegments.last(), colours[last], t);
    return colours;
}

TrailView::Placement TrailView::placementFor(double width, double height) const
{
    const Metrics m = metrics();
    const qsizetype n = m_trail.marks.size();
    Placement g;
    if (!m.isRoomy()) {
        const QSizeF size = smallSize(m_trail);
        g.minimum = size;
        const trailview::Strip strip =
            trailview::stripAt(m_trail, QPointF(0, std::max(0.0, (height - size.height()) / 2)));
        g.centreY = strip.centres.first().y();
        for (qsizetype i = 0; i <= n; ++i) {
            const double side = i < n ? m.dot : m.summit;
            const QPointF c = strip.centres[i];
            g.stations.append(QRectF(c.x() - side / 2, c.y() - side / 2, side, side));
        }
        g.segments = strip.segments;
        return g;
    }

    const auto next = m_trail.next();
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
        const bool strong = m_selected == i || (summit ? reached : next == i);
        const QFontMetricsF fm(trailview::titleFont(m, strong));
        Station s;
        s.titleWidth = fm.horizontalAdvance(summit ? m_trail.summit : m_trail.marks[i].title);
        s.titleHeight = fm.height();
        const double padX = isClickable(i) ? trailview::buttonPadX : 0;
        const double padY = isClickable(i) ? trailview::buttonPadY : 0;
        s.width = std::max(summit ? m.summit : m.dot, s.titleWidth) + 2 * padX;
        s.above = padY + m.summit / 2;
        s.below = m.summit / 2 + trailview::titleSpacing + s.titleHeight + padY;
        above = std::max(above, s.above);
        below = std::max(below, s.below);
        fixed += s.width;
        stations.append(s);
    }
    const qsizetype segments = trailview::segmentsOf(m_trail);
    g.minimum = QSizeF(fixed + double(segments) * m.gap, above + below);
    const double segment = m.gap + std::max(0.0, width - g.minimum.width()) / double(segments);
    g.centreY = std::max(0.0, (height - g.minimum.height()) / 2) + above;
    const double pad = 6;
    double x = 0;
    const auto addSegment = [&] {
        g.segments.append(QRectF(x + pad, g.centreY - m.line / 2, segment - 2 * pad, m.line));
        x += segment;
    };
    for (qsizetype i = 0; i <= n; ++i) {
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
    m_placement.reset();
    QWidget::resizeEvent(event);
}

QSizeF TrailView::smallSize(const Trail& trail)
{
    const Metrics m = Metrics::of(Size::small);
    const auto n = double(trail.marks.size());
    return {n * m.dot + double(trailview::segmentsOf(trail)) * m.gap + m.summit, m.summit};
}

void TrailView::paintSmall(QPainter& painter, const QPointF& origin, const Trail& trail, const TrailPalette& palette)
{
    trailview::paintStrip(painter, trailview::stripAt(trail, origin),
                          trailview::looksFor(trail, Metrics::of(Size::small), std::nullopt, palette),
                          trailview::segmentColours(trail, palette), -1, 1, 1);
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
    return {g.stations[index].center().x(), g.centreY};
}

QRectF TrailView::stationRect(qsizetype index) const
{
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
    return index == n && m_trail.isSummitReached();
}

std::optional<qsizetype> TrailView::stationAt(const QPointF& position) const
{
    const Placement& g = placement();
    for (qsizetype i = 0; i < g.stations.size(); ++i) {
        if (g.stations[i].contains(position))
            return i;
    }
    return std::nullopt;
}

void TrailView::paintEvent(QPaintEvent*)
{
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
    const auto next = m_trail.next();
    for (qsizetype i = 0; i <= n && i < looks.size(); ++i) {
        const bool summit = i == n;
        const QRectF& area = g.stations[i];
        painter.save();
        if (m_pressed == i && m_pressInside)
            painter.setOpacity(trailview::pressedOpacity);
        if (const double wash = m_wash.value(i); wash > 0 && isClickable(i)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::withOpacity(Palette::well(), wash));
            painter.drawPath(roundedShape(area, trailview::washRadius));
        }
        const QPointF centre(area.center().x(), g.centreY);
        const Look& look = looks[i];
        if (summit) {
            trailview::paintMark(painter, centre, m.summit, trailview::symbolPoints(true, m.summit, true), look,
                                 m_badgeScale, 1, false);
        } else {
            const bool appearing = appearFrom >= 0 && i >= appearFrom;
            trailview::paintMark(painter, centre, m.dot, trailview::symbolPoints(false, m.dot, true), look,
                                 appearing ? trailview::lerp(0.8, 1, t) : 1.0, appearing ? t : 1.0);
        }
        const bool strong = m_selected == i || (summit ? m_trail.isSummitReached() : next == i);
        painter.setFont(trailview::titleFont(m, strong));
        painter.setPen(look.title);
        painter.drawText(g.titles[i], Qt::AlignCenter | Qt::TextSingleLine,
                         summit ? m_trail.summit : m_trail.marks[i].title);
        painter.restore();
    }
}

void TrailView::setHovered(std::optional<qsizetype> station)
{
    if (station == m_hovered)
        return;
    m_hovered = station;
    m_washFrom = m_wash;
    for (qsizetype i = 0; i < m_washTo.size(); ++i)
        m_washTo[i] = (station == i) ? 1.0 : 0.0;
    // The hover wash follows the quick spring whatever the reduce-motion
    // setting says.
    m_hoverAnimation.stop();
    m_hoverAnimation.setDuration(Motion::quick.durationMs());
    m_hoverAnimation.setEasingCurve(Motion::quick.curve());
    if (isVisible()) {
        m_hoverAnimation.start();
    } else {
        m_wash = m_washTo;
    }
    if (station)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
}

void TrailView::mouseMoveEvent(QMouseEvent* event)
{
    const auto station = stationAt(event->position());
    setHovered(station && isClickable(*station) ? station : std::nullopt);
    if (m_pressed) {
        const bool inside = station == m_pressed;
        if (inside != m_pressInside) {
            m_pressInside = inside;
            update();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void TrailView::mousePressEvent(QMouseEvent* event)
{
    const auto station = stationAt(event->position());
    if (event->button() != Qt::LeftButton || !station || !isClickable(*station)) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = station;
    m_pressInside = true;
    update();
    event->accept();
}

void TrailView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const qsizetype index = *m_pressed;
    m_pressed.reset();
    m_pressInside = false;
    update();
    event->accept();
    if (stationAt(event->position()) == index && isClickable(index))
        select(index);
}

void TrailView::leaveEvent(QEvent* event)
{
    setHovered(std::nullopt);
    if (m_pressInside) {
        m_pressInside = false;
        update();
    }
    QWidget::leaveEvent(event);
}

void TrailView::hideEvent(QHideEvent* event)
{
    // A lift cut short by hiding still settles back.
    if (m_lifted || m_badgeScale != 1) {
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
    m_liftAnimation.stop();
    m_liftAnimation.setStartValue(m_badgeScale);
    m_liftAnimation.setEndValue(lifted ? trailview::liftScale : 1.0);
    m_liftAnimation.setDuration(Motion::gentle.durationMs());
    m_liftAnimation.setEasingCurve(Motion::gentle.curve());
    m_liftAnimation.start();
    if (lifted)
        m_liftTimer.start(trailview::liftMs);
    else
        m_liftTimer.stop();
}

void TrailView::select(qsizetype index)
{
    if (m_onSelect)
        m_onSelect(index);
}

QList<PaintedElement> TrailView::accessibleElements() const
{
    if (m_size == Size::small)
        return {};
    const Placement& g = placement();
    const qsizetype n = m_trail.marks.size();
    QList<PaintedElement> elements;
    for (qsizetype i = 0; i <= n; ++i) {
        PaintedElement e;
        e.name = i < n ? m_trail.accessibilityLabel(i) : summitAccessibilityLabel(m_trail);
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
