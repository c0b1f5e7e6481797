// The onboarding's step pages offscreen over real stores and a fake maker
// service: which button each page shows, when it may be pressed, what it
// calls and stores, and where the sheet goes afterwards.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AutomationService/AutomationService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/CardRoad/CardSession.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Onboarding/OnboardingView.h"
#include "Quorvel/SetupJourney/JourneySteps.h"
#include "Quorvel/SetupSteps/LibraryChoiceStep.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "Quorvel/tests/AccountTestSupport.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "platform/Defaults.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QTcpServer>
#include <QTest>

namespace quorvel::testing {

namespace detail_onboardingstepstest {

using StepsStep = kelvast::SetupJourney::Step;

class StepsLibrary : public ReadyLibrary {};

// Keeps raw pointers to the library store and volume monitor it hands out, so a test can drive
// them after their ownership has passed on. Both pointers are null until the matching factory has
// run, and neither keeps its object alive.
class StepsServices : public AppServices {
public:
    StepsLibrary* library = nullptr;
    // Shared with the account model built in makeAccount(), so the answers a test queues here are
    // the ones that model gets.
    std::shared_ptr<FakeAccountService> maker = std::make_shared<FakeAccountService>();
    std::optional<kelvast::MorvaneAccountSession> session;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<StepsLibrary>();
        library = made.get();
        return made;
    }
    std::unique_ptr<kelvast::MorvaneAccountModel> makeAccount() override { return makeFakeAccount(maker, session); }
    SetVolumesMonitor* monitor = nullptr;
    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override
    {
        auto made = std::make_unique<SetVolumesMonitor>();
        monitor = made.get();
        return made;
    }
};

} // namespace detail_onboardingstepstest

using namespace detail_onboardingstepstest;

// Builds one AppModel over the fake services for each test, with a library folder already in use.
// The sheet is not made here: each test opens it through openAt(), some more than once.
class OnboardingStepsTest : public KeychainAppTest {
protected:
    void SetUp() override
    {
        KeychainAppTest::SetUp();
        registerTestFonts();
        // The switch is global and outlives the fixture, so TearDown() turns it off again.
        ReduceMotion::setOn(true);
        services = std::make_unique<StepsServices>();
        // The model holds the services by plain pointer, so they are made before it. Its
        // constructor must also have asked for the library store, since services->library is used
        // just below.
        model = std::make_unique<AppModel>(services.get());
        library = tempPath(QStringLiteral("Bibliothek"));
        QDir().mkpath(library);
        // The folder exists on disk before the library is declared ready with it. The two signals
        // are then emitted by hand so that listeners learn of the change.
        services->library->ready(library, 1);
        emit services->library->stateChanged();
        emit services->library->folderChanged();
    }
    void TearDown() override
    {
        // The order matters: the sheet points into the model's card road and pairing, and the
        // model points at the services, so each goes before what it depends on.
        sheet.reset();
        ReduceMotion::setOn(false);
        model.reset();
        services.reset();
        KeychainAppTest::TearDown();
    }
    /// A later run of the sheet, opened at `step`.
    void openAt(StepsStep step)
    {
        sheet.reset();
        // The focus is set before the sheet is built, because the new sheet picks its first page
        // from it; the last assertion here checks that it did.
        model->windowState().setSetupFocus(step);
        sheet = std::make_unique<OnboardingView>(false, model->setupFaces(), &model->cardRoad(), &model->pairing());
        // A short delay keeps the tests quick. The card test raises it where it has to look at the
        // state before the follow-up.
        sheet->setFollowUpDelay(10);
        sheet->show();
        // skips() and done() rest on isVisible(), which is true only for widgets inside a shown
        // window, so the sheet really has to be on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        ASSERT_EQ(sheet->currentStep(), step);
    }
    QString primary() const { return sheet->primaryButton()->text(); }
    bool primaryEnabled() const { return sheet->primaryButton()->isEnabled(); }
    bool skips() const { return sheet->skipButton()->isVisible(); }
    // The pill pointer may be null, so it is tested before its visibility.
    bool done() const { return sheet->donePill() && sheet->donePill()->isVisible(); }

