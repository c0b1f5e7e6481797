// Sharing an assignment into a team project, offscreen: the assignment's
// team line in both of its states, the share sheet's preparation, answers,
// summary, problem line and finishing over a team service and an assignment
// service the test steers, the material items of an assignment, and one
// share end to end through the real team service over a fake Microsoft Graph.

#include "Quorvel/TeamViews/TeamSharing.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/MakerServices.h"
#include "Quorvel/AssignmentPages/AssignmentDetailPage.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffButtons.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffSections.h"
#include "Quorvel/Components/QuickDatePicker.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/TeamViews/TeamViews.h"
#include "Quorvel/tests/GraphTeamServices.h"
#include "Quorvel/tests/StatusTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TokenStore.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "core/Json.h"
#include "core/KelvastError.h"
#include "team/ProjectLayout.h"
#include "team/TeamPost.h"
#include "testsupport/FakeGraph.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPromise>
#include <QTimeZone>

#include <memory>

namespace quorvel::testing {

using kelvast::tasks::AssignmentFormat;
using kelvast::team::MemberStatus;
using kelvast::team::TeamConnection;
using kelvast::team::TeamMember;
using kelvast::team::TeamPlatform;
using kelvast::team::TeamPost;
using kelvast::team::TeamPostStatus;
using kelvast::team::TeamProject;
using kelvast::team::TeamProjectState;
using kelvast::team::TeamRole;

namespace detail_teamsharingtest {

// Fixed instant shared by the assignments and posts built here, so results don't depend on the
// clock of the machine. It is a Monday, which puts the due date of 8 May used below on a Friday,
// shown as "Fr., 8. Mai".
const QDateTime sharingNow = QDateTime(QDate(2026, 5, 4), QTime(10, 0), QTimeZone::utc());

TeamMember sharingMember(const QString& email, const QString& name, TeamRole role = TeamRole::editor)
{
    return TeamMember(email, name, role, MemberStatus::joined);
}

/// A team service whose share the test answers: each call is recorded and
/// waits until `answer` ends it.
class SharingTeam : public TeamService {
public:
    using TeamService::TeamService;

    // One recorded share, with its arguments held by value, so a test can check them long after
    // the sheet that started it has moved on or closed.
    struct Call {
        kelvast::tasks::Assignment assignment;
        QStringList files;
        TeamConnection connection;
        std::optional<TeamMember> assignee;
        std::optional<QDateTime> due;
        QList<TeamPlatform> platforms;
    };

