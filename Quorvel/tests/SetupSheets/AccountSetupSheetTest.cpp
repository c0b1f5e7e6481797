// The sign-in sheet of the Quorvel-Konto against a real account model whose
// service answers as each test says: opening while signed in, the address
// step's button and the address as the model normalises it, the code step
// with a wrong and a right code, the resend link, and going back or
// cancelling, which leave nothing pending.

#include "Quorvel/CodeBoxes/CodeBoxes.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/PublishService/MakerAccountConnection.h"
#include "Quorvel/SetupSheets/AccountSettings.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/tests/AccountTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/Json.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_accountsetupsheettest {

using kelvast::testing::waitFor;

// Tests choose signedOut() or signedIn() first, then open() a sheet over that account and compare
// what it shows with the account and the bodies the service received. The members are public
// because the lambdas in one test's case table reach them through a reference to the fixture,
// which protected access would not allow.
class AccountSetupSheetTest : public ::testing::Test {
public:
    void SetUp() override { registerTestFonts(); }

    // An account without a session, so a sheet opened over it starts at the address.
    void signedOut() { account = makeFakeAccount(service); }
    // Restores a stored session for `email`. The ASSERT only leaves this helper, not the test that
    // called it.
    void signedIn(const QString& email)
    {
        account = makeFakeAccount(service, freshAccountSession(email));
        ASSERT_TRUE(restoreSignedIn(*account));
    }
    /// The sheets' surface over the account made last.
    MakerAccountModel* surface()
    {
        // Rebuilt when a test has replaced the account, as the code step's cases do in a loop;
        // otherwise the same connection is handed out again. An account must have been made
        // before.
        if (!connection || connectedTo != account.get()) {
            connection = std::make_unique<MakerAccountConnection>(*account);
            connectedTo = account.get();
        }
        return connection.get();
    }
    // Unlike an address passed in, the starting step follows from the account's state. The caller
    // owns the sheet, and its callback refers to the fixture.
    std::unique_ptr<AccountSetupSheet> open()
    {
        auto sheet = std::make_unique<AccountSetupSheet>(surface(), [this] { ++dismissed; });
        sheet->show();
        QCoreApplication::processEvents();
        return sheet;
    }
    /// Types `address` and sends it with the button; waits for the code step.
    void sendAddress(AccountSetupSheet& sheet, const QString& address)
    {
        ASSERT_TRUE(sheet.emailStep());
        // The first field() is the step's input, the second the line edit inside it. Real key
        // events are sent, so the step reacts as it does to typing.
        QTest::keyClicks(sheet.emailStep()->field()->field(), address);
        sheet.emailStep()->sendButton()->click();
        // A refused address never leads to the code step, so this helper suits only addresses the
        // model accepts.
        ASSERT_TRUE(waitFor([&] { return sheet.codeStep() != nullptr; }));
    }
    // Reads the address out of a request's JSON body, so the checks do not depend on how the rest
    // of the body is written.
    static QString sentEmail(const QByteArray& body)
    {
        return QString::fromStdString(kelvast::json::parse(body).at("email").get<std::string>());
    }

    // Stays the same when a test replaces the account, so answers set on it and its counts carry
    // over.
    std::shared_ptr<FakeAccountService> service = std::make_shared<FakeAccountService>();
    std::unique_ptr<kelvast::MorvaneAccountModel> account;
    std::unique_ptr<MakerAccountConnection> connection;
    // Only compared with the current account, never dereferenced.
    const kelvast::MorvaneAccountModel* connectedTo = nullptr;
    int dismissed = 0;
};

} // namespace detail_accountsetupsheettest

using namespace detail_accountsetupsheettest;

