// The questions the assistant's changes wait on: the one pending change and
// its sheet, the backup request and its alert, and how the model draws the
// user's attention to them.

#include "Quorvel/AutomationService/AutomationService.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/KelvastApp/AutomationConfirmationSheet.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/tests/StatusTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "mcp/MCPForeignText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPromise>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QWindow>

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace detail_AutomationConfirmationTest {

using kelvast::ConfirmationDetail;
using kelvast::ConfirmationText;

// The title has three parts, and only the middle one is marked as foreign and held to
// foreignLimit. No quotation marks are added here: the expected notices and the sheet show
// „Lofoten“ in quotes because the foreign part brings them along.
ConfirmationText handOver(const QString& title)
{
    return ConfirmationText::Builder()
        .own(QStringLiteral("Claude möchte "))
        .foreign(title, ConfirmationText::foreignLimit)
        .own(QStringLiteral(" übergeben"))
        .build();
}

/// A change whose action counts its runs and yields `sentence`.
AutomationService::Confirmation counted(const QString& title, int* runs, QString sentence = QStringLiteral("Erledigt."))
{
    // The caller's counter is held by pointer, so it must outlive the confirmation and a late run
    // of its action. The sentence is copied into the lambda and has no such tie.
    AutomationService::Confirmation made;
    // A fresh id for each call lets a test tell which of two proposals is the one that waits.
    made.id = QUuid::createUuid();
    made.title = handOver(title);
    made.message = ConfirmationText(QStringLiteral("Quorvel öffnet nur, verändert nichts."));
    made.confirmTitle = QStringLiteral("Übergeben");
    // The future is already finished when it is returned, so the outcome needs no work on another
    // thread, only the event loop where the service delivers it later.
    made.action = [runs, sentence] {
        ++*runs;
        return QtFuture::makeReadyFuture(sentence);
    };
    return made;
}

/// A backup plan of as many copies as asked for.
void plan(statustest::StatusProtectionWithPlan& protection, int files)
{
    // The list is rebuilt from nothing on each call and then handed over whole, so plan(p, 12)
    // after plan(p, 10) leaves 12 transfers and not 22. With 0 files the loop does not run and an
    // empty plan is set.
    kelvast::SyncPlan made;
    for (int i = 0; i < files; ++i) {
        kelvast::Transfer transfer;
        // The result of make is dereferenced unchecked, which holds because the pattern gives
        // plain relative paths: 0.jpg, 1.jpg and so on, a different one for each transfer.
        transfer.source = *kelvast::RelativePath::make(QStringLiteral("2026/Reise/%1.jpg").arg(i));
        transfer.destination = transfer.source;
        transfer.fingerprint.size = 1000;
        made.transfers.append(transfer);
    }
    protection.setPlan(kelvast::ListingPlan::of(made));
}

// Each test gets its own model over services whose backup plan it can set. The hooks for attention
// are replaced by ones that record into the fixture, so a test can count window openings and
// alerts without a real main window.
class AutomationConfirmationTest : public AccessCoreTest {
protected:
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        // The notices are one shared object for the whole process. Without clearing it here and in
        // TearDown, sentences of an earlier test would show up in the exact list comparisons.
        AppNotices::shared().clearForTesting();
        services = std::make_unique<statustest::PlanServices>(tempPath(QStringLiteral("support/arrangement.json")));
        // The model receives a bare pointer to the services, so these are made first and, in
        // TearDown, destroyed last.
        model = std::make_unique<AppModel>(services.get());
        services->planned->available = true;
        model->openMainWindow = [this] { ++windowOpened; };
        // This hook and the next read the fixture's members when they are called, not now. A test
        // may therefore change `active` or `window` at any point after SetUp.
        model->attention.isActive = [this] { return active; };
        model->attention.mainWindow = [this] { return window; };
        model->attention.alert = [this](QWindow* alerted) { alerts << alerted; };
        // Whatever the construction queued runs now, so that it cannot mix with the events a test
        // waits for.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        model.reset();
        services.reset();
        AppNotices::shared().clearForTesting();
        AccessCoreTest::TearDown();
    }
    AutomationService& automation() { return model->automation(); }
    QString call(const QString& tool)
    {
        // Arguments and tag stay empty, which suits a tool that is called by name alone. The
        // helper expects success, since an error answer fails the test at the isError check.
        QFuture<kelvast::MCPToolResult> answer = automation().handleToolCall(kelvast::MCPToolCall{tool, {}, {}});
        EXPECT_TRUE(kelvast::testing::waitFor([&answer] { return answer.isFinished(); }));
        const kelvast::MCPToolResult result = answer.result();
        EXPECT_FALSE(result.isError);
        // An answer without content, or whose first entry is not a text, comes back as an empty
        // string instead of dereferencing a null pointer.
        const auto* text =
            result.content.isEmpty() ? nullptr : std::get_if<kelvast::MCPContent::Text>(&result.content.first().value);
        return text ? text->text : QString();
    }

    std::unique_ptr<statustest::PlanServices> services;
    std::unique_ptr<AppModel> model;
    // The defaults, not active and without a window, lead to the branch in which asking for
    // attention calls openMainWindow.
    bool active = false;
    QWindow* window = nullptr;
    QList<QWindow*> alerts;
    int windowOpened = 0;
};

