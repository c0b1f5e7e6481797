// The libcurl transport against a real HTTP server on 127.0.0.1.

#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "KelvastCloud/tests/CloudTestSupport.h"
#include "files/Posix.h"
#include "testsupport/NotHTTPServer.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <curl/curl.h>

namespace kelvast {

using test::failure;
using test::LocalServer;
using test::NotHTTPServer;
using test::request;
using Clock = std::chrono::steady_clock;

namespace detail_HTTPTransportTest {

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string bodyOf(std::size_t size)
{
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        body[i] = char('a' + i % 23);
    return body;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace detail_HTTPTransportTest

using namespace detail_HTTPTransportTest;

class HTTPTransportTest : public ::testing::Test {
protected:
    test::PrivateTemporaryFolder temporary;
    LocalServer server;
    // A session of its own, ended before the server is.
    URLSessionHTTPClient client{std::make_shared<HTTPSession>()};
};

TEST_F(HTTPTransportTest, SendReturnsStatusHeadersBodyAndAddress)
{
    server.script("GET", "/item",
                  {LocalServer::Answer::text(200, "{\"id\":1}")
                       .header("Set-Cookie", "a=1; Path=/")
                       .header("Set-Cookie", "b=2")
                       .header("X-Request-Id", "r-17")});
    const HTTPReply reply = client.send(request(server.url("/item?x=1")), {});
    EXPECT_EQ(reply.response.status, 200);
    EXPECT_EQ(reply.body, QByteArray("{\"id\":1}"));
    EXPECT_EQ(reply.response.url, server.url("/item?x=1"));
    // Names without regard to case; repeated fields all kept, in order.
    EXPECT_EQ(reply.response.headers.value("x-request-id"), QByteArray("r-17"));
    EXPECT_EQ(reply.response.headers.values("SET-COOKIE"), QList<QByteArray>({"a=1; Path=/", "b=2"}));
}

TEST_F(HTTPTransportTest, ErrorStatusesAreAnswersNotFailures)
{
    server.script("GET", "/missing", {LocalServer::Answer::text(404, "not here")});
    server.script("GET", "/broken", {LocalServer::Answer::text(500, "")});
    const HTTPReply missing = client.send(request(server.url("/missing")), {});
    EXPECT_EQ(missing.response.status, 404);
    EXPECT_EQ(missing.body, QByteArray("not here"));
    EXPECT_EQ(client.send(request(server.url("/broken")), {}).response.status, 500);
    // Nobody scripted this one: the server's 404.
    EXPECT_EQ(client.send(request(server.url("/elsewhere")), {}).response.status, 404);
}

TEST_F(HTTPTransportTest, RequestGoesOutExactlyAsGiven)
{
    server.script("PUT", "/upload/./b/../c", {LocalServer::Answer::text(201, "")});
    HTTPRequest put = request(server.url("/upload/./b/../c?name=a%2Fb&x=%C3%A4"), "PUT");
    put.headers.set("Content-Type", "application/json");
    put.body = QByteArray(2 << 20, 'x'); // large enough that curl would otherwise ask "Expect: 100-continue"
    EXPECT_EQ(client.send(put, {}).response.status, 201);

    const std::vector<LocalServer::Request> seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "PUT");
    EXPECT_EQ(seen[0].target, "/upload/./b/../c?name=a%2Fb&x=%C3%A4"); // not re-encoded, not normalised
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_FALSE(seen[0].hasHeader("Expect"));
    EXPECT_EQ(seen[0].body.size(), std::size_t(2 << 20));

    // A PUT without a body still says so.
    server.clearLog();
    client.send(request(server.url("/upload/c"), "PUT"), {});
    EXPECT_EQ(server.requests().at(0).header("Content-Length"), "0");
    // An empty body gets no type of curl's.
    EXPECT_FALSE(server.requests().at(0).hasHeader("Content-Type"));
}

TEST_F(HTTPTransportTest, RequestsOfOneSessionShareTheirConnection)
{
    server.script("GET", "/a", {LocalServer::Answer::text(200, "a")});
    for (int i = 0; i < 5; ++i)
        client.send(request(server.url("/a")), {});
    // Another client on the same session, too.
    URLSessionHTTPClient other(client.session());
    other.send(request(server.url("/a")), {});
    EXPECT_EQ(server.requests().size(), 6u);
    EXPECT_EQ(server.connections(), 1u);

    // A session of its own has connections of its own.
    URLSessionHTTPClient separate(std::make_shared<HTTPSession>());
    separate.send(request(server.url("/a")), {});
    EXPECT_EQ(server.connections(), 2u);

    // Clients built without a session share the program's.
    EXPECT_EQ(URLSessionHTTPClient().session(), HTTPSession::shared());
}

TEST_F(HTTPTransportTest, RequestsSentAtOnceFromSeveralThreadsEachGetTheirAnswer)
{
    server.script("GET", "/a", {LocalServer::Answer::text(200, "a")});
    constexpr int threads = 6;
    constexpr int each = 15;
    std::atomic<int> answered{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < threads; ++t)
        senders.emplace_back([&] {
            for (int i = 0; i < each; ++i) {
                const HTTPReply reply = client.send(request(server.url("/a")), {});
                if (reply.response.status == 200 && reply.body == "a")
                    ++answered;
            }
        });
    for (std::thread& sender : senders)
        sender.join();
    EXPECT_EQ(answered, threads * each);
    EXPECT_EQ(server.requests().size(), std::size_t(threads * each));
    // At most one connection per request under way, kept for the next ones.
    EXPECT_GE(server.connections(), 1u);
    EXPECT_LE(server.connections(), std::size_t(threads));
}

TEST_F(HTTPTransportTest, SessionsComeAndGoOnOneThread)
{
    server.script("GET", "/a", {LocalServer::Answer::text(200, "a")});
    std::thread([&] {
        for (int round = 0; round < 3; ++round) {
            auto session = std::make_shared<HTTPSession>();
            URLSessionHTTPClient passing(session);
            EXPECT_EQ(passing.send(request(server.url("/a")), {}).body, "a");
            EXPECT_EQ(passing.send(request(server.url("/a")), {}).body, "a");
        }
        EXPECT_EQ(client.send(request(server.url("/a")), {}).body, "a");
    }).join();
    // Each session had a connection of its own.
    EXPECT_EQ(server.requests().size(), 7u);
    EXPECT_EQ(server.connections(), 4u);
}

TEST_F(HTTPTransportTest, RefusedConnectionIsATransportFailure)
{
    QString url;
    {
        LocalServer gone;
        url = gone.url("/x");
    }
    const auto error = failure<TransportError>([&] { client.send(request(url), {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->curlCode(), CURLE_COULDNT_CONNECT);
    EXPECT_EQ(error->category(), TransportError::Category::offline);
    EXPECT_EQ(error->message(), QStringLiteral("Der Dienst ist nicht erreichbar. Prüfe die Internetverbindung."));
    EXPECT_TRUE(failure<TransportError>([&] { client.download(request(url), {}); }));
    EXPECT_TRUE(temporary.entries().isEmpty());
}

TEST_F(HTTPTransportTest, ConnectionLostMidBodyFailsAndLeavesNoFile)
{
    LocalServer::Answer cut = LocalServer::Answer::text(200, bodyOf(100000));
    cut.dropAfter = 1000;
    server.script("GET", "/cut", {cut});
    const auto sent = failure<TransportError>([&] { client.send(request(server.url("/cut")), {}); });
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->category(), TransportError::Category::other);
    EXPECT_EQ(sent->message(), QStringLiteral("Die Verbindung zum Dienst wurde unterbrochen."));
    EXPECT_TRUE(failure<TransportError>([&] { client.download(request(server.url("/cut")), {}); }));
    EXPECT_TRUE(temporary.entries().isEmpty());
}

TEST_F(HTTPTransportTest, TimeOutIsIdleTimeNotTotalTime)
{
    // Stalls after 10 bytes for far longer than the time-out.
    LocalServer::Answer stalled = LocalServer::Answer::text(200, bodyOf(100));
    stalled.pauseEvery = 10;
    stalled.pause = std::chrono::seconds(20);
    server.script("GET", "/stalled", {stalled});
    HTTPRequest slow = request(server.url("/stalled"));
    slow.timeout = std::chrono::milliseconds(500);
    const Clock::time_point start = Clock::now();
    const auto error = failure<TransportError>([&] { client.send(slow, {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->category(), TransportError::Category::timedOut);
    EXPECT_EQ(error->message(), QStringLiteral("Der Dienst hat zu lange nicht geantwortet."));
    EXPECT_LT(secondsSince(start), 3.0);

    // Pauses shorter than the time-out, 1.2 s in all, more than twice the time-out.
    LocalServer::Answer trickle = LocalServer::Answer::text(200, bodyOf(50));
    trickle.pauseEvery = 10;
    trickle.pause = std::chrono::milliseconds(300);
    server.script("GET", "/trickle", {trickle});
    HTTPRequest longer = request(server.url("/trickle"));
    longer.timeout = std::chrono::milliseconds(1000);
    const Clock::time_point second = Clock::now();
    const HTTPReply reply = client.send(longer, {});
    EXPECT_GE(secondsSince(second), 1.1);
    EXPECT_EQ(reply.body, QByteArray::fromStdString(bodyOf(50)));
}

TEST_F(HTTPTransportTest, BodyOverItsLimitFails)
{
    server.script("GET", "/hundred", {LocalServer::Answer::text(200, bodyOf(100))});
    HTTPRequest limited = request(server.url("/hundred"));
    limited.bodyLimit = 100;
    EXPECT_EQ(client.send(limited, {}).body.size(), 100);
    limited.bodyLimit = 99;
    const auto error = failure<TransportError>([&] { client.send(limited, {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->curlCode(), CURLE_FILESIZE_EXCEEDED);
    EXPECT_EQ(error->message(), QStringLiteral("Die Antwort des Dienstes ist größer als erwartet."));

    // Without a limit of its own, send holds at most 64 MiB.
    LocalServer::Answer huge;
    huge.generatedSize = std::uint64_t(HTTPClient::maxBodyInMemory) + 1;
    server.script("GET", "/huge", {huge});
    const auto tooLarge = failure<TransportError>([&] { client.send(request(server.url("/huge")), {}); });
    ASSERT_TRUE(tooLarge);
    EXPECT_EQ(tooLarge->curlCode(), CURLE_FILESIZE_EXCEEDED);
}

TEST_F(HTTPTransportTest, DownloadWritesANewPrivateFileTheCallerOwns)
{
    const std::string body = bodyOf(3 << 20);
    server.script("GET", "/file", {LocalServer::Answer::text(200, body)});
    const HTTPDownload download = client.download(request(server.url("/file")), {});
    EXPECT_EQ(download.response.status, 200);
    const QFileInfo info(download.file);
    EXPECT_EQ(info.absolutePath(), QFileInfo(temporary.path()).absoluteFilePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^brevlin-download-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(info.fileName())
                    .hasMatch())
        << info.fileName().toStdString();
    EXPECT_EQ(info.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());
    EXPECT_EQ(contentOf(download.file), QByteArray::fromStdString(body));

    // An error answer is a download too.
    server.script("GET", "/gone", {LocalServer::Answer::text(410, "gone")});
    const HTTPDownload gone = client.download(request(server.url("/gone")), {});
    EXPECT_EQ(gone.response.status, 410);
    EXPECT_EQ(contentOf(gone.file), QByteArray("gone"));
    EXPECT_EQ(temporary.entries().size(), 2);
}

TEST_F(HTTPTransportTest, DownloadOverItsByteLimitStopsAndLeavesNoFile)
{
    LocalServer::Answer big;
    big.generatedSize = 10u << 20;
    server.script("GET", "/big", {big});
    HTTPRequest limited = request(server.url("/big"));
    limited.bodyLimit = 1 << 20;
    const auto error = failure<TransportError>([&] { client.download(limited, {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->curlCode(), CURLE_FILESIZE_EXCEEDED);
    EXPECT_TRUE(temporary.entries().isEmpty());
}

TEST_F(HTTPTransportTest, ParallelDownloadsGetTheirOwnFiles)
{
    LocalServer::Answer slow = LocalServer::Answer::text(200, bodyOf(1000));
    slow.pauseEvery = 500;
    slow.pause = std::chrono::milliseconds(300);
    server.script("GET", "/slow", {slow});
    HTTPDownload first;
    HTTPDownload second;
    std::thread other([&] { first = client.download(request(server.url("/slow")), {}); });
    second = client.download(request(server.url("/slow")), {});
    other.join();
    EXPECT_NE(first.file, second.file);
    EXPECT_EQ(contentOf(first.file), QByteArray::fromStdString(bodyOf(1000)));
    EXPECT_EQ(contentOf(second.file), QByteArray::fromStdString(bodyOf(1000)));
    EXPECT_EQ(temporary.entries().size(), 2);
}

TEST_F(HTTPTransportTest, StopTokenCancelsARunningDownload)
{
    LocalServer::Answer stalled = LocalServer::Answer::text(200, bodyOf(1000));
    stalled.pauseEvery = 100;
    stalled.pause = std::chrono::seconds(20);
    server.script("GET", "/stalled", {stalled});
    std::stop_source stop;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop.request_stop();
    });
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(failure<CancelledError>([&] { client.download(request(server.url("/stalled")), stop.get_token()); }));
    canceller.join();
    EXPECT_LT(secondsSince(start), 3.0);
    EXPECT_TRUE(temporary.entries().isEmpty());

    // Stopped before it starts: nothing goes out.
    server.clearLog();
    EXPECT_TRUE(failure<CancelledError>([&] { client.send(request(server.url("/stalled")), stop.get_token()); }));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HTTPTransportTest, SignInGoesOnlyOverHttpsOrToLoopback)
{
    for (const char* field : {"Authorization", "Cookie", "Proxy-Authorization"}) {
        HTTPRequest plain = request(QStringLiteral("http://api.example.invalid/me"));
        plain.headers.set(field, "Bearer secret");
        const auto error = failure<TransportError>([&] { client.send(plain, {}); });
        ASSERT_TRUE(error) << field;
        EXPECT_EQ(error->category(), TransportError::Category::tls);
        EXPECT_EQ(error->curlCode(), CURLE_USE_SSL_FAILED);
    }
    // The tests' own server on the loopback address takes it.
    server.script("GET", "/me", {LocalServer::Answer::text(200, "me")});
    for (const QString& url : {server.url("/me"), QStringLiteral("http://localhost:%1/me").arg(server.port())}) {
        HTTPRequest local = request(url);
        local.headers.set("Authorization", "Bearer secret");
        EXPECT_EQ(client.send(local, {}).response.status, 200);
    }
    EXPECT_EQ(server.requests().at(0).header("Authorization"), "Bearer secret");
}

TEST_F(HTTPTransportTest, FieldsThatWouldSplitTheRequestAreRefused)
{
    HTTPRequest injected = request(server.url("/x"));
    injected.headers.set("Authorization", "Bearer a\r\nX-Injected: 1");
    const auto error = failure<TransportError>([&] { client.send(injected, {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->curlCode(), CURLE_BAD_FUNCTION_ARGUMENT);
    EXPECT_TRUE(failure<TransportError>([&] { client.send(request(QStringLiteral("ftp://127.0.0.1/x")), {}); }));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HTTPTransportTest, AnAnswerThatIsNotHTTPFails)
{
    {
        NotHTTPServer other;
        EXPECT_TRUE(failure<URLSessionHTTPClient::NotHTTP>([&] { client.send(request(other.url()), {}); }));
    }
    {
        NotHTTPServer other;
        EXPECT_TRUE(failure<URLSessionHTTPClient::NotHTTP>([&] { client.download(request(other.url()), {}); }));
    }
    EXPECT_TRUE(temporary.entries().isEmpty());
}

TEST_F(HTTPTransportTest, FailedWriteOfTheDownloadLeavesNoFile)
{
    server.script("GET", "/file", {LocalServer::Answer::text(200, bodyOf(1 << 20))});
    posix::faults::Scope faults;
    posix::faults::add(posix::faults::fail(posix::faults::Call::write, ENOSPC).onPath("brevlin-download-"));
    const auto error = failure<PosixError>([&] { client.download(request(server.url("/file")), {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ENOSPC);
    EXPECT_TRUE(temporary.entries().isEmpty());
}

TEST_F(HTTPTransportTest, TheFakeProviderFailsTheTestOnADelete)
{
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(client.send(request(server.url("/item/1"), "DELETE"), {}),
                                           "would overwrite or delete");
}

} // namespace kelvast
