// The assistant's tools that change an existing assignment, over a real
// personal store in a temporary folder and a team project on a fake
// Microsoft Graph on 127.0.0.1: status, assignee and post time (with the
// linked team post planned along), the update of its properties, shot
// wishes and the hand-off, through the service's own dispatch and once
// through the real MCP client; consent asked exactly where the policy says.

#include "Quorvel/AutomationService/AutomationAssignmentChanges.h"

#include "Quorvel/AppModel/MakerServices.h"
#include "Quorvel/AutomationService/AutomationHandoffModel.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/EditsBridge/EditsBridge.h"
#include "Quorvel/EditsBridge/URLSessionMCPTransport.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/Handoff/HandoffModel.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "Quorvel/tests/AssignmentServiceTestSupport.h"

#include "KelvastCloud/KeychainScope.h"
#include "KelvastCloud/TokenStore.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "core/Calendar.h"
#include "core/GermanFormat.h"
#include "mcp/MCPClient.h"
#include "mcp/MCPConnectionFile.h"
#include "mcp/MCPForeignText.h"
#include "tasks/AssignmentDocument.h"
#include "team/ProjectLayout.h"
#include "team/TeamPost.h"
#include "testsupport/FakeGraph.h"
#include "workflow/PostTime.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::testing {
namespace detail_AutomationAssignmentChangesTest {

using kelvast::JSONValue;
using kelvast::RelativePath;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentStatus;
using kelvast::team::TeamConnection;
using kelvast::team::TeamPlatform;
using kelvast::team::TeamPost;
using kelvast::team::TeamPostStatus;
using kelvast::test::FakeGraph;
namespace AA = AutomationAssignments;

// Taken once when the program starts, so the clocks handed to the team service and the automation
// service return the same instant for the whole run. Dates built from it, such as the token expiry
// and the age of a team post, therefore keep their distance from "now" however slowly a test runs.
const QDateTime actNow = QDateTime::currentDateTimeUtc();

// Anything that does not parse to a JSON object becomes an empty object without a complaint. A
// typo in a test's JSON therefore shows up as a tool answer about a missing argument, not as a
// parse error here.
JSONValue::Object actArguments(const QByteArray& json)
{
    const JSONValue value = JSONValue::parse(json);
    return value.objectValue() ? *value.objectValue() : JSONValue::Object();
}

/// The model surfaces the tools read, over the test's stores; the
/// material items are the library paths below "/bibliothek".
class ACTModel : public QObject, public AutomationModel, public HandoffModel, public AutomationHandoffModel {
public:
    // The three services are held by reference and must outlive the model, which is why TearDown
    // drops the model before the team service. The protection is built from m_library, a member of
    // this same object, so m_library has to stay declared before m_protection: members are
    // initialised in the order of their declaration.
    ACTModel(AssignmentService& assignments, TeamService& team, kelvast::OneDriveService& oneDrive)
        : m_assignments(assignments), m_team(team), m_oneDrive(oneDrive), m_protection(m_library, oneDrive)
    {}
    LibraryStore& library() override { return m_library; }
    AssignmentService& assignments() override { return m_assignments; }
    // The class is its own hand-off model. The calls SetUp installs leave that parameter unnamed
    // and only record the items, so returning this object is enough to get through a hand-off.
    HandoffModel& handoff() override { return *this; }
    BrandService& brands() override { return m_brands; }
    ExportWatchStore& exportWatch() override { return m_exports; }
    Protection& protection() override { return m_protection; }
    kelvast::OneDriveService& oneDrive() override { return m_oneDrive; }
    TeamService& team() override { return m_team; }
    QStringList cardNames() const override { return {}; }
    void askForAttention() override { ++attention; }
    void showTodayInFront() override {}
    const WorkflowStore& workflow() const override { return m_workflow; }
    bool libraryNeedsAccess() const override { return false; }
    EditsBridge& editsBridge() override { return m_bridge; }
    void recognizeExports() override {}
    // Turns each relative path into an item whose url lies below a made-up root:
    // "2026/Alpen/a.jpg" becomes "/bibliothek/2026/Alpen/a.jpg". That root differs from the
    // temporary library folder on purpose of comparison: the hand-off test can tell paths that
    // came through this method from paths built on the library folder.
    QList<MediaItem> materialItems(const AssignmentEntry& entry) const override
    {
        QList<MediaItem> items;
        for (const RelativePath& path : entry.assignment.material)
            items << MediaItem(path.string(), QStringLiteral("/bibliothek/") + path.string(), path.string());
        return items;
    }

