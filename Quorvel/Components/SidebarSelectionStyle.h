#pragma once

// The selection look of the sidebar list: the view's own highlight is
// switched off and the selected row gets a white pill (inset 10 left and
// right, 1 top and bottom, radius 6, a hairline edge and a faint shadow)
// painted on the viewport behind the rows. The pill is paint only, so clicks
// reach the row beneath by construction. It follows selection changes,
// expanding and collapsing, scrolling and resizing.

#include <QList>
#include <QObject>
#include <QRectF>

class QAbstractItemView;
class QPainter;
class QStyleOptionViewItem;

namespace quorvel {

class SidebarSelectionStyle : public QObject {
    Q_OBJECT
public:
    /// Styles `view` for as long as the view lives (the style is its child).
    explicit SidebarSelectionStyle(QAbstractItemView* view);

    /// The pill inside a row's rectangle.
    static QRectF pillRect(const QRectF& row);
    static void paintPill(QPainter& painter, const QRectF& pill);
    /// The item option without the view's own selection and focus look; a
    /// delegate of the styled list paints its rows from this. The style puts
    /// such a delegate on the view when it has the standard one.
    static void withoutHighlight(QStyleOptionViewItem& option);
    /// The rows that get a pill now, in viewport coordinates: the visible rows
    /// of the selected indexes, each over the viewport's full width.
    QList<QRectF> selectedRows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void refresh();

private:
    void attach();
    /// The parent: it outlives the style.
    QAbstractItemView* m_view;
    /// Compared only, never dereferenced (it may be going away).
    const QObject* m_viewport;
};

} // namespace quorvel
