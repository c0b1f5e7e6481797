// The Quorvel-Konto in the general settings pane, with a real account model
// whose service answers as each test says: the row in both forms, signing
// out after the question whatever the service answers, and the sign-in and
// deletion sheets opened through the setup-sheet host, including a
// deletion that nothing interrupts while it runs.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/CodeBoxes/CodeBoxes.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsChrome/SettingsSections.h"
#include "Quorvel/SettingsView/AccountRow.h"
#include "Quorvel/SettingsView/GeneralSettings.h"
#include "Quorvel/SetupSheets/AccountDeletionSheet.h"
#include "Quorvel/SetupSheets/AccountSettings.h"
#include "Quorvel/SetupSheets/SetupSheetView.h"
#include "Quorvel/SetupSteps/SetupSheetDialog.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/tests/AccountTestSupport.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_accountsettingspanetest {

// The comma expression runs install() for its effect while the globals are initialised and then
// stores true. shownSheet() relies on it, since it looks for a SetupSheetView inside the setup
// dialog.
const bool accountSheetsInstalled = (SetupSheetView::install(), true);

/// Real services, with the account over the fake service.
class PaneServices : public AppServices {
public:
    // Shared with the account model, so a test can script answers, hold requests and count them
    // while the model is using the same object.
    std::shared_ptr<FakeAccountService> service = std::make_shared<FakeAccountService>();
    // Read when makeAccount() runs, so it has to be filled before the AppModel is built. Left
    // empty, the account starts signed out.
    std::optional<kelvast::MorvaneAccountSession> stored;

    std::unique_ptr<kelvast::MorvaneAccountModel> makeAccount() override { return makeFakeAccount(service, stored); }
};

// Compares the whole text and returns the first match, or null, which callers must check before
// clicking. "Abmelden" finds the button in the question but would not match "Abmelden …".
QAbstractButton* buttonTitled(QMessageBox* box, const QString& title)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == title)
            return button;
    return nullptr;
}

class AccountSettingsPaneTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        ASSERT_TRUE(accountSheetsInstalled);
        registerTestFonts();
    }
    void TearDown() override
    {
        // The window goes first because it owns the pane, and the pane was built with the model's
        // setup faces and a pointer to its pairing. Dropping the model earlier would leave the
        // pane with dangling references.
        window.reset();
        model.reset();
        AppCoreTest::TearDown();
    }
    /// The model (signed in as `email` when given) and the pane in a window.
    void openPane(const std::optional<QString>& email)
    {
        if (email)
            services.stored = freshAccountSession(*email);
        model = std::make_unique<AppModel>(&services);
        // The stored session need not be in force as soon as the model exists. Waiting here means
        // the pane is built for an account that is already signed in, so the row starts in its
        // two-part form.
        if (email) {
            ASSERT_TRUE(waitFor([&] { return model->account().isSignedIn(); }));
        }
        window = std::make_unique<QWidget>();
        window->resize(720, 820);
        // The window is the Qt parent and deletes the pane, which is why the fixture keeps only a
        // plain pointer.
        pane = new GeneralSettings(model->setupFaces(), &model->pairing(), nullptr, window.get());
        pane->resize(720, 820);
        window->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(pane->accountRow());
    }
    FakeAccountService& service() { return *services.service; }
    kelvast::MorvaneAccountModel& account() { return model->account(); }
    /// The sheet the pane's setup dialog shows now.
    template <class Sheet> Sheet* shownSheet() const
    {
        // Null when no dialog is open, when its content is not a SetupSheetView, or when shownAs()
        // has no sheet of the requested type. The static_cast is unchecked and depends on the pane
        // opening its setups in a SetupSheetDialog.
        if (!pane->setupDialog())
            return nullptr;
        auto* view = qobject_cast<SetupSheetView*>(static_cast<SetupSheetDialog*>(pane->setupDialog())->content());
        return view ? view->shownAs<Sheet>() : nullptr;
    }

    // Declared before the model, which keeps a pointer to it: members are destroyed in reverse
    // order, so the services outlive the model even if TearDown() did not reset it.
    PaneServices services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<QWidget> window;
    GeneralSettings* pane = nullptr;
};

} // namespace detail_accountsettingspanetest

using namespace detail_accountsettingspanetest;

