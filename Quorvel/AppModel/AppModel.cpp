#include "Quorvel/AppModel/AppModel.h"

#include "Quorvel/AppModel/DockPresenter.h"
#include "Quorvel/AppModel/FollowUpStores.h"
#include "Quorvel/AppModel/GlanceWriter.h"
#include "Quorvel/AppModel/LibraryMoveLinks.h"
#include "Quorvel/AppModel/MakerServices.h"
#include "Quorvel/AppModel/NightOrganizeLinks.h"
#include "Quorvel/AppModel/Queued.h"
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/Handoff/Handoff.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/ReminderScheduler/ReminderScheduler.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "core/GermanFormat.h"
#include "core/MountRoots.h"
#include "core/RelativePath.h"
#include "core/RunDetached.h"
#include "platform/BootClock.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"
#include "platform/DriveLabel.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace quorvel {

namespace detail_appmodel {

QPointer<AppModel>& currentModel()
{
    static QPointer<AppModel> model;
    return model;
}

const QString workbenchSharesTeamKey = QStringLiteral("workbenchSharesTeam");
const QString showsInspectorKey = QStringLiteral("showsInspector");

// The model's own keys, and those of the shared settings the engines read
// and write for it (they know no registry of their own).
const kelvast::platform::DefaultsKeys::Registration registration({
    workbenchSharesTeamKey,
    showsInspectorKey,
    kelvast::SetupJourney::skippedKey(),
    kelvast::SetupJourney::lineHiddenKey(),
    kelvast::SetupJourney::cardKey(),
});

} // namespace detail_appmodel

// ---- standard services ------------------------------------------------------

std::unique_ptr<VolumeMonitor> AppServices::makeVolumeMonitor()
{
    return std::make_unique<VolumeMonitor>();
}
std::unique_ptr<LibraryStore> AppServices::makeLibraryStore()
{
    return std::make_unique<LibraryStore>();
}
std::unique_ptr<kelvast::OneDriveService> AppServices::makeOneDrive()
{
    return MakerServices::makeOneDrive(kelvast::platform::Defaults::standard());
}
std::unique_ptr<Ratings> AppServices::makeRatings()
{
    return std::make_unique<Ratings>();
}
std::unique_ptr<CardReleaseStore> AppServices::makeReleases()
{
    return std::make_unique<CardReleaseStore>();
}
std::unique_ptr<WorkflowStore> AppServices::makeWorkflow()
{
    return std::make_unique<WorkflowStore>();
}
std::unique_ptr<EditedStore> AppServices::makeEdited()
{
    return std::make_unique<EditedStore>();
}
std::unique_ptr<AssignmentService> AppServices::makeAssignments()
{
    return std::make_unique<AssignmentService>();
}
std::unique_ptr<ExportWatchStore> AppServices::makeExportWatch()
{
    return std::make_unique<ExportWatchStore>();
}
std::unique_ptr<AutomationService> AppServices::makeAutomation()
{
    return std::make_unique<AutomationService>();
}
std::unique_ptr<kelvast::MorvaneAccountModel> AppServices::makeAccount()
{
    return MakerServices::makeAccountModel(kelvast::platform::Defaults::standard());
}
std::unique_ptr<WorkCloudService> AppServices::makeWorkCloud()
{
    return std::make_unique<WorkCloudService>();
}
std::unique_ptr<kelvast::CloudTargetsService> AppServices::makeCloudTargets()
{
    return MakerServices::makeCloudTargets(kelvast::platform::Defaults::standard());
}
std::unique_ptr<CollectionStore> AppServices::makeCollections()
{
    return std::make_unique<CollectionStore>();
}
std::unique_ptr<PostPrepService> AppServices::makePostPrep()
{
    return std::make_unique<PostPrepService>();
}

std::unique_ptr<OrganizeWatcher> AppServices::makeOrganizeWatcher()
{
    return std::make_unique<OrganizeWatcher>();
}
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
std::unique_ptr<TeamService> AppServices::makeTeam(kelvast::OneDriveService& oneDrive)
{
    // Graph and the Microsoft sign-in as the settings name them, read anew
    // for every client.
    TeamService::Environment environment;
    environment.graphBase = [] { return MakerServices::graphBase(kelvast::platform::Defaults::standard()); };
    environment.oauth = [](const QStringList& scopes) {
        return MakerServices::microsoftSignIn(kelvast::platform::Defaults::standard(), scopes);
    };
    return std::make_unique<TeamService>(oneDrive, std::move(environment));
}
std::unique_ptr<CardSession> AppServices::makeCardSession(const MountedVolume& volume, const kelvast::CameraCard& card,
                                                          LibraryStore& library)
{
    return std::make_unique<CardSession>(volume, card, library);
}

// ---- construction -----------------------------------------------------------

