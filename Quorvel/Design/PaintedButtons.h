#pragma once

// Pointer handling of buttons that a widget paints itself (trail stations,
// stepper steps): which button is under the pointer, its hover wash fading
// in and out with the quick spring, which one is held down, the pointing-hand
// cursor over a button, and the click: a press and a release over the same
// button. The helper watches the widget's mouse events; presses outside
// every button pass on to the widget's parents.

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>
#include <optional>

class QWidget;

namespace quorvel {

class PaintedButtons : public QObject {
    Q_OBJECT
public:
    /// The enabled button at a point of the widget, none where there is none.
    using ButtonAt = std::function<std::optional<qsizetype>(const QPointF&)>;

    /// `followsReduceMotion`: the wash changes as the 0.2 s ease-in-out while
    /// reduce motion is on (else always with the spring).
    PaintedButtons(QWidget* widget, ButtonAt buttonAt, std::function<void(qsizetype)> clicked,
                   bool followsReduceMotion);

    std::optional<qsizetype> hovered() const { return m_hovered; }
    std::optional<qsizetype> pressed() const { return m_pressed; }
    /// Pressed, and the pointer still over it: drawn pressed.
    bool isHeld(qsizetype index) const { return m_pressed == index && m_inside; }
    /// The hover wash of a button as drawn, 0 … 1.
    double wash(qsizetype index) const { return m_wash.value(index); }
    /// The widget's buttons changed (their number, or which are enabled):
    /// hover and press are checked again where the pointer is.
    void buttonsChanged(qsizetype count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHovered(std::optional<qsizetype> button);

    QPointer<QWidget> m_widget;
    ButtonAt m_buttonAt;
    std::function<void(qsizetype)> m_clicked;
    bool m_followsReduceMotion;
    std::optional<QPointF> m_pointer;
    std::optional<qsizetype> m_hovered;
    std::optional<qsizetype> m_pressed;
    bool m_inside = false;
    QList<double> m_wash;
    QList<double> m_washFrom;
    QList<double> m_washTo;
    QVariantAnimation m_animation;
};

} // namespace quorvel
