/*
 * Tests the guided first start from the step trail up to the stored settings: which questions a
 * confined start asks, how the sheet moves between them, and what is copied, granted or refused.
 * Most tests lay out folders, settings and locks on disk, build an AppBoot from that state, drive
 * its FirstStartFlow directly or through the buttons of a FirstStartView, and then read back the
 * flow, the page texts and the defaults. The state has to be laid out before the boot object is
 * built, because the steps are chosen from it. While a step is pending there is a flow and no
 * model; the model appears once the flow is finished or when nothing has to be asked. Copying goes
 * on after the call that starts it, so the tests wait until the flow is no longer busy before they
 * look at a result.
 */
#include "Quorvel/AppBoot/AppBoot.h"
#include "Quorvel/AppBoot/FirstStartFlow.h"
#include "Quorvel/AppBoot/PlaceLabel.h"
#include "Quorvel/Components/TrailView.h"
#include "Quorvel/FirstStart/FirstStartView.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/FirstStartTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "files/DataTakeover.h"
#include "files/StoredJSON.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace quorvel::testing {

using Step = kelvast::FirstStartPlan::Step;
using DataChoice = FirstStartFlow::DataChoice;

// Checks the wording through a table of path and expected label. For a path on a mounted disk the
// part after the mount root is the drive and the last part the folder: "/media/ich/SSD/Fotos" has
// the mount root "/media/ich", the drive "SSD" and the folder "Fotos". The path of the drive
// itself gives the bare drive name, without quotation marks.
TEST(PlaceLabelTest, SaysWhichFolderOnWhichDrive)
{
    struct Case {
        const char* folder;
        const char* label;
    };
    // The mount roots differ in depth: two parts for /media, three for /run/media and one for
    // /Volumes. The second row also ends in a slash, which must not leave the folder name empty.
    const Case cases[] = {
        // A folder on a mounted disk, and the disk itself.
        {"/media/ich/SSD/Fotos", "„Fotos“ auf SSD"},
        {"/run/media/ich/SSD/Fotos/", "„Fotos“ auf SSD"},
        {"/media/ich/SSD", "SSD"},
        {"/Volumes/SSD/Fotos", "„Fotos“ auf SSD"},
        {"/Volumes/SSD", "SSD"},
        // A folder on the computer's own disk.
        {"/home/ich/Bilder", "„Bilder“ auf diesem Rechner"},
        // Where a folder lies is told by its path, never by a name that
        // happens to be the computer's word.
        {"/home/ich/diesem Rechner", "„diesem Rechner“ auf diesem Rechner"},
        {"/media/ich/diesem Rechner", "diesem Rechner"},
        {"/media/ich/diesem Rechner/Fotos", "„Fotos“ auf diesem Rechner"},
        // The mount roots themselves lie on the computer's own disk.
        {"/run/media/ich", "„ich“ auf diesem Rechner"},
        {"/Volumes", "„Volumes“ auf diesem Rechner"},
    };
    // One expectation serves the whole table, so the path is added to the message to tell which
    // row failed. The strings go through fromUtf8 because the quotation marks are not ASCII.
    for (const Case& c : cases)
        EXPECT_EQ(placeLabel(QString::fromUtf8(c.folder)), QString::fromUtf8(c.label)) << c.folder;
}

// Covers the two ways a sheet can move. With a setter a move is handed over as a proposed trail
// and the sheet stays put; without one the sheet changes its own trail and reports it.
TEST(StepperSheetSetterTest, AnOwnerWithASetterDecidesEveryMove)
{
    // Two steps give three positions: 0 and 1 are the questions, 2 is the summary behind the last
    // step.
    const kelvast::StepTrail start({{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("Eins?"), true},
                                    {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("Zwei?"), true}},
                                   QStringLiteral("Fertig"));
    StepperSheet sheet(QStringLiteral("Probe"), start, QStringLiteral("Los"), QStringLiteral("Bereit?"), 500, 400,
                       [](const std::optional<kelvast::StepTrail::Step>&) { return new QWidget; });
    // The setter below only collects the proposals and never answers them, so a sheet that moved
    // by itself would show up as a changed trail.
    QList<kelvast::StepTrail> proposed;
    int reported = 0;
    QObject::connect(&sheet, &StepperSheet::trailChanged, [&] { ++reported; });
    sheet.setTrailSetter([&](const kelvast::StepTrail& trail) { proposed.append(trail); });
    // Button, arrow key and mark: each proposes, none moves by itself.
    sheet.advance();
    QTest::keyClick(&sheet, Qt::Key_Right);
    sheet.jump(2);
    // An assertion that ends the test, since the indices below would run past the list if a
    // proposal were missing.
    ASSERT_EQ(proposed.size(), 3);
    // Each proposal starts from the trail shown, which is still at 0. Advancing therefore proposes
    // 1, and the jump proposes 2 directly, not a position counted on from the earlier proposals.
    EXPECT_EQ(proposed[0].position, 1);
    EXPECT_EQ(proposed[2].position, 2);
    // An unanswered proposal leaves no trace: the trail equals the one given at construction, and
    // trailChanged has not been sent.
    EXPECT_EQ(sheet.trail(), start);
    EXPECT_EQ(reported, 0);
    // The owner's answer is what the sheet shows.
    sheet.setTrail(proposed[0]);
    // Taking the owner's trail changes the heading along with the position, so the page shown and
    // the trail agree.
    EXPECT_EQ(sheet.trail().position, 1);
    EXPECT_EQ(sheet.heading()->text(), QStringLiteral("Zwei?"));
    // Without a setter the sheet moves itself again.
    sheet.setTrailSetter({});
    sheet.advance();
    EXPECT_EQ(sheet.trail().position, 2);
    // Two changes of position, one report: the sheet's own move counts, the owner's setTrail does
    // not. An owner that answers with setTrail is thus not told about its own answer.
    EXPECT_EQ(reported, 1);
}

// Fixture for the tests of the confined first start. It replaces both system panels with scripted
// ones and offers helpers that lay out the earlier application's files, build the boot object and
// find widgets by object name. A path in `locked` stands for one the application cannot read until
// it is taken out again.
class FirstStartSheetTest : public FirstStartCoreTest {
protected:
    // Both pickers are replaced before a flow can ask for anything, so a test never waits for a
    // real dialog. The start counts as confined unless a test switches that off.
    void SetUp() override
    {
        FirstStartCoreTest::SetUp();
        sandboxed(true);
        m_access.setPicker(m_panel.picker());
        m_access.setFilePicker(m_filePanel.picker());
    }
    void TearDown() override
    {
        // The support folder is shared between tests, so a file set aside by an import is removed
        // here and cannot influence the next start. Removing a file that does not exist merely
        // returns false.
        QFile::remove(SupportFile::supportFolder() + QStringLiteral("/einstellungen-aussortiert.plist"));
        FirstStartCoreTest::TearDown();
    }

