#pragma once

// The chip look of every chip row: capsule 30 high, Hanken Grotesk 13
// semibold, `ink` fill when selected; otherwise `rule` while hovered or
// pressed, `paper` with a hairline edge when outlined, else `well`.

#include <QAbstractButton>
#include <QColor>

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
    QuickChipStyle::Look currentLook() const;
    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected;
    bool m_outlined;
    bool m_hovering = false;
};

} // namespace quorvel
