#include "Quorvel/Protection/Protection.h"

#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/OneDriveSnapshot.h"
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/Protection/PoolWork.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "core/KelvastError.h"
#include "core/RunDetached.h"
#include "core/Saturating.h"
#include "files/FingerprintCache.h"
#include "files/VolumeCheck.h"
#include "platform/Defaults.h"
#include "platform/DefaultsChanges.h"
#include "platform/DefaultsKeys.h"
#include "platform/SleepGuard.h"
#include "platform/VolumeWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <future>
#include <map>
#include <mutex>

namespace quorvel {

namespace detail_protection {

/// Why the copies of a disk that went during a run failed.
QString diskGoneSentence(const QString& drive)
{
    return QStringLiteral("„") + drive + QStringLiteral("“ ist nicht mehr da.");
}

const kelvast::platform::DefaultsKeys::Registration registration({
    Protection::backupFolderKey,
    Protection::backupVolumeKey,
    kelvast::SyncScope::backupDefaultsKey,
    kelvast::SyncScope::cloudDefaultsKey,
    Protection::cloudHeldUntilKey,
    Protection::interruptionKey,
    kelvast::meteredUploads::defaultsKey,
    kelvast::meteredUploads::legacyDefaultsKey,
});

/// The sleep guard's reason while a securing run is under way.
const QString securingReason = QStringLiteral("Quorvel sichert Fotos und Videos");

kelvast::platform::Defaults& defaults()
{
    return kelvast::platform::Defaults::standard();
}

/// The thread of a securing run's copier: it blocks there for the whole
/// backup step (its copies run on threads of the copier's own), so it never
/// waits behind comparisons on the shared pool. A child of the application
/// object, which waits for a running step when it goes.
QThreadPool& copyPool()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(1);
    }
    return *pool;
}

/// Fingerprints `files` below `root` with the folder's own cache, saved at
/// checkpoints and at the end (a failed save is ignored); absent when
/// cancelled or failed.
std::optional<kelvast::Listing>
fingerprintFolder(const QString& root, const QList<kelvast::LibraryFile>& files,
                  const std::function<void(const kelvast::LibraryHasher::Progress&)>& report,
                  const std::function<bool()>& isCancelled)
{
    const QString cacheFile = kelvast::FingerprintStore::cacheFile(SupportFile::supportFolder(), root);
    const auto save = [&cacheFile](const kelvast::FingerprintCache& cache) {
        try {
            kelvast::FingerprintStore::save(cache, cacheFile);
        } catch (const std::exception&) {
            // The next pass reads these files again.
        }
    };
    try {
        kelvast::FingerprintCache cache = kelvast::FingerprintStore::load(cacheFile);
        const kelvast::FingerprintCache loaded = cache; // shared until the run changes it
        const std::vector<kelvast::LibraryFile> list(files.cbegin(), files.cend());
        std::optional<kelvast::Listing> result = kelvast::LibraryHasher::inventory(
            root, list, cache, kelvast::LibraryHasher::defaultWorkers, 250, save, report, isCancelled);
        if (!(cache == loaded)) // nothing new to keep when every file came from the cache
            save(cache);
        return result;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

/// Where the compact form of a folder's listing is kept between runs:
/// beside the folder's fingerprint cache, "<same name>.listing".
QString compactFormFile(const QString& root)
{
    QString file = kelvast::FingerprintStore::cacheFile(SupportFile::supportFolder(), root);
    if (file.endsWith(QLatin1String(".json")))
        file.chop(5);
    return file + QStringLiteral(".listing");
}

/// The compact form of a new listing of `root`, on the pool thread that
/// made the listing: from the last pass's (`previous`, with whether the
/// support folder holds it) or, in the run's first pass, from the one the
/// last run kept in the support folder. A form the support folder does not
/// hold yet is written there by another pool task, so the plan never waits
/// for it; a failed write is ignored (the next run compacts whole). Answers
/// the form and whether the support folder holds it.
std::pair<kelvast::PreparedListing, bool>
preparedListing(const QString& root, const std::optional<std::pair<kelvast::PreparedListing, bool>>& previous,
                kelvast::Listing listing)
{
    const QString file = compactFormFile(root);
    std::optional<kelvast::PreparedListing> prepared;
    bool stored = false;
    if (previous) {
        prepared = kelvast::PreparedListing::updated(previous->first, std::move(listing));
        stored = previous->second && prepared->sharesCompactForm(previous->first);
    } else if (const std::optional<kelvast::CompactListing> kept = kelvast::CompactListing::load(file)) {
        prepared = kelvast::PreparedListing::restored(*kept, std::move(listing), &stored);
    } else {
        prepared = kelvast::PreparedListing(std::move(listing));
    }
    if (!stored) {
        // One write at a time: an older form never lands over a newer one
        // from the same process.
        static std::mutex writing;
        (void)kelvast::runDetached(kelvast::TaskPriority::background,
                                   [file, form = *prepared](const kelvast::DetachedStop&) {
                                       const std::lock_guard lock(writing);
                                       if (QDir().mkpath(QFileInfo(file).absolutePath()))
                                           (void)form.compact().save(file);
                                   });
    }
    return {std::move(*prepared), true};
}

/// Progress values of a worker on their way to the GUI thread: only the
/// newest waits there, so a fast worker never buries the GUI thread under
/// values it no longer needs.
class LatestProgress {
public:
    /// Keeps `counts` as the newest value; true when no value was waiting
    /// (the caller then posts one delivery).
    bool put(const ProtectionPhaseCounts& counts)
    {
        std::lock_guard lock(m_mutex);
        const bool wasEmpty = !m_waiting;
        m_waiting = counts;
        return wasEmpty;
    }
    std::optional<ProtectionPhaseCounts> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_waiting, std::nullopt);
    }

private:
    std::mutex m_mutex;
    std::optional<ProtectionPhaseCounts> m_waiting;
};

/// A progress callback for a worker that hands its newest value to
/// `Protection::applyCopyingProgress` with `place`.
template <typename Apply>
std::function<void(const ProtectionPhaseCounts&)> progressToGuiThread(QPointer<Protection> self, QString place,
                                                                      Apply apply)
{
    auto latest = std::make_shared<LatestProgress>();
    return [self, place, apply, latest](const ProtectionPhaseCounts& counts) {
        if (!latest->put(counts))
            return;
        toGuiThread([self, place, apply, latest] {
            if (const auto counts = latest->take(); counts && self)
                apply(*self, place, *counts);
        });
    };
}

} // namespace detail_protection

// ---- records ----------------------------------------------------------------

kelvast::Json Protection::Interruption::toJson() const
{
    kelvast::Json reasonJson = kelvast::Json::object();
    if (const auto* missing = std::get_if<DrivesMissing>(&reason)) {
        kelvast::Json names = kelvast::Json::array();
        for (const QString& name : missing->drives)
            names.push_back(name.toStdString());
        reasonJson["drivesMissing"] = kelvast::Json{{"_0", names}};
    } else {
        reasonJson["paused"] = kelvast::Json::object();
    }
    return kelvast::Json{{"reason", reasonJson},
                         {"doneFiles", doneFiles},
                         {"totalFiles", totalFiles},
                         {"at", kelvast::json::secondsSince2001(at)}};
}

