/*
 * These tests drive an OrganizeRunModel whose engine is replaced by a scripted one, so no real
 * organizing takes place. The fixture builds a new model for each test; the test sets a plan and
 * choices, calls start() with an access function, and the scripted engine receives the resulting
 * Work on another thread. Reports and checkpoints come back through the handlers the model passed
 * in, and the tests wait with waitFor or processEvents until the model has taken them in. What the
 * two threads share is held in atomics or behind the engine's mutex. The later tests skip the run
 * and set a Result directly to check the take-back, the relocations and the German sentence of
 * each part.
 */
#include "Quorvel/OrganizeRun/OrganizeRunModel.h"
#include "Quorvel/tests/AccessTestSupport.h"
#include "core/GermanFormat.h"
#include "library/OrganizeLayout.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QThread>

#include <atomic>

namespace quorvel::testing {

using kelvast::OrganizeCleanup::Action;
using kelvast::OrganizeCleanup::Done;
using kelvast::OrganizeCleanup::Outcome;
using kelvast::OrganizeCleanup::Plan;
using kelvast::OrganizeCleanup::Skipped;
using kelvast::OrganizeRun::Part;
using kelvast::OrganizeRun::Result;
using RunModelState = kelvast::OrganizeRun::State;
using kelvast::OrganizeRun::Work;

namespace detail_organizerunmodeltest {

// Equal arguments give equal actions with equal identifiers. The tests rely on this when they
// build the plan a second time just to name one of its repairs or moves.
Action runModelAction(Action::Kind kind, const QString& place, const QString& path,
                      std::optional<QString> target = std::nullopt)
{
    Action action;
    action.kind = kind;
    action.place = place;
    action.path = path;
    action.target = std::move(target);
    return action;
}

// An empty `now` means the item still lies where it was: place "/p" and path "x" give "/p/x" for
// both fields. The action's target is not looked at, so a caller that wants the item to have moved
// must pass the new place itself.
Done runModelDone(const Action& action, const QString& now = {})
{
    Done done;
    done.action = action;
    done.original = action.place + QLatin1Char('/') + action.path;
    done.now = now.isEmpty() ? done.original : now;
    return done;
}

/// A plan on the drive with a layout, one repair, one move into the layout
/// and one library move.
Plan runModelPlan()
{
    Plan plan;
    plan.drive = QStringLiteral("/Volumes/SSD");
    // The layout is what gives the plan folders to create; a plan without one has no work for the
    // folder part.
    plan.layout = kelvast::OrganizeLayout(kelvast::OrganizeTemplate::ID::ssd);
    plan.repairs = {runModelAction(Action::Kind::trash, QStringLiteral("/Volumes/SSD"), QStringLiteral("Alt/leer"))};
    // The order counts: a running report with number 1 stands for the first move and number 2 for
    // the second. The second has no target, which the test of the current line needs.
    plan.moves = {runModelAction(Action::Kind::move, QStringLiteral("/Volumes/SSD"), QStringLiteral("Fotos/2026/Alpen"),
                                 QStringLiteral("Bibliothek/2026/Alpen")),
                  runModelAction(Action::Kind::move, QStringLiteral("/Volumes/SSD"), QStringLiteral("Alpen.jpg"))};
    // This place lies outside the drive, so a run over the whole plan has to ask for access to a
    // second root.
    plan.library = {runModelAction(Action::Kind::move, QStringLiteral("/home/u/Bibliothek"), QStringLiteral("a"),
                                   QStringLiteral("2026/a"))};
    return plan;
}

/// A scripted engine: it records the work it was given, reports the
/// scripted progress and checkpoints, waits until the test lets it finish
/// (when asked to), keeps its handlers for reports after the end, and
/// answers the scripted result.
struct RunModelEngine {
    // Played back in list order, all of them before the first checkpoint.
    QList<std::pair<Part, RunModelState>> reports;
    QList<Outcome> checkpoints;
    // Must be filled before start(), because the engine's thread reads it without the mutex.
    Result result;
    // Set and cleared by the test while the engine's thread polls it, hence atomic. While it is
    // true the run cannot end, so the test can look at the states in between.
    std::atomic<bool> hold = false;
    // Tells that every scripted handler call has returned, not that the model already shows the
    // reports. A test that needs a certain state has to wait for that state as well.
    std::atomic<bool> reported = false;
    std::atomic<bool> finished = false;

    // Guards the fields below, which the engine's thread writes when a run begins. Tests read
    // `work` without it only once the run has ended or when none was started.
    QMutex mutex;
    std::optional<Work> work;
    // Copies of the model's handlers, kept so that a test can call them after the engine has
    // returned.
    kelvast::OrganizeRun::Progress progress;
    kelvast::OrganizeRun::Checkpoint checkpoint;
    bool ranOffTheGuiThread = false;

