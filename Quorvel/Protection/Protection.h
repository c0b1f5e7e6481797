#pragma once
// The protection controller: the latest inventory of the library, the
// compare pass and the securing run over every place, and the answers to "is
// everything kept twice?". The backup place is its `BackupInventory`, the
// OneDrive side its `CloudCheck`, the copy counts its `CopyCounts`. Views
// observe it through its signals; the model answers its hooks. It never
// deletes, moves or overwrites a recording.

#include "KelvastCloud/CloudSyncRunner.h"
#include "KelvastCloud/CloudTarget.h"
#include "KelvastCloud/CloudTargetsService.h"
#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/OrganizeCloudCheck.h"
#include "KelvastCloud/SecuringValues.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/NetworkMonitor/NetworkMonitor.h"
#include "Quorvel/Protection/BackupInventory.h"
#include "Quorvel/Protection/CancelFlag.h"
#include "Quorvel/Protection/CloudCheck.h"
#include "Quorvel/Protection/CopyCounts.h"
#include "Quorvel/Protection/ProtectionSupport.h"
#include "sync/CloudRouting.h"
#include "sync/UnionPlanner.h"
#include "sync/UploadPriority.h"

#include "KelvastCloud/RemoteInventory.h"
#include "core/Json.h"
#include "core/QuickXorHash.h"
#include "files/BatchCopier.h"
#include "files/LibraryHasher.h"
#include "sync/CloudRouting.h"
#include "sync/CopyStatus.h"
#include "sync/DepartureCheck.h"
#include "sync/NightCheck.h"
#include "sync/NightLog.h"
#include "sync/SyncScope.h"
#include "sync/UnionPlanner.h"
#include "sync/UploadPriority.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace quorvel {

/// How the OneDrive folder stands against the library's order: the planned
/// moves, the moves still pending, the folders only OneDrive has and the
/// one-line verdict.
using OrganizeCloudSummary = kelvast::OrganizeCloudCheck::Summary;

/// What the model computes for the upload order.
using UploadSignals = kelvast::UploadSignals;
using kelvast::SecuringValues;

/// Files and bytes of the protection controller's hashing or copying phase.
struct ProtectionPhaseCounts {
    qint64 done = 0;
    qint64 total = 0;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
    bool operator==(const ProtectionPhaseCounts&) const = default;
};

class Protection : public QObject {
    Q_OBJECT
    /// The backup place and the OneDrive side; first, so the hooks below
    /// can name their own.
    BackupInventory m_backup;
    CloudCheck m_cloud;

public:
    enum class Phase { idle, hashing, listing, copying };

    /// The record of a securing run that ended before everything was
    /// transferred; kept in the user defaults under "syncInterruption".
    struct Interruption {
        struct Paused {
            bool operator==(const Paused&) const = default;
        };
        /// The drives the run needed but could not reach, in the order of
        /// `missingDrives()`.
        struct DrivesMissing {
            QStringList drives;
            bool operator==(const DrivesMissing&) const = default;
        };
        using Reason = std::variant<Paused, DrivesMissing>;

        Reason reason = Paused{};
        qint64 doneFiles = 0;
        qint64 totalFiles = 0;
        QDateTime at;

        bool operator==(const Interruption&) const = default;

        /// {"reason":{"paused":{}}} or {"reason":{"drivesMissing":{"_0":[names]}}},
        /// "doneFiles", "totalFiles", "at" (seconds since 2001 with fraction).
        kelvast::Json toJson() const;
        /// Throws DecodingError on a missing key or a "reason" without
        /// exactly one known key; further keys are ignored.
        static Interruption fromJson(const kelvast::Json& value);
    };

    /// Progress of a running compare pass; kept only in memory.
    struct CompareProgress {
        struct Part {
            qint64 done = 0;
            qint64 total = 0;
            bool isFinished = false;
            bool operator==(const Part&) const = default;
        };
        Part library;
        QString libraryPlace;
        std::optional<QString> folder;
        std::optional<Part> backup;
        std::optional<QString> backupPlace;
        std::optional<qint64> cloudListed;
        std::optional<QDateTime> cloudSince;
        bool isCloudFinished = false;
        bool isFirst = false;
        bool operator==(const CompareProgress&) const = default;

        /// The status line: the library part while it is hashed (with the
        /// adventure whose folder is hashed now, by its title when
        /// `tripTitle` knows one), then the backup part, then OneDrive;
        /// empty when only finished parts are left. `now` and `zone` decide
        /// whether a catch-up date lies today.
        QString line(const std::function<std::optional<QString>(const QString& folder)>& tripTitle,
                     const QDateTime& now = QDateTime::currentDateTimeUtc(),
                     const QTimeZone& zone = QTimeZone::systemTimeZone()) const;
    };