Protection::Interruption Protection::Interruption::fromJson(const kelvast::Json& value)
{
    using kelvast::DecodingError;
    const kelvast::Json& reasonJson = kelvast::json::required(value, "reason");
    if (!reasonJson.is_object())
        throw DecodingError(QStringLiteral("Expected to decode Dictionary but found another type."));
    if (reasonJson.size() != 1)
        throw DecodingError(QStringLiteral("Invalid number of keys found, expected one."));
    Interruption result;
    const auto entry = reasonJson.begin();
    if (entry.key() == "paused") {
        result.reason = Paused{};
    } else if (entry.key() == "drivesMissing") {
        const kelvast::Json& names = kelvast::json::required(entry.value(), "_0");
        if (!names.is_array())
            throw DecodingError(QStringLiteral("Expected to decode Array but found another type."));
        DrivesMissing missing;
        for (const kelvast::Json& name : names) {
            if (!name.is_string())
                throw DecodingError(QStringLiteral("Expected to decode String but found another type."));
            missing.drives << QString::fromStdString(name.get<std::string>());
        }
        result.reason = missing;
    } else {
        throw DecodingError(QStringLiteral("Cannot initialize Reason from invalid value."));
    }
    result.doneFiles = kelvast::json::decodeInt64(kelvast::json::required(value, "doneFiles"));
    result.totalFiles = kelvast::json::decodeInt64(kelvast::json::required(value, "totalFiles"));
    result.at = kelvast::json::decodeSeconds2001(kelvast::json::required(value, "at"));
    return result;
}

