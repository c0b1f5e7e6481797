// The work target sheet against a fake Microsoft Graph on 127.0.0.1: the
// opening with and without a stored target, the site search, the libraries
// and the folders of the chosen drive, the typed folder, each failure line,
// late answers that no longer fit (dropped), the summary and the storing.

#include "Quorvel/SetupSheets/AccountSheets.h"

#include "KelvastCloud/CloudAccount.h"
#include "KelvastCloud/CloudTarget.h"
#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TokenManager.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/SetupSheets/SetupSheetView.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/WorkCloud/WorkCloudService.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/ErrorMessage.h"
#include "testsupport/FakeGraph.h"
#include "testsupport/TestHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace quorvel::testing {

namespace detail_worktargetsheettest {

using WtsGraph = kelvast::test::FakeGraph;

/// The token the fake Graph accepts.
class WtsToken : public kelvast::AccessTokenProvider {
public:
    // Both calls give the same fixed token, so asking for a refreshed one changes nothing about
    // the next request.
    QString accessToken(std::stop_token) override { return QStringLiteral("token-1"); }
    QString refreshedAccessToken(std::stop_token) override { return QStringLiteral("token-1"); }
};

/// The real team service, except that every listed account reaches the
/// fake Graph (unless the test takes the clients away) and nothing polls.
class WtsTeam : public TeamService {
public:
    using TeamService::TeamService;
    // Gives null for an account that is not listed or while withoutClient is set. Otherwise each
    // call builds a new client for the given drive, which reads baseURL at that moment, so the URL
    // must be set before a sheet asks for anything.
    std::shared_ptr<const kelvast::OneDriveClient> oneDriveClient(const QString& accountID,
                                                                  const kelvast::DriveLocation& drive) const override
    {
        if (!accounts().account(accountID) || withoutClient)
            return nullptr;
        return std::make_shared<const kelvast::OneDriveClient>(kelvast::test::ownClient(), std::make_shared<WtsToken>(),
                                                               baseURL, uploadChunkSize, drive);
    }
    // Empty until SetUp copies the address of the fake Graph into it.
    QString baseURL;
    // Can be switched in the middle of a test, because oneDriveClient reads it again on each call.
    bool withoutClient = false;

protected:
    // Left empty so that the request log holds no polling calls; two tests expect that log to be
    // empty after a click.
    void runPolling() override {}
};

// Puts a WtsTeam where the model expects a TeamService and remembers it under its own type, so
// that the fixture can reach baseURL and withoutClient.
class WtsServices : public SidebarServices {
public:
    using SidebarServices::SidebarServices;
    // Not owned, and null until makeTeam has run. SetUp reads it right after building the
    // AppModel, so the model's construction has to make the team.
    WtsTeam* graphTeam = nullptr;
    std::unique_ptr<TeamService> makeTeam(kelvast::OneDriveService& oneDrive) override
    {
        // Kept as a WtsTeam until the return, where ownership passes to the caller as a
        // TeamService. The raw pointer has to be taken before that.
        auto made = std::make_unique<WtsTeam>(oneDrive);
        graphTeam = made.get();
        return made;
    }
};

// The only account the fixture lists. Its id links the stored target, the client lookup and the
// checks of what was saved.
const kelvast::CloudAccount wtsWork(QStringLiteral("account-work"), QStringLiteral("Studio Nord"),
                                    QStringLiteral("team@nord.example"), kelvast::CloudAccountKind::work);

// Missing chips and an empty row both give an empty list, so a waitFor can poll this before the
// sheet has built any chips.
QStringList wtsTexts(const SuggestionChips* chips)
{
    QStringList texts;
    if (chips)
        for (const QuickChip* chip : chips->chips())
            texts << chip->text();
    return texts;
}

// The text of the first selected chip. No chips and no selection both give nullopt, so a test that
// must tell them apart also checks the texts.
std::optional<QString> wtsSelected(const SuggestionChips* chips)
{
    if (chips)
        for (const QuickChip* chip : chips->chips())
            if (chip->isSelected())
                return chip->text();
    return std::nullopt;
}

// Matches the whole text and gives null when no chip has it. The tests click the result directly,
// so they first wait until the chips are shown.
QuickChip* wtsChip(const SuggestionChips* chips, const QString& text)
{
    if (chips)
        for (QuickChip* chip : chips->chips())
            if (chip->text() == text)
                return chip;
    return nullptr;
}

/// The German sentence of what a call to the fake Graph throws.
template <typename Call> QString wtsFailureOf(Call call)
{
    // The failure test compares the sheet's problem line with this text, so it need not repeat the
    // wording of the error. An empty result means that the call threw nothing, which that test
    // rules out before it goes on.
    try {
        call();
    } catch (...) {
        return kelvast::errorMessage(std::current_exception());
    }
    return QString();
}

/// Every request has run and its answer has reached the GUI thread: the
/// pool is idle, and a call queued after that has run.
bool wtsSettled()
{
    // The pool has to be idle first. Only then has each worker already queued its answer, and the
    // marker queued below comes behind those answers in the event queue.
    if (!kelvast::testing::waitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }))
        return false;
    bool reached = false;
    // The queued connection is essential: called from the GUI thread, a direct call would set the
    // flag at once, before the waiting answers were delivered.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
    return kelvast::testing::waitFor([&reached] { return reached; });
}

} // namespace detail_worktargetsheettest

