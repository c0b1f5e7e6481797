/*
 * Drives the first start from its pending steps to the published model, first through
 * FirstStartFlow alone, then through its view and the whole application. Stored folders and
 * `locked` decide which steps an AppBoot has, so each test prepares them before building it. The
 * flow then moves with choose(), grant() and advance(), and finish() lets the boot build its model
 * and store the answers. System dialogs are replaced by a scripted panel, and the take-over runs
 * asynchronously, so its test waits for a signal.
 */
#include "Quorvel/AppBoot/FirstStartFlow.h"
#include "Quorvel/AppBoot/AppBoot.h"
#include "Quorvel/FirstStart/FirstStartView.h"
#include "Quorvel/KelvastApp/FirstStartWindow.h"
#include "Quorvel/KelvastApp/KelvastApp.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/tests/AccessTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>

namespace quorvel::testing {

using Step = kelvast::FirstStartPlan::Step;

// Each test starts confined, since outside a confined run AppBoot has no pending steps and there
// would be no flow to drive.
class FirstStartFlowTest : public AccessCoreTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first; the confined switch and the picker build on it.
        AccessCoreTest::SetUp();
        sandboxed(true);
        // Folder questions go to m_panel, which hands out prepared answers and records what it was
        // asked.
        m_access.setPicker(m_panel.picker());
    }
    QString makeOldData()
    {
        // One small file in a subfolder. TheTakeOverCopiesAndThenMovesOn relies on that: it
        // expects a count of 1 and the same relative path at the destination.
        const QString old = folder(QStringLiteral("home/Library/Application Support/Brevlin"));
        QDir().mkpath(old + QStringLiteral("/ratings"));
        QFile file(old + QStringLiteral("/ratings/eins.json"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"a\":1}");
        return old;
    }
    static std::unique_ptr<AppModel> plainModel() { return std::make_unique<AppModel>(); }

    FolderAccess m_access;
    ScriptedPanel m_panel;
};

TEST_F(FirstStartFlowTest, FolderStepsCanBeSkippedOrAllowed)
{
    const QString library = folder(QStringLiteral("Bibliothek"));
    const QString backup = folder(QStringLiteral("Backup"));
    defaults().setString(QStringLiteral("libraryFolderPath"), library);
    defaults().setString(QStringLiteral("backupFolderPath"), backup);
    // Both folders exist and cannot be read, which gives exactly the two steps expected below,
    // library first.
    locked = {library, backup};
    AppBoot boot(&FirstStartFlowTest::plainModel);
    ASSERT_EQ(boot.firstSteps(), (std::vector<Step>{Step::library, Step::backup}));
    ASSERT_EQ(boot.model(), nullptr);

    // Driven without a screen.
    ASSERT_NE(boot.firstStart(), nullptr);
    FirstStartFlow& flow = *boot.firstStart();
    flow.setFolderAccess(&m_access);
    EXPECT_EQ(flow.currentStep(), Step::library);
    EXPECT_EQ(flow.advanceTitle(), QStringLiteral("Überspringen"));

    // A refusal stays under the page; the grant clears it.
    m_panel.answers = {backup, library};
    // The first scripted answer is the backup folder although the library was asked for, so the
    // grant is refused and names the folder that was meant.
    flow.grant(flow.places().first());
    EXPECT_EQ(flow.problem(), QStringLiteral("Das ist ein anderer Ordner. Gemeint ist „Bibliothek“."));
    EXPECT_TRUE(flow.granted().empty());
    // Makes the folder readable, as a real grant would, before the second answer names the right
    // one.
    locked.remove(library);
    flow.grant(flow.places().first());
    EXPECT_FALSE(flow.problem().has_value());
    EXPECT_EQ(flow.granted(), std::set<Step>{Step::library});
    EXPECT_EQ(flow.advanceTitle(), QStringLiteral("Weiter"));
    // The text shown in the panel is the explanation of the place, so the user reads the same
    // promise on the page and in the dialog.
    EXPECT_EQ(m_panel.asked.first().message,
              QStringLiteral("Erlaub Quorvel den Ordner mit deiner Bibliothek. Quorvel liest und schreibt nur dort."));

    flow.advance();
    EXPECT_EQ(flow.currentStep(), Step::backup);
    flow.advance(); // skipped
    EXPECT_FALSE(flow.currentStep().has_value());
    EXPECT_EQ(flow.advanceTitle(), QStringLiteral("Quorvel öffnen"));
    // Granted and skipped steps both get a row, in step order. A skipped folder is not lost: its
    // row says that it will be asked for again.
    EXPECT_EQ(flow.summaryRows(),
              (QList<std::pair<QString, QString>>{
                  {QStringLiteral("Bibliothek"), QStringLiteral("Erlaubt")},
                  {QStringLiteral("Backup"), QStringLiteral("Fragt Quorvel auf „Heute“ noch einmal")}}));
    flow.finish();
    EXPECT_NE(boot.model(), nullptr);
    EXPECT_EQ(defaults().boolean(QStringLiteral("ersterStartErledigt")), true);
    // No data step was part of this start, so finishing must not record a refusal of old data.
    EXPECT_FALSE(defaults().contains(QStringLiteral("umstiegAbgelehnt")));
}

