/*
 * Drives the organize wizard and its single steps as live widgets, with a fake planner and a fake
 * engine that a test can hold and release. OrganizeWizardTest binds the wizard's services and
 * inputs to fixture members: a test sets members such as editors or mirror, calls open(), and
 * reads back recorded, followed and finishedCalls. The fakes are called off the test's thread and
 * point back into the fixture, so TearDown releases and waits for them before anything is
 * destroyed. OrganizeWizardOverviewTest leaves the wizard out and puts the overview straight on a
 * run model. The last test uses the wizard's own planner on a temporary tree and checks the moved
 * files on disk.
 */
#include "Quorvel/OrganizePage/OrganizeWizard.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/OrganizePage/OrganizeGuideView.h"
#include "Quorvel/OrganizePage/OrganizeMovePreview.h"
#include "Quorvel/OrganizePage/OrganizeWizardDone.h"
#include "Quorvel/OrganizePage/OrganizeWizardIntro.h"
#include "Quorvel/OrganizePage/OrganizeWizardOverview.h"
#include "Quorvel/OrganizePage/OrganizeWizardTemplate.h"
#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"
#include "Quorvel/OrganizeViews/CleanupRow.h"
#include "Quorvel/OrganizeViews/OrganizeStateMark.h"
#include "Quorvel/OrganizeViews/ScoreRing.h"
#include "Quorvel/tests/AccessTestSupport.h"
#include "core/GermanFormat.h"
#include "library/OrganizeLayout.h"
#include "testsupport/TestHelpers.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGraphicsEffect>
#include <QImage>
#include <QLabel>
#include <QMutex>
#include <QTest>

#include <atomic>

namespace quorvel::testing {

using kelvast::OrganizeCleanup::Action;
using kelvast::OrganizeCleanup::Done;
using kelvast::OrganizeCleanup::Outcome;
using kelvast::OrganizeCleanup::Plan;
using kelvast::OrganizeRun::Part;
using kelvast::OrganizeRun::Result;
using WizardState = kelvast::OrganizeRun::State;
using kelvast::OrganizePlace;
using Step = OrganizeWizard::Step;
using TemplateID = kelvast::OrganizeTemplate::ID;
using kelvast::testing::waitFor;

namespace detail_organizewizardtest {

// Root shared by the fake plans and the surveyed place. It has no trailing slash, because the
// tests append parts such as "/Bibliothek" to it. Nothing needs to exist there: the fake engine
// returns its scripted result without touching a file.
const QString drive = QStringLiteral("/Volumes/SSD");

// Place is a root folder, and path and target are relative to it: place "/Volumes/SSD/Bibliothek"
// with path "Alpen" means the folder Alpen inside the library. Left out, the target stays empty,
// as for trash and notes, and the size is 0. Fields not passed here, such as keepPlace, are set by
// the test afterwards.
Action wizardAction(Action::Kind kind, const QString& place, const QString& path,
                    std::optional<QString> target = std::nullopt, qint64 bytes = 0)
{
    Action action;
    action.kind = kind;
    action.place = place;
    action.path = path;
    action.target = std::move(target);
    action.bytes = bytes;
    return action;
}

// The index goes into both paths to keep the actions apart: a count of 3 gives Lose/0.jpg to
// Lose/2.jpg, 1000 bytes apiece. A count of 0 gives an empty list.
QList<Action> sortMoves(int count)
{
    QList<Action> moves;
    for (int i = 0; i < count; ++i)
        moves.append(wizardAction(Action::Kind::move, drive, QStringLiteral("Lose/%1.jpg").arg(i),
                                  QStringLiteral("Bibliothek/2026/%1.jpg").arg(i), 1000));
    return moves;
}

/// A plan on the drive: two sorting moves and one junk file, for `templateId`.
Plan wizardPlan(TemplateID templateId = TemplateID::ssd)
{
    Plan plan;
    plan.drive = drive;
    // The layout carries the template into the plan, so a test can read
    // plan()->layout->templateId() and tell which request a stored plan answers.
    plan.layout = kelvast::OrganizeLayout(templateId);
    plan.moves = sortMoves(2);
    // The 2048 bytes come back in the card tests, which format the same number to compare the
    // trash figure.
    plan.trash = {wizardAction(Action::Kind::trash, drive, QStringLiteral("Cache/a.tmp"), std::nullopt, 2048)};
    return plan;
}

// No layout and no actions are set, so no part has work. The overview must then say that all is in
// place instead of counting zeros.
Plan emptyPlan()
{
    Plan plan;
    plan.drive = drive;
    return plan;
}

// The kind matters to libraryName(): a library below a place of kind drive gets a name, while the
// same root with kind mac gives none.
OrganizePlace drivePlace()
{
    return OrganizePlace(drive, QStringLiteral("SSD"), OrganizePlace::Kind::drive);
}

/// A planner that counts its calls, can be held, and answers the plan of
/// the template it is asked for.
struct FakePlanner {
    // Goes up when a request enters the planner, and finished when it is about to leave. While the
    // two differ, a request is still inside. Both are atomic because the test polls them while the
    // planner runs on another thread.
    std::atomic<int> calls = 0;
    std::atomic<int> finished = 0;
    // Keeps a request waiting inside the planner until it turns false. Set it before open(), since
    // the wizard asks for its first plan on opening.
    std::atomic<bool> hold = false;
    // Guards asked, which is a plain list. The counters and hold are atomic and need no lock.
    QMutex mutex;
    QList<TemplateID> asked;

    // The returned function captures this, so the object must outlive each call made through it;
    // TearDown waits for that. The template alone decides the answer: survey, library and the
    // other arguments are ignored.
    OrganizeWizard::Planner planner()
    {
        return [this](const OrganizeWizard::Survey&, TemplateID templateId, const QStringList&,
                      const std::optional<QString>&, const QList<Action>&) {
            // Counted before the wait, so that a test can see a held request has arrived.
            ++calls;
            {
                // The inner block ends the lock before the wait. Held any longer, it would block a
                // second request that wants to note its template.
                QMutexLocker locker(&mutex);
                asked.append(templateId);
            }
            while (hold)
                QThread::msleep(2);
            // The last access to this object: the return below needs the template alone. That
            // makes calls == finished a sound sign that the fixture may go. It does not mean that
            // the wizard has taken the plan; tests wait on storedPlans() for that.
            ++finished;
            // The score moves with the template, 40 plus the number of the enum value, so a test
            // can tell that the score it finds belongs to the template it asked for.
            return OrganizeWizard::Planned{wizardPlan(templateId), 40 + int(templateId)};
        };
    }
};

/// A scripted engine that can be held until the test lets it finish.
struct FakeEngine {
    std::atomic<bool> hold = false;
    // Stays true once the engine has been entered, so a false value after a refused start shows
    // that no run got that far.
    std::atomic<bool> started = false;
    // Handed back as a copy at the end of the run. It has no lock, so fill it before the start is
    // clicked. Untouched, it stands for a run that did nothing.
    Result result;

    // Ignores the work, the trash operation, progress, checkpoints and the journal: no file
    // changes and no progress is reported. The function captures this, so the object has to live
    // until the run is over.
    OrganizeRunModel::Engine engine()
    {
        return [this](const kelvast::OrganizeRun::Work&, const kelvast::OrganizeCleanup::TrashOperation&,
                      const kelvast::OrganizeRun::Progress&, const kelvast::OrganizeRun::Checkpoint&,
                      const kelvast::OrganizeCleanup::JournalSink&) {
            // Set before the wait, so that waiting for started catches the run while it is still
            // held.
            started = true;
            while (hold)
                QThread::msleep(2);
            return result;
        };
    }
};

} // namespace detail_organizewizardtest

using namespace detail_organizewizardtest;

// Holds the fakes, the answers the wizard gets from outside, and the lists of what it reported.
// The service lambdas read the members at the time of the call, so a change made while the wizard
// is open counts from the next read.
class OrganizeWizardTest : public AccessCoreTest {
protected:
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        // Takes away what earlier tests logged, so that their runs cannot show up in this one.
        QDir(OrganizeCleanupLog::folder()).removeRecursively();
        // Motion is needed by the tests on the veil and on the rows that appear one by one; under
        // reduced motion the rows stand at once.
        ReduceMotion::setOn(false);
    }
    // The order keeps the fakes alive for as long as something uses them: release both holds, wait
    // for the run, delete the wizard, then wait for the planner. The holds come first because a
    // test that stopped early may have left one set, and its thread would loop on it.
    void TearDown() override
    {
        planner.hold = false;
        engine.hold = false;
        // Null when a test has deleted the wizard itself, because the QPointer clears on deletion,
        // or when a test never opened one.
        if (wizard) {
            waitFor([this] { return !wizard->model().isRunning(); });
            delete wizard;
        }
        // A request can still be inside the planner after the wizard is gone, and it points into
        // this fixture. With no request made, 0 == 0 passes at once.
        waitFor([this] { return planner.calls == planner.finished; });
        // The switch is shared by the whole process and would otherwise reach the next test.
        ReduceMotion::setOn(false);
        AccessCoreTest::TearDown();
    }

    // The lambdas capture the fixture and outlive this call, so they may refer to members but not
    // to locals. The last test takes this set as well and replaces just the planner.
    OrganizeWizard::Services services()
    {
        OrganizeWizard::Services services;
        services.newRun = [this] { return OrganizeRunModel::create(log); };
        services.mirror = [this] { return mirror; };
        services.cloudConnected = [this] { return cloudConnected; };
        // An already finished future with an empty list, so that waiting for the cloud's notes
        // holds nothing up.
        services.cloudNotes = [](const std::optional<QString>&) { return QtFuture::makeReadyFuture(QList<Action>()); };
        services.planner = planner.planner();
        // Keeps the outcome together with the score the wizard passes along, which the tests
        // expect to be the one from the plan, 40 plus the template's number. The length of the
        // list shows how often a run was recorded.
        services.record = [this](const Outcome& run, int score) { recorded.append({run, score}); };
        // Gets the relocation after a run and its inverse after an undo, so the order of the
        // entries is part of what the tests check.
        services.followUp = [this](const kelvast::OrganizeRelocation& relocation) { followed.append(relocation); };
        services.runningEditors = [this] { return editors; };
        return services;
    }

