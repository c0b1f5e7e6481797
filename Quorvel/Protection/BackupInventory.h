#pragma once
// The backup place and what it holds: the backup folder and the disk it was
// chosen on, whether that disk is there, the backup scope, the latest
// inventory of the backup folder, the plan against the library and why the
// backup could not be read. The protection controller owns one, hands it what
// its compare pass found and coordinates it with the other places.

#include "Quorvel/Protection/ProtectionSupport.h"
#include "core/LibraryFile.h"
#include "files/RecordedFiles.h"
#include "files/VolumeCheck.h"
#include "sync/SyncScope.h"
#include "sync/UnionPlanner.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class LibraryStore;

class BackupInventory : public QObject {
    Q_OBJECT
public:
    static inline const QString folderKey = QStringLiteral("backupFolderPath");
    static inline const QString volumeKey = QStringLiteral("backupVolumeUUID");

    /// Reads the stored backup scope and backup folder from the standard
    /// user defaults; `library` is the library the backup is kept for.
    explicit BackupInventory(LibraryStore& library, QObject* parent = nullptr);

    std::optional<QString> folder() const { return m_folder; }
    const kelvast::SyncScope& scope() const { return m_scope; }
    /// Every assignment writes the folder set under "backupScope".
    void setScope(const kelvast::SyncScope& scope);
    /// Relative path to fingerprint of the backup folder's files; none before hashing.
    const std::optional<kelvast::Listing>& inventory() const { return m_inventory; }
    /// The transfers between the library and the backup folder.
    const std::optional<kelvast::ListingPlan>& plan() const { return m_plan; }
    std::optional<QString> problem() const { return m_problem; }

    /// The backup folder can be used and lies on the backup disk. The first
    /// identity seen is stored, but only for a folder that holds something: an
    /// unplugged disk leaves an empty mount-point folder on the system disk.
    /// An identity stored in the older form is taken over once, where the
    /// folder holds the files its fingerprint cache recorded on that disk.
    bool isAvailable();
    /// A folder exists at the backup path, but on another volume than the backup disk.
    bool onOtherVolume() const;
    /// After `isAvailable` said no: the disk at the backup path is plugged
    /// in, but its stored identity cannot tell it from another disk. The
    /// backup is to be chosen again.
    bool diskUnrecognized() const { return m_unrecognized; }
    /// The plan's transfers within the scope; absent without a plan.
    std::optional<QList<kelvast::Transfer>> pendingCopies() const;
    /// How many transfers `pendingCopies()` gives and their bytes; needs a
    /// plan. Counted once and kept until the plan or the scope changes.
    ProtectionPendingCount pendingCount();

    /// Why `folder` cannot be the backup folder, in the words of the setup
    /// step; absent when it is a second place.
    std::optional<QString> validate(const QString& folder) const;
    /// The same rule for the backup folder as it is set now, asked again
    /// wherever a copy on it is to count (a comparison, a securing run, the
    /// release of a card): why it is no second place for the library's
    /// folder; absent when it is one, or when there is no backup folder or
    /// no library folder. The disks are compared only while both folders lie
    /// on their disks: an unplugged disk leaves its folder's path on the
    /// system disk, which says nothing of the disk chosen.
    std::optional<QString> secondPlaceProblem();
    /// The one rule for a library folder and a backup folder: "Das ist die
    /// Bibliothek selbst. …", "Der Ordner liegt in der Bibliothek. …", "Die
    /// Bibliothek liegt in diesem Ordner. …" by their paths, then, with
    /// `compareDisks`, "Der Ordner liegt auf derselben Platte wie die
    /// Bibliothek. …" when both lie on one whole disk (two partitions of one
    /// disk fail together); absent when the backup is a second place.
    std::optional<QString> placementProblem(const QString& library, const QString& backup, bool compareDisks) const;
    /// What the sheet and Heute say of a disk at the backup folder's path
    /// that cannot be told for the backup disk: "<drive> ist angesteckt,
    /// lässt sich aber nicht sicher als dein Backup wiedererkennen."; a
    /// folder on this computer's own disk is named by its folder.
    static QString unrecognizedDiskSentence(const QString& folder);
    /// The identity of the volume that holds `path`; absent when it cannot be read.
    std::optional<QString> volumeUUID(const QString& path) const;
    /// Makes `folder` the backup folder and drops what was known of the one
    /// before: stores it with its volume's identity, then tells the folder,
    /// the inventory, the problem and the plan.
    void choose(const QString& folder);

