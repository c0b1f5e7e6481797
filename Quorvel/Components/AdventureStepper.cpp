/*
 * Draws the row of steps by hand and turns clicks and accessible presses into step indexes. The
 * geometry comes from placement(), which keeps one layout for the ideal form and one for the
 * compact form until the trail or the choice changes. The two setters first take down what is on
 * screen, then replace the state, drop the layouts and start an animation; paintEvent() blends
 * from the old picture to the new state. Choosing a step only calls the callback: the thumb moves
 * when the owner answers with setSelected().
 */
#include "Quorvel/Components/AdventureStepper.h"

#include "Quorvel/Components/TrailView.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace quorvel {

using kelvast::Trail;

namespace detail_adventurestepper {

// placement() measures with these lengths and paintEvent() draws with them, so a title keeps
// exactly the room that was measured for it.
constexpr double rowPadding = 3;
constexpr double stepHeight = 28;
constexpr double leadingPad = 8;
constexpr double trailingPad = 12;
constexpr double glyphSide = 16;
constexpr double glyphSpacing = 6;
constexpr double connectorWidth = 14;
constexpr double connectorHeight = 1.5;
constexpr double connectorPad = 2;
constexpr double ringWidth = 1.5;
constexpr double pressedOpacity = 0.7;
constexpr double disabledOpacity = 0.55;
constexpr double hoverOpacity = 0.65;
constexpr double glyphEnterScale = 0.7;

// `t` is not limited here; callers clamp where a value beyond either end would show.
double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

// Used for measuring as well as drawing. The chosen step is heavier and so usually wider, which is
// why a new choice needs a new placement.
QFont stepFont(bool selected)
{
    return Font::text(13, selected ? Font::Weight::semibold : Font::Weight::medium);
}

void paintCircle(QPainter& painter, const QRectF& circle, const QColor& fill)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
}

} // namespace detail_adventurestepper

namespace stepperparts = detail_adventurestepper;

// Leaves the painter as it found it, so the caller's opacity and scaling still hold for what it
// draws next.
void StepGlyph::paint(QPainter& painter, const QPointF& centre) const
{
    const QRectF circle(centre.x() - side / 2, centre.y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (const auto* mark = std::get_if<Mark>(&kind)) {
        switch (mark->state) {
        case Trail::MarkState::done:
            stepperparts::paintCircle(painter, circle, Palette::ok());
            Symbols::paintAt(painter, centre, 8, QStringLiteral("checkmark"), Palette::paper());
            break;
        case Trail::MarkState::open: {
            const QColor ring = mark->isNext ? Palette::ink() : Palette::withOpacity(Palette::inkFaint(), 0.6);
            paintTrailRing(painter, circle, ring, stepperparts::ringWidth);
            // The next mark gets an ink ring and a dot 5 wide in the middle; other open marks get
            // the faint ring alone.
            if (mark->isNext) {
                const double d = 5;
                stepperparts::paintCircle(painter, QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d),
                                          Palette::ink());
            }
            break;
        }
        case Trail::MarkState::single:
            paintTrailRing(painter, circle, Palette::signal(), stepperparts::ringWidth);
            Symbols::paintAt(painter, centre, 8, QStringLiteral("exclamationmark"), Palette::alert());
            break;
        }
    } else {
        const Summit& summit = std::get<Summit>(kind);
        if (summit.reached) {
            stepperparts::paintCircle(painter, circle, Palette::ok());
            Symbols::paintAt(painter, centre, 8, QStringLiteral("flag.fill"), Palette::paper());
        } else {
            // The full ring is the track, and the arc drawn over it shows the share of done marks.
            // It must come second, or the track would cover it.
            paintTrailRing(painter, circle, Palette::rule(), stepperparts::ringWidth);
            paintTrailArc(painter, circle, summit.fill, Palette::ok(), stepperparts::ringWidth);
            Symbols::paintAt(painter, centre, 7, QStringLiteral("flag.fill"), Palette::inkFaint());
        }
    }
    painter.restore();
}

size_t qHash(const StepGlyph::Mark& mark, size_t seed) noexcept
{
    return qHashMulti(seed, int(mark.state), mark.isNext);
}

