// The onboarding sheet: which steps it counts, where its moves land (the
// library guard), where it opens again, what it stores and when, the
// "Überspringen" rule, the team follow-up after it closed, its keys, its
// page transition and its announcements.
#include "Quorvel/Onboarding/OnboardingView.h"
#include "KelvastCloud/MorvaneAccountStore.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Components/TrailView.h"
#include "Quorvel/Design/Announce.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Onboarding/OnboardingFrame.h"
#include "Quorvel/SetupJourney/JourneyRows.h"
#include "Quorvel/SetupJourney/JourneySteps.h"
#include "Quorvel/SetupSteps/ExportFolderStep.h"
#include "Quorvel/SetupSteps/LibraryChoiceStep.h"
#include "Quorvel/SetupSteps/WorkSetupChoice.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/TeamViews/TeamOnboardingStep.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "platform/Defaults.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::testing {

namespace detail_onboardingviewtest {

using JourneyStep = kelvast::SetupJourney::Step;
using Who = kelvast::WorkSetup::Who;

/// Real services, a library store the test makes ready, and an account whose
/// session lies in memory (signed in once restored when one is given).
/// A ready library whose folder the test can take away again.
class OnboardingLibrary : public ReadyLibrary {
public:
    // Emits folderChanged() but not stateChanged(), so a sheet that is already open has to react
    // to the folder signal alone. The summary test uses this to take the folder away after the
    // summary has been reached.
    void forgetFolder()
    {
        m_folder.reset();
        emit folderChanged();
    }
};

// Stands in for the app's service factory: the two overrides decide which library and which
// account the model gets. The session has to be set before the model is built, because
// makeAccount() reads it at the moment it is called; start() keeps that order.
class OnboardingServices : public AppServices {
public:
    // Borrowed, not owned: null until makeLibraryStore() has run, and valid only as long as the
    // store that was handed out. Every start() replaces it, so fetch it again through services
    // instead of keeping a copy.
    OnboardingLibrary* library = nullptr;
    std::optional<kelvast::MorvaneAccountSession> session;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<OnboardingLibrary>();
        // The raw pointer has to be taken before the return, because returning moves the ownership
        // out and leaves nothing here to ask.
        library = made.get();
        return made;
    }
    std::unique_ptr<kelvast::MorvaneAccountModel> makeAccount() override
    {
        // The in-memory store gets whatever session holds now. With std::nullopt the account
        // begins signed out, which is the state most tests here rely on.
        return std::make_unique<kelvast::MorvaneAccountModel>(
            kelvast::MorvaneAccountClient::live({}), std::make_shared<kelvast::InMemoryMorvaneAccountStore>(session),
            [] { return QDateTime::currentDateTimeUtc(); }, kelvast::AccountDeletionClient::live({}));
    }
};

// The two dates are relative to the clock, one 20 days ahead and one 60 seconds back, so the
// session is equally usable on whatever day the test runs.
kelvast::MorvaneAccountSession onboardingSession()
{
    // One reading serves both dates, which keeps the distance between them fixed.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return kelvast::MorvaneAccountSession{QStringLiteral("better-auth.session_token"),
                                          QStringLiteral("k1"),
                                          QStringLiteral("u1"),
                                          QStringLiteral("ana@example.de"),
                                          now.addDays(20),
                                          now.addSecs(-60)};
}

// Begins with the standard setup and changes two fields, so the kinds stay at their standard
// value. Tests compare the result with the model's setup by ==, which works because both sides
// come from the same base.
kelvast::WorkSetup setupOf(Who who, bool backupOnly = false)
{
    kelvast::WorkSetup setup = kelvast::WorkSetup::standard();
    setup.who = who;
    setup.backupOnly = backupOnly;
    return setup;
}

/// The announcements heard while it lives.
struct Announcements {
    // The listener captures this, so the object must stay where it was built. The destructor puts
    // an empty listener in its place; without that, a later announcement would write into lists
    // that are gone.
    Announcements()
    {
        Announce::setListener([this](QWidget* carrier, const QString& text) {
            carriers << carrier;
            texts << text;
        });
    }
    ~Announcements() { Announce::setListener({}); }
    // Both lists grow together in the listener, so an index means the same announcement in each:
    // carriers[0] is the widget that carried texts[0].
    QList<QWidget*> carriers;
    QStringList texts;
};

} // namespace detail_onboardingviewtest

using namespace detail_onboardingviewtest;

// Holds one set of services and one model, which start() can rebuild within a test. The order to
// keep is start(), then makeLibraryReady() if a folder is wanted, then shown(). Tests that leave
// out the middle call are the ones about the library guard.
class OnboardingViewTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
    }
    void TearDown() override
    {
        // The setting is static and one test turns it on. Resetting it here also covers a test
        // that stops early at a failed ASSERT, so the next one begins with full motion.
        ReduceMotion::setOn(false);
        // The model was built on a raw pointer to the services, so it has to go first.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    // An ASSERT in here ends this helper but not the test that called it. That is why the callers
    // wrap start() in ASSERT_NO_FATAL_FAILURE: otherwise they would go on with an account that
    // never signed in.
    void start(bool signedIn = false)
    {
        // Matters from the second call on: the assignment below destroys the old services, and the
        // old model still points to them.
        model.reset();
        services = std::make_unique<OnboardingServices>();
        if (signedIn)
            services->session = onboardingSession();
        model = std::make_unique<AppModel>(services.get());
        if (signedIn) {
            // The stored session is not taken as restored when the constructor returns, so the
            // test waits here. Going on earlier could find the account step still open.
            ASSERT_TRUE(waitFor([this] { return model->account().isSignedIn(); }));
        }
    }
    // Needs start() first, which brings the library into being. The signals are emitted by hand
    // after the store was changed, so a sheet that is already open hears of it as well as one that
    // is opened later.
    void makeLibraryReady()
    {
        services->library->ready(tempPath(QStringLiteral("Bibliothek")), 1);
        emit services->library->stateChanged();
        emit services->library->folderChanged();
    }
    /// A sheet shown as the presenter shows it.
    std::unique_ptr<OnboardingView> shown(bool firstRun)
    {
        // The sheet gets the addresses of parts the model owns, so it must be destroyed before the
        // model. A local sheet in a test body meets this, since the body ends before TearDown()
        // and before the next round of a loop.
        auto sheet =
            std::make_unique<OnboardingView>(firstRun, model->setupFaces(), &model->cardRoad(), &model->pairing());
        sheet->show();
        // The tests ask isVisible() and send keys and clicks straight away, so the window has to
        // be on screen first. EXPECT is used because ASSERT cannot stand in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        return sheet;
    }

    // Declared before the model, so that the implicit destruction, which runs in reverse order,
    // also drops the model first.
    std::unique_ptr<OnboardingServices> services;
    std::unique_ptr<AppModel> model;
};