    // Records the call and hands out a future that is started but not finished, which keeps the
    // sheet busy until `answer` runs. There is room for one running share: a second call replaces
    // `pending`, and dropping an unfinished QPromise cancels its future. So answer each share
    // before the next one starts.
    QFuture<bool> upload(kelvast::tasks::Assignment assignment, QStringList files, TeamConnection connection,
                         std::optional<TeamMember> assignee, std::optional<QDateTime> due,
                         QList<TeamPlatform> platforms) override
    {
        calls.append({assignment, files, connection, assignee, due, platforms});
        pending = std::make_shared<QPromise<bool>>();
        pending->start();
        return pending->future();
    }
    /// Ends the running share: a success puts the new post (shared from the
    /// assignment) into the project's state, a failure tells its reason.
    void answer(bool shared)
    {
        // Needs a running share. The assertion leaves only this helper, not the calling test, so
        // without one nothing is ended and the failure is reported here.
        ASSERT_TRUE(pending);
        const Call& call = calls.constLast();
        if (shared) {
            // The last argument ties the post to the assignment it came from, and that id is how
            // the team link later finds the post. State, new id and message are all set before the
            // future finishes, because the sheet reads them as soon as it learns the outcome.
            TeamPost post = TeamPost::share(std::nullopt, call.assignment.title, kelvast::PostFormat::single,
                                            call.platforms, {}, call.assignment.title, QStringLiteral("ich@x.de"),
                                            sharingNow, QString(), call.assignment.id);
            newPostID = post.id;
            applyLocally(post, call.connection.id);
            setMessage(QStringLiteral("Geteilt."));
        } else {
            setMessage(QStringLiteral("Das Konto ist nicht angemeldet."));
        }
        // The result has to be added before finish, since a finished promise takes no more
        // results. The event loop is then turned twice, so that reactions delivered through queued
        // events have run before the caller checks the sheet.
        pending->addResult(shared);
        pending->finish();
        pending.reset();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Gives the connection's project a new member list. It works on a copy of all states and sets
    // the whole copy back, so an open sheet hears of the change. A connection without a state yet
    // gets one through the hash's operator[], and posts already in a state stay. The project gets
    // a new id on each call.
    void setMembers(const TeamConnection& connection, const QList<TeamMember>& members)
    {
        QHash<QUuid, TeamProjectState> changed = states();
        changed[connection.id].project =
            TeamProject(QUuid::createUuid(), connection.projectName, std::nullopt, members);
        setStates(changed);
    }

    QList<Call> calls;
    std::shared_ptr<QPromise<bool>> pending;
    // Id of the post made by the last successful answer; null until then. Compared with the
    // teamPostID written into a team assignment.
    QUuid newPostID;

protected:
    // Does nothing, so the team's state changes only through the calls a test makes.
    void runPolling() override {}
};

// Failure of an assignment change. Its text is what the assignment service is expected to show as
// its message when linking the new post fails.
class SharingError : public kelvast::ErrorBase<SharingError> {
public:
    QString message() const override { return QStringLiteral("Die Auftragsdatei ließ sich nicht schreiben."); }
};

/// Assignments whose changes the test sees; a change fails when `fails` says so.
class SharingAssignments : public AssignmentService {
public:
    // Applies the change at once and returns a finished future, unlike the share, which waits. The
    // id is recorded before the outcome is known, so failed attempts count in `updated` too. An
    // unknown id fails in the same way as `fails` does.
    QFuture<kelvast::tasks::Assignment> update(QUuid id, Change change) override
    {
        updated.append(id);
        const std::optional<AssignmentEntry> found = entry(id);
        if (fails || !found) {
            QPromise<kelvast::tasks::Assignment> promise;
            promise.start();
            promise.setException(SharingError());
            promise.finish();
            return promise.future();
        }
        // The change runs on a copy, which is then put back under the entry's own scope; a failed
        // update therefore leaves the stored assignment as it was.
        kelvast::tasks::Assignment changed = found->assignment;
        change(changed, QStringLiteral("ich@x.de"));
        put(changed, found->scope);
        return QtFuture::makeReadyFuture(changed);
    }
    QList<QUuid> updated;
    bool fails = false;
};

// Puts the steered team and assignment services into the model. The caller owns what the make
// methods return; the raw pointers kept here only let the tests reach it. They are null until the
// model has asked for the services and dangle once it has destroyed them.
class SharingServices : public statustest::StatusServices {
public:
    using StatusServices::StatusServices;
    SharingTeam* team = nullptr;
    SharingAssignments* assignments = nullptr;
    std::unique_ptr<TeamService> makeTeam(kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<SharingTeam>(oneDrive);
        team = made.get();
        return made;
    }
    std::unique_ptr<AssignmentService> makeAssignments() override
    {
        auto made = std::make_unique<SharingAssignments>();
        assignments = made.get();
        return made;
    }
};

// Turns each summary row into one comparable line, "label: value @step". The step is the index in
// the trail that the row leads back to, or "-" for a row without one: "Wer: noch offen @1" belongs
// to the second step.
QStringList rowLines(const QList<SummaryCard::Row>& rows)
{
    QStringList lines;
    for (const SummaryCard::Row& row : rows)
        lines.append(row.label + QStringLiteral(": ") + row.value + QStringLiteral(" @")
                     + (row.step ? QString::number(*row.step) : QStringLiteral("-")));
    return lines;
}

// Ids of the steps in order. The summary is not among them; the trail names it separately as its
// summit.
QStringList stepIDs(const kelvast::StepTrail& trail)
{
    QStringList ids;
    for (const kelvast::StepTrail::Step& step : trail.steps)
        ids.append(step.id);
    return ids;
}

// One line per card, "title | detail", with " ✓" at the end of the selected one. A card without a
// detail label still gets the separator, so the format stays the same.
QStringList cardTitles(const QList<ChoiceCard*>& cards)
{
    QStringList titles;
    for (ChoiceCard* card : cards)
        titles.append(card->titleLabel()->text() + QStringLiteral(" | ")
                      + (card->detailLabel() ? card->detailLabel()->text() : QString())
                      + (card->isSelected() ? QStringLiteral(" ✓") : QString()));
    return titles;
}

// Clears away widgets that were told to delete themselves later. processEvents alone doesn't carry
// out such deletions outside a running event loop, so they are sent explicitly; otherwise the
// widgets of a step just left could still be found. Several rounds cover deletions and updates set
// off by an earlier round.
void settleEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace detail_teamsharingtest

using namespace detail_teamsharingtest;

// Fixture with a full AppModel over the steered services and a library that is ready. A test first
// lists connections and assignments, then opens a sheet or link on an entry, and ends each started
// share through `team->answer`.
class TeamSharingTest : public AccessCoreTest {
protected:
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        registerTestFonts();
        // Set before the model is built, so it starts with onboarding already behind it.
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        services = std::make_unique<SharingServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        m_access.setPicker(m_panel.picker());
        model->grantRequests().setFolderAccess(&m_access);
        QCoreApplication::processEvents();
        // Read only after the model exists: the services' pointers are filled when the model asks
        // for its parts and would still be null before that.
        team = services->team;
        assignments = services->assignments;
        // Material paths resolve against this folder. Without one an assignment has no material
        // items, and with a state other than ready or scanning the sheet would show a problem
        // line.
        services->library->setFolder(folder(QStringLiteral("Bibliothek")));
        services->library->setState(LibraryStore::State::ready);
    }
    void TearDown() override
    {
        // A share left open by a test is ended here, while the team service still exists. Sheets
        // are locals of the tests and gone by now. The check for null covers a set-up that stopped
        // early.
        if (team && team->pending)
            team->answer(false);
        // The model goes before the services, because it was built on a pointer to them. It also
        // goes before m_access, which it was handed in SetUp and which lives as long as the
        // fixture.
        model.reset();
        services.reset();
        AccessCoreTest::TearDown();
    }

    // Adds a project at the end of the list, so the order of calls is the order the sheet shows
    // and the first call gives the default choice. An adventure links the project to assignments
    // that carry the same adventure id.
    TeamConnection connect(const QString& name, const std::optional<QString>& adventure = std::nullopt)
    {
        TeamConnection connection{QUuid::createUuid(),
                                  QStringLiteral("default"),
                                  kelvast::DriveLocation::personal(),
                                  QStringLiteral("Dokumente"),
                                  QStringLiteral("Team/") + name,
                                  name,
                                  adventure};
        QList<TeamConnection> listed = team->connections();
        listed.append(connection);
        team->setConnections(listed);
        return connection;
    }
    /// An assignment with material, listed in the assignment service.
    AssignmentEntry listed(AssignmentFormat format = AssignmentFormat::photo,
                           AssignmentScope scope = AssignmentScope::solo(),
                           QStringList material = {QStringLiteral("2026/Alpen/a.jpg")})
    {
        AssignmentEntry entry{
            scope, kelvast::tasks::Assignment(QUuid::createUuid(), QStringLiteral("Gipfelblick"), format, sharingNow)};
        for (const QString& path : material)
            entry.assignment.material.append(*kelvast::RelativePath::make(path));
        QList<AssignmentEntry> entries = assignments->entries();
        entries.append(entry);
        assignments->setEntries(entries);
        return entry;
    }
    // Opens the sheet on the entry and lets it settle. The caller owns the sheet, which is a plain
    // local and so ends before TearDown takes the model away.
    std::unique_ptr<ShareToTeamSheet> sheetFor(const AssignmentEntry& entry)
    {
        auto sheet = std::make_unique<ShareToTeamSheet>(model->contentPlanFaces(), entry);
        sheet->show();
        QCoreApplication::processEvents();
        return sheet;
    }
    /// Moves the sheet's trail to the step with the id (or the summary for none).
    static void goTo(ShareToTeamSheet& sheet, const std::optional<QString>& id)
    {
        // The summary sits one past the last step, so the size of the list is its index. With
        // project, who and due, "who" gives 1 and no id gives 3. An id that isn't in the trail
        // also lands on the summary, so a misspelt one shows up as a missing step page.
        const QList<kelvast::StepTrail::Step>& steps = sheet.trail().steps;
        qsizetype index = steps.size();
        for (qsizetype at = 0; at < steps.size(); ++at)
            if (id && steps.at(at).id == *id)
                index = at;
        sheet.stepper()->jump(index);
        settleEvents();
    }

