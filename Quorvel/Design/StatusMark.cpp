/*
 * Paints status marks, progress bars, station dots, the wordmark and a turning arc. The widgets
 * keep state and timing, while marks and dots are drawn by free functions that need only a painter
 * and a square. StatusMark::setState() has the most paths: it follows a fraction, shows the new
 * state at once, or lets the new colour rise in timed stages over the old one. Each rise has a
 * generation number, so delayed steps of an abandoned rise do nothing.
 */
#include "Quorvel/Design/StatusMark.h"

#include "Quorvel/Design/Artwork.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace quorvel {

// Copies change colour between one and two: a count of 0 or 1 gives signal, 2 or more gives ok.
// setState() compares these colours to decide whether a change needs a rise, so a new shade here
// also affects the animation.
QColor MarkState::tint() const
{
    switch (kind) {
    case Kind::copies:
        return count >= 2 ? Palette::ok() : Palette::signal();
    case Kind::filling:
        return Palette::ok();
    case Kind::empty:
        return Palette::rule();
    case Kind::logo:
        break;
    }
    return Palette::inkStrong();
}

QString MarkState::accessibilityValue() const
{
    switch (kind) {
    case Kind::logo:
        return {};
    case Kind::empty:
        return QStringLiteral("noch nichts");
    case Kind::copies:
        if (count <= 1)
            return QStringLiteral("gibt es nur einmal");
        return QStringLiteral("sicher, ") + QString::number(count) + QStringLiteral(" geprüfte Kopien");
    case Kind::filling: {
        // A fraction that is infinite or not a number cannot become a whole percentage, so the
        // text leaves it out. A fraction of 0.456 reads as 46.
        if (!std::isfinite(fraction))
            return QStringLiteral("sichert");
        return QStringLiteral("sichert, ") + QString::number(qint64(std::round(fraction * 100)))
            + QStringLiteral(" Prozent");
    }
    }
    return {};
}

// The limit itself belongs to the larger artwork: 31.9 takes the small image, 32 the other one.
QString markImageName(double size)
{
    return size < 32 ? QStringLiteral("MorvaneMarkSmall") : QStringLiteral("MorvaneMark");
}

namespace detail_statusmark {
// The mark in one colour, with only its bottom `part` (0 ... 1) shown.
void paintMark(QPainter& painter, const QRectF& square, const QColor& tint, double part)
{
    part = std::clamp(part, 0.0, 1.0);
    if (part <= 0)
        return;
    painter.save();
    // The clip grows upward from the bottom edge: a square 40 high with part 0.25 shows only its
    // lowest 10. The artwork is still laid out in the whole square, so it is uncovered rather than
    // squeezed.
    painter.setClipRect(
        QRectF(square.left(), square.bottom() - square.height() * part, square.width(), square.height() * part));
    Artwork::paint(painter, square, markImageName(square.width()), tint);
    painter.restore();
}
} // namespace detail_statusmark

// A mark created in mid-fill starts at its fraction, so it does not sweep up from zero when it
// first appears.
StatusMark::StatusMark(MarkState state, double size, QWidget* parent)
    : QWidget(parent), m_state(state), m_size(size),
      m_fillingShown(state.kind == MarkState::Kind::filling ? state.fraction : 0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Status"));
    setAccessibleDescription(m_state.accessibilityValue());
    // Two separate values are animated: m_fill for the rise of a new colour, m_fillingShown for
    // the fraction. paintEvent() picks one by the kind of the state.
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_fill = v.toDouble();
        update();
    });
    connect(&m_fillingAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_fillingShown = v.toDouble();
        update();
    });
}