std::optional<Protection::Interruption> Protection::loadInterruption()
{
    const auto data = detail_protection::defaults().data(interruptionKey);
    if (!data)
        return std::nullopt;
    try {
        return Interruption::fromJson(kelvast::json::parse(*data));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void Protection::saveInterruption()
{
    if (!m_interruption) {
        detail_protection::defaults().remove(interruptionKey);
        return;
    }
    try {
        detail_protection::defaults().setData(interruptionKey, kelvast::json::compact(m_interruption->toJson()));
    } catch (const std::exception&) {
        detail_protection::defaults().remove(interruptionKey);
    }
}

// ---- the controller -----------------------------------------------------------

Protection::Protection(LibraryStore& library, kelvast::OneDriveService& oneDrive)
    : Protection(library, oneDrive, NetworkSource::desktop())
{}

Protection::Protection(LibraryStore& library, kelvast::OneDriveService& oneDrive, NetworkSource* networkSource)
    : m_backup(library), m_cloud(oneDrive), m_library(&library), m_oneDrive(&oneDrive), m_network(networkSource),
      m_notCounted(kelvast::CopyStatus::evaluate({}, std::nullopt, std::nullopt))
{
    // The backup place tells through the controller's own signals.
    connect(&m_backup, &BackupInventory::folderChanged, this, &Protection::backupChanged);
    connect(&m_backup, &BackupInventory::scopeChanged, this, &Protection::backupScopeChanged);
    connect(&m_backup, &BackupInventory::inventoryChanged, this, &Protection::backupInventoryChanged);
    connect(&m_backup, &BackupInventory::planChanged, this, &Protection::planChanged);
    connect(&m_backup, &BackupInventory::problemChanged, this, &Protection::problemsChanged);
    connect(&m_backup, &BackupInventory::volumeRecorded, this, [this] {
        // Accepted only now: a comparison that had to go without it follows,
        // after the reader that asked has finished.
        if (m_backupLeftOut)
            QMetaObject::invokeMethod(this, &Protection::compareIfBackupReturned, Qt::QueuedConnection);
    });
    // And so does the OneDrive side.
    connect(&m_cloud, &CloudCheck::scopeChanged, this, &Protection::cloudScopeChanged);
    connect(&m_cloud, &CloudCheck::remoteChanged, this, &Protection::remoteChanged);
    connect(&m_cloud, &CloudCheck::driveChanged, this, &Protection::driveChanged);
    connect(&m_cloud, &CloudCheck::planChanged, this, &Protection::cloudPlanChanged);
    connect(&m_cloud, &CloudCheck::problemChanged, this, &Protection::problemsChanged);
    connect(&m_cloud, &CloudCheck::waitsForWiFiChanged, this, &Protection::cloudWaitsForWiFiChanged);
    connect(&m_cloud, &CloudCheck::heldUntilChanged, this, &Protection::cloudHeldUntilChanged);
    extraInventories = [] { return QList<kelvast::Listing>{}; };
    fingerprint = detail_protection::fingerprintFolder;
    preventSleep = [](const QString& reason) { return kelvast::platform::SleepGuard::begin(reason); };
    // The OneDrive calls of a run: the connection's own.
    kelvast::OneDriveService* cloud = m_oneDrive;
    refreshCloudQuota = [cloud] { cloud->refreshQuota(); };
    cloudSyncRunner =
        [cloud](const QString& libraryFolder,
                const kelvast::RemoteInventory& remote) -> std::shared_ptr<const kelvast::CloudSyncRunner> {
        std::optional<kelvast::CloudSyncRunner> runner = cloud->syncRunner(libraryFolder, remote.itemIDs);
        return runner ? std::make_shared<const kelvast::CloudSyncRunner>(std::move(*runner)) : nullptr;
    };
    monotonicSeconds = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    availableBytesOf = [](const QString& folder) { return kelvast::platform::folderAvailableBytes(folder); };
    connect(&m_roomWatch, &QTimer::timeout, this, &Protection::checkBackupRoom);
    connect(&m_network, &NetworkMonitor::changed, this, &Protection::networkChanged);
    m_interruption = loadInterruption();
    // The counts are made from what the places hold at the moment they are
    // asked for.
    m_counts.gather = [this](CountInputs& inputs) {
        inputs.files = m_library->files();
        inputs.library = m_libraryInventory;
        if (!inputs.recount)
            return;
        // A backup that is no second place holds no second copy.
        if (!m_backupRefusal)
            inputs.backup = m_backup.inventory();
        if (isCloudConnected() && m_cloud.drive())
            inputs.drive = m_cloud.drive()->inventory;
        if (m_libraryInventory && extraInventories)
            inputs.extra = extraInventories();
    };
    connect(&m_counts, &CopyCounts::copiesChanged, this, &Protection::copiesChanged);
    connect(&m_counts, &CopyCounts::statusChanged, this, &Protection::statusChanged);
    connect(&m_counts, &CopyCounts::departureChanged, this, &Protection::departureChanged);
}

Protection::~Protection()
{
    // Work under way stops between two files; its results are dropped.
    if (m_cancel)
        m_cancel->cancel();
}

void Protection::migrateMeteredSetting(kelvast::platform::Defaults& defaults)
{
    kelvast::meteredUploads::migrateStoredSetting(defaults);
}

void Protection::setPhase(Phase phase, const QString& place, const PhaseCounts& counts)
{
    if (m_phase == phase && m_phasePlace == place && m_phaseCounts == counts)
        return;
    m_phase = phase;
    m_phasePlace = place;
    m_phaseCounts = counts;
    emit phaseChanged();
}

void Protection::setBackupScope(const kelvast::SyncScope& scope)
{
    m_backup.setScope(scope);
}

void Protection::setCloudScope(const kelvast::SyncScope& scope)
{
    m_cloud.setScope(scope);
}

void Protection::setInterruption(const std::optional<Interruption>& interruption)
{
    const bool changed = m_interruption != interruption;
    m_interruption = interruption;
    saveInterruption();
    if (changed)
        emit interruptionChanged();
}

// ---- derived facts --------------------------------------------------------------

bool Protection::isBackupAvailable()
{
    return m_backup.isAvailable();
}

bool Protection::hasSecondPlace() const
{
    return m_backup.folder().has_value() || isCloudConnected();
}

bool Protection::planMatchesLibrary() const
{
    return m_plannedLibrary && m_plannedLibrary == m_library->folder();
}

QList<kelvast::Transfer> Protection::pendingTransfers()
{
    QList<kelvast::Transfer> result;
    if (backupUsable()) {
        if (const auto copies = pendingBackupCopies())
            result += *copies;
    }
    if (isCloudConnected()) {
        if (const auto uploads = pendingCloudUploads())
            result += *uploads;
    }
    return result;
}

Protection::PendingCount Protection::pendingCount()
{
    return pendingCount(isBackupAvailable());
}

std::optional<QList<kelvast::Transfer>> Protection::pendingBackupCopies() const
{
    if (m_backupRefusal)
        return std::nullopt;
    return m_backup.pendingCopies();
}

Protection::PendingCount Protection::pendingCount(bool backupAvailable)
{
    PendingCount count;
    const auto add = [&count](const PendingCount& part) {
        count.files += part.files;
        count.bytes = kelvast::saturatingAdd(count.bytes, part.bytes);
    };
    if (backupAvailable && !m_backupRefusal && m_backup.plan())
        add(m_backup.pendingCount());
    if (isCloudConnected() && m_cloud.plan())
        add(m_cloud.pendingCount());
    return count;
}

std::optional<kelvast::DepartureCheck> Protection::departureCheck() const
{
    if (!m_libraryInventory || !m_counts.copies())
        return std::nullopt;
    std::optional<double> measured = m_oneDrive->uploadSpeed();
    if (!measured && m_phase == Phase::copying && m_phasePlace == QLatin1String("OneDrive"))
        measured = m_speed;
    // The figures were worked out with the counts; only the speed is of now.
    if (!m_counts.departureBasis())
        return std::nullopt;
    kelvast::DepartureCheck check = *m_counts.departureBasis();
    const kelvast::DepartureCheck speed = kelvast::DepartureCheck::evaluate({}, {}, measured);
    check.bytesPerSecond = speed.bytesPerSecond;
    check.speedIsMeasured = speed.speedIsMeasured;
    return check;
}

QStringList Protection::missingDrives()
{
    QStringList drives;
    // An empty mount point left by an unplugged library disk is no library.
    // A folder on this computer with no disk stored for it waits to be
    // chosen again: there is no drive to plug in.
    const std::optional<QString> libraryVolume = LibraryStore::recordedVolume();
    if (const auto folder = m_library->folder(); folder
        && (!FolderAccess::canRead(*folder) || !LibraryStore::isPresent(*folder, libraryVolume))
        && (libraryVolume || !LibraryLocation(*folder).onThisComputer))
        drives << LibraryLocation(*folder).driveName;
    if (const auto backup = m_backup.folder(); backup && !isCloudConnected() && !isBackupAvailable()) {
        const auto copies = pendingBackupCopies();
        if ((copies && !copies->isEmpty()) || m_interruption)
            drives << LibraryLocation(*backup).driveName;
    }
    return drives;
}

// ---- the backup folder ------------------------------------------------------------

void Protection::chooseBackupFolder(const QString& folder)
{
    m_backup.choose(folder);
    checkBackupPlace();
    recountCopies();
    startCompare();
}

void Protection::checkBackupPlace()
{
    std::optional<QString> refusal = m_backup.secondPlaceProblem();
    if (refusal == m_backupRefusal)
        return;
    const bool nowSecondPlace = !refusal;
    m_backupRefusal = std::move(refusal);
    // The counts are made again, with the backup's inventory or without it.
    recountCopies();
    emit backupChanged();
    // A comparison that had to go without the backup follows, after the
    // caller that asked has finished.
    if (nowSecondPlace && m_backupLeftOut)
        QMetaObject::invokeMethod(this, &Protection::compareIfBackupReturned, Qt::QueuedConnection);
}

// ---- room on the backup disk -------------------------------------------------------

std::optional<std::pair<QString, qint64>> Protection::noRoomFailures() const
{
    if (!m_lastReport)
        return std::nullopt;
    std::optional<std::pair<QString, qint64>> found;
    const QString backupPrefix = m_backup.folder() ? *m_backup.folder() + QLatin1Char('/') : QString();
    for (const kelvast::CopyFailure& failure : m_lastReport->failed) {
        // The copier's sentence of a full disk ("Auf „…“ ist kein Platz mehr
        // frei.", or the errno text where the disk has no name).
        if (!failure.reason.endsWith(QStringLiteral("ist kein Platz mehr frei.")))
            continue;
        if (!backupPrefix.isEmpty() && !failure.job.destination.startsWith(backupPrefix))
            continue;
        if (!found)
            found = std::pair<QString, qint64>{failure.reason, 0};
        found->second = kelvast::saturatingAdd(found->second, std::max<qint64>(failure.job.size, 0));
    }
    return found;
}

std::optional<QString> Protection::backupNoRoom()
{
    const std::optional<std::pair<QString, qint64>> failures = noRoomFailures();
    if (!failures)
        return std::nullopt;
    // Measured on the backup disk only: the path of a disk that is away
    // leads to the disk above it.
    if (!isBackupAvailable() || !availableBytesOf)
        return failures->first;
    const std::optional<qint64> free = availableBytesOf(*m_backup.folder());
    if (free && *free >= failures->second)
        return std::nullopt;
    return failures->first;
}

void Protection::checkBackupRoom()
{
    const bool room = noRoomFailures() && !backupNoRoom();
    if (room || !noRoomFailures())
        m_roomWatch.stop();
    if (room == m_roomBack)
        return;
    m_roomBack = room;
    emit backupChanged();
}

void Protection::followBackupRoom()
{
    m_roomBack = false;
    if (noRoomFailures()) {
        m_roomWatch.start(roomCheckInterval);
    } else {
        m_roomWatch.stop();
    }
}

// ---- the compare pass -----------------------------------------------------------------

/// One compare pass: its inputs, fixed at the start, and what its sides found.
struct Protection::Pass {
    QString library;
    QList<kelvast::LibraryFile> files;
    std::optional<QString> backup;
    std::optional<QString> backupVolume;
    std::shared_ptr<CancelFlag> flag;
    std::shared_ptr<void> sleepGuard;
    int openSides = 3;
    std::optional<kelvast::PreparedListing> libraryInventory;
    BackupOutcome backupOutcome;
    /// The backup's listing of `backupOutcome` with its compact form.
    std::optional<kelvast::PreparedListing> backupPrepared;
    CloudOutcome cloudOutcome;
};

void Protection::startCompare()
{
    if (isActive()) {
        m_needsRecheck = true;
        return;
    }
    const std::optional<QString> library = m_library->folder();
    // A listing that a running scan is about to replace may miss files just
    // written, such as a card's import: planned on it, the securing would
    // leave them out.
    if (library && (m_library->state() == LibraryStore::State::scanning || m_library->isRefreshing())) {
        m_compareAfterScan = true;
        return;
    }
    if (m_library->state() != LibraryStore::State::ready || !m_library->isFresh() || !library)
        return;
    m_needsRecheck = false;
    m_compareAfterScan = false;
    checkBackupPlace();
    auto pass = std::make_shared<Pass>();
    pass->library = *library;
    pass->files = m_library->files();
    // A backup that is no second place is left out like an unplugged one:
    // nothing of it is counted until another backup is chosen.
    if (backupUsable()) {
        pass->backup = *m_backup.folder();
        pass->backupVolume = detail_protection::defaults().string(backupVolumeKey);
    }
    // Without its disk the backup has no part in this pass; once the disk is
    // back the pass is made again with it.
    m_backupLeftOut = m_backup.folder().has_value() && !pass->backup;
    pass->flag = std::make_shared<CancelFlag>();
    m_cancel = pass->flag;
    m_pass = pass;
    setOneDriveProblem(std::nullopt);
    CompareProgress progress;
    progress.library = {0, pass->files.size(), false};
    progress.libraryPlace = LibraryLocation(*library).driveName;
    progress.isCloudFinished = !isCloudConnected();
    progress.isFirst = !m_counts.copies() && !m_lastChecked;
    setCompare(progress);
    updatePhaseFromCompare();
    if (preventSleep)
        pass->sleepGuard = preventSleep(QStringLiteral("Quorvel vergleicht Fotos und Videos"));
    hashSide(pass, false, pass->files);
    runBackupSide(pass);
    runCloudSide(pass);
}

void Protection::compareIfBackupReturned()
{
    if (!m_backupLeftOut || !m_backup.folder())
        return;
    checkBackupPlace();
    if (!backupUsable())
        return;
    // A pass that already reads the backup needs no second one.
    if (m_pass && m_pass->backup)
        return;
    startCompare();
}

void Protection::hashSide(const std::shared_ptr<Pass>& pass, bool isBackup, const QList<kelvast::LibraryFile>& files)
{
    if (!isBackup) {
        setWorkBytesTotal(0);
        assign(m_workBytesDone, qint64(0), &Protection::workBytesChanged);
        m_rateSample.reset();
        setSpeed(std::nullopt);
        setRemaining(std::nullopt);
    }
    QPointer<Protection> self(this);
    const std::shared_ptr<CancelFlag> flag = pass->flag;
    const auto report = [self, flag, isBackup](const kelvast::LibraryHasher::Progress& progress) {
        if (!hashingReportPasses(progress))
            return;
        detail_protection::toGuiThread([self, flag, isBackup, progress] {
            // A report of an earlier pass is not this pass's progress.
            if (self && self->m_pass && self->m_pass->flag == flag)
                self->applyHashingProgress(progress, isBackup);
        });
    };
    const QString root = isBackup ? *pass->backup : pass->library;
    // The compact form the plans start from is made here, once for each
    // listing, on the pool thread that hashed it: from the last pass's
    // where it listed the same folder, changed by what changed; in the
    // run's first pass from the one the last run kept in the support folder.
    const std::optional<KeptListing>& kept = isBackup ? m_keptBackup : m_keptLibrary;
    std::optional<std::pair<kelvast::PreparedListing, bool>> previous;
    if (kept && kept->folder == root)
        previous = std::pair(kept->prepared, kept->stored);
    auto hashed = [fingerprint = fingerprint, root, files, report, flag, previous]() -> std::optional<KeptListing> {
        std::optional<kelvast::Listing> listing =
            fingerprint(root, files, report, [flag] { return flag->isCancelled(); });
        if (!listing || flag->isCancelled())
            return std::nullopt;
        auto [prepared, stored] = detail_protection::preparedListing(root, previous, std::move(*listing));
        return KeptListing{root, std::move(prepared), stored};
    };
    detail_protection::offGuiThread(
        this, std::move(hashed), [this, pass, isBackup](const std::optional<KeptListing>& kept) {
            std::optional<kelvast::PreparedListing> result;
            if (kept) {
                (isBackup ? m_keptBackup : m_keptLibrary) = kept;
                result = kept->prepared;
            }
            if (!isBackup) {
                pass->libraryInventory = result;
            } else if (result) {
                pass->backupOutcome = {BackupOutcome::Kind::inventory, result->listing(), {}};
                pass->backupPrepared = *result;
            } else {
                pass->backupOutcome.kind = BackupOutcome::Kind::cancelled;
            }
            sideEnded(pass);
        });
}

void Protection::runBackupSide(const std::shared_ptr<Pass>& pass)
{
    if (!pass->backup) {
        pass->backupOutcome.kind = BackupOutcome::Kind::none;
        sideEnded(pass);
        return;
    }
    m_backup.list(*pass->backup, pass->backupVolume, [this, pass](const BackupInventory::Listed& result) {
        if (!result.files) {
            pass->backupOutcome = {BackupOutcome::Kind::problem, {}, result.problem};
            sideEnded(pass);
            return;
        }
        if (m_compare && m_pass == pass) {
            CompareProgress progress = *m_compare;
            progress.backup = CompareProgress::Part{0, result.files->size(), false};
            progress.backupPlace = LibraryLocation(*pass->backup).driveName;
            setCompare(progress);
            updatePhaseFromCompare();
        }
        hashSide(pass, true, *result.files);
    });
}

void Protection::runCloudSide(const std::shared_ptr<Pass>& pass)
{
    if (!m_cloud.canList()) {
        pass->cloudOutcome.kind = CloudOutcome::Kind::none;
        if (m_compare && m_pass == pass && !m_compare->isCloudFinished) {
            CompareProgress progress = *m_compare;
            progress.isCloudFinished = true;
            setCompare(progress);
            updatePhaseFromCompare();
        }
        sideEnded(pass);
        return;
    }
    setListedFiles(0);
    QPointer<Protection> self(this);
    const auto progress = [self, pass](const CloudListingProgress& report) {
        if (!self || self->m_pass != pass)
            return;
        self->setListedFiles(report.count);
        if (!self->m_compare)
            return;
        CompareProgress progress = *self->m_compare;
        progress.cloudSince = report.since;
        if (!report.since)
            progress.cloudListed = report.count;
        self->setCompare(progress);
        self->updatePhaseFromCompare();
    };
    const auto done = [self, pass](const CloudOutcome& outcome) {
        if (!self)
            return;
        pass->cloudOutcome = outcome;
        if (self->m_compare && self->m_pass == pass) {
            CompareProgress progress = *self->m_compare;
            progress.isCloudFinished = true;
            self->setCompare(progress);
            self->updatePhaseFromCompare();
        }
        self->sideEnded(pass);
    };
    m_cloud.list(progress, done);
}

void Protection::sideEnded(const std::shared_ptr<Pass>& pass)
{
    if (--pass->openSides == 0)
        applyPass(pass);
}

void Protection::applyPass(const std::shared_ptr<Pass>& pass)
{
    if (!pass->libraryInventory || m_library->folder() != pass->library || pass->flag->isCancelled()) {
        endPass(pass, false);
        return;
    }
    if (m_plannedLibrary && *m_plannedLibrary != pass->library)
        forgetResults();
    const kelvast::PreparedListing prepared = *pass->libraryInventory;
    const kelvast::Listing inventory = prepared.listing();
    setLibraryInventory(inventory);
    setUnreadableFiles(std::max<qint64>(0, pass->files.size() - inventory.size()));
    setPlannedLibrary(pass->library);

    const BackupOutcome& backup = pass->backupOutcome;
    switch (backup.kind) {
    case BackupOutcome::Kind::inventory:
        setBackupProblem(std::nullopt);
        setBackupInventory(backup.inventory);
        break;
    case BackupOutcome::Kind::problem:
        setBackupProblem(backup.problem);
        setPlan(std::nullopt);
        break;
    case BackupOutcome::Kind::none:
        break;
    case BackupOutcome::Kind::cancelled:
        // The library inventory is new: the counts must follow it, or a new
        // recording would still be counted with the copies of the old one.
        recountCopies();
        m_counts.afterCounts([this, pass] { endPass(pass, false); });
        return;
    }
    const CloudOutcome& cloud = pass->cloudOutcome;
    if (cloud.kind == CloudOutcome::Kind::failed)
        setOneDriveProblem(cloud.failure);

    // The plans off the GUI thread.
    struct Plans {
        std::optional<kelvast::ListingPlan> backup;
        std::optional<kelvast::RemoteInventory> remote;
        std::optional<kelvast::ListingPlan> cloud;
        std::optional<kelvast::PreparedListing> mirror;
    };
    std::optional<kelvast::PreparedListing> backupInventory;
    if (backup.kind == BackupOutcome::Kind::inventory)
        backupInventory = pass->backupPrepared;
    std::optional<kelvast::RemoteInventory> listed;
    if (cloud.kind == CloudOutcome::Kind::listed)
        listed = cloud.listed;
    const QString cloudFolder = m_oneDrive->mirrorFolder();
    const QString support = SupportFile::supportFolder();
    std::optional<kelvast::PreparedListing> mirrorBefore;
    if (m_keptMirror && m_keptMirror->folder == cloudFolder)
        mirrorBefore = m_keptMirror->prepared;
    detail_protection::offGuiThread(
        this,
        [inventory, prepared, backupInventory, listed, cloudFolder, support, mirrorBefore] {
            Plans plans;
            if (backupInventory)
                plans.backup = kelvast::UnionPlanner::planListings(prepared, *backupInventory);
            if (listed) {
                plans.remote = listed->within(cloudFolder);
                plans.mirror = mirrorBefore ? kelvast::PreparedListing::updated(*mirrorBefore, plans.remote->inventory)
                                            : kelvast::PreparedListing(plans.remote->inventory);
                kelvast::ListingPlan cloud = kelvast::UnionPlanner::planListings(prepared, *plans.mirror);
                // Content that lies anywhere in OneDrive is not uploaded again.
                // The set is made once the planner's tables are gone, and the
                // plan is narrowed in place, so neither adds to the planning's
                // peak.
                QSet<kelvast::Fingerprint> everywhere;
                everywhere.reserve(listed->inventory.size());
                for (auto it = listed->inventory.cbegin(); it != listed->inventory.cend(); ++it)
                    everywhere.insert(it.value());
                plans.cloud = std::move(cloud).skippingUploads(everywhere);
                writeOneDriveDiagnosis(inventory, *plans.remote, cloudFolder, support);
            }
            return plans;
        },
        [this, pass, listed, cloudFolder](const Plans& plans) {
            if (plans.mirror)
                m_keptMirror = KeptListing{cloudFolder, *plans.mirror};
            if (plans.backup)
                setPlan(plans.backup);
            if (listed && isCloudConnected()) {
                setDrive(listed);
                setRemote(plans.remote);
                setCloudPlan(plans.cloud);
                if (refreshCloudQuota)
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            if (refreshCloudQuota)
                                refreshCloudQuota();
                        },
                        Qt::QueuedConnection);
            }
            recountCopies();
            m_counts.afterCounts([this, pass] {
                setLastChecked(QDateTime::currentDateTimeUtc());
                emit compared();
                endPass(pass, true);
            });
        });
}