    // Gives the fixture the concrete type, because setTrips() and ready() are called on the test's
    // library and library() hands out the LibraryStore interface.
    ReadyLibrary& store() { return m_library; }
    int attention = 0;

private:
    AssignmentService& m_assignments;
    TeamService& m_team;
    kelvast::OneDriveService& m_oneDrive;
    ReadyLibrary m_library;
    BrandService m_brands;
    ExportWatchStore m_exports;
    WorkflowStore m_workflow;
    EditsBridge m_bridge;
    Protection m_protection;
};

/// One call of a hand-off, as the fake hand-off saw it.
struct ACTHandoff {
    // Either "editor" or "edits", according to which of the two installed calls ran.
    QString kind;
    QString title;
    // For "editor" these are the urls of the model's items, for "edits" the file paths as the tool
    // passed them.
    QStringList paths;
    // Stays empty for "editor", since that call receives no caption of its own; for "edits" it is
    // whatever the tool passed.
    std::optional<QString> caption;
};

// Listening on port 0 lets the system pick an unused port. The probe closes when the function
// returns, which releases the number so that the automation service can listen on it.
quint16 actFreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace detail_AutomationAssignmentChangesTest

using namespace detail_AutomationAssignmentChangesTest;

// Builds the whole chain for each test: fake Graph, team service, assignment service, model and
// automation service. Tests send a tool call through call(), then either read and decline the
// question with takeQuestion() or carry it out with accept(), and finally compare the stored state
// through current() or postFile(). Every test starts with an empty assignment store and one joined
// team project.
class AutomationAssignmentChangesTest : public KeychainAppTest {
protected:
    // The order matters: account, token and project file have to exist before the team service
    // refreshes, and the team service before the assignment service and the model that point to
    // it. A failed ASSERT in here makes GoogleTest skip the test body but still run TearDown,
    // which copes with pointers that were never filled.
    void SetUp() override
    {
        KeychainAppTest::SetUp();
        kelvast::CloudAccountList list;
        list.accounts = {kelvast::CloudAccount(QStringLiteral("account-1"), QStringLiteral("Anna"),
                                               QStringLiteral("anna@firma.de"), kelvast::CloudAccountKind::work)};
        // The account list goes into the test's defaults before the team service is built. Its id
        // "account-1" is repeated in the token store and in the connection below; the three have
        // to match for the connection to find its account and token.
        defaults().setData(QStringLiteral("teamAccounts"), list.encode());
        // The token is valid for one day from actNow, the same instant the team service gets as
        // its clock, so it counts as current during the test.
        kelvast::keychainScope::tokenStore(MakerServices::keychainScope(), QStringLiteral("account-1"))
            ->save(kelvast::OAuthTokens{QStringLiteral("token-1"), QStringLiteral("erneuern"), actNow.addDays(1)});
        // The editor has the mail address of the signed-in account, so the user acts as this
        // member. The tests rely on it: a team shot wish and a team update are recorded under that
        // address, and a member can be named by the display name given here. The owner is someone
        // else and serves as the sharer of team posts.
        const kelvast::team::TeamProject project(
            QUuid::createUuid(), QStringLiteral("Alpen"), std::nullopt,
            {kelvast::team::TeamMember(QStringLiteral("chef@firma.de"), QStringLiteral("Chef"),
                                       kelvast::team::TeamRole::owner, kelvast::team::MemberStatus::joined),
             kelvast::team::TeamMember(QStringLiteral("anna@firma.de"), QStringLiteral("Anna Berg"),
                                       kelvast::team::TeamRole::editor, kelvast::team::MemberStatus::joined)});
        projectID = project.id;
        // The project file must lie on the fake Graph before the refresh further down, which loads
        // the project from there.
        graph.addFile(layout.projectFile().toStdString(), kelvast::team::codec::encode(project).toStdString());
        connection = TeamConnection{QUuid::createUuid(),
                                    QStringLiteral("account-1"),
                                    kelvast::DriveLocation::personal(),
                                    QStringLiteral("OneDrive"),
                                    layout.root(),
                                    QStringLiteral("Alpen"),
                                    std::nullopt};
        // The clock is pinned to actNow, and the Graph address is asked from the fake at call time
        // through a function that captures the fixture. The fixture's graph therefore has to live
        // as long as the team service.
        TeamService::Environment environment;
        environment.now = [] { return actNow; };
        environment.primaryTokens = std::make_shared<kelvast::InMemoryTokenStore>();
        environment.graphBase = [this] { return graph.baseURL(); };
        environment.http = kelvast::test::ownClient();
        team = std::make_unique<TeamService>(oneDrive, environment);
        team->setConnections({connection});
        // The refresh starts once, when the capture is initialised, and the condition then only
        // polls the stored future. Calling refresh() inside the body would start a new one on each
        // poll.
        ASSERT_TRUE(waitFor([f = team->refresh(connection)] { return f.isFinished(); }));

        library = tempPath(QStringLiteral("Bibliothek"));
        ASSERT_TRUE(QDir().mkpath(library));
        // A plain pointer into the unique_ptr above. TearDown clears it before the team service
        // goes away.
        service.team = team.get();
        service.soloStore = std::make_shared<BreakableStore>(tempPath(QStringLiteral("solo")));
        service.setLibrary(library);
        // Setting the library does not make the personal scope readable at once, so the test waits
        // for it before reloading. Creating assignments too early would meet a store that is not
        // open yet.
        ASSERT_TRUE(waitFor([this] { return service.readScopes().contains(AssignmentScope::solo()); }));
        ASSERT_TRUE(waitFor([f = service.reloadAll()] { return f.isFinished(); }));

        model = std::make_unique<ACTModel>(service, *team, oneDrive);
        // The one adventure the library knows. "2026/Alpen" is accepted when an assignment is
        // updated, while "2026/Nirgends" is refused.
        kelvast::Trip alps;
        alps.folder = QStringLiteral("2026/Alpen");
        model->store().setTrips({alps});
        model->store().ready(library, 1);

        // Support folder, clock and defaults belong to the test, and the instance lock is reported
        // as held, so the service behaves as the instance in charge without touching real
        // settings.
        AutomationService::Environment automationEnvironment;
        automationEnvironment.supportFolder = tempPath(QStringLiteral("support"));
        automationEnvironment.holdsInstanceLock = [] { return true; };
        automationEnvironment.now = [] { return actNow; };
        automationEnvironment.defaults = &defaults();
        automationEnvironment.version = QStringLiteral("3.0");
        automation = std::make_unique<AutomationService>(automationEnvironment);
        AA::HandoffCalls calls;
        calls.openInEditor = [this](const AssignmentEntry& entry, const QList<MediaItem>& items, HandoffModel&) {
            QStringList paths;
            for (const MediaItem& item : items)
                paths << item.url();
            handoffs.push_back({QStringLiteral("editor"), entry.assignment.title, paths, std::nullopt});
            return QtFuture::makeReadyFuture(QStringLiteral("Im Programm geöffnet."));
        };
        calls.handOffToEdits = [this](EditsBridge&, const QStringList& files, const QString& title,
                                      const std::optional<QString>& caption) {
            handoffs.push_back({QStringLiteral("edits"), title, files, caption});
            return QtFuture::makeReadyFuture(QStringLiteral("An Edits gegeben."));
        };
        AA::installHandoff(*automation, calls);
        automation->attach(model.get());
    }
    // Takes things down against the order of SetUp. The automation service was given the model's
    // pointer, the model holds references to the team service, and the assignment service holds a
    // plain pointer to it. Resetting the team service earlier would leave one of them pointing at
    // a destroyed object.
    void TearDown() override
    {
        automation.reset();
        model.reset();
        service.team = nullptr;
        team.reset();
        KeychainAppTest::TearDown();
    }

    AssignmentScope teamScope() const { return AssignmentScope::team(connection.id); }

    /// A stored assignment, planned, as the service holds it.
    AssignmentEntry stored(const QString& title, const AssignmentScope& scope,
                           const std::function<void(Assignment&)>& setUp = {})
    {
        // Each assignment starts as a photo in status planned, which the expected texts depend on
        // ("steht schon auf", "Stand jetzt"). The setUp function runs after that, so a test can
        // override these values before the assignment is written.
        Assignment made(QUuid::createUuid(), title, AssignmentFormat::photo, actNow);
        made.status = AssignmentStatus::planned;
        if (setUp)
            setUp(made);
        QFuture<void> created = service.create(made, scope);
        EXPECT_TRUE(waitFor([&created] { return created.isFinished(); }));
        EXPECT_EQ(futureError(created), std::nullopt);
        // Read back from the service and not taken from the local value, so the entry shows what
        // the store accepted. If creation failed, the expectation above reports it and an empty
        // entry is returned.
        return service.entry(made.id).value_or(AssignmentEntry());
    }
    // An AssignmentEntry in a test is a snapshot and does not follow later changes. This looks the
    // assignment up again by its id, so it also works after a new title; a missing one yields a
    // default assignment instead of stopping the test.
    Assignment current(const AssignmentEntry& entry) const
    {
        return service.entry(entry.assignment.id).value_or(AssignmentEntry()).assignment;
    }
    /// A team post in the team folder and in the loaded state.
    TeamPost postInTeam(const QString& title, TeamPostStatus status)
    {
        // The status is set directly after share(), which lets a test start from any point, for
        // example inEdit or edited, without walking through the transitions before it. The post
        // goes to the editor member, who is the signed-in user.
        TeamPost post = TeamPost::share(projectID, title, kelvast::PostFormat::reel, {TeamPlatform::instagram},
                                        {QStringLiteral("a.jpg")}, title, QStringLiteral("chef@firma.de"),
                                        actNow.addDays(-2), QString(), std::nullopt);
        post.status = status;
        post.assignee = QStringLiteral("anna@firma.de");
        graph.addFile(layout.postFile(post.id).toStdString(), kelvast::team::codec::encode(post).toStdString());
        // The team service does not know the new file until it has refreshed; without this, a
        // lookup by title would not find the post.
        EXPECT_TRUE(waitFor([f = team->refresh(connection)] { return f.isFinished(); }));
        return post;
    }
    // Reads the file on the fake Graph, not the team service's memory, so a matching status proves
    // that the change was really uploaded. Without a file the result is empty.
    std::optional<TeamPost> postFile(const QUuid& id) const
    {
        const std::optional<FakeGraph::Item> item = graph.item(layout.postFile(id).toStdString());
        if (!item)
            return std::nullopt;
        return kelvast::team::codec::decode<TeamPost>(QByteArray::fromStdString(item->content));
    }

