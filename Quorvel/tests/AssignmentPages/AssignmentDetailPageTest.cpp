// The assignment's page offscreen, over the assignment service on a real
// store in a temporary library (team entries are held in the service): the
// next step decided from the facts, the control of each step and what a
// press starts (over a model that records the undoable actions), the title
// editing, the wide and narrow arrangement, the sections per scope and
// format, the missing state, the "Mehr" menu and the version check when the
// page is shown. Pictures of the page, wide and narrow, are saved under the
// build folder.

#include "Quorvel/AssignmentPages/AssignmentDetailPage.h"
#include "Quorvel/AssignmentPages/AssignmentMoreMenu.h"
#include "Quorvel/AssignmentPages/ShotSection.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentDetailSections.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffButtons.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffSections.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHeader.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentPropertyRow.h"
#include "Quorvel/AssignmentViews/Detail/DetailGroup.h"
#include "Quorvel/AssignmentViews/Detail/NextStepButton.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/WindowState/WorkingMode.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "Quorvel/tests/AssignmentChangesTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "core/KelvastError.h"
#include "team/TeamProjectState.h"
#include "testsupport/WaitAsserts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace quorvel::testing {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::AssignmentVersion;
using kelvast::team::TeamConnection;
using kelvast::team::TeamMember;
using NextAction = kelvast::tasks::AssignmentDocument::NextAction;

namespace detail_assignmentdetailpagetest {

const QString me = QStringLiteral("ich@x.de");
const QString kai = QStringLiteral("kai@x.de");

/// A team with one other member; the user's address is `me`.
class PageTeam : public TeamService {
public:
    using TeamService::TeamService;
    // Built anew at each call and the same for whichever connection is asked about. The member
    // list holds Kai alone; the user is known through myEmail() and not through an entry here. A
    // test that needs the user listed as a member has to add one.
    std::shared_ptr<const kelvast::team::TeamProjectState> state(const TeamConnection&) const override
    {
        auto made = std::make_shared<kelvast::team::TeamProjectState>();
        made->project = kelvast::team::TeamProject();
        made->project->members = {TeamMember(kai, QStringLiteral("Kai Brand"), kelvast::team::TeamRole::editor,
                                             kelvast::team::MemberStatus::joined)};
        return made;
    }
    std::optional<QString> myEmail(const TeamConnection&) const override { return me; }

protected:
    // Empty, so that no team state is polled during a test; team entries come from holdTeam() and
    // from the presses under test.
    void runPolling() override {}
};

// Hands the model a PageTeam through the factory method and keeps a way to reach it, because
// SetUp() has to give the connection to the very service the model works with.
class PageServices : public SidebarServices {
public:
    using SidebarServices::SidebarServices;
    // Borrowed: the unique_ptr returned by makeTeam() owns the object. It is null until makeTeam()
    // has run, so SetUp() uses it after the model is built, and it must not be used once that
    // service is gone.
    PageTeam* team = nullptr;
    std::unique_ptr<TeamService> makeTeam(kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<PageTeam>(oneDrive);
        team = made.get();
        return made;
    }
};

/// Records every undoable action by its name. A personal assignment's
/// action runs as the application runs it (written to the store); a team
/// assignment, which has no store here, is changed in the service's entries.
std::unique_ptr<RecordingAssignmentChanges> pageChanges(AppModel& model)
{
    // Wraps the model's own changes, which stay reachable through real(). The hooks set below
    // capture the model and the recorder by reference, so the recorder must be destroyed before
    // the model, as TearDown() does.
    auto made = std::make_unique<RecordingAssignmentChanges>(model.assignmentChanges());
    // The hooks capture this reference and not the local `made`: returning the unique_ptr moves
    // the pointer while the object stays where it is, so the reference holds after the function
    // has ended.
    RecordingAssignmentChanges& changes = *made;
    // Named changes such as "Titel ändern" or "Abnehmen" come through here. The recorder is passed
    // along with the name and the change, which is moved because it is handed on once.
    changes.changing = [&model, &changes](const QUuid& id, const QString& actionName,
                                          AssignmentChangesModel::Change change) {
        return changeInEntries(model.assignments(), changes, id, actionName, std::move(change));
    };
    // The name is noted before anything is tried, so the list tells what was asked for, even where
    // the move is then refused. A press on "Einplanen" leaves "Stand planned".
    changes.moving = [&model, &changes](AssignmentStatus status, const QUuid& id) {
        changes.actions << QStringLiteral("Stand ") + kelvast::tasks::toString(status);
        AssignmentService& assignments = model.assignments();
        const std::optional<AssignmentEntry> entry = assignments.entry(id);
        // An id without an entry takes the real way as well. The order of the two conditions
        // matters: the scope may be read only once the entry is known to exist.
        if (!entry || entry->scope.isSolo())
            return changes.real().setStatus(status, id);
        // The move is made on a copy and put back as a whole. If move() throws, put() is not
        // reached and the held entry keeps its old status.
        Assignment copy = entry->assignment;
        try {
            copy.move(status, true, me, QDateTime::currentDateTimeUtc());
            assignments.put(copy, entry->scope);
        } catch (const kelvast::KelvastError& error) {
            // The error ends here as a toast and does not travel in the future, so a caller
            // waiting on the result sees a finished future in both cases.
            model.showToast(error.message(), QStringLiteral("exclamationmark.triangle"));
        }
        // Already finished when handed back; there is no store write to wait for on the team's
        // path.
        return QtFuture::makeReadyFuture();
    };
    // Unlike `moving`, this has no branch for a team: the real archive() is called whatever the
    // scope. The test that archives uses a personal assignment.
    changes.archiving = [&changes](const QUuid& id) {
        changes.actions << QStringLiteral("Archivieren");
        return changes.real().archive(id);
    };
    return made;
}

// The file name follows from the number: pageVersion(2) is "Alpen_v2.mp4". The flag sets
// `approved` alone and names no approver, so a test that asks for approvedBy has to go through the
// step button.
AssignmentVersion pageVersion(qint64 number, bool approved = false)
{
    AssignmentVersion version(number, QStringLiteral("Alpen_v%1.mp4").arg(number), QDateTime::currentDateTimeUtc());
    version.approved = approved;
    return version;
}

} // namespace detail_assignmentdetailpagetest

using namespace detail_assignmentdetailpagetest;

