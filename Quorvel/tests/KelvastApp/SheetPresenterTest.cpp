// The one presenter of the main window's sheets and alerts: each trigger
// opens its dialog and closing writes it back; one dialog at a time; a value
// of another identity replaces the dialog; the assistant's consent dialogs.

#include "KelvastCloud/TeamInvitation.h"
#include "Quorvel/HelpViews/HelpSheetView.h"
#include "Quorvel/KelvastApp/AutomationConfirmationSheet.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/tests/SidebarTestSupport.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace quorvel::testing {

// The tests share one main window over the base fixture's model. They change the model and then
// look at which dialog the window's MainWindowSheets has open, so a setter on the model is the
// input and the dialog, or the value written back on closing, is the result.
class SheetPresenterTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the lines below use the model and the defaults
        // that the base fixture provides.
        SidebarModelTest::SetUp();
        // Stored before the window is built, so the flag is already in place when the window's
        // constructor and show() run.
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        window = std::make_unique<MainWindow>(model.get());
        window->show();
        QCoreApplication::processEvents();
        // A second pass handles work that the first pass merely queued.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The window was built on a raw pointer to the model, so it has to go before the base
        // fixture tears down. Left to the fixture's destructor, it would outlive
        // SidebarModelTest::TearDown().
        window.reset();
        SidebarModelTest::TearDown();
    }
    // Dereferences the window, so it can be used only between SetUp() and TearDown().
    MainWindowSheets& sheets() { return *window->sheets(); }
    // An empty string means that current() has no dialog. An open help sheet does not count here:
    // it is reached through sheets().help(), and shown() stays empty while it is up.
    QString shown() { return sheets().current() ? sheets().current()->objectName() : QString(); }
    // Searches all descendants of the dialog and compares the full button text, so the ellipsis in
    // a title has to match too. Returns null when nothing matches; the dialog itself must not be
    // null.
    static QAbstractButton* button(QDialog* dialog, const QString& text)
    {
        for (QAbstractButton* each : dialog->findChildren<QAbstractButton*>())
            if (each->text() == text)
                return each;
        return nullptr;
    }
    // Each call makes a fresh id, so two confirmations differ in identity even with equal texts.
    // The action keeps the raw runs pointer and adds one per run, so the counter must outlive the
    // confirmation. Its future is already finished when returned, so no waiting is needed for it.
    static AutomationService::Confirmation confirmation(const QString& title, int* runs)
    {
        return {QUuid::createUuid(),
                title,
                kelvast::ConfirmationText(QStringLiteral("Nachricht")),
                QStringLiteral("Ausführen"),
                {kelvast::ConfirmationDetail{QStringLiteral("Zeile"), QStringLiteral("Ganzer Text")}},
                [runs] {
                    ++*runs;
                    return QtFuture::makeReadyFuture(QString());
                }};
    }
    std::unique_ptr<MainWindow> window;
};