    /// The answer through the service's dispatch, or "Fehler: " + its error.
    QString call(const QString& tool, const JSONValue::Object& arguments, const QString& tag = QString())
    {
        // The tag is what the service uses to fence foreign text in answers to the assistant. Left
        // empty, titles come back in plain German quotes, which keeps most expected strings
        // readable.
        QFuture<kelvast::MCPToolResult> answer = automation->handleToolCall(kelvast::MCPToolCall{tool, arguments, tag});
        EXPECT_TRUE(waitFor([&answer] { return answer.isFinished(); }));
        const kelvast::MCPToolResult result = answer.result();
        // Expects the first content item to be text; std::get would throw for another kind.
        const QString text = std::get<kelvast::MCPContent::Text>(result.content.value(0).value).text;
        // The prefix puts the error flag into the string, so one comparison checks both the
        // wording and whether the call failed.
        return result.isError ? QStringLiteral("Fehler: ") + text : text;
    }
    QString call(const QString& tool, const QByteArray& json, const QString& tag = QString())
    {
        return call(tool, actArguments(json), tag);
    }
    // Names the assignment by id, so a case does not depend on its title. The extra text is
    // inserted before the closing brace and must start with a comma: ", \"status\": \"idea\""
    // gives {"assignment": "ID", "status": "idea"}.
    static QByteArray named(const AssignmentEntry& entry, const QByteArray& more = {})
    {
        return "{\"assignment\": \"" + entry.assignment.id.toString(QUuid::WithoutBraces).toUtf8() + "\"" + more + "}";
    }

    /// The waiting question as "title | message | button", then declined.
    QString takeQuestion()
    {
        const std::optional<AutomationService::Confirmation> waiting = automation->confirmation();
        // A fixed text in place of the question, so a table row can state that nothing was asked
        // as plainly as it states a question.
        if (!waiting)
            return QStringLiteral("(keine Rückfrage)");
        // Clearing the question declines it. This has to happen before the next call, because a
        // second tool that needs consent is turned away while one is waiting.
        automation->setConfirmation(std::nullopt);
        return waiting->title.plain() + QStringLiteral(" | ") + waiting->message.plain() + QStringLiteral(" | ")
            + waiting->confirmTitle;
    }
    /// Accepts the waiting question; its sentence in the notices.
    QString accept()
    {
        // Both spies have to exist before the consent is given: the action may finish within
        // confirmPending() itself, and a signal sent before a spy listens is lost.
        QSignalSpy infos(&AppNotices::shared(), &AppNotices::infosChanged);
        QSignalSpy messages(&AppNotices::shared(), &AppNotices::messagesChanged);
        automation->confirmPending();
        EXPECT_TRUE(waitFor([&] { return infos.count() + messages.count() > 0; }));
        // Messages carry the failures and infos the successes, so a failure is returned first if
        // both lists changed. When the wait ends with neither, the result is "(nichts)", which no
        // expected sentence equals.
        if (messages.count() > 0)
            return AppNotices::shared().messages().last();
        return infos.count() > 0 ? AppNotices::shared().infos().last() : QStringLiteral("(nichts)");
    }
    // Runs the text through the service's own date parser and formats it in the system's time
    // zone, so the expectation holds on machines with other zones and no weekday is written by
    // hand.
    static QString due(const QString& text)
    {
        return kelvast::GermanFormat::weekdayDayMonth(AutomationService::parseDate(text, kelvast::Calendar::system()),
                                                      QTimeZone::systemTimeZone());
    }
    // Uses the home time zone of the workflow store, as the sentences about a post time do, and
    // not the system zone used by due().
    static QString postTime(const QDateTime& at) { return kelvast::postTimeText(at, WorkflowStore::homeTimeZone()); }

