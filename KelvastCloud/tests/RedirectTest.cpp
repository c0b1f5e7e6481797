// Redirects: followed by the client itself, never by curl, with the sign-in
// kept only on hops to the origin the request started with.

#include "KelvastCloud/RedirectGuard.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "KelvastCloud/tests/CloudTestSupport.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

namespace kelvast {

using test::failure;
using test::LocalServer;
using test::request;

namespace detail_RedirectTest {

HTTPRequest signedIn(const QString& url)
{
    HTTPRequest r = request(url);
    r.headers.set("Authorization", "Bearer token");
    r.headers.set("Cookie", "session_token=s");
    r.headers.set("Proxy-Authorization", "Basic p");
    r.headers.set("X-Other", "stays");
    r.headers.set("Accept", "application/json");
    return r;
}

void expectSignIn(const LocalServer::Request& seen, bool kept, const std::string& label)
{
    for (const char* field : {"Authorization", "Cookie", "Proxy-Authorization"})
        EXPECT_EQ(seen.hasHeader(field), kept) << label << ": " << field;
    EXPECT_EQ(seen.header("X-Other"), "stays") << label;
    EXPECT_EQ(seen.header("Accept"), "application/json") << label;
}

} // namespace detail_RedirectTest

using namespace detail_RedirectTest;

TEST(RedirectGuardTest, KeepsTheSignInOnlyForTheSameSchemeHostAndPort)
{
    struct Case {
        const char* from;
        const char* to;
        bool kept;
    };
    const Case cases[]{
        {"https://graph.example/v1.0/a", "https://graph.example/v1.0/b?x=1", true},
        {"https://graph.example/a", "https://graph.example:443/b", true}, // the default port, written out
        {"https://graph.example/a", "HTTPS://graph.example/b", true}, // scheme letters do not count
        {"https://graph.example/a", "http://graph.example/b", false}, // no TLS any more
        {"https://graph.example/a", "https://graph.example:8443/b", false},
        {"https://graph.example/a", "https://storage.example/b", false},
        {"https://graph.example/a", "https://Graph.example/b", false}, // host letters do count
        {"https://graph.example/a", "https://graph.example.evil/b", false},
        {"http://127.0.0.1:8080/a", "http://localhost:8080/a", false},
        {"not an address", "https://graph.example/b", false},
        {"https://graph.example/a", "", false},
    };
    for (const Case& c : cases) {
        HTTPRequest original = signedIn(QString::fromUtf8(c.from));
        HTTPRequest proposed = original;
        proposed.url = QString::fromUtf8(c.to);
        const HTTPRequest guarded = RedirectGuard::redirected(original, proposed);
        const std::string label = std::string(c.from) + " -> " + c.to;
        EXPECT_EQ(guarded.headers.contains("authorization"), c.kept) << label;
        EXPECT_EQ(guarded.headers.contains("COOKIE"), c.kept) << label;
        EXPECT_EQ(guarded.headers.contains("Proxy-Authorization"), c.kept) << label;
        EXPECT_EQ(guarded.headers.value("X-Other"), QByteArray("stays")) << label;
        EXPECT_EQ(guarded.url, proposed.url) << label;
        EXPECT_EQ(guarded.method, proposed.method) << label;
    }
}

class RedirectTest : public ::testing::Test {
protected:
    test::PrivateTemporaryFolder temporary;
    LocalServer a;
    LocalServer b;
    URLSessionHTTPClient client{std::make_shared<HTTPSession>()};
};

TEST_F(RedirectTest, SignInFollowsOnlyToTheSameOrigin)
{
    struct Case {
        std::string label;
        QString start;
        std::string location;
        LocalServer* target;
        bool kept;
    };
    const std::string portA = std::to_string(a.port());
    const QString localhostStart = QStringLiteral("http://localhost:%1/start").arg(a.port());
    const Case cases[]{
        {"same origin, other path", a.url("/start"), a.origin() + "/next", &a, true},
        {"relative location", a.url("/start"), "next", &a, true},
        {"other port", a.url("/start"), b.origin() + "/next", &b, false},
        {"localhost for 127.0.0.1", a.url("/start"), "http://localhost:" + portA + "/next", &a, false},
        {"host in other letter case", localhostStart, "http://LOCALHOST:" + portA + "/next", &a, false},
    };
    for (const Case& c : cases) {
        a.clearLog();
        b.clearLog();
        a.script("GET", "/start", {LocalServer::Answer::redirect(302, c.location)});
        c.target->script("GET", "/next", {LocalServer::Answer::text(200, "arrived")});
        const HTTPReply reply = client.send(signedIn(c.start), {});
        EXPECT_EQ(reply.response.status, 200) << c.label;
        EXPECT_EQ(reply.body, QByteArray("arrived")) << c.label;
        const std::vector<LocalServer::Request> arrived = c.target->requests("GET", "/next");
        ASSERT_EQ(arrived.size(), 1u) << c.label;
        expectSignIn(arrived[0], c.kept, c.label);
        // The start itself got everything.
        expectSignIn(a.requests("GET", "/start").at(0), true, c.label + " (start)");
    }
}

TEST_F(RedirectTest, OnceDroppedTheSignInStaysDropped)
{
    // a → b → back to a: the hop home carries no sign-in either.
    a.script("GET", "/start", {LocalServer::Answer::redirect(302, b.origin() + "/away")});
    b.script("GET", "/away", {LocalServer::Answer::redirect(302, a.origin() + "/home")});
    a.script("GET", "/home", {LocalServer::Answer::text(200, "home")});
    const HTTPReply reply = client.send(signedIn(a.url("/start")), {});
    EXPECT_EQ(reply.response.url, a.url("/home"));
    expectSignIn(a.requests("GET", "/home").at(0), false, "home");
}

TEST_F(RedirectTest, MethodAndBodyFollowTheStatus)
{
    struct Case {
        int status;
        QByteArray method;
        QByteArray methodAfter;
        bool bodyKept;
    };
    const Case cases[]{
        {301, "POST", "GET", false}, {302, "POST", "GET", false},   {303, "POST", "GET", false},
        {303, "PUT", "GET", false},  {307, "POST", "POST", true},   {308, "POST", "POST", true},
        {302, "PUT", "PUT", true},   {308, "PATCH", "PATCH", true},
    };
    for (const Case& c : cases) {
        a.clearLog();
        a.script(c.method.toStdString(), "/form", {LocalServer::Answer::redirect(c.status, "/result")});
        a.script(c.methodAfter.toStdString(), "/result", {LocalServer::Answer::text(200, "done")});
        HTTPRequest sent = request(a.url("/form"), c.method);
        sent.body = "name=value";
        sent.headers.set("Content-Type", "application/x-www-form-urlencoded");
        const HTTPReply reply = client.send(sent, {});
        const std::string label = std::to_string(c.status) + " " + c.method.toStdString();
        EXPECT_EQ(reply.response.status, 200) << label;
        const std::vector<LocalServer::Request> seen = a.requests();
        ASSERT_EQ(seen.size(), 2u) << label;
        EXPECT_EQ(seen[1].method, c.methodAfter.toStdString()) << label;
        EXPECT_EQ(seen[1].body, c.bodyKept ? "name=value" : "") << label;
        EXPECT_EQ(seen[1].hasHeader("Content-Type"), c.bodyKept) << label;
    }
}

TEST_F(RedirectTest, AtMostTenHopsInARow)
{
    for (int i = 0; i < 11; ++i)
        a.script("GET", "/hop" + std::to_string(i),
                 {LocalServer::Answer::redirect(302, "/hop" + std::to_string(i + 1))});
    a.script("GET", "/hop11", {LocalServer::Answer::text(200, "end")});

    // Ten redirects are followed.
    const HTTPReply ten = client.send(request(a.url("/hop1")), {});
    EXPECT_EQ(ten.body, QByteArray("end"));
    EXPECT_EQ(ten.response.url, a.url("/hop11"));

    // The eleventh fails, and nothing more is sent.
    a.clearLog();
    const auto error = failure<TransportError>([&] { client.send(request(a.url("/hop0")), {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->curlCode(), CURLE_TOO_MANY_REDIRECTS);
    EXPECT_EQ(a.requests().size(), 11u);
    EXPECT_TRUE(failure<TransportError>([&] { client.download(request(a.url("/hop0")), {}); }));
    EXPECT_TRUE(temporary.entries().isEmpty());
}

TEST_F(RedirectTest, OnlyHttpAndHttpsLocationsAreFollowed)
{
    for (const char* location : {"file:///etc/passwd", "ftp://127.0.0.1/x", "javascript:alert(1)"}) {
        a.clearLog();
        a.script("GET", "/start", {LocalServer::Answer::redirect(302, location)});
        const auto error = failure<TransportError>([&] { client.send(request(a.url("/start")), {}); });
        ASSERT_TRUE(error) << location;
        EXPECT_EQ(error->curlCode(), CURLE_UNSUPPORTED_PROTOCOL) << location;
        EXPECT_EQ(a.requests().size(), 1u);
    }
    EXPECT_TRUE(failure<TransportError>([&] { client.download(request(a.url("/start")), {}); }));
    EXPECT_TRUE(temporary.entries().isEmpty());
}

TEST_F(RedirectTest, RedirectsWithoutLocationAndOtherThreeHundredsAreAnswers)
{
    a.script("GET", "/nowhere", {LocalServer::Answer::text(302, "")});
    a.script("GET", "/choices", {LocalServer::Answer::redirect(300, "/elsewhere")});
    a.script("GET", "/cached", {LocalServer::Answer::redirect(304, "/elsewhere")});
    EXPECT_EQ(client.send(request(a.url("/nowhere")), {}).response.status, 302);
    EXPECT_EQ(client.send(request(a.url("/choices")), {}).response.status, 300);
    EXPECT_EQ(client.send(request(a.url("/cached")), {}).response.status, 304);
    EXPECT_TRUE(a.requests("GET", "/elsewhere").empty());
}

TEST_F(RedirectTest, DownloadKeepsOnlyTheFinalBody)
{
    LocalServer::Answer moved = LocalServer::Answer::redirect(307, b.origin() + "/content");
    moved.body = "this page has moved";
    a.script("GET", "/item", {moved});
    b.script("GET", "/content", {LocalServer::Answer::text(200, "the content")});
    const HTTPDownload download = client.download(signedIn(a.url("/item")), {});
    QFile file(download.file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the content"));
    EXPECT_EQ(download.response.url, b.url("/content"));
    expectSignIn(b.requests().at(0), false, "storage host");
}

} // namespace kelvast
