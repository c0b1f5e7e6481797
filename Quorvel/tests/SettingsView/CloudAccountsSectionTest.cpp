// The section "Konten" of the general pane: the work row in both forms over
// every combination of account, target, work-side further target, running
// sign-in and sign-in error; the target sheet opened after the first work
// sign-in only; the work sign-out through its question.

#include "Quorvel/SettingsView/CloudAccountsSection.h"
#include "KelvastCloud/CloudAccount.h"
#include "KelvastCloud/CloudConnection.h"
#include "KelvastCloud/CloudTarget.h"
#include "KelvastCloud/CloudTargetsService.h"
#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Design/BrandMenu.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsView/OneDriveSettings.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/WorkCloud/WorkCloudService.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "platform/Keychain.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMessageBox>

#include <memory>

namespace quorvel::testing {

namespace detail_cloudaccountssectiontest {

// Three accounts that differ in what the work row can show: a work account with an address, one
// without, where the row falls back to the account's name, and a private one that must never fill
// the work row.
const kelvast::CloudAccount casWork(QStringLiteral("account-work"), QStringLiteral("Studio Nord"),
                                    QStringLiteral("team@nord.example"), kelvast::CloudAccountKind::work);
const kelvast::CloudAccount casNameless(QStringLiteral("account-blank"), QStringLiteral("Studio Süd"), QString(),
                                        kelvast::CloudAccountKind::work);
const kelvast::CloudAccount casPrivate(QStringLiteral("default"), QStringLiteral("Mara"),
                                       QStringLiteral("mara@example.com"), kelvast::CloudAccountKind::personal);

// Wraps the accounts in the list type TeamService takes, in the order given.
kelvast::CloudAccountList casAccounts(const QList<kelvast::CloudAccount>& accounts)
{
    kelvast::CloudAccountList list;
    list.accounts = accounts;
    return list;
}

// A target in the work realm that varies only in the account it belongs to, which is what decides
// whether a sign-out drops it. The drive name itself contains " · ", so the expected "Team ·
// Dokumente · Ordner „Kelvast“" is made of two fields, not three.
kelvast::CloudTarget casTarget(const QString& accountID)
{
    kelvast::CloudTarget target;
    target.realm = kelvast::Realm::work;
    target.accountID = accountID;
    target.drive = kelvast::DriveLocation::drive(QStringLiteral("lib-1"));
    target.folder = QStringLiteral("Kelvast");
    target.driveName = QStringLiteral("Team · Dokumente");
    return target;
}

// Finds a button by its role, independent of its title, and returns the first match or null. The
// button stays the property of the box.
QAbstractButton* casButton(QMessageBox* box, QMessageBox::ButtonRole role)
{
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == role)
            return button;
    return nullptr;
}

} // namespace detail_cloudaccountssectiontest

using namespace detail_cloudaccountssectiontest;

// Fixture with the section on a real model and an in-memory secret store. The section is not built
// in SetUp(), so that a test can choose the accounts it finds at the start, which matters for
// telling a first sign-in from an existing one.
class CloudAccountsSectionTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        // The shared keychain is global to the process. It is kept and replaced before the base
        // SetUp() runs, so that whatever is built there already meets the in-memory store.
        m_keychainBefore = kelvast::platform::Keychain::shared();
        kelvast::platform::Keychain::setShared(std::make_shared<kelvast::platform::InMemorySecretStore>());
        SidebarModelTest::SetUp();
    }
    void TearDown() override
    {
        // The section was built on the model's faces and therefore goes before the base class
        // cleans up. The previous keychain comes back last, when nothing of the test uses the
        // replacement any more.
        section.reset();
        SidebarModelTest::TearDown();
        kelvast::platform::Keychain::setShared(m_keychainBefore);
    }
    // Hands the section a callback that records the requested sheets instead of opening them.
    // Needs the model from SetUp().
    void makeSection()
    {
        section = std::make_unique<CloudAccountsSection>(model->setupFaces(),
                                                         [this](const SetupSheet& sheet) { opened.append(sheet); });
        section->resize(560, section->sizeHint().height());
        section->show();
    }

    std::unique_ptr<CloudAccountsSection> section;
    // The requested sheets in order. Tests clear it where they want to count from a certain point
    // on.
    QList<SetupSheet> opened;