AppModel::AppModel(AppServices* services, QObject* parent) : QObject(parent)
{
    if (!services) {
        m_ownServices = std::make_unique<AppServices>();
        services = m_ownServices.get();
    }
    m_services = services;
    m_pairing = std::make_unique<WorkbenchPairing>();
    m_windowState = std::make_unique<WindowState>();
    m_workingMode = std::make_unique<WorkingMode>();
    m_windowAttention = std::make_unique<WindowAttention>(WindowAttention::Hooks{openMainWindow, attention.mainWindow});
    connect(m_workingMode.get(), &WorkingMode::realmChanged, this, &AppModel::realmChanged);
    connect(m_workingMode.get(), &WorkingMode::usageModeChanged, this, &AppModel::usageModeChanged);
    connect(m_workingMode.get(), &WorkingMode::workSetupChanged, this, &AppModel::workSetupChanged);
    connect(m_workingMode.get(), &WorkingMode::workspaceChanged, this, &AppModel::workspaceChanged);
    m_toast = std::make_unique<ToastState>(*m_windowState);
    // Every choice of an adventure stamps it, also the same one again.
    m_windowState->chosen = [this](const std::optional<SidebarSelection>& selection) {
        if (selection && selection->which == SidebarSelection::Case::trip)
            m_library->markUsed(selection->folder);
    };
    // Then, in this order:
    nameDisksAsTheDesktopDoes();
    tellStoredSettingsState();
    makeServices(services);
    checkInstanceLock();
    makeBackupSide(services);
    setPreviewHooks();
    wireCardRoadAndVolumes(services);
    // The sidebar's own surface reads the team, the road and the stores
    // made so far, and follows the model's own reports.
    m_sidebarNavigation = std::make_unique<SidebarNavigation>(
        SidebarNavigation::Links{*m_workingMode, *m_team, *m_unsplash, *m_plannedAdventures, *m_workCloud,
                                 *m_protection, *m_nightUpload, *m_cardRoad, *m_releases, *m_organizeWatcher,
                                 [this](QObject* context, std::function<void()> changed) {
                                     for (auto signal : {&AppModel::usageModeChanged, &AppModel::workspaceChanged,
                                                         &AppModel::realmChanged, &AppModel::libraryUpdated})
                                         connect(this, signal, context, changed);
                                 },
                                 [this](QObject* context, std::function<void()> changed) {
                                     connect(this, &AppModel::comparisonFinished, context, std::move(changed));
                                 }});
    wireOrganizeWatcher();
    wireNightUpload();
    loadLibraryFolder();
    wireClouds();
    attachServices();
}

void AppModel::nameDisksAsTheDesktopDoes()
{
    // Disks are named as the desktop names them: by label, else by their
    // mount folder.
    kelvast::MountRoots::setMountLookup([](const QString& path) -> std::optional<kelvast::MountRoots::Mount> {
        const std::optional<kelvast::platform::MountedDisk> disk = kelvast::platform::mountedDiskHolding(path);
        if (!disk)
            return std::nullopt;
        return kelvast::MountRoots::Mount{disk->mountPoint, disk->label};
    });
}

void AppModel::tellStoredSettingsState()
{
    using kelvast::platform::Defaults;
    Defaults& defaults = Defaults::standard();
    // What became of the stored settings at start, told once, in the words
    // of every other stored file.
    if (defaults.isFileUnreadable())
        SupportFile::detail::noteUnreadable(defaults.filePath());
    else if (!defaults.setAsidePath().isEmpty())
        SupportFile::detail::noteSetAside(defaults.filePath(), defaults.setAsidePath());
}

void AppModel::makeServices(AppServices* services)
{
    using kelvast::platform::Defaults;
    Defaults& defaults = Defaults::standard();
    // Services first; nothing calls back into the model before the wiring.
    m_monitor = services->makeVolumeMonitor();
    m_library = services->makeLibraryStore();
    m_oneDrive = services->makeOneDrive();
    m_ratings = services->makeRatings();
    m_releases = services->makeReleases();
    m_workflow = services->makeWorkflow();
    m_rejects = std::make_unique<RejectService>();
    m_posting = services->makePostPrep();
    m_edited = services->makeEdited();
    m_exportWatch = services->makeExportWatch();
    m_editsBridge = std::make_unique<EditsBridge>();
    m_automation = services->makeAutomation();
    m_account = services->makeAccount();
    m_workCloud = services->makeWorkCloud();
    m_cloudTargets = services->makeCloudTargets();
    m_assignments = services->makeAssignments();
    m_publish = std::make_unique<PublishService>();
    m_brands = std::make_unique<BrandService>();
    m_collections = services->makeCollections();
    m_folders = std::make_unique<FolderStore>();
    m_plannedAdventures = std::make_unique<PlannedAdventureStore>();
    m_unsplash = std::make_unique<UnsplashService>();
    m_gridZoom = std::make_unique<GridZoomSetting>();
    connect(m_gridZoom.get(), &GridZoomSetting::gridZoomChanged, this, &AppModel::gridZoomChanged);
    m_projects = std::make_unique<ProjectStore>();
    m_organizeWatcher = services->makeOrganizeWatcher();
    m_organizeHistory = std::make_unique<OrganizeHistoryStore>();
    m_cleanupLog = std::make_unique<OrganizeCleanupLog>();
    m_followUpStores = std::make_unique<FollowUpStores>(*this);
    m_followUp = std::make_unique<OrganizeFollowUp>(*m_followUpStores);
    m_nightOrganize = std::make_unique<NightOrganize>(*m_cleanupLog);
    m_nightOrganizeApp = std::make_unique<NightOrganizeLinks>(*this);
    m_libraryMove = std::make_unique<LibraryMoveLinks>(*this);
    m_setupCardSecured = kelvast::SetupJourney::readCardSecured(defaults);
    m_workbenchSharesTeam = defaults.boolean(detail_appmodel::workbenchSharesTeamKey).value_or(false);
    m_showsInspector = defaults.boolean(detail_appmodel::showsInspectorKey).value_or(false);
    m_reminders = std::make_unique<ReminderScheduler>();
    m_dock = std::make_unique<DockPresenter>();
    m_spotlight = std::make_unique<SpotlightIndexer>();
}

void AppModel::checkInstanceLock()
{
    // A second instance (or one without a usable lock file) builds everything
    // but writes nothing and says so.
    switch (SupportFile::instanceLockState()) {
    case LockState::held:
        // Broken-off cleanups are recovered once the model is wired (below).
        m_recovery = std::make_unique<OrganizeRecovery>(*m_cleanupLog, *m_organizeHistory, *m_followUp);
        break;
    case LockState::heldElsewhere:
        AppNotices::shared().addMessage(SupportFile::secondInstanceMessage());
        break;
    case LockState::cannotOpen:
        AppNotices::shared().addMessage(SupportFile::lockProblemMessage(SupportFile::instanceLockProblem()));
        break;
    }
}