    FakeGraph graph;
    // All paths on the fake Graph, for the project file and for each post, come from this layout,
    // and the connection uses its root.
    kelvast::team::ProjectLayout layout{QStringLiteral("Team/Alpen")};
    QUuid projectID;
    TeamConnection connection;
    kelvast::OneDriveService oneDrive;
    std::unique_ptr<TeamService> team;
    // The real temporary folder behind the service. Paths handed to Edits begin with it, unlike
    // the model's item urls.
    QString library;
    ServiceUnderTest service;
    std::unique_ptr<ACTModel> model;
    std::unique_ptr<AutomationService> automation;
    // Filled by the two installed calls in the order in which they ran; it stays empty as long as
    // no hand-off was accepted.
    std::vector<ACTHandoff> handoffs;
};

// ---- set_assignment_status ----------------------------------------------------------

TEST_F(AutomationAssignmentChangesTest, StatusIsReadAfterTheLookupAndAskedWithTheStoresSentence)
{
    const AssignmentEntry mine = stored(QStringLiteral("Gipfel"), AssignmentScope::solo());
    const AssignmentEntry ours = stored(QStringLiteral("Grat"), teamScope());
    const QString refused =
        QStringLiteral("Fehler: status muss idea, planned, inProgress, review, readyToPost oder posted sein.");
    // Each row gives the answer to the assistant and the question left waiting. The row for
    // "Nirgends" has no status at all and still gets the lookup error, which shows that the
    // assignment is looked up first. The status is understood as its identifier or as its German
    // label without regard to case ("in arbeit"), while an unknown word and a number get the same
    // refusal.
    const struct {
        QByteArray arguments;
        QString answer;
        QString question;
    } cases[] = {
        {named(mine, ", \"status\": \"planned\""), QStringLiteral("„Gipfel“ steht schon auf „Geplant“."),
         QStringLiteral("(keine Rückfrage)")},
        {named(ours, ", \"status\": \"Geplant\""), QStringLiteral("„Grat“ steht schon auf „Geplant“."),
         QStringLiteral("(keine Rückfrage)")},
        {named(mine, ", \"status\": \"done\""), refused, QStringLiteral("(keine Rückfrage)")},
        {named(mine, ", \"status\": 3"), refused, QStringLiteral("(keine Rückfrage)")},
        {R"({"assignment": "Nirgends"})",
         QStringLiteral("Fehler: Kein Auftrag „Nirgends“. list_assignments zeigt Titel und IDs."),
         QStringLiteral("(keine Rückfrage)")},
        {named(mine, ", \"status\": \"in arbeit\""), AutomationService::waitingAnswer(),
         QStringLiteral("Claude möchte „Gipfel“ auf „In Arbeit“ setzen | Stand jetzt: „Geplant“, danach „In Arbeit“. "
                        "| Stand setzen")},
        {named(ours, ", \"status\": \"idea\""), AutomationService::waitingAnswer(),
         QStringLiteral("Claude möchte „Grat“ auf „Idee“ setzen | Stand jetzt: „Geplant“, danach „Idee“. Das sieht "
                        "das ganze Team. | Stand setzen")},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(call(QStringLiteral("set_assignment_status"), entry.arguments), entry.answer)
            << entry.arguments.data();
        // Run for rows without a question too: it proves that none was left behind, and it empties
        // the slot for the next row.
        EXPECT_EQ(takeQuestion(), entry.question) << entry.arguments.data();
    }
    // The rows that asked were declined one after the other, so the status must still be the one
    // stored at the start.
    EXPECT_EQ(current(mine).status, AssignmentStatus::planned) << "nothing changed before consent";

    EXPECT_EQ(call(QStringLiteral("set_assignment_status"), named(mine, ", \"status\": \"In Arbeit\"")),
              AutomationService::waitingAnswer());
    EXPECT_EQ(accept(), QStringLiteral("„Gipfel“ steht jetzt auf „In Arbeit“."));
    EXPECT_EQ(current(mine).status, AssignmentStatus::inProgress);
}

TEST_F(AutomationAssignmentChangesTest, ATeamPostNamedInsteadGoesToTheTeamPostToolWithItsOwnStatusWord)
{
    // No assignment has this title, only the post, so the lookup has to go on to the team posts.
    const TeamPost post = postInTeam(QStringLiteral("Seeufer"), TeamPostStatus::assigned);
    EXPECT_EQ(call(QStringLiteral("set_assignment_status"), R"({"assignment": "Seeufer", "status": "inProgress"})"),
              AutomationService::waitingAnswer());
    // The assignment word inProgress turns into the post status inEdit. The label comes from the
    // team library, so the test checks the translation and not a copied word.
    EXPECT_TRUE(automation->confirmation()->message.plain().contains(
        QStringLiteral("danach „") + kelvast::team::label(TeamPostStatus::inEdit) + QStringLiteral("“")))
        << automation->confirmation()->message.plain().toStdString();
    accept();
    EXPECT_EQ(postFile(post.id)->status, TeamPostStatus::inEdit);
}

// ---- assign_assignment ----------------------------------------------------------------

TEST_F(AutomationAssignmentChangesTest, AssignAsksForThePersonAndChangesOnlyAssigneeAndDue)
{
    const AssignmentEntry mine = stored(QStringLiteral("Gipfel"), AssignmentScope::solo());
    const AssignmentEntry ours = stored(QStringLiteral("Grat"), teamScope());
    // Without an assignee the default depends on the scope: a personal assignment goes to the
    // user, a team assignment to nobody.
    EXPECT_EQ(call(QStringLiteral("assign_assignment"), named(mine)), AutomationService::waitingAnswer());
    // The user and nobody in their case after "an"; only names come from outside.
    EXPECT_EQ(takeQuestion(),
              QStringLiteral("Claude möchte „Gipfel“ an dich geben | Der Auftrag geht an dich. | "
                             "Zuweisen"));
    EXPECT_EQ(call(QStringLiteral("assign_assignment"), named(ours)), AutomationService::waitingAnswer());
    EXPECT_EQ(takeQuestion(),
              QStringLiteral("Claude möchte „Grat“ an niemanden geben | Der Auftrag geht an "
                             "niemanden. Das sieht das ganze Team. | Zuweisen"));
    // "Niemand" as a given name is treated as a person and checked against the members; nobody is
    // reached by leaving the assignee out. The comparison covers the first 30 characters, so the
    // rest of the sentence may change.
    EXPECT_EQ(call(QStringLiteral("assign_assignment"), named(ours, ", \"assignee\": \"Niemand\"")).left(30),
              QStringLiteral("Fehler: Niemand gehört nicht z"));
    EXPECT_EQ(call(QStringLiteral("assign_assignment"), named(mine, ", \"due\": \"morgen\"")),
              QStringLiteral("Fehler: „morgen“ ist kein ISO-8601-Datum, z. B. 2026-11-14."));

    // In the personal store an address outside any project is accepted, since there is no member
    // list to check it against. The team assignment above refuses a stranger.
    EXPECT_EQ(call(QStringLiteral("assign_assignment"),
                   named(mine, ", \"assignee\": \"lea@example.org\", \"due\": \"2027-02-03\"")),
              AutomationService::waitingAnswer());
    EXPECT_EQ(automation->confirmation()->message.plain(),
              QStringLiteral("Der Auftrag geht an „lea@example.org“, bis ") + due(QStringLiteral("2027-02-03"))
                  + QStringLiteral("."));
    // Edited in the window while the question waits.
    QFuture<Assignment> renamed = service.update(mine.assignment.id, [](Assignment& assignment, const QString&) {
        assignment.title = QStringLiteral("Gipfel am Morgen");
    });
    // The rename has to be finished before consent is given, otherwise the two changes could land
    // in either order and the next checks would prove nothing.
    ASSERT_TRUE(waitFor([&renamed] { return renamed.isFinished(); }));
    // The sentence shows the new title although the question was asked under the old one. The
    // action therefore edits the assignment as it is at consent; writing back a copy from the time
    // of the question would undo the rename.
    EXPECT_EQ(accept(),
              QStringLiteral("„Gipfel am Morgen“ ist jetzt für lea@example.org, bis ")
                  + due(QStringLiteral("2027-02-03")) + QStringLiteral("."));
    const Assignment now = current(mine);
    EXPECT_EQ(now.title, QStringLiteral("Gipfel am Morgen"));
    EXPECT_EQ(now.assignee, QStringLiteral("lea@example.org"));
    EXPECT_EQ(now.due, AutomationService::parseDate(QStringLiteral("2027-02-03"), kelvast::Calendar::system()));
}

// ---- schedule_assignment ----------------------------------------------------------------

TEST_F(AutomationAssignmentChangesTest, ScheduleReadsThePostTimeFirstAndChangesAPersonalOneAtOnce)
{
    // The assignment does not exist either, yet the answer is about post_at, so the time is read
    // before the lookup. This is the reverse of set_assignment_status, and a missing time gets the
    // same answer as an unreadable one.
    EXPECT_EQ(call(QStringLiteral("schedule_assignment"), R"({"assignment": "Nirgends", "post_at": "5. März"})"),
              QStringLiteral("Fehler: post_at fehlt oder ist kein ISO-8601-Datum."));
    EXPECT_EQ(call(QStringLiteral("schedule_assignment"), R"({"assignment": "Nirgends"})"),
              QStringLiteral("Fehler: post_at fehlt oder ist kein ISO-8601-Datum."));

    const AssignmentEntry mine = stored(QStringLiteral("Gipfel"), AssignmentScope::solo(),
                                        [](Assignment& a) { a.caption = QStringLiteral("Alt"); });
    // Eighteen thirty in UTC, the same instant as "2027-03-05T18:30:00Z" in the arguments.
    // QDateTime compares instants, so the stored value may use another zone and still be equal.
    const QDateTime at(QDate(2027, 3, 5), QTime(18, 30), QTimeZone::utc());
    EXPECT_EQ(call(QStringLiteral("schedule_assignment"),
                   named(mine, ", \"post_at\": \"2027-03-05T18:30:00Z\", \"caption\": \"Neu\"")),
              QStringLiteral("„Gipfel“: Posttermin ") + postTime(at) + QStringLiteral("."));
    // A change that stays in the personal store needs no consent, so the answer above already
    // reports the finished change.
    EXPECT_FALSE(automation->confirmation());
    EXPECT_EQ(current(mine).postAt, at);
    EXPECT_EQ(current(mine).caption, QStringLiteral("Neu"));
    // An answer to the assistant fences the title with the call's tag.
    EXPECT_EQ(call(QStringLiteral("schedule_assignment"), named(mine, ", \"post_at\": \"2027-03-05T18:30:00Z\""),
                   QStringLiteral("abcdefabcdef")),
              kelvast::MCPForeignText::inlineSpan(QStringLiteral("Gipfel"), QStringLiteral("abcdefabcdef"))
                  + QStringLiteral(": Posttermin ") + postTime(at) + QStringLiteral("."));

    // In a team it asks; an unchanged caption gives neither a line nor a detail.
    const AssignmentEntry ours =
        stored(QStringLiteral("Grat"), teamScope(), [](Assignment& a) { a.caption = QStringLiteral("Alt"); });
    const QByteArray sameCaption = ", \"post_at\": \"2027-03-05T18:30:00Z\", \"caption\": \"Alt\"";
    EXPECT_EQ(call(QStringLiteral("schedule_assignment"), named(ours, sameCaption)),
              AutomationService::waitingAnswer());
    EXPECT_TRUE(automation->confirmation()->details.isEmpty());
    EXPECT_EQ(takeQuestion(),
              QStringLiteral("Claude möchte „Grat“ planen | Posttermin: ") + postTime(at)
                  + QStringLiteral(".\nDas sieht das ganze Team. | Planen"));
    EXPECT_EQ(call(QStringLiteral("schedule_assignment"),
                   named(ours, ", \"post_at\": \"2027-03-05T18:30:00Z\", \"caption\": \"Neu\"")),
              AutomationService::waitingAnswer());
    // With a new caption a line with the text appears between the post time and the team sentence;
    // with the same caption that line is absent.
    EXPECT_EQ(automation->confirmation()->message.plain(),
              QStringLiteral("Posttermin: ") + postTime(at)
                  + QStringLiteral(".\nText wird geändert: „Neu“\nDas "
                                   "sieht das ganze Team."));
    EXPECT_EQ(accept(), QStringLiteral("„Grat“: Posttermin ") + postTime(at) + QStringLiteral("."));
    EXPECT_EQ(current(ours).postAt, at);
    EXPECT_EQ(current(ours).caption, QStringLiteral("Neu"));
}

TEST_F(AutomationAssignmentChangesTest, ALinkedTeamPostIsPlannedWithTheAssignmentAfterConsent)
{
    // The status edited is one from which a post can be scheduled; the next test starts from
    // inEdit, where this is refused.
    const TeamPost post = postInTeam(QStringLiteral("Seeufer"), TeamPostStatus::edited);
    const AssignmentEntry mine =
        stored(QStringLiteral("Gipfel"), AssignmentScope::solo(), [&post](Assignment& a) { a.teamPostID = post.id; });
    const QDateTime at(QDate(2027, 3, 5), QTime(18, 30), QTimeZone::utc());
    EXPECT_EQ(call(QStringLiteral("schedule_assignment"), named(mine, ", \"post_at\": \"2027-03-05T18:30:00Z\""),
                   QStringLiteral("abcdefabcdef")),
              AutomationService::waitingAnswer());
    // The first line speaks for the assignment, the following ones for the linked team post, which
    // brings its own line with the time. The third line is left unchecked and printed if the count
    // is wrong.
    const QStringList lines = automation->confirmation()->message.plain().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Posttermin: ") + postTime(at) + QStringLiteral("."));
    EXPECT_EQ(lines[1], QStringLiteral("Wann: ") + postTime(at) + QStringLiteral("."));
    // The assignment is personal, but the linked post belongs to the team. That is why the
    // question is asked and why it ends with the team sentence.
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("an Edits. Das sieht das ganze Team.")));
    EXPECT_EQ(automation->confirmation()->confirmTitle, QStringLiteral("Planen"));
    EXPECT_FALSE(current(mine).postAt) << "nothing before consent";

    const QString answer = accept();
    // The call carried a tag, yet both titles stand in plain quotes: the sentence after consent is
    // shown in the window and is not an answer to the assistant.
    EXPECT_TRUE(answer.startsWith(QStringLiteral("„Gipfel“: Posttermin ") + postTime(at)
                                  + QStringLiteral(". „Seeufer“ ist geplant: ")))
        << answer.toStdString();
    EXPECT_EQ(current(mine).postAt, at);
    // Assignment and post end up with the same instant, the assignment in the personal store and
    // the post in its file on the fake Graph.
    EXPECT_EQ(postFile(post.id)->status, TeamPostStatus::scheduled);
    EXPECT_EQ(postFile(post.id)->scheduled, at);
}

