// The publishing backend's client against a fake backend on 127.0.0.1: the
// requests as sent, the refusals, the replies read strictly with single bad
// entries dropped, uploads without the token, and bases that get nothing.

#include "publish/tests/PublishTestSupport.h"

#include "core/Json.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace kelvast::publish::test {

namespace detail_PublishClientTest {

using Case = PublishError::Case;

const char* const brandText = "6F1C2E1A-9B7D-4C3E-8A55-0D2B3C4D5E6F";
const char* const jobText = "A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D";
const char* const assignmentText = "0FEDCBA9-8765-4321-ABCD-EF0123456789";
const std::string unreachable = "Das Quorvel-Konto antwortet gerade nicht. Versuch es später noch mal.";

QDateTime utc(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

Json parsed(const std::string& body)
{
    return Json::parse(body);
}

std::string statusEntry(const std::string& state, const std::string& postAt = "\"2026-05-01T07:30:00Z\"")
{
    return std::string(R"({"id":")") + jobText + R"(","assignmentId":")" + assignmentText + R"(","brandId":")"
        + brandText + R"(","state":")" + state + R"(","postAt":)" + postAt + "}";
}

} // namespace detail_PublishClientTest

using namespace detail_PublishClientTest;

class PublishClientTest : public BackendFixture {};

TEST_F(PublishClientTest, RefusalsMapByStatusThenCode)
{
    struct Row {
        int status;
        std::string body;
        PublishError expected;
    };
    const std::vector<Row> rows = {
        {401, R"({"code":"RUNNING","message":"läuft"})", PublishError(Case::signedOut)},
        {401, "", PublishError(Case::signedOut)},
        {403, "", PublishError(Case::notAllowed)},
        {403, R"({"code":"RUNNING","message":"läuft"})", PublishError(Case::running)},
        {403, R"({"code":"NOT_ALLOWED","message":"nein"})", PublishError(Case::notAllowed)},
        {409, R"({"code":"NOT_ALLOWED","message":"Nicht in diesem Tarif."})",
         PublishError::server("NOT_ALLOWED", QStringLiteral("Nicht in diesem Tarif."))},
        {404, R"({"code":"NOT_CONNECTED","message":"x"})", PublishError(Case::notConnected)},
        {409, R"({"code":"PUBLISHED","message":"x"})", PublishError(Case::published)},
        {500, "<html><body>Bad Gateway</body></html>",
         PublishError::server("500", QString::fromStdString(unreachable))},
        {409, R"({"code":"running","message":"klein"})", PublishError::server("running", QStringLiteral("klein"))},
        // A code without a message counts as no code.
        {409, R"({"code":"RUNNING"})", PublishError::server("409", QString::fromStdString(unreachable))},
        {403, R"({"code":"RUNNING"})", PublishError(Case::notAllowed)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.status) + " " + row.body);
        answer("GET", "/posten/access", row.status, row.body);
        const auto error = failureOf<PublishError>([&] { client().access(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, row.expected) << error->message().toStdString();
        EXPECT_EQ(error->message(), row.expected.message());
    }
    EXPECT_EQ(server.requests().size(), rows.size());
}

TEST_F(PublishClientTest, BackendRequestsCarryTokenAndJsonHeaders)
{
    answer("GET", "/posten/access", 200, R"({"allowed":true,"connections":[],"canConnect":true})");
    const PublishAccess access = client().access();
    EXPECT_EQ(access, (PublishAccess{true, {}, true}));
    EXPECT_EQ(tokenCalls, 1);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/posten/access");
    EXPECT_EQ(requests[0].header("Authorization"), std::string("Bearer ") + token);
    EXPECT_EQ(requests[0].header("Accept"), "application/json");
    EXPECT_FALSE(requests[0].hasHeader("Content-Type"));
}

TEST_F(PublishClientTest, NothingGoesOutWithoutTokenOrSafeAddress)
{
    // The token fails: signed out, and the backend hears nothing.
    const PublishClient withoutToken(http, BackendEndpoint{QString::fromStdString(server.origin())},
                                     []() -> QString { throw std::runtime_error("keine Sitzung"); });
    EXPECT_EQ(failureOf<PublishError>([&] { withoutToken.access(); }), PublishError(Case::signedOut));
    EXPECT_EQ(failureOf<PublishError>([&] { withoutToken.ready(id(jobText)); }), PublishError(Case::signedOut));
    EXPECT_TRUE(server.requests().empty());

    // Bases that would carry the token in the clear, or are no address.
    auto recorder = std::make_shared<RecordingHTTPClient>();
    for (const char* base :
         {"http://backend.example.de", "http://192.168.1.20:8080", "", "kein Link", "ftp://backend.example.de"}) {
        SCOPED_TRACE(base);
        const PublishClient plain(recorder, BackendEndpoint{QString::fromLatin1(base)},
                                  [] { return QStringLiteral("t"); });
        EXPECT_EQ(failureOf<PublishError>([&] { plain.access(); }), PublishError(Case::offline));
        EXPECT_EQ(failureOf<PublishError>([&] { plain.withdraw(id(jobText)); }), PublishError(Case::offline));
    }
    EXPECT_TRUE(recorder->requests().empty());

    // An https base goes out as written.
    recorder->body = R"({"allowed":false,"connections":[]})";
    const PublishClient secure(recorder, BackendEndpoint{QStringLiteral("https://backend.example.de/api")},
                               [] { return QStringLiteral("t"); });
    EXPECT_FALSE(secure.access().allowed);
    ASSERT_EQ(recorder->requests().size(), 1u);
    EXPECT_EQ(recorder->requests()[0].url, QStringLiteral("https://backend.example.de/api/posten/access"));
    EXPECT_EQ(recorder->requests()[0].timeout, std::chrono::seconds(30));
}

TEST_F(PublishClientTest, TransportFailuresAreOffline)
{
    // Nothing listens on port 1.
    const PublishClient refused = clientAt(QStringLiteral("http://127.0.0.1:1"));
    EXPECT_EQ(failureOf<PublishError>([&] { refused.access(); }), PublishError(Case::offline));
    EXPECT_EQ(failureOf<PublishError>([&] { refused.upload("jpeg", QStringLiteral("http://127.0.0.1:1/u")); }),
              PublishError(Case::offline));
}

TEST_F(PublishClientTest, AccessKeepsReadableConnections)
{
    answer("GET", "/posten/access", 200,
           std::string(R"({"allowed":true,"extra":1,"connections":[)") + R"({"brandId":")" + brandText
               + R"(","username":"atelier","host":"ig","expiresAt":"2026-05-01T07:30:00.250Z"},)"
                 R"({"brandId":"keine-uuid","username":"weg","host":"ig"},)"
                 R"({"brandId":")"
               + assignmentText
               + R"(","username":"zwei","host":"fb","expiresAt":"2026-05-01T07:30:00Z"},)"
                 R"({"brandId":")"
               + jobText + R"(","username":"drei","host":"ig","expiresAt":"2026-05-01"}]})");
    const PublishAccess access = client().access();
    EXPECT_TRUE(access.allowed);
    EXPECT_FALSE(access.canConnect);
    ASSERT_EQ(access.connections.size(), 3);
    EXPECT_EQ(access.connections[0],
              (PublishAccess::Connection{id(brandText), QStringLiteral("atelier"), QStringLiteral("ig"),
                                         utc(2026, 5, 1, 7, 30, 0)}));
    EXPECT_EQ(access.connections[1].username, QStringLiteral("zwei"));
    EXPECT_EQ(access.connections[1].expiresAt, utc(2026, 5, 1, 7, 30, 0));
    EXPECT_EQ(access.connections[2].expiresAt, std::nullopt);
    EXPECT_EQ(access.connection(id(assignmentText))->host, QStringLiteral("fb"));
    EXPECT_EQ(access.connection(QUuid::createUuid()), std::nullopt);
}