TEST(OnboardingFrameTest, CatalogueAndCounter)
{
    using onboarding::accessibilityTitle;
    // The position counts from zero and the text from one: position 1 of 9 reads "Schritt 2 von
    // 9".
    EXPECT_EQ(accessibilityTitle(JourneyStep::account, 1, 9, false),
              QStringLiteral("Schritt 2 von 9: Melde dich bei Quorvel an."));
    // No step means the summary. There the last argument picks the wording: true gives "Alles
    // bereit.", false "Fürs Erste bereit.", and the numbers do not show in the text.
    EXPECT_EQ(accessibilityTitle(std::nullopt, 9, 9, true), QStringLiteral("Alles bereit."));
    EXPECT_EQ(accessibilityTitle(std::nullopt, 4, 4, false), QStringLiteral("Fürs Erste bereit."));
    // The flag tells whether a step is shown. With it, index 0 of 4 becomes "Schritt 1 von 4";
    // without it, the numbers are ignored and the counter reads "Fertig".
    EXPECT_EQ(onboarding::counterText(true, 0, 4), QStringLiteral("Schritt 1 von 4"));
    EXPECT_EQ(onboarding::counterText(false, 4, 4), QStringLiteral("Fertig"));
    const QStringList titles{QStringLiteral("Willkommen bei Quorvel."), QStringLiteral("Melde dich bei Quorvel an."),
                             QStringLiteral("Wo liegen deine Fotos?"),  QStringLiteral("Sichere deine erste Karte."),
                             QStringLiteral("Kopple dein iPhone."),     QStringLiteral("Wohin exportierst du?"),
                             QStringLiteral("Für wen postest du?"),     QStringLiteral("Verbinde Claude."),
                             QStringLiteral("Plan den ersten Post.")};
    // Titles and pictures are collected over the journey's own list and compared as whole lists. A
    // step that is added, dropped or moved therefore fails here until both expected lists are
    // changed too.
    QStringList got;
    QList<std::optional<Illustration>> pictures;
    for (const JourneyStep step : kelvast::allSetupJourneySteps) {
        got << onboarding::pageTitle(step, false);
        pictures << onboarding::illustration(step, false);
    }
    EXPECT_EQ(got, titles);
    // Positions match the title list above, and std::nullopt marks a page without a picture:
    // welcome, account, phone and brand.
    const QList<std::optional<Illustration>> expected{
        std::nullopt,          std::nullopt,        Illustration::laufwerk,
        Illustration::sichern, std::nullopt,        Illustration::uebergeben,
        std::nullopt,          Illustration::guide, Illustration::posten};
    EXPECT_EQ(pictures, expected);
    // With the server running, the Claude page has no picture.
    EXPECT_EQ(onboarding::illustration(JourneyStep::claude, true), std::nullopt);
    // The summary has no step and so no picture either.
    EXPECT_EQ(onboarding::illustration(std::nullopt, false), std::nullopt);
}

TEST(OnboardingFrameTest, SkipIsOfferedOnlyBesideAnActionTheUserMayDecline)
{
    // The rows vary one input at a time. Account with "Code schicken" offers the skip while undone
    // and loses it once done. Card is undone too, but its button is a plain "Weiter", which
    // already goes on, so nothing is left to decline. Welcome and library offer no skip even while
    // undone and with another button.
    const struct {
        JourneyStep step;
        bool done;
        const char* primary;
        bool shows;
    } cases[]{
        {JourneyStep::welcome, false, "Code schicken", false}, {JourneyStep::library, false, "Ordner wählen …", false},
        {JourneyStep::account, true, "Code schicken", false},  {JourneyStep::card, false, "Weiter", false},
        {JourneyStep::account, false, "Code schicken", true},  {JourneyStep::brand, false, "Instagram verbinden", true},
        {JourneyStep::claude, true, "Weiter", false},
    };
    for (const auto& each : cases)
        EXPECT_EQ(onboarding::showsSkip(each.step, each.done, QString::fromUtf8(each.primary)), each.shows)
            << kelvast::toString(each.step).toStdString() << " " << each.primary;
}

