// The setup journey in the running model: the facts read from the live
// stores, the reminder row of the today page with its two buttons, the
// summary rows of the onboarding and the step views its pages show.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/JourneyFacts.h"
#include "Quorvel/AutomationService/AutomationServerConnection.h"
#include "Quorvel/AutomationService/AutomationService.h"
#include "Quorvel/CardRoad/CardSession.h"
#include "Quorvel/CodeBoxes/CodeBoxes.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/Onboarding/OnboardingView.h"
#include "Quorvel/PhonePairing/PhonePairingSheet.h"
#include "Quorvel/PublishService/PublishService.h"
#include "Quorvel/SetupJourney/JourneyRows.h"
#include "Quorvel/SetupJourney/JourneySteps.h"
#include "Quorvel/SetupJourney/SetupJourneyRow.h"
#include "Quorvel/SetupSteps/ExportFolderStep.h"
#include "Quorvel/SetupSteps/LibraryChoiceStep.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/Today/TodayView.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "KelvastCloud/HTTPClient.h"
#include "KelvastCloud/MorvaneAccountStore.h"
#include "core/Calendar.h"
#include "ingest/CardReleaseBook.h"
#include "platform/Clipboard.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <algorithm>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace quorvel::testing {

namespace detail_setupjourneytest {

using JourneyStep = kelvast::SetupJourney::Step;
using JourneyState = kelvast::SetupJourney::State;
using JourneyMode = kelvast::UsageMode;
using JourneyAccess = kelvast::publish::PublishAccess;
using JourneyPlatform = kelvast::tasks::Platform;

// Exercises the setup journey from bare facts to finished pages. journeyFactsOf turns readings
// into facts, SetupJourney derives a state per step from the mode, the facts and the skipped
// steps, and the reminder row, the summary rows and the step views show the result. The helpers
// build brands, accounts, entries, a session and transports. SetupJourneyTest runs an AppModel
// over JourneyServices, whose library and account the tests control: start() creates the model and
// has to come before makeLibraryReady(). Many updates need the event loop, hence the processEvents
// and waitFor calls.
kelvast::tasks::BrandProfile journeyBrand(const char* name, QList<kelvast::tasks::BrandAccount> accounts,
                                          bool archived = false)
{
    kelvast::tasks::BrandProfile brand(QUuid::createUuid(), QString::fromUtf8(name),
                                       QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC));
    brand.accounts = std::move(accounts);
    brand.archived = archived;
    return brand;
}

/// An account as a stored file may hold it: the handle exactly as given.
kelvast::tasks::BrandAccount journeyAccount(JourneyPlatform platform, const char* handle)
{
    kelvast::tasks::BrandAccount account;
    account.platform = platform;
    // Assigned directly and not through BrandProfile::setHandle, so an empty handle or one made of
    // blanks reaches the code under test unchanged.
    account.handle = QString::fromUtf8(handle);
    return account;
}

// The number of post pages decides whether an assignment counts as a post: 0 gives a plain
// assignment, 1 or more a post. Each call makes a new id, so entries in one list stay distinct.
AssignmentEntry journeyEntry(AssignmentScope scope, int pages)
{
    AssignmentEntry entry = titledEntry(QUuid::createUuid(), QStringLiteral("Auftrag"));
    entry.scope = scope;
    for (int i = 0; i < pages; ++i)
        entry.assignment.postPages.append(kelvast::tasks::PostPage{});
    return entry;
}

/// Readings with every list present (and empty).
struct JourneyFixture {
    JourneyReadings readings;
    QList<kelvast::tasks::BrandProfile> brands;
    // Two levels of absence meet here: the readings get a pointer to this optional, so they can
    // see a loaded place that holds no access record yet.
    std::optional<JourneyAccess> access;
    QList<AssignmentEntry> entries;

    // Points the readings at this fixture's own lists just before they are evaluated. Tests may
    // therefore replace whole lists beforehand, and a copied fixture does not go on reading the
    // lists of the one it came from. The facts come back by value, so a change made later needs
    // another call.
    kelvast::SetupJourney::Facts facts()
    {
        readings.brands = &brands;
        readings.access = &access;
        readings.entries = &entries;
        return journeyFactsOf(readings);
    }
};

// One row of the facts table. `arrange` changes a fresh fixture, and `expected` changes facts that
// start out with nothing set but canConnectInstagram. Both state differences, so a row names just
// what it is about, and a fact that flips without being named fails the comparison of the whole
// struct.
struct JourneyFactsCase {
    const char* name;
    std::function<void(JourneyFixture&)> arrange;
    std::function<void(kelvast::SetupJourney::Facts&)> expected;
    /// The state the step must have in the solo journey of the facts, when given.
    std::optional<std::pair<JourneyStep, JourneyState>> step;
};

kelvast::MorvaneAccountSession journeySession()
{
    // Taken from the running clock, so the session is current whenever the test runs: one of its
    // times lies 20 days ahead, the other a minute back.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return kelvast::MorvaneAccountSession{QStringLiteral("better-auth.session_token"),
                                          QStringLiteral("k1"),
                                          QStringLiteral("u1"),
                                          QStringLiteral("ana@example.de"),
                                          now.addDays(20),
                                          now.addSecs(-60)};
}

/// Real services, a library store the test makes ready, and an account
/// whose session lies in memory (signed in once restored when one is given).
class JourneyServices : public AppServices {
public:
    // Borrowed from the store handed out by makeLibraryStore, which belongs to the caller. It is
    // null until that call and must not be used once the owner is gone.
    ReadyLibrary* library = nullptr;
    // To be set before the model is created: makeAccount copies it into the in-memory store, and a
    // later change would not reach an account that exists already.
    std::optional<kelvast::MorvaneAccountSession> session;

    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<ReadyLibrary>();
        // The plain pointer is taken while this function still owns the store; the return below
        // moves the ownership out.
        library = made.get();
        return made;
    }
    /// The account service's transport; none for the live one.
    std::shared_ptr<const kelvast::HTTPClient> accountHTTP;

    // With a transport, the client gets a loopback base address and sends through that object;
    // without one it is the live client. The transport is shared, so a test keeps its own handle
    // to hold replies back and to look at what was sent.
    std::unique_ptr<kelvast::MorvaneAccountModel> makeAccount() override
    {
        kelvast::MorvaneAccountClient client = accountHTTP
            ? kelvast::MorvaneAccountClient(
                {QStringLiteral("http://127.0.0.1:9/api/auth"), QStringLiteral("http://127.0.0.1:9")}, accountHTTP)
            : kelvast::MorvaneAccountClient::live({});
        return std::make_unique<kelvast::MorvaneAccountModel>(
            std::move(client), std::make_shared<kelvast::InMemoryMorvaneAccountStore>(session),
            [] { return QDateTime::currentDateTimeUtc(); }, kelvast::AccountDeletionClient::live({}));
    }
};

// Folder and title are enough here. The tests rely on the mere presence of an adventure in the
// library, which marks the card step as done.
kelvast::Trip journeyTrip()
{
    kelvast::Trip trip;
    trip.folder = QStringLiteral("2026/Lofoten");
    trip.title = QStringLiteral("Lofoten");
    return trip;
}

} // namespace detail_setupjourneytest

using namespace detail_setupjourneytest;

// ---- the facts --------------------------------------------------------------

TEST(SetupJourneyFacts, EachFactFollowsItsReading)
{
    // The table fixes the rules of journeyFactsOf. A brand counts when it is not archived and the
    // first Instagram account in it has a handle that is not empty. A connection counts when it
    // belongs to such a brand. The brand step is done when both are there; a handle alone leaves
    // it open. Rows that name a step also check its state in the solo journey.
    const QList<JourneyFactsCase> cases{
        {"nothing set up", [](JourneyFixture&) {}, [](kelvast::SetupJourney::Facts&) {},
         std::pair{JourneyStep::brand, JourneyState::open}},
        {"no brands, but an access record",
         [](JourneyFixture& f) {
             f.access = JourneyAccess{true, {}, true};
         },
         [](kelvast::SetupJourney::Facts&) {}, std::pair{JourneyStep::brand, JourneyState::open}},
        {"an archived brand with a handle does not count",
         [](JourneyFixture& f) {
             // Brand, handle and connection fit together here, so being archived is the one reason
             // left for not counting.
             f.brands = {journeyBrand("Alt", {journeyAccount(JourneyPlatform::instagram, "alt.studio")}, true)};
             f.access = JourneyAccess{true, {{f.brands[0].id, QStringLiteral("alt.studio"), {}, {}}}, true};
         },
         [](kelvast::SetupJourney::Facts&) {}, std::pair{JourneyStep::brand, JourneyState::open}},
        {"an empty first Instagram handle does not count, whatever comes after it",
         [](JourneyFixture& f) {
             // The second account would do on its own. It is there to show that the search ends at
             // the first Instagram account and does not look for a better one.
             f.brands = {journeyBrand("Leer",
                                      {journeyAccount(JourneyPlatform::instagram, ""),
                                       journeyAccount(JourneyPlatform::instagram, "zweites")})};
         },
         [](kelvast::SetupJourney::Facts&) {}, std::nullopt},
        {"a brand without Instagram does not count",
         [](JourneyFixture& f) {
             f.brands = {journeyBrand("Clips", {journeyAccount(JourneyPlatform::tiktok, "clips")})};
         },
         [](kelvast::SetupJourney::Facts&) {}, std::nullopt},
        {"a handle of blanks counts, untrimmed",
         [](JourneyFixture& f) {
             f.brands = {journeyBrand("Blank", {journeyAccount(JourneyPlatform::instagram, "  ")})};
         },
         [](kelvast::SetupJourney::Facts& e) { e.brandHasInstagram = true; },
         std::pair{JourneyStep::brand, JourneyState::open}},
        {"a handle without an access record leaves the brand step open",
         [](JourneyFixture& f) {
             f.brands = {journeyBrand("Studio", {journeyAccount(JourneyPlatform::instagram, "studio")})};
         },
         [](kelvast::SetupJourney::Facts& e) { e.brandHasInstagram = true; },
         std::pair{JourneyStep::brand, JourneyState::open}},
        {"an access that may not connect still leaves the unconnected brand open",
         [](JourneyFixture& f) {
             f.brands = {journeyBrand("Studio", {journeyAccount(JourneyPlatform::instagram, "studio")})};
             // The expected facts keep canConnectInstagram although the access says otherwise, so
             // that fact does not follow the access record.
             f.access = JourneyAccess{true, {}, false};
         },
         [](kelvast::SetupJourney::Facts& e) { e.brandHasInstagram = true; },
         std::pair{JourneyStep::brand, JourneyState::open}},
        {"the connection of a later Instagram brand completes the brand step",
         [](JourneyFixture& f) {
             // Two things have to be looked past: the first brand, which has a handle but no
             // connection, and the TikTok account that stands before the Instagram one in the
             // second brand.
             f.brands = {journeyBrand("Erste", {journeyAccount(JourneyPlatform::instagram, "erste")}),
                         journeyBrand("Zweite",
                                      {journeyAccount(JourneyPlatform::tiktok, "x"),
                                       journeyAccount(JourneyPlatform::instagram, "zweite")})};
             f.access = JourneyAccess{true, {{f.brands[1].id, QStringLiteral("zweite"), {}, {}}}, true};
         },
         [](kelvast::SetupJourney::Facts& e) {
             e.brandHasInstagram = true;
             e.instagramConnected = true;
         },
         std::pair{JourneyStep::brand, JourneyState::done}},
        {"a connection of an archived brand does not count",
         [](JourneyFixture& f) {
             f.brands = {journeyBrand("Alt", {journeyAccount(JourneyPlatform::instagram, "alt")}, true),
                         journeyBrand("Neu", {journeyAccount(JourneyPlatform::instagram, "neu")})};
             // One brand supplies the handle and the other, archived one the connection. Facts
             // drawn from two different brands must not add up to a finished step.
             f.access = JourneyAccess{true, {{f.brands[0].id, QStringLiteral("alt"), {}, {}}}, true};
         },
         [](kelvast::SetupJourney::Facts& e) { e.brandHasInstagram = true; },
         std::pair{JourneyStep::brand, JourneyState::open}},
        {"adventures in the library mark the card without any release",
         [](JourneyFixture& f) { f.readings.hasTrips = true; },
         [](kelvast::SetupJourney::Facts& e) { e.cardSecured = true; },
         std::pair{JourneyStep::card, JourneyState::done}},
        {"a released card marks the card", [](JourneyFixture& f) { f.readings.cardSecured = true; },
         [](kelvast::SetupJourney::Facts& e) { e.cardSecured = true; }, std::nullopt},
        {"anything under the work setup key means the mode is chosen",
         [](JourneyFixture& f) { f.readings.workSetupStored = true; },
         [](kelvast::SetupJourney::Facts& e) { e.modeChosen = true; },
         std::pair{JourneyStep::welcome, JourneyState::done}},
        {"a finished onboarding means the mode is chosen", [](JourneyFixture& f) { f.readings.onboardingDone = true; },
         [](kelvast::SetupJourney::Facts& e) { e.modeChosen = true; }, std::nullopt},
        {"the caller's answer wins over what is stored",
         [](JourneyFixture& f) {
             f.readings.onboardingDone = true;
             f.readings.workSetupStored = true;
             // An answer of false is still an answer: it beats both stored signs. Where this
             // reading is left unset, as in the rows above, either stored sign is enough.
             f.readings.modeChosen = false;
         },
         [](kelvast::SetupJourney::Facts&) {}, std::pair{JourneyStep::welcome, JourneyState::open}},
        {"the caller's answer counts without anything stored", [](JourneyFixture& f) { f.readings.modeChosen = true; },
         [](kelvast::SetupJourney::Facts& e) { e.modeChosen = true; }, std::nullopt},
        {"a team assignment with a post page is a post",
         [](JourneyFixture& f) {
             // The assignment without pages comes first, so the search must go on to the second
             // entry, and the team scope must not keep that one from counting.
             f.entries = {journeyEntry(AssignmentScope::solo(), 0),
                          journeyEntry(AssignmentScope::team(QUuid::createUuid()), 2)};
         },
         [](kelvast::SetupJourney::Facts& e) { e.hasPost = true; },
         std::pair{JourneyStep::postPlan, JourneyState::done}},
        {"assignments without post pages are no post",
         [](JourneyFixture& f) { f.entries = {journeyEntry(AssignmentScope::solo(), 0)}; },
         [](kelvast::SetupJourney::Facts&) {}, std::pair{JourneyStep::postPlan, JourneyState::open}},
        {"the plain readings",
         [](JourneyFixture& f) {
             // These readings pass straight into facts, two of them under another name: phoneHeard
             // becomes phonePaired, and serverListening becomes claudeOn.
             f.readings.signedIn = true;
             f.readings.libraryChosen = true;
             f.readings.phoneHeard = true;
             f.readings.exportFolderChosen = true;
             f.readings.serverListening = true;
         },
         [](kelvast::SetupJourney::Facts& e) {
             e.signedIn = true;
             e.libraryChosen = true;
             e.phonePaired = true;
             e.exportFolderChosen = true;
             e.claudeOn = true;
         },
         std::pair{JourneyStep::claude, JourneyState::done}},
    };
    // A fresh fixture per row keeps one case from leaking into the next. canConnectInstagram is
    // set before the row's own changes because journeyFactsOf reports it in these cases whatever
    // the readings say.
    for (const JourneyFactsCase& row : cases) {
        JourneyFixture fixture;
        row.arrange(fixture);
        const kelvast::SetupJourney::Facts facts = fixture.facts();
        kelvast::SetupJourney::Facts expected;
        expected.canConnectInstagram = true;
        row.expected(expected);
        EXPECT_EQ(facts, expected) << row.name;
        if (row.step) {
            const kelvast::SetupJourney journey{JourneyMode::solo, facts, {}};
            EXPECT_EQ(journey.state(row.step->first), row.step->second) << row.name;
        }
    }
    // Without any list at all nothing counts.
    kelvast::SetupJourney::Facts none;
    none.canConnectInstagram = true;
    // The fixture points at lists that exist but are empty; here no list is handed over at all,
    // and the outcome has to be the same.
    EXPECT_EQ(journeyFactsOf(JourneyReadings{}), none);
}

