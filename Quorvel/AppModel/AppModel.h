#pragma once

// The one central object of the running application and its composition
// root: it builds every store and service in one fixed order, wires them,
// exposes them, keeps the window-wide state and owns the card road (card
// sessions, announcements, the release book; it follows its reports itself)
// and the access requests. Bound to the GUI thread.
//
// Services are held by pointer and built in the constructor body, so the
// order of construction is the order written there, not the order of the
// members. Reports from services reach the model queued and through a weak
// reference, never from inside the call that started them.
//
// Every property of the window-wide state has its own change signal, emitted
// once per real change and never for a write that changes nothing, so a view
// connects to exactly what it shows.

#include "KelvastCloud/CloudTargetsService.h"
#include "KelvastCloud/MorvaneAccountModel.h"
#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/SecuringValues.h"
#include "Quorvel/AppModel/AdventurePageFaces.h"
#include "Quorvel/AppModel/AdventureSurface.h"
#include "Quorvel/AppModel/AppServices.h"
#include "Quorvel/AppModel/AssignmentChanges.h"
#include "Quorvel/AppModel/BrandChanges.h"
#include "Quorvel/AppModel/CollectionChanges.h"
#include "Quorvel/AppModel/GroupChanges.h"
#include "Quorvel/AppModel/LeftoverSweep.h"
#include "Quorvel/AppModel/LibraryServices.h"
#include "Quorvel/AppModel/NavigationModel.h"
#include "Quorvel/AppModel/PlanSurface.h"
#include "Quorvel/AppModel/ProjectChanges.h"
#include "Quorvel/AppModel/RatingChanges.h"
#include "Quorvel/AppModel/ReelActions.h"
#include "Quorvel/AppModel/SetupChoices.h"
#include "Quorvel/AppModel/SetupJourneyReadings.h"
#include "Quorvel/AppModel/SetupModel.h"
#include "Quorvel/AppModel/SetupPlaces.h"
#include "Quorvel/AppModel/SidebarNavigation.h"
#include "Quorvel/AppModel/SpotlightIndexer.h"
#include "Quorvel/AppModel/SyncDetails.h"
#include "Quorvel/AppModel/SystemStatus.h"
#include "Quorvel/AppModel/TodayReadings.h"
#include "Quorvel/AppModel/TodaySurface.h"
#include "Quorvel/AppModel/WindowAttention.h"
#include "Quorvel/Assignments/AssignmentDisplay.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/AutomationService/AutomationLinks.h"
#include "Quorvel/AutomationService/AutomationServerConnection.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/CardRoad/CardFlows.h"
#include "Quorvel/CardRoad/CardNotices.h"
#include "Quorvel/CardRoad/CardReleaseStore.h"
#include "Quorvel/CardRoad/CardRoad.h"
#include "Quorvel/CardRoad/CardSession.h"
#include "Quorvel/ContentPlan/AdventureModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/EditsBridge/EditsBridge.h"
#include "Quorvel/EditsBridge/EditsConnection.h"
#include "Quorvel/ExportWatch/ExportWatchSettingsConnection.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/ExportWatch/PostExports.h"
#include "Quorvel/FolderAccess/GrantRequests.h"
#include "Quorvel/Handoff/HandoffLinks.h"
#include "Quorvel/LibraryStore/LibraryItems.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/LibraryStore/MediaGridModel.h"
#include "Quorvel/NightOrganize/NightOrganize.h"
#include "Quorvel/NightOrganize/NightOrganizeCheck.h"
#include "Quorvel/NightUpload/NightUploadService.h"
#include "Quorvel/NightUpload/SidebarRows.h"
#include "Quorvel/Notifier/Notifier.h"
#include "Quorvel/Notifier/NotifierAnswers.h"
#include "Quorvel/OrganizeRun/CloudOrderCheck.h"
#include "Quorvel/OrganizeRun/OrganizeRoad.h"
#include "Quorvel/OrganizeRun/OrganizeWatcher.h"
#include "Quorvel/OrganizeStores/AdventurePlans.h"
#include "Quorvel/OrganizeStores/CollectionFacts.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/OrganizeStores/FolderStore.h"
#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"
#include "Quorvel/OrganizeStores/OrganizeFollowUp.h"
#include "Quorvel/OrganizeStores/OrganizeHistoryStore.h"
#include "Quorvel/OrganizeStores/OrganizeRecovery.h"
#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"
#include "Quorvel/OrganizeStores/RecordingUses.h"
#include "Quorvel/OrganizeStores/SidebarLists.h"
#include "Quorvel/PostPrep/PostPrepService.h"
#include "Quorvel/ProjectStore/ProjectStore.h"
#include "Quorvel/Protection/CopyRun.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/Protection/RecordingCopies.h"
#include "Quorvel/PublishService/BrandSetup.h"
#include "Quorvel/PublishService/MakerAccountConnection.h"
#include "Quorvel/PublishService/PostPublishing.h"
#include "Quorvel/PublishService/PublishService.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/RejectService/RejectService.h"
#include "Quorvel/RejectService/RejectSuggestions.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/Team/TeamPlanConnection.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/Team/TeamSettingsConnection.h"
#include "Quorvel/Toast/ToastState.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/UnsplashService/UnsplashStudioModel.h"
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"
#include "Quorvel/WindowState/GridZoomSetting.h"
#include "Quorvel/WindowState/WindowSheets.h"
#include "Quorvel/WindowState/WindowState.h"
#include "Quorvel/WindowState/WorkingMode.h"
#include "Quorvel/WorkCloud/CloudTargetsConnection.h"
#include "Quorvel/WorkCloud/OneDriveConnection.h"
#include "Quorvel/WorkCloud/WorkCloudRouting.h"
#include "Quorvel/WorkbenchBridge/WorkbenchPairing.h"
#include "core/DeepLink.h"
#include "core/GridZoom.h"
#include "core/LibraryFile.h"
#include "core/PlaceCoverage.h"
#include "core/Realm.h"
#include "core/SetupJourney.h"
#include "core/StationState.h"
#include "core/Trail.h"
#include "core/UsageMode.h"
#include "core/WorkSetup.h"
#include "ingest/CardFlow.h"
#include "ingest/CardReleaseBook.h"
#include "ingest/CardReport.h"
#include "library/SetupFlow.h"
#include "library/TripCatalog.h"
#include "platform/FileReveal.h"
#include "sync/NightCheck.h"
#include "sync/NightLog.h"
#include "tasks/AssignmentDocument.h"
#include "tasks/WorkbenchExchangePairing.h"
#include "workflow/CoverPicker.h"
#include "workflow/CropPlanner.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimeZone>
#include <QUndoStack>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <set>

