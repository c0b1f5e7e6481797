#include "Quorvel/LibraryStore/LibraryStore.h"

#include <QMetaObject>
#include <QPointer>

namespace quorvel {

void LibraryStore::refresh()
{
    QPointer<LibraryStore> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->onChange)
                self->onChange();
        },
        Qt::QueuedConnection);
}

} // namespace quorvel