void AppModel::makeBackupSide(AppServices* services)
{
    kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    Protection::migrateMeteredSetting(defaults);

    m_protection = services->makeProtection(*m_library, *m_oneDrive);
    m_nightUpload = services->makeNightUpload(*m_protection);
    m_nightUpload->onFinished = [](const kelvast::NightLog& night) { Notifier::shared().postNightNotice(night); };
    m_organizeCloud = services->makeOrganizeCloud(*m_protection, *m_oneDrive);
    m_team = services->makeTeam(*m_oneDrive);
    m_grantRequests = std::make_unique<GrantRequests>([this] {
        m_library->refresh();
        m_protection->startCompare();
        m_monitor->rescan();
    });
    m_collectionFacts = std::make_unique<CollectionFacts>(
        CollectionFacts::Sources{*m_library, *m_ratings, *m_collections, *m_assignments, *m_protection, *m_edited});
    m_recordingUses = std::make_unique<RecordingUses>(*m_assignments, *m_folders);
    m_libraryItems = std::make_unique<LibraryItems>(*m_library, *m_edited);
    m_recordingCopies = std::make_unique<RecordingCopies>(*m_protection, *m_library, *m_oneDrive);
    m_copyRun = std::make_unique<CopyRun>(*m_protection);
    m_postPublishing = std::make_unique<PostPublishing>(*m_publish);
    m_brandSetup = std::make_unique<BrandSetup>(*m_brands, *m_postPublishing);
    m_oneDriveConnection = std::make_unique<OneDriveConnection>(*m_oneDrive);
    m_cloudOrder = std::make_unique<CloudOrderCheck>(*m_organizeCloud);
    m_nightOrganizeCheck =
        std::make_unique<NightOrganizeCheck>(*m_nightOrganize, *m_nightOrganizeApp, *m_organizeWatcher);
    m_accountConnection = std::make_unique<MakerAccountConnection>(*m_account);
    m_postExports = std::make_unique<PostExports>(*m_exportWatch);
    m_sidebarLists = std::make_unique<SidebarLists>(SidebarLists::Sources{
        *m_library, *m_plannedAdventures, *m_folders, *m_collections, *m_protection, *m_ratings, *m_assignments});
    m_rejectSuggestions = std::make_unique<RejectSuggestions>(*m_rejects, *m_ratings);
    m_adventurePlans = std::make_unique<AdventurePlans>(*m_plannedAdventures, *m_library, *m_team);
}

void AppModel::setPreviewHooks()
{
    stampThumbnails = [](const QList<kelvast::LibraryFile>& files, const QString& folder) {
        ThumbnailCache::shared().updateStamps(files, folder);
    };
    previewImage = [](const QString& path, double side, QObject* context, ThumbnailDone done) {
        ThumbnailCache::shared().image(path, side, context,
                                       [done = std::move(done)](const std::optional<QImage>& image) { done(image); });
    };
    previewRequest = [](const QString& path, double side, QObject* context, std::function<void()> done) {
        ThumbnailCache::shared().image(path, side, context,
                                       [done = std::move(done)](const std::optional<QImage>&) { done(); });
    };
}

void AppModel::wireCardRoadAndVolumes(AppServices* services)
{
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
    // The reports are answered in the order of these connections: a library
    // scan first by the model (the library's stores, the protection's
    // restart), then by the road, which judges the cards by the result; a
    // volume report and a comparison first by the road (made below), then by
    // the model.
    connect(m_library.get(), &LibraryStore::changed, this,
            [this] { queued([](AppModel& model) { model.libraryChanged(); }); });
    m_cardRoad = std::make_unique<CardRoad>(
        [services](const MountedVolume& volume, const kelvast::CameraCard& card, LibraryStore& store) {
            return services->makeCardSession(volume, card, store);
        },
        *m_monitor, *m_library, *m_releases, *m_protection, *m_oneDrive);
    m_sidebarRows = std::make_unique<SidebarRows>(
        SidebarRows::Sources{*m_protection, *m_nightUpload, *m_cardRoad, *m_library, *m_organizeWatcher, *m_assignments,
                             *m_workCloud, *m_team, *m_projects, *m_unsplash, *m_brands});
    // After every applied scan, also when the list is unchanged.
    connect(m_monitor.get(), &VolumeMonitor::scanApplied, this,
            [this] { queued([](AppModel& model) { model.volumesChanged(); }); });
    m_cardRoad->openWindow = [this] {
        if (openMainWindow)
            openMainWindow();
    };
    // What the card sheet reads of the night run, and its changes.
    NightUploadService* night = m_nightUpload.get();
    m_cardRoad->readNight = [night] {
        CardNight state;
        state.running = night->isRunning();
        if (state.running)
            state.pausedUntil = night->pausedUntil();
        return state;
    };
    connect(night, &NightUploadService::changed, m_cardRoad.get(), &CardRoad::nightRunChanged);
    m_cardRoad->readPlannedAdventures = [plans = m_adventurePlans.get()] {
        return plans->plannedAdventuresWithoutContent();
    };
    connect(m_plannedAdventures.get(), &PlannedAdventureStore::listChanged, m_cardRoad.get(),
            &CardRoad::plannedAdventuresChanged);
    m_cardRoad->noticeCardFound = [](const CardSession& session) {
        Notifier::shared().postCardFoundNotice(session.volume, session.results());
    };
    m_cardRoad->noticeCardFree = [](const CardRelease& release) { Notifier::shared().postCardFreeNotice(release); };
    m_cardRoad->noticeLockedCard = [](const QString& name) { Notifier::shared().postAllowCardNotice(name); };
    connect(m_cardRoad.get(), &CardRoad::cardReleased, this, [this] {
        if (!m_setupCardSecured)
            setSetupCardSecured(true);
    });
    m_monitor->rescan();
    m_today = std::make_unique<TodaySurface>(TodaySurface::Links{
        *m_library, *m_protection, *m_nightUpload, *m_oneDrive, *m_workingMode, *m_assignments, *m_brands,
        *m_exportWatch, *m_cardRoad, *m_releases, *m_windowState, *m_organizeCloud, *m_grantRequests, *m_workCloud,
        *m_cloudTargets, [this] { activateApplication(); },
        [this](QObject* context, std::function<void()> changed) {
            for (auto signal : {&AppModel::usageModeChanged, &AppModel::comparisonFinished, &AppModel::monitorChanged})
                connect(this, signal, context, changed);
        }});
    m_cardNotices = std::make_unique<CardNotices>(
        CardNotices::Links{*m_cardRoad, *m_releases, *m_protection, [this] { return m_today->uploadsWaitingForWiFi(); },
                           [this](QObject* context, std::function<void()> changed) {
                               connect(this, &AppModel::monitorChanged, context, std::move(changed));
                           },
                           [this](const MountedVolume& volume) { m_today->allowCard(volume); },
                           [this](const kelvast::DeepLink& link) { open(link); }, [this] { showTodayInFront(); },
                           [this](const QUuid& post) {
                               if (openMainWindow)
                                   openMainWindow();
                               setRequestedSelection(SidebarSelection::postPlan());
                               m_publish->setRequestedPost(post);
                           },
                           [this](const QUuid& assignment) { m_reels->sendReelToEdits(assignment); },
                           [this](const NoticeRequest& request) { m_reminders->queue().addNow(request); }});
    Notifier::shared().registerCategories(m_cardNotices.get());
    // Answers to notices act on the model the notifier holds now.
    Notifier* notifier = &Notifier::shared();
    connect(notifier, &Notifier::answered, this, [this, notifier](const NoticeAnswer& answer) {
        if (m_cardNotices && notifier->model() == static_cast<NoticeModel*>(m_cardNotices.get()))
            notifier->answer(answer);
    });
}

