#include "Quorvel/Brand/HeadingLabel.h"

#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"

namespace quorvel {

HeadingLabel::HeadingLabel(const QString& text, int pointSize, QWidget* parent) : QLabel(text, parent)
{
    installPaintedAccessibility();
    setFont(Font::text(pointSize, Font::Weight::semibold));
    setLabelColour(this, Palette::inkMuted());
    setTextFormat(Qt::PlainText);
    setAccessibleName(text);
    adoptPaintedAccessibility(this);
}

} // namespace quorvel