void Protection::endPass(const std::shared_ptr<Pass>& pass, bool compared)
{
    pass->sleepGuard.reset();
    if (m_pass == pass)
        m_pass.reset();
    m_cancel.reset();
    setCompare(std::nullopt);
    setPhase(Phase::idle);
    setSpeed(std::nullopt);
    setRemaining(std::nullopt);
    if (pass->flag->isCancelled()) {
        m_needsRecheck = false;
        if (m_restartAfterCancel) {
            m_restartAfterCancel = false;
            startCompare();
        }
    } else if (m_needsRecheck) {
        startCompare();
    } else if (m_library->folder() != pass->library) {
        startCompare();
    } else if (m_secureAfterCheck && compared) {
        m_secureAfterCheck = false;
        startSecuring(std::nullopt, std::nullopt);
    }
}

void Protection::updatePhaseFromCompare()
{
    if (!m_compare)
        return;
    const CompareProgress& progress = *m_compare;
    if (!progress.library.isFinished) {
        setPhase(Phase::hashing, progress.libraryPlace, {progress.library.done, progress.library.total, 0, 0});
    } else if (progress.backup && !progress.backup->isFinished) {
        setPhase(Phase::hashing, progress.backupPlace.value_or(QStringLiteral("Backup")),
                 {progress.backup->done, progress.backup->total, 0, 0});
    } else if (!progress.isCloudFinished) {
        setPhase(Phase::listing, QStringLiteral("OneDrive"));
    }
}

