// The workbench bridge over a real temporary library, a real assignment
// service and brand service over temporary stores, and a phone that writes
// signed inbox files: the sheet it builds, its runs, the intake of the
// phone's changes, and the writer that drives it in the application.

#include "Quorvel/WorkbenchBridge/WorkbenchBridge.h"
#include "KelvastCloud/PairingKeychain.h"
#include "Quorvel/AppModel/GlanceWriter.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/EditedStore/EditedStore.h"
#include "Quorvel/tests/AssignmentServiceTestSupport.h"
#include "Quorvel/tests/HeldStoreTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "core/PosixError.h"
#include "platform/Keychain.h"
#include "tasks/WorkbenchApply.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QThread>

#include <list>

namespace quorvel::testing {

namespace detail_workbenchbridgetest {

namespace bridgewx = kelvast::tasks::WorkbenchExchange;

// Fixed starting point of the test clock. Offsets such as 59 seconds or 91 days are counted from
// it, so the time limits are checked without waiting for real time.
const QDateTime bridgeTestNow = QDateTime(QDate(2026, 5, 4), QTime(10, 0), QTimeZone::utc());

/// The assignment service whose store calls the test can fail or hold back.
class BridgeAssignments : public ServiceUnderTest {
public:
    using Assignment = kelvast::tasks::Assignment;
    // Answers a store call in one of three ways: an EIO failure, a future left open until
    // release(), or the inherited update. Failure is checked first, so it wins when both flags are
    // set.
    QFuture<Assignment> update(QUuid id, Change change) override
    {
        // Counted before the outcome is chosen, so failed and held calls count as attempts too.
        ++updates;
        if (failing)
            return QtFuture::makeExceptionalFuture<Assignment>(kelvast::PosixError(EIO));
        if (hold) {
            // The lists held and promises grow together; release() pairs them by position, so an
            // entry in one needs its partner in the other.
            held.push_back({id, change});
            promises.emplace_back();
            promises.back().start();
            return promises.back().future();
        }
        return ServiceUnderTest::update(id, change);
    }
    /// Carries out the held store calls.
    void release()
    {
        // Cleared before the first promise finishes, so an update started by a continuation goes
        // straight to the store instead of growing the lists being walked here.
        hold = false;
        auto promise = promises.begin();
        for (const auto& [id, change] : held) {
            // The qualified call goes past the override above, so a held change is counted once in
            // updates, not a second time on release.
            QFuture<Assignment> stored = ServiceUnderTest::update(id, change);
            EXPECT_FALSE(futureError(stored));
            promise->addResult(stored.result());
            // Finishing comes after the result is added, because whoever waits on the future
            // expects a stored assignment in it.
            promise->finish();
            ++promise;
        }
        held.clear();
        promises.clear();
    }

    int updates = 0;
    bool failing = false;
    bool hold = false;
    std::list<std::pair<QUuid, Change>> held;
    // A QPromise cannot be copied, and a list builds it in place and leaves it there while others
    // are added.
    std::list<QPromise<Assignment>> promises;

protected:
    // Becomes the sheet's own address. A solo assignment given to it appears under the name "Du".
    std::optional<QString> personalEmail() const override { return QStringLiteral("mia@studio.de"); }
};

// Brand service that works with the fixture's assignment service, so an accepted draft ends up
// where the tests look for it. The pointer is null until SetUp fills it in.
class BridgeBrands : public BrandService {
public:
    AssignmentService* assignmentService() const override { return assignments; }
    AssignmentService* assignments = nullptr;
};

// Makes setIndex callable from a test, which can then hand in a ready index of versions.
class BridgeEdited : public EditedStore {
public:
    using EditedStore::setIndex;
};

/// The application model as the bridge sees it, with values the test sets.
class BridgeHost : public WorkbenchBridge::Host {
public:
    AssignmentService& assignments() override { return *assignmentService; }
    BrandService& brands() override { return *brandService; }
    const EditedStore& edited() override { return editedStore; }
    std::optional<UnsplashSnapshot> unsplashSnapshot() override { return snapshot; }
    bool sharesTeam() override { return shares; }
    bool hasTeam() override { return team; }
    std::optional<bridgewx::PairingKey> workbenchKey() override { return key; }
    std::optional<QDateTime> lastPhone() override { return last; }
    void setLastPhone(const QDateTime& at) override { last = at; }
    std::optional<WorkbenchDeviceRequest> untrusted() override { return request; }
    // Keeps two records: request is the alert now showing, which a test closes by resetting it,
    // and reports is the full history, which stays.
    void setUntrusted(const WorkbenchDeviceRequest& shown) override
    {
        request = shown;
        reports.append(shown);
    }
    // Joins symbol and text into one string, so a single comparison covers both, as in "iphone |
    // Vom iPhone übernommen: ".
    void showToast(const QString& text, const QString& symbol) override { toasts.append(symbol + " | " + text); }