TEST_F(PublishClientTest, UnreadableSuccessRepliesFailWithTheDecodingError)
{
    for (const char* body : {R"({"allowed":true})", R"({"allowed":"ja","connections":[]})",
                             R"({"allowed":true,"connections":[{"brandId":"x","username":"a"}]})",
                             R"({"allowed":true,"connections":[],"canConnect":1})", "kein JSON", ""}) {
        SCOPED_TRACE(body);
        answer("GET", "/posten/access", 200, body);
        const auto error = failureOf<DecodingError>([&] { client().access(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message(),
                  QStringLiteral("Die Daten konnten nicht gelesen werden, da sie nicht das richtige Format haben."));
    }
}

TEST_F(PublishClientTest, CreateJobWritesTheBodyAndReadsTheSlots)
{
    answer("POST", "/posten/jobs", 201,
           R"({"state":"gibt-es-nicht","uploads":[{"key":"p1","url":"https://up.example.de/p1?sig=a%2Fb"},)"
           R"({"key":"p2","url":"kein gültiger link"},{"key":"p3","url":"https://up.example.de/p3"}]})");
    NewPostJob job;
    job.id = id(jobText);
    job.assignmentId = id(assignmentText);
    job.brandId = id(brandText);
    // 09:30:00.750 in Berlin summer time: 07:30:00 UTC, the fraction dropped.
    job.postAt = QDateTime(QDate(2026, 5, 1), QTime(9, 30, 0, 750), QTimeZone("Europe/Berlin"));
    job.kind = QStringLiteral("carousel");
    job.caption = QStringLiteral("Frühling „am See“ #see");
    job.pages = {{std::nullopt, 812345, std::nullopt},
                 {QStringLiteral("Zwei Boote"), 9000, QList<tasks::PostUserTag>{{QStringLiteral("ana"), 0.25, 0.5}}}};

    const CreatedPostJob created = client().createJob(job);
    EXPECT_EQ(created.state, tasks::PostJobState::uploading);
    ASSERT_EQ(created.uploads.size(), 2);
    EXPECT_EQ(created.uploads[0],
              (PostUpload{QStringLiteral("p1"), QStringLiteral("https://up.example.de/p1?sig=a%2Fb")}));
    EXPECT_EQ(created.uploads[1].key, QStringLiteral("p3"));

    const auto requests = server.requests("POST", "/posten/jobs");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].body.find('\n'), std::string::npos);
    const Json expected = {
        {"id", jobText},
        {"assignmentId", assignmentText},
        {"brandId", brandText},
        {"postAt", "2026-05-01T07:30:00Z"},
        {"kind", "carousel"},
        {"caption", "Frühling „am See“ #see"},
        {"pages",
         {{{"bytes", 812345}},
          {{"altText", "Zwei Boote"},
           {"bytes", 9000},
           {"userTags", {{{"username", "ana"}, {"x", 0.25}, {"y", 0.5}}}}}}},
    };
    EXPECT_EQ(parsed(requests[0].body), expected);
    EXPECT_TRUE(parsed(requests[0].body)["pages"][0]["bytes"].is_number_integer());

    // Empty lists are no collaborators and no tags: their keys stay out.
    answer("POST", "/posten/jobs", 200, R"({"state":"ready","uploads":[]})");
    job.collaborators = QStringList();
    job.pages[1].userTags = QList<tasks::PostUserTag>();
    client().createJob(job);
    const Json withEmptyLists = parsed(server.requests("POST", "/posten/jobs").back().body);
    EXPECT_FALSE(withEmptyLists.contains("collaborators"));
    EXPECT_FALSE(withEmptyLists["pages"][1].contains("userTags"));

    // Collaborators go along when there are some; a known state is taken.
    answer("POST", "/posten/jobs", 200, R"({"state":"ready","uploads":[]})");
    job.collaborators = QStringList{QStringLiteral("studio.nord")};
    EXPECT_EQ(client().createJob(job).state, tasks::PostJobState::ready);
    EXPECT_EQ(parsed(server.requests("POST", "/posten/jobs").back().body)["collaborators"], Json({"studio.nord"}));
}

TEST_F(PublishClientTest, JobIdsAreLowerCaseInPaths)
{
    server.script("POST", "/posten/jobs/a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d/ready",
                  {LocalServer::Answer::text(204, "")});
    client().ready(id(jobText));
    EXPECT_EQ(server.requests().back().target, "/posten/jobs/a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d/ready");
    EXPECT_TRUE(server.requests().back().body.empty());

    // The fake backend takes no DELETE; the withdrawal is checked as sent.
    auto recorder = std::make_shared<RecordingHTTPClient>();
    recorder->status = 204;
    const PublishClient recorded(recorder, BackendEndpoint{QStringLiteral("https://b.example.de")},
                                 [] { return QStringLiteral("t"); });
    recorded.withdraw(id(jobText));
    ASSERT_EQ(recorder->requests().size(), 1u);
    EXPECT_EQ(recorder->requests()[0].method, "DELETE");
    EXPECT_EQ(recorder->requests()[0].url,
              QStringLiteral("https://b.example.de/posten/jobs/a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d"));
    EXPECT_TRUE(recorder->requests()[0].body.isEmpty());
    EXPECT_FALSE(recorder->requests()[0].headers.contains("Content-Type"));

    recorder->status = 409;
    recorder->body = R"({"code":"RUNNING","message":"läuft"})";
    EXPECT_EQ(failureOf<PublishError>([&] { recorded.withdraw(id(jobText)); }), PublishError(Case::running));
}

TEST_F(PublishClientTest, BaseEndingInSlashIsNotRepaired)
{
    answer("GET", "//posten/access", 200, R"({"allowed":true,"connections":[]})");
    EXPECT_TRUE(clientAt(QString::fromStdString(server.origin()) + QLatin1Char('/')).access().allowed);
    EXPECT_EQ(server.requests().back().target, "//posten/access");
}

TEST_F(PublishClientTest, StatusListsDropOnlyUnreadableEntries)
{
    const std::string list = "[" + statusEntry("published") + "," + statusEntry("verschollen") + ","
        + statusEntry("ready", "\"gestern\"") + ","
        + R"({"id":"nope","assignmentId":"x","brandId":"y","state":"ready","postAt":"2026-05-01T07:30:00Z"},)"
        + statusEntry("failed", "\"2026-05-02T08:00:00.5+02:00\"") + "]";
    Json withExtras = Json::parse(list);
    withExtras[0]["mediaId"] = "1789";
    withExtras[0]["permalink"] = "https://www.instagram.com/p/Cx1/";
    withExtras[0]["other"] = true;
    withExtras[4]["error"] = "Bild zu groß";
    withExtras[4]["permalink"] = "kein link mit leerzeichen";
    answer("GET", "/posten/jobs", 200, withExtras.dump());

    const QList<PostJobStatus> jobs = client().jobs(id(brandText));
    EXPECT_EQ(server.requests().back().target, "/posten/jobs?brand=6f1c2e1a-9b7d-4c3e-8a55-0d2b3c4d5e6f");
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(jobs[0],
              (PostJobStatus{id(jobText), id(assignmentText), id(brandText), tasks::PostJobState::published,
                             utc(2026, 5, 1, 7, 30, 0), QStringLiteral("1789"),
                             QUrl(QStringLiteral("https://www.instagram.com/p/Cx1/")), std::nullopt}));
    EXPECT_EQ(jobs[1].state, tasks::PostJobState::failed);
    EXPECT_EQ(jobs[1].postAt, utc(2026, 5, 2, 6, 0, 0));
    EXPECT_EQ(jobs[1].error, QStringLiteral("Bild zu groß"));
    EXPECT_EQ(jobs[1].permalink, std::nullopt);

    // An entry without "postAt" makes the whole list unreadable.
    Json missing = Json::parse("[" + statusEntry("ready") + "," + statusEntry("ready") + "]");
    missing[1].erase("postAt");
    answer("GET", "/posten/jobs", 200, missing.dump());
    EXPECT_TRUE(failureOf<DecodingError>([&] { client().jobs(id(brandText)); }));
}

TEST_F(PublishClientTest, AssignmentQueriesJoinLowerCaseIds)
{
    answer("GET", "/posten/jobs", 200, "[]");
    EXPECT_TRUE(client().jobs(QList<QUuid>{}).isEmpty());
    EXPECT_EQ(server.requests().back().target, "/posten/jobs?assignments=");
    client().jobs(QList<QUuid>{id(assignmentText), id(jobText)});
    EXPECT_EQ(server.requests().back().target,
              "/posten/jobs?assignments=0fedcba9-8765-4321-abcd-ef0123456789,"
              "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d");
}

TEST_F(PublishClientTest, UploadsGoWithoutTheToken)
{
    server.script("PUT", "/slot/1", {LocalServer::Answer::text(200, "")});
    server.script("PUT", "/slot/2", {LocalServer::Answer::text(403, R"({"code":"RUNNING","message":"x"})")});
    const QByteArray jpeg("\xFF\xD8\xFF\xE0 bild", 9);
    const PublishClient publisher = client();
    publisher.upload(jpeg, server.url("/slot/1?X-Amz-Signature=abc%2Fdef"));
    const auto error = failureOf<PublishError>([&] { publisher.upload(jpeg, server.url("/slot/2")); });
    EXPECT_EQ(error,
              PublishError::server(QStringLiteral("UPLOAD"), QStringLiteral("Ein Bild ließ sich nicht hochladen.")));
    EXPECT_EQ(error->message(), QStringLiteral("Ein Bild ließ sich nicht hochladen."));

    EXPECT_EQ(tokenCalls, 0);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/slot/1?X-Amz-Signature=abc%2Fdef");
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "PUT");
        EXPECT_EQ(request.header("Content-Type"), "image/jpeg");
        EXPECT_FALSE(request.hasHeader("Authorization"));
        // The transport's own "*/*" at most, never the backend's JSON.
        EXPECT_NE(request.header("Accept"), "application/json");
        EXPECT_EQ(request.body, jpeg.toStdString());
    }

    // The request as the client builds it: the type, the body, nothing else.
    auto recorder = std::make_shared<RecordingHTTPClient>();
    PublishClient(recorder, {}, {}).upload(jpeg, QStringLiteral("https://up.example.de/x?sig=1"));
    const HTTPRequest built = recorder->requests().at(0);
    EXPECT_EQ(built.url, QStringLiteral("https://up.example.de/x?sig=1"));
    EXPECT_EQ(built.timeout, std::chrono::seconds(120));
    EXPECT_EQ(built.headers.fields(), (QList<HTTPHeaders::Field>{{"Content-Type", "image/jpeg"}}));
}

} // namespace kelvast::publish::test
