// The work side of cloud backup against the fake Graph: the target and the
// routing with their stored forms, the listing with its plan, the verified
// copy run with its stops, and the model's wiring that sends a starred file
// to the work drive and not to the personal side.

#include "Quorvel/WorkCloud/WorkCloudService.h"
#include "KelvastCloud/tests/support/GraphClientFixture.h"
#include "Quorvel/tests/SidebarTestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace quorvel::testing {

namespace detail_workcloudtest {

using kelvast::RelativePath;
using kelvast::test::fingerprintOf;

// The result is dereferenced unchecked, so the text has to be one that `RelativePath::make`
// accepts.
RelativePath path(const char* text)
{
    return *RelativePath::make(QString::fromUtf8(text));
}

bool idleWithin(const WorkCloudService& service, int ms = 10000)
{
    return QTest::qWaitFor([&service] { return service.phase() == WorkCloudService::Phase::idle(); }, ms);
}

} // namespace detail_workcloudtest

using namespace detail_workcloudtest;

// Joins three things the tests steer separately: files in a temporary library, a fake drive behind
// a real OneDriveClient, and the hooks through which the service asks for its client and for the
// library's presence.
class WorkCloudServiceTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        // The base comes first because a WorkCloudService reads its stored target and routing as
        // soon as it is built.
        AppCoreTest::SetUp();
        ASSERT_TRUE(library.isValid());
        // The drive starts with its target folder and one file in it, so a plan can be shown to
        // leave out what is already there.
        graph.graph.addFolder("Team/Fotos");
        graph.graph.addFile("Team/Fotos/2026/Alpen/schon.jpg", "schon da");
        drive = std::make_shared<kelvast::OneDriveClient>(graph.client());
        service = std::make_unique<WorkCloudService>();
        // Asked whenever the service needs a client, so flipping `signedIn` takes effect at once.
        // Any account other than "work-1" gets null, which stands for not signed in.
        service->client = [this](const QString& accountID, const kelvast::DriveLocation&) {
            return accountID == QStringLiteral("work-1") && signedIn ? drive : nullptr;
        };
        service->onChange = [this] { ++changes; };
        service->libraryThere = [this](const QString&, const std::optional<QString>&) { return plugged.load(); };
    }
    void TearDown() override
    {
        // The service goes first, while everything its hooks reach through `this` is still alive.
        service.reset();
        AppCoreTest::TearDown();
    }
    /// A library file with content; its entry in `inventory`.
    void addFile(const char* relative, const std::string& content)
    {
        // Does both halves of the work: the plan is made from `inventory`, but the copy run reads
        // the bytes from the library folder. An entry without its file, or a file without its
        // entry, would not be a usable test case.
        const QString file = library.filePath(QString::fromUtf8(relative));
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        // Leaves only this helper when it fails, and then no entry is added to `inventory`.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content.data(), qint64(content.size()));
        // Writes out what QFile still buffers, so that a later copy run finds the full content.
        out.close();
        inventory.insert(path(relative), fingerprintOf(content));
    }
    /// Everything goes to the work side.
    void routeAllToWork()
    {
        // Starts from the standard routing and replaces only the default, so files without a rule
        // of their own go to the work side alone.
        kelvast::CloudRouting routing = kelvast::CloudRouting::standard();
        routing.defaultRealms = kelvast::RealmSet{kelvast::Realm::work};
        service->setRouting(routing);
    }
    void chooseTarget()
    {
        // The account is the one the client hook answers for, and the folder is the one `SetUp`
        // created on the fake drive.
        service->choose(QStringLiteral("work-1"), kelvast::DriveLocation::personal(), QStringLiteral("Team/Fotos"),
                        QStringLiteral("Firma"));
    }
    // Waits for the end of the run, not for its success: the callback also comes when the listing
    // fails, so a test has to look at `lastError()` itself.
    void refreshed()
    {
        bool finished = false;
        service->refresh(inventory, [&finished] { finished = true; });
        ASSERT_TRUE(QTest::qWaitFor([&finished] { return finished; }, kelvast::testing::defaultWaitMs));
    }
    // Needs a plan from an earlier `refreshed()`. The callback comes as well when uploads were
    // refused or the run was stopped, so the outcome is read from `lastReport()`.
    void copied()
    {
        bool finished = false;
        service->copy(library.path(), {}, {}, [&finished] { finished = true; });
        ASSERT_TRUE(QTest::qWaitFor([&finished] { return finished; }, kelvast::testing::defaultWaitMs));
    }
    // Goes through the requests the fake drive has recorded and looks for the two ways a copy
    // could destroy something there: a DELETE, or an upload that asks to replace a file of the
    // same name.
    bool nothingReplacedOrDeleted() const
    {
        for (const auto& request : graph.graph.requests())
            if (request.method == "DELETE" || request.target.find("conflictBehavior=replace") != std::string::npos)
                return false;
        return true;
    }

    // Declared first and so destroyed last, because the client and the service are built on it.
    kelvast::test::GraphClientFixture graph;
    std::shared_ptr<const kelvast::OneDriveClient> drive;
    QTemporaryDir library;
    // The library's side of the comparison: relative path to content fingerprint, filled by
    // `addFile` and handed to each refresh.
    kelvast::Listing inventory;
    std::unique_ptr<WorkCloudService> service;
    bool signedIn = true;
    // Atomic because an intercept of the fake drive clears it away from the main thread while the
    // service asks for it.
    std::atomic_bool plugged{true};
    // Counts `onChange` calls. Tests set it to 0 right before the step they measure.
    int changes = 0;
};

