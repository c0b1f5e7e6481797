// The sheets that set team work up, offscreen: the connect sheet over a team
// service whose Graph clients talk to a fake Microsoft Graph on 127.0.0.1
// (accounts and sign-in, the invitation check, the place and folder steps
// with late answers, the summary, a failing and a successful connect), the
// add-member sheet over the same, the onboarding's team question; then the
// whole connect once with the model's own team service, from the account
// card to the selected team page.

#include "Quorvel/TeamViews/AddMemberSheet.h"
#include "Quorvel/TeamViews/ConnectProjectSheet.h"
#include "Quorvel/TeamViews/TeamOnboardingStep.h"
#include "Quorvel/TeamViews/TeamSettings.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/MakerServices.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Onboarding/OnboardingView.h"
#include "Quorvel/SetupSheets/SetupSheetView.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/Team/TeamIntent.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/TeamViews/TeamViews.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/GraphTeamServices.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/TokenManager.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "team/ProjectLayout.h"
#include "team/TeamCodec.h"
#include "team/TeamProject.h"
#include "testsupport/FakeGraph.h"
#include "testsupport/WaitAsserts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>

#include <chrono>
#include <thread>

namespace quorvel::testing {

using kelvast::CloudAccount;
using kelvast::CloudAccountKind;
using kelvast::CloudAccountList;
using kelvast::TeamInvitation;
using kelvast::team::MemberStatus;
using kelvast::team::TeamMember;
using kelvast::team::TeamProject;
using kelvast::team::TeamRole;
using kelvast::test::FakeGraph;

namespace detail_TeamSetupSheetsTest {

/// The token the fake Graph accepts.
class SetupGraphToken : public kelvast::AccessTokenProvider {
public:
    // Both calls give the same token, so a client that asks for a refreshed one gets on no better
    // than before. The stop token is not looked at, as nothing here waits.
    QString accessToken(std::stop_token) override { return QStringLiteral("token-1"); }
    QString refreshedAccessToken(std::stop_token) override { return QStringLiteral("token-1"); }
};

/// The real team service, except that every listed account reaches the
/// fake Graph (unless the test takes its client away) and nothing polls.
class SetupGraphTeam : public TeamService {
public:
    using TeamService::TeamService;

    // Builds a new client at each call from the address the test set. It returns null for an
    // account that is not listed or that the test put into withoutClient, which is how a
    // signed-out account is played without changing the list of accounts.
    std::shared_ptr<const kelvast::OneDriveClient> oneDriveClient(const QString& accountID,
                                                                  const kelvast::DriveLocation& drive) const override
    {
        if (!accounts().account(accountID) || withoutClient.contains(accountID))
            return nullptr;
        return std::make_shared<const kelvast::OneDriveClient>(
            kelvast::test::ownClient(), std::make_shared<SetupGraphToken>(), baseURL, uploadChunkSize, drive);
    }