// Runs one table of triggers against a single window. A row that left its dialog open or its value
// set would disturb the next row, so the checks after closing also protect the rows that follow.
TEST_F(SheetPresenterTest, EveryTriggerOpensItsDialogAndClosingWritesItBack)
{
    AppModel& m = *model;
    const struct {
        // The object name the opened dialog must carry, compared with shown().
        const char* name;
        std::function<void()> set;
        // Reads the same model value that set changes; it must be false again once the dialog is
        // closed.
        std::function<bool()> isSet;
        // The expected "tinted" property. A dialog that never sets the property reads as false,
        // because an invalid QVariant converts to false.
        bool tinted;
    } triggers[]{
        {"ConnectProjectSheet", [&m] { m.team().setConnecting(true); }, [&m] { return m.team().isConnecting(); }, true},
        {"AddMemberSheet", [&m] { m.team().setAddingMember(QUuid::createUuid()); },
         [&m] { return m.team().addingMember().has_value(); }, true},
        {"TeamPostSheet",
         [&m] {
             m.team().setSelectedPost(TeamPostSelection{QUuid::createUuid(), QUuid::createUuid()});
         },
         [&m] { return m.team().selectedPost().has_value(); }, true},
        {"NewAssignmentSheet",
         [&m] {
             AssignmentDraft draft;
             draft.id = QUuid::createUuid();
             m.assignments().setDraft(draft);
         },
         [&m] { return m.assignments().draft().has_value(); }, true},
        {"BrandsSheet", [&m] { m.brands().setShowsSheet(true); }, [&m] { return m.brands().showsSheet(); }, true},
        {"UnsplashStudio", [&m] { m.unsplash().setShowsStudio(true); }, [&m] { return m.unsplash().showsStudio(); },
         true},
        {"NewAdventureSheet", [&m] { m.windowState().setShowsNewAdventure(true); },
         [&m] { return m.windowState().showsNewAdventure(); }, true},
        {"AdventureMergeSheet",
         [&m] { m.windowState().setMergeSource(adventure(QStringLiteral("2026/A"), QStringLiteral("A"))); },
         [&m] { return m.windowState().mergeSource().has_value(); }, true},
        {"CollectionSheet", [&m] { m.windowState().setCollectionSheet(CollectionSheet{}); },
         [&m] { return m.windowState().collectionSheet().has_value(); }, true},
        {"SetupSheetView", [&m] { m.windowState().setSetupSheet(SetupSheet::backup()); },
         [&m] { return m.windowState().setupSheet().has_value(); }, true},
        {"FolderPrompt", [&m] { m.windowState().setFolderPrompt(FolderPrompt{}); },
         [&m] { return m.windowState().folderPrompt().has_value(); }, true},
        {"ProjectPrompt", [&m] { m.windowState().setProjectPrompt(ProjectPrompt{}); },
         [&m] { return m.windowState().projectPrompt().has_value(); }, true},
        {"ProjectMediaPicker",
         [&m] { m.windowState().setProjectMediaPicker(ProjectPickerRequest{QUuid::createUuid()}); },
         [&m] { return m.windowState().projectMediaPicker().has_value(); }, true},
        {"SyncDetailsSheet", [&m] { m.windowState().setShowsSyncDetails(true); },
         [&m] { return m.windowState().showsSyncDetails(); }, true},
        {"DepartureCheckSheet", [&m] { m.windowState().setShowsDepartureCheck(true); },
         [&m] { return m.windowState().showsDepartureCheck(); }, true},
        {"NightUploadSheet", [&m] { m.windowState().setShowsNightUpload(true); },
         [&m] { return m.windowState().showsNightUpload(); }, true},
        {"SecureRequestAlert", [&m] { m.automation().setSecureRequest(QStringLiteral("3 Fotos")); },
         [&m] { return m.automation().secureRequest().has_value(); }, true},
        {"AutomationConfirmationSheet",
         [&m] {
             // Only the id is filled in. That is enough here, as the dialog is rejected and its
             // action is not confirmed.
             AutomationService::Confirmation pending;
             pending.id = QUuid::createUuid();
             m.automation().setConfirmation(pending);
         },
         [&m] { return m.automation().confirmation().has_value(); }, false},
        {"PhoneRequestAlert",
         [&m] {
             m.windowState().setWorkbenchUntrusted(WorkbenchDeviceRequest{QStringLiteral("Jo"), 1});
         },
         [&m] { return m.windowState().workbenchUntrusted().has_value(); }, true},
        {"PhonePairingSheet", [&m] { m.windowState().setShowsPhonePairing(true); },
         [&m] { return m.windowState().showsPhonePairing(); }, false},
    };
    for (const auto& trigger : triggers) {
        trigger.set();
        // No events are processed after set(), so the dialog has to open within the setter call
        // itself. The assertion ends the test on a mismatch, before current() is dereferenced
        // below.
        ASSERT_EQ(shown(), QString::fromLatin1(trigger.name));
        QDialog* dialog = sheets().current();
        EXPECT_TRUE(dialog->isVisible()) << trigger.name;
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal) << trigger.name;
        EXPECT_EQ(dialog->property("tinted").toBool(), trigger.tinted) << trigger.name;
        // Closes the dialog the way Escape would. The trigger is not touched by the test, so a
        // cleared value below can only come from the closing.
        dialog->reject();
        QCoreApplication::processEvents();
        EXPECT_FALSE(trigger.isSet()) << trigger.name;
        EXPECT_EQ(shown(), QString()) << trigger.name;
    }
}

