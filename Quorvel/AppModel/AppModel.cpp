#include "Quorvel/AppModel/AppModel.h"

#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "platform/DefaultsKeys.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "core/PlatformWords.h"
#include "core/Saturating.h"
#include "glance/CardName.h"
#include "platform/BootClock.h"
#include "platform/Defaults.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace quorvel {

namespace detail_appmodel {

QPointer<AppModel>& currentModel()
{
    static QPointer<AppModel> model;
    return model;
}

const kelvast::platform::DefaultsKeys::Registration registration({
    QStringLiteral("realm"), QStringLiteral("gridZoom"), QStringLiteral("setupSkipped"),
    QStringLiteral("setupLineHidden"), QStringLiteral("setupCardSecured"), QStringLiteral("workbenchLastPhoneAt"),
    QStringLiteral("workbenchSharesTeam"), QStringLiteral("usageMode"), QStringLiteral("workSetup"),
    QStringLiteral("workspace"), QStringLiteral("showsInspector"), QStringLiteral("wizardOnCard"),
    QStringLiteral("seenCards"), QStringLiteral("organizeSetUp"), QStringLiteral("onboardingDone"),
    QStringLiteral("lastSeenVersion"), QStringLiteral("ersterStartErledigt"), QStringLiteral("umstiegAbgelehnt"),
    QStringLiteral("einstellungenGefiltert"), QStringLiteral("settingsPane"), QStringLiteral("automationEnabled"),
    QStringLiteral("syncInterruption"), QStringLiteral("backupVolumeUUID"),
});

constexpr int maximumSeenCards = 200;

} // namespace detail_appmodel

// ---- standard services ------------------------------------------------------

std::unique_ptr<VolumeMonitor> AppServices::makeVolumeMonitor() { return std::make_unique<VolumeMonitor>(); }
std::unique_ptr<LibraryStore> AppServices::makeLibraryStore() { return std::make_unique<LibraryStore>(); }
std::unique_ptr<kelvast::OneDriveService> AppServices::makeOneDrive()
{
    return std::make_unique<kelvast::OneDriveService>();
}
std::unique_ptr<Ratings> AppServices::makeRatings() { return std::make_unique<Ratings>(); }
std::unique_ptr<CardReleaseStore> AppServices::makeReleases() { return std::make_unique<CardReleaseStore>(); }
std::unique_ptr<WorkflowStore> AppServices::makeWorkflow() { return std::make_unique<WorkflowStore>(); }
std::unique_ptr<ExportWatchStore> AppServices::makeExportWatch() { return std::make_unique<ExportWatchStore>(); }
std::unique_ptr<AutomationService> AppServices::makeAutomation() { return std::make_unique<AutomationService>(); }
std::unique_ptr<kelvast::WorkCloudService> AppServices::makeWorkCloud()
{
    return std::make_unique<kelvast::WorkCloudService>();
}
std::unique_ptr<kelvast::CloudTargetsService> AppServices::makeCloudTargets()
{
    return std::make_unique<kelvast::CloudTargetsService>();
}
std::unique_ptr<OrganizeWatcher> AppServices::makeOrganizeWatcher() { return std::make_unique<OrganizeWatcher>(); }
std::unique_ptr<Protection> AppServices::makeProtection(LibraryStore& library, kelvast::OneDriveService& oneDrive)
{
    return std::make_unique<Protection>(library, oneDrive);
}
std::unique_ptr<NightUploadService> AppServices::makeNightUpload(Protection& protection)
{
    return std::make_unique<NightUploadService>(protection);
}
std::unique_ptr<OrganizeCloudModel> AppServices::makeOrganizeCloud(Protection& protection,
                                                                   kelvast::OneDriveService& oneDrive)
{
    return std::make_unique<OrganizeCloudModel>(protection, oneDrive);
}
std::unique_ptr<kelvast::TeamService> AppServices::makeTeam(kelvast::OneDriveService& oneDrive)
{
    return std::make_unique<kelvast::TeamService>(oneDrive);
}
std::unique_ptr<CardSession> AppServices::makeCardSession(const MountedVolume& volume, const kelvast::CameraCard& card,
                                                         LibraryStore& library)
{
    return std::make_unique<CardSession>(volume, card, library);
}

// ---- construction -----------------------------------------------------------