    QString baseURL;
    // Account ids that stay in the list but get no client.
    QSet<QString> withoutClient;

protected:
    // Without polling, the requests that reach the fake Graph are those the sheets cause. The
    // check that cancelling sends no PUT and no POST depends on it.
    void runPolling() override {}
};

// Swaps the team service the model builds and keeps a plain pointer to it. The model owns the
// service, so the pointer is good from makeTeam() until the model is reset.
class SetupServices : public SidebarServices {
public:
    using SidebarServices::SidebarServices;
    SetupGraphTeam* graphTeam = nullptr;
    std::unique_ptr<TeamService> makeTeam(kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<SetupGraphTeam>(oneDrive);
        graphTeam = made.get();
        return made;
    }
};

// The two accounts differ in kind, and the kind decides much of the connect sheet: a work account
// starts at SharePoint and is preferred when both are listed, a personal one has a OneDrive only.
const CloudAccount setupWorkAccount(QStringLiteral("account-work"), QStringLiteral("Studio Nord"),
                                    QStringLiteral("team@nord.example"), CloudAccountKind::work);
const CloudAccount setupPrivateAccount(QStringLiteral("default"), QStringLiteral("Mara"),
                                       QStringLiteral("mara@example.com"), CloudAccountKind::personal);

CloudAccountList setupList(const QList<CloudAccount>& accounts)
{
    CloudAccountList list;
    list.accounts = accounts;
    return list;
}

QStringList setupTitles(const QList<ChoiceCard*>& cards)
{
    QStringList result;
    for (const ChoiceCard* card : cards)
        result.append(card->titleLabel()->text());
    return result;
}

QStringList setupTexts(const QList<QuickChip*>& chips)
{
    QStringList result;
    for (const QuickChip* chip : chips)
        result.append(chip->text());
    return result;
}

/// The titles of the folder cards the user sees, in their order, joined
/// with ", ": each card shown, at least as high as it asks to be, whole
/// inside the part of the step that the sheet's scroll area shows, and above
/// the new-folder field.
std::string setupCardsOnScreen(ConnectProjectSheet* sheet)
{
    QStringList seen;
    auto* scroll = sheet->stepper()->findChild<QScrollArea*>();
    // An empty string if the step is not built yet. The callers poll this function until the
    // expected titles appear, so the early moments must give a value that does not match and not a
    // crash.
    if (!scroll || !sheet->newFolderField())
        return {};
    QWidget* viewport = scroll->viewport();
    // The field and the cards are both mapped into the viewport, so their positions can be
    // compared whatever the scroll position is. A card scrolled half out of view fails the
    // contains() test and is left out of the result, as is one squeezed below its minimum height.
    const int fieldTop = sheet->newFolderField()->mapTo(viewport, QPoint(0, 0)).y();
    for (ChoiceCard* card : sheet->folderCards()) {
        const QRect where(card->mapTo(viewport, QPoint(0, 0)), card->size());
        if (card->isVisible() && card->width() > 0 && card->height() >= card->minimumSizeHint().height()
            && viewport->rect().contains(where) && where.bottom() < fieldTop)
            seen.append(card->titleLabel()->text());
    }
    return seen.join(QStringLiteral(", ")).toStdString();
}

/// Clicks the folder card of that title where the sheet shows it: the press
/// goes to whatever lies under the card's middle, as a user's would.
bool setupClickCard(ConnectProjectSheet* sheet, const QString& title)
{
    for (ChoiceCard* card : sheet->folderCards()) {
        if (card->titleLabel()->text() != title)
            continue;
        const QPoint middle = card->mapTo(sheet, card->rect().center());
        // childAt() gives the innermost widget that would take the mouse. If a label in the card
        // or something lying over it took the press, the result would not be the card, and the
        // function reports false where a click sent straight to the card would have succeeded.
        QWidget* under = sheet->childAt(middle);
        if (under != card)
            return false;
        // The point was found in the sheet's coordinates and has to be turned into those of the
        // widget that gets the click.
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(sheet, middle));
        return true;
    }
    return false;
}

/// Answers the item request of a folder path only after a pause.
std::function<std::optional<FakeGraph::Answer>(const FakeGraph::Request&)> setupSlowFolder(std::string path, int ms)
{
    // The path and the pause are captured by value, since the function returned here outlives the
    // call that made it. After the pause it gives no answer of its own, so the request is still
    // answered normally, just late.
    return [path, ms](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        // The colon after the path ends the match. With the path Team, a request for /root:/Team:?
        // is delayed, while /root:/Team/2026:? is not, so a parent folder can be slow while its
        // child is quick.
        if (request.target.find("/root:/" + path + ":?") != std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return std::nullopt;
    };
}

} // namespace detail_TeamSetupSheetsTest

using namespace detail_TeamSetupSheetsTest;

class TeamSetupSheetsTest : public AppCoreTest {
protected:
    // The base address goes in after the model exists, because the model's construction creates
    // the team service. It has to be there before a sheet opens, as each client is built with
    // whatever address is set at that moment.
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        services = std::make_unique<SetupServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        model->setUsageMode(kelvast::UsageMode::team);
        QCoreApplication::processEvents();
        team = services->graphTeam;
        team->baseURL = graph.baseURL();
    }
    void TearDown() override
    {
        // The model uses the services through a plain pointer and therefore goes before them.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    // Shown and with its events processed, so the first step is laid out. Accounts, invitation or
    // prefill must be set beforehand. Tests that check the state straight after construction build
    // the sheet themselves.
    std::unique_ptr<ConnectProjectSheet> openConnect()
    {
        auto sheet = std::make_unique<ConnectProjectSheet>(model->contentPlanFaces());
        sheet->show();
        QCoreApplication::processEvents();
        return sheet;
    }
    /// Moves the sheet's trail to the step with that position.
    static void goTo(StepperSheet* stepper, qsizetype position)
    {
        // Changes the position in a copy of the trail and keeps the answers, so a test can look at
        // a later step without answering the earlier ones. The trailing button would refuse that.
        kelvast::StepTrail trail = stepper->trail();
        trail.position = position;
        stepper->setTrail(trail);
        QCoreApplication::processEvents();
    }
    void addProject(const QString& root, const TeamProject& project)
    {
        graph.addFile(kelvast::team::ProjectLayout(root).projectFile().toStdString(),
                      kelvast::team::codec::encode(project).toStdString());
    }
    // A missing project file gives a default project, whose empty member list makes the checks
    // that follow fail plainly.
    TeamProject storedProject(const QString& root) const
    {
        const auto item = graph.item(kelvast::team::ProjectLayout(root).projectFile().toStdString());
        return item ? kelvast::team::codec::decode<TeamProject>(QByteArray::fromStdString(item->content))
                    : TeamProject();
    }

    // Declared first, so it is destroyed last and still there while the model and the services
    // shut down.
    FakeGraph graph;
    std::unique_ptr<SetupServices> services;
    std::unique_ptr<AppModel> model;
    SetupGraphTeam* team = nullptr;
};

// ---- accounts ----------------------------------------------------------------------

TEST_F(TeamSetupSheetsTest, AccountCardsFollowTheListedAccountsAndTheWorkAccountIsPreselected)
{
    // Neither a name nor an address: the card must still say something, so both title and detail
    // fall back to the kind, Arbeit.
    const CloudAccount nameless(QStringLiteral("account-blank"), QString(), QString(), CloudAccountKind::work);
    // The private-then-work row expects the same cards as work-then-private: the order of the list
    // does not count, work comes first and is chosen. With a private account alone the card for
    // adding a work account stays in front, yet the private one is chosen.
    const struct {
        const char* name;
        QList<CloudAccount> accounts;
        QStringList titles;
        QStringList details;
        std::optional<QString> chosen;
    } cases[]{
        {"none",
         {},
         {"Arbeitskonto hinzufügen", "Privates Konto hinzufügen"},
         {"Das Konto deines Teams: OneDrive oder SharePoint", "Für einen Ordner in deinem OneDrive"},
         std::nullopt},
        {"private",
         {setupPrivateAccount},
         {"Arbeitskonto hinzufügen", "Mara"},
         {"Das Konto deines Teams: OneDrive oder SharePoint", "mara@example.com · Privat"},
         QStringLiteral("default")},
        {"work-then-private",
         {setupWorkAccount, setupPrivateAccount},
         {"Studio Nord", "Mara", "Weiteres Arbeitskonto"},
         {"team@nord.example · Arbeit", "mara@example.com · Privat", "Ein zweites Team"},
         QStringLiteral("account-work")},
        {"private-then-work",
         {setupPrivateAccount, setupWorkAccount},
         {"Studio Nord", "Mara", "Weiteres Arbeitskonto"},
         {"team@nord.example · Arbeit", "mara@example.com · Privat", "Ein zweites Team"},
         QStringLiteral("account-work")},
        {"work-without-address",
         {nameless},
         {"Arbeit", "Weiteres Arbeitskonto"},
         {"Arbeit", "Ein zweites Team"},
         QStringLiteral("account-blank")},
    };
    for (const auto& each : cases) {
        // The accounts are set before the sheet is opened because the preselection belongs to
        // opening. Accounts arriving later follow another rule, tested further down.
        team->setAccounts(setupList(each.accounts));
        auto sheet = openConnect();
        EXPECT_EQ(setupTitles(sheet->accountCards()), each.titles) << each.name;
        QStringList details;
        for (const ChoiceCard* card : sheet->accountCards())
            details.append(card->detailLabel() ? card->detailLabel()->text() : QString());
        EXPECT_EQ(details, each.details) << each.name;
        EXPECT_EQ(sheet->accountID(), each.chosen) << each.name;
        EXPECT_EQ(sheet->trail().answered.contains("account"), each.chosen.has_value()) << each.name;
        // A card's object name is the id of its account. With nothing chosen the left side is
        // already false, so the optional is not read and no card may be selected.
        for (const ChoiceCard* card : sheet->accountCards())
            EXPECT_EQ(card->isSelected(), each.chosen && card->objectName() == *each.chosen) << each.name;
        saveGrab(sheet.get(), QStringLiteral("connect-accounts-") + QString::fromLatin1(each.name));
    }
}

TEST_F(TeamSetupSheetsTest, ASignInInProgressLocksTheCardsAndTheFirstArrivingAccountIsTaken)
{
    auto sheet = openConnect();
    team->setSigningIn(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(setupTitles(sheet->accountCards()), (QStringList{"Anmeldung läuft …", "Privates Konto hinzufügen"}));
    for (ChoiceCard* card : sheet->accountCards()) {
        EXPECT_FALSE(card->isEnabled());
        // The clicks go to disabled cards and must have no effect; the account is still unset
        // afterwards.
        QTest::mouseClick(card, Qt::LeftButton);
    }
    EXPECT_FALSE(sheet->accountID());

    // A sign-in that failed: its sentence in red, the cards usable again.
    team->setSigningIn(false);
    // The failure is set after the sign-in has ended. Its text appears and the cards must be
    // enabled again, otherwise the user could not make another attempt.
    team->setSignInError(QStringLiteral("Anmeldung fehlgeschlagen: Keine Verbindung."));
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet->signInErrorLabel());
    EXPECT_TRUE(sheet->signInErrorLabel()->isVisible());
    EXPECT_EQ(sheet->signInErrorLabel()->text(), "Anmeldung fehlgeschlagen: Keine Verbindung.");
    EXPECT_EQ(labelColour(sheet->signInErrorLabel()), Palette::alert());
    for (ChoiceCard* card : sheet->accountCards())
        EXPECT_TRUE(card->isEnabled());
    saveGrab(sheet.get(), QStringLiteral("connect-signin-error"));

    // The first account that arrives is chosen; a second one is not.
    team->setAccounts(setupList({setupPrivateAccount}));
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->accountID(), "default");
    EXPECT_TRUE(sheet->trail().answered.contains("account"));
    // At opening, a work account would win over a private one. Here the private account arrived
    // first and was taken, so the work account that comes later must not push it out; the user may
    // already have gone on with it.
    team->setAccounts(setupList({setupPrivateAccount, setupWorkAccount}));
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->accountID(), "default");
    // A card chooses its account and nothing else.
    ChoiceCard* work = nullptr;
    // Searched again by account id, since the list of cards changed when the second account
    // arrived.
    for (ChoiceCard* card : sheet->accountCards())
        if (card->objectName() == "account-work")
            work = card;
    ASSERT_TRUE(work);
    QTest::mouseClick(work, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->accountID(), "account-work");
    // Choosing a card does not move on to the next step; the user does that with the button.
    EXPECT_EQ(sheet->trail().position, 0);
}

