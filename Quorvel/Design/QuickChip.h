#pragma once

// The chip look of every chip row: capsule 30 high, Hanken Grotesk 13
// semibold, `ink` fill when selected; otherwise `rule` while hovered or
// pressed, `paper` with a hairline edge when outlined, else `well`. A change
// of the look moves with the quick spring (the 0.2 s ease-in-out under
// reduce motion). A chip may show a symbol before its title, in the
// label's colour.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QVariantAnimation>

class QPainter;

namespace quorvel {

struct QuickChipStyle {
    struct Look {
        QColor fill;
        QColor edge;
        QColor label;
        bool operator==(const Look&) const = default;
    };
    static Look look(bool isSelected, bool outlined, bool hoveredOrPressed);

    /// The side of a symbol before the title and its gap to the title.
    static constexpr double symbolSide = 14;
    static constexpr double symbolGap = 6;
    static QFont font();
    /// The chip's size for a title (and a symbol, unless empty).
    static QSize size(const QString& title, const QString& symbol, const QFont& font);
    /// The title as a chip `width` wide shows it: whole where it fits, else
    /// cut with "…" (a chip is never wider than its row).
    static QString shownTitle(const QString& title, const QString& symbol, const QFont& font, double width);
    /// Draws a chip in `rect` with `look`; lists that paint their chips
    /// use it too.
    static void paint(QPainter& painter, const QRectF& rect, const Look& look, const QString& title,
                      const QString& symbol, const QFont& font);
};

class QuickChip : public QAbstractButton {
    Q_OBJECT
public:
    QuickChip(const QString& title, bool isSelected, bool outlined = true, QWidget* parent = nullptr);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void setTitle(const QString& title);
    /// The symbol before the title (empty: none).
    void setSymbol(const QString& name);
    const QString& symbol() const { return m_symbol; }
    /// The look of the chip's state (where the drawing is heading).
    QuickChipStyle::Look currentLook() const;
    /// The look as drawn now.
    const QuickChipStyle::Look& shownLook() const { return m_shown; }
    QSize sizeHint() const override;
    /// A chip gives way to a narrow row down to this width, its title cut
    /// with "…"; a long name never widens the page.
    QSize minimumSizeHint() const override;
    static constexpr int leastWidth = 72;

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
    QString m_symbol;
    QuickChipStyle::Look m_shown;
    QuickChipStyle::Look m_from;
    QuickChipStyle::Look m_to;
    QVariantAnimation m_animation;
};

} // namespace quorvel
