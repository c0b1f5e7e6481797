#pragma once

// The small coloured capsule with a state word or a count, and the pulsing
// running dot.

#include <QColor>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QPainter;
class QRectF;

namespace quorvel {

class RunningDot : public QWidget {
    Q_OBJECT
public:
    explicit RunningDot(QWidget* parent = nullptr);
    /// Opacity drawn right now (1 … 0.35 while pulsing, 1 under reduce motion).
    double shownOpacity() const { return m_opacity; }
    bool isPulsing() const { return m_pulse.state() == QAbstractAnimation::Running; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double m_opacity = 1;
    QVariantAnimation m_pulse;
};

class StatusPill : public QWidget {
    Q_OBJECT
public:
    enum class Style { status, blocked, review, approved, neutral, ok, warn, alert, running, hint, visible };
    static QColor foreground(Style style);
    static QColor background(Style style);

    StatusPill(const QString& text, Style style, std::optional<QString> symbol = std::nullopt, bool shrinks = false,
               QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    Style style() const { return m_style; }
    std::optional<QString> symbol() const { return m_symbol; }
    bool shrinks() const { return m_shrinks; }
    /// The running dot when one is shown (style `running` without symbol).
    RunningDot* runningDot() const { return m_dot; }
    /// Font size the text is drawn at for the current width (11 … 8.25).
    double textScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    /// The width of a plain pill (no symbol, no dot) showing `text`.
    static double plainWidth(const QString& text);
    /// Paints a plain pill into `area` (for painting delegates of long lists).
    static void paintPlain(QPainter& painter, const QRectF& area, const QString& text, Style style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double naturalWidth() const;
    double leadingWidth() const;
    QString m_text;
    Style m_style;
    std::optional<QString> m_symbol;
    bool m_shrinks;
    RunningDot* m_dot = nullptr;
    double m_shownWidth = -1;
    QVariantAnimation m_widthAnimation;
};

QString toString(StatusPill::Style style);

} // namespace quorvel
