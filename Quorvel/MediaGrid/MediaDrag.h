#pragma once

// What dragging recordings out of a grid carries: for each recording its
// id, file, kind and library path, written for other programs as a list of
// file addresses and, as plain text, the library paths one per line (the
// application's own drop targets take those). Only copying is ever offered,
// so a file manager can never move a recording out of the library. A
// receiver gets the address of the original file and copies it from there;
// there is no file promise as on other systems.

#include "Quorvel/LibraryStore/MediaItem.h"

#include <QList>
#include <QString>
#include <Qt>

#include <optional>

class QMimeData;

namespace quorvel {

struct MediaDrag {
    QString id;
    QString url;
    bool isVideo = false;
    /// The library path text; none for a file outside the library.
    std::optional<QString> path;

    bool operator==(const MediaDrag&) const = default;

    static MediaDrag of(const MediaItem& item);
    /// For each id the first item of `items` with it, in the order of the
    /// ids; ids without an item are left out.
    static QList<MediaDrag> forIds(const QStringList& ids, const QList<MediaItem>& items);
    /// "text/uri-list" of the files and "text/plain" of the library paths,
    /// one per line (recordings without a path add no line).
    static QMimeData* mimeData(const QList<MediaDrag>& drags);
    /// The only action a drag of recordings offers: copying.
    static constexpr Qt::DropActions offeredActions() { return Qt::CopyAction; }
    /// Runs the drag of `data` from `source` until it is dropped or given
    /// up, offering only `offeredActions`; the drag owns the data. Returns
    /// what the receiver did.
    static Qt::DropAction start(QObject* source, QMimeData* data);
};

} // namespace quorvel