TEST_F(AutomationConfirmationTest, OneChangeWaitsAndASecondIsDroppedForGood)
{
    int first = 0;
    int second = 0;
    EXPECT_EQ(automation().proposeConfirmation(counted(QStringLiteral("Lofoten"), &first), model->automationLinks()),
              QStringLiteral("Im Fenster von Quorvel wartet eine Rückfrage. Geändert wird erst, wenn der Nutzer "
                             "zustimmt."));
    EXPECT_EQ(windowOpened, 1); // not active, no window: the window is opened
    // The id is kept so that the check after the second proposal proves the same question still
    // waits, not just that some question does.
    const QUuid waiting = automation().confirmation()->id;
    // The refused change gets its own answer for the assistant. It is not queued either: `second`
    // is still 0 at the end, after the first question has been answered.
    EXPECT_EQ(automation().proposeConfirmation(counted(QStringLiteral("Alpen"), &second), model->automationLinks()),
              QStringLiteral("Im Fenster von Quorvel wartet schon eine Rückfrage. Erst die beantworten."));
    EXPECT_EQ(automation().confirmation()->id, waiting);
    EXPECT_EQ(windowOpened, 1);

    // The stopped server leaves the question as it was.
    automation().stopServer();
    ASSERT_TRUE(automation().confirmation());
    // Accepting clears the pending question at once, before the event loop has delivered the
    // outcome. That is what makes the second confirmPending below a harmless call without a
    // question.
    automation().confirmPending();
    EXPECT_FALSE(automation().confirmation());
    QCoreApplication::processEvents();
    automation().confirmPending(); // the key again, with nothing waiting
    QCoreApplication::processEvents();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(AppNotices::shared().infos(), QStringList{QStringLiteral("Erledigt.")});
    EXPECT_TRUE(AppNotices::shared().messages().isEmpty());
}

TEST_F(AutomationConfirmationTest, TheOutcomeOfAnAcceptedChangeIsToldOnce)
{
    // Each row pairs what an action does with the notices it must leave: a result goes to infos, a
    // failure to messages, and an empty sentence to neither.
    const struct {
        const char* name;
        std::function<QFuture<QString>()> action;
        QStringList infos;
        QStringList messages;
    } rows[] = {
        {"a sentence",
         [] { return QtFuture::makeReadyFuture(QStringLiteral("Übergeben an Edits.")); },
         {QStringLiteral("Übergeben an Edits.")},
         {}},
        {"an empty sentence", [] { return QtFuture::makeReadyFuture(QString()); }, {}, {}},
        {"a sentence quoting outside words in the assistant's markers",
         [] {
             // The assistant's form of quoted outside words carries markers with a tag. The user
             // must see plain quotation marks instead, so the expected notice reads „Hochzeit
             // Meier“ with no trace of the tag.
             return QtFuture::makeReadyFuture(
                 kelvast::MCPForeignText::inlineSpan(QStringLiteral("Hochzeit Meier"), QStringLiteral("0a1b2c3d4e5f"))
                 + QStringLiteral(" ist angelegt."));
         },
         {QStringLiteral("„Hochzeit Meier“ ist angelegt.")},
         {}},
        {"a failed future",
         [] {
             // A failure is told as the plain title, then " ging nicht: ", then the error's own
             // text. The next row throws from the action itself, before a future exists, and must
             // end in the same form of notice.
             return QtFuture::makeExceptionalFuture<QString>(
                 std::make_exception_ptr(AutomationService::ToolError(QStringLiteral("Kein Material."))));
         },
         {},
         {QStringLiteral("Claude möchte „Reise <b>1</b>“ übergeben ging nicht: Kein Material.")}},
        {"a throw before the work starts",
         []() -> QFuture<QString> { throw AutomationService::ToolError(QStringLiteral("Die Bibliothek fehlt.")); },
         {},
         {QStringLiteral("Claude möchte „Reise <b>1</b>“ übergeben ging nicht: Die Bibliothek fehlt.")}},
    };
    for (const auto& row : rows) {
        AppNotices::shared().clearForTesting();
        AutomationService::Confirmation change;
        change.id = QUuid::createUuid();
        // The title holds tags on purpose: the failure notices expect them back as written, <b>
        // included. Message and button text are left unset because the outcome does not use them.
        change.title = handOver(QStringLiteral("Reise <b>1</b>"));
        change.action = row.action;
        automation().proposeConfirmation(change, model->automationLinks());
        automation().confirmPending();
        // Two rounds of events give work that the first round queues a chance to run before the
        // lists are compared.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(AppNotices::shared().infos(), row.infos) << row.name;
        EXPECT_EQ(AppNotices::shared().messages(), row.messages) << row.name;
    }
}