TEST_F(OnboardingViewTest, TheStepsFollowTheChoiceOnAFirstRunAndTheModeLater)
{
    ASSERT_NO_FATAL_FAILURE(start());
    makeLibraryReady();
    auto sheet = shown(true);
    // The standard setup gives nine steps, and the summary is not counted among them.
    EXPECT_EQ(sheet->counterLabel()->text(), QStringLiteral("Schritt 1 von 9"));
    EXPECT_FALSE(sheet->backButton()->isVisible());
    EXPECT_FALSE(sheet->skipButton()->isVisible());
    EXPECT_FALSE(sheet->donePill()->isVisible());
    auto* choice = sheet->body()->findChild<WorkSetupChoice*>();
    ASSERT_TRUE(choice);
    // Backup only cuts the journey from nine steps to four. The counter and the trail must both
    // follow while the welcome page stays open.
    choice->toggleBackupOnly();
    EXPECT_EQ(sheet->counterLabel()->text(), QStringLiteral("Schritt 1 von 4"));
    // One mark for each step; the summary gets none.
    EXPECT_EQ(sheet->trailView()->trail().marks.size(), 4);
    // Nothing is stored while the choice is made.
    EXPECT_EQ(model->usageMode(), kelvast::UsageMode::solo);
    // Choosing who the work is for also ends backup only, so the list grows back to nine.
    choice->choose(Who::team);
    EXPECT_EQ(sheet->counterLabel()->text(), QStringLiteral("Schritt 1 von 9"));
    saveGrab(sheet.get(), QStringLiteral("onboarding-welcome"));

    // A later run follows the model's mode, whatever the choice shows.
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    model->setUsageMode(kelvast::UsageMode::backupOnly);
    // Without a focus, a later run would open at its next open step. The focus pins it to the
    // welcome page, so that the position below is known.
    model->windowState().setSetupFocus(JourneyStep::welcome);
    auto later = shown(false);
    EXPECT_EQ(later->position(), 0);
    EXPECT_EQ(later->counterLabel()->text(), QStringLiteral("Schritt 1 von 4"));
    // On a first run a team setup would give nine steps. Here the count has to stay at four,
    // because the list comes from the model's mode.
    later->setSetup(setupOf(Who::team));
    EXPECT_EQ(later->counterLabel()->text(), QStringLiteral("Schritt 1 von 4"));

    // A list that shrinks under the position shows the summary; the position stays.
    model->setUsageMode(kelvast::UsageMode::solo);
    // Index 6 is the brand page in the nine-step list: welcome 0, account 1, library 2, card 3,
    // phone 4, exports 5, brand 6.
    later->go(6);
    ASSERT_EQ(later->currentStep(), JourneyStep::brand);
    // The list drops to four entries under position 6. Since 6 lies past the last step, the sheet
    // has no current step and shows the summary. Code that reads the step at the position must
    // therefore check the range first.
    model->setUsageMode(kelvast::UsageMode::backupOnly);
    EXPECT_EQ(later->position(), 6);
    EXPECT_EQ(later->currentStep(), std::nullopt);
    EXPECT_EQ(later->counterLabel()->text(), QStringLiteral("Fertig"));
    EXPECT_EQ(later->summaryRows().size(), 4);
}

TEST_F(OnboardingViewTest, TheTrailsNextStationIsThePageShownNotAStepLeftOpenBeforeIt)
{
    ASSERT_NO_FATAL_FAILURE(start());
    makeLibraryReady();
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    auto sheet = shown(false);
    const QList<JourneyStep> steps = sheet->steps();
    const qsizetype account = steps.indexOf(JourneyStep::account);
    // The indexes are looked up in the sheet's own list, so the test holds as long as account
    // comes before brand, whatever lies between them.
    const qsizetype brand = steps.indexOf(JourneyStep::brand);
    ASSERT_GE(account, 0);
    ASSERT_GT(brand, account);
    sheet->go(brand);
    ASSERT_EQ(sheet->currentStep(), JourneyStep::brand);
    const TrailView* trail = sheet->trailView();
    // Both marks must be open for the check to mean anything: a trail that simply took the first
    // open step would name account, and only one that follows the shown page names brand.
    ASSERT_EQ(trail->trail().marks.at(account).state, kelvast::Trail::MarkState::open) << "no account yet";
    ASSERT_EQ(trail->trail().marks.at(brand).state, kelvast::Trail::MarkState::open);
    EXPECT_EQ(trail->nextStation(), brand);
    const QList<PaintedElement> stations = trail->accessibleElements();
    // Guards the at() calls below, which must not be given an index past the end.
    ASSERT_GT(stations.size(), brand);
    // The spoken names have to agree with the drawn trail, so "als Nächstes" may stand at the
    // brand station but not at the account station, although that one is open too.
    EXPECT_FALSE(stations.at(account).name.contains(QStringLiteral("als Nächstes")))
        << stations.at(account).name.toStdString();
    EXPECT_TRUE(stations.at(brand).name.contains(QStringLiteral("als Nächstes")))
        << stations.at(brand).name.toStdString();
    // Back on the account page it is the one at hand again.
    sheet->go(account);
    EXPECT_EQ(sheet->trailView()->nextStation(), account);
}

