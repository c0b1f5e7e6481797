/*
 * Draws one named symbol at a fixed point size in the middle of the widget; set() swaps name and
 * colour, while size and frame stay as constructed.
 */
#include "Quorvel/Components/SymbolGlyph.h"

#include "Quorvel/Design/Symbols.h"

#include <QPainter>

namespace quorvel {

SymbolGlyph::SymbolGlyph(QString name, double pointSize, QColor colour, QSize frame, QWidget* parent)
    : QWidget(parent), m_name(std::move(name)), m_size(pointSize), m_colour(std::move(colour))
{
    // Built from m_name because the name parameter has been moved from by now.
    setObjectName(QStringLiteral("glyph:") + m_name);
    setFixedSize(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolGlyph::set(const QString& name, const QColor& colour)
{
    m_name = name;
    m_colour = colour;
    setObjectName(QStringLiteral("glyph:") + m_name);
    update();
}

void SymbolGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paintAt(painter, QRectF(rect()).center(), m_size, m_name, m_colour);
}

} // namespace quorvel
