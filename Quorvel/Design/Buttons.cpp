/*
 * Turns hover, press, selection and enabled state into colours and paints the buttons from them.
 * Input events and the pressed and released signals reach `lookChanged`, which asks the subclass
 * for `currentLook` and animates the fill towards it; each animation step stores the shown fill
 * and asks for a repaint. `paintEvent` then fetches the look again, swaps in the shown fill and
 * hands a scaled rectangle to `paintFace`. So only the fill glides, while label, outline, opacity
 * and scale jump with the state. Link buttons stand apart and repaint without animation.
 */
#include "Quorvel/Design/Buttons.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

namespace quorvel {

// Pressed outranks hovered: a button held down under the pointer gets 0.78, not 0.9. This opacity
// sits in the fill colour alone, so the label keeps its full colour.
ButtonLook PrimaryButtonStyle::look(bool hovered, bool pressed)
{
    const double opacity = pressed ? 0.78 : (hovered ? 0.9 : 1.0);
    return {Palette::withOpacity(Palette::inkStrong(), opacity), Palette::clear(), Palette::paper()};
}

QFont PrimaryButtonStyle::font()
{
    return Font::text(14, Font::Weight::semibold);
}

// The outline follows hover alone: a press from the keyboard with the pointer elsewhere turns the
// fill to `rule` but keeps the hairline.
ButtonLook SecondaryButtonStyle::look(bool hovered, bool pressed)
{
    const QColor fill = pressed ? Palette::rule() : (hovered ? Palette::well() : Palette::paper());
    const QColor outline = hovered ? Palette::withOpacity(Palette::inkMuted(), 0.35) : Palette::hairline();
    return {fill, outline, Palette::ink()};
}

QFont SecondaryButtonStyle::font()
{
    return Font::text(13, Font::Weight::semibold);
}

// Fill and label are chosen separately. For the fill, pressed beats selected and selected beats
// hovered; for the label, selected beats hovered and pressed has no say. A selected button held
// down thus shows `rule` behind a symbol still in `tint`.
ButtonLook ToolbarIconButtonStyle::look(bool hovered, bool pressed, bool isSelected, const QColor& tint)
{
    QColor fill = Palette::clear();
    if (pressed)
        fill = Palette::rule();
    else if (isSelected)
        fill = Palette::accentTint();
    else if (hovered)
        fill = Palette::well();
    const QColor label = isSelected ? tint : (hovered ? Palette::ink() : Palette::inkMuted());
    return {fill, Palette::clear(), label};
}

QFont ToolbarIconButtonStyle::font()
{
    return Font::text(15, Font::Weight::medium);
}

// `currentLook` is pure virtual at this point, so the constructor must not ask for it; the shown
// fill stays invalid until the first `lookChanged` or paint sets it.
ButtonChrome::ButtonChrome(double disabledOpacity, QWidget* parent)
    : QAbstractButton(parent), m_disabledOpacity(disabledOpacity)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    connect(&m_fillAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shownFill = value.value<QColor>();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, &ButtonChrome::lookChanged);
    connect(this, &QAbstractButton::released, this, &ButtonChrome::lookChanged);
}

double ButtonChrome::scale() const
{
    return (isDown() && !ReduceMotion::isOn()) ? 0.97 : 1.0;
}

void ButtonChrome::lookChanged()
{
    const QColor target = currentLook().fill;
    // With no fill shown yet, or the button not visible, a transition would have no start or no
    // viewer, so the target is taken at once.
    if (!m_shownFill.isValid() || !isVisible()) {
        m_shownFill = target;
        update();
        return;
    }
    // Colours follow the quick spring also under reduce motion; only the
    // scale is dropped then.
    m_fillAnimation.stop();
    // Starting from the colour on screen, not from the former target, avoids a jump when the state
    // changes midway: leaving during the hover fade turns back from the mixed colour.
    m_fillAnimation.setStartValue(m_shownFill);
    m_fillAnimation.setEndValue(target);
    m_fillAnimation.setDuration(Motion::quick.durationMs());
    m_fillAnimation.setEasingCurve(Motion::quick.curve());
    m_fillAnimation.start();
    update();
}

void ButtonChrome::enterEvent(QEnterEvent* event)
{
    // Set before `lookChanged`, which reads it through `showsHover`; the other way round the fill
    // would head for the state just left.
    m_hovering = true;
    lookChanged();
    QAbstractButton::enterEvent(event);
}

void ButtonChrome::leaveEvent(QEvent* event)
{
    m_hovering = false;
    lookChanged();
    QAbstractButton::leaveEvent(event);
}

void ButtonChrome::changeEvent(QEvent* event)
{
    // Enabling or disabling can switch hover on or off under a resting pointer, as `showsHover`
    // needs both; the repaint also picks up the new opacity.
    if (event->type() == QEvent::EnabledChange)
        lookChanged();
    QAbstractButton::changeEvent(event);
}

