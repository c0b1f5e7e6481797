/*
 * Two painted widgets without child labels: a rule that fills its own rectangle and a text line
 * that is shortened anew at each paint. The line keeps the full text and derives the visible form
 * from the current width, so resizing needs no extra handling.
 */
#include "Quorvel/OrganizeViews/OrganizeParts.h"

#include "Quorvel/Design/Palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel {

HairlineRule::HairlineRule(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The rule is decoration, so clicks pass to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HairlineRule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::hairline());
}

MiddleElidedText::MiddleElidedText(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
    : QWidget(parent), m_text(text), m_colour(colour)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Name and tooltip carry the full text, which stays reachable when the drawn one is shortened.
    setAccessibleName(text);
    setToolTip(text);
}

void MiddleElidedText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    setToolTip(text);
    // The size hint depends on the text, so the layout has to ask again; update() alone would only
    // repaint.
    updateGeometry();
    update();
}

QString MiddleElidedText::shownText() const
{
    return QFontMetricsF(font()).elidedText(m_text, Qt::ElideMiddle, width());
}

QSize MiddleElidedText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up with a spare pixel, so that fractional widths do not cause shortening at the
    // preferred size: 120.3 becomes 122.
    return {int(std::ceil(metrics.horizontalAdvance(m_text))) + 1, int(std::ceil(metrics.height()))};
}

QSize MiddleElidedText::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    // The line may shrink to the ellipsis alone, so a long path does not force its row wide.
    return {int(std::ceil(metrics.horizontalAdvance(QStringLiteral("…")))) + 1, int(std::ceil(metrics.height()))};
}

void MiddleElidedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_colour);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace quorvel