private:
    std::shared_ptr<kelvast::platform::SecretStore> m_keychainBefore;
};

// Runs one section through a table of states and compares the work row and the visibility of the
// routing row after each. Because the section is reused, a case also checks the change from the
// case before it.
TEST_F(CloudAccountsSectionTest, TheWorkRowAndTheRoutingRowFollowAccountTargetAndSignIn)
{
    // What the table pins down: a sign-in error replaces the detail text while signed out, but the
    // leftover error "alt" is ignored once an account is there. The routing row shows with a work
    // account or with a further target on the work side. In "sign-in failed" a stored OneDrive
    // target alone does not bring it up.
    const struct {
        const char* name;
        std::optional<kelvast::CloudAccount> work;
        bool target;
        bool furtherWork;
        bool signingIn;
        std::optional<QString> error;
        QString detail;
        QString pill;
        StatusPill::Style style;
        // The sign-in button's title and whether it can be pressed; empty: the menu shows.
        QString button;
        // Compared only where a button title is given; in the menu cases its value has no effect.
        bool enabled;
        QStringList menu;
        bool routing;
    } cases[]{
        {"signed out",
         std::nullopt,
         false,
         false,
         false,
         std::nullopt,
         QStringLiteral("OneDrive oder SharePoint deines Teams"),
         QStringLiteral("Nicht angemeldet"),
         StatusPill::Style::neutral,
         QStringLiteral("Anmelden …"),
         true,
         {},
         false},
        {"signed out, work-side target",
         std::nullopt,
         false,
         true,
         false,
         std::nullopt,
         QStringLiteral("OneDrive oder SharePoint deines Teams"),
         QStringLiteral("Nicht angemeldet"),
         StatusPill::Style::neutral,
         QStringLiteral("Anmelden …"),
         true,
         {},
         true},
        {"signing in",
         std::nullopt,
         false,
         false,
         true,
         std::nullopt,
         QStringLiteral("OneDrive oder SharePoint deines Teams"),
         QStringLiteral("Nicht angemeldet"),
         StatusPill::Style::neutral,
         QStringLiteral("Anmeldung läuft …"),
         false,
         {},
         false},
        {"sign-in failed",
         std::nullopt,
         true,
         false,
         false,
         QStringLiteral("Die Anmeldung ist abgebrochen."),
         QStringLiteral("Die Anmeldung ist abgebrochen."),
         QStringLiteral("Nicht angemeldet"),
         StatusPill::Style::neutral,
         QStringLiteral("Anmelden …"),
         true,
         {},
         false},
        {"signed in, no target",
         casWork,
         false,
         false,
         false,
         std::nullopt,
         QStringLiteral("team@nord.example · Noch kein Ziel"),
         QStringLiteral("Verbunden"),
         StatusPill::Style::ok,
         QString(),
         true,
         {QStringLiteral("Ziel wählen …"), QStringLiteral("Abmelden …")},
         true},
        {"signed in with target",
         casWork,
         true,
         true,
         false,
         std::nullopt,
         QStringLiteral("team@nord.example · Team · Dokumente · Ordner „Kelvast“"),
         QStringLiteral("Verbunden"),
         StatusPill::Style::ok,
         QString(),
         true,
         {QStringLiteral("Ziel …"), QStringLiteral("Abmelden …")},
         true},
        {"signed in without address",
         casNameless,
         true,
         false,
         false,
         QStringLiteral("alt"),
         QStringLiteral("Studio Süd · Team · Dokumente · Ordner „Kelvast“"),
         QStringLiteral("Verbunden"),
         StatusPill::Style::ok,
         QString(),
         true,
         {QStringLiteral("Ziel …"), QStringLiteral("Abmelden …")},
         true},
    };
    makeSection();
    WorkAccountRow* row = section->workRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("Arbeit"));
    // Three framed rows with the work row in the middle, so a row added or moved shows up here.
    ASSERT_EQ(section->rowFrames().size(), 3);
    EXPECT_EQ(section->rowFrames().at(1)->row(), row);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TeamService& team = model->team();
        // Set while the row watches, as the services change in the running app.
        team.setAccounts(c.work ? casAccounts({casPrivate, *c.work}) : casAccounts({casPrivate}));
        // A case with a target but no account still names "account-work", the target a signed-out
        // account would have left behind.
        model->workCloud().setTarget(c.target ? std::optional<kelvast::CloudTarget>(
                                         casTarget(c.work ? c.work->id : QStringLiteral("account-work")))
                                              : std::nullopt);
        // Saved and removed under one fixed id, so that a case without the further target does not
        // inherit it from the one before. In the first case the id was never saved and the removal
        // has nothing to take away.
        if (c.furtherWork) {
            kelvast::CloudConnection further;
            further.id = QStringLiteral("team-dropbox");
            further.provider = kelvast::CloudProvider::dropbox;
            further.realm = kelvast::Realm::work;
            further.placeName = QStringLiteral("Dropbox");
            model->cloudTargets().save(further);
        } else {
            model->cloudTargets().remove(QStringLiteral("team-dropbox"));
        }
        // Set after the accounts, so the row has to take up a running sign-in or an error through
        // a change of its own and not just along with a new account list.
        team.setSigningIn(c.signingIn);
        team.setSignInError(c.error);

        ASSERT_FALSE(row->detailLines().isEmpty());
        EXPECT_EQ(row->detailLines().first()->text(), c.detail);
        ASSERT_TRUE(row->statusPill());
        EXPECT_EQ(row->statusPill()->text(), c.pill);
        EXPECT_EQ(row->statusPill()->style(), c.style);
        // An empty title stands for the signed-in form. The two forms exclude each other: where
        // the menu button is visible, the sign-in button must not be, and the other way round.
        if (c.button.isEmpty()) {
            EXPECT_TRUE(row->changeButton()->isVisible());
            EXPECT_FALSE(row->signInButton()->isVisible());
            EXPECT_EQ(row->changeButton()->text(), QStringLiteral("Ändern …"));
            // Emitted by hand, so that entries filled in on this signal are there without the menu
            // popping up.
            emit row->changeMenu()->aboutToShow();
            EXPECT_EQ(menuLines(row->changeMenu()), c.menu);
            ASSERT_EQ(row->changeMenu()->actions().size(), 2);
            // The positions matter: the tests below trigger entry 0 for the target and entry 1 for
            // the sign-out.
            EXPECT_FALSE(BrandMenu::isDestructive(row->changeMenu()->actions().at(0)));
            EXPECT_TRUE(BrandMenu::isDestructive(row->changeMenu()->actions().at(1)));
        } else {
            EXPECT_FALSE(row->changeButton()->isVisible());
            EXPECT_TRUE(row->signInButton()->isVisible());
            EXPECT_EQ(row->signInButton()->text(), c.button);
            EXPECT_EQ(row->signInButton()->isEnabled(), c.enabled);
        }
        // Asks for the row's own hidden flag and not for its visibility on screen.
        EXPECT_EQ(!section->routingRow()->isHidden(), c.routing);
        // Compared with the model's own sentence, so the wording is not repeated here and just the
        // connection between row and routing is tested.
        EXPECT_EQ(section->routingRow()->detailLines().first()->text(), model->workCloud().routing().sentence());
        // Taken back before the next case changes the accounts. A sign-in still marked as running
        // would alter how the section treats the next account that arrives.
        team.setSigningIn(false);
        team.setSignInError(std::nullopt);
    }
    // Accepts no sheet or exactly one target sheet. The table sets accounts before targets, so
    // whether a new work account finds a target depends on what the previous case stored.
    EXPECT_TRUE(opened.isEmpty() || opened == QList<SetupSheet>{SetupSheet::workTarget()});
}