// Holds one model over one set of services for each test. Pages and step buttons are to be built
// from faces(), because that is where the recording changes replace the model's own; a page built
// from the model's faces would leave `actions` empty.
class AssignmentDetailPageTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        // Set before the model is built, so that the model finds it from its first read on.
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        services = std::make_unique<PageServices>(tempPath(QStringLiteral("support/arrangement.json")));
        // The model gets a plain pointer and does not own the services; they have to outlive it.
        model = std::make_unique<AppModel>(services.get());
        model->setUndoManager(&undo);
        changes = pageChanges(*model);
        // Runs the events posted while the model was built, before the connection and the library
        // are set on top of them.
        QCoreApplication::processEvents();
        alpen.id = QUuid::createUuid();
        alpen.accountID = QStringLiteral("default");
        alpen.drive = kelvast::DriveLocation::drive(QStringLiteral("b!drive"));
        alpen.root = QStringLiteral("Team/Alpen");
        alpen.projectName = QStringLiteral("Alpen");
        // The connection's id is what team() turns into a scope, and its project name is what the
        // breadcrumb shows in "Reel · Alpen".
        services->team->setConnections({alpen});
        library = tempPath(QStringLiteral("Bibliothek"));
        // The folder is created first, so that both services below are given a path that exists.
        QDir().mkpath(library);
        services->library->setFolder(library);
        service().setLibrary(library);
        // Reading the library is asynchronous. Without this wait storeSolo() could create an
        // assignment before the personal scope has been read. As a fatal failure in SetUp(), a
        // timeout here keeps the test body from running at all.
        ASSERT_TRUE(waitFor([this] { return service().readScopes().contains(AssignmentScope::solo()); }));
    }
    // Taken down from the outside in: the recorder refers to the model, the model to the services.
    // The resets are written out because the members would otherwise live on until after the base
    // class has torn down its own part.
    void TearDown() override
    {
        changes.reset();
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    AssignmentService& service() { return model->assignments(); }
    /// The model's planning set with the recording changes in it.
    ContentPlanFaces faces()
    {
        // A new set at each call, with a borrowed pointer to the recorder in it. Whatever is built
        // from it must be gone before TearDown() resets `changes`; the pages and buttons here are
        // locals of the test body, or children of such a local, and so are.
        ContentPlanFaces made = model->contentPlanFaces();
        made.assignmentChanges = changes.get();
        return made;
    }
    AssignmentScope team() const { return AssignmentScope::team(alpen.id); }
    // A copy of the present state, so a wait has to call it again in its condition and must not
    // keep the result. An unknown id gives a default assignment instead of dereferencing an empty
    // optional; where existence matters, ask service().entry() as the deletion test does.
    Assignment current(const QUuid& id) { return service().entry(id).value_or(AssignmentEntry{}).assignment; }
    // The status is assigned directly and not reached through move(), so a test can begin at any
    // point of the workflow without going through the steps before it. Each call gives a new id,
    // so equal titles do not collide.
    static Assignment make(const QString& title, AssignmentStatus status = AssignmentStatus::idea,
                           AssignmentFormat format = AssignmentFormat::reel)
    {
        Assignment made(QUuid::createUuid(), title, format, QDateTime::currentDateTimeUtc());
        made.status = status;
        return made;
    }
    /// Writes a personal assignment into the store.
    QUuid storeSolo(const Assignment& assignment)
    {
        // A failed write is reported but does not stop the helper; the id comes back either way,
        // and the test's next wait or lookup then fails too.
        EXPECT_EQ(futureError(service().create(assignment, AssignmentScope::solo())), std::nullopt);
        return assignment.id;
    }
    /// Holds a team assignment in the service.
    QUuid holdTeam(const Assignment& assignment)
    {
        // setEntries() takes the whole list, so the new entry is added to a copy of the present
        // one; passing it alone would drop those held before. The entry can be looked up right
        // after the call, which the tests do without waiting.
        QList<AssignmentEntry> all = service().entries();
        all << AssignmentEntry{team(), assignment};
        service().setEntries(all);
        return assignment.id;
    }
    /// The step control's button with this text, visible in `page`.
    static QAbstractButton* stepButton(NextStepButton* next, const QString& text)
    {
        // Null without a button as well as with another text, so it serves both as an assertion
        // and as the condition of a wait. Ask for the button again after a press: the control
        // replaces it when the step changes, and a pointer kept from before may be dead.
        QAbstractButton* button = next->button();
        return button && button->text() == text ? button : nullptr;
    }

    // Declared before the model, which is given its address: members are destroyed in reverse
    // order, so the stack outlives the model even if TearDown() did not reset it.
    QUndoStack undo;
    std::unique_ptr<PageServices> services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<RecordingAssignmentChanges> changes;
    TeamConnection alpen;
    QString library;
};

// ---- the next step ---------------------------------------------------------------