TEST_F(FirstStartFlowTest, TheDataStepNeedsAnAnswerAndFreshIsRememberedAtTheEnd)
{
    makeOldData();
    AppBoot boot(&FirstStartFlowTest::plainModel);
    ASSERT_EQ(boot.firstSteps(), std::vector<Step>{Step::data});
    FirstStartFlow& flow = *boot.firstStart();
    // Without a choice advance() does nothing here: unlike a folder step, the data step cannot be
    // skipped.
    flow.advance();
    EXPECT_EQ(flow.currentStep(), Step::data);
    flow.choose(FirstStartFlow::DataChoice::fresh);
    flow.advance();
    EXPECT_FALSE(flow.currentStep().has_value());
    EXPECT_EQ(flow.summaryRows().first().second, QStringLiteral("Neu angefangen, die alten Daten bleiben liegen"));
    flow.finish();
    // Read after finish(). The refusal is what makes AppBoot::oldDataState() answer declined
    // instead of waiting at a later start.
    EXPECT_EQ(defaults().boolean(QStringLiteral("umstiegAbgelehnt")), true);
    EXPECT_NE(boot.model(), nullptr);
}

TEST_F(FirstStartFlowTest, TheTakeOverWaitsForTheOldAppToEnd)
{
    makeOldData();
    AppBoot boot(&FirstStartFlowTest::plainModel);
    FirstStartFlow& flow = *boot.firstStart();
    FirstStartView view(&flow);
    // Replaces the check for the old application, so the test does not depend on what runs on the
    // machine.
    flow.otherInstanceRunning = [] { return true; };
    // The screen passes its clicks on to the flow and shows what it says.
    view.findChild<QAbstractButton*>(QStringLiteral("takeOver"))->click();
    // The click only sets the choice; the take-over starts with „advance“.
    EXPECT_EQ(flow.choice(), FirstStartFlow::DataChoice::takeOver);
    view.findChild<QAbstractButton*>(QStringLiteral("advance"))->click();
    EXPECT_EQ(flow.problem(), QStringLiteral("Beende zuerst die alte App. Dann noch einmal."));
    EXPECT_EQ(flow.currentStep(), Step::data);
    // The refusal comes before any copying, so the flow is free at once and the user can try again
    // from the same step.
    EXPECT_FALSE(flow.isBusy());
    auto* problem = view.findChild<QLabel*>(QStringLiteral("problem"));
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->text(), *flow.problem());
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("question"))->text(),
              QStringLiteral("Nimmst du deine Daten mit?"));
    saveGrab(&view, QStringLiteral("FirstStartView-data"), QSize(780, 640));
}

TEST_F(FirstStartFlowTest, TheTakeOverCopiesAndThenMovesOn)
{
    makeOldData();
    AppBoot boot(&FirstStartFlowTest::plainModel);
    FirstStartFlow& flow = *boot.firstStart();
    // Keeps the copy inside the test's temporary folder instead of the place the flow would use by
    // itself.
    const QString destination = tempPath(QStringLiteral("ziel/Brevlin"));
    flow.setDestination(destination);
    flow.otherInstanceRunning = [] { return false; };
    bool finished = false;
    // Connected before advance(), because the take-over starts there and a later connection could
    // miss the signal.
    QObject::connect(&flow, &FirstStartFlow::takeoverFinished, [&] { finished = true; });
    flow.choose(FirstStartFlow::DataChoice::takeOver);
    flow.advance();
    // advance() returns while the copy is still running: busy, and still on the data step.
    EXPECT_TRUE(flow.isBusy());
    EXPECT_EQ(flow.currentStep(), Step::data);
    ASSERT_TRUE(waitFor([&] { return finished; }));
    EXPECT_FALSE(flow.isBusy());
    ASSERT_TRUE(flow.report().has_value());
    EXPECT_EQ(flow.report()->files, 1);
    EXPECT_TRUE(QFile::exists(destination + QStringLiteral("/ratings/eins.json")));
    // The finished copy does not turn the page by itself; a second advance() leaves the step and
    // shows the summary.
    flow.advance();
    EXPECT_FALSE(flow.currentStep().has_value());
    EXPECT_EQ(flow.summaryRows().first().second, QStringLiteral("1 Dateien übernommen"));
    flow.finish();
    EXPECT_FALSE(defaults().contains(QStringLiteral("umstiegAbgelehnt")));
}

TEST_F(FirstStartFlowTest, TheApplicationShowsTheFirstStartUntilTheModelIsPublished)
{
    const QString library = folder(QStringLiteral("Bibliothek"));
    defaults().setString(QStringLiteral("libraryFolderPath"), library);
    // One unreadable folder is enough to hold the model back, and with it the main window.
    locked = {library};
    KelvastApp application;
    application.start();
    EXPECT_EQ(application.mainWindow(), nullptr);
    ASSERT_NE(application.firstStartWindow(), nullptr);
    EXPECT_TRUE(application.firstStartWindow()->isVisible());
    EXPECT_EQ(application.firstStartWindow()->windowTitle(), QStringLiteral("Quorvel"));
    ASSERT_NE(application.startingNote(), nullptr);
    // Settings need the model. Asked for too early, the application shows its small note instead
    // of a settings window.
    application.showSettings();
    EXPECT_TRUE(application.startingNote()->isVisible());
    EXPECT_EQ(application.startingNote()->width(), 280);

    // Finishing the flow publishes the model, and the application answers within the same call by
    // opening the main window; no wait is needed.
    application.firstStartWindow()->view()->flow()->finish();
    ASSERT_NE(application.mainWindow(), nullptr);
    EXPECT_TRUE(application.mainWindow()->isVisible());
    EXPECT_NE(application.settingsWindow(), nullptr);
    // Deferred deletions normally run once control returns to the event loop, which does not
    // happen inside this test. Sending them by hand lets the next two checks see the closed
    // windows gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(application.firstStartWindow(), nullptr);
    EXPECT_EQ(application.startingNote(), nullptr);
}

} // namespace quorvel::testing
