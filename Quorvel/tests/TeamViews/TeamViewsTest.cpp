// The team screens offscreen: the status words and kind lines, the avatar,
// the project strip (seen before refresh, a late refresh of another project
// ignored), the two team post sections, the team settings pane and the
// placeholder assignments page that hosts the strip and sections.

#include "Quorvel/TeamViews/TeamViews.h"
#include "Quorvel/AssignmentPages/AssignmentsPage.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsChrome/SettingsSections.h"
#include "Quorvel/TeamViews/TeamSettings.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "platform/Clipboard.h"

#include <QLabel>
#include <QPromise>
#include <QTest>
#include <QTimeZone>

namespace quorvel::testing {

using kelvast::team::MemberStatus;
using kelvast::team::TeamConnection;
using kelvast::team::TeamMember;
using kelvast::team::TeamPlatform;
using kelvast::team::TeamPost;
using kelvast::team::TeamPostStatus;
using kelvast::team::TeamProject;
using kelvast::team::TeamProjectState;
using kelvast::team::TeamRole;

namespace detail_TeamViewsTest {

// Times are fixed in UTC within May 2026, so teamTime(3) is 3 May, 09:00 UTC wherever the test
// runs. Checks compare these days against each other or against a clock the test passes in.
QDateTime teamTime(int day, int hour = 9)
{
    return QDateTime(QDate(2026, 5, day), QTime(hour, 0), QTimeZone::utc());
}

TeamMember teamMember(const QString& email, const QString& name, TeamRole role = TeamRole::editor,
                      MemberStatus status = MemberStatus::joined)
{
    return TeamMember(email, name, role, status);
}

// Each call draws a new random id, so posts are told apart by id even when their titles match. The
// due date stays unset here; a test that needs one sets it on the returned post before handing it
// to project().
TeamPost teamPost(const QString& title, TeamPostStatus status, const std::optional<QString>& assignee = std::nullopt,
                  const std::optional<QDateTime>& assignedAt = std::nullopt)
{
    TeamPost post;
    post.id = QUuid::createUuid();
    post.title = title;
    post.status = status;
    post.assignee = assignee;
    post.assignedAt = assignedAt;
    post.format = kelvast::PostFormat::reel;
    post.platforms = {TeamPlatform::instagram};
    return post;
}

/// A team service whose project states, addresses and refreshes the test
/// sets; every refresh is logged with whether the project was marked seen
/// before it, and finishes when the test says so.
class ViewsTeam : public TeamService {
public:
    using TeamService::TeamService;

    // A project without an entry in the map yields null, which stands for "not loaded yet" and
    // differs from a loaded project with no members. Callers get a fresh copy, so a state they
    // still hold does not change when the test edits the map.
    std::shared_ptr<const TeamProjectState> state(const TeamConnection& connection) const override
    {
        const auto found = projectStates.find(connection.id);
        return found == projectStates.end() ? nullptr : std::make_shared<TeamProjectState>(found->second);
    }
    std::optional<QString> myEmail(const TeamConnection& connection) const override
    {
        const auto found = addresses.find(connection.id);
        return found == addresses.end() ? std::nullopt : std::optional<QString>(found->second);
    }
    QFuture<void> refresh(const TeamConnection& connection) override
    {
        // The seen mark is read at the moment of the call, because the log is meant to prove an
        // order: a view that marks the project seen only after asking for the refresh gets the
        // "nicht gesehen" entry. Any mark later than the epoch counts as seen.
        const bool seen = lastSeen(connection.id) > QDateTime::fromSecsSinceEpoch(0);
        log.append(connection.projectName
                   + (seen ? QStringLiteral(" gesehen, dann geladen") : QStringLiteral(" geladen, nicht gesehen")));
        // QPromise can only be moved, while a QList needs copyable elements, hence the shared
        // pointer. The list also keeps the promise alive: destroying an unfinished one would
        // cancel the future the caller is waiting on.
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        pending.append(promise);
        return promise->future();
    }
    // Ends the open refreshes in the order they were requested, then runs the event loop so that
    // queued continuations reach the views. The list is emptied before that, so a refresh started
    // by such a continuation stays pending for the next call instead of being dropped.
    void finishAll()
    {
        for (const auto& promise : std::as_const(pending))
            promise->finish();
        pending.clear();
        QCoreApplication::processEvents();
    }
    void setProject(const TeamConnection& connection, const TeamProjectState& projectState)
    {
        // The map has to be filled first: state() reads from it, so whatever looks the project up
        // during setStates() must already find the new content. The base class merely gets its own
        // states handed back.
        projectStates[connection.id] = projectState;
        setStates(states());
    }

