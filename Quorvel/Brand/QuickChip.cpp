#include "Quorvel/Brand/QuickChip.h"

#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Surface.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel {

QuickChipStyle::Look QuickChipStyle::look(bool isSelected, bool outlined, bool hoveredOrPressed)
{
    if (isSelected)
        return {Palette::ink(), Palette::clear(), Palette::paper()};
    const QColor fill = hoveredOrPressed ? Palette::rule() : (outlined ? Palette::paper() : Palette::well());
    return {fill, outlined ? Palette::hairline() : Palette::clear(), Palette::ink()};
}

QuickChip::QuickChip(const QString& title, bool isSelected, bool outlined, QWidget* parent)
    : QAbstractButton(parent), m_selected(isSelected), m_outlined(outlined)
{
    setText(title);
    setFont(Font::text(13, Font::Weight::semibold));
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

void QuickChip::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void QuickChip::setTitle(const QString& title)
{
    setText(title);
    updateGeometry();
    update();
}

QuickChipStyle::Look QuickChip::currentLook() const
{
    return QuickChipStyle::look(m_selected, m_outlined, (m_hovering && isEnabled()) || isDown());
}

QSize QuickChip::sizeHint() const
{
    return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 24, 30};
}

void QuickChip::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void QuickChip::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void QuickChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto look = currentLook();
    const QRectF r = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill);
    painter.drawPath(capsuleShape(r));
    strokeInside(painter, r, r.height() / 2, look.edge, 1);
    painter.setPen(look.label);
    painter.setFont(font());
    painter.drawText(r, Qt::AlignCenter, text());
}

} // namespace quorvel
