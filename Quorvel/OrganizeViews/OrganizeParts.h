#pragma once

// Small drawing parts the organize screens share: the 1 px hairline rule of
// their tables and a one-line text truncated in the middle (paths and
// details, whose start and end both matter).

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace quorvel {

/// A 1 px line in the hairline colour over the full width.
class HairlineRule : public QWidget {
    Q_OBJECT
public:
    explicit HairlineRule(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// One line of plain text, shortened in the middle with "…" when too wide.
class MiddleElidedText : public QWidget {
    Q_OBJECT
public:
    MiddleElidedText(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    /// The text as drawn at the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_colour;
};

} // namespace quorvel