TEST_F(WorkCloudServiceTest, ChoosingCleansTheFolderStoresTheTargetAndStartsAfresh)
{
    // Blanks around the parts and empty parts disappear: " Team /  Fotos// " leaves "Team" and
    // "Fotos" and is stored as "Team/Fotos". From " / // " no part is left, so no target is set
    // and nobody is told.
    const struct {
        const char* typed;
        std::optional<QString> stored;
    } cases[] = {
        {" Team /  Fotos// ", QStringLiteral("Team/Fotos")},
        {"/Projekte/", QStringLiteral("Projekte")},
        {" / // ", std::nullopt},
    };
    for (const auto& c : cases) {
        // Clears what the previous case stored, so a target seen below can only come from this
        // choice. The counter is reset afterwards because forgetting a target is itself a change.
        service->forget(QStringLiteral("work-1"));
        changes = 0;
        service->choose(QStringLiteral("work-1"), kelvast::DriveLocation::drive(QStringLiteral("b!X")),
                        QString::fromUtf8(c.typed), QStringLiteral("Firma"));
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(changes, c.stored ? 1 : 0);
        if (!c.stored) {
            EXPECT_FALSE(service->target());
            EXPECT_FALSE(defaults().data(QStringLiteral("cloudWorkTarget")));
            // There is no target to read, and the checks below dereference both the target and its
            // stored form.
            continue;
        }
        ASSERT_TRUE(service->target());
        EXPECT_EQ(service->target()->folder, *c.stored);
        EXPECT_EQ(service->target()->realm, kelvast::Realm::work);
        EXPECT_EQ(kelvast::CloudTarget::decode(*defaults().data(QStringLiteral("cloudWorkTarget"))),
                  *service->target());
        // A second service reads the same target back.
        EXPECT_EQ(WorkCloudService().target(), service->target());
    }

    // A new target drops listing, plan and problem, keeps the last report and check.
    addFile("2026/Alpen/a.jpg", "a");
    routeAllToWork();
    chooseTarget();
    refreshed();
    // Makes sure all three exist beforehand; otherwise their absence after the new choice would
    // prove nothing.
    ASSERT_TRUE(service->remote() && service->plan() && service->lastChecked());
    const QDateTime checked = *service->lastChecked();
    service->choose(QStringLiteral("work-1"), kelvast::DriveLocation::personal(), QStringLiteral("Anderes"),
                    std::nullopt);
    EXPECT_FALSE(service->remote());
    EXPECT_FALSE(service->plan());
    EXPECT_FALSE(service->lastError());
    EXPECT_EQ(service->lastChecked(), checked);
}