// ---- invitations -------------------------------------------------------------------

TEST_F(TeamSetupSheetsTest, AnInvitationWithADriveSetsTheLibraryAndIsCheckedAgainstThatDrive)
{
    // The invited path has a leading, a doubled and a trailing slash. The sheet makes the two
    // folder names Team and Sommer out of it, while the sentence shown to the user quotes the path
    // as it was sent.
    team->setAccounts(setupList({setupWorkAccount}));
    team->setPendingInvitation(TeamInvitation{QString::fromStdString(FakeGraph::driveID()),
                                              QStringLiteral("/Team//Sommer/"), QStringLiteral("Sommer")});
    graph.addFolder("Team/Sommer/Bilder");
    graph.addFolder("Team/Sommer/Filme");
    // Before any answer can arrive.
    auto sheet = std::make_unique<ConnectProjectSheet>(model->contentPlanFaces());
    // The sheet takes the invitation out of the service when it is built, so a second sheet would
    // not start with the same one. No events have run yet: place, library, path and name come from
    // the invitation alone, and the step stays unanswered until the check is through.
    EXPECT_FALSE(team->pendingInvitation());
    EXPECT_EQ(sheet->place(), ConnectProjectSheet::Place::sharePoint);
    EXPECT_EQ(sheet->libraryID(), QString::fromStdString(FakeGraph::driveID()));
    EXPECT_EQ(sheet->path(), (QStringList{"Team", "Sommer"}));
    EXPECT_EQ(sheet->name(), "Sommer");
    EXPECT_EQ(sheet->invitationLine(), "Quorvel prüft, wohin die Einladung führt …");
    EXPECT_FALSE(sheet->trail().answered.contains("project"));
    EXPECT_EQ(sheet->placeLabel(), "SharePoint");
    sheet->show();

    // The drive is known once its answer has come. The label then changes from plain SharePoint to
    // the library's own name with its host.
    ASSERT_TRUE(waitFor([&] { return sheet->invitedDrive().has_value(); }));
    EXPECT_FALSE(sheet->invitationProblem());
    EXPECT_EQ(sheet->invitationLine(), "Du trittst dem Ordner „/Team//Sommer/“ in „Dokumente · contoso.example“ bei.");
    EXPECT_TRUE(sheet->trail().answered.contains("project"));
    EXPECT_EQ(sheet->placeLabel(), "Dokumente · contoso.example");
    goTo(sheet->stepper(), 1);
    ASSERT_TRUE(sheet->invitationLabel());
    EXPECT_EQ(sheet->invitationLabel()->text(), *sheet->invitationLine());
    EXPECT_EQ(labelColour(sheet->invitationLabel()), Palette::ink());
    // The folders inside the invitation's folder are cards on screen; a
    // click on one opens it.
    KELVAST_WAIT_EQ(setupCardsOnScreen(sheet.get()), std::string("Bilder, Filme"));
    saveGrab(sheet.get(), QStringLiteral("connect-invitation-drive"));
    // Clicked through the helper that aims at the screen position, so this also fails when
    // something lies over the card.
    ASSERT_TRUE(setupClickCard(sheet.get(), QStringLiteral("Filme")));
    EXPECT_EQ(sheet->path(), (QStringList{"Team", "Sommer", "Filme"}));
}