    /// What the backup side of a compare pass found.
    struct BackupOutcome {
        enum class Kind { inventory, problem, none, cancelled };
        Kind kind = Kind::none;
        kelvast::Listing inventory;
        QString problem;
    };
    /// What the OneDrive side of a compare pass found.
    using CloudOutcome = CloudCheck::Outcome;
    using CloudListingProgress = CloudCheck::ListingProgress;
    using CloudListing = CloudCheck::Listing;
    using CloudOnlyFolder = CloudCheck::OnlyFolder;

    static inline const QString& backupFolderKey = BackupInventory::folderKey;
    static inline const QString& backupVolumeKey = BackupInventory::volumeKey;
    static inline const QString& cloudHeldUntilKey = CloudCheck::heldUntilKey;
    static inline const QString interruptionKey = QStringLiteral("syncInterruption");
    /// Seven days: the upload groups look this far ahead for due dates.
    static constexpr double uploadHorizon = CloudCheck::uploadHorizon;

    /// Reads the stored scopes, the hold, the interruption and the backup
    /// folder from the standard user defaults; follows the desktop's network.
    Protection(LibraryStore& library, kelvast::OneDriveService& oneDrive);
    /// The same, with the network as `networkSource` reports it (it becomes
    /// the monitor's child; none: online and not metered until `network()`
    /// is told otherwise).
    Protection(LibraryStore& library, kelvast::OneDriveService& oneDrive, NetworkSource* networkSource);
    /// Stops running work between two files.
    ~Protection() override;

    /// Moves the older yes-or-no setting "cloudOverExpensiveNetwork" of
    /// `defaults` over to "cloudMeteredUploads" once and removes it; without
    /// the older key nothing happens. The application model calls it while it
    /// builds its services.
    static void migrateMeteredSetting(kelvast::platform::Defaults& defaults);

    Phase phase() const { return m_phase; }
    /// The place the current phase works on ("Backup", "OneDrive", a drive name).
    QString phasePlace() const { return m_phasePlace; }
    /// Files done and to do while hashing or copying; 0 otherwise.
    qint64 phaseDone() const { return m_phaseCounts.done; }
    qint64 phaseTotal() const { return m_phaseCounts.total; }
    /// Bytes copied and to copy while copying; 0 otherwise.
    qint64 phaseBytesDone() const { return m_phaseCounts.bytesDone; }
    qint64 phaseBytesTotal() const { return m_phaseCounts.bytesTotal; }
    bool isBusy() const { return m_phase != Phase::idle; }
    std::optional<QString> backupFolder() const { return m_backup.folder(); }
    /// The backup place: its folder, disk, scope, inventory and plan.
    BackupInventory& backup() { return m_backup; }
    const BackupInventory& backup() const { return m_backup; }

    const kelvast::SyncScope& backupScope() const { return m_backup.scope(); }
    const kelvast::SyncScope& cloudScope() const { return m_cloud.scope(); }
    /// Every assignment writes the folder set under "backupScope" / "cloudScope".
    void setBackupScope(const kelvast::SyncScope& scope);
    void setCloudScope(const kelvast::SyncScope& scope);