TEST_F(AccountSetupSheetTest, OpeningWhileSignedInShowsTheSummaryWithoutARequest)
{
    signedIn(QStringLiteral("ana@example.de"));
    auto sheet = open();
    // Positions count from 0: address, code, summary. A signed-in account skips the first two.
    EXPECT_EQ(sheet->trail().position, 2);
    EXPECT_TRUE(sheet->trail().isSummary());
    EXPECT_EQ(sheet->stepper()->heading()->text(), QStringLiteral("Du bist angemeldet."));
    ASSERT_TRUE(sheet->summary());
    EXPECT_EQ(sheet->summary()->title(), QStringLiteral("ana@example.de"));
    EXPECT_TRUE(Symbols::has(QStringLiteral("person.crop.circle.badge.checkmark")));
    EXPECT_EQ(sheet->stepper()->progressLabel()->text(), QStringLiteral("Angemeldet"));
    // Done: no way back, only "Fertig".
    EXPECT_EQ(sheet->stepper()->leadingButton(), nullptr);
    ASSERT_TRUE(sheet->stepper()->trailingButton());
    EXPECT_EQ(sheet->stepper()->trailingButton()->text(), QStringLiteral("Fertig"));
    EXPECT_TRUE(sheet->stepper()->trailingButton()->isEnabled());
    EXPECT_EQ(sheet->stepper()->size(), QSize(780, 560));
    saveGrab(sheet.get(), QStringLiteral("AccountSetupSheet-summary"));
    // What the summary shows comes from the restored session alone.
    EXPECT_EQ(service->requestCount(), 0);

    sheet->stepper()->trailingButton()->click();
    EXPECT_EQ(dismissed, 1);
    // "Fertig" only closes the sheet and leaves the sign-in as it is.
    EXPECT_TRUE(account->isSignedIn());
}

TEST_F(AccountSetupSheetTest, SendingWaitsForATypedAddressAndTheModel)
{
    signedOut();
    auto sheet = open();
    AccountEmailStep* step = sheet->emailStep();
    ASSERT_TRUE(step);
    // The first of the sheet's questions, shown because nobody is signed in.
    EXPECT_EQ(sheet->stepper()->heading()->text(), QStringLiteral("Mit welcher E-Mail?"));
    EXPECT_EQ(step->field()->field()->accessibleName(), QStringLiteral("E-Mail"));
    EXPECT_FALSE(step->field()->field()->placeholderText().isEmpty());
    EXPECT_EQ(step->field()->field()->font().pixelSize(), 28);
    EXPECT_EQ(step->hint()->text(), QStringLiteral("Kein Passwort. Neu hier? Das Konto entsteht beim ersten Code."));
    EXPECT_TRUE(qobject_cast<PrimaryButton*>(step->sendButton()));
    // The frame's own advance control is hidden; the step moves on by itself.
    EXPECT_EQ(sheet->stepper()->trailingButton(), nullptr);
    ASSERT_TRUE(sheet->stepper()->leadingButton());
    EXPECT_EQ(sheet->stepper()->leadingButton()->text(), QStringLiteral("Abbrechen"));
    saveGrab(sheet.get(), QStringLiteral("AccountSetupSheet-email"));

    // Nothing typed, nothing to send; one character is enough for the button.
    EXPECT_FALSE(step->sendButton()->isEnabled());
    // Return has to respect the same condition as the button: with an empty field it sends
    // nothing, which the request count below confirms.
    QTest::keyClick(step->field()->field(), Qt::Key_Return);
    // "x" is no address, yet it enables the button. The form is judged by the model on sending,
    // not while typing.
    QTest::keyClicks(step->field()->field(), QStringLiteral("x"));
    EXPECT_TRUE(step->sendButton()->isEnabled());
    QTest::keyClick(step->field()->field(), Qt::Key_Backspace);
    EXPECT_FALSE(step->sendButton()->isEnabled());
    EXPECT_EQ(service->requestCount(), 0);

    // While the request runs the button is off and Return sends nothing more.
    service->hold();
    QTest::keyClicks(step->field()->field(), QStringLiteral("ana@example.de"));
    QTest::keyClick(step->field()->field(), Qt::Key_Return);
    // The request must have reached the service before the busy state is read.
    ASSERT_TRUE(waitFor([&] { return service->waiting() == 1; }));
    EXPECT_TRUE(account->isBusy());
    EXPECT_FALSE(step->sendButton()->isEnabled());
    EXPECT_TRUE(sheet->stepper()->isBusySpinnerShown());
    // Both ways of sending are tried during the running request. The count after the release shows
    // that neither was sent or saved up for later.
    QTest::keyClick(step->field()->field(), Qt::Key_Return);
    step->sendButton()->click();
    service->release();
    ASSERT_TRUE(waitFor([&] { return sheet->codeStep() != nullptr; }));
    // One request in all, from the first Return with the full address.
    EXPECT_EQ(service->count(FakeAccountService::sendCode), 1);
    EXPECT_FALSE(sheet->stepper()->isBusySpinnerShown());
}