TEST_F(AssignmentDetailPageTest, TheNextStepFollowsEveryRowOfTheTable)
{
    enum class Who { nobody, me, other };
    // The rows are filled by position, so a new field must be added at the same place in all of
    // them. Rows are often pairs that differ in one fact: a planned team assignment with material
    // gives `accept` while the user has not accepted it and `start` once they have.
    const struct Row {
        const char* name;
        bool inTeam;
        Who assignee;
        bool accepted;
        // Acceptance goes first in `idea` and `planned` but no longer in `inProgress`, where the
        // unaccepted assignment already opens in the editor. In `review` the assignee waits while
        // another member gets `approve`.
        AssignmentStatus status;
        // Work in progress moves on by different facts: in a team, versions lead to
        // `submitForReview`; for a personal assignment, exports lead to `finish`. The delivery
        // flag becomes the format and turns `planInEdits` into `markPosted`. A release at the
        // backend leaves no step, even with all the other work done.
        bool material, exports, versions, approved, delivery, withBackend;
        // Empty stands for no step at all, as in a review without versions, where there is nothing
        // to approve.
        std::optional<NextAction> expected;
    } rows[]{
        {"at the backend", false, Who::nobody, false, AssignmentStatus::readyToPost, true, true, true, true, false,
         true, std::nullopt},
        {"team, to accept, idea", true, Who::me, false, AssignmentStatus::idea, false, false, false, false, false,
         false, NextAction::accept},
        {"team, to accept, planned", true, Who::me, false, AssignmentStatus::planned, true, false, false, false, false,
         false, NextAction::accept},
        {"team, accepted, planned", true, Who::me, true, AssignmentStatus::planned, true, false, false, false, false,
         false, NextAction::start},
        {"team, to accept, in progress", true, Who::me, false, AssignmentStatus::inProgress, true, false, false, false,
         false, false, NextAction::openInEditor},
        {"team, other's, idea", true, Who::other, false, AssignmentStatus::idea, false, false, false, false, false,
         false, NextAction::plan},
        {"team, other's, review approved", true, Who::other, false, AssignmentStatus::review, true, false, true, true,
         false, false, NextAction::finish},
        {"team, other's, review with versions", true, Who::other, false, AssignmentStatus::review, true, false, true,
         false, false, false, NextAction::approve},
        {"team, other's, review without versions", true, Who::other, false, AssignmentStatus::review, true, false,
         false, false, false, false, std::nullopt},
        {"team, other's, ready delivery", true, Who::other, false, AssignmentStatus::readyToPost, true, false, true,
         true, true, false, NextAction::markPosted},
        {"team, other's, ready post", true, Who::other, false, AssignmentStatus::readyToPost, true, false, true, true,
         false, false, NextAction::planInEdits},
        {"team, other's, planned", true, Who::other, false, AssignmentStatus::planned, true, false, false, false, false,
         false, std::nullopt},
        {"team, other's, in progress", true, Who::other, false, AssignmentStatus::inProgress, true, false, false, false,
         false, false, std::nullopt},
        {"team, mine, review unapproved", true, Who::me, true, AssignmentStatus::review, true, false, true, false,
         false, false, std::nullopt},
        {"team, mine, review approved", true, Who::me, true, AssignmentStatus::review, true, false, true, true, false,
         false, NextAction::finish},
        {"idea", false, Who::nobody, false, AssignmentStatus::idea, false, false, false, false, false, false,
         NextAction::plan},
        {"planned without material", false, Who::nobody, false, AssignmentStatus::planned, false, false, false, false,
         false, false, NextAction::addMaterial},
        {"planned with material", false, Who::nobody, false, AssignmentStatus::planned, true, false, false, false,
         false, false, NextAction::start},
        {"in progress without material", false, Who::nobody, false, AssignmentStatus::inProgress, false, false, false,
         false, false, false, NextAction::addMaterial},
        {"team in progress with versions", true, Who::nobody, false, AssignmentStatus::inProgress, true, false, true,
         false, false, false, NextAction::submitForReview},
        {"team in progress without versions", true, Who::me, true, AssignmentStatus::inProgress, true, false, false,
         false, false, false, NextAction::openInEditor},
        {"solo in progress with exports", false, Who::nobody, false, AssignmentStatus::inProgress, true, true, false,
         false, false, false, NextAction::finish},
        {"solo in progress without exports", false, Who::nobody, false, AssignmentStatus::inProgress, true, false,
         false, false, false, false, NextAction::openInEditor},
        {"solo review approved", false, Who::nobody, false, AssignmentStatus::review, true, false, true, true, false,
         false, NextAction::finish},
        {"solo review with versions", false, Who::nobody, false, AssignmentStatus::review, true, false, true, false,
         false, false, NextAction::approve},
        {"solo review without versions", false, Who::nobody, false, AssignmentStatus::review, true, false, false, false,
         false, false, std::nullopt},
        {"ready delivery", false, Who::nobody, false, AssignmentStatus::readyToPost, true, false, false, false, true,
         false, NextAction::markPosted},
        {"ready post", false, Who::nobody, false, AssignmentStatus::readyToPost, true, false, false, false, false,
         false, NextAction::planInEdits},
        {"posted", false, Who::nobody, false, AssignmentStatus::posted, true, true, true, true, false, false,
         std::nullopt},
    };
    for (const Row& row : rows) {
        Assignment a = make(QStringLiteral("Tabelle"), row.status,
                            row.delivery ? AssignmentFormat::delivery : AssignmentFormat::reel);
        // The address as a member might type it: the comparison trims and lower-cases.
        if (row.assignee == Who::me)
            a.assignee = QStringLiteral("ich@x.de");
        else if (row.assignee == Who::other)
            a.assignee = kai;
        if (row.accepted)
            a.accept(QStringLiteral(" Ich@X.de "), QDateTime::currentDateTimeUtc());
        // make() gives a result that may be empty; the literal is a valid relative path, so it is
        // dereferenced without a check.
        if (row.material)
            a.material = {*kelvast::RelativePath::make(QStringLiteral("2026/Alpen/A.mov"))};
        if (row.exports)
            a.exports = {*kelvast::RelativePath::make(QStringLiteral("Alpen/Alpen_v1.mp4"))};
        // The flag goes to the second, newest version and the first stays unapproved, so "review
        // approved" expects `finish` on the strength of the newest version alone.
        if (row.versions)
            a.versions = {pageVersion(1), pageVersion(2, row.approved)};
        // The state here is `published`; the test on accepting uses `uploading` and expects no
        // step either.
        if (row.withBackend) {
            a.release = kelvast::tasks::PostRelease();
            a.release->state = kelvast::tasks::PostJobState::published;
        }
        // The entry is not held in the service: the decision is made from what is passed in. A
        // wrong row is reported by name and the loop goes on, so one run shows all the rows that
        // fail.
        const AssignmentEntry entry{row.inTeam ? team() : AssignmentScope::solo(), a};
        EXPECT_EQ(model->assignmentDisplay().nextAction(entry), row.expected) << row.name;
    }
}