void Protection::noteHashingProgress(const kelvast::LibraryHasher::Progress& progress, bool isBackup)
{
    if (!hashingReportPasses(progress))
        return;
    QPointer<Protection> self(this);
    detail_protection::toGuiThread([self, progress, isBackup] {
        if (self)
            self->applyHashingProgress(progress, isBackup);
    });
}

void Protection::applyHashingProgress(const kelvast::LibraryHasher::Progress& report, bool isBackup,
                                      const QDateTime& now)
{
    if (!m_compare)
        return;
    CompareProgress progress = *m_compare;
    const CompareProgress::Part part{report.done, report.total, report.done == report.total};
    if (isBackup) {
        progress.backup = part;
    } else {
        progress.library = part;
        progress.folder = report.folder;
        setWorkBytesTotal(report.readBytesTotal);
        if (report.done == report.total)
            setRemaining(std::nullopt);
        else
            setWorkBytesDone(report.readBytesDone, now);
    }
    setCompare(progress);
    updatePhaseFromCompare();
}

void Protection::setWorkBytesDone(qint64 bytes, const QDateTime& now)
{
    assign(m_workBytesDone, bytes, &Protection::workBytesChanged);
    if (!m_rateSample) {
        m_rateSample = RateSample{now, bytes};
        return;
    }
    const double elapsed = double(m_rateSample->at.msecsTo(now)) / 1000.0;
    if (elapsed < 5)
        return;
    const double rate = double(bytes - m_rateSample->bytes) / elapsed;
    m_rateSample = RateSample{now, bytes};
    if (rate <= 0)
        return;
    const double speed = m_speed ? 0.4 * rate + 0.6 * *m_speed : rate;
    setSpeed(speed);
    setRemaining(double(m_workBytesTotal - bytes) / speed);
}