void AppModel::wireOrganizeWatcher()
{
    LibraryStore* library = m_library.get();
    m_organizeWatcher->protectedPaths = m_monitor->protectedFolders;
    m_organizeWatcher->libraryPath = [library] { return library->folder(); };
    m_organizeWatcher->history = m_organizeHistory.get();
    m_organizeWatcher->mountedVolumes = [monitor = m_monitor.get()] {
        QStringList roots;
        for (const MountedVolume& volume : monitor->volumes())
            roots.append(volume.url);
        return roots;
    };
    m_organizeWatcher->start();
    m_organizeRoad = std::make_unique<OrganizeRoad>(
        OrganizeRoad::Parts{*m_organizeWatcher, *m_organizeHistory, *m_cleanupLog, *m_followUp, *m_organizeCloud,
                            *m_monitor, *m_library, *m_protection, *m_oneDrive, *m_toast});
}

void AppModel::wireNightUpload()
{
    QPointer<AppModel> weak(this);
    // The night run takes up the cards through the road's own surface.
    m_nightUpload->cards = NightCardRoadPointer(m_cardRoad.get());
    m_nightUpload->organizeState = [weak]() -> std::optional<kelvast::NightCheck::Organize> {
        if (!weak)
            return std::nullopt;
        return weak->m_nightOrganizeCheck->nightOrganizeState();
    };
    m_nightUpload->cloudSummary = [weak]() -> std::optional<OrganizeCloudSummary> {
        return weak ? weak->m_organizeCloud->summary() : std::nullopt;
    };
    m_nightUpload->moveInOneDrive = [weak] {
        if (weak)
            weak->m_organizeCloud->moveInOneDrive();
    };
    // The renewed check reaches the night run on the GUI thread, after the
    // tick that asked for it.
    m_nightUpload->refreshCloudSummary = [weak](std::function<void(std::optional<OrganizeCloudSummary>)> done) {
        if (!weak)
            return;
        QMetaObject::invokeMethod(
            weak.data(),
            [weak, done = std::move(done)] {
                if (!weak)
                    return;
                kelvast::whenFinished(weak->m_organizeCloud.get(), weak->m_organizeCloud->refresh(),
                                      [done](const QFuture<std::optional<OrganizeCloudSummary>>& refreshed) {
                                          if (done && !refreshed.isCanceled() && refreshed.resultCount() > 0)
                                              done(refreshed.result());
                                      });
            },
            Qt::QueuedConnection);
    };
    m_nightUpload->startOrganize = [weak](std::function<void(const QString&)> onFinished) {
        return weak ? weak->m_nightOrganize->start(*weak->m_nightOrganizeApp, std::move(onFinished)) : false;
    };
    m_nightUpload->organizeRunning = [weak] { return weak && weak->m_nightOrganize->isRunning(); };
    m_nightUpload->organizeCurrent = [weak]() -> std::optional<QString> {
        return weak ? weak->m_nightOrganize->current() : std::nullopt;
    };
}

void AppModel::loadLibraryFolder()
{
    if (const auto folder = m_library->folder()) {
        m_ratings->load(*folder, m_library->files());
        m_workflow->load(*folder);
        m_assignments->setLibrary(*folder);
        m_brands->useLibrary(*folder);
    }
}

