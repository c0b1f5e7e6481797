#pragma once

// The roll of a changing number: when a text's number changes, the old text
// slides out and the new one slides in (upwards for a larger number,
// downwards for a smaller one) while they cross-fade, with the gentle
// spring; under reduce motion the texts only cross-fade, in 0.2 s. A text
// without a number (a period, a name) changes at once. `NumberRoll` paints
// into any widget; `RollingLabel` is a one-line label built on it.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QPainter;

namespace quorvel {

class NumberRoll : public QObject {
    Q_OBJECT
public:
    /// `host` is repainted while the roll runs.
    explicit NumberRoll(QWidget* host);
    /// Shows `text`; it rolls in when `number` differs from the number shown
    /// so far and both are given.
    void setText(const QString& text, std::optional<double> number);
    const QString& text() const { return m_text; }
    const std::optional<double>& number() const { return m_number; }
    bool isRolling() const { return m_animation.state() == QAbstractAnimation::Running; }
    const QVariantAnimation& animation() const { return m_animation; }
    /// Paints the text (and, while rolling, the text it replaces) in `rect`,
    /// clipped to it, vertically centred, with the alignment `flags`.
    void paint(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& colour,
               int flags = Qt::AlignLeft | Qt::AlignVCenter) const;

private:
    QPointer<QWidget> m_host;
    QString m_text;
    std::optional<double> m_number;
    QString m_previous;
    /// +1 when the new number is larger (rolls up), −1 when smaller.
    int m_direction = 1;
    double m_progress = 1;
    QVariantAnimation m_animation;
};

/// A one-line text at its ideal size (never truncated or wrapped) whose
/// number changes roll.
class RollingLabel : public QWidget {
    Q_OBJECT
public:
    RollingLabel(const QFont& font, const QColor& colour, QWidget* parent = nullptr);
    void setText(const QString& text, std::optional<double> number);
    QString text() const { return m_roll->text(); }
    const NumberRoll& roll() const { return *m_roll; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    QColor m_colour;
    NumberRoll* m_roll;
};

} // namespace quorvel