    std::unique_ptr<SharingServices> services;
    std::unique_ptr<AppModel> model;
    FolderAccess m_access;
    ScriptedPanel m_panel;
    SharingTeam* team = nullptr;
    SharingAssignments* assignments = nullptr;
    // The two members differ in what their cards show: an owner with a name, and an editor who has
    // only an address.
    TeamMember kai = sharingMember(QStringLiteral("kai@x.de"), QStringLiteral("Kai Brand"), TeamRole::owner);
    TeamMember lena = sharingMember(QStringLiteral("lena@x.de"), QString());
};

// Opens a sheet for each arrangement of projects and checks what it has settled by itself. The
// project step appears only when there is a choice, that is from two projects on. The first
// project is the default, but the one linked to the assignment's adventure or named by its team
// scope goes before it.
TEST_F(TeamSharingTest, PreparationFollowsTheConnectionsAndTheAssignment)
{
    struct Case {
        const char* name;
        int connections;
        bool teamScope;
        bool linkedToSecond;
        bool hasDue;
        QStringList steps;
        int chosen; // index of the preselected connection, -1 for none
        QStringList rows;
    };
    // The step numbers in the rows shift with the project step: "Wer" leads to 0 when the trail
    // begins with who, and to 1 when project comes first.
    const Case cases[] = {
        {"no project", 0, false, false, false, {"who", "due"}, -1, {"Wer: noch offen @0", "Bis: ohne Termin @1"}},
        {"one project", 1, false, false, true, {"who", "due"}, 0, {"Wer: noch offen @0", "Bis: Fr., 8. Mai @1"}},
        {"two projects",
         2,
         false,
         false,
         false,
         {"project", "who", "due"},
         0,
         {"Wer: noch offen @1", "Bis: ohne Termin @2"}},
        {"adventure of the second",
         2,
         false,
         true,
         false,
         {"project", "who", "due"},
         1,
         {"Wer: noch offen @1", "Bis: ohne Termin @2"}},
        {"team assignment of the second",
         2,
         true,
         false,
         false,
         {"project", "who", "due"},
         1,
         {"Wer: noch offen @1", "Bis: ohne Termin @2"}},
    };
    for (const Case& c : cases) {
        // Each case starts with no connections, while assignments listed by earlier cases remain.
        // That does no harm, because a sheet works on the entry it is given.
        team->setConnections({});
        QList<TeamConnection> made;
        for (int i = 0; i < c.connections; ++i)
            made.append(connect(i == 0 ? QStringLiteral("Alpen") : QStringLiteral("Küste"),
                                i == 1 && c.linkedToSecond ? std::optional<QString>(QStringLiteral("2026/Küste"))
                                                           : std::nullopt));
        // The second connection is looked up only for a team scope, so a case with teamScope needs
        // at least two connections.
        AssignmentEntry entry = listed(AssignmentFormat::photo,
                                       c.teamScope ? AssignmentScope::team(made.at(1).id) : AssignmentScope::solo());
        if (c.linkedToSecond)
            entry.assignment.adventureID = QStringLiteral("2026/Küste");
        // Given in local time, so the summary's "Fr., 8. Mai" holds in whatever time zone the
        // tests run.
        if (c.hasDue)
            entry.assignment.due = QDateTime(QDate(2026, 5, 8), QTime(18, 0));
        // A message left from earlier must be gone once the sheet is open, or it would look like
        // the reason for a failure of this share.
        team->setMessage(QStringLiteral("Alte Nachricht"));

        const auto sheet = sheetFor(entry);
        EXPECT_EQ(stepIDs(sheet->trail()), c.steps) << c.name;
        EXPECT_EQ(sheet->trail().summit, QStringLiteral("Fertig")) << c.name;
        EXPECT_EQ(sheet->trail().position, 0) << c.name;
        if (c.chosen < 0) {
            EXPECT_EQ(sheet->connectionID(), std::nullopt) << c.name;
        } else {
            EXPECT_EQ(sheet->connectionID(), made.at(c.chosen).id) << c.name;
        }
        // A single project counts as answered although it has no step of its own; only with no
        // project at all does the answer stay open.
        EXPECT_EQ(sheet->trail().answered.contains(QStringLiteral("project")), c.chosen >= 0) << c.name;
        EXPECT_EQ(sheet->trail().answered.contains(QStringLiteral("due")), c.hasDue) << c.name;
        EXPECT_EQ(sheet->due(), entry.assignment.due) << c.name;
        EXPECT_EQ(team->message(), std::nullopt) << c.name;
        EXPECT_EQ(rowLines(sheet->summaryRows()), c.rows) << c.name;
        EXPECT_EQ(sheet->kicker(), QStringLiteral("„Gipfelblick“ mit dem Team teilen")) << c.name;
        EXPECT_EQ(sheet->stepper()->size(), QSize(780, 600)) << c.name;
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal) << c.name;
        if (c.chosen >= 0) {
            // The line names the target project and the folder the files go to, for example "nach
            // Alpen · 01 Roh". Without a project there is no line.
            EXPECT_EQ(sheet->summaryLine(),
                      QStringLiteral("nach ") + made.at(c.chosen).projectName + QStringLiteral(" · 01 Roh"))
                << c.name;
        } else {
            EXPECT_EQ(sheet->summaryLine(), std::nullopt) << c.name;
        }
    }
}

// Walks through the sheet the way a user does: project, person, date, summary, and back. Alpen is
// listed first and so is preselected; each project has its own members, which shows whether the
// person step follows the chosen one.
TEST_F(TeamSharingTest, TheStepsShowProjectsPeopleAndTheDateAndTheSummaryLeadsBack)
{
    const TeamConnection alpen = connect(QStringLiteral("Alpen"));
    const TeamConnection kueste = connect(QStringLiteral("Küste"));
    team->setMembers(alpen, {kai, lena});
    const TeamMember jo = sharingMember(QStringLiteral("jo@x.de"), QStringLiteral("Jo"));
    team->setMembers(kueste, {jo});
    const auto sheet = sheetFor(listed());

    // Projects in their order, the preselected one chosen.
    ASSERT_EQ(cardTitles(sheet->projectCards()), (QStringList{"Alpen | Dokumente ✓", "Küste | Dokumente"}));
    saveGrab(sheet.get(), QStringLiteral("share-to-team-project"));

    goTo(*sheet, QStringLiteral("who"));
    EXPECT_EQ(cardTitles(sheet->memberCards()), (QStringList{"Kai Brand | Inhaber", "lena@x.de | Bearbeitung"}));
    const QList<MemberAvatar*> avatars = sheet->memberCards().first()->findChildren<MemberAvatar*>();
    ASSERT_EQ(avatars.size(), 1);
    EXPECT_EQ(avatars.first()->diameter(), 52);
    // Choosing a card sets the address as assignee, marks the step as answered and updates the
    // same cards in place, without leaving the step.
    sheet->memberCards().at(1)->click();
    EXPECT_EQ(sheet->assignee(), QStringLiteral("lena@x.de"));
    EXPECT_TRUE(sheet->trail().answered.contains(QStringLiteral("who")));
    EXPECT_EQ(cardTitles(sheet->memberCards()).at(1), QStringLiteral("lena@x.de | Bearbeitung ✓"));
    saveGrab(sheet.get(), QStringLiteral("share-to-team-who"));

    goTo(*sheet, QStringLiteral("due"));
    ASSERT_NE(sheet->datePicker(), nullptr);
    EXPECT_NE(sheet->datePicker()->noneChip(), nullptr);
    saveGrab(sheet.get(), QStringLiteral("share-to-team-due"));

    goTo(*sheet, std::nullopt);
    ASSERT_NE(sheet->summaryCard(), nullptr);
    // "Wer" and "Bis" have rows, the project has none; it appears in the summary line instead.
    // That is why the rows begin with step 1 here. The finish button says "Eine Datei teilen"
    // because the default assignment has one material path.
    EXPECT_EQ(rowLines(sheet->summaryRows()), (QStringList{"Wer: lena@x.de @1", "Bis: ohne Termin @2"}));
    EXPECT_EQ(sheet->stepper()->trailingButton()->text(), QStringLiteral("Eine Datei teilen"));
    saveGrab(sheet.get(), QStringLiteral("share-to-team-summary"));

    // Another project forgets the person.
    goTo(*sheet, QStringLiteral("project"));
    // The chosen person belongs to the old project's members and may be unknown in the new one, so
    // switching drops the assignee and the row falls back to "noch offen".
    sheet->projectCards().at(1)->click();
    EXPECT_EQ(sheet->connectionID(), kueste.id);
    EXPECT_EQ(sheet->assignee(), std::nullopt);
    EXPECT_EQ(cardTitles(sheet->projectCards()), (QStringList{"Alpen | Dokumente", "Küste | Dokumente ✓"}));
    EXPECT_EQ(rowLines(sheet->summaryRows()).first(), QStringLiteral("Wer: noch offen @1"));
    goTo(*sheet, QStringLiteral("who"));
    EXPECT_EQ(cardTitles(sheet->memberCards()), QStringList{"Jo | Bearbeitung"});

    // A member list arriving while the step shows is shown at once.
    team->setMembers(kueste, {jo, kai});
    settleEvents();
    EXPECT_EQ(cardTitles(sheet->memberCards()), (QStringList{"Jo | Bearbeitung", "Kai Brand | Inhaber"}));

    // The summary's "Ändern" links lead back to their steps.
    for (const QString& id : {QStringLiteral("who"), QStringLiteral("due")}) {
        // The summary is opened again in each round and its card fetched anew, because following a
        // link leaves the summary.
        goTo(*sheet, std::nullopt);
        ASSERT_NE(sheet->summaryCard(), nullptr);
        const QList<LinkButton*> changes = sheet->summaryCard()->findChildren<LinkButton*>();
        ASSERT_EQ(changes.size(), 2);
        // The links come in the order of the rows, so the first leads to who and the second to
        // due.
        changes.at(id == QStringLiteral("who") ? 0 : 1)->click();
        settleEvents();
        ASSERT_TRUE(sheet->trail().current().has_value());
        EXPECT_EQ(sheet->trail().current()->id, id);
    }
}

// Two answers that must not reach the share: a person who isn't a member, and a date taken back.
// With one project there is no project step, so the rows point to 0 and 1.
TEST_F(TeamSharingTest, AnAddressOutsideTheProjectAndAClearedDateStayOpen)
{
    const TeamConnection alpen = connect(QStringLiteral("Alpen"));
    team->setMembers(alpen, {kai});
    AssignmentEntry entry = listed();
    entry.assignment.due = QDateTime(QDate(2026, 5, 8), QTime(18, 0));
    const auto sheet = sheetFor(entry);
    EXPECT_TRUE(sheet->trail().answered.contains(QStringLiteral("due")));

    // The member list holds only Kai, so this address finds nobody. The row stays open, and the
    // share below goes out without an assignee instead of with an unknown address.
    sheet->chooseMember(QStringLiteral("fremd@x.de"));
    EXPECT_EQ(rowLines(sheet->summaryRows()).first(), QStringLiteral("Wer: noch offen @0"));

    goTo(*sheet, QStringLiteral("due"));
    ASSERT_NE(sheet->datePicker(), nullptr);
    ASSERT_NE(sheet->datePicker()->noneChip(), nullptr);
    // Clearing has to remove both the date and the answered mark; otherwise the trail would count
    // the step as done with nothing in it.
    sheet->datePicker()->noneChip()->click();
    EXPECT_EQ(sheet->due(), std::nullopt);
    EXPECT_FALSE(sheet->trail().answered.contains(QStringLiteral("due")));
    EXPECT_EQ(rowLines(sheet->summaryRows()).last(), QStringLiteral("Bis: ohne Termin @1"));

    goTo(*sheet, std::nullopt);
    sheet->finish();
    // The share is left unanswered here; TearDown ends it after the sheet is gone.
    ASSERT_EQ(team->calls.size(), 1);
    EXPECT_EQ(team->calls.first().assignee, std::nullopt);
    EXPECT_EQ(team->calls.first().due, std::nullopt);
}

// A reel goes to Instagram and TikTok, the other three formats checked to Instagram alone. The
// button's title uses the plural for 0 and from 2 on, words for exactly one, and a dot between
// thousands, so 1234 reads "1.234".
TEST_F(TeamSharingTest, PlatformsAndFinishTitles)
{
    EXPECT_EQ(ShareToTeamSheet::platforms(AssignmentFormat::reel),
              (QList<TeamPlatform>{TeamPlatform::instagram, TeamPlatform::tiktok}));
    for (AssignmentFormat format : {AssignmentFormat::story, AssignmentFormat::photo, AssignmentFormat::carousel})
        EXPECT_EQ(ShareToTeamSheet::platforms(format), QList<TeamPlatform>{TeamPlatform::instagram});

    const std::pair<qsizetype, QString> titles[] = {
        {0, "0 Dateien teilen"}, {1, "Eine Datei teilen"}, {2, "2 Dateien teilen"}, {1234, "1.234 Dateien teilen"}};
    for (const auto& [count, title] : titles)
        EXPECT_EQ(ShareToTeamSheet::finishTitle(count), title);

    // The sheet counts the material that resolves in the library.
    connect(QStringLiteral("Alpen"));
    // An assignment without material still opens a sheet and counts 0.
    const auto none = sheetFor(listed(AssignmentFormat::photo, AssignmentScope::solo(), {}));
    EXPECT_EQ(none->finishTitle(), QStringLiteral("0 Dateien teilen"));
    // The count comes from paths that resolve inside the library folder; nothing here creates
    // these two files.
    const auto two = sheetFor(listed(AssignmentFormat::reel, AssignmentScope::solo(),
                                     {QStringLiteral("A/1.jpg"), QStringLiteral("A/2.mov")}));
    goTo(*two, std::nullopt);
    EXPECT_EQ(two->stepper()->trailingButton()->text(), QStringLiteral("2 Dateien teilen"));
}

// The link has two roles. Without a team post it opens the share sheet, and is enabled only for an
// assignment that has material and isn't a delivery. Once a post made from the assignment is in
// the team state, it shows that post's status and leads to its project.
TEST_F(TeamSharingTest, TheLinkSharesOrLeadsToThePostsProject)
{
    const TeamConnection alpen = connect(QStringLiteral("Alpen"));
    team->setMembers(alpen, {kai});
    QWidget window;
    window.resize(600, 400);
    window.show();

    struct Case {
        const char* name;
        AssignmentFormat format;
        QStringList material;
        bool enabled;
    } cases[] = {
        {"photo with material", AssignmentFormat::photo, {"A/1.jpg"}, true},
        {"delivery", AssignmentFormat::delivery, {"A/1.jpg"}, false},
        {"no material", AssignmentFormat::reel, {}, false},
    };
    for (const Case& c : cases) {
        TeamShareLink link(model->contentPlanFaces(), listed(c.format, AssignmentScope::solo(), c.material), &window);
        EXPECT_EQ(link.text(), QStringLiteral("Mit dem Team teilen …")) << c.name;
        EXPECT_EQ(link.isEnabled(), c.enabled) << c.name;
        EXPECT_FALSE(link.showsTeamPost()) << c.name;
    }

    const AssignmentEntry entry = listed();
    TeamShareLink link(model->contentPlanFaces(), entry, &window);
    link.show();
    saveGrab(&link, QStringLiteral("team-share-link"));
    // Activating again while the sheet is open returns the same sheet, so one assignment can't be
    // shared twice in parallel from here. After cancel the events must settle before the link
    // counts as free again.
    ShareToTeamSheet* sheet = link.activate();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(link.isSharing());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(link.activate(), sheet) << "one sheet at a time";
    sheet->cancel();
    settleEvents();
    EXPECT_FALSE(link.isSharing());

    // A post shared from the assignment: its state, project and person.
    TeamPost post = TeamPost::share(std::nullopt, QStringLiteral("Gipfelblick"), kelvast::PostFormat::single,
                                    {TeamPlatform::instagram}, {}, QStringLiteral("Gipfelblick"),
                                    QStringLiteral("ich@x.de"), sharingNow, QString(), entry.assignment.id);
    post.assign(kai, std::nullopt, QStringLiteral("ich@x.de"), sharingNow);
    team->applyLocally(post, alpen.id);
    EXPECT_TRUE(link.showsTeamPost());
    EXPECT_EQ(link.text(), QStringLiteral("Im Team: zugewiesen"));
    EXPECT_EQ(link.toolTip(), QStringLiteral("Alpen, zuständig: Kai Brand"));
    saveGrab(&link, QStringLiteral("team-share-link-posted"));
    // With a post present a click selects the project in the sidebar and opens no sheet.
    link.click();
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::team(alpen.id));
    EXPECT_FALSE(link.isSharing());