TEST_F(SheetPresenterTest, ADialogThatTakesItsPendingValueWhileItIsMadeOpensOnce)
{
    // The connect sheet takes the invitation from the team service as it is
    // made; that change must not open a second sheet behind the first.
    model->team().setPendingInvitation(
        kelvast::TeamInvitation{std::nullopt, QStringLiteral("Team/Sommer"), QStringLiteral("Sommer")});
    // The invitation has to be pending before this call, because the sheet takes it while it is
    // being made.
    model->team().setConnecting(true);
    // Gives a queued second opening the chance to happen before the sheets are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(shown(), QStringLiteral("ConnectProjectSheet"));
    EXPECT_FALSE(model->team().pendingInvitation().has_value());
    // Counts visible sheets rather than existing ones, since a closed dialog can remain a child of
    // the window until its deletion is processed. Each isVisible() adds 0 or 1.
    const auto open = [this] {
        int visible = 0;
        for (QDialog* dialog : window->findChildren<QDialog*>(QStringLiteral("ConnectProjectSheet")))
            visible += dialog->isVisible();
        return visible;
    };
    EXPECT_EQ(open(), 1);
    sheets().current()->reject();
    QCoreApplication::processEvents();
    // Another pass, so that a sheet reopened by work queued in the first one would show up in the
    // checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->team().isConnecting());
    EXPECT_EQ(shown(), QString());
    EXPECT_EQ(open(), 0);
}

TEST_F(SheetPresenterTest, OneDialogAtATimeTheOthersWaitInOrder)
{
    // The help sheet first; a flag set meanwhile waits for it.
    model->windowState().setHelpSheet(HelpSheet::tour);
    ASSERT_TRUE(sheets().help());
    // The departure check is requested before the sync details, yet the sync details open first
    // below. The order of the requests therefore does not decide which dialog comes next.
    model->windowState().setShowsDepartureCheck(true);
    model->windowState().setShowsSyncDetails(true);
    EXPECT_EQ(shown(), QString());
    sheets().help()->reject();
    QCoreApplication::processEvents();
    // Then in the fixed order: the sync details before the departure check.
    EXPECT_EQ(shown(), QStringLiteral("SyncDetailsSheet"));
    // A waiting trigger keeps its value; it is written back only after its own dialog has been
    // shown and closed.
    EXPECT_TRUE(model->windowState().showsDepartureCheck());
    // A help sheet asked for now waits as well.
    model->windowState().setHelpSheet(HelpSheet::shortcuts);
    EXPECT_FALSE(sheets().help());
    sheets().current()->reject();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->windowState().showsSyncDetails());
    // The help sheet goes ahead of the departure check, although the departure check has been
    // waiting longer.
    ASSERT_TRUE(sheets().help());
    sheets().help()->reject();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), QStringLiteral("DepartureCheckSheet"));
    // Clearing the trigger takes the dialog down.
    model->windowState().setShowsDepartureCheck(false);
    // Checked without processing events: taking the dialog down happens within the setter, as
    // opening does.
    EXPECT_EQ(shown(), QString());
}