    // Only builds the path. Tests that need the folder call makeOldData, and without that call
    // there are no earlier data to find.
    QString oldFolder() const { return tempPath(QStringLiteral("home/Library/Application Support/Brevlin")); }
    /// The earlier data folder with `count` rating files, ten to a folder.
    QString makeOldData(int count = 1)
    {
        const QString old = oldFolder();
        for (int i = 0; i < count; ++i) {
            // Integer division sorts the files into folders of ten: number 9 goes to ratings/0,
            // number 41 to ratings/4.
            const QString sub = old + QStringLiteral("/ratings/") + QString::number(i / 10);
            QDir().mkpath(sub);
            QFile file(sub + QStringLiteral("/") + QString::number(i) + QStringLiteral(".json"));
            // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
            // be used in a function that returns a string.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("{}");
        }
        return old;
    }
    // Creates the missing parent folders and replaces what the file held before, since opening for
    // writing alone truncates. A failed ASSERT here leaves this helper only; the calling test goes
    // on.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    /// Makes the library, backup and export folders (each when named), stores
    /// their paths as the earlier version did and locks them all.
    void storeLockedFolders(const QString& library, const QString& backup, const QString& exports)
    {
        const std::pair<const char*, QString> stored[] = {
            {"libraryFolderPath", library}, {"backupFolderPath", backup}, {"exportFolder", exports}};
        for (const auto& [key, name] : stored) {
            // An empty name leaves the key unset and makes no folder, so that the start finds
            // nothing to ask for in this place.
            if (name.isEmpty())
                continue;
            const QString path = folder(name);
            defaults().setString(QString::fromLatin1(key), path);
            // The very string that was stored is also the one that is locked, so the lookup cannot
            // miss because of a different spelling of the path.
            locked.insert(path);
        }
    }

    /// The boot object of a confined start; its flow uses our panels and
    /// copies into `destination`.
    std::unique_ptr<AppBoot> boot(const QString& destination = {})
    {
        // The constructor already decides on the steps, so files, defaults and locks must be in
        // place by now. What follows only equips the flow for its later work.
        auto made = std::make_unique<AppBoot>(&FirstStartSheetTest::plainModel);
        // There is no flow when nothing has to be asked; the boot object is then returned as it
        // is, with its model.
        if (FirstStartFlow* flow = made->firstStart()) {
            flow->setFolderAccess(&m_access);
            flow->setDestination(destination.isEmpty() ? tempPath(QStringLiteral("ziel/Brevlin")) : destination);
            // Answers no, so that a take-over does not depend on what else runs on the machine. A
            // test that needs the other answer replaces this function after the boot.
            flow->otherInstanceRunning = [] { return false; };
        }
        return made;
    }
    // Collects the texts of all labels of that name at any depth below the root. Comparing the
    // whole list also catches a label too many, which looking up a single label would miss.
    static QStringList texts(QWidget* root, const QString& name)
    {
        QStringList found;
        for (QLabel* label : root->findChildren<QLabel*>(name))
            found.append(label->text());
        return found;
    }
    static QStringList pageTexts(const FirstStartView& view, const QString& name)
    {
        // Widgets given up with deleteLater stay in the tree until their delete event is
        // delivered. No event loop runs between two steps of a test, so the events are delivered
        // here; otherwise labels of a replaced page could still be found. Widget pointers taken
        // earlier may be gone afterwards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return view.sheet()->body() ? texts(view.sheet()->body(), name) : QStringList{};
    }
    // Looks the button up in the current page and returns null when there is no page or no such
    // button. Ask again after each change instead of keeping the pointer, as the page may have
    // been rebuilt.
    static QAbstractButton* pageButton(const FirstStartView& view, const QString& name)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return view.sheet()->body() ? view.sheet()->body()->findChild<QAbstractButton*>(name) : nullptr;
    }
    // For buttons that belong to the sheet around the page, such as "advance", "back" and
    // "finish". It searches the whole sheet and delivers no pending deletions first.
    static QAbstractButton* sheetButton(const FirstStartView& view, const QString& name)
    {
        return view.sheet()->findChild<QAbstractButton*>(name);
    }
    // Tells only that the work has ended, not how: the flow stops being busy after a failure too.
    // Callers check report() or problem() next.
    bool waitForTakeover(FirstStartFlow& flow)
    {
        return waitFor([&] { return !flow.isBusy(); });
    }

    // The flow keeps a pointer to this object. As a member of the fixture it outlives the boot
    // objects, which are local to the test bodies.
    FolderAccess m_access;
    // Gives its `answers` one per question, where nullopt means a panel closed without a choice,
    // and records each request in `asked`.
    ScriptedPanel m_panel;
    ScriptedFilePanel m_filePanel;
};