TEST_F(AccountSetupSheetTest, TheAddressGoesOutAsTheModelNormalisesIt)
{
    const struct {
        const char* typed;
        std::optional<const char*> sent;
        std::optional<const char*> problem;
    } cases[] = {
        {"  Name@Example.COM ", "name@example.com", std::nullopt},
        {"a@b.de", "a@b.de", std::nullopt},
        {"ana@beispiel", std::nullopt, "Das sieht nicht nach einer E-Mail-Adresse aus."},
        {"ana @example.de", std::nullopt, "Das sieht nicht nach einer E-Mail-Adresse aus."},
        {"@example.de", std::nullopt, "Das sieht nicht nach einer E-Mail-Adresse aus."},
    };
    signedOut();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // One account serves all rows, so what the previous row left behind is cleared before the
        // next sheet opens.
        account->startOver();
        // Reads 0, 1, 2, 2 and 2 over the five rows, because only the first two send a request.
        const int before = service->count(FakeAccountService::sendCode);
        auto sheet = open();
        QTest::keyClicks(sheet->emailStep()->field()->field(), QString::fromUtf8(c.typed));
        // The sheet keeps the text as typed, blanks and capitals included; normalising changes
        // only what is sent.
        EXPECT_EQ(sheet->email(), QString::fromUtf8(c.typed));
        sheet->emailStep()->sendButton()->click();
        if (c.sent) {
            ASSERT_TRUE(waitFor([&] { return sheet->codeStep() != nullptr; }));
            const QList<QByteArray> bodies = service->bodies(FakeAccountService::sendCode);
            // Also guards last(), which must not be called on an empty list.
            ASSERT_EQ(bodies.size(), before + 1);
            EXPECT_EQ(sentEmail(bodies.last()), QString::fromUtf8(*c.sent));
            // The code step names the address as it went out.
            EXPECT_EQ(sheet->codeStep()->sentLabel()->text(),
                      QStringLiteral("Wir haben ihn an ") + QString::fromUtf8(*c.sent) + QStringLiteral(" geschickt."));
            EXPECT_TRUE(sheet->trail().answered.contains(QStringLiteral("email")));
            EXPECT_EQ(sheet->trail().position, 1);
            EXPECT_EQ(sheet->stepper()->heading()->text(), QStringLiteral("Welcher Code steht in der Mail?"));
            // The page slides in with the step-change spring.
            EXPECT_EQ(sheet->stepper()->lastTransitionMs(), Motion::pick(Motion::smooth).durationMs);
        } else {
            // Looks at visibility relative to the sheet, because the label also exists while there
            // is no problem to show.
            ASSERT_TRUE(waitFor([&] { return sheet->stepper()->problemLabel()->isVisibleTo(sheet.get()); }));
            EXPECT_EQ(sheet->stepper()->problemLabel()->text(), QString::fromUtf8(*c.problem));
            EXPECT_EQ(sheet->trail().position, 0);
            // A refused address is turned down before anything reaches the service.
            EXPECT_EQ(service->count(FakeAccountService::sendCode), before);
        }
    }
}

