// The assistant's tools on team posts against a fake Microsoft Graph on
// 127.0.0.1, with the real drive store, team repository and team service
// state: finding the post a call names, moving it and marking it published,
// giving it to a member and planning it, each only after the user's
// consent in the window and applied to the post's file as read then.

#include "Quorvel/AutomationService/AutomationTeam.h"

#include "Quorvel/AppModel/MakerServices.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "Quorvel/tests/AppTestSupport.h"

#include "KelvastCloud/KeychainScope.h"
#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TokenStore.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "core/Calendar.h"
#include "core/ErrorMessage.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "team/ProjectLayout.h"
#include "team/TeamPost.h"
#include "testsupport/FakeGraph.h"
#include "workflow/PostTime.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace quorvel::testing {
namespace detail_AutomationTeamPostsTest {

using kelvast::JSONValue;
using kelvast::team::TeamConnection;
using kelvast::team::TeamMember;
using kelvast::team::TeamPlatform;
using kelvast::team::TeamPost;
using kelvast::team::TeamPostStatus;
using kelvast::test::FakeGraph;
namespace AT = AutomationTeam;

// One instant, taken when the program starts and returned by both service clocks set up below.
// Time therefore does not move between making a post and changing it, and offsets such as two days
// back or 600 seconds back stay exact.
const QDateTime atpNow = QDateTime::currentDateTimeUtc();

// A parsed value that is not an object becomes an empty argument list, so a literal such as "3"
// acts like a call without arguments instead of dereferencing null.
JSONValue::Object atpArguments(const char* json)
{
    const JSONValue value = JSONValue::parse(QByteArray(json));
    return value.objectValue() ? *value.objectValue() : JSONValue::Object();
}

/// The model surface over the test's team service; the other stores stay
/// empty.
class ATPModel : public AutomationModel {
public:
    // The team service and the drive service are only borrowed. The fixture has to keep both alive
    // for as long as the model exists.
    ATPModel(TeamService& team, kelvast::OneDriveService& oneDrive)
        : m_team(team), m_oneDrive(oneDrive), m_protection(m_library, oneDrive)
    {}
    LibraryStore& library() override { return m_library; }
    AssignmentService& assignments() override { return m_assignments; }
    BrandService& brands() override { return m_brands; }
    ExportWatchStore& exportWatch() override { return m_exports; }
    Protection& protection() override { return m_protection; }
    kelvast::OneDriveService& oneDrive() override { return m_oneDrive; }
    TeamService& team() override { return m_team; }
    QStringList cardNames() const override { return {}; }
    void askForAttention() override { ++attention; }
    void showTodayInFront() override {}

    // Counts the calls to askForAttention, so a test can check that a question also called for the
    // user. One put question is expected to raise it by exactly one.
    int attention = 0;

private:
    TeamService& m_team;
    kelvast::OneDriveService& m_oneDrive;
    ReadyLibrary m_library;
    AssignmentService m_assignments;
    BrandService m_brands;
    ExportWatchStore m_exports;
    // Has to stay below m_library: its constructor takes that store, and members are built in the
    // order of declaration, whatever the initializer list says.
    Protection m_protection;
};

} // namespace detail_AutomationTeamPostsTest

using namespace detail_AutomationTeamPostsTest;

// Sets up one team project with one connected account on the fake drive. A test typically puts
// post files there, loads them into the team service, calls a tool, then drops or accepts the
// question. It compares two views afterwards: fileOf() for what is on the drive and loaded() for
// what the service holds in memory.
class AutomationTeamPostsTest : public KeychainAppTest {
protected:
    void SetUp() override
    {
        KeychainAppTest::SetUp();
        kelvast::CloudAccountList list;
        // The id has to match the token store key and the connection's accountID below. The mail
        // address matters too: it is the one expected in a post's activity log as the person who
        // made the change.
        list.accounts = {kelvast::CloudAccount(QStringLiteral("account-1"), QStringLiteral("Anna"),
                                               QStringLiteral("anna@firma.de"), kelvast::CloudAccountKind::work)};
        defaults().setData(QStringLiteral("teamAccounts"), list.encode());
        // The token runs out a day after the fixed time, so the calls in these tests start with
        // one that is still valid.
        kelvast::keychainScope::tokenStore(MakerServices::keychainScope(), QStringLiteral("account-1"))
            ->save(kelvast::OAuthTokens{QStringLiteral("token-1"), QStringLiteral("erneuern"), atpNow.addDays(1)});

        // The three members cover the ways of naming an assignee: Chef and Anna Berg have a
        // display name and an address, the third has an empty display name. That last one shows
        // that an empty assignee text must not match a member by accident.
        project = kelvast::team::TeamProject(
            QUuid::createUuid(), QStringLiteral("Alpen"), std::nullopt,
            {TeamMember(QStringLiteral("chef@firma.de"), QStringLiteral("Chef"), kelvast::team::TeamRole::owner,
                        kelvast::team::MemberStatus::joined),
             TeamMember(QStringLiteral("anna@firma.de"), QStringLiteral("Anna Berg"), kelvast::team::TeamRole::editor,
                        kelvast::team::MemberStatus::joined),
             TeamMember(QStringLiteral("leer@firma.de"), QString(), kelvast::team::TeamRole::editor,
                        kelvast::team::MemberStatus::joined)});
        // Written before any refresh, because loading the project reads this file. Posts are added
        // later by the tests, under the same layout.
        graph.addFile(layout.projectFile().toStdString(), kelvast::team::codec::encode(project).toStdString());
        // The connection joins the signed-in account with the folder that the layout describes.
        // Tests pass this same value to refresh() and state(), so changing it after setConnections
        // would ask for another connection.
        connection = TeamConnection{QUuid::createUuid(),
                                    QStringLiteral("account-1"),
                                    kelvast::DriveLocation::personal(),
                                    QStringLiteral("OneDrive"),
                                    layout.root(),
                                    QStringLiteral("Alpen"),
                                    std::nullopt};

        TeamService::Environment environment;
        environment.now = [] { return atpNow; };
        environment.primaryTokens = std::make_shared<kelvast::InMemoryTokenStore>();
        // Asks the fake for its address at each call instead of storing it. The captured fixture
        // owns both the fake and the service, so the pointer stays valid for the service's life.
        environment.graphBase = [this] { return graph.baseURL(); };
        environment.http = kelvast::test::ownClient();
        team = std::make_unique<TeamService>(oneDrive, environment);
        team->setConnections({connection});

        AutomationService::Environment automationEnvironment;
        automationEnvironment.supportFolder = tempPath(QStringLiteral("support"));
        automationEnvironment.holdsInstanceLock = [] { return false; };
        automationEnvironment.now = [] { return atpNow; };
        automationEnvironment.version = QStringLiteral("3.0");
        automation = std::make_unique<AutomationService>(automationEnvironment);
        // Built last because it holds a reference to the team service, and for the same reason
        // released first in TearDown.
        model = std::make_unique<ATPModel>(*team, oneDrive);
    }
    void TearDown() override
    {
        // Goes first because an intercept may refer to local variables of the test that set it. If
        // a test ended early, those would be gone while the fake could still receive requests.
        graph.setIntercept({});
        model.reset();
        automation.reset();
        team.reset();
        KeychainAppTest::TearDown();
    }