    /// Relative path to fingerprint of the hashed library files; none before hashing.
    const std::optional<kelvast::Listing>& libraryInventory() const { return m_libraryInventory; }
    const std::optional<kelvast::Listing>& backupInventory() const { return m_backup.inventory(); }
    /// The OneDrive inventory narrowed to the library's OneDrive folder.
    const std::optional<kelvast::RemoteInventory>& remote() const { return m_cloud.remote(); }
    /// The whole OneDrive as last listed.
    const std::optional<kelvast::RemoteInventory>& drive() const { return m_cloud.drive(); }
    /// The OneDrive side: its listings, plan, scope, hold and open uploads.
    CloudCheck& cloudCheck() { return m_cloud; }
    const CloudCheck& cloudCheck() const { return m_cloud; }
    /// The copy counts over every place and the verdict; they are counted
    /// again when what a place holds changes.
    CopyCounts& counts() { return m_counts; }
    const CopyCounts& counts() const { return m_counts; }
    /// The fingerprints on the backup disk, as counted; none while the
    /// backup is no second place (`backupNotSecondPlace`).
    const std::optional<QSet<kelvast::Fingerprint>>& backupContents() const
    {
        return m_backupRefusal ? s_noContents : m_counts.backupContents();
    }
    const std::optional<QSet<kelvast::Fingerprint>>& oneDriveContents() const { return m_counts.oneDriveContents(); }
    /// The copy counts of the library files. While counts made with a backup
    /// that is no second place any more are made again without it, there
    /// are none: nothing lies twice on their word.
    const std::optional<QHash<kelvast::RelativePath, qint64>>& copies() const
    {
        return countsHoldRefusedBackup() ? s_noCopies : m_counts.copies();
    }
    const std::optional<kelvast::ListingPlan>& plan() const { return m_backup.plan(); }
    const std::optional<kelvast::ListingPlan>& cloudPlan() const { return m_cloud.plan(); }
    /// The verdict on the copies; "not compared" on the same terms as `copies()`.
    const kelvast::CopyStatus& status() const { return countsHoldRefusedBackup() ? m_notCounted : m_counts.status(); }
    std::optional<QString> backupProblem() const { return m_backup.problem(); }
    std::optional<QString> oneDriveProblem() const { return m_cloud.problem(); }
    std::optional<QDateTime> lastChecked() const { return m_lastChecked; }
    qint64 unreadableFiles() const { return m_unreadableFiles; }
    bool cloudWaitsForWiFi() const { return m_cloud.waitsForWiFi(); }
    std::optional<QString> plannedLibrary() const { return m_plannedLibrary; }
    const std::optional<CompareProgress>& compare() const { return m_compare; }
    std::optional<double> speed() const { return m_speed; }
    bool needsRecheck() const { return m_needsRecheck; }
    std::optional<double> remaining() const { return m_remaining; }
    /// Bytes read (or copied) so far and to do in the current work.
    qint64 workBytesDone() const { return m_workBytesDone; }
    qint64 workBytesTotal() const { return m_workBytesTotal; }
    /// OneDrive items listed (or changes caught up) in the current pass.
    qint64 listedFiles() const { return m_listedFiles; }
    /// A securing run follows the current compare pass when it applies results.
    bool secureAfterCheck() const { return m_secureAfterCheck; }
    void setSecureAfterCheck(bool secure) { m_secureAfterCheck = secure; }
    /// The folders of the OneDrive plan whose files lie only in OneDrive
    /// (first two path levels), newest text first.
    QList<CloudOnlyFolder> cloudOnlyFolders() const { return m_cloud.onlyFolders(); }
    bool isCounting() const { return m_counts.isCounting(); }

    std::optional<QDateTime> cloudHeldUntil() const { return m_cloud.heldUntil(); }
    /// Every assignment writes "cloudHeldUntil" (absent removes it).
    void setCloudHeldUntil(const std::optional<QDateTime>& until) { m_cloud.setHeldUntil(until); }
    const std::optional<Interruption>& interruption() const { return m_interruption; }
    /// Every assignment writes "syncInterruption" (absent removes it).
    void setInterruption(const std::optional<Interruption>& interruption);

    /// The interruption stored under "syncInterruption"; absent when the key
    /// is missing or its data cannot be read.
    static std::optional<Interruption> loadInterruption();
    /// Writes the current interruption, or removes the key when there is none.
    void saveInterruption();

    NetworkMonitor& network() { return m_network; }
    const NetworkMonitor& network() const { return m_network; }
    /// The library store and the OneDrive connection the controller works with.
    LibraryStore& library() const { return *m_library; }
    kelvast::OneDriveService& oneDrive() const { return *m_oneDrive; }

    /// Set by `pause()` and by a hold while work runs; cleared when a run starts.
    bool pauseRequested() const { return m_pauseRequested; }
    /// What the backup step of the last securing run copied; cleared when a run starts.
    const std::optional<kelvast::BatchCopyReport>& lastReport() const { return m_lastReport; }
    /// What the OneDrive step of the last securing run transferred; cleared when a run starts.
    const std::optional<kelvast::CloudSyncReport>& lastCloudReport() const { return m_lastCloudReport; }
    /// A securing run is under way (from its start to its end, whatever the phase says).
    bool isSecuring() const { return m_run != nullptr; }

    // ---- derived facts ------------------------------------------------------