    // Nobody responsible, or an address that is no member.
    post.assignee = QStringLiteral("weg@x.de");
    team->applyLocally(post, alpen.id);
    EXPECT_EQ(link.toolTip(), QStringLiteral("Alpen, zuständig: noch niemand"));
    post.assignee.reset();
    post.status = TeamPostStatus::inEdit;
    team->applyLocally(post, alpen.id);
    EXPECT_EQ(link.text(), QStringLiteral("Im Team: in Bearbeitung"));
    EXPECT_EQ(link.toolTip(), QStringLiteral("Alpen, zuständig: noch niemand"));
    // A delivery that a post carries still leads to it.
    TeamShareLink delivered(model->contentPlanFaces(), entry, &window);
    AssignmentEntry delivery = entry;
    delivery.assignment.format = AssignmentFormat::delivery;
    delivered.setEntry(delivery);
    EXPECT_TRUE(delivered.isEnabled());
}

// The blocks build on one another: recorded calls and updates are never cleared, so the expected
// counts are running totals. One project is added after the first block, and the failure of
// assignment changes is switched on only in the last, since it stays on.
TEST_F(TeamSharingTest, FinishingSharesOnceAndClosesOnlyOnSuccess)
{
    // Without a project nothing happens.
    {
        // No connection is listed yet, so the sheet has no target: finishing starts no share and
        // leaves it open and idle.
        const auto sheet = sheetFor(listed());
        goTo(*sheet, std::nullopt);
        sheet->finish();
        EXPECT_TRUE(team->calls.isEmpty());
        EXPECT_FALSE(sheet->isBusy());
        EXPECT_TRUE(sheet->isVisible());
    }
    const TeamConnection alpen = connect(QStringLiteral("Alpen"));
    team->setMembers(alpen, {kai});
    // A failure keeps the sheet open and tells why.
    {
        const AssignmentEntry entry = listed(AssignmentFormat::reel, AssignmentScope::team(alpen.id),
                                             {QStringLiteral("A/1.jpg"), QStringLiteral("A/2.mov")});
        const auto sheet = sheetFor(entry);
        sheet->chooseMember(kai.email);
        goTo(*sheet, std::nullopt);
        // Pressing the button starts the share, and the sheet stays busy until the answer. The
        // button is disabled meanwhile, but `finish` can also be called directly, so the sheet
        // must refuse a second run by itself.
        sheet->stepper()->trailingButton()->click();
        ASSERT_EQ(team->calls.size(), 1);
        EXPECT_TRUE(sheet->isBusy());
        EXPECT_TRUE(sheet->stepper()->isBusySpinnerShown());
        EXPECT_FALSE(sheet->stepper()->trailingButton()->isEnabled());
        sheet->finish();
        EXPECT_EQ(team->calls.size(), 1) << "a second press while busy starts nothing";
        // Refers into the list of calls; use it only before the next share, because appending may
        // move the entries.
        const SharingTeam::Call& call = team->calls.first();
        EXPECT_EQ(call.assignment.id, entry.assignment.id);
        EXPECT_EQ(call.connection, alpen);
        EXPECT_EQ(call.assignee, kai);
        EXPECT_EQ(call.platforms, (QList<TeamPlatform>{TeamPlatform::instagram, TeamPlatform::tiktok}));
        // The files arrive as absolute paths, the library folder plus each material path, in the
        // order of the assignment.
        const QString library = *model->library().folder();
        EXPECT_EQ(call.files,
                  (QStringList{library + QStringLiteral("/A/1.jpg"), library + QStringLiteral("/A/2.mov")}));

        team->answer(false);
        // A failure gives the sheet back with its answers intact and shows the team service's
        // message as the problem line. The assignment isn't touched, since there is no post to
        // link.
        EXPECT_FALSE(sheet->isBusy());
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_NE(sheet->result(), QDialog::Accepted);
        EXPECT_EQ(team->message(), QStringLiteral("Das Konto ist nicht angemeldet."));
        EXPECT_EQ(sheet->stepper()->problemLabel()->text(), QStringLiteral("Das Konto ist nicht angemeldet."));
        EXPECT_TRUE(assignments->updated.isEmpty());

        // Tried again with success: the team assignment carries its new post.
        sheet->finish();
        ASSERT_EQ(team->calls.size(), 2);
        team->answer(true);
        EXPECT_EQ(assignments->updated, QList<QUuid>{entry.assignment.id});
        EXPECT_EQ(assignments->entry(entry.assignment.id)->assignment.teamPostID, team->newPostID);
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(sheet->result(), QDialog::Accepted);
        EXPECT_EQ(assignments->message(), std::nullopt);
    }
    // A solo assignment is not changed; a failed link-up is told and the sheet closes.
    {
        const auto sheet = sheetFor(listed());
        goTo(*sheet, std::nullopt);
        sheet->finish();
        team->answer(true);
        // Still 1, from the block before: a solo assignment isn't written to, because its post can
        // be found through the assignment id it carries.
        EXPECT_EQ(assignments->updated.size(), 1);
        EXPECT_EQ(sheet->result(), QDialog::Accepted);
    }
    {
        // By the time the link-up fails the post is already shared, so keeping the sheet open
        // would invite a second share. It closes as accepted, and the reason goes to the
        // assignment service's message. The attempt itself is counted, hence 2.
        assignments->fails = true;
        const auto sheet = sheetFor(listed(AssignmentFormat::photo, AssignmentScope::team(alpen.id)));
        goTo(*sheet, std::nullopt);
        sheet->finish();
        team->answer(true);
        EXPECT_EQ(assignments->updated.size(), 2);
        EXPECT_EQ(assignments->message(), QStringLiteral("Die Auftragsdatei ließ sich nicht schreiben."));
        EXPECT_FALSE(sheet->isBusy());
        EXPECT_EQ(sheet->result(), QDialog::Accepted);
    }
}