    /// A post in the team folder (not yet in the loaded state).
    TeamPost addPost(const QString& title, TeamPostStatus status, QList<TeamPlatform> platforms = {},
                     const QString& caption = QString())
    {
        TeamPost post =
            TeamPost::share(project.id, title, kelvast::PostFormat::reel, platforms, {QStringLiteral("a.jpg")}, title,
                            QStringLiteral("chef@firma.de"), atpNow.addDays(-2), caption, std::nullopt);
        // Set directly instead of through move(), so a test can start from any status. No
        // transition is checked and no activity entry is added, which keeps the later log checks
        // limited to what the tool wrote.
        post.status = status;
        // Every status but shared gets Anna as assignee. The assign tests rely on this: a shared
        // post starts with nobody, an assigned one is handed on from Anna.
        if (status != TeamPostStatus::shared)
            post.assignee = QStringLiteral("anna@firma.de");
        writeFile(post);
        return post;
    }
    void writeFile(const TeamPost& post)
    {
        // Replaces the file if the post already has one. Tests use this to play another member,
        // since it changes the drive behind the back of the loaded state.
        graph.addFile(layout.postFile(post.id).toStdString(), kelvast::team::codec::encode(post).toStdString());
    }
    /// The post as its file holds it now.
    std::optional<TeamPost> fileOf(const QUuid& id) const
    {
        // Looks into the fake's storage without going through the team service, so it shows a
        // write even if the service's state was never updated. It gives nothing when the file is
        // missing; callers that dereference the result have added the file before.
        const std::optional<FakeGraph::Item> item = graph.item(layout.postFile(id).toStdString());
        if (!item)
            return std::nullopt;
        return kelvast::team::codec::decode<TeamPost>(QByteArray::fromStdString(item->content));
    }
    /// The post as the team service's state holds it.
    std::optional<TeamPost> loaded(const QUuid& id) const
    {
        // Gives nothing in two cases: the connection has no state yet, or the state has no post
        // with this id. A post added after the last load is in the second group.
        if (const auto state = team->state(connection))
            for (const TeamPost& post : state->posts)
                if (post.id == id)
                    return post;
        return std::nullopt;
    }
    void load()
    {
        // A failed ASSERT only leaves this helper, not the test that called it. That is why
        // callers wrap load() in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(waitFor([f = team->refresh(connection)] { return f.isFinished(); }));
    }

    // Turns a finished call into one text that can be compared: the answer itself, a fixed word
    // for results of another type, or the error message behind "Fehler: ". A refused call and an
    // accepted one can so be checked with the same EXPECT_EQ.
    template <typename T> static QString outcome(QFuture<T> future)
    {
        EXPECT_TRUE(waitFor([&future] { return future.isFinished(); }));
        try {
            // Rethrows an exception stored in the future, which is what leads refused calls into
            // the catch block.
            future.waitForFinished();
            // Decided at compile time, so result() is not even compiled for other types. This lets
            // the helper take a QFuture<void>, which has no result().
            if constexpr (std::is_same_v<T, QString>)
                return future.result();
            else
                return QStringLiteral("erledigt");
        } catch (...) {
            return QStringLiteral("Fehler: ") + kelvast::errorMessage(std::current_exception());
        }
    }
    // Runs only the lookup, without any question or write, and reduces the found pair to the title
    // of its post. Errors get the same prefix as in outcome().
    QString resolved(const char* json)
    {
        QFuture<AT::TeamTarget> found = AT::resolveTeamPost(AutomationArguments(atpArguments(json)), *model);
        EXPECT_TRUE(waitFor([&found] { return found.isFinished(); }));
        try {
            found.waitForFinished();
            return found.result().second.title;
        } catch (...) {
            return QStringLiteral("Fehler: ") + kelvast::errorMessage(std::current_exception());
        }
    }
    QString status(const QString& post, const QString& word)
    {
        JSONValue::Object arguments;
        arguments.insert(QStringLiteral("post"), JSONValue(post));
        arguments.insert(QStringLiteral("status"), JSONValue(word));
        return outcome(AT::setTeamPostStatus(AutomationArguments(arguments), *automation, *model, QString()));
    }
    QString assign(const JSONValue::Object& arguments)
    {
        return outcome(AT::assignTeamPost(AutomationArguments(arguments), *automation, *model, QString()));
    }
    QString schedule(const JSONValue::Object& arguments)
    {
        return outcome(AT::scheduleTeamPost(AutomationArguments(arguments), *automation, *model, QString()));
    }
    static JSONValue::Object with(JSONValue::Object arguments, const QString& key, JSONValue value)
    {
        // The object was taken by value, so the caller's arguments stay as they were and can serve
        // as the base for several calls. An existing key is replaced.
        arguments.insert(key, std::move(value));
        return arguments;
    }
    static JSONValue::Object forPost(const TeamPost& post)
    {
        // Names the post by its title, not its id, so posts within one test need different titles.
        return with({}, QStringLiteral("post"), JSONValue(post.title));
    }