using namespace detail_worktargetsheettest;

// Each test gets its own fake Graph, model and team with one work account. A test changes the
// Graph's data or the stored target, calls open() and then drives the sheet through its widgets;
// answers arrive from the thread pool, so results of a request are awaited with waitFor.
class WorkTargetSheetTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        // The base set-up is called on AppCoreTest by name, and services and model are made here,
        // because the team inside the model has to be a WtsTeam.
        AppCoreTest::SetUp();
        registerTestFonts();
        services = std::make_unique<WtsServices>(arrangementFile());
        model = std::make_unique<AppModel>(services.get());
        // The cast holds because services was filled with a WtsServices two lines above.
        team = static_cast<WtsServices*>(services.get())->graphTeam;
        // Set before the account is listed: from then on the team hands out clients, and these
        // take the URL as it is at that time.
        team->baseURL = graph.baseURL();
        kelvast::CloudAccountList accounts;
        accounts.accounts = {wtsWork};
        team->setAccounts(accounts);
        graph.addFolder("Archiv");
        // The dot folder is there to be left out: the folder chips must not show it.
        graph.addFolder(".Papierkorb");
        // The default folder also lies on the drive, so the sheet gets it from two sides, as its
        // own offer and from the listing, and must show one chip for it.
        graph.addFolder(model->oneDrive().defaultFolder().toStdString());
        // Lets calls queued by the set-up run now, so that they do not fall into the test.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The sheet works on the faces of the model, so it has to go before the base class tears
        // down what it set up.
        sheet.reset();
        SidebarModelTest::TearDown();
    }
    // The fixture keeps the sheet; the returned pointer ends with it or with the next open(). A
    // stored target or an account change has to be in place before this call, since the sheet
    // picks its opening state from the model.
    WorkTargetSheet* open()
    {
        sheet = std::make_unique<WorkTargetSheet>(model->setupFaces(), [this] { ++dismissed; });
        sheet->show();
        return sheet.get();
    }
    /// SharePoint chosen, "Team" searched and the site "Team" picked.
    void pickTeamSite()
    {
        sheet->sharePointChip()->click();
        QTest::keyClicks(sheet->queryField(), QStringLiteral("Team"));
        sheet->searchButton()->click();
        ASSERT_TRUE(waitFor([&] { return !wtsTexts(sheet->siteChips()).isEmpty(); }));
        wtsChip(sheet->siteChips(), QStringLiteral("Team"))->click();
    }
    // A SharePoint target as an earlier run could have left it. Its folder is nested on purpose:
    // "Archiv/Fotos" equals none of the top folders, so no folder chip may appear selected for it.
    kelvast::CloudTarget storedTarget() const
    {
        kelvast::CloudTarget target;
        target.realm = kelvast::Realm::work;
        target.accountID = wtsWork.id;
        target.drive = kelvast::DriveLocation::drive(QString::fromStdString(WtsGraph::driveID()));
        target.folder = QStringLiteral("Archiv/Fotos");
        target.driveName = QStringLiteral("Team · Dokumente");
        return target;
    }
    // Goes past the team service, so a test can make the same call as the sheet and catch its
    // exception. withoutClient has no effect here.
    std::shared_ptr<const kelvast::OneDriveClient> directClient(const kelvast::DriveLocation& drive) const
    {
        return std::make_shared<const kelvast::OneDriveClient>(kelvast::test::ownClient(), std::make_shared<WtsToken>(),
                                                               graph.baseURL(), TeamService::uploadChunkSize, drive);
    }

    WtsGraph graph;
    // Owned through the model; the fixture only borrows it.
    WtsTeam* team = nullptr;
    std::unique_ptr<WorkTargetSheet> sheet;
    // Counts the calls of the sheet's closing callback: 1 after a target was stored, 0 when
    // finish() had nothing to store.
    int dismissed = 0;
};

