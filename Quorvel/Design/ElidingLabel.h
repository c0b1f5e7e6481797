#pragma once

// A one-line label that never sets its row's width.

#include "Quorvel/Design/Text.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

namespace quorvel {

/// As wide as its whole text where there is room, cut with "…" at its end
/// where there is not. `text()` is what it shows, `fullText()` what it was
/// given (also its accessible name).
class ElidingLabel : public QLabel {
public:
    ElidingLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setFont(font);
        setLabelColour(this, colour);
        setWordWrap(false);
        setFullText(text);
    }

    void setFullText(const QString& text)
    {
        if (text == m_fullText)
            return;
        m_fullText = text;
        setAccessibleName(text);
        elide();
        updateGeometry();
    }
    const QString& fullText() const { return m_fullText; }

    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        return {fontMetrics().horizontalAdvance(m_fullText) + 1 + margins.left() + margins.right(),
                fontMetrics().height() + margins.top() + margins.bottom()};
    }
    QSize minimumSizeHint() const override
    {
        // Room for the first letter and "…".
        const QMargins margins = contentsMargins();
        const int least = std::min(fontMetrics().horizontalAdvance(m_fullText.left(1) + QStringLiteral("…")),
                                   fontMetrics().horizontalAdvance(m_fullText));
        return {least + 1 + margins.left() + margins.right(), sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        m_sized = true;
        elide();
    }

private:
    /// The shown text follows the width; the size hints stay those of the
    /// whole text, so cutting it never changes the width it is given.
    /// Before a layout gave it a width it shows the whole text.
    void elide()
    {
        const QString shown = m_sized
            ? fontMetrics().elidedText(m_fullText, Qt::ElideRight, std::max(0, contentsRect().width()))
            : m_fullText;
        if (shown != QLabel::text())
            QLabel::setText(shown);
    }

    QString m_fullText;
    bool m_sized = false;
};

} // namespace quorvel