    /// The backup folder can be used and lies on the backup disk
    /// (`BackupInventory::isAvailable`).
    virtual bool isBackupAvailable();
    /// A folder exists at the backup path, but on another volume than the backup disk.
    bool backupOnOtherVolume() const { return m_backup.onOtherVolume(); }
    /// After `isBackupAvailable` said no: the disk at the backup path is
    /// plugged in, but its stored identity cannot tell it from another disk
    /// (an older form that could not be taken over, or one that names
    /// nothing that outlasts a re-plug). The backup is to be chosen again.
    bool backupDiskUnrecognized() const { return m_backup.diskUnrecognized(); }
    /// Why the backup folder is no second place for the library as things
    /// were at the last `checkBackupPlace()` (the folder check's sentence:
    /// the library itself, inside or around it, or on its disk); absent when
    /// it is one. While it stands, the backup takes no part in comparisons
    /// and runs and its copies count for nothing.
    const std::optional<QString>& backupNotSecondPlace() const { return m_backupRefusal; }
    /// Asks the folder check again for the backup folder and the library
    /// folder as they are now (`BackupInventory::secondPlaceProblem`). A
    /// change tells `backupChanged` and has the copies counted again; a
    /// backup that became a second place is compared again by itself.
    void checkBackupPlace();
    /// The "kein Platz" sentence of the last securing run's backup copies,
    /// while the backup disk still has less room than the copies that failed
    /// for it: measured now, so it goes as soon as the room is there (the
    /// sheet and Heute ask when they show it). Absent without such a
    /// failure, and once a new run starts.
    std::optional<QString> backupNoRoom();
    /// Measures the room on the backup disk again while a "kein Platz"
    /// failure of the last run stands; tells `backupChanged` when the room
    /// is there now. Runs on a timer of its own while such a failure stands.
    void checkBackupRoom();
    /// A backup folder is set (reachable or not) or OneDrive is connected.
    bool hasSecondPlace() const;
    /// The inventories and plans were made for the library folder that is open now.
    bool planMatchesLibrary() const;
    bool isCloudHeld(const QDateTime& now = QDateTime::currentDateTimeUtc()) const { return m_cloud.isHeld(now); }
    std::optional<qint64> copyCount(const kelvast::RelativePath& path) const
    {
        return countsHoldRefusedBackup() ? std::nullopt : m_counts.copyCount(path);
    }
    /// The backup plan's copies within the scope; none without a plan or
    /// while the backup is no second place.
    std::optional<QList<kelvast::Transfer>> pendingBackupCopies() const;
    std::optional<QList<kelvast::Transfer>> pendingCloudUploads() const { return m_cloud.pendingUploads(); }
    QList<kelvast::Transfer> pendingTransfers();
    /// How many transfers `pendingTransfers()` would give and their bytes,
    /// without making the list: each plan's transfers are counted once and
    /// the count is kept with the plan until the plan, its scope or (for the
    /// cloud plan) the upload admission changes.
    using PendingCount = ProtectionPendingCount;
    PendingCount pendingCount();
    /// The same with the backup's availability already asked for (a caller
    /// that shows it too asks the disk once).
    PendingCount pendingCount(bool backupAvailable);
    /// The uploads still open: the cloud plan's transfers from the
    /// computer's side within the cloud scope that the upload admission lets
    /// through and no pending OneDrive move holds back; exactly what a
    /// securing run would upload now. Empty unless OneDrive is connected and
    /// a cloud plan exists. The plan shares the listings, so it is cheap to keep.
    kelvast::ListingPlan openUploads() const { return m_cloud.openUploads(); }
    /// How many uploads `openUploads()` gives and their bytes. The list is
    /// worked out once and kept until the cloud plan, the cloud scope, the
    /// upload admission or the queue of OneDrive moves changes, so a watcher
    /// may ask at every tick.
    PendingCount openUploadCount() const { return m_cloud.openUploadCount(); }
    QList<kelvast::UploadPriority::Group> uploadGroups(const QDateTime& now = QDateTime::currentDateTimeUtc()) const
    {
        return m_cloud.uploadGroups(now);
    }
    /// Files that exist only once and how long securing them would take;
    /// absent before the first comparison.
    std::optional<kelvast::DepartureCheck> departureCheck() const;
    /// The drives the next securing run would need but cannot reach.
    virtual QStringList missingDrives();

    // ---- the backup folder ----------------------------------------------------

    /// Why `folder` cannot be the backup folder, in the words of the setup
    /// step; absent when it is a second place.
    std::optional<QString> validateBackupFolder(const QString& folder) const { return m_backup.validate(folder); }
    /// The identity of the volume that holds `path`; absent when it cannot be read.
    std::optional<QString> volumeUUID(const QString& path) const { return m_backup.volumeUUID(path); }
    /// Makes `folder` the backup folder (after `validateBackupFolder` accepted it).
    void chooseBackupFolder(const QString& folder);

