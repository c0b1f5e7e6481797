/*
 * Walks the first start through FirstStartView on top of an AppBoot and reads the outcome from the
 * view, the scripted panel and the preferences. Folders, stored paths and locks are prepared
 * before AppBoot is built, because the steps it reports follow from them. The view then goes
 * forward with advance(), taking a grant or a choice where the step offers one, and finish()
 * writes the result and brings the model into being. The last test runs the same course through
 * KelvastApp and its windows.
 */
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

class FirstStartViewTest : public AccessCoreTest {
protected:
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        // Confinement gives the locks their effect: outside a confined run FolderAccess::canRead
        // answers true for a locked folder that exists.
        sandboxed(true);
        // Requests take their answers from m_panel.answers in order and are recorded in
        // m_panel.asked, so no dialog opens.
        m_access.setPicker(m_panel.picker());
    }
    QString makeOldData()
    {
        // Old data at this place below the steered home is what makes firstSteps() contain
        // Step::data.
        const QString old = folder(QStringLiteral("home/Library/Application Support/Brevlin"));
        QDir().mkpath(old + QStringLiteral("/ratings"));
        QFile file(old + QStringLiteral("/ratings/eins.json"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile closes when it goes out of scope, so the content is on disk before a test
        // builds its AppBoot. This single file is the 1 that the take-over report counts later.
        file.write("{\"a\":1}");
        return old;
    }
    static std::unique_ptr<AppModel> plainModel() { return std::make_unique<AppModel>(); }

    FolderAccess m_access;
    ScriptedPanel m_panel;
};

TEST_F(FirstStartViewTest, FolderStepsCanBeSkippedOrAllowed)
{
    const QString library = folder(QStringLiteral("Bibliothek"));
    const QString backup = folder(QStringLiteral("Backup"));
    defaults().setString(QStringLiteral("libraryFolderPath"), library);
    defaults().setString(QStringLiteral("backupFolderPath"), backup);
    // Both folders exist and are only unreadable; each one yields its own step, library before
    // backup.
    locked = {library, backup};
    AppBoot boot(&FirstStartViewTest::plainModel);
    ASSERT_EQ(boot.firstSteps(), (std::vector<Step>{Step::library, Step::backup}));
    ASSERT_EQ(boot.model(), nullptr);

    FirstStartView view(&boot);
    view.setFolderAccess(&m_access);
    EXPECT_EQ(view.currentStep(), Step::library);
    EXPECT_EQ(view.advanceTitle(), QStringLiteral("Überspringen"));
    saveGrab(&view, QStringLiteral("FirstStartView-library"), QSize(780, 640));

    // A refusal stays under the page; the grant clears it.
    m_panel.answers = {backup, library};
    // The first scripted answer is the backup folder while the library is wanted, so the pick is
    // refused and nothing counts as granted.
    view.grant(view.places().first());
    EXPECT_EQ(view.problem(), QStringLiteral("Das ist ein anderer Ordner. Gemeint ist „Bibliothek“."));
    EXPECT_TRUE(view.granted().empty());
    // The scripted pick only names a path, so the lock is lifted by hand to stand for the access a
    // real pick brings.
    locked.remove(library);
    view.grant(view.places().first());
    EXPECT_FALSE(view.problem().has_value());
    EXPECT_EQ(view.granted(), std::set<Step>{Step::library});
    EXPECT_EQ(view.advanceTitle(), QStringLiteral("Weiter"));
    EXPECT_EQ(m_panel.asked.first().message,
              QStringLiteral("Erlaub Quorvel den Ordner mit deiner Bibliothek. Quorvel liest und schreibt nur dort."));

    view.advance();
    EXPECT_EQ(view.currentStep(), Step::backup);
    view.advance(); // skipped
    // No current step means the summary page; the advance button then carries the title for
    // opening the application.
    EXPECT_FALSE(view.currentStep().has_value());
    EXPECT_EQ(view.advanceTitle(), QStringLiteral("Quorvel öffnen"));
    EXPECT_EQ(view.summaryRows(),
              (QList<std::pair<QString, QString>>{{QStringLiteral("Bibliothek"), QStringLiteral("Erlaubt")},
                                                  {QStringLiteral("Backup"),
                                                   QStringLiteral("Fragt Quorvel auf „Heute“ noch einmal")}}));
    view.finish();
    EXPECT_NE(boot.model(), nullptr);
    EXPECT_EQ(defaults().boolean(QStringLiteral("ersterStartErledigt")), true);
    // The data step was not part of this run, so no refusal of the old data may be recorded.
    EXPECT_FALSE(defaults().contains(QStringLiteral("umstiegAbgelehnt")));
}

TEST_F(FirstStartViewTest, TheDataStepNeedsAnAnswerAndFreshIsRememberedAtTheEnd)
{
    makeOldData();
    AppBoot boot(&FirstStartViewTest::plainModel);
    ASSERT_EQ(boot.firstSteps(), std::vector<Step>{Step::data});
    FirstStartView view(&boot);
    // Without a choice advance() stays on the data step, unlike the folder steps, which it skips.
    view.advance();
    EXPECT_EQ(view.currentStep(), Step::data);
    view.choose(FirstStartView::DataChoice::fresh);
    view.advance();
    EXPECT_FALSE(view.currentStep().has_value());
    EXPECT_EQ(view.summaryRows().first().second, QStringLiteral("Neu angefangen, die alten Daten bleiben liegen"));
    view.finish();
    EXPECT_EQ(defaults().boolean(QStringLiteral("umstiegAbgelehnt")), true);
    EXPECT_NE(boot.model(), nullptr);
}

TEST_F(FirstStartViewTest, TheTakeOverWaitsForTheOldAppToEnd)
{
    makeOldData();
    AppBoot boot(&FirstStartViewTest::plainModel);
    FirstStartView view(&boot);
    // Has to be set before advance(), which asks it before any copying starts.
    view.otherInstanceRunning = [] { return true; };
    view.choose(FirstStartView::DataChoice::takeOver);
    view.advance();
    EXPECT_EQ(view.problem(), QStringLiteral("Beende zuerst die alte App. Dann noch einmal."));
    EXPECT_EQ(view.currentStep(), Step::data);
    EXPECT_FALSE(view.isBusy());
    // The label on the page must show the same text that problem() answers, so both are compared.
    auto* problem = view.findChild<QLabel*>(QStringLiteral("problem"));
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->text(), *view.problem());
}

