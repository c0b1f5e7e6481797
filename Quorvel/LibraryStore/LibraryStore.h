#pragma once

// The application's one live view of the library folder: which folder it
// is, whether it can be reached, the files found in it, the adventures
// derived from them, their capture metadata and the user's sidebar
// arrangement. One instance, made by the central model, bound to the GUI
// thread.
//
// The listing, the snapshot write and the adventure building run on the
// thread pool; only copies cross over and only the finished result comes
// back, to be dropped when the folder changed meanwhile. The capture
// metadata is read afterwards by a pass on a low-priority thread with a
// stop flag.
//
// A backup folder that lies inside the library folder is left out of the
// listing: its copies are no recordings of the library.
//
// An unplugged disk leaves its empty mount-point folder behind. The store
// remembers the volume the library lay on ("libraryVolumeUUID") and counts
// the folder readable only while it still lies there: otherwise the library
// is offline and the old files stay, instead of an empty library being
// listed from the system disk.
//
// Every observed property has its own change signal, emitted only when the
// value really changes (the metadata progress and the arrangement always
// tell). `changed` is the store's one report to the central model that the
// library's content or reachability changed; it follows on the GUI thread,
// never inside the call that caused it.

#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/LibraryStore/TripArrangingModel.h"
#include "core/LibraryFile.h"
#include "core/MediaKind.h"
#include "core/RelativePath.h"
#include "files/LibraryScanner.h"
#include "files/VolumeCheck.h"
#include "library/MediaMetadataTable.h"
#include "library/TripArrangement.h"
#include "library/TripCatalog.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kelvast {
struct MetadataCache;
}

namespace quorvel {

class LibraryStore : public QObject, public LibraryReadingsModel, public TripArrangingModel {
    Q_OBJECT
public:
    using Metadata = kelvast::MediaMetadataTable;

    /// Progress of the metadata pass.
    struct Progress {
        qint64 done = 0;
        qint64 total = 0;
        bool operator==(const Progress&) const = default;
    };

    /// The file list of the last complete scan, kept per library in the
    /// support folder so a start shows the library at once.
    struct Snapshot {
        /// The folder's path as it was scanned (not standardised).
        QString folder;
        /// The files in the order of the scan.
        QList<kelvast::LibraryFile> files;
        bool operator==(const Snapshot&) const = default;

        /// {"folder": path, "files": [{"path", "size", "modified"}]}, compact,
        /// "modified" as seconds since 2001 and left out when absent.
        QByteArray encode() const;
        /// Unknown keys are ignored; a missing "folder" or "files" or a file
        /// that is not one throws DecodingError.
        static Snapshot decode(const QByteArray& bytes);
    };

    /// What the store reaches outside itself. The standard one lists with
    /// the library scanner, tells volumes by the platform's identity, keeps
    /// the arrangement in the support folder and reads capture metadata
    /// from the files; tests replace parts.
    struct Environment {
        /// Lists the folder; `volume` is the identity it must still lie on.
        /// Throws when the folder cannot be listed.
        std::function<kelvast::LibraryScanner::Scan(const QString& folder, const std::optional<QString>& volume)> list;
        /// The identity of the volume the folder lies on now.
        std::function<std::optional<QString>(const QString& folder)> volumeOf;
        /// Where the folder lies (system disk, a place an unplugged disk
        /// left), for a folder that has no identity stored yet.
        std::function<kelvast::VolumeCheck::FolderFacts(const QString& folder)> factsOf;
        /// Whether the folder still lies on the volume with that identity.
        std::function<bool(const QString& folder, const QString& volume)> liesOn;
        /// For a volume identity stored in an older form that cannot tell
        /// the disk from another of its type: the folder's identity now, to
        /// record once the library's recorded content is found there.
        std::function<std::optional<QString>(const QString& folder, const QString& volume)> upgradeOf;
        /// The file that keeps the arrangement.
        QString arrangementFile;
        /// Reads one media file's capture metadata through the cache (on the
        /// metadata pass's thread): `MetadataCache::metadata`.
        std::function<std::optional<kelvast::MediaMetadata>(kelvast::MetadataCache& cache, const QString& file,
                                                            const kelvast::LibraryFile& entry)>
            metadataOf;

        static Environment standard();
    };

    /// Loads the arrangement and, when a library folder is stored, starts
    /// reading its snapshot on the pool: the files, their cached metadata
    /// and the adventures arrive together, later on the GUI thread (with
    /// their change signals, generation 1 and `changed`), unless a scan
    /// result or another folder came first. Does not scan: the central
    /// model calls `refresh()` once its wiring is done.
    LibraryStore();
    explicit LibraryStore(Environment environment);
    ~LibraryStore() override;