TEST_F(TeamSetupSheetsTest, AnInvitationThatCannotBeFollowedSaysWhyAndLeavesTheProjectOpen)
{
    // A drive whose identifier differs only in letter case is another drive.
    graph.setIntercept([](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        // Asked for b!drive-1, the fake answers with a drive called b!Drive-1. The sheet has to
        // compare the two ids with their letter case, so this is a mismatch even though the
        // request itself succeeded.
        if (request.target.rfind("/drives/b%21drive-1?", 0) == 0)
            return FakeGraph::Answer::json(200,
                                           R"({"id":"b!Drive-1","name":"Dokumente","driveType":"documentLibrary",)"
                                           R"("webUrl":"https://contoso.example/sites/team/Dokumente"})");
        return std::nullopt;
    });
    // Ends with an opening bracket. The full sentence is this lead, the reason and a closing
    // bracket, so the reason for each case can be checked by itself.
    const QString lead = QStringLiteral("Die Einladung führt in eine Bibliothek, die dieses Konto nicht öffnen kann. "
                                        "Frag, wer dich eingeladen hat, ob der Ordner für dich freigegeben ist. (");
    const struct {
        const char* name;
        CloudAccount account;
        TeamInvitation invitation;
        QString reason;
        ConnectProjectSheet::Place place;
    } cases[]{
        {"drive-case", setupWorkAccount,
         TeamInvitation{QStringLiteral("b!drive-1"), QStringLiteral("Team"), QStringLiteral("Team")},
         QStringLiteral("Die Bibliothek passt nicht zum Link."), ConnectProjectSheet::Place::sharePoint},
        {"folder-missing", setupPrivateAccount,
         TeamInvitation{std::nullopt, QStringLiteral("Fehlt/Hier"), QStringLiteral("Hier")},
         QStringLiteral("Den Ordner „Fehlt/Hier“ gibt es in diesem OneDrive nicht."),
         ConnectProjectSheet::Place::oneDrive},
        {"drive-unknown", setupWorkAccount,
         TeamInvitation{QStringLiteral("b!Other"), QStringLiteral("Team"), QStringLiteral("Team")}, QString(),
         ConnectProjectSheet::Place::sharePoint},
    };
    // Each case opens a new sheet over a new account and invitation. An invitation with a drive
    // leads to SharePoint, one without to the account's own OneDrive.
    for (const auto& each : cases) {
        team->setAccounts(setupList({each.account}));
        team->setPendingInvitation(each.invitation);
        auto sheet = openConnect();
        EXPECT_EQ(sheet->place(), each.place) << each.name;
        ASSERT_TRUE(waitFor([&] { return sheet->invitationProblem().has_value(); })) << each.name;
        EXPECT_TRUE(sheet->invitationProblem()->startsWith(lead)) << each.name;
        EXPECT_TRUE(sheet->invitationProblem()->endsWith(QStringLiteral(")"))) << each.name;
        // The case without a reason in the table gets its text from elsewhere, so for it the lead
        // and the closing bracket are checked and the middle is left open.
        if (!each.reason.isEmpty()) {
            EXPECT_EQ(*sheet->invitationProblem(), lead + each.reason + QStringLiteral(")")) << each.name;
        }
        EXPECT_EQ(sheet->invitationLine(), sheet->invitationProblem()) << each.name;
        EXPECT_FALSE(sheet->trail().answered.contains("project")) << each.name;
        goTo(sheet->stepper(), 1);
        EXPECT_EQ(labelColour(sheet->invitationLabel()), Palette::alert()) << each.name;
        // The unanswered project step keeps the button disabled, so a user cannot go on towards
        // connecting to a folder that was not reached.
        EXPECT_FALSE(sheet->stepper()->trailingButton()->isEnabled()) << each.name;
        saveGrab(sheet.get(), QStringLiteral("connect-invitation-") + QString::fromLatin1(each.name));
    }
    // The drive reached stays shown beside the reason.
    team->setAccounts(setupList({setupWorkAccount}));
    // The first case once more, this time for the drive: the sheet keeps the one that answered,
    // with the id the answer gave, b!Drive-1, and not the id from the invitation.
    team->setPendingInvitation(cases[0].invitation);
    auto sheet = openConnect();
    ASSERT_TRUE(waitFor([&] { return sheet->invitationProblem().has_value(); }));
    ASSERT_TRUE(sheet->invitedDrive());
    EXPECT_EQ(sheet->invitedDrive()->id, "b!Drive-1");
}

TEST_F(TeamSetupSheetsTest, ChangingTheAccountChecksTheInvitationAgainFromAClearStart)
{
    // Three accounts, one invitation. The first account does not have the folder, the third has no
    // client at all, and by the time the second is chosen the folder exists. Each change of
    // account must start from nothing, or the previous account's reason would be read as the new
    // one's.
    const CloudAccount second(QStringLiteral("account-2"), QStringLiteral("Zweit"), QStringLiteral("zweit@example.com"),
                              CloudAccountKind::personal);
    const CloudAccount third(QStringLiteral("account-3"), QStringLiteral("Dritt"), QStringLiteral("dritt@example.com"),
                             CloudAccountKind::personal);
    team->setAccounts(setupList({setupPrivateAccount, second, third}));
    team->withoutClient.insert(QStringLiteral("account-3"));
    team->setPendingInvitation(TeamInvitation{std::nullopt, QStringLiteral("Team/Sommer"), QStringLiteral("Sommer")});
    auto sheet = std::make_unique<ConnectProjectSheet>(model->contentPlanFaces());
    EXPECT_EQ(sheet->accountID(), "default");
    // Read before any events run, so this is the sentence shown while the check is still to come.
    // The folder does not exist yet, and the wait below sees the problem replace it.
    EXPECT_EQ(sheet->invitationLine(), "Du trittst dem Ordner „Team/Sommer“ in „deinem OneDrive“ bei.");
    sheet->show();
    ASSERT_TRUE(waitFor([&] { return sheet->invitationProblem().has_value(); }));

    // Without a client for the account the old reason is gone and nothing is answered.
    sheet->chooseAccount(QStringLiteral("account-3"));
    EXPECT_FALSE(sheet->invitationProblem());
    EXPECT_FALSE(sheet->trail().answered.contains("project"));
    // Long enough for a late answer from the first account's check to arrive, which must not bring
    // the old reason back.
    QTest::qWait(200);
    EXPECT_FALSE(sheet->invitationProblem());

    // The folder exists now: the next account's check answers the step.
    graph.addFolder("Team/Sommer");
    sheet->chooseAccount(QStringLiteral("account-2"));
    EXPECT_FALSE(sheet->invitationProblem());
    ASSERT_TRUE(waitFor([&] { return sheet->trail().answered.contains("project"); }));
    EXPECT_FALSE(sheet->invitationProblem());
}

TEST_F(TeamSetupSheetsTest, AnInvitationWithoutAnAccountAsksForOne)
{
    // No accounts are set, so there is nobody to check the invitation with. The sheet asks for an
    // account and leaves the project step open.
    team->setPendingInvitation(
        TeamInvitation{QString::fromStdString(FakeGraph::driveID()), QStringLiteral("Team"), QStringLiteral("Team")});
    auto sheet = openConnect();
    EXPECT_EQ(sheet->invitationLine(), "Wähl zuerst das Konto, mit dem du eingeladen bist.");
    EXPECT_FALSE(sheet->trail().answered.contains("project"));
}

// ---- place and folder ------------------------------------------------------------

TEST_F(TeamSetupSheetsTest, ALateListingOfAnEarlierFolderNeverReplacesTheCurrentOne)
{
    graph.addFolder("Team/2026/Juni");
    graph.addFolder("Team/2026/Mai");
    graph.addFolder("Team/Alt");
    // The request for Team takes 700 ms, the one for Team/2026 is answered straight away. The two
    // folders are opened one after the other without waiting, so the answers come back in the
    // wrong order.
    graph.setIntercept(setupSlowFolder("Team", 700));
    team->setAccounts(setupList({setupPrivateAccount}));
    auto sheet = openConnect();
    sheet->setPlace(ConnectProjectSheet::Place::oneDrive);
    sheet->openFolder(QStringLiteral("Team"));
    sheet->openFolder(QStringLiteral("2026"));
    ASSERT_TRUE(waitFor([&] { return !sheet->folders().isEmpty(); }));
    EXPECT_EQ(sheet->folders(), (QStringList{"Juni", "Mai"}));
    // Long after the earlier listing's answer arrived.
    QTest::qWait(1200);
    EXPECT_EQ(sheet->folders(), (QStringList{"Juni", "Mai"}));
    EXPECT_FALSE(sheet->problem());
}

TEST_F(TeamSetupSheetsTest, TheProjectStepSearchesSitesPicksLibrariesAndBrowsesFolders)
{
    // One long walk through the project step: search, site, library, folders, new folder,
    // switching the place and back, breadcrumbs, then a site with two libraries. Later parts build
    // on the choices of the earlier ones, so the order of the blocks matters.
    team->setAccounts(setupList({setupWorkAccount}));
    graph.addFolder("Team/2026/Juni");
    graph.addFolder("Team/.kelvast/posts");
    graph.addFolder("Team/Roh");
    auto sheet = openConnect();
    goTo(sheet->stepper(), 1);
    EXPECT_EQ(setupTexts(sheet->placeChips()), (QStringList{"SharePoint", "OneDrive dieses Kontos"}));
    EXPECT_TRUE(sheet->placeChips()[0]->isSelected());
    // Without a library there is nothing to browse, and with an empty query there is nothing to
    // search for, so both controls wait for what comes before them.
    EXPECT_FALSE(sheet->folderBrowser()->isVisible());
    EXPECT_FALSE(sheet->searchButton()->isEnabled());

    // A search without a result.
    QTest::keyClicks(sheet->queryField(), QStringLiteral("Nichts"));
    EXPECT_EQ(sheet->query(), "Nichts");
    EXPECT_TRUE(sheet->searchButton()->isEnabled());
    sheet->searchButton()->click();
    ASSERT_TRUE(waitFor([&] { return sheet->problem().has_value(); }));
    EXPECT_EQ(sheet->problem(), "Kein SharePoint-Bereich gefunden.");
    EXPECT_FALSE(sheet->siteChips());

    // Two sites of one name: the name picks the first; one library needs no chips.
    graph.setSites(R"([{"id":"site-1","displayName":"Morvane"},{"id":"site-2","displayName":"Morvane"},)"
                   R"({"id":"site-3","displayName":"Archiv"}])");
    graph.setLibraries(R"([{"id":"b!Drive-1","name":"Dokumente","driveType":"documentLibrary"}])");
    // Return in the field does the same as the search button. The query is still Nichts; the
    // different result comes from the sites the fake now holds.
    QTest::keyClick(sheet->queryField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return sheet->sites().size() == 3; }));
    EXPECT_FALSE(sheet->problem());
    ASSERT_TRUE(sheet->siteChips());
    EXPECT_EQ(setupTexts(sheet->siteChips()->chips()), (QStringList{"Morvane", "Morvane", "Archiv"}));
    // The second chip is clicked and the first site is chosen, because the chip is matched by its
    // name and both are called Morvane. With a single library there is no question to ask: it is
    // taken by itself and no library chips appear.
    sheet->siteChips()->chips()[1]->click();
    EXPECT_EQ(sheet->siteID(), "site-1");
    ASSERT_TRUE(waitFor([&] { return sheet->libraryID().has_value(); }));
    EXPECT_EQ(sheet->libraryID(), "b!Drive-1");
    EXPECT_FALSE(sheet->libraryChips());
    EXPECT_EQ(sheet->placeLabel(), "Morvane · Dokumente");
    ASSERT_TRUE(waitFor([&] { return !sheet->folders().isEmpty(); }));
    EXPECT_TRUE(sheet->folderBrowser()->isVisible());
    EXPECT_EQ(sheet->folders(), QStringList{"Team"});
    // The library's folders are cards on screen, and a click on one opens it.
    KELVAST_WAIT_EQ(setupCardsOnScreen(sheet.get()), std::string("Team"));
    // At the root without a new folder there is no project yet.
    EXPECT_FALSE(sheet->projectLine()->isVisible());
    EXPECT_FALSE(sheet->trail().answered.contains("project"));

    // Folder names beginning with "." never show.
    ASSERT_TRUE(setupClickCard(sheet.get(), QStringLiteral("Team")));
    // Team holds 2026, Roh and .kelvast, and two of the three are listed.
    ASSERT_TRUE(waitFor([&] { return sheet->folders().size() == 2; }));
    EXPECT_EQ(setupTitles(sheet->folderCards()), (QStringList{"2026", "Roh"}));
    EXPECT_EQ(sheet->path(), QStringList{"Team"});
    EXPECT_TRUE(sheet->trail().answered.contains("project"));
    KELVAST_WAIT_EQ(setupCardsOnScreen(sheet.get()), std::string("2026, Roh"));
    ASSERT_TRUE(setupClickCard(sheet.get(), QStringLiteral("2026")));
    ASSERT_TRUE(waitFor([&] { return sheet->folders() == QStringList{"Juni"}; }));
    KELVAST_WAIT_EQ(setupCardsOnScreen(sheet.get()), std::string("Juni"));
    QTest::keyClicks(sheet->newFolderField(), QStringLiteral("Sommer"));
    // The open path Team/2026 with the new folder's name behind it. This is the folder that will
    // become the project; the field itself does not change the open path.
    EXPECT_EQ(sheet->targetPath(), "Team/2026/Sommer");
    EXPECT_EQ(sheet->projectLine()->text(), "Projekt: Team/2026/Sommer");
    saveGrab(sheet.get(), QStringLiteral("connect-project-browser"));

    // Switching the place keeps the path, and back shows the library again.
    sheet->placeChips()[1]->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->path(), (QStringList{"Team", "2026"}));
    // The chips may be gone or merely hidden while OneDrive is the place, and either will do.
    EXPECT_FALSE(sheet->siteChips() && sheet->siteChips()->isVisible());
    EXPECT_EQ(sheet->placeLabel(), "OneDrive");
    // The account's OneDrive shows the folders at that path as cards too.
    ASSERT_TRUE(waitFor([&] { return sheet->folders() == QStringList{"Juni"}; }));
    KELVAST_WAIT_EQ(setupCardsOnScreen(sheet.get()), std::string("Juni"));
    sheet->placeChips()[0]->click();
    QCoreApplication::processEvents();
    // The site and the library chosen before are still there after the detour through OneDrive, so
    // going back does not start a new search.
    EXPECT_EQ(sheet->location(), kelvast::DriveLocation::drive(QStringLiteral("b!Drive-1")));
    EXPECT_EQ(sheet->siteID(), "site-1");

    // The first name of the breadcrumbs cuts the path after it; "Oben" to the root.
    sheet->openFolder(QStringLiteral("Juni"));
    // Four buttons for a path of three names: Oben, Team, 2026 and Juni. Button 1 keeps the path
    // up to Team, button 0 empties it.
    ASSERT_EQ(sheet->breadcrumbButtons().size(), 4);
    EXPECT_EQ(sheet->breadcrumbButtons()[0]->text(), "Oben");
    sheet->breadcrumbButtons()[1]->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->path(), QStringList{"Team"});
    sheet->breadcrumbButtons()[0]->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet->path().isEmpty());
    // The blanks around the name are removed. The path is empty here, so the new folder alone is
    // what answers the step.
    sheet->setNewFolder(QStringLiteral(" Kunden "));
    EXPECT_EQ(sheet->projectLine()->text(), "Projekt: Kunden");
    EXPECT_TRUE(sheet->trail().answered.contains("project"));

    // Two libraries offer their chips.
    graph.setLibraries(R"([{"id":"b!Drive-1","name":"Dokumente","driveType":"documentLibrary"},)"
                       R"({"id":"b!Drive-2","name":"Archiv","driveType":"documentLibrary"}])");
    // The third chip is the site Archiv. Two libraries mean the user has to choose, so this time
    // the chips appear. The label is made of site and library, which happen to share a name.
    sheet->siteChips()->chips()[2]->click();
    ASSERT_TRUE(waitFor([&] { return sheet->libraries().size() == 2; }));
    ASSERT_TRUE(sheet->libraryChips());
    EXPECT_EQ(setupTexts(sheet->libraryChips()->chips()), (QStringList{"Dokumente", "Archiv"}));
    sheet->libraryChips()->chips()[1]->click();
    EXPECT_EQ(sheet->libraryID(), "b!Drive-2");
    EXPECT_EQ(sheet->placeLabel(), "Archiv · Archiv");
}