    AssignmentService* assignmentService = nullptr;
    BrandService* brandService = nullptr;
    BridgeEdited editedStore;
    std::optional<UnsplashSnapshot> snapshot;
    bool shares = false;
    bool team = false;
    std::optional<bridgewx::PairingKey> key;
    std::optional<QDateTime> last;
    std::optional<WorkbenchDeviceRequest> request;
    QList<WorkbenchDeviceRequest> reports;
    QStringList toasts;
};

// The result of make is dereferenced unchecked, so pass only literals that are valid relative
// paths.
kelvast::RelativePath bridgeTestPath(const char* text)
{
    return *kelvast::RelativePath::make(QString::fromUtf8(text));
}

// Gives the change a fresh id on each call. Two calls with the same arguments are therefore two
// changes, and a test that wants to find one in the receipt has to keep the returned value.
bridgewx::InboxChange bridgeStatusChange(const QUuid& assignment, kelvast::tasks::AssignmentStatus to,
                                         const QDateTime& at)
{
    return bridgewx::InboxChange{QUuid::createUuid(), at,
                                 bridgewx::Change{bridgewx::Change::Status{assignment, to, std::nullopt}}};
}

} // namespace detail_workbenchbridgetest

using namespace detail_workbenchbridgetest;

class WorkbenchBridgeTest : public AppCoreTest {
protected:
    using Assignment = kelvast::tasks::Assignment;
    using AssignmentFormat = kelvast::tasks::AssignmentFormat;
    using ContentDraft = kelvast::tasks::ContentDraft;
    using DraftState = kelvast::tasks::DraftState;
    using Change = bridgewx::Change;
    using InboxChange = bridgewx::InboxChange;
    using PairingKey = bridgewx::PairingKey;

    void SetUp() override
    {
        AppCoreTest::SetUp();
        library = tempPath(QStringLiteral("Bibliothek"));
        ASSERT_TRUE(QDir().mkpath(library));
        service.team = &team;
        service.setLibrary(library);
        // The solo scope becomes readable some time after setLibrary returns. Without the wait a
        // test could create assignments in a scope that is not there yet.
        ASSERT_TRUE(waitFor([this] { return service.readScopes().contains(AssignmentScope::solo()); }));
        brands.assignments = &service;
        brands.useLibrary(library);
        ASSERT_FALSE(futureError(brands.reload()));
        host.assignmentService = &service;
        host.brandService = &brands;
        // Host and phone share one key here, which is what makes the phone paired. A test unpairs
        // it by resetting host.key or by signing with another key.
        host.key = phoneKey;
        bridge = std::make_unique<WorkbenchBridge>(host);
        // The lambda reads the member on each call, so assigning to now moves the bridge's clock
        // too, with no need to set it again.
        bridge->setClock([this] { return now; });
    }
    // The bridge holds on to the host and, through it, the services, so it goes first, before the
    // base fixture is taken down.
    void TearDown() override
    {
        bridge.reset();
        AppCoreTest::TearDown();
    }

    // Creates the assignment with its status already set. This does not pass through update, so
    // the updates counter still stands at 0 when the phone's changes arrive.
    Assignment stored(const QString& title,
                      kelvast::tasks::AssignmentStatus status = kelvast::tasks::AssignmentStatus::idea)
    {
        Assignment assignment(QUuid::createUuid(), title, AssignmentFormat::reel, now.addDays(-1));
        assignment.status = status;
        EXPECT_FALSE(futureError(service.create(assignment, AssignmentScope::solo())));
        return assignment;
    }
    // Returns the draft as it was handed in. Its later state has to be read through brands.draft
    // with the id.
    ContentDraft draft(const QString& title)
    {
        ContentDraft made(QUuid::createUuid(), title, AssignmentFormat::reel, now.addDays(-1));
        EXPECT_FALSE(futureError(brands.addDrafts({made})));
        return made;
    }
    /// The phone writes a signed file with the changes.
    void phoneWrites(const QList<InboxChange>& changes, const QString& name = QStringLiteral("iphone-1.json"),
                     const std::optional<PairingKey>& key = std::nullopt,
                     const QString& device = QStringLiteral("Studio iPhone"),
                     const std::optional<QString>& into = std::nullopt)
    {
        // Left-out arguments mean the paired key and the fixture's library. Another key turns the
        // writer into a foreign phone, and another folder stands for a second drive.
        bridgewx::writeInbox(changes, name, device, key.value_or(phoneKey), into.value_or(library));
    }
    /// One run over the library, waited for.
    void run(const std::optional<QString>& folder = std::nullopt)
    {
        // The sheet is built at the current test time before the run starts, so changes a test
        // makes beforehand are in it.
        bridge->sync(bridge->sheet(now), folder.value_or(library));
        // Both flags have to drop, since a run has its file work and the storing of the phone's
        // changes. A timeout here leaves only this helper; the calling test goes on and fails at
        // its own checks.
        ASSERT_TRUE(waitFor([this] { return !bridge->working() && !bridge->applying(); }));
        // Delivers what is still queued once the flags have dropped, before the test looks at the
        // host.
        QCoreApplication::processEvents();
    }
    std::optional<bridgewx::Receipt> receipt(const std::optional<QString>& folder = std::nullopt) const
    {
        return bridgewx::readReceipt(folder.value_or(library), phoneKey);
    }
    // The bare path, for tests that check whether the file exists, when it was modified, or what
    // happens once it is removed.
    QString receiptFile(const QString& folder) const
    {
        return folder + QStringLiteral("/.kelvast/werkbank-applied.json");
    }
    // The entry is dereferenced unchecked, so the id must belong to an assignment the service
    // knows.
    kelvast::tasks::AssignmentStatus statusOf(const QUuid& id) const { return service.entry(id)->assignment.status; }

