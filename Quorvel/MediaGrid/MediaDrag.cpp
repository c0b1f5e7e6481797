/*
 * Turns grid items into what a drag carries: forIds resolves ids to records, mimeData packs the
 * records into one object, and start runs a copy-only drag that takes this object over.
 */
#include "Quorvel/MediaGrid/MediaDrag.h"

#include <QDrag>
#include <QHash>
#include <QMimeData>
#include <QUrl>

namespace quorvel {

MediaDrag MediaDrag::of(const MediaItem& item)
{
    return {item.id(), item.url(), item.isVideo(), item.ratingKey()};
}

QList<MediaDrag> MediaDrag::forIds(const QStringList& ids, const QList<MediaItem>& items)
{
    QHash<QString, qsizetype> first;
    first.reserve(items.size());
    // Going backwards lets the lowest index overwrite later ones, so with ids a, b, a the hash
    // ends with a at 0.
    for (qsizetype i = items.size() - 1; i >= 0; --i)
        first.insert(items[i].id(), i);
    QList<MediaDrag> drags;
    for (const QString& id : ids) {
        const auto found = first.constFind(id);
        if (found != first.cend())
            drags.append(of(items[*found]));
    }
    return drags;
}

QMimeData* MediaDrag::mimeData(const QList<MediaDrag>& drags)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    QStringList paths;
    for (const MediaDrag& drag : drags) {
        urls.append(QUrl::fromLocalFile(drag.url));
        if (drag.path)
            paths.append(*drag.path);
    }
    data->setUrls(urls);
    // No text at all when no recording has a library path: an empty text
    // would still be offered to text receivers.
    if (!paths.isEmpty())
        data->setText(paths.join(QLatin1Char('\n')));
    return data;
}

Qt::DropAction MediaDrag::start(QObject* source, QMimeData* data)
{
    // Without data no QDrag is made, and the caller sees the same result as for a drag that was
    // given up.
    if (!data)
        return Qt::IgnoreAction;
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    return drag->exec(offeredActions(), Qt::CopyAction);
}

} // namespace quorvel
