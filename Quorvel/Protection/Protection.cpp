#include "Quorvel/Protection/Protection.h"

#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "core/KelvastError.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"
#include "platform/VolumeIdentity.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {

namespace detail_protection {

const kelvast::platform::DefaultsKeys::Registration registration({
    Protection::backupFolderKey,
    Protection::backupVolumeKey,
    kelvast::SyncScope::backupDefaultsKey,
    kelvast::SyncScope::cloudDefaultsKey,
    Protection::cloudHeldUntilKey,
    Protection::interruptionKey,
});

kelvast::platform::Defaults& defaults()
{
    return kelvast::platform::Defaults::standard();
}

/// The stored scope's folders, always upload-only; the whole library when
/// nothing readable is stored.
kelvast::SyncScope loadScope(const QString& key)
{
    const auto stored = kelvast::SyncScope::load(defaults(), key, QDateTime::currentDateTimeUtc());
    return kelvast::SyncScope(kelvast::SyncScope::Direction::uploadOnly, stored ? stored->folders : std::nullopt);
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
    : m_library(&library), m_oneDrive(&oneDrive),
      m_cloudScope(detail_protection::loadScope(kelvast::SyncScope::cloudDefaultsKey)),
      m_backupScope(detail_protection::loadScope(kelvast::SyncScope::backupDefaultsKey))
{
    volumeIdentityOf = [](const QString& path) { return kelvast::platform::volumeIdentity(path); };
    sameDisk = [](const QString& a, const QString& b) { return kelvast::platform::onSameDisk(a, b); };
    cloudUploadFilter = [](const kelvast::Transfer&) { return true; };
    extraInventories = [] { return QList<kelvast::Listing>{}; };
    uploadSignals = [] { return UploadSignals{}; };
    m_cloudHeldUntil = detail_protection::defaults().date(cloudHeldUntilKey);
    m_interruption = loadInterruption();
    m_status = kelvast::CopyStatus::evaluate({}, std::nullopt, std::nullopt);
    if (const auto path = detail_protection::defaults().string(backupFolderKey); path && !path->isEmpty())
        m_backupFolder = *path;
}

void Protection::setPhase(Phase phase, const QString& place)
{
    if (m_phase == phase && m_phasePlace == place)
        return;
    m_phase = phase;
    m_phasePlace = place;
    emit phaseChanged();
}

void Protection::storeScope(const QString& key, const kelvast::SyncScope& scope)
{
    // The direction already stored stays; the scopes are used upload-only.
    auto direction = kelvast::SyncScope::Direction::uploadOnly;
    if (const auto data = detail_protection::defaults().data(key)) {
        try {
            direction = kelvast::SyncScope::decoded(*data).direction;
        } catch (const kelvast::DecodingError&) {
        }
    }
    kelvast::SyncScope::store(detail_protection::defaults(), key, kelvast::SyncScope(direction, scope.folders));
}

void Protection::setBackupScope(const kelvast::SyncScope& scope)
{
    storeScope(kelvast::SyncScope::backupDefaultsKey, scope);
    assign(m_backupScope, scope, &Protection::backupScopeChanged);
}

void Protection::setCloudScope(const kelvast::SyncScope& scope)
{
    storeScope(kelvast::SyncScope::cloudDefaultsKey, scope);
    assign(m_cloudScope, scope, &Protection::cloudScopeChanged);
}

void Protection::setCloudHeldUntil(const std::optional<QDateTime>& until)
{
    if (until)
        detail_protection::defaults().setDate(cloudHeldUntilKey, *until);
    else
        detail_protection::defaults().remove(cloudHeldUntilKey);
    assign(m_cloudHeldUntil, until, &Protection::cloudHeldUntilChanged);
}

void Protection::setInterruption(const std::optional<Interruption>& interruption)
{
    const bool changed = m_interruption != interruption;
    m_interruption = interruption;
    saveInterruption();
    if (changed)
        emit interruptionChanged();
}

bool Protection::isCloudConnected() const
{
    return m_oneDrive->isConnected();
}

// ---- derived facts --------------------------------------------------------------

bool Protection::isBackupAvailable()
{
    if (!m_backupFolder)
        return false;
    const QString folder = *m_backupFolder;
    if (!FolderAccess::canRead(folder))
        return false;
    const std::optional<QString> current = volumeUUID(folder);
    if (const auto stored = detail_protection::defaults().string(backupVolumeKey))
        return !current || *current == *stored;
    // Nothing stored yet: an empty folder may be the mount point an unplugged
    // disk left on the system disk; never take that for the backup disk.
    if (detail_protection::holdsNothing(folder))
        return false;
    if (current)
        detail_protection::defaults().setString(backupVolumeKey, *current);
    return true;
}

bool Protection::backupOnOtherVolume() const
{
    if (!m_backupFolder || !QFileInfo::exists(*m_backupFolder))
        return false;
    const auto stored = detail_protection::defaults().string(backupVolumeKey);
    if (!stored)
        return false;
    const auto current = volumeUUID(*m_backupFolder);
    return current && *current != *stored;
}

bool Protection::hasSecondPlace() const
{
    return m_backupFolder.has_value() || isCloudConnected();
}

bool Protection::planMatchesLibrary() const
{
    return m_plannedLibrary && m_plannedLibrary == m_library->folder();
}

bool Protection::isCloudHeld(const QDateTime& now) const
{
    return m_cloudHeldUntil && *m_cloudHeldUntil > now;
}

std::optional<qint64> Protection::copyCount(const kelvast::RelativePath& path) const
{
    if (!m_copies)
        return std::nullopt;
    const auto found = m_copies->constFind(path);
    if (found == m_copies->constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QList<kelvast::Transfer>> Protection::pendingBackupCopies() const
{
    if (!m_plan)
        return std::nullopt;
    return m_backupScope.apply(*m_plan).transfers;
}

std::optional<QList<kelvast::Transfer>> Protection::pendingCloudUploads() const
{
    if (!m_cloudPlan)
        return std::nullopt;
    return m_cloudScope.apply(*m_cloudPlan).filtered(cloudUploadFilter).transfers;
}

QList<kelvast::Transfer> Protection::pendingTransfers()
{
    QList<kelvast::Transfer> result;
    if (isBackupAvailable()) {
        if (const auto copies = pendingBackupCopies())
            result += *copies;
    }
    if (isCloudConnected()) {
        if (const auto uploads = pendingCloudUploads())
            result += *uploads;
    }
    return result;
}

QList<kelvast::Transfer> Protection::uploadsToRun() const
{
    if (!isCloudConnected() || !m_cloudPlan)
        return {};
    const kelvast::OneDriveService* oneDrive = m_oneDrive;
    return m_cloudScope.apply(*m_cloudPlan)
        .filtered(cloudUploadFilter)
        .filtered([oneDrive](const kelvast::Transfer& transfer) {
            return !oneDrive->relocationHoldsBack(transfer.destination) && transfer.from == kelvast::Side::local;
        })
        .transfers;
}

QList<kelvast::UploadPriority::Group> Protection::uploadGroups(const QDateTime& now) const
{
    if (!isCloudConnected() || !m_cloudPlan)
        return {};
    kelvast::SyncPlan pending;
    pending.transfers = pendingCloudUploads().value_or(QList<kelvast::Transfer>{});
    return kelvast::UploadPriority::groups(pending, uploadSignals ? uploadSignals() : UploadSignals{}, now,
                                           uploadHorizon);
}

std::optional<kelvast::DepartureCheck> Protection::departureCheck() const
{
    if (!m_libraryInventory || !m_copies)
        return std::nullopt;
    std::optional<double> measured = m_oneDrive->uploadSpeed();
    if (!measured && m_phase == Phase::copying && m_phasePlace == QLatin1String("OneDrive"))
        measured = m_speed;
    // Files added or changed since the last pass count once, at their size
    // now. A changed file also loses the count its old content had: the new
    // content has not been seen anywhere else yet.
    const kelvast::Listing* listing = &*m_libraryInventory;
    const QHash<kelvast::RelativePath, qint64>* counts = &*m_copies;
    kelvast::Listing extended;
    QHash<kelvast::RelativePath, qint64> reduced;
    for (const kelvast::LibraryFile& file : m_library->files()) {
        const auto found = m_libraryInventory->constFind(file.path);
        if (found != m_libraryInventory->constEnd() && found->size == file.size)
            continue;
        if (listing != &extended) {
            extended = *m_libraryInventory;
            listing = &extended;
        }
        extended.insert(file.path,
                        kelvast::Fingerprint(file.size, QStringLiteral("unverglichen:") + file.path.string()));
        if (m_copies->contains(file.path)) {
            if (counts != &reduced) {
                reduced = *m_copies;
                counts = &reduced;
            }
            reduced.remove(file.path);
        }
    }
    return kelvast::DepartureCheck::evaluate(*listing, *counts, measured);
}

QStringList Protection::missingDrives()
{
    QStringList drives;
    if (const auto folder = m_library->folder(); folder && !FolderAccess::canRead(*folder))
        drives << LibraryLocation(*folder).driveName;
    if (m_backupFolder && !isCloudConnected() && !isBackupAvailable()) {
        const auto copies = pendingBackupCopies();
        if ((copies && !copies->isEmpty()) || m_interruption)
            drives << LibraryLocation(*m_backupFolder).driveName;
    }
    return drives;
}

// ---- the backup folder ------------------------------------------------------------

std::optional<QString> Protection::volumeUUID(const QString& path) const
{
    if (!volumeIdentityOf)
        return std::nullopt;
    const auto identity = volumeIdentityOf(path);
    if (!identity || identity->isEmpty())
        return std::nullopt;
    return identity;
}

std::optional<QString> Protection::validateBackupFolder(const QString& folder) const
{
    const auto library = m_library->folder();
    if (!library)
        return std::nullopt;
    const QString l = detail_protection::comparable(*library);
    const QString b = detail_protection::comparable(folder);
    if (l == b)
        return QStringLiteral("Das ist die Bibliothek selbst. Wähl einen Ordner auf einer anderen Platte.");
    if (b.startsWith(l))
        return QStringLiteral("Der Ordner liegt in der Bibliothek. Wähl einen Ordner auf einer anderen Platte.");
    if (l.startsWith(b))
        return QStringLiteral("Die Bibliothek liegt in diesem Ordner. Wähl einen Ordner auf einer anderen Platte.");
    // Whole disks, not volumes: another partition of the library's own disk
    // fails together with it.
    bool same = false;
    if (volumeUUID(folder) && volumeUUID(*library))
        same = sameDisk(folder, *library);
    else
        same = LibraryLocation::driveOf(b.chopped(1)) == LibraryLocation::driveOf(l.chopped(1));
    if (same)
        return QStringLiteral(
            "Der Ordner liegt auf derselben Platte wie die Bibliothek. Fällt sie aus, wären beide weg.");
    return std::nullopt;
}

void Protection::chooseBackupFolder(const QString& folder)
{
    detail_protection::defaults().setString(backupFolderKey, folder);
    if (const auto identity = volumeUUID(folder))
        detail_protection::defaults().setString(backupVolumeKey, *identity);
    else
        detail_protection::defaults().remove(backupVolumeKey);
    setBackupFolder(folder);
    setBackupInventory(std::nullopt);
    setBackupProblem(std::nullopt);
    setPlan(std::nullopt);
    recountCopies();
    startCompare();
}

// ---- operations ---------------------------------------------------------------------

void Protection::startCompare()
{
    if (isBusy())
        m_needsRecheck = true;
}

void Protection::startSecuring(const kelvast::SyncScope& backupScope, const kelvast::SyncScope& cloudScope)
{
    (void)backupScope;
    (void)cloudScope;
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
    updateStatus();
    if (m_libraryInventory || hasSecondPlace())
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
    clear(m_backupInventory, &Protection::backupInventoryChanged);
    clear(m_plan, &Protection::planChanged);
    clear(m_cloudPlan, &Protection::cloudPlanChanged);
    clear(m_remote, &Protection::remoteChanged);
    clear(m_drive, &Protection::driveChanged);
    clear(m_copies, &Protection::copiesChanged);
    clear(m_lastChecked, &Protection::lastCheckedChanged);
    if (m_unreadableFiles != 0) {
        m_unreadableFiles = 0;
        told << &Protection::unreadableFilesChanged;
    }
    for (const auto changed : told)
        emit(this->*changed)();
    updateStatus();
}

void Protection::forgetCloud()
{
    setDrive(std::nullopt);
    setRemote(std::nullopt);
    setCloudPlan(std::nullopt);
    setOneDriveProblem(std::nullopt);
    setCloudWaitsForWiFi(false);
    recountCopies();
    emit compared();
}

void Protection::recountCopies()
{
    if (m_backupInventory) {
        QSet<kelvast::Fingerprint> contents;
        contents.reserve(m_backupInventory->size());
        for (const kelvast::Fingerprint& print : *m_backupInventory)
            contents.insert(print);
        setBackupContents(contents);
    } else {
        setBackupContents(std::nullopt);
    }
    const bool cloud = isCloudConnected() && m_drive;
    if (cloud) {
        QSet<kelvast::Fingerprint> contents;
        contents.reserve(m_drive->inventory.size());
        for (const kelvast::Fingerprint& print : m_drive->inventory)
            contents.insert(print);
        setOneDriveContents(contents);
    } else {
        setOneDriveContents(std::nullopt);
    }
    if (m_libraryInventory) {
        QList<kelvast::Listing> elsewhere;
        if (m_backupInventory)
            elsewhere << *m_backupInventory;
        if (cloud)
            elsewhere << m_drive->inventory;
        if (extraInventories)
            elsewhere += extraInventories();
        if (elsewhere.isEmpty())
            setCopies(std::nullopt);
        else
            setCopies(kelvast::CopyCounter::copies(*m_libraryInventory, elsewhere));
    } else {
        setCopies(std::nullopt);
    }
    updateStatus();
}

void Protection::updateStatus()
{
    assign(m_status, kelvast::CopyStatus::evaluate(m_library->files(), m_libraryInventory, m_copies),
           &Protection::statusChanged);
}

kelvast::MeteredUploads meteredUploadSetting()
{
    const std::optional<QString> stored =
        kelvast::platform::Defaults::standard().string(kelvast::meteredUploads::defaultsKey);
    return stored ? kelvast::meteredUploads::fromString(*stored).value_or(kelvast::MeteredUploads::wait)
                  : kelvast::MeteredUploads::wait;
}

} // namespace quorvel