// Of six paths three remain: the one leading upwards, the absolute one and the one with a control
// character are dropped, not reported. The others keep the material's order, so A/0.heic stays
// last instead of being sorted before A/1.jpg.
TEST_F(TeamSharingTest, MaterialItemsStayInsideTheLibraryInOrder)
{
    const QString library = *model->library().folder();
    // The paths are put in through the stored form, which is how an assignment read from a file
    // would bring them along.
    kelvast::Json stored = {{"id", kelvast::json::uuidText(QUuid::createUuid()).toStdString()},
                            {"title", "Gipfel"},
                            {"material", {"A/1.jpg", "../draussen.jpg", "/etc/passwd", "B/clip.MOV", "A/0.heic"}}};
    AssignmentEntry entry{AssignmentScope::solo(), kelvast::tasks::Assignment::read(stored)};
    // A control character would not resolve either.
    entry.assignment.material.append(*kelvast::RelativePath::make(QStringLiteral("A/\u0007.jpg")));

    const QList<MediaItem> items = model->materialItems(entry);
    QStringList lines;
    // An ending in capitals counts too: clip.MOV is a video. The item's id, and below its rating
    // key, is the path relative to the library, not the full one.
    for (const MediaItem& item : items)
        lines.append(item.id() + QStringLiteral(" | ") + item.url() + QStringLiteral(" | ") + item.name()
                     + (item.isVideo() ? QStringLiteral(" | Video") : QString()));
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("A/1.jpg | ") + library + QStringLiteral("/A/1.jpg | 1.jpg"),
                           QStringLiteral("B/clip.MOV | ") + library + QStringLiteral("/B/clip.MOV | clip.MOV | Video"),
                           QStringLiteral("A/0.heic | ") + library + QStringLiteral("/A/0.heic | 0.heic")}));
    EXPECT_EQ(items.first().ratingKey(), QStringLiteral("A/1.jpg"));

    // Without a library folder there is nothing to resolve against, so the list is empty even for
    // valid paths.
    services->library->setFolder(std::nullopt);
    EXPECT_TRUE(model->materialItems(entry).isEmpty());
}