class QTimer;

class QWindow;

namespace quorvel {

class DockPresenter;
class GlanceWriter;
class LibraryMoveLinks;
class LibraryMoveModel;
class ReminderScheduler;

class AppModel : public QObject {
    Q_OBJECT
public:
    /// What a preview request calls once the picture is made (or could not be).
    using ThumbnailDone = std::function<void(const std::optional<QImage>&)>;

    /// The only constructor; `services` null uses the standard services.
    explicit AppModel(AppServices* services = nullptr, QObject* parent = nullptr);
    ~AppModel() override;

    /// The running model, or null.
    static AppModel* current();

    // Services, built in this order (see the constructor).
    VolumeMonitor& monitor() { return *m_monitor; }
    LibraryStore& library() { return *m_library; }
    kelvast::OneDriveService& oneDrive() { return *m_oneDrive; }
    Ratings& ratings() { return *m_ratings; }
    PostPrepService& postPrep() { return *m_posting; }
    /// The reject suggestions of the library.
    RejectService& rejects() { return *m_rejects; }
    /// The edited versions of the library and their originals.
    EditedStore& edited() { return *m_edited; }
    const EditedStore& edited() const { return *m_edited; }
    CardReleaseStore& releases() { return *m_releases; }
    WorkflowStore& workflow() { return *m_workflow; }
    const WorkflowStore& workflow() const { return *m_workflow; }
    AssignmentService& assignments() { return *m_assignments; }
    CollectionStore& collections() { return *m_collections; }
    FolderStore& folders() { return *m_folders; }
    PlannedAdventureStore& plannedAdventures() { return *m_plannedAdventures; }
    ProjectStore& projects() { return *m_projects; }
    BrandService& brands() { return *m_brands; }
    UnsplashService& unsplash() { return *m_unsplash; }
    PublishService& publish() { return *m_publish; }
    SpotlightIndexer& spotlight() { return *m_spotlight; }
    /// The launcher icon's badge and progress.
    DockPresenter& dock() { return *m_dock; }
    /// What the search index reads: the model's lists, shared copies.
    SpotlightContext spotlightContext() const;
    /// Keeps the widget snapshot and the phone's workbench current.
    GlanceWriter& glance() { return *m_glance; }
    ExportWatchStore& exportWatch() { return *m_exportWatch; }
    /// What the export watch reads and shows, over the model's stores.
    ExportWatchLinks& exportWatchLinks() { return *m_exportWatchLinks; }
    /// The planning views' own surface (`ContentPlanFaces::plan`).
    ContentPlanModel& planSurface() { return *m_planSurface; }
    AutomationService& automation() { return *m_automation; }
    /// The one client of the Edits automation.
    EditsBridge& editsBridge() { return *m_editsBridge; }
    quorvel::TeamService& team() { return *m_team; }
    /// The maker account: sign-in, session and bearer tokens.
    kelvast::MorvaneAccountModel& account() { return *m_account; }
    /// What the Unsplash studio reads and calls.
    UnsplashStudioModel& unsplashStudio() { return *m_unsplashStudio; }
    /// What a run that moves the library's files reads and records.
    LibraryMoveModel& libraryMove();
    WorkCloudService& workCloud() { return *m_workCloud; }
    kelvast::CloudTargetsService& cloudTargets() { return *m_cloudTargets; }
    /// Lets the further targets compare themselves with the library (after
    /// each comparison and after a target was added), when there is a target,
    /// the library inventory and the library folder.
    void checkCloudTargets();
    OrganizeWatcher& organizeWatcher() { return *m_organizeWatcher; }
    OrganizeCloudModel& organizeCloud() { return *m_organizeCloud; }
    /// The organize history of checks and cleanup runs.
    OrganizeHistoryStore& organizeHistory() { return *m_organizeHistory; }
    /// The cleanup protocols and the undo of the last cleanup.
    OrganizeCleanupLog& cleanupLog() { return *m_cleanupLog; }
    /// Carries the stored library paths of every store along a relocation.
    OrganizeFollowUp& followUp() { return *m_followUp; }
    Protection& protection() { return *m_protection; }
    NightUploadService& nightUpload() { return *m_nightUpload; }
    /// The card road: card sessions, announcements, the card sheet, releases.
    CardRoad& cardRoad() { return *m_cardRoad; }
    const CardRoad& cardRoad() const { return *m_cardRoad; }
    /// The card flow: each card's next step on its way to "frei", its report.
    CardFlows& cardFlows() { return m_cardRoad->flows(); }
    const CardFlows& cardFlows() const { return m_cardRoad->flows(); }
    QList<CardSession*> cardSessions() const { return m_cardRoad->cardSessions(); }
    QStringList cardNames() const { return m_cardRoad->cardNames(); }
    /// The reminder scheduler and its queue of waiting reminders.
    ReminderScheduler& reminders() { return *m_reminders; }
    /// What the notifier reads of the cards and what answers to its notices do.
    CardNotices& cardNotices() { return *m_cardNotices; }
    /// The requests for folder and card grants made while the application runs.
    GrantRequests& grantRequests() { return *m_grantRequests; }
    /// What the hand-off reads and changes, over the model's stores.
    HandoffModel& handoff() { return *m_handoffLinks; }
    /// What the assistant's tools read, change and call.
    AutomationLinks& automationLinks() { return *m_automationLinks; }