TEST_F(FirstStartViewTest, TheTakeOverCopiesAndThenMovesOn)
{
    makeOldData();
    AppBoot boot(&FirstStartViewTest::plainModel);
    FirstStartView view(&boot);
    // tempPath only names a place; the take-over has to create "ziel" and "Brevlin" itself.
    const QString destination = tempPath(QStringLiteral("ziel/Brevlin"));
    view.setDestination(destination);
    // A fixed answer keeps the result independent of the programs running on the machine.
    view.otherInstanceRunning = [] { return false; };
    bool finished = false;
    // Connected before advance() starts the copy, so the signal cannot be missed.
    QObject::connect(&view, &FirstStartView::takeoverFinished, [&] { finished = true; });
    view.choose(FirstStartView::DataChoice::takeOver);
    view.advance();
    // advance() returns while the copy is still under way: the view is busy and stays on the data
    // step until takeoverFinished arrives.
    EXPECT_TRUE(view.isBusy());
    EXPECT_EQ(view.currentStep(), Step::data);
    ASSERT_TRUE(waitFor([&] { return finished; }));
    EXPECT_FALSE(view.isBusy());
    ASSERT_TRUE(view.report().has_value());
    EXPECT_EQ(view.report()->files, 1);
    EXPECT_TRUE(QFile::exists(destination + QStringLiteral("/ratings/eins.json")));
    // With the report present, the same call now leaves the data step.
    view.advance();
    EXPECT_FALSE(view.currentStep().has_value());
    EXPECT_EQ(view.summaryRows().first().second, QStringLiteral("1 Dateien übernommen"));
    view.finish();
    EXPECT_FALSE(defaults().contains(QStringLiteral("umstiegAbgelehnt")));
}

TEST_F(FirstStartViewTest, TheApplicationShowsTheFirstStartUntilTheModelIsPublished)
{
    const QString library = folder(QStringLiteral("Bibliothek"));
    defaults().setString(QStringLiteral("libraryFolderPath"), library);
    locked = {library};
    KelvastApp application;
    application.start();
    EXPECT_EQ(application.mainWindow(), nullptr);
    ASSERT_NE(application.firstStartWindow(), nullptr);
    EXPECT_TRUE(application.firstStartWindow()->isVisible());
    EXPECT_EQ(application.firstStartWindow()->windowTitle(), QStringLiteral("Quorvel"));
    ASSERT_NE(application.startingNote(), nullptr);
    // Before the model exists a request for the settings shows the small starting note; the
    // settings window itself is there once finish() has run.
    application.showSettings();
    EXPECT_TRUE(application.startingNote()->isVisible());
    EXPECT_EQ(application.startingNote()->width(), 280);

    // finish() is called with the library step still open; an unanswered folder step does not hold
    // up the start.
    application.firstStartWindow()->view()->finish();
    ASSERT_NE(application.mainWindow(), nullptr);
    EXPECT_TRUE(application.mainWindow()->isVisible());
    EXPECT_NE(application.settingsWindow(), nullptr);
    // Objects given to deleteLater() go only when their deferred delete event is delivered.
    // Sending these events here removes the window and the note at once, so the accessors can be
    // checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(application.firstStartWindow(), nullptr);
    EXPECT_EQ(application.startingNote(), nullptr);
}

} // namespace quorvel::testing