TEST_F(OnboardingViewTest, WithoutALibraryFolderEveryMoveForwardEndsOnTheLibraryPage)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // Puts the sheet back on the account page before each move. Going back to 0 is free even from
    // the library page, and 1 lies before the library, so neither step meets the guard.
    const auto fromAccount = [&](OnboardingView& sheet) {
        sheet.go(0);
        sheet.go(1);
        ASSERT_EQ(sheet.position(), 1);
    };
    auto sheet = shown(true);
    const struct {
        const char* name;
        std::function<void(OnboardingView&)> move;
    } moves[]{
        {"Weiter", [](OnboardingView& s) { s.next(); }},
        {"go card", [](OnboardingView& s) { s.go(3); }},
        {"trail mark",
         [](OnboardingView& s) {
             // Station 7 is the Claude page, well past the library. The click goes through the
             // trail's own mouse handling, so this covers the guard for a path that does not call
             // go() from the test.
             QTest::mouseClick(s.trailView(), Qt::LeftButton, {}, s.trailView()->stationRect(7).center().toPoint());
         }},
        {"summary", [](OnboardingView& s) { s.go(s.steps().size()); }},
    };
    for (const auto& each : moves) {
        ASSERT_NO_FATAL_FAILURE(fromAccount(*sheet));
        each.move(*sheet);
        // From position 1, the targets 2, 3, 7 and 9 all end at 2. The guard moves the target back
        // to the library page instead of refusing the move, so the sheet still travels forward.
        EXPECT_EQ(sheet->currentStep(), JourneyStep::library) << each.name;
        EXPECT_TRUE(sheet->isForward()) << each.name;
    }
    // On the library page: no "Später", no "Überspringen"; going on stays here.
    EXPECT_FALSE(sheet->laterButton()->isVisible());
    EXPECT_FALSE(sheet->skipButton()->isVisible());
    // The target would be 3, which the guard brings back to 2, the page already shown.
    sheet->next();
    EXPECT_EQ(sheet->position(), 2);
    // Back moves are free.
    sheet->backButton()->click();
    EXPECT_EQ(sheet->position(), 1);
    EXPECT_FALSE(sheet->isForward());
    sheet->go(0);
    EXPECT_EQ(sheet->position(), 0);
    // Out of range: nothing.
    sheet->go(-1);
    // The valid targets run from 0 to 9, where 9 is the summary behind the nine steps. A 10 is
    // ignored, not cut down to 9.
    sheet->go(10);
    EXPECT_EQ(sheet->position(), 0);

    // With a folder every target is reached.
    makeLibraryReady();
    // The order mixes jumps forward and back across the library page, the summary included, so
    // that a guard that still held after the folder arrived would show.
    for (qsizetype target : {9, 3, 8, 1, 5, 0, 2, 7}) {
        sheet->go(target);
        EXPECT_EQ(sheet->position(), target);
    }
    sheet->go(10);
    // The last target reached was 7, and the invalid one must leave it there.
    EXPECT_EQ(sheet->position(), 7);
}

TEST_F(OnboardingViewTest, WithoutALibraryFolderTheSheetCannotBeLeft)
{
    ASSERT_NO_FATAL_FAILURE(start());
    auto sheet = shown(true);
    EXPECT_FALSE(sheet->laterButton()->isVisible());
    // Three ways out are tried in turn: the Escape key, closing the window and reject(). Each
    // reaches the dialog by another road, so each has to respect the missing folder.
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->close());
    sheet->reject();
    EXPECT_TRUE(sheet->isVisible());
    // Also covers the jump from the library page itself: 9 is asked for and the sheet is still on
    // the library page.
    sheet->go(2);
    sheet->go(9);
    EXPECT_EQ(sheet->currentStep(), JourneyStep::library);
    // The summary with its disabled "Los geht’s", reached only once a folder is there.
    makeLibraryReady();
    sheet->go(9);
    ASSERT_EQ(sheet->currentStep(), std::nullopt);
    EXPECT_TRUE(sheet->primaryButton()->isEnabled());
    // The folder goes while the summary is on screen. The button has to follow the signal at once,
    // since it was enabled when the page was built.
    services->library->forgetFolder();
    EXPECT_FALSE(sheet->primaryButton()->isEnabled());
    EXPECT_EQ(sheet->primaryButton()->text(), QStringLiteral("Los geht’s"));
    EXPECT_FALSE(sheet->laterButton()->isVisible());
    // Return normally runs the primary button, so the key must respect the disabled state as a
    // click would.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());
    // This flag is written when the sheet is left, so its absence shows that none of the attempts
    // above counted as leaving.
    EXPECT_FALSE(defaults().contains(QStringLiteral("onboardingDone")));
}

TEST_F(OnboardingViewTest, ALaterRunOpensAtTheFocusOrTheNextOpenStepOrTheSummary)
{
    // Signed in and with a folder, the account and library steps are done, which leaves card as
    // the first open step.
    ASSERT_NO_FATAL_FAILURE(start(true));
    makeLibraryReady();
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    // The focus wins and is used once.
    model->windowState().setSetupFocus(JourneyStep::account);
    auto focused = shown(false);
    EXPECT_EQ(focused->currentStep(), JourneyStep::account);
    // Opening the sheet uses the focus up. If it stayed, the next sheet in this test would open on
    // the account page again instead of looking for an open step.
    EXPECT_EQ(model->windowState().setupFocus(), std::nullopt);
    // The account step is done, so the page shows the pill and has nothing left to skip.
    EXPECT_TRUE(focused->donePill()->isVisible());
    EXPECT_FALSE(focused->skipButton()->isVisible());
    focused->hide();

    // Without a focus: the first open step that was not skipped …
    model->journey().setSetupSkipped({JourneyStep::card});
    auto next = shown(false);
    // Card is open but skipped, so the search passes over it and stops at phone.
    EXPECT_EQ(next->currentStep(), JourneyStep::phone);
    next->hide();
    // … or the first open one when every open step was skipped.
    model->setWorkSetup(setupOf(Who::alone, true));
    model->journey().setSetupSkipped({JourneyStep::card});
    auto allSkipped = shown(false);
    // In backup-only mode card is the one step still open, and it is skipped. The first search
    // finds nothing, so the second, which ignores the skips, returns card.
    EXPECT_EQ(allSkipped->currentStep(), JourneyStep::card);
    allSkipped->hide();
    // Everything done: the summary, "Alles bereit.".
    model->setSetupCardSecured(true);
    auto done = shown(false);
    EXPECT_EQ(done->currentStep(), std::nullopt);
    // The summary's position equals the number of steps, here four instead of nine.
    EXPECT_EQ(done->position(), 4);
    EXPECT_EQ(done->titleLabel()->text(), QStringLiteral("Alles bereit."));
    EXPECT_EQ(done->summaryRows().size(), 4);
    saveGrab(done.get(), QStringLiteral("onboarding-summary-complete"));

    // A first run stays on the welcome page and clears the focus too.
    model->windowState().setSetupFocus(JourneyStep::account);
    auto first = shown(true);
    // Every step is done and a focus is set, yet a first run opens at 0: neither the focus nor the
    // search applies to it.
    EXPECT_EQ(first->position(), 0);
    EXPECT_EQ(model->windowState().setupFocus(), std::nullopt);
}