TEST_F(SheetPresenterTest, AValueOfAnotherIdentityReplacesTheDialogAndKeepsTheNewValue)
{
    // Two stored collections; an id no collection has would show nothing.
    QList<CollectionSheet> edits;
    for (const char* name : {"a", "b"}) {
        // The collection is stored before its sheet is requested, because the edit request carries
        // just the id and the sheet has to find the collection by it.
        const kelvast::SmartCollection stored{
            QUuid::createUuid(),
            QString::fromLatin1(name),
            {kelvast::RuleGroup({kelvast::CollectionRule::posted(true), kelvast::CollectionRule::edited(true)})}};
        model->collections().upsert(stored);
        edits.append(CollectionSheet::edit(stored.id));
    }
    const CollectionSheet first = edits.at(0);
    const CollectionSheet second = edits.at(1);
    model->windowState().setCollectionSheet(first);
    // A QPointer turns null when the dialog is deleted, so the checks below hold whether the
    // replaced dialog is already gone or merely hidden.
    const QPointer<QDialog> old = sheets().current();
    ASSERT_TRUE(old);
    model->windowState().setCollectionSheet(second);
    ASSERT_TRUE(sheets().current());
    EXPECT_NE(sheets().current(), old.data());
    EXPECT_FALSE(old && old->isVisible());
    // The old dialog going away wrote nothing back.
    QCoreApplication::processEvents();
    // Closing a dialog normally clears its trigger. If the replaced dialog did so as well, the
    // value would be empty here and the second sheet would lose its request.
    EXPECT_EQ(model->windowState().collectionSheet(), second);
    sheets().current()->reject();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->windowState().collectionSheet());
    // Takes the two stored collections out again, so the test leaves none of its own behind.
    for (const CollectionSheet& each : edits)
        model->collections().remove(each.collection());
}

TEST_F(SheetPresenterTest, TheBackupRequestAsksWithItsTextsAndEscapeIsNotNow)
{
    model->automation().setSecureRequest(QStringLiteral("12 Fotos"));
    // The cast gives null both for no dialog and for a dialog of another type, so the assertion
    // covers both cases.
    auto* box = qobject_cast<QMessageBox*>(sheets().current());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Claude möchte jetzt sichern"));
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("12 Fotos würden kopiert, mit der eingestellten Auswahl. "
                             "Gelöscht oder überschrieben wird nichts."));
    QStringList titles;
    for (QAbstractButton* each : box->buttons())
        titles << each->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("Sichern")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Nicht jetzt")));
    // The key is sent to the box itself. Escape must end in the same state as declining: the
    // request is cleared and securingRuns stays at 0.
    QTest::keyClick(box, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->automation().secureRequest());
    EXPECT_EQ(services->protection->securingRuns, 0);
    // The message is the request's text followed by a fixed sentence. With "12 Fotos" it reads "12
    // Fotos würden kopiert, …"; without a request nothing precedes the sentence, which then starts
    // with its space.
    EXPECT_EQ(
        MainWindowSheets::secureRequestMessage(std::nullopt),
        QStringLiteral(" würden kopiert, mit der eingestellten Auswahl. Gelöscht oder überschrieben wird nichts."));

    // "Sichern" with the pending count unchanged starts the copy.
    model->automation().setSecureRequestCount(0);
    model->automation().setSecureRequest(QStringLiteral("Nichts"));
    button(sheets().current(), QStringLiteral("Sichern"))->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->automation().secureRequest());
    EXPECT_EQ(services->protection->securingRuns, 1);
    // A count that changed to nothing pending starts nothing and asks nothing.
    model->automation().setSecureRequestCount(5);
    // Called directly, since the request was cleared above and no dialog is open to click.
    // securingRuns adds up over the whole test, so staying at 1 means that this call started no
    // copy.
    model->automation().confirmSecureRequest(model->automationLinks());
    QCoreApplication::processEvents();
    EXPECT_EQ(services->protection->securingRuns, 1);
    EXPECT_FALSE(model->automation().secureRequest());
}

