#include "Quorvel/Protection/BackupInventory.h"

#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/PoolWork.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "core/GermanFormat.h"
#include "core/KelvastError.h"
#include "files/FingerprintCache.h"
#include "files/LibraryScanner.h"
#include "files/RecordedFiles.h"
#include "platform/Defaults.h"
#include "platform/UserFolders.h"
#include "platform/VolumeIdentity.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace quorvel {

namespace detail_backupinventory {

kelvast::platform::Defaults& defaults()
{
    return kelvast::platform::Defaults::standard();
}

/// A path without "." and ".." parts and without a trailing "/", then with
/// one "/" appended, so that "Foto" never counts as lying inside "Fotos".
QString comparable(const QString& path)
{
    QString clean = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    if (!clean.endsWith(QLatin1Char('/')))
        clean += QLatin1Char('/');
    return clean;
}

bool holdsNothing(const QString& folder)
{
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

/// A listing of the backup folder, or why it failed.
struct BackupScan {
    std::optional<kelvast::LibraryScanner::Scan> scan;
    QString error;
};

} // namespace detail_backupinventory

BackupInventory::BackupInventory(LibraryStore& library, QObject* parent)
    : QObject(parent), m_library(&library), m_scope(loadScope(kelvast::SyncScope::backupDefaultsKey))
{
    volumeIdentityOf = [](const QString& path) { return kelvast::platform::volumeIdentity(path); };
    sameDisk = [](const QString& a, const QString& b) { return kelvast::platform::onSameDisk(a, b); };
    upgradedVolumeOf = [](const QString& folder, const QString& stored) {
        return kelvast::VolumeCheck::upgradableIdentity(folder, stored);
    };
    if (const auto path = detail_backupinventory::defaults().string(folderKey); path && !path->isEmpty())
        m_folder = *path;
}

void BackupInventory::setScope(const kelvast::SyncScope& scope)
{
    storeScope(kelvast::SyncScope::backupDefaultsKey, scope);
    assign(m_scope, scope, &BackupInventory::scopeChanged);
}

bool BackupInventory::forgetInventory()
{
    if (!m_inventory)
        return false;
    m_inventory.reset();
    return true;
}

bool BackupInventory::forgetPlan()
{
    m_pending.reset();
    if (!m_plan)
        return false;
    m_plan.reset();
    return true;
}

// ---- the backup disk --------------------------------------------------------------

kelvast::VolumeCheck::FolderFacts BackupInventory::folderFacts(const QString& folder,
                                                               const std::optional<QString>& current) const
{
    kelvast::VolumeCheck::FolderFacts facts;
    facts.identity = current;
    facts.onSystemDisk =
        !sameDisk || sameDisk(folder, QDir::rootPath()) || sameDisk(folder, kelvast::platform::UserFolders::realHome());
    facts.leftByAbsentDisk = kelvast::platform::leftByAbsentDisk(folder);
    facts.empty = detail_backupinventory::holdsNothing(folder);
    return facts;
}

bool BackupInventory::isAvailable()
{
    m_unrecognized = false;
    if (!m_folder)
        return false;
    const QString folder = *m_folder;
    if (!FolderAccess::canRead(folder))
        return false;
    const std::optional<QString> current = volumeUUID(folder);
    if (const auto stored = detail_backupinventory::defaults().string(volumeKey)) {
        if (!current)
            return true;
        // A disk that is there, at the backup path, but not one this
        // identity can tell from another: the sheet says so and offers to
        // choose the backup again, never to plug in what is plugged in.
        const auto unrecognized = [&] {
            m_unrecognized = LibraryStore::diskIsThere(folderFacts(folder, current));
            return false;
        };
        if (*current == *stored) {
            // The same text is the same disk when the text names something
            // another disk cannot have (a UUID). A text that names one mount
            // (its id, a birth time) may name another disk after a restart,
            // when the ids begin again: it counts where a disk is there and
            // the folder holds what was recorded of it there (as the
            // library's folder does).
            if (kelvast::platform::outlastsRemount(*stored))
                return true;
            if (LibraryStore::diskIsThere(folderFacts(folder, current)) && holdsWhatWasRecorded(folder, *stored))
                return true;
            return unrecognized();
        }
        // An identity stored in an older form fits any disk of the type at
        // that device name: it is taken over once, when the folder holds the
        // files its fingerprint cache recorded, as recorded (or holds nothing
        // on a disk that now states its UUID); until then the backup counts
        // as away.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QFileInfo cache(kelvast::FingerprintStore::cacheFile(SupportFile::supportFolder(), folder));
        RefusedTakeOver attempt{folder,
                                *stored,
                                *current,
                                cache.exists() ? QString::number(cache.size()) + QLatin1Char('@')
                                        + QString::number(cache.lastModified().toMSecsSinceEpoch())
                                               : QString(),
                                {}};
        if (m_refusedTakeOver && now < m_refusedTakeOver->retryAfter) {
            attempt.retryAfter = m_refusedTakeOver->retryAfter;
            if (attempt == *m_refusedTakeOver)
                return unrecognized();
        }
        const std::optional<QString> upgraded = takeOverOlderVolume(folder, *stored);
        if (upgraded && *current == *upgraded) {
            m_refusedTakeOver.reset();
            return true;
        }
        attempt.retryAfter = now.addSecs(60);
        m_refusedTakeOver = attempt;
        // Whatever the stored identity named: a disk that is there at the
        // backup's path and is not the one stored is not recognised; only
        // where nothing is mounted does the backup count as unplugged.
        return unrecognized();
    }
    // Nothing stored yet (a folder taken over from earlier settings): the
    // shared rule for chosen folders decides. A folder on the system or home
    // disk may be the mount point an unplugged disk left there, never the
    // backup disk; on a disk of its own it is the backup, and that disk is
    // remembered from now on.
    const std::optional<QString> identity =
        kelvast::VolumeCheck::identityToRecord(folderFacts(folder, current), kelvast::VolumeCheck::Choice::found);
    if (!identity)
        return false;
    detail_backupinventory::defaults().setString(volumeKey, *identity);
    emit volumeRecorded();
    return true;
}

bool BackupInventory::holdsWhatWasRecorded(const QString& folder, const QString& stored)
{
    // The last pass's listing of the folder, held since: a sample of it,
    // made once per listing, with no file read.
    if (m_inventory && !m_inventory->isEmpty()) {
        if (!m_recordedCheck || m_recordedCheck->folder != folder || m_recordedCheck->stored != stored
            || !m_recordedCheck->fromListing) {
            const qsizetype step = std::max<qsizetype>(1, m_inventory->size() / 16);
            QList<kelvast::RecordedFiles::File> looked;
            qsizetype i = 0;
            for (auto it = m_inventory->constBegin(); it != m_inventory->constEnd(); ++it, ++i) {
                if (i % step == 0)
                    looked.append({it.key().string(), it.value().size, std::nullopt});
            }
            m_recordedCheck = RecordedCheck{folder, stored, QString(), looked, true};
        }
        return kelvast::RecordedFiles::heldIn(folder, m_recordedCheck->looked);
    }
    const QString cacheFile = kelvast::FingerprintStore::cacheFile(SupportFile::supportFolder(), folder);
    const QFileInfo info(cacheFile);
    const QString stamp = info.exists()
        ? QString::number(info.size()) + QLatin1Char('@') + QString::number(info.lastModified().toMSecsSinceEpoch())
        : QString();
    // Before any pass of this run: the record is read once per state of its
    // file; the folder is looked at on every question, since another disk
    // may stand there meanwhile.
    if (!m_recordedCheck || m_recordedCheck->folder != folder || m_recordedCheck->stored != stored
        || m_recordedCheck->fromListing || m_recordedCheck->cacheStamp != stamp) {
        QList<kelvast::RecordedFiles::File> recorded;
        if (!stamp.isEmpty()) {
            const kelvast::FingerprintCache cache = kelvast::FingerprintStore::load(cacheFile);
            // A cache taken on another disk records nothing of this one.
            if (cache.volume == stored)
                recorded = kelvast::RecordedFiles::looked(kelvast::RecordedFiles::ofCache(cache));
        }
        m_recordedCheck = RecordedCheck{folder, stored, stamp, recorded};
    }
    // Nothing recorded yet: nothing to hold against the folder.
    return m_recordedCheck->looked.isEmpty() || kelvast::RecordedFiles::heldIn(folder, m_recordedCheck->looked);
}

std::optional<QString> BackupInventory::takeOverOlderVolume(const QString& folder, const QString& stored)
{
    const std::optional<QString> upgraded = upgradedVolumeOf ? upgradedVolumeOf(folder, stored) : std::nullopt;
    if (!upgraded)
        return std::nullopt;
    const QString cacheFile = kelvast::FingerprintStore::cacheFile(SupportFile::supportFolder(), folder);
    // An empty folder on a disk of its own that now states its UUID: the
    // disk is the one of that type at that device name, and nothing in the
    // folder is taken on trust (the next pass copies everything into it).
    const kelvast::VolumeCheck::FolderFacts facts = folderFacts(folder, upgraded);
    const bool emptyOnItsDisk =
        facts.empty && upgraded->startsWith(QLatin1String("uuid:")) && !facts.onSystemDisk && !facts.leftByAbsentDisk;
    if (!emptyOnItsDisk) {
        // The cache was taken on the disk the identity names; its entries
        // are what the folder held there.
        const kelvast::FingerprintCache cache = kelvast::FingerprintStore::load(cacheFile);
        if (cache.volume != stored || !kelvast::RecordedFiles::heldIn(folder, kelvast::RecordedFiles::ofCache(cache)))
            return std::nullopt;
    }
    detail_backupinventory::defaults().setString(volumeKey, *upgraded);
    // The entries stay bound to the same disk under its identity now, so
    // its files are not read again for them.
    try {
        kelvast::FingerprintStore::update(cacheFile, [&](kelvast::FingerprintCache& kept) {
            if (kept.volume == stored)
                kept.volume = *upgraded;
        });
    } catch (const std::exception&) {
        // The next pass reads the files again and binds the cache anew.
    }
    return upgraded;
}

bool BackupInventory::onOtherVolume() const
{
    if (!m_folder || !QFileInfo::exists(*m_folder))
        return false;
    const auto stored = detail_backupinventory::defaults().string(volumeKey);
    if (!stored)
        return false;
    const auto current = volumeUUID(*m_folder);
    return current && *current != *stored;
}

std::optional<QList<kelvast::Transfer>> BackupInventory::pendingCopies() const
{
    if (!m_plan)
        return std::nullopt;
    return m_scope.apply(*m_plan).toSyncPlan().transfers;
}

ProtectionPendingCount BackupInventory::pendingCount()
{
    if (!m_pending || m_pending->scope != m_scope)
        m_pending = KeptCount{
            m_scope,
            countTransfers(m_scope.apply(*m_plan), [](kelvast::Side, const kelvast::RelativePath&) { return true; })};
    return m_pending->count;
}

// ---- the backup folder ------------------------------------------------------------

std::optional<QString> BackupInventory::volumeUUID(const QString& path) const
{
    if (!volumeIdentityOf)
        return std::nullopt;
    const auto identity = volumeIdentityOf(path);
    if (!identity || identity->isEmpty())
        return std::nullopt;
    return identity;
}

std::optional<QString> BackupInventory::validate(const QString& folder) const
{
    const auto library = m_library->folder();
    if (!library)
        return std::nullopt;
    return placementProblem(*library, folder, true);
}

std::optional<QString> BackupInventory::secondPlaceProblem()
{
    const auto library = m_library->folder();
    if (!m_folder || !library)
        return std::nullopt;
    // Each disk is compared only where the folder still lies on it: the
    // library while its store reaches it, the backup while it is available.
    const LibraryStore::State state = m_library->state();
    const bool libraryThere = state == LibraryStore::State::ready || state == LibraryStore::State::scanning;
    const bool disksThere = libraryThere && isAvailable();
    return placementProblem(*library, *m_folder, disksThere);
}

std::optional<QString> BackupInventory::placementProblem(const QString& library, const QString& backup,
                                                         bool compareDisks) const
{
    const QString l = detail_backupinventory::comparable(library);
    const QString b = detail_backupinventory::comparable(backup);
    if (l == b)
        return QStringLiteral("Das ist die Bibliothek selbst. Wähl einen Ordner auf einer anderen Platte.");
    if (b.startsWith(l))
        return QStringLiteral("Der Ordner liegt in der Bibliothek. Wähl einen Ordner auf einer anderen Platte.");
    if (l.startsWith(b))
        return QStringLiteral("Die Bibliothek liegt in diesem Ordner. Wähl einen Ordner auf einer anderen Platte.");
    if (!compareDisks)
        return std::nullopt;
    // Whole disks, not volumes: another partition of the library's own disk
    // fails together with it.
    bool same = false;
    if (volumeUUID(backup) && volumeUUID(library))
        same = sameDisk && sameDisk(backup, library);
    else
        same = LibraryLocation::driveOf(b.chopped(1)) == LibraryLocation::driveOf(l.chopped(1));
    if (same)
        return QStringLiteral(
            "Der Ordner liegt auf derselben Platte wie die Bibliothek. Fällt sie aus, wären beide weg.");
    return std::nullopt;
}

QString BackupInventory::unrecognizedDiskSentence(const QString& folder)
{
    return LibraryLocation(folder).unrecognizedDisk(QStringLiteral("dein Backup"));
}

void BackupInventory::choose(const QString& folder)
{
    detail_backupinventory::defaults().setString(folderKey, folder);
    if (const auto identity = kelvast::VolumeCheck::identityToRecord(folderFacts(folder, volumeUUID(folder)),
                                                                     kelvast::VolumeCheck::Choice::byUser))
        detail_backupinventory::defaults().setString(volumeKey, *identity);
    else
        detail_backupinventory::defaults().remove(volumeKey);
    setFolder(folder);
    setInventory(std::nullopt);
    setProblem(std::nullopt);
    setPlan(std::nullopt);
}

// ---- the listing ------------------------------------------------------------------

void BackupInventory::list(const QString& folder, const std::optional<QString>& volume,
                           std::function<void(const Listed&)> done)
{
    detail_protection::offGuiThread(
        this,
        [folder, volume] {
            detail_backupinventory::BackupScan result;
            try {
                // Held to the disk it was chosen on: a swapped or unplugged disk
                // is a problem, never an empty backup.
                result.scan = kelvast::LibraryScanner::scanChecked(folder, volume);
            } catch (const kelvast::KelvastError& error) {
                result.error = error.message();
            } catch (const std::exception& error) {
                result.error = QString::fromLocal8Bit(error.what());
            }
            return result;
        },
        [folder, done = std::move(done)](const detail_backupinventory::BackupScan& result) {
            const QString drive = LibraryLocation(folder).driveName;
            if (!result.scan) {
                done({std::nullopt, drive + QStringLiteral(" ließ sich nicht lesen: ") + result.error});
                return;
            }
            if (!result.scan->isComplete()) {
                done({std::nullopt,
                      kelvast::GermanFormat::number(result.scan->problems.size()) + QStringLiteral(" Stellen auf ")
                          + drive + QStringLiteral(" ließen sich nicht lesen. Das Backup ")
                          + QStringLiteral("wird erst nach einem vollständigen Durchlauf abgeglichen.")});
                return;
            }
            done({result.scan->files, {}});
        });
}

} // namespace quorvel