// Runs through combinations of old data, waiting settings and locked folders and compares the
// steps asked for, first confined and then, where something is asked, without confinement. The
// last part checks the wording of each step.
TEST_F(FirstStartSheetTest, StepsMarksAndQuestionsFollowTheSituation)
{
    // Every value except none has the old folder on disk. What tells them apart is a stored
    // refusal for declined and a take-over report in the support folder for takenOver.
    enum class Old { none, waiting, declined, takenOver };
    struct Case {
        Old old;
        bool settingsWaiting;
        bool libraryLocked;
        bool exportsLocked;
        std::vector<Step> steps;
    };
    // Settings alone lead to different answers depending on the data: after a refusal they are not
    // offered any more, after a finished take-over they get a step of their own.
    const Case cases[] = {
        {Old::none, false, false, false, {}},
        {Old::none, true, false, false, {Step::settings}},
        // Stored folders are settings that have arrived: none is offered.
        {Old::none, true, true, true, {Step::library, Step::exports}},
        {Old::waiting, false, false, false, {Step::data}},
        // While the data wait, the data step takes the settings along.
        {Old::waiting, true, false, false, {Step::data}},
        {Old::waiting, false, true, false, {Step::data, Step::library}},
        {Old::declined, true, false, false, {}},
        {Old::declined, false, false, true, {Step::exports}},
        {Old::takenOver, true, false, false, {Step::settings}},
        {Old::takenOver, false, true, true, {Step::library, Step::exports}},
    };
    const QString library = folder(QStringLiteral("Bibliothek"));
    const QString exports = folder(QStringLiteral("Exporte"));
    for (const Case& c : cases) {
        // The distance from the start of the array is the row number, so the third row is reported
        // as "case 2". This works because the loop variable is a reference into the array and not
        // a copy.
        const std::string label = "case " + std::to_string(&c - cases);
        // SetUp runs once for the whole table, so each row first clears the defaults, the home
        // folder, the report and the locks left by the row before. This has to come before the new
        // state is laid out, as the old data and the preferences lie below the home folder removed
        // here.
        for (const QString& key : defaults().keys())
            defaults().remove(key);
        QDir(tempPath(QStringLiteral("home"))).removeRecursively();
        QFile::remove(SupportFile::supportFolder() + QStringLiteral("/umstieg.json"));
        QFile::remove(SupportFile::supportFolder() + QStringLiteral("/einstellungen-aussortiert.plist"));
        locked.clear();
        if (c.libraryLocked) {
            defaults().setString(QStringLiteral("libraryFolderPath"), library);
            locked.insert(library);
        }
        if (c.exportsLocked) {
            defaults().setString(QStringLiteral("exportFolder"), exports);
            locked.insert(exports);
        }
        if (c.old != Old::none)
            makeOldData();
        if (c.old == Old::declined)
            defaults().setBool(QStringLiteral("umstiegAbgelehnt"), true);
        if (c.old == Old::takenOver)
            writeFile(SupportFile::supportFolder() + QStringLiteral("/umstieg.json"), reportBytes(3));
        if (c.settingsWaiting)
            makePreferences();

        const auto confined = boot();
        EXPECT_EQ(confined->firstSteps(), c.steps) << label;
        // Nothing to ask means the model is there at once and no flow exists. The row ends here,
        // still confined, as the next one expects.
        if (c.steps.empty()) {
            EXPECT_NE(confined->model(), nullptr) << label;
            EXPECT_EQ(confined->firstStart(), nullptr) << label;
            continue;
        }
        ASSERT_NE(confined->firstStart(), nullptr) << label;
        EXPECT_EQ(confined->model(), nullptr) << label;
        const kelvast::StepTrail& trail = confined->firstStart()->trail();
        // The summary is no step of the trail: it has its own name in `summit` and lies one
        // position behind the last step.
        ASSERT_EQ(trail.steps.size(), qsizetype(c.steps.size())) << label;
        EXPECT_EQ(trail.summit, QStringLiteral("Fertig"));
        EXPECT_EQ(trail.position, 0);
        EXPECT_TRUE(trail.answered.isEmpty());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(trail.steps[qsizetype(i)].id, kelvast::FirstStartPlan::toString(c.steps[i])) << label;
            // Data is the one step that has to be answered; the others can be skipped.
            EXPECT_EQ(trail.steps[qsizetype(i)].isOptional, c.steps[i] != Step::data) << label;
        }
        // Without the confinement the same situation asks nothing.
        sandboxed(false);
        const auto outside = boot();
        EXPECT_TRUE(outside->firstSteps().empty()) << label;
        EXPECT_NE(outside->model(), nullptr) << label;
        EXPECT_EQ(outside->firstStart(), nullptr) << label;
        // Switched back for the next row, which relies on being confined.
        sandboxed(true);
    }

    // Asks for the wording directly, without a boot. That also covers the backup step, which none
    // of the rows above produces.
    const struct {
        Step step;
        const char* mark;
        const char* question;
    } table[] = {
        {Step::data, "Daten", "Nimmst du deine Daten mit?"},
        {Step::settings, "Einstellungen", "Nimmst du deine Einstellungen mit?"},
        {Step::library, "Bibliothek", "Darf Quorvel an deine Bibliothek?"},
        {Step::backup, "Backup", "Darf Quorvel an dein Backup?"},
        {Step::exports, "Export-Ordner", "Darf Quorvel deinen Export-Ordner sehen?"},
    };
    for (const auto& row : table) {
        const kelvast::StepTrail::Step step = FirstStartFlow::trailStep(row.step);
        EXPECT_EQ(step.mark, QString::fromUtf8(row.mark));
        EXPECT_EQ(step.question, QString::fromUtf8(row.question));
    }
}