TEST_F(AccountSetupSheetTest, AWrongCodeEmptiesTheBoxesAndARightOneSignsIn)
{
    signedOut();
    auto sheet = open();
    ASSERT_NO_FATAL_FAILURE(sendAddress(*sheet, QStringLiteral("name@example.com")));
    letSpringsSettle();
    saveGrab(sheet.get(), QStringLiteral("AccountSetupSheet-code"));

    // Set after the address went out, and for signing in only, so the code request above still got
    // its normal answer.
    service->answer(FakeAccountService::signIn,
                    FakeAccountService::Answer::withStatus(400, R"({"code":"INVALID_OTP"})"));
    // Keeps the sign-in unanswered, so the locked state of the step can be seen.
    service->hold();
    // The sixth digit sends the code by itself; no button is pressed.
    QTest::keyClicks(sheet->codeStep()->boxes()->field(), QStringLiteral("123456"));
    ASSERT_TRUE(waitFor([&] { return service->waiting() == 1; }));
    // The boxes and the resend link wait for the answer.
    EXPECT_FALSE(sheet->codeStep()->boxes()->isEnabled());
    EXPECT_FALSE(sheet->codeStep()->resendButton()->isEnabled());
    service->release();
    // Waits for both the answer and the emptied boxes, since the checks below need the step to
    // have dealt with the failure.
    ASSERT_TRUE(waitFor([&] { return !account->isBusy() && sheet->codeStep()->boxes()->code().isEmpty(); }));
    EXPECT_EQ(sheet->stepper()->problemLabel()->text(),
              QStringLiteral("Der Code passt nicht. Schau noch mal in die Mail."));
    // The sheet holds the code as well as the boxes do, and both must be empty before the next
    // try.
    EXPECT_TRUE(sheet->code().isEmpty());
    EXPECT_EQ(sheet->trail().position, 1);
    // Ready for another code without leaving the step.
    EXPECT_TRUE(sheet->codeStep()->boxes()->isEnabled());
    saveGrab(sheet.get(), QStringLiteral("AccountSetupSheet-wrong-code"));

    // Replaces the refusal, so the next code is accepted.
    service->answer(FakeAccountService::signIn,
                    FakeAccountService::signedInAs(QStringLiteral("u7"), QStringLiteral("name@example.com")));
    // Six digits typed into the emptied boxes send again; anything left from the first try would
    // spoil this code.
    QTest::keyClicks(sheet->codeStep()->boxes()->field(), QStringLiteral("654321"));
    ASSERT_TRUE(waitFor([&] { return sheet->summary() != nullptr; }));
    EXPECT_TRUE(account->isSignedIn());
    EXPECT_EQ(sheet->summary()->title(), QStringLiteral("name@example.com"));
    // The text about the wrong code must not linger on the summary.
    EXPECT_FALSE(sheet->stepper()->problemLabel()->isVisibleTo(sheet.get()));
    EXPECT_EQ(sheet->stepper()->leadingButton(), nullptr);
    EXPECT_EQ(sheet->stepper()->trailingButton()->text(), QStringLiteral("Fertig"));
    const QList<QByteArray> tries = service->bodies(FakeAccountService::signIn);
    // One sign-in request per complete code, so two in all; the last must carry the second code.
    ASSERT_EQ(tries.size(), 2);
    EXPECT_EQ(QString::fromStdString(kelvast::json::parse(tries.last()).at("otp").get<std::string>()),
              QStringLiteral("654321"));
}