    // Keeps just the latest wizard in the member. A test that opens several has to delete the
    // earlier one first, or TearDown can no longer reach it.
    OrganizeWizard* open(Step start, const std::optional<QString>& library = std::nullopt)
    {
        OrganizeWizard::Inputs inputs;
        auto survey = std::make_shared<OrganizeWizard::Survey>();
        // One place in the survey, which is why the model lists the drive as its sole volume.
        survey->places = {drivePlace()};
        inputs.survey = survey;
        // The display name, not the path. It is what the titles quote, as in „SSD“.
        inputs.drive = QStringLiteral("SSD");
        inputs.templateID = TemplateID::ssd;
        inputs.library = library;
        // Stands for the request for write access. Returning the same places grants it, and
        // nullopt refuses it. The flag is read at the time of the request, so one wizard can be
        // refused first and let through later.
        inputs.access = [this](const QStringList& places) -> std::optional<QStringList> {
            if (refuseAccess)
                return std::nullopt;
            return places;
        };
        inputs.onFinished = [this] { ++finishedCalls; };
        inputs.start = start;
        wizard = new OrganizeWizard(std::move(inputs), services());
        // Engine and trash are replaced on the model after construction, because the services have
        // no slot for them here. It has to happen before a start is clicked.
        wizard->model().engine = engine.engine();
        // Reports the old path as the new location, so trashing counts as done and the file stays
        // where it is.
        wizard->model().trash = [](const QString& path) { return path; };
        wizard->show();
        return wizard;
    }

    // True as soon as one plan is stored, and false if the wait runs out. After a template change
    // it would pass at once on the old plan, so those tests wait for storedPlans() == 2 instead.
    bool planStored()
    {
        return waitFor([this] { return wizard->storedPlans() >= 1; });
    }

    OrganizeCleanupLog log;
    FakePlanner planner;
    FakeEngine engine;
    std::optional<QString> mirror;
    bool cloudConnected = false;
    QStringList editors;
    bool refuseAccess = false;
    int finishedCalls = 0;
    QList<std::pair<Outcome, int>> recorded;
    QList<kelvast::OrganizeRelocation> followed;
    // Does not own the wizard: TearDown or the test deletes it. As a QPointer it turns null on
    // deletion, which guards against a second delete.
    QPointer<OrganizeWizard> wizard;
};

// Opening at a later step must not skip the planning: the request goes out without a click, and
// exactly once.
TEST_F(OrganizeWizardTest, OpenedAtTheOverviewShowsItsTitleTheThirdStepAndComputesThePlanAtOnce)
{
    open(Step::overview);
    EXPECT_EQ(wizard->titleLabel()->text(), "Bevor es losgeht");
    EXPECT_EQ(wizard->size(), QSize(860, 720));
    EXPECT_TRUE(wizard->isModal() || wizard->windowModality() == Qt::WindowModal);
    // Steps count from 0, so 2 is the third. The current capsule is 22 wide and the others 8, and
    // the flag is true up to and including the current step.
    const QList<OrganizeStepIndicator::Capsule> capsules = OrganizeStepIndicator::capsules(2);
    EXPECT_EQ(capsules, (QList<OrganizeStepIndicator::Capsule>{{8, true}, {8, true}, {22, true}, {8, false}}));
    EXPECT_EQ(wizard->stepIndicator()->step(), 2);
    // The spoken number counts from 1: step() is 2 and the name says 3.
    EXPECT_EQ(wizard->stepIndicator()->accessibleName(), "Schritt 3 von 4");
    EXPECT_TRUE(wizard->stepIndicator()->isVisible());
    ASSERT_TRUE(planStored());
    EXPECT_EQ(wizard->model().plan(), wizardPlan(TemplateID::ssd));
    EXPECT_EQ(wizard->model().startScore(), 40 + int(TemplateID::ssd));
    EXPECT_EQ(planner.calls, 1);
    EXPECT_EQ(wizard->buttonTitles(), (QStringList{"Zurück", "Abbrechen", "Einrichten und aufräumen"}));
}

// Walks through the steps with clicks and the Return key, and checks the title and the buttons at
// the stops on the way.
TEST_F(OrganizeWizardTest, TheStepsHaveTheirTitlesAndButtons)
{
    open(Step::intro);
    EXPECT_EQ(wizard->titleLabel()->text(), "Ordnen einrichten");
    EXPECT_EQ(wizard->buttonTitles(), (QStringList{"Abbrechen", "Weiter"}));
    EXPECT_NE(wizard->intro(), nullptr);
    wizard->button("Weiter")->click();
    EXPECT_EQ(wizard->step(), Step::template_);
    EXPECT_EQ(wizard->titleLabel()->text(), "Wie soll es aussehen?");
    EXPECT_EQ(wizard->buttonTitles(), (QStringList{"Zurück", "Abbrechen", "Weiter"}));
    EXPECT_EQ(wizard->stepIndicator()->accessibleName(), "Schritt 2 von 4");
    QTest::keyClick(wizard, Qt::Key_Return);
    EXPECT_EQ(wizard->step(), Step::overview);
    // Return never starts the run.
    ASSERT_TRUE(planStored());
    // With a plan stored and the confirmation given, the start is available. The Return below must
    // therefore be held back on purpose and not by a disabled button.
    wizard->setConfirmed(true);
    QTest::keyClick(wizard, Qt::Key_Return);
    EXPECT_FALSE(engine.started);
    EXPECT_EQ(wizard->step(), Step::overview);
    // Jumps to the result without a run, so this step has to cope with a missing result.
    wizard->go(Step::done);
    EXPECT_EQ(wizard->titleLabel()->text(), "Fertig auf „SSD“");
    EXPECT_FALSE(wizard->stepIndicator()->isVisible());
    EXPECT_EQ(wizard->buttonTitles(), (QStringList{"Zur Überwachung"}));
    // Asked with no drive name, so the quoted „SSD“ drops out of the title.
    EXPECT_EQ(OrganizeWizard::title(Step::done, false, true, std::nullopt), "Fertig");
    EXPECT_EQ(OrganizeWizard::title(Step::overview, false, true, std::nullopt), "Quorvel räumt auf");
    // 3 is the highest valid raw number. 4 and -1 lie just outside and give nothing instead of a
    // wrong step.
    EXPECT_EQ(OrganizeWizard::stepFromRaw(3), Step::done);
    EXPECT_EQ(OrganizeWizard::stepFromRaw(4), std::nullopt);
    EXPECT_EQ(OrganizeWizard::stepFromRaw(-1), std::nullopt);
    // This button, and not the arrival at the last step, reports the end: finishedCalls goes from
    // 0 to 1 and the wizard hides.
    wizard->button("Zur Überwachung")->click();
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_FALSE(wizard->isVisible());
}

// Three requests, one plan. The first for ssd is held inside the planner, the one for lightroom is
// overtaken while waiting, and the last for davinci is stored.
TEST_F(OrganizeWizardTest, TwoQuickTemplateChangesStoreOnlyTheLastPlanAndClearTheExclusions)
{
    planner.hold = true;
    open(Step::template_);
    QList<TemplateID> told;
    QObject::connect(wizard, &OrganizeWizard::templateIDChanged, wizard, [&told](TemplateID id) { told.append(id); });
    // The first request must be inside the planner before the template changes. Otherwise it could
    // be overtaken as well, and no stale answer would come back.
    ASSERT_TRUE(waitFor([this] { return planner.calls == 1; }));
    // An id that no plan contains, to show that a template change clears the exclusions without
    // looking at them.
    wizard->model().setExcluded({QStringLiteral("x")});
    wizard->setTemplateID(TemplateID::lightroom);
    wizard->setTemplateID(TemplateID::davinci);
    // The signal comes at once for both changes, though the planner is still busy with the first
    // request.
    EXPECT_EQ(told, (QList<TemplateID>{TemplateID::lightroom, TemplateID::davinci}));
    planner.hold = false;
    // The held answer comes back as well, and is dropped; the middle request
    // was overtaken before it reached the planner.
    ASSERT_TRUE(waitFor([this] { return wizard->storedPlans() == 1 && planner.finished == planner.calls; }));
    EXPECT_EQ(wizard->model().plan()->layout->templateId(), TemplateID::davinci);
    EXPECT_EQ(wizard->storedPlans(), 1);
    EXPECT_TRUE(wizard->model().excluded().isEmpty());

    // This time the id of an action that is also in the next plan, since wizardPlan() has the same
    // moves for each template. The exclusion must go all the same.
    wizard->model().setExcluded({wizardPlan().moves.first().id()});
    wizard->setTemplateID(TemplateID::kelvast);
    ASSERT_TRUE(waitFor([this] { return wizard->storedPlans() == 2; }));
    EXPECT_EQ(wizard->model().plan()->layout->templateId(), TemplateID::kelvast);
    EXPECT_TRUE(wizard->model().excluded().isEmpty());
    EXPECT_EQ(wizard->templateID(), TemplateID::kelvast);
}

// Cancels while the answer is on its way. The late plan must not reach the model, even though the
// planner finishes its work.
TEST_F(OrganizeWizardTest, APlanArrivingAfterTheSheetClosedIsDropped)
{
    planner.hold = true;
    open(Step::overview);
    // Waits for the request to be inside the planner, so that its answer does come after the
    // cancel.
    ASSERT_TRUE(waitFor([this] { return planner.calls == 1; }));
    wizard->cancel();
    planner.hold = false;
    ASSERT_TRUE(waitFor([this] { return planner.finished == 1; }));
    // Nothing is stored, whatever the event loop delivers meanwhile.
    EXPECT_FALSE(waitFor([this] { return wizard->storedPlans() > 0; }, 300));
    // The counter and the model are checked separately: a plan could be set on the model without
    // being counted.
    EXPECT_FALSE(wizard->model().plan().has_value());
}

