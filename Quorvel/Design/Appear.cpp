/*
 * Animates widgets and list rows as they appear, are hovered or take the focus. The helper objects
 * attach themselves through event filters, and their animations feed a progress value that the
 * painting code reads. StaggeredAppear and fadeWidget() work through a FadeShiftEffect set as the
 * widget's graphics effect, of which a widget holds just one. ListRowEffects instead keeps the
 * clocks for a whole view and repaints its viewport, while the code that draws the rows asks it
 * for opacity, offset and hover tint. Curves and durations come from Motion::pick(), and reduced
 * motion takes away the shift and the lift.
 */
#include "Quorvel/Design/Appear.h"

#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace quorvel {

FadeShiftEffect::FadeShiftEffect(QObject* parent) : QGraphicsEffect(parent)
{}

void FadeShiftEffect::setOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

void FadeShiftEffect::setOffset(double offset)
{
    m_offset = offset;
    update();
}

void FadeShiftEffect::draw(QPainter* painter)
{
    // Fully faded out (a row still waiting for its turn): nothing to draw,
    // so the widget is not rendered at all.
    if (m_opacity <= 0)
        return;
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    painter->save();
    // Multiplied with the painter's own opacity, so a fade already set on the painter is kept.
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->drawPixmap(QPointF(origin) + QPointF(0, m_offset), pixmap);
    painter->restore();
}

// Caps the wait: index 3 gives 120 ms, index 12 counts as 8 and gives 320 ms, and a negative index
// gives 0, so the end of a long list does not stay hidden for long.
int StaggeredAppear::delayForIndex(int index)
{
    return 40 * std::clamp(index, 0, 8);
}

StaggeredAppear::StaggeredAppear(QWidget* target, int index)
    : StaggeredAppear(target, Steps{delayForIndex(index), 6.0, false})
{}

// The first Show starts the animation, valueChanged moves the effect and finished removes it. The
// effect is looked up on each tick instead of being kept, because setGraphicsEffect() deletes the
// one it replaces.
StaggeredAppear::StaggeredAppear(QWidget* target, const Steps& steps)
    : QObject(target), m_target(target), m_steps(steps)
{
    target->installEventFilter(this);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (!m_target)
            return;
        if (auto* effect = qobject_cast<FadeShiftEffect*>(m_target->graphicsEffect())) {
            const double t = v.toDouble();
            effect->setOpacity(t);
            // Starts low and ends in place: with a rise of 6, t = 0.25 leaves the target 4.5 px
            // down.
            effect->setOffset(rise() * (1.0 - t));
        }
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        // Leave no effect behind once shown: an effect renders the target
        // and its children into a pixmap on every paint.
        if (m_target)
            m_target->setGraphicsEffect(nullptr);
    });
}

double StaggeredAppear::rise() const
{
    return ReduceMotion::isOn() ? 0.0 : m_steps.rise;
}

bool StaggeredAppear::eventFilter(QObject* object, QEvent* event)
{
    // Only the first Show counts; a widget hidden and shown again does not repeat its entrance.
    if (object == m_target && event->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        auto* effect = new FadeShiftEffect(m_target);
        // Invisible from the start, or the target would stand there at full opacity while the
        // delay runs.
        effect->setOpacity(0);
        effect->setOffset(rise());
        m_target->setGraphicsEffect(effect);
        const Curve curve = Motion::pick(Motion::gentle);
        m_animation.setStartValue(0.0);
        m_animation.setEndValue(1.0);
        m_animation.setDuration(curve.durationMs);
        m_animation.setEasingCurve(curve.curve);
        const bool waits = !ReduceMotion::isOn() || m_steps.waitsUnderReduceMotion;
        // With this object as the context, the call is dropped if the target and its helper go
        // away during the wait. Reduced motion skips the wait unless the steps ask to keep it.
        QTimer::singleShot(waits ? m_steps.delayMs : 0, this, [this] { m_animation.start(); });
    }
    return QObject::eventFilter(object, event);
}

// Turns the section's place into a delay without the cap of delayForIndex(); a negative order
// counts as 0. The final true keeps the sequence under reduced motion, where only the rise is
// dropped.
Arrive::Arrive(QWidget* section, int order) : StaggeredAppear(section, Steps{stepMs * std::max(0, order), risePx, true})
{}