    // Window-wide state read from the user defaults.
    /// The usage mode, the way of working, the realm and the workspace.
    WorkingMode& workingMode() { return *m_workingMode; }
    kelvast::Realm realm() const { return m_workingMode->realm(); }
    void setRealm(kelvast::Realm realm) { m_workingMode->setRealm(realm); }
    /// The grids' stored zoom.
    GridZoomSetting& gridZoomSetting() { return *m_gridZoom; }
    kelvast::GridZoom gridZoom() const { return m_gridZoom->gridZoom(); }
    void setGridZoom(kelvast::GridZoom zoom) { m_gridZoom->setGridZoom(zoom); }
    kelvast::UsageMode usageMode() const { return m_workingMode->usageMode(); }
    void connectUsageModeChanges(QObject* context, std::function<void()> changed)
    {
        connect(this, &AppModel::usageModeChanged, context, std::move(changed));
    }
    void setUsageMode(kelvast::UsageMode mode) { m_workingMode->setUsageMode(mode); }
    kelvast::WorkSetup workSetup() const { return m_workingMode->workSetup(); }
    void setWorkSetup(const kelvast::WorkSetup& setup) { m_workingMode->setWorkSetup(setup); }
    kelvast::Workspace workspace() const { return m_workingMode->workspace(); }
    void setWorkspace(kelvast::Workspace workspace) { m_workingMode->setWorkspace(workspace); }
    bool showsInspector() const { return m_showsInspector; }
    void setShowsInspector(bool shows);
    bool setupCardSecured() const { return m_setupCardSecured; }
    /// Once true it stays true: a later false is ignored.
    void setSetupCardSecured(bool secured);
    /// The setup journey's surface: its facts, the skipped steps, the
    /// hidden reminder line.
    SetupJourneyReadings& journey() { return *m_setupJourney; }
    bool workbenchSharesTeam() const { return m_workbenchSharesTeam; }
    void setWorkbenchSharesTeam(bool shares);
    /// The pairing with the phone: its code and the phone's last contact.
    WorkbenchPairing& pairing() { return *m_pairing; }
    bool hasNoLibraryFolder() const { return !m_library->folder().has_value(); }
    /// The workspace the window shows: the stored one when the usage mode
    /// offers it, otherwise secure. The stored workspace is kept.
    kelvast::Workspace activeWorkspace() const { return m_workingMode->activeWorkspace(); }
    /// The volumes whose cards may not be read yet, in the monitor's order.
    QList<MountedVolume> lockedVolumes() const;
    /// Whether the library folder is there but may not be read (the
    /// library store's answer).
    bool libraryNeedsAccess() const;
    /// Asks for the stored library folder's permission; once granted, the
    /// library store checks its folder again, the protection compares and
    /// the volume monitor scans again. Returns the refusal sentence, or
    /// nothing (granted, cancelled, or no library folder stored).
    std::optional<QString> grantMissingAccess();

    /// The window-wide interface state that is not stored (sheets, prompts,
    /// the viewer, the selections, the toast); views read and write it there.
    WindowState& windowState() { return *m_windowState; }
    const WindowState& windowState() const { return *m_windowState; }
    /// The automation's navigation request, written to the window state.
    void setRequestedSelection(const std::optional<SidebarSelection>& selection)
    {
        m_windowState->setRequestedSelection(selection);
    }
    /// The folder of the adventure the sidebar shows (an adventure or a
    /// planned one) while the library knows that adventure; none otherwise.
    std::optional<QString> currentAdventurePath() const { return m_assignmentDisplay->currentAdventurePath(); }

    /// The main window's undo stack; the root view hands it over when it appears.
    QUndoStack* undoManager() const { return m_undoManager; }
    void setUndoManager(QUndoStack* stack) { m_undoManager = stack; }

    // ---- the toast and the undo steps (Quorvel/Toast, ModelCommand) ----------
    /// Replaces any toast with a new one (a new id) and starts its time; it
    /// offers undo only when `undoable` and the window has an undo stack now.
    /// Clears a hold left over from the toast before.
    void showToast(const QString& text, const QString& symbol, bool undoable = false)
    {
        m_toast->show(text, symbol, undoable && m_undoManager);
    }
    /// The pointer rests on the toast (true): it stays. It left (false): the
    /// toast's time starts afresh, whether or not a toast shows.
    void holdToast(bool held) { m_toast->hold(held); }
    bool toastHeld() const { return m_toast->held(); }
    /// Stops the pending dismissal and, unless the toast is held, starts a
    /// new one; at most one is ever pending.
    void scheduleToastDismissal() { m_toast->scheduleDismissal(); }
    /// Whether a dismissal of the toast is pending.
    bool toastDismissalPending() const { return m_toast->dismissalPending(); }
    /// How long a toast stays.
    static constexpr int toastSeconds = ToastState::seconds;
    /// The same in milliseconds; tests shorten it.
    int toastInterval() const { return m_toast->interval(); }
    void setToastInterval(int ms) { m_toast->setInterval(ms); }
    /// The confirmation of a performed undo ("Widerrufen: " + name) or redo
    /// ("Wiederholt: " + name), not undoable.
    void showUndoFeedback(const QString& actionName);
    /// Puts a change that is already made on the window's undo stack; without
    /// a stack the command is dropped. Returns whether it was pushed.
    bool registerUndo(std::unique_ptr<QUndoCommand> command);
    /// True while an undo step of the model undoes or redoes its change.
    bool isUndoing() const { return m_undoing; }
    bool isRedoing() const { return m_redoing; }