TEST_F(WorkCloudServiceTest, ForgettingTakesOnlyItsOwnAccountsTarget)
{
    chooseTarget();
    changes = 0;
    // An account that does not own the target changes nothing: the stored value stays and
    // `onChange` is not called.
    service->forget(QStringLiteral("other"));
    EXPECT_TRUE(service->target());
    EXPECT_TRUE(defaults().data(QStringLiteral("cloudWorkTarget")));
    EXPECT_EQ(changes, 0);
    service->forget(QStringLiteral("work-1"));
    EXPECT_FALSE(service->target());
    EXPECT_FALSE(defaults().data(QStringLiteral("cloudWorkTarget")));
    EXPECT_EQ(changes, 1);
}

TEST_F(WorkCloudServiceTest, AnEqualRoutingIsStoredAndDropsThePlanWithoutTellingItsObservers)
{
    addFile("2026/Alpen/a.jpg", "a");
    routeAllToWork();
    chooseTarget();
    refreshed();
    ASSERT_TRUE(service->plan());
    // Removed by hand, so that finding the key again below proves that even an equal routing is
    // written.
    defaults().remove(QStringLiteral("cloudRouting"));
    QSignalSpy routingSignals(service.get(), &WorkCloudService::routingChanged);
    changes = 0;
    service->setRouting(service->routing());
    // The two ways of telling differ here: the signal speaks only of a routing that really
    // changed, while `onChange` still comes once, as the plan has been dropped.
    EXPECT_EQ(routingSignals.count(), 0);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(service->plan());
    ASSERT_TRUE(defaults().data(QStringLiteral("cloudRouting")));
    EXPECT_EQ(kelvast::CloudRouting::decoded(*defaults().data(QStringLiteral("cloudRouting"))), service->routing());

    // Damaged stored values are set aside; the service starts standard and without target.
    defaults().setData(QStringLiteral("cloudRouting"), "kaputt");
    // Cut off in the middle of the JSON, a second kind of damage beside the plain word above.
    defaults().setData(QStringLiteral("cloudWorkTarget"), "{\"realm\":");
    WorkCloudService fresh;
    EXPECT_EQ(fresh.routing(), kelvast::CloudRouting::standard());
    EXPECT_FALSE(fresh.target());
    QStringList setAside;
    // A damaged value is kept under its old key with ".defekt-" and more behind it. Taking the
    // part before the first dot gives the original key back, here "cloudRouting".
    for (const QString& key : defaults().keys())
        if (key.contains(QStringLiteral(".defekt-")))
            setAside << key.section(QLatin1Char('.'), 0, 0);
    // The order in which the keys are listed is not something to rely on.
    setAside.sort();
    EXPECT_EQ(setAside, (QStringList{QStringLiteral("cloudRouting"), QStringLiteral("cloudWorkTarget")}));
}

TEST_F(WorkCloudServiceTest, ARefreshListsPlansAndKeepsTheOldStateWhenItFails)
{
    // The same path and content as the file already on the drive, so it must not be planned. Only
    // "neu.jpg" is missing there, which gives a plan of one transfer.
    addFile("2026/Alpen/schon.jpg", "schon da");
    addFile("2026/Alpen/neu.jpg", "neu");
    routeAllToWork();
    chooseTarget();

    // The client hook now returns null. The refresh still has to call back and return to idle,
    // with the reason in `lastError()`.
    signedIn = false;
    refreshed();
    EXPECT_EQ(service->lastError(), WorkCloudService::notSignedInText());
    EXPECT_EQ(service->phase(), WorkCloudService::Phase::idle());
    signedIn = true;

    refreshed();
    EXPECT_FALSE(service->lastError());
    ASSERT_TRUE(service->remote() && service->plan() && service->lastChecked());
    EXPECT_EQ(service->remote()->inventory.value(path("2026/Alpen/schon.jpg")), fingerprintOf("schon da"));
    ASSERT_EQ(service->plan()->transfers.size(), 1);
    EXPECT_EQ(service->plan()->transfers.first().destination, path("2026/Alpen/neu.jpg"));

    // Copies of the good state, to be compared after the failing refresh.
    const auto remote = service->remote();
    const auto plan = service->plan();
    const auto checked = service->lastChecked();
    // Refuses whatever is asked, so the listing fails although the account is signed in.
    graph.graph.setIntercept(
        [](const kelvast::test::FakeGraph::Request&) -> std::optional<kelvast::test::FakeGraph::Answer> {
            return kelvast::test::FakeGraph::Answer::error(403, "accessDenied", "Kein Zugriff");
        });
    refreshed();
    ASSERT_TRUE(service->lastError());
    EXPECT_TRUE(service->lastError()->startsWith(QStringLiteral("Arbeit war nicht erreichbar: ")))
        << service->lastError()->toStdString();
    EXPECT_EQ(service->remote(), remote);
    EXPECT_EQ(service->plan(), plan);
    EXPECT_EQ(service->lastChecked(), checked);
    EXPECT_TRUE(nothingReplacedOrDeleted());
}