// ---- operations ---------------------------------------------------------------------

/// One securing run: what it works on, fixed at its start.
struct Protection::Run {
    QString library;
    std::optional<QString> backup;
    /// The volumes the two folders were chosen on, as stored; empty when
    /// none is stored (the step then takes the one they lie on when it starts).
    QString libraryVolume;
    QString backupVolume;
    /// The copies of each step; a copy's paths are made when it is set up.
    std::optional<kelvast::ListingPlan> backupTransfers;
    std::optional<kelvast::ListingPlan> cloudTransfers;
    std::shared_ptr<CancelFlag> flag;
    std::shared_ptr<void> sleepGuard;
};

void Protection::startSecuring(const std::optional<kelvast::SyncScope>& backupScope,
                               const std::optional<kelvast::SyncScope>& cloudScope)
{
    if (isActive())
        return;
    const std::optional<QString> library = m_library->folder();
    if (!library)
        return;
    checkBackupPlace();
    if (!planMatchesLibrary()) {
        m_secureAfterCheck = true;
        startCompare();
        return;
    }
    auto run = std::make_shared<Run>();
    run->library = *library;
    if (const auto& plan = m_backup.plan(); plan && !m_backupRefusal)
        run->backupTransfers = backupScope.value_or(m_backup.scope()).apply(*plan);
    if (!isCloudHeld() && m_cloud.plan())
        run->cloudTransfers = m_cloud.admittedPlan(cloudScope.value_or(m_cloud.scope()));
    const QStringList missing = missingDrives();
    if (!missing.isEmpty()) {
        Interruption interruption;
        interruption.reason = Interruption::DrivesMissing{missing};
        if (m_interruption) {
            interruption.doneFiles = m_interruption->doneFiles;
            interruption.totalFiles = m_interruption->totalFiles;
        } else {
            // What this run would have carried out; the pending transfers
            // leave out the copies of a backup disk that is not there.
            interruption.totalFiles = (run->backupTransfers ? run->backupTransfers->size() : 0)
                + (run->cloudTransfers ? run->cloudTransfers->size() : 0);
        }
        interruption.at = QDateTime::currentDateTimeUtc();
        setInterruption(interruption);
        return;
    }
    setInterruption(std::nullopt);
    m_pauseRequested = false;
    run->flag = std::make_shared<CancelFlag>();
    m_cancel = run->flag;
    setLastReport(std::nullopt);
    setLastCloudReport(std::nullopt);
    if (backupUsable()) {
        run->backup = m_backup.folder();
        run->backupVolume = detail_protection::defaults().string(backupVolumeKey).value_or(QString());
    }
    run->libraryVolume = LibraryStore::recordedVolume().value_or(QString());
    m_run = run;
    if (preventSleep)
        run->sleepGuard = preventSleep(detail_protection::securingReason);
    runBackupStep(run);
}

void Protection::runBackupStep(const std::shared_ptr<Run>& run)
{
    // Asked again right before the copies: only a backup on a disk of its
    // own takes them.
    checkBackupPlace();
    if (!run->backup || !run->backupTransfers || run->backupTransfers->isEmpty() || !backupUsable()) {
        runCloudStep(run);
        return;
    }
    QList<kelvast::CopyJob> jobs;
    jobs.reserve(run->backupTransfers->size());
    qint64 bytes = 0;
    const kelvast::ListingPlan& transfers = *run->backupTransfers;
    for (qsizetype i = 0; i < transfers.size(); ++i) {
        const bool toBackup = transfers.from(i) == kelvast::Side::local;
        const QString& from = toBackup ? run->library : *run->backup;
        const QString& to = toBackup ? *run->backup : run->library;
        kelvast::CopyJob job;
        job.source = from + QLatin1Char('/') + transfers.source(i).string();
        job.destination = to + QLatin1Char('/') + transfers.destination(i).string();
        job.size = transfers.fingerprint(i).size;
        job.expected = transfers.fingerprint(i);
        jobs.append(job);
        bytes = kelvast::saturatingAdd(bytes, job.size);
    }
    const QString place = LibraryLocation(*run->backup).driveName;
    beginCopying(place, jobs.size(), bytes);

    const auto progress = detail_protection::progressToGuiThread(
        this, place,
        [](Protection& self, const QString& at, const PhaseCounts& counts) { self.applyCopyingProgress(at, counts); });
    const QString support = SupportFile::supportFolder();
    const QString libraryDrive = LibraryLocation(run->library).driveName;
    auto work = [run, jobs = std::move(jobs), progress, support, copied = copied, starting = copyStarting, place,
                 libraryDrive]() mutable {
        // Both folders are held to the volumes they were chosen on: a disk
        // that goes away can leave its mount point behind, and nothing may
        // land there.
        const auto chosen = [](const QString& folder, const QString& stored) {
            return kelvast::ChosenFolder{
                folder,
                stored.isEmpty() ? kelvast::VolumeCheck::identityToRecord(folder, kelvast::VolumeCheck::Choice::found)
                                       .value_or(QString())
                                 : stored};
        };
        const kelvast::ChosenFolder libraryRoot = chosen(run->library, run->libraryVolume);
        const kelvast::ChosenFolder backupRoot = chosen(*run->backup, run->backupVolume);
        const QString backupPrefix = *run->backup + QLatin1Char('/');
        for (kelvast::CopyJob& job : jobs)
            job.target = job.destination.startsWith(backupPrefix) ? backupRoot : libraryRoot;
        const std::shared_ptr<CancelFlag> flag = run->flag;
        kelvast::BatchCopyReport report = kelvast::BatchCopier::run(
            jobs, kelvast::BatchCopier::copiesAtOnce,
            [&progress, &copied](const kelvast::BatchProgress& done) {
                if (copied)
                    copied(done);
                progress({done.doneFiles, done.totalFiles, done.doneBytes, done.totalBytes});
            },
            [flag, libraryRoot, backupRoot] {
                return flag->isCancelled() || kelvast::VolumeCheck::isGone(libraryRoot)
                    || kelvast::VolumeCheck::isGone(backupRoot);
            },
            starting);
        // A disk that went during the run is why its copies failed, whatever
        // the copier read at the path it left behind.
        for (const auto& [root, drive] : {std::pair{&libraryRoot, &libraryDrive}, std::pair{&backupRoot, &place}}) {
            if (!kelvast::VolumeCheck::isGone(*root))
                continue;
            const QString prefix = root->path + QLatin1Char('/');
            for (kelvast::CopyFailure& failure : report.failed)
                if (failure.job.source.startsWith(prefix) || failure.job.destination.startsWith(prefix))
                    failure.reason = detail_protection::diskGoneSentence(*drive);
        }
        if (!report.verified.isEmpty()) {
            const std::map<QString, kelvast::Fingerprint> verified(report.verified.keyValueBegin(),
                                                                   report.verified.keyValueEnd());
            for (const kelvast::ChosenFolder& root : {backupRoot, libraryRoot}) {
                // A folder whose disk went would bind its cache to the disk
                // below the mount point and lose the entries of its own.
                if (kelvast::VolumeCheck::isGone(root))
                    continue;
                try {
                    kelvast::FingerprintStore::update(
                        kelvast::FingerprintStore::cacheFile(support, root.path),
                        [&](kelvast::FingerprintCache& cache) { cache.record(verified, root.path); });
                } catch (const std::exception&) {
                    // The copies stand; a later pass reads these files again.
                }
            }
        }
        return report;
    };
    detail_protection::offGuiThread(
        this, std::move(work),
        [this, run](const kelvast::BatchCopyReport& report) {
            if (m_run != run)
                return;
            setLastReport(report);
            runCloudStep(run);
        },
        &detail_protection::copyPool());
}