TEST(SetupJourneyFacts, BackupOnlyIsCompleteAfterFourStepsAndSkippingCompletesNothing)
{
    // These four readings cover the welcome, account, library and card steps, which make up the
    // whole backup-only journey. Solo mode has nine steps, so the same facts leave five of them
    // open.
    JourneyFixture fixture;
    fixture.readings.onboardingDone = true;
    fixture.readings.signedIn = true;
    fixture.readings.libraryChosen = true;
    fixture.readings.cardSecured = true;
    const kelvast::SetupJourney::Facts facts = fixture.facts();
    EXPECT_TRUE((kelvast::SetupJourney{JourneyMode::backupOnly, facts, {}}.isComplete()));
    EXPECT_FALSE((kelvast::SetupJourney{JourneyMode::solo, facts, {}}.isComplete()));

    // Every open step of the solo journey skipped: still not complete.
    const std::set<JourneyStep> skipped{JourneyStep::phone, JourneyStep::exports, JourneyStep::brand,
                                        JourneyStep::claude, JourneyStep::postPlan};
    const kelvast::SetupJourney solo{JourneyMode::solo, facts, skipped};
    EXPECT_FALSE(solo.isComplete());
    EXPECT_EQ(solo.state(JourneyStep::phone), JourneyState::skipped);
    // Skipped steps still count as open: five are skipped and five are open. A skip changes the
    // state a row shows, while completeness depends on the facts.
    EXPECT_EQ(solo.open().size(), 5);
    // The library step open again in backup-only mode: skipping it does not help.
    fixture.readings.libraryChosen = false;
    // The facts are asked for again because the ones above are a copy and still say that the
    // library is chosen.
    EXPECT_FALSE(
        (kelvast::SetupJourney{JourneyMode::backupOnly, fixture.facts(), {JourneyStep::library}}.isComplete()));
}

// Holds a model over replaceable services. SetUp creates neither of them: a test calls start()
// first, and may call it again to get a new model, for instance after a sign-in or to play a
// restart.
class SetupJourneyTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
    }
    void TearDown() override
    {
        // The model was given a pointer to the services, so it goes first. Both have to be gone
        // before the base fixture takes down what they used, which is why this does not wait for
        // the destructor.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    /// A model over the services; `signedIn` restores a session first.
    void start(bool signedIn = false, std::shared_ptr<const kelvast::HTTPClient> accountHTTP = {})
    {
        // Assigning to `services` below destroys the old services, so a model left from an earlier
        // call has to go before that.
        model.reset();
        services = std::make_unique<JourneyServices>();
        // Transport and session must be in place before the model asks for its account, because
        // makeAccount reads both of them when it is called.
        services->accountHTTP = std::move(accountHTTP);
        if (signedIn)
            services->session = journeySession();
        model = std::make_unique<AppModel>(services.get());
        if (signedIn) {
            // The session is restored over some turns of the event loop; without the wait a test
            // could see the account still signed out. A failed assertion leaves start() but not
            // the test that called it, hence the ASSERT_NO_FATAL_FAILURE around the calls.
            ASSERT_TRUE(waitFor([this] { return model->account().isSignedIn(); }));
        }
        // Gives work that the new model has queued a chance to run before the test reads its
        // state.
        QCoreApplication::processEvents();
    }
    void makeLibraryReady()
    {
        // Needs the library pointer, which is filled when the model asks for its store, so start()
        // comes first. The two signals make the model and its views read the store again. The path
        // is handed over as text; a test that writes into the library has to create the folder
        // itself.
        services->library->ready(tempPath(QStringLiteral("Bibliothek")), 1);
        emit services->library->stateChanged();
        emit services->library->folderChanged();
    }

    // Declared before the model on purpose: members are destroyed in reverse order, so the model
    // would go first here too.
    std::unique_ptr<JourneyServices> services;
    std::unique_ptr<AppModel> model;
};

// One model lives through the whole test while its stores change underneath. The facts are asked
// for anew after each change, so a value remembered from an earlier call would show up as a
// failure. Where possible, a change is taken back before the next one, which lets one cause be
// seen at a time.
TEST_F(SetupJourneyTest, TheModelReadsItsStoresFreshOnEveryCall)
{
    ASSERT_NO_FATAL_FAILURE(start());
    kelvast::SetupJourney::Facts facts = model->journey().journeyFacts();
    EXPECT_FALSE(facts.modeChosen);
    EXPECT_FALSE(facts.signedIn);
    EXPECT_FALSE(facts.libraryChosen);
    EXPECT_FALSE(facts.cardSecured);
    EXPECT_FALSE(facts.phonePaired);
    EXPECT_FALSE(facts.exportFolderChosen);
    EXPECT_FALSE(facts.claudeOn) << "the assistant's server does not listen";
    EXPECT_FALSE(facts.hasPost);
    EXPECT_TRUE(facts.canConnectInstagram);

    // A value under "workSetup" that cannot be decoded still means chosen.
    defaults().setString(kelvast::WorkSetup::defaultsKey(), QStringLiteral("kaputt"));
    EXPECT_TRUE(model->journey().journeyFacts().modeChosen);
    EXPECT_FALSE(model->journey().journeyFacts(false).modeChosen) << "the caller's answer wins";
    // The unreadable value has to go first, or it alone would keep the mode chosen and hide what
    // onboardingDone does. For that key the value matters: a stored false is no finished
    // onboarding, while mere presence is enough for the work setup.
    defaults().remove(kelvast::WorkSetup::defaultsKey());
    defaults().setBool(QStringLiteral("onboardingDone"), false);
    EXPECT_FALSE(model->journey().journeyFacts().modeChosen);
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    EXPECT_TRUE(model->journey().journeyFacts().modeChosen);

    makeLibraryReady();
    EXPECT_TRUE(model->journey().journeyFacts().libraryChosen);
    EXPECT_FALSE(model->journey().journeyFacts().cardSecured);
    services->library->setTrips({journeyTrip()});
    EXPECT_TRUE(model->journey().journeyFacts().cardSecured) << "adventures count without a release";
    // The adventures are taken out again so that the flag below is seen on its own. The flag comes
    // second because, once true, it cannot be taken back.
    services->library->setTrips({});
    model->setSetupCardSecured(true);
    EXPECT_TRUE(model->journey().journeyFacts().cardSecured);

    model->pairing().setWorkbenchLastPhone(QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC));
    // Having heard from the phone is what counts as paired. Showing a pairing code, which the
    // phone step does, leaves this fact alone.
    EXPECT_TRUE(model->journey().journeyFacts().phonePaired);

    model->workflow().setExportFolder(tempPath(QStringLiteral("Exporte")));
    EXPECT_TRUE(model->journey().journeyFacts().exportFolderChosen);
    // Clearing the folder opens the step again: nothing remembers it was done.
    model->workflow().setExportFolder(std::nullopt);
    EXPECT_FALSE(model->journey().journeyFacts().exportFolderChosen);
    EXPECT_EQ(model->journey().setupJourney().state(JourneyStep::exports), JourneyState::open);

    model->assignments().setEntries({journeyEntry(AssignmentScope::team(QUuid::createUuid()), 1)});
    EXPECT_TRUE(model->journey().journeyFacts().hasPost);
    // Emptying the list takes the post away again, just as clearing the export folder does for its
    // step. Of the facts tested here, the released card is the one that stays.
    model->assignments().setEntries({});
    EXPECT_FALSE(model->journey().journeyFacts().hasPost);

    // The journey is built from the usage mode, the facts and the skipped steps.
    model->setUsageMode(JourneyMode::team);
    model->journey().setSetupSkipped({JourneyStep::phone});
    // Journeys compare by value, so this covers the mode, the facts and the skipped steps in one
    // check.
    EXPECT_EQ(model->journey().setupJourney(),
              (kelvast::SetupJourney{JourneyMode::team, model->journey().journeyFacts(), {JourneyStep::phone}}));
}

