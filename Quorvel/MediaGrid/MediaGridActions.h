#pragma once

// What a page lets the user do with the recordings of its grid beyond
// rating. The collection, folder, project and adventure pages, the grid
// (Quorvel/MediaGrid/MediaGrid.h) and the floating selection bar share it.

#include "Quorvel/WindowState/WindowSheets.h"

#include <QList>
#include <QString>

#include <functional>

namespace quorvel {

/// A page's actions for the recordings of its grid. An empty action is an
/// absent one: the grid and the selection bar then offer nothing for it.
struct MediaGridActions {
    /// Makes the recording the cover of what the page shows.
    std::function<void(const MediaItem&)> setCover;
    /// Removes the recordings, as references, from the collection or project
    /// the page shows.
    std::function<void(const QList<MediaItem>&)> removeFromFolder;
    /// The page's own text for the remove action.
    QString removeTitle;

    /// The selection summary the grid publishes: the two flags tell whether
    /// the actions are present (whatever `removeTitle` says).
    SelectionInfo selectionInfo(QList<MediaItem> selected, QList<MediaItem> all) const;
};

} // namespace quorvel