// Walks the whole path once: opening state, folder listing, choosing a chip, summary, storing.
TEST_F(WorkTargetSheetTest, WithoutTargetItOpensOnTheWorkOneDriveWithTheDefaultFolderAnswered)
{
    const QString standard = model->oneDrive().defaultFolder();
    open();
    StepperSheet* stepper = sheet->stepper();
    EXPECT_EQ(sheet->place(), WorkTargetSheet::Place::oneDrive);
    EXPECT_TRUE(sheet->oneDriveChip()->isSelected());
    EXPECT_FALSE(sheet->sharePointChip()->isSelected());
    EXPECT_EQ(sheet->oneDriveChip()->text(), QStringLiteral("OneDrive des Arbeitskontos"));
    EXPECT_TRUE(sheet->sharePointBox()->isHidden());
    EXPECT_EQ(sheet->folderField()->text(), standard);
    EXPECT_EQ(sheet->folderField()->placeholderText(), QStringLiteral("Eigener Ordner, z. B. Morvane/Kelvast"));
    EXPECT_EQ(sheet->folderField()->maximumWidth(), 320);
    // The default folder already fills the field, so the step counts as answered without any input
    // and the trailing button can lead on to the summary.
    EXPECT_TRUE(stepper->trail().answered.contains(WorkTargetSheet::folderStep()));
    EXPECT_EQ(stepper->heading()->text(), QStringLiteral("Wohin sichert Arbeit?"));
    // The top folders of the drive, dot folders left out, the default folder once.
    QStringList expected{QStringLiteral("Archiv"), standard};
    // Sorted here because the default folder's name comes from the model, so its place beside
    // "Archiv" is not fixed in the test. Three folders on the drive give two chips, as
    // ".Papierkorb" drops out.
    std::sort(expected.begin(), expected.end());
    ASSERT_TRUE(waitFor([&] { return wtsTexts(sheet->folderChips()) == expected; }));
    EXPECT_EQ(wtsSelected(sheet->folderChips()), standard);
    saveGrab(sheet.get(), QStringLiteral("WorkTargetSheet-step"));

    // Picking a chip sets the folder; the summary names what would be stored.
    wtsChip(sheet->folderChips(), QStringLiteral("Archiv"))->click();
    // Folder value and text field are checked separately, since a chip has to change both.
    EXPECT_EQ(sheet->folder(), QStringLiteral("Archiv"));
    EXPECT_EQ(sheet->folderField()->text(), QStringLiteral("Archiv"));
    // The summary comes in at once, so that the picture shows it at rest.
    stepper->setNextTransition(Curve{0, {}});
    stepper->trailingButton()->click();
    ASSERT_TRUE(waitFor([&] { return stepper->trail().isSummary() && sheet->summaryCard(); }));
    EXPECT_EQ(stepper->heading()->text(), QStringLiteral("Passt das so?"));
    EXPECT_EQ(stepper->trailingButton()->text(), QStringLiteral("Als Ziel nehmen"));
    // Only the presence of each text is checked, not its order or its row.
    const QStringList texts = shownTexts(sheet->summaryCard());
    for (const QString& shown : {QStringLiteral("Arbeit"), QStringLiteral("team@nord.example"), QStringLiteral("Ort"),
                                 QStringLiteral("OneDrive"), QStringLiteral("Ordner"), QStringLiteral("Archiv"),
                                 QStringLiteral("legt nur Fehlendes an, löscht und überschreibt nie")})
        EXPECT_TRUE(texts.contains(shown)) << shown.toStdString();
    saveGrab(sheet.get(), QStringLiteral("WorkTargetSheet-summary"));
    // The same button now carries "Als Ziel nehmen". Storing happens within the click, so the
    // target is read without waiting.
    stepper->trailingButton()->click();
    ASSERT_TRUE(model->workCloud().target());
    // The account's own drive is stored as personal(), without a drive ID, even though the account
    // is a work account.
    EXPECT_EQ(model->workCloud().target()->drive, kelvast::DriveLocation::personal());
    EXPECT_EQ(model->workCloud().target()->folder, QStringLiteral("Archiv"));
    EXPECT_EQ(model->workCloud().target()->driveName, QStringLiteral("OneDrive"));
    EXPECT_EQ(model->workCloud().target()->accountID, wtsWork.id);
    EXPECT_EQ(dismissed, 1);
}