TEST_F(AutomationConfirmationTest, ANewerChangeRunsWhileAnOlderOneStillWorks)
{
    // The promise is started but not finished, so the first action stays at work for as long as
    // the test wants.
    QPromise<QString> older;
    older.start();
    AutomationService::Confirmation slow;
    slow.id = QUuid::createUuid();
    slow.title = ConfirmationText(QStringLiteral("Langsam"));
    slow.action = [future = older.future()] { return future; };
    automation().proposeConfirmation(slow, model->automationLinks());
    // Accepting frees the place for the next question even though the work has not ended.
    // Otherwise the proposal below would be turned away and `runs` would stay 0.
    automation().confirmPending();

    int runs = 0;
    automation().proposeConfirmation(counted(QStringLiteral("Neu"), &runs, QStringLiteral("Neu fertig.")),
                                     model->automationLinks());
    automation().confirmPending();
    QCoreApplication::processEvents();
    EXPECT_EQ(AppNotices::shared().infos(), QStringList{QStringLiteral("Neu fertig.")});

    // Only now does the older action yield. Its notice must be added behind the newer one, so the
    // order follows the ending of the work and not the order of the questions.
    older.addResult(QStringLiteral("Langsam fertig."));
    older.finish();
    EXPECT_TRUE(kelvast::testing::waitFor([] { return AppNotices::shared().infos().size() == 2; }));
    EXPECT_EQ(AppNotices::shared().infos(),
              (QStringList{QStringLiteral("Neu fertig."), QStringLiteral("Langsam fertig.")}));
}

TEST_F(AutomationConfirmationTest, AnActionEndingAfterTheModelWentTouchesNothing)
{
    QPromise<void> step;
    step.start();
    // It starts as true, so the final check passes only if the continuation really ran and found
    // the model gone. A continuation that never ran would leave it true and fail the test.
    bool sawModel = true;
    // QPointer becomes null by itself when its object is destroyed. The action captures this
    // pointer and not the bare one, so it can ask whether the model is still there.
    QPointer<AppModel> weak(model.get());
    AutomationService::Confirmation change;
    change.id = QUuid::createUuid();
    change.title = ConfirmationText(QStringLiteral("Bewerten"));
    // The lambda has to be mutable because then() is not a const method of QFuture, and the
    // captured future would otherwise be const.
    change.action = [weak, &sawModel, future = step.future()]() mutable {
        // With Launch::Sync the continuation runs in the thread that finishes the promise, here
        // inside step.finish() and thus after model.reset().
        return future.then(QtFuture::Launch::Sync, [weak, &sawModel] {
            sawModel = bool(weak);
            if (weak)
                weak->setRequestedSelection(SidebarSelection::today());
            return QStringLiteral("Bewertet.");
        });
    };
    automation().proposeConfirmation(change, model->automationLinks());
    automation().confirmPending();
    model.reset();
    step.finish();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(sawModel);
}