// ---- ListRowEffects -----------------------------------------------------------------

ListRowEffects::ListRowEffects(QAbstractItemView* view, double cornerRadius)
    : QObject(view), m_view(view), m_viewport(view->viewport()), m_radius(cornerRadius),
      m_appear(new QVariantAnimation(this)), m_hoverIn(new QVariantAnimation(this)),
      m_hoverOut(new QVariantAnimation(this))
{
    // Two filters, because the view reports its first Show while pointer events in a scroll area
    // go to the viewport.
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    view->viewport()->setAttribute(Qt::WA_Hover);
    view->setMouseTracking(true);
    const auto repaint = [this] {
        if (m_viewport)
            m_viewport->update();
    };
    // The clock of the appearance: elapsed milliseconds, linear.
    connect(m_appear, &QVariantAnimation::valueChanged, this, repaint);
    connect(m_appear, &QVariantAnimation::finished, this, [this, repaint] {
        m_appeared = true;
        repaint();
    });
    connect(m_hoverIn, &QVariantAnimation::valueChanged, this, [this, repaint](const QVariant& value) {
        m_in = value.toDouble();
        repaint();
    });
    connect(m_hoverOut, &QVariantAnimation::valueChanged, this, [this, repaint](const QVariant& value) {
        m_out = value.toDouble();
        repaint();
    });
}

void ListRowEffects::start()
{
    m_started = true;
    // Read once here, together with the curve and duration, so a setting changed midway cannot
    // make rows jump.
    m_reduced = ReduceMotion::isOn();
    const Curve curve = Motion::pick(Motion::gentle);
    // At least 1, since progress() divides by it.
    m_durationMs = std::max(1, curve.durationMs);
    m_curve = curve.curve;
    // Every row from the ninth on shares the eighth row's delay.
    const int total = (m_reduced ? 0 : StaggeredAppear::delayForIndex(8)) + m_durationMs;
    m_appear->setStartValue(0);
    m_appear->setEndValue(total);
    m_appear->setDuration(total);
    // The clock itself must not ease: progress() applies the curve to each row's own share of the
    // time.
    m_appear->setEasingCurve(QEasingCurve::Linear);
    m_appear->start();
}

// Rows are at 0 before start() and at 1 once the clock has finished. In between each row runs its
// own stretch: if the duration were 200 ms, row 2 would wait 80 ms and be at t = 0.5 after 180 ms,
// before the curve is applied.
double ListRowEffects::progress(int row) const
{
    if (m_appeared)
        return 1;
    if (!m_started)
        return 0;
    const int delay = m_reduced ? 0 : StaggeredAppear::delayForIndex(row);
    const double t = std::clamp(double(m_appear->currentTime() - delay) / m_durationMs, 0.0, 1.0);
    return m_curve.valueForProgress(t);
}

double ListRowEffects::opacity(int row) const
{
    // An easing curve may overshoot its ends; opacity is held within 0 to 1, while offset() lets
    // an overshoot through.
    return std::clamp(progress(row), 0.0, 1.0);
}

double ListRowEffects::offset(int row) const
{
    return m_reduced ? 0.0 : 6.0 * (1.0 - progress(row));
}

double ListRowEffects::tintOpacity(const QModelIndex& index) const
{
    if (!index.isValid() || !index.flags().testFlag(Qt::ItemIsEnabled))
        return 0;
    // Asked before the leaving row, so a row entered again while its old tint still fades out
    // follows the new fade.
    if (index == QModelIndex(m_hovered))
        return 0.04 * m_in;
    if (index == QModelIndex(m_leaving))
        return 0.04 * m_out;
    return 0;
}

void ListRowEffects::paintHover(QPainter& painter, const QRectF& rect, const QModelIndex& index) const
{
    const double tint = tintOpacity(index);
    if (tint <= 0)
        return;
    painter.save();
    // paintHoverTint() already paints at 0.04, so the division leaves the bare progress: m_in =
    // 0.5 gives a tint of 0.02, a painter opacity of 0.5 and again 0.02 on screen.
    painter.setOpacity(painter.opacity() * tint / 0.04);
    paintHoverTint(painter, rect, m_radius);
    painter.restore();
}