// The confirmation belongs to the wizard and not to the view of one step. It outlasts the way
// back, and a new template and plan as well, which do clear the exclusions.
TEST_F(OrganizeWizardTest, TheConfirmationSurvivesGoingBackAndForth)
{
    open(Step::overview);
    ASSERT_TRUE(planStored());
    OrganizeWizardOverview* overview = wizard->overview();
    ASSERT_NE(overview, nullptr);
    EXPECT_FALSE(wizard->startButton()->isEnabled());
    overview->confirmation()->click();
    EXPECT_TRUE(wizard->isConfirmed());
    EXPECT_TRUE(wizard->startButton()->isEnabled());
    wizard->button("Zurück")->click();
    EXPECT_EQ(wizard->step(), Step::template_);
    wizard->setTemplateID(TemplateID::lightroom);
    // The second plan has to be stored before the button is checked, because without a plan the
    // start stays disabled.
    ASSERT_TRUE(waitFor([this] { return wizard->storedPlans() == 2; }));
    wizard->button("Weiter")->click();
    // Fetched again instead of reusing the pointer from above, which belongs to the view shown
    // before the step was left.
    ASSERT_NE(wizard->overview(), nullptr);
    EXPECT_TRUE(wizard->overview()->confirmation()->isChecked());
    EXPECT_TRUE(wizard->isConfirmed());
    EXPECT_TRUE(wizard->startButton()->isEnabled());
}

// Four situations: open steps close on Escape, the result does not, a run does not, and closing in
// this way does not count as finishing.
TEST_F(OrganizeWizardTest, EscapeClosesOnTheFirstThreeStepsOnly)
{
    for (const Step step : {Step::intro, Step::template_, Step::overview}) {
        open(step);
        ASSERT_TRUE(planStored());
        QTest::keyClick(wizard, Qt::Key_Escape);
        EXPECT_FALSE(wizard->isVisible()) << int(step);
        EXPECT_EQ(finishedCalls, 0) << int(step);
        // Deleted before the next open() overwrites the pointer.
        delete wizard;
    }
    open(Step::done);
    QTest::keyClick(wizard, Qt::Key_Escape);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_FALSE(wizard->escapeCloses());
    delete wizard;

    open(Step::overview);
    ASSERT_TRUE(planStored());
    // Keeps the run alive, so that Escape and close() meet a wizard that is at work.
    engine.hold = true;
    wizard->setConfirmed(true);
    wizard->startButton()->click();
    ASSERT_TRUE(waitFor([this] { return engine.started.load(); }));
    EXPECT_TRUE(wizard->model().isRunning());
    EXPECT_EQ(wizard->titleLabel()->text(), "Quorvel räumt auf");
    EXPECT_EQ(wizard->buttonTitles(), (QStringList{"Läuft …"}));
    EXPECT_FALSE(wizard->stepIndicator()->isVisible());
    // Both ways out are refused during the run: the key here and the window's own close() below.
    QTest::keyClick(wizard, Qt::Key_Escape);
    wizard->close();
    EXPECT_TRUE(wizard->isVisible());
    engine.hold = false;
    ASSERT_TRUE(waitFor([this] { return wizard->step() == Step::done; }));
    // The run ended and the result shows, yet nothing is reported as finished. That takes a click
    // on the button of the last step.
    EXPECT_EQ(finishedCalls, 0);
}

// The name is the last folder of the library's path, given when the library lies below the root of
// a drive or folder place. A library that is itself the root has no name, nor has one on a place
// of kind mac.
TEST_F(OrganizeWizardTest, TheLibraryNameNeedsALibraryStrictlyInsideADriveOrFolder)
{
    const QString library = QStringLiteral("/Volumes/SSD/Bibliothek");
    struct Case {
        QList<OrganizePlace> places;
        std::optional<QString> name;
    };
    const QList<Case> cases{
        {{OrganizePlace(QStringLiteral("/Volumes/SSD"), QStringLiteral("SSD"), OrganizePlace::Kind::drive)},
         QStringLiteral("Bibliothek")},
        {{OrganizePlace(library, QStringLiteral("Bibliothek"), OrganizePlace::Kind::folder)}, std::nullopt},
        {{OrganizePlace(QStringLiteral("/Volumes/SSD"), QStringLiteral("Rechner"), OrganizePlace::Kind::mac)},
         std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrganizeWizard::libraryName(library, c.places), c.name);
    // No library, no name, even with a place that would fit.
    EXPECT_EQ(OrganizeWizard::libraryName(std::nullopt, cases.first().places), std::nullopt);
    // A folder beside the place root with the same beginning is not inside it.
    EXPECT_EQ(OrganizeWizard::libraryName(QStringLiteral("/Volumes/SSD2/Bibliothek"), cases.first().places),
              std::nullopt);
}

// Checks the two ingredients of the guide, the catalog names and whether anything moved, as static
// functions first and then through a wizard.
TEST_F(OrganizeWizardTest, TheGuideNamesTheCatalogsAndKnowsWhetherAnythingMoved)
{
    Plan plan = wizardPlan();
    // B comes before A and two entries share the target A. The expected list A, B thus shows that
    // names are sorted and doubles merged, taken from the target and not from the old path.
    plan.catalogs = {
        wizardAction(Action::Kind::move, drive, QStringLiteral("Alt/B"), QStringLiteral("Lightroom/Katalog/B")),
        wizardAction(Action::Kind::move, drive, QStringLiteral("Alt/A"), QStringLiteral("Lightroom/Katalog/A")),
        wizardAction(Action::Kind::move, drive, QStringLiteral("Alt/A2"), QStringLiteral("Lightroom/Katalog/A"))};
    kelvast::OrganizeCatalog catalog;
    catalog.place = drive;
    catalog.folder = QStringLiteral("Lightroom/Katalog");
    // Already lies in the catalog folder, so it is named although nothing moves it, without its
    // .lrcat ending. The copy below lies in Projekte/Alt and must be left out.
    catalog.entries = {{QStringLiteral("Haupt.lrcat"), false, 10}};
    kelvast::OrganizeCatalog elsewhere = catalog;
    elsewhere.folder = QStringLiteral("Projekte/Alt");
    elsewhere.entries = {{QStringLiteral("Fremd.lrcat"), false, 10}};
    EXPECT_EQ(OrganizeWizard::catalogNames(plan, {catalog, elsewhere}), (QStringList{"A", "B", "Haupt"}));
    // Without a plan, what already lies in the catalog folder still counts.
    EXPECT_EQ(OrganizeWizard::catalogNames(std::nullopt, {catalog}), QStringList{"Haupt"});

    // No result yet counts as moved, which agrees with the last argument expected from makeGuide()
    // before a run. A result with trash alone gives false, and one added move turns it to true.
    EXPECT_TRUE(OrganizeWizard::moved(std::nullopt));
    Result trashOnly;
    Done trashed;
    trashed.action = wizardAction(Action::Kind::trash, drive, QStringLiteral("a.tmp"));
    trashOnly.outcome.done = {trashed};
    EXPECT_FALSE(OrganizeWizard::moved(trashOnly));
    Result withMove = trashOnly;
    Done moved;
    moved.action = sortMoves(1).first();
    withMove.outcome.done.append(moved);
    EXPECT_TRUE(OrganizeWizard::moved(withMove));

    open(Step::intro);
    ASSERT_TRUE(planStored());
    EXPECT_EQ(wizard->makeGuide(),
              kelvast::OrganizeGuide::make(TemplateID::ssd, QStringLiteral("SSD"), std::nullopt, {}, true));
}

// One scripted move in the library is traced from the engine's result to the record, to the
// relocation that is passed on, and to its inverse on undo.
TEST_F(OrganizeWizardTest, TheRunIsRecordedFollowedAndItsUndoCarriesTheReferencesBack)
{
    const QString library = drive + QStringLiteral("/Bibliothek");
    Done moved;
    // The action's paths are relative to the library, while original and now are full paths. They
    // have to agree: library plus "Alpen" before, library plus "2026/Alpen" after.
    moved.action = wizardAction(Action::Kind::move, library, QStringLiteral("Alpen"), QStringLiteral("2026/Alpen"));
    moved.original = library + QStringLiteral("/Alpen");
    moved.now = library + QStringLiteral("/2026/Alpen");
    engine.result.outcome.done = {moved};
    // The same outcome goes in twice, as the whole run and as the share of the library part.
    // Change both together.
    engine.result.parts.insert(Part::library, engine.result.outcome);
    open(Step::overview, library);
    ASSERT_TRUE(planStored());
    wizard->setConfirmed(true);
    ASSERT_TRUE(wizard->startButton()->isEnabled());
    wizard->startButton()->click();
    ASSERT_TRUE(waitFor([this] { return wizard->step() == Step::done; }));
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded.first().first, engine.result.outcome);
    // The score from planning, before the run: 40 plus the template's number, as the fake planner
    // gave it.
    EXPECT_EQ(recorded.first().second, 40 + int(TemplateID::ssd));
    const kelvast::OrganizeRelocation relocation = wizard->model().relocation(library);
    // At least one of the two lists must be filled. Two empty relocations would be equal as well,
    // and the comparison below would prove nothing.
    EXPECT_FALSE(relocation.moves.isEmpty() && relocation.folders.isEmpty());
    ASSERT_EQ(followed.size(), 1);
    EXPECT_EQ(followed.first(), relocation);
    EXPECT_EQ(wizard->titleLabel()->text(), "Fertig auf „SSD“");

    // Adds a second entry to followed but none to recorded: an undo is passed on, not recorded as
    // another run.
    wizard->followUndo();
    ASSERT_EQ(followed.size(), 2);
    EXPECT_EQ(followed.last(), relocation.inverse());
    EXPECT_EQ(recorded.size(), 1);
    // A finished run's plan is never replaced.
    wizard->setTemplateID(TemplateID::lightroom);
    // A call that does not come can be shown only by giving it time, so the wait is expected to
    // run out. The short limit keeps that cheap.
    EXPECT_FALSE(waitFor([this] { return planner.calls > 1; }, 200));
}

