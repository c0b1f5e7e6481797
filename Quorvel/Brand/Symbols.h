#pragma once

// The platform symbol names used across the application ("film",
// "checkmark.circle.fill", "sun.horizon", …) mapped to our own small line
// icons, drawn from SVG in any palette colour. One table for the whole app.

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace quorvel::Symbols {

/// Whether the table has an icon for the name.
bool has(const QString& name);
/// Every name of the table.
QStringList names();
/// Draws the symbol centred in `rect` (kept square) in `colour`. Unknown
/// names draw a small filled circle, so a missing entry stays visible.
void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& colour);
/// The symbol as an icon of `side` logical pixels.
QIcon icon(const QString& name, const QColor& colour, int side = 16);

} // namespace quorvel::Symbols
