#pragma once

// The application's own drawings: the logo mark (large and small), the
// thirteen illustrations and the nine platform logos, as SVG in the
// palette, rendered with QSvgRenderer.

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace quorvel::Artwork {

/// SVG of an image asset by name ("MorvaneMark", "MorvaneMarkSmall",
/// "IlluSichern" … "IlluAuftrag", "PlatformInstagram" … "PlatformUnsplash");
/// empty for an unknown name. The logo marks are single-colour templates
/// drawn in `tint`.
QByteArray svg(const QString& name, const QColor& tint = {});
/// Natural size of an asset (width, height).
QSizeF naturalSize(const QString& name);
/// Renders an asset scaled to fit `rect` with its aspect kept, centred.
/// Returns false for an unknown name.
bool paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& tint = {});

} // namespace quorvel::Artwork
