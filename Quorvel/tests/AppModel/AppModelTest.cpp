/*
 * Drives a real AppModel on steerable fakes and checks how it wires its services, answers their
 * reports and lets go of them. LoggingServices is the factory the model takes its services from:
 * it gives ownership away, keeps raw pointers for the tests and gathers creations and recorded
 * calls in one ordered log. A typical test sets start values, calls build(), changes a fake,
 * reports the change and runs the event loop, because service reports are answered queued. Cloud
 * runs go to a separate process-wide list, cloudRuns(). The model has to be destroyed before the
 * factory it points to.
 */
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/KelvastApp/QuitGuard.h"
#include "Quorvel/Notifier/NotifierAnswers.h"
#include "Quorvel/OrganizeRun/OrganizeRunModel.h"
#include "Quorvel/OrganizeStores/LibraryMoveModel.h"
#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/ReminderScheduler/ReminderScheduler.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/WindowState/WindowState.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/RoadReports.h"
#include "ingest/CardScanner.h"
#include "library/LibraryDocument.h"
#include "platform/Notifications.h"
#include "sync/NightLog.h"
#include "tasks/LocalMetadataStore.h"
#include "testsupport/FakeVolumeTree.h"

#include <QFile>

#include <QDir>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QWindow>

namespace quorvel::testing {

/// Where the recording fakes write what they are asked, in order.
struct CallRecord {
    // Borrowed, not owned: LoggingServices points it at its own log, so the fakes share one list
    // and the order between services can be read from it. While it is null, note() drops the call.
    QStringList* calls = nullptr;
    void note(const QString& call) const
    {
        if (calls)
            calls->append(call);
    }
};

// Lets the test set the volumes by hand through its base class and still lets the base's rescan()
// run. What it adds is the log line, which shows what the protectedFolders hook answered at the
// moment of the scan.
class FakeVolumeMonitor : public SetVolumesMonitor {
public:
    /// Records the scan with the protected folders it would skip.
    void rescan() override
    {
        // A question mark stands for a scan made before the protectedFolders hook was set. The
        // wiring mistake then shows up as a readable difference in the log instead of a call
        // through an unset hook.
        record.note(QStringLiteral("VolumeMonitor.rescan protecting [%1]")
                        .arg(protectedFolders ? protectedFolders().join(QLatin1Char(',')) : QStringLiteral("?")));
        SetVolumesMonitor::rescan();
    }
    CallRecord record;
};

// Writes the store's state fields directly. None of the setters emits a signal, so a test that
// wants the model to react has to report the change afterwards, for example with
// reportLibraryScan() or CardRoad::followProtectedFolders().
class FakeLibraryStore : public LibraryStore {
public:
    // Offline keeps the folder: the library is known but its drive is not there. The status places
    // then still count it as complete, and the thumbnail stamps still run for it.
    void setOffline(const QString& folder)
    {
        m_folder = folder;
        m_state = State::offline;
    }
    // Changes the folder alone and leaves the state as it was. After setOffline() the store
    // therefore stays offline, which matters for the order of rows in table-driven tests.
    void setFolder(const std::optional<QString>& folder) { m_folder = folder; }
    void setTrips(const QList<kelvast::Trip>& trips) { m_trips = trips; }
    // The generation matters for cards: comparedSessions() copies it into each new session so that
    // the session counts as compared with this library. Call this before the volumes are reported,
    // or the sessions are stamped with the older number.
    void setReady(const QString& folder, qint64 generation)
    {
        m_folder = folder;
        m_state = State::ready;
        m_generation = generation;
    }
    void refresh() override
    {
        // Noted before the base class runs, so the entry stands at the place of the call even if
        // the refresh itself leads to further recorded calls.
        record.note(QStringLiteral("LibraryStore.refresh"));
        LibraryStore::refresh();
    }
    /// The tests set the store's state themselves; a volume report leaves it.
    void recheckAccess() override {}
    CallRecord record;
};

// Real Protection state with the actions cut off. The using declarations make the setters callable
// from the tests, while startCompare() and its neighbours below only leave a line in the log, so
// no comparison or recount starts on its own.
class FakeProtection : public Protection {
public:
    using Protection::Protection;
    using Protection::setBackupContents;
    using Protection::setCopies;
    using Protection::setOneDriveContents;
    using Protection::setPhase;
    // No value means the library has not been hashed yet, and an empty listing means it was hashed
    // and nothing was found. Several tests depend on passing one or the other.
    void setInventory(const std::optional<kelvast::Listing>& inventory) { setLibraryInventory(inventory); }
    // The base is not called in these four overrides. A test that needs the outcome of a
    // comparison sets copies or contents itself and then emits compared().
    void startCompare() override { record.note(QStringLiteral("Protection.startCompare")); }
    void recountCopies() override { record.note(QStringLiteral("Protection.recountCopies")); }
    void updateStatus() override { record.note(QStringLiteral("Protection.updateStatus")); }
    void restartIfLibraryChanged() override { record.note(QStringLiteral("Protection.restartIfLibraryChanged")); }
    /// A backup folder whose disk is connected or not.
    void setBackup(const QString& folder, bool available)
    {
        // Worked out before either value is overwritten. Setting the same folder with the same
        // availability again gives false, and no signal follows.
        const bool changed = m_available != available || backupFolder() != folder;
        m_available = available;
        {
            // Mutes this object while the base stores the folder. Without it a listener could be
            // told by setBackupFolder() as well as by the emit below, and hear of one change
            // twice.
            const QSignalBlocker quiet(this);
            setBackupFolder(folder);
        }
        // Runs after the inner scope has ended the blocking; with the blocker still alive the
        // signal would reach nobody. By now folder and availability are both in place, so a
        // listener reads a consistent pair.
        if (changed)
            emit backupChanged();
    }
    // Answers from the flag given to setBackup(), so the paths used in the tests need not exist on
    // disk.
    bool isBackupAvailable() override { return m_available; }
    CallRecord record;

private:
    bool m_available = false;
};

// Sets the connection state without calling onConnected or onSignedOut. Tests that want the
// model's answer to a sign-in or sign-out call those callbacks themselves.
class FakeOneDrive : public kelvast::OneDriveService {
public:
    void setState(State state) { m_state = state; }
    // The chosen folder wins over the default folder in what the places show; no value falls back
    // to the default one.
    void setChosenFolder(const std::optional<QString>& folder) { m_chosenFolder = folder; }
};

/// A card session that counts the card-flow steps it was asked to take.
class CountingCardSession : public CardSession {
public:
    using CardSession::CardSession;
    using CardSession::setContentChecks;
    using CardSession::setImporting;
    using CardSession::setResults;
    using CardSession::setVerifyProgress;
    /// The test states the comparison: the session's own one is dropped.
    void compared(qint64 generation)
    {
        // The session's own comparison is stopped before the generation is written, so the number
        // given by the test is the one that stands.
        stopComparison();
        setCheckedGeneration(generation);
    }
    /// Work the test pretends runs on the card.
    void running(std::shared_ptr<CancelFlag> import, std::shared_ptr<CancelFlag> verify)
    {
        // The test keeps its own shared pointers to the same flags. It can therefore still ask
        // whether the work was cancelled after the session has been destroyed.
        m_importCancel = std::move(import);
        m_verifyTask = std::move(verify);
    }
    /// The card flow's actions are counted, nothing is copied or read.
    void startImport() override { ++imports; }
    void verify() override { ++verifies; }
    // Counts requests, not finished imports. Because startImport() does nothing, the plan keeps
    // its open steps and a later callback asks for the import again.
    int imports = 0;
    int verifies = 0;
};

// Gives the tests the counting interface of a session they got from the card road. The pointer
// must not be null, and the session must come from LoggingServices::makeCardSession().
inline CountingCardSession& counting(CardSession* session)
{
    // An unchecked downcast. It holds because makeCardSession() below creates CountingCardSession
    // objects and nothing else; a factory that made another type would turn this into undefined
    // behaviour.
    return static_cast<CountingCardSession&>(*session);
}

/// What the fake cloud services were asked to do, in order.
inline QStringList& cloudRuns()
{
    // One list for the whole process, which outlives models, factories and tests. FollowUpTest
    // clears it in SetUp(); a test in another fixture that reads it would see the runs of earlier
    // tests.
    static QStringList runs;
    return runs;
}

// Has two different endings on purpose: the check finishes inside the call, while the securing run
// stays open until the test calls pendingDone. That makes the time between the work side and the
// further targets observable.
class FakeWorkCloud : public WorkCloudService {
public:
    void refresh(const kelvast::Listing& inventory, std::function<void()> done) override
    {
        // The number is the size of the inventory handed over. The four-photo inventory() of
        // StatusPlacesTest gives "work check 4".
        cloudRuns() << QStringLiteral("work check %1").arg(inventory.size());
        // Called before refresh() returns. The done callback may be empty, and calling an empty
        // std::function would throw.
        if (done)
            done();
    }
    void copy(const QString&, const kelvast::UploadSignals& uploadSignals, std::function<bool()>,
              std::function<void()> done) override
    {
        // The number is the count of ratings in the upload signals, which shows that the model
        // passed its current signals on: one rated recording gives "work secure 1".
        cloudRuns() << QStringLiteral("work secure %1").arg(uploadSignals.ratings.size());
        // Finishes later, as a real run would.
        pendingDone = std::move(done);
    }
    // The end of the latest copy(), kept for the test to call. A second copy() replaces it, so the
    // earlier run could then no longer be finished.
    std::function<void()> pendingDone;
    void setRouting(const kelvast::CloudRouting& routing) { m_routing = routing; }
    // No value means the work side was never listed; an empty listing means it was listed and
    // holds nothing. Places and extra inventories read the two differently.
    void setRemote(const std::optional<kelvast::Listing>& remote)
    {
        // Fills the listing and leaves the other members of the remote inventory empty. The type
        // is spelled out because both branches of the conditional have to give the same optional.
        m_remote = remote ? std::optional<kelvast::RemoteInventory>(kelvast::RemoteInventory{*remote, {}, {}, {}, {}})
                          : std::nullopt;
    }
};

// Adds no behaviour of its own: the accounts, connections and sign-out used in the tests are those
// of TeamService.
class FakeTeam : public TeamService {
public:
    using TeamService::TeamService;
};

// Both runs end inside the call and leave one line in cloudRuns(), so a test sees whether, and in
// which order, the model asked for them.
class FakeCloudTargets : public kelvast::CloudTargetsService {
public:
    void runCheck(const kelvast::Listing& inventory, const QString& folder, std::function<void()> done) override
    {
        // Holds the inventory size and the library folder, for example "targets check 4
        // /home/u/Bibliothek". Both are needed for this check, and the tests expect no line when
        // either one is absent.
        cloudRuns() << QStringLiteral("targets check %1 %2").arg(inventory.size()).arg(folder);
        if (done)
            done();
    }
    void runSecuring(const kelvast::SecuringValues&, const kelvast::UploadSignals&, kelvast::SecuringProgress,
                     std::function<void()> done) override
    {
        cloudRuns() << QStringLiteral("targets secure");
        if (done)
            done();
    }
    void setList(const QList<kelvast::CloudConnection>& list) { m_list = list; }
    void setStatus(const QString& id, const std::optional<kelvast::Listing>& remote)
    {
        // The index operator creates the status entry for an id that has none yet, so a target can
        // be given a listing without any earlier check.
        m_statuses[id].remote =
            remote ? std::optional(kelvast::RemoteInventory{*remote, {}, {}, {}, {}}) : std::nullopt;
    }
};

// Runs the real start() but takes the number of open steps from the test. The night run's organize
// state is derived from that number.
class FakeOrganizeWatcher : public OrganizeWatcher {
public:
    // Written directly and without a signal. Code that listens for changes has to be told through
    // openStepsChanged().
    int open = 0;
    int openSteps() const override { return open; }
    /// Records the start with the folders it was given to leave alone.
    void start() override
    {
        // Tells two kinds of absence apart: a question mark means the hook was not wired yet, a
        // dash means the hook was there and answered that no library folder is set.
        record.note(QStringLiteral("OrganizeWatcher.start protecting [%1] library %2")
                        .arg(protectedPaths ? protectedPaths().join(QLatin1Char(',')) : QStringLiteral("?"),
                             libraryPath ? libraryPath().value_or(QStringLiteral("-")) : QStringLiteral("?")));
        OrganizeWatcher::start();
    }
    CallRecord record;
};

// Replaces the effective ratings with a plain map while own, sidecar and camera ratings stay those
// of the base class. Values put in through rate() and values put in through setOwn() are therefore
// read by different functions.
class FakeRatings : public Ratings {
public:
    // Keys are raw strings and are not checked here. One test uses that to offer an absolute path
    // and one with a parent step and expects the model to drop both.
    QHash<QString, qint64> values;
    QHash<QString, qint64> effectiveRatings() const override { return values; }
    void rate(const QString& path, qint64 stars)
    {
        // The value goes in before setOwn() below makes the new revision. Anyone who reads the
        // ratings because of that revision already finds it.
        values.insert(path, stars);
        setOwn(own()); // an assignment of own ratings, also an equal one, is a new revision
    }
    void load(const QString& folder, const QList<kelvast::LibraryFile>& files) override
    {
        // The folder stands in the log line, so a test can see both that ratings were loaded and
        // for which library.
        record.note(QStringLiteral("Ratings.load ") + folder);
        Ratings::load(folder, files);
    }
    CallRecord record;
};

// Records the load and then lets the real store do it. With no library folder at the start the
// tests expect no such line.
class FakeWorkflow : public WorkflowStore {
public:
    void load(const QString& folder) override
    {
        record.note(QStringLiteral("WorkflowStore.load ") + folder);
        WorkflowStore::load(folder);
    }
    CallRecord record;
};

/// An edited-version index the test builds; it never builds one itself.
class SetEditedStore : public EditedStore {
public:
    // Left empty so that a library change cannot replace the index a test has set.
    void refresh(const QString&, const QList<kelvast::LibraryFile>&, const QList<kelvast::Trip>&, qint64) override {}
    void set(bool ready, const kelvast::EditedVersionIndex& index)
    {
        // The flag decides whether the index counts as known. Ready with an empty index means
        // there are no edits; not ready means nobody has looked yet, and the collection context
        // keeps the two apart.
        m_isReady = ready;
        m_index = index;
    }
};

/// Assignments the test lists.
class SetAssignments : public AssignmentService {
public:
    /// Personal entries with the summaries' status and material.
    void set(const QList<AssignmentSummary>& assignments)
    {
        // Builds the complete list first and hands it over in one setEntries() call, so the
        // listeners do not meet a half-filled board.
        QList<AssignmentEntry> made;
        for (const AssignmentSummary& summary : assignments) {
            // Each entry gets a new random id, so two calls with the same summaries make different
            // entries. A test that needs a known id has to create its assignment another way.
            AssignmentEntry entry = testing::titledEntry(QUuid::createUuid(), summary.title);
            entry.assignment.status = summary.status;
            entry.assignment.material = summary.material;
            made.append(entry);
        }
        setEntries(made);
    }
};

/// Notes whether the model it is attached to is already the running one.
inline QString attachedTo(QObject* model)
{
    // Gives "a model not yet running" when there is no current model as well as when another one
    // is current. The null check comes first so that a null argument is not reported as running
    // either.
    return AppModel::current() && AppModel::current() == model ? QStringLiteral("the running model")
                                                               : QStringLiteral("a model not yet running");
}

/// A service that records being attached to the model.
template <typename Service> class AttachRecording : public Service {
public:
    // The name is passed in because the wrapper works for whichever service type it is given and
    // cannot take the log text from the type.
    explicit AttachRecording(QString name) : m_name(std::move(name)) {}
    void attach(QObject* model) override
    {
        // Recorded before the base attaches, because the answer depends on the moment: it states
        // whether the model had already become the current one when it called.
        record.note(m_name + QStringLiteral(".attach to ") + attachedTo(model));
        Service::attach(model);
    }
    CallRecord record;

private:
    QString m_name;
};

/// The export watch, recording when the model starts it.
class StartRecordingWatch : public ExportWatchStore {
public:
    void start(ExportWatchModel* model) override
    {
        // The watch reads the running model's stores through the model's links.
        AppModel* running = AppModel::current();
        // Compares with the address of the model's links, not of the model, since the links are
        // what the watch is given. The null check keeps the function from following a model that
        // does not exist yet.
        record.note(QStringLiteral("ExportWatchStore.start with ")
                    + (running && model == &running->exportWatchLinks() ? QStringLiteral("the running model")
                                                                        : QStringLiteral("a model not yet running")));
        ExportWatchStore::start(model);
    }
    CallRecord record;
};

/// Hands out fakes the tests can steer; they record, in one list, the
/// services made and the calls the model makes on them.
class LoggingServices : public AppServices {
public:
    // The fakes hold a pointer to this list through their CallRecord, so the factory has to
    // outlive the model that owns them. Tests may clear the list between steps; the pointer stays
    // valid.
    QStringList log;
    /// The library folder the library store starts with.
    std::optional<QString> startFolder;
    // The pointers here and below are borrowed. Each is null until its make function has run, the
    // model owns the object, and after model.reset() the pointer is stale until another model is
    // built on this factory.
    FakeVolumeMonitor* monitor = nullptr;
    FakeLibraryStore* library = nullptr;
    FakeProtection* protection = nullptr;
    FakeOneDrive* oneDrive = nullptr;
    FakeWorkCloud* workCloud = nullptr;
    FakeCloudTargets* cloudTargets = nullptr;
    FakeTeam* team = nullptr;
    FakeRatings* ratings = nullptr;
    FakeOrganizeWatcher* organizeWatcher = nullptr;
    SetEditedStore* edited = nullptr;
    SetAssignments* assignments = nullptr;
    /// Applied to every new card session.
    std::function<void(CardSession&)> prepareSession;
    /// When set, the model gets a real monitor that scans with this and
    /// watches `watchedTable` (`monitor` stays null).
    VolumeMonitor::Scan realScan;
    std::optional<kelvast::platform::VolumeSources> watchedTable;

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override
    {
        log << QStringLiteral("VolumeMonitor");
        // The early return skips the fake, its log connection and the monitor pointer. A test that
        // sets realScan therefore has to reach the monitor through the model.
        if (realScan)
            return std::make_unique<VolumeMonitor>(realScan, watchedTable);
        auto made = std::make_unique<FakeVolumeMonitor>();
        made->record.calls = &log;
        // The raw pointer is taken before ownership leaves with the return. The other make
        // functions follow the same pattern.
        monitor = made.get();
        return made;
    }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        log << QStringLiteral("LibraryStore");
        auto made = std::make_unique<FakeLibraryStore>();
        made->record.calls = &log;
        // Set before the model receives the store, so the constructor already finds the folder and
        // wires protected folders and loading for it. Setting it after build() would be too late
        // for that.
        made->setFolder(startFolder);
        library = made.get();
        return made;
    }
    std::unique_ptr<kelvast::OneDriveService> makeOneDrive() override
    {
        log << QStringLiteral("OneDriveService");
        auto made = std::make_unique<FakeOneDrive>();
        oneDrive = made.get();
        return made;
    }
    std::unique_ptr<Ratings> makeRatings() override
    {
        log << QStringLiteral("Ratings");
        auto made = std::make_unique<FakeRatings>();
        made->record.calls = &log;
        ratings = made.get();
        return made;
    }
    std::unique_ptr<CardReleaseStore> makeReleases() override
    {
        log << QStringLiteral("CardReleaseStore");
        // The real release store is used and its creation merely logged, so the release tests
        // check the book and its stored form for real.
        return AppServices::makeReleases();
    }
    std::unique_ptr<WorkflowStore> makeWorkflow() override
    {
        log << QStringLiteral("WorkflowStore");
        auto made = std::make_unique<FakeWorkflow>();
        made->record.calls = &log;
        return made;
    }
    std::unique_ptr<EditedStore> makeEdited() override
    {
        // Adds no log entry, unlike most of its neighbours, so the creation of this store does not
        // appear in the expected start order. The same holds for the assignments below.
        auto made = std::make_unique<SetEditedStore>();
        edited = made.get();
        return made;
    }
    std::unique_ptr<AssignmentService> makeAssignments() override
    {
        auto made = std::make_unique<SetAssignments>();
        assignments = made.get();
        return made;
    }
    std::unique_ptr<ExportWatchStore> makeExportWatch() override
    {
        log << QStringLiteral("ExportWatchStore");
        auto made = std::make_unique<StartRecordingWatch>();
        made->record.calls = &log;
        return made;
    }
    std::unique_ptr<AutomationService> makeAutomation() override
    {
        log << QStringLiteral("AutomationService");
        // The wrapper is a real AutomationService that writes down when it was attached, which the
        // start-order test compares with the moment the model becomes current.
        auto made = std::make_unique<AttachRecording<AutomationService>>(QStringLiteral("AutomationService"));
        made->record.calls = &log;
        return made;
    }
    std::unique_ptr<WorkCloudService> makeWorkCloud() override
    {
        log << QStringLiteral("WorkCloudService");
        // Not connected to the log: the runs of this fake go to cloudRuns().
        auto made = std::make_unique<FakeWorkCloud>();
        workCloud = made.get();
        return made;
    }
    std::unique_ptr<kelvast::CloudTargetsService> makeCloudTargets() override
    {
        log << QStringLiteral("CloudTargetsService");
        auto made = std::make_unique<FakeCloudTargets>();
        cloudTargets = made.get();
        return made;
    }
    std::unique_ptr<OrganizeWatcher> makeOrganizeWatcher() override
    {
        log << QStringLiteral("OrganizeWatcher");
        auto made = std::make_unique<FakeOrganizeWatcher>();
        made->record.calls = &log;
        organizeWatcher = made.get();
        return made;
    }
    std::unique_ptr<Protection> makeProtection(LibraryStore& lib, kelvast::OneDriveService& oneDrive) override
    {
        log << QStringLiteral("Protection");
        // Needs the library store and OneDrive by reference, so the model must have made both
        // before it asks for this one and must keep them alive as long as it.
        auto made = std::make_unique<FakeProtection>(lib, oneDrive);
        made->record.calls = &log;
        protection = made.get();
        return made;
    }
    std::unique_ptr<NightUploadService> makeNightUpload(Protection& p) override
    {
        log << QStringLiteral("NightUploadService");
        // The real run; only the keep-awake token is counted instead of asked for.
        NightUploadService::Environment environment = NightUploadService::Environment::standard();
        // Replaces the request to keep the machine awake with a counter. The lambda holds a
        // pointer to this factory, so the factory must outlive the night service and its tokens.
        environment.keepAwake = [this](const QString&) -> kelvast::platform::SleepGuard::Token {
            ++nightGuards;
            // A shared pointer to nothing, used for its deleter: the deleter runs when the last
            // copy of the token goes, even though the pointer is null. Copies share one count, so
            // a token copied several times still counts as one.
            return std::shared_ptr<void>(nullptr, [this](void*) { --nightGuards; });
        };
        return std::make_unique<NightUploadService>(p, environment);
    }
    // Tokens handed out and not yet released: 1 while a night run is going and back to 0 once the
    // model is gone.
    int nightGuards = 0;
    std::unique_ptr<OrganizeCloudModel> makeOrganizeCloud(Protection& p, kelvast::OneDriveService& o) override
    {
        log << QStringLiteral("OrganizeCloudModel");
        return AppServices::makeOrganizeCloud(p, o);
    }
    std::unique_ptr<quorvel::TeamService> makeTeam(kelvast::OneDriveService& oneDrive) override
    {
        log << QStringLiteral("TeamService");
        auto made = std::make_unique<FakeTeam>(oneDrive);
        team = made.get();
        return made;
    }
    std::unique_ptr<CardSession> makeCardSession(const MountedVolume& volume, const kelvast::CameraCard& card,
                                                 LibraryStore& lib) override
    {
        // The volume name makes the entry countable per card. Filtering the log for "CardSession"
        // shows whether a second report made new sessions or kept the old ones.
        log << QStringLiteral("CardSession ") + volume.name;
        auto made = std::make_unique<CountingCardSession>(volume, card, lib);
        // Runs before the model gets the session, so the prepared comparison and results are there
        // when the card road first judges it. An empty hook leaves the session as it was
        // constructed.
        if (prepareSession)
            prepareSession(*made);
        return made;
    }
};