AppModel::AppModel(AppServices* services, QObject* parent) : QObject(parent)
{
    using kelvast::platform::Defaults;
    if (!services) {
        m_ownServices = std::make_unique<AppServices>();
        services = m_ownServices.get();
    }
    m_services = services;
    Defaults& defaults = Defaults::standard();
    // What became of the stored settings at start, told once, in the words
    // of every other stored file.
    if (defaults.isFileUnreadable())
        SupportFile::detail::noteUnreadable(defaults.filePath());
    else if (!defaults.setAsidePath().isEmpty())
        SupportFile::detail::noteSetAside(defaults.filePath(), defaults.setAsidePath());

    // Services first; nothing calls back into the model before the wiring.
    m_monitor = services->makeVolumeMonitor();
    log(QStringLiteral("1 VolumeMonitor"));
    m_library = services->makeLibraryStore();
    log(QStringLiteral("2 LibraryStore"));
    m_oneDrive = services->makeOneDrive();
    log(QStringLiteral("3 OneDriveService"));
    m_ratings = services->makeRatings();
    log(QStringLiteral("4 Ratings"));
    m_releases = services->makeReleases();
    log(QStringLiteral("5 CardReleaseStore"));
    m_workflow = services->makeWorkflow();
    log(QStringLiteral("6 WorkflowStore"));
    m_rejects = std::make_unique<RejectService>();
    log(QStringLiteral("7 RejectService"));
    m_posting = std::make_unique<PostPrepService>();
    log(QStringLiteral("8 PostPrepService"));
    m_edited = std::make_unique<EditedStore>();
    log(QStringLiteral("9 EditedStore"));
    m_exportWatch = services->makeExportWatch();
    log(QStringLiteral("10 ExportWatchStore"));
    m_automation = services->makeAutomation();
    log(QStringLiteral("11 AutomationService"));
    m_account = std::make_unique<kelvast::MorvaneAccountModel>();
    log(QStringLiteral("12 MorvaneAccountModel"));
    m_workCloud = services->makeWorkCloud();
    log(QStringLiteral("13 WorkCloudService"));
    m_cloudTargets = services->makeCloudTargets();
    log(QStringLiteral("14 CloudTargetsService"));
    m_realm = kelvast::realm::fromStored(defaults.string(QStringLiteral("realm")));
    log(QStringLiteral("15 realm"));
    m_assignments = std::make_unique<AssignmentService>();
    log(QStringLiteral("16 AssignmentService"));
    m_publish = std::make_unique<PublishService>();
    log(QStringLiteral("17 PublishService"));
    m_brands = std::make_unique<BrandService>();
    log(QStringLiteral("18 BrandService"));
    m_collections = std::make_unique<CollectionStore>();
    log(QStringLiteral("19 CollectionStore"));
    m_folders = std::make_unique<FolderStore>();
    log(QStringLiteral("20 FolderStore"));
    m_plannedAdventures = std::make_unique<PlannedAdventureStore>();
    log(QStringLiteral("21 PlannedAdventureStore"));
    m_unsplash = std::make_unique<UnsplashService>();
    log(QStringLiteral("22 UnsplashService"));
    m_gridZoom = kelvast::GridZoom::fromStored(defaults.integer(kelvast::GridZoom::defaultsKey()));
    log(QStringLiteral("23 gridZoom"));
    m_projects = std::make_unique<ProjectStore>();
    log(QStringLiteral("24 ProjectStore"));
    m_organizeWatcher = services->makeOrganizeWatcher();
    log(QStringLiteral("25 OrganizeWatcher"));
    m_organizeHistory = std::make_unique<OrganizeHistoryStore>();
    log(QStringLiteral("26 OrganizeHistoryStore"));
    m_nightOrganize = std::make_unique<NightOrganize>();
    log(QStringLiteral("27 NightOrganize"));
    m_setupCardSecured = kelvast::SetupJourney::readCardSecured(defaults);
    m_setupSkipped = kelvast::SetupJourney::readSkipped(defaults);
    m_setupLineHidden = kelvast::SetupJourney::readLineHidden(defaults);
    m_workbenchLastPhone = defaults.date(QStringLiteral("workbenchLastPhoneAt"));
    m_workbenchSharesTeam = defaults.boolean(QStringLiteral("workbenchSharesTeam")).value_or(false);
    log(QStringLiteral("28 setup state"));
    const std::optional<QString> storedMode = defaults.string(kelvast::usageModeDefaultsKey());
    m_usageMode = kelvast::usageModeFromStored(storedMode);
    m_workSetup = kelvast::WorkSetup::fromStored(defaults.data(kelvast::WorkSetup::defaultsKey()),
                                                 storedMode ? std::optional(m_usageMode) : std::nullopt);
    m_workspace = kelvast::workspaceFromStored(defaults.string(kelvast::workspaceDefaultsKey()));
    m_showsInspector = defaults.boolean(QStringLiteral("showsInspector")).value_or(false);
    log(QStringLiteral("29 usageMode, workSetup, workspace, showsInspector"));
    m_reminders = std::make_unique<ReminderScheduler>();
    log(QStringLiteral("31 ReminderScheduler"));
    m_dock = std::make_unique<DockPresenter>();
    log(QStringLiteral("32 DockPresenter"));
    m_spotlight = std::make_unique<SpotlightIndexer>();
    log(QStringLiteral("33 SpotlightIndexer"));

    // A second instance (or one without a usable lock file) builds everything
    // but writes nothing and says so.
    switch (SupportFile::instanceLockState()) {
    case LockState::held:
        break;
    case LockState::heldElsewhere:
        AppNotices::shared().addMessage(SupportFile::secondInstanceMessage());
        break;
    case LockState::cannotOpen:
        AppNotices::shared().addMessage(SupportFile::lockProblemMessage(SupportFile::instanceLockProblem()));
        break;
    }
    log(QStringLiteral("35 instance check"));

    migrateMeteredUploads(defaults);

    m_protection = services->makeProtection(*m_library, *m_oneDrive);
    log(QStringLiteral("37 Protection"));
    m_nightUpload = services->makeNightUpload(*m_protection);
    m_nightUpload->onFinished = [](const kelvast::NightLog& night) { Notifier::shared().nightFinished(night); };
    log(QStringLiteral("38 NightUploadService"));
    m_organizeCloud = services->makeOrganizeCloud(*m_protection, *m_oneDrive);
    log(QStringLiteral("39 OrganizeCloudModel"));
    m_team = services->makeTeam(*m_oneDrive);
    log(QStringLiteral("40 TeamService"));

    stampThumbnails = [](const QList<kelvast::LibraryFile>& files, const QString& folder) {
        ThumbnailCache::shared().updateStamps(files, folder);
    };
    previewRequest = [](const QString& path, double side, QObject* context, std::function<void()> done) {
        ThumbnailCache::shared().image(path, side, context,
                                       [done = std::move(done)](const std::optional<QImage>&) { done(); });
    };

    // Wiring, in this order.
    m_library->onChange = [this] { queued([](AppModel& model) { model.libraryChanged(); }); };
    log(QStringLiteral("W1 library.onChange"));
    m_monitor->onChange = [this](const QList<MountedVolume>& volumes) {
        queued([volumes](AppModel& model) { model.volumesChanged(volumes); });
    };
    log(QStringLiteral("W2 monitor.onChange"));
    LibraryStore* library = m_library.get();
    Protection* protection = m_protection.get();
    m_monitor->protectedFolders = [library, protection] {
        QStringList folders;
        if (const auto folder = library->folder())
            folders.append(*folder);
        if (const auto backup = protection->backupFolder())
            folders.append(*backup);
        return folders;
    };
    log(QStringLiteral("W3 monitor.protectedFolders"));
    m_protectedPaths = protectedFolders();
    log(QStringLiteral("W4 protectedPaths"));
    m_monitor->rescan();
    log(QStringLiteral("W5 monitor.rescan"));
    Notifier::shared().registerCategories(this);
    log(QStringLiteral("W6 notifier"));
    m_organizeWatcher->protectedPaths = m_monitor->protectedFolders;
    m_organizeWatcher->libraryPath = [library] { return library->folder(); };
    m_organizeWatcher->start();
    log(QStringLiteral("W7 organizeWatcher"));
    QPointer<AppModel> weak(this);
    m_nightUpload->cards = [weak] { return weak ? weak->cardSessions() : QList<CardSession*>{}; };
    m_nightUpload->organizeState = [weak]() -> std::optional<kelvast::NightCheck::Organize> {
        if (!weak)
            return std::nullopt;
        return weak->nightOrganizeState();
    };
    OrganizeCloudModel* organizeCloud = m_organizeCloud.get();
    m_nightUpload->cloudSummary = [organizeCloud] { return organizeCloud->summary(); };
    m_nightUpload->moveInOneDrive = [organizeCloud] { organizeCloud->moveInOneDrive(); };
    m_nightUpload->refreshCloudSummary = [this, organizeCloud](auto done) {
        QPointer<QObject> context(this);
        QMetaObject::invokeMethod(
            this,
            [context, organizeCloud, done = std::move(done)] {
                if (!context)
                    return;
                organizeCloud->refresh([organizeCloud, done] {
                    if (done)
                        done(organizeCloud->summary());
                });
            },
            Qt::QueuedConnection);
    };
    m_nightUpload->startOrganize = [weak](const QString& text) {
        return weak ? weak->m_nightOrganize->start(text, weak.data()) : false;
    };
    NightOrganize* nightOrganize = m_nightOrganize.get();
    m_nightUpload->organizeRunning = [nightOrganize] { return nightOrganize->isRunning(); };
    m_nightUpload->organizeCurrent = [nightOrganize] { return nightOrganize->current(); };
    log(QStringLiteral("W8 nightUpload"));
    if (const auto folder = m_library->folder()) {
        m_ratings->load(*folder, m_library->files());
        m_workflow->load(*folder);
        m_assignments->load(*folder);
        m_brands->load(*folder);
    }
    log(QStringLiteral("W9 per-library stores"));
    m_oneDrive->defaultFolder = m_library->folder() ? LibraryLocation{*m_library->folder()}.folderName()
                                                    : QStringLiteral("Kelvast");
    log(QStringLiteral("W10 oneDrive.defaultFolder"));
    m_oneDrive->onConnected = [this] {
        queued([](AppModel& model) {
            model.m_protection->startCompare();
            model.m_team->adoptConnectedOneDrive();
        });
    };
    m_oneDrive->onSignedOut = [this] { queued([](AppModel& model) { model.m_protection->forgetOneDrive(); }); };
    log(QStringLiteral("W11 oneDrive.onConnected, onSignedOut"));
    m_protection->uploadSignals = [weak] { return weak ? weak->uploadSignals() : UploadSignals{}; };
    m_protection->onCompared = [this] { queued([](AppModel& model) { model.compareFinished(); }); };
    log(QStringLiteral("W12 protection.uploadSignals, onCompared"));
    // Work side and further targets, in this order.
    kelvast::TeamService* team = m_team.get();
    m_workCloud->client = [weak, team](const QString& accountID,
                                       const QString& drive) -> std::shared_ptr<kelvast::GraphClient> {
        return weak ? team->oneDriveClient(accountID, drive) : nullptr;
    };
    m_workCloud->context = [weak] { return weak ? weak->routingContext() : kelvast::CloudRouting::Context{}; };
    m_workCloud->onChange = [this] {
        queued([](AppModel& model) {
            model.m_protection->updateStatus();
            model.followWorkCloud();
        });
    };
    m_protection->cloudUploadFilter = [weak](const kelvast::Transfer& transfer) {
        return weak ? weak->admitsPersonalUpload(transfer) : true;
    };
    m_protection->secureWork = [weak](const SecuringValues& values, std::function<void(double)> progress,
                                      std::function<void()> done) {
        if (!weak) {
            if (done)
                done();
            return;
        }
        weak->secureWork(values, std::move(progress), std::move(done));
    };
    m_cloudTargets->routing = [weak] {
        return weak ? weak->m_workCloud->routing() : kelvast::CloudRouting::standard();
    };
    m_cloudTargets->context = [weak] { return weak ? weak->routingContext() : kelvast::CloudRouting::Context{}; };
    m_cloudTargets->admit = [weak](const kelvast::SyncPlan& plan) { return weak ? weak->admitTargetPlan(plan) : plan; };
    m_cloudTargets->onChange = [this] { queued([](AppModel& model) { model.m_protection->recountCopies(); }); };
    m_protection->extraInventories = [weak] { return weak ? weak->extraInventories() : QList<kelvast::Listing>{}; };
    kelvast::WorkCloudService* workCloud = m_workCloud.get();
    m_team->onAccountsChange = [workCloud](const QString& account) {
        if (!account.isEmpty())
            workCloud->forgetAccount(account);
    };
    log(QStringLiteral("W13 work side and further targets"));
    m_library->refresh();
    m_automation->attach(this);
    m_exportWatch->attach(this);
    log(QStringLiteral("W14 library.refresh, automation, exportWatch"));
    detail_appmodel::currentModel() = this;
    m_team->model = this;
    m_assignments->attach(this);
    m_brands->attach(this);
    log(QStringLiteral("W15 current"));
    m_unsplash->attach(this);
    m_publish->attach(this);
    m_glance = std::make_unique<GlanceWriter>(this);
    log(QStringLiteral("W16 unsplash, publish, glance"));
    ReminderScheduler* reminders = m_reminders.get();
    DockPresenter* dock = m_dock.get();
    SpotlightIndexer* spotlight = m_spotlight.get();
    m_assignments->onEntriesChange = [reminders, dock, spotlight] {
        reminders->reschedule();
        dock->update();
        spotlight->reindex();
    };
    log(QStringLiteral("W17 assignments.onEntriesChange"));
    m_reminders->attach(this);
    m_dock->attach(this);
    m_dock->update();
    m_spotlight->attach(this);
    m_protection->onSecured = [](int files, int bytes) { Notifier::shared().secured(files, bytes); };
    log(QStringLiteral("W18 reminders, dock, spotlight, protection.onSecured"));
    QMetaObject::invokeMethod(
        this,
        [weak] {
            if (weak)
                weak->m_account->restore();
        },
        Qt::QueuedConnection);
    log(QStringLiteral("W19 account restore"));
}