    // ---- undoable media and library actions (MediaActions.cpp) ----------------------
    /// Marks the recordings at these rating keys as rejects, undoably.
    void reject(const QStringList& keys);
    /// Keeps the photo out of the reject suggestions ("Behalten"), undoably.
    void keep(const QString& key);
    /// The adventure page's surfaces: the adventure surface and the modules' own.
    AdventureFaces adventureFaces();
    /// The adventure page's and its back-up station's surfaces: the stage
    /// views' set and the modules' own faces they read beside it.
    AdventurePageFaces adventurePageFaces();
    /// The planning views' surfaces: this model's and the modules' own.
    ContentPlanFaces contentPlanFaces();
    /// The undoable changes of the manual collections' references.
    CollectionChanges& collectionChanges() { return *m_collectionChanges; }
    /// The same set, kept by the model for the sets that point at it (the
    /// grid's and the sidebar's).
    const ContentPlanFaces* keptPlanFaces();
    /// The routing sheet changed the routing from `previous`: registers its
    /// undo ("Was wohin ändern"), unless no undo stack is there or an undo
    /// step is undoing or redoing right now. Shows no toast.
    void registerRoutingUndo(const kelvast::CloudRouting& previous);
    /// Matches the files of the export folder to all assignments and tells
    /// in a toast how many it recognised; silent when none.
    void recognizeExports();

    // ---- undoable project actions (ProjectChanges.*) --------------------------
    // Each changes the project store at once, then registers its undo step
    // (when the window has an undo stack) and confirms with a toast. A
    // project holds references only; none of them touches a file.
    /// The project changes (`ProjectChanges`) for the views that reach them
    /// through the model's surfaces: adds the references to these library
    /// paths to the project; the number added (0 for an unknown project,
    /// without a toast).
    int addToProject(const QStringList& paths, const QUuid& project)
    {
        return m_projectChanges->addToProject(paths, project);
    }
    /// Moves the project with its subprojects to the trash; a window that
    /// shows one of them goes to the parent's page, else to the assignments.
    void deleteProject(const QUuid& project) { m_projectChanges->deleteProject(project); }
    /// The undoable changes of the projects, as the project views take them.
    ProjectChanges& projectChanges() { return *m_projectChanges; }

    // ---- undoable assignment, brand and group actions (AssignmentChanges.*,
    // BrandChanges.*, GroupChanges.*) -----------------------------------------
    // An assignment or brand action waits for its service; its undo step is
    // registered only once the change is stored, so an undo never overtakes
    // the change it takes back. Each future ends when the action is done.
    // The assignment views' undoable changes and what they show of an
    // assignment live in their own objects, which the views are handed;
    // these forward to them for the shell's hooks and the tests.
    QFuture<void> setStatus(AssignmentStatus status, const QUuid& id)
    {
        return m_assignmentChanges->setStatus(status, id);
    }
    QFuture<void> archive(const QUuid& id) { return m_assignmentChanges->archive(id); }
    QFuture<void> trash(const QUuid& id) { return m_assignmentChanges->trash(id); }
    std::optional<QString> coverURL(const kelvast::tasks::Assignment& assignment) const
    {
        return m_assignmentDisplay->coverURL(assignment);
    }
    QString adventureTitle(const QString& adventureID) const
    {
        return m_assignmentDisplay->adventureTitle(adventureID);
    }
    QString personName(const std::optional<QString>& address) const { return m_assignmentDisplay->personName(address); }
    QList<MediaItem> materialItems(const AssignmentEntry& entry) const
    {
        return m_assignmentDisplay->materialItems(entry);
    }
    QFuture<bool> changeAssignment(const QUuid& id, const QString& actionName, AssignmentService::Change change)
    {
        return m_assignmentChanges->changeAssignment(id, actionName, std::move(change));
    }
    /// The undoable changes of the assignments, as the assignment views take them.
    AssignmentChanges& assignmentChanges() { return *m_assignmentChanges; }
    /// What the assignment views show of an assignment.
    AssignmentDisplay& assignmentDisplay() { return *m_assignmentDisplay; }
    /// The undoable changes of the brands, as the brand views take them.
    BrandChanges& brandChanges() { return *m_brandChanges; }
    /// The undoable changes of the sidebar's own groups.
    GroupChanges& groupChanges() { return *m_groupChanges; }
    /// How the model reaches the desktop to draw the user's attention; the
    /// window side fills it in, tests give their own.
    struct Attention {
        /// Whether this application is the active one.
        std::function<bool()> isActive;
        /// The main window, when one exists.
        std::function<QWindow*()> mainWindow;
        /// Asks the desktop to mark the window as wanting attention (the
        /// taskbar's urgency hint).
        std::function<void(QWindow*)> alert;
    };
    Attention attention;
    /// Draws the user's attention to the window: nothing while the
    /// application is active; a visible, not minimised main window is marked
    /// as urgent; otherwise the main window is opened and brought forward (a
    /// Wayland compositor may decline the focus).
    void askForAttention();
    /// The today page, with the main window brought forward.
    void showTodayInFront();
    /// The page, with the main window brought forward.
    void showInFront(const SidebarSelection& selection)
    {
        activateApplication();
        setRequestedSelection(selection);
    }

    /// Brings the main window up on the linked page.
    void open(const kelvast::DeepLink& link);
    /// The action that brings the main window up (set by the window side).
    std::function<void()> openMainWindow;
    /// The recordings that are material of a posted assignment.
    QSet<kelvast::RelativePath> postedMaterialPaths() const;
    /// The folder of the first adventure (in the library's order) with a
    /// non-empty folder below which every path lies; none when none does.
    std::optional<QString> adventureID(const QList<kelvast::RelativePath>& paths) const
    {
        return m_assignmentDisplay->adventureID(paths);
    }