TEST_F(AccountSettingsPaneTest, TheRowFollowsTheAccountAndSignsOutWhateverTheServiceSays)
{
    // An ASSERT inside openPane() only leaves that function, so the wrapper is needed to stop the
    // test before it uses a missing pane or row.
    ASSERT_NO_FATAL_FAILURE(openPane(QStringLiteral("ana@example.de")));
    AccountRow* row = pane->accountRow();
    // Signed in: the account and the way to delete it, above how the user works.
    ASSERT_EQ(row->rowCount(), 2);
    EXPECT_EQ(row->accountPlace()->titleLabel()->text(), QStringLiteral("Quorvel-Konto"));
    EXPECT_EQ(row->accountPlace()->detailLines().value(0)->text(), QStringLiteral("ana@example.de"));
    ASSERT_TRUE(row->accountPlace()->statusPill());
    EXPECT_EQ(row->accountPlace()->statusPill()->text(), QStringLiteral("Angemeldet"));
    EXPECT_EQ(row->accountPlace()->statusPill()->style(), StatusPill::Style::ok);
    EXPECT_EQ(row->signOutButton()->text(), QStringLiteral("Abmelden …"));
    ASSERT_TRUE(row->deletionPlace());
    EXPECT_EQ(row->deletionPlace()->titleLabel()->text(), QStringLiteral("Konto löschen"));
    EXPECT_EQ(row->deletionPlace()->detailLines().value(0)->text(),
              QStringLiteral("Fotos, Bibliothek und Sterne bleiben"));
    EXPECT_EQ(row->deletionPlace()->statusPill(), nullptr);
    auto* remove = qobject_cast<SettingsButton*>(row->deleteButton());
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->text(), QStringLiteral("Löschen …"));
    EXPECT_TRUE(remove->isDestructive());
    EXPECT_EQ(row->parentWidget(), pane->accountSection());
    // The section sees the whole AccountRow as a single frame, although the row itself counts two
    // parts at this point.
    ASSERT_EQ(pane->accountSection()->rowFrames().size(), 1);
    EXPECT_TRUE(pane->accountSection()->rowFrames().at(0)->drawsHairline());
    saveGrab(pane, QStringLiteral("AccountRow-signed-in"), QSize(720, 560));

    // The question; cancelling it changes nothing.
    row->signOutButton()->click();
    // The click returns while the question is still open, so the test can inspect the box and
    // press its buttons.
    ASSERT_TRUE(row->confirmsSignOut());
    EXPECT_EQ(row->signOutDialog()->text(), QStringLiteral("Vom Quorvel-Konto abmelden?"));
    QAbstractButton* cancel = buttonTitled(row->signOutDialog(), QStringLiteral("Abbrechen"));
    ASSERT_TRUE(cancel);
    cancel->click();
    ASSERT_TRUE(waitFor([&] { return !row->confirmsSignOut(); }));
    EXPECT_TRUE(account().isSignedIn());
    // Zero requests covers both the start from a stored session and the cancelled question.
    EXPECT_EQ(service().requestCount(), 0);

    // Signed out at once, though the service cannot be reached.
    service().answer(FakeAccountService::signOut, FakeAccountService::Answer::noConnection());
    row->signOutButton()->click();
    QMessageBox* question = row->signOutDialog();
    QAbstractButton* signOut = buttonTitled(question, QStringLiteral("Abmelden"));
    ASSERT_TRUE(signOut);
    EXPECT_EQ(question->buttonRole(signOut), QMessageBox::DestructiveRole);
    signOut->click();
    // Checked without waiting: the account must be signed out and the row rebuilt within the click
    // itself, before the service has answered.
    EXPECT_FALSE(account().isSignedIn());
    ASSERT_EQ(row->rowCount(), 1);
    EXPECT_EQ(row->deletionPlace(), nullptr);
    EXPECT_EQ(row->accountPlace()->statusPill()->text(), QStringLiteral("Nicht angemeldet"));
    EXPECT_EQ(row->accountPlace()->statusPill()->style(), StatusPill::Style::neutral);
    EXPECT_TRUE(row->accountPlace()->detailLines().isEmpty());
    ASSERT_TRUE(row->signInButton());
    EXPECT_EQ(row->signInButton()->text(), QStringLiteral("Anmelden …"));
    // Only once the failed request has been counted and the account is idle do the next checks
    // prove that the error does not bring the account back.
    ASSERT_TRUE(waitFor([&] { return service().count(FakeAccountService::signOut) == 1 && !account().isBusy(); }));
    EXPECT_FALSE(account().isSignedIn());
    EXPECT_EQ(row->rowCount(), 1);
    saveGrab(pane, QStringLiteral("AccountRow-signed-out"), QSize(720, 560));
}