TEST_F(AssignmentDetailPageTest, EachStepShowsItsControlAndAPressMovesTheAssignmentOn)
{
    // Solo: plan, material, start, all written to the store.
    const QUuid id = storeSolo(make(QStringLiteral("Gipfelreel")));
    // Counts the calls of the callback given to the control for "Material hinzufügen"; that step
    // leaves the assignment as it is and asks its host to act.
    int materialAsked = 0;
    const AssignmentEntry entry = *service().entry(id);
    // Built from a copy of the entry as it is now. All later steps must therefore come from the
    // control following the service, since the test never hands it a new entry. The callback
    // refers to the counter, which is declared earlier and so outlives the control.
    NextStepButton next(faces(), entry, [&] { ++materialAsked; }, {});
    next.show();
    ASSERT_TRUE(stepButton(&next, QStringLiteral("Einplanen")));
    // defaultButton() is the one Return presses; for planning it is the step's own button.
    EXPECT_EQ(next.defaultButton(), next.button());
    next.button()->click();
    ASSERT_TRUE(waitFor([&] { return current(id).status == AssignmentStatus::planned; }));
    // A second wait after the one on the status: the service's entry changes first and the control
    // takes up its new step from that, so the button may lag behind.
    ASSERT_TRUE(waitFor([&] { return stepButton(&next, QStringLiteral("Material hinzufügen")) != nullptr; }));
    EXPECT_EQ(next.defaultButton(), nullptr) << "no key for the material";
    next.button()->click();
    EXPECT_EQ(materialAsked, 1);
    EXPECT_EQ(current(id).status, AssignmentStatus::planned);
    // The material is written through the service and not through the recorded changes, so this
    // leaves no line in `actions`; the list checked below holds the two presses that moved the
    // status and nothing else.
    ASSERT_EQ(futureError(service().update(id,
                                           [](Assignment& a, const QString&) {
                                               a.material = {
                                                   *kelvast::RelativePath::make(QStringLiteral("2026/Alpen/A.mov"))};
                                           })),
              std::nullopt);
    ASSERT_TRUE(waitFor([&] { return stepButton(&next, QStringLiteral("Loslegen")) != nullptr; }));
    next.button()->click();
    ASSERT_TRUE(waitFor([&] { return current(id).status == AssignmentStatus::inProgress; }));
    // In progress without exports: the editor hand-off as the primary button.
    ASSERT_TRUE(waitFor([&] { return next.editorButton() != nullptr; }));
    EXPECT_TRUE(next.editorButton()->isPrimary());
    EXPECT_EQ(next.step(), NextAction::openInEditor);
    // Exact and in order: the press for the material is absent because it changes nothing by
    // itself.
    EXPECT_EQ(changes->actions, (QStringList{QStringLiteral("Stand planned"), QStringLiteral("Stand inProgress")}));

    // The label of "posted" per format and usage profile.
    Assignment ready = make(QStringLiteral("Abgabe"), AssignmentStatus::readyToPost, AssignmentFormat::delivery);
    // For a delivery the format decides the wording. For a reel it is the usage profile, so the
    // mode is changed between the next two checks and workingMode() is asked again for each.
    EXPECT_EQ(NextStepButton::markPostedLabel(ready, model->workingMode()), QStringLiteral("Abgegeben"));
    ready.format = AssignmentFormat::reel;
    model->setUsageMode(kelvast::UsageMode::solo);
    EXPECT_EQ(NextStepButton::markPostedLabel(ready, model->workingMode()), QStringLiteral("Als gepostet markieren"));
    model->setUsageMode(kelvast::UsageMode::soloClients);
    EXPECT_EQ(NextStepButton::markPostedLabel(ready, model->workingMode()), QStringLiteral("Als abgegeben markieren"));
}