    /// Whether quitting now would interrupt securing: the protection copies
    /// or a card session imports.
    bool isSecuring() const;
    /// Quitting: raises the cancel flag of every running card import and
    /// content check and of the protection's pass or run. Nothing new starts
    /// from here; the files in flight end on their worker threads.
    void stopRunningWork();

    /// The library and backup folders, each when set.
    QStringList protectedFolders() const;

    // Handlers of the service callbacks; the card road follows the same
    // reports itself.
    void libraryChanged();
    void volumesChanged();
    /// After a comparison: the cloud checks, then `comparisonFinished`.
    void compareFinished();
    /// The night run's organize stage.
    NightOrganize& nightOrganize() { return *m_nightOrganize; }
    /// This model as the night organize reads and calls it.
    NightOrganize::App& nightOrganizeApp() { return *m_nightOrganizeApp; }
    /// Lets the work side compare itself with the library inventory, when
    /// there is a work target and an inventory. Returns at once.
    void followWorkCloud();
    /// The recordings of the adventure held in fewer than two places; none
    /// before the first comparison.
    std::optional<qint64> singleCopyCount(const kelvast::Trip& trip) const;

    // -- Adventure stages and media items (AppModelStages.cpp) ------------------
    /// How far the adventure has come: its recordings, how many lie in at
    /// least two places (unknown before the first comparison), how many are
    /// rated, and one post per assignment of the adventure. Hash look-ups
    /// only; computed anew on each call.
    kelvast::StageSummary stageSummary(const kelvast::Trip& trip) const;
    /// The stage the adventure shows: the one chosen for it, else the
    /// summary's current stage.
    kelvast::WorkflowStage stage(const kelvast::Trip& trip) const;
    /// The displayable items of the requested recordings of the adventure,
    /// in the requested order; a path that is not one of its files gives no
    /// item, and without a library folder there are none. Touches no disk.
    QList<MediaItem> mediaItems(const QList<kelvast::RelativePath>& paths, const kelvast::Trip& trip) const;
    /// The family of a recording that the viewer shows as a strip: the
    /// original first, then its edited versions by path, as items of the
    /// first adventure that holds the recording (members not in it left
    /// out). Empty when the item has no library path, the index knows
    /// fewer than two members, or no adventure holds it.
    QList<MediaItem> versionFamily(const MediaItem& item) const;

    /// Deadlines, effective ratings, rejects and edited files, computed now.
    UploadSignals freshUploadSignals();
    /// The work side's securing run, then the further targets'; `done` follows both.
    void secureWork(const SecuringValues& values, std::function<void(double)> progress, std::function<void()> done);
    /// The transfers of a further target's plan that may run now.
    kelvast::SyncPlan admitTargetPlan(const kelvast::SyncPlan& plan);
    /// The upload signals, from a cache younger than three seconds (on the
    /// boot clock, so a suspend ages it) for the same ratings revision.
    UploadSignals uploadSignals();
    UploadSignals uploadSignals(double bootSeconds);
    /// How often the signals were computed afresh.
    int signalsComputations() const { return m_signalsComputations; }

    /// Removes partial copies older than a day from the folder, once per run.
    void sweepLeftovers(const QString& folder);
    const QSet<QString>& swept() const { return m_swept; }

    /// A work account is signed in or a team project is connected.
    bool hasTeam() const;
    /// The stored realm with a team set up, otherwise personal.
    kelvast::Realm activeRealm() const;
    /// Ratings of the current upload signals and the paths with a deadline.
    kelvast::CloudRouting::Context routingContext();
    /// The inventories that count as copies beyond backup and OneDrive: the
    /// work listing first, then the further targets' listings.
    QList<kelvast::Listing> extraInventories() const;
    /// Which transfers of the personal OneDrive plan may run: uploads only
    /// for files the routing sends to the personal side.
    Protection::UploadAdmission personalUploadAdmission();

    /// Asks for one preview of `path` at `side` and calls `done` once it is
    /// made (or could not be made). The shared thumbnail cache unless a test
    /// sets another.
    /// Tells the thumbnail cache the library's current files (the shared
    /// cache unless a test sets another).
    std::function<void(const QList<kelvast::LibraryFile>& files, const QString& folder)> stampThumbnails;

    using PreviewRequest =
        std::function<void(const QString& path, double side, QObject* context, std::function<void()> done)>;
    PreviewRequest previewRequest;
    /// The picture of one preview, from the shared thumbnail cache unless a
    /// test sets another.
    std::function<void(const QString& path, double side, QObject* context, ThumbnailDone done)> previewImage;
    void thumbnailImage(const QString& path, double side, QObject* context, ThumbnailDone done)
    {
        if (previewImage)
            previewImage(path, side, context, std::move(done));
        else if (done)
            done(std::nullopt);
    }
    static inline const QList<double> coverSides{40, 60, 360, 700, 800};
    static constexpr double gridSide = 220;
    /// Fills the thumbnail cache with every adventure's cover in all cover
    /// sizes, then the newest adventure's recordings in the grid size, one
    /// image at a time. Cancels a running warm-up; returns at once.
    void warmPreviews(const QString& libraryFolder);
    /// The warm-up's requests in their order, for any thread.
    static QList<std::pair<QString, double>> previewRequests(const QString& libraryFolder,
                                                             const QList<kelvast::Trip>& trips,
                                                             const kelvast::TripArrangement& arrangement);
    bool isWarmingPreviews() const { return m_previewWarmup != nullptr; }

