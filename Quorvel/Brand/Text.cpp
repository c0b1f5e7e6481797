#include "Quorvel/Brand/Text.h"

namespace quorvel {

QLabel* makeLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setLabelColour(label, colour);
    return label;
}

void setLabelColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    // A label inside a button takes the button's foreground role.
    palette.setColor(QPalette::ButtonText, colour);
    label->setPalette(palette);
}

QColor labelColour(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

QFont kerned(QFont font, double spacing)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

} // namespace quorvel
