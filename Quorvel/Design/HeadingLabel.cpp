/*
 * Builds a muted semibold label and finally drops any accessibility interface Qt cached while only
 * the QLabel base existed, so the heading role takes effect.
 */
#include "Quorvel/Design/HeadingLabel.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"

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