    std::map<QUuid, TeamProjectState> projectStates;
    std::map<QUuid, QString> addresses;
    QStringList log;
    QList<std::shared_ptr<QPromise<void>>> pending;

protected:
    // Does nothing, so a polling run adds no entries to the log and the tests can compare it
    // exactly.
    void runPolling() override {}
};

class ViewsServices : public SidebarServices {
public:
    using SidebarServices::SidebarServices;
    // Not owned. Null until makeTeam() has run, and valid only as long as the service handed out
    // there lives.
    ViewsTeam* viewsTeam = nullptr;
    std::unique_ptr<TeamService> makeTeam(kelvast::OneDriveService& oneDrive) override
    {
        // The raw pointer has to be taken before the return, which passes ownership to the caller
        // and leaves nothing to read from here.
        auto made = std::make_unique<ViewsTeam>(oneDrive);
        viewsTeam = made.get();
        return made;
    }
};

} // namespace detail_TeamViewsTest

using namespace detail_TeamViewsTest;

TEST(TeamViewsWordsTest, StatusWordsKindLinesAndInitials)
{
    EXPECT_EQ(kelvast::team::label(TeamPostStatus::inEdit), "in Bearbeitung");
    EXPECT_EQ(kelvast::team::label(TeamPostStatus::published), "veröffentlicht");
    struct Case {
        QList<TeamPlatform> platforms;
        kelvast::PostFormat format;
        QString line;
    };
    // The third case has no platform at all: only the format word may remain, without a leading
    // separator. The first case fixes that several platforms are joined by commas in list order.
    const Case cases[] = {
        {{TeamPlatform::instagram, TeamPlatform::tiktok}, kelvast::PostFormat::reel, "Instagram, TikTok · Reel"},
        {{TeamPlatform::tiktok}, kelvast::PostFormat::story, "TikTok · Story"},
        {{}, kelvast::PostFormat::single, "Einzelbild"},
        {{TeamPlatform::instagram}, kelvast::PostFormat::carousel, "Instagram · Karussell"},
    };
    for (const Case& c : cases) {
        TeamPost post;
        post.platforms = c.platforms;
        post.format = c.format;
        EXPECT_EQ(post.kindLine(), c.line);
    }

    // This test has no fixture, so it registers the fonts itself before building widgets; the
    // tests below get them from SetUp().
    registerTestFonts();
    const MemberAvatar twoWords(teamMember("kai@x.de", "Kai Brand"), 28);
    EXPECT_EQ(twoWords.text(), "KB");
    EXPECT_EQ(twoWords.toolTip(), "Kai Brand");
    const MemberAvatar noName(teamMember("lena@x.de", ""), 28);
    EXPECT_EQ(noName.text(), "L");
    EXPECT_EQ(noName.accessibleName(), "lena@x.de");
    MemberAvatar nobody(std::nullopt, 28);
    EXPECT_EQ(nobody.text(), "–");
    EXPECT_EQ(nobody.toolTip(), "Noch niemand zuständig");
    EXPECT_EQ(nobody.accessibleName(), "niemand zuständig");
    saveGrab(&nobody, QStringLiteral("team-avatar-nobody"));
}

class TeamViewsTest : public AppCoreTest {
protected:
    // The order matters. The onboarding flag is stored before the model is built, and the model
    // needs the services to exist. The team pointer is fetched only after team mode is on and
    // events have run, since connect() dereferences it straight away.
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        services = std::make_unique<ViewsServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        model->setUsageMode(kelvast::UsageMode::team);
        QCoreApplication::processEvents();
        team = services->viewsTeam;
        alpen = connect("Alpen");
    }
    // Open refreshes are finished while the model still exists, so their continuations do not run
    // into destroyed objects. The model goes before the services because it was given only a plain
    // pointer to them.
    void TearDown() override
    {
        if (team)
            team->finishAll();
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    // Adds a project to the ones already connected. setConnections() takes the whole list, so the
    // current one is read and extended; the list order is therefore the order of the connect()
    // calls, with "Alpen" from SetUp() in front.
    TeamConnection connect(const QString& name, bool personal = false)
    {
        TeamConnection connection;
        connection.id = QUuid::createUuid();
        connection.accountID = QStringLiteral("default");
        // The kind of drive is visible in the views: the strip picks its icon by it, and the
        // invitation text carries the drive id only for a shared drive.
        connection.drive =
            personal ? kelvast::DriveLocation::personal() : kelvast::DriveLocation::drive(QStringLiteral("b!drive"));
        connection.driveName = QStringLiteral("Dokumente");
        connection.root = QStringLiteral("Team/") + name;
        connection.projectName = name;
        QList<TeamConnection> listed = team->connections();
        listed.append(connection);
        team->setConnections(listed);
        return connection;
    }
    // Replaces the complete state of the project. Posts left out are gone afterwards, and a call
    // without an error clears an earlier one. Even with empty lists the project counts as loaded.
    void project(const TeamConnection& connection, const QList<TeamMember>& members, const QList<TeamPost>& posts,
                 std::optional<QString> error = std::nullopt)
    {
        TeamProjectState state;
        state.project = TeamProject();
        state.project->members = members;
        state.posts = posts;
        state.lastError = std::move(error);
        team->setProject(connection, state);
    }
    // Builds an assignment tied to the post through teamPostID within the scope of that project.
    // The title is the same for every entry, so only the id can link the two.
    AssignmentEntry carrying(const TeamPost& post, const TeamConnection& connection, bool archived)
    {
        AssignmentEntry entry{AssignmentScope::team(connection.id), {}};
        entry.assignment.id = QUuid::createUuid();
        entry.assignment.title = QStringLiteral("Auftrag");
        entry.assignment.teamPostID = post.id;
        entry.assignment.archived = archived;
        return entry;
    }

    std::unique_ptr<ViewsServices> services;
    std::unique_ptr<AppModel> model;
    ViewsTeam* team = nullptr;
    TeamConnection alpen;
};

TEST_F(TeamViewsTest, TheStripMarksSeenBeforeRefreshingAndIgnoresALateRefreshOfTheOldProject)
{
    // Eight members are more than the strip has room for; it is expected to stop at six avatars.
    QList<TeamMember> eight;
    for (int i = 0; i < 8; ++i)
        eight.append(teamMember(QStringLiteral("m%1@x.de").arg(i), QStringLiteral("Person %1").arg(i)));
    project(alpen, eight, {});
    ProjectStrip strip(model->contentPlanFaces(), alpen);
    strip.resize(720, 72);
    // Showing the strip is what starts the refresh. Its promise stays open on purpose, so the
    // switch to "See" further down happens while "Alpen" is still loading.
    strip.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(team->log, QStringList{"Alpen gesehen, dann geladen"});
    EXPECT_EQ(strip.avatars().size(), 6);
    EXPECT_EQ(strip.nameLabel()->text(), "Alpen");
    EXPECT_EQ(strip.placeLabel()->text(), "Dokumente · Team/Alpen");
    EXPECT_EQ(strip.icon()->name(), "building.2");
    saveGrab(&strip, QStringLiteral("team-project-strip"), QSize(720, 72));

    // Switched to another project before the first refresh ended.
    const TeamConnection see = connect("See", true);
    // The switch marks and refreshes the new project at once, without a turn of the event loop.
    // Two promises are now open, the older one for "Alpen".
    strip.setConnection(see);
    EXPECT_EQ(team->log, (QStringList{"Alpen gesehen, dann geladen", "See gesehen, dann geladen"}));
    EXPECT_EQ(strip.icon()->name(), "person.2");
    project(see, {}, {}, QStringLiteral("Der Ordner ist weg."));
    // "Alpen" finishes first, although the strip already belongs to "See". If the strip took that
    // result over, the eight members would bring the avatars back and the error line would be
    // missing.
    team->finishAll();
    EXPECT_EQ(strip.placeLabel()->text(), "Nicht erreichbar: Der Ordner ist weg.");
    EXPECT_EQ(labelColour(strip.placeLabel()), TeamViewColours::warning());
    EXPECT_TRUE(strip.avatars().isEmpty());
    saveGrab(&strip, QStringLiteral("team-project-strip-unreachable"), QSize(720, 72));

    // Becoming visible again counts as a new look at the project and asks for another refresh, the
    // third log entry.
    strip.hide();
    strip.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(team->log.size(), 3);

    // The request must name the project now displayed, not the one the strip was built with.
    QTest::mouseClick(strip.addButton(), Qt::LeftButton);
    EXPECT_EQ(team->addingMember(), see.id);
}

TEST_F(TeamViewsTest, TheSectionsListWhatNoAssignmentCarries)
{
    const QString me = QStringLiteral("ich@x.de");
    team->addresses[alpen.id] = me;
    // Seven posts, each aimed at one rule. The project section drops the published one and the two
    // carried by an assignment, which leaves four. The personal section further needs my address
    // as assignee and drops the scheduled one.
    const TeamPost published = teamPost("Veröffentlicht", TeamPostStatus::published);
    const TeamPost archivedCarried = teamPost("Archiviert getragen", TeamPostStatus::assigned, me, teamTime(2));
    const TeamPost activeCarried = teamPost("Aktiv getragen", TeamPostStatus::inEdit, me, teamTime(2));
    const TeamPost free = teamPost("Frei", TeamPostStatus::shared);
    const TeamPost scheduledMine = teamPost("Geplant", TeamPostStatus::scheduled, me, teamTime(2));
    TeamPost dueOpen = teamPost("Fällig offen", TeamPostStatus::assigned, me, teamTime(2));
    dueOpen.due = teamTime(3);
    TeamPost dueEdited = teamPost("Fällig bearbeitet", TeamPostStatus::edited, me, teamTime(2));
    dueEdited.due = teamTime(3);
    project(alpen, {teamMember(me, "Ich")},
            {published, archivedCarried, activeCarried, free, scheduledMine, dueOpen, dueEdited});
    // Another project without a known address contributes nothing.
    const TeamConnection fremd = connect("Fremd");
    // The post is assigned to the same address as mine; it stays out only because no address of
    // mine is known for this project.
    project(fremd, {}, {teamPost("Fremd zugewiesen", TeamPostStatus::assigned, me, teamTime(2))});
    // One assignment is archived, the other active. The project section treats both posts as
    // carried, while the personal section leaves out only the post with the active assignment, so
    // "Archiviert getragen" shows up there again.
    model->assignments().setEntries({carrying(archivedCarried, alpen, true), carrying(activeCarried, alpen, false)});

    ProjectPostsSection projectPosts(model->contentPlanFaces(), alpen);
    QStringList titles;
    for (const TeamPost& post : projectPosts.shown())
        titles.append(post.title);
    EXPECT_EQ(titles, (QStringList{"Frei", "Geplant", "Fällig offen", "Fällig bearbeitet"}));
    EXPECT_EQ(projectPosts.rows().size(), 4);
    saveGrab(&projectPosts, QStringLiteral("team-project-posts"), QSize(640, projectPosts.sizeHint().height()));
    QTest::mouseClick(projectPosts.rows().front(), Qt::LeftButton);
    ASSERT_TRUE(team->selectedPost());
    EXPECT_EQ(team->selectedPost()->postID, free.id);
    team->setSelectedPost(std::nullopt);

    // The section gets its own clock, stopped at 10 May. Both due dates of 3 May are thus a week
    // past, whatever the real date is.
    MyTeamPostsSection mine(model->contentPlanFaces(), nullptr, [] { return teamTime(10); });
    titles.clear();
    for (const auto& [connection, post] : mine.shown())
        titles.append(post.title);
    // In the order the assignment service delivers them.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Archiviert getragen", "Fällig bearbeitet", "Fällig offen"}));
    // Never looked at: every post with an assignment time is new.
    EXPECT_TRUE(mine.marked().contains(dueOpen.id));
    QStringList due;
    // Cards and shown posts share their index. A post without a due date has no such label and is
    // skipped, so three cards give only two entries.
    for (int i = 0; i < mine.cards().size(); ++i)
        if (auto* label = mine.cards()[i]->findChild<QLabel*>(QStringLiteral("dueLabel")))
            due.append(mine.shown()[i].second.title + ": " + label->text()
                       + (labelColour(label) == TeamViewColours::warning() ? " rot" : " grau"));
    due.sort();
    // The day in the machine's zone, as every date of the window.
    const QString day = QStringLiteral("fällig ") + GermanDate::weekdayDayMonth(teamTime(3));
    // Both posts are equally late, but only the one still "assigned" warns in red; once edited,
    // the date stays grey.
    EXPECT_EQ(due, (QStringList{"Fällig bearbeitet: " + day + " grau", "Fällig offen: " + day + " rot"}));
    saveGrab(&mine, QStringLiteral("team-my-posts"), QSize(720, mine.sizeHint().height()));

    // Once the strip was shown, only posts assigned later are new.
    team->markSeen(alpen.id);
    // The assignment time comes from the real clock, one day ahead, so that it lies after the seen
    // mark just set. The existing section must pick up the change without being rebuilt.
    TeamPost later = teamPost("Später", TeamPostStatus::assigned, me, QDateTime::currentDateTimeUtc().addDays(1));
    project(alpen, {teamMember(me, "Ich")}, {dueOpen, later});
    EXPECT_FALSE(mine.marked().contains(dueOpen.id));
    EXPECT_TRUE(mine.marked().contains(later.id));

    // Nothing to show: both sections vanish.
    team->setConnections({});
    project(alpen, {}, {});
    EXPECT_TRUE(mine.shown().isEmpty());
    EXPECT_TRUE(mine.isHidden());
}

TEST_F(TeamViewsTest, TheSettingsPaneShowsProjectsMembersAndTheWorkAccount)
{
    // SetUp() has already connected "Alpen"; the first pane needs an empty list. It lives in its
    // own block so that it is gone before the projects below are connected.
    team->setConnections({});
    {
        TeamSettings pane(model->setupFaces());
        EXPECT_TRUE(pane.findChild<SettingsButton*>(QStringLiteral("connectProject")));
        EXPECT_EQ(pane.findChild<SettingsButton*>(QStringLiteral("connectProject"))->text(), "Team verbinden …");
        EXPECT_FALSE(pane.findChild<SettingsToggleRow*>(QStringLiteral("publishesHere")));
        EXPECT_TRUE(pane.findChild<PlaceRow*>(QStringLiteral("workAccount")));
    }

    // This connection has a new id. The fixture's member is overwritten so that every later lookup
    // uses it and not the removed one.
    alpen = connect("Alpen");
    const TeamConnection see = connect("See");
    team->addresses[alpen.id] = QStringLiteral("ich@x.de");
    project(alpen,
            {teamMember("ich@x.de", "Ich Selbst", TeamRole::owner), teamMember("lena@x.de", ""),
             teamMember("kai@x.de", "Kai", TeamRole::editor, MemberStatus::invited)},
            {});
    // In "See" someone else is the owner and I only edit: no invitation.
    team->addresses[see.id] = QStringLiteral("ich@x.de");
    project(see, {teamMember("chef@x.de", "Chef", TeamRole::owner), teamMember("ich@x.de", "Ich")}, {});
    kelvast::CloudAccountList accounts;
    kelvast::CloudAccount work;
    work.id = QStringLiteral("konto-work");
    work.kind = kelvast::CloudAccountKind::work;
    work.email = QStringLiteral("team@firma.de");
    accounts.accounts.append(work);
    // Set before the second pane is built. Once a work account exists, the row offering one has to
    // disappear, in contrast to the first pane.
    team->setAccounts(accounts);

    TeamSettings pane(model->setupFaces());
    pane.resize(680, 900);
    QStringList members;
    for (MemberRow* row : pane.findChildren<MemberRow*>())
        members.append(row->title() + " | " + row->detail() + (row->showsInvited() ? " | eingeladen" : ""));
    EXPECT_EQ(members,
              (QStringList{"Ich Selbst (du) | Inhaber · ich@x.de", "lena@x.de | Bearbeitung · lena@x.de",
                           "Kai | Bearbeitung · kai@x.de | eingeladen", "Chef | Inhaber · chef@x.de",
                           "Ich (du) | Bearbeitung · ich@x.de"}));
    EXPECT_EQ(pane.findChildren<SettingsLabeledRow*>(QStringLiteral("inviteRow")).size(), 1);
    EXPECT_EQ(pane.findChild<SettingsLabeledRow*>(QStringLiteral("inviteRow"))->titleLabel()->text(), "Leute einladen");
    EXPECT_EQ(pane.findChild<SettingsButton*>(QStringLiteral("connectProject"))->text(),
              "Weiteres Projekt verbinden …");
    EXPECT_EQ(pane.findChild<SettingsToggleRow*>(QStringLiteral("publishesHere"))->titleLabel()->text(),
              "Dieser Rechner postet geplante Posts");
    EXPECT_FALSE(pane.findChild<PlaceRow*>(QStringLiteral("workAccount")));
    saveGrab(&pane, QStringLiteral("team-settings-pane"), QSize(680, pane.sizeHint().height()));

    // A project not loaded yet: no members, and inviting is allowed.
    team->projectStates.erase(alpen.id);
    // The map was changed directly, without setProject(), so the states have to be announced by
    // hand for the pane to rebuild.
    team->setStates(team->states());
    QCoreApplication::processEvents();
    // processEvents() does not carry out deleteLater(). Without this step, replaced rows could
    // still hang in the pane and findChildren() would count them as well.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto invites = pane.findChildren<SettingsLabeledRow*>(QStringLiteral("inviteRow"));
    ASSERT_EQ(invites.size(), 1);
    EXPECT_EQ(invites.front()->titleLabel()->text(), "Noch niemand im Team");
    // The two rows left belong to "See". Its owner is someone else, so the single invite row found
    // above comes from "Alpen".
    EXPECT_EQ(pane.findChildren<MemberRow*>().size(), 2);
}

TEST_F(TeamViewsTest, CopyingInvitingAndDisconnecting)
{
    const TeamConnection personal = connect("Privat", true);
    const TeamConnection see = connect("See");
    TeamSettings pane(model->setupFaces());

    pane.copyInvitation(personal);
    // The expected text is composed from the same parts but without a drive. "Jemand" is the
    // sender used here, as the test sets no name or address for this project.
    kelvast::TeamInvitation invitation{std::nullopt, personal.root, personal.projectName};
    EXPECT_EQ(kelvast::platform::Clipboard::text(), invitation.message(QStringLiteral("Jemand")));
    EXPECT_FALSE(kelvast::platform::Clipboard::text().contains("drive"));
    EXPECT_EQ(team->message(), "Einladung für „Privat“ kopiert.");
    pane.copyInvitation(see);
    // The exclamation mark may be percent-encoded as %21 or left as it is; both spellings carry
    // the drive id.
    EXPECT_TRUE(kelvast::platform::Clipboard::text().contains("b%21drive")
                || kelvast::platform::Clipboard::text().contains("b!drive"));

    QStringList asked;
    bool answer = false;
    // Stands in for the dialog, which would otherwise wait for a click. The answer is captured by
    // reference, so changing the variable later also changes what the installed callback returns.
    pane.setConfirm([&](QWidget*, const QString& title, const QString& message) {
        asked.append(title + " " + message);
        return answer;
    });
    pane.askToDisconnect(personal);
    EXPECT_EQ(asked,
              QStringList{"„Privat“ trennen? Das Team sieht deine Aufträge aus diesem Rechner dann nicht mehr. "
                          "Im Projektordner bleibt alles."});
    // The question was asked but declined, so the list must be untouched, including its order.
    EXPECT_EQ(team->connections(), (QList<TeamConnection>{alpen, personal, see}));
    answer = true;
    pane.askToDisconnect(personal);
    EXPECT_EQ(team->connections(), (QList<TeamConnection>{alpen, see}));

    int opened = 0;
    // The hook only counts, so no window opens. Opening a project has to do both: call the hook
    // once and request the project in the sidebar selection.
    model->openMainWindow = [&opened] { ++opened; };
    pane.open(see);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::team(see.id));
}

