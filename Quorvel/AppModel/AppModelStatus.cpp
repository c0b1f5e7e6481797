// The central model's app-wide status: it gathers the facts of the status
// from its live stores on every call, hands them to the pure decisions of
// SystemStatus.cpp and carries out the one action the status offers; it
// also brings the window to the user when a question waits there.

#include "Quorvel/AppModel/AppModel.h"

#include "Quorvel/AppModel/SystemStatus.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "core/UsageMode.h"
#include "ingest/ImportCheck.h"

#include <QGuiApplication>
#include <QWindow>

namespace quorvel {

void AppModel::activateApplication()
{
    m_windowAttention->activateApplication();
}

void AppModel::askForAttention()
{
    const bool active =
        attention.isActive ? attention.isActive() : QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (active)
        return;
    QWindow* window = attention.mainWindow ? attention.mainWindow() : nullptr;
    if (window && window->isVisible() && !(window->windowStates() & Qt::WindowMinimized)) {
        if (attention.alert)
            attention.alert(window);
        else
            window->alert(0); // until the user turns to it
        return;
    }
    activateApplication();
}

void AppModel::showTodayInFront()
{
    activateApplication();
    setRequestedSelection(SidebarSelection::today());
}

SystemStatusFacts AppModel::systemStatusFacts()
{
    const TodayFacts today = todayFacts();
    SystemStatusFacts facts;
    facts.line = TodayReadings::statusLine(today);
    facts.idleTitle = kelvast::ModeProfile::forMode(m_workingMode->usageMode()).menuBarIdleTitle;
    facts.phase = m_protection->phase();
    facts.phaseCounts = today.phaseCounts;
    facts.statusProgress = statusProgress();
    facts.problemLines = TodayReadings::problemLines(today);
    facts.cloudWaitsForWiFi = m_protection->cloudWaitsForWiFi();
    if (m_library->state() == LibraryStore::State::ready) {
        const QList<kelvast::TodayAgenda::Step> steps = TodayReadings::steps(today, kelvast::Calendar::system());
        if (!steps.isEmpty())
            facts.firstStep = steps.first();
    }
    if (const std::optional<CardRoad::Focus> card = m_cardRoad->focus())
        facts.card = card->state;
    else if (const QList<MountedVolume> locked = lockedVolumes(); !locked.isEmpty())
        facts.lockedVolume = locked.first().name;
    return facts;
}

SystemStatus AppModel::menuBarStatus()
{
    return SystemStatusReadings::status(systemStatusFacts());
}

void AppModel::perform(kelvast::MenuBarStatus::Step step)
{
    using Step = kelvast::MenuBarStatus::Step;
    using Kind = kelvast::TodayAgenda::Step::Kind;
    switch (step) {
    case Step::allowCard:
        if (const QList<MountedVolume> locked = lockedVolumes(); !locked.isEmpty())
            allowCard(locked.first());
        break;
    case Step::secureCard:
        m_cardRoad->secureFocusedCard();
        break;
    case Step::showCard:
        if (!m_cardRoad->showFocusedCardSheet()) {
            activateApplication();
            setRequestedSelection(SidebarSelection::today());
        }
        break;
    case Step::runNext: {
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

void AppModel::allowCard(const MountedVolume& volume)
{
    activateApplication();
    const FolderAccess::Answer answer = m_grantRequests->listPrompt().access().requestGrant(
        volume.url, GrantRequests::cardMessage(), true, FolderAccess::cardGrantKey(volume.uuid, volume.name), true);
    switch (answer.kind) {
    case FolderAccess::Answer::Kind::granted:
        m_grantRequests->followUp();
        break;
    case FolderAccess::Answer::Kind::refused:
        AppNotices::shared().addMessage(answer.message);
        activateApplication();
        setRequestedSelection(SidebarSelection::today());
        break;
    case FolderAccess::Answer::Kind::cancelled:
        break;
    }
}

bool AppModel::hasSecondPlace() const
{
    return m_protection->hasSecondPlace();
}

void AppModel::connectStatusChanges(QObject* context, std::function<void()> changed, std::function<void()> ticked)
{
    connectTodayChanges(context, std::move(changed), std::move(ticked));
}

std::function<void()> AppModel::connectTodayChanges(QObject* context, std::function<void()> changed,
                                                    std::function<void()> ticked)
{
    auto* watch = new TodayWatch(this, context);
    connect(watch, &TodayWatch::changed, context, std::move(changed));
    if (ticked)
        connect(watch, &TodayWatch::progressChanged, context, std::move(ticked));
    return [watch = QPointer<TodayWatch>(watch)] {
        if (watch)
            watch->request();
    };
}

std::optional<double> AppModel::statusProgress() const
{
    if (const std::optional<double> share = m_cardRoad->importShare())
        return share;
    if (m_protection->phase() == Protection::Phase::copying && m_protection->phaseBytesTotal() > 0)
        return double(m_protection->phaseBytesDone()) / double(m_protection->phaseBytesTotal());
    return std::nullopt;
}

std::optional<qint64> AppModel::uploadsWaitingForWiFi() const
{
    if (!m_protection->cloudWaitsForWiFi())
        return std::nullopt;
    return TodayReadings::uploadsFromLibrary(m_protection->pendingCloudUploads());
}

void AppModel::showToday()
{
    if (kelvast::ModeProfile::forMode(m_workingMode->usageMode()).shows(kelvast::ModeProfile::Area::assignments)) {
        activateApplication();
        setRequestedSelection(SidebarSelection::today());
    } else {
        openSyncDetails();
    }
}

QString AppModel::cardAnswer(const QDateTime& now)
{
    return m_cardRoad->cardAnswer(now);
}

kelvast::MacSecureAnswer::Outcome AppModel::secureNow()
{
    const SystemStatusFacts statusFacts = systemStatusFacts();
    SecureNowFacts facts{SystemStatusReadings::status(statusFacts).status};
    const std::optional<CardRoad::Focus> card = m_cardRoad->focus();
    facts.hasCard = card.has_value();
    if (card) {
        facts.cardName = card->name;
        facts.cardIsFree = statusFacts.card && statusFacts.card->isFree;
        facts.cardMissingFiles = card->missing;
    }
    facts.anyImporting = m_cardRoad->isImporting();
    facts.phase = m_protection->phase();
    facts.needsLibrary = statusFacts.line.needsLibrary;
    facts.firstStep = statusFacts.firstStep;
    facts.missingDrives = m_protection->missingDrives();
    const auto [outcome, action] = SystemStatusReadings::secureNow(facts);
    switch (action) {
    case SecureNowAction::none:
        break;
    case SecureNowAction::secureCard:
        m_cardRoad->secureFocusedCard();
        break;
    case SecureNowAction::startSecuring:
        m_protection->startSecuring(std::nullopt, std::nullopt);
        break;
    case SecureNowAction::resume:
        performTodayStep(kelvast::TodayAgenda::Step::resume());
        break;
    }
    return outcome;
}

bool AppModel::isTripIncluded(const kelvast::Trip& trip) const
{
    return SyncDetails::included(trip.folder, m_protection->cloudScope(), m_protection->backupScope());
}

void AppModel::setTripIncluded(const kelvast::Trip& trip, bool on)
{
    QStringList folders;
    for (const kelvast::Trip& each : m_library->trips())
        folders.append(each.folder);
    m_protection->setCloudScope(SyncDetails::withIncluded(m_protection->cloudScope(), trip.folder, on, folders));
    m_protection->setBackupScope(SyncDetails::withIncluded(m_protection->backupScope(), trip.folder, on, folders));
}

QList<SyncDetails::CloudOnlyRow> AppModel::cloudOnlyRows() const
{
    return SyncDetails::cloudOnlyRows(m_organizeCloud->summary(), m_protection->cloudOnlyFolders());
}

} // namespace quorvel
