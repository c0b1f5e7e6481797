/*
 * Answers the organize page by passing its questions and commands on to the stores in Parts, with
 * no state of its own beyond those references. Readings come back as values taken at the moment of
 * the call; a view learns of later changes through the two connect methods and then asks again.
 * New cleanup runs, the last cleanup and its undo go through the same cleanup log.
 */
#include "Quorvel/OrganizeRun/OrganizeRoad.h"

#include "Quorvel/OrganizeRun/OrganizeRunModel.h"

#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizeRun/OrganizeWatcher.h"
#include "Quorvel/OrganizeStores/OrganizeFollowUp.h"
#include "Quorvel/OrganizeStores/OrganizeHistoryStore.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/Toast/ToastState.h"

namespace quorvel {

// Parts is a struct of references, so copying it copies no store: the road works on the caller's
// objects.
OrganizeRoad::OrganizeRoad(Parts parts, QObject* parent) : QObject(parent), m_parts(parts)
{}

// The run keeps a reference to the cleanup log. The caller shares ownership of the run and may
// hold it longer than the road, so the log has to outlive the run as well.
std::shared_ptr<OrganizeRunModel> OrganizeRoad::newCleanupRun()
{
    return OrganizeRunModel::create(m_parts.cleanupLog);
}

OrganizeCloudCommands OrganizeRoad::organizeCloud()
{
    return OrganizeCloudCommands::of(&m_parts.cloud);
}

OrganizeReadings OrganizeRoad::organizeReadings() const
{
    OrganizeReadings readings;
    readings.libraryFolder = m_parts.library.folder();
    readings.backupFolder = m_parts.protection.backupFolder();
    readings.backupAvailable = m_parts.protection.isBackupAvailable();
    const kelvast::OneDriveService& oneDrive = m_parts.oneDrive;
    readings.cloudConnected = oneDrive.isConnected();
    readings.cloudOpenMoves = int(oneDrive.relocations().openMoves());
    const QList<kelvast::CloudRelocation> pending = oneDrive.relocations().pending();
    // Only the first pending relocation is asked for its problem; those behind it do not show.
    if (!pending.isEmpty())
        readings.cloudProblem = pending.constFirst().problem;
    return readings;
}

void OrganizeRoad::recordCleanup(const kelvast::OrganizeCleanup::Outcome& run, int score)
{
    m_parts.history.record(run, score);
}

void OrganizeRoad::followRelocation(const kelvast::OrganizeRelocation& relocation)
{
    m_parts.followUp.apply(relocation);
}

std::optional<kelvast::OrganizeCleanup::Outcome> OrganizeRoad::lastCleanup() const
{
    std::optional<OrganizeCleanupLog::Stored> stored = m_parts.cleanupLog.latest();
    if (!stored)
        return std::nullopt;
    // Moves out of the local copy, so the log's own protocol is untouched.
    return std::move(stored->outcome);
}

QFuture<std::optional<QString>> OrganizeRoad::undoCleanup(const kelvast::OrganizeCleanup::Outcome& outcome,
                                                          const OrganizeCleanupLog::Access& access,
                                                          const std::optional<QString>& library)
{
    return m_parts.cleanupLog.undo(outcome, access, library, &m_parts.followUp);
}

QList<MountedVolume> OrganizeRoad::mountedVolumes() const
{
    return m_parts.monitor.volumes();
}

kelvast::OrganizeHistory OrganizeRoad::organizeHistory() const
{
    return m_parts.history.history();
}

QList<kelvast::OrganizeHistory::News> OrganizeRoad::organizeNews() const
{
    return m_parts.history.news();
}

bool OrganizeRoad::isChecking() const
{
    return m_parts.watcher.isChecking();
}

void OrganizeRoad::recordCheck(const kelvast::OrganizeScanner::Survey& survey, kelvast::OrganizeTemplate::ID templateId)
{
    m_parts.watcher.record(survey, templateId, false);
}

void OrganizeRoad::connectOrganizeChanges(QObject* context, std::function<void(OrganizeChange)> changed)
{
    // Each connection carries the tag of its source and its own copy of `changed`. Only the last
    // one may move it: a move further up would leave the later lambdas with an empty function,
    // which throws when called. Connecting the same context twice makes each change arrive twice.
    connect(&m_parts.monitor, &VolumeMonitor::volumesChanged, context, [changed] { changed(OrganizeChange::volumes); });
    connect(&m_parts.history, &OrganizeHistoryStore::historyChanged, context,
            [changed] { changed(OrganizeChange::history); });
    connect(&m_parts.watcher, &OrganizeWatcher::isCheckingChanged, context,
            [changed] { changed(OrganizeChange::checking); });
    connect(&m_parts.cleanupLog, &OrganizeCleanupLog::protocolsChanged, context,
            [changed = std::move(changed)] { changed(OrganizeChange::cleanups); });
}

void OrganizeRoad::connectLibraryFolderChanges(QObject* context, std::function<void()> changed)
{
    connect(&m_parts.library, &LibraryStore::folderChanged, context, std::move(changed));
}

void OrganizeRoad::showToast(const QString& text, const QString& symbol)
{
    m_parts.toast.show(text, symbol, false);
}

FolderAccess::Answer OrganizeRoad::requestReadableFolder(const QString& folder, const QString& message)
{
    return FolderAccess::shared().requestGrant(folder, message, true, std::nullopt, true);
}

FolderAccess::Answer OrganizeRoad::requestWritableFolder(const QString& folder, const QString& message)
{
    return FolderAccess::shared().requestWritableGrant(folder, message);
}

} // namespace quorvel