AppModel::~AppModel()
{
    if (detail_appmodel::currentModel() == this)
        detail_appmodel::currentModel() = nullptr;
}

AppModel* AppModel::current() { return detail_appmodel::currentModel().data(); }

void AppModel::queued(std::function<void(AppModel&)> action)
{
    QPointer<AppModel> weak(this);
    QMetaObject::invokeMethod(
        this,
        [weak, action = std::move(action)] {
            if (weak)
                action(*weak);
        },
        Qt::QueuedConnection);
}

// ---- state ------------------------------------------------------------------

void AppModel::setRealm(kelvast::Realm realm)
{
    kelvast::platform::Defaults::standard().setString(QStringLiteral("realm"), kelvast::toString(realm));
    if (realm == m_realm)
        return;
    m_realm = realm;
    emit stateChanged();
}

void AppModel::setGridZoom(kelvast::GridZoom zoom)
{
    kelvast::platform::Defaults::standard().setInteger(kelvast::GridZoom::defaultsKey(), zoom.step);
    if (zoom == m_gridZoom)
        return;
    m_gridZoom = zoom;
    emit stateChanged();
}

void AppModel::setUsageMode(kelvast::UsageMode mode)
{
    kelvast::platform::Defaults::standard().setString(kelvast::usageModeDefaultsKey(), kelvast::toString(mode));
    if (mode == m_usageMode)
        return;
    m_usageMode = mode;
    emit stateChanged();
}

