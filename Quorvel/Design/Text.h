#pragma once

// Labels in the design system's fonts and colours.

#include <QColor>
#include <QFont>
#include <QLabel>

namespace quorvel {

/// A label with the font and text colour set (plain text, no rich text).
QLabel* makeLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);
/// Sets a label's text colour.
void setLabelColour(QLabel* label, const QColor& colour);
/// The text colour a label was given.
QColor labelColour(const QLabel* label);
/// A font with letter spacing (kerning) in logical pixels.
QFont kerned(QFont font, double spacing);

} // namespace quorvel
