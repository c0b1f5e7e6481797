#pragma once

// The chip look of every chip row: capsule 30 high, Hanken Grotesk 13
// semibold, `ink` fill when selected; otherwise `rule` while hovered or
// pressed, `paper` with a hairline edge when outlined, else `well`. A change
// of the look moves with the quick spring (the 0.2 s ease-in-out under
// reduce motion).

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>

namespace quorvel {

struct QuickChipStyle {
    struct Look {
        QColor fill;
        QColor edge;
        QColor label;
        bool operator==(const Look&) const = default;
    };
    static Look look(bool isSelected, bool outlined, bool hoveredOrPressed);
};

class QuickChip : public QAbstractButton {
    Q_OBJECT
public:
    QuickChip(const QString& title, bool isSelected, bool outlined = true, QWidget* parent = nullptr);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void setTitle(const QString& title);
    /// The look of the chip's state (where the drawing is heading).
    QuickChipStyle::Look currentLook() const;
    /// The look as drawn now.
    const QuickChipStyle::Look& shownLook() const { return m_shown; }
    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    bool m_selected;
    bool m_outlined;
    bool m_hovering = false;
    QuickChipStyle::Look m_shown;
    QuickChipStyle::Look m_from;
    QuickChipStyle::Look m_to;
    QVariantAnimation m_animation;
};

} // namespace quorvel
