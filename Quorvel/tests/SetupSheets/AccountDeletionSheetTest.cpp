// The deletion sheet of the Quorvel-Konto against a real account model
// whose service answers as each test says: the two reading pages, the
// confirmation card, the outcomes of the request (shown, announced,
// retried), signing in again, the result, and the summary without an
// address.

#include "Quorvel/SetupSheets/AccountDeletionSheet.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/PublishService/MakerAccountConnection.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/tests/AccountTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "testsupport/WaitAsserts.h"

#include <QLabel>
#include <QPropertyAnimation>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_accountdeletionsheettest {

using kelvast::AccountDeletion;
using kelvast::AccountDeletionOutcome;
using kelvast::testing::waitFor;

// Reduces the points to their titles, so a page's content and order can be checked with a single
// comparison. Symbol and detail are left out, and an empty list gives an empty list.
QStringList titles(const QList<AccountDeletion::Point>& points)
{
    QStringList found;
    for (const AccountDeletion::Point& point : points)
        found << point.title;
    return found;
}

// A test usually runs signIn(), open(), toSummary() and confirmAndDelete() in that order, then
// reads the sheet, the service's counters and the two callback counters. Members are destroyed in
// reverse order, so the connection goes before the account it was built on. Sheets are locals of
// the tests and therefore go before both.
class AccountDeletionSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestFonts();
        installPaintedAccessibility();
    }

    // Makes a new account over the same service, with a stored session for `email`, and restores
    // it. A failed ASSERT only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop the test as well.
    void signIn(const QString& email = QStringLiteral("ana@example.de"))
    {
        // The new account is created before the assignment destroys the old one, so the two have
        // different addresses. The pointer comparison in surface() relies on that.
        account = makeFakeAccount(service, freshAccountSession(email));
        ASSERT_TRUE(restoreSignedIn(*account));
    }
    /// The sheets' surface over the account made last.
    MakerAccountModel* surface()
    {
        // One connection is kept per account: repeated calls return the same object, and a call
        // after signIn() has replaced the account builds a new one. The account must exist by
        // then, because it is dereferenced here.
        if (!connection || connectedTo != account.get()) {
            connection = std::make_unique<MakerAccountConnection>(*account);
            connectedTo = account.get();
        }
        // The fixture keeps ownership; the pointer holds until the connection is replaced.
        return connection.get();
    }
    // The address goes to the sheet through AccountDeletion, apart from the account's own session.
    // Its default therefore equals the one of signIn(), and a test that changes one has to change
    // the other if they are to agree. Both callbacks capture the fixture and only count.
    std::unique_ptr<AccountDeletionSheet> open(const QString& email = QStringLiteral("ana@example.de"))
    {
        auto sheet = std::make_unique<AccountDeletionSheet>(
            surface(), AccountDeletion(email), [this] { ++signIns; }, [this] { ++dismissed; });
        sheet->show();
        // Handles the events that showing the sheet has queued, before a test reads sizes or takes
        // a picture.
        QCoreApplication::processEvents();
        return sheet;
    }
    /// Pages forward to the summary.
    static void toSummary(AccountDeletionSheet& sheet)
    {
        // Two steps lead from the removed points over the kept points to the summary. The
        // confirmation card is checked last because confirmAndDelete() clicks it without looking.
        sheet.stepper()->advance();
        sheet.stepper()->advance();
        ASSERT_TRUE(sheet.trail().isSummary());
        ASSERT_TRUE(sheet.confirmCard());
    }
    /// Confirms and presses the finish button; waits for the outcome.
    static void confirmAndDelete(AccountDeletionSheet& sheet)
    {
        // The card is a toggle: clicking it when it is already chosen would take the confirmation
        // back and disable the finish button.
        if (!sheet.isConfirmed())
            sheet.confirmCard()->click();
        // A click on a disabled button does nothing, so without this check a missing confirmation
        // would only surface as a wait that runs out.
        ASSERT_TRUE(sheet.stepper()->trailingButton()->isEnabled());
        sheet.stepper()->trailingButton()->click();
        // Waits for the end of the busy state too, since callers read the buttons right
        // afterwards.
        ASSERT_TRUE(waitFor([&] { return sheet.outcome().has_value() && !sheet.isBusy(); }));
    }

    // Shared with each account a test makes. It outlives a replaced account, so its request counts
    // add up over several signIn() calls.
    std::shared_ptr<FakeAccountService> service = std::make_shared<FakeAccountService>();
    std::unique_ptr<kelvast::MorvaneAccountModel> account;
    std::unique_ptr<MakerAccountConnection> connection;
    // Serves only to compare addresses and is never dereferenced.
    const kelvast::MorvaneAccountModel* connectedTo = nullptr;
    // Counts how often the sheet asked for a new sign-in; `dismissed` does the same for closing.
    int signIns = 0;
    int dismissed = 0;
};

} // namespace detail_accountdeletionsheettest

