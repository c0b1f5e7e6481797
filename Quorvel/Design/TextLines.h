#pragma once

// Text set in at most a given number of lines, the last one cut with "…"
// when the text needs more.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace quorvel {

/// The lines of `text` in `font` at `width`: broken at word boundaries (or
/// anywhere a word is too long), at most `maximumLines`; the last takes the
/// rest of the text, cut with "…" at its end when it does not fit. Line
/// breaks in the text are kept. None for an empty text or no width.
QStringList clampedLines(const QString& text, const QFont& font, int width, int maximumLines);

/// A text drawn in at most `lineLimit` lines at the widget's width, as
/// `clampedLines` sets it, leading-aligned (mirrored right to left); its
/// height follows its width.
class ClampedText : public QWidget {
    Q_OBJECT
public:
    ClampedText(const QString& text, const QFont& font, const QColor& colour, int lineLimit, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    int lineLimit() const { return m_lineLimit; }
    const QColor& colour() const { return m_colour; }
    void setColour(const QColor& colour);
    /// The lines shown at `width`.
    QStringList lines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int lineHeight() const;
    QString m_text;
    QFont m_font;
    QColor m_colour;
    int m_lineLimit;
};

} // namespace quorvel