void AppModel::setWorkSetup(const kelvast::WorkSetup& setup)
{
    // "workSetup" is written before "usageMode", whether or not the setup changed.
    setup.write(kelvast::platform::Defaults::standard());
    if (setup != m_workSetup) {
        m_workSetup = setup;
        emit stateChanged();
    }
    const kelvast::UsageMode mode = setup.mode();
    if (mode != m_usageMode)
        setUsageMode(mode);
}

void AppModel::setWorkspace(kelvast::Workspace workspace)
{
    kelvast::platform::Defaults::standard().setString(kelvast::workspaceDefaultsKey(), kelvast::toString(workspace));
    if (workspace == m_workspace)
        return;
    m_workspace = workspace;
    emit stateChanged();
}

void AppModel::setShowsInspector(bool shows)
{
    kelvast::platform::Defaults::standard().setBool(QStringLiteral("showsInspector"), shows);
    if (shows == m_showsInspector)
        return;
    m_showsInspector = shows;
    emit stateChanged();
}

void AppModel::setSetupCardSecured(bool secured)
{
    kelvast::SetupJourney::writeCardSecured(kelvast::platform::Defaults::standard(), secured);
    if (secured == m_setupCardSecured)
        return;
    m_setupCardSecured = secured;
    emit stateChanged();
}

void AppModel::setSetupSkipped(const std::set<kelvast::SetupJourney::Step>& steps)
{
    kelvast::SetupJourney::writeSkipped(kelvast::platform::Defaults::standard(), steps);
    assign(m_setupSkipped, steps);
}

void AppModel::setSetupLineHidden(bool hidden)
{
    kelvast::SetupJourney::writeLineHidden(kelvast::platform::Defaults::standard(), hidden);
    assign(m_setupLineHidden, hidden);
}

void AppModel::setWorkbenchLastPhone(const std::optional<QDateTime>& at)
{
    using kelvast::platform::Defaults;
    if (at)
        Defaults::standard().setDate(QStringLiteral("workbenchLastPhoneAt"), *at);
    else
        Defaults::standard().remove(QStringLiteral("workbenchLastPhoneAt"));
    assign(m_workbenchLastPhone, at);
}

void AppModel::setWorkbenchSharesTeam(bool shares)
{
    kelvast::platform::Defaults::standard().setBool(QStringLiteral("workbenchSharesTeam"), shares);
    assign(m_workbenchSharesTeam, shares);
}

kelvast::Workspace AppModel::activeWorkspace() const { return kelvast::profile(m_usageMode).workspace(m_workspace); }

QList<MountedVolume> AppModel::lockedVolumes() const
{
    QList<MountedVolume> locked;
    for (const MountedVolume& volume : m_monitor->volumes())
        if (volume.isLocked)
            locked.append(volume);
    return locked;
}

void AppModel::setCurrentSelection(const std::optional<SidebarSelection>& selection)
{
    assign(m_currentSelection, selection);
    // Every choice of an adventure stamps it, also the same one again.
    if (selection && selection->which == SidebarSelection::Case::trip)
        m_library->markUsed(selection->payload);
}

void AppModel::open(const kelvast::DeepLink& link)
{
    if (openMainWindow)
        openMainWindow();
    using kelvast::DeepLink;
    SidebarSelection target = SidebarSelection::today();
    std::visit(
        [&target, this](const auto& route) {
            using Route = std::decay_t<decltype(route)>;
            if constexpr (std::is_same_v<Route, DeepLink::Adventure>) {
                target = SidebarSelection::trip(route.id);
            } else if constexpr (std::is_same_v<Route, DeepLink::Stage>) {
                target = SidebarSelection::trip(route.adventureId);
            } else if constexpr (std::is_same_v<Route, DeepLink::Assignment>) {
                target = {SidebarSelection::Case::assignment, route.id.toString(QUuid::WithoutBraces).toUpper()};
            } else if constexpr (std::is_same_v<Route, DeepLink::Collection>) {
                target = {SidebarSelection::Case::collection, route.id.toString(QUuid::WithoutBraces).toUpper()};
            } else if constexpr (std::is_same_v<Route, DeepLink::Folder>) {
                target = {SidebarSelection::Case::folder, route.id.toString(QUuid::WithoutBraces).toUpper()};
            } else if constexpr (std::is_same_v<Route, DeepLink::Sync>) {
                setShowsSyncDetails(true);
            } else if constexpr (std::is_same_v<Route, DeepLink::Assignments>) {
                target = SidebarSelection::assignments();
            }
        },
        link.value);
    setRequestedSelection(target);
}

