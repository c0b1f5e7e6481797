#pragma once

// The star ratings of the open library, from three sources kept side by
// side and keyed by library-relative path text: the ratings given in the
// window (own), those read from XMP sidecars beside RAW photos, and the
// camera's marks. The own ratings are stored per library in the support
// file "ratings/<digest>.json"; every change also goes to the XMP sidecar
// writer. Lives on the GUI thread; one per process, owned by the model.

#include "Quorvel/Ratings/RatingReadingsModel.h"
#include "Quorvel/Ratings/XMPWriter.h"
#include "core/CameraMarks.h"
#include "core/LibraryFile.h"
#include "core/RelativePath.h"
#include "files/RatingInbox.h"
#include "workflow/RatingMerge.h"
#include "workflow/RatingRevision.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

/// The handle of one background refresh of the sidecar, inbox and camera
/// ratings. Lives on the GUI thread.
class RatingsRefresh {
public:
    /// Drops the refresh's results; a camera reading in progress stops
    /// after its current file (what it read stays in its cache).
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    /// The refresh has applied its results, or stopped for good.
    bool hasEnded() const { return m_ended; }

private:
    friend class Ratings;
    bool m_cancelled = false;
    bool m_ended = false;
    QFuture<void> m_camera;
};

class Ratings : public QObject, public RatingReadingsModel {
    Q_OBJECT
public:
    /// Path text → rating: -1 reject, 0 explicitly none, 1 … 5 stars.
    using Map = QHash<QString, qint64>;

    /// Writes sidecars through `writer`, the process's shared one when null.
    explicit Ratings(XMPWriter* writer = nullptr, QObject* parent = nullptr);
    ~Ratings() override;

    /// The ratings given in the window.
    const Map& own() const { return m_own; }
    /// Replaces the own ratings (not saved: call save()).
    void setOwn(Map own);
    /// The ratings of the XMP sidecars of RAW photos that have one.
    const Map& sidecar() const { return m_sidecar; }
    void setSidecar(Map sidecar);
    /// The ratings the cameras wrote, only of files that have one.
    const Map& camera() const { return m_camera; }
    void setCamera(Map camera);
    /// Files whose camera protect mark is set.
    const QSet<QString>& cameraProtected() const { return m_cameraProtected; }
    void setCameraProtected(QSet<QString> paths);
    /// Files whose existing sidecar belongs to another program (or cannot be
    /// changed) and was left as it was by the last write.
    const QSet<QString>& keptForeign() const override { return m_keptForeign; }

    /// Grows with every assignment of own, sidecar or camera ratings, also
    /// of an equal value. Not stored.
    qint64 revision() const { return m_revision; }
    /// The library the store was loaded for; none before the first load.
    const std::optional<QString>& folder() const { return m_folder; }
    /// The sequence number of the last sidecar write handed out.
    qint64 xmpSequence() const { return m_xmpSequence; }

    /// Opens the library: another library than before clears the sidecar and
    /// camera ratings at once; the own ratings come from the library's file.
    /// While the library stays the same and own ratings could not be saved,
    /// those stay as they are rather than being read back without them.
    /// Then restarts the background refresh of sidecar, inbox and camera
    /// ratings over `files` (cancelling the one before).
    virtual void load(const QString& library, const QList<kelvast::LibraryFile>& files);

    /// The lists a load hands to the refresh.
    struct RefreshLists {
        /// Supported RAW files with a listed sidecar: same folder, same stem,
        /// extension "xmp" in any letter case ("IMG_1.CR3.xmp" is no sidecar
        /// of "IMG_1.CR3").
        QList<kelvast::RelativePath> withSidecars;
        /// Every listed photo and video.
        QList<kelvast::LibraryFile> media;
    };
    static RefreshLists refreshLists(const QString& library, const QList<kelvast::LibraryFile>& files);

    /// The current refresh; none before the first load.
    const std::shared_ptr<RatingsRefresh>& cameraTask() const { return m_cameraTask; }

    /// Fills unrated files from the phone's inbox entries that were not
    /// applied yet (the first entry by file name wins a path), saves the own
    /// ratings and the list of applied entries, and writes the new ratings
    /// into the sidecars of supported RAW files. Never changes a rating given
    /// here (also an own 0) or a sidecar rating; never touches inbox files.
    void applyInbox(const std::vector<kelvast::RatingInbox::Entry>& entries, const QString& library);