// The start needs three things at once: a plan, the confirmation and no running editor. They are
// taken away one at a time.
TEST_F(OrganizeWizardTest, TheStartStaysDisabledWithoutPlanConfirmationOrWhileAnEditorRuns)
{
    planner.hold = true;
    open(Step::overview);
    // The confirmation is given first, so the missing plan is the sole reason for the disabled
    // button.
    wizard->setConfirmed(true);
    EXPECT_FALSE(wizard->startButton()->isEnabled());
    ASSERT_NE(wizard->overview()->calculating(), nullptr);
    planner.hold = false;
    ASSERT_TRUE(planStored());
    // The plan's arrival enables the button by itself; the confirmation given earlier still
    // counts.
    EXPECT_TRUE(wizard->startButton()->isEnabled());
    wizard->setConfirmed(false);
    EXPECT_FALSE(wizard->startButton()->isEnabled());
    wizard->setConfirmed(true);

    // Nothing tells the wizard about this change. It has to notice on its next read of
    // runningEditors, hence the waits below.
    editors = {QStringLiteral("DaVinci Resolve")};
    // Read again every two seconds while the overview shows.
    ASSERT_TRUE(waitFor([this] { return !wizard->startButton()->isEnabled(); }));
    ASSERT_TRUE(waitFor([this] { return !wizard->overview()->warning()->isHidden(); }));
    EXPECT_EQ(wizard->overview()->warning()->text(),
              "Erst DaVinci Resolve beenden, sonst arbeitet das Programm gerade an diesen Dateien.");
    // Called directly, past the disabled button: the run must also refuse to begin here while an
    // editor is open.
    wizard->startRun();
    EXPECT_FALSE(engine.started);
    editors.clear();
    // The confirmation has not been touched, so the button comes back once the next read finds no
    // editor.
    ASSERT_TRUE(waitFor([this] { return wizard->startButton()->isEnabled(); }));
    EXPECT_TRUE(wizard->overview()->warning()->isHidden());
}

// A refusal must leave no trace: no run, no change of step, the same plan, and a button that can
// be clicked again.
TEST_F(OrganizeWizardTest, ARefusedWriteAccessLeavesTheOverviewAsItWas)
{
    refuseAccess = true;
    open(Step::overview);
    ASSERT_TRUE(planStored());
    wizard->setConfirmed(true);
    // A copy taken before the click, to compare the plan afterwards.
    const std::optional<Plan> before = wizard->model().plan();
    wizard->startButton()->click();
    EXPECT_FALSE(wizard->model().isRunning());
    EXPECT_FALSE(engine.started);
    EXPECT_EQ(wizard->step(), Step::overview);
    EXPECT_EQ(wizard->model().plan(), before);
    EXPECT_EQ(wizard->titleLabel()->text(), "Bevor es losgeht");
    EXPECT_TRUE(wizard->startButton()->isEnabled());
    // Same wizard, second attempt. It goes through to the result, so nothing from the refused
    // start stands in the way.
    refuseAccess = false;
    wizard->startButton()->click();
    ASSERT_TRUE(waitFor([this] { return wizard->step() == Step::done; }));
}

// Mirror and cloud are set before open(), and the model is read right after it without waiting:
// the values must be there when the wizard is.
TEST_F(OrganizeWizardTest, PrepareTakesTheMirrorTheCloudAndTheVolumes)
{
    mirror = QStringLiteral("/Volumes/Backup/Bibliothek");
    cloudConnected = true;
    open(Step::intro);
    EXPECT_EQ(wizard->model().mirror(), mirror);
    EXPECT_TRUE(wizard->model().followsCloud());
    EXPECT_EQ(wizard->model().volumes(), QStringList{drive});
}

TEST_F(OrganizeWizardTest, EveryStepDrawsItsPicture)
{
    open(Step::intro);
    ASSERT_TRUE(planStored());
    // With the variable set, the pictures land in that folder and can be looked at after the test.
    // Without it they go to a temporary path.
    const QString folder = qEnvironmentVariableIsSet("QUORVEL_TEST_SHOTS") ? qEnvironmentVariable("QUORVEL_TEST_SHOTS")
                                                                           : tempPath(QStringLiteral("shots"));
    QDir().mkpath(folder);
    for (const Step step : {Step::intro, Step::template_, Step::overview, Step::done}) {
        wizard->go(step);
        // Opens the list of moves, so that the picture shows rows as well and not just the closed
        // parts.
        if (step == Step::overview)
            wizard->overview()->toggleList(Part::sort);
        // The step fades in; wait for it to stand.
        QWidget* view = wizard->stepView();
        // Two things can still cover the step: the wizard's fade and a graphics effect on the view
        // itself. A picture taken earlier could show it half faded.
        ASSERT_TRUE(waitFor([this, view] {
            return !wizard->isFading() && (!view->graphicsEffect() || !view->graphicsEffect()->isEnabled());
        }));
        const QImage picture = wizard->grab().toImage();
        // grab() works in device pixels. At a ratio of 2 the picture is 1720 by 1440, which is 860
        // by 720 times 2.
        EXPECT_EQ(picture.size(), QSize(860, 720) * picture.devicePixelRatio());
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/wizard-%1.png").arg(int(step))));
    }
}

// Follows a choice from the click on a card to the wizard's template, its signal, and the plan
// that comes back into the open step.
TEST_F(OrganizeWizardTest, TheTemplateStepChoosesTheWizardsTemplateAndShowsItsPlan)
{
    open(Step::template_);
    OrganizeWizardTemplate* choice = wizard->templateStep();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->templateID(), TemplateID::ssd);
    // The plan arrives from the wizard's worker into the open step.
    ASSERT_TRUE(waitFor([choice] { return choice->preview() != nullptr; }));
    EXPECT_EQ(choice->preview()->shownGroups().size(), 2);
    QList<TemplateID> told;
    QObject::connect(wizard, &OrganizeWizard::templateIDChanged, wizard, [&told](TemplateID id) { told.append(id); });
    // The third card stands for lightroom. The index ties this test to the order of the cards.
    QTest::mouseClick(choice->cards()[2], Qt::LeftButton);
    EXPECT_EQ(told, QList<TemplateID>{TemplateID::lightroom});
    EXPECT_EQ(wizard->templateID(), TemplateID::lightroom);
    EXPECT_TRUE(choice->cards()[2]->isSelected());
    EXPECT_FALSE(choice->cards()[3]->isSelected());
    // The plan for ssd may still be in the model, so the wait looks at the template and not just
    // at whether there is a plan. The plan is tested first, since it may be empty.
    ASSERT_TRUE(waitFor([this] {
        return wizard->model().plan() && wizard->model().plan()->layout->templateId() == TemplateID::lightroom;
    }));
    ASSERT_NE(choice->preview(), nullptr);
    wizard->button("Weiter")->click();
    EXPECT_NE(wizard->overview(), nullptr);
}

// As in the test of the recorded run, but the undo comes from the button of the result step and
// works on folders that exist.
TEST_F(OrganizeWizardTest, TheResultStepShowsTheRunAndItsTakeBackCarriesTheReferencesBack)
{
    const QString root = folder(QStringLiteral("Platte"));
    const QString library = root + QStringLiteral("/Bibliothek");
    // Only the state after the move is created. The fake engine moves nothing, so the target has
    // to be there already for the undo to carry it back.
    QDir().mkpath(library + QStringLiteral("/2026/Alpen"));
    Done moved;
    moved.action = wizardAction(Action::Kind::move, library, QStringLiteral("Alpen"), QStringLiteral("2026/Alpen"));
    moved.original = library + QStringLiteral("/Alpen");
    moved.now = library + QStringLiteral("/2026/Alpen");
    engine.result.outcome.date = QDateTime::currentDateTimeUtc();
    engine.result.outcome.done = {moved};
    engine.result.parts.insert(Part::library, engine.result.outcome);
    open(Step::overview, library);
    ASSERT_TRUE(planStored());
    wizard->setConfirmed(true);
    wizard->startButton()->click();
    ASSERT_TRUE(waitFor([this] { return wizard->step() == Step::done; }));
    OrganizeWizardDone* result = wizard->doneStep();
    ASSERT_NE(result, nullptr);
    // The score and the title are read after the step reports that it has settled, not while it
    // may still be changing.
    ASSERT_TRUE(waitFor([result] { return result->isSettled(); }));
    EXPECT_EQ(result->ring()->score(), 100);
    EXPECT_EQ(result->titleLabel()->text(), "Sauber.");
    ASSERT_NE(result->guideView(), nullptr);
    EXPECT_TRUE(result->guideView()->isOpen());
    EXPECT_EQ(result->guideView()->guide(), wizard->makeGuide());
    ASSERT_EQ(followed.size(), 1);
    // The button is there while the run can be taken back. Afterwards it is gone and a label takes
    // its place, so the pointer must not be used after the click.
    ASSERT_NE(result->undoButton(), nullptr);
    result->undoButton()->click();
    ASSERT_TRUE(waitFor([result] { return result->undoneLabel() != nullptr; }));
    EXPECT_EQ(result->undoButton(), nullptr);
    ASSERT_EQ(followed.size(), 2);
    EXPECT_EQ(followed.last(), wizard->model().relocation(library).inverse());
    // The folder is back at its old path on disk, so the undo did move it and not just report it.
    EXPECT_TRUE(QDir(library + QStringLiteral("/Alpen")).exists());
}