// Moves the tint from one row to another. A disabled row counts as no row, and an unchanged row
// returns early, so moving the pointer within a row does not restart its fade.
void ListRowEffects::setHovered(const QModelIndex& index)
{
    const QModelIndex shown = index.isValid() && index.flags().testFlag(Qt::ItemIsEnabled) ? index : QModelIndex();
    if (shown == QModelIndex(m_hovered))
        return;
    if (m_hovered.isValid()) {
        // The old row fades out from the strength it had reached, so m_in has to be read before it
        // is reset below. There is room for one leaving row: moving on quickly cuts the previous
        // fade short.
        m_leaving = m_hovered;
        Motion::run(*m_hoverOut, Motion::pick(Motion::quick), m_in, 0.0);
    }
    m_hovered = shown;
    m_in = 0;
    if (shown.isValid())
        Motion::run(*m_hoverIn, Motion::pick(Motion::quick), 0.0, 1.0);
    else
        m_hoverIn->stop();
    if (m_viewport)
        m_viewport->update();
}

bool ListRowEffects::eventFilter(QObject* object, QEvent* event)
{
    if (!m_viewport)
        return QObject::eventFilter(object, event);
    if (object == m_view && event->type() == QEvent::Show && !m_started)
        start();
    if (object == m_viewport) {
        switch (event->type()) {
        case QEvent::MouseMove:
            setHovered(m_view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
            break;
        // One pointer movement can arrive both as a mouse and as a hover event; the repeat ends at
        // the check in setHovered().
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
            setHovered(m_view->indexAt(static_cast<QHoverEvent*>(event)->position().toPoint()));
            break;
        case QEvent::Leave:
        case QEvent::HoverLeave:
            setHovered({});
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(object, event);
}

// Deleting a running animation emits no finished signal, so the `done` of an interrupted fade is
// not called.
void fadeWidget(QWidget* widget, double from, double to, std::function<void()> done)
{
    // One fade per widget: the running one stops where it is.
    for (QVariantAnimation* running :
         widget->findChildren<QVariantAnimation*>(QStringLiteral("fadeWidget"), Qt::FindDirectChildrenOnly))
        delete running;
    auto* effect = new FadeShiftEffect(widget);
    effect->setOpacity(from);
    widget->setGraphicsEffect(effect);
    auto* animation = new QVariantAnimation(widget);
    animation->setObjectName(QStringLiteral("fadeWidget"));
    // The effect is the context of this connection: if another effect takes its place and deletes
    // it, the animation no longer reaches it.
    QObject::connect(animation, &QVariantAnimation::valueChanged, effect,
                     [effect](const QVariant& value) { effect->setOpacity(value.toDouble()); });
    QObject::connect(animation, &QVariantAnimation::finished, widget, [widget, animation, done = std::move(done)] {
        widget->setGraphicsEffect(nullptr);
        // Deleted later, because the animation is still emitting its signal at this point.
        animation->deleteLater();
        if (done)
            done();
    });
    Motion::run(*animation, Motion::pick(Motion::gentle), from, to);
}

void paintHoverTint(QPainter& painter, const QRectF& rect, double cornerRadius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(Palette::ink(), 0.04));
    painter.drawPath(roundedShape(rect, cornerRadius));
    painter.restore();
}

// ---- HoverTint ----------------------------------------------------------------------

HoverTint::HoverTint(QWidget* widget, double cornerRadius, bool lifts)
    : QObject(widget), m_widget(widget), m_radius(cornerRadius), m_lifts(lifts),
      m_animation(new QVariantAnimation(this))
{
    widget->installEventFilter(this);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        if (m_widget)
            m_widget->update();
    });
}

// Reaches 0.04 at full progress; a disabled widget gives 0 whatever the progress.
double HoverTint::tintOpacity() const
{
    return m_widget && m_widget->isEnabled() ? 0.04 * m_progress : 0.0;
}

double HoverTint::scale() const
{
    return m_lifting && m_widget && m_widget->isEnabled() ? 1.0 + (lift - 1.0) * m_progress : 1.0;
}