TEST_F(OnboardingViewTest, SkippingAndTheSetupAreStoredAtOnceAndOnlyWhenTheyChange)
{
    // A stored list with a value no step has keeps only the known ones.
    defaults().setArray(kelvast::SetupJourney::skippedKey(),
                        {QStringLiteral("phone"), QStringLiteral("gibtsnicht"), QStringLiteral("brand")});
    // The skipped list was stored above, before the model exists, because the test is about what
    // the model reads on being built.
    ASSERT_NO_FATAL_FAILURE(start());
    makeLibraryReady();
    EXPECT_EQ(model->journey().setupSkipped(), (std::set<JourneyStep>{JourneyStep::phone, JourneyStep::brand}));
    auto sheet = shown(true);
    // Collects the key of every write from here on. It is connected after the sheet was shown, so
    // what setup and opening may have stored is not in the list.
    QStringList written;
    QObject::connect(&defaults(), &kelvast::platform::Defaults::changed, sheet.get(),
                     [&written](const QString& key) { written << key; });

    // Leaving the welcome page with the choice unchanged writes nothing.
    sheet->next();
    ASSERT_EQ(sheet->position(), 1);
    EXPECT_TRUE(written.isEmpty()) << written.join(',').toStdString();
    // The mode counts as confirmed although nothing was written: leaving the page confirms it, and
    // the write happens only for a change.
    EXPECT_TRUE(sheet->modeConfirmed());

    // Skipping writes the whole set, sorted, at once.
    ASSERT_TRUE(sheet->skipButton()->isVisible());
    sheet->skipButton()->click();
    // The list must hold this one key once, so a second write or a write to another key would fail
    // too.
    EXPECT_EQ(written, QStringList{kelvast::SetupJourney::skippedKey()});
    // Account joins phone and brand, which were read at the start. The unknown entry is gone from
    // the stored list, because the set is written from the known steps alone.
    EXPECT_EQ(defaults().array(kelvast::SetupJourney::skippedKey()),
              std::optional(QVariantList{QStringLiteral("account"), QStringLiteral("brand"), QStringLiteral("phone")}));
    EXPECT_EQ(sheet->position(), 2);
    // A step passed done is not recorded; one passed undone is.
    written.clear();
    // Calls advance() directly with both values of its flag, so the step does not really have to
    // be done.
    sheet->advance(JourneyStep::library, true);
    EXPECT_TRUE(written.isEmpty());
    sheet->advance(JourneyStep::card, false);
    EXPECT_TRUE(model->journey().setupSkipped().contains(JourneyStep::card));
    EXPECT_EQ(written, QStringList{kelvast::SetupJourney::skippedKey()});

    // A changed choice is stored when the welcome page is left.
    sheet->go(0);
    sheet->setSetup(setupOf(Who::team));
    // Cleared after setSetup(), so that what is found below comes from leaving the page and not
    // from making the choice.
    written.clear();
    sheet->go(1);
    // Asks whether the key is among the writes, since a change of setup may store other keys along
    // with it.
    EXPECT_TRUE(written.contains(kelvast::WorkSetup::defaultsKey())) << written.join(',').toStdString();
    EXPECT_EQ(model->usageMode(), kelvast::UsageMode::team);
}

TEST_F(OnboardingViewTest, LaterCommitsTheChoiceOnAFirstRunAndOnALaterRunOnlyFromTheWelcomePage)
{
    ASSERT_NO_FATAL_FAILURE(start());
    makeLibraryReady();
    // Read as: first run or not, the page it is left from, and whether the choice reaches the
    // model. The one case that must not commit is a later run left from another page than welcome.
    const struct {
        bool firstRun;
        qsizetype from;
        bool commits;
    } cases[]{{true, 0, true}, {true, 3, true}, {false, 0, true}, {false, 3, false}};
    for (const auto& each : cases) {
        // The earlier round may have stored the choice and has set the done flag. Both are put
        // back, so that the checks below speak for this round alone.
        model->setWorkSetup(kelvast::WorkSetup::standard());
        defaults().remove(QStringLiteral("onboardingDone"));
        model->windowState().setSetupFocus(JourneyStep::welcome);
        auto sheet = shown(each.firstRun);
        // Chosen on the welcome page, then the page is changed without leaving it.
        sheet->setSetup(setupOf(Who::both));
        if (each.from != 0) {
            // Through the trail, so that nothing is committed on the way: the
            // choice is put back on the welcome page after the move.
            sheet->go(each.from);
            // go() has just left the welcome page and stored the choice. Without this reset, the
            // last case would find the new setup in the model and fail although "Später" had
            // committed nothing.
            model->setWorkSetup(kelvast::WorkSetup::standard());
            sheet->setSetup(setupOf(Who::both));
        }
        QSignalSpy accepted(sheet.get(), &QDialog::accepted);
        ASSERT_TRUE(sheet->laterButton()->isVisible());
        QTest::keyClick(sheet.get(), Qt::Key_Escape);
        // Escape leaves by way of accepted, not rejected, so code that waits for the sheet to end
        // must listen for that signal.
        EXPECT_EQ(accepted.count(), 1);
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(defaults().boolean(QStringLiteral("onboardingDone")), true);
        EXPECT_EQ(model->workSetup() == setupOf(Who::both), each.commits) << each.firstRun << " from " << each.from;
    }
}

