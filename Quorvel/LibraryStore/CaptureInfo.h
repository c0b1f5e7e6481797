#pragma once
// The short list of capture facts the inspector shows for one recording:
// camera, lens, exposure and pixel size of a photo, or length, resolution and
// frame rate of a video, and in every case the file size. Every value that
// cannot be read is left out; a file that cannot be reached at all gives the
// single row "Datei" / "nicht erreichbar".

#include "Quorvel/LibraryStore/MediaItem.h"
#include "files/CaptureFacts.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

struct CaptureInfo {
    struct Row {
        QString label;
        QString value;
        bool operator==(const Row&) const = default;
    };
    QList<Row> rows;

    /// Reads the file at `path` (blocking, thread-safe, never fails): its
    /// size, then the photo's EXIF and pixel size or the video's container.
    static CaptureInfo read(const QString& path, bool isVideo);
    /// `read` of the item's file on the thread pool at low priority; the
    /// future's result reaches a watcher on the main thread queued.
    static QFuture<CaptureInfo> load(const MediaItem& item);

    /// The rows of what was read: photo rows from `photo`, video rows from
    /// `video`, then the size row (or the unreachable row).
    static CaptureInfo compose(const std::optional<kelvast::PhotoCaptureFacts>& photo,
                               const std::optional<kelvast::VideoCaptureFacts>& video, std::optional<qint64> size);
    /// "23 mm · ƒ/2,8 · 1/250 s · ISO 400", each part only when present and
    /// usable; empty without any.
    static QString exposure(const kelvast::PhotoCaptureFacts& photo);

    bool operator==(const CaptureInfo&) const = default;
};

} // namespace quorvel