// ---- people, summary and the connect action --------------------------------------

TEST_F(TeamSetupSheetsTest, TheSummaryShowsTheAnswersAndAFailedConnectCanBeTriedAgain)
{
    // From a prefilled folder name through people and summary to a connect that fails and one that
    // works, all in one sheet. That the second attempt needs no new input is the point of the
    // test.
    team->setAccounts(setupList({setupPrivateAccount}));
    team->setConnectPrefill(kelvast::team::ConnectPrefill{QStringLiteral("Alpen"), QStringLiteral("2026/Alpen")});
    auto sheet = openConnect();
    // The prefill is taken out of the service when the sheet opens, as the invitation is, so it
    // cannot show up again in a later sheet.
    EXPECT_FALSE(team->connectPrefill());
    EXPECT_EQ(sheet->newFolder(), "Alpen");
    EXPECT_EQ(sheet->adventureID(), "2026/Alpen");
    sheet->setPlace(ConnectProjectSheet::Place::oneDrive);
    EXPECT_TRUE(sheet->trail().answered.contains("project"));

    goTo(sheet->stepper(), 2);
    QTest::keyClicks(sheet->peopleField(), QStringLiteral("Lena@Example.com, kai@example.org mara@example.com"));
    QCoreApplication::processEvents();
    ASSERT_EQ(sheet->inviteChips().size(), 2);
    EXPECT_EQ(sheet->inviteChips()[0]->objectName(), "lena@example.com");
    EXPECT_TRUE(sheet->trail().answered.contains("people"));
    saveGrab(sheet.get(), QStringLiteral("connect-people"));

    goTo(sheet->stepper(), 3);
    ASSERT_TRUE(sheet->summaryCard());
    EXPECT_EQ(sheet->summaryTitle(), "Alpen");
    EXPECT_EQ(sheet->summaryLine(), "OneDrive · Alpen");
    // The last value of a row is the step it leads back to: 0 for the account, 2 for the people.
    // The row with the folders to be created has none, since there is no question behind it.
    const QList<SummaryCard::Row> rows = sheet->summaryRows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (SummaryCard::Row{"Konto", "mara@example.com", 0}));
    EXPECT_EQ(rows[1], (SummaryCard::Row{"Entsteht dort", "01 Roh · 02 Bearbeitet · 03 Veröffentlicht", std::nullopt}));
    EXPECT_EQ(rows[2].label, "Leute");
    EXPECT_EQ(rows[2].value, "Lena, Kai");
    EXPECT_EQ(rows[2].step, 2);
    EXPECT_EQ(rows[3].label, "Das Team sieht");
    EXPECT_EQ(rows[3].value, kelvast::team::setup::visible().join(", "));
    saveGrab(sheet.get(), QStringLiteral("connect-summary"));

    // The drive refuses every write: the sheet stays on the summary.
    graph.setIntercept([](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        // Reading still works and writing is refused with 403, so the connect gets as far as its
        // first write.
        if (request.method != "GET")
            return FakeGraph::Answer::error(403, "accessDenied", "Zugriff verweigert");
        return std::nullopt;
    });
    sheet->stepper()->trailingButton()->click();
    EXPECT_TRUE(sheet->isBusy());
    ASSERT_TRUE(waitFor([&] { return !sheet->isBusy(); }));
    ASSERT_TRUE(sheet->problem());
    EXPECT_TRUE(sheet->problem()->startsWith("Nicht verbunden: ")) << sheet->problem()->toStdString();
    EXPECT_TRUE(sheet->stepper()->problemLabel()->isVisible());
    // A failed attempt must not leave a connection behind, and the trail stays at the summary with
    // its answers in place.
    EXPECT_TRUE(team->connections().isEmpty());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->trail().isSummary());
    saveGrab(sheet.get(), QStringLiteral("connect-failed"));

    // Again, with a drive that takes it: the invites in order, then the page.
    graph.setIntercept({});
    // The project's name changes and its folder does not: the connection below has Alpenfahrt as
    // its name, without the blanks, and Alpen as its root.
    sheet->setName(QStringLiteral("  Alpenfahrt "));
    sheet->stepper()->trailingButton()->click();
    // The old problem disappears when the new attempt starts, before any answer to it has come.
    EXPECT_FALSE(sheet->problem());
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }));
    ASSERT_EQ(team->connections().size(), 1);
    const kelvast::team::TeamConnection connection = team->connections().first();
    EXPECT_EQ(connection.root, "Alpen");
    EXPECT_EQ(connection.projectName, "Alpenfahrt");
    EXPECT_EQ(connection.driveName, "OneDrive");
    EXPECT_EQ(connection.adventureID, "2026/Alpen");
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::team(connection.id));
    const TeamProject stored = storedProject(QStringLiteral("Alpen"));
    QStringList members;
    for (const TeamMember& member : stored.members)
        members.append(member.email + QLatin1Char(' ') + kelvast::team::toString(member.status));
    // The owner comes first and has joined. The others follow in the order they were typed, and
    // they stay invited until they join themselves.
    EXPECT_EQ(members, (QStringList{"mara@example.com joined", "lena@example.com invited", "kai@example.org invited"}));
}