// Covers reopening: the sheet has to rebuild place, library and folder from the target alone,
// without asking for sites.
TEST_F(WorkTargetSheetTest, AStoredSharePointTargetOpensOnItsLibraryAndKeepsItsDriveName)
{
    // Has to come before open(), which decides between OneDrive and SharePoint by this target.
    model->workCloud().setTarget(storedTarget());
    open();
    EXPECT_EQ(sheet->place(), WorkTargetSheet::Place::sharePoint);
    EXPECT_TRUE(sheet->sharePointChip()->isSelected());
    EXPECT_TRUE(sheet->queryField()->text().isEmpty());
    EXPECT_EQ(sheet->queryField()->placeholderText(), QStringLiteral("SharePoint-Bereich suchen, z. B. Morvane"));
    EXPECT_EQ(sheet->queryField()->maximumWidth(), 340);
    // The query starts empty even though a library is set, and an empty query cannot be searched.
    EXPECT_FALSE(sheet->searchButton()->isEnabled());
    EXPECT_FALSE(sheet->siteChips());
    EXPECT_EQ(sheet->folderField()->text(), QStringLiteral("Archiv/Fotos"));
    // The library is known from the stored drive ID. That is enough to list the folders, so the
    // chips below arrive without a site being picked.
    EXPECT_EQ(sheet->libraryID(), QString::fromStdString(WtsGraph::driveID()));
    QStringList expected{QStringLiteral("Archiv"), model->oneDrive().defaultFolder()};
    std::sort(expected.begin(), expected.end());
    ASSERT_TRUE(waitFor([&] { return wtsTexts(sheet->folderChips()) == expected; }));
    EXPECT_EQ(wtsSelected(sheet->folderChips()), std::nullopt);
    // Stored again without a new search: the drive name stays.
    EXPECT_EQ(sheet->driveName(), QStringLiteral("Team · Dokumente"));
    // The first click leads to the summary, the second stores. No wait is needed between them,
    // because the trail changes within the click and only the picture moves later.
    sheet->stepper()->trailingButton()->click();
    sheet->stepper()->trailingButton()->click();
    ASSERT_EQ(dismissed, 1);
    // Compares the whole target, so a lost drive name or a changed folder would show here.
    EXPECT_EQ(model->workCloud().target(), storedTarget());
}