TEST_F(SetupJourneyTest, ASignedInAccountCountsAndBackupOnlyCompletesAfterFourSteps)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    EXPECT_TRUE(model->journey().journeyFacts().signedIn);
    model->setUsageMode(JourneyMode::backupOnly);
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    makeLibraryReady();
    // Account, mode and library are in place, so the card is the one step missing. The two checks
    // around the next call show that this fourth fact tips the result.
    EXPECT_FALSE(model->journey().setupJourney().isComplete());
    model->setSetupCardSecured(true);
    EXPECT_TRUE(model->journey().setupJourney().isComplete());
    EXPECT_FALSE(SetupJourneyRow::contentOf(model->journey())) << "nothing left to remind of";
}

// The flag moves in one direction, from false to true. The spy shows that setting an equal value
// is silent, and that an attempt to go back to false changes neither the value nor the signal
// count.
TEST_F(SetupJourneyTest, ACardOnceSecuredStaysSecured)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // Connected before the first call, so that the silent false over false is counted as well.
    QSignalSpy told(model.get(), &AppModel::setupCardSecuredChanged);
    model->setSetupCardSecured(false);
    EXPECT_EQ(told.count(), 0) << "false over false changes nothing";
    model->setSetupCardSecured(true);
    EXPECT_EQ(told.count(), 1);
    model->setSetupCardSecured(true);
    EXPECT_EQ(told.count(), 1) << "an equal value notifies nobody";
    model->setSetupCardSecured(false);
    EXPECT_TRUE(model->setupCardSecured());
    EXPECT_EQ(told.count(), 1);
    // Read from the defaults and not from the model: the flag has to be stored to survive a
    // restart.
    EXPECT_EQ(defaults().boolean(QStringLiteral("setupCardSecured")), true);
}

// ---- the reminder row -------------------------------------------------------

TEST(SetupJourneyRowTexts, TheRowSaysWhatTheJourneyLeaves)
{
    // The facts are given by position and all true; the variants below switch single ones off. A
    // fact added at the end of the struct would keep its own default here and would have to be
    // added to this list.
    kelvast::SetupJourney::Facts allDone{true, true, true, true, true, true, true, true, true, true, true};
    struct Row {
        const char* name;
        kelvast::SetupJourney journey;
        bool hidden;
        std::optional<SetupJourneyRow::Content> expected;
    };
    // A missing mode choice produces no row when nothing else is open, which is why the first case
    // expects none.
    kelvast::SetupJourney::Facts onlyWelcome = allDone;
    onlyWelcome.modeChosen = false;
    kelvast::SetupJourney::Facts onlyPost = allDone;
    onlyPost.hasPost = false;
    kelvast::SetupJourney::Facts backupThree = allDone;
    backupThree.signedIn = false;
    backupThree.libraryChosen = false;
    backupThree.cardSecured = false;
    kelvast::SetupJourney::Facts twoOpen = allDone;
    twoOpen.phonePaired = false;
    twoOpen.claudeOn = false;
    // The number counts skipped steps too, and the detail names the first open step that is not
    // skipped. With phone and Claude open and the phone skipped, the line still says 2 and names
    // Claude; with both skipped it says 2 and names the phone again. In these cases the sentence
    // points at the first post while the post plan is open, and otherwise at the finished setup.
    const QList<Row> rows{
        {"only the welcome step open", {JourneyMode::solo, onlyWelcome, {}}, false, std::nullopt},
        {"everything done", {JourneyMode::solo, allDone, {}}, false, std::nullopt},
        {"only the post plan open",
         {JourneyMode::solo, onlyPost, {}},
         false,
         SetupJourneyRow::Content{QStringLiteral("Noch ein Schritt bis zum ersten Post."),
                                  QStringLiteral("Als Nächstes: Erster Postplan")}},
        {"three open in backup-only mode",
         {JourneyMode::backupOnly, backupThree, {}},
         false,
         SetupJourneyRow::Content{QStringLiteral("Noch 3 Schritte, dann ist Quorvel eingerichtet."),
                                  QStringLiteral("Als Nächstes: Quorvel-Konto")}},
        {"the first open step skipped: the next one is named",
         {JourneyMode::solo, twoOpen, {JourneyStep::phone}},
         false,
         SetupJourneyRow::Content{QStringLiteral("Noch 2 Schritte, dann ist Quorvel eingerichtet."),
                                  QStringLiteral("Als Nächstes: Claude verbinden")}},
        {"all open steps skipped: the first open one is named",
         {JourneyMode::solo, twoOpen, {JourneyStep::phone, JourneyStep::claude}},
         false,
         SetupJourneyRow::Content{QStringLiteral("Noch 2 Schritte, dann ist Quorvel eingerichtet."),
                                  QStringLiteral("Als Nächstes: iPhone koppeln")}},
        {"hidden", {JourneyMode::solo, twoOpen, {}}, true, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SetupJourneyRow::contentOf(row.journey, row.hidden), row.expected) << row.name;
}

TEST_F(SetupJourneyTest, TheRowFollowsTheModelAndItsButtonsActOnIt)
{
    ASSERT_NO_FATAL_FAILURE(start());
    model->setUsageMode(JourneyMode::backupOnly);
    // This settles the welcome step, so backup-only mode has account, library and card left: the 3
    // in the first text.
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    QWidget page;
    // The page is the row's parent and deletes it. The journey it points to belongs to the
    // fixture's model, which outlives both.
    auto* row = new SetupJourneyRow(&model->journey(), &page);
    page.resize(980, 80);
    row->resize(960, 60);
    page.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(row->content());
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(row->lineLabel()->text(), QStringLiteral("Noch 3 Schritte, dann ist Quorvel eingerichtet."));
    EXPECT_EQ(row->detailText()->text(), QStringLiteral("Als Nächstes: Quorvel-Konto"));
    EXPECT_EQ(row->lineLabel()->font().pixelSize(), 14);
    // The detail stays on one line, so a long step title cannot make the row grow.
    EXPECT_EQ(row->detailText()->lineLimit(), 1);
    EXPECT_EQ(row->hideButton()->text(), QStringLiteral("Ausblenden"));
    EXPECT_EQ(row->hideButton()->toolTip(), QStringLiteral("Die Einrichtung geht weiter unter Hilfe › Einrichtung …"));
    EXPECT_EQ(row->continueButton()->text(), QStringLiteral("Weiter einrichten …"));
    EXPECT_GE(row->minimumHeight(), 48);
    EXPECT_EQ(row->maximumWidth(), 960);
    EXPECT_TRUE(Symbols::has(SetupJourneyRow::symbolName()));
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(row);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    // Two texts and two buttons make four. Giving a container a role of its own must not hide its
    // children from a screen reader.
    EXPECT_GE(group->childCount(), 4) << "the group keeps its texts and buttons";

    // A change of what the journey reads shows at the next turn.
    model->setSetupCardSecured(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(row->lineLabel()->text(), QStringLiteral("Noch 2 Schritte, dann ist Quorvel eingerichtet."));
    // The sample points below come from the picture's own width and height, so they meet its first
    // and last pixel rows whatever size it has.
    const QImage shot = saveGrab(row, QStringLiteral("SetupJourneyRow"), QSize(960, 56));
    // The hairlines along both edges.
    EXPECT_TRUE(nearColour(shot.pixelColor(shot.width() / 2, 0), Palette::hairline()));
    EXPECT_TRUE(nearColour(shot.pixelColor(shot.width() / 2, shot.height() - 1), Palette::hairline()));

    // "Weiter einrichten …" opens the setup; a second click tells nobody again.
    QSignalSpy setup(&model->windowState(), &WindowState::showsSetupChanged);
    row->continueButton()->click();
    EXPECT_TRUE(model->windowState().showsSetup());
    // The setup is already showing, so this click sets an equal value and the signal count stays
    // at 1.
    row->continueButton()->click();
    EXPECT_EQ(setup.count(), 1);

    // "Ausblenden" hides the row for good, stored at once.
    row->hideButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->journey().setupLineHidden());
    EXPECT_EQ(defaults().boolean(QStringLiteral("setupLineHidden")), true);
    // The content goes along with the widget: it is empty as well, so nothing that asks for it
    // finds a text to show.
    EXPECT_FALSE(row->isVisible());
    EXPECT_FALSE(row->content());
    // New open steps do not bring it back.
    model->setUsageMode(JourneyMode::solo);
    // Solo mode adds five open steps to the two left over, and the mode change reaches the row as
    // an update. The stored choice has to win over it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(row->isVisible());
}

// Plays a restart with two Defaults objects over one file. The first model hides the row and is
// destroyed, the file is written, and a second model then reads the choice back from disk.
TEST_F(SetupJourneyTest, AHiddenRowStaysHiddenAfterARestart)
{
    const QString file = tempPath(QStringLiteral("restart.json"));
    {
        kelvast::platform::Defaults stored(file);
        // The model reads and stores through the standard defaults, so the exchange has to come
        // before start().
        kelvast::platform::Defaults::setStandard(&stored);
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(SetupJourneyRow::contentOf(model->journey()));
        SetupJourneyRow row(&model->journey());
        row.hideButton()->click();
        EXPECT_FALSE(SetupJourneyRow::contentOf(model->journey()));
        model.reset();
        // Written after the model has gone, so nothing can change the values behind the file. The
        // standard goes back to the fixture's defaults before `stored` leaves its scope, since it
        // would otherwise point at a destroyed object.
        ASSERT_TRUE(stored.sync());
        kelvast::platform::Defaults::setStandard(m_defaults.get());
    }
    kelvast::platform::Defaults again(file);
    kelvast::platform::Defaults::setStandard(&again);
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(model->journey().setupLineHidden());
    // The journey still has open steps, which leaves the stored choice as the one reason for the
    // missing row.
    EXPECT_FALSE(model->journey().setupJourney().isComplete());
    SetupJourneyRow row(&model->journey());
    EXPECT_FALSE(row.content());
    EXPECT_TRUE(row.isHidden());
    // Same order as above: first the model, then the standard defaults. `again` ends with this
    // function, while TearDown still runs after it.
    model.reset();
    kelvast::platform::Defaults::setStandard(m_defaults.get());
}

TEST_F(SetupJourneyTest, TheTodayPagePlacesTheRowOnlyWhileTheLibraryIsReady)
{
    ASSERT_NO_FATAL_FAILURE(start());
    TodayView page(model->todayFaces(), &AppNotices::shared());
    page.resize(1000, 800);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.setupRow()) << "no library yet";

    makeLibraryReady();
    // The page answers the library's signals by creating the row, possibly some turns later, so
    // the pointer is waited for before it is used.
    ASSERT_TRUE(waitFor([&] { return page.setupRow() != nullptr; }));
    SetupJourneyRow* row = page.setupRow();
    ASSERT_TRUE(row->content());
    EXPECT_TRUE(waitFor([&] { return row->isVisible(); }));
    const kelvast::SetupJourney journey = model->journey().setupJourney();
    // Two comparisons with different aims: the first shows that the row takes its words from the
    // journey, the second fixes the number. Of the nine steps the library is done, and the welcome
    // step is left out of the count although no mode has been chosen yet, which makes 7.
    EXPECT_EQ(row->lineLabel()->text(), *journey.todayLine());
    EXPECT_EQ(row->lineLabel()->text(), QStringLiteral("Noch 7 Schritte bis zum ersten Post."))
        << "account, card, phone, exports, brand, Claude and post plan";
    saveGrab(&page, QStringLiteral("TodayView-setup-row"));

    row->continueButton()->click();
    EXPECT_TRUE(model->windowState().showsSetup());
}