// The step is covered by a separate veil widget of the same size, while the step view itself
// carries no graphics effect.
TEST_F(OrganizeWizardTest, AStepComesInUnderAVeilThatClears)
{
    open(Step::intro);
    wizard->go(Step::template_);
    EXPECT_TRUE(wizard->isFading());
    const QList<StepVeil*> veils = wizard->findChildren<StepVeil*>();
    ASSERT_EQ(veils.size(), 1);
    EXPECT_EQ(veils.first()->geometry(), wizard->stepView()->geometry());
    EXPECT_EQ(wizard->stepView()->graphicsEffect(), nullptr);
    ASSERT_TRUE(waitFor([this] { return !wizard->isFading(); }));
    // The end of the fade and the removal of the veil are waited for separately, since the widget
    // may outlast the fade for a moment.
    EXPECT_TRUE(waitFor([this] { return wizard->findChildren<StepVeil*>().isEmpty(); }));
    // Going on before the veil has cleared leaves one veil only.
    wizard->go(Step::overview);
    wizard->go(Step::template_);
    // Two changes of step in a row, with no waiting in between. The second must replace the first
    // one's veil instead of adding to it.
    EXPECT_EQ(wizard->findChildren<StepVeil*>().size(), 1);
}

// ---- introduction ------------------------------------------------------------------

TEST_F(OrganizeWizardTest, TheIntroRevealsItsRowsOneAfterTheOther)
{
    // Made without the wizard, so the rows are timed by this widget alone.
    OrganizeWizardIntro intro(QStringLiteral("Archiv"));
    intro.resize(800, 500);
    intro.show();
    // Checked right after show(), without waiting: not all three rows count as shown, and the last
    // one is not fully revealed. A reveal of 1.0 is the finished state.
    EXPECT_LT(intro.shown(), 3);
    EXPECT_LT(intro.rowReveal(2), 1.0);
    // Rows not yet shown keep their place.
    const QRect third = intro.row(2)->geometry();
    // Both conditions are needed, as a row may already count as shown while it is still being
    // revealed.
    ASSERT_TRUE(waitFor([&intro] { return intro.shown() == 3 && intro.rowReveal(2) >= 1.0; }));
    // Same rectangle before and after, so nothing below or above jumps while the rows appear.
    EXPECT_EQ(intro.row(2)->geometry(), third);
    EXPECT_EQ(intro.lead()->text(), "Quorvel bringt Rechner und „Archiv“ in eine Ordnung und hält sie.");
    // Without a drive name the sentence falls back to a plain SSD, without the quotation marks a
    // real name gets.
    EXPECT_EQ(OrganizeWizardIntro::leadSentence(std::nullopt),
              "Quorvel bringt Rechner und SSD in eine Ordnung und hält sie.");
    EXPECT_EQ(intro.row(0)->accessibleName(),
              "1, Prüfen, Erledigt: Quorvel hat gelesen, wo Fotos, Videos, Projekte und Kataloge liegen.");
}