TEST_F(OnboardingViewTest, TheTeamWishOpensItsSheetOnlyAfterTheSheetClosed)
{
    // A sheet opens only for team work outside backup only. Creating a team while signed in leads
    // to the new-team sheet. Creating or joining while signed out leads to the account sheet
    // first. Joining while signed in opens nothing, and neither does "later" or no answer.
    const struct {
        Who who;
        bool backupOnly;
        std::optional<TeamIntent> intent;
        bool signedIn;
        std::optional<SetupSheet> opens;
    } cases[]{
        {Who::alone, false, TeamIntent::create, false, std::nullopt},
        {Who::team, true, TeamIntent::create, false, std::nullopt},
        {Who::team, false, std::nullopt, false, std::nullopt},
        {Who::team, false, TeamIntent::later, false, std::nullopt},
        {Who::team, false, TeamIntent::join, true, std::nullopt},
        {Who::team, false, TeamIntent::join, false, SetupSheet::account()},
        {Who::both, false, TeamIntent::create, false, SetupSheet::account()},
        {Who::team, false, TeamIntent::create, true, SetupSheet::newTeam()},
    };
    for (const auto& each : cases) {
        const std::string label = std::to_string(int(each.who)) + (each.backupOnly ? " backup" : "") + " intent "
            + (each.intent ? toString(*each.intent).toStdString() : "none") + (each.signedIn ? " signed in" : "");
        // A fresh model for each case, so that no sheet request from the round before is left in
        // the window state.
        ASSERT_NO_FATAL_FAILURE(start(each.signedIn));
        makeLibraryReady();
        auto sheet = shown(true);
        // A short delay keeps the test quick, yet still leaves a gap between closing and opening
        // that the checks can see.
        sheet->setFollowUpDelay(30);
        sheet->setSetup(setupOf(each.who, each.backupOnly));
        if (each.intent)
            sheet->setTeamIntent(*each.intent);
        // Begins as true, the failing value, so the check below can pass only if the signal came
        // and found the sheet hidden.
        bool visibleWhenSet = true;
        int sets = 0;
        QObject::connect(&model->windowState(), &WindowState::setupSheetChanged, model.get(), [&] {
            ++sets;
            visibleWhenSet = sheet->isVisible();
        });
        // The list has nine or four steps depending on the setup, so the summary is addressed by
        // the size and not by a fixed number.
        sheet->go(sheet->steps().size());
        ASSERT_EQ(sheet->currentStep(), std::nullopt) << label;
        ASSERT_EQ(sheet->primaryButton()->text(), QStringLiteral("Los geht’s"));
        sheet->primaryButton()->click();
        EXPECT_FALSE(sheet->isVisible()) << label;
        // Nothing opens while the sheet goes.
        EXPECT_EQ(sets, 0) << label;
        if (each.opens) {
            ASSERT_TRUE(waitFor([&] { return sets > 0; })) << label;
            EXPECT_EQ(model->windowState().setupSheet(), each.opens) << label;
            EXPECT_FALSE(visibleWhenSet) << label;
        } else {
            // A later action with the same delay runs after any follow-up would have.
            bool after = false;
            // Gives the negative cases an end to wait for: timers with the same delay run in the
            // order they were started, so once this one has fired, an unwanted follow-up would
            // already have been counted.
            sheet->afterSheetCloses([&after] { after = true; });
            ASSERT_TRUE(waitFor([&] { return after; })) << label;
            EXPECT_EQ(sets, 0) << label;
            EXPECT_EQ(model->windowState().setupSheet(), std::nullopt) << label;
        }
        sheet.reset();
    }
}

TEST_F(OnboardingViewTest, TheFollowUpRunsAfterTheSheetIsGone)
{
    ASSERT_NO_FATAL_FAILURE(start());
    auto sheet = std::make_unique<OnboardingView>(true, model->setupFaces(), &model->cardRoad(), &model->pairing());
    sheet->setFollowUpDelay(20);
    bool ran = false;
    sheet->afterSheetCloses([&ran] { ran = true; });
    // The sheet is destroyed while the action is still pending. The delayed call must therefore
    // not hang on the sheet's lifetime, nor touch the sheet when it runs.
    sheet.reset();
    EXPECT_TRUE(waitFor([&] { return ran; }));
}

TEST_F(OnboardingViewTest, KeysGoBackRunThePrimaryButtonAndLeaveTextFieldsTheirCursor)
{
    ASSERT_NO_FATAL_FAILURE(start());
    makeLibraryReady();
    auto sheet = shown(true);
    // On the first page there is nothing to go back to, so the key must leave the position at 0.
    QTest::keyClick(sheet.get(), Qt::Key_Left);
    EXPECT_EQ(sheet->position(), 0);
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    ASSERT_EQ(sheet->currentStep(), JourneyStep::account);
    auto* account = qobject_cast<JourneyAccountStep*>(sheet->stepView());
    ASSERT_TRUE(account && account->emailField());
    QLineEdit* field = account->emailField()->field();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("ana@x.de"));
    // The address has 8 characters, so the cursor stands at 8 after typing and at 7 after this
    // key. The page must not move, which shows that the field used the key up.
    QTest::keyClick(field, Qt::Key_Left);
    EXPECT_EQ(field->cursorPosition(), 7);
    EXPECT_EQ(sheet->position(), 1);
    // The typed text reaches the sheet at once, not when the page is left, which lets it outlive
    // the page.
    EXPECT_EQ(sheet->email, QStringLiteral("ana@x.de"));
    // Takes the focus out of the text field, after which the same key means going back again.
    sheet->setFocus();
    QTest::keyClick(sheet.get(), Qt::Key_Left);
    EXPECT_EQ(sheet->position(), 0);
}