    QObject* libraryReadingsObject() override { return this; }
    std::optional<QString> folder() const override { return m_folder; }
    State state() const override { return m_state; }
    /// Every regular file of the library as last scanned.
    const QList<kelvast::LibraryFile>& files() const override { return m_files; }
    /// The adventures of the library, in catalogue order.
    const QList<kelvast::Trip>& trips() const override { return m_trips; }
    /// How often a scan result replaced `files` (1 after a snapshot load).
    qint64 generation() const override { return m_generation; }
    /// The capture metadata of the media files, by path.
    const Metadata& metadata() const { return m_metadata; }
    /// Progress of the running metadata pass; absent when none runs.
    const std::optional<Progress>& metadataProgress() const { return m_metadataProgress; }
    /// `files` is the result of a complete scan made in this run.
    bool isFresh() const { return m_isFresh; }
    /// A scan runs behind files already shown.
    bool isRefreshing() const { return m_isRefreshing; }
    /// The German sentence about the last scan's trouble.
    const std::optional<QString>& scanProblem() const { return m_scanProblem; }
    /// The library folder exists but may not be read.
    bool needsAccess() const override { return m_needsAccess; }
    /// Offline although the folder lies on a disk that is plugged in: not
    /// the system or home disk, not the place an unplugged disk left, but
    /// not the disk stored for the library either, or one its stored
    /// identity cannot tell after a re-mount. Asking to plug the disk in
    /// would lead nowhere: the library is chosen again.
    bool diskUnrecognized() const { return m_diskUnrecognized; }
    /// What the sheet and Heute say of that disk: "<drive> ist angesteckt,
    /// lässt sich aber nicht sicher als deine Bibliothek wiedererkennen.";
    /// a disk without a drive name is named by the folder on it.
    static QString unrecognizedDiskSentence(const QString& folder);
    /// The rule of the library and the backup for an existing folder that
    /// does not lie on the disk stored for it: a disk is there at its path —
    /// its volume is known, it is not where an unplugged disk leaves its
    /// mount point, and it is not an empty folder on the system or home disk
    /// (what a disk unplugged from a mount point of the user's own leaves) —
    /// so the folder is "not recognised", never "not plugged in".
    static bool diskIsThere(const kelvast::VolumeCheck::FolderFacts& facts);
    /// The user's sidebar arrangement of the adventures.
    const kelvast::TripArrangement& arrangement() const override { return m_arrangement; }
    /// The stored snapshot is still being read (its files are not shown yet).
    bool isLoadingSnapshot() const { return m_snapshotLoading; }

    /// The first adventure whose folder is exactly `tripFolder`.
    std::optional<kelvast::Trip> trip(const QString& tripFolder) const override;

    void connectFolderChanges(QObject* context, std::function<void()> changed) override;
    void connectStateChanges(QObject* context, std::function<void()> changed) override;
    void connectNeedsAccessChanges(QObject* context, std::function<void()> changed) override;
    void connectFilesChanges(QObject* context, std::function<void()> changed) override;
    void connectTripsChanges(QObject* context, std::function<void()> changed) override;
    void connectArrangementChanges(QObject* context, std::function<void()> changed) override;

    /// The user picked a library folder: it is stored with its volume, the
    /// old lists go and the folder is checked and scanned.
    void choose(const QString& folder);
    /// Checks the folder and starts a scan unless one runs.
    virtual void refresh();
    /// After volume changes: refreshes a folder that became readable (when
    /// its list is not fresh), reports a folder that became unreadable.
    virtual void recheckAccess();

    // The arrangement: each operation changes it, tells and saves it.
    void setCover(const std::optional<kelvast::RelativePath>& cover, const kelvast::Trip& trip) override;
    void setKind(const std::optional<kelvast::TripKind>& kind, const kelvast::Trip& trip) override;
    /// Stamps the adventure as last used when it is one of the library's;
    /// otherwise nothing, not even a save.
    void markUsed(const QString& tripFolder);
    void setSort(kelvast::TripSort sort, const QString& groupID);
    /// Nothing when the group already is so.
    void setCollapsed(bool collapsed, const QString& groupID);
    void move(const QString& tripFolder, const QString& groupID);
    /// The new group; saves only when one was made.
    std::optional<kelvast::TripGroup> addGroup(const QString& name, const std::optional<QString>& id = std::nullopt);
    void renameGroup(const QString& groupID, const QString& name);
    void removeGroup(const QString& groupID);
    /// Carries the arrangement along the moves of an organize run (or back
    /// along their inverse), tells and saves.
    void relocate(const kelvast::OrganizeRelocation& relocation);

    /// The support file of the snapshot and of the metadata cache of a folder.
    static QString snapshotFile(const QString& folder);
    static QString metadataFile(const QString& folder);
    /// The user-defaults keys of the folder and of its volume.
    static QString folderKey();
    static QString volumeKey();
    /// The volume identity recorded for the library folder, when there is one.
    static std::optional<QString> recordedVolume();
    /// Whether a library folder is there by this store's rule: on the volume
    /// recorded for it, or, with none recorded, an existing folder that the
    /// shared rule of chosen folders takes as lying on its disk (not on the
    /// system or home disk, not where an unplugged disk left it). Any
    /// thread (`recordedVolume()` is read beforehand on the GUI thread).
    static bool isPresent(const QString& folder, const std::optional<QString>& volume);

signals:
    /// The library's content or reachability changed.
    void changed();