// Takes pictures of both forms and follows the two ways to a sheet that start from a click: the
// menu's first entry and the button of the routing row.
TEST_F(CloudAccountsSectionTest, TheRowsMenuEntriesOpenTheTargetSheetAndGrabsShowBothForms)
{
    registerTestFonts();
    model->team().setAccounts(casAccounts({casPrivate}));
    makeSection();
    WorkAccountRow* row = section->workRow();
    saveGrab(row, QStringLiteral("CloudAccountsSection-work-signedOut"), QSize(560, row->sizeHint().height()));
    // Stored before the work account arrives. Without a target the arrival itself would open the
    // target sheet, and the list checked below would hold two entries instead of one.
    model->workCloud().setTarget(casTarget(casWork.id));
    model->team().setAccounts(casAccounts({casPrivate, casWork}));
    saveGrab(section.get(), QStringLiteral("CloudAccountsSection-signedIn"), QSize(560, section->sizeHint().height()));
    emit row->changeMenu()->aboutToShow();
    row->changeMenu()->actions().at(0)->trigger();
    EXPECT_EQ(opened, QList<SetupSheet>{SetupSheet::workTarget()});
    // The routing row's button opens the routing sheet.
    section->changeRoutingButton()->click();
    // Only the last entry counts here, since the target sheet from the menu is still in the list.
    EXPECT_EQ(opened.last(), SetupSheet::routing());
}

