/*
 * Breaks a list of child sizes into rows and uses that one calculation for both measuring and
 * placing, so the height promised for a width matches the rows laid out in it. The static
 * functions work on bare sizes without margins; the member functions gather the shown items, take
 * the margins off the width and add them back to the result.
 */
#include "Quorvel/Design/FlowLayout.h"

#include "Quorvel/Design/EmptyLayout.h"
#include <QWidget>

#include <algorithm>

namespace quorvel {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items, while the widgets belong to their parent and are kept. It has to
    // happen here: once the base destructor runs, the `takeAt` override is gone.
    emptyLayout(this, HeldWidgets::kept);
}

QList<FlowLayout::Row> FlowLayout::rows(const QList<QSize>& sizes, std::optional<int> width, int spacing)
{
    QList<Row> made{Row{}};
    for (int i = 0; i < sizes.size(); ++i) {
        const int w = sizes[i].width();
        const int h = sizes[i].height();
        Row* current = &made.last();
        // With spacing 8 and width 100, children 40, 50 and 30 wide and 20 high: 40 + 8 + 50 = 98
        // fits, 98 + 8 + 30 = 136 does not, so the third opens a row at y = 28.
        if (!current->indices.isEmpty() && width && *width < current->width + spacing + w) {
            const int y = current->y + current->height + spacing;
            made.append(Row{{}, y, 0, 0});
            current = &made.last();
        }
        const int gap = current->indices.isEmpty() ? 0 : spacing;
        current->indices.append(i);
        current->width += w + gap;
        current->height = std::max(current->height, h);
    }
    return made;
}

QSize FlowLayout::sizeThatFits(const QList<QSize>& sizes, std::optional<int> width, int spacing)
{
    const QList<Row> made = rows(sizes, width, spacing);
    const int height = made.last().y + made.last().height;
    if (width)
        return {*width, height};
    int widest = 0;
    for (const Row& row : made)
        widest = std::max(widest, row.width);
    return {widest, height};
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

// Items that report themselves empty, such as those of hidden widgets, take neither room nor
// spacing.
QList<QLayoutItem*> FlowLayout::shownItems() const
{
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty())
            shown.append(item);
    return shown;
}

QList<QSize> FlowLayout::idealSizes(const QList<QLayoutItem*>& items)
{
    QList<QSize> sizes;
    sizes.reserve(items.size());
    for (QLayoutItem* item : items)
        sizes.append(item->sizeHint());
    return sizes;
}

QSize FlowLayout::sizeThatFits(std::optional<int> width) const
{
    const QMargins m = contentsMargins();
    const int horizontal = m.left() + m.right();
    const std::optional<int> inner = width ? std::optional<int>(std::max(0, *width - horizontal)) : std::nullopt;
    const QSize fits = sizeThatFits(idealSizes(shownItems()), inner, m_spacing);
    return {fits.width() + horizontal, fits.height() + m.top() + m.bottom()};
}

int FlowLayout::heightForWidth(int width) const
{
    return sizeThatFits(width < 0 ? std::nullopt : std::optional<int>(width)).height();
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // The widest single child sets the minimum width, since rows can wrap down to one child each.
    for (QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    return sizeThatFits(std::nullopt);
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Row indices count within this filtered list, not within `m_items`, so sizes and items must
    // come from the same list.
    const QList<QLayoutItem*> items = shownItems();
    const QList<QSize> sizes = idealSizes(items);
    for (const Row& row : rows(sizes, area.width(), m_spacing)) {
        int x = area.x();
        for (const int index : row.indices) {
            // Measured again: placed at its ideal size, top-aligned in its row;
            // one wider than the row alone gets the row's width.
            const QSize ideal = items[index]->sizeHint();
            items[index]->setGeometry(
                QRect(QPoint(x, area.y() + row.y), QSize(std::min(ideal.width(), area.width()), ideal.height())));
            x += ideal.width() + m_spacing;
        }
    }
}

} // namespace quorvel
