#pragma once

// Pictures of recordings for grids, lists, cards and the viewer, in three
// levels: decoded images in memory (by path and side), JPEG files in the
// caches folder "thumbnails" (named by a digest of path, file stamp and
// side, so they survive a relaunch and show while the library drive is
// away), and rendering from the file itself (Qt image readers, the embedded
// preview of RAW files, a frame of a video) only when both miss.
//
// Every operation is called on the main thread and answers through a
// callback on the main thread; disk work and rendering run on the cache's
// own threads (one per core), which the first of them makes as the cache is
// created: a request from the main thread only joins the cache's queue and
// never waits while a thread is made. Requests for the same
// path and side that arrive while one is running share its result, so a
// picture is rendered once however many views ask for it.

#include "core/LibraryFile.h"

#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

struct ThumbnailLimits {
    qint64 memoryCost = 167772160; ///< 160 MiB of decoded pixels
    qint64 pruneAbove = 2147483648LL; ///< disk total that starts pruning
    qint64 pruneDownTo = 1610612736LL; ///< and where it stops
};

class ThumbnailCache : public QObject {
    Q_OBJECT
public:
    using Result = std::function<void(std::optional<QImage>)>;

    using Limits = ThumbnailLimits;

    static constexpr int smallestSide = 220;
    static constexpr int largeSide = 800;
    static constexpr double jpegQuality = 0.72;
    static constexpr qint64 touchAfterSeconds = 86400;
    static const QList<int>& previewLadder();

    /// The shared instance, created on first use; its creation prunes the
    /// disk cache in the background.
    static ThumbnailCache& shared();
    /// "$XDG_CACHE_HOME/Brevlin/thumbnails".
    static QString defaultFolder();

    explicit ThumbnailCache(const QString& folder, Limits limits = Limits(), QObject* parent = nullptr);
    ~ThumbnailCache() override;

    QString folder() const { return m_folder; }

    /// The thumbnail of `path` at `side` points (rendered at scale 2).
    void image(const QString& path, double side, QObject* context, Result done);
    /// The largest picture already in memory or on disk, down the ladder
    /// 800, 700, 540, 360, 220; never renders.
    void preview(const QString& path, QObject* context, Result done);
    /// A picture rendered at side 800, kept among the last four.
    void largePreview(const QString& path, QObject* context, Result done);
    /// The large viewer's picture: rendered at side 800 (1600 pixels), kept
    /// among the last four it asked for, apart from `largePreview`'s; a
    /// request for a picture still being rendered shares that rendering.
    void viewerImage(const QString& path, QObject* context, Result done);
    bool hasViewerImage(const QString& path) const { return m_viewer.contains(path); }
    /// A photo at its own size (up to `fullSide` pixels a side) from its
    /// main picture, for Quick Look; never kept.
    void fullImage(const QString& path, QObject* context, Result done);
    static constexpr int fullSide = 8192;
    /// Stamps of the library's files: root + "/" + relative path → stamp.
    /// Returns at once: the table is built on the cache's pool from the
    /// shared list, and every request made from now on reads this table (a
    /// request that comes before it is built waits for it on the pool).
    void updateStamps(const QList<kelvast::LibraryFile>& files, const QString& root);
    /// The stamp the library's table knows for `path`; waits for the table
    /// to be built. For tests.
    std::optional<QString> knownStamp(const QString& path) const;

    /// Deletes the oldest JPEG files while the folder holds more than
    /// `above` bytes, down to at most `downTo`. Returns the bytes left.
    static qint64 prune(const QString& folder, qint64 above, qint64 downTo);
    /// Starts `prune` with the cache's limits in the background.
    void pruneInBackground();

    // The pieces, public for tests and the benchmark.
    static QString memoryKey(const QString& path, double side);
    static std::optional<QString> readStamp(const QString& path);
    static QString stampOf(qint64 size, const std::optional<QDateTime>& modified);
    static QString diskKey(const QString& path, const QString& stamp, double side);
    QString diskFile(const QString& diskKey) const;
    static std::optional<QImage> loadFromDisk(const QString& file);
    static void touch(const QString& file);
    static std::optional<QImage> render(const QString& path, double side);
    static bool writeJPEG(const QImage& image, const QString& file);

    /// Counters of work done (for tests and the benchmark).
    int renders() const { return m_renders.load(); }
    int diskLoads() const { return m_diskLoads.load(); }
    bool inMemory(const QString& path, double side) const;
    /// Waits until every background job has ended (tests, benchmark).
    void waitForIdle();
    /// The cache's threads running so far; all of them soon after the cache
    /// is made, before any request (for tests).
    int runningThreads() const;

private:
    class StampTable;
    class WorkQueue;
    void run(const QString& path, int side, bool fallback);
    void finish(const QString& key, std::optional<QImage> image, bool fellBack, const QString& path, int side);
    void deliver(const QString& key, const std::optional<QImage>& image);
    void renderKept(QCache<QString, QImage>& kept, const QString& key, const QString& path, QObject* context,
                    Result done);

    QString m_folder;
    Limits m_limits;
    QCache<QString, QImage> m_cache;
    QCache<QString, QImage> m_large;
    QCache<QString, QImage> m_viewer;
    /// The newest table; never read or released on the GUI thread.
    std::shared_ptr<const StampTable> m_stamps;
    QHash<QString, QList<std::pair<QPointer<QObject>, Result>>> m_waiting;
    std::unique_ptr<WorkQueue> m_work;
    std::atomic<int> m_renders{0};
    std::atomic<int> m_diskLoads{0};
};

} // namespace quorvel