void Protection::runCloudStep(const std::shared_ptr<Run>& run)
{
    if (run->flag->isCancelled() || !isCloudConnected() || !run->cloudTransfers || run->cloudTransfers->isEmpty()
        || !m_cloud.remote()) {
        runFurtherTargets(run);
        return;
    }
    const kelvast::SyncPlan planned = run->cloudTransfers->toSyncPlan();
    const bool metered = m_network.isExpensive() || m_network.isConstrained();
    const kelvast::SyncPlan admitted = kelvast::UploadPriority::admitted(
        planned, uploadSignals ? uploadSignals() : UploadSignals{}, QDateTime::currentDateTimeUtc(), metered,
        meteredUploadSetting(), uploadHorizon);
    if (!m_network.isOnline() || admitted.transfers.isEmpty()) {
        setCloudWaitsForWiFi(true);
        runFurtherTargets(run);
        return;
    }
    setCloudWaitsForWiFi(false);
    uploadCloudTransfers(run, admitted, planned.transfers.size());
}

void Protection::uploadCloudTransfers(const std::shared_ptr<Run>& run, const kelvast::SyncPlan& admitted,
                                      qsizetype planned)
{
    const std::shared_ptr<const kelvast::CloudSyncRunner> runner =
        cloudSyncRunner ? cloudSyncRunner(run->library, *m_cloud.remote()) : nullptr;
    if (!runner) {
        // No OneDrive client to carry them: nothing moves, and nothing waits
        // for another network either.
        runFurtherTargets(run);
        return;
    }
    qint64 bytes = 0;
    for (const kelvast::Transfer& transfer : admitted.transfers)
        bytes = kelvast::saturatingAdd(bytes, transfer.fingerprint.size);
    const QString place = QStringLiteral("OneDrive");
    beginCopying(place, admitted.transfers.size(), bytes);
    m_orderedWith = uploadSignals ? uploadSignals() : UploadSignals{};

    QPointer<Protection> self(this);
    const auto progress = detail_protection::progressToGuiThread(
        this, place, [](Protection& protection, const QString& at, const PhaseCounts& counts) {
            protection.applyCopyingProgress(at, counts);
        });
    const std::shared_ptr<CancelFlag> flag = run->flag;
    const QString library = run->library;
    const QString libraryVolume = run->libraryVolume;
    auto work = [runner, admitted, progress, flag, library, libraryVolume, self] {
        const kelvast::ChosenFolder libraryRoot{
            library,
            libraryVolume.isEmpty()
                ? kelvast::VolumeCheck::identityToRecord(library, kelvast::VolumeCheck::Choice::found)
                      .value_or(QString())
                : libraryVolume};
        // The order is the GUI thread's to decide; the runner waits for its
        // answer, or stops waiting when the run is stopped.
        const kelvast::CloudSyncRunner::Reorder reorder =
            [self, flag](const QList<kelvast::Transfer>& remaining) -> std::optional<QList<kelvast::Transfer>> {
            using Answer = std::optional<QList<kelvast::Transfer>>;
            auto promise = std::make_shared<std::promise<Answer>>();
            std::future<Answer> answer = promise->get_future();
            detail_protection::toGuiThread([self, promise, remaining] {
                promise->set_value(self ? self->reorderUploads(remaining) : std::nullopt);
            });
            while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
                if (flag->isCancelled())
                    return std::nullopt;
            }
            try {
                return answer.get();
            } catch (const std::future_error&) {
                return std::nullopt; // the answer was dropped with the event loop
            }
        };
        // Each arrival is told at once, so a run cut off later still counts it.
        const kelvast::CloudSyncRunner::Arrived arrived = [self](const kelvast::Transfer& transfer) {
            detail_protection::toGuiThread([self, transfer] {
                if (self)
                    emit self->cloudFileArrived(transfer);
            });
        };
        return runner->run(
            admitted,
            [&progress](const kelvast::CloudSyncProgress& done) {
                progress({done.doneFiles, done.totalFiles, done.doneBytes, done.totalBytes});
            },
            [flag, libraryRoot] { return flag->isCancelled() || kelvast::VolumeCheck::isGone(libraryRoot); },
            std::stop_token{}, reorder, arrived);
    };
    detail_protection::offGuiThread(
        this, std::move(work), [this, run, admitted, planned](const kelvast::CloudSyncReport& report) {
            if (m_run != run)
                return;
            setLastCloudReport(report);
            m_orderedWith.reset();
            setCloudWaitsForWiFi(!run->flag->isCancelled() && admitted.transfers.size() < planned);
            runFurtherTargets(run);
        });
}

void Protection::runFurtherTargets(const std::shared_ptr<Run>& run)
{
    if (run->flag->isCancelled() || !m_network.isOnline() || isCloudHeld() || !secureWork) {
        endSecuring(run);
        return;
    }
    QPointer<Protection> self(this);
    auto once = std::make_shared<bool>(false);
    const std::shared_ptr<CancelFlag> flag = run->flag;
    secureWork(
        SecuringValues{run->library, m_libraryInventory, [flag] { return flag->isCancelled(); }}, [](double) {},
        [self, run, once] {
            // Back on the GUI thread in its own step, exactly once.
            if (std::exchange(*once, true))
                return;
            detail_protection::toGuiThread([self, run] {
                if (self && self->m_run == run)
                    self->endSecuring(run);
            });
        });
}

void Protection::endSecuring(const std::shared_ptr<Run>& run)
{
    const qsizetype transferred =
        (m_lastReport ? m_lastReport->copied.size() : 0) + (m_lastCloudReport ? m_lastCloudReport->done.size() : 0);
    const qsizetype failed =
        (m_lastReport ? m_lastReport->failed.size() : 0) + (m_lastCloudReport ? m_lastCloudReport->failed.size() : 0);
    if (!run->flag->isCancelled() && transferred + failed > 0 && onSecured)
        onSecured(int(transferred), int(failed));
    finishSecuring(run);
}

void Protection::finishSecuring(const std::shared_ptr<Run>& run)
{
    run->sleepGuard.reset();
    recordInterruption();
    if (m_run == run)
        m_run.reset();
    m_copyStartedAt.reset();
    setSpeed(std::nullopt);
    setRemaining(std::nullopt);
    // Files that came into the library appear; a compare asked for while
    // the run went follows now.
    m_library->refresh();
    endWork();
}