using namespace detail_accountdeletionsheettest;

TEST_F(AccountDeletionSheetTest, TheReadingPagesCountAsReadOnArrival)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    auto sheet = open();
    EXPECT_EQ(sheet->stepper()->size(), QSize(780, 620));
    EXPECT_EQ(sheet->stepper()->heading()->text(), QStringLiteral("Was wird gelöscht?"));
    DeletionPoints* points = sheet->shownPoints();
    ASSERT_TRUE(points);
    EXPECT_EQ(points->points(), sheet->deletion().removed);
    // The removed list holds a single point, the account itself. The check is an ASSERT because
    // the row is then read by index.
    ASSERT_EQ(points->rows().size(), 1);
    // Each row reads as one element: title and detail.
    EXPECT_EQ(points->rows().at(0)->accessibleName(), QStringLiteral("Dein Quorvel-Konto, ana@example.de"));
    const QImage removed = saveGrab(sheet.get(), QStringLiteral("AccountDeletionSheet-removed"));
    // The panel behind the points, beside the symbol column.
    const QPoint inPanel = points->mapTo(sheet.get(), QPoint(10, points->height() / 2));
    // The picture covers the whole sheet, so the sample point, 10 pixels in and at half height of
    // the points, is mapped to the sheet's coordinates first.
    EXPECT_TRUE(nearColour(removed.pixelColor(inPanel), Palette::well()));
    EXPECT_EQ(sheet->stepper()->leadingButton()->text(), QStringLiteral("Abbrechen"));
    EXPECT_TRUE(sheet->stepper()->trailingButton()->isEnabled());
    // Together with the same check after the click, this shows that a page is marked when it is
    // reached and not in advance.
    EXPECT_FALSE(sheet->trail().answered.contains(QStringLiteral("kept")));

    sheet->stepper()->trailingButton()->click();
    EXPECT_EQ(sheet->stepper()->heading()->text(), QStringLiteral("Was bleibt?"));
    EXPECT_TRUE(sheet->trail().answered.contains(QStringLiteral("kept")));
    ASSERT_TRUE(sheet->shownPoints());
    // The comparison covers the order of the two points as well as their titles.
    EXPECT_EQ(titles(sheet->shownPoints()->points()),
              (QStringList{QStringLiteral("Fotos und Videos"), QStringLiteral("Bibliothek, Sterne und Auswahl")}));
    EXPECT_TRUE(sheet->stepper()->trailingButton()->isEnabled());
    // Lets the page change finish, so the picture shows the page at rest.
    letSpringsSettle();
    saveGrab(sheet.get(), QStringLiteral("AccountDeletionSheet-kept"));

    // The same trailing button that paged forward now reaches the summary, where its text changes
    // to the final action.
    sheet->stepper()->trailingButton()->click();
    EXPECT_TRUE(sheet->trail().isSummary());
    EXPECT_EQ(sheet->stepper()->heading()->text(), QStringLiteral("ana@example.de endgültig löschen?"));
    EXPECT_EQ(sheet->stepper()->progressLabel()->text(), QStringLiteral("Bestätigung"));
    EXPECT_EQ(sheet->stepper()->trailingButton()->text(), QStringLiteral("Konto endgültig löschen"));
    letSpringsSettle();
    saveGrab(sheet.get(), QStringLiteral("AccountDeletionSheet-confirm"));
    // Neither restoring the session nor paging through to the summary has sent anything.
    EXPECT_EQ(service->requestCount(), 0);
    // Every point's symbol is drawn from the table.
    for (const QList<AccountDeletion::Point>& list :
         {sheet->deletion().removed, sheet->deletion().kept, AccountDeletionSheet::resultPoints(QString())})
        for (const AccountDeletion::Point& point : list)
            EXPECT_TRUE(Symbols::has(point.symbol)) << point.symbol.toStdString();
}

