#pragma once

// The platform symbol names used across the application ("film",
// "checkmark.circle.fill", "sun.horizon", …) mapped to our own small line
// icons, drawn from SVG in any palette colour. One table for the whole app.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPointF>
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
/// The square a symbol takes when set like a glyph of the system font at
/// `pointSize`, centred on `centre`.
QRectF frameAt(const QPointF& centre, double pointSize);
/// Draws the symbol as a glyph of the system font at `pointSize`, centred
/// on `centre`. Rendered pictures are kept, so drawing the same small
/// symbol many times a frame stays cheap.
void paintAt(QPainter& painter, const QPointF& centre, double pointSize, const QString& name, const QColor& colour);
/// Draws a picture made at its device pixel ratio with its top-left corner
/// on the device pixel nearest `topLeft` (painter moved only, not scaled),
/// so it is copied sharp instead of resampled.
void drawOnPixelGrid(QPainter& painter, const QPointF& topLeft, const QImage& picture);
/// The symbol as an icon of `side` logical pixels.
QIcon icon(const QString& name, const QColor& colour, int side = 16);

} // namespace quorvel::Symbols
