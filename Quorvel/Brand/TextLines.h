#pragma once

// Text set in at most a given number of lines, the last one cut with "…"
// when the text needs more.

#include <QFont>
#include <QString>
#include <QStringList>

namespace quorvel {

/// The lines of `text` in `font` at `width`: broken at word boundaries (or
/// anywhere a word is too long), at most `maximumLines`; the last takes the
/// rest of the text, cut with "…" at its end when it does not fit. Line
/// breaks in the text are kept. None for an empty text or no width.
QStringList clampedLines(const QString& text, const QFont& font, int width, int maximumLines);

} // namespace quorvel