TEST_F(TeamViewsTest, TheAssignmentsPageHostsTheStripForATeamProjectAndMyPostsOtherwise)
{
    team->addresses[alpen.id] = QStringLiteral("ich@x.de");
    project(alpen, {teamMember("ich@x.de", "Ich")},
            {teamPost("Frei", TeamPostStatus::shared),
             teamPost("Meins", TeamPostStatus::assigned, "ich@x.de", teamTime(1))});
    // With a project id the page shows that project's strip and its posts, assigned or not, hence
    // both of them.
    AssignmentsPage teamPage(model->contentPlanFaces(), alpen.id);
    ASSERT_TRUE(teamPage.projectStrip());
    ASSERT_TRUE(teamPage.projectPosts());
    EXPECT_FALSE(teamPage.myTeamPosts());
    EXPECT_EQ(teamPage.projectPosts()->shown().size(), 2);

    // Without a project id the page covers everything and shows my posts instead. "Frei" has no
    // assignee and drops out, which leaves one.
    AssignmentsPage all(model->contentPlanFaces(), std::nullopt);
    EXPECT_FALSE(all.projectStrip());
    ASSERT_TRUE(all.myTeamPosts());
    EXPECT_EQ(all.myTeamPosts()->shown().size(), 1);
}

} // namespace quorvel::testing