TEST_F(AccountSetupSheetTest, TheCodeStepShowsWhatTheModelKnows)
{
    // One state of the model and what the code step shows for it. The step is built directly,
    // without a sheet, so states a user would hardly reach there can be tried as well.
    struct Case {
        const char* what;
        // Brings the fixture's account into the state; it runs before surface() is asked for, so
        // the connection fits the new account.
        std::function<void(AccountSetupSheetTest&)> arrange;
        // Left empty for the signed-in case, which has no such line to compare.
        QString line;
        bool resendEnabled;
        bool signedInCard;
    };
    const Case cases[] = {
        {"nothing pending", [](AccountSetupSheetTest& t) { t.signedOut(); },
         QStringLiteral("Wir haben ihn an deine Adresse geschickt."), false, false},
        {"a code on its way",
         [](AccountSetupSheetTest& t) {
             t.signedOut();
             // Waits for the request to succeed, so the model has a pending address when the step
             // is built. The capitals are there to show that the step names the normalised one.
             ASSERT_TRUE(resultOf(t.account->requestCode(QStringLiteral("Ana@Example.de"))));
         },
         QStringLiteral("Wir haben ihn an ana@example.de geschickt."), true, false},
        {"signed in meanwhile", [](AccountSetupSheetTest& t) { t.signedIn(QStringLiteral("ana@example.de")); },
         QString(), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An ASSERT that fails inside the lambda only leaves the lambda, so the wrapper is needed
        // to stop the test.
        ASSERT_NO_FATAL_FAILURE(c.arrange(*this));
        // Local to the loop's body, so the step is gone before the next case replaces the account
        // beneath it.
        AccountCodeStep step(surface(), QString(), {});
        if (c.signedInCard) {
            ASSERT_TRUE(step.signedInCard());
            EXPECT_EQ(step.signedInCard()->titleLabel()->text(), QStringLiteral("Angemeldet"));
            ASSERT_TRUE(step.signedInCard()->detailLabel());
            EXPECT_EQ(step.signedInCard()->detailLabel()->text(), QStringLiteral("ana@example.de"));
            EXPECT_TRUE(step.signedInCard()->isSelected());
            EXPECT_LE(step.signedInCard()->maximumWidth(), 360);
            EXPECT_EQ(step.boxes(), nullptr);
            // A signed-in account gets a card instead of boxes, so the checks below would read
            // through null pointers.
            continue;
        }
        EXPECT_EQ(step.signedInCard(), nullptr);
        ASSERT_TRUE(step.sentLabel());
        EXPECT_EQ(step.sentLabel()->text(), c.line);
        ASSERT_TRUE(step.resendButton());
        // Resending needs a pending address: without one the line falls back to "deine Adresse"
        // and the link is off.
        EXPECT_EQ(step.resendButton()->isEnabled(), c.resendEnabled);
        EXPECT_TRUE(step.boxes()->isEnabled());
    }
}

TEST_F(AccountSetupSheetTest, ResendEmptiesTheCodeAndWaitsForTheModel)
{
    signedOut();
    auto sheet = open();
    ASSERT_NO_FATAL_FAILURE(sendAddress(*sheet, QStringLiteral("name@example.com")));
    // Kept to compare later: a resend must work on the same step and not build a new one, which
    // would also leave this pointer stale.
    AccountCodeStep* step = sheet->codeStep();
    // Two digits are an incomplete code, so nothing is sent and there is something for the resend
    // to empty.
    QTest::keyClicks(step->boxes()->field(), QStringLiteral("12"));
    EXPECT_EQ(sheet->code(), QStringLiteral("12"));
    ASSERT_TRUE(step->resendButton()->isEnabled());

    service->hold();
    step->resendButton()->click();
    ASSERT_TRUE(waitFor([&] { return service->waiting() == 1; }));
    // Emptied while the request is still waiting, so the old digits go when the link is pressed
    // and not when the answer arrives.
    EXPECT_TRUE(sheet->code().isEmpty());
    EXPECT_TRUE(step->boxes()->code().isEmpty());
    EXPECT_FALSE(step->resendButton()->isEnabled());
    // A second press during the running request must not count; the two bodies checked below are
    // the first sending and one resend.
    step->resendButton()->click();
    service->release();
    ASSERT_TRUE(waitFor([&] { return !account->isBusy(); }));
    EXPECT_TRUE(step->resendButton()->isEnabled());
    const QList<QByteArray> sent = service->bodies(FakeAccountService::sendCode);
    ASSERT_EQ(sent.size(), 2);
    // The resend uses the address the model already has, without it being typed again.
    EXPECT_EQ(sentEmail(sent.last()), QStringLiteral("name@example.com"));
    EXPECT_EQ(sheet->codeStep(), step);

    // A failed resend stays on the code entry with the model's text.
    service->answer(FakeAccountService::sendCode, FakeAccountService::Answer::noConnection());
    step->resendButton()->click();
    // Waits for the problem itself, since that is what ends a failed resend.
    ASSERT_TRUE(waitFor([&] { return account->problem().has_value(); }));
    EXPECT_EQ(sheet->stepper()->problemLabel()->text(),
              QStringLiteral("Keine Verbindung. Versuch es gleich noch mal."));
    EXPECT_EQ(sheet->codeStep(), step);
    // A failed resend does not drop the pending address, so the step still has one to name and to
    // send to.
    EXPECT_EQ(account->pendingEmail(), QStringLiteral("name@example.com"));
}

TEST_F(AccountSetupSheetTest, GoingBackAndCancellingLeaveNothingPending)
{
    signedOut();
    auto sheet = open();
    ASSERT_NO_FATAL_FAILURE(sendAddress(*sheet, QStringLiteral("name@example.com")));
    QTest::keyClicks(sheet->codeStep()->boxes()->field(), QStringLiteral("1234"));
    // Makes the resend fail, so that going back has a problem to clear as well as a pending
    // address and a typed code.
    service->answer(FakeAccountService::sendCode, FakeAccountService::Answer::withStatus(429));
    sheet->codeStep()->resendButton()->click();
    ASSERT_TRUE(waitFor([&] { return account->problem().has_value(); }));
    QTest::keyClicks(sheet->codeStep()->boxes()->field(), QStringLiteral("9"));
    // "9" and not "12349": the resend had emptied the boxes even though it failed.
    EXPECT_EQ(sheet->code(), QStringLiteral("9"));

    ASSERT_TRUE(sheet->stepper()->leadingButton());
    EXPECT_EQ(sheet->stepper()->leadingButton()->text(), QStringLiteral("Zurück"));
    // One press has to clear the account's problem and pending address, the sheet's code and the
    // mark that the address was answered.
    sheet->stepper()->leadingButton()->click();
    EXPECT_EQ(sheet->trail().position, 0);
    EXPECT_EQ(account->problem(), std::nullopt);
    EXPECT_EQ(account->pendingEmail(), std::nullopt);
    EXPECT_TRUE(sheet->code().isEmpty());
    EXPECT_FALSE(sheet->trail().answered.contains(QStringLiteral("email")));
    EXPECT_FALSE(sheet->stepper()->problemLabel()->isVisibleTo(sheet.get()));
    // The address stays typed; the trail cannot jump ahead to the code again.
    ASSERT_TRUE(sheet->emailStep());
    EXPECT_EQ(sheet->emailStep()->field()->text(), QStringLiteral("name@example.com"));
    // With the mark gone, the jump to position 1 is refused and the sheet stays at 0.
    sheet->stepper()->jump(1);
    EXPECT_EQ(sheet->trail().position, 0);

    // "Abbrechen" here closes and leaves nothing pending either.
    service->answer(FakeAccountService::sendCode, FakeAccountService::Answer::ok());
    // Asked of the account directly, so an address is pending while the sheet still stands on its
    // first step, where the leading button cancels.
    ASSERT_TRUE(resultOf(account->requestCode(QStringLiteral("name@example.com"))));
    sheet->stepper()->leadingButton()->click();
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(account->pendingEmail(), std::nullopt);
    // The first sheet goes before a second one opens over the same account.
    sheet.reset();

    auto again = open();
    EXPECT_EQ(again->trail().position, 0);
    ASSERT_TRUE(again->emailStep());
    // The typed address belonged to the closed sheet, so a new one starts blank.
    EXPECT_TRUE(again->emailStep()->field()->text().isEmpty());
    EXPECT_TRUE(again->code().isEmpty());
    EXPECT_FALSE(again->emailStep()->sendButton()->isEnabled());
}

TEST_F(AccountSetupSheetTest, TheSurfaceReadsTheAccountAndTellsItsSignInsApart)
{
    signedIn(QStringLiteral("ana@example.de"));
    // Used directly, without a sheet, to check what the sheets rely on: the reading of the account
    // and the two kinds of change.
    MakerAccountModel* face = surface();
    EXPECT_EQ(face->accountReading().email, QStringLiteral("ana@example.de"));
    EXPECT_TRUE(face->accountReading().signedIn());
    EXPECT_FALSE(face->accountReading().busy);

    QObject context;
    int signIns = 0;
    int changes = 0;
    // Told when the sign-in changes; the second connection is told of other changes to the account
    // too. Sheets can so tell a sign-out from a mere update.
    face->connectSignInChanges(&context, [&signIns] { ++signIns; });
    face->connectAccountChanges(&context, [&changes] { ++changes; });
    face->signOut();
    // Signed out at once, told as a sign-in change and as a change.
    EXPECT_FALSE(face->accountReading().signedIn());
    // Exactly one sign-in change, while the number of general changes is left open and only has to
    // be at least one.
    EXPECT_EQ(signIns, 1);
    EXPECT_GE(changes, 1);

    // A code on its way changes the reading but not the sign-in.
    ASSERT_TRUE(waitFor([&] { return !face->accountReading().busy; }));
    const int before = changes;
    ASSERT_TRUE(resultOf(face->requestCode(QStringLiteral("Ana@Example.de"))));
    EXPECT_EQ(face->accountReading().pendingEmail, QStringLiteral("ana@example.de"));
    EXPECT_GT(changes, before);
    // Unchanged since the sign-out, although the general count has risen.
    EXPECT_EQ(signIns, 1);

    // Held weakly, the surface reads null once its object is gone.
    MakerAccountPointer held(face);
    ASSERT_NE(held.data(), nullptr);
    // From here `face` points to a destroyed object, so only `held` is read.
    connection.reset();
    EXPECT_EQ(held.data(), nullptr);
}

} // namespace quorvel::testing