// Holds the factory and the model for one test. SetUp() makes a fresh factory but no model,
// because many tests must set stored defaults or start values before build().
class AppModelTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        services = std::make_unique<LoggingServices>();
    }
    void TearDown() override
    {
        // The model goes first because it was built on a raw pointer to the factory and owns fakes
        // that write into its log. The base class comes last, so both are gone when it takes its
        // own setup down.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    AppModel& build()
    {
        // The new model is constructed before the assignment destroys the old one. Tests that
        // build a second time therefore reset the model first, or two would be alive at once.
        model = std::make_unique<AppModel>(services.get());
        return *model;
    }
    /// A card with `recordings` photos of 1000 bytes each.
    static MountedVolume card(const QString& name, const QString& url, bool locked = false, int recordings = 3)
    {
        // With zero recordings the volume still has a card, only an empty one. That differs from a
        // volume whose card is not set, which gets no session.
        kelvast::CameraCard scanned;
        for (int i = 0; i < recordings; ++i) {
            kelvast::CardItem item;
            item.path = *kelvast::RelativePath::make(QStringLiteral("DCIM/100/IMG_%1.JPG").arg(i));
            item.kind = kelvast::MediaKind::photo;
            item.size = 1000;
            scanned.items.append(item);
        }
        // The id follows from the name, so the same name gives the same card again when it is
        // reinserted. Three recordings of 1000 bytes under the name EOS lead to the seen-card
        // entry "EOS|3|3000".
        return MountedVolume{url, name, QStringLiteral("UUID-") + name, locked, scanned, std::nullopt, std::nullopt};
    }
    /// Every new session counts as compared with the current library.
    void comparedSessions()
    {
        // The library is read when a session is made, not when this function is called. The
        // generation current at the time of the volume report is the one that counts.
        services->prepareSession = [this](CardSession& session) {
            counting(&session).compared(services->library->generation());
            // Files and bytes are set to match the card, for example 3 and 3000, because they are
            // part of the entry stored for seen cards.
            session.identity.files = session.card.items.size();
            session.identity.bytes = session.card.items.size() * 1000;
            // The same fixed signature for every prepared session. Tests about releases replace
            // the identity with one made from scanned files, since a changed signature is what
            // they check.
            session.identity.signature = QString(40, QLatin1Char('c'));
        };
    }

    /// Every card file lies in the library under the same name, checked byte
    /// for byte, and the comparison counted two places for each; answers the counts.
    QHash<kelvast::RelativePath, qint64> securedTwice(CardSession* session, const QList<kelvast::CardItem>& items)
    {
        QHash<kelvast::RelativePath, qint64> twice;
        QList<kelvast::ImportCheckResult> results;
        kelvast::CardSafety::Contents checks;
        for (const kelvast::CardItem& item : items) {
            // The library path is built from the file name alone, so items in different card
            // folders must not share a name. DCIM/100CANON/IMG_0001.JPG becomes
            // 2026/Alpen/IMG_0001.JPG.
            const auto at = *kelvast::RelativePath::make(QStringLiteral("2026/Alpen/") + item.path.name());
            results.append(kelvast::ImportCheckResult::alreadyThere(item, at));
            checks.insert(item.path, kelvast::CardSafety::ContentCheck::identical);
            // Two is the count the release needs. A later step lowers a single entry to 1 and
            // expects the release to be withdrawn.
            twice.insert(at, 2);
        }
        // The release rests on three facts set here: each file is found in the library, its
        // content is identical, and it lies in two places. The caller still has to start the
        // judging, for example with rejudgeReleases().
        counting(session).setResults(results);
        counting(session).setContentChecks(checks);
        services->protection->setCopies(twice);
        return twice;
    }

    // Declared before the model, so even without TearDown() the members are destroyed in the right
    // order, the model first.
    std::unique_ptr<LoggingServices> services;
    std::unique_ptr<AppModel> model;
};

// The log list is the contract for the start sequence. A new service, or a call moved forward in
// the constructor, changes this list, and then it has to be checked that everything the call needs
// is already wired.
TEST_F(AppModelTest, BuildsServicesAndWiresThemInTheFixedOrder)
{
    services->startFolder = QStringLiteral("/media/u/Archiv/Bibliothek");
    AppModel& built = build();
    // Every service is made before the first call into any of them; each
    // call finds what it needs already wired: the first scan knows the
    // folders it must leave alone, the organize watcher its folders, and the
    // automation bridge is attached before the model runs, and the export
    // watch is started last, with the model complete.
    EXPECT_EQ(services->log,
              (QStringList{"VolumeMonitor",
                           "LibraryStore",
                           "OneDriveService",
                           "Ratings",
                           "CardReleaseStore",
                           "WorkflowStore",
                           "ExportWatchStore",
                           "AutomationService",
                           "WorkCloudService",
                           "CloudTargetsService",
                           "OrganizeWatcher",
                           "Protection",
                           "NightUploadService",
                           "OrganizeCloudModel",
                           "TeamService",
                           "VolumeMonitor.rescan protecting [/media/u/Archiv/Bibliothek]",
                           "OrganizeWatcher.start protecting [/media/u/Archiv/Bibliothek] library "
                           "/media/u/Archiv/Bibliothek",
                           "Ratings.load /media/u/Archiv/Bibliothek",
                           "WorkflowStore.load /media/u/Archiv/Bibliothek",
                           "LibraryStore.refresh",
                           "AutomationService.attach to a model not yet running",
                           "ExportWatchStore.start with the running model"}));
    // Once the constructor has returned the model is the current one. Inside it this was not yet
    // so when the automation service was attached, but it was when the export watch started.
    EXPECT_EQ(AppModel::current(), &built);
    EXPECT_EQ(services->team->model, &built);
    // The OneDrive default folder takes the last part of the library path:
    // "/media/u/Archiv/Bibliothek" gives "Bibliothek".
    EXPECT_EQ(built.oneDrive().defaultFolder(), QStringLiteral("Bibliothek"));
    EXPECT_EQ(built.cardRoad().protectedPaths(), QStringList{QStringLiteral("/media/u/Archiv/Bibliothek")});
    EXPECT_TRUE(built.organizeWatcher().isStarted());

    // Without a library folder nothing is loaded for one, and OneDrive
    // mirrors into the default folder.
    model.reset();
    // A fresh factory after the model is gone, so the second log begins empty and has no start
    // folder.
    services = std::make_unique<LoggingServices>();
    AppModel& plain = build();
    // The filter catches the load lines of both the ratings and the workflow store.
    EXPECT_TRUE(services->log.filter(QStringLiteral(".load")).isEmpty());
    EXPECT_EQ(plain.oneDrive().defaultFolder(), QStringLiteral("Kelvast"));
    EXPECT_TRUE(plain.cardRoad().protectedPaths().isEmpty());
}

// Writes an assignment to disk first and then starts the model, to show that the assignments of
// the start library are read without further calls.
TEST_F(AppModelTest, TheAssignmentServiceHoldsThePersonalStoreOfTheStartLibrary)
{
    QTemporaryDir dir;
    services->startFolder = dir.filePath(QStringLiteral("Bibliothek"));
    kelvast::tasks::Assignment stored;
    stored.id = QUuid::createUuid();
    stored.title = QStringLiteral("Reel Alpen");
    stored.created = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);
    // Uses the same root function as the service, so writer and reader meet in one folder. The
    // repository is a temporary one; only the file it writes matters.
    kelvast::tasks::AssignmentRepository::solo(
        std::make_shared<kelvast::tasks::LocalMetadataStore>(AssignmentService::soloRootFor(*services->startFolder)))
        .create(stored);

    AppModel& built = build();
    EXPECT_EQ(built.assignments().model(), &built);
    // The entries arrive some time after the constructor returned, hence the wait. ASSERT is
    // needed because the next lines read the first entry, which would not exist if the wait
    // failed.
    ASSERT_TRUE(waitFor([&built] { return built.assignments().entries().size() == 1; }));
    EXPECT_EQ(built.assignments().entries()[0].assignment.title, QStringLiteral("Reel Alpen"));
    EXPECT_EQ(built.assignments().entries()[0].scope, AssignmentScope::solo());
    EXPECT_EQ(built.assignments().soloRoot(), AssignmentService::soloRootFor(*services->startFolder));
}

TEST_F(AppModelTest, TheBrandServiceHoldsTheStartLibraryAndAcceptsDraftsIntoItsAssignments)
{
    QTemporaryDir dir;
    services->startFolder = dir.filePath(QStringLiteral("Bibliothek"));
    // One metadata store serves both the brand and the draft, and both have to be on disk before
    // build() for the service to find them.
    const auto store =
        std::make_shared<kelvast::tasks::LocalMetadataStore>(BrandService::brandRootFor(*services->startFolder));
    const QDateTime created = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);
    kelvast::tasks::FolderRepository<kelvast::tasks::BrandProfile>::solo(store).create(
        kelvast::tasks::BrandProfile(QUuid::createUuid(), QStringLiteral("Nordlicht"), created));
    const kelvast::tasks::ContentDraft draft(QUuid::createUuid(), QStringLiteral("Reel vom Grat"),
                                             kelvast::tasks::AssignmentFormat::reel, created);
    kelvast::tasks::FolderRepository<kelvast::tasks::ContentDraft>::solo(store).create(draft);

    AppModel& built = build();
    EXPECT_EQ(built.brands().model(), &built);
    EXPECT_EQ(built.brands().root(), BrandService::brandRootFor(*services->startFolder));
    // Waits for both lists, since one could be filled before the other. Accepting the draft below
    // needs it to be loaded.
    ASSERT_TRUE(
        waitFor([&built] { return built.brands().brands().size() == 1 && built.brands().drafts().size() == 1; }));
    EXPECT_EQ(built.brands().activeBrands().constFirst().name, QStringLiteral("Nordlicht"));

    // The caller chooses the assignment's id, which lets the test look up exactly that entry
    // afterwards.
    const QUuid assignmentID = QUuid::createUuid();
    QFuture<kelvast::tasks::Assignment> accepted = built.brands().accept(draft.id, assignmentID);
    ASSERT_TRUE(waitFor([&accepted] { return accepted.isFinished(); }));
    // The future is already finished here, so this does not block. waitForFinished() passes on an
    // exception stored in the future, and that is what the line checks for.
    EXPECT_NO_THROW(accepted.waitForFinished());
    EXPECT_TRUE(built.assignments().entry(assignmentID));
}

TEST_F(AppModelTest, EveryServiceReportReachesTheModelAfterTheReportingCall)
{
    // One service report with the function that sends it and the model's expected answer, with
    // signal names first and calls on Protection after them.
    struct Row {
        const char* report;
        std::function<void(LoggingServices&)> send;
        /// What the model did in answer: a signal of its own or calls on the fakes.
        QStringList answer;
    };
    const QList<Row> rows{
        {"library changed",
         [](LoggingServices& s) { emit s.library->changed(); },
         {"libraryUpdated", "Protection.restartIfLibraryChanged"}},
        {"volumes reported", [](LoggingServices& s) { emit s.monitor->scanApplied({}); }, {"monitorChanged"}},
        {"comparison finished", [](LoggingServices& s) { emit s.protection->compared(); }, {"comparisonFinished"}},
        {"OneDrive connected", [](LoggingServices& s) { s.oneDrive->onConnected(); }, {"Protection.startCompare"}},
        // Forgetting the OneDrive results counts again and tells of a comparison.
        {"OneDrive signed out",
         [](LoggingServices& s) { s.oneDrive->onSignedOut(); },
         {"comparisonFinished", "Protection.recountCopies"}},
        {"work side changed", [](LoggingServices& s) { s.workCloud->onChange(); }, {"Protection.updateStatus"}},
        {"further targets changed",
         [](LoggingServices& s) { s.cloudTargets->onChange(); },
         {"Protection.recountCopies"}},
    };
    AppModel& built = build();
    // Clears out what the constructor queued, so that the answers to the start are not counted for
    // the first row.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(); // the first scan and library check
    QStringList heard;
    QObject::connect(&built, &AppModel::libraryUpdated, [&heard] { heard << QStringLiteral("libraryUpdated"); });
    QObject::connect(&built, &AppModel::monitorChanged, [&heard] { heard << QStringLiteral("monitorChanged"); });
    QObject::connect(&built, &AppModel::comparisonFinished,
                     [&heard] { heard << QStringLiteral("comparisonFinished"); });
    for (const Row& row : rows) {
        // Log and heard signals are emptied for each row, so a row sees nothing but its own
        // answer.
        services->log.clear();
        heard.clear();
        row.send(*services);
        // Checked straight after sending: both lists must still be empty. This proves that the
        // answer does not come from inside the service's own call.
        EXPECT_TRUE(heard.isEmpty() && services->log.isEmpty()) << row.report;
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(); // an answer may itself be queued
        // The signals are placed before the log lines whatever their order in time, so a row says
        // what happened but not which of the two kinds came first. The filter drops calls on other
        // fakes.
        EXPECT_EQ(heard + services->log.filter(QStringLiteral("Protection.")), row.answer) << row.report;
    }
}

// Follows one report closely: nothing changes during the emit, and a single pass of the event loop
// brings both the session and the signal. The queued delivery keeps the model from changing its
// sessions while the monitor is still in its call.
TEST_F(AppModelTest, CallbacksArriveQueuedNeverInsideTheCall)
{
    AppModel& built = build();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(); // first scan and first library check
    // The fake keeps the volumes and the emit below passes the same list, so the report and the
    // monitor's own state agree.
    services->monitor->setVolumes({card(QStringLiteral("EOS"), QStringLiteral("/media/u/EOS"))});
    QSignalSpy sessions(&built.cardRoad(), &CardRoad::sessionsChanged);
    emit services->monitor->scanApplied(services->monitor->volumes());
    EXPECT_EQ(sessions.count(), 0);
    EXPECT_TRUE(built.cardRoad().cardSessions().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(sessions.count(), 1);
    EXPECT_EQ(built.cardRoad().cardSessions().size(), 1);
}

TEST_F(AppModelTest, SecondInstanceMessageStandsOnce)
{
    // This test process holds the lock; the message is the one a second
    // process shows, kept once however often it is added.
    ASSERT_EQ(SupportFile::instanceLockState(), LockState::held);
    AppNotices::shared().addMessage(SupportFile::secondInstanceMessage());
    AppNotices::shared().addMessage(SupportFile::secondInstanceMessage());
    EXPECT_EQ(AppNotices::shared().messages().count(SupportFile::secondInstanceMessage()), 1);
    build();
    EXPECT_EQ(AppNotices::shared().messages().count(SupportFile::secondInstanceMessage()), 1);
}

// Four volumes lead to two sessions. Archiv is skipped because the library lies on it, Stick
// because it has no card, and B stays before A because the order of the report counts, not the
// alphabet.
TEST_F(AppModelTest, CardSessionsFollowTheVolumeOrderAndSkipProtectedVolumes)
{
    build();
    services->library->setReady(QStringLiteral("/media/u/Archiv/Bibliothek"), 1);
    const QList<MountedVolume> volumes{card(QStringLiteral("B"), QStringLiteral("/media/u/B")),
                                       card(QStringLiteral("Archiv"), QStringLiteral("/media/u/Archiv")),
                                       MountedVolume{QStringLiteral("/media/u/Stick"), QStringLiteral("Stick"),
                                                     std::nullopt, false, std::nullopt, std::nullopt, std::nullopt},
                                       card(QStringLiteral("A"), QStringLiteral("/media/u/A"))};
    reportVolumes(*model, volumes);
    QStringList names;
    for (CardSession* session : model->cardRoad().cardSessions())
        names << session->volume.name;
    EXPECT_EQ(names, (QStringList{"B", "A"}));
    // The same cards again keep their sessions.
    CardSession* first = model->cardRoad().cardSessions().first();
    reportVolumes(*model, volumes);
    // The same pointer means the same session, so progress and choices on a card survive a report
    // that brings nothing new.
    EXPECT_EQ(model->cardRoad().cardSessions().first(), first);
    // Two entries after two reports of two cards: the second report created none.
    EXPECT_EQ(services->log.filter(QStringLiteral("CardSession")).size(), 2);
}

TEST_F(AppModelTest, CardsAreAnnouncedOncePerMount)
{
    build();
    services->library->setReady(QStringLiteral("/home/u/Bilder/Bibliothek"), 4);
    comparedSessions();
    QSignalSpy announced(&model->cardRoad(), &CardRoad::cardAnnounced);
    const QList<MountedVolume> mounted{card(QStringLiteral("EOS"), QStringLiteral("/media/u/EOS"))};
    // The card is announced by the report; the direct call and the library scan that follow are
    // further occasions on which it must not be announced again.
    reportVolumes(*model, mounted);
    model->cardRoad().announceCards();
    reportLibraryScan(*model);
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(model->cardRoad().cardSheet(), model->cardRoad().cardSessions().first()); // a new card opens its sheet

    reportVolumes(*model, {}); // ejected
    // The sheet closes with its card, so it cannot keep pointing at a session that has ended.
    EXPECT_EQ(model->cardRoad().cardSheet(), nullptr);
    reportVolumes(*model, mounted); // inserted again
    EXPECT_EQ(announced.count(), 2);
    // Two announcements but one stored entry: the list holds known cards, not insertions. The
    // entry is made of name, number of files and bytes, here 3 files of 1000 bytes.
    EXPECT_EQ(defaults().array(QStringLiteral("seenCards")), (QVariantList{QStringLiteral("EOS|3|3000")}));
}

TEST_F(AppModelTest, CardWithoutRecordingsOrNotComparedIsNotAnnounced)
{
    build();
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 2);
    comparedSessions();
    QSignalSpy announced(&model->cardRoad(), &CardRoad::cardAnnounced);
    // A card with zero recordings is compared and gets a session, but there is nothing to
    // announce.
    reportVolumes(*model, {card(QStringLiteral("Leer"), QStringLiteral("/media/u/Leer"), false, 0)});
    EXPECT_EQ(announced.count(), 0);
    // Found recordings later: announced then.
    model->cardRoad().cardSessions().first()->card =
        card(QStringLiteral("Leer"), QStringLiteral("/media/u/Leer")).card.value();
    // announceCards() looks at the session's current card, so a session that was passed over
    // earlier is announced as soon as recordings are there.
    model->cardRoad().announceCards();
    EXPECT_EQ(announced.count(), 1);
}

TEST_F(AppModelTest, SeenCardsDropTheOldestFirst)
{
    QVariantList seen;
    // Fills the list to its limit of 200, so the one new card has to push an entry out.
    for (int i = 0; i < 200; ++i)
        seen << QStringLiteral("alt-%1").arg(i);
    defaults().setArray(QStringLiteral("seenCards"), seen);
    // With the wizard switched off the card is still remembered, but no sheet opens for it.
    defaults().setBool(QStringLiteral("wizardOnCard"), false);
    build();
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 1);
    comparedSessions();
    reportVolumes(*model, {card(QStringLiteral("NEU"), QStringLiteral("/media/u/NEU"))});
    const QVariantList stored = defaults().array(QStringLiteral("seenCards")).value_or(QVariantList{});
    ASSERT_EQ(stored.size(), 200);
    // "alt-0" is gone and "alt-1" has moved to the front, while the new card stands at the end:
    // 200 old entries plus one, minus the oldest.
    EXPECT_EQ(stored.first().toString(), QStringLiteral("alt-1"));
    EXPECT_EQ(stored.last().toString(), QStringLiteral("NEU|3|3000"));
    EXPECT_EQ(model->cardRoad().cardSheet(), nullptr); // the wizard is off
}

// The empty list in between stands for taking the card out. It makes the card road forget the
// announcement, so the next insertion is told again.
TEST_F(AppModelTest, LockedCardsAreAnnouncedOncePerMount)
{
    build();
    QSignalSpy locked(&model->cardRoad(), &CardRoad::lockedCardAnnounced);
    const QList<MountedVolume> volumes{card(QStringLiteral("GESPERRT"), QStringLiteral("/media/u/G"), true)};
    model->cardRoad().announceLockedVolumes(volumes);
    model->cardRoad().announceLockedVolumes(volumes);
    EXPECT_EQ(locked.count(), 1);
    model->cardRoad().announceLockedVolumes({});
    model->cardRoad().announceLockedVolumes(volumes);
    EXPECT_EQ(locked.count(), 2);
}

// Walks one card through its release and back. While an import runs nothing is released, then the
// release is written to the book and the defaults, and finally one lost copy takes it away again.
TEST_F(AppModelTest, ReleaseAndRevokeThroughTheBookForARealCardFolder)
{
    // A card as the camera wrote it, in a temporary folder.
    const QString root = tempPath(QStringLiteral("EOS_DIGITAL"));
    QDir().mkpath(root + QStringLiteral("/DCIM/100CANON"));
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.CR3"}) {
        QFile file(root + QStringLiteral("/DCIM/100CANON/") + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1234, 'k'));
    }
    const std::optional<kelvast::CameraCard> scanned = kelvast::CardScanner::scan(root);
    ASSERT_TRUE(scanned);
    // Guards the later steps: both file types have to be recognised, or the identity would
    // describe a different card.
    ASSERT_EQ(scanned->items.size(), 2);

    build();
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 7);
    comparedSessions();
    reportVolumes(*model, {card(QStringLiteral("EOS_DIGITAL"), root)});
    CardSession* session = model->cardRoad().cardSessions().first();
    // Keeps the session's id but takes files and signature from the scanned folder. The book looks
    // releases up by identity, so it has to match the contents that are compared later.
    session->identity =
        kelvast::CardIdentity::make(session->identity.id, QStringLiteral("EOS_DIGITAL"), scanned->items);
    QSignalSpy released(&model->cardRoad(), &CardRoad::cardReleased);

    const QHash<kelvast::RelativePath, qint64> twice = securedTwice(session, scanned->items);
    // The card already fulfils every condition for a release; the running import alone holds it
    // back.
    counting(session).setImporting(true);
    model->cardRoad().rejudgeReleases();
    EXPECT_TRUE(model->releases().book().releases.isEmpty()); // importing cards wait

    counting(session).setImporting(false);
    model->cardRoad().rejudgeReleases();
    ASSERT_EQ(released.count(), 1);
    EXPECT_TRUE(model->releases().book().release(session->identity));
    EXPECT_TRUE(model->setupCardSecured());
    EXPECT_EQ(defaults().boolean(QStringLiteral("setupCardSecured")), true);
    // Decodes the stored form and compares it with the book in memory, so a release also has to
    // survive a restart. The empty fallback turns a missing entry into a failed comparison instead
    // of an invalid access.
    EXPECT_EQ(CardReleaseBook::decoded(defaults().data(QStringLiteral("cardReleases")).value_or("")),
              model->releases().book());

    // Nothing changed since the last judging, so the release stays and the user is not told a
    // second time.
    model->cardRoad().rejudgeReleases(); // unchanged: no second notice
    EXPECT_EQ(released.count(), 1);

    // A file added on the card: another signature, the old release no longer counts.
    {
        // The inner scope closes the file before the rescan, so its three bytes are on disk when
        // the scanner looks.
        QFile extra(root + QStringLiteral("/DCIM/100CANON/IMG_0003.JPG"));
        ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
        extra.write("neu");
    }
    const auto rescanned = kelvast::CardScanner::scan(root);
    ASSERT_TRUE(rescanned);
    const kelvast::CardIdentity changed =
        kelvast::CardIdentity::make(session->identity.id, QStringLiteral("EOS_DIGITAL"), rescanned->items);
    // Same card id but one file more. A release speaks for the contents it was given for and not
    // for the card as such.
    EXPECT_FALSE(model->releases().book().release(changed));

    // The backup lost a copy: one place only, the release is taken back.
    QHash<kelvast::RelativePath, qint64> once = twice;
    // One file below two places is enough to withdraw the release of the whole card; which file it
    // is does not matter, as keys() of a hash has no fixed order.
    once[once.keys().first()] = 1;
    services->protection->setCopies(once);
    model->cardRoad().rejudgeReleases();
    EXPECT_TRUE(model->releases().book().releases.isEmpty());
    EXPECT_EQ(CardReleaseBook::decoded(defaults().data(QStringLiteral("cardReleases")).value_or("")),
              CardReleaseBook{});
}

/// Records what the model asks the notifier to post.
class RecordingNotifier : public Notifier {
public:
    // The base class wants a notification backend, so it gets one. The post functions overridden
    // below write to the list instead of passing anything on to it.
    RecordingNotifier() : Notifier(std::make_unique<kelvast::platform::Notifications>()) {}
    void postCardFoundNotice(const MountedVolume& card, const QList<kelvast::ImportCheckResult>&) override
    {
        calls << QStringLiteral("found ") + card.name;
    }
    void postAllowCardNotice(const QString& name) override { calls << QStringLiteral("allow ") + name; }
    void postSecuredNotice(int files, int failed) override
    {
        // The first number is the files secured, the second the failed ones, so onSecured(3, 1)
        // becomes "secured 3 1".
        calls << QStringLiteral("secured %1 %2").arg(files).arg(failed);
    }
    void postCardFreeNotice(const kelvast::CardRelease& release) override
    {
        calls << QStringLiteral("free ") + release.card.name;
    }
    void postNightNotice(const kelvast::NightLog& night) override
    {
        calls << QStringLiteral("night %1").arg(night.plannedFiles);
    }
    QStringList calls;
};

TEST_F(AppModelTest, TheModelTellsTheNotifierOfCardsReleasesSecuringAndTheNight)
{
    RecordingNotifier recorder;
    // The shared notifier is a global pointer to an object on this test's stack. It has to be set
    // before the model acts and cleared before the object goes.
    Notifier::setShared(&recorder);
    struct Restore {
        // Runs on every way out, also when an ASSERT leaves the test early. It is declared after
        // the recorder and thus destroyed before it, so the global pointer is not left pointing at
        // a dead object.
        ~Restore() { Notifier::setShared(nullptr); }
    } restore;

    const QString root = tempPath(QStringLiteral("EOS_DIGITAL"));
    QDir().mkpath(root + QStringLiteral("/DCIM/100CANON"));
    QFile file(root + QStringLiteral("/DCIM/100CANON/IMG_0001.JPG"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'k'));
    // QFile buffers its writes. Without the close the scan below could find an empty file.
    file.close();
    const std::optional<kelvast::CameraCard> scanned = kelvast::CardScanner::scan(root);
    ASSERT_TRUE(scanned);

    build();
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 7);
    comparedSessions();
    model->cardRoad().announceLockedVolumes({card(QStringLiteral("GESPERRT"), QStringLiteral("/media/u/G"), true)});
    reportVolumes(*model, {card(QStringLiteral("EOS_DIGITAL"), root)});
    CardSession* session = model->cardRoad().cardSessions().first();
    session->identity =
        kelvast::CardIdentity::make(session->identity.id, QStringLiteral("EOS_DIGITAL"), scanned->items);
    securedTwice(session, scanned->items);
    model->cardRoad().rejudgeReleases();
    // The model sets this callback when it is built. The check stops the test before an unset
    // function is called.
    ASSERT_TRUE(services->protection->onSecured);
    services->protection->onSecured(3, 1);
    ASSERT_TRUE(model->nightUpload().onFinished);
    // The log is handed to the night service's callback directly, without a real night run; the 4
    // comes back as the planned file count in "night 4".
    model->nightUpload().onFinished(kelvast::NightLog(QDateTime::currentDateTimeUtc(), 4, 400));

    // The order is that of the steps above: locked card, found card, release, securing, night. One
    // list for the different notices also shows that none of them was posted twice.
    EXPECT_EQ(
        recorder.calls,
        (QStringList{QStringLiteral("allow GESPERRT"), QStringLiteral("found EOS_DIGITAL"),
                     QStringLiteral("free EOS_DIGITAL"), QStringLiteral("secured 3 1"), QStringLiteral("night 4")}));
}