// Follows one start from the first question to the model: held while unanswered, held again while
// copying, then forward, back and on to the finish.
TEST_F(FirstStartSheetTest, TheDataStepHoldsUntilAnsweredAndCopiesBeforeMovingOn)
{
    // Tens of files in a few folders: each is put on the medium, so the
    // copy of a well-used folder (bench_DataTakeover) takes minutes on a
    // busy disk, and what the sheet shows is the same at any count.
    makeOldData(42);
    const QString library = folder(QStringLiteral("Bibliothek"));
    defaults().setString(QStringLiteral("libraryFolderPath"), library);
    locked = {library};
    const auto started = boot();
    // The old data guarantee a pending step, so there is a flow to refer to. It belongs to the
    // boot object and must not be used after that is gone.
    FirstStartFlow& flow = *started->firstStart();
    ASSERT_EQ(flow.steps(), (std::vector<Step>{Step::data, Step::library}));
    FirstStartView view(&flow);
    view.resize(1100, 760);
    view.show();
    // Lets the show and layout events happen before sizes and mark positions are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.sheet()->size(), QSize(780, 640));
    EXPECT_EQ(view.sheet()->leadingButton(), nullptr); // no way to cancel
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("question"))->text(),
              QStringLiteral("Nimmst du deine Daten mit?"));

    // Nothing chosen: no advance, and neither the arrow key nor a later mark moves.
    EXPECT_FALSE(sheetButton(view, QStringLiteral("advance"))->isEnabled());
    // Three ways forward are tried, and each has to be held: the disabled button, the key, and a
    // click on the mark of the library step. Marks count from 0, so 1 is the second step.
    QTest::keyClick(view.sheet(), Qt::Key_Right);
    TrailView* marks = view.sheet()->trailView();
    QTest::mouseClick(marks, Qt::LeftButton, {}, marks->markCentre(1).toPoint());
    EXPECT_EQ(flow.position(), 0);
    EXPECT_EQ(view.sheet()->trail().position, 0);
    saveGrab(&view, QStringLiteral("FirstStartSheet-data"), QSize(1100, 760));

    // Choosing only records the answer.
    pageButton(view, QStringLiteral("fresh"))->click();
    pageButton(view, QStringLiteral("takeOver"))->click();
    EXPECT_EQ(flow.choice(), DataChoice::takeOver);
    EXPECT_TRUE(flow.isAnswered(Step::data));
    // The missing destination proves that choosing has not started the copy.
    EXPECT_FALSE(QFileInfo::exists(tempPath(QStringLiteral("ziel/Brevlin"))));
    auto* takeOver = qobject_cast<ChoiceCard*>(pageButton(view, QStringLiteral("takeOver")));
    ASSERT_NE(takeOver, nullptr);
    EXPECT_TRUE(takeOver->isSelected());
    EXPECT_FALSE(qobject_cast<ChoiceCard*>(pageButton(view, QStringLiteral("fresh")))->isSelected());

    // "Weiter" stays on the step and copies; a mark click does the same.
    sheetButton(view, QStringLiteral("advance"))->click();
    // Checked straight after the click, before any waiting: advancing starts the copy and returns
    // while it is still under way.
    EXPECT_TRUE(flow.isBusy());
    EXPECT_EQ(flow.position(), 0);
    EXPECT_EQ(view.sheet()->trail().position, 0);
    EXPECT_FALSE(sheetButton(view, QStringLiteral("advance"))->isEnabled());
    EXPECT_TRUE(view.sheet()->isBusySpinnerShown());
    // The answer cannot be changed during the copy, and the disabled button keeps it from being
    // started twice.
    EXPECT_FALSE(pageButton(view, QStringLiteral("takeOver"))->isEnabled());
    ASSERT_NE(view.sheet()->body()->findChild<QWidget*>(QStringLiteral("busyRow")), nullptr);
    saveGrab(&view, QStringLiteral("FirstStartSheet-data-busy"), QSize(1100, 760));
    ASSERT_TRUE(waitForTakeover(flow));
    ASSERT_TRUE(flow.report().has_value());
    EXPECT_EQ(flow.report()->files, 42);
    // The last of 42 files is number 41, and 41 / 10 puts it in folder 4, so the folder structure
    // has been kept as well.
    EXPECT_TRUE(QFile::exists(tempPath(QStringLiteral("ziel/Brevlin/ratings/4/41.json"))));
    EXPECT_EQ(pageTexts(view, QStringLiteral("confirmation")),
              QStringList{QStringLiteral("Übernommen: 42 Dateien. Der alte Ordner ist unverändert.")});
    // Neither a copied settings file nor an earlier preferences file: no settings line.
    EXPECT_FALSE(flow.settingsMissing());
    EXPECT_EQ(view.sheet()->body()->findChild<QWidget*>(QStringLiteral("settingsMissing")), nullptr);
    saveGrab(&view, QStringLiteral("FirstStartSheet-data-done"), QSize(1100, 760));

    // Now "Weiter" moves on.
    sheetButton(view, QStringLiteral("advance"))->click();
    EXPECT_EQ(flow.currentStep(), Step::library);
    EXPECT_EQ(view.sheet()->trail().position, 1);
    // Going back is never held.
    sheetButton(view, QStringLiteral("back"))->click();
    EXPECT_EQ(flow.position(), 0);
    // The first key press goes from 0 to 1 without copying again, the second skips the optional
    // library step, 1 to 2. With two steps, position 2 is the summary.
    QTest::keyClick(view.sheet(), Qt::Key_Right);
    QTest::keyClick(view.sheet(), Qt::Key_Right);
    EXPECT_TRUE(flow.trail().isSummary());
    EXPECT_EQ(flow.summaryRows().first(),
              (std::pair<QString, QString>{QStringLiteral("Daten"), QStringLiteral("42 Dateien übernommen")}));
    sheetButton(view, QStringLiteral("finish"))->click();
    EXPECT_NE(started->model(), nullptr);
    // No refusal may be stored after a take-over, or it would count as a declined one at a later
    // start.
    EXPECT_FALSE(defaults().contains(QStringLiteral("umstiegAbgelehnt")));
}

