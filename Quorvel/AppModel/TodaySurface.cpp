// The today page's and the app-wide status's readings and commands: the
// facts gathered from the stores, handed to the pure readings of
// TodayReadings.cpp and SystemStatus.cpp, and the actions they offer.

#include "Quorvel/AppModel/TodaySurface.h"

#include "KelvastCloud/CloudTargetsService.h"
#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/AppModel/SyncDetails.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/CardRoad/CardReleaseStore.h"
#include "Quorvel/CardRoad/CardRoad.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/FolderAccess/GrantRequests.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/NightUpload/NightUploadService.h"
#include "Quorvel/OrganizeStores/OrganizeCloudModel.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/WindowState/WindowState.h"
#include "Quorvel/WindowState/WorkingMode.h"
#include "Quorvel/WorkCloud/WorkCloudService.h"
#include "core/UsageMode.h"
#include "ingest/ImportCheck.h"

#include <QTimer>

#include <utility>

namespace quorvel {

// Each reading here starts by asking the live stores: `todayFacts` copies their state into one
// plain record, and the pure functions in `TodayReadings` and `SystemStatusReadings` turn that
// record into lines, steps and statuses. Commands run the other way, from a chosen step or action
// back into the protection, card, night-upload, sign-in and window objects held in `m_links`.
// Offered steps can be out of date by the time they run, so several commands read the stores again
// before acting. `TodayWatch`, at the end, tells a page when to read again: it folds store signals
// into one `changed()` per event-loop turn and passes pure progress ticks straight through.
TodaySurface::TodaySurface(Links links, QObject* parent) : QObject(parent), m_links(std::move(links))
{}

// The new watch belongs to `parent`, which deletes it. With a null parent the caller has to delete
// it.
TodayWatch* TodaySurface::watch(QObject* parent)
{
    return new TodayWatch(TodayWatch::Sources{m_links.library, m_links.protection, m_links.releases, m_links.cardRoad,
                                              m_links.nightUpload, m_links.exportWatch, m_links.followModel},
                          parent);
}

namespace detail_todaysurface {

/// A night run under way as the readings see it; absent without one.
std::optional<TodayNightFacts> nightFacts(const NightUploadService& service)
{
    // This check has to stay first, because `log()` is dereferenced below without a check of its
    // own. An absent result is also how the callers learn that no night run is under way.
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

} // namespace detail_todaysurface

// Some facts build on earlier ones, so the order of the assignments matters. The library state and
// folder come before the two library disk flags, the backup folder before its availability, and
// `backupNoRoom` before the loop over failed copies. `now` and `zone` are passed in, so the
// compare line, the cloud hold and the later readings of this record share one instant.
TodayFacts TodaySurface::todayFacts(const QDateTime& now, const QTimeZone& zone)
{
    TodayFacts facts;
    LibraryStore& library = m_links.library;
    Protection& protection = m_links.protection;
    facts.library = library.state();
    facts.libraryFolder = library.folder();
    // True when four things hold together: the library is offline, a folder is set, that folder
    // lies on this computer, and no volume is recorded. The folder is tested before it is
    // dereferenced, so that order has to stay.
    facts.libraryNeedsChoice = facts.library == LibraryStore::State::offline && facts.libraryFolder
        && LibraryLocation(*facts.libraryFolder).onThisComputer && !LibraryStore::recordedVolume().has_value();
    facts.libraryDiskUnrecognized = facts.library == LibraryStore::State::offline && library.diskUnrecognized();
    facts.needsAccess = library.needsAccess();
    facts.hasTrips = !library.trips().isEmpty();
    facts.scanProblem = library.scanProblem();
    facts.night = detail_todaysurface::nightFacts(m_links.nightUpload);
    facts.phase = protection.phase();
    facts.phasePlace = protection.phasePlace();
    // Filled by position: files done, files total, bytes done, bytes total. Swapping two values
    // would still compile and show wrong figures.
    facts.phaseCounts = {protection.phaseDone(), protection.phaseTotal(), protection.phaseBytesDone(),
                         protection.phaseBytesTotal()};
    // Without a running compare these fields keep their defaults, so readers should look at
    // `hasCompareProgress` before trusting the zero counts.
    if (const auto& compare = protection.compare()) {
        facts.hasCompareProgress = true;
        facts.compareIsFirst = compare->isFirst;
        facts.compareLibraryDone = compare->library.done;
        facts.compareLibraryTotal = compare->library.total;
        // The line works with folders and asks this callback for a title. `tripTitle` returns
        // nothing for a folder the catalog does not hold.
        facts.compareText = compare->line([this](const QString& folder) { return tripTitle(folder); }, now, zone);
    }
    facts.remaining = protection.remaining();
    facts.interruption = protection.interruption();
    facts.missingDrives = protection.missingDrives();
    facts.hasSecondPlace = protection.hasSecondPlace();
    facts.status = protection.status();
    facts.backupFolder = protection.backupFolder();
    facts.backupAvailable = facts.backupFolder && protection.isBackupAvailable();
    // Asked only while the backup is unavailable, so the record never says both that the backup is
    // there and that its disk is unrecognized.
    facts.backupDiskUnrecognized = !facts.backupAvailable && protection.backupDiskUnrecognized();
    facts.backupNotSecondPlace = protection.backupNotSecondPlace();
    facts.backupOnOtherDisk = protection.backupOnOtherVolume();
    facts.oneDriveConnected = m_links.oneDrive.isConnected();
    facts.lastChecked = protection.lastChecked();
    // A missing plan counts as 0 uploads, so 0 here can mean either "nothing to copy" or "not
    // planned yet".
    facts.pendingBackupUploads = TodayReadings::uploadsFromLibrary(protection.pendingBackupCopies());
    facts.pendingCloudUploads = TodayReadings::uploadsFromLibrary(protection.pendingCloudUploads());
    // The flag picks the side: true asks about the backup disk, false about OneDrive. The loop
    // below relies on this result.
    facts.backupNoRoom = noRoomForSecondCopy(protection, true);
    facts.cloudNoRoom = noRoomForSecondCopy(protection, false);
    facts.backupProblem = protection.backupProblem();
    facts.oneDriveProblem = protection.oneDriveProblem();
    if (const auto& report = protection.lastReport(); report && !report->failed.isEmpty()) {
        // A copy that failed for want of room is no problem any more once the
        // room is there: the next run takes it.
        for (const kelvast::CopyFailure& failure : report->failed) {
            // A failure is skipped when the backup has room now, its destination lies inside the
            // backup folder, and its reason ends with the no-room sentence. The added slash keeps
            // sibling folders apart: with a backup at /Volumes/B, the file /Volumes/B/x.jpg
            // matches but /Volumes/B2/x.jpg does not. The match is on the German wording, so a
            // change to that message has to be made here too.
            if (!facts.backupNoRoom && facts.backupFolder
                && failure.job.destination.startsWith(*facts.backupFolder + QLatin1Char('/'))
                && failure.reason.endsWith(QStringLiteral("ist kein Platz mehr frei.")))
                continue;
            // The count is tested before it goes up, so the first failure that was not skipped
            // supplies the reason. With three failures of which the first is skipped, the count
            // ends at 2 and the reason is the second one's.
            if (facts.failedCopies++ == 0)
                facts.firstCopyFailure = failure.reason;
        }
    }
    // Cloud failures are all counted, without the room filter used for copies. `first()` needs a
    // non-empty list, which the condition guarantees.
    if (const auto& report = protection.lastCloudReport(); report && !report->failed.isEmpty()) {
        facts.failedTransfers = report->failed.size();
        facts.firstTransferFailure = report->failed.first().reason;
    }
    facts.cloudWaitsForWiFi = protection.cloudWaitsForWiFi();
    facts.hasPendingTransfers = protection.pendingCount().files > 0;
    facts.cloudHeld = protection.isCloudHeld(now);
    // Adds up files, not folders: two folders with 3 and 4 files give 7.
    for (const Protection::CloudOnlyFolder& folder : protection.cloudOnlyFolders())
        facts.onlyInOneDrive += folder.files;
    facts.departure = protection.departureCheck();
    for (const kelvast::Trip& trip : library.trips())
        facts.tripFolders.append(trip.folder);
    facts.cloudScope = protection.cloudScope();
    facts.backupScope = protection.backupScope();
    facts.showsAssignments =
        kelvast::ModeProfile::forMode(m_links.workingMode.usageMode()).shows(kelvast::ModeProfile::Area::assignments);
    facts.assignments = m_links.assignments.summaries();
    facts.hasActiveBrand = !m_links.brands.activeBrands().isEmpty();
    facts.unplannedExports = m_links.exportWatch.unplannedExports();
    facts.now = now;
    facts.zone = zone;
    return facts;
}

TodayStatusLine TodaySurface::todayStatusLine()
{
    return TodayReadings::statusLine(todayFacts());
}

// Reads just the night service instead of gathering the whole record, and returns nothing when no
// run is under way.
std::optional<TodayStatusLine> TodaySurface::nightUploadLine() const
{
    const std::optional<TodayNightFacts> night = detail_todaysurface::nightFacts(m_links.nightUpload);
    if (!night)
        return std::nullopt;
    return TodayReadings::nightUploadLine(*night, QDateTime::currentDateTimeUtc(), QTimeZone::systemTimeZone());
}

TodayStatusLine::QuietAction TodaySurface::pauseAction() const
{
    return TodayReadings::pauseAction(m_links.nightUpload.isRunning());
}

QString TodaySurface::singleCopiesDetail()
{
    return TodayReadings::singleCopiesDetail(todayFacts());
}

QStringList TodaySurface::problemLines()
{
    return TodayReadings::problemLines(todayFacts());
}

// Compares the folder string exactly and takes the first match. Callers have to handle the empty
// result, for example for a folder that is no longer in the catalog.
std::optional<QString> TodaySurface::tripTitle(const QString& folder) const
{
    for (const kelvast::Trip& trip : m_links.library.trips())
        if (trip.folder == folder)
            return trip.title;
    return std::nullopt;
}

// The state is checked before the facts are gathered, so an unready library costs no gathering.
// `systemStatusFacts` makes the same check for its first step.
QList<kelvast::TodayAgenda::Step> TodaySurface::todaySteps()
{
    if (m_links.library.state() != LibraryStore::State::ready)
        return {};
    return TodayReadings::steps(todayFacts(), kelvast::Calendar::system());
}

std::optional<QString> TodaySurface::stepDetail(const kelvast::TodayAgenda::Step& step) const
{
    return TodayReadings::stepDetail(step, m_links.assignments.summaries(), QDateTime::currentDateTimeUtc(),
                                     kelvast::Calendar::system());
}

// The switch has no default branch, so a new quiet kind does nothing until it gets a case here.
void TodaySurface::runQuietAction(TodayStatusLine::QuietKind kind)
{
    switch (kind) {
    case TodayStatusLine::QuietKind::cancelCompare:
        m_links.protection.cancelCompare();
        break;
    case TodayStatusLine::QuietKind::pauseCopy:
        m_links.protection.requestPause();
        break;
    case TodayStatusLine::QuietKind::pauseNight:
        m_links.nightUpload.pauseUntilEvening();
        break;
    case TodayStatusLine::QuietKind::resumeNight:
        m_links.nightUpload.resumeNow();
        break;
    }
}

// The step tells what to do, not with which data: the branches read scopes, folders and drives
// from the stores at the moment of the click. `plugIn` has nothing to run, since it waits for the
// user to connect a disk.
void TodaySurface::performTodayStep(const kelvast::TodayAgenda::Step& step)
{
    using Kind = kelvast::TodayAgenda::Step::Kind;
    using Direction = kelvast::SyncScope::Direction;
    switch (step.kind()) {
    case Kind::plugIn:
        break;
    case Kind::secure:
        m_links.protection.startSecuring(std::nullopt, std::nullopt);
        break;
    case Kind::excluded: {
        // Back up every adventure again; each scope keeps its direction.
        kelvast::SyncScope cloud = m_links.protection.cloudScope();
        // Clearing the folder set means every adventure. That differs from an empty set, which
        // names none, as used for fetching from OneDrive below.
        cloud.folders.reset();
        m_links.protection.setCloudScope(cloud);
        kelvast::SyncScope backup = m_links.protection.backupScope();
        backup.folders.reset();
        m_links.protection.setBackupScope(backup);
        break;
    }
    case Kind::overdue:
    case Kind::dueThisWeek:
        m_links.window.setRequestedSelection(SidebarSelection::assignments());
        break;
    case Kind::newExports:
        m_links.window.setRequestedSelection(SidebarSelection::postPlan());
        break;
    case Kind::fetchFromOneDrive: {
        QSet<QString> folders;
        for (const Protection::CloudOnlyFolder& folder : m_links.protection.cloudOnlyFolders())
            folders.insert(folder.folder);
        // The first scope has an empty folder set, so it covers no adventure. The second
        // downloads, and names just the folders that `cloudOnlyFolders` lists at this moment.
        // Replacing the empty set with an absent one would widen the first scope to every
        // adventure.
        m_links.protection.startSecuring(kelvast::SyncScope(Direction::uploadOnly, QSet<QString>{}),
                                         kelvast::SyncScope(Direction::downloadOnly, folders));
        break;
    }
    case Kind::resume:
        // While a drive is still missing nothing is touched. The stored interruption stays, so the
        // work can be resumed once the drive is back.
        if (!m_links.protection.missingDrives().isEmpty())
            break;
        // The interruption is cleared and the wish to secure afterwards is set before the compare
        // starts, so both are in place by the time it ends. When the phase is not idle no second
        // compare is started and only the flag is left behind.
        m_links.protection.setInterruption(std::nullopt);
        m_links.protection.setSecureAfterCheck(true);
        if (m_links.protection.phase() == Protection::Phase::idle)
            m_links.protection.startCompare();
        break;
    case Kind::setUpBackup:
        // "OneDrive verbinden": the Microsoft sign-in in the browser; once
        // connected, OneDrive is the library's second place. While a
        // sign-in runs or OneDrive is connected the backup sheet opens.
        if (m_links.oneDrive.state() == kelvast::OneDriveService::State::signedOut)
            m_links.oneDrive.signIn();
        else
            m_links.window.setSetupSheet(SetupSheet::backup());
        break;
    case Kind::compare:
        m_links.protection.startCompare();
        break;
    case Kind::reconnectOneDrive:
        // Opens the Microsoft sign-in in the browser; the step stays until
        // the new sign-in is connected.
        m_links.oneDrive.signIn();
        break;
    case Kind::departureCheck:
        openDepartureCheck();
        break;
    }
}

void TodaySurface::openDepartureCheck()
{
    m_links.activate();
    m_links.window.setShowsDepartureCheck(true);
}

// The line, the problem lines and the first step are all read from the same record, so they cannot
// contradict each other within one status.
SystemStatusFacts TodaySurface::systemStatusFacts()
{
    const TodayFacts today = todayFacts();
    SystemStatusFacts facts;
    facts.line = TodayReadings::statusLine(today);
    facts.idleTitle = kelvast::ModeProfile::forMode(m_links.workingMode.usageMode()).menuBarIdleTitle;
    facts.phase = m_links.protection.phase();
    facts.phaseCounts = today.phaseCounts;
    facts.statusProgress = statusProgress();
    facts.problemLines = TodayReadings::problemLines(today);
    facts.cloudWaitsForWiFi = m_links.protection.cloudWaitsForWiFi();
    if (m_links.library.state() == LibraryStore::State::ready) {
        const QList<kelvast::TodayAgenda::Step> steps = TodayReadings::steps(today, kelvast::Calendar::system());
        if (!steps.isEmpty())
            facts.firstStep = steps.first();
    }
    // A focused card wins over locked volumes, and a locked one is named only without a focus. Of
    // several locked volumes the first is named, which is also the one `perform` asks access for.
    if (const std::optional<CardRoad::Focus> card = m_links.cardRoad.focus())
        facts.card = card->state;
    else if (const QList<MountedVolume> locked = m_links.cardRoad.lockedVolumes(); !locked.isEmpty())
        facts.lockedVolume = locked.first().name;
    return facts;
}

SystemStatus TodaySurface::menuBarStatus()
{
    return SystemStatusReadings::status(systemStatusFacts());
}

void TodaySurface::perform(kelvast::MenuBarStatus::Step step)
{
    using Step = kelvast::MenuBarStatus::Step;
    using Kind = kelvast::TodayAgenda::Step::Kind;
    switch (step) {
    case Step::allowCard:
        // The list is read again because the volume may have been ejected or allowed since the
        // menu was drawn. With an empty list nothing happens.
        if (const QList<MountedVolume> locked = m_links.cardRoad.lockedVolumes(); !locked.isEmpty())
            allowCard(locked.first());
        break;
    case Step::secureCard:
        m_links.cardRoad.secureFocusedCard();
        break;
    case Step::showCard:
        // When there is no card sheet to bring up, the today page is opened in its place.
        if (!m_links.cardRoad.showFocusedCardSheet()) {
            m_links.activate();
            m_links.window.setRequestedSelection(SidebarSelection::today());
        }
        break;
    case Step::runNext: {
        // Only securing and resuming start directly from the menu bar. If the first step is
        // anything else, such as a compare or an overdue assignment, the user is taken to the page
        // to decide there. The same happens when there is no step at all.
        const QList<kelvast::TodayAgenda::Step> steps = todaySteps();
        if (!steps.isEmpty() && (steps.first().kind() == Kind::secure || steps.first().kind() == Kind::resume))
            performTodayStep(steps.first());
        else
            showToday();
        break;
    }
    case Step::showToday:
        showToday();
        break;
    }
}

// The app is brought to the front before access is asked for. A grant is followed up at once, a
// refusal leaves a message and opens the today page where it can be read, and a cancelled request
// changes nothing. The grant key is built from both the volume's uuid and its name.
void TodaySurface::allowCard(const MountedVolume& volume)
{
    m_links.activate();
    const FolderAccess::Answer answer = m_links.grants.listPrompt().access().requestGrant(
        volume.url, GrantRequests::cardMessage(), true, FolderAccess::cardGrantKey(volume.uuid, volume.name), true);
    switch (answer.kind) {
    case FolderAccess::Answer::Kind::granted:
        m_links.grants.followUp();
        break;
    case FolderAccess::Answer::Kind::refused:
        AppNotices::shared().addMessage(answer.message);
        m_links.activate();
        m_links.window.setRequestedSelection(SidebarSelection::today());
        break;
    case FolderAccess::Answer::Kind::cancelled:
        break;
    }
}

bool TodaySurface::hasSecondPlace() const
{
    return m_links.protection.hasSecondPlace();
}

// Drops the function that `connectTodayChanges` returns, so these listeners hear of store changes
// but cannot ask for a reading themselves.
void TodaySurface::connectStatusChanges(QObject* context, std::function<void()> changed, std::function<void()> ticked)
{
    connectTodayChanges(context, std::move(changed), std::move(ticked));
}

std::function<void()> TodaySurface::connectTodayChanges(QObject* context, std::function<void()> changed,
                                                        std::function<void()> ticked)
{
    // `this->` is needed because the new local variable already hides the method of the same name
    // in its own initializer. The watch is a child of `context` and both connections use `context`
    // as receiver, so everything ends when it is destroyed.
    TodayWatch* watch = this->watch(context);
    connect(watch, &TodayWatch::changed, context, std::move(changed));
    // An empty `ticked` is not connected, since calling an empty `std::function` throws. Such a
    // caller simply gets no progress ticks.
    if (ticked)
        connect(watch, &TodayWatch::progressChanged, context, std::move(ticked));
    // The pointer turns null when the watch is destroyed, so the returned function may outlive
    // `context` and then does nothing.
    return [watch = QPointer<TodayWatch>(watch)] {
        if (watch)
            watch->request();
    };
}

// A running card import comes first, then the copy in progress: 300 of 1200 bytes give 0.25. The
// test for a total above 0 keeps the division defined. Absent means there is no progress to show,
// which is different from 0.
std::optional<double> TodaySurface::statusProgress() const
{
    if (const std::optional<double> share = m_links.cardRoad.importShare())
        return share;
    if (m_links.protection.phase() == Protection::Phase::copying && m_links.protection.phaseBytesTotal() > 0)
        return double(m_links.protection.phaseBytesDone()) / double(m_links.protection.phaseBytesTotal());
    return std::nullopt;
}

// Absent means nothing is waiting for Wi-Fi. A result of 0 means the wait is on but no upload from
// the library is planned.
std::optional<qint64> TodaySurface::uploadsWaitingForWiFi() const
{
    if (!m_links.protection.cloudWaitsForWiFi())
        return std::nullopt;
    return TodayReadings::uploadsFromLibrary(m_links.protection.pendingCloudUploads());
}

// Modes with the assignments area go to the plain today page. The others get the same page with
// the sync details opened on it.
void TodaySurface::showToday()
{
    if (kelvast::ModeProfile::forMode(m_links.workingMode.usageMode()).shows(kelvast::ModeProfile::Area::assignments)) {
        m_links.activate();
        m_links.window.setRequestedSelection(SidebarSelection::today());
    } else {
        openSyncDetails();
    }
}

// The facts are gathered first, the pure function then chooses an outcome and an action, and the
// action runs last. The returned outcome therefore describes the decision, not how the started
// work ends.
kelvast::MacSecureAnswer::Outcome TodaySurface::secureNow()
{
    const SystemStatusFacts statusFacts = systemStatusFacts();
    SecureNowFacts facts{SystemStatusReadings::status(statusFacts).status};
    const std::optional<CardRoad::Focus> card = m_links.cardRoad.focus();
    facts.hasCard = card.has_value();
    if (card) {
        facts.cardName = card->name;
        // `statusFacts.card` was filled by an earlier call to `focus()`, so it is checked on its
        // own before being read.
        facts.cardIsFree = statusFacts.card && statusFacts.card->isFree;
        facts.cardMissingFiles = card->missing;
    }
    facts.anyImporting = m_links.cardRoad.isImporting();
    facts.phase = m_links.protection.phase();
    facts.needsLibrary = statusFacts.line.needsLibrary;
    facts.firstStep = statusFacts.firstStep;
    facts.missingDrives = m_links.protection.missingDrives();
    const auto [outcome, action] = SystemStatusReadings::secureNow(facts);
    switch (action) {
    case SecureNowAction::none:
        break;
    case SecureNowAction::secureCard:
        m_links.cardRoad.secureFocusedCard();
        break;
    case SecureNowAction::startSecuring:
        m_links.protection.startSecuring(std::nullopt, std::nullopt);
        break;
    case SecureNowAction::resume:
        // Goes through the normal resume step, so the check for missing drives applies here as
        // well.
        performTodayStep(kelvast::TodayAgenda::Step::resume());
        break;
    }
    return outcome;
}

// Unlike `connectTodayChanges`, nothing is coalesced here: `changed` runs once for each signal and
// can run several times in one event-loop turn. It should be cheap or gather the calls itself.
void TodaySurface::connectStatusPlacesChanges(QObject* context, std::function<void()> changed)
{
    // Looping over signals works because those in one list have the same type. A signal with
    // another signature needs its own `connect`.
    for (auto signal : {&Protection::copiesChanged, &Protection::backupChanged, &Protection::inventoryChanged})
        connect(&m_links.protection, signal, context, changed);
    // Further destinations are places of their own.
    connect(&m_links.cloudTargets, &kelvast::CloudTargetsService::listChanged, context, changed);
    connect(&m_links.cloudTargets, &kelvast::CloudTargetsService::statusesChanged, context, changed);
    // So is the work side, with its listing or the reason it has none.
    for (auto signal : {&WorkCloudService::targetChanged, &WorkCloudService::routingChanged,
                        &WorkCloudService::remoteChanged, &WorkCloudService::lastErrorChanged})
        connect(&m_links.workCloud, signal, context, changed);
    connect(&m_links.library, &LibraryStore::stateChanged, context, changed);
    connect(&m_links.library, &LibraryStore::folderChanged, context, changed);
}

QString TodaySurface::compareLine(const Protection::CompareProgress& progress) const
{
    return TodayReadings::compareLine(progress.line([this](const QString& folder) { return tripTitle(folder); }),
                                      m_links.protection.remaining());
}

bool TodaySurface::isTripIncluded(const kelvast::Trip& trip) const
{
    return SyncDetails::included(trip.folder, m_links.protection.cloudScope(), m_links.protection.backupScope());
}

void TodaySurface::setTripIncluded(const kelvast::Trip& trip, bool on)
{
    // The full list goes along because a scope without a folder set stands for every adventure and
    // names none of them. It is built once, so both scopes are changed against the same list.
    QStringList folders;
    for (const kelvast::Trip& each : m_links.library.trips())
        folders.append(each.folder);
    m_links.protection.setCloudScope(
        SyncDetails::withIncluded(m_links.protection.cloudScope(), trip.folder, on, folders));
    m_links.protection.setBackupScope(
        SyncDetails::withIncluded(m_links.protection.backupScope(), trip.folder, on, folders));
}

QList<SyncDetails::CloudOnlyRow> TodaySurface::cloudOnlyRows() const
{
    return SyncDetails::cloudOnlyRows(m_links.organizeCloud.summary(), m_links.protection.cloudOnlyFolders());
}

namespace detail_todaysurface {

/// The place with a compared coverage, or the not-compared form with `why`.
StatusPlace comparedPlace(const QString& name, const QString& where, const QString& why,
                          const std::optional<kelvast::PlaceCoverage>& coverage)
{
    // Starts as the not-compared row: `why` as the detail, no fraction and the offline state.
    // `where` replaces `why` only when there is a coverage.
    StatusPlace place{name, why, std::nullopt, kelvast::StationState::offline(), std::nullopt};
    if (!coverage)
        return place;
    // The state follows from the fraction: 40 of 40 is complete, 0 of 40 is missing, and 30 of 40
    // is partial with 0.75. A total of 0 gives 0.0 and so counts as missing. The exact comparisons
    // work because equal counts divide to exactly 1.0 and a count of 0 to exactly 0.0.
    const double fraction = coverage->total > 0 ? double(coverage->have) / double(coverage->total) : 0.0;
    place.detail = where;
    place.fraction = fraction;
    place.coverage = coverage;
    if (fraction >= 1.0)
        place.state = kelvast::StationState::complete();
    else if (fraction == 0.0)
        place.state = kelvast::StationState::missing();
    else
        place.state = kelvast::StationState::partial(fraction);
    return place;
}

std::optional<QSet<kelvast::Fingerprint>> contentsOf(const std::optional<kelvast::Listing>& listing)
{
    // No listing stays absent, so the place reads as not compared, while an empty listing gives an
    // empty set that can be compared. Files with equal fingerprints become one entry.
    if (!listing)
        return std::nullopt;
    QSet<kelvast::Fingerprint> contents;
    for (auto it = listing->cbegin(); it != listing->cend(); ++it)
        contents.insert(it.value());
    return contents;
}

} // namespace detail_todaysurface

// The rows come in a fixed order: library, backup, OneDrive, further destinations, work. The first
// three are always there. The others appear only when the routing sends this trip to them.
QList<StatusPlace> TodaySurface::statusPlaces(const kelvast::Trip& trip) const
{
    using detail_todaysurface::comparedPlace;
    using detail_todaysurface::contentsOf;
    const QString notCompared = QStringLiteral("noch nicht verglichen");

    QList<kelvast::Fingerprint> prints;
    // Collects the fingerprints of the trip's photos and videos that the library inventory knows.
    // A file missing from it is left out, so a trip of 10 files with 8 in the inventory is
    // compared by 8. Without an inventory the list stays empty.
    if (const auto& inventory = m_links.protection.libraryInventory(); inventory && !inventory->isEmpty()) {
        for (const QList<kelvast::LibraryFile>* files : {&trip.photos, &trip.videos}) {
            for (const kelvast::LibraryFile& file : *files) {
                const auto found = inventory->constFind(file.path);
                if (found != inventory->cend())
                    prints.append(found.value());
            }
        }
    }

    QList<StatusPlace> places;
    // A disk that is there is never called unplugged.
    const QString libraryAway = m_links.library.diskUnrecognized()
        ? QStringLiteral("nicht sicher wiedererkannt \u00B7 zuletzt gesehen")
        : QStringLiteral("nicht angesteckt \u00B7 zuletzt gesehen");
    // The library is the side the others are measured against, so its row is always complete with
    // fraction 1.0. When it is offline only the detail text says so.
    places.append(StatusPlace{QStringLiteral("Bibliothek"),
                              m_links.library.state() == LibraryStore::State::offline
                                  ? libraryAway
                                  : LibraryLocation::locationLabel(m_links.library.folder()),
                              1.0, kelvast::StationState::complete(), std::nullopt});

    if (const auto backup = m_links.protection.backupFolder(); !backup) {
        places.append(
            comparedPlace(QStringLiteral("Backup"), {}, QStringLiteral("noch nicht eingerichtet"), std::nullopt));
    } else {
        // The most specific reason wins: a refusal as second place, then an unrecognized or
        // unplugged disk, then simply not compared. It shows only without a coverage; otherwise
        // the folder's location is shown.
        QString why = notCompared;
        if (const std::optional<QString>& refusal = m_links.protection.backupNotSecondPlace())
            why = *refusal;
        else if (!m_links.protection.isBackupAvailable())
            why = m_links.protection.backupDiskUnrecognized() ? QStringLiteral("nicht sicher wiedererkannt")
                                                              : QStringLiteral("nicht angesteckt");
        places.append(comparedPlace(QStringLiteral("Backup"), LibraryLocation::locationLabel(backup), why,
                                    kelvast::PlaceCoverage::of(prints, m_links.protection.backupContents())));
    }

    if (m_links.oneDrive.state() != kelvast::OneDriveService::State::connected) {
        places.append(comparedPlace(QStringLiteral("OneDrive"), {}, QStringLiteral("nicht verbunden"), std::nullopt));
    } else {
        places.append(comparedPlace(QStringLiteral("OneDrive"), m_links.oneDrive.mirrorFolder(), notCompared,
                                    kelvast::PlaceCoverage::of(prints, m_links.protection.oneDriveContents())));
    }

    const kelvast::CloudRouting& routing = m_links.workCloud.routing();
    for (const kelvast::CloudConnection& connection : m_links.cloudTargets.list()) {
        if (!routing.goes(trip.folder, connection.realm))
            continue;
        const std::optional<QSet<kelvast::Fingerprint>> contents =
            m_links.cloudTargets.remoteFingerprints(connection.id);
        places.append(comparedPlace(connection.placeName, connection.folder, notCompared,
                                    kelvast::PlaceCoverage::of(prints, contents)));
    }

    if (const auto& target = m_links.workCloud.target(); target && routing.goes(trip.folder, kelvast::Realm::work)) {
        // Without a listing the row says why (not signed in, not reachable).
        const std::optional<kelvast::RemoteInventory>& remote = m_links.workCloud.remote();
        places.append(comparedPlace(
            QStringLiteral("Arbeit"), target->folder, m_links.workCloud.lastError().value_or(notCompared),
            kelvast::PlaceCoverage::of(
                prints, contentsOf(remote ? std::optional<kelvast::Listing>(remote->inventory) : std::nullopt))));
    }
    return places;
}
void TodaySurface::openSyncDetails()
{
    m_links.activate();
    m_links.window.setRequestedSelection(SidebarSelection::today());
    m_links.window.setShowsSyncDetails(true);
}

// ---- TodayWatch -------------------------------------------------------------

TodayWatch::TodayWatch(const Sources& sources, QObject* parent) : QObject(parent)
{
    // With the watch as receiver, each connection ends when either the sender or the watch is
    // destroyed.
    const auto watch = [this](auto* sender, auto signal) { connect(sender, signal, this, &TodayWatch::schedule); };
    LibraryStore* library = &sources.library;
    watch(library, &LibraryStore::stateChanged);
    watch(library, &LibraryStore::folderChanged);
    watch(library, &LibraryStore::tripsChanged);
    watch(library, &LibraryStore::scanProblemChanged);
    watch(library, &LibraryStore::needsAccessChanged);
    watch(library, &LibraryStore::diskUnrecognizedChanged);
    watch(library, &LibraryStore::arrangementChanged);
    Protection* protection = &sources.protection;
    // A phase change rebuilds; a tick within the same copying step only moves the figures.
    m_phase = int(protection->phase());
    m_place = protection->phasePlace();
    connect(protection, &Protection::phaseChanged, this, [this, protection] {
        const int phase = int(protection->phase());
        // Both the phase and its place have to be unchanged for a tick. Copying that moves on to
        // another place is therefore a rebuild, although the phase is the same. The new values are
        // stored before anything is sent.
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
    watch(&sources.releases, &CardReleaseStore::bookChanged);
    // The usage mode, a comparison followed up, a new list of volumes.
    if (sources.followModel)
        sources.followModel(this, [this] { schedule(); });
    watch(&AppNotices::shared(), &AppNotices::messagesChanged);
    sources.cardRoad.connectCardLineChanges(
        this, [this] { schedule(); }, [this] { emit progressChanged(); });
    watch(&sources.nightUpload, &NightUploadService::changed);
    // A new export counts at once on the export step.
    watch(&sources.exportWatch, &ExportWatchStore::ledgerChanged);
}

// Five signals in one turn give one `changed()`, because the calls after the first return early.
// With the watch as the timer's context, the callback is dropped if the watch is destroyed before
// it fires.
void TodayWatch::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the signal is sent, so a change that a listener causes while reading
        // schedules another turn instead of being lost.
        m_pending = false;
        ++m_changes;
        emit changed();
    });
}

} // namespace quorvel
