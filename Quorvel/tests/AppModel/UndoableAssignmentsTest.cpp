// The undoable assignment actions over the real assignment service with the
// personal store of a library in a temporary folder (and a team project's
// store): each action's toast or status line, its undo step and what its
// undo and redo write back.

#include "Quorvel/tests/SidebarTestSupport.h"

#include "tasks/LocalMetadataStore.h"
#include "team/ProjectLayout.h"
#include "team/TeamProjectState.h"
#include "team/TeamRepository.h"

#include <QDir>
#include <QUndoStack>

namespace quorvel::testing {

namespace detail_undoableassignmentstest {

using kelvast::tasks::Assignment;
using kelvast::tasks::BriefingCover;
using kelvast::tasks::BriefingCrop;

// The result of make is dereferenced without a check, so the text must be a path that
// RelativePath::make accepts. The tests pass only fixed literals such as "2026/Alpen/A.jpg".
kelvast::RelativePath assignmentFile(const char* text)
{
    return *kelvast::RelativePath::make(QString::fromUtf8(text));
}

/// A team service with one project whose store lies in a temporary folder.
class StoreTeam : public SetTeam {
public:
    using SetTeam::SetTeam;
    // Gives null until a test assigns store. After that each call builds a new TeamRepository, but
    // all of them share the one store, so what one repository writes another can read. The layout
    // is derived from the root of the connection asked for.
    std::shared_ptr<const kelvast::team::TeamRepository>
    repository(const kelvast::team::TeamConnection& connection) const override
    {
        if (!store)
            return nullptr;
        return std::make_shared<kelvast::team::TeamRepository>(store, kelvast::team::ProjectLayout(connection.root));
    }
    // The connection is ignored: every project gets the same state object, which is enough while a
    // test connects a single project.
    std::shared_ptr<const kelvast::team::TeamProjectState> state(const kelvast::team::TeamConnection&) const override
    {
        return projectState;
    }
    std::shared_ptr<const kelvast::team::TeamMetadataStore> store;
    std::shared_ptr<kelvast::team::TeamProjectState> projectState = std::make_shared<kelvast::team::TeamProjectState>();
};

// Puts a StoreTeam behind the model in place of the team service the base would make, and keeps a
// typed pointer to it so that a test can assign its store after the model has been built.
class StoreTeamServices : public SidebarServices {
public:
    using SidebarServices::SidebarServices;
    // The caller takes ownership of the service. Both team, which comes from the base, and
    // storeTeam are plain pointers to the same object and are valid only as long as that owner
    // keeps it.
    std::unique_ptr<quorvel::TeamService> makeTeam(kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<StoreTeam>(oneDrive);
        team = made.get();
        storeTeam = made.get();
        return made;
    }
    // Null until makeTeam has run; not owned here.
    StoreTeam* storeTeam = nullptr;
};

} // namespace detail_undoableassignmentstest

using namespace detail_undoableassignmentstest;

// Replaces the model of the base fixture with one running on StoreTeamServices and its own undo
// stack. Tests act through the model, then compare three views: the undo stack, the service's
// entry (current) and the record read back from the store (stored).
class UndoableAssignmentsTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        // The model works with a plain pointer to its services, so it has to go before services is
        // replaced below; otherwise it would be left pointing at a destroyed object.
        model.reset();
        auto made = std::make_unique<StoreTeamServices>(arrangementFile());
        // The typed pointer is taken before the move, because services no longer shows the
        // concrete type afterwards.
        team = made.get();
        services = std::move(made);
        model = std::make_unique<AppModel>(services.get());
        // Steps land on the fixture's stack, so tests can count them and drive undo and redo
        // directly.
        model->setUndoManager(&undo);
        library = tempPath(QStringLiteral("Bibliothek"));
        QDir().mkpath(library);
        service().setLibrary(library);
        // Setting the library does not mean its assignments have been read yet. Waiting for the
        // solo scope gives every test a loaded service to start from, and a timeout here is fatal,
        // so the test body does not run.
        ASSERT_TRUE(waitFor([this] { return service().readScopes().contains(AssignmentScope::solo()); }));
    }

    AssignmentService& service() { return model->assignments(); }

    /// Stores a new assignment in the scope and returns its id.
    QUuid add(const QString& title, AssignmentStatus status = AssignmentStatus::idea,
              AssignmentScope scope = AssignmentScope::solo(), const std::function<void(Assignment&)>& fill = {})
    {
        // A fixed creation time keeps the records independent of the clock.
        Assignment made(QUuid::createUuid(), title, kelvast::tasks::AssignmentFormat::photo,
                        QDateTime::fromSecsSinceEpoch(1'780'000'000, QTimeZone::utc()));
        made.status = status;
        // Runs after the status is set, so fill sees the finished basics and may override any of
        // them, the status included.
        if (fill)
            fill(made);
        // A failed create is recorded as a test failure, but the id is still returned and the test
        // goes on.
        EXPECT_EQ(futureError(service().create(made, scope)), std::nullopt);
        return made.id;
    }
    // The assignment as the service holds it in memory, which can differ from the store while a
    // write is under way. A missing id records a failure and yields a default assignment, so the
    // comparison that follows fails too instead of crashing.
    Assignment current(const QUuid& id)
    {
        const std::optional<AssignmentEntry> entry = service().entry(id);
        EXPECT_TRUE(entry);
        return entry ? entry->assignment : Assignment();
    }
    /// The record as its store holds it now.
    Assignment stored(const QUuid& id)
    {
        // Only the solo scope is searched, so an id from a team project would end in "not stored".
        const auto repository = service().repository(AssignmentScope::solo());
        EXPECT_TRUE(repository);
        for (const auto& a : repository->loadAll().assignments)
            if (a.value.id == id)
                return a.value;
        ADD_FAILURE() << "not stored";
        return Assignment();
    }
    QString toast() const { return toastLine(*model); }
    /// Takes the store away under the service: every later write fails.
    void breakStore() { ASSERT_TRUE(QDir(*service().soloRoot()).removeRecursively()); }

    QUndoStack undo;
    QString library;
    // Owned by services; kept for its concrete type, through which tests reach storeTeam.
    StoreTeamServices* team = nullptr;
};

// Runs five actions through three outcomes each. On success the action adds one named step. On
// failure it adds none and reports in one place, as failsAsToast says. For an id nobody knows it
// stays silent.
TEST_F(UndoableAssignmentsTest, EachActionConfirmsOrReportsAndRegistersOnlyOnSuccess)
{
    enum class Outcome { success, failure, unknown };
    const struct {
        const char* action;
        std::function<QFuture<void>(AppModel&, const QUuid&)> run;
        const char* name;
        // Expected text from toastLine: symbol, message and, where the toast offers it, "undo",
        // joined by " | ". Empty means that success shows no toast, as with the named change.
        const char* toast;
        /// Failures show as an error toast (true) or on the status line.
        bool failsAsToast;
    } cases[]{
        {"status", [](AppModel& m, const QUuid& id) { return m.setStatus(AssignmentStatus::planned, id); },
         "Stand ändern", "arrow.right.circle | „Reel Alpen“ · Geplant | undo", true},
        {"archive", [](AppModel& m, const QUuid& id) { return m.archive(id); }, "Archivieren",
         "archivebox | „Reel Alpen“ archiviert | undo", false},
        {"trash", [](AppModel& m, const QUuid& id) { return m.trash(id); }, "Löschen",
         "trash | „Reel Alpen“ gelöscht | undo", true},
        {"material",
         [](AppModel& m, const QUuid& id) {
             return m.assignmentChanges().removeMaterial(assignmentFile("2026/Alpen/A.jpg"), id);
         },
         "Verweis entfernen", "minus.circle | Verweis entfernt · die Datei bleibt | undo", false},
        {"change",
         [](AppModel& m, const QUuid& id) {
             // changeAssignment reports a bool; converting to QFuture<void> drops it so that this
             // row fits the common signature of run.
             return QFuture<void>(
                 m.changeAssignment(id, QStringLiteral("Titel ändern"),
                                    [](Assignment& a, const QString&) { a.title = QStringLiteral("X"); }));
         },
         "Titel ändern", "", false},
    };
    for (const auto& c : cases) {
        // The order matters for the store: the failure round removes its folder, and the add of
        // the unknown round and of the next action must succeed again afterwards, which add itself
        // checks.
        for (const Outcome outcome : {Outcome::success, Outcome::failure, Outcome::unknown}) {
            SCOPED_TRACE(std::string(c.action) + " " + std::to_string(int(outcome)));
            // The file is listed for the "material" row, which needs something to remove; the
            // other rows do not depend on it. The record is created before the store is broken, so
            // only the action itself can fail.
            const QUuid id = add(QStringLiteral("Reel Alpen"), AssignmentStatus::idea, AssignmentScope::solo(),
                                 [](Assignment& a) { a.material = {assignmentFile("2026/Alpen/A.jpg")}; });
            if (outcome == Outcome::failure)
                breakStore();
            // Toast and status line are both cleared after the setup, so whatever shows up later
            // comes from the action under test.
            model->windowState().setToast(std::nullopt);
            service().setMessage(std::nullopt);
            // The stack is shared by all rounds and grows with each success, so steps are compared
            // with this count and not with zero. The second action, for example, starts at 1 and
            // must end at 2.
            const int steps = undo.count();

            const QFuture<void> done = c.run(*model, outcome == Outcome::unknown ? QUuid::createUuid() : id);
            // Holds for all three outcomes: a failed write does not surface as an error of the
            // future, only in the toast or on the status line.
            EXPECT_EQ(futureError(done), std::nullopt);

            if (outcome == Outcome::success) {
                EXPECT_EQ(toast(), QString::fromUtf8(c.toast));
                EXPECT_EQ(undo.count(), steps + 1);
                EXPECT_EQ(undo.undoText(), QString::fromUtf8(c.name));
                EXPECT_EQ(service().message(), std::nullopt);
            } else if (outcome == Outcome::failure) {
                EXPECT_EQ(undo.count(), steps);
                // Only one of the two channels may be used: status and trash fail with an error
                // toast, while archive, material and the named change leave the toast empty and
                // fill the status line.
                if (c.failsAsToast) {
                    ASSERT_TRUE(model->windowState().toast());
                    EXPECT_EQ(model->windowState().toast()->symbol, QStringLiteral("exclamationmark.circle"));
                    EXPECT_FALSE(model->windowState().toast()->text.isEmpty());
                    // Nothing was changed, so the error toast must not offer an undo.
                    EXPECT_FALSE(model->windowState().toast()->canUndo);
                } else {
                    EXPECT_EQ(toast(), QString());
                    ASSERT_TRUE(service().message());
                    EXPECT_FALSE(service().message()->isEmpty());
                }
            } else {
                EXPECT_EQ(toast(), QString());
                EXPECT_EQ(undo.count(), steps);
                EXPECT_EQ(service().message(), std::nullopt);
            }
        }
    }
}

TEST_F(UndoableAssignmentsTest, ARefusedStatusChangeKeepsItsReasonOnTheStatusLine)
{
    // Each row names a start, a target refused from there with its reason, and a status that can
    // be reached from the same start. The allowed one proves that the record is still usable after
    // the refusal.
    const struct {
        AssignmentStatus from;
        AssignmentStatus to;
        QString reason;
        AssignmentStatus allowed;
    } cases[]{
        {AssignmentStatus::posted, AssignmentStatus::planned,
         QStringLiteral("Von „Gepostet“ geht es nicht direkt zu „Geplant“."), AssignmentStatus::readyToPost},
        {AssignmentStatus::inProgress, AssignmentStatus::review, QStringLiteral("Abnahme gibt es nur im Team."),
         AssignmentStatus::planned},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        // The record is created directly in its starting status, so no earlier transition adds
        // steps or messages.
        const QUuid id = add(QStringLiteral("Reel"), c.from);
        model->windowState().setToast(std::nullopt);
        service().setMessage(std::nullopt);
        const int steps = undo.count();
        EXPECT_EQ(futureError(model->setStatus(c.to, id)), std::nullopt);
        // Said in the toast and kept where it stays readable.
        ASSERT_TRUE(model->windowState().toast());
        EXPECT_EQ(model->windowState().toast()->text, c.reason);
        // Unlike the store failure of a status change in the test above, where only the toast is
        // checked, a refusal by the rules must appear in both places with the same wording.
        EXPECT_EQ(service().message(), std::optional<QString>(c.reason));
        EXPECT_EQ(undo.count(), steps);
        // The refusal must leave the assignment itself untouched, not just the undo stack.
        EXPECT_EQ(current(id).status, c.from);
        // The next change that goes through clears it.
        EXPECT_EQ(futureError(model->setStatus(c.allowed, id)), std::nullopt);
        EXPECT_EQ(current(id).status, c.allowed);
        EXPECT_EQ(service().message(), std::nullopt);
    }
}

TEST_F(UndoableAssignmentsTest, AStatusChangeUndoesAndRedoesWithFeedbackAtOnce)
{
    const QUuid id = add(QStringLiteral("Reel"));
    // The status it has already: nothing at all.
    EXPECT_EQ(futureError(model->setStatus(AssignmentStatus::idea, id)), std::nullopt);
    // GoogleTest builds a new fixture for each test, so the stack starts empty and plain counts
    // are enough here.
    EXPECT_EQ(undo.count(), 0);
    EXPECT_FALSE(model->windowState().toast());

    EXPECT_EQ(futureError(model->setStatus(AssignmentStatus::planned, id)), std::nullopt);
    EXPECT_EQ(stored(id).status, AssignmentStatus::planned);
    undo.undo();
    // The feedback shows before the store answers.
    EXPECT_EQ(toast(), QStringLiteral("arrow.uturn.backward | Widerrufen: Stand ändern"));
    // QUndoStack::undo returns nothing to wait on, so the write behind it is awaited by polling
    // the service before the store is read.
    EXPECT_TRUE(waitFor([&] { return current(id).status == AssignmentStatus::idea; }));
    EXPECT_EQ(stored(id).status, AssignmentStatus::idea);
    undo.redo();
    EXPECT_EQ(toast(), QStringLiteral("arrow.uturn.forward | Wiederholt: Stand ändern"));
    EXPECT_TRUE(waitFor([&] { return current(id).status == AssignmentStatus::planned; }));

    // A refused undo replaces the feedback with the error toast.
    breakStore();
    undo.undo();
    EXPECT_TRUE(waitFor([&] {
        return model->windowState().toast()
            && model->windowState().toast()->symbol == QStringLiteral("exclamationmark.circle");
    }));
    // QUndoStack::count includes steps already undone, so 1 means that the refused step was not
    // dropped from the stack.
    EXPECT_EQ(undo.count(), 1);
}

TEST_F(UndoableAssignmentsTest, TheTrashUndoRestoresIntoTheScopeItCameFrom)
{
    // Must outlive the whole loop: the folder with the team's records is deleted when this object
    // goes out of scope.
    QTemporaryDir teamDir;
    ASSERT_TRUE(teamDir.isValid());
    // Assigned before the connection is announced, because repository returns null for a project
    // as long as there is no store.
    team->storeTeam->store = std::make_shared<kelvast::tasks::LocalMetadataStore>(teamDir.path());
    kelvast::team::TeamConnection connection;
    connection.id = QUuid::createUuid();
    connection.root = QStringLiteral("Team/Sommer");
    connection.projectName = QStringLiteral("Sommer");
    team->storeTeam->setConnections({connection});
    const AssignmentScope teamScope = AssignmentScope::team(connection.id);

    // The same sequence runs in both scopes. Solo alone would not show whether the undo remembers
    // the scope or simply restores into the personal store.
    for (const AssignmentScope& scope : {AssignmentScope::solo(), teamScope}) {
        SCOPED_TRACE(scope.isSolo() ? "solo" : "team");
        const QUuid id = add(QStringLiteral("Weg damit"), AssignmentStatus::idea, scope);
        EXPECT_EQ(futureError(model->trash(id)), std::nullopt);
        // A trashed assignment disappears from the service's entries, so the waits below use the
        // presence of the entry as their signal.
        EXPECT_FALSE(service().entry(id));
        undo.undo();
        EXPECT_EQ(toast(), QStringLiteral("arrow.uturn.backward | Widerrufen: Löschen"));
        ASSERT_TRUE(waitFor([&] { return service().entry(id).has_value(); }));
        EXPECT_EQ(service().entry(id)->scope, scope);
        // Being listed again is not enough; the deletion mark must be gone from the record as
        // well.
        EXPECT_FALSE(service().entry(id)->assignment.isDeleted());
        undo.redo();
        EXPECT_TRUE(waitFor([&] { return !service().entry(id); }));
        // A second undo after the redo shows that the step still knows the scope after a full
        // round and not just the first time.
        undo.undo();
        ASSERT_TRUE(waitFor([&] { return service().entry(id).has_value(); }));
        EXPECT_EQ(service().entry(id)->scope, scope);
    }
}

// Follows one file through removal, undo and redo, once with the cover untouched and once with
// another cover picked between removal and undo.
TEST_F(UndoableAssignmentsTest, ARemovedMaterialComesBackInPlaceWithItsCropsAndACoverNotReplaced)
{
    const kelvast::RelativePath a = assignmentFile("2026/Alpen/A.jpg");
    const kelvast::RelativePath b = assignmentFile("2026/Alpen/B.jpg");
    const kelvast::RelativePath c = assignmentFile("2026/Alpen/C.jpg");
    // Two crops belong to b and one to a, so the removal has to pick by file and not by ratio:
    // tall and other are both 4:5.
    const BriefingCrop square(b, QStringLiteral("1:1"), 0.1, 0.1, 0.5, 0.5);
    const BriefingCrop tall(b, QStringLiteral("4:5"), 0, 0, 0.8, 1);
    const BriefingCrop other(a, QStringLiteral("4:5"), 0, 0, 1, 1);
    for (const bool coverChosenMeanwhile : {false, true}) {
        SCOPED_TRACE(coverChosenMeanwhile ? "another cover chosen" : "cover left alone");
        const QUuid id =
            add(QStringLiteral("Karussell"), AssignmentStatus::idea, AssignmentScope::solo(), [&](Assignment& x) {
                // The file b is listed twice on purpose. Removal takes both and leaves {a, c};
                // undo puts back one, at its first position 1, giving {a, b, c}.
                x.material = {a, b, c, b};
                x.briefing.cover = BriefingCover{b, std::nullopt};
                x.briefing.crops = {square, other, tall};
            });
        EXPECT_EQ(futureError(model->assignmentChanges().removeMaterial(b, id)), std::nullopt);
        EXPECT_EQ(stored(id).material, (QList<kelvast::RelativePath>{a, c}));
        EXPECT_EQ(stored(id).briefing.cover, std::nullopt);
        // The crops {square, other, tall} shrink to {other}, since the other two cut from b.
        EXPECT_EQ(stored(id).briefing.crops, QList<BriefingCrop>{other});

        if (coverChosenMeanwhile) {
            // Written through the service directly, so it adds no undo step and the removal stays
            // on top of the stack for the undo below.
            EXPECT_EQ(futureError(service().update(id,
                                                   [c](Assignment& x, const QString&) {
                                                       x.briefing.cover = BriefingCover{c, std::nullopt};
                                                   })),
                      std::nullopt);
        }
        undo.undo();
        ASSERT_TRUE(waitFor([&] { return current(id).material.contains(b); }));
        const Assignment back = stored(id);
        EXPECT_EQ(back.material, (QList<kelvast::RelativePath>{a, b, c}));
        // The undo fills in b only where the cover is still empty. With c chosen meanwhile, c
        // stays, so undoing the removal does not overwrite a later decision.
        EXPECT_EQ(back.briefing.cover, (BriefingCover{coverChosenMeanwhile ? c : b, std::nullopt}));
        // The crops of b return behind those that stayed and keep their own order: {other} becomes
        // {other, square, tall}, not the original {square, other, tall}.
        EXPECT_EQ(back.briefing.crops, (QList<BriefingCrop>{other, square, tall}));

        undo.redo();
        ASSERT_TRUE(waitFor([&] { return !current(id).material.contains(b); }));
        EXPECT_EQ(stored(id).material, (QList<kelvast::RelativePath>{a, c}));
    }
}

// Runs a refused change, a change of the archive mark and a change of title and pillar on the same
// record. Each part builds on the state the previous one leaves behind.
TEST_F(UndoableAssignmentsTest, ANamedChangeTakesBackItsFieldsAndLeavesOthersAlone)
{
    // Starts out archived, so that clearing the mark further down is a real change with something
    // to undo.
    const QUuid id = add(QStringLiteral("Reel"), AssignmentStatus::inProgress, AssignmentScope::solo(),
                         [](Assignment& a) { a.archived = true; });

    // A change the store refuses: false, the status line, no step.
    QFuture<bool> refused =
        model->changeAssignment(id, QStringLiteral("Titel ändern"), [](Assignment&, const QString&) {
            // Thrown from inside the change callback, so the refusal comes up while the change is
            // being applied.
            throw kelvast::tasks::AssignmentError::postLocked();
        });
    EXPECT_EQ(futureError(refused), std::nullopt);
    // The bool carries the outcome: the future finishes without an error and its result says that
    // nothing was changed.
    EXPECT_FALSE(refused.result());
    EXPECT_TRUE(service().message());
    EXPECT_EQ(undo.count(), 0);
    EXPECT_FALSE(
        model->changeAssignment(QUuid::createUuid(), QStringLiteral("X"), [](Assignment&, const QString&) {}).result());

    // "Zurückholen" clears the archive mark; its undo archives again.
    QFuture<bool> back = model->changeAssignment(id, QStringLiteral("Zurückholen"),
                                                 [](Assignment& a, const QString&) { a.archived = false; });
    EXPECT_EQ(futureError(back), std::nullopt);
    EXPECT_TRUE(back.result());
    EXPECT_FALSE(stored(id).archived);
    undo.undo();
    EXPECT_EQ(toast(), QStringLiteral("arrow.uturn.backward | Widerrufen: Zurückholen"));
    EXPECT_TRUE(waitFor([&] { return current(id).archived; }));
    undo.redo();
    // Ends with the archive mark cleared; the last check of this test relies on that.
    EXPECT_TRUE(waitFor([&] { return !current(id).archived; }));

    // A named change of the title: its undo puts the title back and keeps
    // what was written meanwhile outside the change (status, material).
    QFuture<bool> titled =
        model->changeAssignment(id, QStringLiteral("Titel ändern"), [](Assignment& a, const QString&) {
            a.title = QStringLiteral("Neu");
            // A second field in the same change: one undo has to revert title and pillar together.
            a.setPillar(QStringLiteral("  Reisen "));
        });
    EXPECT_EQ(futureError(titled), std::nullopt);
    EXPECT_TRUE(titled.result());
    // Goes past the undoable actions, as an edit from elsewhere would, and touches a field that
    // the titled change did not.
    EXPECT_EQ(futureError(service().update(
                  id, [](Assignment& a, const QString&) { a.material = {assignmentFile("2026/Alpen/Z.jpg")}; })),
              std::nullopt);
    undo.undo();
    EXPECT_TRUE(waitFor([&] { return current(id).title == QStringLiteral("Reel"); }));
    const Assignment after = stored(id);
    // The pillar was unset before the change, so undo must clear it again and not leave an empty
    // text.
    EXPECT_EQ(after.pillar(), std::nullopt);
    // Had the undo written back a whole copy of the earlier record, this list would be empty
    // again.
    EXPECT_EQ(after.material, QList<kelvast::RelativePath>{assignmentFile("2026/Alpen/Z.jpg")});
    EXPECT_EQ(after.status, AssignmentStatus::inProgress);
    // The mark cleared by the earlier redo must stay cleared; undoing the title step takes back
    // that step alone.
    EXPECT_FALSE(after.archived);
}

} // namespace quorvel::testing