void AppModel::wireClouds()
{
    QPointer<AppModel> weak(this);
    m_oneDrive->setDefaultFolder(m_library->folder() ? LibraryLocation(*m_library->folder()).folderName
                                                     : kelvast::OneDriveService::fallbackFolder());
    m_oneDrive->onConnected = [this] {
        queued([](AppModel& model) {
            model.m_protection->startCompare();
            model.m_team->adoptPrimaryAccount();
        });
    };
    m_oneDrive->onSignedOut = [this] { queued([](AppModel& model) { model.m_protection->forgetCloud(); }); };
    m_protection->uploadSignals = [weak] { return weak ? weak->uploadSignals() : UploadSignals{}; };
    connect(m_protection.get(), &Protection::compared, this,
            [this] { queued([](AppModel& model) { model.compareFinished(); }); });
    // Work side and further targets, in this order.
    TeamService* team = m_team.get();
    // The work side reaches its drive through the signed-in team account.
    m_workCloud->client =
        [weak, team](const QString& accountID,
                     const kelvast::DriveLocation& drive) -> std::shared_ptr<const kelvast::OneDriveClient> {
        return weak ? team->oneDriveClient(accountID, drive) : nullptr;
    };
    m_workCloud->context = [weak] { return weak ? weak->routingContext() : kelvast::CloudRouting::Context{}; };
    m_workCloud->onChange = [this] {
        queued([](AppModel& model) {
            model.m_protection->updateStatus();
            model.followWorkCloud();
        });
    };
    m_protection->cloudUploadAdmission = [weak] {
        return weak ? weak->personalUploadAdmission() : Protection::UploadAdmission{};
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
    // A sign-in (no id) changes nothing on the work side; a removed account
    // drops the work target that used it, after the team's call returned.
    m_team->onAccountsChange = [this](const std::optional<QString>& account) {
        if (!account || account->isEmpty())
            return;
        const QString removed = *account;
        queued([removed](AppModel& model) { model.m_workCloud->forget(removed); });
    };
}

void AppModel::attachServices()
{
    QPointer<AppModel> weak(this);
    m_library->refresh();
    m_handoffLinks = std::make_unique<HandoffLinks>(
        HandoffLinks::Links{*m_workflow, *m_library, *m_assignments, *m_editsBridge,
                            [this](const QString& text, const QString& symbol) { showToast(text, symbol); }});
    m_automationLinks = std::make_unique<AutomationLinks>(AutomationLinks::Links{
        *m_library,
        *m_assignments,
        *m_brands,
        *m_exportWatch,
        *m_protection,
        *m_oneDrive,
        *m_team,
        *m_ratings,
        *m_collections,
        *m_folders,
        *m_plannedAdventures,
        *m_workflow,
        *m_sidebarLists,
        *m_collectionFacts,
        *m_adventurePlans,
        *m_handoffLinks,
        [this] { return m_cardRoad->cardNames(); },
        [this] { askForAttention(); },
        [this] { showTodayInFront(); },
        [this](const std::optional<SidebarSelection>& selection) { setRequestedSelection(selection); },
        [this](const SidebarSelection& selection) { showInFront(selection); },
        [this](const QString& path, double side, QObject* context, ThumbnailDone done) {
            thumbnailImage(path, side, context, std::move(done));
        },
        [this](const AssignmentEntry& entry) { return materialItems(entry); }});
    m_automation->attach(m_automationLinks.get());
    m_adventure = std::make_unique<AdventureSurface>(AdventureSurface::Links{
        *m_ratings, *m_assignments, *m_brands,
        [this](const QString& text, const QString& symbol, bool undoable) { showToast(text, symbol, undoable); },
        [this](const QString& path, double side, QObject* context, ThumbnailDone done) {
            thumbnailImage(path, side, context, std::move(done));
        },
        [this](const QStringList& keys) { reject(keys); }, [this](const QString& key) { keep(key); }});
    m_planSurface = std::make_unique<PlanSurface>(PlanSurface::Links{
        *m_ratings, *m_edited, *m_account, *m_protection, *m_sidebarNavigation, *m_workingMode, *m_collectionFacts,
        [this](const QString& path, double side, QObject* context, ThumbnailDone done) {
            thumbnailImage(path, side, context, std::move(done));
        }});
    detail_appmodel::currentModel() = this;
    m_team->model = this;
    m_team->library = m_library.get();
    m_routing = std::make_unique<WorkCloudRouting>(*m_workCloud, *m_library, *m_plannedAdventures, *m_team);
    m_routing->readUsageMode = [this] { return m_workingMode->usageMode(); };
    m_routing->followUsageMode = [this](QObject* context, std::function<void()> changed) {
        connectUsageModeChanges(context, std::move(changed));
    };
    m_routing->registerUndo = [this](const kelvast::CloudRouting& previous) { registerRoutingUndo(previous); };
    m_setupPlaces = std::make_unique<SetupPlaces>(SetupPlaces::Links{
        *m_monitor, *m_library, *m_protection, *m_workflow, [this](QObject* context, std::function<void()> changed) {
            connect(this, &AppModel::monitorChanged, context, std::move(changed));
        }});
    m_brandChanges = std::make_unique<BrandChanges>(BrandChanges::Links{*this, *m_brands});
    m_ratingChanges = std::make_unique<RatingChanges>(RatingChanges::Links{*this, *m_ratings});
    m_collectionChanges = std::make_unique<CollectionChanges>(CollectionChanges::Links{*this, *m_folders});
    m_assignmentChanges = std::make_unique<AssignmentChanges>(AssignmentChanges::Links{*this, *m_assignments});
    m_assignmentDisplay =
        std::make_unique<AssignmentDisplay>(AssignmentDisplay::Sources{*m_assignments, *m_library, *m_windowState});
    m_projectChanges = std::make_unique<ProjectChanges>(ProjectChanges::Links{*this, *m_projects, *m_windowState});
    m_groupChanges = std::make_unique<GroupChanges>(GroupChanges::Links{*this, *m_library});
    m_reels = std::make_unique<ReelActions>(ReelActions::Links{*this, *m_assignments, *m_exportWatch, *m_editsBridge});
    m_setupJourney = std::make_unique<SetupJourneyReadings>(SetupJourneyReadings::Links{
        *m_account, *m_library, *m_workflow, *m_brands, *m_publish, *m_automation, *m_assignments, *m_pairing,
        [this] { return m_workingMode->usageMode(); }, [this] { return m_setupCardSecured; },
        [this] { m_windowState->setShowsSetup(true); },
        [this](QObject* context, std::function<void()> changed) {
            for (auto signal :
                 {&AppModel::usageModeChanged, &AppModel::workSetupChanged, &AppModel::setupCardSecuredChanged})
                connect(this, signal, context, changed);
        }});
    m_teamSettings = std::make_unique<TeamSettingsConnection>(*m_team);
    m_teamPlan = std::make_unique<TeamPlanConnection>(*m_team);
    m_cloudTargetsConnection =
        std::make_unique<CloudTargetsConnection>(*m_workCloud, *m_cloudTargets, *m_protection, *m_library);
    m_automationServer = std::make_unique<AutomationServerConnection>(*m_automation);
    m_editsConnection = std::make_unique<EditsConnection>(*m_editsBridge);
    m_exportWatchSettings = std::make_unique<ExportWatchSettingsConnection>(*m_exportWatch);
    // The polling pass has the assignments of every team project follow
    // their refreshed folder.
    m_team->reloadTeamAssignments = [weak](const QUuid& connectionID) {
        return weak ? weak->m_assignments->reload(AssignmentScope::team(connectionID)) : QtFuture::makeReadyFuture();
    };
    // Publishing now hands the edited files to Edits as the hand-off does.
    m_team->handOffToEdits = [weak](const QStringList& files, const QString& title,
                                    const std::optional<QString>& caption) {
        return weak ? handOffToEdits(weak->editsBridge(), files, title, caption) : QtFuture::makeReadyFuture(QString());
    };
    m_assignments->attach(this);
    m_brands->attach(this);
    m_unsplash->attach(this);
    m_unsplashStudio = std::make_unique<UnsplashStudioReadings>(UnsplashStudioReadings::Links{
        *m_library, *m_assignments, *m_account, [this] { return m_workingMode->workSetup(); },
        [this](QObject* context, std::function<void()> changed) {
            connectWorkSetupChanges(context, std::move(changed));
        },
        [this](const QString& path, double side, QObject* context,
               std::function<void(const std::optional<QImage>&)> done) {
            thumbnailImage(path, side, context, std::move(done));
        }});
    m_publish->attach(PublishService::Links{
        this, m_account.get(), m_assignments.get(), m_brands.get(), m_exportWatch.get(),
        [this](const QUuid& brand, const QString& username) {
            return m_brandChanges->changeBrand(brand, QStringLiteral("Handle ändern"),
                                               [username](kelvast::tasks::BrandProfile& b) {
                                                   b.setHandle(username, kelvast::tasks::Platform::instagram);
                                               });
        },
        [] { return MakerServices::serviceBase(kelvast::platform::Defaults::standard()); }});
    m_glance = std::make_unique<GlanceWriter>(this);
    ReminderScheduler* reminders = m_reminders.get();
    DockPresenter* dock = m_dock.get();
    SpotlightIndexer* spotlight = m_spotlight.get();
    m_assignments->onEntriesChange = [reminders, dock, spotlight] {
        reminders->reschedule();
        dock->update();
        spotlight->schedule();
    };
    m_reminders->attach(this, *m_assignments);
    m_dock->attach(this);
    m_spotlight->attach(this, [this] { return spotlightContext(); });
    m_protection->onSecured = [](int files, int failed) { Notifier::shared().postSecuredNotice(files, failed); };
    queued([](AppModel& model) { model.m_account->restore(); });
    // The publishing status loop; its first pass runs from the event loop.
    m_publish->start();
    // Last: the watch's first check finds the model complete.
    m_exportWatchLinks = std::make_unique<ExportWatchLinks>(ExportWatchLinks::Links{
        *m_library, *m_protection, *m_edited, *m_workflow, *m_assignments,
        [this](const QString& text, const QString& symbol, bool undoable) { showToast(text, symbol, undoable); }});
    m_exportWatch->start(m_exportWatchLinks.get());
    // A cleanup killed in the middle left its journal: it becomes the
    // protocol the finished run would have left, with its history entry and
    // its references carried along.
    if (m_recovery)
        m_recovery->start();
}

AppModel::~AppModel()
{
    if (detail_appmodel::currentModel() == this)
        detail_appmodel::currentModel() = nullptr;
}

SpotlightContext AppModel::spotlightContext() const
{
    SpotlightContext context;
    context.trips = m_library->trips();
    context.arrangement = m_library->arrangement();
    context.libraryFolder = m_library->folder();
    context.entries = m_assignments->entries();
    context.collections = m_collections->list().collections;
    context.folders = m_folders->list().folders;
    return context;
}

AppModel* AppModel::current()
{
    return detail_appmodel::currentModel().data();
}

void AppModel::queued(std::function<void(AppModel&)> action)
{
    postQueued<AppModel>(this, std::move(action));
}

// ---- state ------------------------------------------------------------------

void AppModel::setShowsInspector(bool shows)
{
    kelvast::platform::Defaults::standard().setBool(detail_appmodel::showsInspectorKey, shows);
    assign(m_showsInspector, shows, &AppModel::showsInspectorChanged);
}

void AppModel::setSetupCardSecured(bool secured)
{
    // A card once secured stays secured.
    if (m_setupCardSecured && !secured)
        return;
    kelvast::SetupJourney::writeCardSecured(kelvast::platform::Defaults::standard(), secured);
    assign(m_setupCardSecured, secured, &AppModel::setupCardSecuredChanged);
}

void AppModel::setWorkbenchSharesTeam(bool shares)
{
    kelvast::platform::Defaults::standard().setBool(detail_appmodel::workbenchSharesTeamKey, shares);
    assign(m_workbenchSharesTeam, shares, &AppModel::workbenchSharesTeamChanged);
}

QList<MountedVolume> AppModel::lockedVolumes() const
{
    return m_cardRoad->lockedVolumes();
}

void AppModel::open(const kelvast::DeepLink& link)
{
    using kelvast::DeepLink;
    // A link's folder must be a plain library-relative path; anything else
    // (a leading "/", "..", control characters) selects nothing at all.
    const auto checkedFolder = [](const QString& text) -> std::optional<QString> {
        if (const std::optional<kelvast::RelativePath> path = kelvast::RelativePath::strict(text))
            return path->string();
        return std::nullopt;
    };
    // Map first, then bring the window forward, then assign.
    std::optional<SidebarSelection> target;
    bool syncDetails = false;
    std::visit(
        [&](const auto& route) {
            using Route = std::decay_t<decltype(route)>;
            if constexpr (std::is_same_v<Route, DeepLink::Adventure>) {
                const std::optional<QString> folder = checkedFolder(route.id);
                if (!folder)
                    return;
                // The library's adventure, else the planned one of that folder.
                const bool planned =
                    !m_library->trip(*folder) && m_plannedAdventures->list().adventure(*folder) != nullptr;
                target = planned ? SidebarSelection::prepared(*folder) : SidebarSelection::trip(*folder);
            } else if constexpr (std::is_same_v<Route, DeepLink::Stage>) {
                const std::optional<QString> folder = checkedFolder(route.adventureId);
                if (!folder)
                    return;
                // Only the four stages exist; any other number opens the
                // adventure on the stage it was on.
                if (route.number >= 1 && route.number <= 4)
                    m_workflow->setShownStage(*folder, kelvast::WorkflowStage(route.number));
                target = SidebarSelection::trip(*folder);
            } else if constexpr (std::is_same_v<Route, DeepLink::Assignment>) {
                target = SidebarSelection::assignment(route.id);
            } else if constexpr (std::is_same_v<Route, DeepLink::Collection>) {
                target = SidebarSelection::collection(route.id);
            } else if constexpr (std::is_same_v<Route, DeepLink::Folder>) {
                target = SidebarSelection::logicalFolder(route.id);
            } else if constexpr (std::is_same_v<Route, DeepLink::Overview>) {
                target = SidebarSelection::today();
            } else if constexpr (std::is_same_v<Route, DeepLink::Sync>) {
                syncDetails = true;
            } else if constexpr (std::is_same_v<Route, DeepLink::Assignments>) {
                target = SidebarSelection::assignments();
            }
        },
        link.value);
    if (syncDetails) {
        m_today->openSyncDetails();
        return;
    }
    if (!target)
        return;
    if (openMainWindow)
        openMainWindow();
    setRequestedSelection(*target);
}

bool AppModel::isSecuring() const
{
    if (m_protection->phase() == Protection::Phase::copying)
        return true;
    return m_cardRoad->isImporting();
}

void AppModel::stopRunningWork()
{
    m_cardRoad->stopCardWork();
    m_protection->cancelCompare();
}

QStringList AppModel::protectedFolders() const
{
    return m_monitor->protectedFolders ? m_monitor->protectedFolders() : QStringList{};
}

// ---- library and volume changes ----------------------------------------------

void AppModel::libraryChanged()
{
    const std::optional<QString> folder = m_library->folder();
    m_oneDrive->setDefaultFolder(folder ? LibraryLocation(*folder).folderName
                                        : kelvast::OneDriveService::fallbackFolder());
    // The edited paths of the adventures are collected when next asked for.
    m_editedPathsStale = true;
    if (folder)
        stampThumbnails(m_library->files(), *folder);
    const bool ready = folder && m_library->state() == LibraryStore::State::ready;
    if (ready) {
        const QList<kelvast::LibraryFile>& files = m_library->files();
        m_ratings->load(*folder, files);
        m_workflow->load(*folder);
        m_assignments->setLibrary(*folder);
        m_brands->useLibrary(*folder);
        m_rejects->refresh(*folder, files);
        // Only a whole scan of a library that is there may forget stored
        // results; a partial list would take hand-set crops with it.
        m_posting->load(*folder, files,
                        m_library->isFresh() && LibraryStore::isPresent(*folder, LibraryStore::recordedVolume()));
        warmPreviews(*folder);
        m_edited->refresh(*folder, files, m_library->trips(), m_library->generation());
    }
    if (ready)
        sweepLeftovers(*folder);
    if (const auto backup = m_protection->backupFolder(); backup && m_protection->isBackupAvailable())
        sweepLeftovers(*backup);
    m_protection->restartIfLibraryChanged();
    m_spotlight->schedule();
    emit libraryUpdated();
}

void AppModel::volumesChanged()
{
    // A volume that came back may hold a granted folder.
    FolderAccess::shared().restoreGrants();
    m_library->recheckAccess();
    // A comparison made while the backup disk was away is made again with it.
    m_protection->compareIfBackupReturned();
    emit monitorChanged();
    // A drive that was plugged in may make a week-old check due now.
    m_organizeWatcher->checkIfDue();
}

void AppModel::compareFinished()
{
    followWorkCloud();
    checkCloudTargets();
    emit comparisonFinished();
}

void AppModel::followWorkCloud()
{
    const std::optional<kelvast::Listing>& inventory = m_protection->libraryInventory();
    if (!m_workCloud->hasTarget() || !inventory)
        return;
    const kelvast::Listing snapshot = *inventory;
    queued([snapshot](AppModel& model) { model.m_workCloud->refresh(snapshot); });
}

void AppModel::checkCloudTargets()
{
    m_cloudTargetsConnection->checkTargets();
}

std::optional<qint64> AppModel::singleCopyCount(const kelvast::Trip& trip) const
{
    return m_sidebarLists->singleCopyCount(trip);
}

const QSet<kelvast::RelativePath>& AppModel::editedPaths() const
{
    if (m_editedPathsStale) {
        m_editedPathsStale = false;
        m_editedPaths.clear();
        for (const kelvast::Trip& trip : m_library->trips())
            for (auto it = trip.facts.cbegin(); it != trip.facts.cend(); ++it)
                if (it->isEdited)
                    m_editedPaths.insert(it.key());
    }
    return m_editedPaths;
}

UploadSignals AppModel::freshUploadSignals()
{
    UploadSignals fresh;
    const QHash<QString, qint64> ratings = m_ratings->effectiveRatings();
    for (auto it = ratings.cbegin(); it != ratings.cend(); ++it)
        if (const auto path = kelvast::RelativePath::make(it.key()))
            fresh.ratings.insert(*path, it.value());
    fresh.deadlines = m_assignments->board().uploadNeeds();
    fresh.rejected = m_rejects->suggestedPaths(*m_ratings);
    fresh.edited = editedPaths();
    return fresh;
}

void AppModel::recognizeExports()
{
    m_handoffLinks->recognizeExports();
}

void AppModel::secureWork(const SecuringValues& values, std::function<void(double)> progress,
                          std::function<void()> done)
{
    // One run after the other, never both at once; each step on the GUI thread.
    const UploadSignals current = uploadSignals();
    if (values.cancelled()) {
        if (done)
            done();
        return;
    }
    QPointer<AppModel> weak(this);
    auto afterWork = [weak, values, progress, done]() mutable {
        if (!weak) {
            if (done)
                done();
            return;
        }
        weak->queued([values, progress, done](AppModel& model) mutable {
            // A pause or hold during the work side ends the run here.
            if (values.cancelled()) {
                if (done)
                    done();
                return;
            }
            model.m_cloudTargets->runSecuring(values, model.uploadSignals(), progress, [done] {
                if (done)
                    done();
            });
        });
    };
    // The work side's share of the run follows its copy phase.
    auto following = std::make_shared<QMetaObject::Connection>();
    if (progress)
        *following = connect(m_workCloud.get(), &WorkCloudService::phaseChanged, this, [this, progress] {
            const WorkCloudService::Phase& phase = m_workCloud->phase();
            if (phase.kind == WorkCloudService::Phase::Kind::copying && phase.total > 0)
                progress(double(phase.done) / double(phase.total));
        });
    m_workCloud->copy(values.libraryFolder.value_or(QString()), current, values.isCancelled,
                      [following, afterWork = std::move(afterWork)]() mutable {
                          QObject::disconnect(*following);
                          afterWork();
                      });
}

kelvast::SyncPlan AppModel::admitTargetPlan(const kelvast::SyncPlan& plan)
{
    NetworkMonitor& network = m_protection->network();
    return kelvast::UploadPriority::admitted(plan, uploadSignals(), QDateTime::currentDateTimeUtc(),
                                             network.isExpensive() || network.isConstrained(), meteredUploadSetting(),
                                             604800.0);
}

UploadSignals AppModel::uploadSignals()
{
    return uploadSignals(kelvast::platform::BootClock::seconds());
}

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
    const QString drive = LibraryLocation(key).driveName;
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
    const double age = LeftoverSweep::ageToSweep(m_startedAt, now);
    watcher->setFuture(QtConcurrent::run([key, now, age] { return kelvast::LeftoverPartials::sweep(key, age, now); }));
}