TEST_F(AutomationAssignmentChangesTest, AFailingTeamScheduleIsTheActionsFailureAfterTheAssignmentChanged)
{
    // From inEdit the change to scheduled is not allowed. The question is asked all the same; the
    // refusal comes when the accepted action reaches the team service.
    const TeamPost post = postInTeam(QStringLiteral("Seeufer"), TeamPostStatus::inEdit);
    const AssignmentEntry mine =
        stored(QStringLiteral("Gipfel"), AssignmentScope::solo(), [&post](Assignment& a) { a.teamPostID = post.id; });
    EXPECT_EQ(call(QStringLiteral("schedule_assignment"), named(mine, ", \"post_at\": \"2027-03-05T18:30:00Z\"")),
              AutomationService::waitingAnswer());
    // The notice is built from the title of the question, "ging nicht: " and the message of the
    // team error, so the expected text takes that message from the same error.
    EXPECT_EQ(
        accept(),
        QStringLiteral("Claude möchte „Gipfel“ planen ging nicht: ")
            + kelvast::team::TeamError::invalidTransition(TeamPostStatus::inEdit, TeamPostStatus::scheduled).message());
    // The assignment is changed first and is not rolled back when the team post fails: it keeps
    // its new post time while the post stays in inEdit. Swapping the two steps would change what
    // the user finds after a failure.
    EXPECT_EQ(current(mine).postAt, QDateTime(QDate(2027, 3, 5), QTime(18, 30), QTimeZone::utc()));
    EXPECT_EQ(postFile(post.id)->status, TeamPostStatus::inEdit);
}

// ---- add_shot_request -------------------------------------------------------------------