    OrganizeRunModel::Engine engine()
    {
        // The closure holds a plain pointer to this object, which therefore has to outlive the
        // run. Tests that hold the engine release it and wait for the end before they finish.
        return
            [this](const Work& given, const kelvast::OrganizeCleanup::TrashOperation&,
                   const kelvast::OrganizeRun::Progress& onProgress,
                   const kelvast::OrganizeRun::Checkpoint& onCheckpoint, const kelvast::OrganizeCleanup::JournalSink&) {
                {
                    // The lock covers only this block. Were it kept during the handler calls or
                    // the wait below, a test that takes the mutex would be stuck until the run
                    // ended.
                    QMutexLocker locker(&mutex);
                    work = given;
                    progress = onProgress;
                    checkpoint = onCheckpoint;
                    ranOffTheGuiThread = QThread::currentThread() != QCoreApplication::instance()->thread();
                }
                for (const auto& [part, state] : reports)
                    onProgress(part, state);
                for (const Outcome& outcome : checkpoints)
                    onCheckpoint(outcome);
                reported = true;
                // Polls every two milliseconds, so clearing `hold` ends the run shortly afterwards
                // without a wait condition.
                while (hold)
                    QThread::msleep(2);
                finished = true;
                return result;
            };
    }
};

} // namespace detail_organizerunmodeltest

using namespace detail_organizerunmodeltest;

// Gives each test its own log, scripted engine and model. Members are destroyed in reverse order,
// so the fixture lets go of the model before the engine that the model's closure points to.
class OrganizeRunModelTest : public AccessCoreTest {
protected:
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        // protocols() lists whatever lies in this folder, so a file left behind by an earlier test
        // would spoil the comparisons.
        QDir(OrganizeCleanupLog::folder()).removeRecursively();
        model = OrganizeRunModel::create(log);
        // Engine and trash are exchanged before any test can call start(). The trash function only
        // hands the path back and touches nothing on the disk.
        model->engine = fake.engine();
        model->trash = [](const QString& path) { return path; };
    }
    void TearDown() override
    {
        QDir(OrganizeCleanupLog::folder()).removeRecursively();
        QDir(OrganizeCleanupLog::journalFolder()).removeRecursively();
        AccessCoreTest::TearDown();
    }

    /// Access that grants every root and remembers what it was asked.
    OrganizeRunModel::Access granting()
    {
        // Returning the roots unchanged is a full grant; an empty optional would be a refusal.
        // Since each call adds one entry, the size of `asked` also tells how often access was
        // requested.
        return [this](const QStringList& roots) -> std::optional<QStringList> {
            asked.append(roots);
            return roots;
        };
    }
    /// Starts with granted access and waits for the end of the run.
    void runToEnd(const QStringList& protectedPaths = {}, const std::optional<QString>& library = std::nullopt)
    {
        // The callback writes to this local variable, so the wait has to come before the return. A
        // failed ASSERT leaves only this helper, not the test that called it, which is why callers
        // check `fake.work` again before they use it.
        bool done = false;
        model->start(protectedPaths, library, granting(), [&done] { done = true; });
        ASSERT_TRUE(waitFor([&done] { return done; }));
    }
    // Bare file names, sorted. They begin with the date and time of the outcome, so the order by
    // name is also the order in time.
    static QStringList protocols() { return QDir(OrganizeCleanupLog::folder()).entryList(QDir::Files, QDir::Name); }

    OrganizeCleanupLog log;
    RunModelEngine fake;
    std::shared_ptr<OrganizeRunModel> model;
    QList<QStringList> asked;
};

TEST_F(OrganizeRunModelTest, AFreshModelChoosesEveryPartAndCannotStart)
{
    // Ten is the number of all parts; a new model has them all chosen. What keeps it from starting
    // is the missing plan.
    EXPECT_EQ(model->chosen().size(), 10);
    EXPECT_FALSE(model->canStart());
    EXPECT_EQ(model->progress(), 0.0);
    EXPECT_EQ(model->liveScore(), 0);
    EXPECT_FALSE(model->result());
    EXPECT_TRUE(model->states().isEmpty());
    for (const Part part : kelvast::OrganizeRun::allParts()) {
        EXPECT_FALSE(model->hasWork(part));
        EXPECT_EQ(model->detail(part), QString());
    }
}

TEST_F(OrganizeRunModelTest, MirrorAndComputerPartsHaveWorkByTheirOwnRules)
{
    Plan plan;
    plan.library = {
        runModelAction(Action::Kind::move, QStringLiteral("/lib"), QStringLiteral("a"), QStringLiteral("b"))};
    model->setPlan(plan);
    // A library move alone is not enough: the mirror part also needs a cloud that follows or a
    // mirror folder. The next steps switch on one of the two at a time.
    EXPECT_FALSE(model->hasWork(Part::mirror));
    model->setFollowsCloud(true);
    EXPECT_TRUE(model->hasWork(Part::mirror));
    model->setFollowsCloud(false);
    model->setMirror(QStringLiteral("/backup"));
    EXPECT_TRUE(model->hasWork(Part::mirror));
    // The part has work but no actions of its own, so hasWork() cannot be replaced by a check for
    // a non-empty action list.
    EXPECT_TRUE(model->actions(Part::mirror).isEmpty());

    // Only a trashed duplicate in the library: nothing for the mirror.
    plan.library = {runModelAction(Action::Kind::trashDuplicate, QStringLiteral("/lib"), QStringLiteral("a"))};
    // The mirror folder is still set here, so the changed answer comes from the plan alone.
    model->setPlan(plan);
    EXPECT_FALSE(model->hasWork(Part::mirror));

    EXPECT_FALSE(model->hasWork(Part::mac));
    // One copy gives work to two parts: the copying itself and the computer part. The folder part
    // stays without work because this plan has no layout.
    plan.copies = {runModelAction(Action::Kind::copy, QStringLiteral("/home/u"), QStringLiteral("Bilder/x"))};
    model->setPlan(plan);
    EXPECT_TRUE(model->hasWork(Part::mac));
    EXPECT_TRUE(model->hasWork(Part::copy));
    EXPECT_FALSE(model->hasWork(Part::folders));
}