// Goes through four library states with and without missing access. While the library is ready or
// scanning no problem is shown, even if access is marked as missing. When it is offline or not
// chosen, missing access decides between the locked line, with an offer to allow access, and the
// line about the drive.
TEST_F(TeamSharingTest, TheProblemLineFollowsTheLibrary)
{
    using State = LibraryStore::State;
    struct Case {
        State state;
        bool needsAccess;
        std::optional<QString> line;
        bool offersAccess;
    };
    const QString locked = QStringLiteral("Quorvel darf die Bibliothek noch nicht lesen.");
    const QString missing = QStringLiteral("Die SSD ist nicht angesteckt.");
    const Case cases[] = {
        {State::ready, false, std::nullopt, false},    {State::ready, true, std::nullopt, false},
        {State::scanning, false, std::nullopt, false}, {State::scanning, true, std::nullopt, false},
        {State::offline, false, missing, false},       {State::offline, true, locked, true},
        {State::notChosen, false, missing, false},     {State::notChosen, true, locked, true},
    };
    connect(QStringLiteral("Alpen"));
    const auto sheet = sheetFor(listed());
    // One sheet stays open for all cases, so this also checks that it follows the library. State
    // and access are set one after the other; the sheet is looked at only when both are in place.
    for (const Case& c : cases) {
        EXPECT_EQ(ShareToTeamSheet::libraryProblem(c.state, c.needsAccess), c.line);
        services->library->setState(c.state);
        services->library->setNeedsAccess(c.needsAccess);
        EXPECT_EQ(sheet->shownProblem(), c.line);
        EXPECT_EQ(sheet->offersAccess(), c.offersAccess);
        EXPECT_EQ(sheet->stepper()->problemLabel()->isVisibleTo(sheet.get()), c.line.has_value());
        if (c.line) {
            EXPECT_EQ(sheet->stepper()->problemLabel()->text(), *c.line);
        }
    }
}