    QDateTime now = bridgeTestNow;
    QString library;
    kelvast::OneDriveService oneDrive;
    // Built from oneDrive, so it has to stay declared after it.
    ServiceTestTeam team{oneDrive};
    BridgeAssignments service;
    BridgeBrands brands;
    BridgeHost host;
    PairingKey phoneKey = PairingKey::random();
    // Declared after the host and services it uses, so it would also be destroyed before them if
    // TearDown did not run.
    std::unique_ptr<WorkbenchBridge> bridge;
};

// ---- the sheet ----------------------------------------------------------------

TEST_F(WorkbenchBridgeTest, TheSheetOffersTheUsersAssignmentsVersionsLinesAndTheCheck)
{
    ServiceTestProject& project = team.add(QStringLiteral("Hochzeit"), tempPath(QStringLiteral("team")));
    project.myEmail = QStringLiteral("  Mia@Team.de\n");
    const AssignmentScope teamScope = AssignmentScope::team(project.connection.id);
    const auto assignment = [this](const QString& title, std::optional<QString> assignee, bool archived = false) {
        Assignment made(QUuid::createUuid(), title, AssignmentFormat::reel, now);
        made.assignee = std::move(assignee);
        made.archived = archived;
        return made;
    };
    service.put(assignment(QStringLiteral("Solo frei"), std::nullopt), AssignmentScope::solo());
    service.put(assignment(QStringLiteral("Solo vergeben"), QStringLiteral("mia@studio.de")), AssignmentScope::solo());
    service.put(assignment(QStringLiteral("Solo archiviert"), std::nullopt, true), AssignmentScope::solo());
    service.put(assignment(QStringLiteral("Team genau"), QStringLiteral("mia@team.de")), teamScope);
    service.put(assignment(QStringLiteral("Team gross"), QStringLiteral("Mia@team.de")), teamScope);
    service.put(assignment(QStringLiteral("Team Leerzeichen"), QStringLiteral(" mia@team.de")), teamScope);
    service.put(assignment(QStringLiteral("Team anderer"), QStringLiteral("tom@team.de")), teamScope);
    service.put(assignment(QStringLiteral("Team archiviert"), QStringLiteral("mia@team.de"), true), teamScope);

    const auto titles = [](const bridgewx::Sheet& sheet) {
        QStringList out;
        for (const bridgewx::Entry& entry : sheet.entries)
            out.append(entry.assignment.title + (entry.isTeam ? "/team/" + entry.project.value_or("-") : QString())
                       + "/" + entry.personName.value_or("-"));
        return out;
    };
    // Without sharing, no team entry is offered. With it, exactly one of the five joins the two
    // solo entries. Archived assignments stay out in both cases, even when they belong to the
    // user.
    const struct {
        bool shares;
        QStringList expected;
    } cases[] = {
        {false, {"Solo frei/-", "Solo vergeben/Du"}},
        {true, {"Solo frei/-", "Solo vergeben/Du", "Team genau/team/Hochzeit/mia@team.de"}},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.shares);
        // Switched on the same bridge, so the sheet has to read the setting each time it is built.
        host.shares = one.shares;
        const bridgewx::Sheet sheet = bridge->sheet(now);
        EXPECT_EQ(titles(sheet), one.expected);
        EXPECT_EQ(sheet.sharesTeam, one.shares);
        EXPECT_EQ(sheet.me, QStringLiteral("mia@studio.de"));
        EXPECT_EQ(sheet.writtenAt, now);
        EXPECT_EQ(sheet.checkedAt, now);
        // No run has taken place yet, so there is nothing to confirm to the phone.
        EXPECT_TRUE(sheet.appliedInbox.isEmpty());
        EXPECT_EQ(sheet.pairingCheck, phoneKey.check());
    }