// One long run through the SharePoint part. Each section builds on the site and library left by
// the one before, so the order of the sections matters.
TEST_F(WorkTargetSheetTest, SitesAndLibrariesDecideTheDriveAndTheFolderPart)
{
    open();
    sheet->sharePointChip()->click();
    // Without a library there is no drive, and the folder step loses its answer although the
    // default folder had filled it on opening.
    EXPECT_EQ(sheet->drive(), std::nullopt);
    EXPECT_TRUE(sheet->folderBox()->isHidden());
    EXPECT_FALSE(sheet->stepper()->trail().answered.contains(WorkTargetSheet::folderStep()));

    // No site found.
    QTest::keyClicks(sheet->queryField(), QStringLiteral("Nirgends"));
    EXPECT_TRUE(sheet->searchButton()->isEnabled());
    // Return in the field has to start the same search as the button. The Graph has no sites yet,
    // so the answer is an empty list, which shows as a problem line.
    QTest::keyClick(sheet->queryField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return sheet->problem() == QStringLiteral("Kein SharePoint-Bereich gefunden."); }));
    EXPECT_EQ(sheet->stepper()->problemLabel()->text(), QStringLiteral("Kein SharePoint-Bereich gefunden."));
    EXPECT_FALSE(sheet->siteChips());

    // A site with one library: chosen without chips; the folder part shows.
    graph.setSites(R"([{"id":"site-team","displayName":"Team"},{"id":"site-leer","displayName":"Leer"}])");
    graph.setLibraries(R"([{"id":"b!Drive-1","name":"Dokumente","driveType":"documentLibrary"}])");
    sheet->searchButton()->click();
    ASSERT_TRUE(waitFor([&] { return wtsTexts(sheet->siteChips()) == QStringList{"Team", "Leer"}; }));
    EXPECT_EQ(sheet->problem(), std::nullopt);
    wtsChip(sheet->siteChips(), QStringLiteral("Team"))->click();
    ASSERT_TRUE(waitFor([&] { return sheet->libraryID() == QStringLiteral("b!Drive-1"); }));
    // With a single library there is nothing to choose, so it is taken at once and no chips are
    // built.
    EXPECT_FALSE(sheet->libraryChips());
    EXPECT_EQ(wtsSelected(sheet->siteChips()), QStringLiteral("Team"));
    // The name is put together from site and library: "Team" and "Dokumente" give "Team ·
    // Dokumente".
    EXPECT_EQ(sheet->driveName(), QStringLiteral("Team · Dokumente"));
    EXPECT_FALSE(sheet->folderBox()->isHidden());
    EXPECT_TRUE(sheet->stepper()->trail().answered.contains(WorkTargetSheet::folderStep()));
    ASSERT_TRUE(waitFor([&] { return wtsTexts(sheet->folderChips()).contains(QStringLiteral("Archiv")); }));

    // A search that finds nothing keeps the chosen site.
    QTest::keyClicks(sheet->queryField(), QStringLiteral("x"));
    // The field now holds other text, but the empty answer is what counts. The two sites of the
    // last search stay listed until it arrives, so the wait below looks for the list to become
    // empty.
    graph.setSites("[]");
    sheet->searchButton()->click();
    ASSERT_TRUE(waitFor([&] { return sheet->sites().isEmpty(); }));
    EXPECT_EQ(sheet->problem(), QStringLiteral("Kein SharePoint-Bereich gefunden."));
    // Only the list of sites is replaced; the choice made from the former list stays.
    EXPECT_EQ(sheet->siteID(), QStringLiteral("site-team"));

    // Two libraries show their chips; none leaves the drive unset.
    graph.setSites(R"([{"id":"site-team","displayName":"Team"},{"id":"site-leer","displayName":"Leer"}])");
    graph.setLibraries(R"([{"id":"b!Drive-1","name":"Dokumente","driveType":"documentLibrary"},)"
                       R"({"id":"lib-2","name":"Bilder","driveType":"documentLibrary"}])");
    sheet->searchButton()->click();
    ASSERT_TRUE(waitFor([&] { return !sheet->sites().isEmpty(); }));
    wtsChip(sheet->siteChips(), QStringLiteral("Leer"))->click();
    ASSERT_TRUE(waitFor([&] { return wtsTexts(sheet->libraryChips()) == QStringList{"Dokumente", "Bilder"}; }));
    // With several libraries the first one is preselected, so a drive is set even before a chip is
    // clicked.
    EXPECT_EQ(wtsSelected(sheet->libraryChips()), QStringLiteral("Dokumente"));
    wtsChip(sheet->libraryChips(), QStringLiteral("Bilder"))->click();
    EXPECT_EQ(sheet->libraryID(), QStringLiteral("lib-2"));
    EXPECT_EQ(sheet->driveName(), QStringLiteral("Leer · Bilder"));

    // Switching to OneDrive and back keeps site and library.
    sheet->oneDriveChip()->click();
    // While OneDrive is chosen, name and drive come from it; the SharePoint choice is only set
    // aside, as the way back shows.
    EXPECT_EQ(sheet->driveName(), QStringLiteral("OneDrive"));
    EXPECT_EQ(sheet->drive(), kelvast::DriveLocation::personal());
    sheet->sharePointChip()->click();
    EXPECT_EQ(sheet->siteID(), QStringLiteral("site-leer"));
    EXPECT_EQ(sheet->libraryID(), QStringLiteral("lib-2"));
    EXPECT_EQ(sheet->driveName(), QStringLiteral("Leer · Bilder"));

    // The libraries are asked for again on each pick of a site: "Team" had one before and now
    // answers with none, which has to clear the library chosen under "Leer".
    graph.setLibraries("[]");
    wtsChip(sheet->siteChips(), QStringLiteral("Team"))->click();
    ASSERT_TRUE(waitFor([&] { return sheet->libraries().isEmpty(); }));
    EXPECT_EQ(sheet->libraryID(), std::nullopt);
    EXPECT_EQ(sheet->drive(), std::nullopt);
    EXPECT_TRUE(sheet->folderBox()->isHidden());
    EXPECT_FALSE(sheet->stepper()->trail().answered.contains(WorkTargetSheet::folderStep()));
    // Without a drive "Als Ziel nehmen" stores nothing.
    sheet->finish();
    // finish() was called directly, past the buttons, so this checks its own guard: with no drive
    // it neither stores nor closes.
    EXPECT_EQ(dismissed, 0);
    EXPECT_FALSE(model->workCloud().hasTarget());
}