TEST_F(WorkCloudServiceTest, ATargetRemovedDuringTheListingKeepsNothing)
{
    addFile("2026/Alpen/neu.jpg", "neu");
    routeAllToWork();
    chooseTarget();
    // Slow answers keep the listing under way while the copy and the forget below are tried.
    graph.graph.setLatency([] { return std::chrono::milliseconds(300); });
    bool finished = false;
    service->refresh(inventory, [&finished] { finished = true; });
    EXPECT_EQ(service->phase(), WorkCloudService::Phase::listing());
    // A copy while the listing goes returns at once.
    bool copyReturned = false;
    service->copy(library.path(), {}, {}, [&copyReturned] { copyReturned = true; });
    // No events run between the call and this check, so the callback must have come from within
    // `copy` itself.
    EXPECT_TRUE(copyReturned);
    changes = 0;
    service->forget(QStringLiteral("work-1"));
    ASSERT_TRUE(QTest::qWaitFor([&finished] { return finished; }, kelvast::testing::defaultWaitMs));
    EXPECT_EQ(service->phase(), WorkCloudService::Phase::idle());
    // The listing's answers arrive after the target is gone and are thrown away, the time of the
    // check included.
    EXPECT_FALSE(service->remote());
    EXPECT_FALSE(service->plan());
    EXPECT_FALSE(service->lastChecked());
    // The forget's own change and the one asked for after the run.
    EXPECT_EQ(changes, 2);
}

TEST_F(WorkCloudServiceTest, ACopyRunUploadsThePlanAndKeepsWhatWasNotDone)
{
    routeAllToWork();
    chooseTarget();
    bool returned = false;
    service->copy(library.path(), {}, {}, [&returned] { returned = true; });
    EXPECT_TRUE(returned); // nothing planned
    EXPECT_FALSE(service->lastReport());

    for (const char* name :
         {"2026/Alpen/1.jpg", "2026/Alpen/2.jpg", "2026/Alpen/3.jpg", "2026/Alpen/4.jpg", "2026/Alpen/5.jpg"})
        addFile(name, std::string("inhalt ") + name);
    refreshed();
    // An ASSERT, since the numbers below build on these five.
    ASSERT_EQ(service->plan()->transfers.size(), 5);
    // Two uploads are refused by the drive.
    graph.graph.setIntercept(
        [](const kelvast::test::FakeGraph::Request& request) -> std::optional<kelvast::test::FakeGraph::Answer> {
            if (request.target.find("4.jpg") != std::string::npos || request.target.find("5.jpg") != std::string::npos)
                return kelvast::test::FakeGraph::Answer::error(403, "accessDenied");
            // No answer of its own: the fake drive handles the request as usual.
            return std::nullopt;
        });
    copied();
    ASSERT_TRUE(service->lastReport());
    // Of five planned files the two refused ones are not done and stay in the plan for a later
    // run.
    EXPECT_EQ(service->lastReport()->done.size(), 3);
    EXPECT_EQ(service->phase(), WorkCloudService::Phase::idle());
    // No refresh has run since the copy, so these entries were added to the remote listing by the
    // run itself.
    for (const char* name : {"2026/Alpen/1.jpg", "2026/Alpen/2.jpg", "2026/Alpen/3.jpg"})
        EXPECT_EQ(service->remote()->inventory.value(path(name)), fingerprintOf(std::string("inhalt ") + name)) << name;
    ASSERT_EQ(service->plan()->transfers.size(), 2);
    EXPECT_TRUE(graph.graph.item("Team/Fotos/2026/Alpen/1.jpg"));
    EXPECT_TRUE(nothingReplacedOrDeleted());
}