    /// The backup place's own: the volume identity of a path and whether two
    /// paths lie on one whole disk, and the identity an older form upgrades
    /// to; the system's tables unless a test replaces them.
    std::function<std::optional<QString>(const QString&)>& volumeIdentityOf = m_backup.volumeIdentityOf;
    std::function<bool(const QString&, const QString&)>& sameDisk = m_backup.sameDisk;
    std::function<std::optional<QString>(const QString& folder, const QString& stored)>& upgradedVolumeOf =
        m_backup.upgradedVolumeOf;

    // ---- hooks the application model sets ----------------------------------

    /// A securing run that was not cancelled handled files: the numbers of
    /// files transferred and of files that failed; the model tells the notifier.
    std::function<void(int, int)> onSecured;
    /// The OneDrive side's own: the upload signals and the upload admission
    /// now, asked once for each answer that needs them.
    std::function<UploadSignals()>& uploadSignals = m_cloud.uploadSignals;
    using UploadAdmission = CloudUploadAdmission;
    std::function<UploadAdmission()>& cloudUploadAdmission = m_cloud.cloudUploadAdmission;
    /// Further inventories that count as copies.
    std::function<QList<kelvast::Listing>()> extraInventories;
    /// Secures to the work side and the further targets after the controller's
    /// own securing; `done` follows when both have finished.
    std::function<void(const SecuringValues&, std::function<void(double)> progress, std::function<void()> done)>
        secureWork;

    /// The OneDrive calls of a compare pass, the OneDrive side's own
    /// (`CloudCheck::runCloudRelocations`, `CloudCheck::refreshCloudInventory`).
    std::function<void(std::function<void()> done)>& runCloudRelocations = m_cloud.runCloudRelocations;
    std::function<void(std::function<void(const CloudListingProgress&)> progress,
                       std::function<void(const CloudListing&)> done)>& refreshCloudInventory =
        m_cloud.refreshCloudInventory;
    /// Reads the drive's storage quota again.
    std::function<void()> refreshCloudQuota;
    /// Fingerprints the files below a folder with the folder's cache, on a
    /// pool thread; absent when cancelled or failed. The hasher unless a
    /// test replaces it.
    std::function<std::optional<kelvast::Listing>(
        const QString& root, const QList<kelvast::LibraryFile>& files,
        const std::function<void(const kelvast::LibraryHasher::Progress&)>& report,
        const std::function<bool()>& isCancelled)>
        fingerprint;
    /// Keeps the computer from idle sleep while a pass runs; the returned
    /// token releases it. The system's inhibitors unless a test replaces it.
    std::function<std::shared_ptr<void>(const QString& reason)> preventSleep;
    /// The runner of the OneDrive transfers of a securing run: from the
    /// library folder into the chosen OneDrive folder (or the default one),
    /// knowing the item identifiers of `remote`. Absent (or answering none)
    /// while no OneDrive client is there: the OneDrive step is skipped.
    std::function<std::shared_ptr<const kelvast::CloudSyncRunner>(const QString& libraryFolder,
                                                                  const kelvast::RemoteInventory& remote)>
        cloudSyncRunner;
    /// Called on the copy thread after each ended copy of a securing run's
    /// backup step; nothing by default.
    std::function<void(const kelvast::BatchProgress&)> copied;
    /// Called on a copy worker as each copy of a securing run's backup step
    /// starts, before it opens anything; nothing by default.
    std::function<void(const kelvast::CopyJob&)> copyStarting;
    /// Seconds on a monotonic clock, for the copying rate; the steady clock
    /// unless a test replaces it.
    std::function<double()> monotonicSeconds;
    /// The bytes this user may still write where a folder lies; the system's
    /// (statvfs) unless a test replaces it.
    std::function<std::optional<qint64>(const QString& folder)> availableBytesOf;
    /// How often the room on a full backup disk is measured again while its
    /// "kein Platz" failure stands.
    std::chrono::milliseconds roomCheckInterval{5000};

    // ---- operations -----------------------------------------------------------