TEST_F(OrganizeWizardTest, UnderReduceMotionTheIntroShowsEveryRowAtOnce)
{
    // Set before the widget is built and shown. TearDown turns it off again.
    ReduceMotion::setOn(true);
    OrganizeWizardIntro intro(std::nullopt);
    intro.show();
    // No waiting here: the rows must stand as soon as show() returns.
    EXPECT_EQ(intro.shown(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(intro.rowReveal(i), 1.0);
}

// ---- overview ----------------------------------------------------------------------

class OrganizeWizardOverviewTest : public AccessCoreTest {
protected:
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        model = OrganizeRunModel::create(log);
    }

    // Replaces the overview made before, which destroys it. A reference from an earlier call must
    // not be used after the next one. The editors are read through a lambda, so a test can set
    // them before or after.
    OrganizeWizardOverview& overview(const std::optional<QString>& driveName = QStringLiteral("SSD"))
    {
        shown = std::make_unique<OrganizeWizardOverview>(*model, QList<OrganizePlace>{drivePlace()}, driveName, false,
                                                         [this] { return editors; });
        shown->resize(800, 600);
        shown->show();
        return *shown;
    }

    OrganizeCleanupLog log;
    std::shared_ptr<OrganizeRunModel> model;
    QStringList editors;
    // Declared last and so destroyed first, while the model and the editors it refers to still
    // exist.
    std::unique_ptr<OrganizeWizardOverview> shown;
};

TEST_F(OrganizeWizardOverviewTest, WithoutAPlanItCalculatesAndStillAsksForTheConfirmation)
{
    OrganizeWizardOverview& view = overview();
    EXPECT_EQ(view.look(), OrganizeWizardOverview::Look::calculating);
    ASSERT_NE(view.calculating(), nullptr);
    EXPECT_EQ(view.planCard(), nullptr);
    EXPECT_TRUE(view.confirmation()->isVisible());
    EXPECT_EQ(view.confirmation()->text(), "Ich habe es gelesen. Meine Fotos sind gesichert.");
    // Set on the model while the view is open. The view must follow by itself and change from
    // calculating to the plan.
    model->setPlan(wizardPlan());
    EXPECT_EQ(view.look(), OrganizeWizardOverview::Look::plan);
    EXPECT_NE(view.planCard(), nullptr);
}

// A part without actions stays visible with a short sentence, but it is dimmed, has no list, and
// its box is off and locked.
TEST_F(OrganizeWizardOverviewTest, APartWithoutWorkIsDimmedAndCannotBeTicked)
{
    Plan plan = wizardPlan();
    plan.trash.clear();
    model->setPlan(plan);
    OrganizeWizardOverview& view = overview();
    ASSERT_NE(view.partBox(Part::trash), nullptr);
    EXPECT_FALSE(view.partBox(Part::trash)->isChecked());
    EXPECT_FALSE(view.partBox(Part::trash)->isEnabled());
    EXPECT_DOUBLE_EQ(view.sectionOpacity(Part::trash), 0.55);
    EXPECT_EQ(view.listButton(Part::trash), nullptr);
    EXPECT_EQ(view.detailLabel(Part::trash)->text(), "Kein Datenmüll.");
    EXPECT_EQ(view.partBox(Part::trash)->accessibleName(), "Datenmüll");
    EXPECT_DOUBLE_EQ(view.sectionOpacity(Part::sort), 1.0);
    EXPECT_TRUE(view.hasAccentBar(Part::sort));
    EXPECT_FALSE(view.hasAccentBar(Part::trash));
    // folders and mirror never have a list.
    EXPECT_EQ(view.listButton(Part::folders), nullptr);
    EXPECT_EQ(view.listButton(Part::mirror), nullptr);
    EXPECT_TRUE(view.partBox(Part::folders)->isEnabled());
    // The folders have work because the plan has a layout. The mirror has none: there is no
    // backup, no cloud and no move in the library to follow.
    EXPECT_FALSE(view.partBox(Part::mirror)->isEnabled());
}

// Two ways to leave work out. Unticking a part takes its share out of the card and keeps its
// sentence. Taking out one action lowers both numbers and leaves the part ticked.
TEST_F(OrganizeWizardOverviewTest, UncheckingAPartDiffersFromTakingOutOneAction)
{
    Plan plan = wizardPlan();
    plan.moves = sortMoves(3);
    model->setPlan(plan);
    OrganizeWizardOverview& view = overview();
    EXPECT_EQ(view.cardTexts().first(), "3 Ordner ziehen um");
    // Kept for the comparison after unticking. The sentence describes what the part holds, so it
    // still says 3 while the card says 0.
    const QString sentence = view.detailLabel(Part::sort)->text();
    EXPECT_EQ(sentence, "3 Einträge auf derselben Platte, an den Platz der Vorlage.");

    view.partBox(Part::sort)->click();
    EXPECT_FALSE(model->chosen().contains(Part::sort));
    EXPECT_DOUBLE_EQ(view.sectionOpacity(Part::sort), 0.55);
    EXPECT_FALSE(view.hasAccentBar(Part::sort));
    EXPECT_EQ(view.cardTexts().first(), "0 Ordner ziehen um");
    EXPECT_EQ(view.detailLabel(Part::sort)->text(), sentence);
    view.partBox(Part::sort)->click();
    EXPECT_TRUE(model->chosen().contains(Part::sort));

    ASSERT_NE(view.listButton(Part::sort), nullptr);
    view.listButton(Part::sort)->click();
    EXPECT_EQ(view.openPart(), Part::sort);
    EXPECT_EQ(view.listButton(Part::sort)->text(), "Liste zu");
    ASSERT_EQ(view.actionBoxes().size(), 3);
    view.actionBoxes().first()->click();
    // The exclusion is stored by the action's id and not by its place in the list.
    EXPECT_EQ(model->excluded(), QSet<QString>{plan.moves.first().id()});
    EXPECT_FALSE(view.actionBoxes().first()->isChecked());
    EXPECT_TRUE(view.partBox(Part::sort)->isChecked());
    // 3 moves less 1 gives 2, here and on the card.
    EXPECT_EQ(view.detailLabel(Part::sort)->text(), "2 Einträge auf derselben Platte, an den Platz der Vorlage.");
    EXPECT_EQ(view.cardTexts().first(), "2 Ordner ziehen um");
    view.actionBoxes().first()->click();
    EXPECT_TRUE(model->excluded().isEmpty());

    // Opening another list closes the first.
    view.toggleList(Part::trash);
    EXPECT_EQ(view.openPart(), Part::trash);
    EXPECT_EQ(view.listButton(Part::sort)->text(), "Liste");
    ASSERT_EQ(view.actionBoxes().size(), 1);
    // Toggling the open list closes it, and its boxes go with it.
    view.toggleList(Part::trash);
    EXPECT_EQ(view.openPart(), std::nullopt);
    EXPECT_TRUE(view.actionBoxes().isEmpty());
}

// The list stops at 300 rows and a line names the rest. The excluded rows are not lost, just not
// drawn: the model still holds the whole plan.
TEST_F(OrganizeWizardOverviewTest, LongListsShowTheirFirst300Rows)
{
    struct Case {
        int count;
        QString more;
    };
    // 301 leaves 1. 1534 leaves 1234, written 1.234 in the German way. Exactly 300 leaves nothing,
    // so there must be no line at all, not an empty one.
    for (const Case& c : {Case{301, "und 1 weitere"}, Case{1534, "und 1.234 weitere"}, Case{300, ""}}) {
        Plan plan = wizardPlan();
        plan.moves = sortMoves(c.count);
        model->setPlan(plan);
        // A new overview for each case, so that its list starts closed and the toggle below opens
        // it.
        OrganizeWizardOverview& view = overview();
        view.toggleList(Part::sort);
        EXPECT_EQ(view.actionBoxes().size(), 300) << c.count;
        EXPECT_EQ(OrganizeWizardOverview::moreLine(c.count), c.more);
        if (c.more.isEmpty()) {
            EXPECT_EQ(view.moreLabel(), nullptr);
        } else {
            ASSERT_NE(view.moreLabel(), nullptr) << c.count;
            EXPECT_EQ(view.moreLabel()->text(), c.more);
        }
    }
}

// Goes through the figures on the card and the sentences below them, first for a plan with notes,
// then for one with copies and a mirror.
TEST_F(OrganizeWizardOverviewTest, TheCardCountsTheChosenWorkAndGivesItsNotes)
{
    Plan plan = wizardPlan();
    // A single move, to get the singular: "1 Ordner zieht um" against "2 Ordner ziehen um"
    // elsewhere.
    plan.moves = sortMoves(1);
    plan.notes = {wizardAction(Action::Kind::note, drive + QStringLiteral("/Bibliothek"),
                               QStringLiteral("2026/Japan/Nur in OneDrive.txt"))};
    model->setPlan(plan);
    OrganizeWizardOverview& view = overview();
    const QStringList texts = view.cardTexts();
    // Protects the fixed indexes below from a list that is too short.
    ASSERT_GE(texts.size(), 5);
    EXPECT_EQ(texts[0], "1 Ordner zieht um");
    EXPECT_EQ(texts[1], "1 in den Papierkorb, " + kelvast::GermanFormat::bytes(2048));
    // No copies from the computer: no copies figure.
    EXPECT_FALSE(texts[2].contains("vom Rechner"));
    EXPECT_TRUE(texts.contains("1 Ordner, der nur in OneDrive liegt, bekommt in der Bibliothek einen Ordner mit "
                               "Notiz. Geladen wird nichts."));

    // The move in the library gives the backup something to follow, and the copy brings in the
    // figure for the computer that was missing above.
    Plan library = wizardPlan();
    library.library = {wizardAction(Action::Kind::move, drive + QStringLiteral("/Bibliothek"), QStringLiteral("Alpen"),
                                    QStringLiteral("2026/Alpen"))};
    library.copies = {wizardAction(Action::Kind::copy, QStringLiteral("/home/u/Bilder"), QStringLiteral("DCIM"),
                                   QStringLiteral("Eingang/DCIM"))};
    model->setPlan(library);
    model->setMirror(QStringLiteral("/Volumes/Backup"));
    const QStringList withMirror = view.cardTexts();
    EXPECT_TRUE(withMirror.contains("Das Backup ziehen mit: dieselben Ordner, nur verschoben, nichts neu kopiert."));
    EXPECT_TRUE(withMirror.contains("1 Ordner vom Rechner"));
    // The cloud joins the backup in the same sentence instead of getting one of its own.
    model->setFollowsCloud(true);
    EXPECT_TRUE(view.cardTexts().contains(
        "Das Backup und OneDrive ziehen mit: dieselben Ordner, nur verschoben, nichts neu kopiert."));
}

// Tells apart three states: no work at all, work with nothing chosen, and work with part of it
// chosen.
TEST_F(OrganizeWizardOverviewTest, WithNothingToDoTheCardSaysSoInsteadOfThreeZeros)
{
    // A tidy library: no part has work.
    model->setPlan(emptyPlan());
    OrganizeWizardOverview& view = overview();
    const QString tidy =
        QStringLiteral("Alles liegt schon an seinem Platz: nichts zieht um, nichts kommt in den Papierkorb.");
    EXPECT_EQ(view.cardTexts().first(), tidy);
    EXPECT_FALSE(view.cardTexts().join(QLatin1Char('|')).contains(QStringLiteral("Null kB")));

    // Work there is, but none of it chosen.
    model->setPlan(wizardPlan());
    EXPECT_EQ(view.cardTexts().first(), "2 Ordner ziehen um");
    // The plan still has work, so the sentence must speak of the choice and not claim that
    // everything is in its place.
    model->setChosen({});
    EXPECT_EQ(view.cardTexts().first(),
              QStringLiteral("Nichts gewählt: nichts zieht um, nichts kommt in den Papierkorb."));
    EXPECT_FALSE(view.cardTexts().contains(QStringLiteral("0 Ordner ziehen um")));
    // One chosen part is enough to bring the figures back. A zero for the moves is then right,
    // because the trash figure next to it is not zero.
    model->setChosen({Part::trash});
    EXPECT_EQ(view.cardTexts().first(), "0 Ordner ziehen um");
    EXPECT_EQ(view.cardTexts().at(1), "1 in den Papierkorb, " + kelvast::GermanFormat::bytes(2048));
}

TEST_F(OrganizeWizardOverviewTest, TheWarningNamesTheRunningEditors)
{
    model->setPlan(wizardPlan());
    // Two names, to see them joined with "und". They are set before the view is built, so the
    // warning shows without waiting for another read.
    editors = {QStringLiteral("DaVinci Resolve"), QStringLiteral("Lightroom")};
    OrganizeWizardOverview& view = overview();
    EXPECT_FALSE(view.warning()->isHidden());
    EXPECT_EQ(view.warning()->text(),
              "Erst DaVinci Resolve und Lightroom beenden, sonst arbeitet das Programm gerade an diesen Dateien.");
    // An editor holds up the start, not the reading: the box can still be ticked.
    EXPECT_TRUE(view.confirmation()->isEnabled());
    EXPECT_EQ(OrganizeWizardOverview::editorWarning({}), QString());
}

// Follows one model through a run. While it lasts, boxes and lists give way to state marks.
// Afterwards the part that was not chosen is marked as skipped.
TEST_F(OrganizeWizardOverviewTest, DuringTheRunEveryPartShowsItsMark)
{
    // Lives on the stack and is used by the run, so the test must not end before the result is
    // there.
    FakeEngine engine;
    engine.hold = true;
    model->engine = engine.engine();
    model->trash = [](const QString& path) { return path; };
    model->setPlan(wizardPlan());
    // Takes out the trash, the one part whose mark is followed below.
    model->setChosen(model->chosen() - QSet<Part>{Part::trash});
    OrganizeWizardOverview& view = overview();
    // Opened before the run. Its rows and button go away during the run, but openPart() still
    // remembers it.
    view.toggleList(Part::sort);
    model->start({}, std::nullopt, [](const QStringList& places) { return std::optional<QStringList>(places); }, {});
    ASSERT_TRUE(waitFor([&engine] { return engine.started.load(); }));
    EXPECT_EQ(view.look(), OrganizeWizardOverview::Look::run);
    EXPECT_NE(view.runHeader(), nullptr);
    EXPECT_EQ(view.planCard(), nullptr);
    EXPECT_FALSE(view.confirmation()->isVisible());
    EXPECT_EQ(view.partBox(Part::trash), nullptr);
    ASSERT_NE(view.stateMark(Part::trash), nullptr);
    EXPECT_EQ(OrganizeStateMark::symbolName(view.stateMark(Part::trash)->state()), "circle");
    EXPECT_TRUE(view.actionBoxes().isEmpty());
    EXPECT_EQ(view.listButton(Part::sort), nullptr);
    EXPECT_EQ(view.openPart(), Part::sort);
    // Full opacity although the part was not chosen: dimming belongs to choosing, not to the run.
    EXPECT_DOUBLE_EQ(view.sectionOpacity(Part::trash), 1.0);
    engine.hold = false;
    ASSERT_TRUE(waitFor([this] { return model->result().has_value(); }));
    ASSERT_NE(view.stateMark(Part::trash), nullptr);
    EXPECT_EQ(OrganizeStateMark::symbolName(view.stateMark(Part::trash)->state()), "minus.circle");
    EXPECT_EQ(view.detailLabel(Part::trash)->text(), "Übersprungen.");
    EXPECT_EQ(OrganizeStateMark::symbolName(WizardState::done()), "checkmark.circle.fill");
    // A running part has no symbol name, and a part without a state gets the same circle as one
    // that waits.
    EXPECT_EQ(OrganizeStateMark::symbolName(WizardState::running(1, 3)), "");
    EXPECT_EQ(OrganizeStateMark::symbolName(std::nullopt), "circle");
}

// A table of parts and the exact sentence for each, in planning and during a run. A state, if
// given, decides the text whatever the plan holds.
TEST_F(OrganizeWizardOverviewTest, EveryPartSaysWhatItWillDo)
{
    const QString libraryRoot = drive + QStringLiteral("/Bibliothek");
    // Formatted by the same helper as the view's text. It fits three trash entries of 1000 bytes
    // as well as a single action of 3000.
    const QString b3 = kelvast::GermanFormat::bytes(3000);
    // The repair sentences share this ending, with actions chosen or without.
    const QString tail = QStringLiteral(". Falsche Kopien, die gleich auf dem Rechner liegen; das Original bleibt. "
                                        "Leere Ordner gehen am Ende weg.");
    // Entries of 1000 bytes each, so trashOf(3) adds up to the 3000 of b3.
    auto trashOf = [](int n) {
        QList<Action> list;
        for (int i = 0; i < n; ++i)
            list.append(wizardAction(Action::Kind::trash, drive, QStringLiteral("Müll/%1").arg(i), std::nullopt, 1000));
        return list;
    };
    // An empty setUp leaves wizardPlan() as it is, and an empty state asks for the sentence before
    // the run. The name is printed when a case fails.
    struct Case {
        QString name;
        std::function<void(Plan&, OrganizeRunModel&)> setUp;
        Part part;
        std::optional<WizardState> state;
        std::optional<QString> driveName;
        QString sentence;
    };
    const QList<Case> cases{
        {"running", {}, Part::sort, WizardState::running(3, 10), {}, "3 von 10 …"},
        {"running first", {}, Part::sort, WizardState::running(0, 10), {}, "0 von 10 …"},
        {"waiting", {}, Part::sort, WizardState::waiting(), {}, "Wartet."},
        {"done", {}, Part::sort, WizardState::done(), {}, "Erledigt."},
        {"skipped", {}, Part::sort, WizardState::skipped(), {}, "Übersprungen."},
        {"no folders",
         [](Plan& p, OrganizeRunModel&) {
             // Layout and drive are both taken away, so that there are no folders left to create.
             p.layout.reset();
             p.drive.reset();
         },
         Part::folders,
         {},
         {},
         "Diese Vorlage braucht keine eigenen Ordner."},
        {"repair empty", {}, Part::repair, {}, {}, "Keine Reste."},
        {"repair",
         [&](Plan& p, OrganizeRunModel&) {
             p.repairs = trashOf(3);
             // Has a size of 0 and is counted apart from the trash: 3 entries with 3000 bytes, and
             // 1 folder that goes to its place.
             p.repairs.append(wizardAction(Action::Kind::move, drive, QStringLiteral("Rest"), QStringLiteral("Fotos")));
         },
         Part::repair,
         {},
         {},
         "3 Einträge in den Papierkorb, " + b3 + ", 1 Ordner an ihren Platz" + tail},
        {"repair all out",
         [&](Plan& p, OrganizeRunModel& m) {
             p.repairs = trashOf(2);
             // With both entries excluded, the numbers give way to "Nichts gewählt". That differs
             // from an empty part, which has nothing to choose from.
             m.setExcluded({p.repairs[0].id(), p.repairs[1].id()});
         },
         Part::repair,
         {},
         {},
         "Nichts gewählt" + tail},
        {"copy empty", {}, Part::copy, {}, {}, "Auf dem Rechner liegen keine Aufnahmen, die nur dort sind."},
        {"copy",
         [](Plan& p, OrganizeRunModel&) {
             p.copies = {wizardAction(Action::Kind::copy, "/home/u/Bilder", "DCIM", "Eingang/DCIM", 3000)};
         },
         Part::copy,
         {},
         {},
         "1 Ordner, " + b3 + ". Nur Originale aus einer Kamera, jede Kopie geprüft."},
        {"mac empty", {}, Part::mac, {}, {}, "Auf dem Rechner liegt nichts doppelt."},
        {"mac copies only",
         [](Plan& p, OrganizeRunModel&) {
             // There are copies but no duplicates of the part's own. The sentence then speaks only
             // of what this run copies, without a number.
             p.copies = {wizardAction(Action::Kind::copy, "/home/u/Bilder", "DCIM", "Eingang/DCIM", 3000)};
         },
         Part::mac,
         {},
         {},
         "dazu, was dieser Durchlauf kopiert. In den Papierkorb kommt nur, was Byte für Byte gleich auf der Platte "
         "liegt."},
        {"mac own",
         [](Plan& p, OrganizeRunModel&) {
             p.mac = {wizardAction(Action::Kind::trashDuplicate, "/home/u/Bilder", "a.jpg", {}, 3000)};
         },
         Part::mac,
         {},
         {},
         "1 Datei, " + b3 + ". In den Papierkorb kommt nur, was Byte für Byte gleich auf der Platte liegt."},
        {"mac nothing chosen",
         [](Plan& p, OrganizeRunModel& m) {
             p.mac = {wizardAction(Action::Kind::trashDuplicate, "/home/u/Bilder", "a.jpg", {}, 3000)};
             m.setExcluded({p.mac[0].id()});
         },
         Part::mac,
         {},
         {},
         "Nichts gewählt. In den Papierkorb kommt nur, was Byte für Byte gleich auf der Platte liegt."},
        {"trash empty", [](Plan& p, OrganizeRunModel&) { p.trash.clear(); }, Part::trash, {}, {}, "Kein Datenmüll."},
        {"trash three",
         [&](Plan& p, OrganizeRunModel&) { p.trash = trashOf(3); },
         Part::trash,
         {},
         {},
         "3 Einträge, " + b3
             + ", in den Papierkorb. Caches, Proxys, alte Backups, Installer, leere Ordner, "
               "Doppelte. Resolve und Lightroom bauen Cache und Vorschauen neu auf."},
        {"trash 1234",
         [&](Plan& p, OrganizeRunModel&) {
             p.trash.clear();
             // 1234 entries without a size: the count gets its dot, 1.234, and the size is the
             // formatted zero.
             for (int i = 0; i < 1234; ++i)
                 p.trash.append(wizardAction(Action::Kind::trash, drive, QStringLiteral("M/%1").arg(i)));
         },
         Part::trash,
         {},
         {},
         "1.234 Einträge, " + kelvast::GermanFormat::bytes(0)
             + ", in den Papierkorb. Caches, Proxys, alte Backups, Installer, leere Ordner, Doppelte. Resolve und "
               "Lightroom bauen Cache und Vorschauen neu auf."},
        {"catalogs empty", {}, Part::catalogs, {}, {}, "Kein Katalog liegt am falschen Platz."},
        {"catalogs",
         [](Plan& p, OrganizeRunModel&) {
             p.catalogs = {wizardAction(Action::Kind::move, drive, "Alt/K", "Lightroom/Katalog/K", 3000)};
         },
         Part::catalogs,
         {},
         {},
         "1 Eintrag, " + b3 + ", nach Lightroom/Katalog, mit Vorschauen. Der Inhalt bleibt, wie er ist."},
        {"catalogs transfer",
         [](Plan& p, OrganizeRunModel&) {
             // A transfer instead of a move adds the last sentence, about the checked copy and the
             // original that goes to the trash.
             p.catalogs = {
                 wizardAction(Action::Kind::transfer, "/home/u/Bilder", "Lightroom", "Lightroom/Katalog/L", 3000)};
         },
         Part::catalogs,
         {},
         {},
         "1 Eintrag, " + b3
             + ", nach Lightroom/Katalog, mit Vorschauen. Der Inhalt bleibt, wie er ist. Der Katalog "
               "vom Rechner wird geprüft kopiert, das Original kommt in den Papierkorb."},
        {"library empty", {}, Part::library, {}, {}, "Die Bibliothek liegt schon nach Jahr und Abenteuer."},
        {"library",
         [&](Plan& p, OrganizeRunModel&) {
             p.library = {wizardAction(Action::Kind::move, libraryRoot, "Alpen", "2026/Alpen")};
             // Counted apart from the single move. This number is written without a dot, 1234,
             // unlike the one for the trash.
             for (int i = 0; i < 1234; ++i)
                 p.library.append(
                     wizardAction(Action::Kind::trashDuplicate, libraryRoot, QStringLiteral("d/%1").arg(i)));
         },
         Part::library,
         {},
         {},
         "1 Ordner nach Jahr und Abenteuer, 1234 Doppelte in den Papierkorb. Gleichnamiges wird zusammengeführt, nie "
         "über eine vorhandene Datei."},
        {"library one duplicate",
         [&](Plan& p, OrganizeRunModel&) {
             p.library = {wizardAction(Action::Kind::trashDuplicate, libraryRoot, "d/1")};
         },
         Part::library,
         {},
         {},
         "1 Doppelte in den Papierkorb. Gleichnamiges wird zusammengeführt, nie über eine vorhandene Datei."},
        {"library nothing chosen",
         [&](Plan& p, OrganizeRunModel& m) {
             p.library = {wizardAction(Action::Kind::trashDuplicate, libraryRoot, "d/1")};
             m.setExcluded({p.library[0].id()});
         },
         Part::library,
         {},
         {},
         "Nichts gewählt. Gleichnamiges wird zusammengeführt, nie über eine vorhandene Datei."},
        {"sort empty",
         [](Plan& p, OrganizeRunModel&) { p.moves.clear(); },
         Part::sort,
         {},
         {},
         "Alles liegt an seinem Platz."},
        {"sort one",
         [](Plan& p, OrganizeRunModel&) { p.moves = sortMoves(1); },
         Part::sort,
         {},
         {},
         "1 Eintrag auf derselben Platte, an den Platz der Vorlage."},
        {"notes empty", {}, Part::notes, {}, {}, "Was nur in OneDrive liegt, hat schon seinen Ordner."},
        {"notes",
         [&](Plan& p, OrganizeRunModel&) {
             p.notes = {wizardAction(Action::Kind::note, libraryRoot, "2026/Japan/Nur in OneDrive.txt"),
                        wizardAction(Action::Kind::note, libraryRoot, "2026/Kreta/Nur in OneDrive.txt")};
         },
         Part::notes,
         {},
         {},
         "2 Ordner in der Bibliothek, je mit der Notiz „Nur in OneDrive.txt“: wo die Aufnahmen in OneDrive liegen und "
         "wie du sie holst. Geladen wird nichts, überschrieben nie."},
        {"mirror nothing", {}, Part::mirror, {}, {}, "Nichts nachzuziehen."},
        {"mirror",
         [&](Plan& p, OrganizeRunModel& m) {
             // The mirror part has no actions of its own. Its 2 comes from these two moves in the
             // library, and it needs a backup or the cloud to take them over.
             p.library = {wizardAction(Action::Kind::move, libraryRoot, "Alpen", "2026/Alpen"),
                          wizardAction(Action::Kind::move, libraryRoot, "Kreta", "2025/Kreta")};
             m.setMirror(QStringLiteral("/Volumes/Backup"));
             m.setFollowsCloud(true);
         },
         Part::mirror,
         {},
         {},
         "2 Ordner: das Backup und OneDrive ziehen dieselben Umzüge nach. Nur verschieben, nichts wird neu kopiert "
         "oder gelöscht."},
    };
    for (const Case& c : cases) {
        // A new model per case, so that a mirror, the cloud or exclusions set by one case do not
        // reach the next.
        auto fresh = OrganizeRunModel::create(log);
        Plan plan = wizardPlan();
        if (c.setUp)
            c.setUp(plan, *fresh);
        // setUp may exclude actions before the plan is set. The set is saved and put back
        // afterwards, so it holds whatever setPlan() does with it.
        const QSet<QString> excluded = fresh->excluded();
        fresh->setPlan(plan);
        fresh->setExcluded(excluded);
        EXPECT_EQ(OrganizeWizardOverview::partDetail(c.part, c.state, *fresh, c.driveName), c.sentence)
            << c.name.toStdString();
    }

    // The folders: each top folder once, on the named drive or „der Platte“.
    auto fresh = OrganizeRunModel::create(log);
    Plan plan = wizardPlan();
    fresh->setPlan(plan);
    // Reduces the plan's folders to their first part, once each and in order of appearance: "A/B"
    // and "A/C" give one "A". SectionSkipEmpty keeps a leading slash from giving an empty name.
    const QStringList tops = [&plan] {
        QStringList names;
        for (const QString& folder : plan.folders()) {
            const QString top = folder.section(QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty);
            if (!names.contains(top))
                names.append(top);
        }
        return names;
    }();
    // With an empty list, the comparison below would look for a sentence that names no folder.
    ASSERT_FALSE(tops.isEmpty());
    const QString withName =
        OrganizeWizardOverview::partDetail(Part::folders, std::nullopt, *fresh, QStringLiteral("SSD"));
    EXPECT_TRUE(withName.startsWith(tops.join(", ") + " auf „SSD“, leer. Was da ist, bleibt."))
        << withName.toStdString();
    const QString without = OrganizeWizardOverview::partDetail(Part::folders, std::nullopt, *fresh, std::nullopt);
    EXPECT_TRUE(without.contains("auf „der Platte“, leer.")) << without.toStdString();
    // A layout that knows the path of the library adds a closing sentence, which names it and says
    // that it stays.
    plan.layout = kelvast::OrganizeLayout(TemplateID::ssd, QStringLiteral("Archiv/Bibliothek"));
    fresh->setPlan(plan);
    EXPECT_TRUE(OrganizeWizardOverview::partDetail(Part::folders, std::nullopt, *fresh, std::nullopt)
                    .endsWith(" „Archiv/Bibliothek“ ist deine Bibliothek und bleibt."));
}

// The label depends on the action's kind, and for duplicates also on where the kept file lies and
// on the place of the row. Moves and plain trash get no label.
TEST_F(OrganizeWizardOverviewTest, CleanupRowsLabelTheirKind)
{
    const OrganizePlace mac(QStringLiteral("/home/u"), QStringLiteral("Rechner"), OrganizePlace::Kind::mac);
    Action duplicate = wizardAction(Action::Kind::trashDuplicate, drive, QStringLiteral("a.jpg"));
    EXPECT_EQ(CleanupRow::label(duplicate, drivePlace()), "doppelt");
    // With a keepPlace elsewhere, the same action reads differently by place: on the computer it
    // is a copy, on the drive it says that the same file lies on the computer.
    duplicate.keepPlace = QStringLiteral("/Volumes/Other");
    EXPECT_EQ(CleanupRow::label(duplicate, mac), "Kopie auf dem Rechner");
    EXPECT_EQ(CleanupRow::label(duplicate, drivePlace()), "liegt gleich auf dem Rechner");
    EXPECT_EQ(CleanupRow::label(wizardAction(Action::Kind::transfer, drive, "L"), std::nullopt), "Katalog vom Rechner");
    EXPECT_EQ(CleanupRow::label(wizardAction(Action::Kind::note, drive, "n"), std::nullopt),
              "Notiz, Aufnahmen bleiben in OneDrive");
    EXPECT_EQ(CleanupRow::label(wizardAction(Action::Kind::move, drive, "m"), std::nullopt), "");
    EXPECT_EQ(CleanupRow::label(wizardAction(Action::Kind::trash, drive, "t"), std::nullopt), "");
    const CleanupRow row(wizardAction(Action::Kind::move, drive, "Lose/a.jpg", "Bibliothek/a.jpg", 2048), drivePlace());
    // The order is place, path, target, label, size. The label of a move is empty but keeps its
    // slot, so the positions stay fixed.
    EXPECT_EQ(row.texts(),
              (QStringList{"SSD", "Lose/a.jpg", "Bibliothek/a.jpg", "", kelvast::GermanFormat::bytes(2048)}));
    EXPECT_EQ(kelvast::OrganizeRun::title(Part::copy), "Vom Rechner kopieren");
    EXPECT_EQ(kelvast::OrganizeRun::title(Part::mac), "Rechner freiräumen");
    EXPECT_EQ(kelvast::OrganizeRun::title(Part::mirror), "Backup und OneDrive nachziehen");
}

} // namespace quorvel::testing