QSize StatusMark::sizeHint() const
{
    // Rounding up keeps a mark of 17.5 from being cut off: the widget is 18 wide, the drawing
    // still 17.5.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void StatusMark::setState(const MarkState& state)
{
    const MarkState old = m_state;
    if (old == state)
        return;
    m_state = state;
    setAccessibleDescription(state.accessibilityValue());

    if (state.kind == MarkState::Kind::filling) {
        // The mask follows the fraction with a 0.5 s spring.
        const double from = old.kind == MarkState::Kind::filling ? m_fillingShown : state.fraction;
        // A mark that was already filling goes on from the level on screen. One that comes from
        // another kind starts at the new fraction, so there is no movement to show.
        m_fillingAnimation.stop();
        m_fillingAnimation.setStartValue(from);
        m_fillingAnimation.setEndValue(std::clamp(state.fraction, 0.0, 1.0));
        m_fillingAnimation.setDuration(Spring{0.5, 1}.durationMs());
        m_fillingAnimation.setEasingCurve(Spring{0.5, 1}.curve());
        m_fillingAnimation.start();
    }

    // Filling has its own two-layer picture, so entering or leaving it skips the rise. The
    // fraction animation started above is left running, because the filling picture depends on it.
    const bool eitherFilling = old.kind == MarkState::Kind::filling || state.kind == MarkState::Kind::filling;
    if (eitherFilling || ReduceMotion::isOn()) {
        // Shown at once (under reduce motion the colour changes as a whole);
        // a running rise stops where it is.
        ++m_generation;
        m_running = false;
        m_animation.stop();
        m_previous.reset();
        // Kinds other than filling are painted with m_fill, so it must be 1 here or the mark would
        // stay partly covered.
        m_fill = 1;
        m_stages = 0;
        update();
        return;
    }
    const bool bothCopies = old.kind == MarkState::Kind::copies && state.kind == MarkState::Kind::copies;
    // With the colour unchanged, only a gain of two or more copies is worth a rise: going from 2
    // to 3 just repaints, from 2 to 4 rises. A rise already under way continues, since its
    // generation is not touched.
    if (old.tint() == state.tint() && !(bothCopies && state.count >= old.count + 2)) {
        update();
        return;
    }
    ++m_generation;
    m_animation.stop();
    // The old state is painted whole underneath until the new colour has covered it.
    m_previous = old;
    m_fill = 0;
    m_stages = 1;
    // One stage per copy gained, at most three: from 1 to 3 takes two stages, from 1 to 9 three. A
    // change of kind or a loss of copies takes one.
    if (bothCopies && state.count > old.count)
        m_stages = std::min(3, state.count - old.count);
    m_running = true;
    runStage(1, m_generation);
}

// Moves the fill to its share of the stages, then has a timer start the next. With three stages
// the goals are about 0.33, 0.67 and 1. Each movement lasts 450 ms and the timer 520 ms, which
// leaves a pause of about 70 ms between stages.
void StatusMark::runStage(int stage, int generation)
{
    if (generation != m_generation)
        return;
    m_animation.stop();
    // The level already reached is the start, so the stages join without a step.
    m_animation.setStartValue(m_fill);
    m_animation.setEndValue(double(stage) / m_stages);
    m_animation.setDuration(450);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    m_animation.start();
    QPointer<StatusMark> self(this);
    QTimer::singleShot(520, this, [self, stage, generation] {
        // Another setState() may have begun or ended a rise while this timer waited; the old timer
        // must not advance the newer one.
        if (!self || generation != self->m_generation)
            return;
        if (stage < self->m_stages) {
            self->runStage(stage + 1, generation);
        } else {
            self->m_previous.reset();
            self->m_running = false;
            self->update();
        }
    });
}

// Only the drawing moves. The widget keeps its place and size, so whatever is pushed past its
// bounds is cut off.
void StatusMark::setVerticalOffset(double offset)
{
    m_offset = offset;
    update();
}

void StatusMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.translate(0, m_offset);
    paintStatusMark(painter, QRectF(0, 0, m_size, m_size), m_state,
                    m_state.kind == MarkState::Kind::filling ? m_fillingShown : m_fill, m_previous);
}