TEST_F(AutomationAssignmentChangesTest, AShotWishChecksTextAssignmentAndAdventureInOrder)
{
    const AssignmentEntry mine = stored(QStringLiteral("Gipfel"), AssignmentScope::solo(),
                                        [](Assignment& a) { a.adventureID = QStringLiteral("2026/Alpen"); });
    // The rows pin the order of the checks. In the first both text and assignment are wrong and
    // the text is reported; in the third only the assignment is. Malformed adventure ids are
    // refused even beside a valid assignment, and "2026/Alpen/" fails for its trailing slash
    // although "2026/Alpen" exists.
    const struct {
        QByteArray arguments;
        QString answer;
    } refusals[] = {
        {R"({"text": " \t ", "assignment": 5})", QStringLiteral("Fehler: Es fehlt der Text des Wunsches.")},
        {R"({"assignment": "Gipfel"})", QStringLiteral("Fehler: Es fehlt der Text des Wunsches.")},
        {R"({"text": "Drohne", "assignment": 5})", QStringLiteral("Fehler: Es fehlt assignment (Titel oder ID).")},
        {R"({"text": "Drohne", "project": "Küste"})",
         QStringLiteral("Fehler: Kein Projekt „Küste“. Verbunden: „Alpen“")},
        {R"({"text": "Drohne", "adventure": "../x"})",
         QStringLiteral("Fehler: Kein Abenteuer „../x“. list_adventures zeigt alle IDs.")},
        {R"({"text": "Drohne", "adventure": "/x"})",
         QStringLiteral("Fehler: Kein Abenteuer „/x“. list_adventures zeigt alle IDs.")},
        {R"({"text": "Drohne", "adventure": "a//b", "assignment": "Gipfel"})",
         QStringLiteral("Fehler: Kein Abenteuer „a//b“. list_adventures zeigt alle IDs.")},
        {R"({"text": "Drohne", "adventure": "2026/Alpen/"})",
         QStringLiteral("Fehler: Kein Abenteuer „2026/Alpen/“. list_adventures zeigt alle IDs.")},
    };
    for (const auto& entry : refusals)
        EXPECT_EQ(call(QStringLiteral("add_shot_request"), entry.arguments), entry.answer) << entry.arguments.data();
    // None of the refused calls may have written a wish before it failed.
    EXPECT_TRUE(service.shots().isEmpty());

    // Personal: written at once; the adventure comes from the assignment
    // unless given, and an unknown well-formed id passes unchanged.
    const QString written = QStringLiteral("Shot-Wunsch „Drohne über dem Grat“ steht auf der Liste für den nächsten "
                                           "Drehtag.");
    // The blanks around the text are removed before it is stored and quoted.
    EXPECT_EQ(
        call(QStringLiteral("add_shot_request"), R"({"text": "  Drohne über dem Grat ", "assignment": "Gipfel"})"),
        written);
    EXPECT_EQ(call(QStringLiteral("add_shot_request"),
                   R"({"text": "Drohne über dem Grat", "assignment": "Gipfel", "adventure": "2025/Nirgends"})"),
              written);
    EXPECT_FALSE(automation->confirmation());
    // An ASSERT, because the next lines index into the list and would read past its end with fewer
    // wishes.
    ASSERT_EQ(service.shots().size(), 2);
    // The first wish took the adventure of its assignment; the second kept the one given in the
    // call, although it names the same assignment.
    EXPECT_EQ(service.shots()[0].request.adventureID, QStringLiteral("2026/Alpen"));
    EXPECT_EQ(service.shots()[1].request.adventureID, QStringLiteral("2025/Nirgends"));
    EXPECT_EQ(service.shots()[0].scope, AssignmentScope::solo());
    EXPECT_EQ(service.shots()[0].request.text, QStringLiteral("Drohne über dem Grat"));
    // On disk, in the personal store.
    ASSERT_TRUE(waitFor([f = service.reloadAll()] { return f.isFinished(); }));
    EXPECT_EQ(service.shots().size(), 2);
}

TEST_F(AutomationAssignmentChangesTest, ATeamShotWishIsProposedWithAndWithoutAPlace)
{
    // The project is found without regard to case: "alpen" leads to "Alpen", and the question
    // shows the stored spelling.
    EXPECT_EQ(call(QStringLiteral("add_shot_request"), R"({"text": "Seil", "project": "alpen", "place": "Hütte"})"),
              AutomationService::waitingAnswer());
    EXPECT_EQ(takeQuestion(),
              QStringLiteral("Claude möchte einen Shot-Wunsch in „Alpen“ anlegen | Wunsch: „Seil“. Ort: "
                             "„Hütte“. Das sieht das ganze Team. | Anlegen"));
    // No project is named here. The assignee is a member of the team project, and that is enough
    // for the wish to go there.
    EXPECT_EQ(call(QStringLiteral("add_shot_request"), R"({"text": "Seil", "assignee": "Anna Berg"})",
                   QStringLiteral("abcdefabcdef")),
              AutomationService::waitingAnswer());
    // Without a place its whole sentence drops out, with no empty "Ort:" left over.
    EXPECT_EQ(automation->confirmation()->message.plain(), QStringLiteral("Wunsch: „Seil“. Das sieht das ganze Team."));
    EXPECT_TRUE(service.shots().isEmpty()) << "nothing written before consent";
    EXPECT_EQ(accept(), QStringLiteral("Shot-Wunsch „Seil“ steht auf der Liste für den nächsten Drehtag."));
    ASSERT_EQ(service.shots().size(), 1);
    EXPECT_EQ(service.shots()[0].scope, teamScope());
    // The requester is recorded by the mail address of the signed-in account, not by a display
    // name.
    EXPECT_EQ(service.shots()[0].request.requestedBy, QStringLiteral("anna@firma.de"));
}

// ---- update_assignment ------------------------------------------------------------------