    std::unique_ptr<StepsServices> services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<OnboardingView> sheet;
    QString library;
};

TEST_F(OnboardingStepsTest, TheAccountPageSendsTheCodeSignsInAndEmptiesARefusedCode)
{
    openAt(StepsStep::account);
    // Empty text and "ana" keep the button off, while "a@b" is already enough: no dot is needed
    // after the at sign.
    const struct {
        const char* email;
        bool enabled;
    } addresses[] = {{"", false}, {"ana", false}, {"a@b", true}, {"ana@example.de", true}};
    for (const auto& each : addresses) {
        sheet->email = QString::fromUtf8(each.email);
        // The fields are set directly, not typed, so refresh() is what brings the button in line
        // with them.
        sheet->refresh();
        EXPECT_EQ(primary(), QStringLiteral("Code schicken")) << each.email;
        EXPECT_EQ(primaryEnabled(), each.enabled) << each.email;
        EXPECT_TRUE(skips()) << each.email;
    }

    // The code goes out; the sheet is busy until the answer.
    services->maker->answer(FakeAccountService::sendCode, FakeAccountService::Answer::ok("{}"));
    // The answer is held back so that the busy state can be checked at leisure; it arrives only
    // after release().
    services->maker->hold();
    sheet->primaryButton()->click();
    EXPECT_TRUE(sheet->isBusy());
    EXPECT_FALSE(primaryEnabled());
    services->maker->release();
    // The pending address turns the page from asking for an email to asking for the code, so the
    // wait covers it as well as the end of the busy state.
    ASSERT_TRUE(waitFor([&] { return !sheet->isBusy() && model->account().pendingEmail().has_value(); }));
    EXPECT_EQ(primary(), QStringLiteral("Anmelden"));
    // The button counts characters only: five and seven are refused, six pass. "12a456" therefore
    // enables it although it holds a letter, and stands last so that the click after the loop
    // sends it.
    const struct {
        const char* code;
        bool enabled;
    } codes[] = {{"12345", false}, {"123456", true}, {"1234567", false}, {"12a456", true}};
    for (const auto& each : codes) {
        sheet->code = QString::fromUtf8(each.code);
        sheet->refresh();
        EXPECT_EQ(primaryEnabled(), each.enabled) << each.code;
    }

    // Six characters with a letter: refused by the account, and typed again.
    sheet->primaryButton()->click();
    ASSERT_TRUE(waitFor([&] { return !sheet->isBusy() && sheet->code.isEmpty(); }));
    EXPECT_EQ(model->account().problem(), QStringLiteral("Der Code hat sechs Ziffern."));
    // The sheet's own code and the one shown in the page are separate, so both are checked for
    // being empty. The cast gives null if another page is showing.
    auto* view = qobject_cast<JourneyAccountStep*>(sheet->stepView());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->code().isEmpty());
    EXPECT_EQ(primary(), QStringLiteral("Anmelden"));
    EXPECT_EQ(sheet->currentStep(), StepsStep::account);

    // The right code signs in; the page stays, done, with "Weiter".
    services->maker->answer(FakeAccountService::signIn,
                            FakeAccountService::signedInAs(QStringLiteral("u1"), QStringLiteral("ana@example.de")));
    // Signing in uses a token answer besides the sign-in answer, so both are queued before the
    // click.
    services->maker->answer(FakeAccountService::token, FakeAccountService::tokenAnswer());
    sheet->code = QStringLiteral("123456");
    sheet->refresh();
    sheet->primaryButton()->click();
    ASSERT_TRUE(waitFor([&] { return model->account().isSignedIn() && !sheet->isBusy(); }));
    EXPECT_EQ(sheet->currentStep(), StepsStep::account);
    EXPECT_EQ(primary(), QStringLiteral("Weiter"));
    EXPECT_TRUE(done());
    EXPECT_FALSE(skips());
    saveGrab(sheet.get(), QStringLiteral("onboarding-step-account"));
}

