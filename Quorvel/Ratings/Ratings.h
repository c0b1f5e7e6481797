#pragma once

// The star ratings of the open library, from three sources kept side by
// side and keyed by library-relative path text: the ratings given in the
// window (own), those read from XMP sidecars beside RAW photos, and the
// camera's marks. The own ratings are stored per library in the support
// file "ratings/<digest>.json"; every change also goes to the XMP sidecar
// writer. Lives on the GUI thread; one per process, owned by the model.

#include "Quorvel/Ratings/XMPWriter.h"
#include "core/LibraryFile.h"
#include "workflow/RatingMerge.h"
#include "workflow/RatingRevision.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

class Ratings : public QObject {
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
    const QSet<QString>& keptForeign() const { return m_keptForeign; }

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
    virtual void load(const QString& library, const QList<kelvast::LibraryFile>& files);

    /// The rating in force for the path, and where it comes from.
    std::optional<kelvast::RatingMerge::Effective> effective(const QString& path) const;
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
};

} // namespace quorvel