// ---- work side and realms ---------------------------------------------------

bool AppModel::hasTeam() const
{
    return m_sidebarNavigation->hasTeam();
}

kelvast::Realm AppModel::activeRealm() const
{
    return m_sidebarNavigation->activeRealm();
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
        inventories.append(remote->inventory);
    inventories.append(m_cloudTargets->inventories());
    return inventories;
}

Protection::UploadAdmission AppModel::personalUploadAdmission()
{
    return Protection::UploadAdmission::of(m_workCloud->routing(), [this] { return routingContext(); });
}

// ---- preview warm-up --------------------------------------------------------

QList<std::pair<QString, double>> AppModel::previewRequests(const QString& libraryFolder,
                                                            const QList<kelvast::Trip>& trips,
                                                            const kelvast::TripArrangement& arrangement)
{
    QList<std::pair<QString, double>> requests;
    const auto urlOf = [&libraryFolder](const kelvast::LibraryFile& file) { return file.path.url(libraryFolder); };

    const kelvast::ArrangedLibrary arranged = arrangement.apply(trips);
    for (const kelvast::Trip& trip : trips) {
        const std::optional<kelvast::LibraryFile> cover = arranged.cover(trip);
        if (!cover)
            continue;
        if (const auto url = urlOf(*cover))
            for (const double side : coverSides)
                requests.append({*url, side});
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
                    requests.append({*url, gridSide});
    }

    return requests;
}

void AppModel::warmPreviews(const QString& libraryFolder)
{
    if (m_previewWarmup) {
        m_previewWarmup->cancelled = true;
        m_previewWarmup.reset();
    }
    // The requests are made on the pool from the shared lists (a pass over
    // the adventures and the newest one's files); only the newest warm-up
    // takes them, whole.
    auto warmup = std::make_shared<PreviewWarmup>();
    m_previewWarmup = warmup;
    const QPointer<AppModel> weak(this);
    QThreadPool::globalInstance()->start(
        [weak, warmup, libraryFolder, trips = m_library->trips(), arrangement = m_library->arrangement()] {
            QList<std::pair<QString, double>> requests = previewRequests(libraryFolder, trips, arrangement);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [weak, warmup, requests = std::move(requests)]() mutable {
                    if (!weak || warmup->cancelled || weak->m_previewWarmup != warmup)
                        return;
                    if (requests.isEmpty()) {
                        weak->m_previewWarmup.reset();
                        return;
                    }
                    warmup->requests = std::move(requests);
                    weak->queued([warmup](AppModel& model) { model.warmNext(warmup); });
                },
                Qt::QueuedConnection);
        });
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