// ---- the checklist rows -----------------------------------------------------

TEST_F(SetupJourneyTest, ChecklistRowsShowTheStateAndFollowThePointer)
{
    struct Row {
        JourneyState state;
        const char* text;
        StatusPill::Style style;
        std::optional<QString> symbol;
    };
    // Skipped and open look alike, neutral and without a symbol, so the text alone tells them
    // apart. Just the done state gets the green style and a check mark.
    const QList<Row> rows{
        {JourneyState::done, "Erledigt", StatusPill::Style::ok, QStringLiteral("checkmark")},
        {JourneyState::skipped, "Übersprungen", StatusPill::Style::neutral, std::nullopt},
        {JourneyState::open, "Offen", StatusPill::Style::neutral, std::nullopt},
    };
    QWidget list;
    auto* column = new QVBoxLayout(&list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    int clicks = 0;
    QList<JourneySummaryRow*> made;
    for (const Row& row : rows) {
        // The rows share one counter, captured by reference, so it has to live as long as the rows
        // can be clicked.
        auto* summary = new JourneySummaryRow(
            QStringLiteral("Bibliothek"), row.state, [&clicks] { ++clicks; }, &list);
        column->addWidget(summary);
        made.append(summary);
        EXPECT_EQ(summary->pill()->text(), QString::fromUtf8(row.text));
        EXPECT_EQ(summary->pill()->style(), row.style);
        EXPECT_EQ(summary->pill()->symbol(), row.symbol);
        EXPECT_EQ(summary->accessibleDescription(), QStringLiteral("Springt zu diesem Schritt"));
        EXPECT_EQ(summary->titleLabel()->font().pixelSize(), 15);
    }
    // Not shown yet, so no pointer has entered.
    JourneySummaryRow* first = made.first();
    EXPECT_FALSE(first->isHovering());
    EXPECT_EQ(labelColour(first->titleLabel()), Palette::ink());
    // Enter and leave are sent by hand, so the colours do not depend on the real pointer. The
    // title's colour is the visible sign of hovering: ink at rest, accent under the pointer.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(first, &enter);
    EXPECT_TRUE(first->isHovering());
    EXPECT_EQ(labelColour(first->titleLabel()), Palette::accent());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(first, &leave);
    EXPECT_FALSE(first->isHovering());
    EXPECT_EQ(labelColour(first->titleLabel()), Palette::ink());

    // This is the skipped row: skipping a step does not lock it, and a click still runs its
    // callback once.
    made[1]->click();
    EXPECT_EQ(clicks, 1);
    saveGrab(&list, QStringLiteral("JourneySummaryRows"), QSize(520, 150));
}

TEST_F(SetupJourneyTest, JourneyRowAndLineWrapTheirTexts)
{
    const QString detail = QStringLiteral("Angemeldet als ana@example.de. Quorvel nutzt das Konto für das Posten, "
                                          "die Teams und die Sicherung deiner Einstellungen auf allen Geräten.");
    // Created without a parent. The row takes it over, as the parent check below shows, and
    // deletes it along with itself.
    auto* trailing = new SecondaryButton(QStringLiteral("Abmelden"));
    JourneyRow row(QStringLiteral("Quorvel-Konto"), detail, trailing);
    EXPECT_EQ(row.trailing()->parent(), &row);
    ASSERT_TRUE(row.detailLabel());
    EXPECT_TRUE(row.detailLabel()->wordWrap());
    EXPECT_EQ(row.detailLabel()->text(), detail) << "never cut";
    saveGrab(&row, QStringLiteral("JourneyRow"), QSize(560, 90));
    // fontMetrics().height() is the height of a single line. The 2 added to it keep a label with a
    // little padding from passing as wrapped.
    EXPECT_GT(row.detailLabel()->height(), row.detailLabel()->fontMetrics().height() + 2) << "more than one line";
    // Without a detail text the label is left out altogether, where an empty one would still take
    // up room.
    EXPECT_FALSE(JourneyRow(QStringLiteral("Karte"), std::nullopt, nullptr).detailLabel());

    JourneyLine line(detail);
    EXPECT_EQ(line.maximumWidth(), 560);
    EXPECT_TRUE(line.wordWrap());
    EXPECT_EQ(line.font().pixelSize(), 15);
    EXPECT_EQ(labelColour(&line), Palette::inkMuted());
}

TEST_F(SetupJourneyTest, TheOnboardingListsTheJourneysSteps)
{
    ASSERT_NO_FATAL_FAILURE(start());
    makeLibraryReady();
    OnboardingView sheet(false, model->setupFaces(), &model->cardRoad(), &model->pairing());
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // The steps run from 0 to size() - 1, so size() is the page after the last step: the summary.
    sheet.go(sheet.steps().size());
    const QList<JourneySummaryRow*> rows = sheet.summaryRows();
    ASSERT_EQ(rows.size(), 9);
    QStringList titles;
    for (JourneySummaryRow* row : rows)
        titles << row->titleLabel()->text();
    EXPECT_EQ(
        titles,
        (QStringList{QStringLiteral("So arbeitest du"), QStringLiteral("Quorvel-Konto"), QStringLiteral("Bibliothek"),
                     QStringLiteral("Erste Karte sichern"), QStringLiteral("iPhone koppeln"),
                     QStringLiteral("Export-Ordner"), QStringLiteral("Marke mit Instagram"),
                     QStringLiteral("Claude verbinden"), QStringLiteral("Erster Postplan")}));
    // The order is that of the titles above, so index 1 is the account and index 2 the library,
    // the one step that makeLibraryReady() has settled.
    EXPECT_EQ(rows[2]->state(), JourneyState::done);
    EXPECT_EQ(rows[1]->state(), JourneyState::open);

    // The list follows the journey: backup-only leaves four steps (the page
    // beyond them is the summary still); a skip shows.
    model->setUsageMode(JourneyMode::backupOnly);
    model->journey().setSetupSkipped({JourneyStep::account});
    // The list is asked for again here, since the rows gathered above belong to the nine-step
    // journey.
    ASSERT_TRUE(waitFor([&] { return sheet.summaryRows().size() == 4; }));
    EXPECT_EQ(sheet.summaryRows()[1]->state(), JourneyState::skipped);
    saveGrab(&sheet, QStringLiteral("OnboardingView-steps"));
}

namespace detail_setupjourneytest {

/// A card session whose comparison results the test states.
class StepCardSession : public CardSession {
public:
    using CardSession::CardSession;
    using CardSession::setResults;
};

/// The in-memory keychain for one test, put back afterwards.
struct StepKeychain {
    // Member initialisers run before the constructor's body, so `before` has taken the earlier
    // store by the time the new one is installed.
    StepKeychain() { kelvast::platform::Keychain::setShared(store); }
    // Runs when the test's body ends, also after a failed assertion, because ASSERT returns from
    // the body. Later tests find the earlier store in place.
    ~StepKeychain() { kelvast::platform::Keychain::setShared(before); }
    // Holding a shared pointer keeps the earlier store alive while it is not installed.
    std::shared_ptr<kelvast::platform::SecretStore> before = kelvast::platform::Keychain::shared();
    std::shared_ptr<kelvast::platform::InMemorySecretStore> store =
        std::make_shared<kelvast::platform::InMemorySecretStore>();
};

} // namespace detail_setupjourneytest

TEST_F(SetupJourneyTest, TheCardStepTellsWhatOnlyTheCardHolds)
{
    // None, one and several have their own wording. Larger numbers are grouped the German way,
    // with a dot, so 1234 reads "1.234".
    EXPECT_EQ(JourneyCardStep::missingLine(0), QStringLiteral("Alles schon in der Bibliothek."));
    EXPECT_EQ(JourneyCardStep::missingLine(1), QStringLiteral("1 Datei gibt es nur auf der Karte."));
    EXPECT_EQ(JourneyCardStep::missingLine(1234), QStringLiteral("1.234 Dateien gibt es nur auf der Karte."));

    // Belongs to this test and is not the model's library. The session works on this object, so it
    // is declared first and destroyed after the session.
    ReadyLibrary library;
    MountedVolume volume;
    volume.url = tempPath(QStringLiteral("Urlaub"));
    volume.name = QStringLiteral("Urlaub");
    StepCardSession session(volume, kelvast::CameraCard{}, library);
    start();
    JourneyCardStep step(&model->cardRoad(), &session, false);
    ASSERT_TRUE(step.row());
    EXPECT_FALSE(step.hint());
    EXPECT_EQ(step.row()->titleLabel()->text(), QStringLiteral("Urlaub"));
    // Before the comparison has results, nothing is missing.
    EXPECT_EQ(step.row()->detailLabel()->text(), QStringLiteral("Alles schon in der Bibliothek."));
    EXPECT_TRUE(step.line()->text().startsWith(QStringLiteral("Quorvel kopiert die Karte")));
    ASSERT_TRUE(step.row()->trailing());
    // trailing() is known here just as a general widget. The cast is unchecked and relies on the
    // step placing a StatusPill there.
    EXPECT_EQ(static_cast<StatusPill*>(step.row()->trailing())->text(), QStringLiteral("Steckt"));

    QList<kelvast::ImportCheckResult> results;
    for (int i = 0; i < 2; ++i) {
        kelvast::CardItem item;
        // The number in the name gives two different paths, so the results count as two files and
        // not as one file twice.
        item.path = *kelvast::RelativePath::strict(QStringLiteral("DCIM/IMG_%1.JPG").arg(i));
        results.append(kelvast::ImportCheckResult::missing(item));
    }
    // The same step stays in place while the results go from one to two, so its text must follow
    // the session without being built anew. The first call also picks the singular form.
    session.setResults(results.mid(0, 1));
    EXPECT_EQ(step.row()->detailLabel()->text(), QStringLiteral("1 Datei gibt es nur auf der Karte."));
    session.setResults(results);
    EXPECT_EQ(step.row()->detailLabel()->text(), QStringLiteral("2 Dateien gibt es nur auf der Karte."));
    saveGrab(&step, QStringLiteral("JourneyCardStep-session"));

    // Without a session the flag decides. False gives a hint to insert a card; true gives neither
    // row nor hint, just the line about what the library already holds.
    JourneyCardStep waiting(&model->cardRoad(), nullptr, false);
    EXPECT_FALSE(waiting.row());
    ASSERT_TRUE(waiting.hint());
    EXPECT_EQ(waiting.hint()->findChild<QLabel*>(QStringLiteral("hintText"))->text(),
              QStringLiteral("Steck eine Karte ein. Jede Karte steht danach auf „Heute“."));
    JourneyCardStep done(&model->cardRoad(), nullptr, true);
    EXPECT_FALSE(done.row());
    EXPECT_FALSE(done.hint());
    EXPECT_EQ(done.line()->text(),
              QStringLiteral("In deiner Bibliothek liegen schon Aufnahmen. Jede neue Karte steht auf „Heute“."));
}

TEST_F(SetupJourneyTest, ThePhoneStepShowsANewCodeAndFollowsTheContact)
{
    // The pairing code is stored in the keychain, so the in-memory one has to be installed before
    // the model and the step exist. Otherwise the test would reach for the keychain of the machine
    // it runs on.
    const StepKeychain keychain;
    ASSERT_NO_FATAL_FAILURE(start());
    JourneyPhoneStep step(&model->pairing());
    // At least two groups of four capitals or digits joined by hyphens, such as "AB12-CD34".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z0-9]{4}(-[A-Z0-9]{4})+$")).match(step.code()).hasMatch())
        << step.code().toStdString();
    EXPECT_EQ(step.codeLabel()->text(), step.code());
    EXPECT_EQ(step.codeLabel()->accessibleName(), PhonePairingSheet::spelled(step.code()));
    // The step itself has not been shown, so isVisible() would be false for its children in either
    // case. isVisibleTo() tells whether the label would appear once the step does.
    EXPECT_FALSE(step.problemLabel()->isVisibleTo(&step));
    // The same code on the next visit: it was stored.
    JourneyPhoneStep again(&model->pairing());
    // Both steps ask the same pairing object. A new code on each visit would make one already
    // typed into the phone useless.
    EXPECT_EQ(again.code(), step.code());

    EXPECT_FALSE(JourneyPhoneStep::lineText().contains(QStringLiteral("iCloud")));
    EXPECT_FALSE(JourneyPhoneStep::lineText().contains(QStringLiteral("Mac")));
    EXPECT_TRUE(JourneyPhoneStep::lineText().contains(QStringLiteral("übernimmt der Rechner")));
    EXPECT_EQ(step.contactLabel()->text(), QStringLiteral("Noch nichts vom iPhone"));
    EXPECT_EQ(step.contactSymbol()->property("symbol").toString(), QStringLiteral("iphone"));
    saveGrab(&step, QStringLiteral("JourneyPhoneStep-code"));

    model->pairing().setWorkbenchLastPhone(QDateTime::currentDateTime());
    // Checked without a turn of the event loop in between: text and symbol change while the
    // contact is being set.
    EXPECT_TRUE(step.showsContact());
    EXPECT_EQ(step.contactSymbol()->property("symbol").toString(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_TRUE(step.contactLabel()->text().startsWith(QStringLiteral("Zuletzt vom iPhone: ")));
}

TEST_F(SetupJourneyTest, TheAccountStepAsksForTheAddressOrShowsTheSignedInAccount)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QStringList confirmed;
    // The address typed so far comes from the host and is taken over as it stands, even half
    // finished like "ana@". The callback receives a code once it is complete.
    JourneyAccountStep entry(*model->setupFaces().account, QStringLiteral("ana@"), QString(),
                             [&confirmed](const QString& code) { confirmed << code; });
    EXPECT_EQ(entry.phase(), JourneyAccountStep::Phase::address);
    ASSERT_TRUE(entry.emailField());
    EXPECT_FALSE(entry.codeBoxes());
    EXPECT_EQ(entry.emailField()->field()->accessibleName(), QStringLiteral("E-Mail"));
    EXPECT_EQ(entry.emailField()->text(), QStringLiteral("ana@"));
    QSignalSpy typed(&entry, &JourneyAccountStep::emailChanged);
    QTest::keyClicks(entry.emailField()->field(), QStringLiteral("x.de"));
    EXPECT_EQ(entry.email(), QStringLiteral("ana@x.de"));
    // The characters land after the text already there and are reported one at a time: "x.de" has
    // four, so the signal comes four times.
    EXPECT_EQ(typed.count(), 4);
    // Return sends nothing: the host's button does.
    QTest::keyClick(entry.emailField()->field(), Qt::Key_Return);
    // Three traces a request or a confirmation would leave are checked: a pending address, a busy
    // account and a call of the callback.
    EXPECT_EQ(model->account().pendingEmail(), std::nullopt);
    EXPECT_FALSE(model->account().isBusy());
    EXPECT_TRUE(confirmed.isEmpty());
    saveGrab(&entry, QStringLiteral("JourneyAccountStep-address"));

    ASSERT_NO_FATAL_FAILURE(start(true));
    // A signed-in account needs no input, so neither field nor boxes are built, and the callback
    // for a code can stay empty.
    JourneyAccountStep signedIn(*model->setupFaces().account, QString(), QString(), {});
    EXPECT_EQ(signedIn.phase(), JourneyAccountStep::Phase::signedIn);
    EXPECT_FALSE(signedIn.emailField());
    EXPECT_FALSE(signedIn.codeBoxes());
    const JourneyRow* row = signedIn.findChild<JourneyRow*>();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("ana@example.de"));
    EXPECT_EQ(static_cast<StatusPill*>(row->trailing())->text(), QStringLiteral("Angemeldet"));
}

namespace detail_setupjourneytest {

/// The account service: answers every request with 200 once the test lets
/// it (at the latest after ten seconds), and notes what was sent.
class JourneyAccountHTTP : public kelvast::HTTPClient {
public:
    // Notes the request before it waits, so a test can see that it was sent while the reply is
    // still held back. The account's requests run off the main thread; if they did not, this wait
    // would block the very test that has to release it.
    kelvast::HTTPReply send(const kelvast::HTTPRequest& request, std::stop_token) const override
    {
        std::unique_lock lock(m_mutex);
        m_sent.append(request.url + QLatin1Char(' ') + QString::fromUtf8(request.body));
        // Waiting gives the lock free, which lets hold() and sent() in from the test's thread. The
        // predicate is checked again on each wake-up, so a notification while replies are held
        // does not let one through. The time limit keeps a test that stops early from hanging.
        m_open.wait_for(lock, std::chrono::seconds(10), [this] { return !m_held; });
        kelvast::HTTPReply reply;
        reply.response.url = request.url;
        reply.response.status = 200;
        reply.body = "{}";
        return reply;
    }
    kelvast::HTTPDownload download(const kelvast::HTTPRequest&, std::stop_token) const override { return {}; }

    // The flag changes under the lock, so a sender cannot miss the change between testing its
    // predicate and going to sleep. The inner block frees the lock before the notification, so a
    // woken sender can take it at once. Call this with true before the request whose reply is to
    // be delayed.
    void hold(bool held)
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = held;
        }
        m_open.notify_all();
    }
    QStringList sent() const
    {
        std::lock_guard lock(m_mutex);
        // Returns a copy made under the lock, which the caller can read while another thread adds
        // requests.
        return m_sent;
    }

private:
    // Mutable because send() and sent() are const but have to lock, wait and record. m_held needs
    // no such mark: it is written in hold() alone, which is not const.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_open;
    mutable QStringList m_sent;
    bool m_held = false;
};

} // namespace detail_setupjourneytest