TEST_F(AccountDeletionSheetTest, FinishWaitsForTheConfirmationCard)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    auto sheet = open();
    ASSERT_NO_FATAL_FAILURE(toSummary(*sheet));
    ChoiceCard* card = sheet->confirmCard();
    EXPECT_EQ(card->titleLabel()->text(), QStringLiteral("Ja, endgültig löschen"));
    EXPECT_EQ(card->detailLabel()->text(), QStringLiteral("Das lässt sich nicht rückgängig machen."));
    // Compares the limit and not the current width, so a card without a limit of its own fails
    // here even if it happens to be narrow.
    EXPECT_LE(card->maximumWidth(), 380);
    QAbstractButton* finish = sheet->stepper()->trailingButton();
    // The state expected after each click: chosen, taken back, chosen again. The last entry leaves
    // the card chosen for the picture and the width check below.
    const struct {
        bool selected;
    } clicks[] = {{true}, {false}, {true}};
    // The starting state, before any click: reaching the summary does not enable the button.
    EXPECT_FALSE(finish->isEnabled());
    for (const auto& click : clicks) {
        card->click();
        EXPECT_EQ(card->isSelected(), click.selected);
        EXPECT_EQ(sheet->isConfirmed(), click.selected);
        EXPECT_EQ(finish->isEnabled(), click.selected);
    }
    letSpringsSettle();
    saveGrab(sheet.get(), QStringLiteral("AccountDeletionSheet-confirmed"));
    // As wide as it may be on the wide page, so its detail fits.
    EXPECT_EQ(card->width(), 380);
    // Choosing the card sends nothing; the request waits for the finish button.
    EXPECT_EQ(service->requestCount(), 0);
}