    // Versions per original; Unsplash lines with and without the snapshot's photo.
    host.editedStore.setIndex(kelvast::EditedVersionIndex(
        {kelvast::EditedVersion{bridgeTestPath("2026/Alpen/a-edit.jpg"), kelvast::EditVerdict::edited(),
                                bridgeTestPath("2026/Alpen/a.jpg"), std::nullopt},
         kelvast::EditedVersion{bridgeTestPath("2026/Alpen/a-edit2.jpg"), kelvast::EditVerdict::edited(),
                                bridgeTestPath("2026/Alpen/a.jpg"), std::nullopt},
         kelvast::EditedVersion{bridgeTestPath("2026/Alpen/a.jpg"), kelvast::EditVerdict::original(), std::nullopt,
                                std::nullopt}}));
    // The versions alone give no Unsplash line; that takes a snapshot.
    EXPECT_TRUE(bridge->sheet(now).unsplash.isEmpty());
    UnsplashSnapshot snapshot;
    kelvast::unsplash::UnsplashPhoto photo;
    photo.id = QStringLiteral("abc");
    // The query already carries a utm_source, which shows that the finished link replaces it
    // instead of adding a second one.
    photo.pageURL = QUrl(QStringLiteral("https://unsplash.com/photos/abc?utm_source=alt"));
    snapshot.photos = {photo};
    // The first match finds its photo by the id "abc". The second names "weg", which is not among
    // the photos, and has no counts, so its line is the bare text without a link.
    snapshot.matches = {UnsplashMatch{bridgeTestPath("2026/Alpen/a.jpg"), QStringLiteral("abc"), 1, 1234},
                        UnsplashMatch{bridgeTestPath("2026/Alpen/b.jpg"), QStringLiteral("weg")}};
    host.snapshot = snapshot;
    // Takes away the pairing only. The sheet is still built in full, with an empty pairing check.
    host.key.reset();
    const bridgewx::Sheet sheet = bridge->sheet(now);
    // Two edits of a.jpg count as 2; the index entry for the original itself adds nothing.
    EXPECT_EQ(sheet.versions, (QMap<QString, qint64>{{QStringLiteral("2026/Alpen/a.jpg"), 2}}));
    ASSERT_EQ(sheet.unsplash.size(), 2);
    // One view takes the singular "Aufruf", and 1234 is grouped the German way as 1.234.
    EXPECT_EQ(sheet.unsplash[0].text, QStringLiteral("Auf Unsplash · 1 Aufruf · 1.234 Downloads"));
    EXPECT_EQ(sheet.unsplash[0].link,
              QUrl(QStringLiteral("https://unsplash.com/photos/abc?utm_source=morvane_kelvast&utm_medium=referral")));
    EXPECT_EQ(sheet.unsplash[1].text, QStringLiteral("Auf Unsplash"));
    EXPECT_EQ(sheet.unsplash[1].link, std::nullopt);
    EXPECT_EQ(sheet.pairingCheck, std::nullopt);
}

TEST_F(WorkbenchBridgeTest, TheUnpairedMessageCountsItsChanges)
{
    // Covers the wording at its edges: 0 takes the plural, 1 is written out as "eine Änderung",
    // and 1200 gets a thousands point.
    const struct {
        qint64 changes;
        const char* amount;
    } cases[] = {{0, "0 Änderungen"}, {1, "eine Änderung"}, {2, "2 Änderungen"}, {1200, "1.200 Änderungen"}};
    for (const auto& one : cases) {
        const QString text = WorkbenchBridge::untrustedText(QStringLiteral("Studio iPhone"), one.changes);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Auf der SSD liegt ") + QString::fromUtf8(one.amount)
                                    + QStringLiteral(" an Aufträgen von „Studio iPhone“")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Mac"))) << text.toStdString();
    }
}

// ---- the runs -----------------------------------------------------------------

TEST_F(WorkbenchBridgeTest, AnUnchangedSheetIsSkippedForSixtySecondsPerLibrary)
{
    run();
    // The count rises when a run gets as far as the inbox, so it tells a skipped run from one that
    // was carried out.
    EXPECT_EQ(bridge->inboxReads(), 1);
    ASSERT_TRUE(bridge->written());
    EXPECT_EQ(bridge->written()->at, now);
    ASSERT_TRUE(bridgewx::readSheet(library));
    EXPECT_EQ(bridgewx::readSheet(library)->pairingCheck, phoneKey.check());

    // One second short of the limit: the sheet differs only in its time, so the run is skipped and
    // the written time stays at the start. At exactly 60 seconds it goes out again.
    now = bridgeTestNow.addSecs(59);
    run();
    EXPECT_EQ(bridge->inboxReads(), 1);
    EXPECT_EQ(bridge->written()->at, bridgeTestNow);
    now = bridgeTestNow.addSecs(60);
    run();
    EXPECT_EQ(bridge->inboxReads(), 2);
    EXPECT_EQ(bridge->written()->at, now);

    // A changed sheet goes at once.
    stored(QStringLiteral("Neu"));
    // The clock has not moved since the last run, so the new assignment alone lets this one
    // through.
    run();
    EXPECT_EQ(bridge->inboxReads(), 3);

    // Another library makes a new cursor, and back again another one.
    const QString other = tempPath(QStringLiteral("Andere"));
    ASSERT_TRUE(QDir().mkpath(other));
    EXPECT_EQ(bridge->cursorsMade(), 1);
    // Neither clock nor assignments change for this run and the next. The change of folder alone
    // carries them out, which brings the reads from 3 to 5.
    run(other);
    EXPECT_EQ(bridge->cursorsMade(), 2);
    EXPECT_EQ(bridge->cursorFolder(), other);
    run();
    EXPECT_EQ(bridge->cursorsMade(), 3);
    EXPECT_EQ(bridge->inboxReads(), 5);
}