    /// Compares the library's listing with the backup folder (disk there) and OneDrive (connected) on a pool thread.
    /// Noted while a run is busy (starts when it ends), after a running scan; nothing without a ready, fresh library.
    virtual void startCompare();
    /// The backup folder can be used again (its disk is back, or it was
    /// accepted at its first check) while the last comparison had to leave it
    /// out: compares again by itself, so nobody has to ask for it.
    void compareIfBackupReturned();
    /// The last comparison started without the backup folder that is set.
    bool backupLeftOut() const { return m_backupLeftOut; }
    /// Carries out the plans within the scopes (absent: the stored scope):
    /// verified copies to or from the backup folder, then the OneDrive
    /// transfers the network admits, then the further targets. Starts only
    /// while idle and with a library folder; plans made for another library
    /// start a compare pass first, which starts the run when it ends; missing
    /// drives only renew the interruption.
    virtual void startSecuring(const std::optional<kelvast::SyncScope>& backupScope,
                               const std::optional<kelvast::SyncScope>& cloudScope);
    /// Stops the running pass or run after the files in flight; a run then
    /// records its interruption as paused.
    void pause();
    /// The quiet action "Pause" of a copy run: `pause()`.
    void requestPause() { pause(); }
    /// The quiet action "Abbrechen" of a compare pass: raises the running
    /// pass's cancel flag; nothing without running work.
    void cancelCompare()
    {
        if (m_cancel)
            m_cancel->cancel();
    }
    /// Holds OneDrive uploads and the further targets back until `until`
    /// (absent lifts the hold); running work stops as if paused.
    void holdCloud(const std::optional<QDateTime>& until);
    /// The network changed: a run whose OneDrive transfers waited for a
    /// network that admits them starts again.
    void networkChanged();
    /// At the end of a run: records why and how far it got when transfers
    /// were left undone; nothing when none were.
    void recordInterruption();
    /// After every change of the library store: another library folder
    /// cancels the running work and forgets every result made for the old one.
    virtual void restartIfLibraryChanged();
    void forgetResults();
    /// OneDrive signed out: its results go, the counts follow.
    void forgetCloud();
    virtual void recountCopies();
    virtual void updateStatus();
    /// Derives `phase` from the progress of the running compare pass.
    void updatePhaseFromCompare();
    /// The fingerprinting progress of the library (or, with `isBackup`, the
    /// backup) side; may be called from any thread. Passes only while nothing
    /// was read yet, at every 25th file and at the last one.
    void noteHashingProgress(const kelvast::LibraryHasher::Progress& progress, bool isBackup);

signals:
    void phaseChanged();
    /// The backup folder or whether its drive is connected changed.
    void backupChanged();
    /// The fingerprints of the library files changed.
    void inventoryChanged();
    /// What the places hold or the copy counts changed (told by `counts()`).
    void copiesChanged();
    /// A comparison of the library with its places finished (also after
    /// OneDrive signed out and its results were dropped).
    void compared();
    void backupScopeChanged();
    void cloudScopeChanged();
    void backupInventoryChanged();
    void remoteChanged();
    void driveChanged();
    void planChanged();
    void cloudPlanChanged();
    void statusChanged();
    void problemsChanged();
    void lastCheckedChanged();
    void unreadableFilesChanged();
    void cloudWaitsForWiFiChanged();
    void cloudHeldUntilChanged();
    void interruptionChanged();
    void compareChanged();
    void speedChanged();
    /// The figures behind `departureCheck()` changed (told by `counts()`).
    void departureChanged();
    void remainingChanged();
    void workBytesChanged();
    void listedFilesChanged();
    void lastReportChanged();
    void lastCloudReportChanged();
    /// One transfer of the cloud step has arrived and was verified (GUI
    /// thread, before the step's report).
    void cloudFileArrived(const kelvast::Transfer& transfer);

protected:
    // Each notifies only when the value really changes.
    using PhaseCounts = ProtectionPhaseCounts;
    void setPhase(Phase phase, const QString& place = {}, const PhaseCounts& counts = {});
    void setBackupFolder(const std::optional<QString>& folder) { m_backup.setFolder(folder); }
    void setLibraryInventory(const std::optional<kelvast::Listing>& inventory)
    {
        assign(m_libraryInventory, inventory, &Protection::inventoryChanged);
    }
    void setBackupInventory(const std::optional<kelvast::Listing>& inventory) { m_backup.setInventory(inventory); }
    void setRemote(const std::optional<kelvast::RemoteInventory>& remote) { m_cloud.setRemote(remote); }
    void setDrive(const std::optional<kelvast::RemoteInventory>& drive) { m_cloud.setDrive(drive); }
    void setBackupContents(const std::optional<QSet<kelvast::Fingerprint>>& contents)
    {
        m_counts.setBackupContents(contents);
    }
    void setOneDriveContents(const std::optional<QSet<kelvast::Fingerprint>>& contents)
    {
        m_counts.setOneDriveContents(contents);
    }
    void setCopies(const std::optional<QHash<kelvast::RelativePath, qint64>>& copies) { m_counts.setCopies(copies); }
    void setPlan(const std::optional<kelvast::ListingPlan>& plan) { m_backup.setPlan(plan); }
    void setCloudPlan(const std::optional<kelvast::ListingPlan>& plan) { m_cloud.setPlan(plan); }
    void setBackupProblem(const std::optional<QString>& text) { m_backup.setProblem(text); }
    void setOneDriveProblem(const std::optional<QString>& text) { m_cloud.setProblem(text); }
    void setLastChecked(const std::optional<QDateTime>& at)
    {
        assign(m_lastChecked, at, &Protection::lastCheckedChanged);
    }
    void setUnreadableFiles(qint64 count) { assign(m_unreadableFiles, count, &Protection::unreadableFilesChanged); }
    void setCloudWaitsForWiFi(bool waits) { m_cloud.setWaitsForWiFi(waits); }
    void setCompare(const std::optional<CompareProgress>& progress)
    {
        assign(m_compare, progress, &Protection::compareChanged);
    }
    void setSpeed(const std::optional<double>& speed) { assign(m_speed, speed, &Protection::speedChanged); }
    void setPlannedLibrary(const std::optional<QString>& folder) { m_plannedLibrary = folder; }
    void setRemaining(const std::optional<double>& seconds)
    {
        assign(m_remaining, seconds, &Protection::remainingChanged);
    }
    void setWorkBytesTotal(qint64 bytes) { assign(m_workBytesTotal, bytes, &Protection::workBytesChanged); }
    /// The bytes done so far, and the speed smoothed over samples at least
    /// five seconds apart.
    void setWorkBytesDone(qint64 bytes, const QDateTime& now = QDateTime::currentDateTimeUtc());
    void setListedFiles(qint64 count) { assign(m_listedFiles, count, &Protection::listedFilesChanged); }
    void setLastReport(const std::optional<kelvast::BatchCopyReport>& report)
    {
        assign(m_lastReport, report, &Protection::lastReportChanged);
        followBackupRoom();
    }
    void setLastCloudReport(const std::optional<kelvast::CloudSyncReport>& report)
    {
        assign(m_lastCloudReport, report, &Protection::lastCloudReportChanged);
    }
    void setPauseRequested(bool requested) { m_pauseRequested = requested; }