TEST_F(AssignmentDetailPageTest, AfterAPressTheFocusIsOnTheNextStepsButton)
{
    const QUuid id = storeSolo(make(QStringLiteral("Gipfelreel")));
    // Fields before and after it: where a lost focus would land.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QLineEdit(&window));
    // Owned by the window through its parent, so it is not deleted here. The material callback
    // does nothing because that step is reached but not pressed.
    auto* next = new NextStepButton(
        faces(), *service().entry(id), [] {}, {}, &window);
    column->addWidget(next);
    column->addWidget(new QLineEdit(&window));
    window.show();
    window.activateWindow();
    // A widget has the keyboard focus only in an active window, so without this the focus checks
    // below would say nothing about the control.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The cases build on each other and must stay in this order: the first ends at "Material
    // hinzufügen", and `before` of the second adds the material that brings up "Loslegen". An
    // empty `next` accepts any button that is not the pressed one, here the editor hand-off.
    const struct {
        QString pressed;
        QString next;
        std::function<void()> before;
    } cases[]{
        {QStringLiteral("Einplanen"), QStringLiteral("Material hinzufügen"), {}},
        {QStringLiteral("Loslegen"), QString(),
         [&] {
             // A fatal assertion leaves the lambda and not the test, and is allowed here because
             // the lambda returns nothing. The loop's wait for the button then fails in turn.
             ASSERT_EQ(futureError(service().update(id,
                                                    [](Assignment& a, const QString&) {
                                                        a.material = {*kelvast::RelativePath::make(
                                                            QStringLiteral("2026/Alpen/A.mov"))};
                                                    })),
                       std::nullopt);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed.toStdString());
        if (c.before)
            c.before();
        KELVAST_WAIT_TRUE(stepButton(next, c.pressed) != nullptr);
        // A guarded pointer, because the control may delete the pressed button. It then turns null
        // and the comparison below stays valid; a plain pointer would dangle, and a new button at
        // the same address would pass for the old one.
        QPointer<QAbstractButton> pressed = next->button();
        pressed->setFocus(Qt::TabFocusReason);
        KELVAST_WAIT_TRUE(pressed->hasFocus());
        // Space presses a focused push button on its own, so the step is taken by keyboard without
        // relying on the default button that Return would use.
        QTest::keyClick(pressed, Qt::Key_Space);
        // The next step's button takes the place and the focus.
        KELVAST_WAIT_TRUE(next->button() && next->button() != pressed.data()
                          && (c.next.isEmpty() || next->button()->text() == c.next));
        // Waited for separately from the replacement, since the new button may be there a moment
        // before the focus is.
        KELVAST_WAIT_TRUE(next->button()->hasFocus());
    }
}

TEST_F(AssignmentDetailPageTest, ATeamReviewIsApprovedByTheOthersAndAwaitedByTheAssignee)
{
    Assignment review = make(QStringLiteral("Reel Grat"), AssignmentStatus::review);
    review.assignee = kai;
    review.material = {*kelvast::RelativePath::make(QStringLiteral("2026/Alpen/A.mov"))};
    // Neither version is approved, so the review asks for approval, and two are needed to show
    // which one the press approves.
    review.versions = {pageVersion(1), pageVersion(2)};
    const QUuid id = holdTeam(review);
    NextStepButton other(faces(), *service().entry(id), {}, {});
    other.show();
    // Fatal, because the lines below use the button of this step.
    ASSERT_EQ(other.step(), NextAction::approve);
    ASSERT_TRUE(other.noteButton());
    ASSERT_TRUE(stepButton(&other, QStringLiteral("Abnehmen")));
    EXPECT_EQ(other.defaultButton(), other.button());
    other.button()->click();
    ASSERT_TRUE(waitFor([&] { return current(id).status == AssignmentStatus::readyToPost; }));
    // One press makes two recorded actions in this order: the version is approved, then the status
    // moves. An approved version is what lets a review be finished, as the table shows.
    EXPECT_EQ(changes->actions, (QStringList{QStringLiteral("Abnehmen"), QStringLiteral("Stand readyToPost")}));
    EXPECT_FALSE(current(id).versions[0].approved);
    EXPECT_TRUE(current(id).versions[1].approved) << "the newest version";
    EXPECT_EQ(current(id).versions[1].approvedBy, me);

    // The assignee waits; nothing else shows the line.
    Assignment mine = review;
    // `review` is the test's own copy and was not touched by the press, so it is still in review
    // with nothing approved. It gets a new id to be a different assignment from the one held in
    // the service, which has already moved on.
    mine.id = QUuid::createUuid();
    mine.assignee = me;
    mine.accept(me, QDateTime::currentDateTimeUtc());
    NextStepButton waiting(faces(), AssignmentEntry{team(), mine}, {}, {});
    waiting.show();
    EXPECT_EQ(waiting.step(), std::nullopt);
    EXPECT_EQ(waiting.button(), nullptr);
    EXPECT_TRUE(waiting.waitingLine()->isVisible());
    EXPECT_EQ(waiting.waitingLine()->text(), QStringLiteral("Wartet auf die Abnahme."));
    // Asked relative to the control, so the answer tells whether the line itself is hidden and
    // does not depend on the window being on screen.
    EXPECT_FALSE(other.waitingLine()->isVisibleTo(&other));
}

TEST_F(AssignmentDetailPageTest, AcceptingIsOfferedBeforeTheWorkStartsAndNothingWhileTheBackendPosts)
{
    // These are the two statuses in which accepting is offered. The assignments stay held side by
    // side, as holdTeam() adds to the list; each round looks at its own id.
    for (const AssignmentStatus status : {AssignmentStatus::idea, AssignmentStatus::planned}) {
        Assignment a = make(QStringLiteral("Annehmen"), status);
        a.assignee = me;
        const QUuid id = holdTeam(a);
        NextStepButton next(faces(), *service().entry(id), {}, {});
        ASSERT_TRUE(stepButton(&next, QStringLiteral("Annehmen"))) << kelvast::tasks::toString(status).toStdString();
        EXPECT_EQ(next.button()->toolTip(),
                  QStringLiteral("Ich mach das: Der Auftrag ist angenommen, dann geht es mit „Loslegen“ weiter."));
        EXPECT_EQ(next.defaultButton(), next.button());
        next.button()->click();
        ASSERT_TRUE(waitFor([&] { return current(id).acceptedBy().has_value(); }));
        EXPECT_EQ(current(id).acceptedBy(), me);
        EXPECT_TRUE(current(id).acceptedAt().has_value());
        EXPECT_EQ(current(id).status, status) << "accepting keeps the status";
        // Fatal, because last() must not be called on an empty list.
        ASSERT_FALSE(current(id).activity.isEmpty());
        EXPECT_EQ(current(id).activity.last().what, QStringLiteral("Angenommen"));
        EXPECT_EQ(current(id).activity.last().who, me);
        ASSERT_TRUE(waitFor([&] { return next.step() != NextAction::accept; }));
    }
    // One line per round and no "Stand" among them: accepting goes through the named change and
    // never through the status.
    EXPECT_EQ(changes->actions, (QStringList{QStringLiteral("Annehmen"), QStringLiteral("Annehmen")}));

    Assignment started = make(QStringLiteral("Schon dran"), AssignmentStatus::inProgress);
    // Assigned to the user and not accepted, just like the two above; the status is the difference
    // that takes the offer away.
    started.assignee = me;
    started.material = {*kelvast::RelativePath::make(QStringLiteral("2026/Alpen/A.mov"))};
    NextStepButton late(faces(), AssignmentEntry{team(), started}, {}, {});
    EXPECT_NE(late.step(), NextAction::accept);

    Assignment released = make(QStringLiteral("Läuft"), AssignmentStatus::readyToPost);
    released.release = kelvast::tasks::PostRelease();
    released.release->state = kelvast::tasks::PostJobState::uploading;
    NextStepButton none(faces(), AssignmentEntry{AssignmentScope::solo(), released}, {}, {});
    EXPECT_EQ(none.step(), std::nullopt);
    EXPECT_EQ(none.button(), nullptr);
    EXPECT_TRUE(none.isHidden()) << "no control, no room";
}

// ---- the title ---------------------------------------------------------------------

TEST_F(AssignmentDetailPageTest, TheTitleIsTrimmedRestoredAndFollowsTheStoreOnlyWhileNotEdited)
{
    Assignment a = make(QStringLiteral("Morgenlicht"), AssignmentStatus::planned);
    // With material the planned assignment offers "Loslegen", a step that Return can press.
    // "Material hinzufügen" has no key, so without this line the check that Return in the field
    // does not press the step would prove nothing.
    a.material = {*kelvast::RelativePath::make(QStringLiteral("2026/Alpen/A.mov"))};
    const QUuid id = storeSolo(a);
    QWidget window;
    auto* page = new AssignmentDetailPage(faces(), &model->postPrep(), id, &window);
    auto* elsewhere = new QPushButton(QStringLiteral("anderswo"), &window);
    // Below the page, which ends at 880, so the button is not covered and can take the focus away
    // from the title.
    elsewhere->move(0, 900);
    window.resize(1100, 1000);
    page->resize(1100, 880);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    AssignmentHeader* header = page->header();
    AssignmentTitleField* field = header->titleField();
    EXPECT_EQ(field->toPlainText(), QStringLiteral("Morgenlicht"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Titel"));
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Titel"));
    ASSERT_TRUE(stepButton(header->nextStep(), QStringLiteral("Loslegen")));

    // Return in the field commits the trimmed title and never presses "Loslegen".
    field->setFocus();
    ASSERT_TRUE(waitFor([&] { return field->hasFocus(); }));
    field->setPlainText(QStringLiteral("  \n Morgenlicht am Grat \n "));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return current(id).title == QStringLiteral("Morgenlicht am Grat"); }));
    // One action and an unchanged status together show that Return went to the title and not on to
    // the step button.
    EXPECT_EQ(changes->actions, QStringList{QStringLiteral("Titel ändern")});
    EXPECT_EQ(current(id).status, AssignmentStatus::planned);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("  \n Morgenlicht am Grat \n ")) << "kept as typed while focused";

    // An outside rename waits while the user edits …
    ASSERT_EQ(
        futureError(service().update(id, [](Assignment& x, const QString&) { x.title = QStringLiteral("Außen"); })),
        std::nullopt);
    // Waits until the header has the new title. Only then does the next check mean that the field
    // held back, and not merely that the change had yet to arrive.
    ASSERT_TRUE(waitFor([&] { return header->entry().assignment.title == QStringLiteral("Außen"); }));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("  \n Morgenlicht am Grat \n "));
    // … a cleared field restores the stored title on focus loss, writing nothing …
    field->setPlainText(QStringLiteral(" \n\t "));
    elsewhere->setFocus();
    ASSERT_TRUE(waitFor([&] { return !field->hasFocus(); }));
    // The restored title is the one in the store now, "Außen", and not the one the user committed
    // earlier.
    EXPECT_EQ(field->toPlainText(), QStringLiteral("Außen"));
    EXPECT_EQ(changes->actions, QStringList{QStringLiteral("Titel ändern")});
    // … and the next rename shows at once while the field is not focused.
    ASSERT_EQ(futureError(service().update(id, [](Assignment& x, const QString&) { x.title = QStringLiteral("Neu"); })),
              std::nullopt);
    ASSERT_TRUE(waitFor([&] { return field->toPlainText() == QStringLiteral("Neu"); }));

    // Without a text input in focus, Return presses the step button.
    QTest::keyClick(elsewhere, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return current(id).status == AssignmentStatus::inProgress; }));
    EXPECT_EQ(changes->actions, (QStringList{QStringLiteral("Titel ändern"), QStringLiteral("Stand inProgress")}));
}