TEST_F(OnboardingViewTest, PagesSlideInOrOnlyFadeUnderReduceMotionAndAreAnnounced)
{
    ASSERT_NO_FATAL_FAILURE(start());
    makeLibraryReady();
    auto sheet = shown(true);
    // Created after the sheet is shown, so the list begins with the first page change and index 0
    // belongs to it.
    Announcements heard;
    sheet->setProblem(QStringLiteral("Keine Verbindung."));
    EXPECT_TRUE(sheet->problemLabel()->isVisibleTo(sheet.get()));
    sheet->next();
    // A problem belongs to the page it arose on, so changing the page clears both the value and
    // its label.
    EXPECT_EQ(sheet->problem(), std::nullopt);
    EXPECT_FALSE(sheet->problemLabel()->isVisibleTo(sheet.get()));
    EXPECT_TRUE(sheet->lastTransitionSlides());
    EXPECT_EQ(sheet->lastTransitionMs(), Motion::smooth.durationMs());
    // Read directly after next(), with no waiting in between, so the transition is still running
    // and the old page is still there as a label named "leavingPage".
    EXPECT_TRUE(sheet->isTransitioning());
    EXPECT_TRUE(sheet->findChild<QLabel*>(QStringLiteral("leavingPage")));
    ASSERT_EQ(heard.texts, QStringList{QStringLiteral("Schritt 2 von 9: Melde dich bei Quorvel an.")});
    // value() gives a null pointer for an empty list, where at() would stop the whole test
    // program.
    EXPECT_EQ(heard.carriers.value(0), sheet.get());
    EXPECT_EQ(sheet->titleLabel()->accessibleName(), QStringLiteral("Schritt 2 von 9: Melde dich bei Quorvel an."));
    EXPECT_TRUE(waitFor([&] { return !sheet->isTransitioning(); }));
    // The leaving page goes a moment after the transition has ended.
    EXPECT_TRUE(waitFor([&] { return !sheet->findChild<QLabel*>(QStringLiteral("leavingPage")); }));

    // Switched on only after the first transition is over, so that the sheet is not caught between
    // two kinds of motion.
    ReduceMotion::setOn(true);
    sheet->go(9);
    // Under reduced motion there is still a transition with a length of its own; only the sliding
    // is gone. The announcement must come as before.
    EXPECT_FALSE(sheet->lastTransitionSlides());
    EXPECT_EQ(sheet->lastTransitionMs(), Motion::reducedMs);
    EXPECT_EQ(heard.texts.value(1), QStringLiteral("Fürs Erste bereit."));
    EXPECT_TRUE(waitFor([&] { return !sheet->isTransitioning(); }));
    saveGrab(sheet.get(), QStringLiteral("onboarding-summary"));
}

TEST_F(OnboardingViewTest, TheSummaryListsTheStepsAndEachRowJumpsToItsStep)
{
    ASSERT_NO_FATAL_FAILURE(start());
    makeLibraryReady();
    // Account is open because nobody is signed in, so marking it as skipped gives the summary a
    // row in each of three states.
    model->journey().setSetupSkipped({JourneyStep::account});
    auto sheet = shown(true);
    sheet->go(9);
    const QList<JourneySummaryRow*> rows = sheet->summaryRows();
    // Has to stop the test on a mismatch, as the checks below reach into the list by index.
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
    EXPECT_EQ(rows[0]->state(), kelvast::SetupJourney::State::done);
    EXPECT_EQ(rows[1]->state(), kelvast::SetupJourney::State::skipped);
    EXPECT_EQ(rows[2]->state(), kelvast::SetupJourney::State::done);
    EXPECT_EQ(rows[3]->state(), kelvast::SetupJourney::State::open);
    // The skipped account and the open card are enough for the provisional wording; "Alles
    // bereit." needs every step done.
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("Fürs Erste bereit."));
    EXPECT_FALSE(sheet->skipButton()->isVisible());
    EXPECT_FALSE(sheet->donePill()->isVisible());
    EXPECT_LE(sheet->findChild<QWidget*>(QStringLiteral("summaryRows"))->width(), 560);
    // Rows are in step order, so row 4 leads to position 4, the phone page.
    rows[4]->click();
    EXPECT_EQ(sheet->currentStep(), JourneyStep::phone);
}