    /// A copying step begins at `place` with `files` files of `bytes` bytes:
    /// its rate starts anew.
    void beginCopying(const QString& place, qint64 files, qint64 bytes);
    /// A progress value of a copying step at `place`; dropped unless that
    /// step still runs. Speed and remaining time from the mean rate once more
    /// than three seconds have passed.
    void applyCopyingProgress(const QString& place, const ProtectionPhaseCounts& counts);
    /// The transfers still to go in a new order when the upload signals
    /// changed since the last ordering; absent keeps the order.
    std::optional<QList<kelvast::Transfer>> reorderUploads(const QList<kelvast::Transfer>& remaining);

    /// Folds a hashing report that passed the throttle into the progress.
    void applyHashingProgress(const kelvast::LibraryHasher::Progress& progress, bool isBackup,
                              const QDateTime& now = QDateTime::currentDateTimeUtc());

    /// Starts a compare pass or securing run in `phase`: gives the flag the
    /// work checks between files. Nothing starts while busy (absent).
    std::shared_ptr<CancelFlag> beginWork(Phase phase, const QString& place);
    /// The running work ended: back to idle; a pass that was cancelled for
    /// another library, or asked for meanwhile, starts again.
    void endWork();

    LibraryStore* m_library;
    kelvast::OneDriveService* m_oneDrive;

private:
    template <typename T> void assign(T& member, const T& value, void (Protection::*changed)())
    {
        if (member == value)
            return;
        member = value;
        emit(this->*changed)();
    }
    bool isCloudConnected() const { return m_cloud.isConnected(); }
    /// The counts were made with the backup's inventory, which counts for
    /// nothing now.
    bool countsHoldRefusedBackup() const { return m_backupRefusal && m_counts.backupContents().has_value(); }
    /// The backup is there and a second place: copies may go to it.
    bool backupUsable() { return !m_backupRefusal && isBackupAvailable(); }
    /// The bytes of the last run's backup copies that failed for want of
    /// room, and their sentence; absent without one.
    std::optional<std::pair<QString, qint64>> noRoomFailures() const;
    /// Starts or stops the room watch as the last report asks.
    void followBackupRoom();