QRectF HoverTint::tintRect() const
{
    if (!m_widget)
        return {};
    const QRectF whole(m_widget->rect());
    if (!m_lifts)
        return whole;
    // At rest the surface lies 1 % inside the widget; lifted it fills it.
    const double factor = scale() / lift;
    // At rest the factor is 1 / lift and at full lift it is 1, so the surface grows up to the
    // widget's edge and not past it, where it would be clipped.
    const QSizeF size(whole.width() * factor, whole.height() * factor);
    QRectF shown(QPointF(), size);
    shown.moveCenter(whole.center());
    return shown;
}

void HoverTint::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    // Decided on entering only, so a surface that has grown also shrinks back if the motion
    // setting changes in between.
    if (hovering)
        m_lifting = m_lifts && !ReduceMotion::isOn();
    // Starting from the current progress lets a pointer that turns back midway reverse the fade
    // without a jump.
    Motion::run(*m_animation, Motion::pick(Motion::quick), m_progress, hovering ? 1.0 : 0.0);
}

bool HoverTint::eventFilter(QObject* object, QEvent* event)
{
    if (object != m_widget)
        return QObject::eventFilter(object, event);
    switch (event->type()) {
    case QEvent::Enter:
        if (m_widget->isEnabled())
            setHovering(true);
        break;
    case QEvent::Leave:
        setHovering(false);
        break;
    case QEvent::EnabledChange:
        if (!m_widget->isEnabled()) {
            // Reset at once and without a fade, so a later Enter begins from zero.
            m_hovering = false;
            m_animation->stop();
            m_progress = 0;
            m_widget->update();
        }
        break;
    case QEvent::Paint:
        // Behind the content: painted before the widget paints itself.
        if (tintOpacity() > 0) {
            QPainter painter(m_widget);
            // Only the progress goes in here, as paintHoverTint() brings the 0.04 itself.
            painter.setOpacity(m_progress);
            paintHoverTint(painter, tintRect(), m_radius * scale());
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(object, event);
}

// ---- HoverOutline -------------------------------------------------------------------

HoverOutline::HoverOutline(QWidget* widget, double cornerRadius, std::function<void(bool)> hovering)
    : QWidget(widget), m_widget(widget), m_radius(cornerRadius), m_hoveringChanged(std::move(hovering)),
      m_animation(new QVariantAnimation(this))
{
    // The overlay covers the whole widget and would otherwise take its clicks and hover.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(widget->rect());
    widget->installEventFilter(this);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
    raise();
    show();
}

bool HoverOutline::eventFilter(QObject* object, QEvent* event)
{
    if (object == m_widget) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize) {
            // No layout manages the overlay, so it takes the widget's size itself; raise() puts it
            // back above children added since.
            setGeometry(m_widget->rect());
            raise();
        } else if (type == QEvent::Enter || type == QEvent::Leave) {
            const bool hovering = type == QEvent::Enter;
            if (hovering != m_hovering) {
                m_hovering = hovering;
                if (m_hoveringChanged)
                    m_hoveringChanged(hovering);
                raise();
                Motion::run(*m_animation, Motion::pick(Motion::quick), m_progress, hovering ? 1.0 : 0.0);
            }
        }
    }
    return QWidget::eventFilter(object, event);
}

void HoverOutline::paintEvent(QPaintEvent*)
{
    if (m_progress <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::withOpacity(Palette::ink(), outlineOpacity()), 1));
    // A 1 px line whose outer edge is the widget's edge.
    painter.drawPath(roundedShape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), std::max(0.0, m_radius - 0.5)));
}

// ---- FocusRing ----------------------------------------------------------------------

namespace detail_appear {
/// The ring's overlay reaches one pixel past the ring's outer edge.
constexpr int ringMargin = FocusRing::outside + FocusRing::lineWidth / 2 + 1;
} // namespace detail_appear