    /// The waiting question's title and message, then cleared.
    std::pair<QString, QString> takeQuestion()
    {
        const std::optional<AutomationService::Confirmation> waiting = automation->confirmation();
        if (!waiting)
            return {QStringLiteral("(keine Rückfrage)"), QString()};
        // Drops the question without running what it would have done. The next call then starts
        // with nothing waiting, and a leftover question cannot be taken for its own.
        automation->setConfirmation(std::nullopt);
        return {waiting->title.plain(), waiting->message.plain()};
    }
    /// Accepts the waiting question and waits for its outcome in the notices.
    QString accept()
    {
        // Both spies have to exist before confirmPending(), because a notice raised during that
        // call would otherwise be missed and the wait below would run out.
        QSignalSpy infos(&AppNotices::shared(), &AppNotices::infosChanged);
        QSignalSpy messages(&AppNotices::shared(), &AppNotices::messagesChanged);
        automation->confirmPending();
        EXPECT_TRUE(waitFor([&] { return infos.count() + messages.count() > 0; }));
        // A message wins over an info if both arrived. The newest entry is taken because the
        // notices are shared and can still hold those of earlier calls.
        if (messages.count() > 0)
            return AppNotices::shared().messages().last();
        return infos.count() > 0 ? AppNotices::shared().infos().last() : QStringLiteral("(nichts)");
    }
    static QStringList lastLog(const TeamPost& post, int count)
    {
        QStringList lines;
        // Takes the last entries but keeps their order, oldest first. A log of planned, then
        // published gives the two lines in just that order for a count of 2.
        for (const kelvast::team::TeamActivity& entry : post.activity.mid(post.activity.size() - count))
            lines << entry.what;
        return lines;
    }

    // Declared before the services, so it is destroyed after them; their environment calls back
    // into it for the base address. The drive service stands above the team service for the same
    // reason.
    FakeGraph graph;
    kelvast::team::ProjectLayout layout{QStringLiteral("Team/Alpen")};
    kelvast::team::TeamProject project;
    TeamConnection connection;
    kelvast::OneDriveService oneDrive;
    std::unique_ptr<TeamService> team;
    std::unique_ptr<AutomationService> automation;
    std::unique_ptr<ATPModel> model;
};

// ---- finding the post ---------------------------------------------------------------

TEST_F(AutomationTeamPostsTest, APostIsFoundByItsIdOrTitleInAnyCaseButNeverTrimmed)
{
    const TeamPost berg = addPost(QStringLiteral("Berg am Morgen"), TeamPostStatus::assigned);
    ASSERT_NO_FATAL_FAILURE(load());

    // The id is given without braces, the bare form of 36 characters.
    const std::string lowerID = berg.id.toString(QUuid::WithoutBraces).toLower().toStdString();
    const std::string upperTitle = "{\"post\": \"BERG AM MORGEN\"}";
    EXPECT_EQ(resolved(("{\"post\": \"" + lowerID + "\"}").c_str()), berg.title);
    EXPECT_EQ(resolved(upperTitle.c_str()), berg.title);
    // The project name is compared without regard to case as well, so "ALPEN" selects the project
    // "Alpen".
    EXPECT_EQ(resolved(R"({"post": "berg am morgen", "project": "ALPEN"})"), berg.title);
    // The message quotes the text with its outer spaces, which shows that it was looked up
    // untrimmed. Assignees are treated differently: there, surrounding white space is ignored.
    EXPECT_EQ(resolved(R"({"post": " Berg am Morgen "})"),
              QStringLiteral("Fehler: Kein Team-Post „ Berg am Morgen “. list_assignments zeigt Titel und IDs."));
    // Another project's name hides the posts that exist.
    EXPECT_EQ(resolved(R"({"post": "Berg am Morgen", "project": "Küste"})"),
              QStringLiteral("Fehler: Kein Team-Post „Berg am Morgen“. list_assignments zeigt Titel und IDs."));
    // An empty text and a value that is no text get the same answer as a missing argument; neither
    // reaches the search.
    EXPECT_EQ(resolved(R"({"post": ""})"), QStringLiteral("Fehler: Es fehlt post."));
    EXPECT_EQ(resolved(R"({"post": 7})"), QStringLiteral("Fehler: Es fehlt post."));
}

TEST_F(AutomationTeamPostsTest, APostOnlyInTheFolderIsFoundAfterOneRefresh)
{
    // Loading before the post is added is the point here: the service then holds a state that
    // lacks the post, and the lookup has to go back to the folder.
    ASSERT_NO_FATAL_FAILURE(load());
    const TeamPost see = addPost(QStringLiteral("See"), TeamPostStatus::shared);
    EXPECT_FALSE(loaded(see.id));
    // Forgets the requests made by load(), so the count of project.json reads below belongs to the
    // lookup alone.
    graph.clearLog();

    EXPECT_EQ(resolved(R"({"post": "see"})"), QStringLiteral("See"));
    EXPECT_TRUE(loaded(see.id));
    EXPECT_EQ(graph.requests("GET", "project.json").size(), 1u) << "one refresh of the project";

    // A title that the folder does not have either still ends in the ordinary error.
    EXPECT_EQ(resolved(R"({"post": "Gipfel"})"),
              QStringLiteral("Fehler: Kein Team-Post „Gipfel“. list_assignments zeigt Titel und IDs."));
}