TEST_F(SheetPresenterTest, AnUnpairedPhoneNamesItsChangesAndPairingOpensTheSheet)
{
    // The cases cover the singular in words (1), the plain plural (3) and the German thousands
    // separator (1500 becomes "1.500"). The words hold an umlaut, so they are read as UTF-8.
    const struct {
        qint64 changes;
        const char* words;
    } cases[]{{1, "eine Änderung"}, {3, "3 Änderungen"}, {1500, "1.500 Änderungen"}};
    for (const auto& entry : cases)
        EXPECT_EQ(
            WorkbenchDeviceRequest({QStringLiteral("Jos iPhone"), entry.changes}).message(),
            QStringLiteral("Auf der SSD liegt ") + QString::fromUtf8(entry.words)
                + QStringLiteral(" an Aufträgen von „Jos iPhone“, ohne Kopplung mit diesem Rechner. Quorvel "
                                 "übernimmt sie erst, wenn das iPhone gekoppelt ist. Medien bleiben, wie sie sind."));
    model->windowState().setWorkbenchUntrusted(WorkbenchDeviceRequest{QStringLiteral("Jos iPhone"), 3});
    auto* box = qobject_cast<QMessageBox*>(sheets().current());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("iPhone noch nicht gekoppelt"));
    // One click does two things: it ends this alert, clearing its value, and requests the pairing
    // sheet. As one dialog shows at a time, that sheet can appear only once the alert is gone.
    button(box, QStringLiteral("iPhone koppeln …"))->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->windowState().workbenchUntrusted());
    EXPECT_TRUE(model->windowState().showsPhonePairing());
    EXPECT_EQ(shown(), QStringLiteral("PhonePairingSheet"));
}

TEST_F(SheetPresenterTest, AReplacedConfirmationRunsNothingFromItsOldSheet)
{
    // The confirmations' actions write to these counters through pointers, so they are declared
    // before the confirmations are made. One counter for each shows whose action ran.
    int firstRuns = 0;
    int secondRuns = 0;
    model->automation().proposeConfirmation(confirmation(QStringLiteral("Erste"), &firstRuns),
                                            model->automationLinks());
    const QPointer<QDialog> old = sheets().current();
    ASSERT_TRUE(old);
    EXPECT_TRUE(qobject_cast<AutomationConfirmationSheet*>(old.data()));
    EXPECT_EQ(old->windowTitle(), QStringLiteral("Erste"));
    // Fetched while the first sheet is current, because after the replacement sheets().current()
    // leads to the second sheet's button.
    QAbstractButton* oldConfirm = button(old, QStringLiteral("Ausführen"));
    ASSERT_TRUE(oldConfirm);

    // Replaced: a new sheet with the new texts; the old one's button does nothing.
    model->automation().setConfirmation(confirmation(QStringLiteral("Zweite"), &secondRuns));
    ASSERT_TRUE(sheets().current());
    EXPECT_NE(sheets().current(), old.data());
    EXPECT_EQ(sheets().current()->windowTitle(), QStringLiteral("Zweite"));
    EXPECT_EQ(old->windowTitle(), QStringLiteral("Erste"));
    // The old sheet and its button must still exist here. No events are processed between the
    // replacement and this click; doing so could carry out a deferred deletion and leave
    // oldConfirm dangling.
    oldConfirm->click();
    // The counters only go up, so a sum of 0 proves that neither action ran: not the replaced one,
    // and not the new pending one by way of the old button.
    EXPECT_EQ(firstRuns + secondRuns, 0);
    ASSERT_TRUE(model->automation().confirmation());
    // The old button must not clear the pending value either, or the second sheet would have
    // nothing left to confirm.
    EXPECT_EQ(model->automation().confirmation()->title.plain(), QStringLiteral("Zweite"));

    // The shown sheet's confirm runs its own change, once.
    button(sheets().current(), QStringLiteral("Ausführen"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(secondRuns, 1);
    EXPECT_EQ(firstRuns, 0);
    EXPECT_FALSE(model->automation().confirmation());
    EXPECT_EQ(shown(), QString());
}

} // namespace quorvel::testing