TEST_F(WorkbenchBridgeTest, WithoutAKeyTheSheetGoesOutAndTheInboxStaysUntouched)
{
    const Assignment idea = stored(QStringLiteral("Idee"));
    phoneWrites({bridgeStatusChange(idea.id, kelvast::tasks::AssignmentStatus::planned, now)});
    // Removed after the phone has signed its file, so the inbox holds a valid change that the
    // bridge has no key to check.
    host.key.reset();
    run();
    EXPECT_EQ(bridge->inboxReads(), 0);
    const std::optional<bridgewx::Sheet> written = bridgewx::readSheet(library);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->pairingCheck, std::nullopt);
    EXPECT_EQ(written->entries.size(), 1);
    EXPECT_EQ(statusOf(idea.id), kelvast::tasks::AssignmentStatus::idea);
    EXPECT_FALSE(QFile::exists(receiptFile(library)));
    EXPECT_EQ(host.last, std::nullopt);
    // The phone's file is still there and readable with its key, so the change is not lost to a
    // later pairing.
    EXPECT_EQ(bridgewx::inboxEntries(library, phoneKey).size(), 1);
}

TEST_F(WorkbenchBridgeTest, TheLastContactIsTheLatestTrustedChangeAndNeverLater)
{
    const Assignment idea = stored(QStringLiteral("Idee"));
    // An unpaired phone's change, even a later one, never counts.
    phoneWrites({bridgeStatusChange(idea.id, kelvast::tasks::AssignmentStatus::planned, now.addSecs(-10))},
                QStringLiteral("iphone-fremd.json"), PairingKey::random(), QStringLiteral("Fremd"));
    run();
    EXPECT_EQ(host.last, std::nullopt);

    phoneWrites({bridgeStatusChange(idea.id, kelvast::tasks::AssignmentStatus::planned, now.addSecs(-300))});
    // A full minute on, so the run cannot be skipped as unchanged and is sure to read the new
    // file.
    now = now.addSecs(60);
    run();
    // The contact is the time of the change, 09:55, not the 10:01 at which the run found it.
    EXPECT_EQ(host.last, bridgeTestNow.addSecs(-300));

    // The phone's clock runs ahead: the contact is now, not then.
    phoneWrites({bridgeStatusChange(idea.id, kelvast::tasks::AssignmentStatus::inProgress, now.addSecs(3600))},
                QStringLiteral("iphone-2.json"));
    now = now.addSecs(60);
    run();
    // The change is stamped 11:01 but the run is at 10:02, so the contact is held at 10:02.
    EXPECT_EQ(host.last, now);
}

// ---- the intake ---------------------------------------------------------------