// All calls here come without arguments. If post were read first, the answer would be that post is
// missing; the expected text about the connection proves the order of the checks.
TEST_F(AutomationTeamPostsTest, WithoutATeamConnectionTheCallFailsBeforePostIsRead)
{
    team->setConnections({});
    const QString missing =
        QStringLiteral("Fehler: Noch kein Team-Projekt verbunden: In Quorvel links unter Team „Projekt verbinden“.");
    EXPECT_EQ(resolved("{}"), missing);
    EXPECT_EQ(outcome(AT::setTeamPostStatus(AutomationArguments(JSONValue::Object()), *automation, *model, QString())),
              missing);
    EXPECT_EQ(outcome(AT::assignTeamPost(AutomationArguments(JSONValue::Object()), *automation, *model, QString())),
              missing);
    EXPECT_EQ(outcome(AT::scheduleTeamPost(AutomationArguments(JSONValue::Object()), *automation, *model, QString())),
              missing);
}

// ---- status ---------------------------------------------------------------------------

TEST_F(AutomationTeamPostsTest, StatusWordsChooseTheQuestionOrAreRefused)
{
    // The post stays in edit through all the cases, since each question is dropped and never
    // accepted.
    addPost(QStringLiteral("Gipfel"), TeamPostStatus::inEdit);
    ASSERT_NO_FATAL_FAILURE(load());
    const QString refused = QStringLiteral("Fehler: status muss inProgress, readyToPost oder posted sein.");
    const QString publish = QStringLiteral("Claude möchte „Gipfel“ als veröffentlicht vermerken");
    // The German words match in any case, umlauts included, while the English name has to be
    // exact: "VERÖFFENTLICHT" asks, "Published" is refused. Known statuses that belong to another
    // tool are answered with that tool's name. "In Bearbeitung" asks although the post already has
    // this status, because whether a move is possible is not judged until consent.
    const struct {
        const char* word;
        QString answer;
        QString title;
    } cases[] = {
        {"veröffentlicht", AutomationService::waitingAnswer(), publish},
        {"VERÖFFENTLICHT", AutomationService::waitingAnswer(), publish},
        {"published", AutomationService::waitingAnswer(), publish},
        {"Published", refused, {}},
        {"", refused, {}},
        {"später", refused, {}},
        {"freigegeben", refused, {}},
        {"shared", refused, {}},
        {"assigned", QStringLiteral("Fehler: Zuweisen geht mit assign_assignment."), {}},
        {"Zugewiesen", QStringLiteral("Fehler: Zuweisen geht mit assign_assignment."), {}},
        {"scheduled", QStringLiteral("Fehler: Planen geht mit schedule_assignment."), {}},
        {"geplant", QStringLiteral("Fehler: Planen geht mit schedule_assignment."), {}},
        {"edited", AutomationService::waitingAnswer(),
         QStringLiteral("Claude möchte „Gipfel“ auf „bearbeitet“ setzen")},
        {"In Bearbeitung", AutomationService::waitingAnswer(),
         QStringLiteral("Claude möchte „Gipfel“ auf „in Bearbeitung“ setzen")},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(status(QStringLiteral("Gipfel"), QString::fromUtf8(entry.word)), entry.answer) << entry.word;
        // An empty title in the table means that no question may be waiting. Taking the question
        // after every case also clears the way for the next one.
        EXPECT_EQ(takeQuestion().first, entry.title.isEmpty() ? QStringLiteral("(keine Rückfrage)") : entry.title)
            << entry.word;
    }
    // A status of another kind counts as the empty text.
    EXPECT_EQ(outcome(AT::setTeamPostStatus(AutomationArguments(atpArguments(R"({"post": "Gipfel", "status": 3})")),
                                            *automation, *model, QString())),
              refused);
}

TEST_F(AutomationTeamPostsTest, AMoveWaitsForConsentThenLandsInTheFileAndTheStateAtOnce)
{
    // The post is loaded while in edit, from where the step to edited is allowed. The same step is
    // refused for a post that is already edited, as the conflict test shows.
    const TeamPost gipfel = addPost(QStringLiteral("Gipfel"), TeamPostStatus::inEdit);
    ASSERT_NO_FATAL_FAILURE(load());

    EXPECT_EQ(status(QStringLiteral("Gipfel"), QStringLiteral("edited")), AutomationService::waitingAnswer());
    EXPECT_EQ(model->attention, 1);
    const AutomationService::Confirmation waiting = *automation->confirmation();
    EXPECT_EQ(waiting.message.plain(),
              QStringLiteral("Stand jetzt: „in Bearbeitung“, danach „bearbeitet“. Das sieht das ganze Team."));
    EXPECT_EQ(waiting.confirmTitle, QStringLiteral("Stand setzen"));
    EXPECT_TRUE(waiting.details.isEmpty());
    EXPECT_EQ(fileOf(gipfel.id)->status, TeamPostStatus::inEdit) << "nothing written before consent";

    // From here on the log holds only what the consent causes, so a listing of the folder would
    // show up as an unwanted refresh.
    graph.clearLog();
    EXPECT_EQ(accept(), QStringLiteral("„Gipfel“ steht jetzt auf „bearbeitet“."));
    const TeamPost written = *fileOf(gipfel.id);
    EXPECT_EQ(written.status, TeamPostStatus::edited);
    EXPECT_EQ(lastLog(written, 1), QStringList{QStringLiteral("Stand: bearbeitet")});
    // The entry carries the address of the connection's account, so the team sees the move as made
    // by the user who agreed to it.
    EXPECT_EQ(written.activity.last().who, QStringLiteral("anna@firma.de"));
    // In the state before any refresh: only the post itself was read.
    EXPECT_EQ(loaded(gipfel.id), written);
    EXPECT_TRUE(graph.requests("GET", "children").empty());
}