// Typed text stays as it is in the sheet and is cleaned only for the stored target.
TEST_F(WorkTargetSheetTest, ATypedFolderIsStoredCleanedAndOnlySlashesStayUnanswered)
{
    open();
    // The cleaning splits at slashes, trims each part and drops empty ones: " a / /b " gives "a",
    // "" and "b", so "a/b", while "/ /" leaves nothing and counts as unanswered. The answered case
    // has to stay last, because the steps after the loop store what it typed.
    const struct {
        const char* typed;
        bool answered;
    } cases[]{{"/ /", false}, {"  ", false}, {" a / /b ", true}};
    for (const auto& c : cases) {
        // Typing adds to what is there, so the default folder or the previous case has to go
        // first.
        sheet->folderField()->clear();
        QTest::keyClicks(sheet->folderField(), QString::fromUtf8(c.typed));
        // folder() gives back the raw text, spaces and slashes included.
        EXPECT_EQ(sheet->folder(), QString::fromUtf8(c.typed)) << c.typed;
        EXPECT_EQ(sheet->stepper()->trail().answered.contains(WorkTargetSheet::folderStep()), c.answered) << c.typed;
    }
    sheet->stepper()->trailingButton()->click();
    ASSERT_TRUE(sheet->stepper()->trail().isSummary());
    sheet->stepper()->trailingButton()->click();
    ASSERT_TRUE(model->workCloud().target());
    EXPECT_EQ(model->workCloud().target()->folder, QStringLiteral("a/b"));
}

// Each pass goes to the summary and back to the step, so the next pass starts from the same place
// under the other setting.
TEST_F(WorkTargetSheetTest, ASummaryRowLeadsBackAtOnceUnderReducedMotionElseWithTheSpring)
{
    open();
    for (const bool reduced : {false, true}) {
        ReduceMotion::setOn(reduced);
        sheet->stepper()->trailingButton()->click();
        ASSERT_TRUE(waitFor([&] { return sheet->summaryCard() != nullptr; }));
        ASSERT_GE(sheet->summaryCard()->rowWidgets().size(), 3);
        // The first row's button leads back out of the summary; which row it belongs to does not
        // matter for the timing.
        auto* change = sheet->summaryCard()->rowWidgets().at(0)->findChild<QAbstractButton*>();
        ASSERT_TRUE(change);
        change->click();
        ASSERT_TRUE(waitFor([&] { return !sheet->stepper()->trail().isSummary(); }));
        // The duration of the last transition tells the two ways apart without measuring time: 0
        // under reduced motion, otherwise that of the smooth spring.
        EXPECT_EQ(sheet->stepper()->lastTransitionMs(), reduced ? 0 : Motion::smooth.durationMs()) << reduced;
    }
    // The setting is shared by the whole process, so it is put back for the tests that follow.
    ReduceMotion::setOn(false);
}