TEST_F(AutomationAssignmentChangesTest, UpdateReadsChangesInItsOrderAndWritesThemAtOnceInThePersonalStore)
{
    // The local variable hides the static helper of the same name, so the helper has to be called
    // with the class in front.
    const QString due = AutomationAssignmentChangesTest::due(QStringLiteral("2027-02-03"));
    const QDateTime dueDate = AutomationService::parseDate(QStringLiteral("2027-02-03"), kelvast::Calendar::system());
    const QDateTime postAt(QDate(2027, 2, 4), QTime(9, 15), QTimeZone::utc());
    // The update's summary gives the post time as weekday and time in the system's zone, a
    // different form from the one postTime() builds for scheduling.
    const QString post = kelvast::GermanFormat::weekdayTime(postAt, QTimeZone::systemTimeZone());
    // A row without a check function compares the answer alone. The rows show that title and
    // format count as changes when they differ, and a blank title is ignored. A repeated due date
    // is still reported and written. An unknown adventure stops the update before the title from
    // the same call is stored. The format has to be the exact identifier: "Reel" is refused,
    // "reel" accepted.
    const struct {
        const char* what;
        QByteArray more;
        QString answer;
        std::function<void(const Assignment&)> check;
    } cases[] = {
        {"equal title", ", \"title\": \"  Gipfel\\t\"", QStringLiteral("„Gipfel“: nichts zu ändern."), {}},
        {"blank title", ", \"title\": \" \\t \"", QStringLiteral("„Gipfel“: nichts zu ändern."), {}},
        {"equal format", ", \"format\": \"photo\"", QStringLiteral("„Gipfel“: nichts zu ändern."), {}},
        {"accept false alone", ", \"accept\": false", QStringLiteral("„Gipfel“: nichts zu ändern."), {}},
        {"no known format",
         ", \"format\": \"Reel\"",
         QStringLiteral("Fehler: format muss photo, carousel, reel, story, youtube, podcast, stock, delivery sein."),
         {}},
        {"unknown adventure fails first", ", \"title\": \"Neu\", \"adventure\": \"2026/Nirgends\"",
         QStringLiteral("Fehler: Kein Abenteuer „2026/Nirgends“. list_adventures zeigt alle IDs."),
         [](const Assignment& a) { EXPECT_EQ(a.title, QStringLiteral("Gipfel")); }},
        {"photo to reel", ", \"format\": \"reel\"", QStringLiteral("„Gipfel“ geändert: Format Reel."),
         [](const Assignment& a) {
             EXPECT_EQ(a.format, AssignmentFormat::reel);
             // Changing the format also has to replace the safe zone profile in the briefing,
             // otherwise a reel would keep the profile of a photo.
             EXPECT_EQ(a.briefing.safeZoneProfile,
                       kelvast::tasks::AssignmentDocument::safeZone(AssignmentFormat::reel));
             // Rules out that the comparison above holds merely because both sides are empty.
             EXPECT_TRUE(a.briefing.safeZoneProfile);
         }},
        {"repeated due", ", \"due\": \"2027-02-03\"",
         QStringLiteral("„Gipfel“ geändert: bis ") + due + QLatin1Char('.'),
         [&dueDate](const Assignment& a) {
             // The date equals the one the assignment already had, so the value alone proves
             // little; the activity entry below shows that the update was written.
             EXPECT_EQ(a.due, dueDate);
             EXPECT_TRUE(a.activity.last().what.startsWith(QStringLiteral("Geändert: bis ")));
         }},
        {"empty adventure", ", \"adventure\": \"\"", QStringLiteral("„Gipfel“ geändert: ohne Abenteuer."),
         [](const Assignment& a) { EXPECT_FALSE(a.adventureID); }},
        {"blank client", ", \"client\": \"  \"", QStringLiteral("„Gipfel“ geändert: Kunde   ."),
         [](const Assignment& a) { EXPECT_FALSE(a.client()); }},
    };
    for (const auto& entry : cases) {
        // Due date, adventure and client are filled in beforehand, so that clearing one of them or
        // repeating one is a visible case. The blank client is stored as none, while the answer
        // still prints the two blanks it was given: "Kunde", three spaces and the full stop.
        const AssignmentEntry mine =
            stored(QStringLiteral("Gipfel"), AssignmentScope::solo(), [&dueDate](Assignment& a) {
                a.due = dueDate;
                a.adventureID = QStringLiteral("2026/Alpen");
                a.setClient(QStringLiteral("Firma"));
            });
        EXPECT_EQ(call(QStringLiteral("update_assignment"), named(mine, entry.more)), entry.answer) << entry.what;
        // Changes in the personal store are written without a question, and refused calls leave
        // none either.
        EXPECT_FALSE(automation->confirmation()) << entry.what;
        if (entry.check)
            entry.check(current(mine));
        // Each case on its own assignment.
        QFuture<AssignmentScope> gone = service.delete_(mine.assignment.id);
        ASSERT_TRUE(waitFor([&gone] { return gone.isFinished(); }));
    }

    // Everything at once, in the fixed order; accepting asks also here.
    const AssignmentEntry mine = stored(QStringLiteral("Gipfel"), AssignmentScope::solo());
    // The keys are given in the reverse of the expected summary, so the order of the summary can
    // only come from the tool itself.
    EXPECT_EQ(call(QStringLiteral("update_assignment"),
                   named(mine,
                         ", \"accept\": true, \"client\": \"Firma\", \"adventure\": \"2026/Alpen\", "
                         "\"post_at\": \"2027-02-04T09:15:00Z\", \"due\": \"2027-02-03\", \"format\": "
                         "\"story\", \"title\": \"Gipfelgrat\"")),
              AutomationService::waitingAnswer());
    const QString summary = QStringLiteral("Titel, Format Story, bis ") + due + QStringLiteral(", Post ") + post
        + QStringLiteral(", Abenteuer 2026/Alpen, Kunde Firma, angenommen");
    // Taking on an assignment needs consent even in the personal store. It also changes title and
    // button of the question, while the other changes are merely listed in the message.
    EXPECT_EQ(takeQuestion(),
              QStringLiteral("Claude möchte „Gipfel“ für dich annehmen | Geändert wird: „") + summary
                  + QStringLiteral("“. | Annehmen"));
    // The question covers all changes of the call: after declining, the title is untouched too,
    // although a title alone would have been written at once.
    EXPECT_EQ(current(mine).title, QStringLiteral("Gipfel"));

    EXPECT_EQ(call(QStringLiteral("update_assignment"), named(mine, ", \"accept\": true")),
              AutomationService::waitingAnswer());
    EXPECT_EQ(accept(), QStringLiteral("„Gipfel“ geändert: angenommen."));
    const Assignment accepted = current(mine);
    // The check below reads the entry before the last one, so at least two must exist. Accepting
    // writes its own entry first, then the update adds its summary.
    ASSERT_GE(accepted.activity.size(), 2);
    EXPECT_EQ(accepted.activity[accepted.activity.size() - 2].what, QStringLiteral("Angenommen"));
    EXPECT_EQ(accepted.activity.last().what, QStringLiteral("Geändert: angenommen"));
    EXPECT_TRUE(accepted.acceptedBy());
    EXPECT_TRUE(accepted.acceptedAt());
}

TEST_F(AutomationAssignmentChangesTest, ATeamUpdateWaitsForConsentAndNamesTheTeam)
{
    const AssignmentEntry ours = stored(QStringLiteral("Grat"), teamScope());
    // The sentence of an accepted change is for the window: titles in plain
    // quotes, not fenced with the call's answer tag.
    EXPECT_EQ(call(QStringLiteral("update_assignment"), named(ours, ", \"title\": \"Grat im Nebel\""),
                   QStringLiteral("abcdefabcdef")),
              AutomationService::waitingAnswer());
    // The quoted word is the summary, here just "Titel": the new title itself does not appear in
    // the question.
    EXPECT_EQ(automation->confirmation()->message.plain(),
              QStringLiteral("Geändert wird: „Titel“. Das sieht das ganze Team."));
    EXPECT_EQ(automation->confirmation()->confirmTitle, QStringLiteral("Ändern"));
    // The sentence names the assignment by its title after the change, not by the one it was asked
    // under.
    EXPECT_EQ(accept(), QStringLiteral("„Grat im Nebel“ geändert: Titel."));
    EXPECT_EQ(current(ours).title, QStringLiteral("Grat im Nebel"));
    // In a team the activity records the change under the mail address of the signed-in account.
    EXPECT_EQ(current(ours).activity.last().who, QStringLiteral("anna@firma.de"));
}

// ---- handoff ------------------------------------------------------------------------------