TEST_F(AccountSettingsPaneTest, SignInAndDeletionRunThroughTheSetupSheetHost)
{
    ASSERT_NO_FATAL_FAILURE(openPane(std::nullopt));
    AccountRow* row = pane->accountRow();
    ASSERT_EQ(row->rowCount(), 1);
    row->signInButton()->click();
    EXPECT_EQ(pane->setup(), SetupSheet::account());
    // A QPointer turns null when the dialog is destroyed, so later checks on it also show whether
    // the dialog still exists.
    QPointer<QDialog> dialog = pane->setupDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    AccountSetupSheet* signIn = shownSheet<AccountSetupSheet>();
    ASSERT_TRUE(signIn);
    QTest::keyClicks(signIn->emailStep()->field()->field(), QStringLiteral("Name@Example.com"));
    signIn->emailStep()->sendButton()->click();
    ASSERT_TRUE(waitFor([&] { return signIn->codeStep() != nullptr; }));
    // No button is pressed after the code; entering the sixth digit is enough to submit it and
    // lead to the summary.
    QTest::keyClicks(signIn->codeStep()->boxes()->field(), QStringLiteral("123456"));
    ASSERT_TRUE(waitFor([&] { return signIn->summary() != nullptr; }));
    // The row behind the sheet follows at once.
    ASSERT_EQ(row->rowCount(), 2);
    EXPECT_EQ(row->accountPlace()->detailLines().value(0)->text(), QStringLiteral("name@example.com"));
    signIn->stepper()->trailingButton()->click();
    ASSERT_TRUE(waitFor([&] { return !pane->setupDialog(); }));
    EXPECT_EQ(pane->setup(), std::nullopt);

    row->deleteButton()->click();
    EXPECT_EQ(pane->setup(), SetupSheet::deleteAccount());
    dialog = pane->setupDialog();
    ASSERT_TRUE(dialog);
    auto* setupDialog = static_cast<SetupSheetDialog*>(dialog.data());
    AccountDeletionSheet* deletion = shownSheet<AccountDeletionSheet>();
    ASSERT_TRUE(deletion);
    EXPECT_EQ(deletion->deletion().email, QStringLiteral("name@example.com"));
    // Two steps forward reach the summary, where the confirmation card is. The card is clicked
    // before the trailing button, which sends the deletion.
    deletion->stepper()->advance();
    deletion->stepper()->advance();
    ASSERT_TRUE(deletion->confirmCard());
    deletion->confirmCard()->click();

    // Must come before the click that sends the request. The held answer keeps the sheet busy
    // until release(), leaving time to try every way out below.
    service().hold();
    deletion->stepper()->trailingButton()->click();
    ASSERT_TRUE(waitFor([&] { return service().waiting() == 1; }));
    ASSERT_TRUE(deletion->isBusy());
    EXPECT_TRUE(setupDialog->isDismissDisabled());
    EXPECT_TRUE(deletion->stepper()->isBusySpinnerShown());
    // Nothing ends or changes the sheet while the request runs.
    QTest::keyClick(dialog.data(), Qt::Key_Escape);
    QTest::keyClick(deletion->stepper(), Qt::Key_Escape);
    dialog->reject();
    // close() returns false when the dialog refuses the close event.
    EXPECT_FALSE(dialog->close());
    // The card is already confirmed, so a click that got through could withdraw the confirmation;
    // isConfirmed() below shows that it did not.
    deletion->confirmCard()->click();
    EXPECT_FALSE(deletion->stepper()->trailingButton()->isEnabled());
    deletion->stepper()->trailingButton()->click();
    // Called directly, past the disabled button, to show that finish() itself does not end a
    // running deletion.
    deletion->finish();
    // Gives queued events a chance to act, so a close that was merely postponed would show up in
    // the checks that follow.
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(pane->setup(), SetupSheet::deleteAccount());
    EXPECT_TRUE(deletion->trail().isSummary());
    EXPECT_TRUE(deletion->isConfirmed());
    EXPECT_FALSE(deletion->confirmCard()->isEnabled());
    EXPECT_EQ(deletion->outcome(), std::nullopt);

    service().release();
    ASSERT_TRUE(waitFor([&] { return deletion->isDeleted(); }));
    // Still one request: neither the second click on the trailing button nor the finish() call
    // sent another.
    EXPECT_EQ(service().count(FakeAccountService::deletion), 1);
    EXPECT_FALSE(setupDialog->isDismissDisabled());
    EXPECT_FALSE(account().isSignedIn());
    EXPECT_EQ(row->rowCount(), 1);
    deletion->stepper()->trailingButton()->click();
    ASSERT_TRUE(waitFor([&] { return !pane->setupDialog(); }));
    EXPECT_EQ(pane->setup(), std::nullopt);
}

} // namespace quorvel::testing