TEST_F(OnboardingStepsTest, TheLibraryPageTakesAnotherFolderAndMovesOn)
{
    openAt(StepsStep::library);
    // The library in use is proposed: nothing to take.
    ASSERT_TRUE(sheet->library().has_value());
    EXPECT_EQ(sheet->library()->url, library);
    EXPECT_EQ(primary(), QStringLiteral("Weiter"));
    EXPECT_FALSE(skips());
    auto* choice = qobject_cast<LibraryChoiceStep*>(sheet->stepView());
    ASSERT_NE(choice, nullptr);
    EXPECT_FALSE(choice->isSearching());
    EXPECT_TRUE(choice->found().isEmpty());

    const QString other = tempPath(QStringLiteral("SSD/Fotos"));
    QDir().mkpath(other);
    // Stands in for the user picking a folder. The pending choice takes the place of the library
    // in use as the sheet's proposal, which changes the button's text.
    choice->setPending(PendingLibrary{other, QStringLiteral("Fotos"), QStringLiteral("SSD")});
    EXPECT_EQ(sheet->library()->url, other);
    EXPECT_EQ(primary(), QStringLiteral("Als Bibliothek nehmen"));
    // The position is compared with its own earlier value, so the check holds wherever this page
    // stands in the sequence.
    const qsizetype at = sheet->position();
    sheet->primaryButton()->click();
    ASSERT_TRUE(waitFor([&] { return services->library->folder() == other; }));
    EXPECT_EQ(sheet->position(), at + 1);
}

TEST_F(OnboardingStepsTest, TheExportPageMakesTheSuggestedFolderOrPassesUndone)
{
    openAt(StepsStep::exports);
    // Outside the home folder only the folder itself is made, beside folders that are there.
    QDir().mkpath(tempPath(QStringLiteral("Bilder")));
    const QString suggested = tempPath(QStringLiteral("Bilder/Exporte"));
    sheet->setExportFolder(suggested);
    EXPECT_EQ(primary(), QStringLiteral("Export-Ordner nehmen"));
    EXPECT_TRUE(skips());
    EXPECT_FALSE(done());
    // Nothing is waited for on this page: the folder, the stored setting and the move to the next
    // page must all be there when click() returns.
    const qsizetype at = sheet->position();
    sheet->primaryButton()->click();
    EXPECT_EQ(sheet->problem(), std::nullopt);
    EXPECT_TRUE(QFileInfo(suggested).isDir());
    EXPECT_EQ(model->workflow().exportFolder(), suggested);
    EXPECT_EQ(sheet->position(), at + 1);

    // Back on the page the folder in use is the proposal: "Weiter", done.
    sheet->go(at);
    EXPECT_EQ(primary(), QStringLiteral("Weiter"));
    EXPECT_TRUE(done());
    EXPECT_FALSE(skips());

    // Without a proposal and without a folder the page is passed as skipped.
    model->workflow().setExportFolder(std::nullopt);
    // The stored folder is cleared first and the proposal second; with either left, the page would
    // still have a folder to offer.
    sheet->setExportFolder(std::nullopt);
    EXPECT_EQ(primary(), QStringLiteral("Weiter"));
    sheet->primaryButton()->click();
    EXPECT_TRUE(model->journey().setupSkipped().contains(StepsStep::exports));
}