// Choosing to start fresh copies nothing and stays a mere intention until the finish. Up to then
// it is neither in the defaults nor visible on disk.
TEST_F(FirstStartSheetTest, StartingFreshIsStoredOnlyAtTheFinish)
{
    makeOldData();
    const auto started = boot();
    FirstStartFlow& flow = *started->firstStart();
    FirstStartView view(&flow);
    pageButton(view, QStringLiteral("fresh"))->click();
    sheetButton(view, QStringLiteral("advance"))->click();
    // Data is the only step here, so a single advance leads to the summary, with no copy to wait
    // for.
    EXPECT_TRUE(flow.trail().isSummary());
    EXPECT_FALSE(QFileInfo::exists(tempPath(QStringLiteral("ziel/Brevlin"))));
    EXPECT_FALSE(defaults().contains(QStringLiteral("umstiegAbgelehnt")));
    EXPECT_EQ(flow.summaryRows(),
              (QList<std::pair<QString, QString>>{
                  {QStringLiteral("Daten"), QStringLiteral("Neu angefangen, die alten Daten bleiben liegen")}}));
    auto* card = view.sheet()->body()->findChild<SummaryCard*>(QStringLiteral("summaryCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->rowWidgets().size(), 1);
    EXPECT_EQ(view.sheet()->heading()->text(), QStringLiteral("Alles bereit."));
    saveGrab(&view, QStringLiteral("FirstStartSheet-summary"), QSize(1100, 760));
    // No text of the sheet names the other platform.
    const QRegularExpression otherPlatform(QStringLiteral("\\b(Mac|macOS|Finder)\\b"));
    for (const QLabel* label : view.findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(otherPlatform)) << label->text().toStdString();
    // Makes sure that there were labels to look at; with none, the loop above would pass without
    // checking anything.
    EXPECT_TRUE(view.findChild<QLabel*>() != nullptr);
    sheetButton(view, QStringLiteral("finish"))->click();
    // From here on the refusal is stored, which keeps the data question from coming back at later
    // starts.
    EXPECT_EQ(defaults().boolean(QStringLiteral("umstiegAbgelehnt")), true);
    EXPECT_NE(started->model(), nullptr);
}

// A failure leaves the flow on the data step with the choice kept and the controls usable again,
// so that the same button can start a second attempt.
TEST_F(FirstStartSheetTest, AFailedTakeOverSaysSoKeepsTheAnswerAndTriesAgain)
{
    makeOldData(3);
    // The destination cannot be made: its parent is a file.
    writeFile(tempPath(QStringLiteral("datei")), "x");
    // No folder can be created below a plain file, so the copy fails wherever the test runs and
    // whatever rights the user has.
    const QString destination = tempPath(QStringLiteral("datei/Brevlin"));
    const auto started = boot(destination);
    FirstStartFlow& flow = *started->firstStart();
    FirstStartView view(&flow);
    flow.choose(DataChoice::takeOver);
    flow.advance();
    ASSERT_TRUE(waitForTakeover(flow));
    const QString sentence = QStringLiteral(
        "Das Übernehmen ist nicht fertig geworden. Deine alten Daten sind unverändert. Versuch es noch einmal.");
    EXPECT_EQ(flow.problem(), sentence);
    EXPECT_EQ(pageTexts(view, QStringLiteral("problem")), QStringList{sentence});
    // No report means the step does not count as done: the next advance copies again instead of
    // moving on.
    EXPECT_FALSE(flow.report().has_value());
    EXPECT_TRUE(flow.isAnswered(Step::data));
    EXPECT_TRUE(sheetButton(view, QStringLiteral("advance"))->isEnabled());
    EXPECT_TRUE(pageButton(view, QStringLiteral("takeOver"))->isEnabled());
    saveGrab(&view, QStringLiteral("FirstStartSheet-data-failed"), QSize(1100, 760));

    // "Weiter" tries again, and this time the copy can be made.
    QFile::remove(tempPath(QStringLiteral("datei")));
    sheetButton(view, QStringLiteral("advance"))->click();
    // The message of the first attempt goes away as soon as the second starts, so this is checked
    // before waiting for its end.
    EXPECT_FALSE(flow.problem().has_value());
    ASSERT_TRUE(waitForTakeover(flow));
    ASSERT_TRUE(flow.report().has_value());
    EXPECT_EQ(flow.report()->files, 3);
    // Success does not move on by itself. The step stays so that the confirmation can be read, and
    // another advance leaves it.
    EXPECT_EQ(flow.position(), 0);
}

// After a failure the other answer must work without leftovers: the message goes, no copy is
// tried, and the finish stores the refusal as if it had been the first choice.
TEST_F(FirstStartSheetTest, AFailedTakeOverFollowedByFreshStoresTheRefusal)
{
    makeOldData();
    writeFile(tempPath(QStringLiteral("datei")), "x");
    const auto started = boot(tempPath(QStringLiteral("datei/Brevlin")));
    FirstStartFlow& flow = *started->firstStart();
    flow.choose(DataChoice::takeOver);
    flow.advance();
    ASSERT_TRUE(waitForTakeover(flow));
    ASSERT_TRUE(flow.problem().has_value());
    // Changing the answer clears the problem at once, not only with the next advance.
    flow.choose(DataChoice::fresh);
    EXPECT_FALSE(flow.problem().has_value());
    flow.advance();
    EXPECT_TRUE(flow.trail().isSummary());
    flow.finish();
    EXPECT_EQ(defaults().boolean(QStringLiteral("umstiegAbgelehnt")), true);
}

// The report lies in the flow's destination and not in the support folder that the boot looks at,
// so the data step is still asked. The flow then meets the finished take-over when it is about to
// copy.
TEST_F(FirstStartSheetTest, ATakeOverDoneBeforeShowsTheStoredCount)
{
    makeOldData();
    const QString destination = tempPath(QStringLiteral("ziel/Brevlin"));
    writeFile(destination + QStringLiteral("/umstieg.json"), reportBytes(4321));
    const auto started = boot(destination);
    FirstStartFlow& flow = *started->firstStart();
    FirstStartView view(&flow);
    flow.choose(DataChoice::takeOver);
    flow.advance();
    ASSERT_TRUE(waitForTakeover(flow));
    EXPECT_FALSE(flow.problem().has_value());
    ASSERT_TRUE(flow.report().has_value());
    // The old folder holds a single file, so 4321 can only come from the stored report and not
    // from a new count.
    EXPECT_EQ(flow.report()->files, 4321);
    // Counts are written the German way, with a dot between the thousands.
    EXPECT_EQ(pageTexts(view, QStringLiteral("confirmation")),
              QStringList{QStringLiteral("Übernommen: 4.321 Dateien. Der alte Ordner ist unverändert.")});
}

// A locked data folder leads to a question by panel, and only the folder that is meant is
// accepted. Each advance asks once and uses up one scripted answer.
TEST_F(FirstStartSheetTest, TheDataFolderIsAskedForWhenItCannotBeRead)
{
    const QString old = makeOldData();
    locked = {old};
    const auto started = boot();
    FirstStartFlow& flow = *started->firstStart();
    FirstStartView view(&flow);
    flow.choose(DataChoice::takeOver);

    // Another folder, then the root: refused, naming the folder that is meant.
    m_panel.answers = {folder(QStringLiteral("anders")), QStringLiteral("/"), std::nullopt};
    flow.advance();
    EXPECT_EQ(flow.problem(), QStringLiteral("Das ist ein anderer Ordner. Gemeint ist „Brevlin“."));
    ASSERT_EQ(m_panel.asked.size(), 1);
    EXPECT_EQ(
        m_panel.asked.first().message,
        QStringLiteral(
            "Quorvel kopiert Bewertungen, Abenteuer und Sammlungen aus diesem Ordner. Hier wird nichts verändert."));
    flow.advance();
    EXPECT_EQ(flow.problem(), QStringLiteral("Den ganzen Rechner kann Quorvel nicht nehmen. Gemeint ist „Brevlin“."));
    EXPECT_EQ(pageTexts(view, QStringLiteral("problem")), QStringList{*flow.problem()});
    // A closed panel changes nothing.
    flow.advance();
    // Closing the panel is no new mistake, so the text of the previous refusal stays and no copy
    // begins.
    EXPECT_EQ(flow.problem(), QStringLiteral("Den ganzen Rechner kann Quorvel nicht nehmen. Gemeint ist „Brevlin“."));
    EXPECT_FALSE(flow.isBusy());

    // The folder itself: copied, and the permission is not kept.
    m_panel.answers = {old};
    flow.advance();
    ASSERT_TRUE(waitForTakeover(flow));
    EXPECT_TRUE(flow.report().has_value());
    // Read access is needed just for this one copy, so unlike the grant for the library it is not
    // remembered under this key.
    EXPECT_FALSE(defaults().contains(QStringLiteral("grantFolders")));
}

TEST_F(FirstStartSheetTest, TheOldAppStillRunningHoldsTheTakeOver)
{
    makeOldData();
    const auto started = boot();
    FirstStartFlow& flow = *started->firstStart();
    FirstStartView view(&flow);
    // Replaces the answer given by boot(). The flow asks when it is about to copy, so setting it
    // after the boot is early enough.
    flow.otherInstanceRunning = [] { return true; };
    flow.choose(DataChoice::takeOver);
    sheetButton(view, QStringLiteral("advance"))->click();
    // The copy is not begun while the other application may still be writing its files. The choice
    // is made, yet the step is held and the page says what to do.
    EXPECT_FALSE(flow.isBusy());
    EXPECT_EQ(flow.position(), 0);
    EXPECT_EQ(pageTexts(view, QStringLiteral("problem")),
              QStringList{QStringLiteral("Beende zuerst die alte App. Dann noch einmal.")});
}

// The data folder brings its own settings file. It is copied with the rest and then read into the
// defaults, without a separate step or question.
TEST_F(FirstStartSheetTest, SettingsThatCameWithTheDataAreTakenOver)
{
    const QString old = makeOldData();
    // Counts as a file of its own, which is why one rating file leads to a confirmation of 2
    // files.
    writeFile(old + QStringLiteral("/einstellungen-umstieg.plist"),
              plist(QByteArrayLiteral("<key>homeTimeZone</key><string>Europe/Vienna</string>")));
    makePreferences();
    const auto started = boot();
    FirstStartFlow& flow = *started->firstStart();
    // The earlier preferences exist too, but no settings step is added while the data step is
    // still to come.
    ASSERT_EQ(flow.steps(), std::vector<Step>{Step::data});
    FirstStartView view(&flow);
    flow.choose(DataChoice::takeOver);
    flow.advance();
    ASSERT_TRUE(waitForTakeover(flow));
    EXPECT_TRUE(flow.settingsImported());
    EXPECT_EQ(defaults().string(QStringLiteral("homeTimeZone")), QStringLiteral("Europe/Vienna"));
    EXPECT_EQ(pageTexts(view, QStringLiteral("confirmation")),
              (QStringList{QStringLiteral("Übernommen: 2 Dateien. Der alte Ordner ist unverändert."),
                           QStringLiteral("Deine Einstellungen sind mitgekommen.")}));
    flow.advance();
    // Settings get a row in the summary although they had no step, because they arrived along with
    // the data.
    EXPECT_EQ(flow.summaryRows(),
              (QList<std::pair<QString, QString>>{{QStringLiteral("Daten"), QStringLiteral("2 Dateien übernommen")},
                                                  {QStringLiteral("Einstellungen"), QStringLiteral("Übernommen")}}));
}

// The opposite case: the data folder holds no settings file while the earlier preferences exist.
// The data page then offers to import them, and ignoring the offer holds nobody up.
TEST_F(FirstStartSheetTest, SettingsThatDidNotComeAlongAreOfferedAfterTheTakeOver)
{
    makeOldData();
    makePreferences();
    const auto started = boot();
    FirstStartFlow& flow = *started->firstStart();
    FirstStartView view(&flow);
    flow.choose(DataChoice::takeOver);
    flow.advance();
    ASSERT_TRUE(waitForTakeover(flow));
    EXPECT_TRUE(flow.settingsMissing());
    // The page has changed since the copy ended, so pending deletions are delivered first and the
    // search below sees the current widgets only.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* missing = view.sheet()->body()->findChild<QWidget*>(QStringLiteral("settingsMissing"));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(texts(missing, QStringLiteral("placeTitle")), QStringList{QStringLiteral("Einstellungen fehlen noch")});
    saveGrab(&view, QStringLiteral("FirstStartSheet-data-settings-missing"), QSize(1100, 760));
    flow.advance();
    EXPECT_EQ(flow.summaryRows().last(),
              (std::pair<QString, QString>{QStringLiteral("Einstellungen"),
                                           QStringLiteral("Fehlen noch: Heimatzeit, Backup und OneDrive stellst du "
                                                          "neu ein")}));
    // Importing stays possible after the summary has been seen: going back shows the data page
    // with the offer still on it.
    flow.goBack();
    pageButton(view, QStringLiteral("importSettings"))->click();
    EXPECT_TRUE(flow.settingsImported());
    EXPECT_EQ(defaults().string(QStringLiteral("realm")), QStringLiteral("work"));
    // The data page has two confirmations now, the files first and the settings second, hence the
    // last one.
    EXPECT_EQ(pageTexts(view, QStringLiteral("confirmation")).last(),
              QStringLiteral("Deine Einstellungen sind mitgekommen."));
}

// With nothing but earlier preferences there is a single step. It can be skipped until the import
// has succeeded, and the button's text follows that state.
TEST_F(FirstStartSheetTest, TheSettingsPageTakesTheEarlierFile)
{
    makePreferences();
    const auto started = boot();
    FirstStartFlow& flow = *started->firstStart();
    ASSERT_EQ(flow.steps(), std::vector<Step>{Step::settings});
    FirstStartView view(&flow);
    EXPECT_EQ(pageTexts(view, QStringLiteral("placeTitle")), QStringList{QStringLiteral("com.brevlin.quorvel.plist")});
    EXPECT_EQ(sheetButton(view, QStringLiteral("advance"))->text(), QStringLiteral("Überspringen"));
    saveGrab(&view, QStringLiteral("FirstStartSheet-settings"), QSize(1100, 760));

    // A file that cannot be read is asked for; only that very file counts.
    locked = {preferencesPath()};
    // One answer for each of the three clicks below: a different file, a closed panel, and the
    // right file.
    m_filePanel.answers = {tempPath(QStringLiteral("home/Library/Preferences/andere.plist")), std::nullopt,
                           preferencesPath()};
    pageButton(view, QStringLiteral("importSettings"))->click();
    EXPECT_EQ(flow.problem(), QStringLiteral("Das ist eine andere Datei. Gemeint ist „com.brevlin.quorvel.plist“."));
    ASSERT_EQ(m_filePanel.asked.size(), 1);
    EXPECT_EQ(
        m_filePanel.asked.first().message,
        QStringLiteral(
            "Wähl „com.brevlin.quorvel.plist“. Quorvel liest deine Einstellungen daraus. Hier wird nichts verändert."));
    pageButton(view, QStringLiteral("importSettings"))->click(); // closed
    // A closed panel keeps the earlier message, just as it does for folders.
    EXPECT_TRUE(flow.problem().has_value());
    EXPECT_FALSE(flow.settingsImported());
    pageButton(view, QStringLiteral("importSettings"))->click();
    EXPECT_FALSE(flow.problem().has_value());
    EXPECT_TRUE(flow.settingsImported());
    EXPECT_TRUE(flow.isAnswered(Step::settings));
    EXPECT_EQ(pageTexts(view, QStringLiteral("confirmation")),
              QStringList{QStringLiteral("Übernommen. Die alte Datei ist unverändert.")});
    // The step is answered, so there is nothing left to skip and the button reads like an ordinary
    // advance.
    EXPECT_EQ(sheetButton(view, QStringLiteral("advance"))->text(), QStringLiteral("Weiter"));
    sheetButton(view, QStringLiteral("advance"))->click();
    EXPECT_EQ(flow.summaryRows(),
              (QList<std::pair<QString, QString>>{{QStringLiteral("Einstellungen"), QStringLiteral("Übernommen")}}));
}

// The file was fine when the steps were chosen and goes bad or disappears while the page is open.
// Neither case may count as an import.
TEST_F(FirstStartSheetTest, ABrokenOrVanishedSettingsFileChangesNothing)
{
    makePreferences();
    const auto started = boot();
    FirstStartFlow& flow = *started->firstStart();
    FirstStartView view(&flow);
    // Cut off after a key, so the XML is incomplete and there is no value to take over. It is
    // written after the boot, which needed an intact file to offer the step.
    writeFile(preferencesPath(), "<plist><dict><key>realm</key>");
    pageButton(view, QStringLiteral("importSettings"))->click();
    EXPECT_EQ(flow.problem(),
              QStringLiteral("Die Einstellungen ließen sich nicht lesen. Die alte Datei ist unverändert."));
    EXPECT_FALSE(flow.settingsImported());

    QFile::remove(preferencesPath());
    // Remembered so that the click below can be shown to add and remove no key.
    const QStringList keys = defaults().keys();
    // The page of a vanished file has no title, and its button does nothing.
    FirstStartView again(&flow);
    EXPECT_EQ(pageTexts(again, QStringLiteral("placeTitle")), QStringList{QString()});
    pageButton(again, QStringLiteral("importSettings"))->click();
    EXPECT_EQ(defaults().keys(), keys);
    // A vanished file is not asked for by panel, in contrast to one that exists but is locked.
    EXPECT_TRUE(m_filePanel.asked.isEmpty());
    EXPECT_FALSE(flow.settingsImported());
}

// A grant is judged by path: a folder above the wanted one is accepted, one inside it or the file
// system root is refused. What the accepted folder opens up then counts for the other steps as
// well.
TEST_F(FirstStartSheetTest, OneGrantOfTheWholeDiskAnswersEveryFolderOnIt)
{
    const QString disk = folder(QStringLiteral("SSD"));
    storeLockedFolders(QStringLiteral("SSD/Bibliothek"), QStringLiteral("SSD/Backup"), QStringLiteral("Exporte"));
    const QString library = tempPath(QStringLiteral("SSD/Bibliothek"));
    // The export folder can be read from the start.
    locked.remove(tempPath(QStringLiteral("Exporte")));
    const auto started = boot();
    FirstStartFlow& flow = *started->firstStart();
    // The export folder is stored as well, but being readable it needs no step.
    ASSERT_EQ(flow.steps(), (std::vector<Step>{Step::library, Step::backup}));
    FirstStartView view(&flow);
    EXPECT_EQ(pageTexts(view, QStringLiteral("placeTitle")), QStringList{placeLabel(library)});
    EXPECT_EQ(pageTexts(view, QStringLiteral("explanation")),
              QStringList{QStringLiteral("Das System zeigt gleich den Ordner. Klick dort auf „Erlauben“. Nimmst du die "
                                         "ganze Platte, gilt das auch für ein Backup darauf.")});
    EXPECT_EQ(sheetButton(view, QStringLiteral("advance"))->text(), QStringLiteral("Überspringen"));
    saveGrab(&view, QStringLiteral("FirstStartSheet-library"), QSize(1100, 760));

    // A folder inside the wanted one and the root are refused.
    m_panel.answers = {library + QStringLiteral("/2026"), QStringLiteral("/")};
    folder(QStringLiteral("SSD/Bibliothek/2026"));
    pageButton(view, QStringLiteral("grant"))->click();
    EXPECT_EQ(flow.problem(), QStringLiteral("Das ist ein anderer Ordner. Gemeint ist „Bibliothek“."));
    pageButton(view, QStringLiteral("grant"))->click();
    EXPECT_EQ(flow.problem(),
              QStringLiteral("Den ganzen Rechner kann Quorvel nicht nehmen. Gemeint ist „Bibliothek“."));
    // Refused answers grant nothing. The export folder, readable though it is, does not appear
    // either; it is counted along with the first accepted grant below.
    EXPECT_TRUE(flow.granted().empty());
    saveGrab(&view, QStringLiteral("FirstStartSheet-library-refused"), QSize(1100, 760));

    // The whole disk: the system opens it, and library and backup are allowed.
    m_panel.asked.clear();
    // The scripted panel merely returns a path. Here the picker has to behave like the system as
    // well and open what lies below the picked folder, so it clears the locks before it answers.
    m_access.setPicker([this, disk](const FolderAccess::Panel& panel) -> std::optional<QString> {
        m_panel.asked.append(panel);
        locked.clear();
        return disk;
    });
    pageButton(view, QStringLiteral("grant"))->click();
    EXPECT_FALSE(flow.problem().has_value());
    EXPECT_EQ(m_panel.asked.first().message,
              QStringLiteral("Erlaub Quorvel den Ordner mit deiner Bibliothek. Quorvel liest und schreibt nur dort."));
    // The exports were readable all along: counted too, without a step.
    EXPECT_EQ(flow.granted(), (std::set<Step>{Step::library, Step::backup, Step::exports}));
    // The backup has not had its page yet and is answered all the same, because it lies on the
    // same disk.
    EXPECT_TRUE(flow.isAnswered(Step::backup));
    EXPECT_EQ(pageTexts(view, QStringLiteral("confirmation")), QStringList{QStringLiteral("Erlaubt.")});
    EXPECT_EQ(sheetButton(view, QStringLiteral("advance"))->text(), QStringLiteral("Weiter"));
    // The grant is kept under the picked folder's default key.
    EXPECT_TRUE(defaults().array(QStringLiteral("grantFolders")).value_or(QVariantList{}).contains(disk));
    saveGrab(&view, QStringLiteral("FirstStartSheet-library-allowed"), QSize(1100, 760));
    sheetButton(view, QStringLiteral("advance"))->click();
    // This is the backup page already: it opens with the confirmation and does not ask for a
    // grant.
    EXPECT_EQ(pageTexts(view, QStringLiteral("confirmation")), QStringList{QStringLiteral("Erlaubt.")});
    sheetButton(view, QStringLiteral("advance"))->click();
    // Rows follow the steps, not the grants: the export folder was counted as granted but gets no
    // row.
    EXPECT_EQ(flow.summaryRows(),
              (QList<std::pair<QString, QString>>{{QStringLiteral("Bibliothek"), QStringLiteral("Erlaubt")},
                                                  {QStringLiteral("Backup"), QStringLiteral("Erlaubt")}}));
}

// Skipping every folder is allowed and leads to the summary, which promises that the question
// comes back later.
TEST_F(FirstStartSheetTest, SkippedFoldersAreAskedForAgainOnTheHomePage)
{
    storeLockedFolders(QStringLiteral("Bibliothek"), QStringLiteral("Backup"), QStringLiteral("Exporte"));
    const auto started = boot();
    FirstStartFlow& flow = *started->firstStart();
    FirstStartView view(&flow);
    // The hints stand in the order of the steps: library, backup, exports. Each pass reads one
    // page and skips it, so the number of hints must equal the number of steps for the summary to
    // be reached.
    for (const char* hint :
         {"Das System zeigt gleich den Ordner. Klick dort auf „Erlauben“. Nimmst du die ganze Platte, gilt das auch "
          "für ein Backup darauf.",
          "Das System zeigt gleich den Ordner. Klick dort auf „Erlauben“. Quorvel legt dort nur dazu und löscht nie.",
          "Das System zeigt gleich den Ordner. Klick dort auf „Erlauben“. Quorvel liest dort nur deine Fassungen aus "
          "Lightroom oder DaVinci."}) {
        EXPECT_EQ(pageTexts(view, QStringLiteral("explanation")), QStringList{QString::fromUtf8(hint)});
        EXPECT_EQ(sheetButton(view, QStringLiteral("advance"))->text(), QStringLiteral("Überspringen"));
        if (flow.currentStep() == Step::exports)
            saveGrab(&view, QStringLiteral("FirstStartSheet-exports"), QSize(1100, 760));
        sheetButton(view, QStringLiteral("advance"))->click();
    }
    ASSERT_TRUE(flow.trail().isSummary());
    const QString again = QStringLiteral("Fragt Quorvel auf „Heute“ noch einmal");
    EXPECT_EQ(flow.summaryRows(),
              (QList<std::pair<QString, QString>>{{QStringLiteral("Bibliothek"), again},
                                                  {QStringLiteral("Backup"), again},
                                                  {QStringLiteral("Export-Ordner"), again}}));
    saveGrab(&view, QStringLiteral("FirstStartSheet-summary-folders"), QSize(1100, 760));
}

// Three starts in a row on the same stored state. Choices made before the finish are lost on
// quitting, while what has really changed on disk or in the access is seen by the next start.
TEST_F(FirstStartSheetTest, QuittingBeforeTheFinishOffersWhatIsStillPending)
{
    makeOldData();
    makePreferences();
    // Without an export folder, so two folder steps remain. The preferences made above add none,
    // as the data step takes them along.
    storeLockedFolders(QStringLiteral("Bibliothek"), QStringLiteral("Backup"), QString());
    const QString library = tempPath(QStringLiteral("Bibliothek"));
    const QString backup = tempPath(QStringLiteral("Backup"));
    {
        const auto first = boot();
        EXPECT_EQ(first->firstSteps(), (std::vector<Step>{Step::data, Step::library, Step::backup}));
        // "Neu anfangen" chosen, the library allowed, then quit on the summary.
        FirstStartFlow& flow = *first->firstStart();
        flow.choose(DataChoice::fresh);
        flow.advance();
        m_panel.answers = {library};
        // The scripted panel does not open anything by itself, so the lock is taken away by hand
        // before the grant is asked for.
        locked.remove(library);
        flow.grant(flow.places().first());
        EXPECT_TRUE(flow.granted().count(Step::library));
    }
    // The first boot object is gone without finish() having been called, which is how quitting
    // looks here. Neither the completed start nor the refusal has been stored.
    EXPECT_FALSE(defaults().contains(QStringLiteral("ersterStartErledigt")));
    EXPECT_FALSE(defaults().contains(QStringLiteral("umstiegAbgelehnt")));
    {
        const auto second = boot();
        // The data question returns because the fresh start was never stored. The library does
        // not, since it can be read now.
        EXPECT_EQ(second->firstSteps(), (std::vector<Step>{Step::data, Step::backup}));
        EXPECT_EQ(second->model(), nullptr);
    }
    // A take-over finished meanwhile (its report stays) and the backup can
    // be read: nothing is left, so the model is built at once, and only now
    // is the first start done.
    writeFile(SupportFile::supportFolder() + QStringLiteral("/umstieg.json"), reportBytes(2));
    locked.remove(backup);
    const auto last = boot();
    EXPECT_TRUE(last->firstSteps().empty());
    EXPECT_NE(last->model(), nullptr);
    // Stored without a finish(), because a start with nothing left to ask completes the first
    // start itself.
    EXPECT_EQ(defaults().boolean(QStringLiteral("ersterStartErledigt")), true);
}

// Two signs are tried in order: the lock in the old data folder, and, if there is no lock file, a
// running process of the given program. Both the folder and the program are passed in, so the test
// can provide its own.
TEST_F(FirstStartSheetTest, TheOldAppIsToldByItsLockOrByItsProgramRunning)
{
    const QString old = makeOldData();
    const QString lock = old + QStringLiteral("/") + kelvast::InstanceLock::fileName();
    // Exists as a file but is never started, so the process check finds nothing for it.
    const QString nobody = tempPath(QStringLiteral("niemand"));
    writeFile(nobody, "#!/bin/sh\n");
    EXPECT_FALSE(AppBoot::oldAppRunning(old, nobody));
    EXPECT_FALSE(AppBoot::oldAppRunning(std::nullopt, nobody));
    {
        // The earlier application keeps its lock in its data folder.
        const auto held = kelvast::InstanceLock::acquire(lock);
        ASSERT_TRUE(held);
        EXPECT_TRUE(AppBoot::oldAppRunning(old, nobody));
        EXPECT_TRUE(AppBoot::anotherInstanceRunning());
    }
    // A lock nobody holds means it has ended, whatever else runs.
    EXPECT_FALSE(AppBoot::oldAppRunning(old, QCoreApplication::applicationFilePath()));
    // Has to go before the next part: an unheld lock file would keep the answer at false even with
    // the program running.
    QFile::remove(lock);

    // Without a lock: another process of this user running the program.
    const QString program = tempPath(QStringLiteral("alte-app"));
    // A copy under its own path makes the process recognisable: other running instances of sleep
    // belong to a different program file.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The program lying on disk is not enough; it has to be running.
    EXPECT_FALSE(AppBoot::oldAppRunning(old, program));
    QProcess running;
    // Thirty seconds are ample for the two checks, and the process is killed right after them.
    running.start(program, {QStringLiteral("30")});
    ASSERT_TRUE(running.waitForStarted(10000));
    EXPECT_TRUE(AppBoot::oldAppRunning(old, program));
    // The process check needs no data folder, so the running application is found even when none
    // is known.
    EXPECT_TRUE(AppBoot::oldAppRunning(std::nullopt, program));
    running.kill();
    // Killing only sends the signal. Waiting for the end keeps the last check from still finding
    // the dying process.
    running.waitForFinished(10000);
    EXPECT_FALSE(AppBoot::oldAppRunning(old, program));
}

} // namespace quorvel::testing
