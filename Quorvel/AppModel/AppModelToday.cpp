// The central model's readings and actions of the today page: it gathers the
// facts from its stores and hands them to the pure readings of
// TodayReadings.cpp.

#include "Quorvel/AppModel/AppModel.h"

#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "core/UsageMode.h"
#include "glance/CardName.h"
#include "ingest/CardSafety.h"
#include "ingest/CardScanner.h"

#include <QTimer>

#include <algorithm>

namespace quorvel {

namespace detail_appmodeltoday {

/// A night run under way as the readings see it; absent without one.
std::optional<TodayNightFacts> nightFacts(const NightUploadService& service)
{
    if (!service.isRunning())
        return std::nullopt;
    TodayNightFacts night;
    night.plannedBytes = service.log()->plannedBytes;
    night.uploadedBytes = service.uploadedBytes();
    night.progress = service.progress();
    night.pausedUntil = service.pausedUntil();
    night.finishEstimate = service.finishEstimate();
    night.activity = service.activity();
    return night;
}

} // namespace detail_appmodeltoday

TodayFacts AppModel::todayFacts(const QDateTime& now, const QTimeZone& zone)
{
    TodayFacts facts;
    LibraryStore& library = *m_library;
    Protection& protection = *m_protection;
    facts.library = library.state();
    facts.libraryFolder = library.folder();
    facts.libraryNeedsChoice = facts.library == LibraryStore::State::offline && facts.libraryFolder
        && LibraryLocation(*facts.libraryFolder).onThisComputer && !LibraryStore::recordedVolume().has_value();
    facts.libraryDiskUnrecognized = facts.library == LibraryStore::State::offline && library.diskUnrecognized();
    facts.needsAccess = library.needsAccess();
    facts.hasTrips = !library.trips().isEmpty();
    facts.scanProblem = library.scanProblem();
    facts.night = detail_appmodeltoday::nightFacts(*m_nightUpload);
    facts.phase = protection.phase();
    facts.phasePlace = protection.phasePlace();
    facts.phaseCounts = {protection.phaseDone(), protection.phaseTotal(), protection.phaseBytesDone(),
                         protection.phaseBytesTotal()};
    if (const auto& compare = protection.compare()) {
        facts.hasCompareProgress = true;
        facts.compareIsFirst = compare->isFirst;
        facts.compareLibraryDone = compare->library.done;
        facts.compareLibraryTotal = compare->library.total;
        facts.compareText = compare->line([this](const QString& folder) { return tripTitle(folder); }, now, zone);
    }
    facts.remaining = protection.remaining();
    facts.interruption = protection.interruption();
    facts.missingDrives = protection.missingDrives();
    facts.hasSecondPlace = protection.hasSecondPlace();
    facts.status = protection.status();
    facts.backupFolder = protection.backupFolder();
    facts.backupAvailable = facts.backupFolder && protection.isBackupAvailable();
    facts.backupDiskUnrecognized = !facts.backupAvailable && protection.backupDiskUnrecognized();
    facts.backupNotSecondPlace = protection.backupNotSecondPlace();
    facts.backupOnOtherDisk = protection.backupOnOtherVolume();
    facts.oneDriveConnected = m_oneDrive->isConnected();
    facts.lastChecked = protection.lastChecked();
    facts.pendingBackupUploads = TodayReadings::uploadsFromLibrary(protection.pendingBackupCopies());
    facts.pendingCloudUploads = TodayReadings::uploadsFromLibrary(protection.pendingCloudUploads());
    facts.backupNoRoom = noRoomForSecondCopy(protection, true);
    facts.cloudNoRoom = noRoomForSecondCopy(protection, false);
    facts.backupProblem = protection.backupProblem();
    facts.oneDriveProblem = protection.oneDriveProblem();
    if (const auto& report = protection.lastReport(); report && !report->failed.isEmpty()) {
        // A copy that failed for want of room is no problem any more once the
        // room is there: the next run takes it.
        for (const kelvast::CopyFailure& failure : report->failed) {
            if (!facts.backupNoRoom && facts.backupFolder
                && failure.job.destination.startsWith(*facts.backupFolder + QLatin1Char('/'))
                && failure.reason.endsWith(QStringLiteral("ist kein Platz mehr frei.")))
                continue;
            if (facts.failedCopies++ == 0)
                facts.firstCopyFailure = failure.reason;
        }
    }
    if (const auto& report = protection.lastCloudReport(); report && !report->failed.isEmpty()) {
        facts.failedTransfers = report->failed.size();
        facts.firstTransferFailure = report->failed.first().reason;
    }
    facts.cloudWaitsForWiFi = protection.cloudWaitsForWiFi();
    facts.hasPendingTransfers = protection.pendingCount().files > 0;
    facts.cloudHeld = protection.isCloudHeld(now);
    for (const Protection::CloudOnlyFolder& folder : protection.cloudOnlyFolders())
        facts.onlyInOneDrive += folder.files;
    facts.departure = protection.departureCheck();
    for (const kelvast::Trip& trip : library.trips())
        facts.tripFolders.append(trip.folder);
    facts.cloudScope = protection.cloudScope();
    facts.backupScope = protection.backupScope();
    facts.showsAssignments =
        kelvast::ModeProfile::forMode(m_workingMode->usageMode()).shows(kelvast::ModeProfile::Area::assignments);
    facts.assignments = m_assignments->summaries();
    facts.hasActiveBrand = !m_brands->activeBrands().isEmpty();
    facts.unplannedExports = m_exportWatch->unplannedExports();
    facts.now = now;
    facts.zone = zone;
    return facts;
}

TodayStatusLine AppModel::todayStatusLine()
{
    return TodayReadings::statusLine(todayFacts());
}

QString AppModel::compareLine(const Protection::CompareProgress& progress) const
{
    return TodayReadings::compareLine(progress.line([this](const QString& folder) { return tripTitle(folder); }),
                                      m_protection->remaining());
}

std::optional<TodayStatusLine> AppModel::nightUploadLine() const
{
    const std::optional<TodayNightFacts> night = detail_appmodeltoday::nightFacts(*m_nightUpload);
    if (!night)
        return std::nullopt;
    return TodayReadings::nightUploadLine(*night, QDateTime::currentDateTimeUtc(), QTimeZone::systemTimeZone());
}

TodayStatusLine::QuietAction AppModel::pauseAction() const
{
    return TodayReadings::pauseAction(m_nightUpload->isRunning());
}

QString AppModel::singleCopiesDetail()
{
    return TodayReadings::singleCopiesDetail(todayFacts());
}

QStringList AppModel::problemLines()
{
    return TodayReadings::problemLines(todayFacts());
}

std::optional<QString> AppModel::tripTitle(const QString& folder) const
{
    for (const kelvast::Trip& trip : m_library->trips())
        if (trip.folder == folder)
            return trip.title;
    return std::nullopt;
}

QList<kelvast::TodayAgenda::Step> AppModel::todaySteps()
{
    if (m_library->state() != LibraryStore::State::ready)
        return {};
    return TodayReadings::steps(todayFacts(), kelvast::Calendar::system());
}

std::optional<QString> AppModel::stepDetail(const kelvast::TodayAgenda::Step& step) const
{
    return TodayReadings::stepDetail(step, m_assignments->summaries(), QDateTime::currentDateTimeUtc(),
                                     kelvast::Calendar::system());
}

void AppModel::runQuietAction(TodayStatusLine::QuietKind kind)
{
    switch (kind) {
    case TodayStatusLine::QuietKind::cancelCompare:
        m_protection->cancelCompare();
        break;
    case TodayStatusLine::QuietKind::pauseCopy:
        m_protection->requestPause();
        break;
    case TodayStatusLine::QuietKind::pauseNight:
        m_nightUpload->pauseUntilEvening();
        break;
    case TodayStatusLine::QuietKind::resumeNight:
        m_nightUpload->resumeNow();
        break;
    }
}

void AppModel::performTodayStep(const kelvast::TodayAgenda::Step& step)
{
    using Kind = kelvast::TodayAgenda::Step::Kind;
    using Direction = kelvast::SyncScope::Direction;
    switch (step.kind()) {
    case Kind::plugIn:
        break;
    case Kind::secure:
        m_protection->startSecuring(std::nullopt, std::nullopt);
        break;
    case Kind::excluded: {
        // Back up every adventure again; each scope keeps its direction.
        kelvast::SyncScope cloud = m_protection->cloudScope();
        cloud.folders.reset();
        m_protection->setCloudScope(cloud);
        kelvast::SyncScope backup = m_protection->backupScope();
        backup.folders.reset();
        m_protection->setBackupScope(backup);
        break;
    }
    case Kind::overdue:
    case Kind::dueThisWeek:
        setRequestedSelection(SidebarSelection::assignments());
        break;
    case Kind::newExports:
        setRequestedSelection(SidebarSelection::postPlan());
        break;
    case Kind::fetchFromOneDrive: {
        QSet<QString> folders;
        for (const Protection::CloudOnlyFolder& folder : m_protection->cloudOnlyFolders())
            folders.insert(folder.folder);
        m_protection->startSecuring(kelvast::SyncScope(Direction::uploadOnly, QSet<QString>{}),
                                    kelvast::SyncScope(Direction::downloadOnly, folders));
        break;
    }
    case Kind::resume:
        if (!m_protection->missingDrives().isEmpty())
            break;
        m_protection->setInterruption(std::nullopt);
        m_protection->setSecureAfterCheck(true);
        if (m_protection->phase() == Protection::Phase::idle)
            m_protection->startCompare();
        break;
    case Kind::setUpBackup:
        // "OneDrive verbinden": the Microsoft sign-in in the browser; once
        // connected, OneDrive is the library's second place. While a
        // sign-in runs or OneDrive is connected the backup sheet opens.
        if (m_oneDrive->state() == kelvast::OneDriveService::State::signedOut)
            m_oneDrive->signIn();
        else
            m_windowState->setSetupSheet(SetupSheet::backup());
        break;
    case Kind::compare:
        m_protection->startCompare();
        break;
    case Kind::reconnectOneDrive:
        // Opens the Microsoft sign-in in the browser; the step stays until
        // the new sign-in is connected.
        m_oneDrive->signIn();
        break;
    case Kind::departureCheck:
        openDepartureCheck();
        break;
    }
}

void AppModel::openDepartureCheck()
{
    if (openMainWindow)
        openMainWindow();
    m_windowState->setShowsDepartureCheck(true);
}

QList<kelvast::SetupFlow::Drive> AppModel::backupDrives(const std::optional<QString>& library) const
{
    return m_setupPlaces->backupDrives(library);
}

CardSheetState AppModel::cardSheetState(CardSession* session) const
{
    return m_cardRoad->cardSheetState(*session);
}

// ---- TodayWatch -------------------------------------------------------------

TodayWatch::TodayWatch(AppModel* model, QObject* parent) : QObject(parent), m_model(model)
{
    if (!model)
        return;
    const auto watch = [this](auto* sender, auto signal) { connect(sender, signal, this, &TodayWatch::schedule); };
    LibraryStore* library = &model->library();
    watch(library, &LibraryStore::stateChanged);
    watch(library, &LibraryStore::folderChanged);
    watch(library, &LibraryStore::tripsChanged);
    watch(library, &LibraryStore::scanProblemChanged);
    watch(library, &LibraryStore::needsAccessChanged);
    watch(library, &LibraryStore::diskUnrecognizedChanged);
    watch(library, &LibraryStore::arrangementChanged);
    Protection* protection = &model->protection();
    // A phase change rebuilds; a tick within the same copying step only moves the figures.
    m_phase = int(protection->phase());
    m_place = protection->phasePlace();
    connect(protection, &Protection::phaseChanged, this, [this, protection] {
        const int phase = int(protection->phase());
        const bool tick = phase == m_phase && protection->phasePlace() == m_place;
        m_phase = phase;
        m_place = protection->phasePlace();
        if (tick)
            emit progressChanged();
        else
            schedule();
    });
    for (auto signal :
         {&Protection::backupChanged, &Protection::copiesChanged, &Protection::compared,
          &Protection::backupScopeChanged, &Protection::cloudScopeChanged, &Protection::planChanged,
          &Protection::cloudPlanChanged, &Protection::statusChanged, &Protection::problemsChanged,
          &Protection::lastCheckedChanged, &Protection::cloudWaitsForWiFiChanged, &Protection::cloudHeldUntilChanged,
          &Protection::interruptionChanged, &Protection::compareChanged, &Protection::departureChanged,
          &Protection::lastReportChanged, &Protection::lastCloudReportChanged})
        watch(protection, signal);
    // Copy progress: only the progress figures move.
    connect(protection, &Protection::workBytesChanged, this, &TodayWatch::progressChanged);
    connect(protection, &Protection::remainingChanged, this, &TodayWatch::progressChanged);
    watch(&model->releases(), &CardReleaseStore::bookChanged);
    watch(model, &AppModel::usageModeChanged);
    watch(model, &AppModel::comparisonFinished);
    watch(model, &AppModel::monitorChanged);
    watch(&AppNotices::shared(), &AppNotices::messagesChanged);
    model->cardRoad().connectCardLineChanges(
        this, [this] { schedule(); }, [this] { emit progressChanged(); });
    watch(&model->nightUpload(), &NightUploadService::changed);
    // A new export counts at once on the export step.
    watch(&model->exportWatch(), &ExportWatchStore::ledgerChanged);
}

void TodayWatch::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        ++m_changes;
        emit changed();
    });
}

} // namespace quorvel