void ButtonChrome::paintEvent(QPaintEvent*)
{
    if (!m_shownFill.isValid())
        m_shownFill = currentLook().fill;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    const QRectF full = rect();
    const double s = scale();
    // Only the drawing shrinks; widget size and click area stay. A 100 by 40 button held down is
    // drawn 97 by 38.8, centred, leaving 1.5 at each side and 0.6 above and below.
    QRectF r(0, 0, full.width() * s, full.height() * s);
    r.moveCenter(full.center());
    ButtonLook look = currentLook();
    look.fill = m_shownFill;
    paintFace(painter, r, look);
}

PrimaryButton::PrimaryButton(const QString& title, QWidget* parent)
    : ButtonChrome(PrimaryButtonStyle::disabledOpacity, parent)
{
    setText(title);
    setFont(PrimaryButtonStyle::font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ButtonLook PrimaryButton::currentLook() const
{
    return PrimaryButtonStyle::look(showsHover(), isDown());
}

QSize PrimaryButton::sizeHint() const
{
    // Rounded up before the insets are added, so the label is not clipped: text 61.2 wide gives 62
    // + 40 = 102.
    return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 40, 40};
}

void PrimaryButton::paintFace(QPainter& painter, const QRectF& rect, const ButtonLook& look)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill);
    painter.drawPath(capsuleShape(rect));
    painter.setPen(look.label);
    painter.setFont(font());
    painter.drawText(rect, Qt::AlignCenter, text());
}

SecondaryButton::SecondaryButton(const QString& title, QWidget* parent)
    : ButtonChrome(SecondaryButtonStyle::disabledOpacity, parent)
{
    setText(title);
    setFont(SecondaryButtonStyle::font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ButtonLook SecondaryButton::currentLook() const
{
    return SecondaryButtonStyle::look(showsHover(), isDown());
}

QSize SecondaryButton::sizeHint() const
{
    return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 32, 34};
}

void SecondaryButton::paintFace(QPainter& painter, const QRectF& rect, const ButtonLook& look)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill);
    painter.drawPath(capsuleShape(rect));
    // Half the shorter side is the capsule's own radius, so the stroke follows the filled edge: 17
    // at a height of 34.
    strokeInside(painter, rect, std::min(rect.width(), rect.height()) / 2, look.outline, 1);
    painter.setPen(look.label);
    painter.setFont(font());
    painter.drawText(rect, Qt::AlignCenter, text());
}

ToolbarIconButton::ToolbarIconButton(const QString& symbol, const QString& title, double size, QWidget* parent)
    : ButtonChrome(ToolbarIconButtonStyle::disabledOpacity, parent), m_symbol(symbol), m_size(size),
      m_tint(Palette::accent())
{
    setAccessibleName(title);
    setToolTip(title);
    setFont(ToolbarIconButtonStyle::font());
    setFixedSize(int(size), int(size));
}

void ToolbarIconButton::setSymbol(const QString& symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void ToolbarIconButton::setSelected(bool selected)
{
    m_selected = selected;
    // Selection changes the fill too, so it takes the animated path; a new tint reaches only the
    // label, for which `setTint` just repaints.
    lookChanged();
}

void ToolbarIconButton::setTint(const QColor& tint)
{
    m_tint = tint;
    update();
}

ButtonLook ToolbarIconButton::currentLook() const
{
    return ToolbarIconButtonStyle::look(showsHover(), isDown(), m_selected, m_tint);
}

QSize ToolbarIconButton::sizeHint() const
{
    return {int(m_size), int(m_size)};
}

void ToolbarIconButton::paintFace(QPainter& painter, const QRectF& rect, const ButtonLook& look)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill);
    painter.drawPath(roundedShape(rect, 8));
    // The font serves only as the symbol's size here. Qt reports -1 for a font sized in points, so
    // it must be set in pixels.
    const double glyph = font().pixelSize();
    QRectF icon(0, 0, glyph, glyph);
    icon.moveCenter(rect.center());
    Symbols::paint(painter, icon, m_symbol, look.label);
}

ToolbarMenuButton::ToolbarMenuButton(const QString& symbol, const QString& title, QMenu* menu, double size,
                                     QWidget* parent)
    : ToolbarIconButton(symbol, title, size, parent), m_menu(menu)
{
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (!m_menu)
            return;
        // At once, below the button; the menu takes the mouse from here.
        setDown(false);
        m_menu->popup(mapToGlobal(QPoint(0, height())));
    });
}

LinkButton::LinkButton(const QString& title, bool destructive, QWidget* parent)
    : QAbstractButton(parent), m_destructive(destructive)
{
    setText(title);
    setFont(Font::text(12, Font::Weight::semibold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

QColor LinkButton::labelColour() const
{
    const QColor base = m_destructive ? Palette::alert() : Palette::accent();
    return Palette::withOpacity(base, isDown() ? 0.6 : 1.0);
}

QSize LinkButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // One spare pixel on top of the rounding: a label 40.3 wide asks for 41 + 1 = 42.
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + 1, int(std::ceil(metrics.height()))};
}

void LinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    painter.setPen(labelColour());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace quorvel