void AppModel::openSyncDetails()
{
    if (openMainWindow)
        openMainWindow();
    setRequestedSelection(SidebarSelection::today());
    setShowsSyncDetails(true);
}

void AppModel::showCardSheet(CardSession* session)
{
    if (openMainWindow)
        openMainWindow();
    setCardSheet(session);
}

void AppModel::setCardSheet(CardSession* session)
{
    if (session == m_cardSheet)
        return;
    m_cardSheet = session;
    emit cardSheetChanged();
}

QMap<QString, CardSession*> AppModel::sessions() const
{
    QMap<QString, CardSession*> byVolume;
    for (const auto& entry : m_sessions)
        byVolume.insert(entry.first, entry.second);
    return byVolume;
}

QList<CardSession*> AppModel::cardSessions() const
{
    QList<CardSession*> list;
    for (const auto& entry : m_sessions)
        list.append(entry.second);
    return list;
}

bool AppModel::isSecuring() const
{
    if (m_protection->phase() == Protection::Phase::copying)
        return true;
    return std::any_of(m_sessions.begin(), m_sessions.end(),
                       [](const auto& entry) { return entry.second->isImporting; });
}

QStringList AppModel::protectedFolders() const
{
    return m_monitor->protectedFolders ? m_monitor->protectedFolders() : QStringList{};
}

// ---- library and volume changes ----------------------------------------------

void AppModel::libraryChanged()
{
    const std::optional<QString> folder = m_library->folder();
    m_oneDrive->defaultFolder = folder ? LibraryLocation{*folder}.folderName() : QStringLiteral("Kelvast");
    protectedFoldersChanged();
    m_editedPaths.clear();
    for (const kelvast::Trip& trip : m_library->trips())
        for (auto it = trip.facts.cbegin(); it != trip.facts.cend(); ++it)
            if (it->isEdited)
                m_editedPaths.insert(it.key());
    if (folder)
        stampThumbnails(m_library->files(), *folder);
    const bool ready = folder && m_library->state() == LibraryStore::State::ready;
    if (ready) {
        const QList<kelvast::LibraryFile>& files = m_library->files();
        m_ratings->load(*folder, files);
        m_workflow->load(*folder);
        m_assignments->load(*folder);
        m_brands->load(*folder);
        m_rejects->setRoot(*folder, files);
        m_posting->load(*folder, files);
        warmPreviews(*folder);
        m_edited->refresh(*folder, files, m_library->trips(), m_library->generation());
    }
    for (CardSession* session : cardSessions()) {
        if (!session->isImporting)
            session->refresh();
    }
    if (ready)
        sweepLeftovers(*folder);
    if (const auto backup = m_protection->backupFolder(); backup && m_protection->isBackupAvailable())
        sweepLeftovers(*backup);
    m_protection->restartIfLibraryChanged();
    announceCards();
    rejudgeReleases();
    m_spotlight->reindex();
    emit libraryUpdated();
}

CardSession* AppModel::newSession(const MountedVolume& volume, const kelvast::CameraCard& card)
{
    std::unique_ptr<CardSession> made = m_services->makeCardSession(volume, card, *m_library);
    CardSession* session = made.get();
    QPointer<CardSession> weakSession(session);
    session->onChecked = [this] {
        queued([](AppModel& model) {
            model.announceCards();
            model.rejudgeReleases();
            model.advanceCardFlows();
        });
    };
    session->onVerified = [this] {
        queued([](AppModel& model) {
            model.rejudgeReleases();
            model.advanceCardFlows();
        });
    };
    // Owned by the model: a session the volumes no longer report is deleted
    // once the views heard of it, any left ones go with the model.
    made.release()->setParent(this);
    return session;
}

void AppModel::setSessions(const QList<std::pair<QString, CardSession*>>& ordered)
{
    const auto listed = [&ordered](const CardSession* session) {
        return std::any_of(ordered.cbegin(), ordered.cend(),
                           [session](const auto& entry) { return entry.second == session; });
    };
    QList<CardSession*> released;
    for (const auto& entry : std::as_const(m_sessions))
        if (!listed(entry.second))
            released.append(entry.second);
    m_sessions = ordered;
    if (m_cardSheet && !listed(m_cardSheet.data()))
        setCardSheet(nullptr);
    emit sessionsChanged();
    for (CardSession* session : released)
        session->deleteLater();
}

void AppModel::volumesChanged(const QList<MountedVolume>& volumes)
{
    const QMap<QString, CardSession*> current = sessions();
    QList<std::pair<QString, CardSession*>> next;
    for (const MountedVolume& volume : volumes) {
        if (!volume.card || m_monitor->isProtected(volume))
            continue;
        // The same card on the same volume keeps its session and all its progress.
        CardSession* existing = current.value(volume.url);
        if (existing && existing->card == *volume.card)
            next.append({volume.url, existing});
        else
            next.append({volume.url, newSession(volume, *volume.card)});
    }
    setSessions(next);
    QSet<QString> stillMounted;
    for (const auto& entry : next)
        stillMounted.insert(entry.first);
    m_announced.intersect(stillMounted);
    // A volume that came back may hold a granted folder.
    FolderAccess::shared().restoreGrants();
    m_organizeWatcher->checkIfDue();
    m_library->recheckAccess();
    announceLockedVolumes(volumes);
    announceCards();
    rejudgeReleases();
    emit monitorChanged();
}

