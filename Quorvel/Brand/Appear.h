#pragma once

// Entrance and hover effects shared by rows and figures: the staggered
// appearance (fade in, 0.04 s later per index step, index clamped to 0…8;
// a 0.2 s ease-in-out under reduce motion) and the hover tint (`ink` at
// 0.04 behind an enabled widget under the pointer).

#include <QGraphicsEffect>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QPainter;

namespace quorvel {

/// Draws a widget at an opacity and moved down by an offset (negative:
/// up), without touching its geometry; for entrances and breathing.
class FadeShiftEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit FadeShiftEffect(QObject* parent = nullptr);
    void setOpacity(double opacity);
    void setOffset(double offset);
    double opacity() const { return m_opacity; }
    double offset() const { return m_offset; }

protected:
    void draw(QPainter* painter) override;

private:
    double m_opacity = 1;
    double m_offset = 0;
};

class StaggeredAppear : public QObject {
    Q_OBJECT
public:
    StaggeredAppear(QWidget* target, int index);
    /// Delay before the fade starts, in milliseconds.
    int delayMs() const { return m_delay; }
    bool hasAppeared() const { return m_shown; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QPointer<QWidget> m_target;
    int m_delay;
    bool m_shown = false;
    QVariantAnimation m_animation;
};

/// Fades a shown widget from opacity `from` to `to` with the standard spring
/// (the 0.2 s ease-in-out under reduce motion); `done` runs at the end. A
/// newer fade of the same widget replaces a running one (whose `done` is
/// dropped).
void fadeWidget(QWidget* widget, double from, double to, std::function<void()> done = {});

/// Paints the hover tint with `cornerRadius` behind a widget's content.
void paintHoverTint(QPainter& painter, const QRectF& rect, double cornerRadius);

} // namespace quorvel