TEST_F(AutomationTeamPostsTest, AMoveAfterAConflictIsJudgedOnTheFreshFile)
{
    const TeamPost gipfel = addPost(QStringLiteral("Gipfel"), TeamPostStatus::inEdit);
    ASSERT_NO_FATAL_FAILURE(load());
    // The last part of the path, used to recognise requests for this one post among the others.
    const std::string fileName = layout.postFile(gipfel.id).section(QLatin1Char('/'), -1).toStdString();

    // Another member writes between this computer's read and its write;
    // the first If-Match then fails with 412 and the move runs again.
    const struct {
        const char* what;
        TeamPostStatus theirs;
        QString outcome;
        TeamPostStatus written;
        // How many conditional writes of the post file are expected, the refused one included.
        int puts;
    } cases[] = {
        {"caption changed", TeamPostStatus::inEdit, QStringLiteral("„Gipfel“ steht jetzt auf „bearbeitet“."),
         TeamPostStatus::edited, 2},
        {"moved already", TeamPostStatus::edited,
         QStringLiteral("Claude möchte „Gipfel“ auf „bearbeitet“ setzen ging nicht: Von „bearbeitet“ geht es nicht "
                        "direkt zu „bearbeitet“."),
         TeamPostStatus::edited, 1},
    };
    // In the first case the first write fails, the fresh file is still in edit, and the second
    // write goes through: 2. In the second case the fresh file is already edited, so the move from
    // edited to edited is refused before another write: 1.
    for (const auto& entry : cases) {
        TeamPost reset = gipfel;
        // Sets back only the file. The loaded state may still show the result of the case before,
        // which does no harm because the move is judged on the file read after consent.
        writeFile(reset);
        TeamPost theirs = gipfel;
        theirs.caption = QStringLiteral("Von Chef");
        theirs.status = entry.theirs;
        // Atomic, so the count holds whichever thread the fake runs the intercept on.
        std::atomic<int> puts = 0;
        // Everything but the file name is captured by reference, and those variables end with this
        // round of the loop. The intercept therefore has to be removed before the round is over.
        graph.setIntercept([&, fileName](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
            // The counter comes last in the condition, so it rises only for conditional writes of
            // this post. It is 0 for the first of them alone, which makes the other member write
            // exactly once.
            if (request.method == "PUT" && request.hasHeader("If-Match")
                && request.target.find(fileName) != std::string::npos && puts++ == 0)
                writeFile(theirs);
            // No answer of its own: the fake goes on to handle the request and compares If-Match
            // with the version just replaced.
            return std::nullopt;
        });
        EXPECT_EQ(status(QStringLiteral("Gipfel"), QStringLiteral("edited")), AutomationService::waitingAnswer());
        EXPECT_EQ(accept(), entry.outcome) << entry.what;
        graph.setIntercept({});
        const TeamPost now = *fileOf(gipfel.id);
        EXPECT_EQ(now.status, entry.written) << entry.what;
        // Holds in both cases. After the retry it shows that the move was applied to the fresh
        // post; repeating the first attempt's content would have lost the other member's caption.
        EXPECT_EQ(now.caption, QStringLiteral("Von Chef")) << entry.what;
        // The refused write of the first try; a second only where the move
        // still fits the fresh file.
        EXPECT_EQ(puts.load(), entry.puts) << entry.what;
    }
    EXPECT_TRUE(graph.violations().empty());
}

// ---- publish mark -----------------------------------------------------------------------

TEST_F(AutomationTeamPostsTest, AnEditedPostIsPlannedForNowThenMarkedPublished)
{
    // An edited post has no time yet, and publishing goes by way of scheduled. The tool has to
    // take both steps under one consent, and the question has to tell the user so.
    const TeamPost gipfel =
        addPost(QStringLiteral("Gipfel"), TeamPostStatus::edited, {TeamPlatform::instagram, TeamPlatform::tiktok});
    ASSERT_NO_FATAL_FAILURE(load());

    EXPECT_EQ(status(gipfel.id.toString(QUuid::WithoutBraces), QStringLiteral("published")),
              AutomationService::waitingAnswer());
    const AutomationService::Confirmation waiting = *automation->confirmation();
    EXPECT_EQ(waiting.title.plain(), QStringLiteral("Claude möchte „Gipfel“ als veröffentlicht vermerken"));
    EXPECT_EQ(waiting.message.plain(),
              QStringLiteral("Stand jetzt: „bearbeitet“, danach „veröffentlicht“ (vorher als jetzt geplant für "
                             "Instagram, TikTok). Text und Dateien bleiben, wie sie sind. Das sieht das ganze Team. "
                             "Vermerke es nur, wenn der Post wirklich draußen ist."));
    EXPECT_EQ(waiting.confirmTitle, QStringLiteral("Als veröffentlicht vermerken"));

    EXPECT_EQ(accept(), QStringLiteral("„Gipfel“ ist als veröffentlicht vermerkt."));
    const TeamPost written = *fileOf(gipfel.id);
    EXPECT_EQ(written.status, TeamPostStatus::published);
    // The user named no time; the planning step in between set one.
    EXPECT_TRUE(written.scheduled.has_value());
    EXPECT_EQ(
        lastLog(written, 2),
        (QStringList{QStringLiteral("Geplant für Instagram, TikTok"), QStringLiteral("Veröffentlicht über Claude")}));
    EXPECT_EQ(loaded(gipfel.id), written);
}

TEST_F(AutomationTeamPostsTest, APostHandedOverToEditsIsMarkedPublishedThroughEdits)
{
    // addPost() already writes a first version. The changes below are made on the local copy and
    // only count once writeFile() has replaced that version, before load().
    TeamPost gipfel = addPost(QStringLiteral("Gipfel"), TeamPostStatus::scheduled, {TeamPlatform::tiktok});
    // Ten minutes before the fixed time, so the planned moment has passed.
    gipfel.scheduled = atpNow.addSecs(-600);
    gipfel.markHandedOver(QStringLiteral("Edits"), std::nullopt, QStringLiteral("chef@firma.de"), atpNow);
    writeFile(gipfel);
    ASSERT_NO_FATAL_FAILURE(load());

    EXPECT_EQ(status(QStringLiteral("Gipfel"), QStringLiteral("veröffentlicht")), AutomationService::waitingAnswer());
    // The post is already planned, so the question must not announce a planning step. Accordingly
    // only one new log entry is checked below, and it names the app that the post was handed to.
    EXPECT_FALSE(automation->confirmation()->message.plain().contains(QStringLiteral("vorher")));
    EXPECT_EQ(accept(), QStringLiteral("„Gipfel“ ist als veröffentlicht vermerkt."));
    const TeamPost written = *fileOf(gipfel.id);
    EXPECT_EQ(written.status, TeamPostStatus::published);
    EXPECT_EQ(lastLog(written, 1), QStringList{QStringLiteral("Veröffentlicht über Edits")});
}