TEST_F(WorkbenchBridgeTest, PairedChangesAreAppliedConfirmedRememberedAndToldOnce)
{
    const Assignment first = stored(QStringLiteral("Gipfel"));
    const Assignment second = stored(QStringLiteral("Hütte"), kelvast::tasks::AssignmentStatus::planned);
    const InboxChange moveFirst =
        bridgeStatusChange(first.id, kelvast::tasks::AssignmentStatus::planned, now.addSecs(-30));
    const InboxChange moveSecond =
        bridgeStatusChange(second.id, kelvast::tasks::AssignmentStatus::inProgress, now.addSecs(-20));
    // Points at an assignment that does not exist. It is to stay waiting, neither done nor
    // dropped, while its neighbours in the same file go through.
    const InboxChange unknown =
        bridgeStatusChange(QUuid::createUuid(), kelvast::tasks::AssignmentStatus::planned, now.addSecs(-10));
    phoneWrites({moveFirst, moveSecond, unknown});
    run();

    // Two calls for three changes: the unknown one does not reach the store.
    EXPECT_EQ(service.updates, 2);
    EXPECT_EQ(statusOf(first.id), kelvast::tasks::AssignmentStatus::planned);
    EXPECT_EQ(statusOf(second.id), kelvast::tasks::AssignmentStatus::inProgress);
    const std::optional<bridgewx::Receipt> written = receipt();
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->isDone(moveFirst.id));
    EXPECT_TRUE(written->isDone(moveSecond.id));
    EXPECT_FALSE(written->isDone(unknown.id));
    // The receipt names changes by their UUID in capitals without braces; any other spelling would
    // not be found.
    EXPECT_TRUE(written->waiting.contains(unknown.id.toString(QUuid::WithoutBraces).toUpper()));
    // Both applied changes share one toast.
    ASSERT_EQ(host.toasts.size(), 1);
    EXPECT_TRUE(host.toasts[0].startsWith(QStringLiteral("iphone | Vom iPhone übernommen: ")))
        << host.toasts[0].toStdString();
    // The bridge keeps its own done map for the library beside the receipt file. The steps below
    // rely on it once that file is gone.
    EXPECT_EQ(bridge->storedDone(library), written->done);
    // The sheet tells the phone what is done.
    const std::optional<bridgewx::Sheet> sheet = bridgewx::readSheet(library);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->appliedInbox.size(), 2);
    // The sheet on the drive already shows the new status after this same run, so it was written
    // after the changes were stored.
    EXPECT_EQ(sheet->entry(first.id)->assignment.status, kelvast::tasks::AssignmentStatus::planned);

    // Nothing new: nothing is planned and the receipt is not written again.
    const QDateTime receiptWritten = QFileInfo(receiptFile(library)).fileTime(QFileDevice::FileModificationTime);
    // File times follow the real clock, not the test's. The pause lets a rewritten receipt show a
    // later time than the one noted above.
    QThread::msleep(20);
    now = now.addSecs(61);
    run();
    // Proves that the run really read the inbox; had it been skipped, the unchanged file time
    // would say nothing.
    EXPECT_EQ(bridge->inboxReads(), 2);
    EXPECT_EQ(QFileInfo(receiptFile(library)).fileTime(QFileDevice::FileModificationTime), receiptWritten);

    // The receipt file lost: the done map keeps the done changes from being applied again.
    ASSERT_TRUE(QFile::remove(receiptFile(library)));
    now = now.addSecs(61);
    run();
    EXPECT_EQ(service.updates, 2);
    EXPECT_EQ(host.toasts.size(), 1);
    // The receipt is back, with both changes marked done, although nothing was applied again.
    ASSERT_TRUE(receipt());
    EXPECT_TRUE(receipt()->isDone(moveFirst.id));
    EXPECT_TRUE(receipt()->isDone(moveSecond.id));

    // The same signed file on a second library (a copied drive) is not applied again.
    const QString copy = tempPath(QStringLiteral("Kopie"));
    ASSERT_TRUE(QDir().mkpath(copy));
    phoneWrites({moveFirst, moveSecond, unknown}, QStringLiteral("iphone-1.json"), std::nullopt,
                QStringLiteral("Studio iPhone"), copy);
    // Moves the assignment back to idea, so a second application of the copied file would show as
    // planned. The counter is read after this, because setting a status may count as an update
    // itself.
    ASSERT_FALSE(futureError(service.setStatus(first.id, kelvast::tasks::AssignmentStatus::idea)));
    const int updatesBefore = service.updates;
    run(copy);
    EXPECT_EQ(service.updates, updatesBefore);
    EXPECT_EQ(statusOf(first.id), kelvast::tasks::AssignmentStatus::idea);
    EXPECT_EQ(host.toasts.size(), 1);
}

TEST_F(WorkbenchBridgeTest, ExpiredOnlyIsRecordedWithoutToastAndAnUnchangedStatusIsNotStored)
{
    const Assignment idea = stored(QStringLiteral("Alt"));
    // At 91 days old the change has expired: it is marked done and listed in the sheet, yet the
    // assignment stays as it is and no toast appears.
    const InboxChange old = bridgeStatusChange(idea.id, kelvast::tasks::AssignmentStatus::planned, now.addDays(-91));
    phoneWrites({old});
    run();
    EXPECT_EQ(service.updates, 0);
    EXPECT_EQ(statusOf(idea.id), kelvast::tasks::AssignmentStatus::idea);
    ASSERT_TRUE(receipt());
    EXPECT_TRUE(receipt()->isDone(old.id));
    EXPECT_TRUE(host.toasts.isEmpty());
    ASSERT_TRUE(bridgewx::readSheet(library));
    EXPECT_EQ(bridgewx::readSheet(library)->appliedInbox, QStringList{old.id.toString(QUuid::WithoutBraces).toUpper()});

    // Asks for the status the assignment already has. Such a change is done without a store call
    // and without a toast.
    const InboxChange same = bridgeStatusChange(idea.id, kelvast::tasks::AssignmentStatus::idea, now.addSecs(-5));
    phoneWrites({same}, QStringLiteral("iphone-2.json"));
    now = now.addSecs(1);
    run();
    EXPECT_EQ(service.updates, 0);
    EXPECT_TRUE(receipt()->isDone(same.id));
    EXPECT_TRUE(host.toasts.isEmpty());
}

TEST_F(WorkbenchBridgeTest, AFailedStoreKeepsTheChangeWaitingAndSaysWhy)
{
    const Assignment idea = stored(QStringLiteral("Gipfel"));
    const InboxChange move = bridgeStatusChange(idea.id, kelvast::tasks::AssignmentStatus::planned, now.addSecs(-5));
    phoneWrites({move});
    service.failing = true;
    run();
    // The store was tried once. The change is then waiting instead of done, and the service shows
    // the text of the EIO error.
    EXPECT_EQ(service.updates, 1);
    ASSERT_TRUE(receipt());
    EXPECT_FALSE(receipt()->isDone(move.id));
    EXPECT_TRUE(receipt()->waiting.contains(move.id.toString(QUuid::WithoutBraces).toUpper()));
    EXPECT_EQ(service.message(), kelvast::PosixError(EIO).message());
    EXPECT_TRUE(host.toasts.isEmpty());
    EXPECT_EQ(statusOf(idea.id), kelvast::tasks::AssignmentStatus::idea);
}