TEST_F(OnboardingViewTest, TheJourneysStepViewsAreTheBodiesOfTheirPages)
{
    ASSERT_NO_FATAL_FAILURE(start());
    makeLibraryReady();
    auto sheet = shown(true);
    sheet->next();
    // Signed out, without card, brand or server: each page's own button, and
    // "Überspringen" beside every button but a plain "Weiter".
    const struct {
        JourneyStep step;
        std::function<bool(QWidget*)> is;
        const char* primary;
        bool skips;
    } pages[]{
        {JourneyStep::account, [](QWidget* w) { return qobject_cast<JourneyAccountStep*>(w) != nullptr; },
         "Code schicken", true},
        {JourneyStep::library, [](QWidget* w) { return qobject_cast<LibraryChoiceStep*>(w) != nullptr; }, "Weiter",
         false},
        {JourneyStep::card, [](QWidget* w) { return qobject_cast<JourneyCardStep*>(w) != nullptr; }, "Weiter", false},
        {JourneyStep::phone, [](QWidget* w) { return qobject_cast<JourneyPhoneStep*>(w) != nullptr; }, "Code kopieren",
         true},
        {JourneyStep::exports, [](QWidget* w) { return qobject_cast<ExportFolderStep*>(w) != nullptr; },
         "Export-Ordner nehmen", true},
        {JourneyStep::brand, [](QWidget* w) { return qobject_cast<JourneyBrandStep*>(w) != nullptr; }, "Marke anlegen",
         true},
        {JourneyStep::claude, [](QWidget* w) { return qobject_cast<JourneyClaudeStep*>(w) != nullptr; },
         "Claude verbinden", true},
        {JourneyStep::postPlan, [](QWidget* w) { return qobject_cast<JourneyPostPlanStep*>(w) != nullptr; },
         "Zum Postplan", true},
    };
    // Visits the pages in journey order and compares the sheet with the catalogue functions, so
    // titles and pictures are not spelled out a second time here. The library page shows "Weiter"
    // because its folder is already there.
    for (const auto& page : pages) {
        const qsizetype index = sheet->steps().indexOf(page.step);
        sheet->go(index);
        ASSERT_EQ(sheet->currentStep(), page.step);
        EXPECT_TRUE(page.is(sheet->stepView())) << kelvast::toString(page.step).toStdString();
        EXPECT_EQ(sheet->titleLabel()->text(), onboarding::pageTitle(page.step, false));
        EXPECT_EQ(sheet->primaryButton()->text(), QString::fromUtf8(page.primary));
        EXPECT_EQ(sheet->skipButton()->isVisible(), page.skips) << kelvast::toString(page.step).toStdString();
        EXPECT_EQ(sheet->counterLabel()->text(), QStringLiteral("Schritt %1 von 9").arg(index + 1));
        // The view must be null exactly when the catalogue names no picture, so this checks both
        // directions.
        EXPECT_EQ(sheet->illustrationView() != nullptr, onboarding::illustration(page.step, false).has_value());
    }
    // The account page keeps what was typed.
    sheet->go(1);
    auto* account = qobject_cast<JourneyAccountStep*>(sheet->stepView());
    QTest::keyClicks(account->emailField()->field(), QStringLiteral("ana@x.de"));
    sheet->go(2);
    sheet->go(1);
    // Fetched again instead of using the old pointer, which belongs to the page that was left. The
    // text survives because the sheet holds it, not the step view.
    account = qobject_cast<JourneyAccountStep*>(sheet->stepView());
    ASSERT_TRUE(account);
    EXPECT_EQ(account->emailField()->text(), QStringLiteral("ana@x.de"));
    // Waits until the old page is out of the way, so the picture shows the settled page.
    EXPECT_TRUE(waitFor([&] { return !sheet->isTransitioning(); }));
    saveGrab(sheet.get(), QStringLiteral("onboarding-account"));
}

TEST_F(OnboardingViewTest, TheWelcomePageAsksAboutATeamOnlyForTeamWork)
{
    ASSERT_NO_FATAL_FAILURE(start());
    makeLibraryReady();
    auto sheet = shown(true);
    const struct {
        Who who;
        bool backupOnly;
        bool clients;
        bool asked;
    } cases[]{{Who::alone, false, false, false},
              {Who::team, false, false, true},
              {Who::both, false, true, true},
              {Who::team, true, false, false}};
    for (const auto& each : cases) {
        kelvast::WorkSetup setup = setupOf(each.who, each.backupOnly);
        // Whether clients are among the kinds is separate from who does the work. The case sets it
        // by hand to check that the team question takes its wording flag from the kinds.
        if (each.clients)
            setup.kinds.insert(kelvast::WorkSetup::Kind::clients);
        sheet->setSetup(setup);
        // The step must be absent, not merely hidden, when it is not asked for. That is why the
        // round ends here for those cases: there is nothing to call.
        ASSERT_EQ(sheet->teamStep() != nullptr, each.asked) << int(each.who);
        if (!each.asked)
            continue;
        EXPECT_EQ(sheet->teamStep()->forClients(), each.clients);
        // The first card stands for creating a team, and a click on it must reach the sheet's own
        // intent.
        QTest::mouseClick(sheet->teamStep()->cards()[0], Qt::LeftButton);
        EXPECT_EQ(sheet->teamIntent(), TeamIntent::create);
    }
    // The last case above was backup only and removed the question, so this also checks that it
    // comes back.
    sheet->setSetup(setupOf(Who::team));
    ASSERT_TRUE(sheet->teamStep());
    // The choice shows the setup the sheet holds.
    auto* choice = sheet->body()->findChild<WorkSetupChoice*>();
    ASSERT_TRUE(choice);
    // The cards show the setup given to the sheet from outside, not just clicks made on them:
    // index 1 is team, index 0 alone.
    EXPECT_TRUE(choice->whoCards()[1]->isSelected());
    EXPECT_FALSE(choice->whoCards()[0]->isSelected());
    // The question can lie below the visible part of the page, so it is scrolled into view, and
    // the trail is given time to come to rest before the picture is taken.
    sheet->pageArea()->ensureWidgetVisible(sheet->teamStep());
    EXPECT_TRUE(waitFor([&] { return !sheet->trailView()->isAnimating(); }));
    saveGrab(sheet.get(), QStringLiteral("onboarding-welcome-team"));
}

} // namespace quorvel::testing