void AppModel::protectedFoldersChanged()
{
    const QStringList paths = protectedFolders();
    if (paths == m_protectedPaths)
        return;
    m_protectedPaths = paths;
    QList<std::pair<QString, CardSession*>> kept;
    for (const auto& entry : m_sessions) {
        CardSession* session = entry.second;
        if (m_monitor->isProtected(session->volume)) {
            // The card now holds the library or the backup: stop everything
            // that works on it before the session goes.
            if (session->importCancel)
                session->importCancel->cancel();
            if (session->verifyTask) {
                session->verifyTask->cancel();
                session->verifyTask.reset();
            }
            session->verifyProgress.reset();
            session->wantsRelease = false;
            continue;
        }
        kept.append(entry);
    }
    if (kept.size() != m_sessions.size())
        setSessions(kept);
    m_monitor->rescan();
}

void AppModel::compareFinished()
{
    protectedFoldersChanged();
    rejudgeReleases();
    advanceCardFlows();
    followWorkCloud();
    followCloudTargets();
}

std::optional<kelvast::NightCheck::Organize> AppModel::nightOrganizeState() const
{
    if (const auto own = m_nightOrganize->nightState())
        return own;
    const std::optional<QString> setUp = kelvast::platform::Defaults::standard().string(QStringLiteral("organizeSetUp"));
    if (!setUp || setUp->isEmpty())
        return kelvast::NightCheck::Organize::notSetUp();
    const int open = m_organizeWatcher->openSteps();
    return open != 0 ? kelvast::NightCheck::Organize::open(open) : kelvast::NightCheck::Organize::clean();
}

void AppModel::advanceCardFlows()
{
    for (CardSession* session : cardSessions())
        if (session->wantsRelease)
            session->advanceFlow();
}

void AppModel::followWorkCloud()
{
    const std::optional<kelvast::Listing>& inventory = m_protection->libraryInventory();
    if (!m_workCloud->hasTarget() || !inventory)
        return;
    const kelvast::Listing snapshot = *inventory;
    queued([snapshot](AppModel& model) { model.m_workCloud->runCheck(snapshot, {}); });
}

void AppModel::followCloudTargets()
{
    const std::optional<kelvast::Listing>& inventory = m_protection->libraryInventory();
    const std::optional<QString> folder = m_library->folder();
    if (m_cloudTargets->list().isEmpty() || !inventory || !folder)
        return;
    const kelvast::Listing snapshot = *inventory;
    queued([snapshot, folder](AppModel& model) { model.m_cloudTargets->runCheck(snapshot, *folder, {}); });
}

std::optional<qint64> AppModel::singleCopyCount(const kelvast::Trip& trip) const
{
    const auto& copies = m_protection->copies();
    if (!copies)
        return std::nullopt;
    qint64 count = 0;
    for (const QList<kelvast::LibraryFile>* files : {&trip.photos, &trip.videos})
        for (const kelvast::LibraryFile& file : *files)
            if (copies->value(file.path, 0) < 2)
                ++count;
    return count;
}

UploadSignals AppModel::freshUploadSignals()
{
    UploadSignals fresh;
    const QHash<QString, qint64> ratings = m_ratings->effectiveRatings();
    for (auto it = ratings.cbegin(); it != ratings.cend(); ++it)
        if (const auto path = kelvast::RelativePath::make(it.key()))
            fresh.ratings.insert(*path, it.value());
    fresh.deadlines = m_assignments->board().uploadNeeds();
    fresh.rejected = m_rejects->rejectedPaths(*m_ratings);
    fresh.edited = m_editedPaths;
    return fresh;
}

void AppModel::secureWork(const SecuringValues& values, std::function<void(double)> progress,
                          std::function<void()> done)
{
    // One run after the other, never both at once; each step on the GUI thread.
    const UploadSignals current = uploadSignals();
    QPointer<AppModel> weak(this);
    auto afterWork = [weak, values, progress, done]() mutable {
        if (!weak) {
            if (done)
                done();
            return;
        }
        weak->queued([values, progress, done](AppModel& model) mutable {
            model.m_cloudTargets->runSecuring(values, model.uploadSignals(), progress, [done] {
                if (done)
                    done();
            });
        });
    };
    m_workCloud->runSecuring(values, current, progress, std::move(afterWork));
}

kelvast::SyncPlan AppModel::admitTargetPlan(const kelvast::SyncPlan& plan)
{
    NetworkMonitor& network = m_protection->network();
    return kelvast::UploadPriority::admitted(plan, uploadSignals(), QDateTime::currentDateTimeUtc(),
                                             network.isExpensive() || network.isConstrained(),
                                             meteredUploadSetting(), 604800.0);
}

UploadSignals AppModel::uploadSignals() { return uploadSignals(kelvast::platform::BootClock::seconds()); }

UploadSignals AppModel::uploadSignals(double bootSeconds)
{
    const qint64 revision = m_ratings->revision();
    if (m_signalsCache && m_signalsCache->revision == revision && bootSeconds - m_signalsCache->computedAt < 3.0
        && bootSeconds >= m_signalsCache->computedAt)
        return m_signalsCache->value;
    const UploadSignals fresh = freshUploadSignals();
    ++m_signalsComputations;
    m_signalsCache = SignalsCache{bootSeconds, revision, fresh};
    return fresh;
}

void AppModel::rejudgeReleases()
{
    const kelvast::CardSafety::Copies copies = m_protection->copies();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (CardSession* session : cardSessions()) {
        if (!session->isChecked() || session->isImporting)
            continue;
        const ReleaseCheck check = kelvast::CardSafety::releaseCheck(session->results, copies, session->contentChecks);
        CardReleaseBook book = m_releases->book();
        const CardReleaseBook::Change change = book.update(session->identity, check, now);
        if (change.which == CardReleaseBook::Change::Case::unchanged)
            continue;
        m_releases->setBook(book);
        if (change.which == CardReleaseBook::Change::Case::released && change.release) {
            Notifier::shared().cardReleased(*change.release);
            emit cardReleased(*change.release);
            if (!m_setupCardSecured)
                setSetupCardSecured(true);
        }
    }
}

// ---- announcements ------------------------------------------------------------