TEST_F(OrganizeRunModelTest, PropertiesTellOnlyRealChangesAndTheResultEveryAssignment)
{
    int plans = 0;
    int results = 0;
    int scores = 0;
    QObject::connect(model.get(), &OrganizeRunModel::planChanged, [&plans] { ++plans; });
    QObject::connect(model.get(), &OrganizeRunModel::resultChanged, [&results] { ++results; });
    QObject::connect(model.get(), &OrganizeRunModel::startScoreChanged, [&scores] { ++scores; });
    model->setPlan(runModelPlan());
    // The second plan is a separate object with the same content. That it sends no signal shows
    // that plans are compared by value.
    model->setPlan(runModelPlan());
    model->setStartScore(40);
    model->setStartScore(40);
    // The result is already empty on a new model, yet both assignments count. Listeners of
    // resultChanged therefore cannot take the signal as proof of a different value.
    model->setResult(std::nullopt);
    model->setResult(std::nullopt);
    EXPECT_EQ(plans, 1);
    EXPECT_EQ(scores, 1);
    EXPECT_EQ(results, 2);
}

TEST_F(OrganizeRunModelTest, AnExcludedPartIsHandedOverEmptyAndEndsSkipped)
{
    model->setPlan(runModelPlan());
    model->setChosen({Part::repair});
    model->setExcluded({runModelPlan().repairs[0].id()});
    // Excluding the only action of the only chosen part does not block the start; the part just
    // runs with nothing to do.
    EXPECT_TRUE(model->canStart());
    EXPECT_TRUE(model->actions(Part::repair).isEmpty());
    runToEnd();
    ASSERT_TRUE(fake.work);
    // This check has to come before the subscript, which would itself insert an empty list for a
    // missing part and so hide the difference between "handed over empty" and "not handed over".
    ASSERT_TRUE(fake.work->actions.contains(Part::repair));
    EXPECT_TRUE(fake.work->actions[Part::repair].isEmpty());
    EXPECT_EQ(fake.work->actions.size(), 1);
    // The scripted result holds no outcome for the repairs, and a part without an outcome ends as
    // skipped.
    EXPECT_EQ(model->state(Part::repair), RunModelState::skipped());
}