// ---- the whole connect with the model's own service ------------------------------

class TeamSetupGraphTest : public KeychainAppTest {};

TEST_F(TeamSetupGraphTest, TheConnectSheetRunsFromTheAccountToTheSelectedTeamPage)
{
    FakeGraph graph;
    graph.addFolder("Teams/Alt");
    registerTestFonts();
    // Set before the services and the model are created, so the model's own team service finds the
    // fake Graph when it starts.
    defaults().setString(MakerServices::graphBaseKey(), graph.baseURL());
    GraphTeamServices services(graph);
    AppModel model(&services);
    model.setUsageMode(kelvast::UsageMode::team);
    TeamService& team = model.team();
    team.oneDrive().refreshAccount();
    // The sheet preselects an account when it opens, so the signed-in account and its address have
    // to be known first.
    ASSERT_TRUE(waitFor([&] {
        return team.oneDrive().isConnected() && team.oneDrive().account() && team.oneDrive().account()->email;
    }));

    // As the team pane asks for it.
    team.setConnecting(true);
    ConnectProjectSheet sheet(model.contentPlanFaces());
    sheet.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(sheet.accountID(), "default");
    StepperSheet* stepper = sheet.stepper();
    // The steps are taken with the sheet's own button and not by setting the trail, so each one
    // must really be answered for the walk to go on.
    stepper->trailingButton()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(stepper->trail().position, 1);
    sheet.placeChips()[1]->click();
    ASSERT_TRUE(waitFor([&] { return sheet.folderCards().size() == 1; }));
    sheet.folderCards()[0]->click();
    // There is one card before the click, Teams, and one after it, Alt. The count alone could not
    // tell the two listings apart, so the path is part of the condition.
    ASSERT_TRUE(waitFor([&] { return sheet.folderCards().size() == 1 && sheet.path() == QStringList{"Teams"}; }));
    QTest::keyClicks(sheet.newFolderField(), QStringLiteral("Alpen"));
    ASSERT_TRUE(stepper->trailingButton()->isEnabled());
    stepper->trailingButton()->click();
    QCoreApplication::processEvents();
    QTest::keyClicks(sheet.peopleField(), QStringLiteral("lena@example.com"));
    stepper->trailingButton()->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(stepper->trail().isSummary());
    EXPECT_EQ(sheet.summaryLine(), "OneDrive · Teams/Alpen");
    stepper->trailingButton()->click();
    ASSERT_TRUE(waitFor([&] { return !sheet.isVisible(); }));

    ASSERT_EQ(team.connections().size(), 1);
    const kelvast::team::TeamConnection connection = team.connections().first();
    EXPECT_EQ(connection.root, "Teams/Alpen");
    EXPECT_EQ(connection.accountID, "default");
    EXPECT_EQ(model.windowState().requestedSelection(), SidebarSelection::team(connection.id));
    const auto item = graph.item(kelvast::team::ProjectLayout(connection.root).projectFile().toStdString());
    ASSERT_TRUE(item);
    const TeamProject stored = kelvast::team::codec::decode<TeamProject>(QByteArray::fromStdString(item->content));
    // The connecting account and the one person typed in. The second entry is therefore Lena, as
    // invited.
    ASSERT_EQ(stored.members.size(), 2);
    EXPECT_EQ(stored.members[1].email, "lena@example.com");
    EXPECT_EQ(stored.members[1].status, MemberStatus::invited);
    EXPECT_TRUE(graph.item("Teams/Alpen/01 Roh"));
    // The fake keeps a list of violations, and it has to be empty over the whole run, not just for
    // the last request.
    EXPECT_TRUE(graph.violations().empty());
}