TEST_F(AutomationTeamPostsTest, APostMovedByAnotherMemberBeforeConsentIsNotMarked)
{
    const TeamPost gipfel = addPost(QStringLiteral("Gipfel"), TeamPostStatus::edited, {TeamPlatform::instagram});
    ASSERT_NO_FATAL_FAILURE(load());
    EXPECT_EQ(status(QStringLiteral("Gipfel"), QStringLiteral("published")), AutomationService::waitingAnswer());

    // The other member's move happens after the question was put and only in the file. The loaded
    // state still says edited, so a decision based on it would wrongly mark the post.
    TeamPost theirs = gipfel;
    theirs.move(TeamPostStatus::inEdit, QStringLiteral("chef@firma.de"), atpNow);
    writeFile(theirs);
    // Taken after the other member's write, so every later difference would come from the consent.
    const std::optional<FakeGraph::Item> before = graph.item(layout.postFile(gipfel.id).toStdString());

    const QString notice = accept();
    EXPECT_TRUE(notice.endsWith(QStringLiteral("Nichts vermerkt."))) << notice.toStdString();
    EXPECT_EQ(notice,
              QStringLiteral("Claude möchte „Gipfel“ als veröffentlicht vermerken ging nicht: Der Post hat "
                             "sich inzwischen geändert. Nichts vermerkt."));
    const std::optional<FakeGraph::Item> after = graph.item(layout.postFile(gipfel.id).toStdString());
    // The version is compared as well as the content, because writing the same content again would
    // otherwise go unnoticed.
    EXPECT_EQ(after->version, before->version);
    EXPECT_EQ(after->content, before->content);
}

// Calls the move directly, past lookup and question, and therefore needs no load(). This reaches
// two failures of the writing step itself: an unknown account and a missing file.
TEST_F(AutomationTeamPostsTest, AConnectionWithoutSignedInAccountWritesNothing)
{
    const TeamPost gipfel = addPost(QStringLiteral("Gipfel"), TeamPostStatus::inEdit);
    TeamConnection unknown = connection;
    unknown.accountID = QStringLiteral("nicht-da");
    EXPECT_EQ(outcome(AT::performTeamPostMove(*model, gipfel, unknown, TeamPostStatus::edited, QString())),
              QStringLiteral("Fehler: Das Konto ist nicht angemeldet."));
    EXPECT_EQ(fileOf(gipfel.id)->status, TeamPostStatus::inEdit);

    // A post file that is gone is the repository's own error.
    TeamPost missing = gipfel;
    // A fresh id leads to a path without a file. The expected error names this id.
    missing.id = QUuid::createUuid();
    EXPECT_EQ(outcome(AT::performTeamPostMove(*model, missing, connection, TeamPostStatus::edited, QString())),
              QStringLiteral("Fehler: ") + kelvast::team::TeamError::postNotFound(missing.id).message());
}

// ---- assign -----------------------------------------------------------------------------

TEST_F(AutomationTeamPostsTest, AMemberIsFoundByAddressOrDisplayNameAndGetsThePost)
{
    const TeamPost see = addPost(QStringLiteral("See"), TeamPostStatus::shared);
    ASSERT_NO_FATAL_FAILURE(load());

    // The display name matches in any case. This question is dropped, so the same post can be
    // assigned by address next.
    EXPECT_EQ(assign(with(forPost(see), QStringLiteral("assignee"), JSONValue(QStringLiteral("anna berg")))),
              AutomationService::waitingAnswer());
    EXPECT_EQ(takeQuestion().first, QStringLiteral("Claude möchte „See“ an „Anna Berg“ geben"));

    // The address is found despite capitals, a leading space and a line break at the end.
    EXPECT_EQ(assign(with(forPost(see), QStringLiteral("assignee"), JSONValue(QStringLiteral(" ANNA@FIRMA.DE\n")))),
              AutomationService::waitingAnswer());
    const AutomationService::Confirmation waiting = *automation->confirmation();
    EXPECT_EQ(waiting.title.plain(), QStringLiteral("Claude möchte „See“ an „Anna Berg“ geben"));
    EXPECT_EQ(waiting.message.plain(), QStringLiteral("Der Team-Post geht an „Anna Berg“. Das sieht das ganze Team."));
    EXPECT_EQ(waiting.confirmTitle, QStringLiteral("Zuweisen"));
    EXPECT_EQ(fileOf(see.id)->assignee, std::nullopt);

    EXPECT_EQ(accept(), QStringLiteral("„See“ ist „Anna Berg“ zugewiesen."));
    const TeamPost written = *fileOf(see.id);
    // The member's address as the project has it is stored, not the text that was typed.
    EXPECT_EQ(written.assignee, QStringLiteral("anna@firma.de"));
    EXPECT_EQ(written.status, TeamPostStatus::assigned);
    EXPECT_EQ(written.due, std::nullopt);
    EXPECT_EQ(loaded(see.id), written);
}

// A refusal has to help the caller choose, so it lists all members with name and address. The
// member without a display name appears with the address in both places.
TEST_F(AutomationTeamPostsTest, AnUnknownAssigneeListsEveryMember)
{
    const TeamPost see = addPost(QStringLiteral("See"), TeamPostStatus::shared);
    ASSERT_NO_FATAL_FAILURE(load());
    const QString members =
        QStringLiteral(" gehört nicht zu „Alpen“. Mitglieder: „Chef <chef@firma.de>, Anna Berg <anna@firma.de>, "
                       "leer@firma.de <leer@firma.de>“");
    // Part of a name is not enough: "Anna" does not match "Anna Berg".
    EXPECT_EQ(assign(with(forPost(see), QStringLiteral("assignee"), JSONValue(QStringLiteral("Anna")))),
              QStringLiteral("Fehler: Anna") + members);
    // An empty text names nobody, not the member without a display name.
    EXPECT_EQ(assign(with(forPost(see), QStringLiteral("assignee"), JSONValue(QString()))),
              QStringLiteral("Fehler: ") + members);
    EXPECT_EQ(assign(forPost(see)), QStringLiteral("Fehler: Es fehlt assignee."));
    EXPECT_FALSE(automation->confirmation());
}

