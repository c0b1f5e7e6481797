/*
 * Drains a layout from the front, settling each item's widget first, then its nested layout, then
 * the item.
 */
#include "Quorvel/Design/EmptyLayout.h"

#include <QLayout>
#include <QWidget>

namespace quorvel {

void emptyLayout(QLayout* layout, HeldWidgets widgets)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            switch (widgets) {
            case HeldWidgets::kept:
                break;
            case HeldWidgets::deleted:
                delete widget;
                break;
            case HeldWidgets::deletedLater:
                widget->hide();
                widget->deleteLater();
                break;
            case HeldWidgets::releasedLater:
                widget->hide();
                widget->setParent(nullptr);
                widget->deleteLater();
                break;
            }
        }
        if (QLayout* inner = item->layout())
            emptyLayout(inner, widgets);
        // A nested layout is its own item, so this deletes `inner` as well, after it was emptied;
        // deleting a widget's item leaves the widget alone.
        delete item;
    }
}

} // namespace quorvel