// While filling, `previous` is ignored: a whole mark in the rule colour lies under the ok-coloured
// part. Otherwise the old mark, if there is one, lies under the risen part of the new colour, so
// at fill 0 only the old one is visible.
void paintStatusMark(QPainter& painter, const QRectF& square, const MarkState& state, double fill,
                     const std::optional<MarkState>& previous)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (state.kind == MarkState::Kind::filling) {
        detail_statusmark::paintMark(painter, square, Palette::rule(), 1);
        detail_statusmark::paintMark(painter, square, Palette::ok(), fill);
    } else {
        if (previous)
            detail_statusmark::paintMark(painter, square, previous->tint(), 1);
        detail_statusmark::paintMark(painter, square, state.tint(), fill);
    }
    painter.restore();
}

// An invalid colour stands for the ok colour. The bar starts at its fraction without an animation.
ProgressTrack::ProgressTrack(double fraction, QColor fill, QWidget* parent)
    : QWidget(parent), m_fraction(fraction), m_shown(0), m_fill(fill.isValid() ? fill : Palette::ok())
{
    m_shown = clampedFraction();
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shown = v.toDouble();
        update();
    });
}

double ProgressTrack::clampedFraction() const
{
    // Written as a negated comparison so that a value that is not a number, which compares false,
    // also ends up as 0.
    if (!(m_fraction > 0))
        return 0;
    return std::min(m_fraction, 1.0);
}

void ProgressTrack::setFraction(double fraction)
{
    m_fraction = fraction;
    // Stopping first keeps an old animation from overwriting m_shown. The value it had reached
    // becomes the start of the next movement.
    m_animation.stop();
    // Only growth on a visible bar is animated; falling from 0.6 to 0.3 jumps at once.
    if (!isVisible() || clampedFraction() < m_shown) {
        m_shown = clampedFraction();
        update();
        return;
    }
    const Curve curve = Motion::pick(Spring{0.5, 1});
    m_animation.setStartValue(m_shown);
    m_animation.setEndValue(clampedFraction());
    m_animation.setDuration(curve.durationMs);
    m_animation.setEasingCurve(curve.curve);
    m_animation.start();
}

void ProgressTrack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(0, (height() - 4) / 2.0, width(), 4);
    painter.setBrush(Palette::rule());
    painter.drawPath(capsuleShape(track));
    // Nothing is drawn at zero, so an empty bar shows the bare track.
    if (m_shown > 0) {
        painter.setBrush(m_fill);
        painter.drawPath(capsuleShape(QRectF(track.left(), track.top(), track.width() * m_shown, 4)));
    }
}

// Starting at the centre makes arcTo() add a straight line up to the top of the circle, and
// closing the path adds the other side of the wedge. A fraction of 0.25 sweeps from the top to 3
// o'clock. The radius comes from the width alone, so the rectangle should be square.
QPainterPath pieSlice(const QRectF& rect, double fraction)
{
    QPainterPath path;
    const QPointF centre = rect.center();
    const double radius = rect.width() / 2;
    path.moveTo(centre);
    // Qt angles run counter-clockwise from 3 o'clock: start at 90° (up) and
    // sweep negative (clockwise on screen).
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2), 90, -fraction * 360);
    path.closeSubpath();
    return path;
}

StationDot::StationDot(kelvast::StationState state, double size, QWidget* parent)
    : QWidget(parent), m_state(state), m_size(size)
{
    setFixedSize(sizeHint());
}

QSize StationDot::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void StationDot::setState(const kelvast::StationState& state)
{
    m_state = state;
    update();
}

void StationDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintStationDot(painter, QRectF(0, 0, m_size, m_size), m_state);
}