TEST_F(OnboardingStepsTest, TheCardPageOffersTheFirstCardWithFilesAndOpensItsSheetAfterTheSheet)
{
    // Builds a mounted card with the given number of photos: 3 gives IMG_0.JPG to IMG_2.JPG. With
    // 0 the card still carries a scan result, only one without items.
    const auto stepsCard = [](const QString& name, int recordings) {
        kelvast::CameraCard scanned;
        for (int i = 0; i < recordings; ++i) {
            kelvast::CardItem item;
            item.path = *kelvast::RelativePath::make(QStringLiteral("DCIM/100/IMG_%1.JPG").arg(i));
            item.kind = kelvast::MediaKind::photo;
            item.size = 1000;
            scanned.items.append(item);
        }
        // Path and identifier are derived from the name, so two cards with different names stay
        // distinct, such as UUID-LEER and UUID-EOS.
        return MountedVolume{QStringLiteral("/media/u/") + name,
                             name,
                             QStringLiteral("UUID-") + name,
                             false,
                             scanned,
                             std::nullopt,
                             std::nullopt};
    };

    // No card: "Weiter" passes the page as skipped.
    openAt(StepsStep::card);
    EXPECT_EQ(primary(), QStringLiteral("Weiter"));
    EXPECT_FALSE(skips());
    sheet->primaryButton()->click();
    EXPECT_TRUE(model->journey().setupSkipped().contains(StepsStep::card));

    // The card road's own wizard would open the sheet as soon as a card's
    // comparison ends; here only the onboarding's offer opens it.
    kelvast::platform::Defaults::standard().setBool(QStringLiteral("wizardOnCard"), false);
    // Two cards, the first without files: the second is offered.
    services->monitor->setVolumes({stepsCard(QStringLiteral("LEER"), 0), stepsCard(QStringLiteral("EOS"), 3)});
    services->monitor->rescan();
    // The sheet is opened only once both sessions exist, so that the page has cards to choose
    // from.
    ASSERT_TRUE(waitFor([&] { return model->cardRoad().cardSessions().size() == 2; }));
    openAt(StepsStep::card);
    EXPECT_EQ(primary(), QStringLiteral("Karte sichern …"));
    EXPECT_TRUE(skips());
    const QList<CardSession*> sessions = model->cardRoad().cardSessions();
    QStringList names;
    for (CardSession* session : sessions)
        names << session->volume.name;
    // The order is asserted because the offered card is then taken by index: sessions.at(1) must
    // be EOS.
    ASSERT_EQ(names, (QStringList{"LEER", "EOS"}));
    CardSession* offered = sessions.at(1);
    // Raised from the 10 set in openAt(), so that the check for no card sheet right after the
    // click runs before the follow-up.
    sheet->setFollowUpDelay(300);
    sheet->primaryButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(kelvast::platform::Defaults::standard().boolean(QStringLiteral("onboardingDone")).value_or(false));
    // The card sheet opens only after the onboarding has gone, over the window.
    EXPECT_EQ(model->cardRoad().cardSheet(), nullptr);
    ASSERT_TRUE(waitFor([&] { return model->cardRoad().cardSheet() == offered; }));

    // A card taken out in between opens nothing.
    model->cardRoad().setCardSheet(nullptr);
    openAt(StepsStep::card);
    ASSERT_EQ(primary(), QStringLiteral("Karte sichern …"));
    sheet->setFollowUpDelay(300);
    sheet->primaryButton()->click();
    // The card goes before the follow-up can fire: the posted calls that
    // carry the monitor's news are delivered without letting any timer run,
    // so a loaded machine cannot fire the follow-up first.
    services->monitor->setVolumes({});
    emit services->monitor->scanApplied({});
    // One delivered call may post another, so several turns are allowed. The loop stops as soon as
    // the sessions are gone, and the limit of ten keeps a failure from hanging the test.
    for (int turn = 0; turn < 10 && !model->cardRoad().cardSessions().isEmpty(); ++turn)
        QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(model->cardRoad().cardSessions().isEmpty());
    QElapsedTimer clock;
    clock.start();
    // That nothing opens can only be seen by letting time pass: 600 ms is twice the delay of 300
    // set above, so a follow-up would have had its turn.
    ASSERT_TRUE(waitFor([&] { return clock.elapsed() > 600; }));
    EXPECT_EQ(model->cardRoad().cardSheet(), nullptr);
}