// Runs through the three kinds of request in turn, each made to fail by one switch, and compares
// the sheet's line with the error that the same request gives when called directly.
TEST_F(WorkTargetSheetTest, EachFailureShowsItsLineAndOnlyASearchResetsIt)
{
    // Picks the request that fails: 1 the site search, 2 the libraries, 3 the folders, 0 none.
    // Atomic because the test changes it while requests may be under way on other threads.
    std::atomic<int> failing{0};
    graph.setIntercept([&failing](const WtsGraph::Request& request) -> std::optional<WtsGraph::Answer> {
        const int which = failing.load();
        // rfind with position 0 tests for a prefix. The library request also starts with "/sites",
        // but goes on with a slash instead of a question mark, so it is not caught here.
        if (which == 1 && request.target.rfind("/sites?", 0) == 0)
            return WtsGraph::Answer::error(403, "accessDenied", "Kein Zugriff");
        if (which == 2 && request.target.find("/drives?") != std::string::npos)
            return WtsGraph::Answer::error(403, "accessDenied", "Kein Zugriff");
        if (which == 3 && request.target.find("/root") != std::string::npos)
            return WtsGraph::Answer::error(403, "accessDenied", "Kein Zugriff");
        // nullopt hands the request back to the fake Graph for its normal answer.
        return std::nullopt;
    });
    // The expected texts are collected before the sheet opens, by sending each request once under
    // its own failure.
    const auto personal = directClient(kelvast::DriveLocation::personal());
    failing = 1;
    const QString searchFailure = wtsFailureOf([&] { personal->searchSites(QStringLiteral("Team")); });
    failing = 2;
    const QString libraryFailure = wtsFailureOf([&] { personal->libraries(QStringLiteral("site-team")); });
    failing = 3;
    const QString folderFailure = wtsFailureOf([&] { personal->folders(QString()); });
    // An empty text would mean that the request did not fail, and the comparisons below would then
    // prove nothing.
    ASSERT_FALSE(searchFailure.isEmpty());
    ASSERT_FALSE(libraryFailure.isEmpty());
    ASSERT_FALSE(folderFailure.isEmpty());

    // The folders of the work OneDrive cannot be read.
    open();
    // failing is still 3, so the listing that starts on opening is the one that fails.
    ASSERT_TRUE(waitFor([&] { return sheet->problem() == QStringLiteral("Ordner nicht lesbar: ") + folderFailure; }));
    // The folder can still be typed; the default folder stays offered.
    EXPECT_EQ(wtsTexts(sheet->folderChips()), QStringList{model->oneDrive().defaultFolder()});

    failing = 1;
    // Not seen by the first search, which fails; the sites are needed for the second one.
    graph.setSites(R"([{"id":"site-team","displayName":"Team"}])");
    sheet->sharePointChip()->click();
    QTest::keyClicks(sheet->queryField(), QStringLiteral("Team"));
    sheet->searchButton()->click();
    ASSERT_TRUE(waitFor([&] { return sheet->problem() == QStringLiteral("Suche nicht möglich: ") + searchFailure; }));

    // The search now works and only the libraries fail. A new search that succeeds clears the old
    // line, and picking the site then sets the next one.
    failing = 2;
    sheet->searchButton()->click();
    ASSERT_TRUE(waitFor([&] { return sheet->problem() == std::nullopt && !sheet->sites().isEmpty(); }));
    wtsChip(sheet->siteChips(), QStringLiteral("Team"))->click();
    ASSERT_TRUE(
        waitFor([&] { return sheet->problem() == QStringLiteral("Bibliotheken nicht lesbar: ") + libraryFailure; }));
    EXPECT_TRUE(sheet->libraries().isEmpty());

    // Without a client nothing is asked and nothing changes.
    failing = 0;
    team->withoutClient = true;
    // Cleared right before the click, so that any entry found afterwards comes from this search.
    graph.clearLog();
    sheet->searchButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(graph.requests().empty());
    // The old line stays: a search without a client ends before it resets the problem.
    EXPECT_EQ(sheet->problem(), QStringLiteral("Bibliotheken nicht lesbar: ") + libraryFailure);
}

TEST_F(WorkTargetSheetTest, ALibraryAnswerForASiteNoLongerChosenIsDropped)
{
    // Site A's libraries arrive after B was chosen and answered.
    graph.setSites(R"([{"id":"site-a","displayName":"Alpha"},{"id":"site-b","displayName":"Beta"}])");
    // Shows the test that the slow answer was really given, so that it does not pass just because
    // the answer never came.
    std::atomic<int> alphaAnswered{0};
    graph.setIntercept([&alphaAnswered](const WtsGraph::Request& request) -> std::optional<WtsGraph::Answer> {
        if (request.target.rfind("/sites/site-a/drives", 0) == 0) {
            // Long enough for Beta's answer to overtake this one, while the sheet goes on working.
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            ++alphaAnswered;
            return WtsGraph::Answer::json(200, R"({"value":[{"id":"lib-a","name":"Alpha-Dokumente"}]})");
        }
        if (request.target.rfind("/sites/site-b/drives", 0) == 0)
            return WtsGraph::Answer::json(200, R"({"value":[{"id":"lib-b","name":"Beta-Dokumente"}]})");
        return std::nullopt;
    });
    open();
    sheet->sharePointChip()->click();
    QTest::keyClicks(sheet->queryField(), QStringLiteral("Team"));
    sheet->searchButton()->click();
    ASSERT_TRUE(waitFor([&] { return sheet->sites().size() == 2; }));
    // Both sites are picked in a row without returning to the event loop, so Alpha's request is
    // still open when Beta becomes the choice.
    wtsChip(sheet->siteChips(), QStringLiteral("Alpha"))->click();
    wtsChip(sheet->siteChips(), QStringLiteral("Beta"))->click();
    ASSERT_TRUE(waitFor([&] { return sheet->libraryID() == QStringLiteral("lib-b"); }));
    // The counter rises before the answer is sent, so it alone does not prove that the sheet has
    // seen it. Only after wtsSettled has the late answer been delivered, and the checks below can
    // show that it was dropped.
    ASSERT_TRUE(waitFor([&] { return alphaAnswered.load() == 1; }));
    ASSERT_TRUE(wtsSettled());
    EXPECT_EQ(sheet->siteID(), QStringLiteral("site-b"));
    EXPECT_EQ(sheet->libraryID(), QStringLiteral("lib-b"));
    EXPECT_EQ(sheet->driveName(), QStringLiteral("Beta · Beta-Dokumente"));
    sheet->stepper()->trailingButton()->click();
    sheet->stepper()->trailingButton()->click();
    ASSERT_TRUE(model->workCloud().target());
    // The stored target has to agree with what the sheet shows: library and name both from Beta,
    // nothing mixed in from Alpha.
    EXPECT_EQ(model->workCloud().target()->drive, kelvast::DriveLocation::drive(QStringLiteral("lib-b")));
    EXPECT_EQ(model->workCloud().target()->driveName, QStringLiteral("Beta · Beta-Dokumente"));
}