TEST_F(AutomationConfirmationTest, TheBackupRequestNamesThePendingCountAndBringsTodayUp)
{
    // The plan is still unset at this point. The tool then answers with a sentence instead of an
    // error and leaves no request behind.
    EXPECT_EQ(call(QStringLiteral("request_backup")),
              QStringLiteral("Es gibt gerade nichts zu sichern (oder es wurde noch nicht verglichen)."));
    EXPECT_FALSE(automation().secureRequest());

    // A change waiting for its answer does not block the request.
    int runs = 0;
    automation().proposeConfirmation(counted(QStringLiteral("Reise"), &runs), model->automationLinks());
    plan(*services->planned, 1234);
    // The proposal above has opened the window already, so the count is taken here to measure only
    // what the backup request adds.
    const int opened = windowOpened;
    EXPECT_EQ(call(QStringLiteral("request_backup")),
              QStringLiteral("Im Fenster von Quorvel wartet eine Rückfrage. Gesichert wird erst, wenn der Nutzer "
                             "zustimmt."));
    // The text groups thousands in the German way, 1234 becoming 1.234, while the count beside it
    // stays a bare number that can be compared with the plan later.
    EXPECT_EQ(automation().secureRequest(), QStringLiteral("1.234 Dateien"));
    EXPECT_EQ(automation().secureRequestCount(), 1234);
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::today());
    EXPECT_EQ(windowOpened, opened + 1);
    EXPECT_TRUE(automation().confirmation());

    // A second request replaces the first.
    plan(*services->planned, 10);
    call(QStringLiteral("request_backup"));
    EXPECT_EQ(automation().secureRequest(), QStringLiteral("10 Dateien"));
    EXPECT_EQ(automation().secureRequestCount(), 10);
    EXPECT_EQ(runs, 0);
}

TEST_F(AutomationConfirmationTest, SichernStartsOnlyForTheNumberTheUserWasTold)
{
    statustest::StatusProtectionWithPlan& protection = *services->planned;
    plan(protection, 10);
    call(QStringLiteral("request_backup"));
    // The user was told 10, but the plan now holds 12. Consent covers the number that was shown,
    // so confirming must not start the backup and has to ask again.
    plan(protection, 12);
    automation().confirmSecureRequest(model->automationLinks());
    EXPECT_FALSE(automation().secureRequest()); // the alert closes first
    EXPECT_TRUE(protection.securing.isEmpty());
    // The new question appears only after a turn of the event loop. The checks before this line
    // see the gap between the two alerts, with no request and nothing started.
    QCoreApplication::processEvents();
    EXPECT_EQ(automation().secureRequest(), QStringLiteral("Inzwischen 12 Dateien"));
    EXPECT_EQ(automation().secureRequestCount(), 12);

    // This time the number told and the plan agree, 12 and 12, so the backup starts within the
    // call, without a turn of the event loop.
    automation().confirmSecureRequest(model->automationLinks());
    ASSERT_EQ(protection.securing.size(), 1);
    // No scopes given: the stored ones apply.
    EXPECT_FALSE(protection.securing.first().first);
    EXPECT_FALSE(protection.securing.first().second);
    EXPECT_FALSE(automation().secureRequest());

    // Everything secured elsewhere meanwhile: the alert just closes.
    call(QStringLiteral("request_backup"));
    // The request was made for 12 files and the plan is now empty. The numbers differ again, but
    // with nothing left there is no second question, and `securing` keeps its one entry.
    plan(protection, 0);
    automation().confirmSecureRequest(model->automationLinks());
    QCoreApplication::processEvents();
    EXPECT_FALSE(automation().secureRequest());
    EXPECT_EQ(protection.securing.size(), 1);
}

TEST_F(AutomationConfirmationTest, AttentionIsDrawnOnlyWhenTheApplicationIsNotActive)
{
    QWindow shown;
    shown.resize(300, 200);
    // The rows cover the decision in its order: an active application needs nothing, a visible
    // window gets an alert, and a minimised or absent window makes the model open it. No row
    // expects both an alert and an opening.
    const struct {
        const char* name;
        bool active;
        bool withWindow;
        bool minimised;
        int alerts;
        int opened;
    } rows[] = {
        {"active", true, true, false, 0, 0},
        {"inactive with a visible window", false, true, false, 1, 0},
        {"inactive with a minimised window", false, true, true, 0, 1},
        {"inactive without a window", false, false, false, 0, 1},
    };
    for (const auto& row : rows) {
        alerts.clear();
        windowOpened = 0;
        active = row.active;
        // In the last row the window object is still on screen, but the hook returns null. What
        // counts for the model is what the hook reports.
        window = row.withWindow ? &shown : nullptr;
        shown.show();
        shown.setWindowStates(row.minimised ? Qt::WindowMinimized : Qt::WindowNoState);
        model->askForAttention();
        EXPECT_EQ(alerts.size(), row.alerts) << row.name;
        // first() must not be called on an empty list. A wrong number of alerts has already been
        // reported by the check before.
        if (!alerts.isEmpty()) {
            EXPECT_EQ(alerts.first(), &shown) << row.name;
        }
        EXPECT_EQ(windowOpened, row.opened) << row.name;
    }
}

