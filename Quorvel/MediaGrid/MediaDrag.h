#pragma once

// What dragging recordings out of a grid carries: for each recording its
// id, file, kind and library path, written for other programs as a list of
// file addresses and, as plain text, the library paths one per line. Only
// copying is ever offered, so a file manager can never move a recording
// out of the library.

#include "Quorvel/Services/InterfaceTypes.h"

#include <QList>
#include <QString>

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
};

} // namespace quorvel