TEST_F(OnboardingStepsTest, ThePhonePageCopiesTheCodeConcealedAndTurnsIntoWeiter)
{
    openAt(StepsStep::phone);
    EXPECT_EQ(primary(), QStringLiteral("Code kopieren"));
    EXPECT_TRUE(skips());
    sheet->primaryButton()->click();
    // The key is read after the click and compared with the clipboard, so the copied text must be
    // the very key the pairing now holds.
    const std::optional<kelvast::tasks::WorkbenchExchange::PairingKey> key = model->pairing().workbenchKey();
    ASSERT_TRUE(key.has_value());
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), key->display());
    // This fits groups of four joined by dashes: four groups make 16 characters and 3 dashes, 19
    // in all, and 19 / 5 is 3 in whole numbers.
    EXPECT_EQ(key->display().count(QLatin1Char('-')), key->display().size() / 5);
    EXPECT_EQ(primary(), QStringLiteral("Weiter"));
    EXPECT_FALSE(skips());
    // Passed unpaired, the page counts as skipped.
    sheet->primaryButton()->click();
    EXPECT_TRUE(model->journey().setupSkipped().contains(StepsStep::phone));
}

TEST_F(OnboardingStepsTest, TheBrandPagesButtonsFollowTheBrands)
{
    model->brands().useLibrary(library);
    // The brands are loaded to the end before the page opens, so it starts from a settled, empty
    // list.
    ASSERT_EQ(futureError(model->brands().reload()), std::nullopt);
    openAt(StepsStep::brand);
    const struct {
        const char* name;
        const char* handle;
        bool enabled;
    } typed[] = {{"", "@x", false}, {"   ", "x", false}, {"Bergwerk", "", false}, {"Bergwerk", "@ my handle ", true}};
    for (const auto& each : typed) {
        sheet->brandName = QString::fromUtf8(each.name);
        sheet->brandHandle = QString::fromUtf8(each.handle);
        sheet->refresh();
        EXPECT_EQ(primary(), QStringLiteral("Marke anlegen")) << each.name;
        EXPECT_EQ(primaryEnabled(), each.enabled) << each.name << "/" << each.handle;
        EXPECT_TRUE(skips());
    }
    // The brand is made with the typed name, then given the cleaned handle.
    sheet->primaryButton()->click();
    // The brand appears before its handle is stored, so waiting for the brand alone could end too
    // early.
    ASSERT_TRUE(waitFor([&] {
        const QList<kelvast::tasks::BrandProfile> active = model->brands().activeBrands();
        return !sheet->isBusy() && active.size() == 1
            && active.first().handle(kelvast::tasks::Platform::instagram).has_value();
    }));
    const kelvast::tasks::BrandProfile made = model->brands().activeBrands().first();
    EXPECT_EQ(made.name, QStringLiteral("Bergwerk"));
    // "@ my handle " becomes "myhandle": the at sign and all blanks are dropped, the inner one
    // too.
    EXPECT_EQ(made.handle(kelvast::tasks::Platform::instagram), QStringLiteral("myhandle"));
    EXPECT_EQ(sheet->problem(), std::nullopt);
    // Posting access is unknown here: nothing to connect, so "Weiter".
    EXPECT_EQ(primary(), QStringLiteral("Weiter"));
    EXPECT_FALSE(skips());

    // A brand without handle asks only for the handle.
    ASSERT_TRUE(resultOf(model->brands().updateBrand(made.id, [](kelvast::tasks::BrandProfile& b) {
        b.setHandle(QString(), kelvast::tasks::Platform::instagram);
    })));
    // No refresh() is called here: the page has to notice the change in the brand store by itself,
    // hence the wait.
    ASSERT_TRUE(waitFor([&] { return primary() == QStringLiteral("Handle sichern"); }));
    sheet->brandHandle = QString();
    sheet->refresh();
    EXPECT_FALSE(primaryEnabled());
    sheet->brandHandle = QStringLiteral("@bergwerk");
    sheet->refresh();
    EXPECT_TRUE(primaryEnabled());
    saveGrab(sheet.get(), QStringLiteral("onboarding-step-brand"));
}