    /// The smart collections and the facts their rules are evaluated
    /// against, for the collection pages and sheets.
    CollectionFacts& collectionFacts() { return *m_collectionFacts; }
    /// Where a recording is used, for the inspector and the viewer.
    RecordingUses& recordingUses() { return *m_recordingUses; }
    /// Where a recording's copies lie, for the inspector, and how many
    /// places hold each, for the adventure's devices.
    RecordingCopies& recordingCopies() { return *m_recordingCopies; }
    /// The publishing of posts and the brands' Instagram connections, for
    /// the post plan, the post sheets and the brand views.
    PostPublishing& postPublishing() { return *m_postPublishing; }
    /// The watched exports as the posts read them, for the post plan, the
    /// post sheets and the brand's feed preview.
    PostExports& postExports() { return *m_postExports; }
    /// The reject suggestions, for the adventure's select stage.
    RejectSuggestions& rejectSuggestions() { return *m_rejectSuggestions; }
    /// Planning adventures and their team connection, for the new-adventure
    /// sheet and a prepared adventure's page.
    AdventurePlans& adventurePlans() { return *m_adventurePlans; }
    /// The collection facts, for the surfaces that read them beside others.
    kelvast::CollectionContext collectionContext() const;
    kelvast::CollectionContext collectionContext(kelvast::CollectionContext::Making making) const;
    /// Each adventure's folder (its id) to its title, over the library's
    /// adventures; of two with one folder the first one's title counts.
    QHash<QString, QString> adventureTitles() const;
    /// The first adventure of the library, in the library's order, whose
    /// folder followed by "/" begins the library path; none when none does.
    std::optional<kelvast::Trip> trip(const QString& containing) const;
    /// The planned adventures, in stored order, that the library has no
    /// adventure for yet.
    QList<kelvast::PlannedAdventure> plannedAdventuresWithoutContent() const;

    /// The library files whose media facts mark them as edited.
    const QSet<kelvast::RelativePath>& editedPaths() const;

    // ---- the today page and the app-wide status (TodaySurface) -------------
    /// One place where copies of an adventure's recordings lie.
    using Place = StatusPlace;
    /// The today page's and the status's readings and commands.
    TodaySurface& today() { return *m_today; }
    /// The compare progress's line and, when known, the remaining time.
    QString compareLine(const Protection::CompareProgress& progress) const;
    /// The title of the adventure with exactly this folder.
    std::optional<QString> tripTitle(const QString& folder) const { return m_today->tripTitle(folder); }
    /// The setup's places: the backup disks, the library search, the backup
    /// and the export folder taken into use.
    SetupPlaces& places() { return *m_setupPlaces; }
    /// The card sessions the today page lists: those whose card holds a file.
    /// What is said about the card of the session, from the stores now.
    CardSheetState cardSheetState(CardSession* session) const;

    // ---- the card flow (Quorvel/CardRoad/CardFlows) --------------------------
    kelvast::CardFlow::Step cardFlowStep(const CardSession& session) const
    {
        return m_cardRoad->flows().cardFlowStep(session);
    }
    kelvast::Trail cardProgress(const CardSession& session) const { return m_cardRoad->flows().cardProgress(session); }
    /// The answer whether the card is free, at `now`.
    QString cardAnswer(const QDateTime& now);
    /// Raises and activates the main window (a focus request the desktop
    /// refuses is fine).
    void activateApplication();

    // ---- reels (ReelActions) ----------------------------------------------------
    /// The reel actions: the hand-off to Edits, the marking as posted.
    ReelActions& reels() { return *m_reels; }

    /// The surfaces of the settings panes and the setup sheets.
    SetupFaces setupFaces()
    {
        return {m_windowAttention.get(),
                m_routing.get(),
                m_brandSetup.get(),
                m_oneDriveConnection.get(),
                m_accountConnection.get(),
                m_teamSettings.get(),
                m_teamSettings.get(),
                m_cloudTargetsConnection.get(),
                m_automationServer.get(),
                m_editsConnection.get(),
                m_exportWatchSettings.get(),
                m_windowState.get(),
                m_setupJourney.get(),
                m_setupPlaces.get(),
                m_library.get(),
                m_workflow.get(),
                m_unsplash.get(),
                m_workingMode.get(),
                m_windowState.get(),
                &AppNotices::shared()};
    }
    /// The team's work account's and projects' surfaces.
    TeamSettingsConnection& teamSettings() { return *m_teamSettings; }
    /// The team's surfaces of the planning views: projects, posts, connecting.
    TeamPlanConnection& teamPlan() { return *m_teamPlan; }
    /// The work cloud's targets' surface.
    CloudTargetsConnection& cloudTargetsConnection() { return *m_cloudTargetsConnection; }
    /// The personal OneDrive's surface.
    OneDriveConnection& oneDriveConnection() { return *m_oneDriveConnection; }
    /// The journey's brand step's surface.
    BrandSetup& brandSetup() { return *m_brandSetup; }
    void connectWorkSetupChanges(QObject* context, std::function<void()> changed);
    /// Calls `changed` whenever the mounted volumes changed, after the
    /// library and the protection followed them, while `context` lives.
    void connectMonitorChanges(QObject* context, std::function<void()> changed);

    /// The organize road's surface for the organize page.
    OrganizePageModel& organizePage() { return *m_organizeRoad; }

    /// The sidebar's surfaces: its own, the lists, the row values, the
    /// window's prompts, the smart collections, the library pages' and the
    /// planning one, the working mode, the project changes and the groups'
    /// (AppModelSidebar.cpp).
    SidebarFaces sidebarFaces();
    /// The sidebar's own surface: the team, the realm in effect and the
    /// changes the sidebar follows.
    SidebarNavigation& sidebarNavigation() { return *m_sidebarNavigation; }
    /// The sidebar's lists and row values.
    SidebarLists& sidebarLists() { return *m_sidebarLists; }
    SidebarRows& sidebarRows() { return *m_sidebarRows; }
    /// The library pages' surfaces: this model's, the library's readings, the
    /// window state's, the post preparation's and the access list's requests.
    LibraryPagesFaces libraryPagesFaces();
    /// The grid's surfaces: the working mode's, the window state's, the
    /// recording uses', the Unsplash marks', the planning one, the library
    /// pages', the ratings' and their changes', the grid zoom's and the
    /// window state's selection requests.
    MediaGridFaces mediaGridFaces();
    /// The undoable changes of the ratings.
    RatingChanges& ratingChanges() { return *m_ratingChanges; }