// Picking a folder that can't be accepted must leave the reason on show. The refusal takes the
// place of the library's line and withdraws the offer of access with it.
TEST_F(TeamSharingTest, AllowingAccessKeepsTheRefusal)
{
    sandboxed(true);
    const QString library = *model->library().folder();
    defaults().setString(QStringLiteral("libraryFolderPath"), library);
    services->library->setState(LibraryStore::State::offline);
    connect(QStringLiteral("Alpen"));
    const auto sheet = sheetFor(listed());
    // Set after the sheet is open: offline together with missing access makes the offer appear.
    services->library->setNeedsAccess(true);
    ASSERT_TRUE(sheet->offersAccess());
    auto* link = sheet->stepper()->findChild<LinkButton*>();
    ASSERT_NE(link, nullptr);
    // The scripted panel answers with the root folder, which is refused because it would take in
    // the whole computer.
    m_panel.answers = {QStringLiteral("/")};
    sheet->allowAccess();
    ASSERT_EQ(m_panel.asked.size(), 1);
    ASSERT_TRUE(sheet->problem().has_value());
    EXPECT_TRUE(sheet->problem()->startsWith(QStringLiteral("Den ganzen Rechner kann Quorvel nicht nehmen.")));
    EXPECT_EQ(sheet->stepper()->problemLabel()->text(), *sheet->problem());
    EXPECT_FALSE(sheet->offersAccess());
    // The offer is gone, so a second call opens no panel and the count stays at 1.
    sheet->allowAccess();
    EXPECT_EQ(m_panel.asked.size(), 1);
}

// The link sits on the page of a photo assignment with material, below the material button.
TEST_F(TeamSharingTest, TheAssignmentPageShowsTheLinkBelowItsRows)
{
    connect(QStringLiteral("Alpen"));
    const AssignmentEntry entry = listed();
    AssignmentDetailPage page(model->contentPlanFaces(), &model->postPrep(), entry.id());
    page.resize(760, 700);
    page.show();
    settleEvents();
    ASSERT_NE(page.publish(), nullptr);
    TeamShareLink* link = page.publish()->teamLink();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isVisible());
    EXPECT_EQ(link->text(), QStringLiteral("Mit dem Team teilen …"));
    // Both positions are mapped to the page first, since each widget's own position is relative to
    // its parent.
    EXPECT_GT(link->mapTo(&page, QPoint()).y(), page.materialButton()->mapTo(&page, QPoint()).y());

    // The page's entry changes: the link follows.
    AssignmentEntry changed = entry;
    changed.assignment.material.clear();
    // The changed entry has the same id but no material. The page passes it on to its link, which
    // is disabled at once, without turning the event loop.
    assignments->setEntries({changed});
    EXPECT_FALSE(link->isEnabled());
}

// ---- end to end over the fake Graph ------------------------------------------------

using kelvast::test::FakeGraph;

class TeamSharingGraphTest : public KeychainAppTest {};

