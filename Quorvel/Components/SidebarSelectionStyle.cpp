#include "Quorvel/Components/SidebarSelectionStyle.h"

#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>
#include <QPainter>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace quorvel {

namespace detail_sidebarselectionstyle {
/// The standard item look minus the view's own highlight.
class PlainDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain = option;
        SidebarSelectionStyle::withoutHighlight(plain);
        QStyledItemDelegate::paint(painter, plain, index);
    }
};
} // namespace detail_sidebarselectionstyle

SidebarSelectionStyle::SidebarSelectionStyle(QAbstractItemView* view)
    : QObject(view), m_view(view), m_viewport(view->viewport())
{
    setObjectName(QStringLiteral("SidebarSelectionStyle"));
    // The view's own highlight off: selected rows keep their normal text.
    QPalette palette = view->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, Palette::clear());
        palette.setColor(group, QPalette::HighlightedText, palette.color(group, QPalette::Text));
    }
    view->setPalette(palette);
    if (!view->itemDelegate()
        || QString::fromLatin1(view->itemDelegate()->metaObject()->className())
            == QStringLiteral("QStyledItemDelegate"))
        view->setItemDelegate(new detail_sidebarselectionstyle::PlainDelegate(view));
    view->viewport()->installEventFilter(this);
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        connect(tree, &QTreeView::expanded, this, &SidebarSelectionStyle::refresh);
        connect(tree, &QTreeView::collapsed, this, &SidebarSelectionStyle::refresh);
    }
    attach();
}

void SidebarSelectionStyle::refresh()
{
    m_view->viewport()->update();
}

void SidebarSelectionStyle::attach()
{
    if (!m_view->selectionModel())
        return;
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &SidebarSelectionStyle::refresh,
            Qt::UniqueConnection);
}

void SidebarSelectionStyle::withoutHighlight(QStyleOptionViewItem& option)
{
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
}

QRectF SidebarSelectionStyle::pillRect(const QRectF& row)
{
    return row.adjusted(10, 1, -10, -1);
}

void SidebarSelectionStyle::paintPill(QPainter& painter, const QRectF& pill)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintSurfaceShadow(painter, pill, 6, 0.04, 1.5, QPointF(0, 1));
    painter.fillPath(roundedShape(pill, 6), Palette::white());
    strokeInside(painter, pill, 6, Palette::hairline(), 1);
    painter.restore();
}

QList<QRectF> SidebarSelectionStyle::selectedRows() const
{
    QList<QRectF> rows;
    if (!m_view->selectionModel())
        return rows;
    QSet<int> seen;
    const int width = m_view->viewport()->width();
    const QRect visible = m_view->viewport()->rect();
    const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
    for (const QModelIndex& index : selected) {
        const QRect item = m_view->visualRect(index);
        // Hidden (collapsed) rows have no rectangle; each row gets one pill.
        if (item.isEmpty() || !item.intersects(visible) || seen.contains(item.top()))
            continue;
        seen.insert(item.top());
        rows.append(QRectF(0, item.top(), width, item.height()));
    }
    return rows;
}

bool SidebarSelectionStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched == m_viewport) {
        // Behind the rows: the view paints its items over this afterwards.
        // A selection model set after the style is followed from here on.
        attach();
        QPainter painter(m_view->viewport());
        const QList<QRectF> rows = selectedRows();
        for (const QRectF& row : rows)
            paintPill(painter, pillRect(row));
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel
