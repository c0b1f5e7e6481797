// The card flow of the central model over sessions whose facts the tests
// set (the step of a card, the action each step takes, the second places,
// the progress trail), and the release store's book and recent releases.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/CardRoad/CardReleaseStore.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/RoadReports.h"
#include "platform/VolumeIdentity.h"
#include "testsupport/FakeVolumeTree.h"

#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_cardflowtest {

using FlowStep = kelvast::CardFlow::Step;
using FlowSecondPlace = kelvast::CardFlow::SecondPlace;
using FlowCheck = kelvast::CardSafety::ContentCheck;

// Dereferences what make returns without looking at it, so pass only texts that make accepts as
// relative paths.
kelvast::RelativePath flowPath(const QString& text)
{
    return *kelvast::RelativePath::make(text);
}

// The items of a card differ only in path and group. The group is the whole lower-case file name,
// so A.JPG gets "a.jpg" and no two of the three files share a group. Size and capture time are the
// same for all of them.
kelvast::CardItem flowItem(const QString& name)
{
    kelvast::CardItem item;
    item.path = flowPath(QStringLiteral("DCIM/100CANON/") + name);
    item.kind = kelvast::MediaKind::photo;
    item.group = name.toLower();
    item.size = 1000;
    item.captured = QDateTime(QDate(2026, 5, 1), QTime(9, 0), QTimeZone::utc());
    return item;
}

/// A protection whose phase and backup folder the test sets; it counts the
/// compare passes asked for and starts none.
class FlowProtection : public Protection {
public:
    using Protection::Protection;
    using Protection::setBackupInventory;
    using Protection::setCopies;
    using Protection::setLibraryInventory;
    using Protection::setPhase;
    void startCompare() override { ++compares; }
    // The blocker mutes this object's signals during the change. Whatever listens to the
    // protection therefore does not run while a test is still halfway through setting its facts.
    void setBackup(const std::optional<QString>& folder)
    {
        const QSignalBlocker quiet(this);
        setBackupFolder(folder);
    }
    int compares = 0;
};

// Writes the inherited state directly, so a test reaches signingIn or connected without any
// sign-in taking place. The setter emits no signal either.
class FlowOneDrive : public kelvast::OneDriveService {
public:
    void setState(State state) { m_state = state; }
};

/// A session whose comparison, plan and running work the test states; the
/// flow's imports and content checks are counted, nothing is copied or read.
class FlowSession : public CardSession {
public:
    using CardSession::CardSession;
    using CardSession::setContentChecks;
    using CardSession::setImporting;
    using CardSession::setResults;
    using CardSession::setVerifyProgress;
    void startImport() override { ++imports; }
    void verify() override { ++verifies; }
    // The generation decides whether the card counts as checked. The library's current one makes
    // it checked, and apply() passes -1 for a card that is not. Stopping the comparison first
    // leaves the stated generation as the session's own word on the matter.
    void compared(qint64 generation)
    {
        stopComparison();
        setCheckedGeneration(generation);
    }
    // Replaces the plan outright. A row without missing or clashing files passes an empty plan,
    // which clears the steps and held-back entries of the row before.
    void setPlan(const kelvast::ImportPlan& plan) { m_plan = plan; }
    int imports = 0;
    int verifies = 0;
};

// Hands the model test doubles and keeps a raw pointer to the last one made of each kind.
// Ownership goes to the caller with the returned unique_ptr, so the pointers are null until the
// model asks for the object and must not be used once the model is gone.
class FlowServices : public AppServices {
public:
    ReadyLibrary* library = nullptr;
    FlowProtection* protection = nullptr;
    FlowOneDrive* oneDrive = nullptr;
    SetVolumesMonitor* monitor = nullptr;

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override
    {
        auto made = std::make_unique<SetVolumesMonitor>();
        monitor = made.get();
        return made;
    }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<ReadyLibrary>();
        library = made.get();
        return made;
    }
    std::unique_ptr<kelvast::OneDriveService> makeOneDrive() override
    {
        auto made = std::make_unique<FlowOneDrive>();
        oneDrive = made.get();
        return made;
    }
    std::unique_ptr<Protection> makeProtection(LibraryStore& store, kelvast::OneDriveService& drive) override
    {
        auto made = std::make_unique<FlowProtection>(store, drive);
        protection = made.get();
        return made;
    }
    // A session starts out as compared against the store's current generation, so a freshly
    // mounted card already counts as checked. No pointer is kept here because several cards can be
    // mounted; mount() collects the sessions from the card road instead.
    std::unique_ptr<CardSession> makeCardSession(const MountedVolume& volume, const kelvast::CameraCard& card,
                                                 LibraryStore& store) override
    {
        auto made = std::make_unique<FlowSession>(volume, card, store);
        made->compared(store.generation());
        return made;
    }
};

/// The facts of one card as the flow reads them.
struct CardFacts {
    // The defaults describe a card whose three files all lie in the library with identical
    // contents, with nothing running and no second place. Left unchanged they lead to
    // needsSecondPlace, so a test only states where it departs from that.
    bool checked = true;
    bool importing = false;
    bool verifying = false;
    Protection::Phase phase = Protection::Phase::idle;
    bool backup = false;
    bool oneDrive = false;
    // The second copies were already asked for. With a backup folder this turns secureOnward into
    // waitForCopies, so the flow does not ask again on every pass.
    bool securedOnward = false;
    // A release outranks the other facts it is combined with below: an unchecked card, a missing
    // file or a protection that is copying still gives free.
    bool released = false;
    // Together with a missing file this keeps the flow from choosing copy again. It goes on to
    // secureOnward, or to stuck when securedOnward is set as well.
    bool copyFailed = false;
    /// Card file A is planned for copying.
    bool missing = false;
    /// Card file B lies in the library without a content check.
    bool unchecked = false;
    /// Card file B's content check found other bytes, and no copy is planned.
    bool failedCheck = false;
    /// Card file C clashes with another file of its name.
    bool heldOnCard = false;
};

} // namespace detail_cardflowtest

using namespace detail_cardflowtest;

class CardFlowTest : public AppCoreTest {
protected:
    // The order matters. The model receives a plain pointer to the services, so they must exist
    // first, and building the model is what fills services->library. The spy is attached before
    // events are processed so that it also catches the model's first volume report.
    void SetUp() override
    {
        AppCoreTest::SetUp();
        services = std::make_unique<FlowServices>();
        model = std::make_unique<AppModel>(services.get());
        volumeReports = std::make_unique<QSignalSpy>(model.get(), &AppModel::monitorChanged);
        services->library->ready(tempPath(QStringLiteral("Bibliothek")), 1);
        QCoreApplication::processEvents();
    }
    // Runs opposite to SetUp. The spy watches the model and the model holds a plain pointer to the
    // services, so each goes before what it depends on, and the base class cleans up last.
    void TearDown() override
    {
        volumeReports.reset();
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    /// Mounts cards named as given, each with the files A, B and C.
    QList<FlowSession*> mount(const QStringList& names)
    {
        QList<MountedVolume> volumes;
        for (const QString& name : names) {
            kelvast::CameraCard card;
            // The append order is relied on: apply() takes index 0 as A, 1 as B and 2 as C.
            for (const char* file : {"A.JPG", "B.JPG", "C.JPG"})
                card.items.append(flowItem(QString::fromLatin1(file)));
            volumes.append(MountedVolume{QStringLiteral("/media/u/") + name, name, QStringLiteral("UUID-") + name,
                                         false, card, std::nullopt, std::nullopt});
        }
        // A rescan of the monitor reports the same cards.
        services->monitor->setVolumes(volumes);
        reportVolumes(*model, volumes);
        QList<FlowSession*> sessions;
        for (CardSession* session : model->cardRoad().cardSessions()) {
            // The book stores releases under the identity's id, and apply() reads that id, so the
            // identity has to be in place before any facts are applied. It is built from the
            // volume's UUID and name and the card's items.
            session->identity = kelvast::CardIdentity::make(session->volume.uuid.value_or(QString()),
                                                            session->volume.name, session->card.items);
            // The cast holds because FlowServices::makeCardSession creates nothing but FlowSession
            // objects.
            sessions.append(static_cast<FlowSession*>(session));
        }
        return sessions;
    }
    /// Gives the session, the protection, OneDrive and the book the facts.
    void apply(FlowSession& session, const CardFacts& facts)
    {
        const kelvast::CardItem a = session.card.items[0];
        const kelvast::CardItem b = session.card.items[1];
        const kelvast::CardItem c = session.card.items[2];
        QList<kelvast::ImportCheckResult> results;
        kelvast::CardSafety::Contents checks;
        kelvast::ImportPlan plan;
        // A missing file gets a result and a plan step but no content check, since there is no
        // library copy to compare it with. Otherwise A is in the library and checked as identical.
        if (facts.missing) {
            results.append(kelvast::ImportCheckResult::missing(a));
            plan.steps.append(kelvast::ImportStep{a, flowPath(QStringLiteral("2026/Mai/A.JPG"))});
        } else {
            results.append(kelvast::ImportCheckResult::alreadyThere(a, flowPath(QStringLiteral("2026/Mai/A.JPG"))));
            checks.insert(a.path, FlowCheck::identical);
        }
        results.append(kelvast::ImportCheckResult::alreadyThere(b, flowPath(QStringLiteral("2026/Mai/B.JPG"))));
        // B is in the library in every case and only its check varies: different, none at all, or
        // identical. If failedCheck and unchecked are both set, failedCheck wins.
        if (facts.failedCheck)
            checks.insert(b.path, FlowCheck::different);
        else if (!facts.unchecked)
            checks.insert(b.path, FlowCheck::identical);
        // A clash shows up twice, among the results and among the plan's held-back entries, and C
        // gets no content check.
        if (facts.heldOnCard) {
            const auto clash = kelvast::ImportCheckResult::nameClash(c, flowPath(QStringLiteral("2026/Mai/C.JPG")));
            results.append(clash);
            plan.heldBack.append(clash);
        } else {
            results.append(kelvast::ImportCheckResult::alreadyThere(c, flowPath(QStringLiteral("2026/Mai/C.JPG"))));
            checks.insert(c.path, FlowCheck::identical);
        }
        session.setResults(results);
        session.setContentChecks(checks);
        session.setPlan(plan);
        session.compared(facts.checked ? services->library->generation() : -1);
        session.setImporting(facts.importing);
        // The presence of a progress value is what marks a content check as running; nullopt means
        // that none is.
        session.setVerifyProgress(facts.verifying ? std::optional(CardSession::VerifyProgress{1, 3}) : std::nullopt);
        session.setSecuredOnward(facts.securedOnward);
        session.setCopyFailed(facts.copyFailed);
        services->protection->setPhase(facts.phase);
        services->protection->setBackup(facts.backup ? std::optional(tempPath(QStringLiteral("Sicherung")))
                                                     : std::nullopt);
        services->oneDrive->setState(facts.oneDrive ? kelvast::OneDriveService::State::connected
                                                    : kelvast::OneDriveService::State::signedOut);
        // Works on a copy of the current book and touches only this card's entry. With two cards
        // mounted, applying facts to the second leaves the first one's release alone. The entry is
        // removed before the optional insert so that a release from an earlier row does not
        // survive.
        CardReleaseBook book = model->releases().book();
        book.releases.remove(session.identity.id);
        if (facts.released)
            book.releases.insert(session.identity.id,
                                 CardRelease{session.identity, QDateTime::currentDateTimeUtc().addSecs(-60)});
        // Setting a changed book emits bookChanged. Muting the store keeps its listeners from
        // reacting to a fact that the test has only just put in place.
        const QSignalBlocker quiet(&model->releases());
        model->releases().setBook(book);
    }

    // Declared before the model because members are destroyed in reverse order: even without
    // TearDown the model would go before the services it points to.
    std::unique_ptr<FlowServices> services;
    std::unique_ptr<AppModel> model;
    /// The model's reports of the mounted volumes, the one of its start first.
    std::unique_ptr<QSignalSpy> volumeReports;
};

TEST_F(CardFlowTest, TheStepFollowsTheFactsOfTheCardTheProtectionAndTheBook)
{
    FlowSession& session = *mount({QStringLiteral("EOS")}).first();
    struct Row {
        const char* name;
        CardFacts facts;
        FlowStep step;
    };
    // Starts from the default facts and lets the row change a few of them, so a row shows only
    // what sets it apart.
    const auto facts = [](auto change) {
        CardFacts made;
        change(made);
        return made;
    };
    // Neighbouring rows show which fact takes precedence. A missing file gives copy; with
    // copyFailed and a backup it gives secureOnward; with securedOnward added it gives stuck.
    // Likewise a backup alone gives secureOnward, and once securedOnward is set it gives
    // waitForCopies.
    const QList<Row> rows{
        {"files missing", facts([](CardFacts& f) { f.missing = true; }), FlowStep::copy},
        {"not checked: busy, whatever is missing", facts([](CardFacts& f) { f.checked = false, f.missing = true; }),
         FlowStep::waitForCopies},
        {"not checked but released", facts([](CardFacts& f) { f.checked = false, f.released = true; }), FlowStep::free},
        {"importing", facts([](CardFacts& f) { f.missing = true, f.importing = true; }), FlowStep::waitForCopies},
        {"unchecked files in the library", facts([](CardFacts& f) { f.unchecked = true; }), FlowStep::checkContents},
        {"content check running", facts([](CardFacts& f) { f.unchecked = true, f.verifying = true; }),
         FlowStep::waitForCopies},
        {"protection hashing", facts([](CardFacts& f) { f.backup = true, f.phase = Protection::Phase::hashing; }),
         FlowStep::waitForCopies},
        {"protection copying, released",
         facts([](CardFacts& f) { f.phase = Protection::Phase::copying, f.released = true; }), FlowStep::free},
        {"no second place", facts([](CardFacts&) {}), FlowStep::needsSecondPlace},
        {"backup", facts([](CardFacts& f) { f.backup = true; }), FlowStep::secureOnward},
        {"OneDrive connected", facts([](CardFacts& f) { f.oneDrive = true; }), FlowStep::secureOnward},
        {"secured onward: wait for the copies", facts([](CardFacts& f) { f.backup = true, f.securedOnward = true; }),
         FlowStep::waitForCopies},
        {"copy failed: no second copy try, secure onward",
         facts([](CardFacts& f) { f.missing = true, f.copyFailed = true, f.backup = true; }), FlowStep::secureOnward},
        {"copy failed, secured onward",
         facts([](CardFacts& f) { f.missing = true, f.copyFailed = true, f.backup = true, f.securedOnward = true; }),
         FlowStep::stuck},
        {"held on the card", facts([](CardFacts& f) { f.heldOnCard = true, f.backup = true, f.securedOnward = true; }),
         FlowStep::stuck},
        {"content check failed",
         facts([](CardFacts& f) { f.failedCheck = true, f.backup = true, f.securedOnward = true; }), FlowStep::stuck},
        {"released", facts([](CardFacts& f) { f.released = true, f.missing = true; }), FlowStep::free},
    };
    for (const Row& row : rows) {
        // All rows share one session, which works because apply() resets each fact the row does
        // not set.
        apply(session, row.facts);
        EXPECT_EQ(model->cardFlowStep(session), row.step) << row.name;
    }
}

// Both cards get the same facts and differ only in the wish for release, so any difference in what
// happens to them comes from that wish alone.
TEST_F(CardFlowTest, EachStepTakesItsActionOnlyForCardsThatWantRelease)
{
    const QList<FlowSession*> sessions = mount({QStringLiteral("EOS"), QStringLiteral("NIKON")});
    FlowSession& asked = *sessions[0];
    FlowSession& other = *sessions[1];
    struct Row {
        const char* name;
        CardFacts facts;
        int imports;
        int verifies;
        bool securedOnward;
        int compares;
        bool wantsRelease;
    };
    CardFacts copy;
    copy.missing = true;
    CardFacts check;
    check.unchecked = true;
    CardFacts onward;
    onward.backup = true;
    // Built by copying, so waiting has the backup of onward plus securedOnward, and stuck below
    // adds the name clash to both. Changing onward changes all three.
    CardFacts waiting = onward;
    waiting.securedOnward = true;
    CardFacts noPlace;
    CardFacts stuck = waiting;
    stuck.heldOnCard = true;
    CardFacts free;
    free.released = true;
    // The columns after the facts are imports, verifies, securedOnward, compares and the wish
    // afterwards. For waiting and stuck, securedOnward is true because the facts set it, not
    // because the step did; only the onward row turns it on, together with one compare pass.
    const QList<Row> rows{
        {"copy: import started", copy, 1, 0, false, 0, true},
        {"checkContents: check started", check, 0, 1, false, 0, true},
        {"secureOnward: second copies asked for", onward, 0, 0, true, 1, true},
        {"waitForCopies: nothing", waiting, 0, 0, true, 0, true},
        {"needsSecondPlace: wish cleared", noPlace, 0, 0, false, 0, false},
        {"stuck: wish cleared", stuck, 0, 0, true, 0, false},
        {"free: wish cleared", free, 0, 0, false, 0, false},
    };
    for (const Row& row : rows) {
        for (FlowSession* session : sessions) {
            apply(*session, row.facts);
            // The counters only ever go up, so they are zeroed per row to make the expected
            // numbers those of a single advance call.
            session->imports = session->verifies = 0;
        }
        asked.setWantsRelease(true);
        other.setWantsRelease(false);
        services->protection->compares = 0;
        // The secureOnward row switches this on, and later rows expect it to be off. Without the
        // reset they would see the value left from that row.
        services->protection->setSecureAfterCheck(false);
        model->cardRoad().advanceCardFlows();
        EXPECT_EQ(asked.imports, row.imports) << row.name;
        EXPECT_EQ(asked.verifies, row.verifies) << row.name;
        EXPECT_EQ(asked.securedOnward(), row.securedOnward) << row.name;
        EXPECT_EQ(services->protection->compares, row.compares) << row.name;
        // Asking for second copies does two things at once: it starts a compare pass and tells the
        // protection to secure once the check is done. One is expected exactly when the other is.
        EXPECT_EQ(services->protection->secureAfterCheck(), row.compares > 0) << row.name;
        EXPECT_EQ(asked.wantsRelease(), row.wantsRelease) << row.name;
        // The card nobody asked for is never acted on.
        EXPECT_EQ(other.imports + other.verifies, 0) << row.name;
        // Compared with the fact rather than with false, because the waiting and stuck rows set it
        // on this card too. The point is that the advance call leaves it as it was.
        EXPECT_EQ(other.securedOnward(), row.facts.securedOnward) << row.name;
        EXPECT_FALSE(other.wantsRelease()) << row.name;
    }

    // Two cards at secureOnward in one call: both ask, each its own compare start.
    for (FlowSession* session : sessions) {
        // These facts also take the cards' releases, left over from the last row, out of the book.
        // Otherwise both cards would still be at free and would not ask for anything.
        apply(*session, onward);
        session->setWantsRelease(true);
    }
    services->protection->compares = 0;
    model->cardRoad().advanceCardFlows();
    EXPECT_TRUE(asked.securedOnward());
    EXPECT_TRUE(other.securedOnward());
    EXPECT_EQ(services->protection->compares, 2);
}

// The same action is called from two starting points, and both times it has to lift the
// securedOnward flag that would otherwise hold the flow back.
TEST_F(CardFlowTest, TheSecureActionClearsAFailedCopyAndAsksForTheSecondCopiesAgain)
{
    FlowSession& session = *mount({QStringLiteral("EOS")}).first();
    CardFacts facts;
    facts.missing = true;
    facts.copyFailed = true;
    facts.backup = true;
    facts.securedOnward = true;
    apply(session, facts);
    // Makes sure the card really is in a dead end before the action is tried: A is missing, its
    // copy failed and the second copies were already asked for.
    ASSERT_EQ(model->cardFlowStep(session), FlowStep::stuck);

    // The call drops both flags, sets the wish and takes the next step right away. With A missing
    // and no failed copy on record that step is copy, so one import starts and securedOnward stays
    // false.
    EXPECT_TRUE(model->cardRoad().secureCard(session));
    EXPECT_FALSE(session.copyFailed());
    EXPECT_FALSE(session.securedOnward());
    EXPECT_TRUE(session.wantsRelease());
    EXPECT_EQ(session.imports, 1); // the failed copy is tried again

    // Everything copied: the second copies are asked for once more.
    facts.missing = false;
    facts.copyFailed = false;
    // securedOnward is still true in the facts, so without the action this card would sit at
    // waitForCopies. secureCard clears the flag, the step becomes secureOnward, and taking it sets
    // the flag again.
    apply(session, facts);
    EXPECT_TRUE(model->cardRoad().secureCard(session));
    EXPECT_TRUE(session.securedOnward());
    // The counter is not reset in this test, so a total of 1 also shows that the first call, which
    // started an import, asked for no compare pass.
    EXPECT_EQ(services->protection->compares, 1);
}

// No card is mounted, as the answer depends only on the backup folder and OneDrive. A sign-in in
// progress counts the same as being signed out: with a backup it gives backup, without one it
// gives none.
TEST_F(CardFlowTest, SecondPlacesCountOnlyABackupFolderAndAConnectedOneDrive)
{
    using State = kelvast::OneDriveService::State;
    struct Row {
        bool backup;
        State oneDrive;
        FlowSecondPlace place;
    };
    const Row rows[] = {
        {false, State::signedOut, FlowSecondPlace::none},     {false, State::signingIn, FlowSecondPlace::none},
        {false, State::connected, FlowSecondPlace::oneDrive}, {true, State::signedOut, FlowSecondPlace::backup},
        {true, State::signingIn, FlowSecondPlace::backup},    {true, State::connected, FlowSecondPlace::both},
    };
    for (const Row& row : rows) {
        services->protection->setBackup(row.backup ? std::optional(tempPath(QStringLiteral("Sicherung")))
                                                   : std::nullopt);
        services->oneDrive->setState(row.oneDrive);
        EXPECT_EQ(model->cardRoad().cardSecondPlace(), row.place) << row.backup << int(row.oneDrive);
    }
}

// Two copies count only on two disks. Each card below lies in the library
// and, by its fingerprints, once more in the backup folder, as counted while
// the backup was on a disk of its own; then the library and the backup move
// to the places of the row and the card is judged. Only where they lie on
// two whole disks, neither inside the other, is it released. The disks are
// a fake mount table and sysfs tree: two partitions of one USB disk and a
// second USB disk.
TEST_F(CardFlowTest, ACardIsReleasedOnlyWhileItsSecondCopyLiesOnAnotherDisk)
{
    using kelvast::testsupport::FakeVolumeTree;
    // Declared before the tree, which is built inside it, so the directory is removed only after
    // the tree object is gone.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeVolumeTree tree(dir.path());
    tree.addDisk(QStringLiteral("vda"), FakeVolumeTree::virtioBus(), false, 254, 0);
    tree.addDisk(QStringLiteral("sdb"), FakeVolumeTree::usbBus(2), false);
    tree.addPartition(QStringLiteral("sdb"), QStringLiteral("sdb1"), 8, 17);
    tree.addPartition(QStringLiteral("sdb"), QStringLiteral("sdb2"), 8, 18);
    tree.addDisk(QStringLiteral("sdc"), FakeVolumeTree::usbBus(3), false);
    tree.addPartition(QStringLiteral("sdc"), QStringLiteral("sdc1"), 8, 33);
    // The two partitions of sdb carry different UUIDs. Comparing UUIDs would therefore take them
    // for separate places; only the disk they both belong to shows that they fail together.
    tree.addUuid(QStringLiteral("1111-aaaa"), QStringLiteral("sdb1"));
    tree.addUuid(QStringLiteral("2222-bbbb"), QStringLiteral("sdb2"));
    tree.addUuid(QStringLiteral("3333-cccc"), QStringLiteral("sdc1"));
    const QString qlib = tree.mountPoint(QStringLiteral("QLIB"));
    const QString second = tree.mountPoint(QStringLiteral("ZWEITE"));
    const QString qbackup = tree.mountPoint(QStringLiteral("QBACKUP"));
    // The device numbers tie each mount to a partition added above: 8:17 and 8:18 lie on sdb, 8:33
    // on sdc. They must stay in step with the addPartition calls. The mount points are escaped
    // because spaces separate the fields of this table.
    tree.writeMountInfo("21 1 254:0 / / rw - ext4 /dev/vda rw\n"
                        "30 21 8:17 / "
                        + FakeVolumeTree::escaped(qlib)
                        + " rw - ext4 /dev/sdb1 rw\n"
                          "31 21 8:18 / "
                        + FakeVolumeTree::escaped(second)
                        + " rw - ext4 /dev/sdb2 rw\n"
                          "32 21 8:33 / "
                        + FakeVolumeTree::escaped(qbackup) + " rw - ext4 /dev/sdc1 rw\n");
    const kelvast::platform::VolumeSources sources = tree.sources();
    FlowProtection& protection = *services->protection;
    // The sources are captured by value in both hooks. The protection belongs to the model and
    // lives until TearDown, so a reference to this function's local would be left dangling.
    protection.volumeIdentityOf = [sources](const QString& path) {
        return kelvast::platform::volumeIdentity(path, sources);
    };
    protection.sameDisk = [sources](const QString& a, const QString& b) {
        return kelvast::platform::onSameDisk(a, b, sources);
    };
    // Moves the library and the backup to new folders, creating them first. setBackup is muted, so
    // nothing is judged here; the caller has to trigger that itself afterwards.
    const auto place = [&protection, this](const QString& library, const QString& backup) {
        EXPECT_TRUE(QDir().mkpath(library));
        EXPECT_TRUE(QDir().mkpath(backup));
        services->library->ready(library, 1);
        protection.setBackup(backup);
        // Stored as choosing it stores it: the disk it lies on.
        defaults().setString(Protection::backupVolumeKey, protection.volumeUUID(backup).value_or(QString()));
    };

    // Compared word for word with the protection's message, so rewording the message means
    // changing it here too. Two rows share it, because another partition of the same disk is
    // refused just like the same partition.
    const QString same =
        QStringLiteral("Der Ordner liegt auf derselben Platte wie die Bibliothek. Fällt sie aus, wären beide weg.");
    // A refusal of nullopt means that the place is accepted. The two nested rows also lie on one
    // disk but expect the text about nesting, so that reason takes precedence over the one about
    // the shared disk.
    const struct {
        const char* name;
        QString library;
        QString backup;
        std::optional<QString> refusal;
    } rows[] = {
        {"the same disk", qlib + QStringLiteral("/Bibliothek"), qlib + QStringLiteral("/Backup"), same},
        {"another partition of the same disk", qlib + QStringLiteral("/Bibliothek"), second + QStringLiteral("/Backup"),
         same},
        {"the backup inside the library", qlib + QStringLiteral("/Bibliothek"),
         qlib + QStringLiteral("/Bibliothek/Backup"),
         QStringLiteral("Der Ordner liegt in der Bibliothek. Wähl einen Ordner auf einer anderen Platte.")},
        {"the library inside the backup", qlib + QStringLiteral("/Backup/Bibliothek"), qlib + QStringLiteral("/Backup"),
         QStringLiteral("Die Bibliothek liegt in diesem Ordner. Wähl einen Ordner auf einer anderen Platte.")},
        {"two disks", qlib + QStringLiteral("/Bibliothek"), qbackup + QStringLiteral("/Backup"), std::nullopt},
    };
    // The volumes of the start are reported before the card is mounted, so
    // the waits below never see the card go.
    ASSERT_TRUE(waitFor([this] { return volumeReports->count() > 0; }));
    FlowSession& session = *mount({QStringLiteral("EOS")}).first();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the release that an earlier row may have left in the book, so a release found
        // below was granted in this row. It also unsets the backup folder, which place() then sets
        // again.
        apply(session, CardFacts{});
        // Counted while the backup lay on a disk of its own: each file of
        // the card lies in the library and once more in the backup.
        place(qlib + QStringLiteral("/Bibliothek"), qbackup + QStringLiteral("/Backup"));
        protection.checkBackupPlace();
        // The count below is only meaningful if it starts from an accepted place, so a refusal at
        // this point ends the test.
        ASSERT_FALSE(protection.backupNotSecondPlace());
        kelvast::Listing library;
        kelvast::Listing backup;
        for (const char* name : {"A.JPG", "B.JPG", "C.JPG"}) {
            // The library and the backup hold the same print under different paths, for example
            // 2026/Mai/A.JPG and Kopie/A.JPG. The copies are matched by fingerprint and not by
            // path, which is why A is counted twice. The digest contains the name, so the three
            // files do not count as copies of each other.
            const kelvast::Fingerprint print(1000, QStringLiteral("digest-") + QLatin1String(name));
            library.insert(flowPath(QStringLiteral("2026/Mai/") + QLatin1String(name)), print);
            backup.insert(flowPath(QStringLiteral("Kopie/") + QLatin1String(name)), print);
        }
        protection.setLibraryInventory(library);
        protection.setBackupInventory(backup);
        protection.recountCopies();
        // Counting finishes later than the call that starts it, so the test waits before it reads
        // a count.
        ASSERT_TRUE(waitFor([&] { return !protection.isCounting(); }));
        ASSERT_EQ(protection.copyCount(flowPath(QStringLiteral("2026/Mai/A.JPG"))), 2);

        // Judged where the row puts the two folders.
        place(row.library, row.backup);
        model->cardRoad().rejudgeReleases();
        EXPECT_EQ(protection.backupNotSecondPlace(), row.refusal);
        // An empty refusal turns into true here, so a release is expected only in the row with two
        // disks.
        EXPECT_EQ(model->releases().book().release(session.identity).has_value(), !row.refusal);
        // Counted again without the backup, the card is still not free.
        ASSERT_TRUE(waitFor([&] { return !protection.isCounting(); }));
        model->cardRoad().rejudgeReleases();
        EXPECT_EQ(model->releases().book().release(session.identity).has_value(), !row.refusal);
        // A refused folder is still a chosen backup folder, and securedOnward was never set. The
        // flow therefore stays at secureOnward instead of falling back to needsSecondPlace.
        EXPECT_EQ(model->cardFlowStep(session), row.refusal ? FlowStep::secureOnward : FlowStep::free);
        if (row.refusal) {
            // After a refusal there is no count at all, which is different from a count of 1.
            EXPECT_EQ(protection.copyCount(flowPath(QStringLiteral("2026/Mai/A.JPG"))), std::nullopt);
        }
    }
}