// One share with the real team service: the sheet uploads two files over HTTP to the fake Graph,
// and the result is read back from the fake's files. The order matters: project file, connection
// and library are in place before the model starts, and the sheet opens only once the project and
// the own address have been loaded.
TEST_F(TeamSharingGraphTest, TheSheetSharesTheMaterialAsAnAssignedTeamPost)
{
    registerTestFonts();
    FakeGraph graph;
    // Answers only requests whose target begins with "/me?"; returning nothing leaves all others
    // to the fake drive.
    graph.setIntercept([](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.target.rfind("/me?", 0) == 0)
            return FakeGraph::Answer::json(200, R"({"displayName":"Ich","mail":"Ich@Privat.DE"})");
        return std::nullopt;
    });
    const kelvast::team::ProjectLayout layout(QStringLiteral("Team/Alpen"));
    const TeamMember me(QStringLiteral("ich@privat.de"), QStringLiteral("Ich"), TeamRole::owner, MemberStatus::joined);
    const TeamMember anna(QStringLiteral("anna@privat.de"), QStringLiteral("Anna"), TeamRole::editor,
                          MemberStatus::joined);
    const TeamProject project(QUuid::createUuid(), QStringLiteral("Alpen"), std::nullopt, {me, anna});
    // Stored before polling starts, so the service finds the project and its two members when it
    // first looks.
    graph.addFile(layout.projectFile().toStdString(), kelvast::team::codec::encode(project).toStdString());
    const TeamConnection connection{QUuid::createUuid(),
                                    QStringLiteral("default"),
                                    kelvast::DriveLocation::personal(),
                                    QStringLiteral("OneDrive"),
                                    layout.root(),
                                    QStringLiteral("Alpen"),
                                    std::nullopt};
    // The connection and the address of the fake go into the settings before the model is built,
    // so the real service starts with both.
    defaults().setData(QStringLiteral("teamConnections"), kelvast::team::encodeTeamConnections({connection}));
    defaults().setString(MakerServices::graphBaseKey(), graph.baseURL());

    const QString library = tempPath(QStringLiteral("Bibliothek"));
    // Unlike in the tests above, these files are really read and uploaded. Their different
    // contents show afterwards that each landed under its own name.
    for (const auto& [path, bytes] : {std::pair<QString, QByteArray>{QStringLiteral("2026/Alpen/a.jpg"), "gipfel"},
                                      std::pair<QString, QByteArray>{QStringLiteral("2026/Alpen/b.mov"), "film"}}) {
        QDir().mkpath(QFileInfo(library + u'/' + path).absolutePath());
        QFile file(library + u'/' + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Declared after the graph and before the model, so they are destroyed in reverse: first the
    // model, then its services, then the server they talk to.
    GraphTeamServices services(graph);
    AppModel model(&services);
    static_cast<ReadyLibrary&>(model.library()).ready(library, 1);
    TeamService& team = model.team();
    team.startPolling();
    // Polling runs asynchronously, and project and own address arrive from separate requests. Both
    // must be there before the sheet opens.
    ASSERT_TRUE(waitFor([&] {
        const auto state = team.state(connection);
        return state && state->project.has_value() && team.myEmail(connection).has_value();
    }));

    AssignmentEntry entry{
        AssignmentScope::solo(),
        kelvast::tasks::Assignment(QUuid::createUuid(), QStringLiteral("Gipfel"), AssignmentFormat::reel, sharingNow)};
    entry.assignment.material = {*kelvast::RelativePath::make(QStringLiteral("2026/Alpen/a.jpg")),
                                 *kelvast::RelativePath::make(QStringLiteral("2026/Alpen/b.mov"))};
    model.assignments().setEntries({entry});
    // Created before the share and left untouched, so its text at the end shows that it follows
    // the team state by itself.
    TeamShareLink link(model.contentPlanFaces(), entry);
    ShareToTeamSheet sheet(model.contentPlanFaces(), entry);
    sheet.show();
    EXPECT_TRUE(sheet.trail().steps.size() == 2);
    // One connection means no project step: who is 0, due is 1, and the summary is 2, which is the
    // index jumped to further down.
    sheet.stepper()->jump(0);
    settleEvents();
    ASSERT_EQ(cardTitles(sheet.memberCards()), (QStringList{"Ich | Inhaber", "Anna | Bearbeitung"}));
    sheet.memberCards().at(1)->click();
    // Set in UTC, so the date read back from the stored post can be compared directly, whatever
    // the local time zone.
    sheet.setDue(QDateTime(QDate(2026, 5, 8), QTime(18, 0), QTimeZone::utc()));
    sheet.stepper()->jump(2);
    settleEvents();
    EXPECT_EQ(sheet.stepper()->trailingButton()->text(), QStringLiteral("2 Dateien teilen"));
    sheet.stepper()->trailingButton()->click();
    // The share needs several requests, so the test waits for the sheet to stop being busy. That
    // happens on failure as well; only the result below tells the two apart, with the team's
    // message printed to explain a failure.
    ASSERT_TRUE(waitFor([&] { return !sheet.isBusy(); }));
    EXPECT_EQ(sheet.result(), QDialog::Accepted) << team.message().value_or(QString()).toStdString();

    std::optional<TeamPost> post;
    // The post's folder isn't known beforehand, so every file below the posts folder is decoded as
    // a post. Only one share was made, so one post is expected.
    for (const auto& [path, content] : graph.files())
        if (QString::fromStdString(path).startsWith(layout.postsFolder()))
            post = kelvast::team::codec::decode<TeamPost>(QByteArray::fromStdString(content));
    ASSERT_TRUE(post.has_value());
    // The decoded post must carry everything the sheet gathered: source assignment, person, date
    // and the reel's two platforms. Naming a person at the start makes it assigned.
    EXPECT_EQ(post->sourcePostID, entry.assignment.id);
    EXPECT_EQ(post->assignee, anna.email);
    EXPECT_EQ(post->status, TeamPostStatus::assigned);
    EXPECT_EQ(post->due, QDateTime(QDate(2026, 5, 8), QTime(18, 0), QTimeZone::utc()));
    EXPECT_EQ(post->platforms, (QList<TeamPlatform>{TeamPlatform::instagram, TeamPlatform::tiktok}));
    // The material lies in the post's raw folder under its file name alone; the library's
    // subfolders 2026/Alpen are not carried over.
    EXPECT_EQ(graph.item((layout.rawFolder(post->folder) + QStringLiteral("/a.jpg")).toStdString())->content, "gipfel");
    EXPECT_EQ(graph.item((layout.rawFolder(post->folder) + QStringLiteral("/b.mov")).toStdString())->content, "film");
    // The solo assignment is found through its post.
    EXPECT_EQ(model.assignments().entry(entry.id())->assignment.teamPostID, std::nullopt);
    EXPECT_EQ(link.text(), QStringLiteral("Im Team: zugewiesen"));
    EXPECT_EQ(link.toolTip(), QStringLiteral("Alpen, zuständig: Anna"));
}

} // namespace quorvel::testing