    struct Run;
    /// The steps of a securing run, each after the one before has ended.
    void runBackupStep(const std::shared_ptr<Run>& run);
    void runCloudStep(const std::shared_ptr<Run>& run);
    void uploadCloudTransfers(const std::shared_ptr<Run>& run, const kelvast::SyncPlan& admitted, qsizetype planned);
    void runFurtherTargets(const std::shared_ptr<Run>& run);
    void endSecuring(const std::shared_ptr<Run>& run);
    void finishSecuring(const std::shared_ptr<Run>& run);
    /// Work of a compare pass or a securing run is under way.
    bool isActive() const { return isBusy() || m_run != nullptr; }

    struct Pass;
    void hashSide(const std::shared_ptr<Pass>& pass, bool isBackup, const QList<kelvast::LibraryFile>& files);
    void runBackupSide(const std::shared_ptr<Pass>& pass);
    void runCloudSide(const std::shared_ptr<Pass>& pass);
    void sideEnded(const std::shared_ptr<Pass>& pass);
    void applyPass(const std::shared_ptr<Pass>& pass);
    void endPass(const std::shared_ptr<Pass>& pass, bool compared);

    Phase m_phase = Phase::idle;
    QString m_phasePlace;
    PhaseCounts m_phaseCounts;
    std::optional<kelvast::Listing> m_libraryInventory;
    std::optional<QDateTime> m_lastChecked;
    NetworkMonitor m_network;
    std::shared_ptr<CancelFlag> m_cancel;
    qint64 m_unreadableFiles = 0;
    std::optional<QString> m_plannedLibrary;
    bool m_needsRecheck = false;
    /// A compare asked for while the library was being listed: it runs on
    /// the listing that scan brings.
    bool m_compareAfterScan = false;
    /// The last compare pass started while the backup folder could not be used.
    bool m_backupLeftOut = false;
    bool m_restartAfterCancel = false;
    std::optional<CompareProgress> m_compare;
    std::optional<Interruption> m_interruption;
    std::optional<double> m_speed;
    std::optional<double> m_remaining;
    qint64 m_workBytesDone = 0;
    qint64 m_workBytesTotal = 0;
    qint64 m_listedFiles = 0;
    struct RateSample {
        QDateTime at;
        qint64 bytes = 0;
    };
    std::optional<RateSample> m_rateSample;
    bool m_secureAfterCheck = false;
    std::shared_ptr<Pass> m_pass;
    /// The last pass's listings in their compact form, each with the folder
    /// it lists: the next pass changes them by what changed instead of
    /// compacting a whole listing again (`PreparedListing::updated`). The
    /// library's and the backup's are also kept in the support folder for
    /// the first pass of the next run (`PreparedListing::restored`).
    struct KeptListing {
        QString folder;
        kelvast::PreparedListing prepared;
        /// The support folder holds this compact form (or it was handed to
        /// be written there).
        bool stored = false;
    };
    std::optional<KeptListing> m_keptLibrary;
    std::optional<KeptListing> m_keptBackup;
    std::optional<KeptListing> m_keptMirror;
    std::shared_ptr<Run> m_run;
    bool m_pauseRequested = false;
    std::optional<kelvast::BatchCopyReport> m_lastReport;
    std::optional<kelvast::CloudSyncReport> m_lastCloudReport;
    /// When the current copying step began (monotonic seconds).
    std::optional<double> m_copyStartedAt;
    /// The signals the running upload list was last put in order with.
    std::optional<UploadSignals> m_orderedWith;
    CopyCounts m_counts;
    std::optional<QString> m_backupRefusal;
    /// The verdict while the counts are made again without the backup.
    kelvast::CopyStatus m_notCounted;
    /// The room for the failed copies is there now (measured after the run).
    bool m_roomBack = false;
    QTimer m_roomWatch;
    static inline const std::optional<QHash<kelvast::RelativePath, qint64>> s_noCopies;
    static inline const std::optional<QSet<kelvast::Fingerprint>> s_noContents;
};

/// The policy for uploads over a metered network, from "cloudMeteredUploads";
/// absent or unknown text waits.
kelvast::MeteredUploads meteredUploadSetting();
/// Stores the policy as its raw text.
void setMeteredUploadSetting(kelvast::MeteredUploads policy);
/// Calls `changed` on each change of "cloudMeteredUploads" while `context`
/// lives.
QMetaObject::Connection connectMeteredUploadChanges(QObject* context, std::function<void()> changed);

} // namespace quorvel
