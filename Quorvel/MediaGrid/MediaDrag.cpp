#include "Quorvel/MediaGrid/MediaDrag.h"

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
    data->setText(paths.join(QLatin1Char('\n')));
    return data;
}

} // namespace quorvel
