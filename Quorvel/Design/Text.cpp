#include "Quorvel/Design/Text.h"

#include <algorithm>

namespace quorvel {

namespace {

// A layout asks a label's height for the width of its cell, also where the
// label's maximum width keeps it narrower: a wrapping text then breaks into
// more lines than that height holds and is cut at top and bottom. The
// height here is the one at the width the label will really have.
class LabelWithinItsWidth : public QLabel {
public:
    using QLabel::QLabel;
    int heightForWidth(int width) const override { return QLabel::heightForWidth(std::min(width, maximumWidth())); }
};

} // namespace

QLabel* makeLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new LabelWithinItsWidth(text, parent);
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