// ---- the arrangement and the sections ------------------------------------------------

TEST_F(AssignmentDetailPageTest, TheLayoutTurnsAt860AndTheSectionsFollowScopeAndFormat)
{
    // The list is given to the model before the assignment refers to it, so the breadcrumb can
    // turn the project id into "Sommer".
    kelvast::CampaignProjectList projects;
    const QUuid sommer = projects.create(QStringLiteral("Sommer"), std::nullopt, QDateTime::currentDateTimeUtc())->id;
    model->projects().setList(projects);
    Assignment a = make(QStringLiteral("Seenreel"), AssignmentStatus::planned);
    a.projectID = sommer;
    const QUuid id = storeSolo(a);
    AssignmentDetailPage page(faces(), &model->postPrep(), id);
    EXPECT_TRUE(page.isWide()) << "the first frame is wide";
    EXPECT_EQ(page.properties()->columns(), 1);
    page.show();
    // One step below and at the limit, then back again: 859 must be narrow also when coming from
    // 860, so the turn has no lag. 1600 is past the frame's largest width.
    for (const auto& [width, wide] :
         {std::pair{859, false}, std::pair{860, true}, std::pair{859, false}, std::pair{1600, true}}) {
        page.resize(width, 900);
        // The layout follows the resize later, so the frame is waited for. It takes the page's
        // width up to 1264: at 859 it is 859, at 1600 it is 1264.
        ASSERT_TRUE(waitFor([&] { return page.frame()->width() == std::min(width, 1264); })) << width;
        EXPECT_EQ(page.isWide(), wide) << width;
        // The counts run against intuition: the wide page has a slim block beside the sections
        // with one column of properties, the narrow page has the block above them with two.
        EXPECT_EQ(page.properties()->columns(), wide ? 1 : 2) << width;
        // Both positions are mapped to the page, since the two widgets' own coordinates count from
        // their parents and could not be compared.
        const QPoint block = page.propertyBlock()->mapTo(&page, QPoint());
        const QPoint main = page.mainColumn()->mapTo(&page, QPoint());
        if (wide) {
            EXPECT_EQ(page.propertyBlock()->width(), AssignmentDetailPage::propertyWidth) << width;
            EXPECT_GT(block.x(), main.x()) << width;
        } else {
            EXPECT_LT(block.y(), main.y()) << width;
        }
    }
    // Checked at the last width, 1600: the 336 pixels the frame does not use are all on its far
    // side, and none come before it.
    EXPECT_EQ(page.frame()->mapTo(&page, QPoint()).x(), 0) << "the column stays at the leading edge";

    // The service's last message heads the sections until it is cleared; a
    // step's report goes to the header's note line.
    EXPECT_FALSE(page.messageLine()->isVisibleTo(&page));
    // No wait here or below: the line follows the service's message within the call.
    service().setMessage(QStringLiteral("Die Datei konnte nicht geschrieben werden."));
    EXPECT_TRUE(page.messageLine()->isVisibleTo(&page));
    EXPECT_EQ(page.messageLine()->text(), QStringLiteral("Die Datei konnte nicht geschrieben werden."));
    service().setMessage(std::nullopt);
    EXPECT_FALSE(page.messageLine()->isVisibleTo(&page));
    EXPECT_FALSE(page.header()->noteLabel()->isVisibleTo(&page));
    // report() returns the function a step uses to tell why it could not go on; calling it
    // directly shows where the text lands without starting a program.
    page.header()->nextStep()->report()(QStringLiteral("Lightroom Classic ist auf diesem Rechner nicht installiert."));
    EXPECT_TRUE(page.header()->noteLabel()->isVisibleTo(&page));
    EXPECT_EQ(page.header()->note(), QStringLiteral("Lightroom Classic ist auf diesem Rechner nicht installiert."));

    // Solo: no shot wishes, no acceptance line; a reel has the publishing section.
    EXPECT_EQ(page.shotGroup(), nullptr);
    // The acceptance row exists and is hidden, while the shot group is not made at all; hence a
    // visibility check here and a null check above.
    EXPECT_FALSE(page.acceptedRow()->isVisibleTo(&page));
    EXPECT_NE(page.publish(), nullptr);
    EXPECT_EQ(page.header()->breadcrumbTitles(),
              (QStringList{QStringLiteral("Aufträge"), QStringLiteral("Sommer"), QStringLiteral("Reel")}));
    // The project goes: the breadcrumb leaves it out.
    model->projects().setList({});
    ASSERT_TRUE(waitFor([&] { return page.header()->breadcrumbTitles().size() == 2; }));
    EXPECT_EQ(page.header()->breadcrumbTitles(), (QStringList{QStringLiteral("Aufträge"), QStringLiteral("Reel")}));
    // A delivery has no publishing section.
    ASSERT_EQ(
        futureError(service().update(id, [](Assignment& x, const QString&) { x.format = AssignmentFormat::delivery; })),
        std::nullopt);
    // The section is removed when the format changes, so publish() must be asked again and a
    // pointer from before must not be kept.
    ASSERT_TRUE(waitFor([&] { return page.publish() == nullptr; }));
    EXPECT_EQ(page.header()->breadcrumbTitles(),
              (QStringList{QStringLiteral("Aufträge"), QStringLiteral("Kundenabgabe")}));

    // A team assignment the user accepted: the line with "Du", and the shot wishes.
    Assignment mine = make(QStringLiteral("Teamreel"), AssignmentStatus::planned);
    mine.assignee = me;
    // A fixed moment in UTC; the expected text below is formed from the same value, so the check
    // does not depend on the day the test runs.
    const QDateTime acceptedAt(QDate(2026, 6, 12), QTime(10, 0), QTimeZone::utc());
    mine.accept(me, acceptedAt);
    // Held before the page is made, so that the page starts with the assignment and not with its
    // missing state.
    const QUuid teamID = holdTeam(mine);
    AssignmentDetailPage teamPage(faces(), &model->postPrep(), teamID);
    teamPage.resize(1100, 900);
    teamPage.show();
    EXPECT_TRUE(teamPage.acceptedRow()->isVisibleTo(&teamPage));
    EXPECT_EQ(teamPage.acceptedLine()->text(),
              QStringLiteral("Angenommen von Du · ") + GermanDate::weekdayDayMonth(acceptedAt));
    ASSERT_NE(teamPage.shotGroup(), nullptr);
    EXPECT_EQ(teamPage.shotGroup()->titleLabel()->text(), QStringLiteral("Shot-Wünsche"));
    // In a team the last part names the format and the team's project. There is no part between,
    // because this assignment has no campaign project.
    EXPECT_EQ(teamPage.header()->breadcrumbTitles(),
              (QStringList{QStringLiteral("Aufträge"), QStringLiteral("Reel · Alpen")}));
}