// The same race as with the libraries, here between two searches: the answer to the newest query
// counts, not the one that arrives last.
TEST_F(WorkTargetSheetTest, AnOlderSearchAnsweringAfterANewerOneIsDropped)
{
    std::atomic<int> oldAnswered{0};
    graph.setIntercept([&oldAnswered](const WtsGraph::Request& request) -> std::optional<WtsGraph::Answer> {
        if (request.target.rfind("/sites?", 0) != 0)
            return std::nullopt;
        // The query is part of the request, so the handler can tell the older search by its text
        // and hold back only that one.
        if (request.target.find("Alt") != std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            ++oldAnswered;
            return WtsGraph::Answer::json(200, R"({"value":[{"id":"site-old","displayName":"Alt"}]})");
        }
        return WtsGraph::Answer::json(200, R"({"value":[{"id":"site-new","displayName":"Neu"}]})");
    });
    open();
    sheet->sharePointChip()->click();
    // Query and search are called directly, so the second search starts while the first is still
    // unanswered.
    sheet->setQuery(QStringLiteral("Alt"));
    sheet->search();
    sheet->setQuery(QStringLiteral("Neu"));
    sheet->search();
    ASSERT_TRUE(waitFor([&] { return sheet->sites().size() == 1 && sheet->sites().first().id == "site-new"; }));
    ASSERT_TRUE(waitFor([&] { return oldAnswered.load() == 1; }));
    ASSERT_TRUE(wtsSettled());
    // Checked again after the late answer was delivered; the wait above only proved that the newer
    // one had arrived first.
    ASSERT_EQ(sheet->sites().size(), 1);
    EXPECT_EQ(sheet->sites().first().id, QStringLiteral("site-new"));
    EXPECT_EQ(wtsTexts(sheet->siteChips()), QStringList{"Neu"});
}

// With no account listed the team gives out no client, so the sheet has to work without one in
// both places.
TEST_F(WorkTargetSheetTest, WithoutAWorkAccountNothingIsAskedOrStored)
{
    kelvast::CloudAccountList none;
    team->setAccounts(none);
    // Drops requests from the set-up, so that the log covers only what this sheet asks for.
    graph.clearLog();
    open();
    sheet->sharePointChip()->click();
    QTest::keyClicks(sheet->queryField(), QStringLiteral("Team"));
    sheet->searchButton()->click();
    // Going back to OneDrive is where the folders would be listed, so this way is tried as well as
    // the search.
    sheet->oneDriveChip()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(graph.requests().empty());
    // The place is OneDrive again, so a drive is not what is missing here; without an account
    // finish() still must not store or close.
    sheet->finish();
    EXPECT_EQ(dismissed, 0);
    EXPECT_FALSE(model->workCloud().hasTarget());
}

// Opens the sheet through the general setup view instead of the fixture's open(), to check that
// the workTarget case leads to this sheet, with its window title and size.
TEST_F(WorkTargetSheetTest, TheSetupSheetCaseShowsThisSheetAtItsSize)
{
    SetupSheetView view(SetupSheet::workTarget(), {}, {}, model->setupFaces());
    auto* shown = view.shownAs<WorkTargetSheet>();
    ASSERT_TRUE(shown);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Arbeit"));
    EXPECT_EQ(shown->stepper()->size(), QSize(780, 600));
}

} // namespace quorvel::testing