    void folderChanged();
    void stateChanged();
    void filesChanged();
    void tripsChanged();
    void generationChanged();
    void metadataChanged();
    void metadataProgressChanged();
    void isFreshChanged();
    void isRefreshingChanged();
    void scanProblemChanged();
    void needsAccessChanged();
    void diskUnrecognizedChanged();
    void arrangementChanged();

protected:
    // Setters that tell only a real change (tests drive the state with them).
    void setFolder(const std::optional<QString>& folder) { assign(m_folder, folder, &LibraryStore::folderChanged); }
    void setState(State state) { assign(m_state, state, &LibraryStore::stateChanged); }
    void setFiles(QList<kelvast::LibraryFile> files);
    void setTrips(QList<kelvast::Trip> trips);
    void setGeneration(qint64 generation) { assign(m_generation, generation, &LibraryStore::generationChanged); }
    void setFresh(bool fresh) { assign(m_isFresh, fresh, &LibraryStore::isFreshChanged); }
    void setRefreshing(bool refreshing) { assign(m_isRefreshing, refreshing, &LibraryStore::isRefreshingChanged); }
    void setScanProblem(const std::optional<QString>& problem)
    {
        assign(m_scanProblem, problem, &LibraryStore::scanProblemChanged);
    }
    void setNeedsAccess(bool needs) { assign(m_needsAccess, needs, &LibraryStore::needsAccessChanged); }

    std::optional<QString> m_folder;
    State m_state = State::notChosen;
    QList<kelvast::LibraryFile> m_files;
    QList<kelvast::Trip> m_trips;
    qint64 m_generation = 0;
    Metadata m_metadata;
    std::optional<Progress> m_metadataProgress;
    bool m_isFresh = false;
    bool m_isRefreshing = false;
    /// A refresh asked for while a scan ran: the folder may have changed
    /// after that scan listed it, so one more scan follows it.
    bool m_refreshAgain = false;
    std::optional<QString> m_scanProblem;
    bool m_needsAccess = false;
    bool m_diskUnrecognized = false;
    /// The backup folder inside the library that the last listing left out
    /// (relative, ending in "/"); absent when none lies inside.
    std::optional<QString> m_leftOut;
    kelvast::TripArrangement m_arrangement;

private:
    template <typename T> void assign(T& member, const T& value, void (LibraryStore::*changed)())
    {
        if (member == value)
            return;
        member = value;
        emit(this->*changed)();
    }

    struct ScanResult;
    struct MetadataPass;
    /// A snapshot read and built on the pool, with the cached metadata of
    /// its files and its adventures.
    struct LoadedSnapshot {
        QString folder;
        QList<kelvast::LibraryFile> files;
        Metadata metadata;
        QList<kelvast::Trip> trips;
    };

    /// Whether the folder can be read now (and lies on its volume); sets
    /// `needsAccess`.
    bool checkReach(const QString& folder);
    /// The facts of the shared rule for a folder without a stored identity,
    /// with the identity and content as this store sees them.
    kelvast::VolumeCheck::FolderFacts factsOf(const QString& folder) const;
    /// Starts reading the stored snapshot of the folder on the pool.
    void loadSnapshot();
    void applySnapshot(quint64 load, LoadedSnapshot& loaded);
    /// Lists the folder on the pool; the state is set already.
    void startScan(const QString& folder);
    void apply(ScanResult& result);
    void startMetadata(const QString& folder, QList<kelvast::LibraryFile> files, QList<kelvast::LibraryFile> media);
    void cancelMetadata();
    void finishMetadata(const std::shared_ptr<MetadataPass>& pass, std::optional<Metadata> result,
                        std::optional<QList<kelvast::Trip>> trips, bool metadataSame, bool tripsSame);
    void reportProgress(const std::shared_ptr<MetadataPass>& pass, Progress progress);
    void arrangementEdited(bool save = true);
    void report();

    Environment m_environment;
    std::shared_ptr<MetadataPass> m_metadataPass;
    /// Counts the snapshot loads started; a choice of folder ends the last.
    quint64 m_snapshotLoad = 0;
    bool m_snapshotLoading = false;
    /// A scan was asked for while the snapshot was read; it starts once the
    /// load has ended.
    bool m_scanAfterSnapshot = false;
    /// The metadata the adventures shown were built from, with the files
    /// shown (sharing its data); absent when not known. A scan that finds
    /// the same files, or a metadata pass that finds the same metadata, takes
    /// the adventures over instead of building them again beside them.
    std::optional<Metadata> m_tripsMetadata;
};

} // namespace quorvel