TEST_F(WorkCloudServiceTest, AnUnpluggedLibraryOrAChangedRoutingStopsTheRun)
{
    for (const char* name : {"2026/Alpen/1.jpg", "2026/Alpen/2.jpg", "2026/Alpen/3.jpg"})
        addFile(name, std::string("inhalt ") + name);
    routeAllToWork();
    chooseTarget();

    // The library's disk goes after the first upload.
    refreshed();
    graph.graph.setIntercept(
        [this](const kelvast::test::FakeGraph::Request& request) -> std::optional<kelvast::test::FakeGraph::Answer> {
            // The first upload request pulls the disk but is still answered normally. That file
            // completes, and the run notices the loss before the next one: 1 done, 2 not started,
            // and 2 left in the plan.
            if (request.method == "PUT" || request.method == "POST")
                plugged = false;
            return std::nullopt;
        });
    copied();
    EXPECT_EQ(service->phase(), WorkCloudService::Phase::idle());
    EXPECT_EQ(service->lastReport()->done.size(), 1);
    EXPECT_EQ(service->lastReport()->notStarted.size(), 2);
    EXPECT_EQ(service->plan()->transfers.size(), 2);

    // A routing change during the run: it stops, applies nothing, and asks
    // for a refresh once idle.
    plugged = true;
    // The old intercept would unplug the library again at the next upload.
    graph.graph.setIntercept({});
    graph.graph.setLatency([] { return std::chrono::milliseconds(0); });
    refreshed();
    ASSERT_EQ(service->plan()->transfers.size(), 2);
    // Kept to show that the remote listing stays as it was although one more file reaches the
    // drive.
    const auto remote = service->remote();
    bool finished = false;
    // The call is queued to another thread, so the lambda carries a pointer that turns null if the
    // service is gone by then.
    QPointer<WorkCloudService> guarded(service.get());
    // `exchange` returns the previous value, so only the first upload request changes the routing,
    // even if several come at the same time.
    std::atomic_bool once{false};
    graph.graph.setIntercept(
        [&guarded,
         &once](const kelvast::test::FakeGraph::Request& request) -> std::optional<kelvast::test::FakeGraph::Answer> {
            // The intercept runs off the main thread, but the routing has to be set there.
            // Blocking holds back the answer to the first upload until that has happened, so the
            // change is certain to fall into the run. It also means that the main thread must be
            // processing events, which the wait below does.
            if ((request.method == "PUT" || request.method == "POST") && !once.exchange(true))
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [guarded] {
                        if (guarded)
                            guarded->setRouting(kelvast::CloudRouting::standard());
                    },
                    Qt::BlockingQueuedConnection);
            return std::nullopt;
        });
    service->copy(library.path(), {}, {}, [&finished] { finished = true; });
    // A refresh while the copy runs returns at once.
    bool refreshReturned = false;
    service->refresh(inventory, [&refreshReturned] { refreshReturned = true; });
    EXPECT_TRUE(refreshReturned);
    // The queued routing change cannot run before the wait below processes events, so resetting
    // here loses none of its calls.
    changes = 0;
    ASSERT_TRUE(QTest::qWaitFor([&finished] { return finished; }, kelvast::testing::defaultWaitMs));
    EXPECT_EQ(service->phase(), WorkCloudService::Phase::idle());
    // The upload in progress is finished and reported, and the second of the two planned files is
    // never begun.
    EXPECT_EQ(service->lastReport()->done.size(), 1);
    EXPECT_EQ(service->lastReport()->notStarted.size(), 1);
    EXPECT_EQ(service->remote(), remote); // nothing applied
    EXPECT_FALSE(service->plan());
    EXPECT_EQ(changes, 2); // the routing's own, and the refresh asked for after the run
}