    /// The most a camera-marks read looks at in one file.
    static constexpr qint64 cameraScanLimit = 2'097'152;
    /// Reads the camera marks of one file; called on pool threads.
    using CameraReader = std::function<kelvast::CameraMarks(const QString& path, qint64 scanLimit)>;
    /// Replaces the reader (the file's own marks by default).
    void setCameraReader(CameraReader reader);
    /// Blocks until the background reads started so far have finished.
    void waitForReads();

    /// The rating in force for the path, and where it comes from.
    std::optional<kelvast::RatingMerge::Effective> effective(const QString& path) const override;
    QObject* ratingReadingsObject() override { return this; }
    void connectEffectiveChanges(QObject* context, std::function<void()> changed) override;
    void connectKeptForeignChanges(QObject* context, std::function<void()> changed) override;
    bool isCameraProtected(const QString& path) const override { return m_cameraProtected.contains(path); }
    void connectCameraProtectedChanges(QObject* context, std::function<void()> changed) override;
    /// Path text → rating in force, for every path rated in any source.
    virtual Map effectiveRatings() const;

    /// Sets the own rating (none clears it: an own 0 where the sidecar or the
    /// camera has a rating, else no entry), saves and writes the sidecar.
    /// Without a library the change stays in memory only.
    void set(std::optional<qint64> value, const QString& path);
    /// The same for many paths, saved once; returns the revision for undo.
    kelvast::RatingRevision setAll(std::optional<qint64> value, const QStringList& paths);
    /// Puts a revision's own ratings back and rewrites existing sidecars of
    /// its paths with their ratings in force; returns the inverse.
    kelvast::RatingRevision restore(const kelvast::RatingRevision& revision);
    /// Writes the own ratings into the library's file (nothing without a library).
    void save();

    /// Hands one sidecar write to the writer (none is written as 0).
    void writeSidecar(std::optional<qint64> rating, const QString& path, bool onlyIfPresent);
    /// Writes ratings that came in through the phone's inbox into the
    /// sidecars of the supported RAW files among `added`, creating sidecars
    /// where none exist. They take their place in the writer's order like any
    /// other change; an answer `keptForeign` adds the path to keptForeign
    /// while the store still has the same library, other answers change
    /// nothing.
    void writeInboxSidecars(const Map& added);

signals:
    void ownChanged();
    void sidecarChanged();
    void cameraChanged();
    void cameraProtectedChanged();
    void keptForeignChanged();

private:
    enum class WriteKind { change, inbox };

    /// One own rating changed in place; true when the map changed.
    bool applyOwn(std::optional<qint64> value, const QString& path);
    /// The end of an in-place change of own: revision, signal, save.
    void ownAssigned(bool changed);
    void handOff(std::optional<qint64> rating, const QString& path, bool onlyIfPresent, WriteKind kind);
    void applyOutcome(const QString& path, std::optional<XMPWriter::Outcome> outcome, WriteKind kind,
                      const QString& library);
    void setKeptForeign(const QString& path, bool kept);
    bool isCurrentLibrary(const QString& library) const;
    QString ratingsFile() const;
    void restartRefresh(const QString& library, const QList<kelvast::LibraryFile>& files);
    void readCameraMarks(const QList<kelvast::LibraryFile>& media, const QString& library,
                         const std::shared_ptr<RatingsRefresh>& refresh);

    XMPWriter* m_writer;
    Map m_own;
    Map m_sidecar;
    Map m_camera;
    qint64 m_revision = 0;
    QSet<QString> m_cameraProtected;
    QSet<QString> m_keptForeign;
    std::optional<QString> m_folder;
    qint64 m_xmpSequence = 0;
    /// The own ratings hold a change the library's file does not have.
    bool m_ownUnsaved = false;
    /// Grows whenever camera or cameraProtected takes another value, so a
    /// refresh can tell the maps it compared with are still the store's.
    quint64 m_cameraChanges = 0;
    std::shared_ptr<RatingsRefresh> m_cameraTask;
    CameraReader m_cameraReader;
    /// Last, so it is gone (its reads waited for) before anything else.
    QThreadPool m_pool;
};

} // namespace quorvel
