#pragma once

// A wrapping layout: children at their ideal sizes (size hints) in rows,
// `spacing` between neighbours and between rows. A child goes onto a new row
// when the row already holds one and the row's width, the spacing and the
// child's width together exceed the offered width; a row that is exactly
// full still takes it, and a row's first child is never moved on, however
// wide; it is placed at the offered width. Children sit top-aligned at their
// ideal sizes, rows leading-aligned; nothing is stretched. Without an offered width everything is one row.
// Rows are computed afresh for each measure and each placement.

#include <QLayout>
#include <QList>
#include <QSize>

#include <optional>

namespace quorvel {

class FlowLayout : public QLayout {
public:
    /// One row of the layout's working: the children in it, its top
    /// (relative to the layout's top), its width (children and the spacing
    /// between them) and its height (its tallest child).
    struct Row {
        QList<int> indices;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const Row&) const = default;
    };

    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 8);
    ~FlowLayout() override;

    /// The rows of children of `sizes` for the offered `width` (none: one
    /// row). Always at least one row, empty when there are no children.
    static QList<Row> rows(const QList<QSize>& sizes, std::optional<int> width, int spacing);
    /// The size for an offered width: that width (without one, the widest
    /// row's) and the height of all rows.
    static QSize sizeThatFits(const QList<QSize>& sizes, std::optional<int> width, int spacing);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    int spacing() const { return m_spacing; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    /// The height of the rows for `width` (the layout's margins included); a
    /// width below 0 means none offered.
    int heightForWidth(int width) const override;
    /// The size for an offered width, margins included.
    QSize sizeThatFits(std::optional<int> width) const;
    QSize minimumSize() const override;
    /// Everything on one row.
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    /// The shown children and their ideal sizes.
    QList<QLayoutItem*> shownItems() const;
    static QList<QSize> idealSizes(const QList<QLayoutItem*>& items);
    QList<QLayoutItem*> m_items;
    int m_spacing;
};

} // namespace quorvel