// ---- missing ---------------------------------------------------------------------------

TEST_F(AssignmentDetailPageTest, AMissingAssignmentShowsTheHeroAndALaterReloadShowsThePage)
{
    // Made but not stored: its id is known to the page from the start, and storing it later under
    // the same id is what brings the page up.
    const Assignment later = make(QStringLiteral("Kommt noch"));
    AssignmentDetailPage page(faces(), &model->postPrep(), later.id);
    ASSERT_TRUE(page.isMissing());
    ASSERT_TRUE(page.missingHero());
    EXPECT_EQ(page.missingHero()->titleLabel()->text(), QStringLiteral("Diesen Auftrag gibt es hier nicht."));
    EXPECT_EQ(page.missingHero()->mark()->state().kind, MarkState::Kind::empty);
    // Being built is not yet an appearance; the reload is asked for when the page is shown.
    EXPECT_EQ(page.reloads(), 0);
    page.show();
    EXPECT_EQ(page.reloads(), 1) << "one reload per appearance";
    // Sets the same entries again, which tells the page of a change while the assignment is still
    // absent. It must not reload for that, or the outcome of one reload could set off the next.
    service().setEntries(service().entries());
    EXPECT_EQ(page.reloads(), 1);
    // Found by its object name and belonging to the hero, so it must not be used once the page has
    // the assignment and missingHero() is null.
    auto* all = page.missingHero()->findChild<PrimaryButton*>(QStringLiteral("allAssignments"));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->text(), QStringLiteral("Alle Aufträge"));
    all->click();
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignments());

    // The assignment turns up: the page follows without any action.
    storeSolo(later);
    ASSERT_TRUE(waitFor([&] { return !page.isMissing(); }));
    EXPECT_EQ(page.missingHero(), nullptr);
    EXPECT_EQ(page.header()->titleField()->toPlainText(), QStringLiteral("Kommt noch"));
}

// ---- "Mehr" ------------------------------------------------------------------------------

TEST_F(AssignmentDetailPageTest, TheMoreMenuRestoresInPlaceAndLeavesAfterArchivingOrDeleting)
{
    Assignment archived = make(QStringLiteral("Alt"));
    // Set on the copy before it is stored, so that the assignment is archived from the start and
    // no action is recorded for it.
    archived.archived = true;
    const QUuid oldID = storeSolo(archived);
    AssignmentDetailPage page(faces(), &model->postPrep(), oldID);
    AssignmentMoreMenu* more = page.moreMenu();
    ASSERT_TRUE(more);
    EXPECT_EQ(more->toolTip(), QStringLiteral("Archivieren oder löschen"));
    EXPECT_EQ(more->symbol(), QStringLiteral("ellipsis"));
    EXPECT_EQ(more->accessibleName(), QStringLiteral("Mehr"));
    // Rebuilds before reading, because the entries depend on whether the assignment is archived at
    // that moment; without it the second list could still show the first state.
    const auto texts = [&] {
        more->rebuild();
        QStringList shown;
        for (const QAction* action : more->menu()->actions())
            shown << action->text();
        return shown;
    };
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Zurückholen"), QStringLiteral("Löschen")}));
    // Emptied first, so that an empty selection after restoring shows that the menu did not leave
    // the page.
    model->setRequestedSelection(std::nullopt);
    more->restore();
    ASSERT_TRUE(waitFor([&] { return !current(oldID).archived; }));
    EXPECT_EQ(changes->actions, QStringList{QStringLiteral("Zurückholen")});
    EXPECT_EQ(model->windowState().requestedSelection(), std::nullopt) << "the page stays";
    EXPECT_FALSE(page.isMissing());
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Archivieren"), QStringLiteral("Löschen")}));

    more->archive();
    ASSERT_TRUE(waitFor([&] { return model->windowState().requestedSelection() == SidebarSelection::assignments(); }));
    // Archiving keeps the entry and sets its flag; deleting, below, takes the entry away
    // altogether.
    EXPECT_TRUE(current(oldID).archived);

    // Archiving has just requested the assignments list. Without clearing it the wait after
    // remove() would be met at once, before anything was deleted.
    model->setRequestedSelection(std::nullopt);
    const QUuid doomed = storeSolo(make(QStringLiteral("Weg")));
    AssignmentDetailPage second(faces(), &model->postPrep(), doomed);
    second.moreMenu()->remove();
    ASSERT_TRUE(waitFor([&] { return model->windowState().requestedSelection() == SidebarSelection::assignments(); }));
    EXPECT_FALSE(service().entry(doomed).has_value());
    EXPECT_TRUE(second.isMissing());
}