// ---- the sheet ------------------------------------------------------------------

class AutomationConfirmationSheetTest : public ::testing::Test {
protected:
    void SetUp() override { registerTestFonts(); }
    // The sheet is returned unshown and owned by the caller. Its two callbacks only count, and
    // they point into the fixture, which outlives the sheets made in a test.
    std::unique_ptr<AutomationConfirmationSheet> sheet(const AutomationService::Confirmation& change)
    {
        auto made = std::make_unique<AutomationConfirmationSheet>(
            change, [this] { ++confirmed; }, [this] { ++cancelled; });
        return made;
    }
    int confirmed = 0;
    int cancelled = 0;
};

QStringList labelTexts(QWidget* sheet)
{
    QStringList texts;
    for (QLabel* label : sheet->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

TEST_F(AutomationConfirmationSheetTest, WithoutDetailsOnlyTheQuestionAndTheButtonsShow)
{
    int runs = 0;
    auto shown = sheet(counted(QStringLiteral("Lofoten"), &runs));
    // The heading is the one QLabel here. Title and message are ConfirmationTextView widgets and
    // so do not turn up among the labels.
    EXPECT_EQ(labelTexts(shown.get()), QStringList{QStringLiteral("Claude möchte etwas ändern")});
    auto* title = shown->findChild<ConfirmationTextView*>(QStringLiteral("title"));
    auto* message = shown->findChild<ConfirmationTextView*>(QStringLiteral("message"));
    ASSERT_TRUE(title && message);
    // U+FFFC is the character a QTextDocument holds in place of an inline picture, here the quote
    // symbol before foreign words. The spoken form checked next puts words in its place, so a
    // listener also learns where the text comes from.
    EXPECT_EQ(title->document().toPlainText(), QStringLiteral("Claude möchte \uFFFC „Lofoten“ übergeben"));
    EXPECT_EQ(title->spokenText(), QStringLiteral("Claude möchte Text aus dem Auftrag „Lofoten“ übergeben"));
    EXPECT_EQ(message->document().toPlainText(), QStringLiteral("Quorvel öffnet nur, verändert nichts."));
    EXPECT_TRUE(shown->detailBoxes().isEmpty());
    EXPECT_EQ(shown->confirmButton()->text(), QStringLiteral("Übergeben"));
    EXPECT_EQ(shown->cancelButton()->text(), QStringLiteral("Nicht jetzt"));
    // The shortcut as this desktop writes it, never the other system's keys.
    EXPECT_EQ(shown->confirmButton()->toolTip(),
              QStringLiteral("Zustimmen mit Klick oder ")
                  + QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText));
    EXPECT_FALSE(shown->confirmButton()->toolTip().contains(QChar(0x2318)));
    const QImage picture = saveGrab(shown.get(), QStringLiteral("automation-confirmation"));
    EXPECT_EQ(picture.width(), AutomationConfirmationSheet::width);
    EXPECT_TRUE(nearColour(picture.pixelColor(4, 4), Palette::paper()));
}

TEST_F(AutomationConfirmationSheetTest, AssistantTextIsShownLiterallyNeverAsMarkup)
{
    // The same string serves as title and as detail. It has 38 characters, 8 for the bold part and
    // 30 for the image tag, which is the number the label above the box must show.
    const QString foreign = QStringLiteral("<b>x</b><img src=file:///etc/hostname>");
    AutomationService::Confirmation change;
    change.id = QUuid::createUuid();
    change.title = ConfirmationText({ConfirmationText::Part::foreign(foreign)});
    change.message = ConfirmationText({ConfirmationText::Part::own(QStringLiteral("<a href='x'>Link</a>"))});
    change.confirmTitle = QStringLiteral("<i>Los</i>");
    change.details = {ConfirmationDetail{QStringLiteral("<u>Text</u>"), foreign}};
    auto shown = sheet(change);
    auto* title = shown->findChild<ConfirmationTextView*>(QStringLiteral("title"));
    auto* message = shown->findChild<ConfirmationTextView*>(QStringLiteral("message"));
    EXPECT_EQ(title->document().toPlainText(), QStringLiteral("\uFFFC „") + foreign + QStringLiteral("“"));
    EXPECT_EQ(message->document().toPlainText(), QStringLiteral("<a href='x'>Link</a>"));
    // The one picture of the title is the quote symbol; the message has none.
    QStringList pictures;
    for (const QTextDocument* document : {&title->document(), &message->document()})
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
                if (fragment.fragment().charFormat().isImageFormat())
                    pictures << fragment.fragment().charFormat().toImageFormat().name();
    EXPECT_EQ(pictures, QStringList{QStringLiteral("symbol:quote.opening")});
    // A QLabel guesses by default whether its text is rich text. Plain text has to be set on each
    // label, or the tags in the detail's name would be rendered.
    for (QLabel* label : shown->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    ASSERT_EQ(shown->detailBoxes().size(), 1);
    EXPECT_EQ(shown->detailBoxes().first()->toPlainText(), foreign);
    EXPECT_TRUE(labelTexts(shown.get()).contains(QStringLiteral("<u>Text</u>, ganz (38 Zeichen)")));
    EXPECT_EQ(shown->confirmButton()->text(), QStringLiteral("<i>Los</i>"));
    saveGrab(shown.get(), QStringLiteral("automation-confirmation-markup"));
}

TEST_F(AutomationConfirmationSheetTest, ALongDetailScrollsInItsBoxAndCanBeCopied)
{
    // Each piece is cut to exactly 50 characters, its number padded to three digits so that the
    // cut falls at the same place: 100 times 50 gives 5000. There are no line breaks, so the box
    // has to wrap the text itself.
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("Zeile %1 mit etwas Text, der sich wiederholt und länger wird ")
                    .arg(i, 3, 10, QLatin1Char('0'))
                    .left(50);
    ASSERT_EQ(text.size(), 5000);
    AutomationService::Confirmation change;
    change.id = QUuid::createUuid();
    change.title = ConfirmationText(QStringLiteral("Claude möchte die Seite schreiben"));
    change.confirmTitle = QStringLiteral("Schreiben");
    change.details = {ConfirmationDetail{QStringLiteral("Seite"), text}};
    auto shown = sheet(change);
    EXPECT_EQ(AutomationConfirmationSheet::detailLine(change.details.first()),
              QStringLiteral("Seite, ganz (5000 Zeichen)"));
    saveGrab(shown.get(), QStringLiteral("automation-confirmation-detail"));
    QTextEdit* box = shown->detailBoxes().first();
    // The two checks belong together: the height is capped, and the scroll range is above 0, so
    // the part that does not fit can still be reached.
    EXPECT_LE(box->height(), AutomationConfirmationSheet::detailMaxHeight);
    EXPECT_GT(box->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(box->accessibleName(), QStringLiteral("Seite, ganzer Text"));
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Copying must return all 5000 characters, including those scrolled out of view, and exactly
    // as they were given.
    box->selectAll();
    box->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    // A grapheme cluster counts as one character.
    EXPECT_EQ(AutomationConfirmationSheet::detailLine({QStringLiteral("Titel"), QStringLiteral("e\u0301🇩🇪")}),
              QStringLiteral("Titel, ganz (2 Zeichen)"));
}

TEST_F(AutomationConfirmationSheetTest, EscapeDeclinesAndControlReturnAcceptsOnce)
{
    int runs = 0;
    {
        auto shown = sheet(counted(QStringLiteral("A"), &runs));
        shown->show();
        QTest::keyClick(shown.get(), Qt::Key_Escape);
        EXPECT_EQ(cancelled, 1);
        EXPECT_EQ(confirmed, 0);
        EXPECT_FALSE(shown->isVisible());
    }
    {
        auto shown = sheet(counted(QStringLiteral("B"), &runs));
        shown->show();
        // Qt matches a window's shortcuts only while that window is active, so the sheet is made
        // active before the key combination is sent.
        QApplication::setActiveWindow(shown.get());
        QTest::keyClick(shown.get(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(confirmed, 1);
        EXPECT_EQ(shown->result(), QDialog::Accepted);
        // The click and the close come after the answer and must reach neither callback. Otherwise
        // `confirmed` would become 2, or `cancelled`, still 1 from the first block, would rise.
        shown->confirmButton()->click(); // already answered
        shown->close();
        EXPECT_EQ(confirmed, 1);
        EXPECT_EQ(cancelled, 1);
    }
    EXPECT_EQ(runs, 0); // the sheet itself runs nothing
}

} // namespace detail_AutomationConfirmationTest
} // namespace quorvel::testing