QString AppModel::cardKey(const CardSession& session)
{
    qint64 bytes = 0;
    for (const kelvast::CardItem& item : session.card.items)
        bytes = kelvast::saturatingAdd(bytes, item.size);
    return session.volume.name + QLatin1Char('|') + QString::number(session.card.items.size()) + QLatin1Char('|')
        + QString::number(bytes);
}

void AppModel::announceCards()
{
    using kelvast::platform::Defaults;
    Defaults& defaults = Defaults::standard();
    // In volume order, so two cards announced together always meet the same way.
    for (CardSession* session : cardSessions()) {
        const QString url = session->volume.url;
        if (!session->isChecked() || m_announced.contains(url) || session->card.items.isEmpty())
            continue;
        m_announced.insert(url);
        Notifier::shared().cardFound(*session);
        emit cardAnnounced(url);
        const bool wizard = defaults.boolean(QStringLiteral("wizardOnCard")).value_or(true);
        // "seenCards" is kept oldest first; a known key moves to the end.
        QStringList seen;
        for (const QVariant& value : defaults.array(QStringLiteral("seenCards")).value_or(QVariantList{})) {
            if (value.typeId() == QMetaType::QString && !seen.contains(value.toString()))
                seen.append(value.toString());
        }
        const QString key = cardKey(*session);
        const bool isNew = !seen.contains(key);
        seen.removeAll(key);
        seen.append(key);
        while (seen.size() > detail_appmodel::maximumSeenCards)
            seen.removeFirst();
        QVariantList stored;
        for (const QString& entry : seen)
            stored.append(entry);
        defaults.setArray(QStringLiteral("seenCards"), stored);
        if (wizard && !m_cardSheet && (isNew || kelvast::ImportCheck::Summary(session->results).missing > 0))
            showCardSheet(session);
    }
}

void AppModel::announceLockedVolumes(const QList<MountedVolume>& volumes)
{
    QList<MountedVolume> locked;
    QSet<QString> lockedUrls;
    for (const MountedVolume& volume : volumes) {
        if (volume.isLocked) {
            locked.append(volume);
            lockedUrls.insert(volume.url);
        }
    }
    m_announcedLocked.intersect(lockedUrls);
    for (const MountedVolume& volume : locked) {
        if (m_announcedLocked.contains(volume.url))
            continue;
        m_announcedLocked.insert(volume.url);
        const QString name = kelvast::CardName::display(volume.name);
        Notifier::shared().cardLocked(name);
        emit lockedCardAnnounced(name);
    }
}

// ---- leftover sweep -------------------------------------------------------------

void AppModel::sweepLeftovers(const QString& folder)
{
    if (!SupportFile::instanceLock())
        return;
    if (isSecuring())
        return;
    const QString key = SupportFile::standardizedPath(folder);
    if (m_swept.contains(key))
        return;
    m_swept.insert(key);
    const QString drive = LibraryLocation{key}.driveName();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A watcher owned by the model: when the model goes first, the result is
    // simply dropped.
    auto* watcher = new QFutureWatcher<LeftoverSweep::Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, key, drive] {
        const LeftoverSweep::Result result = watcher->result();
        watcher->deleteLater();
        const QString text = LeftoverSweep::message(result, drive);
        if (!text.isEmpty())
            AppNotices::shared().addMessage(text);
        emit sweepFinished(key, result.files, result.bytes);
    });
    watcher->setFuture(
        QtConcurrent::run([key, now] { return kelvast::LeftoverPartials::sweep(key, LeftoverSweep::minimumAge, now); }));
}

// ---- where an adventure's recordings lie ------------------------------------

namespace detail_appmodel {

/// The place with a compared coverage, or the not-compared form with `why`.
AppModel::Place comparedPlace(const QString& name, const QString& where, const QString& why,
                              const std::optional<kelvast::PlaceCoverage>& coverage)
{
    AppModel::Place place{name, why, std::nullopt, StationState::offline(), std::nullopt};
    if (!coverage)
        return place;
    const double fraction = coverage->total > 0 ? double(coverage->have) / double(coverage->total) : 0.0;
    place.detail = where;
    place.fraction = fraction;
    place.coverage = coverage;
    if (fraction >= 1.0)
        place.state = StationState::complete();
    else if (fraction == 0.0)
        place.state = StationState::missing();
    else
        place.state = StationState::partial(fraction);
    return place;
}

std::optional<QSet<kelvast::Fingerprint>> contentsOf(const std::optional<kelvast::Listing>& listing)
{
    if (!listing)
        return std::nullopt;
    QSet<kelvast::Fingerprint> contents;
    for (auto it = listing->cbegin(); it != listing->cend(); ++it)
        contents.insert(it.value());
    return contents;
}

} // namespace detail_appmodel

QString AppModel::locationLabel(const std::optional<QString>& folder)
{
    if (!folder || folder->isEmpty())
        return {};
    const LibraryLocation location{*folder};
    QStringList parts;
    const QString drive = location.driveName();
    if (!drive.isEmpty())
        parts << (drive == kelvast::PlatformWords::word(QStringLiteral("diesem Mac"))
                      ? kelvast::PlatformWords::word(QStringLiteral("Dieser Mac"))
                      : drive);
    const QString name = location.folderName();
    if (!name.isEmpty())
        parts << name;
    return parts.join(QStringLiteral(" \u00B7 "));
}