TEST_F(AccountDeletionSheetTest, AFailureStaysAnnouncedAndASecondPressRetries)
{
    // Each case fails twice in the same way, once on the first press and once on the retry. The
    // last one is answered with success as its status but says `"deleted":false`, and must still
    // count as failed: the status alone does not prove a deletion.
    const struct {
        const char* what;
        FakeAccountService::Answer answer;
        AccountDeletionOutcome outcome;
        // Expected in the label, as the announced text and as the announced name.
        QString message;
        bool offersSignIn;
    } cases[] = {
        {"offline", FakeAccountService::Answer::noConnection(), AccountDeletionOutcome::offline,
         QStringLiteral("Keine Verbindung. Dein Konto ist noch da. Versuch es gleich noch mal."), false},
        {"expired sign-in", FakeAccountService::Answer::withStatus(401, R"({"code":"SESSION_EXPIRED"})"),
         AccountDeletionOutcome::needsSignIn,
         QStringLiteral("Deine Anmeldung ist abgelaufen. Melde dich neu an, dann löschst du das Konto."), true},
        {"server error", FakeAccountService::Answer::withStatus(500, "<html/>"), AccountDeletionOutcome::failed,
         QStringLiteral("Das hat nicht geklappt. Dein Konto ist noch da. Versuch es später noch mal."), false},
        {"no confirmation", FakeAccountService::Answer::ok(R"({"deleted":false})"), AccountDeletionOutcome::failed,
         QStringLiteral("Das hat nicht geklappt. Dein Konto ist noch da. Versuch es später noch mal."), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(signIn());
        // The answer is set once and serves both presses of this case.
        service->answer(FakeAccountService::deletion, c.answer);
        // The service keeps counting across the cases. As each case sends two deletions, this
        // reads 0, 2, 4 and 6 in turn.
        const int before = service->count(FakeAccountService::deletion);
        // Listens from before the sheet opens and lives for one case, so it starts empty each
        // time.
        AccountAnnouncements heard;
        auto sheet = open();
        ASSERT_NO_FATAL_FAILURE(toSummary(*sheet));
        ASSERT_NO_FATAL_FAILURE(confirmAndDelete(*sheet));
        EXPECT_EQ(sheet->outcome(), c.outcome);
        ASSERT_TRUE(sheet->messageLabel());
        EXPECT_EQ(sheet->messageLabel()->text(), c.message);
        EXPECT_EQ(labelColour(sheet->messageLabel()), Palette::alert());
        // Only the expired sign-in offers the button; for the other cases it must not exist at
        // all.
        EXPECT_EQ(sheet->signInButton() != nullptr, c.offersSignIn);
        if (c.offersSignIn) {
            EXPECT_EQ(sheet->signInButton()->text(), QStringLiteral("Neu anmelden …"));
        }
        EXPECT_EQ(heard.texts, QStringList{c.message});
        EXPECT_EQ(heard.names, QStringList{c.message});
        // It arrives with the step-change spring.
        ASSERT_TRUE(sheet->outcomeAnimation());
        // Compared with the motion table and not with a number, so retuning the spring does not
        // break the test.
        EXPECT_EQ(sheet->outcomeAnimation()->duration(), Motion::pick(Motion::smooth).durationMs);
        // Nothing is reset: the card stays chosen, the button ready.
        EXPECT_TRUE(sheet->confirmCard()->isSelected());
        EXPECT_TRUE(sheet->stepper()->trailingButton()->isEnabled());
        EXPECT_EQ(sheet->stepper()->trailingButton()->text(), QStringLiteral("Konto endgültig löschen"));
        EXPECT_EQ(sheet->stepper()->leadingButton()->text(), QStringLiteral("Zurück"));
        // Even after the expired sign-in the account stays signed in here. Signing out waits for
        // the press on the sign-in button.
        EXPECT_TRUE(account->isSignedIn());
        letSpringsSettle();
        // The case's name doubles as the file name, with blanks turned into hyphens: "server
        // error" becomes "AccountDeletionSheet-server-error".
        saveGrab(sheet.get(), QStringLiteral("AccountDeletionSheet-") + QString::fromUtf8(c.what).replace(u' ', u'-'));

        // The card is not touched again, so its kept choice has to be enough for the retry.
        sheet->stepper()->trailingButton()->click();
        // The second message has the same text as the first, so only the number of announcements
        // shows that the retry has been answered.
        ASSERT_TRUE(waitFor([&] { return heard.texts.size() == 2 && !sheet->isBusy(); }));
        EXPECT_EQ(service->count(FakeAccountService::deletion), before + 2);
        EXPECT_EQ(sheet->messageLabel()->text(), c.message);
        EXPECT_EQ(signIns, 0);
    }
}

TEST_F(AccountDeletionSheetTest, SigningInAgainSignsOutFirst)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    service->answer(FakeAccountService::deletion,
                    FakeAccountService::Answer::withStatus(401, R"({"code":"SESSION_EXPIRED"})"));
    auto sheet = open();
    ASSERT_NO_FATAL_FAILURE(toSummary(*sheet));
    ASSERT_NO_FATAL_FAILURE(confirmAndDelete(*sheet));
    ASSERT_TRUE(sheet->signInButton());
    // Held only now, as holding earlier would also stop the deletion that confirmAndDelete() waits
    // for. It separates the local sign-out from the service's answer, so each can be checked
    // alone.
    service->hold();
    sheet->signInButton()->click();
    // Signed out here at once; the sign-in sheet follows the service's answer.
    EXPECT_FALSE(account->isSignedIn());
    // The one waiting request is the sign-out. While it is unanswered, the sign-in callback must
    // not have run.
    ASSERT_TRUE(waitFor([&] { return service->waiting() == 1; }));
    EXPECT_EQ(signIns, 0);
    service->release();
    ASSERT_TRUE(waitFor([&] { return signIns == 1; }));
    EXPECT_EQ(service->count(FakeAccountService::signOut), 1);
    // Asking for a new sign-in does not call the dismiss callback as well.
    EXPECT_EQ(dismissed, 0);
}