TEST_F(AutomationTeamPostsTest, ADueDateIsReadAsISODateOrRefused)
{
    // Already assigned to Anna by addPost(), so this test also covers handing a post on to someone
    // else.
    const TeamPost see = addPost(QStringLiteral("See"), TeamPostStatus::assigned);
    ASSERT_NO_FATAL_FAILURE(load());
    // The base for the calls below, with Chef as the assignee. Each call adds its own due date to
    // a copy, so the refused one does not carry over.
    const JSONValue::Object anna = with(forPost(see), QStringLiteral("assignee"), JSONValue(QStringLiteral("Chef")));

    // An unreadable date refuses the whole call. The post is not offered for assignment without
    // its due date.
    EXPECT_EQ(assign(with(anna, QStringLiteral("due"), JSONValue(QStringLiteral("morgen")))),
              QStringLiteral("Fehler: due ist kein ISO-8601-Datum."));
    EXPECT_FALSE(automation->confirmation());

    EXPECT_EQ(assign(with(anna, QStringLiteral("due"), JSONValue(QStringLiteral("2027-03-05")))),
              AutomationService::waitingAnswer());
    // A date without a time means the start of that day in the system's calendar. The expected day
    // text is formatted in the same time zone, so the test does not depend on where it runs.
    const std::optional<QDateTime> midnight = kelvast::Calendar::system().date(2027, 3, 5);
    ASSERT_TRUE(midnight);
    const QString day = kelvast::GermanFormat::weekdayDayMonth(*midnight, QTimeZone::systemTimeZone());
    EXPECT_EQ(automation->confirmation()->message.plain(),
              QStringLiteral("Der Team-Post geht an „Chef“, fällig ") + day
                  + QStringLiteral(". Das sieht das ganze Team."));
    EXPECT_EQ(accept(), QStringLiteral("„See“ ist „Chef“ zugewiesen, fällig ") + day + QLatin1Char('.'));
    EXPECT_EQ(fileOf(see.id)->due, *midnight);
    EXPECT_EQ(fileOf(see.id)->assignee, QStringLiteral("chef@firma.de"));
}

// ---- schedule -----------------------------------------------------------------------------

TEST_F(AutomationTeamPostsTest, ThePlanChoosesPlatformsAndShowsACaptionChange)
{
    // One post with two platforms and a caption, one with neither, to tell the post's own values
    // from the fallback.
    const TeamPost both = addPost(QStringLiteral("Beide"), TeamPostStatus::edited,
                                  {TeamPlatform::instagram, TeamPlatform::tiktok}, QStringLiteral("Alter Text"));
    const TeamPost bare = addPost(QStringLiteral("Ohne"), TeamPostStatus::edited);
    ASSERT_NO_FATAL_FAILURE(load());
    const QDateTime at = QDateTime(QDate(2027, 3, 5), QTime(18, 30), QTimeZone::utc());
    // The time is given in UTC but shown in the home time zone. Building the expected text with
    // the same function keeps the test independent of that zone.
    const QString when =
        QStringLiteral("Wann: ") + kelvast::postTimeText(at, WorkflowStore::homeTimeZone()) + QLatin1Char('.');
    const QString edits =
        QStringLiteral("Zur Zeit übergibt ein laufendes Quorvel im Team an Edits. Das sieht das ganze Team.");
    // 300 characters, more than the 280 that the question shows of a caption.
    const QString longCaption = QString(300, QLatin1Char('x'));

    // Builds the plan alone, so no question is put and nothing has to be cleared between calls.
    // The arguments are a copy, to which the post and a fixed time are added.
    const auto plan = [&](const TeamPost& post, JSONValue::Object arguments) {
        arguments.insert(QStringLiteral("post"), JSONValue(post.title));
        arguments.insert(QStringLiteral("at"), JSONValue(QStringLiteral("2027-03-05T18:30:00Z")));
        QFuture<AT::TeamSchedulePlan> made =
            AT::teamSchedulePlan(AutomationArguments(arguments), *automation, *model, QString());
        EXPECT_TRUE(waitFor([&made] { return made.isFinished(); }));
        return made.result();
    };
    const auto lines = [](const AT::TeamSchedulePlan& made) {
        QStringList texts;
        for (const kelvast::ConfirmationText& line : made.lines)
            texts << line.plain();
        return texts;
    };

    // Known platforms match in any case, while an unknown name and a number are dropped without an
    // error. Of the three entries only TikTok is left, although the post itself has two platforms.
    AT::TeamSchedulePlan made = plan(both, atpArguments(R"({"platforms": ["TikTok", "Facebook", 3]})"));
    EXPECT_EQ(made.title.plain(), QStringLiteral("Claude möchte „Beide“ planen"));
    EXPECT_EQ(lines(made), (QStringList{when, QStringLiteral("Plattformen: TikTok."), edits}));
    // An empty list counts as no choice and keeps the post's own platforms. If the post has none
    // either, as in the next check, Instagram is used.
    EXPECT_EQ(lines(plan(both, atpArguments(R"({"platforms": []})"))),
              (QStringList{when, QStringLiteral("Plattformen: Instagram, TikTok."), edits}));
    EXPECT_EQ(lines(plan(bare, {})), (QStringList{when, QStringLiteral("Plattformen: Instagram."), edits}));

    // The same caption as before is no change, so the plan keeps its three lines for time,
    // platforms and the closing note, and no detail is added.
    made = plan(both, atpArguments(R"({"caption": "Alter Text"})"));
    EXPECT_EQ(lines(made).size(), 3);
    EXPECT_TRUE(made.details.isEmpty());

    made = plan(both, with({}, QStringLiteral("caption"), JSONValue(longCaption)));
    // Ends the test on a mismatch, because the checks below index into the list. The third line of
    // the four is the new caption.
    ASSERT_EQ(lines(made).size(), 4);
    EXPECT_EQ(lines(made)[2],
              QStringLiteral("Text wird geändert: ") + kelvast::ConfirmationText::longText(longCaption, 280).plain());
    // The shortened line still tells the full length, so the user can see that there is more than
    // the 280 characters shown.
    EXPECT_TRUE(lines(made)[2].contains(QStringLiteral("300 Zeichen")));
    EXPECT_EQ(lines(made).last(), edits);
    ASSERT_EQ(made.details.size(), 1);
    EXPECT_EQ(made.details.first().label, QStringLiteral("Neuer Text im Team-Post"));
    // The details carry the whole caption, so consent covers text that the question itself cuts
    // off.
    EXPECT_EQ(made.details.first().text, longCaption);

    // Nothing was written by the plans.
    EXPECT_EQ(*fileOf(both.id), both);
}