QList<AppModel::Place> AppModel::statusPlaces(const kelvast::Trip& trip) const
{
    using detail_appmodel::comparedPlace;
    using detail_appmodel::contentsOf;
    const QString notCompared = QStringLiteral("noch nicht verglichen");

    QList<kelvast::Fingerprint> prints;
    if (const auto& inventory = m_protection->libraryInventory(); inventory && !inventory->isEmpty()) {
        for (const QList<kelvast::LibraryFile>* files : {&trip.photos, &trip.videos}) {
            for (const kelvast::LibraryFile& file : *files) {
                const auto found = inventory->constFind(file.path);
                if (found != inventory->cend())
                    prints.append(found.value());
            }
        }
    }

    QList<Place> places;
    places.append(Place{QStringLiteral("Bibliothek"),
                        m_library->state() == LibraryStore::State::offline
                            ? QStringLiteral("nicht angesteckt \u00B7 zuletzt gesehen")
                            : locationLabel(m_library->folder()),
                        1.0, StationState::complete(), std::nullopt});

    if (const auto backup = m_protection->backupFolder(); !backup) {
        places.append(comparedPlace(QStringLiteral("Backup"), {}, QStringLiteral("noch nicht eingerichtet"),
                                    std::nullopt));
    } else {
        const QString why =
            m_protection->isBackupAvailable() ? notCompared : QStringLiteral("nicht angesteckt");
        places.append(comparedPlace(QStringLiteral("Backup"), locationLabel(backup), why,
                                    kelvast::PlaceCoverage::of(prints, m_protection->backupContents())));
    }

    if (m_oneDrive->state() != kelvast::OneDriveService::State::connected) {
        places.append(comparedPlace(QStringLiteral("OneDrive"), {}, QStringLiteral("nicht verbunden"), std::nullopt));
    } else {
        places.append(comparedPlace(QStringLiteral("OneDrive"),
                                    m_oneDrive->chosenFolder().value_or(m_oneDrive->defaultFolder), notCompared,
                                    kelvast::PlaceCoverage::of(prints, m_protection->oneDriveContents())));
    }

    const kelvast::CloudRouting& routing = m_workCloud->routing();
    for (const kelvast::CloudConnection& connection : m_cloudTargets->list()) {
        if (!routing.goes(trip.folder, connection.realm))
            continue;
        std::optional<QSet<kelvast::Fingerprint>> contents;
        if (const auto status = m_cloudTargets->statuses().constFind(connection.id);
            status != m_cloudTargets->statuses().cend())
            contents = contentsOf(status->remote);
        places.append(comparedPlace(connection.placeName, connection.folder, notCompared,
                                    kelvast::PlaceCoverage::of(prints, contents)));
    }

    if (const auto& target = m_workCloud->target(); target && routing.goes(trip.folder, kelvast::Realm::work)) {
        places.append(comparedPlace(QStringLiteral("Arbeit"), target->folder, notCompared,
                                    kelvast::PlaceCoverage::of(prints, contentsOf(m_workCloud->remote()))));
    }
    return places;
}

// ---- work side and realms ---------------------------------------------------

bool AppModel::hasTeam() const { return m_team->accounts().hasWork() || !m_team->connections().isEmpty(); }

kelvast::Realm AppModel::activeRealm() const { return hasTeam() ? m_realm : kelvast::Realm::personal; }

kelvast::RealmSet AppModel::realmsOfAdventure(const QString& folder) const
{
    kelvast::RealmSet realms = m_workCloud->routing().realmsOfAdventure(folder);
    if (m_team->connection(folder))
        realms.insert(kelvast::Realm::work);
    return realms;
}

kelvast::CloudRouting::Context AppModel::routingContext()
{
    const UploadSignals current = uploadSignals();
    kelvast::CloudRouting::Context context;
    context.ratings = current.ratings;
    for (auto it = current.deadlines.cbegin(); it != current.deadlines.cend(); ++it)
        context.assignmentMaterial.insert(it.key());
    return context;
}

QList<kelvast::Listing> AppModel::extraInventories() const
{
    QList<kelvast::Listing> inventories;
    if (const auto& remote = m_workCloud->remote())
        inventories.append(*remote);
    inventories.append(m_cloudTargets->inventories());
    return inventories;
}

bool AppModel::admitsPersonalUpload(const kelvast::Transfer& transfer)
{
    if (transfer.from != kelvast::Side::local)
        return true;
    return m_workCloud->routing().realms(transfer.source, routingContext()).count(kelvast::Realm::personal) > 0;
}

// ---- preview warm-up --------------------------------------------------------

void AppModel::warmPreviews(const QString& libraryFolder)
{
    if (m_previewWarmup) {
        m_previewWarmup->cancelled = true;
        m_previewWarmup.reset();
    }
    const QList<kelvast::Trip>& trips = m_library->trips();
    auto warmup = std::make_shared<PreviewWarmup>();
    const auto urlOf = [&libraryFolder](const kelvast::LibraryFile& file) { return file.path.url(libraryFolder); };

    const kelvast::ArrangedLibrary arranged = m_library->arrangement().apply(trips);
    for (const kelvast::Trip& trip : trips) {
        const std::optional<kelvast::LibraryFile> cover = arranged.cover(trip);
        if (!cover)
            continue;
        if (const auto url = urlOf(*cover))
            for (const double side : coverSides)
                warmup->requests.append({*url, side});
    }

    const kelvast::Trip* newest = nullptr;
    std::optional<QDateTime> newestEnd;
    for (const kelvast::Trip& trip : trips) {
        const std::optional<kelvast::DateRange> range = trip.dateRange();
        const std::optional<QDateTime> end = range ? std::optional<QDateTime>(range->upper) : std::nullopt;
        // Without dates an adventure lies in the distant past; equal ends keep the first.
        const bool later = !newest || (end && (!newestEnd || *end > *newestEnd));
        if (later) {
            newest = &trip;
            newestEnd = end;
        }
    }
    if (newest) {
        for (const QList<kelvast::LibraryFile>* files : {&newest->photos, &newest->videos})
            for (const kelvast::LibraryFile& file : *files)
                if (const auto url = urlOf(file))
                    warmup->requests.append({*url, gridSide});
    }

    if (warmup->requests.isEmpty())
        return;
    m_previewWarmup = warmup;
    queued([warmup](AppModel& model) { model.warmNext(warmup); });
}

void AppModel::warmNext(const std::shared_ptr<PreviewWarmup>& warmup)
{
    if (warmup->cancelled)
        return;
    if (warmup->next >= warmup->requests.size()) {
        if (m_previewWarmup == warmup)
            m_previewWarmup.reset();
        return;
    }
    const auto [path, side] = warmup->requests.at(warmup->next++);
    QPointer<AppModel> weak(this);
    previewRequest(path, side, this, [weak, warmup] {
        if (weak)
            weak->queued([warmup](AppModel& model) { model.warmNext(warmup); });
    });
}

} // namespace quorvel