// Checks the rule twice per row, first as a pure function of phase and import, then read from a
// live model. Copying or an import asks; hashing and listing can be broken off without a question.
TEST_F(AppModelTest, QuitGuardAsksOnlyWhileCopyingOrImporting)
{
    struct Row {
        Protection::Phase phase;
        bool importing;
        bool asks;
    };
    const Row rows[] = {
        {Protection::Phase::idle, false, false},    {Protection::Phase::hashing, false, false},
        {Protection::Phase::listing, false, false}, {Protection::Phase::copying, false, true},
        {Protection::Phase::idle, true, true},      {Protection::Phase::hashing, true, true},
        {Protection::Phase::listing, true, true},   {Protection::Phase::copying, true, true},
    };
    build();
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 1);
    reportVolumes(*model, {card(QStringLiteral("EOS"), QStringLiteral("/media/u/EOS"))});
    for (const Row& row : rows) {
        EXPECT_EQ(QuitGuard::needsAsking(row.phase, row.importing), row.asks);
        services->protection->setPhase(row.phase);
        counting(model->cardRoad().cardSessions().first()).setImporting(row.importing);
        EXPECT_EQ(QuitGuard::needsAsking(model.get()), row.asks);
    }
    // Without a model there is nothing that quitting could interrupt, so it is allowed at once.
    EXPECT_FALSE(QuitGuard::needsAsking(nullptr));
    EXPECT_TRUE(QuitGuard::allowsQuit(nullptr, nullptr));
}

// Goes through two narrow views of the model: whether a card is in reach and whether files are
// moving. The later steps check that the values stay readable when the listener is gone and only
// the calls stop.
TEST_F(AppModelTest, TheCardInReachAndTheMovingFilesAreReadAndToldUntilTheListenerGoes)
{
    AppModel& built = build();
    CardInReachModel& adventure = built.cardRoad();
    // The two views belong to different objects: the card in reach is the card road's, the moving
    // files are the model's own.
    EXPECT_EQ(adventure.cardInReachObject(), &built.cardRoad());
    LibraryMoveModel& run = built.libraryMove();
    EXPECT_EQ(run.libraryMoveObject(), &built);
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 1);
    EXPECT_FALSE(adventure.cardInReach());
    EXPECT_FALSE(run.filesAreMoving());

    auto listener = std::make_unique<QObject>();
    int cardsTold = 0;
    int movingTold = 0;
    adventure.connectCardsInReachChanges(listener.get(), [&] { ++cardsTold; });
    run.connectFilesMovingChanges(listener.get(), [&] { ++movingTold; });

    reportVolumes(built, {card(QStringLiteral("EOS"), QStringLiteral("/media/u/EOS"))});
    ASSERT_TRUE(waitFor([&] { return adventure.cardInReach().has_value(); }));
    // The test asks for at least one call and no exact number, since one report may touch several
    // things the view depends on.
    EXPECT_GT(cardsTold, 0);
    CardSession* session = built.cardRoad().cardSessions().first();
    EXPECT_EQ(adventure.cardInReach()->volumeName, QStringLiteral("EOS"));
    EXPECT_EQ(adventure.cardInReach()->files, session->card.items.size());

    // A card's import, the copy to the second place: files are moving.
    int before = movingTold;
    // An import on one card is enough for files to count as moving. Right after the setter both
    // the reading and the call are checked, without running the event loop in between.
    counting(session).setImporting(true);
    EXPECT_TRUE(run.filesAreMoving());
    EXPECT_GT(movingTold, before);
    counting(session).setImporting(false);
    EXPECT_FALSE(run.filesAreMoving());
    before = movingTold;
    services->protection->setPhase(Protection::Phase::copying);
    EXPECT_TRUE(run.filesAreMoving());
    EXPECT_GT(movingTold, before);
    services->protection->setPhase(Protection::Phase::idle);
    EXPECT_FALSE(run.filesAreMoving());

    // Securing here plans the card's files into the adventure and opens its sheet.
    adventure.secureCardInto(QStringLiteral("2026/Alpen"));
    EXPECT_EQ(session->chosenTripFolder(), std::optional(QStringLiteral("2026/Alpen")));
    EXPECT_EQ(built.cardRoad().cardSheet(), session);

    // Destroying the listener is the only way used here to end the subscriptions; there is no
    // separate disconnect.
    listener.reset();
    const int cardsAfter = cardsTold;
    const int movingAfter = movingTold;
    counting(session).setImporting(true);
    counting(session).setImporting(false);
    reportVolumes(built, {});
    // Waits until the reading has changed, which shows that the volume report has really been
    // worked through. Only then do unchanged counters mean that nobody was told.
    ASSERT_TRUE(waitFor([&] { return !adventure.cardInReach(); }));
    EXPECT_EQ(cardsTold, cardsAfter);
    EXPECT_EQ(movingTold, movingAfter);
}

TEST_F(AppModelTest, StateIsReadFromTheDefaultsAndWrittenOnEveryAssignment)
{
    defaults().setString(QStringLiteral("realm"), QStringLiteral("work"));
    defaults().setString(QStringLiteral("usageMode"), QStringLiteral("teamClients"));
    // Written with a capital letter it is not one of the stored names, so the model falls back to
    // the secure workspace. The zoom of 9 below is outside its range and falls back to the
    // standard step.
    defaults().setString(QStringLiteral("workspace"), QStringLiteral("Marketing"));
    defaults().setInteger(QStringLiteral("gridZoom"), 9);
    AppModel& built = build();
    EXPECT_EQ(built.realm(), kelvast::Realm::work);
    EXPECT_EQ(built.usageMode(), kelvast::UsageMode::teamClients);
    EXPECT_EQ(built.workspace(), kelvast::Workspace::secure);
    EXPECT_EQ(built.gridZoom(), kelvast::GridZoom::standard());
    QSignalSpy changed(&built, &AppModel::realmChanged);
    // The key is removed while the model still holds the value. The next assignment is equal to
    // it, and so it shows that the setter writes even when it has nothing to announce.
    defaults().remove(QStringLiteral("realm"));
    built.setRealm(kelvast::Realm::work);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(defaults().string(QStringLiteral("realm")), QStringLiteral("work"));
    built.setRealm(kelvast::Realm::personal);
    EXPECT_EQ(changed.count(), 1);
}

} // namespace quorvel::testing

namespace quorvel::testing {

// Leftovers must not be swept while files are being written, because a file in the making could
// look like one. Copying and importing each hold the sweep back, and the next library scan makes
// up for it without a direct call.
TEST_F(AppModelTest, NoSweepWhileSecuringAndTheNextChangeSweeps)
{
    build();
    services->library->setReady(tempPath(QStringLiteral("bib")), 1);
    QDir().mkpath(tempPath(QStringLiteral("bib")));
    services->protection->setPhase(Protection::Phase::copying);
    model->sweepLeftovers(tempPath(QStringLiteral("bib")));
    // An empty set also means the folder was not marked as done, which is what allows the later
    // sweep.
    EXPECT_TRUE(model->swept().isEmpty());
    services->protection->setPhase(Protection::Phase::idle);
    reportVolumes(*model, {card(QStringLiteral("EOS"), QStringLiteral("/media/u/EOS"))});
    counting(model->cardRoad().cardSessions().first()).setImporting(true);
    model->sweepLeftovers(tempPath(QStringLiteral("bib")));
    EXPECT_TRUE(model->swept().isEmpty());
    counting(model->cardRoad().cardSessions().first()).setImporting(false);
    reportLibraryScan(*model);
    EXPECT_EQ(model->swept().size(), 1);
}

} // namespace quorvel::testing

namespace quorvel::testing {

TEST_F(AppModelTest, UploadSignalsAreCachedForThreeSecondsPerRatingsRevision)
{
    build();
    // Taken as a baseline because building the model may already have computed the signals.
    const int before = model->signalsComputations();
    model->uploadSignals(1000.0);
    // One second after the first call with unchanged ratings: the cached signals are used.
    model->uploadSignals(1001.0);
    EXPECT_EQ(model->signalsComputations(), before + 1);
    services->ratings->rate(QStringLiteral("2026/Alpen/a.jpg"), 4);
    // Only half a second later, yet computed again, because rate() made a new ratings revision.
    // Age and revision both have to fit for the cache to count.
    model->uploadSignals(1001.5);
    EXPECT_EQ(model->signalsComputations(), before + 2);
    // Exactly 3.0 seconds after the last computation at 1001.5, and already too old: the limit
    // itself no longer counts as fresh.
    model->uploadSignals(1004.5);
    EXPECT_EQ(model->signalsComputations(), before + 3);
}

// ---- where an adventure's recordings lie ------------------------------------

class StatusPlacesTest : public AppModelTest {
protected:
    // Makes fingerprints that differ in both size and hash. print(0) has size 1000 and forty times
    // the letter a, print(9) has size 1009 and forty times j.
    static kelvast::Fingerprint print(int n) { return kelvast::Fingerprint(1000 + n, QString(40, QChar(u'a' + n))); }
    // Takes the path out of the optional without a check, so the text must be a valid path
    // relative to the library.
    static kelvast::RelativePath rel(const QString& text) { return *kelvast::RelativePath::make(text); }
    static kelvast::LibraryFile file(const QString& text)
    {
        kelvast::LibraryFile made;
        made.path = rel(text);
        return made;
    }
    /// An adventure with four photos a … d (hashed as prints 0 … 3) and one unhashed video.
    static kelvast::Trip trip()
    {
        kelvast::Trip made;
        made.folder = QStringLiteral("2026/Alpen");
        for (const char* name : {"a", "b", "c", "d"})
            made.photos.append(file(QStringLiteral("2026/Alpen/%1.jpg").arg(QLatin1String(name))));
        // The video is in the adventure but not in inventory(). It therefore stays out of the
        // coverage, which counts to 4 and not to 5.
        made.videos.append(file(QStringLiteral("2026/Alpen/neu.mp4")));
        return made;
    }
    static kelvast::Listing inventory()
    {
        kelvast::Listing listing;
        int n = 0;
        for (const char* name : {"a", "b", "c", "d"})
            listing.insert(rel(QStringLiteral("2026/Alpen/%1.jpg").arg(QLatin1String(name))), print(n++));
        // Numbers run in the order of the names, so a.jpg has print(0) and d.jpg print(3). The
        // coverage rows rely on this match.
        return listing;
    }
    static QStringList names(const QList<AppModel::Place>& places)
    {
        QStringList out;
        for (const AppModel::Place& place : places)
            out << place.name;
        return out;
    }
    static kelvast::CloudRouting routingTo(kelvast::RealmSet realms)
    {
        // Starts from the standard routing and changes only the default realms, so a comparison
        // with routingTo() also covers the untouched rest.
        kelvast::CloudRouting routing = kelvast::CloudRouting::standard();
        routing.defaultRealms = std::move(realms);
        return routing;
    }
};

TEST_F(StatusPlacesTest, UnhashedAdventureShowsLibraryCompleteAndEveryOtherPlaceNotCompared)
{
    build();
    services->library->setReady(QStringLiteral("/media/anna/Reise/Bibliothek"), 1);
    // Not hashed and hashed with nothing found must look the same here: in both cases no recording
    // of the adventure can be compared.
    for (const bool hashed : {false, true}) {
        services->protection->setInventory(hashed ? std::optional<kelvast::Listing>(kelvast::Listing{}) : std::nullopt);
        const auto places = model->today().statusPlaces(trip());
        // The order of places is fixed and the tests below use it as an index: 0 is the library, 1
        // the backup, 2 OneDrive. Further targets and the work place follow.
        ASSERT_EQ(names(places), (QStringList{"Bibliothek", "Backup", "OneDrive"}));
        // The library counts as complete without a comparison, because the adventure is read from
        // it. It has a fraction but no coverage numbers.
        EXPECT_EQ(places[0],
                  (AppModel::Place{"Bibliothek", QString::fromUtf8("Reise \u00B7 Bibliothek"), 1.0,
                                   kelvast::StationState::complete(), std::nullopt}));
        EXPECT_EQ(places[1],
                  (AppModel::Place{"Backup", "noch nicht eingerichtet", std::nullopt, kelvast::StationState::offline(),
                                   std::nullopt}));
        EXPECT_EQ(places[2],
                  (AppModel::Place{"OneDrive", "nicht verbunden", std::nullopt, kelvast::StationState::offline(),
                                   std::nullopt}));
    }
    // With a backup folder set but nothing hashed the backup says why.
    services->protection->setBackupContents(QSet<kelvast::Fingerprint>{print(0)});
    // The contents are known but the inventory is empty, so the text depends on the disk:
    // connected gives "noch nicht verglichen", unplugged gives "nicht angesteckt".
    services->protection->setBackup(QStringLiteral("/media/anna/Sicherung/Kopie"), true);
    EXPECT_EQ(model->today().statusPlaces(trip())[1].detail, "noch nicht verglichen");
    services->protection->setBackup(QStringLiteral("/media/anna/Sicherung/Kopie"), false);
    EXPECT_EQ(model->today().statusPlaces(trip())[1].detail, "nicht angesteckt");
    // An adventure without folder and files must not count as completely backed up, although
    // nothing of it is absent from the backup.
    EXPECT_EQ(model->today().statusPlaces(kelvast::Trip{})[1].state, kelvast::StationState::offline());
}

TEST_F(StatusPlacesTest, LibraryDetailNamesTheDriveAndFolderOrSaysItIsUnplugged)
{
    build();
    struct Row {
        std::optional<QString> folder;
        bool offline;
        QString detail;
    };
    // A folder under /home is named after the computer and one under /media after its drive. The
    // offline row has to stay last, because setFolder() does not bring the store back from
    // offline.
    const QList<Row> rows{
        {QStringLiteral("/home/anna/Bilder/Bibliothek"), false, QString::fromUtf8("Dieser Rechner \u00B7 Bibliothek")},
        {QStringLiteral("/media/anna/Reise/Fotos"), false, QString::fromUtf8("Reise \u00B7 Fotos")},
        {std::nullopt, false, QString()},
        {QStringLiteral("/media/anna/Reise/Fotos"), true, QString::fromUtf8("nicht angesteckt \u00B7 zuletzt gesehen")},
    };
    for (const Row& row : rows) {
        // The folder may be read without a check here, since the offline row has one. The row
        // without a folder goes through setFolder().
        if (row.offline)
            services->library->setOffline(*row.folder);
        else
            services->library->setFolder(row.folder);
        const AppModel::Place library = model->today().statusPlaces(trip()).first();
        EXPECT_EQ(library.detail, row.detail);
        EXPECT_EQ(library.state, kelvast::StationState::complete());
        EXPECT_EQ(library.fraction, 1.0);
    }
}

TEST_F(StatusPlacesTest, BackupCoverageGivesFractionAndStateAndCountsRepetitions)
{
    build();
    services->protection->setInventory(inventory());
    // The disk is unplugged for all rows. The numbers come from the last comparison, so they can
    // still be shown, together with the drive and folder names.
    services->protection->setBackup(QStringLiteral("/media/anna/Sicherung/Kopie"), false);
    struct Row {
        QSet<kelvast::Fingerprint> contents;
        double fraction;
        kelvast::StationState state;
        qint64 have;
    };
    const QList<Row> rows{
        {{print(0), print(1), print(2)}, 0.75, kelvast::StationState::partial(0.75), 3},
        {{}, 0.0, kelvast::StationState::missing(), 0},
        {{print(0), print(1), print(2), print(3)}, 1.0, kelvast::StationState::complete(), 4},
    };
    for (const Row& row : rows) {
        services->protection->setBackupContents(row.contents);
        const AppModel::Place backup = model->today().statusPlaces(trip())[1];
        EXPECT_EQ(backup.detail, QString::fromUtf8("Sicherung \u00B7 Kopie")) << "compared before, unplugged now";
        EXPECT_EQ(backup.fraction, row.fraction);
        EXPECT_EQ(backup.state, row.state);
        EXPECT_EQ(backup.coverage, (kelvast::PlaceCoverage{row.have, 4}));
    }
    // Two recordings with equal content count twice.
    kelvast::Listing twins = inventory();
    // Replaces the fingerprints of a.jpg and b.jpg by one shared value, so the adventure now has
    // two files with the same content.
    twins.insert(rel(QStringLiteral("2026/Alpen/a.jpg")), print(9));
    twins.insert(rel(QStringLiteral("2026/Alpen/b.jpg")), print(9));
    services->protection->setInventory(twins);
    services->protection->setBackupContents(QSet<kelvast::Fingerprint>{print(9)});
    // The backup holds this content once, but both recordings are covered by it: 2 of 4. Counting
    // distinct contents would give 1 and show a file as unprotected that is not.
    EXPECT_EQ(model->today().statusPlaces(trip())[1].coverage, (kelvast::PlaceCoverage{2, 4}));
}

TEST_F(StatusPlacesTest, OneDriveShowsTheChosenOrDefaultFolderOnceCompared)
{
    build();
    services->protection->setInventory(inventory());
    // Connected but without known contents: the place exists, and yet no fraction can be given
    // until the comparison has brought them.
    services->oneDrive->setState(kelvast::OneDriveService::State::connected);
    services->oneDrive->setDefaultFolder(QStringLiteral("Bibliothek"));
    EXPECT_EQ(model->today().statusPlaces(trip())[2].detail, "noch nicht verglichen");
    services->protection->setOneDriveContents(QSet<kelvast::Fingerprint>{print(0)});
    AppModel::Place oneDrive = model->today().statusPlaces(trip())[2];
    EXPECT_EQ(oneDrive.detail, "Bibliothek");
    // One of the four prints lies in OneDrive, 1 / 4 = 0.25.
    EXPECT_EQ(oneDrive.state, kelvast::StationState::partial(0.25));
    services->oneDrive->setChosenFolder(QStringLiteral("Fotos/Kelvast"));
    EXPECT_EQ(model->today().statusPlaces(trip())[2].detail, "Fotos/Kelvast");
    // Signing in is not connected yet, so the known contents are not shown, even though they are
    // still there.
    services->oneDrive->setState(kelvast::OneDriveService::State::signingIn);
    EXPECT_EQ(model->today().statusPlaces(trip())[2].detail, "nicht verbunden");
}

TEST_F(StatusPlacesTest, ConnectionsAndTheWorkPlaceFollowTheRouting)
{
    build();
    services->protection->setInventory(inventory());
    const kelvast::CloudConnection privat{QStringLiteral("cloud-1"),
                                          kelvast::CloudProvider::googleDrive,
                                          kelvast::Realm::personal,
                                          {},
                                          {},
                                          QStringLiteral("Fotos"),
                                          std::nullopt};
    const kelvast::CloudConnection firma{QStringLiteral("cloud-2"),
                                         kelvast::CloudProvider::dropbox,
                                         kelvast::Realm::work,
                                         {},
                                         {},
                                         QStringLiteral("Team/Fotos"),
                                         std::nullopt};
    services->cloudTargets->setList({privat, firma});
    // The file has another name and folder in the cloud. It still covers b.jpg, because places
    // compare the content and not the path.
    services->cloudTargets->setStatus(QStringLiteral("cloud-2"), kelvast::Listing{{rel("x/y/z.jpg"), print(1)}});
    services->workCloud->setRemote(kelvast::Listing{{rel("x/y/a.jpg"), print(0)}, {rel("x/y/b.jpg"), print(1)}});

    struct Row {
        kelvast::RealmSet realms;
        bool target;
        QStringList names;
    };
    // Two rules meet in these rows: the realm of the routing picks the connections, and the work
    // place appears only if the work realm is routed and a target is set.
    const QList<Row> rows{
        {{kelvast::Realm::personal}, true, {"Bibliothek", "Backup", "OneDrive", "Google Drive"}},
        {{kelvast::Realm::work}, false, {"Bibliothek", "Backup", "OneDrive", "Dropbox"}},
        {{kelvast::Realm::work}, true, {"Bibliothek", "Backup", "OneDrive", "Dropbox", "Arbeit"}},
        {{kelvast::Realm::personal, kelvast::Realm::work},
         true,
         {"Bibliothek", "Backup", "OneDrive", "Google Drive", "Dropbox", "Arbeit"}},
    };
    // The last row leaves both realms and the target in place. The detailed checks after the loop
    // depend on that.
    for (const Row& row : rows) {
        services->workCloud->setRouting(routingTo(row.realms));
        services->workCloud->setTarget(
            row.target ? std::optional<kelvast::CloudTarget>(kelvast::CloudTarget{
                kelvast::Realm::work, "acc", kelvast::DriveLocation::drive("drive"), "Projekte", "Firma"})
                       : std::nullopt);
        EXPECT_EQ(names(model->today().statusPlaces(trip())), row.names);
    }
    const auto places = model->today().statusPlaces(trip());
    // This connection was given no listing, so it says that nothing was compared. An empty listing
    // would have to read as missing instead.
    EXPECT_EQ(places[3],
              (AppModel::Place{"Google Drive", "noch nicht verglichen", std::nullopt, kelvast::StationState::offline(),
                               std::nullopt}));
    EXPECT_EQ(places[4],
              (AppModel::Place{"Dropbox", "Team/Fotos", 0.25, kelvast::StationState::partial(0.25),
                               kelvast::PlaceCoverage{1, 4}}));
    // The work listing holds print(0) and print(1), that is 2 of the 4 hashed photos.
    EXPECT_EQ(places[5],
              (AppModel::Place{"Arbeit", "Projekte", 0.5, kelvast::StationState::partial(0.5),
                               kelvast::PlaceCoverage{2, 4}}));
}

// ---- work side and realms ---------------------------------------------------

class WorkSideTest : public StatusPlacesTest {
protected:
    static kelvast::CloudAccount account(const QString& id, kelvast::CloudAccountKind kind)
    {
        return kelvast::CloudAccount{id, QStringLiteral("Anna"), QStringLiteral("anna@example.org"), kind};
    }
    // The argument links the project to an adventure folder; no value means a project that belongs
    // to none. Each call makes a new id.
    static kelvast::team::TeamConnection project(const std::optional<QString>& adventure)
    {
        return kelvast::team::TeamConnection{QUuid::createUuid(),
                                             "acc",
                                             kelvast::DriveLocation::drive("drive"),
                                             "Laufwerk",
                                             "Projekte",
                                             "Messe",
                                             adventure};
    }
    // The direction comes from the side it starts on: from local it goes up to the cloud, from
    // remote it is a copy back into the library. Source and destination share one path.
    static kelvast::Transfer upload(const QString& path, kelvast::Side from)
    {
        kelvast::Transfer transfer;
        transfer.from = from;
        transfer.source = rel(path);
        transfer.destination = rel(path);
        return transfer;
    }
};

TEST_F(WorkSideTest, TeamNeedsAWorkAccountOrAProjectAndDecidesTheActiveRealm)
{
    build();
    // The chosen realm stays work during all rows. What changes is whether a team exists that
    // makes it usable.
    model->setRealm(kelvast::Realm::work);
    struct Row {
        QList<kelvast::CloudAccount> accounts;
        QList<kelvast::team::TeamConnection> connections;
        bool hasTeam;
    };
    const QList<Row> rows{
        {{}, {}, false},
        {{account("default", kelvast::CloudAccountKind::personal)}, {}, false},
        {{account("firma", kelvast::CloudAccountKind::work)}, {}, true},
        {{}, {project(std::nullopt)}, true},
    };
    for (const Row& row : rows) {
        services->team->setAccounts(kelvast::CloudAccountList{row.accounts});
        services->team->setConnections(row.connections);
        EXPECT_EQ(model->hasTeam(), row.hasTeam);
        // activeRealm() falls back to personal while no team exists, but the stored choice is not
        // rewritten. It is back as soon as an account or a project appears.
        EXPECT_EQ(model->activeRealm(), row.hasTeam ? kelvast::Realm::work : kelvast::Realm::personal);
    }
}

TEST_F(WorkSideTest, AProjectLinkedToTheAdventureAddsTheWorkRealm)
{
    build();
    services->workCloud->setRouting(routingTo({kelvast::Realm::personal}));
    EXPECT_EQ(model->sidebarRows().realmsOfAdventure("2026/Alpen"), (kelvast::RealmSet{kelvast::Realm::personal}));
    // The first project belongs to another adventure. It makes sure that the link is looked up by
    // folder and that having any project at all is not enough.
    services->team->setConnections({project(QStringLiteral("2026/Messe")), project(QStringLiteral("2026/Alpen"))});
    EXPECT_EQ(model->sidebarRows().realmsOfAdventure("2026/Alpen"),
              (kelvast::RealmSet{kelvast::Realm::personal, kelvast::Realm::work}));
    EXPECT_EQ(model->sidebarRows().realmsOfAdventure("2026/Wald"), (kelvast::RealmSet{kelvast::Realm::personal}));
}

TEST_F(WorkSideTest, RemovingTheTargetsAccountDropsTheWorkTarget)
{
    build();
    const kelvast::CloudTarget target{kelvast::Realm::work, "firma", kelvast::DriveLocation::drive("drive"), "Projekte",
                                      "Firma"};
    // The target belongs to the account "firma". Only the removal of exactly this account may
    // clear it.
    services->workCloud->setTarget(target);
    // Another account, a sign-in (no id) and an empty id leave the target.
    services->team->onAccountsChange(QStringLiteral("andere"));
    services->team->onAccountsChange(std::nullopt);
    services->team->onAccountsChange(QString());
    // The event loop has to run before the check. Otherwise a target that was wrongly dropped by a
    // queued answer would still look untouched.
    QCoreApplication::processEvents();
    EXPECT_EQ(services->workCloud->target(), target);

    // Signing the account out reaches the work side after the call returned.
    services->team->setAccounts(kelvast::CloudAccountList{{account("firma", kelvast::CloudAccountKind::work)}});
    services->team->signOut(QStringLiteral("firma"));
    // The team service has already forgotten the account, while the work side still has its
    // target. The two agree again after the event loop has run.
    EXPECT_FALSE(services->team->accounts().account(QStringLiteral("firma")));
    EXPECT_EQ(services->workCloud->target(), target);
    QCoreApplication::processEvents();
    EXPECT_FALSE(services->workCloud->target().has_value());
}

TEST_F(WorkSideTest, HooksAnswerFromTheModelAndNeutrallyWhenItIsGone)
{
    build();
    services->workCloud->setRouting(routingTo({kelvast::Realm::work}));
    services->workCloud->setRemote(kelvast::Listing{{rel("2026/Alpen/a.jpg"), print(0)}});
    // The two connections differ in realm and in whether they have a listing. Only c2 gets one, so
    // only c2 can add to the extra inventories.
    services->cloudTargets->setList(
        {kelvast::CloudConnection{
             "c1", kelvast::CloudProvider::box, kelvast::Realm::personal, {}, {}, "Fotos", std::nullopt},
         kelvast::CloudConnection{"c2",
                                  kelvast::CloudProvider::googleDrive,
                                  kelvast::Realm::work,
                                  {},
                                  {},
                                  "Fotos",
                                  std::nullopt,
                                  QStringLiteral("Drive")}});
    services->cloudTargets->setStatus("c2", kelvast::Listing{{rel("2026/Alpen/b.jpg"), print(1)}});

    EXPECT_EQ(services->cloudTargets->routing(), routingTo({kelvast::Realm::work}));
    // The work side's listing comes first, then those of the further targets. The connection
    // without a listing adds no empty entry.
    EXPECT_EQ(services->protection->extraInventories(),
              (QList<kelvast::Listing>{{{rel("2026/Alpen/a.jpg"), print(0)}}, {{rel("2026/Alpen/b.jpg"), print(1)}}}));
    // Everything goes to work only: library uploads are held back from the
    // personal OneDrive, copies back into the library are not.
    EXPECT_FALSE(services->protection->cloudUploadAdmission().admits(upload("2026/Alpen/a.jpg", kelvast::Side::local)));
    // The filter looks at uploads only. A copy from OneDrive back into the library moves nothing
    // to a place where it should not be, so the routing does not hold it back.
    EXPECT_TRUE(services->protection->cloudUploadAdmission().admits(upload("2026/Alpen/a.jpg", kelvast::Side::remote)));
    services->workCloud->setRouting(routingTo({kelvast::Realm::personal, kelvast::Realm::work}));
    EXPECT_TRUE(services->protection->cloudUploadAdmission().admits(upload("2026/Alpen/a.jpg", kelvast::Side::local)));

    // Copies of the functions, because the fakes that own them are destroyed with the model. A
    // callback still held elsewhere, as these copies are, must be callable afterwards.
    const auto routing = services->cloudTargets->routing;
    const auto context = services->cloudTargets->context;
    const auto inventories = services->protection->extraInventories;
    const auto filter = services->protection->cloudUploadAdmission;
    model.reset();
    // The answers without a model change nothing for the caller: standard routing, an empty
    // context, no inventories, and a filter that lets everything through.
    EXPECT_EQ(routing(), kelvast::CloudRouting::standard());
    EXPECT_EQ(context(), kelvast::CloudRouting::Context{});
    EXPECT_TRUE(inventories().isEmpty());
    EXPECT_TRUE(filter().admits(upload("2026/Alpen/a.jpg", kelvast::Side::local)));
}

// ---- preview warm-up --------------------------------------------------------

class PreviewWarmupTest : public StatusPlacesTest {
protected:
    /// An adventure "2026/<name>" with photos and videos, captured on the given day of March (none: undated).
    static kelvast::Trip adventure(const QString& name, std::optional<int> day, int photos = 1, int videos = 0)
    {
        kelvast::Trip made;
        made.folder = QStringLiteral("2026/") + name;
        for (int i = 0; i < photos + videos; ++i) {
            // Photos come first and the numbering goes on through the videos. Two photos and one
            // video give 0.jpg, 1.jpg and 2.mp4.
            const bool photo = i < photos;
            const kelvast::LibraryFile f =
                file(made.folder
                     + QStringLiteral("/%1.%2").arg(i).arg(photo ? QStringLiteral("jpg") : QStringLiteral("mp4")));
            (photo ? made.photos : made.videos).append(f);
            kelvast::MediaFacts facts;
            // The index becomes the minute after ten o'clock, so the recordings of one adventure
            // are in a fixed order in time. This works for fewer than 60 recordings.
            if (day)
                facts.captured = QDateTime(QDate(2026, 3, *day), QTime(10, i), Qt::UTC);
            // Facts are stored for undated recordings as well, just without a capture time. The
            // adventure is then known but has no date.
            made.facts.insert(f.path, facts);
        }
        return made;
    }
    void record(bool answer)
    {
        // Replaces the loading of previews. With answer set each request is finished at once;
        // without it the request stays open in the pending list, and the test decides when the
        // image arrives.
        model->previewRequest = [this, answer](const QString& path, double side, QObject*, std::function<void()> done) {
            requests.append({path, side});
            if (answer)
                done();
            else
                pending.append(std::move(done));
        };
    }
    void settle()
    {
        // A fixed number of passes, used to show that nothing more happens. It is no replacement
        // for waitFor(), since work on other threads may take longer than these passes.
        for (int i = 0; i < 200; ++i)
            QCoreApplication::processEvents();
    }
    /// The warm-up's requests are made on the pool: waits until it ended.
    void warmedUp()
    {
        // ASSERT in a helper leaves the helper and not the test, so the test's own checks still
        // follow after a timeout.
        ASSERT_TRUE(waitFor([this] { return !model->isWarmingPreviews(); }));
    }
    /// Waits until `count` requests were made.
    void requested(qsizetype count)
    {
        ASSERT_TRUE(waitFor([this, count] { return requests.size() >= count; }));
    }
    // Path and edge length in the order they were asked for; the order is the main thing the tests
    // check.
    QList<std::pair<QString, double>> requests;
    QList<std::function<void()>> pending;
};

TEST_F(PreviewWarmupTest, CoversInEverySizeComeBeforeTheNewestAdventuresGrid)
{
    build();
    settle(); // the library change of the start has run
    record(true);
    QList<kelvast::Trip> trips;
    for (int i = 0; i < 10; ++i)
        trips.append(
            adventure(QStringLiteral("T%1").arg(i), i == 3 ? std::optional<int>() : std::optional<int>(i + 1)));
    // The newest adventure, captured on the 28th, stands in the middle of the list. Its grid can
    // therefore not be picked by position.
    trips[6] = adventure(QStringLiteral("T6"), 28, 2, 1);
    services->library->setTrips(trips);
    services->library->setReady(QStringLiteral("/lib"), 5);
    reportLibraryScan(*model);
    warmedUp();

    // Ten covers in five sizes are 50 requests, then the three recordings of T6 for the grid: 53.
    ASSERT_EQ(requests.size(), 53);
    for (int i = 0; i < 50; ++i) {
        // Runs through the five sizes of one adventure before the next one begins: request 7 is
        // the third size of T1, since 7 % 5 = 2 and 7 / 5 = 1.
        EXPECT_EQ(requests[i].second, AppModel::coverSides[i % 5]);
        EXPECT_TRUE(requests[i].first.startsWith(QStringLiteral("/lib/2026/T%1/").arg(i / 5)))
            << requests[i].first.toStdString();
    }
    EXPECT_EQ(requests.mid(50),
              (QList<std::pair<QString, double>>{
                  {"/lib/2026/T6/0.jpg", 220}, {"/lib/2026/T6/1.jpg", 220}, {"/lib/2026/T6/2.mp4", 220}}));
    EXPECT_FALSE(model->isWarmingPreviews());
}

TEST_F(PreviewWarmupTest, UndatedAdventuresAreNeverNewestAndAnEmptyLibraryAsksNothing)
{
    build();
    record(true);
    services->library->setTrips({adventure("Alt", std::nullopt), adventure("Neu", 2), adventure("Auch", std::nullopt)});
    model->warmPreviews(QStringLiteral("/lib"));
    warmedUp();
    // Three covers in five sizes plus the single recording of the dated adventure: 3 * 5 + 1 = 16.
    // Undated ones get their covers but are passed over as the newest.
    ASSERT_EQ(requests.size(), 16);
    EXPECT_EQ(requests.last(), (std::pair<QString, double>{"/lib/2026/Neu/0.jpg", 220}));

    requests.clear();
    services->library->setTrips({});
    model->warmPreviews(QStringLiteral("/lib"));
    // An empty library has to end the warm-up too, otherwise the running flag would stay set.
    warmedUp();
    settle();
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_FALSE(model->isWarmingPreviews());
}

TEST_F(PreviewWarmupTest, ALibraryChangeCancelsTheRunningWarmupBeforeItsNextImage)
{
    build();
    // Requests are left unanswered, so the warm-up stands still at its first image and can be
    // interrupted there.
    record(false);
    services->library->setTrips({adventure("Alt", 1)});
    model->warmPreviews(QStringLiteral("/lib"));
    requested(1);
    settle();
    // Even after many passes there is just one request: the next image is asked for when the
    // previous one has arrived.
    ASSERT_EQ(requests.size(), 1);
    ASSERT_TRUE(model->isWarmingPreviews());

    services->library->setTrips({adventure("Neu", 2)});
    model->warmPreviews(QStringLiteral("/lib"));
    // Lets the cancelled warm-up go on. It has to notice the cancellation now and must not ask for
    // another image of the old library.
    pending.takeFirst()(); // the old warm-up's image arrives late
    requested(2);
    settle();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1], (std::pair<QString, double>{"/lib/2026/Neu/0.jpg", 40}));
    // Answers one image at a time. The wait ends either with the next request or with the end of
    // the warm-up, since the last image is followed by no further request.
    while (!pending.isEmpty()) {
        const qsizetype before = requests.size();
        pending.takeFirst()();
        ASSERT_TRUE(waitFor([&] { return requests.size() > before || !model->isWarmingPreviews(); }));
    }
    // One request of the cancelled run, then five cover sizes and one grid image for the new
    // adventure.
    EXPECT_EQ(requests.size(), 1 + 6);
    for (const auto& request : requests.mid(1))
        EXPECT_TRUE(request.first.startsWith("/lib/2026/Neu/"));
    EXPECT_FALSE(model->isWarmingPreviews());
}