TEST_F(AutomationTeamPostsTest, ScheduleWritesTimePlatformsAndCaptionTogether)
{
    const TeamPost gipfel =
        addPost(QStringLiteral("Gipfel"), TeamPostStatus::edited, {TeamPlatform::instagram}, QStringLiteral("Alt"));
    ASSERT_NO_FATAL_FAILURE(load());
    const QDateTime at = QDateTime(QDate(2027, 3, 5), QTime(18, 30), QTimeZone::utc());
    JSONValue::Object arguments = forPost(gipfel);
    arguments.insert(QStringLiteral("at"), JSONValue(QStringLiteral("2027-03-05T18:30:00Z")));
    // Replaces the post's Instagram instead of adding to it, as the written list shows below.
    arguments.insert(QStringLiteral("platforms"), JSONValue(JSONValue::Array{JSONValue(QStringLiteral("tiktok"))}));
    arguments.insert(QStringLiteral("caption"), JSONValue(QStringLiteral("Neu")));

    EXPECT_EQ(schedule(arguments), AutomationService::waitingAnswer());
    const AutomationService::Confirmation waiting = *automation->confirmation();
    EXPECT_EQ(waiting.confirmTitle, QStringLiteral("Planen"));
    // Time, platforms, new caption and closing note, one per line. Without the caption there would
    // be three.
    EXPECT_EQ(waiting.message.plain().split(QLatin1Char('\n')).size(), 4);
    EXPECT_TRUE(waiting.message.plain().endsWith(QStringLiteral("an Edits. Das sieht das ganze Team.")));
    EXPECT_EQ(fileOf(gipfel.id)->caption, QStringLiteral("Alt"));

    EXPECT_EQ(accept(),
              QStringLiteral("„Gipfel“ ist geplant: ") + kelvast::postTimeText(at, WorkflowStore::homeTimeZone())
                  + QStringLiteral(", TikTok. Gepostet wird nur, wenn dann Quorvel auf einem ")
                  + kelvast::PlatformWords::word(QStringLiteral("Mac")) + QStringLiteral(" im Team läuft."));
    // Status, time, platforms and caption are all read from this one file, so a plan that was only
    // partly written would fail here.
    const TeamPost written = *fileOf(gipfel.id);
    EXPECT_EQ(written.status, TeamPostStatus::scheduled);
    EXPECT_EQ(written.scheduled, at);
    EXPECT_EQ(written.platforms, QList<TeamPlatform>{TeamPlatform::tiktok});
    EXPECT_EQ(written.caption, QStringLiteral("Neu"));
    EXPECT_EQ(loaded(gipfel.id), written);
}

// The arguments are checked before the question, the status only after consent. A post in edit
// cannot go straight to scheduled, so the user is asked, and the refusal then has to leave the
// caption alone too.
TEST_F(AutomationTeamPostsTest, APostStillInEditIsAskedButNeitherTimeNorCaptionIsWritten)
{
    const TeamPost gipfel = addPost(QStringLiteral("Gipfel"), TeamPostStatus::inEdit, {}, QStringLiteral("Alt"));
    ASSERT_NO_FATAL_FAILURE(load());
    JSONValue::Object arguments = forPost(gipfel);
    // A missing time and an unreadable one, such as "5. März", get the same answer, and neither
    // puts a question.
    EXPECT_EQ(schedule(arguments), QStringLiteral("Fehler: at fehlt oder ist kein ISO-8601-Datum."));
    arguments.insert(QStringLiteral("at"), JSONValue(QStringLiteral("5. März")));
    EXPECT_EQ(schedule(arguments), QStringLiteral("Fehler: at fehlt oder ist kein ISO-8601-Datum."));
    EXPECT_FALSE(automation->confirmation());

    // A date without a time is accepted here, as it is for the due date.
    arguments.insert(QStringLiteral("at"), JSONValue(QStringLiteral("2027-03-05")));
    arguments.insert(QStringLiteral("caption"), JSONValue(QStringLiteral("Neu")));
    EXPECT_EQ(schedule(arguments), AutomationService::waitingAnswer());
    // Taken after the question and before the consent, so a difference below could only come from
    // accepting.
    const std::optional<FakeGraph::Item> before = graph.item(layout.postFile(gipfel.id).toStdString());
    EXPECT_EQ(
        accept(),
        QStringLiteral("Claude möchte „Gipfel“ planen ging nicht: ")
            + kelvast::team::TeamError::invalidTransition(TeamPostStatus::inEdit, TeamPostStatus::scheduled).message());
    const std::optional<FakeGraph::Item> after = graph.item(layout.postFile(gipfel.id).toStdString());
    EXPECT_EQ(after->content, before->content);
    // The loaded state has to keep the old caption as well; otherwise the window would show a text
    // that the drive does not have.
    EXPECT_EQ(loaded(gipfel.id)->caption, QStringLiteral("Alt"));
}

} // namespace quorvel::testing