TEST_F(CardFlowTest, TheProgressTrailCountsOnlyACheckedCard)
{
    FlowSession& session = *mount({QStringLiteral("EOS")}).first();
    CardFacts facts;
    facts.checked = false;
    facts.missing = true;
    facts.backup = true;
    apply(session, facts);
    services->protection->setCopies(QHash<kelvast::RelativePath, qint64>{});
    // Everything but the second place stays at its default. A is missing according to the facts,
    // yet the trail must not say so while the card is unchecked.
    kelvast::CardFlow::Progress unchecked;
    unchecked.secondPlace = FlowSecondPlace::backup;
    EXPECT_EQ(model->cardProgress(session), kelvast::CardFlow::trail(unchecked));

    // Checked: A missing, B and C in the library, B once, C twice.
    facts.checked = true;
    apply(session, facts);
    // A has no entry because it has no library copy.
    services->protection->setCopies(QHash<kelvast::RelativePath, qint64>{
        {flowPath(QStringLiteral("2026/Mai/B.JPG")), 1}, {flowPath(QStringLiteral("2026/Mai/C.JPG")), 2}});
    kelvast::CardFlow::Progress checked;
    checked.isChecked = true;
    checked.missing = 1;
    // Worked out from the session's own results, copies and contents, then pinned to 1 below.
    // Without that pin, a change in the verdict could shift the expected trail without anyone
    // noticing.
    checked.onlyOnce =
        kelvast::CardSafety::verdict(session.results(), services->protection->copies(), session.contents()).count;
    checked.secondPlace = FlowSecondPlace::backup;
    EXPECT_EQ(checked.onlyOnce, 1); // the missing file
    EXPECT_EQ(model->cardProgress(session), kelvast::CardFlow::trail(checked));
    // Guards the two comparisons above: they would prove nothing if both trails came out the same.
    EXPECT_NE(model->cardProgress(session), kelvast::CardFlow::trail(unchecked));
}