TEST_F(PreviewWarmupTest, ALibraryChangeCollectsTheEditedFilesOfEveryAdventure)
{
    build();
    settle();
    kelvast::Trip alpen = adventure("Alpen", 1, 2);
    kelvast::Trip wald = adventure("Wald", 2, 1, 1);
    // The facts are copied out, changed and put back, so the capture time of the recording is kept
    // and only the edited mark is added.
    const auto markEdited = [](kelvast::Trip& trip, const kelvast::RelativePath& path) {
        kelvast::MediaFacts facts = trip.facts.value(path);
        facts.isEdited = true;
        trip.facts.insert(path, facts);
    };
    markEdited(alpen, rel("2026/Alpen/1.jpg"));
    markEdited(wald, rel("2026/Wald/1.mp4"));
    services->library->setTrips({alpen, wald});
    reportLibraryScan(*model);
    // Collected over all adventures, from photos and videos alike.
    EXPECT_EQ(model->editedPaths(), (QSet<kelvast::RelativePath>{rel("2026/Alpen/1.jpg"), rel("2026/Wald/1.mp4")}));
    services->library->setTrips({wald});
    reportLibraryScan(*model);
    // The set is made anew with each library change. Adding to the old one would keep the edited
    // file of the adventure that is gone.
    EXPECT_EQ(model->editedPaths(), (QSet<kelvast::RelativePath>{rel("2026/Wald/1.mp4")}));
}

} // namespace quorvel::testing

// ---- comparison follow-ups, single copies, card sessions --------------------

namespace quorvel::testing {

class FollowUpTest : public WorkSideTest {
protected:
    void SetUp() override
    {
        WorkSideTest::SetUp();
        // The list lives longer than a test, so it has to be emptied here for the exact
        // comparisons below to hold.
        cloudRuns().clear();
    }
    void settle()
    {
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
    }
    static kelvast::Trip adventureWithEdit()
    {
        kelvast::Trip made;
        made.folder = QStringLiteral("2026/Alpen");
        for (const char* name : {"a.jpg", "a-bearbeitet.jpg"}) {
            const kelvast::LibraryFile f = file(QStringLiteral("2026/Alpen/") + QLatin1String(name));
            made.photos.append(f);
            kelvast::MediaFacts facts;
            // The mark comes from the file name, but the model reads it from the facts. Only
            // a-bearbeitet.jpg is edited.
            facts.isEdited = QLatin1String(name).contains(QLatin1String("bearbeitet"));
            made.facts.insert(f.path, facts);
        }
        return made;
    }
    static kelvast::CameraCard cardWith(const QStringList& names)
    {
        kelvast::CameraCard made;
        for (const QString& name : names) {
            kelvast::CardItem item;
            item.path = rel(QStringLiteral("DCIM/100/") + name);
            item.kind = kelvast::MediaKind::photo;
            item.size = 10;
            made.items.append(item);
        }
        return made;
    }
};

TEST_F(FollowUpTest, AFinishedComparisonAdvancesAskedCardsAndStartsTheCloudChecksOnlyWhenThereIsSomethingToCheck)
{
    build();
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 1);
    comparedSessions();
    const QList<MountedVolume> volumes{card(QStringLiteral("A"), QStringLiteral("/media/u/A")),
                                       card(QStringLiteral("B"), QStringLiteral("/media/u/B"))};
    services->monitor->setVolumes(volumes);
    reportVolumes(*model, volumes);
    // The sessions follow the order of the volumes, so index 0 is card A and index 1 card B.
    auto* asked = static_cast<CountingCardSession*>(model->cardRoad().cardSessions().at(0));
    auto* other = static_cast<CountingCardSession*>(model->cardRoad().cardSessions().at(1));
    // Both cards have files the library lacks; only the asked one is copied.
    for (CountingCardSession* session : {asked, other})
        session->setResults({kelvast::ImportCheckResult::missing(session->card.items.first())});
    // Setting results does not change the plan. replan() turns the absent file into a step, and
    // without a step the follow-up would have nothing to import.
    asked->replan();
    other->replan();
    ASSERT_FALSE(asked->plan().steps.isEmpty());
    // This wish is the only difference between the two cards, and it alone lets the follow-up copy
    // files without another question.
    asked->setWantsRelease(true);

    // Nothing to compare against: no task starts.
    reportComparison(*model);
    settle();
    // The asked card is advanced although there is no inventory: cards and cloud checks depend on
    // different conditions.
    EXPECT_EQ(asked->imports, 1);
    EXPECT_EQ(other->imports, 0);
    EXPECT_TRUE(asked->wantsRelease());
    EXPECT_TRUE(cloudRuns().isEmpty());
    EXPECT_TRUE(model->releases().book().releases.isEmpty());

    // An inventory, a work target and one further target: both checks run, after the call returned.
    services->protection->setInventory(inventory());
    services->workCloud->setTarget(
        kelvast::CloudTarget{kelvast::Realm::work, "firma", kelvast::DriveLocation::drive("drive"), "Projekte", "F"});
    services->cloudTargets->setList({kelvast::CloudConnection{
        "c1", kelvast::CloudProvider::box, kelvast::Realm::personal, {}, {}, "Fotos", std::nullopt}});
    // Both runs must wait for the event loop. The emptiness check after this line would fail if
    // the checks started inside the report.
    reportComparison(*model);
    EXPECT_TRUE(cloudRuns().isEmpty());
    settle();
    EXPECT_EQ(cloudRuns(), (QStringList{"work check 4", "targets check 4 /home/u/Bibliothek"}));

    // Without a library folder the further targets have nothing to check.
    cloudRuns().clear();
    // The work side needs only the inventory and a target, the further targets also need the
    // library folder. So one run drops out and the other stays.
    services->library->setFolder(std::nullopt);
    reportComparison(*model);
    settle();
    EXPECT_EQ(cloudRuns(), (QStringList{"work check 4"}));
}

TEST_F(FollowUpTest, CheckingTheCloudTargetsAfterATargetWasAddedNeedsAListAnInventoryAndAFolder)
{
    // Inventory and folder are there from the beginning, so the empty target list is the one thing
    // that stops the first call.
    build();
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 1);
    services->protection->setInventory(inventory());
    CloudTargetsModel* targets = model->setupFaces().cloudTargets;
    // No target yet: nothing runs.
    targets->checkTargets();
    settle();
    EXPECT_TRUE(cloudRuns().isEmpty());

    // The new-target sheet saved one and asks for the check itself.
    services->cloudTargets->setList({kelvast::CloudConnection{
        "c1", kelvast::CloudProvider::folder, kelvast::Realm::personal, {}, {}, "Fotos", QStringLiteral("/mnt/z")}});
    targets->checkTargets();
    // Also a check asked for directly by the sheet is queued and does not run within the caller's
    // function.
    EXPECT_TRUE(cloudRuns().isEmpty());
    settle();
    EXPECT_EQ(cloudRuns(), (QStringList{"targets check 4 /home/u/Bibliothek"}));
}

TEST_F(FollowUpTest, AFinishedComparisonReachesItsListenerWithCopiesAndReleasesCurrent)
{
    build();
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 1);
    comparedSessions();
    // The capture copies the hook set by comparedSessions() before it is replaced, and the new one
    // calls it first. Its identity is then overwritten with one that fits the single file.
    services->prepareSession = [this, prepare = services->prepareSession](CardSession& session) {
        prepare(session);
        const kelvast::CardItem item = session.card.items.first();
        session.identity = kelvast::CardIdentity::make(session.identity.id, session.volume.name, {item});
        counting(&session).setResults({kelvast::ImportCheckResult::alreadyThere(item, rel("2026/Alpen/a.jpg"))});
        counting(&session).setContentChecks({{item.path, kelvast::CardSafety::ContentCheck::identical}});
    };
    // One recording, so that the single checked item stands for the whole card and it can be
    // released.
    reportVolumes(*model, {card(QStringLiteral("EOS"), QStringLiteral("/media/u/EOS"), false, 1)});
    kelvast::Trip alpen;
    alpen.folder = QStringLiteral("2026/Alpen");
    alpen.photos = {file(QStringLiteral("2026/Alpen/a.jpg")), file(QStringLiteral("2026/Alpen/b.jpg"))};
    services->protection->setInventory(
        kelvast::Listing{{rel("2026/Alpen/a.jpg"), print(0)}, {rel("2026/Alpen/b.jpg"), print(1)}});
    services->protection->setBackup(QStringLiteral("/media/u/Sicherung/Kopie"), true);

    // What a places view would show when it hears of the comparison.
    QStringList heard;
    QSignalSpy copiesChanged(services->protection, &Protection::copiesChanged);
    // The listener reads everything at the moment of the signal. If copies or releases were
    // brought up to date after it, old numbers would be recorded here.
    QObject::connect(model.get(), &AppModel::comparisonFinished, [&] {
        heard << QStringLiteral("single copies %1, backup %2, released %3")
                     .arg(model->singleCopyCount(alpen).value_or(-1))
                     .arg(model->today().statusPlaces(alpen)[1].fraction.value_or(-1))
                     .arg(model->releases().book().releases.size());
    });
    services->protection->setBackupContents(QSet<kelvast::Fingerprint>{print(0)});
    // a.jpg lies in two places, b.jpg in one. The first makes the card's release possible, the
    // second is the single copy that is counted.
    services->protection->setCopies(
        QHash<kelvast::RelativePath, qint64>{{rel("2026/Alpen/a.jpg"), 2}, {rel("2026/Alpen/b.jpg"), 1}});
    services->protection->setCopies(
        QHash<kelvast::RelativePath, qint64>{{rel("2026/Alpen/a.jpg"), 2}, {rel("2026/Alpen/b.jpg"), 1}});
    EXPECT_EQ(copiesChanged.count(), 2); // the same counts again are no change
    emit services->protection->compared();
    EXPECT_TRUE(heard.isEmpty()); // never inside the controller's call
    settle();
    // The single copy is b.jpg, the backup holds one of the two contents, 1 / 2 = 0.5, and the
    // card is released because its file lies in two places.
    EXPECT_EQ(heard, QStringList{QStringLiteral("single copies 1, backup 0.5, released 1")});
}

TEST_F(FollowUpTest, SingleCopyCountIsNoneBeforeAComparisonAndCountsFilesInFewerThanTwoPlaces)
{
    build();
    kelvast::Trip trip;
    trip.folder = QStringLiteral("2026/Alpen");
    for (int i = 0; i < 10; ++i)
        trip.photos.append(file(QStringLiteral("2026/Alpen/%1.jpg").arg(i)));
    for (int i = 0; i < 2; ++i)
        trip.videos.append(file(QStringLiteral("2026/Alpen/%1.mp4").arg(i)));
    // Before a comparison the number is unknown. A zero would tell the user that everything lies
    // in two places.
    EXPECT_EQ(model->singleCopyCount(trip), std::nullopt);

    QHash<kelvast::RelativePath, qint64> copies;
    for (const kelvast::LibraryFile& f : trip.photos + trip.videos)
        copies.insert(f.path, 2);
    // The count at 1 means that the library holds the sole copy, so this file is the first to be
    // counted.
    copies[trip.photos.first().path] = 1;
    services->protection->setCopies(copies);
    EXPECT_EQ(model->singleCopyCount(trip), 1);
    copies.remove(trip.photos.last().path); // not counted at all: only in the library
    services->protection->setCopies(copies);
    // A file the comparison has no entry for counts as a single copy as well: one with the count 1
    // and one without an entry make 2.
    EXPECT_EQ(model->singleCopyCount(trip), 2);
    services->protection->setCopies(QHash<kelvast::RelativePath, qint64>{});
    // Compared, but nothing found elsewhere: all 10 photos and 2 videos are single copies.
    EXPECT_EQ(model->singleCopyCount(trip), 12);
}

TEST_F(FollowUpTest, FreshUploadSignalsTakeValidRatingsAndTheEditedFiles)
{
    build();
    services->ratings->rate(QStringLiteral("2026/Alpen/a.jpg"), 5);
    // An absolute path, and below it one with a parent step. Neither can become a relative library
    // path, so both ratings have to disappear from the signals.
    services->ratings->rate(QStringLiteral("/etc/passwd"), 3);
    services->ratings->rate(QStringLiteral("2026/../geheim.jpg"), 2);
    services->ratings->rate(QStringLiteral("2026/Alpen/b.jpg"), -1);
    kelvast::Trip trip = adventureWithEdit();
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 1);
    services->library->setTrips({trip});
    reportLibraryScan(*model);

    const UploadSignals fresh = model->freshUploadSignals();
    // The rating of -1 stays in: paths are checked here, not values.
    EXPECT_EQ(fresh.ratings,
              (QHash<kelvast::RelativePath, qint64>{{rel("2026/Alpen/a.jpg"), 5}, {rel("2026/Alpen/b.jpg"), -1}}));
    EXPECT_EQ(fresh.edited, (QSet<kelvast::RelativePath>{rel("2026/Alpen/a-bearbeitet.jpg")}));
    EXPECT_TRUE(fresh.deadlines.isEmpty());
    EXPECT_EQ(model->routingContext().ratings, fresh.ratings);
}

TEST_F(FollowUpTest, FreshUploadSignalsCarryTheSuggestedRejects)
{
    build();
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 1);
    reportLibraryScan(*model);
    // The library change attached the reject service to the library.
    EXPECT_EQ(model->rejects().storeURL(),
              SupportFile::url(QStringLiteral("rejects"), QStringLiteral("/home/u/Bibliothek")));
    // Three cases: a suspicion on a recording that also has a rating, one on an unrated recording,
    // and an entry without a reason.
    model->rejects().setFound({{QStringLiteral("2026/Alpen/a.jpg"), {kelvast::RejectReason::blurry}},
                               {QStringLiteral("2026/Alpen/b.jpg"), {kelvast::RejectReason::lensCap}},
                               {QStringLiteral("2026/Alpen/c.jpg"), {}}});
    // A rating of 3 speaks for the recording, so the suggestion for a.jpg is set aside. Only b.jpg
    // remains, because c.jpg has no reason for a rejection.
    services->ratings->setOwn({{QStringLiteral("2026/Alpen/a.jpg"), 3}});
    EXPECT_EQ(model->freshUploadSignals().rejected, QSet<kelvast::RelativePath>{rel("2026/Alpen/b.jpg")});
}

TEST_F(FollowUpTest, SecureWorkRunsTheWorkSideThenTheFurtherTargetsAndReportsOnceAtTheEnd)
{
    build();
    services->ratings->rate(QStringLiteral("2026/Alpen/a.jpg"), 4);
    int finished = 0;
    services->protection->secureWork(kelvast::SecuringValues{}, {}, [&finished] { ++finished; });
    // The work side starts inside the call. The further targets follow when it has finished.
    EXPECT_EQ(cloudRuns(), (QStringList{"work secure 1"}));
    settle();
    EXPECT_EQ(cloudRuns(), (QStringList{"work secure 1"})); // never both at once
    EXPECT_EQ(finished, 0);
    // Ends the work run by hand. The fake keeps it open until then, and the settle() before this
    // line had enough time to show a run started too early.
    services->workCloud->pendingDone();
    settle();
    EXPECT_EQ(cloudRuns(), (QStringList{"work secure 1", "targets secure"}));
    EXPECT_EQ(finished, 1);

    const auto hook = services->protection->secureWork;
    model.reset();
    // Without a model nothing can be secured, but the callback still has to be called, or the
    // caller would wait for its end for ever.
    hook(kelvast::SecuringValues{}, {}, [&finished] { ++finished; });
    EXPECT_EQ(finished, 2);
}