namespace quorvel::testing {

// ---- end to end ----------------------------------------------------------------------

namespace detail_organizewizardtest {

// Creates the parent folder first, since saving does not. The pictures have the same pixels and
// differ just by name. ASSERT_TRUE needs a void function and leaves only this helper on failure;
// the calling test goes on.
void writePhoto(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 200));
    ASSERT_TRUE(image.save(path, "JPEG"));
}

} // namespace detail_organizewizardtest

// Scan, plan, run and move, on files made for this test. The wizard is built here and not by
// open(), so the model keeps its own engine instead of the fake one.
TEST_F(OrganizeWizardTest, TheWizardRunsARealPlanOnATemporaryTree)
{
    const QString root = folder(QStringLiteral("Platte"));
    const QString library = root + QStringLiteral("/Bibliothek");
    // The library lies inside the place and the photos lie beside it, so they are loose files that
    // need sorting.
    QDir().mkpath(library);
    writePhoto(root + QStringLiteral("/IMG_0001.jpg"));
    writePhoto(root + QStringLiteral("/IMG_0002.jpg"));
    const QString trashFolder = folder(QStringLiteral("Papierkorb"));

    kelvast::OrganizeScanner::Source source;
    source.url = root;
    source.name = QStringLiteral("Platte");
    source.kind = OrganizePlace::Kind::folder;
    auto survey = std::make_shared<OrganizeWizard::Survey>(
        kelvast::OrganizeScanner::survey({source}, {}, library, [](const kelvast::OrganizeScanner::Progress&) {}));

    OrganizeWizard::Services real = services();
    // Replaces the fake planner alone. The other services still write into the fixture, so
    // recorded and followed can be checked below.
    real.planner = &OrganizeWizard::Services::plan;
    OrganizeWizard::Inputs inputs;
    inputs.survey = survey;
    inputs.templateID = TemplateID::ssd;
    inputs.library = library;
    inputs.access = [](const QStringList& places) { return std::optional<QStringList>(places); };
    inputs.onFinished = [this] { ++finishedCalls; };
    inputs.start = Step::overview;
    wizard = new OrganizeWizard(std::move(inputs), real);
    // Moves the file into a folder of the test instead of the system's trash. It returns the new
    // path, or an empty string if the rename fails, for example because a file of that name is
    // already there: QFile::rename does not overwrite.
    wizard->model().trash = [trashFolder](const QString& path) {
        const QString target = trashFolder + QLatin1Char('/') + QFileInfo(path).fileName();
        return QFile::rename(path, target) ? target : QString();
    };
    wizard->show();
    ASSERT_TRUE(planStored());
    EXPECT_EQ(wizard->libraryName(), QStringLiteral("Bibliothek"));
    // Path and target are joined into one text per action. The order of the plan does not matter
    // then, and a failure prints the whole list.
    const QList<Action> sorted = wizard->model().actions(Part::sort);
    QStringList targets;
    for (const Action& action : sorted)
        targets.append(action.path + QStringLiteral(" → ") + action.target.value_or(QString()));
    EXPECT_TRUE(targets.contains(QStringLiteral("IMG_0001.jpg → Eingang/IMG_0001.jpg")))
        << targets.join("; ").toStdString();

    // Nothing moves before the confirmation.
    EXPECT_FALSE(wizard->startButton()->isEnabled());
    // click() on a disabled button does nothing, so the photo must still be in its old place.
    wizard->startButton()->click();
    EXPECT_FALSE(wizard->model().isRunning());
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/IMG_0001.jpg")));

    wizard->overview()->confirmation()->click();
    ASSERT_TRUE(wizard->startButton()->isEnabled());
    wizard->startButton()->click();
    ASSERT_TRUE(waitFor([this] { return wizard->step() == Step::done; }));
    // Both photos arrive and the first is gone from its old path, which shows a move and not a
    // copy.
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/Eingang/IMG_0001.jpg")));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/Eingang/IMG_0002.jpg")));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/IMG_0001.jpg")));
    ASSERT_EQ(recorded.size(), 1);
    // The record must hold actions that were carried out; an empty run would be recorded without
    // proving anything.
    EXPECT_FALSE(recorded.first().first.done.isEmpty());
    EXPECT_EQ(followed.size(), 1);
}

} // namespace quorvel::testing