// ---- the release store ------------------------------------------------------------

class CardReleaseStoreTest : public AppCoreTest {
protected:
    // The id doubles as the name, and files and bytes are fixed, so two releases differ only in
    // id, signature and time.
    static CardRelease releaseOf(const QString& id, const QString& signature, const QDateTime& at)
    {
        CardIdentity card;
        card.id = id;
        card.name = id;
        card.files = 3;
        card.bytes = 3000;
        card.signature = signature;
        return CardRelease{card, at};
    }
    /// A session of a card with the identity given.
    std::unique_ptr<FlowSession> pluggedIn(const CardIdentity& identity)
    {
        auto made = std::make_unique<FlowSession>(MountedVolume{QStringLiteral("/media/u/") + identity.id, identity.id,
                                                                identity.id, false, kelvast::CameraCard{}, std::nullopt,
                                                                std::nullopt},
                                                  kelvast::CameraCard{}, library);
        made->identity = identity;
        return made;
    }
    // The sessions refer to this library, so it is a member of the fixture and outlives the ones
    // created inside a test.
    ReadyLibrary library;
};

TEST_F(CardReleaseStoreTest, AnEqualBookIsWrittenAgainButNotifiesNobody)
{
    CardReleaseStore store;
    QSignalSpy changed(&store, &CardReleaseStore::bookChanged);
    CardReleaseBook book;
    const CardRelease release = releaseOf(QStringLiteral("EOS"), QStringLiteral("ab"),
                                          QDateTime::fromSecsSinceEpoch(1767225600, QTimeZone::utc()));
    book.releases.insert(QStringLiteral("EOS"), release);
    store.setBook(book);
    EXPECT_EQ(changed.count(), 1);
    // Kept so that the second write can be compared with the first byte for byte.
    const QByteArray stored = defaults().data(QStringLiteral("cardReleases")).value_or(QByteArray());
    EXPECT_EQ(CardReleaseBook::decoded(stored), book);
    EXPECT_FALSE(stored.contains('\n')); // compact

    // With the stored value gone, finding it again can only come from the second setBook call. The
    // signal count staying at 1 shows that writing and notifying are decided separately.
    defaults().remove(QStringLiteral("cardReleases"));
    store.setBook(book);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(defaults().data(QStringLiteral("cardReleases")), stored);
}

