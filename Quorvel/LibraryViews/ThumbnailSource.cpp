/*
 * Wraps the given cache, or the shared one for null, in a loader that forwards each request and
 * drops it, without calling done, once the cache is gone.
 */
#include "Quorvel/LibraryViews/ThumbnailSource.h"

#include "Quorvel/Thumbnails/ThumbnailCache.h"

#include <QPointer>

namespace quorvel {

Thumbnail::Loader thumbnailLoader(ThumbnailCache* cache)
{
    const QPointer<ThumbnailCache> held(cache ? cache : &ThumbnailCache::shared());
    return [held](const QString& path, double side, QObject* context, std::function<void(std::optional<QImage>)> done) {
        if (held)
            held->image(path, side, context, std::move(done));
    };
}

} // namespace quorvel