TEST_F(FollowUpTest, SecureWorkStopsBeforeTheFurtherTargetsOnceTheRunWasCancelled)
{
    build();
    bool cancelled = false;
    kelvast::SecuringValues values;
    // Asks the variable each time, so the test can cancel in the middle of a run. The variable has
    // to outlive the calls that use this function.
    values.isCancelled = [&cancelled] { return cancelled; };
    int finished = 0;
    services->protection->secureWork(values, {}, [&finished] { ++finished; });
    EXPECT_EQ(cloudRuns(), (QStringList{"work secure 0"}));
    cancelled = true; // paused while the work side ran
    services->workCloud->pendingDone();
    settle();
    EXPECT_EQ(cloudRuns(), (QStringList{"work secure 0"}));
    // A cancelled run reports its end as well, and once, just like a complete one.
    EXPECT_EQ(finished, 1);

    // Cancelled before it began: neither side runs.
    services->protection->secureWork(values, {}, [&finished] { ++finished; });
    settle();
    EXPECT_EQ(cloudRuns(), (QStringList{"work secure 0"}));
    // The count rises although no side ran, so a caller can rely on the callback in this case too.
    EXPECT_EQ(finished, 2);
}

TEST_F(FollowUpTest, OnAMeteredNetworkThatWaitsTheFurtherTargetsGetNoUploads)
{
    build();
    kelvast::SyncPlan plan;
    // One transfer from each side. uploadCount() counts the one from the local side, hence the 1
    // in the checks below.
    plan.transfers = {upload("2026/Alpen/a.jpg", kelvast::Side::local),
                      upload("2026/Alpen/b.jpg", kelvast::Side::remote)};
    services->protection->network().apply(true, false, false);
    EXPECT_EQ(services->cloudTargets->admit(plan).uploadCount(), 1);
    // Only the second value differs from the call before. Together with the setting written next
    // it stops the uploads; neither would do so alone.
    services->protection->network().apply(true, true, false);
    defaults().setString(QStringLiteral("cloudMeteredUploads"), QStringLiteral("wait"));
    const kelvast::SyncPlan admitted = services->cloudTargets->admit(plan);
    // The whole plan is empty, including the transfer that starts on the remote side.
    EXPECT_TRUE(admitted.transfers.isEmpty());
    defaults().setString(QStringLiteral("cloudMeteredUploads"), QStringLiteral("everything"));
    EXPECT_EQ(services->cloudTargets->admit(plan).uploadCount(), 1);

    const auto admit = services->cloudTargets->admit;
    model.reset();
    // Without a model nobody can say whether to wait, so the plan comes back unchanged.
    EXPECT_EQ(admit(plan), plan);
}

TEST_F(FollowUpTest, TheSameCardKeepsItsSessionAndAChangedCardGetsANewOne)
{
    build();
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 1);
    MountedVolume volume = card(QStringLiteral("EOS"), QStringLiteral("/media/u/EOS"));
    volume.card = cardWith({"IMG_1.JPG"});
    reportVolumes(*model, {volume});
    CardSession* first = model->cardRoad().cardSessions().first();
    // Serves as a mark on the session. If it is still there after the next report, the session was
    // kept and not made anew in an equal form.
    counting(first).setVerifyProgress(CardSession::VerifyProgress{2, 5});
    reportVolumes(*model, {volume});
    EXPECT_EQ(model->cardRoad().cardSessions().first(), first);
    EXPECT_EQ(model->cardRoad().cardSessions().first()->verifyProgress(), (CardSession::VerifyProgress{2, 5}));
    // One file more on the same volume. Results and progress of the old contents no longer apply,
    // so a new session without progress is expected.
    volume.card = cardWith({"IMG_1.JPG", "IMG_2.JPG"});
    reportVolumes(*model, {volume});
    ASSERT_EQ(model->cardRoad().cardSessions().size(), 1);
    EXPECT_NE(model->cardRoad().cardSessions().first(), first);
    EXPECT_EQ(model->cardRoad().cardSessions().first()->card, *volume.card);
    EXPECT_FALSE(model->cardRoad().cardSessions().first()->verifyProgress().has_value());
}

TEST_F(FollowUpTest, ALibraryChosenOnACardStopsThatCardsWorkAndDropsItsSession)
{
    build();
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 1);
    reportVolumes(*model,
                  {card(QStringLiteral("EOS"), QStringLiteral("/media/u/EOS")),
                   card(QStringLiteral("GoPro"), QStringLiteral("/media/u/GoPro"))});
    CardSession* onCard = model->cardRoad().cardSessions().first();
    auto import = std::make_shared<CancelFlag>();
    auto verify = std::make_shared<CancelFlag>();
    // Gives the session two tasks that seem to run. Both flags are also held by the test, which is
    // why they can be read after the session is gone.
    counting(onCard).running(import, verify);
    counting(onCard).setVerifyProgress(CardSession::VerifyProgress{1, 2});
    onCard->setWantsRelease(true);
    QSignalSpy sessionsChanged(&model->cardRoad(), &CardRoad::sessionsChanged);

    // The library now lies on the card itself. The whole card becomes a protected volume and may
    // no longer be treated as a source to import from.
    services->library->setFolder(QStringLiteral("/media/u/EOS/Bibliothek"));
    model->cardRoad().followProtectedFolders();
    EXPECT_TRUE(import->isCancelled());
    EXPECT_TRUE(verify->isCancelled());
    ASSERT_EQ(model->cardRoad().cardSessions().size(), 1);
    EXPECT_EQ(model->cardRoad().cardSessions().first()->volume.name, QStringLiteral("GoPro"));
    // One signal for the dropped session, not one for each cancelled task.
    EXPECT_EQ(sessionsChanged.count(), 1);

    // The same folder again changes nothing.
    model->cardRoad().followProtectedFolders();
    EXPECT_EQ(sessionsChanged.count(), 1);
    EXPECT_EQ(model->cardRoad().protectedPaths(), QStringList{QStringLiteral("/media/u/EOS/Bibliothek")});
}

} // namespace quorvel::testing

// ---- window state -------------------------------------------------------------

namespace quorvel::testing {

TEST_F(AppModelTest, AWorkSetupIsWrittenBeforeTheUsageModeItLeadsTo)
{
    using kelvast::WorkSetup;
    struct Row {
        WorkSetup setup;
        kelvast::UsageMode mode;
    };
    // The setup decides the mode: clients matter when working alone or in both ways, a team
    // without clients is plain team, and in the last row the third value leads to backup only,
    // whatever else is chosen.
    const Row rows[] = {
        {WorkSetup{WorkSetup::Who::alone, {WorkSetup::Kind::clients}, false}, kelvast::UsageMode::soloClients},
        {WorkSetup{WorkSetup::Who::alone, {WorkSetup::Kind::stock}, false}, kelvast::UsageMode::solo},
        {WorkSetup{WorkSetup::Who::both, {WorkSetup::Kind::clients}, false}, kelvast::UsageMode::teamClients},
        {WorkSetup{WorkSetup::Who::team, {}, false}, kelvast::UsageMode::team},
        {WorkSetup{WorkSetup::Who::team, {WorkSetup::Kind::clients}, true}, kelvast::UsageMode::backupOnly},
    };
    AppModel& built = build();
    for (const Row& row : rows) {
        // Each row begins from solo, so whether the usage mode changes depends on the row alone.
        built.setUsageMode(kelvast::UsageMode::solo);
        QStringList written;
        const auto connection = QObject::connect(&defaults(), &kelvast::platform::Defaults::changed, &built,
                                                 [&written](const QString& key) { written << key; });
        built.setWorkSetup(row.setup);
        // Disconnected before the row ends, since the lambda refers to a list that lives only for
        // this pass.
        QObject::disconnect(connection);
        EXPECT_EQ(built.usageMode(), row.mode);
        EXPECT_EQ(defaults().string(QStringLiteral("usageMode")), kelvast::toString(row.mode));
        ASSERT_FALSE(written.isEmpty());
        // The order matters to a listener that reacts to the mode: it already finds the setup the
        // mode was derived from.
        EXPECT_EQ(written.first(), QStringLiteral("workSetup"));
        // The key is reported only for modes other than solo, because the row started there and an
        // equal value is no change.
        EXPECT_EQ(written.contains(QStringLiteral("usageMode")), row.mode != kelvast::UsageMode::solo);
    }

    // The same mode again: written, but nobody is told.
    QSignalSpy changed(&built, &AppModel::usageModeChanged);
    defaults().remove(QStringLiteral("usageMode"));
    built.setUsageMode(built.usageMode());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(defaults().string(QStringLiteral("usageMode")), kelvast::toString(built.usageMode()));
}

TEST_F(AppModelTest, TheWorkingModeFaceTellsUsageModeChangesWhileItsContextLives)
{
    AppModel& built = build();
    built.setUsageMode(kelvast::UsageMode::solo);
    WorkingModeModel& mode = built.workingMode();
    int told = 0;
    auto context = std::make_unique<QObject>();
    // The context ties the subscription to a lifetime: destroying the object ends the calls. The
    // same pattern is used by the other connect functions checked below.
    mode.connectUsageModeChanges(context.get(), [&told] { ++told; });

    built.setUsageMode(kelvast::UsageMode::backupOnly);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(mode.usageMode(), kelvast::UsageMode::backupOnly);
    // The same mode again tells nobody.
    built.setUsageMode(kelvast::UsageMode::backupOnly);
    EXPECT_EQ(told, 1);

    context.reset();
    built.setUsageMode(kelvast::UsageMode::solo);
    // The mode did change here, so the unchanged counter shows that the listener is really
    // disconnected and was not just spared an equal value.
    EXPECT_EQ(told, 1);
}

TEST_F(AppModelTest, TheContentPlanSurfaceTellsRealmChangesWhileItsContextLives)
{
    AppModel& built = build();
    built.setRealm(kelvast::Realm::personal);
    ContentPlanModel& plan = built.planSurface();
    int told = 0;
    auto context = std::make_unique<QObject>();
    plan.connectRealmChanges(context.get(), [&told] { ++told; });

    // The realm was set to personal before connecting, so this is a real change whatever the
    // stored default was.
    built.setRealm(kelvast::Realm::work);
    EXPECT_EQ(told, 1);
    // The same realm again tells nobody.
    built.setRealm(kelvast::Realm::work);
    EXPECT_EQ(told, 1);

    context.reset();
    built.setRealm(kelvast::Realm::personal);
    EXPECT_EQ(told, 1);
}

TEST_F(AppModelTest, TheCopiesAndRatingsAreReadAsValuesAndToldWhileTheContextLives)
{
    AppModel& built = build();
    ContentPlanModel& plan = built.planSurface();
    CopyCountsModel& counts = built.recordingCopies();
    const QString photo = QStringLiteral("2026/Alpen/a.jpg");
    const kelvast::RelativePath path = *kelvast::RelativePath::make(photo);
    // Without a comparison there is no answer at all, neither a map nor a count for a single path.
    // A count of zero would claim more than is known.
    EXPECT_FALSE(plan.recordingCopies());
    EXPECT_FALSE(counts.copiesCompared());
    EXPECT_FALSE(counts.copyCount(path));
    EXPECT_FALSE(plan.ratingValue(photo));
    int copiesTold = 0;
    int ratingsTold = 0;
    auto context = std::make_unique<QObject>();
    counts.connectCopyCountChanges(context.get(), [&] { ++copiesTold; });
    plan.connectRatingChanges(context.get(), [&] { ++ratingsTold; });

    const QHash<kelvast::RelativePath, qint64> copies{{path, 2}};
    services->protection->setCopies(copies);
    EXPECT_EQ(plan.recordingCopies(), std::optional(copies));
    EXPECT_TRUE(counts.copiesCompared());
    EXPECT_EQ(counts.copyCount(path), std::optional<qint64>(2));
    EXPECT_EQ(copiesTold, 1);
    services->ratings->setOwn(Ratings::Map{{photo, 4}});
    EXPECT_EQ(plan.ratingValue(photo), std::optional<qint64>(4));
    // At least one call is asked for, as a rating may be announced by more than one signal.
    EXPECT_GT(ratingsTold, 0);

    context.reset();
    const int ratingsBefore = ratingsTold;
    services->protection->setCopies({});
    services->ratings->setOwn(Ratings::Map{{photo, 2}});
    // The reading goes on without a listener. Only the notification depends on the context, not
    // the values.
    EXPECT_EQ(plan.ratingValue(photo), std::optional<qint64>(2));
    EXPECT_EQ(copiesTold, 1);
    EXPECT_EQ(ratingsTold, ratingsBefore);
}

TEST_F(AppModelTest, TheCardRoadSurfaceTellsWhatTheCardSheetReadsWhileItsContextLives)
{
    AppModel& built = build();
    CardRoadModel& road = built.cardRoad();
    EXPECT_EQ(road.cardRoadModelObject(), &built.cardRoad());
    int told = 0;
    auto context = std::make_unique<QObject>();
    road.connectCardSheetChanges(context.get(), [&told] { ++told; });

    // The signals the card sheet depends on, each sent directly from its owner. A new source of
    // what the sheet shows needs a row here, or the sheet could go stale unnoticed.
    const QList<std::pair<const char*, std::function<void()>>> changes{
        {"library", [&] { emit built.library().changed(); }},
        {"library folder", [&] { emit built.library().folderChanged(); }},
        {"library state", [&] { emit built.library().stateChanged(); }},
        {"library trips", [&] { emit built.library().tripsChanged(); }},
        {"protection phase", [&] { emit built.protection().phaseChanged(); }},
        {"backup", [&] { emit built.protection().backupChanged(); }},
        {"copies", [&] { emit built.protection().copiesChanged(); }},
        {"cloud waits for Wi-Fi", [&] { emit built.protection().cloudWaitsForWiFiChanged(); }},
        {"work bytes", [&] { emit built.protection().workBytesChanged(); }},
        {"release book", [&] { emit built.releases().bookChanged(); }},
        {"night run", [&] { emit built.nightUpload().changed(); }},
        {"OneDrive", [&] { emit built.oneDrive().stateChanged(); }},
        {"planned adventures", [&] { emit built.plannedAdventures().listChanged(); }},
        {"comparison", [&] { emit built.cardRoad().comparisonFinished(); }},
    };
    for (const auto& [name, change] : changes) {
        const int before = told;
        change();
        // Exactly one call per signal, and already when the emit returns: this connection is
        // direct, unlike the watch behind the today page.
        EXPECT_EQ(told, before + 1) << name;
    }

    // Once the context is gone nobody is told.
    context.reset();
    const int after = told;
    for (const auto& [name, change] : changes) {
        change();
        EXPECT_EQ(told, after) << name;
    }
}

TEST_F(AppModelTest, TheTodaySurfaceHandsOutAWatchThatFollowsThePageUntilItsParentGoes)
{
    AppModel& built = build();
    TodayModel& today = built.today();
    // Both names refer to the same today object, seen through two interfaces, one for the page and
    // one for the tray.
    TrayStatusModel& status = built.today();
    EXPECT_EQ(today.todayModelObject(), &built.today());
    EXPECT_EQ(status.statusModelObject(), &built.today());
    const TodayFaces faces = built.todayFaces();
    EXPECT_EQ(faces.today, &today);
    EXPECT_EQ(faces.oneDrive, static_cast<OneDriveModel*>(&built.oneDriveConnection()));
    EXPECT_EQ(faces.night, static_cast<NightRunModel*>(&built.nightUpload()));
    ASSERT_NE(faces.cloudOrder, nullptr);
    EXPECT_EQ(faces.cloudOrder->cloudOrderKey(), built.organizeCloud().key());
    EXPECT_EQ(faces.window, static_cast<TodayWindowModel*>(&built.windowState()));
    EXPECT_EQ(faces.cards, static_cast<CardRoadModel*>(&built.cardRoad()));
    EXPECT_EQ(faces.setup, static_cast<SetupJourneyModel*>(&built.journey()));
    EXPECT_EQ(faces.library, static_cast<LibraryReadingsModel*>(&built.library()));
    ASSERT_NE(faces.copyRun, nullptr);
    // The copy run is read as a value, so it is compared with the phase of Protection and not by
    // address.
    EXPECT_EQ(faces.copyRun->copyRunReading().idle, built.protection().phase() == Protection::Phase::idle);
    EXPECT_EQ(faces.workingMode, static_cast<WorkingModeModel*>(&built.workingMode()));
    EXPECT_EQ(faces.selection, static_cast<SelectionRequestModel*>(&built.windowState()));
    EXPECT_EQ(faces.places, static_cast<SetupPlacesModel*>(&built.places()));
    EXPECT_EQ(faces.lists, static_cast<SidebarListsModel*>(&built.sidebarLists()));
    EXPECT_EQ(faces.arranging, static_cast<TripArrangingModel*>(&built.library()));

    // Both interfaces have to hand out the same kind of watch, so the whole check runs once
    // through each of them.
    for (const bool throughStatus : {false, true}) {
        auto parent = std::make_unique<QObject>();
        int told = 0;
        if (throughStatus)
            status.connectStatusChanges(parent.get(), [&] { ++told; }, {});
        else
            today.connectTodayChanges(parent.get(), [&] { ++told; }, {});
        // The watch is made as a child of the given parent and found there. The QPointer turns
        // null when it is destroyed, which the end of the loop uses.
        const QPointer<TodayWatch> watch = parent->findChild<TodayWatch*>();
        ASSERT_TRUE(watch);
        EXPECT_EQ(watch->parent(), parent.get());
        QSignalSpy changes(watch.data(), &TodayWatch::changed);
        const QList<std::pair<const char*, std::function<void()>>> reads{
            {"library state", [&] { emit built.library().stateChanged(); }},
            {"night run", [&] { emit built.nightUpload().changed(); }},
            {"comparison", [&] { emit built.comparisonFinished(); }},
            {"volumes", [&] { emit built.monitorChanged(); }},
        };
        for (const auto& [name, change] : reads) {
            const qsizetype before = changes.count();
            change();
            // The change arrives some time after the signal, so it has to be waited for. The
            // counter is read anew for each row, as several signals may be joined into one.
            EXPECT_TRUE(waitFor([&] { return changes.count() > before; })) << name;
        }
        // The callback given at the beginning runs as often as the watch's own signal, so no
        // change is lost on the way or told twice.
        EXPECT_EQ(told, changes.count());
        parent.reset();
        EXPECT_FALSE(watch) << "the watch goes with its parent";
    }
}

TEST_F(AppModelTest, TheTraysStatusSurfaceTellsItsChangesOnlyWhileTheContextLives)
{
    AppModel& built = build();
    TrayStatusModel& tray = built.today();
    EXPECT_EQ(tray.statusModelObject(), &built.today());
    EXPECT_EQ(tray.hasSecondPlace(), built.protection().hasSecondPlace());

    int changed = 0;
    int ticked = 0;
    int changedAlone = 0;
    auto context = std::make_unique<QObject>();
    tray.connectStatusChanges(
        context.get(), [&changed] { ++changed; }, [&ticked] { ++ticked; });
    // A second listener without a tick function. An empty one must be accepted and must not
    // disturb the first listener.
    tray.connectStatusChanges(context.get(), [&changedAlone] { ++changedAlone; }, {});
    const QList<std::pair<const char*, std::function<void()>>> reads{
        {"library state", [&] { emit built.library().stateChanged(); }},
        {"backup", [&] { emit built.protection().backupChanged(); }},
        {"night run", [&] { emit built.nightUpload().changed(); }},
    };
    for (const auto& [name, change] : reads) {
        const int before = changed;
        const int beforeAlone = changedAlone;
        change();
        EXPECT_TRUE(waitFor([&] { return changed > before && changedAlone > beforeAlone; })) << name;
    }
    // The tick belongs to a running copy; ordinary state changes must not set it off.
    EXPECT_EQ(ticked, 0) << "no copy ran";

    // Once the context is gone nobody is told, however long one waits.
    context.reset();
    const int after = changed;
    const int afterAlone = changedAlone;
    emit built.library().stateChanged();
    int probe = 0;
    // A fresh listener serves as a clock. When it has been told, a delivery round has passed, and
    // the old counters would have moved if they were still connected.
    auto probeContext = std::make_unique<QObject>();
    tray.connectStatusChanges(probeContext.get(), [&probe] { ++probe; }, {});
    emit built.library().stateChanged();
    ASSERT_TRUE(waitFor([&] { return probe > 0; }));
    EXPECT_EQ(changed, after);
    EXPECT_EQ(changedAlone, afterAlone);
}

TEST_F(AppModelTest, TheAdventureSurfaceHandsOutTheModelsOwnStoresAndLetsGoWithTheModel)
{
    AppModel& built = build();
    const AdventureFaces faces = built.adventureFaces();
    ASSERT_NE(faces.adventure, nullptr);
    AdventureModel& adventure = *faces.adventure;
    QObject* const object = adventure.adventureModelObject();
    ASSERT_NE(object, nullptr);
    // The adventure surface has its own object, so a view that holds it does not get hold of the
    // whole model through it.
    EXPECT_NE(object, &built);
    // Asking again gives the same surface. It is kept by the model and not made for each call.
    EXPECT_EQ(built.adventureFaces().adventure, &adventure);
    EXPECT_EQ(faces.ratings, static_cast<RatingReadingsModel*>(&built.ratings()));
    EXPECT_EQ(faces.brands, static_cast<BrandsModel*>(&built.brands()));
    EXPECT_EQ(faces.brandDrafts, static_cast<BrandDraftsModel*>(&built.brands()));
    EXPECT_EQ(faces.assignments, static_cast<AssignmentReadingsModel*>(&built.assignments()));
    EXPECT_EQ(faces.workflow, static_cast<WorkflowReadingsModel*>(&built.workflow()));
    EXPECT_EQ(faces.window, static_cast<AdventureWindowModel*>(&built.windowState()));
    EXPECT_EQ(faces.plan, &built.planSurface());
    EXPECT_NE(faces.plan->contentPlanObject(), static_cast<QObject*>(&built));
    EXPECT_EQ(faces.unsplash, static_cast<UnsplashMarksModel*>(&built.unsplash()));
    EXPECT_EQ(faces.library, static_cast<LibraryReadingsModel*>(&built.library()));
    EXPECT_EQ(faces.arranging, static_cast<TripArrangingModel*>(&built.library()));
    EXPECT_EQ(faces.workingMode, static_cast<WorkingModeModel*>(&built.workingMode()));
    EXPECT_EQ(faces.selection, static_cast<SelectionRequestModel*>(&built.windowState()));
    // The adventure's assignments and next step get the planning views' faces.
    const ContentPlanFaces plan = built.contentPlanFaces();
    // The plan faces inside the adventure faces have to be the same ones the planning views get,
    // or an edit made on one page could pass the other by.
    EXPECT_EQ(faces.planFaces.plan, plan.plan);
    EXPECT_EQ(faces.planFaces.assignmentCommands, plan.assignmentCommands);
    EXPECT_EQ(faces.planFaces.brands, plan.brands);
    EXPECT_EQ(faces.planFaces.edits, plan.edits);

    const AdventurePointer held(&adventure);
    const AdventureFacesPointer heldFaces(faces);
    EXPECT_EQ(held.data(), &adventure);
    EXPECT_EQ(held.object(), object);
    EXPECT_EQ(heldFaces.data(), &adventure);
    EXPECT_EQ(heldFaces.brands(), faces.brands);
    EXPECT_EQ(heldFaces.faces().assignments, faces.assignments);
    EXPECT_EQ(heldFaces.planFaces().assignments, plan.assignments);
    // From here on the held pointers must answer null for each surface, because the objects behind
    // them went with the model.
    model.reset();
    EXPECT_EQ(held.data(), nullptr);
    EXPECT_EQ(held.object(), nullptr);
    EXPECT_EQ(heldFaces.data(), nullptr);
    EXPECT_EQ(heldFaces.ratings(), nullptr);
    EXPECT_EQ(heldFaces.brands(), nullptr);
    EXPECT_EQ(heldFaces.brandDrafts(), nullptr);
    EXPECT_EQ(heldFaces.assignments(), nullptr);
    EXPECT_EQ(heldFaces.workflow(), nullptr);
    EXPECT_EQ(heldFaces.unsplash(), nullptr);
    EXPECT_EQ(heldFaces.library(), nullptr);
    EXPECT_EQ(heldFaces.arranging(), nullptr);
    EXPECT_EQ(heldFaces.window(), nullptr);
    EXPECT_EQ(heldFaces.plan(), nullptr);
    EXPECT_EQ(heldFaces.planFaces().plan, nullptr);
    // Also the complete bundle comes back empty, so nobody can get an old pointer by asking for
    // all faces at once.
    EXPECT_EQ(heldFaces.faces().adventure, nullptr);
}

TEST_F(AppModelTest, TheAdventureSurfaceReadsAndChangesTheAdventuresRatingsAssignmentsAndNotes)
{
    AppModel& built = build();
    AdventureModel& adventure = *built.adventureFaces().adventure;
    auto context = std::make_unique<QObject>();
    int ratingsTold = 0;
    int notesTold = 0;
    adventure.connectRatingSourceChanges(context.get(), [&ratingsTold] { ++ratingsTold; });
    adventure.connectAdventureNoteChanges(context.get(), [&notesTold] { ++notesTold; });

    const QString photo = QStringLiteral("2026/Alpen/a.jpg");
    const struct {
        const char* name;
        std::function<void()> change;
        // The four sources of ratings in turn, each with its own setter and a check that the value
        // arrives in the right part of the combined reading.
        std::function<bool(const AdventureRatingSources&)> reads;
    } sources[]{
        {"own",
         [&] {
             built.ratings().setOwn({{photo, 4}});
         },
         [&](const AdventureRatingSources& read) { return read.own.value(photo) == 4; }},
        {"sidecar",
         [&] {
             built.ratings().setSidecar({{photo, 2}});
         },
         [&](const AdventureRatingSources& read) { return read.sidecar.value(photo) == 2; }},
        {"camera",
         [&] {
             built.ratings().setCamera({{photo, 3}});
         },
         [&](const AdventureRatingSources& read) { return read.camera.value(photo) == 3; }},
        {"camera protected", [&] { built.ratings().setCameraProtected({photo}); },
         [&](const AdventureRatingSources& read) { return read.cameraProtected.contains(photo); }},
    };
    for (const auto& source : sources) {
        const int before = ratingsTold;
        source.change();
        // One call for each source and change. The sum of these, 4, is used again at the end of
        // the test.
        EXPECT_EQ(ratingsTold, before + 1) << source.name;
        EXPECT_TRUE(source.reads(adventure.ratingSources())) << source.name;
    }

    EXPECT_TRUE(adventure.tripAssignments(QStringLiteral("2026/Alpen")).isEmpty());
    adventure.startAssignment(QStringLiteral("2026/Alpen"));
    // Starting an assignment opens a draft for the adventure and does not yet store an entry; the
    // draft already has its own id.
    ASSERT_TRUE(built.assignments().draft().has_value());
    EXPECT_EQ(built.assignments().draft()->adventureID, QStringLiteral("2026/Alpen"));
    EXPECT_FALSE(built.assignments().draft()->id.isNull());

    adventure.setAdventureNote(QStringLiteral("# Licht\nFrüh los."), QStringLiteral("2026/Alpen"));
    EXPECT_EQ(notesTold, 1);
    EXPECT_EQ(adventure.adventureNote(QStringLiteral("2026/Alpen")), QStringLiteral("# Licht\nFrüh los."));
    // An adventure without a note gives an empty text, so the note of another folder does not show
    // through.
    EXPECT_EQ(adventure.adventureNote(QStringLiteral("2026/Meer")), QString());

    // The usage mode, the window's request and the items come from their owners.
    const AdventureFaces faces = built.adventureFaces();
    ASSERT_NE(faces.workingMode, nullptr);
    ASSERT_NE(faces.selection, nullptr);
    ASSERT_NE(faces.items, nullptr);
    int modesTold = 0;
    faces.workingMode->connectUsageModeChanges(context.get(), [&modesTold] { ++modesTold; });
    // Picks a mode that surely differs from the current one, because setting an equal mode would
    // tell nobody.
    const kelvast::UsageMode other = built.workingMode().usageMode() == kelvast::UsageMode::team
        ? kelvast::UsageMode::solo
        : kelvast::UsageMode::team;
    built.setUsageMode(other);
    EXPECT_EQ(modesTold, 1);
    EXPECT_EQ(faces.workingMode->usageMode(), other);
    faces.selection->setRequestedSelection(SidebarSelection::trip(QStringLiteral("2026/Alpen")));
    EXPECT_EQ(built.windowState().requestedSelection(), SidebarSelection::trip(QStringLiteral("2026/Alpen")));
    EXPECT_TRUE(faces.items->mediaItems({}, kelvast::Trip{}).isEmpty());
    EXPECT_TRUE(faces.access.grantMissingAccess);

    // Once the listener is gone, nothing more is told.
    context.reset();
    built.ratings().setOwn({});
    adventure.setAdventureNote(QString(), QStringLiteral("2026/Alpen"));
    EXPECT_EQ(ratingsTold, 4);
    EXPECT_EQ(notesTold, 1);
    // The note has been emptied although nobody was told any more: the change itself works without
    // a listener.
    EXPECT_EQ(adventure.adventureNote(QStringLiteral("2026/Alpen")), QString());
    built.setUsageMode(other == kelvast::UsageMode::team ? kelvast::UsageMode::solo : kelvast::UsageMode::team);
    EXPECT_EQ(modesTold, 1);
}

TEST_F(AppModelTest, TheSetupSurfaceTellsItsChangesOnlyWhileTheListenerLives)
{
    AppModel& built = build();
    const SetupFaces faces = built.setupFaces();
    ASSERT_NE(faces.setup, nullptr);
    ASSERT_NE(faces.workingMode, nullptr);
    EXPECT_NE(faces.setup->setupModelObject(), static_cast<QObject*>(&built));
    WorkingModeModel& setup = *faces.workingMode;
    EXPECT_EQ(setup.workingModeObject(), &built.workingMode());
    int setupsTold = 0;
    int volumesTold = 0;
    int phonesTold = 0;
    int backupsTold = 0;
    int namesTold = 0;
    int accountsTold = 0;
    auto context = std::make_unique<QObject>();
    setup.connectWorkSetupChanges(context.get(), [&setupsTold] { ++setupsTold; });
    SetupPlacesModel& places = built.places();
    places.connectMonitorChanges(context.get(), [&volumesTold] { ++volumesTold; });
    places.connectBackupChanges(context.get(), [&backupsTold] { ++backupsTold; });
    UnsplashAccountModel& unsplash = built.unsplash();
    unsplash.connectUsernameChanges(context.get(), [&namesTold] { ++namesTold; });
    unsplash.connectAccountChanges(context.get(), [&accountsTold] { ++accountsTold; });
    static_cast<PhonePairingModel&>(built.pairing()).connectWorkbenchLastPhoneChanges(context.get(), [&phonesTold] {
        ++phonesTold;
    });

    kelvast::WorkSetup team = kelvast::WorkSetup::standard();
    // Changes the standard setup in one point, so that setting it is a real change.
    team.choose(kelvast::WorkSetup::Who::team);
    setup.setWorkSetup(team);
    EXPECT_EQ(setupsTold, 1);
    EXPECT_EQ(setup.workSetup(), team);
    // The same setup again tells nobody.
    setup.setWorkSetup(team);
    EXPECT_EQ(setupsTold, 1);
    emit built.monitorChanged();
    EXPECT_EQ(volumesTold, 1);
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc());
    built.pairing().setWorkbenchLastPhone(at);
    EXPECT_EQ(phonesTold, 1);
    EXPECT_EQ(built.pairing().workbenchLastPhone(), std::optional<QDateTime>(at));
    // The other counters are checked again to show that the phone's time does not set off a notice
    // about volumes or the setup.
    EXPECT_EQ(volumesTold, 1);
    EXPECT_EQ(setupsTold, 1);
    emit built.protection().backupChanged();
    EXPECT_EQ(backupsTold, 1);
    EXPECT_EQ(places.backupFolder(), built.protection().backupFolder());
    // The account's surface tells the name apart from the rest of the account.
    emit built.unsplash().usernameChanged();
    EXPECT_EQ(namesTold, 1);
    EXPECT_EQ(accountsTold, 0);
    // Four signals of the account, each leading to one account call. The name has its own channel
    // and stays at 1.
    emit built.unsplash().storedAccessKeyChanged();
    emit built.unsplash().tokenChanged();
    emit built.unsplash().isSigningInChanged();
    emit built.unsplash().statusLineChanged();
    EXPECT_EQ(accountsTold, 4);
    EXPECT_EQ(namesTold, 1);
    EXPECT_EQ(volumesTold, 1);