void Protection::beginCopying(const QString& place, qint64 files, qint64 bytes)
{
    m_copyStartedAt = monotonicSeconds ? monotonicSeconds() : 0.0;
    setSpeed(std::nullopt);
    setRemaining(std::nullopt);
    setPhase(Phase::copying, place, {0, files, 0, bytes});
}

void Protection::applyCopyingProgress(const QString& place, const PhaseCounts& counts)
{
    if (m_phase != Phase::copying || m_phasePlace != place)
        return; // a late value of a step that has ended
    setPhase(Phase::copying, place, counts);
    if (!m_copyStartedAt || !monotonicSeconds)
        return;
    const double elapsed = monotonicSeconds() - *m_copyStartedAt;
    if (elapsed <= 3 || counts.bytesDone <= 0)
        return;
    const double speed = double(counts.bytesDone) / elapsed;
    setSpeed(speed);
    setRemaining(double(counts.bytesTotal - counts.bytesDone) / speed);
}

std::optional<QList<kelvast::Transfer>> Protection::reorderUploads(const QList<kelvast::Transfer>& remaining)
{
    const UploadSignals current = uploadSignals ? uploadSignals() : UploadSignals{};
    if (m_orderedWith && *m_orderedWith == current)
        return std::nullopt;
    m_orderedWith = current;
    return kelvast::UploadPriority::ordered(remaining, current, QDateTime::currentDateTimeUtc(), uploadHorizon);
}

void Protection::pause()
{
    m_pauseRequested = true;
    if (m_cancel)
        m_cancel->cancel();
}

void Protection::holdCloud(const std::optional<QDateTime>& until)
{
    setCloudHeldUntil(until);
    if (!until || !isActive())
        return;
    pause();
}

void Protection::networkChanged()
{
    const bool admits = !(m_network.isExpensive() || m_network.isConstrained())
        || meteredUploadSetting() == kelvast::MeteredUploads::everything;
    if (m_cloud.waitsForWiFi() && m_network.isOnline() && admits && !isActive() && !isCloudHeld())
        startSecuring(std::nullopt, std::nullopt);
}

void Protection::recordInterruption()
{
    const qsizetype notStarted = (m_lastReport ? m_lastReport->notStarted.size() : 0)
        + (m_lastCloudReport ? m_lastCloudReport->notStarted.size() : 0);
    if (notStarted == 0)
        return;
    const qint64 done =
        (m_lastReport ? m_lastReport->copied.size() : 0) + (m_lastCloudReport ? m_lastCloudReport->done.size() : 0);
    const qint64 failed =
        (m_lastReport ? m_lastReport->failed.size() : 0) + (m_lastCloudReport ? m_lastCloudReport->failed.size() : 0);
    Interruption interruption;
    const QStringList missing = m_pauseRequested ? QStringList{} : missingDrives();
    if (missing.isEmpty())
        interruption.reason = Interruption::Paused{};
    else
        interruption.reason = Interruption::DrivesMissing{missing};
    interruption.doneFiles = done;
    interruption.totalFiles = done + notStarted + failed;
    interruption.at = QDateTime::currentDateTimeUtc();
    setInterruption(interruption);
}

std::shared_ptr<CancelFlag> Protection::beginWork(Phase phase, const QString& place)
{
    if (isBusy() || phase == Phase::idle)
        return nullptr;
    m_cancel = std::make_shared<CancelFlag>();
    setPhase(phase, place);
    return m_cancel;
}

void Protection::endWork()
{
    m_cancel.reset();
    setPhase(Phase::idle);
    const bool again = m_restartAfterCancel || m_needsRecheck;
    m_restartAfterCancel = false;
    m_needsRecheck = false;
    if (again)
        startCompare();
}

void Protection::restartIfLibraryChanged()
{
    if (m_plannedLibrary && m_plannedLibrary != m_library->folder()) {
        if (isBusy()) {
            m_restartAfterCancel = true;
            if (m_cancel)
                m_cancel->cancel();
        }
        forgetResults();
    }
    // Another library folder, or the same one found again on its disk: the
    // backup may be a second place for it or not.
    checkBackupPlace();
    updateStatus();
    if (m_libraryInventory || hasSecondPlace() || m_compareAfterScan)
        startCompare();
}

void Protection::forgetResults()
{
    // Everything made for the old library goes before anyone is told, so no
    // observer sees the new library counted against the old inventories.
    QList<void (Protection::*)()> told;
    const auto clear = [&told](auto& member, void (Protection::*changed)()) {
        if (!member)
            return;
        member.reset();
        if (!told.contains(changed))
            told << changed;
    };
    m_plannedLibrary.reset();
    clear(m_libraryInventory, &Protection::inventoryChanged);
    if (m_backup.forgetInventory())
        told << &Protection::backupInventoryChanged;
    if (m_backup.forgetPlan())
        told << &Protection::planChanged;
    if (m_cloud.forgetPlan())
        told << &Protection::cloudPlanChanged;
    if (m_cloud.forgetRemote())
        told << &Protection::remoteChanged;
    if (m_cloud.forgetDrive())
        told << &Protection::driveChanged;
    if (m_counts.forgetCopies() && !told.contains(&Protection::copiesChanged))
        told << &Protection::copiesChanged;
    clear(m_lastChecked, &Protection::lastCheckedChanged);
    if (m_unreadableFiles != 0) {
        m_unreadableFiles = 0;
        told << &Protection::unreadableFilesChanged;
    }
    for (const auto changed : told) {
        // The counts and the places tell their own observers, and this
        // controller's follow.
        if (changed == &Protection::copiesChanged)
            emit m_counts.copiesChanged();
        else if (changed == &Protection::backupInventoryChanged)
            emit m_backup.inventoryChanged();
        else if (changed == &Protection::planChanged)
            emit m_backup.planChanged();
        else if (changed == &Protection::cloudPlanChanged)
            emit m_cloud.planChanged();
        else if (changed == &Protection::remoteChanged)
            emit m_cloud.remoteChanged();
        else if (changed == &Protection::driveChanged)
            emit m_cloud.driveChanged();
        else
            emit(this->*changed)();
    }
    updateStatus();
}

void Protection::forgetCloud()
{
    m_cloud.forget();
    recountCopies();
    m_counts.afterCounts([this] { emit compared(); });
}

void Protection::recountCopies()
{
    m_counts.recount();
}

void Protection::updateStatus()
{
    m_counts.updateStatus();
}

kelvast::MeteredUploads meteredUploadSetting()
{
    const std::optional<QString> stored =
        kelvast::platform::Defaults::standard().string(kelvast::meteredUploads::defaultsKey);
    return stored ? kelvast::meteredUploads::fromString(*stored).value_or(kelvast::MeteredUploads::wait)
                  : kelvast::MeteredUploads::wait;
}

void setMeteredUploadSetting(kelvast::MeteredUploads policy)
{
    kelvast::platform::Defaults::standard().setString(kelvast::meteredUploads::defaultsKey, kelvast::toString(policy));
}

QMetaObject::Connection connectMeteredUploadChanges(QObject* context, std::function<void()> changed)
{
    return kelvast::platform::connectKeyChanges(context, {kelvast::meteredUploads::defaultsKey}, std::move(changed));
}

} // namespace quorvel
