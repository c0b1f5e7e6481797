#pragma once
// Starts the post preparation of one recording for the views that offer it:
// the cover search of a video or the crop proposals of a photo, in the
// library folder. The search itself belongs to the post-preparation service;
// the start is handed to it on the next turn of the event loop, so the caller
// never waits for it and learns of its progress and result only through the
// service's change signals.

#include "Quorvel/LibraryStore/MediaItem.h"
#include "Quorvel/PostPrep/PostPrepModel.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QString>

#include <optional>

namespace quorvel::PostPrepStart {

enum class Outcome {
    /// The search was handed to the service.
    started,
    /// There is no library folder to search in.
    noLibrary,
    /// No file lies at the recording's address any more.
    fileGone,
};

/// Nothing without a library folder or when the recording's file is gone;
/// otherwise the service's `suggestCover` (video) or `proposeCrops` (photo)
/// with the item and the folder, started on the next event-loop turn.
inline Outcome start(PostPrepModel& service, const std::optional<QString>& libraryFolder, const MediaItem& item)
{
    if (!libraryFolder || libraryFolder->isEmpty())
        return Outcome::noLibrary;
    const QString file = item.url();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return Outcome::fileGone;
    const QString folder = *libraryFolder;
    const PostPrepPointer target(&service);
    QMetaObject::invokeMethod(
        service.postPrepObject(),
        [target, item, folder] {
            if (!target)
                return;
            if (item.isVideo())
                target->suggestCover(item, folder);
            else
                target->proposeCrops(item, folder);
        },
        Qt::QueuedConnection);
    return Outcome::started;
}

} // namespace quorvel::PostPrepStart