// Walks one step view through its phases with a transport that the test can stop and release.
// Holding a reply keeps the account busy for as long as the checks need, so the states in between
// are seen reliably and not by luck of timing.
TEST_F(SetupJourneyTest, TheAccountStepTakesTheCodeOnceAndSendsANewOne)
{
    auto http = std::make_shared<JourneyAccountHTTP>();
    ASSERT_NO_FATAL_FAILURE(start(false, http));
    kelvast::MorvaneAccountModel& account = model->account();
    QStringList confirmed;
    JourneyAccountStep step(*model->setupFaces().account, QStringLiteral("ana@example.de"), QString(),
                            [&confirmed](const QString& code) { confirmed << code; });
    ASSERT_EQ(step.phase(), JourneyAccountStep::Phase::address);

    // The account's problem stands below, in the error style.
    account.requestCode(QStringLiteral("kein-at"));
    // An address without an at sign is refused within the call, so the problem can be read without
    // waiting for a reply.
    ASSERT_TRUE(account.problem());
    ASSERT_TRUE(step.problemLabel()->isVisibleTo(&step));
    EXPECT_EQ(step.problemLabel()->text(), *account.problem());
    EXPECT_EQ(labelColour(step.problemLabel()), Palette::alert());

    // While the code is on its way the step waits; then the boxes.
    http->hold(true);
    // The transport is held before the request goes out. The other way round, the reply could be
    // there before the busy state is checked.
    QFuture<bool> sent = account.requestCode(QStringLiteral("ana@example.de"));
    EXPECT_TRUE(account.isBusy());
    EXPECT_EQ(step.phase(), JourneyAccountStep::Phase::address);
    // The earlier problem disappears as soon as a new request starts, and not when it ends.
    EXPECT_FALSE(step.problemLabel()->isVisibleTo(&step));
    http->hold(false);
    ASSERT_TRUE(waitFor([&sent] { return sent.isFinished(); }));
    ASSERT_EQ(step.phase(), JourneyAccountStep::Phase::codeSent);
    EXPECT_FALSE(step.emailField());
    // Both are asserted, as the lines below use them without another check.
    ASSERT_TRUE(step.codeBoxes() && step.resendButton());
    EXPECT_TRUE(step.codeBoxes()->isEnabled());
    EXPECT_TRUE(step.resendButton()->isEnabled());
    EXPECT_EQ(step.resendButton()->text(), QStringLiteral("Neuen Code schicken"));
    // The address phase's content is hidden and goes later; the line shown is the new one.
    const QList<JourneyLine*> lines = step.findChildren<JourneyLine*>();
    const auto shown = std::find_if(lines.cbegin(), lines.cend(),
                                    [&step](const JourneyLine* line) { return line->isVisibleTo(&step); });
    ASSERT_NE(shown, lines.cend());
    EXPECT_EQ((*shown)->text(), QStringLiteral("Der Code ist an ana@example.de unterwegs."));
    saveGrab(&step, QStringLiteral("JourneyAccountStep-code"), QSize(520, 200));

    // Letters are dropped, six digits kept, and a seventh confirms nothing more.
    QSignalSpy codes(&step, &JourneyAccountStep::codeChanged);
    QTest::keyClicks(step.codeBoxes()->field(), QStringLiteral("12a3456"));
    EXPECT_EQ(step.code(), QStringLiteral("123456"));
    // The sixth digit triggers the callback by itself; no key or button is needed. The "a" in
    // between neither takes a box nor resets what was typed.
    EXPECT_EQ(confirmed, QStringList{QStringLiteral("123456")});
    QTest::keyClicks(step.codeBoxes()->field(), QStringLiteral("7"));
    EXPECT_EQ(step.codeBoxes()->code(), QStringLiteral("123456"));
    EXPECT_EQ(confirmed.size(), 1);
    ASSERT_FALSE(codes.isEmpty());
    EXPECT_EQ(codes.last().at(0).toString(), QStringLiteral("123456"));
    // Changing a digit and typing it again is a new attempt.
    QTest::keyClick(step.codeBoxes()->field(), Qt::Key_Backspace);
    // Backspace leaves "12345", which makes the code incomplete again, and the 9 completes it to
    // "123459". Dropping below six digits is what allows another confirmation.
    QTest::keyClicks(step.codeBoxes()->field(), QStringLiteral("9"));
    EXPECT_EQ(confirmed, (QStringList{QStringLiteral("123456"), QStringLiteral("123459")}));

    // A new code: the typed one goes, the pending address is asked again,
    // and boxes and button wait while the account is busy.
    const qsizetype before = http->sent().size();
    http->hold(true);
    step.resendButton()->click();
    // The old code is cleared by the click itself, before the service has answered, in the step,
    // in the boxes and through the signal. A host that keeps its own copy learns of it that way.
    EXPECT_EQ(step.code(), QString());
    EXPECT_EQ(step.codeBoxes()->code(), QString());
    EXPECT_EQ(codes.last().at(0).toString(), QString());
    EXPECT_TRUE(account.isBusy());
    EXPECT_FALSE(step.codeBoxes()->isEnabled());
    EXPECT_FALSE(step.resendButton()->isEnabled());
    // The request is sent from another thread, so the test waits until the transport has noted it
    // before looking at its text.
    ASSERT_TRUE(waitFor([&] { return http->sent().size() > before; }));
    // The address may be written plainly or with its at sign percent-encoded, depending on how the
    // body is formed. Either spelling will do.
    EXPECT_TRUE(http->sent().last().contains(QStringLiteral("ana%40example.de"))
                || http->sent().last().contains(QStringLiteral("ana@example.de")))
        << http->sent().last().toStdString();
    // Called directly, because the disabled button would swallow a click. The method itself has to
    // refuse while a request runs; the held reply makes sure that one does.
    step.resend();
    http->hold(false);
    ASSERT_TRUE(waitFor([&account] { return !account.isBusy(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(http->sent().size(), before + 1) << "no second request while one runs";
    EXPECT_TRUE(step.codeBoxes()->isEnabled());
    EXPECT_TRUE(step.resendButton()->isEnabled());
    // Asking for a new code confirms nothing: the two entries are still those from typing.
    EXPECT_EQ(confirmed.size(), 2);
}

TEST_F(SetupJourneyTest, TheOnboardingOpensAStepsViewAndGoesBack)
{
    const StepKeychain keychain;
    ASSERT_NO_FATAL_FAILURE(start());
    makeLibraryReady();
    OnboardingView sheet(false, model->setupFaces(), &model->cardRoad(), &model->pairing());
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    sheet.go(sheet.steps().size());
    // Found by the name each row carries as a property, which keeps the test independent of the
    // titles and of the rows' order.
    JourneySummaryRow* phone = nullptr;
    for (JourneySummaryRow* row : sheet.summaryRows())
        if (row->property("step").toString() == QStringLiteral("phone"))
            phone = row;
    ASSERT_TRUE(phone);
    phone->click();
    ASSERT_TRUE(qobject_cast<JourneyPhoneStep*>(sheet.stepView()));
    // Opening a step leaves the summary page, and its rows go with it, so `phone` is not used from
    // here on.
    EXPECT_TRUE(sheet.summaryRows().isEmpty());
    ASSERT_TRUE(sheet.backButton()->isVisible());
    EXPECT_EQ(sheet.backButton()->text(), QStringLiteral("Zurück"));
    sheet.backButton()->click();
    // Back leads to the step before the phone in the journey, which is the card, and not to the
    // summary from which the phone step was opened.
    ASSERT_TRUE(qobject_cast<JourneyCardStep*>(sheet.stepView()));

    // Turns a step into its page number. indexOf() gives -1 for a step the current mode does not
    // have, so this fits just the steps of the journey on show.
    const auto open = [&sheet](JourneyStep step) { sheet.go(sheet.steps().indexOf(step)); };
    open(JourneyStep::account);
    ASSERT_TRUE(qobject_cast<JourneyAccountStep*>(sheet.stepView()));
    EXPECT_EQ(sheet.primaryButton()->text(), QStringLiteral("Code schicken"));
    open(JourneyStep::brand);
    ASSERT_TRUE(qobject_cast<JourneyBrandStep*>(sheet.stepView()));
    open(JourneyStep::claude);
    ASSERT_TRUE(qobject_cast<JourneyClaudeStep*>(sheet.stepView()));
    open(JourneyStep::postPlan);
    ASSERT_TRUE(qobject_cast<JourneyPostPlanStep*>(sheet.stepView()));
    // The folder pages show the folder steps; the welcome page has no step view.
    open(JourneyStep::library);
    EXPECT_TRUE(qobject_cast<LibraryChoiceStep*>(sheet.stepView()));
    open(JourneyStep::exports);
    EXPECT_TRUE(qobject_cast<ExportFolderStep*>(sheet.stepView()));
    open(JourneyStep::welcome);
    EXPECT_EQ(sheet.stepView(), nullptr);
}

// Compares the lower edge of the title with the upper edge of the step view on six pages of
// different length. Spare height must gather below the content: a layout that shared it out would
// stretch the title or push the view down, most visibly on the short pages.
TEST_F(SetupJourneyTest, AStepsViewStartsRightBelowThePagesTitle)
{
    const StepKeychain keychain;
    ASSERT_NO_FATAL_FAILURE(start());
    makeLibraryReady();
    OnboardingView sheet(false, model->setupFaces(), &model->cardRoad(), &model->pairing());
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // The sheet keeps its size whatever the page; a shorter page leaves room
    // over, which belongs below the content.
    for (const JourneyStep step : {JourneyStep::claude, JourneyStep::postPlan, JourneyStep::card, JourneyStep::phone,
                                   JourneyStep::brand, JourneyStep::account}) {
        sheet.go(sheet.steps().indexOf(step));
        ASSERT_EQ(sheet.currentStep(), step);
        QLabel* title = sheet.titleLabel();
        QWidget* view = sheet.stepView();
        ASSERT_TRUE(view);
        // Pages change with a transition. Positions read while it runs would be those of a page on
        // its way, so the test waits until it has ended and both widgets are visible.
        ASSERT_TRUE(kelvast::testing::waitFor([&] {
            return !sheet.isTransitioning() && view->isVisible() && title->isVisible();
        })) << kelvast::toString(step).toStdString();
        EXPECT_EQ(sheet.size(), QSize(860, 700));
        // Title and view may have different parents, so both edges are converted to the sheet's
        // coordinates before they are subtracted.
        const int titleBottom = title->mapTo(&sheet, QPoint(0, title->height())).y();
        const int viewTop = view->mapTo(&sheet, QPoint(0, 0)).y();
        // A label given spare height would be taller than its hint and would hide the gap inside
        // itself. The 1 allows for rounding.
        EXPECT_LE(title->height(), title->sizeHint().height() + 1) << kelvast::toString(step).toStdString();
        // The page's spacing between the title row and the body.
        EXPECT_GE(viewTop - titleBottom, 0) << kelvast::toString(step).toStdString();
        // The gap may be 32 at most. Together with the check above, this keeps the view from
        // overlapping the title as well as from drifting away from it.
        EXPECT_LE(viewTop - titleBottom, 20 + 12) << kelvast::toString(step).toStdString();
        saveGrab(&sheet, QStringLiteral("OnboardingView-step-") + kelvast::toString(step));
    }
}

namespace detail_setupjourneytest {

/// Every request fails as a server error would; nothing leaves the machine.
class JourneyFailingHTTP : public kelvast::HTTPClient {
public:
    // Answers at once with status 503 and an empty body, so there is nothing for the stop token to
    // interrupt. The address is copied into the reply, as in the other transport here.
    kelvast::HTTPReply send(const kelvast::HTTPRequest& request, std::stop_token) const override
    {
        kelvast::HTTPReply reply;
        reply.response.url = request.url;
        reply.response.status = 503;
        return reply;
    }
    kelvast::HTTPDownload download(const kelvast::HTTPRequest&, std::stop_token) const override { return {}; }
};

// Listening on port 0 lets the system choose a free port. The probe gives it back when it is
// destroyed on return, so the number is a hint and no reservation; the caller should use it soon.
quint16 journeyFreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace detail_setupjourneytest

// ---- brand ---------------------------------------------------------------------

TEST_F(SetupJourneyTest, TheBrandStepAsksForWhatTheBrandLacks)
{
    using Mode = JourneyBrandStep::Mode;
    // One brand and the view it leads to. An empty handleLabel stands for a view without a handle
    // field, which ends the checks for that row early.
    struct Case {
        const char* name;
        std::optional<kelvast::tasks::BrandProfile> brand;
        Mode mode;
        /// The label of the handle field; none in the connection view.
        std::optional<QString> handleLabel;
    };
    // Without a brand the step asks for name and handle; with a brand whose first Instagram handle
    // is missing or empty, for the handle alone; with a handle it shows the connection. As in the
    // facts table, a later Instagram account does not make up for an empty first one.
    const QList<Case> cases = {
        {"no brand yet", std::nullopt, Mode::newBrand, QStringLiteral("Instagram")},
        {"a brand without accounts", journeyBrand("Studio am See", {}), Mode::handleOnly,
         QStringLiteral("Instagram von Studio am See")},
        {"a name that looks like markup", journeyBrand("<b>Studio</b>", {}), Mode::handleOnly,
         QStringLiteral("Instagram von <b>Studio</b>")},
        {"the first Instagram account has an empty handle",
         journeyBrand("Studio am See",
                      {journeyAccount(JourneyPlatform::instagram, ""),
                       journeyAccount(JourneyPlatform::instagram, "studio.see")}),
         Mode::handleOnly, QStringLiteral("Instagram von Studio am See")},
        {"a handle on another platform only",
         journeyBrand("Studio am See", {journeyAccount(JourneyPlatform::tiktok, "studio.see")}), Mode::handleOnly,
         QStringLiteral("Instagram von Studio am See")},
        {"an Instagram handle",
         journeyBrand("Studio am See", {journeyAccount(JourneyPlatform::instagram, "studio.see")}), Mode::connection,
         std::nullopt},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JourneyBrandStep step(&model->brandSetup(), QStringLiteral("Anna"), QStringLiteral("@anna"), c.brand);
        EXPECT_EQ(step.mode(), c.mode);
        // The accessors return null for parts that the mode does not have, so their presence has
        // to match the mode exactly.
        EXPECT_EQ(step.connectionRow() != nullptr, c.mode == Mode::connection);
        EXPECT_EQ(step.nameField() != nullptr, c.mode == Mode::newBrand);
        ASSERT_EQ(step.handleField() != nullptr, c.handleLabel.has_value());
        // The list is tested for being empty before first() is called, which must not be used on
        // an empty list.
        const bool lineShown = !step.findChildren<JourneyLine*>().isEmpty()
            && step.findChildren<JourneyLine*>().first()->text() == JourneyBrandStep::lineText();
        EXPECT_EQ(lineShown, c.mode != Mode::connection);
        if (!c.handleLabel)
            continue;
        EXPECT_EQ(step.handleLabel()->text(), *c.handleLabel);
        // A label left to detect the format would take "<b>Studio</b>" for rich text and show the
        // name in bold without its tags. Plain text shows the name as it was given.
        EXPECT_EQ(step.handleLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(step.handleField()->field()->accessibleName(), *c.handleLabel);
        EXPECT_EQ(step.handleField()->field()->placeholderText(), QStringLiteral("@deinhandle"));
        EXPECT_EQ(step.handleField()->field()->font().pixelSize(), 22);
        EXPECT_LE(step.handleField()->maximumWidth(), 420);
        // The "@" stays: the step shows what the host kept and does not tidy it while it is being
        // edited.
        EXPECT_EQ(step.handleField()->text(), QStringLiteral("@anna")) << "the host's typed handle";
    }

    // The fields hand what is typed to the host; Return does nothing.
    JourneyBrandStep fresh(&model->brandSetup(), QString(), QString(), std::nullopt);
    ASSERT_TRUE(fresh.nameField());
    EXPECT_EQ(fresh.nameField()->field()->placeholderText(), QStringLiteral("Deine Marke"));
    EXPECT_EQ(fresh.nameField()->field()->accessibleName(), QStringLiteral("Name"));
    QSignalSpy names(&fresh, &JourneyBrandStep::nameChanged);
    QSignalSpy handles(&fresh, &JourneyBrandStep::handleChanged);
    QTest::keyClicks(fresh.nameField()->field(), QStringLiteral("Nordlicht"));
    QTest::keyClicks(fresh.handleField()->field(), QStringLiteral("nord"));
    QTest::keyClick(fresh.handleField()->field(), Qt::Key_Return);
    EXPECT_EQ(fresh.name(), QStringLiteral("Nordlicht"));
    EXPECT_EQ(fresh.handle(), QStringLiteral("nord"));
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.last().at(0).toString(), QStringLiteral("Nordlicht"));
    // Four letters, four signals; the Return key adds none.
    EXPECT_EQ(handles.count(), 4);
    // Typing does not change the mode. It follows the brand that the host passes in, even when
    // both fields are filled.
    EXPECT_EQ(fresh.mode(), Mode::newBrand);
    saveGrab(&fresh, QStringLiteral("JourneyBrandStep-fields"), QSize(560, 260));

    // Once the host passes the brand with its handle, the connection shows;
    // the typed texts survive.
    fresh.setBrand(journeyBrand("Nordlicht", {journeyAccount(JourneyPlatform::instagram, "nord")}));
    EXPECT_EQ(fresh.mode(), Mode::connection);
    EXPECT_EQ(fresh.name(), QStringLiteral("Nordlicht"));
    fresh.setBrand(std::nullopt);
    // The field is fetched again, because the connection view in between has none. Its text comes
    // from what the step remembers and not from the earlier widget.
    ASSERT_TRUE(fresh.nameField());
    EXPECT_EQ(fresh.nameField()->text(), QStringLiteral("Nordlicht"));
    EXPECT_EQ(fresh.handleField()->text(), QStringLiteral("nord"));
}

// connection() is static and takes what it needs as arguments, so the cases run without a model or
// a service. The four values of the result are: running, connected, the text about a different
// account, and the text of a failure.
TEST(SetupJourneyBrand, TheConnectionViewReadsTheAccessBusyBrandAndMessage)
{
    const kelvast::tasks::BrandProfile brand =
        journeyBrand("Studio am See", {journeyAccount(JourneyPlatform::instagram, "studio.see")});
    const QUuid other = QUuid::createUuid();
    // Both permissions are on in each access made here, so the cases differ in brand id and user
    // name alone.
    const auto access = [](const QUuid& id, const char* username) {
        JourneyAccess made;
        made.allowed = true;
        made.canConnect = true;
        made.connections.append(JourneyAccess::Connection{id, QString::fromUtf8(username), QStringLiteral("ig"), {}});
        return made;
    };
    using Connection = JourneyBrandStep::Connection;
    struct Case {
        const char* name;
        std::optional<JourneyAccess> access;
        std::optional<QUuid> busy;
        std::optional<QString> failure;
        Connection expected;
    };
    // Three rules show in the rows. Names are compared without regard to case, so "Studio.See"
    // fits "studio.see". Another account still counts as connected, but with a text that says so.
    // A running connection concerns just the brand whose id it carries.
    const QList<Case> cases = {
        {"access not loaded", std::nullopt, std::nullopt, std::nullopt, Connection{}},
        {"access without the brand", access(other, "studio.see"), std::nullopt, std::nullopt, Connection{}},
        {"connected as the brand's handle", access(brand.id, "Studio.See"), std::nullopt, std::nullopt,
         Connection{false, true, std::nullopt, std::nullopt}},
        {"connected as another account", access(brand.id, "privat.anna"), std::nullopt, std::nullopt,
         Connection{false, true,
                    QStringLiteral("Verbunden ist @privat.anna, die Marke nennt @studio.see. Freigeben geht erst, "
                                   "wenn beide gleich sind."),
                    std::nullopt}},
        {"this brand's connection runs", std::nullopt, brand.id, std::nullopt, Connection{true, false, {}, {}}},
        {"another brand's connection runs", std::nullopt, other, std::nullopt, Connection{}},
        {"the last attempt failed", std::nullopt, std::nullopt, QStringLiteral("Instagram hat abgelehnt."),
         Connection{false, false, std::nullopt, QStringLiteral("Instagram hat abgelehnt.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JourneyBrandStep::connection(brand, QStringLiteral("studio.see"), c.access, c.busy, c.failure),
                  c.expected);
    }
    EXPECT_EQ(JourneyBrandStep::notConnectedHint(),
              QStringLiteral("Melde dich bei Instagram an. Danach postet Quorvel zur Uhrzeit, auch wenn der Rechner "
                             "zu ist."));
}

TEST_F(SetupJourneyTest, TheBrandStepFollowsThePublishingService)
{
    ASSERT_NO_FATAL_FAILURE(start());
    PublishService& publish = model->publish();
    // Installed before the step is built and before the service is used, so the request below ends
    // in a 503 and goes nowhere else.
    publish.setTransport(std::make_shared<JourneyFailingHTTP>());
    // Made here and not stored in the model's brands; the service deals with it by its id alone.
    const kelvast::tasks::BrandProfile brand =
        journeyBrand("Studio am See", {journeyAccount(JourneyPlatform::instagram, "studio.see")});
    JourneyBrandStep step(&model->brandSetup(), QString(), QString(), brand);
    ASSERT_EQ(step.mode(), JourneyBrandStep::Mode::connection);
    EXPECT_EQ(step.connectionRow()->titleLabel()->text(), QStringLiteral("Studio am See"));
    EXPECT_EQ(step.connectionRow()->detailLabel()->text(), QStringLiteral("@studio.see"));
    ASSERT_TRUE(step.pill());
    EXPECT_EQ(step.pill()->text(), QStringLiteral("Nicht verbunden"));
    EXPECT_EQ(step.pill()->style(), StatusPill::Style::neutral);
    EXPECT_FALSE(step.spinner()->isVisibleTo(&step));
    EXPECT_TRUE(step.hint()->isVisibleTo(&step));
    EXPECT_EQ(step.hint()->text(), JourneyBrandStep::notConnectedHint());
    EXPECT_FALSE(step.failureLabel()->isVisibleTo(&step));
    // Hint, failure and mismatch have labels of their own. With no attempt made and no connection,
    // just the hint may show.
    EXPECT_FALSE(step.mismatchLabel()->isVisibleTo(&step));
    saveGrab(&step, QStringLiteral("JourneyBrandStep-connection"), QSize(560, 180));

    // A disconnection of this brand runs: the indicator in place of the pill,
    // then the service's failure text in the error style.
    QFuture<std::optional<QString>> ended = publish.disconnectInstagram(brand.id);
    // The service marks the brand as busy within the call, so the indicator can be checked before
    // the reply arrives.
    EXPECT_EQ(publish.instagramBusy(), brand.id);
    EXPECT_TRUE(step.spinner()->isVisibleTo(&step));
    // While the indicator runs there is no pill at all, so a caller has to test the pointer. It is
    // there again after the failure below.
    EXPECT_EQ(step.pill(), nullptr);
    ASSERT_TRUE(waitFor([&ended] { return ended.isFinished(); }));
    ASSERT_TRUE(publish.instagramMessage(brand.id));
    EXPECT_FALSE(step.spinner()->isVisibleTo(&step));
    ASSERT_TRUE(step.failureLabel()->isVisibleTo(&step));
    EXPECT_EQ(step.failureLabel()->text(), *publish.instagramMessage(brand.id));
    EXPECT_EQ(labelColour(step.failureLabel()), Palette::alert());
    // The text comes from the service, so it is shown as plain text and any markup in it stays
    // visible as characters.
    EXPECT_EQ(step.failureLabel()->textFormat(), Qt::PlainText);
    ASSERT_TRUE(step.pill());
    EXPECT_EQ(step.pill()->text(), QStringLiteral("Nicht verbunden"));

    // Another brand's failure is not this brand's.
    const kelvast::tasks::BrandProfile other =
        journeyBrand("Nordlicht", {journeyAccount(JourneyPlatform::instagram, "nord")});
    JourneyBrandStep otherStep(&model->brandSetup(), QString(), QString(), other);
    // This step is built after the failure, so it also shows that a new view does not pick up the
    // last message regardless of its brand.
    EXPECT_FALSE(otherStep.failureLabel()->isVisibleTo(&otherStep));
}

// Follows one page of the sheet while the model changes beneath it. The brand is created and given
// its handle directly in the model and not through the sheet's button, so the page has to notice
// both changes by itself.
TEST_F(SetupJourneyTest, TheOnboardingsBrandStepFollowsTheBrandsAndKeepsWhatWasTyped)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // The library store merely states its path. The folder is made for real here because the brand
    // created below is kept in the library.
    ASSERT_TRUE(QDir().mkpath(tempPath(QStringLiteral("Bibliothek"))));
    makeLibraryReady();
    // The model binds the brands to the library on its next turn.
    emit services->library->changed();
    // Two rounds: the second runs work that was queued during the first.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The brands have to be loaded before the sheet opens, so that its first view rests on a
    // known, empty list.
    ASSERT_EQ(futureError(model->brands().reload()), std::nullopt);
    OnboardingView sheet(false, model->setupFaces(), &model->cardRoad(), &model->pairing());
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    const qsizetype brandPage = sheet.steps().indexOf(JourneyStep::brand);
    sheet.go(brandPage);
    auto* step = qobject_cast<JourneyBrandStep*>(sheet.stepView());
    ASSERT_TRUE(step);
    ASSERT_EQ(step->mode(), JourneyBrandStep::Mode::newBrand);
    QTest::keyClicks(step->nameField()->field(), QStringLiteral("Studio am See"));
    // Away and back: the typed name is still there.
    sheet.go(brandPage - 1);
    sheet.go(brandPage);
    // Paging away and back may build a new view, so the pointer is fetched again. The typed name
    // is kept by the sheet and handed to the step as a starting value.
    step = qobject_cast<JourneyBrandStep*>(sheet.stepView());
    ASSERT_TRUE(step && step->nameField());
    EXPECT_EQ(step->nameField()->text(), QStringLiteral("Studio am See"));

    QFuture<std::optional<kelvast::tasks::BrandProfile>> made =
        model->brands().createBrand(QStringLiteral("Studio am See"));
    ASSERT_EQ(futureError(made), std::nullopt);
    // The future can succeed and still hold no brand, so the two are checked apart; the model's
    // message explains the second case.
    ASSERT_TRUE(made.result()) << model->brands().message().value_or(QString()).toStdString();
    // The same pointer is used across both waits: the sheet has to update this view in place.
    // Replacing it would leave the pointer without an object.
    ASSERT_TRUE(waitFor([step] { return step->mode() == JourneyBrandStep::Mode::handleOnly; }));
    EXPECT_EQ(step->handleLabel()->text(), QStringLiteral("Instagram von Studio am See"));
    const QUuid id = made.result()->id;
    // The change is passed as a function that edits the brand it is given, so the test does not
    // write back a copy of its own.
    ASSERT_EQ(futureError(model->brands().updateBrand(id,
                                                      [](kelvast::tasks::BrandProfile& b) {
                                                          b.setHandle(QStringLiteral("studio.see"),
                                                                      JourneyPlatform::instagram);
                                                      })),
              std::nullopt);
    ASSERT_TRUE(waitFor([step] { return step->mode() == JourneyBrandStep::Mode::connection; }));
    EXPECT_EQ(step->connectionRow()->detailLabel()->text(), QStringLiteral("@studio.see"));
    saveGrab(&sheet, QStringLiteral("OnboardingView-brand"));
}

// ---- Claude --------------------------------------------------------------------

class JourneyClaudeStepTest : public SetupJourneyTest {
protected:
    void TearDown() override
    {
        // The service holds a pointer to the fixture's defaults, so it has to end before the base
        // fixture takes them down.
        automation.reset();
        SetupJourneyTest::TearDown();
    }
    // Builds the service but does not start it, so a test can look at the idle state and set the
    // port first. A second call replaces the service and ends references returned earlier.
    AutomationService& make()
    {
        AutomationService::Environment environment;
        // What the service stores goes into the temporary folder, so a run leaves no key behind
        // for the installed program to find.
        environment.supportFolder = tempPath(QStringLiteral("support"));
        // The service is told that it is the one running instance, so the lock does not stand in
        // the way of starting the server.
        environment.holdsInstanceLock = [] { return true; };
        environment.now = [] { return QDateTime::currentDateTimeUtc(); };
        environment.defaults = &defaults();
        environment.version = QStringLiteral("3.0");
        automation = std::make_unique<AutomationService>(environment);
        return *automation;
    }
    std::unique_ptr<AutomationService> automation;
};

TEST(SetupJourneyClaude, TheEntriesNeedAPortAndAKey)
{
    using Entry = JourneyClaudeStep::Entry;
    struct Case {
        const char* name;
        std::optional<quint16> port;
        std::optional<QString> token;
        bool offered;
    };
    // Port and key are both needed, and a key that is present but empty counts as missing. The two
    // entries follow the same rule, so each row is checked for both.
    const QList<Case> cases = {
        {"neither", std::nullopt, std::nullopt, false},  {"no port", std::nullopt, QStringLiteral("geheim"), false},
        {"no key", 19502, std::nullopt, false},          {"an empty key", 19502, QString(), false},
        {"both", 19502, QStringLiteral("geheim"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Entry entry : {Entry::code, Entry::desktop})
            EXPECT_EQ(JourneyClaudeStep::copyText(entry, c.port, c.token).has_value(), c.offered);
    }
    // Port and key go into the command unchanged, including the hyphen and underscore of the key.
    // The header is quoted because it contains a space, which a shell would otherwise take as the
    // end of the argument.
    EXPECT_EQ(JourneyClaudeStep::copyText(Entry::code, 4711, QStringLiteral("abc-DEF_1")),
              QStringLiteral("claude mcp add --transport http kelvast http://127.0.0.1:4711/mcp --header "
                             "\"Authorization: Bearer abc-DEF_1\""));
    EXPECT_EQ(JourneyClaudeStep::lineText(),
              QStringLiteral("Claude sieht deine Bilder, plant Posts und schreibt Texte. Alles bleibt auf diesem "
                             "Rechner, Änderungen fragen im Fenster nach."));
}

// Takes one step view through the server's life: off, failed to start, running, asked by Claude,
// and stopped. The view is created once and has to follow through its connection to the service.
TEST_F(JourneyClaudeStepTest, TheStepCopiesTheEntriesOfTheRunningServerAndSeesClaudeAsk)
{
    using Entry = JourneyClaudeStep::Entry;
    // The port asked for is taken: the server stays off and says why.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    // The port is really in use, as `taken` listens on it until it is closed further down. The
    // failure is thus produced by the system and not by a made-up message.
    defaults().setInteger(QStringLiteral("automationPort"), taken.serverPort());
    AutomationService& service = make();
    AutomationServerConnection server(service);
    JourneyClaudeStep step(&server);
    EXPECT_TRUE(step.offLine()->isVisibleTo(&step));
    EXPECT_FALSE(step.entries()->isVisibleTo(&step));
    EXPECT_FALSE(step.statusRow()->isVisibleTo(&step));
    // Off and failed are two states: before the first start there is nothing to report, so the
    // line about being off stands alone.
    EXPECT_FALSE(step.problemLabel()->isVisibleTo(&step));
    EXPECT_FALSE(step.copyButton(Entry::code)->isEnabled());
    service.startServer();
    // Both conditions matter, since the problem might be reported while the server is still being
    // taken down.
    ASSERT_TRUE(waitFor([&service] { return service.problem().has_value() && !service.hasServer(); }));
    ASSERT_TRUE(step.problemLabel()->isVisibleTo(&step));
    EXPECT_EQ(step.problemLabel()->text(), *service.problem());
    // Naming the port tells the user which number is in use by something else.
    EXPECT_TRUE(step.problemLabel()->text().contains(QString::number(taken.serverPort())));
    saveGrab(&step, QStringLiteral("JourneyClaudeStep-off"), QSize(600, 200));

    // On a free port it runs: the entries with the live port and key.
    taken.close();
    const quint16 port = journeyFreePort();
    // Set on the service that already exists: the port is read when the server starts, so a new
    // value takes effect with the next start and without a new service.
    defaults().setInteger(QStringLiteral("automationPort"), port);
    service.startServer();
    ASSERT_TRUE(waitFor([&service] { return service.isRunning(); }));
    ASSERT_EQ(service.port(), port);
    ASSERT_TRUE(service.token());
    const QString token = *service.token();
    EXPECT_FALSE(step.offLine()->isVisibleTo(&step));
    EXPECT_FALSE(step.problemLabel()->isVisibleTo(&step));
    EXPECT_TRUE(step.entries()->isVisibleTo(&step));
    EXPECT_LE(step.entries()->maximumWidth(), 600);
    ASSERT_TRUE(step.statusPill());
    EXPECT_EQ(step.statusPill()->text(), QStringLiteral("Wartet auf Claude"));
    EXPECT_EQ(step.statusPill()->style(), StatusPill::Style::running);
    EXPECT_EQ(step.statusText()->text(), QStringLiteral("Frag Claude: „Was steht in Quorvel an?“"));
    EXPECT_TRUE(step.statusText()->textInteractionFlags() & Qt::TextSelectableByMouse);

    struct Copy {
        Entry entry;
        QString codeLabel;
        QString desktopLabel;
    };
    // "Kopiert" marks the entry that was copied last. The order code, desktop, code shows that
    // each click also takes the mark off the other button.
    const QList<Copy> copies = {
        {Entry::code, QStringLiteral("Kopiert"), QStringLiteral("Eintrag kopieren")},
        {Entry::desktop, QStringLiteral("Befehl kopieren"), QStringLiteral("Kopiert")},
        {Entry::code, QStringLiteral("Kopiert"), QStringLiteral("Eintrag kopieren")},
    };
    for (const Copy& c : copies) {
        // Another text is put in first, so a copy left over from the previous round cannot pass
        // for a new one.
        kelvast::platform::Clipboard::setText(QStringLiteral("vorher"));
        ASSERT_TRUE(step.copyButton(c.entry)->isEnabled());
        step.copyButton(c.entry)->click();
        EXPECT_EQ(step.copyButton(Entry::code)->text(), c.codeLabel);
        EXPECT_EQ(step.copyButton(Entry::desktop)->text(), c.desktopLabel);
        const QString copied = kelvast::platform::Clipboard::text();
        if (c.entry == Entry::code) {
            EXPECT_EQ(copied,
                      QStringLiteral("claude mcp add --transport http kelvast http://127.0.0.1:")
                          + QString::number(port) + QStringLiteral("/mcp --header \"Authorization: Bearer ") + token
                          + QStringLiteral("\""));
            // The first entry is a shell command and no JSON, so the checks below apply to the
            // desktop entry alone.
            continue;
        }
        // Checked on the raw text, because parsing would turn an escaped slash back into a plain
        // one and hide the difference.
        EXPECT_TRUE(copied.contains(QStringLiteral("\"http://127.0.0.1:") + QString::number(port)))
            << "slashes unescaped: " << copied.toStdString();
        const QJsonObject config = QJsonDocument::fromJson(copied.toUtf8()).object();
        // Comparing the whole key list rules out further top-level keys beside the expected one.
        // It is asserted because the next lines walk down from it.
        ASSERT_EQ(config.keys(), QStringList{QStringLiteral("mcpServers")});
        const QJsonObject server =
            config.value(QStringLiteral("mcpServers")).toObject().value(QStringLiteral("kelvast")).toObject();
        EXPECT_EQ(server.value(QStringLiteral("command")).toString(), QStringLiteral("npx"));
        QStringList args;
        for (const QJsonValue& arg : server.value(QStringLiteral("args")).toArray())
            args << arg.toString();
        // The header is a single argument with a space inside. Here no quotes are needed as in the
        // command, because the JSON list already keeps the arguments apart.
        EXPECT_EQ(args,
                  (QStringList{QStringLiteral("-y"), QStringLiteral("mcp-remote"),
                               QStringLiteral("http://127.0.0.1:") + QString::number(port) + QStringLiteral("/mcp"),
                               QStringLiteral("--header"), QStringLiteral("Authorization: Bearer ") + token}));
    }
    saveGrab(&step, QStringLiteral("JourneyClaudeStep-waiting"), QSize(600, 260));

    // Claude's first request switches the status row.
    const QDateTime asked = QDateTime::currentDateTime().addSecs(-30);
    // Set directly, so no real request has to reach the server. The time lies 30 seconds back and
    // is not the present moment, which the label below has to reflect.
    service.setLastContact(asked);
    ASSERT_TRUE(step.statusPill());
    EXPECT_EQ(step.statusPill()->text(), QStringLiteral("Verbunden"));
    EXPECT_EQ(step.statusPill()->style(), StatusPill::Style::ok);
    // The label depends on the time it is made, so the expected text is formed with the same
    // function and a current time instead of a fixed string.
    EXPECT_EQ(step.statusText()->text(),
              QStringLiteral("Zuletzt gefragt: ")
                  + kelvast::CardRelease::timeLabel(asked, QDateTime::currentDateTime(), kelvast::Calendar::system()));
    saveGrab(&step, QStringLiteral("JourneyClaudeStep-connected"), QSize(600, 260));

    // Stopped: no port, so nothing is offered, and the entries go.
    service.stopServer();
    // Stopping takes some turns of the event loop; the buttons are checked once the service says
    // that it no longer runs.
    ASSERT_TRUE(waitFor([&service] { return !service.isRunning(); }));
    EXPECT_FALSE(step.copyButton(Entry::code)->isEnabled());
    EXPECT_FALSE(step.copyButton(Entry::desktop)->isEnabled());
    EXPECT_FALSE(step.entries()->isVisibleTo(&step));
    EXPECT_TRUE(step.offLine()->isVisibleTo(&step));
    kelvast::platform::Clipboard::setText(QStringLiteral("vorher"));
    // The buttons are disabled, so the method is called directly. Without a port there is no text
    // to copy, and the clipboard must keep what it holds instead of being emptied.
    step.copy(Entry::desktop);
    EXPECT_EQ(kelvast::platform::Clipboard::text(), QStringLiteral("vorher"));
}

// ---- post plan -----------------------------------------------------------------

TEST_F(SetupJourneyTest, ThePostPlanStepCopiesItsSentenceWithoutQuotationMarks)
{
    struct Case {
        bool claudeOn;
        QString line;
    };
    // The flag changes the line above the sentence and nothing else. The first row is used again
    // at the end of the test, so the order of the two matters.
    const QList<Case> cases = {
        {true, QStringLiteral("Sag Claude diesen Satz. Claude legt Vorschläge in den Postplan, du gibst sie frei.")},
        {false, QStringLiteral("Im Postplan legst du Posts aus deinen Exporten an. Mit Claude reicht ein Satz.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claudeOn);
        JourneyPostPlanStep step(c.claudeOn);
        EXPECT_EQ(step.line()->text(), c.line);
        // The sentence and its button are offered either way.
        EXPECT_EQ(step.sentenceLabel()->text(), QStringLiteral("„Plan die neuen Bilder für nächste Woche.“"));
        EXPECT_TRUE(step.sentenceLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
        EXPECT_EQ(step.copyButton()->text(), QStringLiteral("Satz kopieren"));
        EXPECT_FALSE(step.copied());
        saveGrab(&step,
                 QStringLiteral("JourneyPostPlanStep-")
                     + (c.claudeOn ? QStringLiteral("claude") : QStringLiteral("plain")),
                 QSize(560, 170));
    }

    JourneyPostPlanStep step(false);
    kelvast::platform::Clipboard::setText(QStringLiteral("vorher"));
    step.copyButton()->click();
    // The label shows the sentence in German quotation marks; the clipboard gets it without them,
    // ready to be pasted as a message.
    EXPECT_EQ(kelvast::platform::Clipboard::text(), QStringLiteral("Plan die neuen Bilder für nächste Woche."));
    EXPECT_TRUE(step.copied());
    EXPECT_EQ(step.copyButton()->text(), QStringLiteral("Kopiert"));
    // The label stays, whatever the clipboard holds later.
    kelvast::platform::Clipboard::setText(QStringLiteral("danach"));
    // The button already says "Kopiert" and must still work: this click replaces the text that has
    // come into the clipboard since.
    step.copyButton()->click();
    EXPECT_EQ(step.copyButton()->text(), QStringLiteral("Kopiert"));
    EXPECT_EQ(kelvast::platform::Clipboard::text(), QStringLiteral("Plan die neuen Bilder für nächste Woche."));
    // Claude may be connected while the page is open. The line changes in place, and the sign that
    // the sentence was copied is not reset by it.
    step.setClaudeOn(true);
    EXPECT_EQ(step.line()->text(), cases[0].line);
    EXPECT_EQ(step.copyButton()->text(), QStringLiteral("Kopiert"));
}

} // namespace quorvel::testing