    /// The surfaces of the today page and its sheets.
    TodayFaces todayFaces()
    {
        TodayFaces faces{m_today.get(),       m_oneDriveConnection.get(),
                         m_nightUpload.get(), m_nightOrganizeCheck.get(),
                         m_cloudOrder.get(),  m_windowState.get(),
                         m_cardRoad.get(),    m_setupJourney.get(),
                         m_library.get(),     m_copyRun.get()};
        faces.workingMode = m_workingMode.get();
        faces.selection = m_windowState.get();
        faces.places = m_setupPlaces.get();
        faces.lists = m_sidebarLists.get();
        faces.arranging = m_library.get();
        return faces;
    }

    LibraryWindowModel& libraryWindow() { return *m_windowState; }

signals:
    // The window-wide state, one signal per property.
    void realmChanged();
    void gridZoomChanged();
    void usageModeChanged();
    void workSetupChanged();
    void workspaceChanged();
    void showsInspectorChanged();
    void setupCardSecuredChanged();
    void workbenchSharesTeamChanged();

    /// The monitor reported a new list of volumes.
    void monitorChanged();
    /// The library store reported a change.
    void libraryUpdated();
    /// A comparison finished and the model followed it up: copy counts,
    /// places and releases are current.
    void comparisonFinished();
    /// A sweep finished (with what it removed).
    void sweepFinished(const QString& folder, int files, qint64 bytes);

private:
    template <typename T> void assign(T& member, const T& value, void (AppModel::*changed)())
    {
        if (member == value)
            return;
        member = value;
        emit(this->*changed)();
    }
    void queued(std::function<void(AppModel&)> action);

    // The constructor's steps, in the order it takes them.
    /// Disks are named as the desktop names them.
    void nameDisksAsTheDesktopDoes();
    /// Tells once what became of the stored settings at start.
    void tellStoredSettingsState();
    /// Makes the services and reads the stored choices, in this order;
    /// nothing calls back into the model yet.
    void makeServices(AppServices* services);
    /// A second instance (or one without a usable lock file) writes nothing and says so.
    void checkInstanceLock();
    /// Makes the protection and what follows it: the night upload, the
    /// organize cloud, the team, the card road.
    void makeBackupSide(AppServices* services);
    /// The thumbnail cache behind the stamps and previews the views ask for.
    void setPreviewHooks();
    /// Builds the card road, which follows the monitor, the library and the
    /// protection itself, and wires the model's own answers to the same
    /// reports around it in their order; notices are answered on the model.
    void wireCardRoadAndVolumes(AppServices* services);
    /// The organize watcher learns the protected folders, the library and
    /// the mounted volumes, then starts.
    void wireOrganizeWatcher();
    /// The night upload reaches the cards, the organize state and the cloud summary through the model.
    void wireNightUpload();
    /// The stores that follow the library folder load it.
    void loadLibraryFolder();
    /// The personal cloud, the work side and further targets, in this order.
    void wireClouds();
    /// Attaches the services to the complete model and starts the loops;
    /// last, the recovery of a broken-off cleanup.
    void attachServices();

    std::unique_ptr<AppServices> m_ownServices;
    // The planning views' surface goes last of all, as the model itself
    // would: work the views started holds it as its context, and the
    // services end that work as they go (a pending continuation needs its
    // context until then).
    std::unique_ptr<PlanSurface> m_planSurface;
    std::unique_ptr<WorkbenchPairing> m_pairing;
    AppServices* m_services = nullptr;
    // First made, last gone: every service and view may reach it.
    std::unique_ptr<WindowState> m_windowState;
    std::unique_ptr<WorkingMode> m_workingMode;
    // The main window as the setup views bring it up, over the hooks below.
    std::unique_ptr<WindowAttention> m_windowAttention;
    std::unique_ptr<GridZoomSetting> m_gridZoom;