// Created beside the widget and not inside it: a child is clipped to its parent's area, and this
// ring reaches outside the widget.
FocusRing::FocusRing(QWidget* widget, double cornerRadius, bool focused)
    : QWidget(widget->parentWidget()), m_widget(widget), m_radius(cornerRadius), m_focused(focused)
{
    setObjectName(QStringLiteral("FocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    watchAncestors();
    // Goes with its widget.
    connect(widget, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

void FocusRing::setFocused(bool focused)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    watchAncestors();
    follow();
}

// Rebuilds the list from nothing, so ancestors the widget has left stop reporting here. The walk
// runs from the widget up to and including its window, since a move or hide at any of these levels
// can affect the ring.
void FocusRing::watchAncestors()
{
    for (const QPointer<QWidget>& watched : std::as_const(m_watched))
        if (watched)
            watched->removeEventFilter(this);
    m_watched.clear();
    // Only a shown ring follows them; every ring of a long list watching
    // the whole window would slow every event of its page.
    if (!m_focused)
        return;
    for (QWidget* each = m_widget; each; each = each->isWindow() ? nullptr : each->parentWidget()) {
        each->installEventFilter(this);
        m_watched.append(each);
    }
}

// Climbs from the parent to the first ancestor with room for the ring and its margin, and gives
// the widget's rectangle in that ancestor's coordinates. At the window or a scroll area's viewport
// it settles for what is there, and the ring may be cut. The widget must have a parent, which
// follow() checks beforehand.
QWidget* FocusRing::host(QRect* area) const
{
    using detail_appear::ringMargin;
    const QMargins reach(ringMargin, ringMargin, ringMargin, ringMargin);
    QWidget* candidate = m_widget->parentWidget();
    QRect rect = m_widget->geometry();
    while (!candidate->rect().contains(rect + reach) && !candidate->isWindow()) {
        QWidget* above = candidate->parentWidget();
        // A scroll area's viewport cuts what lies outside it on purpose.
        if (!above || qobject_cast<const QAbstractScrollArea*>(above))
            break;
        // Changes to the next ancestor's coordinates: x 10 inside a candidate that stands at x 50
        // becomes x 60.
        rect.translate(candidate->pos());
        candidate = above;
    }
    *area = rect;
    return candidate;
}

// Brings host, geometry and visibility up to date in one go, so it can be called after any change
// and however often.
void FocusRing::follow()
{
    if (!m_widget)
        return;
    if (!m_focused) {
        hide();
        return;
    }
    QRect area;
    QWidget* const shownIn = m_widget->parentWidget() ? host(&area) : nullptr;
    // setParent() hides a widget, so the show() further down is needed; an unchanged host skips
    // the move.
    if (shownIn && parentWidget() != shownIn)
        setParent(shownIn);
    const bool shows = shownIn && m_widget->isVisible();
    if (!shows) {
        hide();
        return;
    }
    using detail_appear::ringMargin;
    setGeometry(area.adjusted(-ringMargin, -ringMargin, ringMargin, ringMargin));
    // Puts the ring above its siblings in the host, which could otherwise cover it.
    raise();
    show();
    update();
}

bool FocusRing::eventFilter(QObject* object, QEvent* event)
{
    if (object->isWidgetType()) {
        switch (event->type()) {
        // A new parent anywhere in the chain means other ancestors, so the filters are renewed
        // before the ring is placed.
        case QEvent::ParentChange:
            watchAncestors();
            follow();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(object, event);
}

void FocusRing::paintEvent(QPaintEvent*)
{
    if (!m_focused || !m_widget)
        return;
    using detail_appear::ringMargin;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::accent(), lineWidth));
    // The widget's rectangle seen from the overlay, ringMargin in from each edge, matching the
    // geometry that follow() sets.
    const QRectF content(ringMargin, ringMargin, m_widget->width(), m_widget->height());
    painter.drawPath(roundedShape(content.adjusted(-outside, -outside, outside, outside), ringRadius()));
}

// ---- WindowReader -------------------------------------------------------------------

WindowReader::WindowReader(QWidget* widget, std::function<void(QWidget*)> found)
    : QObject(widget), m_widget(widget), m_found(std::move(found))
{
    widget->installEventFilter(this);
    schedule();
}

void WindowReader::schedule()
{
    // Merges requests: a ParentChange and a Show in the same pass of the event loop lead to one
    // call.
    if (std::exchange(m_pending, true))
        return;
    // The reader belongs to the widget: once the widget is gone, so is
    // the call.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the callback, so a change that the callback itself causes is scheduled
        // again.
        m_pending = false;
        if (m_widget && m_found)
            m_found(m_widget->window());
    });
}

bool WindowReader::eventFilter(QObject* object, QEvent* event)
{
    // Either event can mean another window, so the callback may run several times in the widget's
    // life.
    if (object == m_widget && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
        schedule();
    return QObject::eventFilter(object, event);
}

} // namespace quorvel