TEST_F(OnboardingStepsTest, TheClaudePageStoresTheWishAndStartsTheServer)
{
    // Switched off first, so that finding it on after the click proves the page stored the wish.
    kelvast::platform::Defaults::standard().setBool(QStringLiteral("automationEnabled"), false);
    // A port nothing listens on: a running Quorvel holds the standard one.
    {
        QTcpServer probe;
        // Port 0 lets the system pick a free port. The probe closes at the end of this block,
        // which frees the port before the server wants it.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        kelvast::platform::Defaults::standard().setInteger(QStringLiteral("automationPort"), probe.serverPort());
    }
    openAt(StepsStep::claude);
    EXPECT_EQ(primary(), QStringLiteral("Claude verbinden"));
    EXPECT_TRUE(skips());
    EXPECT_NE(sheet->illustrationView(), nullptr);
    sheet->primaryButton()->click();
    EXPECT_TRUE(kelvast::platform::Defaults::standard().boolean(QStringLiteral("automationEnabled")).value_or(false));
    // The wish is stored at once, but the server comes up later, so its state and the button's
    // text are waited for.
    ASSERT_TRUE(waitFor([&] { return model->automation().isRunning(); }));
    ASSERT_TRUE(waitFor([&] { return primary() == QStringLiteral("Weiter"); }));
    EXPECT_EQ(sheet->currentStep(), StepsStep::claude);
    EXPECT_TRUE(done());
    EXPECT_FALSE(skips());
    // The entries' wrapped details get every line they need at the page's width.
    ASSERT_TRUE(waitFor([&] {
        const QList<QLabel*> details = sheet->stepView()->findChildren<QLabel*>(QStringLiteral("detail"));
        // The check for an empty list is needed because all_of is true for no labels at all. It is
        // repeated until the layout has settled.
        return !details.isEmpty() && std::all_of(details.begin(), details.end(), [](QLabel* detail) {
            return detail->isVisible() && detail->height() >= detail->heightForWidth(detail->width());
        });
    }));
    saveGrab(sheet.get(), QStringLiteral("onboarding-step-claude"));
    model->automation().stopServer();
}

TEST_F(OnboardingStepsTest, ThePostPlanPageEndsOnThePostPlanOrSkipsToTheSummary)
{
    openAt(StepsStep::postPlan);
    EXPECT_EQ(primary(), QStringLiteral("Zum Postplan"));
    EXPECT_TRUE(skips());
    sheet->skipButton()->click();
    // No current step means the sheet has gone past its last step page, to the summary.
    EXPECT_EQ(sheet->currentStep(), std::nullopt);

    openAt(StepsStep::postPlan);
    int opened = 0;
    // The callback counts calls in a local variable, so a second opening of the window would show
    // as 2.
    model->openMainWindow = [&opened] { ++opened; };
    // Reset before the click, so that a value left from earlier cannot satisfy the check below.
    kelvast::platform::Defaults::standard().setBool(QStringLiteral("onboardingDone"), false);
    sheet->primaryButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(kelvast::platform::Defaults::standard().boolean(QStringLiteral("onboardingDone")).value_or(false));
    // The selection is requested some time after the sheet has closed, so it is waited for; the
    // window must have been opened by then.
    ASSERT_TRUE(waitFor([&] { return model->windowState().requestedSelection() == SidebarSelection::postPlan(); }));
    EXPECT_EQ(opened, 1);
}

} // namespace quorvel::testing