    std::unique_ptr<VolumeMonitor> m_monitor;
    std::unique_ptr<LibraryStore> m_library;
    std::unique_ptr<kelvast::OneDriveService> m_oneDrive;
    std::unique_ptr<Ratings> m_ratings;
    std::unique_ptr<CardReleaseStore> m_releases;
    std::unique_ptr<WorkflowStore> m_workflow;
    std::unique_ptr<RejectService> m_rejects;
    std::unique_ptr<PostPrepService> m_posting;
    std::unique_ptr<EditedStore> m_edited;
    std::unique_ptr<kelvast::MorvaneAccountModel> m_account;
    std::unique_ptr<AssignmentService> m_assignments;
    std::unique_ptr<PublishService> m_publish;
    std::unique_ptr<BrandService> m_brands;
    std::unique_ptr<CollectionStore> m_collections;
    std::unique_ptr<FolderStore> m_folders;
    std::unique_ptr<PlannedAdventureStore> m_plannedAdventures;
    std::unique_ptr<UnsplashService> m_unsplash;
    std::unique_ptr<ProjectStore> m_projects;
    std::unique_ptr<OrganizeHistoryStore> m_organizeHistory;
    std::unique_ptr<OrganizeCleanupLog> m_cleanupLog;
    std::unique_ptr<OrganizeFollowUp::Stores> m_followUpStores;
    std::unique_ptr<OrganizeFollowUp> m_followUp;
    std::unique_ptr<OrganizeRecovery> m_recovery;
    std::unique_ptr<NightOrganize> m_nightOrganize;
    std::unique_ptr<NightOrganize::App> m_nightOrganizeApp;
    std::unique_ptr<LibraryMoveLinks> m_libraryMove;
    std::unique_ptr<ReminderScheduler> m_reminders;
    std::unique_ptr<DockPresenter> m_dock;
    std::unique_ptr<SpotlightIndexer> m_spotlight;
    std::unique_ptr<GlanceWriter> m_glance;
    std::unique_ptr<ExportWatchStore> m_exportWatch;
    std::unique_ptr<EditsBridge> m_editsBridge;
    std::unique_ptr<AutomationService> m_automation;
    std::unique_ptr<quorvel::TeamService> m_team;
    std::unique_ptr<WorkCloudService> m_workCloud;
    std::unique_ptr<kelvast::CloudTargetsService> m_cloudTargets;
    std::unique_ptr<OrganizeWatcher> m_organizeWatcher;
    std::unique_ptr<OrganizeCloudModel> m_organizeCloud;
    std::unique_ptr<Protection> m_protection;
    std::unique_ptr<NightUploadService> m_nightUpload;
    // The road owns its card flow, which outlives the road's sessions.
    std::unique_ptr<CardRoad> m_cardRoad;
    std::unique_ptr<OrganizeRoad> m_organizeRoad;
    std::unique_ptr<GrantRequests> m_grantRequests;
    // These read the stores above, so they go first.
    std::unique_ptr<CollectionFacts> m_collectionFacts;
    std::unique_ptr<RecordingUses> m_recordingUses;
    std::unique_ptr<LibraryItems> m_libraryItems;
    std::unique_ptr<RecordingCopies> m_recordingCopies;
    std::unique_ptr<CopyRun> m_copyRun;
    std::unique_ptr<PostPublishing> m_postPublishing;
    std::unique_ptr<BrandSetup> m_brandSetup;
    std::unique_ptr<OneDriveConnection> m_oneDriveConnection;
    std::unique_ptr<CloudOrderCheck> m_cloudOrder;
    std::unique_ptr<NightOrganizeCheck> m_nightOrganizeCheck;
    std::unique_ptr<MakerAccountConnection> m_accountConnection;
    std::unique_ptr<PostExports> m_postExports;
    std::unique_ptr<SidebarLists> m_sidebarLists;
    std::unique_ptr<SidebarRows> m_sidebarRows;
    std::unique_ptr<RejectSuggestions> m_rejectSuggestions;
    std::unique_ptr<AdventurePlans> m_adventurePlans;

    bool m_showsInspector = false;
    bool m_setupCardSecured = false;

    /// When this run began: partials written before it are leftovers.
    const QDateTime m_startedAt = QDateTime::currentDateTimeUtc();
    bool m_workbenchSharesTeam = false;

    QPointer<QUndoStack> m_undoManager;
    // The toast with its dismissal, and the undo flags.
    std::unique_ptr<ToastState> m_toast;
    bool m_undoing = false;
    bool m_redoing = false;
    friend class ModelCommand;

    QSet<QString> m_swept;
    struct SignalsCache {
        double computedAt = 0;
        qint64 revision = 0;
        UploadSignals value;
    };
    std::optional<SignalsCache> m_signalsCache;
    struct PreviewWarmup {
        QList<std::pair<QString, double>> requests;
        qsizetype next = 0;
        bool cancelled = false;
    };
    std::shared_ptr<PreviewWarmup> m_previewWarmup;
    /// About a millisecond of making and evaluating a collection context.
    /// The edited files of the adventures as of the last library change,
    /// collected on the first read after it.
    mutable QSet<kelvast::RelativePath> m_editedPaths;
    mutable bool m_editedPathsStale = false;
    void warmNext(const std::shared_ptr<PreviewWarmup>& warmup);
    int m_signalsComputations = 0;
    /// Last, so that it goes before the stores and services it reads.
    std::unique_ptr<WorkCloudRouting> m_routing;
    std::unique_ptr<SetupJourneyReadings> m_setupJourney;
    std::unique_ptr<SetupPlaces> m_setupPlaces;
    std::unique_ptr<BrandChanges> m_brandChanges;
    std::unique_ptr<GroupChanges> m_groupChanges;
    std::unique_ptr<SidebarNavigation> m_sidebarNavigation;
    std::unique_ptr<RatingChanges> m_ratingChanges;
    std::unique_ptr<CollectionChanges> m_collectionChanges;
    std::unique_ptr<AssignmentChanges> m_assignmentChanges;
    std::unique_ptr<AssignmentDisplay> m_assignmentDisplay;
    std::unique_ptr<ProjectChanges> m_projectChanges;
    std::unique_ptr<ReelActions> m_reels;
    std::unique_ptr<TeamSettingsConnection> m_teamSettings;
    std::unique_ptr<TeamPlanConnection> m_teamPlan;
    ContentPlanFaces m_planFaces;
    std::unique_ptr<CloudTargetsConnection> m_cloudTargetsConnection;
    std::unique_ptr<AutomationServerConnection> m_automationServer;
    std::unique_ptr<EditsConnection> m_editsConnection;
    std::unique_ptr<ExportWatchSettingsConnection> m_exportWatchSettings;
    std::unique_ptr<ExportWatchLinks> m_exportWatchLinks;
    std::unique_ptr<CardNotices> m_cardNotices;
    std::unique_ptr<HandoffLinks> m_handoffLinks;
    std::unique_ptr<AutomationLinks> m_automationLinks;
    std::unique_ptr<UnsplashStudioReadings> m_unsplashStudio;
    std::unique_ptr<TodaySurface> m_today;
    std::unique_ptr<AdventureSurface> m_adventure;
};

} // namespace quorvel