TEST_F(AutomationAssignmentChangesTest, AHandOffAlwaysAsksAndOnlyTheExactWordChoosesEdits)
{
    // One assignment with a single picture and a caption, and below one without material, to cover
    // "Eine Aufnahme" and "0 Aufnahmen". The path is relative to the library; who puts which
    // folder in front is checked at the end.
    const AssignmentEntry one = stored(QStringLiteral("Gipfel"), AssignmentScope::solo(), [](Assignment& a) {
        a.material = {*RelativePath::make(QStringLiteral("2026/Alpen/a.jpg"))};
        a.caption = QStringLiteral("Oben");
    });
    const AssignmentEntry none = stored(QStringLiteral("Grat"), teamScope());
    const QString programs = QStringLiteral(" des Auftrags gehen an Lightroom Classic oder DaVinci. Quorvel öffnet "
                                            "nur, verändert nichts. | Übergeben");
    // "Edits" with a capital letter and "lightroom" both lead to the question about the photo and
    // video programs, as does leaving the tool out. Only the exact "edits" selects the other way.
    // The assignment without pictures still asks instead of failing.
    const struct {
        QByteArray arguments;
        QString question;
    } cases[] = {
        {named(one, ", \"tool\": \"Edits\""),
         QStringLiteral("Claude möchte „Gipfel“ übergeben | Eine Aufnahme") + programs},
        {named(one, ", \"tool\": \"lightroom\""),
         QStringLiteral("Claude möchte „Gipfel“ übergeben | Eine Aufnahme") + programs},
        {named(none), QStringLiteral("Claude möchte „Grat“ übergeben | 0 Aufnahmen") + programs},
        {named(one, ", \"tool\": \"edits\""),
         QStringLiteral("Claude möchte „Gipfel“ übergeben | Fassungen und Text des Auftrags gehen an Edits. Quorvel "
                        "öffnet nur, verändert nichts. | Übergeben")},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(call(QStringLiteral("handoff"), entry.arguments), AutomationService::waitingAnswer())
            << entry.arguments.data();
        EXPECT_EQ(takeQuestion(), entry.question) << entry.arguments.data();
    }
    EXPECT_TRUE(handoffs.empty()) << "nothing handed off before consent";
    // A missing assignment is reported at once and leaves no question behind; the next call could
    // not ask otherwise.
    EXPECT_EQ(call(QStringLiteral("handoff"), "{}"), QStringLiteral("Fehler: Es fehlt assignment (Titel oder ID)."));

    EXPECT_EQ(call(QStringLiteral("handoff"), named(one)), AutomationService::waitingAnswer());
    // The sentence returned by the installed call reaches the notices unchanged.
    EXPECT_EQ(accept(), QStringLiteral("Im Programm geöffnet."));
    EXPECT_EQ(call(QStringLiteral("handoff"), named(one, ", \"tool\": \"edits\"")), AutomationService::waitingAnswer());
    EXPECT_EQ(accept(), QStringLiteral("An Edits gegeben."));
    ASSERT_EQ(handoffs.size(), 2u);
    EXPECT_EQ(handoffs[0].kind, QStringLiteral("editor"));
    // The editor receives the model's items, hence the made-up root.
    EXPECT_EQ(handoffs[0].paths, QStringList{QStringLiteral("/bibliothek/2026/Alpen/a.jpg")});
    EXPECT_EQ(handoffs[1].kind, QStringLiteral("edits"));
    EXPECT_EQ(handoffs[1].title, QStringLiteral("Gipfel"));
    // Edits receives real file paths: the library folder of the service with the relative path
    // behind it, not the urls of the model's items.
    EXPECT_EQ(handoffs[1].paths, QStringList{library + QStringLiteral("/2026/Alpen/a.jpg")});
    EXPECT_EQ(handoffs[1].caption, QStringLiteral("Oben"));
}

// ---- over the MCP endpoint -------------------------------------------------------------------

TEST_F(AutomationAssignmentChangesTest, TheRealClientChangesAndHandsOffOverLoopback)
{
    // Port and switch are set in the test's defaults before the service is attached again below,
    // so that it starts its endpoint with them.
    defaults().setInteger(QStringLiteral("automationPort"), actFreePort());
    defaults().setBool(QStringLiteral("automationEnabled"), true);
    automation->attach(model.get());
    // The connection file is read right after this, and its address and token are what the client
    // needs, so the endpoint must be running first.
    ASSERT_TRUE(waitFor([this] { return automation->isRunning(); }));
    const kelvast::MCPConnectionFile file = kelvast::MCPConnectionFile::load(automation->connectionFilePath());
    kelvast::MCPClient client(
        file.endpoint(), file.token,
        std::make_shared<URLSessionMCPTransport>(std::make_shared<kelvast::URLSessionHTTPClient>()),
        QStringLiteral("Test"), QStringLiteral("1.0"));
    // The client's call blocks until the answer is there, and the service answers in the test's
    // own process. It therefore runs on a worker thread while waitFor() keeps waiting here; called
    // directly, it would hold up the thread that has to serve it. Unlike call(), it does not mark
    // errors with a prefix.
    const auto callTool = [&client](const QString& name, const kelvast::JSONObject& arguments) {
        auto future = QtConcurrent::run([&client, name, arguments] { return client.callTool(name, arguments); });
        EXPECT_TRUE(waitFor([&future] { return future.isFinished(); }));
        const kelvast::MCPToolResult result = future.result();
        return std::get<kelvast::MCPContent::Text>(result.content.value(0).value).text;
    };
    const AssignmentEntry mine = stored(QStringLiteral("Gipfel"), AssignmentScope::solo());
    const QString id = mine.assignment.id.toString(QUuid::WithoutBraces);

    EXPECT_EQ(callTool(QStringLiteral("set_assignment_status"), {{"assignment", id}, {"status", "inProgress"}}),
              AutomationService::waitingAnswer());
    // One question at a time.
    EXPECT_EQ(callTool(QStringLiteral("handoff"), {{"assignment", id}}), AutomationService::alreadyWaitingAnswer());
    // The hand-off turned away in between did not replace the waiting question: consent still
    // carries out the status change.
    EXPECT_EQ(accept(), QStringLiteral("„Gipfel“ steht jetzt auf „In Arbeit“."));
    EXPECT_EQ(current(mine).status, AssignmentStatus::inProgress);

    // A date without a time is accepted as well. Just the part behind the title is compared,
    // because the title's form in an answer depends on the call's tag.
    EXPECT_TRUE(callTool(QStringLiteral("schedule_assignment"), {{"assignment", id}, {"post_at", "2027-03-05"}})
                    .contains(QStringLiteral(": Posttermin ")));
    EXPECT_TRUE(current(mine).postAt);
    // Text alone is enough for a wish. With no project or team member named it is written at once,
    // so it does not block the hand-off that follows.
    EXPECT_TRUE(
        callTool(QStringLiteral("add_shot_request"), {{"text", "Seil"}}).startsWith(QStringLiteral("Shot-Wunsch ")));
    // The same call that was turned away earlier now gets its question, since the one before it
    // has been answered.
    EXPECT_EQ(callTool(QStringLiteral("handoff"), {{"assignment", id}}), AutomationService::waitingAnswer());
    EXPECT_EQ(accept(), QStringLiteral("Im Programm geöffnet."));
}

} // namespace quorvel::testing