// ---- adding a member -------------------------------------------------------------

TEST_F(TeamSetupSheetsTest, TheAddMemberSheetNormalisesTheAddressAndAddsAnEditorByDefault)
{
    team->setAccounts(setupList({setupPrivateAccount}));
    const TeamProject project(QUuid::createUuid(), QStringLiteral("Alpen"), std::nullopt,
                              {TeamMember(QStringLiteral("mara@example.com"), QStringLiteral("Mara"), TeamRole::owner,
                                          MemberStatus::joined)});
    // The project file is in place before a sheet opens. The cases share it and each adds another
    // address, so the members pile up and every check looks its own member up by address.
    addProject(QStringLiteral("Alpen"), project);
    const kelvast::team::TeamConnection connection{QUuid::createUuid(),
                                                   QStringLiteral("default"),
                                                   kelvast::DriveLocation::personal(),
                                                   QStringLiteral("OneDrive"),
                                                   QStringLiteral("Alpen"),
                                                   QStringLiteral("Alpen"),
                                                   std::nullopt};
    const struct {
        const char* name;
        QString typedEmail;
        QString typedName;
        std::optional<TeamRole> pick;
        QString email;
        QString shown;
        TeamRole role;
    } cases[]{
        {"capitals-and-break", QStringLiteral("  Lena.Berg@Example.COM\n"), QString(), std::nullopt,
         QStringLiteral("lena.berg@example.com"), QStringLiteral("Lena Berg"), TeamRole::editor},
        {"blank-name", QStringLiteral("kai@example.org"), QStringLiteral("   "), std::nullopt,
         QStringLiteral("kai@example.org"), QStringLiteral("Kai"), TeamRole::editor},
        {"owner-named", QStringLiteral("jo@example.net "), QStringLiteral(" Jo Sommer "), TeamRole::owner,
         QStringLiteral("jo@example.net"), QStringLiteral("Jo Sommer"), TeamRole::owner},
    };
    for (const auto& each : cases) {
        AddMemberSheet sheet(&model->teamSettings(), connection);
        sheet.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet.stepper()->heading()->text(), "Wen lädst du ein?") << each.name;
        sheet.setEmail(each.typedEmail);
        sheet.setName(each.typedName);
        EXPECT_EQ(sheet.normalizedEmail(), each.email) << each.name;
        EXPECT_EQ(sheet.shownName(), each.shown) << each.name;
        ASSERT_TRUE(sheet.nameRow()->isVisible()) << each.name;
        ASSERT_TRUE(sheet.avatar()) << each.name;
        EXPECT_EQ(sheet.avatar()->toolTip(), each.shown) << each.name;
        sheet.submitAddress();
        QCoreApplication::processEvents();
        // A valid address leads to the role step. Editor is already selected there, so the two
        // cases without a pick go on without touching a card.
        ASSERT_EQ(sheet.trail().position, 1) << each.name;
        ASSERT_EQ(sheet.roleCards().size(), 2) << each.name;
        EXPECT_TRUE(sheet.roleCards()[0]->isSelected()) << each.name;
        if (each.pick)
            sheet.roleCards()[1]->click();
        sheet.stepper()->advance();
        QCoreApplication::processEvents();
        ASSERT_TRUE(sheet.trail().isSummary()) << each.name;
        ASSERT_TRUE(sheet.summaryCard()) << each.name;
        // A single row, which names the role and leads back to step 1, where it was chosen.
        EXPECT_EQ(sheet.summaryRows(),
                  (QList<SummaryCard::Row>{{"Rolle", each.role == TeamRole::owner ? "Leitet mit" : "Bearbeitet", 1}}))
            << each.name;
        saveGrab(&sheet, QStringLiteral("add-member-") + QString::fromLatin1(each.name));
        sheet.stepper()->trailingButton()->click();
        ASSERT_TRUE(waitFor([&] { return !sheet.isVisible(); })) << each.name;
        EXPECT_EQ(sheet.result(), QDialog::Accepted) << each.name;
        // Read from the stored file after the sheet has closed itself, so the test sees what the
        // other members would get.
        const TeamProject stored = storedProject(QStringLiteral("Alpen"));
        const TeamMember* added = stored.member(each.email);
        ASSERT_TRUE(added) << each.name;
        EXPECT_EQ(added->displayName, each.shown) << each.name;
        EXPECT_EQ(added->role, each.role) << each.name;
        EXPECT_EQ(added->status, MemberStatus::invited) << each.name;
    }
}

TEST_F(TeamSetupSheetsTest, TheAddMemberSheetMovesOnOnlyWithAnAddressAndCancellingAddsNobody)
{
    team->setAccounts(setupList({setupPrivateAccount}));
    const TeamProject project(QUuid::createUuid(), QStringLiteral("Alpen"), std::nullopt,
                              {TeamMember(QStringLiteral("mara@example.com"), QStringLiteral("Mara"), TeamRole::owner,
                                          MemberStatus::joined)});
    addProject(QStringLiteral("Alpen"), project);
    const kelvast::team::TeamConnection connection{QUuid::createUuid(),
                                                   QStringLiteral("default"),
                                                   kelvast::DriveLocation::personal(),
                                                   QStringLiteral("OneDrive"),
                                                   QStringLiteral("Alpen"),
                                                   QStringLiteral("Alpen"),
                                                   std::nullopt};
    AddMemberSheet sheet(&model->teamSettings(), connection);
    sheet.show();
    QCoreApplication::processEvents();
    QLineEdit* field = sheet.emailField()->field();
    // An address that breaks off after the @ counts as no answer: the name row stays hidden and
    // Return must not leave the first step.
    QTest::keyClicks(field, QStringLiteral("lena@"));
    EXPECT_FALSE(sheet.nameRow()->isVisible());
    EXPECT_FALSE(sheet.trail().answered.contains("email"));
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.trail().position, 0);

    QTest::keyClicks(field, QStringLiteral("Example.com"));
    EXPECT_TRUE(sheet.nameRow()->isVisible());
    EXPECT_EQ(sheet.nameField()->placeholderText(), "Lena");
    QTest::keyClick(sheet.emailField()->field(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // One step, never past the role step.
    EXPECT_EQ(sheet.trail().position, 1);

    // The summary's row leads back to the role step.
    sheet.stepper()->advance();
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet.trail().isSummary());
    sheet.stepper()->jump(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.trail().position, 1);

    // The file's exact content is kept, so that even a rewrite with the same members in a
    // different form would be noticed.
    const std::string before =
        graph.item(kelvast::team::ProjectLayout(connection.root).projectFile().toStdString())->content;
    sheet.reject();
    // Gives a request that cancelling might have started the time to arrive. Together with the
    // empty PUT and POST lists this shows that nothing was sent, not just that nothing changed.
    QTest::qWait(300);
    EXPECT_EQ(graph.item(kelvast::team::ProjectLayout(connection.root).projectFile().toStdString())->content, before);
    EXPECT_TRUE(graph.requests("PUT", "").empty());
    EXPECT_TRUE(graph.requests("POST", "").empty());
}