// Taking actions out goes by their whole identifier: a "|" in a place or a
// path, or a path that only ends another's, takes nothing else out.
TEST(OrganizeRunModelWithout, KeepsEveryActionWhoseIdentifierIsNotTakenOut)
{
    const auto move = [](const QString& place, const QString& path) {
        Action action;
        action.kind = Action::Kind::move;
        action.place = place;
        action.path = path;
        action.target = QStringLiteral("Eingang/") + path;
        return action;
    };
    // The path "c" of the first and third entries is also the end of "b|c" and "x/c". A comparison
    // by path or by ending would take out several entries where only one is meant.
    const QList<Action> actions{
        move(QStringLiteral("/media/a|b"), QStringLiteral("c")),
        move(QStringLiteral("/media/b"), QStringLiteral("b|c")),
        move(QStringLiteral("/media/a"), QStringLiteral("c")),
        move(QStringLiteral("/media/x"), QStringLiteral("x/c")),
        move(QStringLiteral("/media/x"), QStringLiteral("Lose")),
    };
    const struct {
        const char* name;
        QSet<QString> excluded;
        // Positions in `actions`, in the order in which they must remain.
        QList<int> kept;
    } cases[] = {
        {"nothing taken out", {}, {0, 1, 2, 3, 4}},
        {"a bar in the place", {actions[0].id()}, {1, 2, 3, 4}},
        {"a bar in the path", {actions[1].id()}, {0, 2, 3, 4}},
        {"a path that ends others", {actions[2].id()}, {0, 1, 3, 4}},
        {"two of them", {actions[3].id(), actions[4].id()}, {0, 1, 2}},
        {"an identifier of no action", {QStringLiteral("move|/media/y|c")}, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        QList<Action> expected;
        for (const int i : c.kept)
            expected.append(actions[i]);
        // Lists compare element by element, so this checks the order of the kept actions as well
        // as which ones are kept.
        EXPECT_EQ(OrganizeRunModel::without(actions, c.excluded), expected) << c.name;
    }
}

TEST_F(OrganizeRunModelTest, WithoutTheFolderPartTheWorkKeepsTheLayoutButMakesNothing)
{
    model->setPlan(runModelPlan());
    model->setVolumes({QStringLiteral("/Volumes/SSD")});
    model->setMirror(QStringLiteral("/Volumes/Backup"));
    QSet<Part> chosen = model->chosen();
    chosen.remove(Part::folders);
    model->setChosen(chosen);
    runToEnd({QStringLiteral("/home/u/Bibliothek")}, QStringLiteral("/home/u/Bibliothek"));
    ASSERT_TRUE(fake.work);
    EXPECT_TRUE(fake.ranOffTheGuiThread);
    // The two fields differ: `folders` is what the run shall create and is empty without the
    // folder part, while `keep` still names the layout's folders.
    EXPECT_EQ(fake.work->folders, std::nullopt);
    EXPECT_EQ(fake.work->keep, runModelPlan().folders());
    // Without this line the comparison above would also hold for two empty lists.
    EXPECT_FALSE(fake.work->keep.isEmpty());
    EXPECT_EQ(fake.work->drive, QStringLiteral("/Volumes/SSD"));
    EXPECT_EQ(fake.work->volumes, QStringList{QStringLiteral("/Volumes/SSD")});
    EXPECT_EQ(fake.work->mirror, QStringLiteral("/Volumes/Backup"));
    EXPECT_EQ(fake.work->library, QStringLiteral("/home/u/Bibliothek"));
    EXPECT_EQ(fake.work->protectedPaths, QStringList{QStringLiteral("/home/u/Bibliothek")});
    EXPECT_EQ(model->state(Part::folders), RunModelState::skipped());
    // The roots, sorted: the action places, the drive (for the repairs) and
    // the mirror folder.
    ASSERT_EQ(asked.size(), 1);
    // The drive is the place of one repair and two moves but is listed once. Sorting goes by
    // character code, so the capital "V" of "/Volumes" comes before the small "h" of "/home".
    EXPECT_EQ(asked[0],
              (QStringList{QStringLiteral("/Volumes/Backup"), QStringLiteral("/Volumes/SSD"),
                           QStringLiteral("/home/u/Bibliothek")}));
}

TEST_F(OrganizeRunModelTest, RefusedAccessChangesNothing)
{
    model->setPlan(runModelPlan());
    bool finished = false;
    int changes = 0;
    QObject::connect(model.get(), &OrganizeRunModel::statesChanged, [&changes] { ++changes; });
    // An empty optional is the refusal. The start must end there: no state set, no engine called
    // and no finish callback.
    model->start(
        {}, std::nullopt, [](const QStringList&) { return std::optional<QStringList>(); },
        [&finished] { finished = true; });
    EXPECT_FALSE(model->isRunning());
    EXPECT_TRUE(model->states().isEmpty());

    // In a confined run a folder that cannot be written is asked for; a
    // closed panel answers none.
    const QString drive = folder(QStringLiteral("Platte"));
    Plan onDisk;
    onDisk.repairs = {runModelAction(Action::Kind::trash, drive, QStringLiteral("Alt"))};
    model->setPlan(onDisk);
    sandboxed(true);
    // Only a folder that cannot be written leads to a question, so without this entry the panel
    // would not be asked and the test would not reach the refusal.
    readOnly.insert(drive);
    ScriptedPanel panel;
    FolderAccess::shared().setPicker(panel.picker());
    model->start({}, std::nullopt, OrganizeCleanupLog::writeAccess(), [&finished] { finished = true; });
    // The picker belongs to a shared object, while the panel is local to this test. It has to be
    // taken out again before the panel goes out of scope.
    FolderAccess::shared().setPicker({});
    // Shows that the start was refused by way of the panel and did not stop for some other reason
    // before it.
    EXPECT_FALSE(panel.asked.isEmpty());
    EXPECT_FALSE(model->isRunning());
    EXPECT_TRUE(model->states().isEmpty());
    // Gives a callback that might be waiting in the event queue the chance to arrive; without this
    // the check that none came would prove little.
    QCoreApplication::processEvents();
    EXPECT_FALSE(finished);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(fake.work);
}

TEST_F(OrganizeRunModelTest, AfterStartEveryPartWaitsAndTheScoreFollowsTheProgress)
{
    model->setPlan(runModelPlan());
    model->setChosen({Part::repair, Part::sort});
    model->setStartScore(40);
    fake.hold = true;
    fake.reports = {{Part::repair, RunModelState::done()}, {Part::sort, RunModelState::running(1, 4)}};
    bool done = false;
    model->start({}, std::nullopt, granting(), [&done] { done = true; });
    EXPECT_TRUE(model->isRunning());
    // All ten parts get a state, not just the two chosen ones, and all begin as waiting.
    ASSERT_EQ(model->states().size(), 10);
    for (const Part part : kelvast::OrganizeRun::allParts())
        EXPECT_EQ(model->state(part), RunModelState::waiting());
    EXPECT_EQ(model->liveScore(), 40);
    // A second start while running does nothing.
    model->start({}, std::nullopt, granting(), {});
    // One request for access in total: the second start returned before it got as far as asking.
    EXPECT_EQ(asked.size(), 1);

    ASSERT_TRUE(waitFor([this] { return fake.reported.load(); }));
    ASSERT_TRUE(waitFor([this] { return model->state(Part::sort) == RunModelState::running(1, 4); }));
    // The average over the chosen parts: the repairs count 1, the sorting 1 of 4 or 0.25, and 1.25
    // / 2 is 0.625.
    EXPECT_DOUBLE_EQ(model->progress(), 0.625);
    // The start score plus the covered share of the way to 100: 40 + 60 × 0.625 = 77.5, shown
    // without the fraction as 77.
    EXPECT_EQ(model->liveScore(), 77);
    // The first number of the running report picks the action, counted from 1, so this is the
    // plan's first move. The total in the report need not match the number of moves in the plan.
    EXPECT_EQ(model->current(), QStringLiteral("Fotos/2026/Alpen → Bibliothek/2026/Alpen"));
    fake.hold = false;
    ASSERT_TRUE(waitFor([&done] { return done; }));
    EXPECT_FALSE(model->isRunning());
}

TEST_F(OrganizeRunModelTest, TheScoreWhileRunningStopsAt99AndTheResultDecidesAfterwards)
{
    model->setPlan(runModelPlan());
    model->setChosen({Part::repair});
    model->setStartScore(40);
    fake.hold = true;
    fake.reports = {{Part::repair, RunModelState::done()}};
    bool done = false;
    model->start({}, std::nullopt, granting(), [&done] { done = true; });
    ASSERT_TRUE(waitFor([this] { return model->state(Part::repair) == RunModelState::done(); }));
    EXPECT_DOUBLE_EQ(model->progress(), 1.0);
    // By progress alone this would be 40 + 60 × 1.0 = 100. The cap keeps 100 for a run that has
    // ended with its result.
    EXPECT_EQ(model->liveScore(), 99);
    fake.hold = false;
    ASSERT_TRUE(waitFor([&done] { return done; }));
    EXPECT_EQ(model->liveScore(), 100);

    Result skipped;
    skipped.outcome.skipped = {Skipped{runModelPlan().repairs[0], QStringLiteral("Nicht mehr da.")}};
    model->setResult(skipped);
    // One skipped entry is enough to keep the finished run from 100. A start score that was
    // already 100 is not lowered by it, as the next lines show.
    EXPECT_EQ(model->liveScore(), 99);
    model->setStartScore(100);
    EXPECT_EQ(model->liveScore(), 100);
}

TEST_F(OrganizeRunModelTest, TheCurrentLineShowsShortPaths)
{
    // Of five pieces the last three remain. In the second example the empty pieces between double
    // slashes and at the end drop out, and the short form has no leading slash.
    EXPECT_EQ(OrganizeRunModel::shortPath(QStringLiteral("/Volumes/SSD/Fotos/2026/Alpen")),
              QStringLiteral("Fotos/2026/Alpen"));
    EXPECT_EQ(OrganizeRunModel::shortPath(QStringLiteral("//a//b/")), QStringLiteral("a/b"));
    model->setPlan(runModelPlan());
    model->setChosen({Part::sort});
    fake.hold = true;
    // Without a target the path alone; a report without text (before the
    // first action, or out of range) leaves the line.
    fake.reports = {{Part::sort, RunModelState::running(2, 2)},
                    {Part::sort, RunModelState::running(0, 2)},
                    {Part::sort, RunModelState::running(5, 2)}};
    bool done = false;
    model->start({}, std::nullopt, granting(), [&done] { done = true; });
    // Reports arrive in order, so once the last one shows, the earlier two have been handled too
    // and the line below has really survived both.
    ASSERT_TRUE(waitFor([this] { return model->state(Part::sort) == RunModelState::running(5, 2); }));
    EXPECT_EQ(model->current(), QStringLiteral("Alpen.jpg"));
    fake.hold = false;
    ASSERT_TRUE(waitFor([&done] { return done; }));
    // The line stays after the run.
    EXPECT_EQ(model->current(), QStringLiteral("Alpen.jpg"));
}

TEST_F(OrganizeRunModelTest, FinalStatesFollowTheResultNotTheLastReport)
{
    model->setPlan(runModelPlan());
    // Both parts report done, but only the repairs get an outcome in the result, so the sorting
    // ends as skipped despite its last report.
    fake.reports = {{Part::sort, RunModelState::done()}, {Part::repair, RunModelState::done()}};
    Outcome allSkipped;
    // An outcome in which everything was skipped still counts as done for the part's state; what
    // decides is that the result holds an outcome for it.
    allSkipped.skipped = {Skipped{runModelPlan().repairs[0], QStringLiteral("Geschützt.")}};
    fake.result.parts.insert(Part::repair, allSkipped);
    // The folder part has no outcome of its own; its final state comes from this count.
    fake.result.created = 3;
    runToEnd();
    ASSERT_TRUE(fake.work);
    EXPECT_TRUE(fake.work->folders.has_value());
    EXPECT_EQ(model->state(Part::folders), RunModelState::done());
    EXPECT_EQ(model->state(Part::repair), RunModelState::done());
    EXPECT_EQ(model->state(Part::sort), RunModelState::skipped());
    EXPECT_EQ(model->state(Part::mirror), RunModelState::skipped());
    EXPECT_EQ(model->result(), fake.result);
}

TEST_F(OrganizeRunModelTest, LateReportsAreDroppedButLateCheckpointsAreSaved)
{
    model->setPlan(runModelPlan());
    const Action move = runModelPlan().moves[0];
    Outcome first;
    // The protocol's file name comes from this time in UTC, with dashes in place of the colons:
    // 09:26:53 becomes "09-26-53Z". A fixed date makes the name predictable.
    first.date = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53), Qt::UTC);
    first.done = {runModelDone(move)};
    fake.checkpoints = {first};
    // Checkpoint and final result carry the same date, so both saves go to the same file and one
    // protocol is left.
    fake.result.outcome = first;
    runToEnd();
    EXPECT_EQ(protocols(), QStringList{QStringLiteral("2026-03-14T09-26-53Z.json")});

    // Emptied so that a file found further down can only come from the late checkpoint.
    QDir(OrganizeCleanupLog::folder()).removeRecursively();
    const QMap<Part, RunModelState> ended = model->states();
    kelvast::OrganizeRun::Progress progress;
    kelvast::OrganizeRun::Checkpoint checkpoint;
    {
        // The handlers are copied under the lock and called after it is released, in the same way
        // the engine calls them.
        QMutexLocker locker(&fake.mutex);
        progress = fake.progress;
        checkpoint = fake.checkpoint;
    }
    progress(Part::sort, RunModelState::running(1, 2));
    checkpoint(first);
    QCoreApplication::processEvents();
    EXPECT_EQ(model->states(), ended);
    EXPECT_EQ(protocols(), QStringList{QStringLiteral("2026-03-14T09-26-53Z.json")});
}