TEST_F(WorkbenchBridgeTest, DraftsAreAcceptedAndRejectedFromThePhone)
{
    const ContentDraft taken = draft(QStringLiteral("Reel vom Grat"));
    const ContentDraft dropped = draft(QStringLiteral("Story im Tal"));
    // The phone picks the id of the assignment that accepting the draft creates, so the test can
    // look it up directly.
    const QUuid made = QUuid::createUuid();
    phoneWrites({InboxChange{QUuid::createUuid(), now.addSecs(-20), Change{Change::AcceptDraft{taken.id, made}}},
                 InboxChange{QUuid::createUuid(), now.addSecs(-10), Change{Change::RejectDraft{dropped.id}}}});
    run();
    EXPECT_EQ(brands.draft(taken.id)->state(), DraftState::accepted);
    EXPECT_EQ(brands.draft(dropped.id)->state(), DraftState::rejected);
    ASSERT_TRUE(service.entry(made));
    EXPECT_EQ(service.entry(made)->assignment.title, QStringLiteral("Reel vom Grat"));
    // One toast covers the accepted and the rejected draft.
    ASSERT_EQ(host.toasts.size(), 1);
    EXPECT_TRUE(host.toasts[0].contains(QStringLiteral("Reel vom Grat"))) << host.toasts[0].toStdString();
    // The new assignment is known now, so the settled cursor does not retry for it.
    EXPECT_TRUE(bridge->cursor().last->known.contains(made));
}

TEST_F(WorkbenchBridgeTest, UnpairedPhonesAreReportedOneAtATimeAndOncePerRun)
{
    const Assignment idea = stored(QStringLiteral("Gipfel"));
    // Both phones sign with the same foreign key, so only their device names tell them apart.
    const PairingKey foreign = PairingKey::random();
    // B's file is written first, yet A is reported first, so the order of writing does not decide.
    phoneWrites({bridgeStatusChange(idea.id, kelvast::tasks::AssignmentStatus::planned, now)},
                QStringLiteral("iphone-b.json"), foreign, QStringLiteral("B"));
    phoneWrites({bridgeStatusChange(idea.id, kelvast::tasks::AssignmentStatus::planned, now),
                 bridgeStatusChange(idea.id, kelvast::tasks::AssignmentStatus::review, now)},
                QStringLiteral("iphone-a.json"), foreign, QStringLiteral("A"));
    run();
    ASSERT_EQ(host.reports.size(), 1);
    // The report counts the changes of that one device: A sent 2, and B's single change is not
    // added.
    EXPECT_EQ(host.reports[0], (WorkbenchDeviceRequest{QStringLiteral("A"), 2}));
    // While the alert shows, nobody else is reported or remembered.
    now = now.addSecs(61);
    run();
    EXPECT_EQ(host.reports.size(), 1);
    // B is not in the set yet. Were it remembered while A's alert is open, it would not be
    // reported later.
    EXPECT_EQ(bridge->reportedUntrusted(), QSet<QString>{QStringLiteral("A")});
    // The alert closed: B comes next, and A never again in this run.
    host.request.reset();
    // The sheet stays the same throughout, so each further run needs more than 60 seconds to be
    // carried out.
    now = now.addSecs(61);
    run();
    ASSERT_EQ(host.reports.size(), 2);
    EXPECT_EQ(host.reports[1].device, QStringLiteral("B"));
    host.request.reset();
    now = now.addSecs(61);
    // No alert is open now, but both names are remembered, so a third report does not come.
    run();
    EXPECT_EQ(host.reports.size(), 2);
    EXPECT_EQ(service.updates, 0);
    EXPECT_EQ(statusOf(idea.id), kelvast::tasks::AssignmentStatus::idea);
}

TEST_F(WorkbenchBridgeTest, ARunWhileTheChangesAreStoredDoesNothing)
{
    const Assignment idea = stored(QStringLiteral("Gipfel"));
    phoneWrites({bridgeStatusChange(idea.id, kelvast::tasks::AssignmentStatus::planned, now)});
    // Keeps the store call open, which holds the bridge in its applying state for as long as the
    // test needs.
    service.hold = true;
    // Called directly, because run() waits for applying to end and would time out here.
    bridge->sync(bridge->sheet(now), library);
    ASSERT_TRUE(waitFor([this] { return !service.held.empty(); }));
    EXPECT_TRUE(bridge->applying());
    const std::optional<WorkbenchBridge::Written> before = bridge->written();
    const QString other = tempPath(QStringLiteral("Andere"));
    ASSERT_TRUE(QDir().mkpath(other));
    // Two minutes and another library would each be enough to start a run. If nothing happens now,
    // the storing still under way is the reason.
    now = now.addSecs(120);
    bridge->sync(bridge->sheet(now), other);
    EXPECT_EQ(bridge->inboxReads(), 1);
    // The cursor still belongs to the first library, compared in the standardized form of its
    // path.
    EXPECT_EQ(bridge->cursorFolder(), SupportFile::standardizedPath(library));
    EXPECT_EQ(bridge->written(), before);
    EXPECT_FALSE(QDir(other + QStringLiteral("/.kelvast")).exists());

    service.release();
    ASSERT_TRUE(waitFor([this] { return !bridge->applying(); }));
    EXPECT_EQ(statusOf(idea.id), kelvast::tasks::AssignmentStatus::planned);
    EXPECT_EQ(host.toasts.size(), 1);
}