// A partial station is a neutral disc with a slice on top, so a fraction of zero still shows the
// disc, looking just like an offline station.
void paintStationDot(QPainter& painter, const QRectF& circle, const kelvast::StationState& state)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    switch (state.kind) {
    case kelvast::StationState::Kind::complete:
        painter.setBrush(Palette::ink());
        painter.drawEllipse(circle);
        break;
    case kelvast::StationState::Kind::partial:
        painter.setBrush(Palette::rule());
        painter.drawEllipse(circle);
        if (state.fraction > 0) {
            painter.setBrush(Palette::ok());
            painter.drawPath(pieSlice(circle, std::min(state.fraction, 1.0)));
        }
        break;
    case kelvast::StationState::Kind::missing:
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::signal(), 2));
        // The pen is 2 wide and centred on its outline, so moving the outline in by 1 keeps the
        // ring within the circle.
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
        break;
    case kelvast::StationState::Kind::offline:
        painter.setBrush(Palette::rule());
        painter.drawEllipse(circle);
        break;
    }
    painter.restore();
}

Wordmark::Wordmark(bool showsApp, bool isCompact, QWidget* parent)
    : QWidget(parent), m_showsApp(showsApp), m_compact(isCompact)
{
    setAccessibleName(QStringLiteral("Quorvel"));
    // The font is stored on the widget because sizeHint() and paintEvent() both measure with
    // font(); a different font in either would make the text miss its space.
    QFont font = Font::figures(17 * scale());
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.8 * scale());
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Wordmark::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Mark, gap and text side by side: at scale 1 a text 60 wide gives 86, plus 2 spare pixels.
    // paintEvent() uses the same 18 and 8, so they must change together.
    const double w = 18 * scale() + 8 * scale() + metrics.horizontalAdvance(text());
    return {int(std::ceil(w)) + 2, int(std::ceil(std::max(18 * scale(), metrics.height())))};
}

void Wordmark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = scale();
    const QRectF mark(0, (height() - 18 * s) / 2, 18 * s, 18 * s);
    Artwork::paint(painter, mark, m_compact ? QStringLiteral("MorvaneMarkSmall") : QStringLiteral("MorvaneMark"),
                   Palette::inkStrong());
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    const double x = mark.right() + 8 * s;
    // Centres the text by its ascent and descent: with a height of 24, ascent 16 and descent 4 the
    // baseline is at 18, and the text reaches from 2 to 22.
    const double baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    painter.setPen(Palette::inkStrong());
    painter.drawText(QPointF(x, baseline), name);
    if (m_showsApp) {
        painter.setPen(Palette::inkMuted());
        // The suffix is drawn separately for its own colour and starts where the advance of the
        // name ends.
        painter.drawText(QPointF(x + metrics.horizontalAdvance(name), baseline), editionSuffix);
    }
}

// ---- ActivitySpinner --------------------------------------------------------

ActivitySpinner::ActivitySpinner(double side, QWidget* parent) : QWidget(parent), m_side(side)
{
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Läuft"));
}

QSize ActivitySpinner::sizeHint() const
{
    return {int(m_side), int(m_side)};
}

bool ActivitySpinner::isSpinning() const
{
    // A timer id of zero means that no timer runs; the show and hide handlers keep to this.
    return m_timer != 0;
}

void ActivitySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPen track(Palette::rule(), 2);
    painter.setPen(track);
    painter.drawEllipse(circle);
    QPen arc(Palette::inkMuted(), 2);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from 3 o'clock. At angle 0 the arc
    // begins at the top and covers 100 degrees clockwise; a growing m_angle turns it clockwise.
    painter.drawArc(circle, (90 - m_angle) * 16, -100 * 16);
}

void ActivitySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The timer runs only while the widget is shown, and the check keeps a second show event from
    // starting another one that would never be stopped.
    if (!m_timer)
        m_timer = startTimer(40);
}

void ActivitySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
}

void ActivitySpinner::timerEvent(QTimerEvent*)
{
    // Steps of 15 degrees every 40 ms make a full turn in 24 steps, a little under a second.
    m_angle = (m_angle + 15) % 360;
    update();
}

} // namespace quorvel