TEST_F(CardReleaseStoreTest, ADamagedStoredBookStartsEmptyAndIsKeptAside)
{
    // The text breaks off inside the array, so it cannot be decoded. It has to be stored before
    // the store is built, because the constructor is what reads it.
    defaults().setData(QStringLiteral("cardReleases"), "{\"releases\":[");
    const CardReleaseStore store;
    EXPECT_TRUE(store.book().releases.isEmpty());
    QStringList aside;
    // Only the start of the key is fixed here, so the entry is found by its prefix.
    for (const QString& key : defaults().keys())
        if (key.startsWith(QStringLiteral("cardReleases.defekt-")))
            aside << key;
    // Stops the test if nothing was set aside, since first() needs a list that is not empty.
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(defaults().data(aside.first()), QByteArray("{\"releases\":["));
}

TEST_F(CardReleaseStoreTest, RecentReleasesArePluggedInCardsFirstElseAtMostTwoOfTheWeek)
{
    // A fixed time that is handed to recentReleases, so the ages below do not depend on the clock
    // of the machine.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1767225600, QTimeZone::utc());
    const auto hoursAgo = [&now](int hours) { return now.addSecs(-3600 * qint64(hours)); };
    const CardRelease eos = releaseOf(QStringLiteral("EOS"), QStringLiteral("e1"), hoursAgo(30));
    const CardRelease nikon = releaseOf(QStringLiteral("NIKON"), QStringLiteral("n1"), hoursAgo(2));
    const CardRelease sony = releaseOf(QStringLiteral("SONY"), QStringLiteral("s1"), hoursAgo(5));
    const CardRelease fuji = releaseOf(QStringLiteral("FUJI"), QStringLiteral("f1"), hoursAgo(100));
    // A week is 7 * 86400 = 604800 seconds. This release is one second too old, while the next one
    // lies exactly on the limit and still counts.
    const CardRelease old = releaseOf(QStringLiteral("ALT"), QStringLiteral("o1"), now.addSecs(-604801));
    const CardRelease edge = releaseOf(QStringLiteral("RAND"), QStringLiteral("r1"), now.addSecs(-604800));

    // Same signature as the released card but another id, while changed below keeps the id and has
    // another signature. Neither may match the release, so both parts of the identity have to
    // agree.
    CardIdentity fresh = eos.card;
    fresh.id = QStringLiteral("NEU");
    CardIdentity changed = eos.card;
    changed.signature = QStringLiteral("e2");

    struct Row {
        const char* name;
        QList<CardRelease> book;
        QList<CardIdentity> plugged;
        QList<CardRelease> expected;
    };
    // The ages are 2 hours for nikon, 5 for sony, 30 for eos and 100 for fuji. With nothing
    // matching plugged in, eos, nikon and sony give nikon and sony, as eos is the oldest. In the
    // first row the plugged-in eos is released, so it is returned alone although the other two are
    // newer.
    const QList<Row> rows{
        {"one of two plugged cards released", {eos, nikon, sony}, {fresh, eos.card}, {eos}},
        {"both plugged cards released, in session order", {eos, nikon}, {nikon.card, eos.card}, {nikon, eos}},
        {"two this week", {eos, nikon}, {fresh}, {nikon, eos}},
        {"three this week: the newest two", {eos, nikon, sony}, {}, {nikon, sony}},
        {"four this week: the newest two", {eos, nikon, sony, fuji}, {fresh}, {nikon, sony}},
        {"older than a week", {old, fuji}, {}, {fuji}},
        {"exactly a week ago still counts", {edge}, {}, {edge}},
        {"a plugged card changed since its release", {eos, nikon, sony}, {changed}, {nikon, sony}},
        {"nothing released", {}, {fresh}, {}},
    };
    for (const Row& row : rows) {
        CardReleaseStore store;
        CardReleaseBook book;
        for (const CardRelease& release : row.book)
            book.releases.insert(release.card.id, release);
        // The new store may have loaded the book that the previous row saved; setting this one
        // replaces it completely.
        store.setBook(book);
        // The list passed to the store holds plain pointers, so the sessions need an owner that
        // lives through the call. When the vector grows it moves only the unique_ptrs, and the
        // sessions stay where they are.
        std::vector<std::unique_ptr<FlowSession>> owned;
        QList<CardSession*> sessions;
        for (const CardIdentity& identity : row.plugged) {
            owned.push_back(pluggedIn(identity));
            sessions.append(owned.back().get());
        }
        EXPECT_EQ(store.recentReleases(sessions, now), row.expected) << row.name;
    }
}

} // namespace quorvel::testing