// ---- the writer that drives the bridge ------------------------------------------

class WorkbenchDriverTest : public AppCoreTest {
protected:
    using PairingKey = bridgewx::PairingKey;

    void SetUp() override
    {
        AppCoreTest::SetUp();
        // The shared keychain belongs to the whole process, so the previous one is kept and put
        // back in TearDown. It is swapped before the model is built, so the model finds the
        // in-memory store from the start.
        m_before = kelvast::platform::Keychain::shared();
        kelvast::platform::Keychain::setShared(keychain);
        services = std::make_unique<DrivenLibraryServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        QCoreApplication::processEvents();
        library = tempPath(QStringLiteral("Bibliothek"));
        ASSERT_TRUE(QDir().mkpath(library));
    }
    // The model uses the services through a plain pointer and therefore goes first. The keychain
    // is restored once both are gone, so neither touches the previous one.
    void TearDown() override
    {
        model.reset();
        services.reset();
        kelvast::platform::Keychain::setShared(m_before);
        AppCoreTest::TearDown();
    }
    // The folder is set before the state, so whoever reacts to the ready state finds a library to
    // write to.
    void makeReady()
    {
        services->driven->setFolder(library);
        services->driven->setState(LibraryStore::State::ready);
    }
    // Handling one queued call can post the next, hence several passes. Work on other threads is
    // not waited for; tests use waitFor for that.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    std::shared_ptr<kelvast::platform::InMemorySecretStore> keychain =
        std::make_shared<kelvast::platform::InMemorySecretStore>();
    std::unique_ptr<DrivenLibraryServices> services;
    std::unique_ptr<AppModel> model;
    QString library;

private:
    std::shared_ptr<kelvast::platform::SecretStore> m_before;
};

TEST_F(WorkbenchDriverTest, OneCoalescedUpdatePerTurnOnlyWithTheLockAndAReadyLibrary)
{
    bool locked = true;
    // The lock is a callback over a local variable, so the test can take it away and give it back
    // while the writer lives.
    GlanceWriter writer(model.get(), [&locked] { return locked; });
    settle();
    EXPECT_EQ(writer.syncs(), 0); // the library is not ready yet
    const auto idle = [&writer] { return !writer.bridge().working() && !writer.bridge().applying(); };
    makeReady();
    settle();
    EXPECT_EQ(writer.syncs(), 1);
    // A change while the first run is still at work is carried out after it.
    emit model->assignments().entriesChanged();
    ASSERT_TRUE(waitFor([&writer, idle] { return writer.syncs() == 2 && idle(); }));
    settle();
    // Settling once more shows that the change led to one follow-up run and not to a chain of
    // them.
    EXPECT_EQ(writer.syncs(), 2);
    EXPECT_TRUE(bridgewx::readSheet(library));

    // Three signals from two sources fall in the same turn of the event loop and end in one
    // update, from 2 to 3.
    emit model->assignments().entriesChanged();
    emit model->assignments().entriesChanged();
    model->setWorkbenchSharesTeam(!model->workbenchSharesTeam());
    settle();
    EXPECT_EQ(writer.syncs(), 3);
    ASSERT_TRUE(waitFor(idle));

    locked = false; // a second instance
    emit model->assignments().entriesChanged();
    settle();
    EXPECT_EQ(writer.syncs(), 3);
    locked = true;
    // With the lock held again, the scanning state is the only thing left that can keep the writer
    // quiet. A signal from the brands shows that this source is held back as well.
    services->driven->setState(LibraryStore::State::scanning);
    settle();
    emit model->brands().draftsChanged();
    settle();
    EXPECT_EQ(writer.syncs(), 3);
}

TEST_F(WorkbenchDriverTest, TheFirstSheetMakesAndCarriesThePairingCode)
{
    // Building the model has not made a code yet. The first sheet does, a few steps down.
    EXPECT_FALSE(keychain->peek(kelvast::PairingKeychain::service, kelvast::PairingKeychain::account));
    const bridgewx::Sheet sheet = model->glance().bridge().sheet(bridgeTestNow);
    const std::optional<QByteArray> code =
        keychain->peek(kelvast::PairingKeychain::service, kelvast::PairingKeychain::account);
    ASSERT_TRUE(code);
    // The keychain holds the code as text. Turning it back into a key and comparing the checks
    // shows that the sheet carries the stored key, not another one made on the side.
    const std::optional<PairingKey> key = PairingKey::fromCode(QString::fromUtf8(*code));
    ASSERT_TRUE(key);
    EXPECT_EQ(sheet.pairingCheck, key->check());
}

} // namespace quorvel::testing
