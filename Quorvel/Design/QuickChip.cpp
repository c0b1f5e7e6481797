/*
 * Measures and paints chips in static helpers and wraps them in a button that fades between looks.
 * Changes of selection, hover, press and enabled state lead to follow(), which compares the wanted
 * look with the present goal and then fades, or jumps while the chip is hidden. m_shown is what
 * gets painted, m_from is where the fade began and m_to is where it ends. size() and shownTitle()
 * use the same padding and symbol sums, so these must change together or a chip at its hinted size
 * could cut its title.
 */
#include "Quorvel/Design/QuickChip.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel {

// Selection wins over hover and outline. An absent edge is a transparent colour, so it can fade in
// and out like the others.
QuickChipStyle::Look QuickChipStyle::look(bool isSelected, bool outlined, bool hoveredOrPressed)
{
    if (isSelected)
        return {Palette::ink(), Palette::clear(), Palette::paper()};
    const QColor fill = hoveredOrPressed ? Palette::rule() : (outlined ? Palette::paper() : Palette::well());
    return {fill, outlined ? Palette::hairline() : Palette::clear(), Palette::ink()};
}

QFont QuickChipStyle::font()
{
    return Font::text(13, Font::Weight::semibold);
}

QSize QuickChipStyle::size(const QString& title, const QString& symbol, const QFont& font)
{
    const double extra = symbol.isEmpty() ? 0 : symbolSide + symbolGap;
    // The padding of 24 is added after rounding up: a title 50.3 wide with a symbol gives 70.3,
    // then 71, then 95.
    return {int(std::ceil(QFontMetricsF(font).horizontalAdvance(title) + extra)) + 24, 30};
}

QString QuickChipStyle::shownTitle(const QString& title, const QString& symbol, const QFont& font, double width)
{
    const double extra = symbol.isEmpty() ? 0 : symbolSide + symbolGap;
    const QFontMetricsF metrics(font);
    // Half a pixel of tolerance keeps a rounding difference from cutting a title that fits.
    if (metrics.horizontalAdvance(title) + extra + 24 <= width + 0.5)
        return title;
    // A 30 wide chip with a symbol would leave -14 for the title, so the width is held at zero.
    return metrics.elidedText(title, Qt::ElideRight, std::max(0.0, width - extra - 24));
}

void QuickChipStyle::paint(QPainter& painter, const QRectF& r, const Look& look, const QString& title,
                           const QString& symbol, const QFont& font)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill);
    painter.drawPath(capsuleShape(r));
    strokeInside(painter, r, r.height() / 2, look.edge, 1);
    painter.setFont(font);
    painter.setPen(look.label);
    const QString shown = shownTitle(title, symbol, font, r.width());
    if (symbol.isEmpty()) {
        painter.drawText(r, Qt::AlignCenter, shown);
    } else {
        // Symbol and title together, centred.
        const double titleWidth = QFontMetricsF(font).horizontalAdvance(shown);
        // In a chip from 0 to 120 with a title 50 wide, the group is 70 wide: the symbol starts at
        // 25 and the title at 45.
        const double left = r.center().x() - (symbolSide + symbolGap + titleWidth) / 2;
        Symbols::paint(painter, QRectF(left, r.center().y() - symbolSide / 2, symbolSide, symbolSide), symbol,
                       look.label);
        painter.drawText(QRectF(left + symbolSide + symbolGap, r.top(), titleWidth + 1, r.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
    painter.restore();
}

QuickChip::QuickChip(const QString& title, bool isSelected, bool outlined, QWidget* parent)
    : QAbstractButton(parent), m_selected(isSelected), m_outlined(outlined)
{
    setText(title);
    setFont(QuickChipStyle::font());
    setAttribute(Qt::WA_Hover);
    // As wide as its title, narrower (the title cut) only where its row is.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // isDown() has already changed when these signals arrive, so follow() reads the new state.
    connect(this, &QAbstractButton::pressed, this, &QuickChip::follow);
    connect(this, &QAbstractButton::released, this, &QuickChip::follow);
    m_shown = currentLook();
    m_to = m_shown;
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        m_shown = {Palette::blend(m_from.fill, m_to.fill, t), Palette::blend(m_from.edge, m_to.edge, t),
                   Palette::blend(m_from.label, m_to.label, t)};
        update();
    });
}

void QuickChip::setSelected(bool selected)
{
    m_selected = selected;
    follow();
}

void QuickChip::follow()
{
    const QuickChipStyle::Look target = currentLook();
    // The test is against the goal, not the drawn look, so repeated events during a fade do not
    // restart it.
    if (target == m_to)
        return;
    // Starting from the colours on screen lets a fade turn round midway without a jump.
    m_from = m_shown;
    m_to = target;
    if (!isVisible()) {
        m_animation.stop();
        m_shown = target;
        update();
        return;
    }
    Motion::run(m_animation, Motion::pick(Motion::quick));
}

void QuickChip::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        follow();
}

void QuickChip::setTitle(const QString& title)
{
    setText(title);
    updateGeometry();
    update();
}

// A symbol adds 20 to the hinted width, so the layout has to be told as well as the painting.
void QuickChip::setSymbol(const QString& name)
{
    m_symbol = name;
    updateGeometry();
    update();
}

// Being disabled masks the hover but does not clear m_hovering, so a chip enabled again under the
// pointer regains its hover look.
QuickChipStyle::Look QuickChip::currentLook() const
{
    return QuickChipStyle::look(m_selected, m_outlined, (m_hovering && isEnabled()) || isDown());
}

QSize QuickChip::sizeHint() const
{
    return QuickChipStyle::size(text(), m_symbol, font());
}

QSize QuickChip::minimumSizeHint() const
{
    const QSize whole = sizeHint();
    // A hint of 200 may shrink to 72, while a short chip with a hint of 60 keeps 60 as its
    // minimum.
    return {std::min(whole.width(), leastWidth), whole.height()};
}

void QuickChip::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    follow();
    QAbstractButton::enterEvent(event);
}

void QuickChip::leaveEvent(QEvent* event)
{
    m_hovering = false;
    follow();
    QAbstractButton::leaveEvent(event);
}

void QuickChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QuickChipStyle::paint(painter, rect(), m_shown, text(), m_symbol, font());
}

} // namespace quorvel