    context.reset();
    // The setup, the volumes, the phone, the backup and the account change once more, and none of
    // the counters may move after the context is gone.
    setup.setWorkSetup(kelvast::WorkSetup::standard());
    emit built.monitorChanged();
    built.pairing().setWorkbenchLastPhone(std::nullopt);
    emit built.protection().backupChanged();
    emit built.unsplash().usernameChanged();
    emit built.unsplash().tokenChanged();
    EXPECT_EQ(setupsTold, 1);
    EXPECT_EQ(volumesTold, 1);
    EXPECT_EQ(phonesTold, 1);
    EXPECT_EQ(backupsTold, 1);
    EXPECT_EQ(namesTold, 1);
    EXPECT_EQ(accountsTold, 4);
}

TEST_F(AppModelTest, TheSetupSurfaceReachesTheMainWindowOnlyThroughTheWindowSide)
{
    AppModel& built = build();
    const SetupFaces faces = built.setupFaces();
    ASSERT_NE(faces.setup, nullptr);
    SetupModel& setup = *faces.setup;
    // The setup surface is an object of its own and not the model. Views reach the main window
    // through two hooks only, which the window side fills in.
    EXPECT_NE(setup.setupModelObject(), static_cast<QObject*>(&built));
    EXPECT_EQ(faces.workingMode, static_cast<WorkingModeModel*>(&built.workingMode()));
    EXPECT_EQ(faces.selection, static_cast<SelectionRequestModel*>(&built.windowState()));
    EXPECT_EQ(faces.notices, static_cast<AppNoticesModel*>(&AppNotices::shared()));
    EXPECT_EQ(faces.journey, static_cast<SetupJourneyModel*>(&built.journey()));
    EXPECT_EQ(faces.places, static_cast<SetupPlacesModel*>(&built.places()));
    EXPECT_EQ(faces.library, static_cast<LibraryReadingsModel*>(&built.library()));
    EXPECT_EQ(faces.workflow, static_cast<WorkflowReadingsModel*>(&built.workflow()));
    EXPECT_EQ(faces.unsplash, static_cast<UnsplashAccountModel*>(&built.unsplash()));
    EXPECT_EQ(faces.cloudTargets, static_cast<CloudTargetsModel*>(&built.cloudTargetsConnection()));
    EXPECT_EQ(faces.workAccount, static_cast<WorkAccountModel*>(&built.teamSettings()));
    EXPECT_EQ(faces.teamProjects, static_cast<TeamProjectsModel*>(&built.teamSettings()));
    EXPECT_NE(faces.automationServer, nullptr);
    EXPECT_NE(faces.edits, nullptr);
    EXPECT_NE(faces.exportWatch, nullptr);
    // The server's surface reads the model's one automation service.
    EXPECT_EQ(faces.automationServer->automationServer().running, built.automation().isRunning());
    EXPECT_EQ(faces.automationServer->automationServer().requestedPort, built.automation().requestedPort());

    // Before the window side fills it in there is no window to reach.
    EXPECT_EQ(setup.mainWindow(), nullptr);
    // Without the hook the call must simply do nothing; the test would end here if an empty
    // function were called.
    setup.activateApplication();

    QWindow window;
    int raised = 0;
    // Both hooks refer to locals of this test. They are cleared again below, because the model
    // lives on until TearDown() and must not keep them.
    built.openMainWindow = [&raised] { ++raised; };
    built.attention.mainWindow = [&window] { return &window; };
    EXPECT_EQ(setup.mainWindow(), &window);
    setup.activateApplication();
    EXPECT_EQ(raised, 1);
    built.attention.mainWindow = nullptr;
    built.openMainWindow = nullptr;
    EXPECT_EQ(setup.mainWindow(), nullptr);
}

TEST_F(AppModelTest, TheLibraryPagesSurfaceTellsItsChangesOnlyWhileTheListenerLivesAndLetsGoWithTheModel)
{
    AppModel& built = build();
    const LibraryPagesFaces handed = built.libraryPagesFaces();
    // The way of working, the selection requests, the rating and collection
    // changes and the manual collections are those of their owners.
    ASSERT_TRUE(handed.mode);
    WorkingModeModel& pages = *handed.mode;
    EXPECT_EQ(pages.workingModeObject(), &built.workingMode());
    EXPECT_EQ(handed.selection, static_cast<SelectionRequestModel*>(&built.windowState()));
    EXPECT_EQ(handed.ratingChanges, static_cast<RatingChangesModel*>(&built.ratingChanges()));
    EXPECT_EQ(handed.collectionChanges, static_cast<CollectionChangesModel*>(&built.collectionChanges()));
    ASSERT_TRUE(handed.manual);
    EXPECT_EQ(&handed.manual->list(), &built.folders().list());
    EXPECT_EQ(handed.window, static_cast<LibraryWindowModel*>(&built.windowState()));
    EXPECT_EQ(handed.postPrep, static_cast<PostPrepModel*>(&built.postPrep()));
    EXPECT_EQ(handed.access.prompt, &built.grantRequests().listPrompt());
    // The library's items and adventures answer as the model's readings of them.
    ASSERT_TRUE(handed.items);
    EXPECT_EQ(handed.items->adventureTitles(), built.adventureTitles());
    // Fixed start values for realm and workspace, so that the changes below are real ones whatever
    // was stored before.
    built.setRealm(kelvast::Realm::personal);
    built.setWorkspace(kelvast::Workspace::secure);
    int realmsTold = 0;
    int workspacesTold = 0;
    int updatesTold = 0;
    int volumesTold = 0;
    auto context = std::make_unique<QObject>();
    pages.connectRealmChanges(context.get(), [&realmsTold] { ++realmsTold; });
    pages.connectWorkspaceChanges(context.get(), [&workspacesTold] { ++workspacesTold; });
    // The access functions are std::function members and may be empty, so their presence is
    // checked before they are called.
    ASSERT_TRUE(handed.access.connectLibraryUpdates);
    handed.access.connectLibraryUpdates(context.get(), [&updatesTold] { ++updatesTold; });
    ASSERT_TRUE(handed.access.connectMonitorChanges);
    handed.access.connectMonitorChanges(context.get(), [&volumesTold] { ++volumesTold; });

    pages.setRealm(kelvast::Realm::work);
    EXPECT_EQ(realmsTold, 1);
    EXPECT_EQ(pages.realm(), kelvast::Realm::work);
    // The same realm again tells nobody.
    pages.setRealm(kelvast::Realm::work);
    EXPECT_EQ(realmsTold, 1);
    pages.setWorkspace(kelvast::Workspace::marketing);
    EXPECT_EQ(workspacesTold, 1);
    emit built.libraryUpdated();
    EXPECT_EQ(updatesTold, 1);
    emit built.monitorChanged();
    EXPECT_EQ(volumesTold, 1);

    context.reset();
    pages.setRealm(kelvast::Realm::personal);
    pages.setWorkspace(kelvast::Workspace::secure);
    emit built.libraryUpdated();
    emit built.monitorChanged();
    EXPECT_EQ(volumesTold, 1);
    EXPECT_EQ(realmsTold, 1);
    EXPECT_EQ(workspacesTold, 1);
    EXPECT_EQ(updatesTold, 1);

    // Holds the faces together with the object they depend on. While the model lives it returns
    // the same pointers as the plain bundle.
    const LibraryFacesPointer faces(built.libraryPagesFaces());
    EXPECT_EQ(faces.data(), static_cast<LibraryReadingsModel*>(&built.library()));
    EXPECT_EQ(faces.object(), &built.library());
    EXPECT_EQ(faces.library(), static_cast<LibraryReadingsModel*>(&built.library()));
    EXPECT_EQ(faces.mode(), handed.mode);
    EXPECT_EQ(faces.selection(), handed.selection);
    EXPECT_EQ(faces.ratingChanges(), handed.ratingChanges);
    EXPECT_EQ(faces.manual(), handed.manual);
    EXPECT_EQ(faces.collectionChanges(), handed.collectionChanges);
    EXPECT_EQ(faces.items(), handed.items);
    // Each entry removes one surface from a copy. The list names the parts without which the pages
    // cannot work, so a new required surface belongs here too.
    void (*const leaveOut[])(LibraryPagesFaces&) = {
        [](LibraryPagesFaces& faces) { faces.library = nullptr; },
        [](LibraryPagesFaces& faces) { faces.window = nullptr; },
        [](LibraryPagesFaces& faces) { faces.postPrep = nullptr; },
        [](LibraryPagesFaces& faces) { faces.access.prompt = nullptr; },
        [](LibraryPagesFaces& faces) { faces.items = nullptr; },
        [](LibraryPagesFaces& faces) { faces.mode = nullptr; },
        [](LibraryPagesFaces& faces) { faces.selection = nullptr; },
        [](LibraryPagesFaces& faces) { faces.ratingChanges = nullptr; },
        [](LibraryPagesFaces& faces) { faces.manual = nullptr; },
        [](LibraryPagesFaces& faces) { faces.collectionChanges = nullptr; },
    };
    for (std::size_t left = 0; left < std::size(leaveOut); ++left) {
        // A fresh copy for each pass, so that exactly one surface is absent and the result can be
        // put down to it.
        LibraryPagesFaces partial = handed;
        leaveOut[left](partial);
        EXPECT_EQ(LibraryFacesPointer(partial).data(), nullptr) << "faces not complete are held as none: " << left;
    }
    // After this the raw pointers in handed must not be followed any more. Its access functions
    // may still be called and have to answer neutrally.
    model.reset();
    EXPECT_EQ(faces.data(), nullptr);
    EXPECT_EQ(faces.items(), nullptr);
    EXPECT_EQ(faces.mode(), nullptr);
    EXPECT_EQ(faces.collectionChanges(), nullptr);
    EXPECT_EQ(faces.library(), nullptr) << "no readings once the model is gone";
    EXPECT_EQ(faces.faces().library, nullptr);
    EXPECT_EQ(faces.window(), nullptr);
    EXPECT_EQ(faces.postPrep(), nullptr);
    EXPECT_EQ(faces.access().prompt, nullptr);
    EXPECT_FALSE(handed.access.requestCard(QStringLiteral("/media/karte"), std::nullopt, QStringLiteral("Karte")))
        << "a request handed out before asks nothing once the model is gone";
    EXPECT_EQ(handed.access.grantMissingAccess(), std::nullopt);
    EXPECT_TRUE(handed.access.lockedVolumes().isEmpty());
    QObject listener;
    // Connecting after the end of the model must neither fail nor call back. ADD_FAILURE in the
    // callback would report a call even though nothing is counted here.
    handed.access.connectMonitorChanges(&listener, [] { ADD_FAILURE() << "no model, no changes"; });
    handed.access.connectLibraryUpdates(&listener, [] { ADD_FAILURE() << "no model, no updates"; });
    EXPECT_EQ(faces.object(), nullptr);
}

TEST_F(AppModelTest, TheOrganizeRoadReadsTheLibraryAndBackupAndLetsGoWithTheModel)
{
    AppModel& built = build();
    OrganizePageModel& organize = built.organizePage();
    EXPECT_EQ(organize.organizeFactsObject(), organize.organizePageObject());
    // The wizard's runs are new ones each time; the cloud card reads the
    // model's order check through its values and commands.
    const std::shared_ptr<OrganizeRunModel> wizardRun = organize.newCleanupRun();
    ASSERT_TRUE(wizardRun);
    // Each request gives a run of its own, so a wizard opened again does not find the state of the
    // last one.
    EXPECT_NE(organize.newCleanupRun(), wizardRun);
    const OrganizeCloudCommands cloud = organize.organizeCloud();
    ASSERT_TRUE(cloud.valid());
    EXPECT_EQ(cloud.object(), &built.organizeCloud());
    EXPECT_EQ(cloud.key(), built.organizeCloud().key());
    EXPECT_EQ(cloud.isAvailable(), built.organizeCloud().isAvailable());
    EXPECT_EQ(cloud.mirrorFolder(), built.organizeCloud().mirrorFolder());
    int cloudTold = 0;
    auto cloudListener = std::make_unique<QObject>();
    cloud.connectChanges(cloudListener.get(), [&cloudTold] { ++cloudTold; });
    // The commands react to the signals of the one cloud model, here a change of its inputs and
    // below a new summary.
    emit built.organizeCloud().inputsChanged();
    EXPECT_EQ(cloudTold, 1);
    cloudListener.reset();
    emit built.organizeCloud().summaryChanged();
    EXPECT_EQ(cloudTold, 1) << "no call once the listener is gone";

    int foldersTold = 0;
    auto context = std::make_unique<QObject>();
    organize.connectLibraryFolderChanges(context.get(), [&foldersTold] { ++foldersTold; });
    emit built.library().folderChanged();
    EXPECT_EQ(foldersTold, 1);
    context.reset();
    emit built.library().folderChanged();
    EXPECT_EQ(foldersTold, 1) << "no call once the listener is gone";
    // The readings are plain values put together from the library, Protection and OneDrive. They
    // are compared with their sources one by one.
    EXPECT_EQ(organize.organizeReadings().libraryFolder, built.library().folder());
    EXPECT_EQ(organize.organizeReadings().backupFolder, built.protection().backupFolder());
    EXPECT_EQ(organize.organizeReadings().backupAvailable, built.protection().isBackupAvailable());
    EXPECT_EQ(organize.organizeReadings().cloudConnected, built.oneDrive().isConnected());

    // The organize facts: the volumes, the history and its news, the
    // running check, each told with what changed while the listener lives.
    services->monitor->setVolumes({card(QStringLiteral("EOS"), QStringLiteral("/media/u/EOS"))});
    ASSERT_EQ(organize.mountedVolumes().size(), 1);
    EXPECT_EQ(organize.mountedVolumes().first().url, QStringLiteral("/media/u/EOS"));
    EXPECT_EQ(organize.isChecking(), built.organizeWatcher().isChecking());
    // Collects the kinds of change in order. The checks ask whether a kind is contained, so an
    // additional notice of the same kind does no harm.
    QList<OrganizeChange> changes;
    auto listener = std::make_unique<QObject>();
    organize.connectOrganizeChanges(listener.get(), [&changes](OrganizeChange change) { changes.append(change); });
    kelvast::OrganizeHistory history;
    history.entries.append(kelvast::OrganizeHistory::Entry{});
    built.organizeHistory().setHistory(history);
    EXPECT_EQ(organize.organizeHistory(), built.organizeHistory().history());
    EXPECT_EQ(organize.organizeNews(), built.organizeHistory().news());
    EXPECT_TRUE(changes.contains(OrganizeChange::history));
    // Each notice names what changed. A new history must not make the page believe that a check is
    // running.
    EXPECT_FALSE(changes.contains(OrganizeChange::checking));
    // Sent with the monitor's current list, so the signal's argument and the state the page reads
    // afterwards are the same.
    emit built.monitor().volumesChanged(built.monitor().volumes());
    EXPECT_TRUE(changes.contains(OrganizeChange::volumes));
    emit built.organizeWatcher().isCheckingChanged();
    EXPECT_TRUE(changes.contains(OrganizeChange::checking));
    EXPECT_EQ(organize.lastCleanup().has_value(), built.cleanupLog().latest().has_value());
    emit built.cleanupLog().protocolsChanged();
    EXPECT_TRUE(changes.contains(OrganizeChange::cleanups));
    listener.reset();
    // The number of changes so far; the list itself can stay, because only its growth counts.
    const qsizetype told = changes.size();
    emit built.organizeWatcher().isCheckingChanged();
    built.organizeHistory().setHistory({});
    EXPECT_EQ(changes.size(), told) << "no call once the listener is gone";
    const qsizetype entries = built.organizeHistory().history().entries.size();
    kelvast::OrganizeCleanup::Outcome run;
    organize.recordCleanup(run, 40);
    // Also a run with nothing in it becomes an entry in the history. The comparison uses the
    // number before, as the history was emptied a few steps earlier.
    EXPECT_EQ(built.organizeHistory().history().entries.size(), entries + 1);

    organize.showToast(QStringLiteral("Checkliste kopiert"), QStringLiteral("doc.on.clipboard"));
    ASSERT_TRUE(built.windowState().toast());
    EXPECT_EQ(built.windowState().toast()->text, QStringLiteral("Checkliste kopiert"));

    const OrganizePagePointer held(&organize);
    EXPECT_EQ(held.data(), &organize);
    model.reset();
    EXPECT_EQ(held.data(), nullptr);
    EXPECT_EQ(held.object(), nullptr);
    EXPECT_EQ(cloud.object(), nullptr) << "the cloud card's commands let go with the model";
    EXPECT_FALSE(cloud.isAvailable());
    EXPECT_FALSE(cloud.summary());
    // Both calls must pass without effect: the cloud model behind the commands no longer exists.
    cloud.compare();
    cloud.retryMoves();
}

TEST_F(AppModelTest, TheNavigationSurfaceTellsItsChangesOnlyWhileTheListenerLivesAndLetsGoWithTheModel)
{
    AppModel& built = build();
    NavigationModel& navigation = built.sidebarNavigation();
    EXPECT_EQ(navigation.navigationModelObject(), &built.sidebarNavigation());
    EXPECT_NE(navigation.navigationModelObject(), static_cast<QObject*>(&built));
    // The lists, row values, prompts and collections are those of their
    // modules; a project's menu reads the planning surface.
    const SidebarFaces faces = built.sidebarFaces();
    EXPECT_EQ(faces.plan, &built.planSurface());
    EXPECT_EQ(faces.navigation, &navigation);
    EXPECT_EQ(faces.lists, static_cast<SidebarListsModel*>(&built.sidebarLists()));
    EXPECT_EQ(faces.rows, static_cast<SidebarRowsModel*>(&built.sidebarRows()));
    EXPECT_EQ(faces.prompts, static_cast<SidebarPrompts*>(&built.windowState()));
    EXPECT_EQ(faces.collections, static_cast<CollectionFactsModel*>(&built.collectionFacts()));
    // The usage mode, the workspace and the realm switch are the working
    // mode's; the drops into a project or a collection and the groups go
    // through their change faces.
    EXPECT_EQ(faces.workingMode, static_cast<WorkingModeModel*>(&built.workingMode()));
    EXPECT_EQ(faces.projectChanges, static_cast<ProjectChangesModel*>(&built.projectChanges()));
    EXPECT_EQ(faces.groups, static_cast<GroupChangesModel*>(&built.groupChanges()));
    EXPECT_EQ(faces.collectionChanges, static_cast<CollectionChangesModel*>(&built.collectionChanges()));
    QList<SidebarChange> told;
    auto context = std::make_unique<QObject>();
    // The callback gets the kind of change, so the sidebar can renew the part that is affected and
    // need not rebuild everything.
    navigation.connectSidebarChanges(context.get(), [&told](SidebarChange change) { told.append(change); });
    emit built.comparisonFinished();
    emit built.usageModeChanged();
    emit built.organizeWatcher().openStepsChanged();
    emit built.releases().bookChanged();
    // Shows which signal belongs to which part: comparison to the values, usage mode to the
    // structure, open steps to organizing, and the release book to today. The order is that of the
    // four emits.
    EXPECT_EQ(told,
              (QList<SidebarChange>{SidebarChange::tripValues, SidebarChange::structure, SidebarChange::organize,
                                    SidebarChange::today}));

    context.reset();
    emit built.comparisonFinished();
    emit built.usageModeChanged();
    EXPECT_EQ(told.size(), 4) << "no call once the listener is gone";

    const NavigationPointer held(&navigation);
    EXPECT_EQ(held.data(), &navigation);
    EXPECT_EQ(held.object(), &built.sidebarNavigation());
    // The bundle turns into a pointer that lets go with the model. Several surfaces are read once
    // now and once after the reset.
    const SidebarPointer sidebar = faces;
    EXPECT_EQ(static_cast<NavigationModel*>(sidebar), &navigation);
    EXPECT_EQ(&sidebar.lists(), faces.lists);
    EXPECT_EQ(sidebar.collectionChanges(), faces.collectionChanges);
    EXPECT_EQ(sidebar.plan(), faces.plan);
    EXPECT_EQ(sidebar.workingMode(), faces.workingMode);
    EXPECT_EQ(sidebar.projectChanges(), faces.projectChanges);
    EXPECT_EQ(sidebar.groups(), faces.groups);
    model.reset();
    EXPECT_EQ(held.data(), nullptr);
    EXPECT_EQ(held.object(), nullptr);
    EXPECT_EQ(static_cast<NavigationModel*>(sidebar), nullptr);
    // The bundle is used for this check because lists() returns a reference, which could not stand
    // for an absent list.
    EXPECT_EQ(sidebar.faces().lists, nullptr) << "no list once the model is gone";
    EXPECT_EQ(sidebar.collectionChanges(), nullptr);
    EXPECT_EQ(sidebar.plan(), nullptr);
    EXPECT_EQ(sidebar.workingMode(), nullptr);
    EXPECT_EQ(sidebar.groups(), nullptr);
}