// ---- the onboarding's team question ----------------------------------------------

TEST(TeamIntentTest, IsMadeOnlyFromItsThreeRawTexts)
{
    // The comparison is exact: a capital, a trailing blank or an empty text gives nothing. The
    // German word später from the card is refused as well, because the raw text is later.
    const struct {
        const char* text;
        std::optional<TeamIntent> intent;
    } cases[]{
        {"create", TeamIntent::create}, {"join", TeamIntent::join}, {"later", TeamIntent::later},
        {"Create", std::nullopt},       {"join ", std::nullopt},    {"", std::nullopt},
        {"später", std::nullopt},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(teamIntent::fromString(QString::fromUtf8(each.text)), each.intent) << each.text;
        if (each.intent) {
            EXPECT_EQ(toString(*each.intent), QString::fromUtf8(each.text));
        }
    }
    // The hash has to be that of the raw text, and the order of allCases is the order of the cards
    // in the team step.
    EXPECT_EQ(qHash(TeamIntent::join), qHash(QStringLiteral("join")));
    EXPECT_EQ((std::vector<TeamIntent>(teamIntent::allCases.begin(), teamIntent::allCases.end())),
              (std::vector<TeamIntent>{TeamIntent::create, TeamIntent::join, TeamIntent::later}));
}

TEST_F(TeamSetupSheetsTest, TheTeamStepStartsEmptyKeepsTheLastChoiceAndNamesProjectsForClients)
{
    for (const bool forClients : {false, true}) {
        std::optional<TeamIntent> answer;
        // The step keeps no answer of its own. It reads through the first function and writes
        // through the second, so the variable here is the single place the choice lives, and the
        // selected card must follow it.
        TeamOnboardingStep step({[&answer] { return answer; }, [&answer](TeamIntent intent) { answer = intent; }},
                                forClients);
        step.resize(720, 300);
        step.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(setupTitles(step.cards()), (QStringList{"Team anlegen", "Team beitreten", "Später"}));
        for (const ChoiceCard* card : step.cards())
            EXPECT_FALSE(card->isSelected());
        const QString create = step.cards()[0]->detailLabel()->text();
        // The end of the text is compared, and it differs in two words: with clients the material
        // is kept je Projekt.
        EXPECT_TRUE(create.endsWith(forClients
                                        ? QStringLiteral("Material, Aufträge und Shot-Wünsche liegen je Projekt im "
                                                         "SharePoint oder OneDrive eures Teams.")
                                        : QStringLiteral("Material, Aufträge und Shot-Wünsche liegen im SharePoint "
                                                         "oder OneDrive eures Teams.")))
            << create.toStdString();
        EXPECT_EQ(step.cards()[1]->detailLabel()->text(),
                  "Jemand hat dich eingeladen. Melde dich mit dieser E-Mail am Quorvel-Konto an, dann ist das Team "
                  "da.");
        EXPECT_TRUE(step.cards()[2]->detailLabel()->text().startsWith("Erst mal allein. "));

        QTest::mouseClick(step.cards()[2], Qt::LeftButton);
        EXPECT_EQ(answer, TeamIntent::later);
        QTest::mouseClick(step.cards()[1], Qt::LeftButton);
        EXPECT_EQ(answer, TeamIntent::join);
        // A second click on the chosen card leaves it chosen. Unlike the member chips in the post
        // sheet it does not switch off, so an answer once given can be changed but not taken back.
        QTest::mouseClick(step.cards()[1], Qt::LeftButton);
        EXPECT_EQ(answer, TeamIntent::join);
        EXPECT_FALSE(step.cards()[2]->isSelected());
        EXPECT_TRUE(step.cards()[1]->isSelected());
        saveGrab(&step, QStringLiteral("team-onboarding-step-") + (forClients ? "clients" : "team"));
    }
}

TEST_F(TeamSetupSheetsTest, TheOnboardingShowsTheTeamQuestionOnlyForTeamWork)
{
    using Who = kelvast::WorkSetup::Who;
    // Shown when the work is done by a team or by both and the setup is not for backup only.
    // Having clients makes no difference to that, as the row with alone and clients shows; it does
    // change the wording inside the step.
    const struct {
        Who who;
        bool clients;
        bool backupOnly;
        bool shown;
    } cases[]{
        {Who::alone, false, false, false}, {Who::team, false, false, true}, {Who::both, true, false, true},
        {Who::alone, true, false, false},  {Who::team, false, true, false},
    };
    for (const auto& each : cases) {
        kelvast::WorkSetup setup = kelvast::WorkSetup::standard();
        setup.who = each.who;
        setup.backupOnly = each.backupOnly;
        if (each.clients)
            setup.kinds.insert(kelvast::WorkSetup::Kind::clients);
        // The setup goes into the model before the view is built, so the view starts with the
        // right steps.
        model->setWorkSetup(setup);
        OnboardingView view(true, model->setupFaces(), &model->cardRoad(), &model->pairing());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_EQ(view.teamStep() != nullptr, each.shown) << int(each.who);
        // There is no team step in these rows, so the checks below would have no object to work
        // on.
        if (!each.shown)
            continue;
        EXPECT_EQ(view.teamStep()->forClients(), each.clients);
        EXPECT_FALSE(view.teamIntent());
        QTest::mouseClick(view.teamStep()->cards()[0], Qt::LeftButton);
        EXPECT_EQ(view.teamIntent(), TeamIntent::create);
        saveGrab(&view, QStringLiteral("onboarding-team-step"));
    }
    // Choosing to work alone while it is shown takes the question away.
    kelvast::WorkSetup team = kelvast::WorkSetup::standard();
    team.who = Who::team;
    model->setWorkSetup(team);
    OnboardingView view(true, model->setupFaces(), &model->cardRoad(), &model->pairing());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(view.teamStep());
    // The standard setup is not team work. The step has to disappear from the open view, so
    // teamStep() must be asked again afterwards and an earlier pointer not be used any more.
    view.setSetup(kelvast::WorkSetup::standard());
    EXPECT_FALSE(view.teamStep());
}

TEST_F(TeamSetupSheetsTest, TheNewTeamSheetShowsTheTeamPaneAndCloses)
{
    EXPECT_EQ(SetupSheet::newTeam().id(), QStringLiteral("new-team"));
    EXPECT_NE(SetupSheet::newTeam(), SetupSheet::account());
    int dismissed = 0;
    // The third argument is what the sheet calls to be dismissed. The view does not close itself
    // here, so counting the calls shows that the button was heard, and that it was heard once.
    SetupSheetView view(
        SetupSheet::newTeam(), {}, [&dismissed] { ++dismissed; }, model->setupFaces());
    ASSERT_TRUE(view.shown());
    EXPECT_EQ(view.shown()->windowTitle(), QStringLiteral("Team"));
    // Found by type inside the sheet that is shown: the new-team sheet reuses the settings' team
    // pane and puts a title and a button around it.
    EXPECT_TRUE(view.shown()->findChild<TeamSettings*>());
    auto* done = view.shown()->findChild<PrimaryButton*>(QStringLiteral("done"));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->text(), QStringLiteral("Fertig"));
    done->click();
    EXPECT_EQ(dismissed, 1);
}

} // namespace quorvel::testing