    /// What a listing of the backup folder found: its files, or why the
    /// backup cannot be compared.
    struct Listed {
        std::optional<QList<kelvast::LibraryFile>> files;
        QString problem;
    };
    /// Lists `folder`, held to the volume it was chosen on, on a pool thread;
    /// `done` follows on the GUI thread while this object exists.
    void list(const QString& folder, const std::optional<QString>& volume, std::function<void(const Listed&)> done);

    /// The volume identity of a path and whether two paths lie on one whole
    /// disk; the system's tables unless a test replaces them.
    std::function<std::optional<QString>(const QString&)> volumeIdentityOf;
    std::function<bool(const QString&, const QString&)> sameDisk;
    /// For a stored identity in the older form that the folder's volume still
    /// has in that form: that volume's identity now (`upgradableIdentity`);
    /// the system's tables unless a test replaces them.
    std::function<std::optional<QString>(const QString& folder, const QString& stored)> upgradedVolumeOf;

    // Each notifies only when the value really changes.
    void setFolder(const std::optional<QString>& folder) { assign(m_folder, folder, &BackupInventory::folderChanged); }
    void setInventory(const std::optional<kelvast::Listing>& inventory)
    {
        m_recordedCheck.reset();
        assign(m_inventory, inventory, &BackupInventory::inventoryChanged);
    }
    void setPlan(const std::optional<kelvast::ListingPlan>& plan)
    {
        m_pending.reset();
        assign(m_plan, plan, &BackupInventory::planChanged);
    }
    void setProblem(const std::optional<QString>& text) { assign(m_problem, text, &BackupInventory::problemChanged); }
    /// Drop the inventory or the plan without telling anyone (the owner
    /// tells with the other results it drops); true when there was one.
    bool forgetInventory();
    bool forgetPlan();

signals:
    /// The backup folder or whether its drive is connected changed.
    void folderChanged();
    void scopeChanged();
    void inventoryChanged();
    void planChanged();
    void problemChanged();
    /// `isAvailable` accepted the folder at its first check and stored the
    /// identity of its disk.
    void volumeRecorded();

private:
    /// Takes over the identity of the backup folder's volume in place of a
    /// `stored` one in the older form, when the folder holds the files its
    /// fingerprint cache recorded, as recorded (and the cache was taken under
    /// `stored`); the cache keeps its entries under the new identity. The
    /// identity taken over, else nothing (nothing changes).
    std::optional<QString> takeOverOlderVolume(const QString& folder, const QString& stored);
    /// A take-over that found the folder not as recorded: while the folder,
    /// the stored and the present identity and the fingerprint cache's file
    /// stay the same, it is not tried again until `retryAfter` (the check
    /// reads the whole cache, and the backup's state is asked from the GUI
    /// thread on every redraw).
    struct RefusedTakeOver {
        QString folder;
        QString stored;
        QString current;
        QString cacheStamp;
        QDateTime retryAfter;
        bool operator==(const RefusedTakeOver&) const = default;
    };
    /// Whether the folder still holds what its fingerprint cache recorded
    /// under `stored` (true when the cache records nothing there yet): the
    /// proof that an identity which does not outlast a re-mount, found
    /// again by its text, is still the disk chosen. What the last pass of
    /// this run found there is taken from memory; before any pass, the
    /// cache is read once per state of its file. The folder is looked at
    /// every time.
    bool holdsWhatWasRecorded(const QString& folder, const QString& stored);
    struct RecordedCheck {
        QString folder;
        QString stored;
        QString cacheStamp;
        /// The recorded files `RecordedFiles::heldIn` looks at.
        QList<kelvast::RecordedFiles::File> looked;
        /// Taken from the last pass's listing, not from the cache file.
        bool fromListing = false;
    };
    std::optional<RecordedCheck> m_recordedCheck;
    /// The facts of the shared rule for chosen folders, for the backup folder.
    kelvast::VolumeCheck::FolderFacts folderFacts(const QString& folder, const std::optional<QString>& current) const;
    template <typename T> void assign(T& member, const T& value, void (BackupInventory::*changed)())
    {
        if (member == value)
            return;
        member = value;
        emit(this->*changed)();
    }

    LibraryStore* m_library;
    kelvast::SyncScope m_scope;
    std::optional<QString> m_folder;
    std::optional<kelvast::Listing> m_inventory;
    std::optional<kelvast::ListingPlan> m_plan;
    std::optional<QString> m_problem;
    /// The pending transfers of the plan counted once, with the scope they
    /// were counted under; dropped when the plan changes.
    struct KeptCount {
        kelvast::SyncScope scope;
        ProtectionPendingCount count;
    };
    std::optional<KeptCount> m_pending;
    std::optional<RefusedTakeOver> m_refusedTakeOver;
    bool m_unrecognized = false;
};

} // namespace quorvel