TEST_F(AppModelTest, TheMediaGridSurfaceTellsZoomChangesOnlyWhileTheListenerLivesAndKeepsThePagesActions)
{
    AppModel& built = build();
    // The way of working, the window state, the uses, the Unsplash marks,
    // the planning surface, the library pages' surfaces, the ratings, their
    // changes, the zoom and the selection requests are those of their owners.
    const MediaGridFaces faces = built.mediaGridFaces();
    EXPECT_TRUE(faces.complete());
    EXPECT_EQ(faces.mode, static_cast<WorkingModeModel*>(&built.workingMode()));
    EXPECT_EQ(faces.mode->workingModeObject(), &built.workingMode());
    // The grid and the library pages must share one way of working, otherwise a switch on one of
    // them would not reach the other.
    EXPECT_EQ(faces.pages.mode, faces.mode);
    EXPECT_EQ(faces.pages.library, static_cast<LibraryReadingsModel*>(&built.library()));
    EXPECT_EQ(faces.plan, &built.planSurface());
    EXPECT_EQ(faces.window, static_cast<GridWindowModel*>(&built.windowState()));
    EXPECT_EQ(faces.uses, static_cast<RecordingUsesModel*>(&built.recordingUses()));
    EXPECT_EQ(faces.unsplash, static_cast<UnsplashMarksModel*>(&built.unsplash()));
    EXPECT_EQ(faces.ratings, static_cast<RatingReadingsModel*>(&built.ratings()));
    EXPECT_EQ(faces.ratingChanges, static_cast<RatingChangesModel*>(&built.ratingChanges()));
    EXPECT_EQ(faces.zoom, static_cast<GridZoomModel*>(&built.gridZoomSetting()));
    EXPECT_EQ(faces.selection, static_cast<SelectionRequestModel*>(&built.windowState()));

    int told = 0;
    auto context = std::make_unique<QObject>();
    GridZoomModel& zoom = *faces.zoom;
    zoom.connectGridZoomChanges(context.get(), [&told] { ++told; });
    // zoomedIn() returns an optional, as there may be no larger step. From the standard zoom there
    // is one, so the value can be read directly.
    const kelvast::GridZoom larger = *kelvast::GridZoom::standard().zoomedIn();
    zoom.setGridZoom(larger);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(built.gridZoom(), larger);
    EXPECT_EQ(zoom.gridZoom(), larger);
    // The same zoom again tells nobody.
    zoom.setGridZoom(larger);
    EXPECT_EQ(told, 1);
    context.reset();
    zoom.setGridZoom(kelvast::GridZoom::standard());
    EXPECT_EQ(told, 1);

    // The page's actions are the window state's, handed over and read back.
    QList<MediaItem> removed;
    std::optional<MediaItem> cover;
    GridWindowModel& window = *faces.window;
    // Hands two functions to the window state and gets them back below. Calling them there has to
    // reach the lambdas of this test.
    window.setSelectionActions([&cover](const MediaItem& item) { cover = item; },
                               [&removed](const QList<MediaItem>& items) { removed = items; });
    ASSERT_TRUE(built.windowState().selectionCoverAction() && built.windowState().selectionRemoveAction());
    const MediaItem item(QStringLiteral("a"), QStringLiteral("/tmp/a.jpg"));
    window.selectionCoverAction()(item);
    window.selectionRemoveAction()({item});
    EXPECT_EQ(cover, item);
    EXPECT_EQ(removed, QList<MediaItem>{item});
    // Two empty functions take the actions away again. This also matters for the test, since the
    // lambdas refer to its locals.
    window.setSelectionActions({}, {});
    EXPECT_FALSE(built.windowState().selectionCoverAction());
    EXPECT_FALSE(window.selectionRemoveAction());

    // The ratings as values, and their changes while the listener lives.
    const QString key = QStringLiteral("Reise/a.jpg");
    RatingReadingsModel& ratings = *faces.ratings;
    EXPECT_FALSE(ratings.effective(key));
    EXPECT_FALSE(ratings.isCameraProtected(key));
    int rated = 0;
    auto listener = std::make_unique<QObject>();
    ratings.connectEffectiveChanges(listener.get(), [&rated] { ++rated; });
    ratings.connectCameraProtectedChanges(listener.get(), [&rated] { ++rated; });
    // Goes through the rating data of the base class. The values map of FakeRatings plays no part
    // here, because effective() does not read it.
    built.ratings().setAll(qint64(4), {key});
    EXPECT_GE(rated, 1);
    ASSERT_TRUE(ratings.effective(key));
    EXPECT_EQ(ratings.effective(key)->value, 4);
    listener.reset();
    const int before = rated;
    built.ratings().setAll(qint64(2), {key});
    EXPECT_EQ(rated, before);
    // The new rating can be read although nobody was told of it.
    EXPECT_EQ(ratings.effective(key)->value, 2);

    const MediaGridFacesPointer handed(faces);
    EXPECT_EQ(static_cast<RatingReadingsModel*>(handed), faces.ratings);
    EXPECT_EQ(handed.object(), &built.ratings());
    EXPECT_EQ(handed.mode(), faces.mode);
    EXPECT_EQ(handed.window(), faces.window);
    EXPECT_EQ(handed.plan(), faces.plan);
    EXPECT_EQ(handed.ratingChanges(), faces.ratingChanges);
    EXPECT_EQ(handed.zoom(), faces.zoom);
    EXPECT_EQ(handed.selection(), faces.selection);
    EXPECT_EQ(handed.pages().library, faces.pages.library);
    // Faces without one of the surfaces are held as none.
    MediaGridFaces partial = faces;
    // One surface taken away is enough for the pointer to hold nothing. The check asks for the
    // window, which is itself still set, to show that the whole bundle is refused.
    partial.ratings = nullptr;
    EXPECT_EQ(MediaGridFacesPointer(partial).window(), nullptr);
    partial = faces;
    partial.zoom = nullptr;
    EXPECT_EQ(MediaGridFacesPointer(partial).window(), nullptr);
    model.reset();
    EXPECT_EQ(handed.object(), nullptr);
    EXPECT_EQ(static_cast<RatingReadingsModel*>(handed), nullptr);
    EXPECT_EQ(handed.mode(), nullptr);
    EXPECT_EQ(handed.window(), nullptr) << "no window state once the model is gone";
    EXPECT_EQ(handed.uses(), nullptr);
    EXPECT_EQ(handed.unsplash(), nullptr);
    EXPECT_EQ(handed.zoom(), nullptr);
    EXPECT_EQ(handed.pages().library, nullptr);
}

TEST_F(AppModelTest, TheActiveWorkspaceFollowsTheModeWithoutRewritingTheStoredOne)
{
    AppModel& built = build();
    built.setWorkspace(kelvast::Workspace::marketing);
    built.setUsageMode(kelvast::UsageMode::backupOnly);
    // In backup-only mode the secure workspace is shown. The stored choice remains marketing, so
    // it comes back when the mode is left.
    EXPECT_EQ(built.activeWorkspace(), kelvast::Workspace::secure);
    EXPECT_EQ(defaults().string(QStringLiteral("workspace")), QStringLiteral("marketing"));
    built.setUsageMode(kelvast::UsageMode::solo);
    EXPECT_EQ(built.activeWorkspace(), kelvast::Workspace::marketing);
}

TEST_F(AppModelTest, StoredSettingsReadBackWithTheirDefaults)
{
    struct Row {
        std::optional<qint64> zoom;
        int step;
    };
    // The valid steps here are 0 and 6 at the ends; 7 and -1 lie outside and give the standard
    // step 2, as does no stored value.
    for (const Row& row : {Row{7, 2}, Row{-1, 2}, Row{0, 0}, Row{6, 6}, Row{std::nullopt, 2}}) {
        if (row.zoom)
            defaults().setInteger(QStringLiteral("gridZoom"), *row.zoom);
        else
            defaults().remove(QStringLiteral("gridZoom"));
        // A temporary model for each row, gone at the end of the statement. It reads the stored
        // zoom while it is built, so a changed default has no effect on a model that already
        // exists.
        EXPECT_EQ(AppModel(services.get()).gridZoom().step, row.step);
    }

    defaults().setString(QStringLiteral("setupSkipped"), QStringLiteral("kein Array"));
    defaults().setArray(QStringLiteral("setupSkipped"), {QStringLiteral("phone"), QStringLiteral("unbekannt")});
    defaults().setBool(QStringLiteral("workbenchSharesTeam"), true);
    AppModel& built = build();
    // The unknown step name is left out and the known one kept, so a single entry that cannot be
    // read does not spoil the rest.
    EXPECT_EQ(built.journey().setupSkipped(),
              std::set<kelvast::SetupJourney::Step>{kelvast::SetupJourney::Step::phone});
    EXPECT_TRUE(built.workbenchSharesTeam());
    EXPECT_FALSE(built.pairing().workbenchLastPhone().has_value());

    const QDateTime heard(QDate(2026, 12, 1), QTime(9, 30), Qt::UTC);
    built.pairing().setWorkbenchLastPhone(heard);
    EXPECT_EQ(defaults().date(QStringLiteral("workbenchLastPhoneAt")), heard);
    built.pairing().setWorkbenchLastPhone(std::nullopt);
    // No value removes the key. The next model therefore starts without a time and not with an
    // invalid one.
    EXPECT_FALSE(defaults().value(QStringLiteral("workbenchLastPhoneAt")).isValid());
    model.reset();
    EXPECT_FALSE(build().pairing().workbenchLastPhone().has_value());
}

TEST_F(AppModelTest, ChoosingAnAdventureStampsItEveryTimeAndOtherPagesDoNot)
{
    AppModel& built = build();
    kelvast::Trip alpen;
    alpen.folder = QStringLiteral("2026/Alpen");
    services->library->setTrips({alpen});
    QSignalSpy changed(&built.windowState(), &WindowState::currentSelectionChanged);
    built.windowState().setCurrentSelection(SidebarSelection::trip(QStringLiteral("2026/Alpen")));
    // The stamp is written when the adventure is chosen, and it is read here as the last use of
    // this folder.
    const QDateTime first = services->library->arrangement().lastUsed.value(QStringLiteral("2026/Alpen"));
    EXPECT_TRUE(first.isValid());
    built.windowState().setCurrentSelection(SidebarSelection::trip(QStringLiteral("2026/Alpen")));
    // Not smaller is all that can be asked for: both choices may fall into the same tick of the
    // clock.
    EXPECT_GE(services->library->arrangement().lastUsed.value(QStringLiteral("2026/Alpen")), first);
    EXPECT_EQ(changed.count(), 1); // the second choice changed nothing on screen
    built.windowState().setCurrentSelection(SidebarSelection::today());
    built.windowState().setCurrentSelection(SidebarSelection::trip(QStringLiteral("2026/Unbekannt")));
    // Neither the today page nor a folder the library does not know gets a stamp, so one entry
    // remains.
    EXPECT_EQ(services->library->arrangement().lastUsed.size(), 1);
}

TEST_F(AppModelTest, LockedVolumesAndCardSessionsWalkTheMonitorsOrder)
{
    AppModel& built = build();
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 1);
    MountedVolume locked = card(QStringLiteral("A"), QStringLiteral("/media/u/A"), true);
    // A locked card cannot be read, so it has no contents. It appears among the locked volumes and
    // gets no session.
    locked.card.reset();
    const MountedVolume second = card(QStringLiteral("B"), QStringLiteral("/media/u/B"));
    services->monitor->setVolumes({locked, second});
    reportVolumes(built, {locked, second});
    ASSERT_EQ(built.cardRoad().cardSessions().size(), 1);
    EXPECT_EQ(built.cardRoad().cardSessions().first()->volume.name, QStringLiteral("B"));
    EXPECT_EQ(built.lockedVolumes(), QList<MountedVolume>{locked});
    // The access list reads the same cards through its commands.
    EXPECT_EQ(built.libraryPagesFaces().access.lockedVolumes(), QList<MountedVolume>{locked});

    // A report with the same cards still tells the views.
    QSignalSpy sessionsChanged(&built.cardRoad(), &CardRoad::sessionsChanged);
    reportVolumes(built, {locked, second});
    // One signal for a report without changes: the sessions stay, but the views get the chance to
    // read the volumes again.
    EXPECT_EQ(sessionsChanged.count(), 1);
}

TEST_F(AppModelTest, LinksAndTheSyncDetailsAskForTheirPage)
{
    // Which writes notify is the window-state table's (WindowStateTest).
    AppModel& built = build();
    built.today().openSyncDetails();
    EXPECT_TRUE(built.windowState().showsSyncDetails());
    // The details belong to the today page, so opening them also asks for that page.
    EXPECT_EQ(built.windowState().requestedSelection(), SidebarSelection::today());
    built.open(*kelvast::DeepLink::parse(QStringLiteral("trip:2026/Alpen")));
    EXPECT_EQ(built.windowState().requestedSelection(), SidebarSelection::trip(QStringLiteral("2026/Alpen")));
}

} // namespace quorvel::testing

namespace quorvel::testing {

TEST_F(AppModelTest, TheNightRunSeesTheCardsAndWhetherOrganizingIsSetUpOpenOrClean)
{
    using Organize = kelvast::NightCheck::Organize;
    build();
    struct Row {
        std::optional<QString> setUp;
        int open;
        Organize state;
    };
    // An empty folder name counts like no entry: the 3 open steps are then ignored. Only with a
    // folder does the number decide between open and clean.
    const Row rows[] = {
        {std::nullopt, 3, Organize::notSetUp()},
        {QString(), 3, Organize::notSetUp()},
        {QStringLiteral("Bilder"), 3, Organize::open(3)},
        {QStringLiteral("Bilder"), 0, Organize::clean()},
    };
    for (const Row& row : rows) {
        if (row.setUp)
            defaults().setString(QStringLiteral("organizeSetUp"), *row.setUp);
        else
            defaults().remove(QStringLiteral("organizeSetUp"));
        services->organizeWatcher->open = row.open;
        EXPECT_EQ(model->nightUpload().organizeState(), row.state);
        // The today page asks for the same state through its own interface, and both have to
        // agree.
        EXPECT_EQ(model->todayFaces().nightOrganize->nightOrganizeState(), row.state);
    }
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 1);
    reportVolumes(*model, {card(QStringLiteral("EOS"), QStringLiteral("/media/u/EOS"))});
    EXPECT_EQ(model->nightUpload().cards.data(), static_cast<NightCardRoad*>(&model->cardRoad()));

    // The organize step gets the night run's text handler; the placeholder does not start.
    int texts = 0;
    // False means that no organizing was started, so the night run must not wait for it to end.
    EXPECT_FALSE(model->nightUpload().startOrganize([&texts](const QString&) { ++texts; }));
    EXPECT_FALSE(model->nightUpload().organizeRunning());

    const NightUploadService& night = model->nightUpload();
    // Copies of the hooks the model put into the night service. The service dies with the model,
    // but a callback that is still held has to stay callable.
    const auto cards = night.cards;
    const auto organizeState = night.organizeState;
    const auto startOrganize = night.startOrganize;
    const auto organizeCurrent = night.organizeCurrent;
    const auto cloudSummary = night.cloudSummary;
    const auto refreshCloudSummary = night.refreshCloudSummary;
    model.reset();
    EXPECT_EQ(cards.data(), nullptr);
    EXPECT_EQ(organizeState(), std::nullopt);
    EXPECT_FALSE(startOrganize([](const QString&) {}));
    EXPECT_EQ(organizeCurrent(), std::nullopt);
    EXPECT_EQ(cloudSummary(), std::nullopt);
    // This hook gives no answer at all without a model, unlike the others, which return an empty
    // or negative one.
    refreshCloudSummary([](std::optional<OrganizeCloudSummary>) { ADD_FAILURE() << "no answer without a model"; });
    QCoreApplication::processEvents();
    EXPECT_EQ(texts, 0);
}

TEST_F(AppModelTest, ARunningNightLogResumesWhenTheModelIsBuilt)
{
    // The log begins an hour ago and has no end, as it would be left behind by a program that was
    // closed during the night.
    const QDateTime started = QDateTime::currentDateTimeUtc().addSecs(-3600);
    kelvast::NightLog running(started, 4, 4000);
    running.note(QStringLiteral("Los: 4 Dateien"), started);
    // Stored before build(), because the night service looks for an unfinished log when the model
    // starts.
    kelvast::NightLog::store(defaults(), running);
    build();
    // Signed in to OneDrive, as for the night that was running: signed out,
    // the night would only wait for the sign-in.
    services->oneDrive->setState(kelvast::OneDriveService::State::connected);
    NightUploadService& night = model->nightUpload();
    ASSERT_TRUE(night.log());
    EXPECT_EQ(night.log()->events.last().text, QStringLiteral("Quorvel wurde neu gestartet. Es geht weiter."));
    EXPECT_TRUE(night.isLooping());
    // The resumed run asks for the keep-awake token again, since the one of the earlier process
    // ended with it.
    EXPECT_EQ(services->nightGuards, 1);
    EXPECT_EQ(night.activity(), QString());
    // The first tick follows at once, with the providers wired: nothing was
    // compared in this launch, so it asks for a comparison.
    services->log.clear();
    // The first tick is queued and does not run in the constructor. That leaves room to set the
    // OneDrive state above before it is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(night.activity(), QStringLiteral("Vergleicht, was schon in OneDrive liegt …"));
    EXPECT_TRUE(services->log.contains(QStringLiteral("Protection.startCompare")));
    // The stored log is the same as the one in memory, so another restart would go on from here.
    EXPECT_EQ(kelvast::NightLog::load(defaults(), QDateTime::currentDateTimeUtc()), night.log());
    model.reset();
    // The token has to be given back when the run ends with its model, or the machine would be
    // kept awake for nothing.
    EXPECT_EQ(services->nightGuards, 0);
}

} // namespace quorvel::testing

namespace quorvel::testing {

TEST_F(AppModelTest, TheThumbnailStampsFollowTheLibraryWheneverThereIsAFolder)
{
    build();
    QStringList stamped;
    // Replaces the stamping by a note with the number of files and the folder, so no thumbnails
    // are touched.
    model->stampThumbnails = [&stamped](const QList<kelvast::LibraryFile>& files, const QString& folder) {
        stamped << QStringLiteral("%1 %2").arg(files.size()).arg(folder);
    };
    reportLibraryScan(*model);
    EXPECT_TRUE(stamped.isEmpty());
    // A library on an unplugged drive has a folder as well, and that is enough: the stamps are
    // passed on with 0 files.
    services->library->setOffline(QStringLiteral("/media/u/Archiv/Bibliothek"));
    reportLibraryScan(*model);
    EXPECT_EQ(stamped, QStringList{QStringLiteral("0 /media/u/Archiv/Bibliothek")});
}

} // namespace quorvel::testing

namespace quorvel::testing {

TEST_F(AppModelTest, ACardSeenBeforeOpensItsSheetOnlyWhileRecordingsAreMissing)
{
    // Name, file count and bytes match the card made below, 3 files of 1000 bytes, so the card
    // counts as known from the start.
    defaults().setArray(QStringLiteral("seenCards"), {QStringLiteral("EOS|3|3000")});
    build();
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 1);
    const MountedVolume eos = card(QStringLiteral("EOS"), QStringLiteral("/media/u/EOS"));
    services->prepareSession = [this, eos](CardSession& session) {
        counting(&session).compared(services->library->generation());
        const QList<kelvast::CardItem>& items = eos.card->items;
        // All three recordings are already in the library. A known card with nothing left to do
        // should not push itself into the foreground.
        counting(&session).setResults(
            {kelvast::ImportCheckResult::alreadyThere(items[0], *kelvast::RelativePath::make("2026/a.jpg")),
             kelvast::ImportCheckResult::alreadyThere(items[1], *kelvast::RelativePath::make("2026/b.jpg")),
             kelvast::ImportCheckResult::alreadyThere(items[2], *kelvast::RelativePath::make("2026/c.jpg"))});
    };
    reportVolumes(*model, {eos});
    EXPECT_EQ(model->cardRoad().cardSheet(), nullptr); // known and complete: only the notice

    reportVolumes(*model, {});
    // Applies to sessions made from now on. The card was taken out before, so reinserting it makes
    // a new session with these results.
    services->prepareSession = [this, eos](CardSession& session) {
        counting(&session).compared(services->library->generation());
        counting(&session).setResults({kelvast::ImportCheckResult::missing(eos.card->items[0])});
    };
    int opened = 0;
    model->openMainWindow = [&opened] { ++opened; };
    reportVolumes(*model, {eos});
    EXPECT_EQ(model->cardRoad().cardSheet(), model->cardRoad().cardSessions().first());
    // The sheet lies in the main window, so the window has to come forward together with it, and
    // once.
    EXPECT_EQ(opened, 1);
}

TEST_F(AppModelTest, TheCardCallbacksJudgeAgainAndMoveTheAskedFlowsOn)
{
    build();
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 1);
    comparedSessions();
    const QList<MountedVolume> volumes{card(QStringLiteral("EOS"), QStringLiteral("/media/u/EOS"))};
    services->monitor->setVolumes(volumes);
    reportVolumes(*model, volumes);
    auto* session = static_cast<CountingCardSession*>(model->cardRoad().cardSessions().first());
    // One absent file gives the plan a step and the wish for a release allows it to be carried
    // out. Without either of the two the callbacks would start nothing.
    session->setResults({kelvast::ImportCheckResult::missing(session->card.items.first())});
    session->replan();
    session->setWantsRelease(true);
    // Called by hand in place of the session, one after the other. They stand for the end of a
    // comparison and of a check of the card.
    session->onChecked();
    session->onVerified();
    EXPECT_EQ(session->imports, 0); // queued, never inside the session's call
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(session->imports, 2); // the counted import never runs, so each call asks again
}

} // namespace quorvel::testing