TEST_F(AccountDeletionSheetTest, ADeletedAccountShowsWhatIsLeftAndCloses)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    AccountAnnouncements heard;
    auto sheet = open();
    ASSERT_NO_FATAL_FAILURE(toSummary(*sheet));
    // No answer was set for the deletion, so the fake service's default one confirms it.
    ASSERT_NO_FATAL_FAILURE(confirmAndDelete(*sheet));
    EXPECT_TRUE(sheet->isDeleted());
    // A confirmed deletion also ends the sign-in, unlike the failures above.
    EXPECT_FALSE(account->isSignedIn());
    EXPECT_EQ(sheet->stepper()->heading()->text(), QStringLiteral("Dein Konto ist gelöscht."));
    EXPECT_EQ(sheet->stepper()->progressLabel()->text(), QStringLiteral("Gelöscht"));
    // The summary's page goes as the stepper replaces it, a moment later.
    KELVAST_WAIT_TRUE(sheet->confirmCard() == nullptr);
    KELVAST_WAIT_TRUE(sheet->messageLabel() == nullptr);
    ASSERT_TRUE(sheet->shownPoints());
    const QList<AccountDeletion::Point> shown = sheet->shownPoints()->points();
    // Guards the two index reads below.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.at(0),
              (AccountDeletion::Point{QStringLiteral("checkmark.circle.fill"), QStringLiteral("ana@example.de"),
                                      QStringLiteral("Gelöscht.")}));
    EXPECT_EQ(shown.at(1),
              (AccountDeletion::Point{QStringLiteral("photo.on.rectangle"), QStringLiteral("Alles andere"),
                                      QStringLiteral("Fotos, Bibliothek und Sterne sind unverändert.")}));
    // Final: no way back, "Fertig" closes, and success is not announced.
    EXPECT_EQ(sheet->stepper()->leadingButton(), nullptr);
    ASSERT_TRUE(sheet->stepper()->trailingButton());
    EXPECT_EQ(sheet->stepper()->trailingButton()->text(), QStringLiteral("Fertig"));
    EXPECT_TRUE(heard.texts.isEmpty());
    letSpringsSettle();
    saveGrab(sheet.get(), QStringLiteral("AccountDeletionSheet-deleted"));
    sheet->stepper()->trailingButton()->click();
    EXPECT_EQ(dismissed, 1);
    // Still one: the button that sent the deletion now closes the sheet and sends nothing again.
    EXPECT_EQ(service->count(FakeAccountService::deletion), 1);
    const QList<QByteArray> sent = service->bodies(FakeAccountService::deletion);
    // The body names the account by its id and carries no address. value(0) yields an empty array
    // if nothing was sent, so the check fails instead of reading past the end.
    EXPECT_EQ(sent.value(0), QByteArray(R"({"accountId":"u1"})"));
}

TEST_F(AccountDeletionSheetTest, WithoutAnAddressTheQuestionStartsWithItsBlank)
{
    // Made without a session, so nobody is signed in; signIn() is left out on purpose.
    account = makeFakeAccount(service);
    auto sheet = open(QString());
    ASSERT_TRUE(sheet->shownPoints());
    EXPECT_EQ(sheet->shownPoints()->points().value(0).detail, QString());
    EXPECT_EQ(sheet->shownPoints()->rows().value(0)->accessibleName(), QStringLiteral("Dein Quorvel-Konto"));
    ASSERT_NO_FATAL_FAILURE(toSummary(*sheet));
    EXPECT_EQ(sheet->stepper()->heading()->text(), QStringLiteral(" endgültig löschen?"));
    // Nobody is signed in: the request asks for a sign-in without going out.
    ASSERT_NO_FATAL_FAILURE(confirmAndDelete(*sheet));
    // The same outcome as an expired sign-in, but reached without asking the service, as the
    // request count shows.
    EXPECT_EQ(sheet->outcome(), AccountDeletionOutcome::needsSignIn);
    EXPECT_EQ(service->requestCount(), 0);
}

} // namespace quorvel::testing