// The sheet opens when a work account appears where there was none, no target is stored and no
// sign-in is running. The steps break one condition after another, and the recorded list shows
// whether a sheet came.
TEST_F(CloudAccountsSectionTest, OnlyTheFirstWorkSignInWithoutTargetOpensTheTargetSheet)
{
    model->team().setAccounts(casAccounts({casPrivate}));
    makeSection();
    // A change that brings no work account opens nothing.
    model->team().setAccounts(casAccounts({}));
    EXPECT_TRUE(opened.isEmpty());
    model->team().setAccounts(casAccounts({casPrivate, casWork}));
    // Checked right after the call, without waiting: the section reacts within the change of the
    // accounts.
    ASSERT_EQ(opened, QList<SetupSheet>{SetupSheet::workTarget()});
    // Still signed in: nothing more.
    model->team().setAccounts(casAccounts({casWork}));
    // The list changed again, but the work account was there before and after, so this is no new
    // sign-in.
    EXPECT_EQ(opened.size(), 1);

    // While the sign-in still stores the account's tokens the sheet waits
    // for its end, so that its first listing reaches the drive.
    model->team().setAccounts(casAccounts({casPrivate}));
    opened.clear();
    // From here the account arrives in the middle of a sign-in, so the sheet is expected at the
    // end of the sign-in and not with the account.
    model->team().setSigningIn(true);
    model->team().setAccounts(casAccounts({casPrivate, casWork}));
    EXPECT_TRUE(opened.isEmpty());
    model->team().setSigningIn(false);
    ASSERT_EQ(opened, QList<SetupSheet>{SetupSheet::workTarget()});
    // A further sign-in without a new account must not repeat the sheet: the postponed opening is
    // used up once it has happened.
    model->team().setSigningIn(true);
    model->team().setSigningIn(false);
    EXPECT_EQ(opened.size(), 1);

    // Signed out, then in again while a target is stored: nothing.
    model->team().setAccounts(casAccounts({casPrivate}));
    // Stored while signed out, so that the next arrival of the account already finds a target. The
    // count then stays at the 1 from before.
    model->workCloud().setTarget(casTarget(casWork.id));
    model->team().setAccounts(casAccounts({casPrivate, casWork}));
    EXPECT_EQ(opened.size(), 1);
}