// ---- the version check ------------------------------------------------------------------

TEST_F(AssignmentDetailPageTest, ShowingThePageRecordsNewVersionsInProgressWithoutAMessage)
{
    const QString exports = tempPath(QStringLiteral("Export"));
    // Set before the pages are made, as the check on showing looks for files below this folder.
    model->workflow().setExportFolder(exports);
    Assignment working = make(QStringLiteral("Grat"), AssignmentStatus::inProgress);
    Assignment planned = make(QStringLiteral("Später"), AssignmentStatus::planned);
    // Both get a file of the same name in their own folder, so the status is what makes the
    // difference between a recorded version and none.
    for (const Assignment& a : {working, planned}) {
        QDir().mkpath(exports + QLatin1Char('/') + a.folder);
        QFile file(exports + QLatin1Char('/') + a.folder + QStringLiteral("/Grat_v1.mp4"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed at the end of the round, which writes its content out before a page
        // looks at it.
        file.write("fertig");
    }
    storeSolo(working);
    storeSolo(planned);
    // Clears what earlier steps may have left, so the check for no message further down speaks of
    // the page's own search.
    service().setMessage(std::nullopt);

    // Shown before the other page, so by the time the working assignment has its version this one
    // has had its chance to look too. An absence cannot be waited for directly.
    AssignmentDetailPage later(faces(), &model->postPrep(), planned.id);
    later.show();
    AssignmentDetailPage page(faces(), &model->postPrep(), working.id);
    page.show();
    ASSERT_TRUE(waitFor([&] { return current(working.id).versions.size() == 1; }));
    EXPECT_EQ(current(working.id).versions[0].file, QStringLiteral("Grat_v1.mp4"));
    EXPECT_EQ(service().message(), std::nullopt);
    EXPECT_FALSE(page.messageLine()->isVisibleTo(&page));
    EXPECT_TRUE(current(planned.id).versions.isEmpty()) << "a planned assignment looks for nothing";
}

TEST_F(AssignmentDetailPageTest, SectionsThatDoNotFitBesideTheBlockKeepThePageNarrowAtAnyWidth)
{
    // A larger font can ask more of the sections than 860 leaves beside the
    // block: the page stays narrow, and so can be made as narrow as asked,
    // instead of holding itself wide.
    const QUuid id = storeSolo(make(QStringLiteral("Seenreel"), AssignmentStatus::planned));
    AssignmentDetailPage page(faces(), &model->postPrep(), id);
    auto* broad = new QWidget(page.mainColumn());
    // Wide enough that together with the property block and the spacing it passes 860. The fit is
    // measured against that limit and not against the page's present width, so even 1200 does not
    // help.
    broad->setMinimumWidth(700);
    page.mainColumn()->layout()->addWidget(broad);
    page.show();
    // 760 after 1100 shows that the page can still shrink; 1200 shows that growing again does not
    // turn it. All three are below the frame's limit, so the frame is as wide as the page.
    for (const int width : {1100, 760, 1200}) {
        page.resize(width, 900);
        ASSERT_TRUE(waitFor([&] { return page.frame()->width() == width; }))
            << width << " frame " << page.frame()->width();
        EXPECT_FALSE(page.isWide()) << width;
    }
    // At the same width the arrangement follows the sections: narrower ones
    // take the two columns, wider ones again give them up.
    broad->setMinimumWidth(100);
    // The page's size stays at 1200, so no resize brings this about: the page has to notice that
    // the sections now ask for less. That arrives through the layout, hence the wait.
    ASSERT_TRUE(waitFor([&] { return page.isWide(); })) << "sections " << page.mainColumn()->minimumSizeHint().width();
    EXPECT_EQ(page.properties()->columns(), 1);
    broad->setMinimumWidth(700);
    ASSERT_TRUE(waitFor([&] { return !page.isWide(); }));
    EXPECT_EQ(page.properties()->columns(), 2);
}

// ---- pictures -------------------------------------------------------------------------------

TEST_F(AssignmentDetailPageTest, PicturesOfThePageWideAndNarrowAreSaved)
{
    Assignment a = make(QStringLiteral("Sonnenaufgang am Grat"), AssignmentStatus::planned);
    // Material and the acceptance give the pictures a page in use, with "Loslegen" as its step and
    // the acceptance line.
    a.material = {*kelvast::RelativePath::make(QStringLiteral("2026/Alpen/A.mov"))};
    a.assignee = me;
    a.accept(me, QDateTime::currentDateTimeUtc());
    const QUuid id = holdTeam(a);
    AssignmentDetailPage page(faces(), &model->postPrep(), id);
    page.resize(1200, 1000);
    page.show();
    // The two columns need the sections beside the block within 860; a
    // system font in place of the interface font can ask more of them.
    const auto sections = [&] { return page.mainColumn()->minimumSizeHint().width(); };
    const auto fits = [&] {
        return sections() + AssignmentDetailPage::wideSpacing + AssignmentDetailPage::propertyWidth
            <= AssignmentDetailPage::wideFrom;
    };
    // Expects the arrangement that the measured width allows, not the wide one outright, so the
    // picture can be taken with either font. The page's 1200 is past the limit, so the fit alone
    // decides.
    ASSERT_TRUE(waitFor([&] { return page.isWide() == fits(); })) << "sections " << sections();
    const QImage wide = saveGrab(&page, QStringLiteral("AssignmentDetailPage-wide"), QSize(1200, 1000));
    EXPECT_FALSE(wide.isNull());
    // 760 is below 860, so the page is narrow whatever the font asks for, and the check needs no
    // measuring.
    page.resize(760, 1200);
    ASSERT_TRUE(waitFor([&] { return !page.isWide(); })) << "width " << page.width() << " sections " << sections();
    const QImage narrow = saveGrab(&page, QStringLiteral("AssignmentDetailPage-narrow"), QSize(760, 1200));
    EXPECT_FALSE(narrow.isNull());
}

} // namespace quorvel::testing