TEST_F(OrganizeRunModelTest, TheRunKeepsTheModelUntilItsEnd)
{
    model->setPlan(runModelPlan());
    fake.hold = true;
    // A weak pointer, here and in the callback below, because a captured shared pointer would keep
    // the model alive by itself and the test would prove nothing.
    std::weak_ptr<OrganizeRunModel> watched = model;
    bool done = false;
    model->start({}, std::nullopt, granting(), [&done, watched] {
        done = true;
        EXPECT_FALSE(watched.expired());
    });
    // Drops the fixture's reference while the engine is held, so from here on only the run can
    // keep the model alive. The fixture's TearDown does not touch the model and copes with the
    // empty pointer.
    model.reset();
    EXPECT_FALSE(watched.expired());
    fake.hold = false;
    ASSERT_TRUE(waitFor([&done] { return done; }));
    // Waited for rather than checked at once, because the run may let go of the model only some
    // time after the finish callback.
    ASSERT_TRUE(waitFor([&watched] { return watched.expired(); }));
}

TEST_F(OrganizeRunModelTest, TheTakeBackHappensOnceAndNeedsAResult)
{
    int asks = 0;
    const OrganizeRunModel::Access counting = [&asks](const QStringList& roots) -> std::optional<QStringList> {
        ++asks;
        return roots;
    };
    model->undoAll(counting);
    // Without a result there is nothing to take back, and the model does not even ask for access.
    EXPECT_EQ(asks, 0);

    const QString place = folder(QStringLiteral("Platte"));
    QDir().mkpath(place + QStringLiteral("/Neu"));
    // The take-back works on the disk, so the file must really lie where the move is said to have
    // put it, in "Neu", while "bild.jpg" directly under the place is still free.
    QFile file(place + QStringLiteral("/Neu/bild.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("bild");
    file.close();
    const Action move =
        runModelAction(Action::Kind::move, place, QStringLiteral("bild.jpg"), QStringLiteral("Neu/bild.jpg"));
    Result result;
    result.outcome.done = {runModelDone(move, place + QStringLiteral("/Neu/bild.jpg"))};
    model->setResult(result);

    // Refused access: nothing happens, a later take-back may still come.
    model->undoAll([](const QStringList&) { return std::optional<QStringList>(); });
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->undone());

    model->undoAll(counting);
    // Once undone() holds a value the take-back is used up: the next call returns before it asks
    // for access. The result itself stays as it was.
    ASSERT_TRUE(waitFor([this] { return model->undone().has_value(); }));
    EXPECT_EQ(asks, 1);
    EXPECT_TRUE(QFile::exists(place + QStringLiteral("/bild.jpg")));
    model->undoAll(counting);
    QCoreApplication::processEvents();
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(model->result(), result);
}

TEST_F(OrganizeRunModelTest, RelocationsNeedAResultAndALibrary)
{
    // Without a result the answer is an empty relocation, and further down the same holds for a
    // missing library, so callers need no separate error case.
    EXPECT_EQ(model->relocation(QStringLiteral("/lib")), kelvast::OrganizeRelocation());
    Result result;
    result.outcome.done = {runModelDone(
        runModelAction(Action::Kind::move, QStringLiteral("/lib"), QStringLiteral("a"), QStringLiteral("b")),
        QStringLiteral("/lib/b"))};
    model->setResult(result);
    EXPECT_EQ(model->relocation(std::nullopt), kelvast::OrganizeRelocation());
    EXPECT_FALSE(model->relocation(QStringLiteral("/lib")).moves.isEmpty());
}

// ---- the sentences of the parts --------------------------------------------

namespace detail_organizerunmodeltest {

// One row of the table below: `fill` turns an empty Result into the case, `expected` is the full
// sentence for `part`, and `name` appears in the message when a row fails.
struct RunModelSentence {
    const char* name;
    Part part;
    std::function<void(Result&)> fill;
    QString expected;
};

// `files` stays unset unless given. The copy rows set it because their sentence adds up the files
// of all entries, not the entries: 1000 and 500 give "1.500".
Done runModelDoneKind(Action::Kind kind, const QString& path, std::optional<qint64> files = std::nullopt)
{
    Done done = runModelDone(runModelAction(kind, QStringLiteral("/p"), path));
    done.files = files;
    return done;
}

Skipped runModelSkipped()
{
    return Skipped{runModelAction(Action::Kind::trash, QStringLiteral("/p"), QStringLiteral("x")),
                   QStringLiteral("Geht nicht.")};
}

} // namespace detail_organizerunmodeltest

TEST_F(OrganizeRunModelTest, EachPartHasItsSentence)
{
    // Part, entries and count are captured by value, since the returned function runs only after
    // this call and its arguments are gone.
    const auto outcome = [](Part part, QList<Done> done, int skipped = 0) {
        return [part, done, skipped](Result& result) {
            Outcome made;
            made.done = done;
            for (int i = 0; i < skipped; ++i)
                made.skipped.append(runModelSkipped());
            result.parts.insert(part, made);
        };
    };
    Done emptyFolder = runModelDoneKind(Action::Kind::trash, QStringLiteral("leer"));
    // This mark makes the repair sentence count the entry as an empty folder instead of as a file
    // in the trash.
    emptyFolder.action.junk = kelvast::OrganizeJunk::Kind::emptyFolders;
    QList<Done> threeEmpty;
    for (int i = 0; i < 3; ++i) {
        Done one = emptyFolder;
        // Each entry gets its own path, because the same action given twice counts as one moved
        // folder in several sentences below.
        one.action.path = QStringLiteral("leer%1").arg(i);
        threeEmpty.append(one);
    }
    const Done folderMove = runModelDoneKind(Action::Kind::move, QStringLiteral("Ordner"));
    Done catalogA = runModelDoneKind(Action::Kind::move, QStringLiteral("k1"));
    // Catalogs are counted by the folder below "Lightroom/Katalog", not by entry. This one and the
    // next both lie in "A", the second with a leading slash, so together with "B" the three moves
    // make two catalogs.
    catalogA.action.target = QStringLiteral("Lightroom/Katalog/A/a.lrcat");
    Done catalogA2 = runModelDoneKind(Action::Kind::move, QStringLiteral("k2"));
    catalogA2.action.target = QStringLiteral("/Lightroom/Katalog/A/Previews");
    Done catalogB = runModelDoneKind(Action::Kind::move, QStringLiteral("k3"));
    catalogB.action.target = QStringLiteral("Lightroom/Katalog/B");

    const QString fileNow = folder(QStringLiteral("sortiert")) + QStringLiteral("/bild.jpg");
    {
        // The inner block closes the file again; the empty file it leaves is enough, as only its
        // kind matters.
        QFile file(fileNow);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Done sortedFile = runModelDoneKind(Action::Kind::move, QStringLiteral("bild.jpg"));
    // The sort sentence looks at what lies at `now`. A file there counts as a file, while a
    // folder, a place where nothing is left and any merging move count as folders. The four
    // entries thus give three folders and one file.
    sortedFile.now = fileNow;
    Done sortedFolder = runModelDoneKind(Action::Kind::move, QStringLiteral("A"));
    sortedFolder.now = tempPath(QStringLiteral("sortiert"));
    Done sortedGone = runModelDoneKind(Action::Kind::move, QStringLiteral("B"));
    sortedGone.now = tempPath(QStringLiteral("weg"));
    Done merged = runModelDoneKind(Action::Kind::move, QStringLiteral("C"));
    merged.now = fileNow;
    merged.action.merges = true;

    // For the folder part an untouched Result means skipped, while a count of 0 means the folders
    // were already there, and a failure wins over any count. Created folders and copied files are
    // grouped as "1.500", the count of skipped entries stays a plain "1500".
    const QList<RunModelSentence> cases = {
        {"folders failed", Part::folders,
         [](Result& r) {
             r.createFailed = true;
             r.created = 4;
         },
         "Anlegen ging nicht."},
        {"folders skipped", Part::folders, [](Result&) {}, "Übersprungen."},
        {"folders existed", Part::folders, [](Result& r) { r.created = 0; }, "Die Ordner gab es schon."},
        {"folders one", Part::folders, [](Result& r) { r.created = 1; }, "1 Ordner angelegt."},
        {"folders grouped", Part::folders, [](Result& r) { r.created = 1500; }, "1.500 Ordner angelegt."},
        {"no outcome", Part::trash, [](Result&) {}, "Übersprungen."},
        {"copy 12", Part::copy, outcome(Part::copy, {runModelDoneKind(Action::Kind::copy, "a", 12)}),
         "12 Aufnahmen kopiert und geprüft."},
        {"copy 1 and two skipped", Part::copy, outcome(Part::copy, {runModelDoneKind(Action::Kind::copy, "a", 1)}, 2),
         "1 Aufnahme kopiert und geprüft. 2 Einträge blieben liegen."},
        {"copy grouped, skipped plain", Part::copy,
         outcome(Part::copy,
                 {runModelDoneKind(Action::Kind::copy, "a", 1000), runModelDoneKind(Action::Kind::copy, "b", 500)},
                 1500),
         "1.500 Aufnahmen kopiert und geprüft. 1500 Einträge blieben liegen."},
        {"repair nothing", Part::repair, outcome(Part::repair, {}, 1), "Nichts zu tun. 1 Eintrag blieb liegen."},
        {"repair three pieces", Part::repair,
         outcome(Part::repair,
                 QList<Done>{runModelDoneKind(Action::Kind::trashDuplicate, "d1"),
                             runModelDoneKind(Action::Kind::trashDuplicate, "d2"), folderMove, folderMove}
                     + threeEmpty),
         "2 Dateien im Papierkorb, 1 Ordner an ihrem Platz, 3 leere Ordner weg."},
        {"repair one empty folder", Part::repair, outcome(Part::repair, {emptyFolder}), "1 leerer Ordner weg."},
        {"mac", Part::mac, outcome(Part::mac, {runModelDoneKind(Action::Kind::trashDuplicate, "m")}),
         "1 Datei im Papierkorb, " + kelvast::GermanFormat::bytes(0) + ". Jede liegt geprüft auf der Platte."},
        {"trash", Part::trash,
         outcome(Part::trash,
                 {runModelDoneKind(Action::Kind::trash, "t1"), runModelDoneKind(Action::Kind::trash, "t2")}),
         "2 Einträge im Papierkorb, " + kelvast::GermanFormat::bytes(0) + "."},
        {"catalogs two", Part::catalogs, outcome(Part::catalogs, {catalogA, catalogA2, catalogB}),
         "2 Kataloge liegen unter Lightroom/Katalog."},
        {"catalogs one", Part::catalogs, outcome(Part::catalogs, {catalogA}),
         "1 Katalog liegt unter Lightroom/Katalog."},
        {"library one action twice", Part::library, outcome(Part::library, {folderMove, folderMove}),
         "1 Ordner umgezogen."},
        {"library with twins", Part::library,
         outcome(Part::library,
                 {folderMove, runModelDoneKind(Action::Kind::trashDuplicate, "d1"),
                  runModelDoneKind(Action::Kind::trashDuplicate, "d2")}),
         "1 Ordner umgezogen, 2 Doppelte im Papierkorb."},
        {"sort folders before files", Part::sort, outcome(Part::sort, {sortedFile, sortedFolder, sortedGone, merged}),
         "3 Ordner und 1 Datei einsortiert."},
        {"sort nothing", Part::sort, outcome(Part::sort, {}), "Nichts einsortiert."},
        {"notes", Part::notes, outcome(Part::notes, {runModelDoneKind(Action::Kind::note, "n")}),
         "1 Ordner mit Notiz angelegt. Die Aufnahmen bleiben in OneDrive."},
        {"mirror", Part::mirror,
         outcome(Part::mirror, {folderMove, folderMove, runModelDoneKind(Action::Kind::move, "x")}),
         "Backup: 2 Ordner nachgezogen."},
    };
    for (const RunModelSentence& sentence : cases) {
        // Each row starts from an empty Result, so nothing from the row before can slip into its
        // sentence.
        Result result;
        sentence.fill(result);
        model->setResult(result);
        EXPECT_EQ(model->detail(sentence.part), sentence.expected) << sentence.name;
    }
}

TEST_F(OrganizeRunModelTest, TheMirrorSentenceTellsWhetherOneDriveFollows)
{
    Plan plan;
    plan.library = {
        runModelAction(Action::Kind::move, QStringLiteral("/lib"), QStringLiteral("a"), QStringLiteral("b"))};
    model->setPlan(plan);
    model->setResult(Result());
    EXPECT_EQ(model->detail(Part::mirror), QStringLiteral("Übersprungen."));
    // The result set above stays in place; the sentence changes because detail() also looks at the
    // current settings. A following cloud gives the mirror a sentence even without an outcome, as
    // long as the part is chosen.
    model->setFollowsCloud(true);
    EXPECT_EQ(model->detail(Part::mirror), QStringLiteral("OneDrive zieht beim nächsten Abgleich nach."));
    model->setChosen({Part::library});
    EXPECT_EQ(model->detail(Part::mirror), QStringLiteral("Übersprungen."));
    model->setChosen({Part::mirror});
    // With both an outcome and a following cloud the two sentences are joined, the backup first.
    Result withMirror;
    Outcome mirrored;
    mirrored.done = {runModelDoneKind(Action::Kind::move, QStringLiteral("a"))};
    withMirror.parts.insert(Part::mirror, mirrored);
    model->setResult(withMirror);
    EXPECT_EQ(model->detail(Part::mirror),
              QStringLiteral("Backup: 1 Ordner nachgezogen. OneDrive zieht beim nächsten Abgleich nach."));
}

} // namespace quorvel::testing