// Equal summits must hash alike, and the defaulted comparison takes 0.0 and -0.0 as equal, so both
// are hashed as 0.0.
size_t qHash(const StepGlyph::Summit& summit, size_t seed) noexcept
{
    // 0 and -0 are one fill.
    return qHashMulti(seed, summit.fill == 0 ? 0.0 : summit.fill, summit.reached);
}

// The leading 0 or 1 feeds the case into the hash, so a mark and a summit do not depend on their
// payloads alone to differ.
size_t qHash(const StepGlyph::Kind& kind, size_t seed) noexcept
{
    if (const auto* mark = std::get_if<StepGlyph::Mark>(&kind))
        return qHashMulti(seed, 0, *mark);
    return qHashMulti(seed, 1, std::get<StepGlyph::Summit>(kind));
}

AdventureStepper::AdventureStepper(Trail trail, qsizetype selected, QList<std::optional<QString>> shortcuts,
                                   std::function<void(qsizetype)> onSelect, QWidget* parent)
    : QWidget(parent), m_trail(std::move(trail)), m_selected(selected), m_shortcuts(std::move(shortcuts)),
      m_onSelect(std::move(onSelect))
{
    installPaintedAccessibility();
    setAccessibleName(QStringLiteral("Weg"));
    // Never wider than its ideal size; narrower down to the compact form.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The hit test hides disabled steps from the pointer: over an unreached summit that is not
    // chosen it answers with no step. Tooltips ask stepAt() directly and still work there.
    m_buttons = new PaintedButtons(
        this,
        [this](const QPointF& position) -> std::optional<qsizetype> {
            const auto step = stepAt(position);
            return step && isStepEnabled(*step) ? step : std::nullopt;
        },
        [this](qsizetype index) { select(index); }, true);
    m_buttons->buttonsChanged(stepCount());

    connect(&m_trailAnimation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Once the blend has ended, the old fills and glyphs are of no use; the last repaint shows the
    // plain target state.
    connect(&m_trailAnimation, &QVariantAnimation::finished, this, [this] {
        m_fillFrom.clear();
        m_glyphFrom.clear();
        update();
    });
    connect(&m_thumbAnimation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void AdventureStepper::setTrail(const Trail& trail)
{
    if (trail == m_trail)
        return;
    // Before the first paint, or while hidden, there is no picture to blend from, so the new trail
    // simply appears.
    const bool animate = m_painted && isVisible();
    if (animate) {
        // Start from what is drawn now.
        QList<double> fills;
        for (qsizetype j = 0; j < connectorCount(); ++j)
            fills.append(connectorFill(j));
        // Like the fills, these are gathered in a local list while m_trail is still the old one.
        // connectorFill() reads m_fillFrom during a running blend, so writing into that member
        // directly would change the values being read.
        QList<std::optional<StepGlyph::Kind>> glyphs;
        for (qsizetype i = 0; i < stepCount(); ++i)
            glyphs.append(glyphKind(i));
        m_fillFrom = std::move(fills);
        m_glyphFrom = std::move(glyphs);
        // The summit's old glyph belongs to the summit, wherever it now is.
        const qsizetype newCount = trail.marks.size() + 1;
        // Going from 3 marks to 5, the 4 old glyphs become 3 marks, 2 empty entries and the
        // summit; the 3 old fills become 2, then two zeros, then the summit's. An empty glyph
        // entry means the step is new and only fades in. With fewer marks, the surplus ones before
        // the summit are cut off.
        if (m_glyphFrom.size() != newCount) {
            const auto summit = m_glyphFrom.takeLast();
            m_glyphFrom.resize(newCount - 1);
            m_glyphFrom.append(summit);
            const double summitFill = m_fillFrom.takeLast();
            m_fillFrom.resize(std::max<qsizetype>(newCount - 1, 1) - 1, 0.0);
            m_fillFrom.append(summitFill);
        }
    }
    // Comes after the snapshot, which needs the old trail, and before buttonsChanged(), whose step
    // count is taken from the new one.
    m_trail = trail;
    invalidatePlacement();
    m_buttons->buttonsChanged(stepCount());
    if (animate) {
        const Curve curve = Motion::pick(Motion::gentle);
        m_lastTrailMs = curve.durationMs;
        Motion::run(m_trailAnimation, curve);
    }
    paintedElementsChanged(this);
    update();
}

void AdventureStepper::setSelected(qsizetype selected)
{
    if (selected == m_selected)
        return;
    // Must be read before m_selected changes, since a resting thumb is derived from it.
    const QRectF from = thumbRect();
    m_selected = selected;
    // The choice changes the title weights and, in the compact form, which titles are shown, so
    // the steps shift. The target below is therefore measured in the new placement.
    invalidatePlacement();
    m_buttons->buttonsChanged(stepCount());
    // From where the thumb is drawn now (also half-way through a slide) to
    // the newly chosen step.
    const QRectF to = stepRect(m_selected);
    // While the old slide runs, thumbRect() follows it. Stopping it lets the thumb stand at the
    // new step even when no new slide starts.
    m_thumbAnimation.stop();
    if (m_painted && isVisible() && !from.isEmpty() && !to.isEmpty()) {
        const Curve curve = Motion::pick(Motion::smooth);
        m_lastThumbMs = curve.durationMs;
        Motion::run(m_thumbAnimation, curve, from, to);
    }
    paintedElementsChanged(this);
    update();
}

// Shortcuts appear in no drawn text and take no part in the placement, so neither a repaint nor a
// new layout is needed.
void AdventureStepper::setShortcuts(const QList<std::optional<QString>>& shortcuts)
{
    m_shortcuts = shortcuts;
}

// The index just past the marks is the summit; anything else outside gives an empty title.
QString AdventureStepper::title(qsizetype index) const
{
    if (index >= 0 && index < m_trail.marks.size())
        return m_trail.marks[index].title;
    return index == m_trail.marks.size() ? m_trail.summit : QString();
}

// The reference points into the kept layout and is valid until invalidatePlacement() drops it.
const AdventureStepper::Placement& AdventureStepper::placement() const
{
    return placement(isCompact());
}

// The form is a parameter because isCompact() itself needs the ideal width, through sizeHint();
// asking for it in here would recurse.
const AdventureStepper::Placement& AdventureStepper::placement(bool compact) const
{
    std::optional<Placement>& kept = compact ? m_compactPlacement : m_placement;
    if (kept)
        return *kept;
    Placement g;
    const double cy = stepperparts::rowPadding + stepperparts::stepHeight / 2;
    double x = stepperparts::rowPadding;
    // Draws nothing, but reserves the gap and moves `x` past it. After a step ending at 35 the
    // capsule spans 37 to 51 and the next step begins at 53.
    const auto connector = [&] {
        g.connectors.append(QRectF(x + stepperparts::connectorPad, cy - stepperparts::connectorHeight / 2,
                                   stepperparts::connectorWidth, stepperparts::connectorHeight));
        x += stepperparts::connectorWidth + 2 * stepperparts::connectorPad;
    };
    const qsizetype n = m_trail.marks.size();
    for (qsizetype i = 0; i <= n; ++i) {
        // A trail without marks still gets one connector, in front of the summit, to agree with
        // connectorCount().
        if (i > 0 || n == 0)
            connector();
        // A step without its title is its glyph, padded alike on both sides.
        const double width = compact && !isEmphasised(i)
            ? 2 * stepperparts::leadingPad + stepperparts::glyphSide
            : stepperparts::leadingPad + stepperparts::glyphSide + stepperparts::glyphSpacing
                + QFontMetricsF(titleFont(i)).horizontalAdvance(title(i)) + stepperparts::trailingPad;
        // A step showing its glyph alone is 8 + 16 + 8 = 32 wide; with a title it is 8 + 16 + 6 +
        // 12 = 42 plus the width of the text.
        g.steps.append(QRectF(x, stepperparts::rowPadding, width, stepperparts::stepHeight));
        x += width;
    }
    g.size = QSizeF(x + stepperparts::rowPadding, stepperparts::stepHeight + 2 * stepperparts::rowPadding);
    kept = g;
    return *kept;
}

// Must follow each change of the trail or the choice, as both go into the widths. The layout is
// told too, because the size hints may have changed.
void AdventureStepper::invalidatePlacement()
{
    m_placement.reset();
    m_compactPlacement.reset();
    updateGeometry();
}

// Asks for the ideal form whatever the present width, so a compact stepper can grow back. Rounding
// up keeps the last fraction of a pixel inside the widget.
QSize AdventureStepper::sizeHint() const
{
    const QSizeF size = placement(false).size;
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

QSize AdventureStepper::minimumSizeHint() const
{
    const QSizeF size = placement(true).size;
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

// Compares with the rounded-up hint, so a widget given exactly its ideal width is not compact.
bool AdventureStepper::isCompact() const
{
    // Until a layout (or a caller) gave it a size, the stepper is at its
    // ideal one.
    return testAttribute(Qt::WA_Resized) && width() < sizeHint().width();
}

bool AdventureStepper::showsTitle(qsizetype index) const
{
    return !isCompact() || isEmphasised(index);
}

// An index without a step gives an empty rectangle, which the thumb code takes as "nothing
// chosen".
QRectF AdventureStepper::stepRect(qsizetype index) const
{
    return placement().steps.value(index);
}

QRectF AdventureStepper::glyphRect(qsizetype index) const
{
    const QRectF step = stepRect(index);
    // Without this check a missing step would yield a full-sized glyph rectangle near the origin.
    if (step.isEmpty())
        return {};
    return {step.left() + stepperparts::leadingPad, step.center().y() - stepperparts::glyphSide / 2,
            stepperparts::glyphSide, stepperparts::glyphSide};
}

// An index outside the marks is answered with the summit's glyph, so callers keep to valid steps.
StepGlyph::Kind AdventureStepper::glyphKind(qsizetype index) const
{
    if (index >= 0 && index < m_trail.marks.size())
        return StepGlyph::Mark{m_trail.marks[index].state, m_trail.next() == index};
    return StepGlyph::Summit{m_trail.summitFill(), m_trail.isSummitReached()};
}

// The one rule for pointer, accessible press and drawing. Marks can be chosen in any state; the
// summit stays enabled while chosen even if it is not reached.
bool AdventureStepper::isStepEnabled(qsizetype index) const
{
    const qsizetype n = m_trail.marks.size();
    if (index < 0 || index > n)
        return false;
    return index < n || m_trail.isSummitReached() || m_selected == n;
}

bool AdventureStepper::isEmphasised(qsizetype index) const
{
    if (index == m_selected)
        return true;
    // The bound keeps the summit from counting as the next step; it is emphasised only when
    // chosen.
    return index < m_trail.marks.size() && m_trail.next() == index;
}

QColor AdventureStepper::titleColour(qsizetype index) const
{
    return isEmphasised(index) ? Palette::ink() : Palette::inkMuted();
}

// The next step stands out by colour alone; the heavier weight belongs to the chosen one.
QFont AdventureStepper::titleFont(qsizetype index) const
{
    return stepperparts::stepFont(index == m_selected);
}

double AdventureStepper::stepOpacity(qsizetype index) const
{
    if (m_buttons->isHeld(index))
        return stepperparts::pressedOpacity;
    return isStepEnabled(index) ? 1.0 : stepperparts::disabledOpacity;
}

QString AdventureStepper::helpText(qsizetype index) const
{
    // A list shorter than the steps is fine: a missing entry reads as no shortcut. "Karte" with
    // "Ctrl+2" becomes "Karte (Ctrl+2)".
    const std::optional<QString> shortcut = m_shortcuts.value(index);
    if (!shortcut || shortcut->isEmpty())
        return title(index);
    return title(index) + QStringLiteral(" (") + *shortcut + QStringLiteral(")");
}

qsizetype AdventureStepper::connectorCount() const
{
    return std::max<qsizetype>(m_trail.marks.size(), 1);
}

QRectF AdventureStepper::connectorRect(qsizetype index) const
{
    return placement().connectors.value(index);
}

// Connector `j` follows mark `j` and is done with it, except the last, which waits for the summit
// to be reached. That test also returns before the marks are indexed, which matters when there are
// none.
bool AdventureStepper::isConnectorDone(qsizetype index) const
{
    const qsizetype last = connectorCount() - 1;
    if (index < 0 || index > last)
        return false;
    if (index == last)
        return m_trail.isSummitReached();
    return m_trail.marks[index].state == Trail::MarkState::done;
}

// Reads as 1 when no blend runs, so everything drawn from it stands at its target.
double AdventureStepper::trailProgress() const
{
    return m_trailAnimation.state() == QAbstractAnimation::Running ? m_trailAnimation.currentValue().toDouble() : 1.0;
}

// Blends from the fill seen when the trail changed: from 0.4 to a done connector, half-way gives
// 0.7. The clamp keeps a curve that swings past its end from drawing beyond the track.
double AdventureStepper::connectorFill(qsizetype index) const
{
    const double target = isConnectorDone(index) ? 1.0 : 0.0;
    if (m_trailAnimation.state() != QAbstractAnimation::Running || index >= m_fillFrom.size())
        return target;
    return std::clamp(stepperparts::lerp(m_fillFrom[index], target, trailProgress()), 0.0, 1.0);
}

QRectF AdventureStepper::thumbRect() const
{
    if (isThumbMoving())
        return m_thumbAnimation.currentValue().toRectF();
    return stepRect(m_selected);
}

// Finds disabled steps too; callers that act on a step check isStepEnabled() themselves.
std::optional<qsizetype> AdventureStepper::stepAt(const QPointF& position) const
{
    const Placement& g = placement();
    for (qsizetype i = 0; i < g.steps.size(); ++i) {
        // The hit area is the step's capsule.
        if (capsuleShape(g.steps[i]).contains(position))
            return i;
    }
    return std::nullopt;
}

void AdventureStepper::paintEvent(QPaintEvent*)
{
    // From here on there is a picture to start from, so the setters may animate.
    m_painted = true;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Placement& g = placement();

    const QRectF row(0, 0, g.size.width(), g.size.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::well());
    painter.drawPath(capsuleShape(row));
    strokeInside(painter, row, row.height() / 2, Palette::hairline(), 1);

    for (qsizetype j = 0; j < g.connectors.size(); ++j) {
        const QRectF& capsule = g.connectors[j];
        painter.setBrush(Palette::rule());
        painter.drawPath(capsuleShape(capsule));
        // The green part grows from the left over the grey track: at 0.5 it covers 7 of the 14
        // units.
        const double fill = connectorFill(j);
        if (fill > 0) {
            painter.setBrush(Palette::ok());
            painter.drawPath(capsuleShape(QRectF(capsule.topLeft(), QSizeF(capsule.width() * fill, capsule.height()))));
        }
    }

    // Painted after the connectors and before the steps, so glyphs and titles lie on top of the
    // thumb while it slides.
    const QRectF thumb = thumbRect();
    if (!thumb.isEmpty()) {
        const double radius = thumb.height() / 2;
        paintSurfaceShadow(painter, thumb, radius, 0.06, 1.5, {0, 1});
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::paper());
        painter.drawPath(capsuleShape(thumb));
        strokeInside(painter, thumb, radius, Palette::hairline(), 1);
    }

    const double t = trailProgress();
    // Opacity uses the clamped progress; the entering glyph's scale uses the raw one and may
    // briefly exceed 1 if the curve does.
    const double k = std::clamp(t, 0.0, 1.0);
    for (qsizetype i = 0; i < g.steps.size(); ++i) {
        const QRectF& step = g.steps[i];
        painter.save();
        painter.setOpacity(stepOpacity(i));
        const double wash = m_buttons->wash(i);
        // The chosen step gets no wash, as it already sits on the thumb of the same paper colour.
        if (wash > 0 && i != m_selected && isStepEnabled(i)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::withOpacity(Palette::paper(), stepperparts::hoverOpacity * wash));
            painter.drawPath(capsuleShape(step));
        }
        const QPointF centre = glyphRect(i).center();
        const StepGlyph glyph{glyphKind(i), stepperparts::glyphSide};
        const std::optional<StepGlyph::Kind> before = m_glyphFrom.value(i);
        // Only glyphs that differ are exchanged; an unchanged step stays still while its
        // neighbours blend. An empty old entry also counts as different.
        const bool replacing = m_trailAnimation.state() == QAbstractAnimation::Running && before != glyph.kind;
        const auto drawGlyph = [&](const StepGlyph& shown, double scale, double opacity) {
            painter.save();
            // Multiplied with the step's own opacity, so a disabled step's glyph at half fade is
            // drawn at 0.55 × 0.5 = 0.275.
            painter.setOpacity(painter.opacity() * std::clamp(opacity, 0.0, 1.0));
            // Moving the origin to the centre and back makes the glyph scale about its middle
            // instead of drifting.
            painter.translate(centre);
            painter.scale(scale, scale);
            painter.translate(-centre);
            shown.paint(painter, centre);
            painter.restore();
        };
        // The old glyph shrinks from 1 to 0.7 as it fades out, while the new one grows from 0.7 to
        // 1 above it.
        if (replacing) {
            if (before)
                drawGlyph(StepGlyph{*before, stepperparts::glyphSide},
                          stepperparts::lerp(1, stepperparts::glyphEnterScale, k), 1 - k);
            drawGlyph(glyph, stepperparts::lerp(stepperparts::glyphEnterScale, 1, t), k);
        } else {
            glyph.paint(painter, centre);
        }
        // The inner restore pairs with the save at the top of the loop and must run before moving
        // on, or this step's opacity would leak into the next.
        if (!showsTitle(i)) {
            painter.restore();
            continue;
        }
        painter.setFont(titleFont(i));
        painter.setPen(titleColour(i));
        const QRectF text(step.left() + stepperparts::leadingPad + stepperparts::glyphSide + stepperparts::glyphSpacing,
                          step.top(),
                          step.width() - stepperparts::leadingPad - stepperparts::glyphSide - stepperparts::glyphSpacing
                              - stepperparts::trailingPad,
                          step.height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title(i));
        painter.restore();
    }
}

bool AdventureStepper::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The step's rectangle is passed along, so the tip goes away when the pointer leaves that
        // step.
        if (const auto step = stepAt(help->pos())) {
            QToolTip::showText(help->globalPos(), helpText(*step), this, stepRect(*step).toAlignedRect());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    if (event->type() == QEvent::Resize) {
        // The compact form and the ideal one place the steps apart.
        const auto* resize = static_cast<QResizeEvent*>(event);
        // Within one form the rectangles do not depend on the width, so only crossing the ideal
        // width is announced. With an ideal of 400, going from 500 to 420 is silent, from 420 to
        // 380 is not.
        const int ideal = sizeHint().width();
        if ((resize->oldSize().width() < ideal) != (resize->size().width() < ideal))
            paintedElementsChanged(this);
    }
    return QWidget::event(event);
}

// Leaves m_selected alone; the owner decides whether the choice is taken and reports it through
// setSelected().
void AdventureStepper::select(qsizetype index)
{
    if (m_onSelect)
        m_onSelect(index);
}

// The list position is the step index, which pressAccessibleElement() relies on. The rectangles
// follow the current form, hence the change notices after a new trail, a new choice or a switch of
// form.
QList<PaintedElement> AdventureStepper::accessibleElements() const
{
    const Placement& g = placement();
    const qsizetype n = m_trail.marks.size();
    QList<PaintedElement> elements;
    for (qsizetype i = 0; i <= n; ++i) {
        PaintedElement e;
        e.name = i < n ? m_trail.accessibilityLabel(i) : summitAccessibilityLabel(m_trail);
        e.help = helpText(i);
        e.role = QAccessible::Button;
        e.rect = g.steps.value(i);
        e.selected = i == m_selected;
        e.enabled = isStepEnabled(i);
        e.pressable = true;
        elements.append(e);
    }
    return elements;
}

void AdventureStepper::pressAccessibleElement(qsizetype index)
{
    // Disabled steps are listed as pressable too, so the press is checked here before it reaches
    // the callback.
    if (isStepEnabled(index))
        select(index);
}

} // namespace quorvel
