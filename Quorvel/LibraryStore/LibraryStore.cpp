#include "Quorvel/LibraryStore/LibraryStore.h"

#include <QDateTime>
#include <QMetaObject>

#include <algorithm>
#include <QPointer>

namespace quorvel {

void LibraryStore::refresh()
{
    QPointer<LibraryStore> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                emit self->changed();
        },
        Qt::QueuedConnection);
}

void LibraryStore::markUsed(const QString& tripFolder)
{
    const bool known = std::any_of(m_trips.cbegin(), m_trips.cend(),
                                   [&tripFolder](const kelvast::Trip& trip) { return trip.folder == tripFolder; });
    if (known)
        m_arrangement.markUsed(tripFolder, QDateTime::currentDateTimeUtc());
}

} // namespace quorvel