// Goes through the question twice, cancelled and confirmed. A confirmed sign-out takes the work
// account and its target, while the private account, the OneDrive connection and the routing stay
// as they were.
TEST_F(CloudAccountsSectionTest, SigningOutThroughTheQuestionDropsThatAccountsTargetOnly)
{
    TeamService& team = model->team();
    team.setAccounts(casAccounts({casPrivate, casWork}));
    kelvast::CloudRouting routing = kelvast::CloudRouting::standard();
    // Changed explicitly before the sign-out, so that the comparison further down checks that this
    // choice survives.
    routing.setAssignmentsToWork(true);
    model->workCloud().setRouting(routing);
    model->workCloud().setTarget(casTarget(casWork.id));
    // Noted before the sign-out, so that the test compares before and after and does not depend on
    // what the state happens to be.
    const bool oneDriveConnected = model->oneDrive().isConnected();
    makeSection();
    WorkAccountRow* row = section->workRow();

    // Cancelled: nothing changes.
    row->askSignOut();
    EXPECT_TRUE(row->confirmsSignOut());
    QMessageBox* box = row->signOutQuestion();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Vom Arbeitskonto abmelden?"));
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("Das private Konto bleibt angemeldet. In OneDrive und SharePoint bleibt alles liegen."));
    box->reject();
    // The question is waited for until it is gone, since closing the box and letting go of it need
    // not happen in the same step.
    ASSERT_TRUE(waitFor([&] { return !row->signOutQuestion(); }));
    EXPECT_FALSE(row->confirmsSignOut());
    EXPECT_TRUE(team.accounts().hasWork());

    // Through the menu's destructive entry and the question's "Abmelden".
    emit row->changeMenu()->aboutToShow();
    row->changeMenu()->actions().at(1)->trigger();
    ASSERT_TRUE(row->signOutQuestion());
    QAbstractButton* signOut = casButton(row->signOutQuestion(), QMessageBox::DestructiveRole);
    ASSERT_TRUE(signOut);
    EXPECT_EQ(signOut->text(), QStringLiteral("Abmelden"));
    signOut->click();
    // Waits for both effects together, because the target is forgotten in a step of its own after
    // the account has gone.
    ASSERT_TRUE(waitFor([&] { return !team.accounts().hasWork() && !model->workCloud().hasTarget(); }));
    EXPECT_TRUE(team.accounts().account(casPrivate.id).has_value());
    EXPECT_EQ(model->oneDrive().isConnected(), oneDriveConnected);
    EXPECT_EQ(model->workCloud().routing(), routing);
    EXPECT_EQ(row->statusPill()->text(), QStringLiteral("Nicht angemeldet"));
    EXPECT_TRUE(row->signInButton()->isVisible());

    // Signing in again with no target stored opens the target sheet again.
    opened.clear();
    team.setAccounts(casAccounts({casPrivate, casWork}));
    EXPECT_EQ(opened, QList<SetupSheet>{SetupSheet::workTarget()});
}

// The counterpart to the test above: the stored target belongs to "account-other", not to
// "account-work", so signing out the latter must leave it in place.
TEST_F(CloudAccountsSectionTest, AnotherAccountsTargetStaysWhenTheWorkAccountSignsOut)
{
    TeamService& team = model->team();
    team.setAccounts(casAccounts({casPrivate, casWork}));
    model->workCloud().setTarget(casTarget(QStringLiteral("account-other")));
    makeSection();
    section->workRow()->askSignOut();
    casButton(section->workRow()->signOutQuestion(), QMessageBox::DestructiveRole)->click();
    ASSERT_TRUE(waitFor([&] { return !team.accounts().hasWork(); }));
    // The forgetting runs queued after the team's call; give it the chance to.
    bool settled = false;
    // Queued calls to objects of one thread run in the order they were posted, so once this one
    // has set the flag, what the sign-out had queued before it has run too.
    QMetaObject::invokeMethod(
        model.get(), [&] { settled = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitFor([&] { return settled; }));
    // Checked after that wait on purpose: asked any earlier, the target would still be there
    // simply because nothing had tried to forget it yet.
    EXPECT_TRUE(model->workCloud().hasTarget());
}

} // namespace quorvel::testing