TEST_F(WorkCloudServiceTest, TheModelSendsWhatTheRoutingSaysToTheWorkDriveAndKeepsWorkOnlyFilesFromThePersonalSide)
{
    SidebarServices services(tempPath(QStringLiteral("support/arrangement.json")));
    AppModel model(&services);
    WorkCloudService& work = model.workCloud();
    // Replaces the hooks on the model's own service, so that its wiring is tested against the fake
    // drive; here any account gets the client.
    work.client = [this](const QString&, const kelvast::DriveLocation&) { return drive; };
    work.libraryThere = [](const QString&, const std::optional<QString>&) { return true; };
    addFile("2026/Alpen/nur-arbeit.jpg", "alpen");
    addFile("2026/Wald/stern.jpg", "stern");
    addFile("2026/Wald/rest.jpg", "rest");
    // One file above the star threshold set below; "rest.jpg" in the same folder has no rating.
    model.ratings().setOwn({{QStringLiteral("2026/Wald/stern.jpg"), 5}});
    kelvast::CloudRouting routing = kelvast::CloudRouting::standard();
    // Two separate ways to the work side. The adventure rule sends "2026/Alpen" there and nowhere
    // else. The star rule adds files with at least 4 stars, so "stern.jpg" with 5 goes too, while
    // "rest.jpg" does not.
    routing.setAdventure(QStringLiteral("2026/Alpen"), kelvast::RealmSet{kelvast::Realm::work});
    routing.setStarsToWork(4);
    work.setRouting(routing);
    work.choose(QStringLiteral("work-1"), kelvast::DriveLocation::personal(), QStringLiteral("Team/Fotos"),
                std::nullopt);
    // Runs what the rating, the routing and the target have queued before the plan is made.
    QCoreApplication::processEvents();

    bool finished = false;
    work.refresh(inventory, [&finished] { finished = true; });
    ASSERT_TRUE(QTest::qWaitFor([&finished] { return finished; }, kelvast::testing::defaultWaitMs));
    ASSERT_TRUE(work.plan());
    // The securing run's work step copies the plan.
    kelvast::SecuringValues values;
    values.libraryFolder = library.path();
    // The flag is still true from the refresh; without the reset the wait below would return at
    // once.
    finished = false;
    ASSERT_TRUE(services.protection);
    services.protection->secureWork(values, {}, [&finished] { finished = true; });
    ASSERT_TRUE(QTest::qWaitFor([&finished] { return finished; }, kelvast::testing::defaultWaitMs));
    EXPECT_TRUE(graph.graph.item("Team/Fotos/2026/Alpen/nur-arbeit.jpg"));
    EXPECT_TRUE(graph.graph.item("Team/Fotos/2026/Wald/stern.jpg"));
    // Neither rule applies to this file, so it must not reach the work drive.
    EXPECT_FALSE(graph.graph.item("Team/Fotos/2026/Wald/rest.jpg"));
    EXPECT_TRUE(nothingReplacedOrDeleted());

    // The personal uploads leave out what goes to the work side only; the
    // listing counts as a further copy.
    const Protection::UploadAdmission personal = services.protection->cloudUploadAdmission();
    // The adventure is routed to work alone, so the personal side refuses its file. The stars only
    // add the work side, which is why "stern.jpg" is admitted here as well.
    EXPECT_FALSE(personal.admits(kelvast::Side::local, path("2026/Alpen/nur-arbeit.jpg")));
    EXPECT_TRUE(personal.admits(kelvast::Side::local, path("2026/Wald/stern.jpg")));
    EXPECT_TRUE(personal.admits(kelvast::Side::local, path("2026/Wald/rest.jpg")));
    const QList<kelvast::Listing> extra = services.protection->extraInventories();
    // `first()` must not be called on an empty list.
    ASSERT_FALSE(extra.isEmpty());
    EXPECT_TRUE(extra.first().contains(path("2026/Wald/stern.jpg")));

    // Signing the work account out drops the target.
    services.team->onAccountsChange(QStringLiteral("work-1"));
    // The target is checked only after the queued events have run.
    QCoreApplication::processEvents();
    EXPECT_FALSE(work.target());
}

} // namespace quorvel::testing