namespace quorvel::testing {

// The road of a card from the mount table: a card folder mounted as a
// volume is listed by the real monitor and its session opens through the
// model's seam; taking the card out ends the session.
TEST_F(AppModelTest, ACardMountedAsAVolumeOpensItsSessionAndUnpluggingEndsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    kelvast::testsupport::FakeVolumeTree tree(dir.path());
    // The system disk. Its numbers 254:0 appear again in the mount table line for the root, which
    // is how a mount is matched to its device.
    tree.addDisk(QStringLiteral("vda"), kelvast::testsupport::FakeVolumeTree::virtioBus(), false, 254, 0);
    tree.addDisk(QStringLiteral("mmcblk0"), kelvast::testsupport::FakeVolumeTree::mmcBus(), false);
    tree.addPartition(QStringLiteral("mmcblk0"), QStringLiteral("mmcblk0p1"), 179, 1);
    // Label and id of the partition. They become the volume's name and its uuid, which the session
    // is checked for below.
    tree.addLabel(QStringLiteral("EOS_DIGITAL"), QStringLiteral("mmcblk0p1"));
    tree.addUuid(QStringLiteral("3366-4A1B"), QStringLiteral("mmcblk0p1"));
    const QString card = tree.mountPoint(QStringLiteral("EOS_DIGITAL"));
    QDir().mkpath(card + QStringLiteral("/DCIM/100CANON"));
    QFile photo(card + QStringLiteral("/DCIM/100CANON/IMG_0001.JPG"));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write(QByteArray(2048, 'j'));
    // Closed before the scan so that the 2048 bytes are written, since the size is checked later.
    photo.close();
    const QByteArray root = "21 1 254:0 / / rw - ext4 /dev/vda rw\n";
    // The fields follow the Linux mountinfo format: mount id, parent, device numbers, root, mount
    // point, options, and after the dash the file system and device. The mount point is escaped
    // because the fields are separated by spaces.
    const QByteArray inserted = root + "30 21 179:1 / " + kelvast::testsupport::FakeVolumeTree::escaped(card)
        + " rw - vfat /dev/mmcblk0p1 rw\n";
    tree.writeMountInfo(inserted);

    const auto sources = tree.sources();
    // Looks at the invented tree and not at the machine the test runs on. The sources are captured
    // by value, as the monitor keeps this function for its whole life.
    services->realScan = [sources](const QStringList& paths) {
        return VolumeMonitor::scan(paths, sources,
                                   [](const QString& volume, const std::optional<QString>&, const QString&) {
                                       // Reads the card right in this process, so the test checks
                                       // the path from the mount table to the session without any
                                       // other helper.
                                       return kelvast::CardScanner::access(volume);
                                   });
    };
    services->watchedTable = sources;
    AppModel& built = build();
    // The first scan does not run within build(), so the session has to be waited for.
    ASSERT_TRUE(waitFor([&] { return built.cardRoad().cardSessions().size() == 1; }));
    EXPECT_TRUE(services->log.contains(QStringLiteral("CardSession EOS_DIGITAL")));
    const CardSession* session = built.cardRoad().cardSessions().first();
    EXPECT_EQ(session->volume.url, card);
    EXPECT_EQ(session->volume.uuid, QStringLiteral("3366-4A1B"));
    ASSERT_EQ(session->card.items.size(), 1);
    EXPECT_EQ(session->card.items.first().size, 2048);
    EXPECT_EQ(built.monitor().volumes().size(), 1);

    // Only the table changes; the folder with the photo stays on disk. The monitor has to notice
    // from the table that the card is gone.
    tree.writeMountInfo(root); // taken out
    ASSERT_TRUE(waitFor([&] { return built.cardRoad().cardSessions().isEmpty(); }));
    EXPECT_TRUE(built.monitor().volumes().isEmpty());
}

// ---- collection context -------------------------------------------------------

namespace {
// Like the fixture's function of the same name, it expects a valid relative path, but it takes
// UTF-8 text and can be used outside StatusPlacesTest.
kelvast::RelativePath rel(const char* text)
{
    return *kelvast::RelativePath::make(QString::fromUtf8(text));
}
kelvast::LibraryFile modelFile(const char* path)
{
    return kelvast::LibraryFile{rel(path), 100, std::nullopt};
}
} // namespace

TEST_F(AppModelTest, CollectionContextTellsUnknownFactsApartFromEmptyOnes)
{
    AppModel& m = build();
    kelvast::Trip alpen;
    alpen.folder = QStringLiteral("2026/Alpen");
    alpen.photos = {modelFile("2026/Alpen/a.jpg"), modelFile("2026/Alpen/b.jpg")};
    for (const kelvast::LibraryFile& photo : alpen.photos)
        alpen.facts.insert(photo.path, kelvast::MediaFacts{});
    services->library->setTrips({alpen});
    services->ratings->rate(QStringLiteral("2026/Alpen/a.jpg"), 5);
    // Two assignments use a.jpg.
    services->assignments->set({AssignmentSummary{AssignmentStatus::idea, {rel("2026/Alpen/a.jpg")}},
                                AssignmentSummary{AssignmentStatus::planned, {rel("2026/Alpen/a.jpg")}}});

    // Nothing compared, no OneDrive listing, no edited-version index yet.
    kelvast::CollectionContext before = m.collectionContext();
    EXPECT_EQ(before.trips, QList<kelvast::Trip>{alpen});
    EXPECT_EQ(before.candidates.size(), 2);
    EXPECT_EQ(before.ratings.value(QStringLiteral("2026/Alpen/a.jpg")), 5);
    // Two assignments use the photo, so the count is 2. The status of the assignment, idea or
    // planned, makes no difference to it.
    EXPECT_EQ(before.usage.value(rel("2026/Alpen/a.jpg")), 2);
    // Nothing known is expressed by an absent value. A collection rule can then hold back its
    // judgement and need not treat every recording as having no copy.
    EXPECT_FALSE(before.copies.has_value());
    EXPECT_FALSE(before.oneDrive.has_value());
    EXPECT_FALSE(before.edited.has_value());
    EXPECT_TRUE(before.dimensions.isEmpty());
    EXPECT_TRUE(before.durations.isEmpty());

    // Known and empty: a comparison that found nothing, an index without edits.
    services->protection->setCopies(QHash<kelvast::RelativePath, qint64>{});
    // The library has the hash aa and OneDrive the hash ff. Both sides are known but nothing
    // matches, which gives an empty set and not an unknown one.
    services->protection->setInventory(
        kelvast::Listing{{rel("2026/Alpen/a.jpg"), kelvast::Fingerprint(100, QStringLiteral("aa"))}});
    services->protection->setOneDriveContents(
        QSet<kelvast::Fingerprint>{kelvast::Fingerprint(100, QStringLiteral("ff"))});
    services->edited->set(true, kelvast::EditedVersionIndex{});
    const kelvast::CollectionContext empty = m.collectionContext();
    ASSERT_TRUE(empty.copies && empty.oneDrive && empty.edited);
    EXPECT_TRUE(empty.copies->isEmpty());
    EXPECT_TRUE(empty.oneDrive->isEmpty());
    EXPECT_TRUE(empty.edited->isEmpty());

    services->edited->set(
        true,
        kelvast::EditedVersionIndex({kelvast::EditedVersion{rel("2026/Alpen/b.jpg"), kelvast::EditVerdict::edited(),
                                                            std::nullopt, std::nullopt},
                                     kelvast::EditedVersion{rel("2026/Alpen/a.jpg"), kelvast::EditVerdict::original(),
                                                            std::nullopt, std::nullopt}}));
    // Both files are in the index, but only the verdict edited counts. An original in the index is
    // known to be unedited.
    EXPECT_EQ(m.collectionContext().edited, QSet<kelvast::RelativePath>{rel("2026/Alpen/b.jpg")});
}

TEST_F(AppModelTest, OneDrivePathsCountByContentWhateverTheName)
{
    AppModel& m = build();
    EXPECT_EQ(m.collectionFacts().oneDrivePaths(), std::nullopt);
    // OneDrive known, the library not hashed yet: still unknown.
    services->protection->setOneDriveContents(
        QSet<kelvast::Fingerprint>{kelvast::Fingerprint(100, QStringLiteral("aa"))});
    // Both sides are needed for an answer. One side alone leaves it unknown, since an empty set
    // would claim that nothing lies in OneDrive.
    EXPECT_EQ(m.collectionFacts().oneDrivePaths(), std::nullopt);
    // The content of a.jpg lies in OneDrive (under whatever name); b.jpg's
    // does not; c.jpg is not hashed yet and never counts.
    services->protection->setInventory(
        kelvast::Listing{{rel("2026/Alpen/a.jpg"), kelvast::Fingerprint(100, QStringLiteral("aa"))},
                         {rel("2026/Alpen/b.jpg"), kelvast::Fingerprint(100, QStringLiteral("bb"))}});
    // Only a.jpg has its hash on both sides. The set holds library paths, so it can be used
    // directly for filtering.
    EXPECT_EQ(m.collectionFacts().oneDrivePaths(), QSet<kelvast::RelativePath>{rel("2026/Alpen/a.jpg")});
    EXPECT_EQ(m.collectionContext().oneDrive, QSet<kelvast::RelativePath>{rel("2026/Alpen/a.jpg")});
}

TEST_F(AppModelTest, PostedPathsHoldTheMaterialOfEveryPostedAssignment)
{
    AppModel& m = build();
    EXPECT_TRUE(m.collectionFacts().postedPaths().isEmpty());
    services->assignments->set({AssignmentSummary{AssignmentStatus::posted, {rel("a.jpg"), rel("b.jpg")}},
                                AssignmentSummary{AssignmentStatus::readyToPost, {rel("b.jpg"), rel("c.jpg")}},
                                // A team project's assignment on the same board.
                                AssignmentSummary{AssignmentStatus::posted, {rel("Team/d.mov")}},
                                AssignmentSummary{AssignmentStatus::idea, {rel("e.jpg")}}});
    // b.jpg also belongs to an assignment that is still waiting, but being posted once is enough.
    // Material of the idea and of the waiting assignment alone is not included.
    const QSet<kelvast::RelativePath> expected{rel("a.jpg"), rel("b.jpg"), rel("Team/d.mov")};
    EXPECT_EQ(m.collectionFacts().postedPaths(), expected);
    EXPECT_EQ(m.collectionContext().posted, expected);
}

TEST_F(AppModelTest, CollectionFactsTellAListEditApartFromTheReads)
{
    AppModel& m = build();
    CollectionFactsModel& facts = m.collectionFacts();
    QObject context;
    int edits = 0;
    int reads = 0;
    // Two channels on one surface: changes of the list itself and changes in the state of reading
    // durations. A view can listen to the one that concerns it.
    facts.connectCollectionChanges(&context, CollectionFactsModel::Change::list, [&] { ++edits; });
    facts.connectCollectionChanges(&context, CollectionFactsModel::Change::readingDurations, [&] { ++reads; });
    const kelvast::SmartCollection made{QUuid::createUuid(), QStringLiteral("Alpen"), {}};
    facts.upsertCollection(made);
    EXPECT_EQ(edits, 1);
    ASSERT_NE(facts.collectionList().collection(made.id), nullptr);
    EXPECT_EQ(facts.collectionList().collection(made.id)->name, QStringLiteral("Alpen"));
    facts.removeCollection(made.id);
    EXPECT_EQ(edits, 2);
    EXPECT_EQ(facts.collectionList().collection(made.id), nullptr);
    // Adding and removing a collection touched the list twice, and none of it arrived on the
    // channel for the readings.
    EXPECT_EQ(reads, 0);
}

TEST_F(AppModelTest, PlannedAdventuresWithoutContentDropOutOnceTheLibraryHasThem)
{
    const QDateTime created = QDateTime::fromSecsSinceEpoch(1'772'357'400, Qt::UTC);
    // Takes away the file in the older place, so the list written next is the only one the store
    // can find.
    QFile::remove(PlannedAdventureStore::legacyFile());
    kelvast::LibraryDocument::save(
        kelvast::PlannedAdventureList(
            {kelvast::PlannedAdventure{QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), created, {}, {}, false},
             kelvast::PlannedAdventure{QStringLiteral("2026/Rom"), QStringLiteral("Rom"), created, {}, {}, false}})
            .toJson(),
        PlannedAdventureStore::file());
    AppModel& m = build();
    // The model has read the list already and goes on from memory. Removing the file keeps it from
    // showing up in a later test.
    QFile::remove(PlannedAdventureStore::file());
    ASSERT_EQ(m.plannedAdventuresWithoutContent().size(), 2);
    kelvast::Trip rom;
    rom.folder = QStringLiteral("2026/Rom");
    rom.photos = {modelFile("2026/Rom/a.jpg")};
    services->library->setTrips({rom});
    const QList<kelvast::PlannedAdventure> without = m.plannedAdventuresWithoutContent();
    ASSERT_EQ(without.size(), 1);
    EXPECT_EQ(without.first().folder, QStringLiteral("2026/Alpen"));
    // The planned adventure that now has recordings is left out of the answer, but it stays in the
    // stored list.
    EXPECT_EQ(m.plannedAdventures().list().adventures.size(), 2);
}

TEST_F(AppModelTest, TheFollowUpCarriesTheModelsOwnStores)
{
    AppModel& m = build();
    // One piece of data is prepared in each store that keeps folder paths: a rating, a backup
    // scope and an upload rule, all for the folder that is renamed below.
    m.ratings().setOwn({{QStringLiteral("2026/Alp/a.jpg"), 5}});
    m.protection().setBackupScope(
        kelvast::SyncScope(kelvast::SyncScope::Direction::uploadOnly, QSet<QString>{QStringLiteral("2026/Alp")}));
    kelvast::CloudRouting routing = m.workCloud().routing();
    routing.rules.append(kelvast::UploadRule{
        QUuid::createUuid(), kelvast::UploadRule::Scope::adventure(QStringLiteral("2026/Alp")), {}});
    m.workCloud().setRouting(routing);
    // Building the model has already refreshed the library once. After clearing, the single
    // refresh counted below belongs to the follow-up.
    services->log.clear();

    const kelvast::OrganizeRelocation relocation({{QStringLiteral("2026/Alp"), QStringLiteral("2026/Alpen-Tirol")}},
                                                 {{QStringLiteral("2026/Alp"), QStringLiteral("2026/Alpen-Tirol")}});
    m.followUp().apply(relocation);
    EXPECT_EQ(m.ratings().own(), (Ratings::Map{{QStringLiteral("2026/Alpen-Tirol/a.jpg"), 5}}));
    // The scope keeps the old folder and gains the new one, while its direction stays as it was.
    // Rating and upload rule, on the other hand, move to the new path completely.
    EXPECT_EQ(m.protection().backupScope().folders,
              (QSet<QString>{QStringLiteral("2026/Alp"), QStringLiteral("2026/Alpen-Tirol")}));
    EXPECT_EQ(m.protection().backupScope().direction, kelvast::SyncScope::Direction::uploadOnly);
    EXPECT_EQ(m.workCloud().routing().rules.last().scope.folder, QStringLiteral("2026/Alpen-Tirol"));
    EXPECT_EQ(services->log.filter(QStringLiteral("LibraryStore.refresh")).size(), 1);
    // OneDrive is not connected: nothing is queued.
    EXPECT_TRUE(m.oneDrive().relocations().pending().isEmpty());
}

} // namespace quorvel::testing

namespace quorvel::testing {

// ---- links, sheets and notice answers on the model -----------------------------

class ModelLinkTest : public AppModelTest {
protected:
    /// A library adventure with one photo.
    static kelvast::Trip linkTrip(const QString& folder)
    {
        kelvast::Trip made;
        made.folder = folder;
        made.photos = {
            kelvast::LibraryFile{*kelvast::RelativePath::make(folder + QStringLiteral("/a.jpg")), 100, std::nullopt}};
        return made;
    }
    /// Plans the adventures in the support folder before the model is built.
    static void planLinkAdventures(const QStringList& folders)
    {
        QList<kelvast::PlannedAdventure> list;
        for (const QString& folder : folders)
            list.append(kelvast::PlannedAdventure{folder,
                                                  folder.section(QLatin1Char('/'), -1),
                                                  QDateTime::fromSecsSinceEpoch(1'772'357'400, Qt::UTC),
                                                  {},
                                                  {},
                                                  false});
        QFile::remove(PlannedAdventureStore::legacyFile());
        kelvast::LibraryDocument::save(kelvast::PlannedAdventureList(list).toJson(), PlannedAdventureStore::file());
    }
    static MediaItem linkItem(const QString& key)
    {
        // The key is used twice, as the item's id and as its library path, and its last part is
        // the file name shown.
        return MediaItem(key, {}, key.section(QLatin1Char('/'), -1), false, std::nullopt, false, key);
    }
};

TEST_F(ModelLinkTest, LinksMapToTheirPageBeforeTheWindowComesForward)
{
    planLinkAdventures({QStringLiteral("2026/Beides"), QStringLiteral("2026/Geplant")});
    AppModel& m = build();
    services->library->setTrips({linkTrip(QStringLiteral("2026/Beides"))});
    // Puts the adventure on a stage that differs from the one the links ask for, so a change of
    // stage can be seen in the rows.
    m.workflow().setShownStage(QStringLiteral("2026/Beides"), kelvast::WorkflowStage::handoff);
    using kelvast::DeepLink;
    const auto none = std::optional<SidebarSelection>();
    struct Row {
        DeepLink link;
        std::optional<SidebarSelection> selection;
        kelvast::WorkflowStage shownStage;
    };
    const QUuid id = QUuid(QStringLiteral("{0b7f5d7e-1c44-4b3a-9e57-4a1d0c2b9f10}"));
    const auto handoff = kelvast::WorkflowStage::handoff;
    // The rows run in order on one model, so the expected stage carries over: handoff until the
    // link to stage 2 is opened, select from then on. A row that changes the stage must not be
    // moved without adjusting those after it.
    const QList<Row> rows{
        // Both a trip and planned: the trip; only planned: the planned page; unknown: a trip all the same.
        {DeepLink{DeepLink::Adventure{QStringLiteral("2026/Beides")}},
         SidebarSelection::trip(QStringLiteral("2026/Beides")), handoff},
        {DeepLink{DeepLink::Adventure{QStringLiteral("2026/Geplant")}},
         SidebarSelection::prepared(QStringLiteral("2026/Geplant")), handoff},
        {DeepLink{DeepLink::Adventure{QStringLiteral("2026/Fremd")}},
         SidebarSelection::trip(QStringLiteral("2026/Fremd")), handoff},
        // Stage numbers outside 1 … 4 keep the stage the page opens on.
        {DeepLink{DeepLink::Stage{0, QStringLiteral("2026/Beides")}},
         SidebarSelection::trip(QStringLiteral("2026/Beides")), handoff},
        {DeepLink{DeepLink::Stage{5, QStringLiteral("2026/Beides")}},
         SidebarSelection::trip(QStringLiteral("2026/Beides")), handoff},
        {DeepLink{DeepLink::Stage{-1, QStringLiteral("2026/Beides")}},
         SidebarSelection::trip(QStringLiteral("2026/Beides")), handoff},
        {DeepLink{DeepLink::Stage{2, QStringLiteral("2026/Beides")}},
         SidebarSelection::trip(QStringLiteral("2026/Beides")), kelvast::WorkflowStage::select},
        // Paths outside the library select nothing and store nothing.
        {DeepLink{DeepLink::Adventure{QStringLiteral("../x")}}, none, kelvast::WorkflowStage::select},
        {DeepLink{DeepLink::Adventure{QStringLiteral("/abs")}}, none, kelvast::WorkflowStage::select},
        {DeepLink{DeepLink::Stage{1, QStringLiteral("../2026/Beides")}}, none, kelvast::WorkflowStage::select},
        {DeepLink{DeepLink::Stage{1, QStringLiteral("/2026/Beides")}}, none, kelvast::WorkflowStage::select},
        {DeepLink{DeepLink::Assignment{id}}, SidebarSelection::assignment(id), kelvast::WorkflowStage::select},
        {DeepLink{DeepLink::Collection{id}}, SidebarSelection::collection(id), kelvast::WorkflowStage::select},
        {DeepLink{DeepLink::Folder{id}}, SidebarSelection::logicalFolder(id), kelvast::WorkflowStage::select},
        {DeepLink{DeepLink::Overview{}}, SidebarSelection::today(), kelvast::WorkflowStage::select},
        {DeepLink{DeepLink::Assignments{}}, SidebarSelection::assignments(), kelvast::WorkflowStage::select},
    };
    for (const Row& row : rows) {
        const std::string label = row.link.rawValue().toStdString();
        // Takes back the request of the previous row. Otherwise a link that selects nothing would
        // seem to have selected the last page.
        m.setRequestedSelection(std::nullopt);
        // The window comes forward before the request, and only for a page.
        std::optional<SidebarSelection> requestedWhenRaised = SidebarSelection::postPlan();
        int raised = 0;
        // Notes which page was requested at the moment the window is raised. The variable starts
        // on a page no row uses, so an unset value proves that this function has run.
        m.openMainWindow = [&] {
            ++raised;
            requestedWhenRaised = m.windowState().requestedSelection();
        };
        m.open(row.link);
        EXPECT_EQ(m.windowState().requestedSelection(), row.selection) << label;
        // A link that leads nowhere must not bring the window forward either.
        EXPECT_EQ(raised, row.selection ? 1 : 0) << label;
        if (row.selection) {
            // The window comes first and the request after it, so the request meets a window that
            // is there to follow it.
            EXPECT_EQ(requestedWhenRaised, std::nullopt) << label;
        }
        EXPECT_EQ(m.workflow().shownStage().value(QStringLiteral("2026/Beides")), row.shownStage) << label;
    }
    // The function refers to variables that lived inside the loop, so it must not stay behind in
    // the model.
    m.openMainWindow = nullptr;
}

TEST_F(ModelLinkTest, TheSyncLinkOpensTheDetailsOnceAndTheDepartureCheckKeepsThePage)
{
    AppModel& m = build();
    QSignalSpy details(&m.windowState(), &WindowState::showsSyncDetailsChanged);
    int raised = 0;
    m.openMainWindow = [&] { ++raised; };
    m.open(kelvast::DeepLink{kelvast::DeepLink::Sync{}});
    // The same link a second time: the details are open already, so there is no further change
    // signal, but the window is raised again, because the user asked for it.
    m.open(kelvast::DeepLink{kelvast::DeepLink::Sync{}});
    EXPECT_TRUE(m.windowState().showsSyncDetails());
    EXPECT_EQ(m.windowState().requestedSelection(), SidebarSelection::today());
    EXPECT_EQ(details.count(), 1);
    EXPECT_EQ(raised, 2);

    m.setRequestedSelection(SidebarSelection::assignments());
    m.today().openDepartureCheck();
    EXPECT_TRUE(m.windowState().showsDepartureCheck());
    // The departure check opens over the page that is shown and, unlike the sync details, does not
    // ask for another one.
    EXPECT_EQ(m.windowState().requestedSelection(), SidebarSelection::assignments());
    m.openMainWindow = nullptr;
}

TEST_F(ModelLinkTest, InspectedItemsShownAdventureAndTheCardSheet)
{
    planLinkAdventures({QStringLiteral("2026/Geplant")});
    AppModel& m = build();
    services->library->setTrips({linkTrip(QStringLiteral("2026/Alpen"))});
    QList<MediaItem> five;
    for (int i = 0; i < 5; ++i)
        five.append(linkItem(QStringLiteral("2026/Alpen/%1.jpg").arg(i)));
    const QList<MediaItem> three = five.mid(0, 3);
    // All five items are selected, but the viewer opened next shows only three. That makes it
    // visible which of the two sources is used.
    m.windowState().setSelectionInfo(SelectionInfo{five, five, false, false, QString()});
    m.windowState().setViewer(ViewerState{three, 1});
    EXPECT_EQ(m.windowState().inspectedItems(), QList<MediaItem>{three.at(1)});
    // A viewer state without a current item is refused, so the viewer keeps its item.
    m.windowState().setViewer(ViewerState{three, 3});
    EXPECT_EQ(m.windowState().viewer(), (ViewerState{three, 1}));
    EXPECT_EQ(m.windowState().inspectedItems(), QList<MediaItem>{three.at(1)});
    m.windowState().setViewer(std::nullopt);
    // With the viewer closed the selection counts again.
    EXPECT_EQ(m.windowState().inspectedItems(), five);

    m.windowState().setCurrentSelection(SidebarSelection::prepared(QStringLiteral("2026/Geplant")));
    // A planned adventure is not in the library yet, so it has no current path, although it has a
    // folder name.
    EXPECT_EQ(m.currentAdventurePath(), std::nullopt);
    m.windowState().setCurrentSelection(SidebarSelection::trip(QStringLiteral("2026/Alpen")));
    EXPECT_EQ(m.currentAdventurePath(), QStringLiteral("2026/Alpen"));

    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 1);
    const MountedVolume eos = card(QStringLiteral("EOS"), QStringLiteral("/media/u/EOS"));
    services->monitor->setVolumes({eos});
    reportVolumes(m, {eos});
    ASSERT_EQ(m.cardRoad().cardSessions().size(), 1);
    CardSession* session = m.cardRoad().cardSessions().first();
    QSignalSpy sheet(&m.cardRoad(), &CardRoad::cardSheetChanged);
    m.cardRoad().showCardSheet(session);
    m.cardRoad().showCardSheet(session);
    // Showing the same card twice tells the views twice. A request for the sheet is meant to bring
    // it up again even if the card has not changed.
    EXPECT_EQ(sheet.count(), 2);
    EXPECT_EQ(m.cardRoad().cardSheet(), session);
}

TEST_F(ModelLinkTest, NoticeAnswersReachThePostPlanTheQueueAndTheCard)
{
    AppModel& m = build();
    int raised = 0;
    m.openMainWindow = [&] { ++raised; };
    const QUuid post = QUuid(QStringLiteral("{6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b}"));
    m.cardNotices().showNoticePost(post);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(m.windowState().requestedSelection(), SidebarSelection::postPlan());
    EXPECT_EQ(m.publish().requestedPost(), post);

    // A snoozed reminder waits an hour in the queue; a second one replaces it.
    const NoticeRequest first =
        snoozedNoticeRequest(QStringLiteral("Fällig"), QStringLiteral("Heute"), snoozeID(post), NoticeCategory::due);
    // Taken before queueing, so the measured wait cannot come out longer because of a slow test
    // machine before this point.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    m.cardNotices().queueSnoozedNotice(first);
    NoticeRequest second = first;
    second.body = QStringLiteral("Noch immer");
    m.cardNotices().queueSnoozedNotice(second);
    // The prefix and the post's id in capital letters without braces. The queue is asked with this
    // text, so its spelling is part of what is checked.
    const QString identifier = QStringLiteral("spaeter-6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B");
    const auto waiting = m.reminders().queue().entry(identifier);
    ASSERT_TRUE(waiting.has_value());
    EXPECT_EQ(waiting->request, second);
    const qint64 wait = before.secsTo(waiting->fireAt);
    // One hour is 3600 seconds. secsTo() cuts off fractions of a second, which explains 3599, and
    // the upper bound leaves a minute for a slow run.
    EXPECT_GE(wait, 3599);
    EXPECT_LE(wait, 3660);
    EXPECT_TRUE(m.reminders().queue().pendingIdentifiers().contains(identifier));
    // Takes the reminder out again so that it does not stay pending after the test.
    m.reminders().queue().remove({identifier});

    // The card sheet of a mounted card; a gone one leads to the today page.
    services->library->setReady(QStringLiteral("/home/u/Bibliothek"), 1);
    const MountedVolume eos = card(QStringLiteral("EOS"), QStringLiteral("/media/u/EOS"));
    services->monitor->setVolumes({eos});
    reportVolumes(m, {eos});
    ASSERT_EQ(m.cardNotices().cardSessionPaths(), QStringList{QStringLiteral("/media/u/EOS")});
    // "Sichern" starts securing without bringing the window forward or opening the sheet.
    const int raisedBeforeSecuring = raised;
    // Securing from the notice works in the background. The window count and the sheet are
    // compared with their state from before.
    m.cardNotices().secureNoticeCard(QStringLiteral("/media/u/EOS"));
    EXPECT_EQ(raised, raisedBeforeSecuring);
    EXPECT_EQ(m.cardRoad().cardSheet(), nullptr);
    m.cardNotices().showNoticeCardSheet(QStringLiteral("/media/u/EOS"));
    EXPECT_EQ(m.cardRoad().cardSheet(), m.cardRoad().cardSessions().first());
    m.setRequestedSelection(std::nullopt);
    // This path belongs to no mounted card. The answer still has to lead somewhere, so it asks for
    // the today page and does not open a sheet.
    m.cardNotices().showNoticeCardSheet(QStringLiteral("/media/u/Weg"));
    EXPECT_EQ(m.windowState().requestedSelection(), SidebarSelection::today());
    m.openMainWindow = nullptr;
}

} // namespace quorvel::testing
