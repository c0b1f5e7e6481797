// The Unsplash client against a fake Unsplash on 127.0.0.1 through the real
// transport, with a clock the tests move: the rate-limit gate and headers,
// the authorisation, paging, the addresses it builds and refuses, download
// registration, thumbnails and file downloads.

#include "unsplash/UnsplashClient.h"
#include "unsplash/tests/UnsplashFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kelvast::unsplash {

namespace detail_UnsplashClientTest {

using test::apiPhoto;
using test::failure;
using test::InProcessHTTPClient;
using test::LocalServer;

/// Forwards to another client and remembers the file of the last download.
class RememberingDownloads : public HTTPClient {
public:
    explicit RememberingDownloads(std::shared_ptr<const HTTPClient> base) : m_base(std::move(base)) {}
    HTTPReply send(const HTTPRequest& request, std::stop_token stop) const override
    {
        return m_base->send(request, stop);
    }
    // Notes the path before the client can judge the status. When the client throws for a failing
    // status its caller never learns the path, and the test that looks for the left-over file
    // needs it. A download that throws here leaves the earlier path in place.
    HTTPDownload download(const HTTPRequest& request, std::stop_token stop) const override
    {
        HTTPDownload result = m_base->download(request, stop);
        lastFile = result.file;
        return result;
    }
    // Mutable because download() is const in the interface. It is written without a lock, so it
    // suits tests that download from one thread at a time.
    mutable QString lastFile;

private:
    std::shared_ptr<const HTTPClient> m_base;
};

// Puts a real client and transport in front of a fake Unsplash. Time moves only when a test
// advances the clock, which makes the observation times of the rate limit exactly comparable.
class UnsplashClientTest : public ::testing::Test {
protected:
    // Each call builds a new client with a rate limit of its own, while the transport, the server
    // and the clock are shared. Tests that loop over cases use this to start each case with an
    // open gate.
    std::unique_ptr<UnsplashClient> client(const QString& key = QStringLiteral("key-1"),
                                           std::optional<QString> token = std::nullopt)
    {
        return std::make_unique<UnsplashClient>(key, std::move(token), http, fake.endpoint(), clock.clock());
    }

    // Builds the photo by decoding an API reply, so its addresses take the same way as in
    // production. The origin decides where its download link points.
    UnsplashPhoto photoAt(const std::string& apiOrigin)
    {
        return UnsplashPhoto::fromAPI(
            decodeReply<APIPhoto>(QByteArray::fromStdString(apiPhoto("p1", 0, apiOrigin).dump())));
    }

    // Counts the requests that really reached the server since the log was last cleared, which is
    // how the tests prove that a call was refused before sending.
    std::size_t sent() const { return fake.server.requests().size(); }

    // Declared first: the server outlives the session's connections.
    test::FakeUnsplash fake;
    std::shared_ptr<HTTPSession> session = std::make_shared<HTTPSession>();
    std::shared_ptr<RememberingDownloads> http =
        std::make_shared<RememberingDownloads>(std::make_shared<URLSessionHTTPClient>(session));
    test::TestClock clock;
};

// The gate is timed from the moment of the 429. At 3599 seconds a call still fails without a
// request, whichever endpoint it is for; one second later, at 3600, the next one goes out.
TEST_F(UnsplashClientTest, After429TheGateHoldsEveryRequestForAnHourAndThenLetsTheNextOneGo)
{
    auto unsplash = client();
    // The handler refuses only the first request. Without the gate the second call would succeed
    // and the test would notice.
    int calls = 0;
    fake.server.handle("GET", "/photos/p1", [&](const LocalServer::Request&) {
        return ++calls == 1 ? LocalServer::Answer::text(429, "Rate Limit Exceeded") : fake.json(apiPhoto("p1"));
    });
    const QDateTime hit = clock.now;
    EXPECT_EQ(failure([&] { unsplash->photo(QStringLiteral("p1")); }), UnsplashError::rateLimited());
    // The 429 came without rate-limit headers, so the limit stays unknown while the remaining
    // count is set to 0.
    EXPECT_EQ(unsplash->rateLimit(), (UnsplashRateLimit{std::nullopt, 0, hit}));

    clock.advance(3599);
    EXPECT_EQ(failure([&] { unsplash->photo(QStringLiteral("p1")); }), UnsplashError::rateLimited());
    EXPECT_EQ(failure([&] { unsplash->allPhotos(QStringLiteral("anna")); }), UnsplashError::rateLimited());
    EXPECT_EQ(sent(), 1u);

    clock.advance(1);
    EXPECT_EQ(unsplash->photo(QStringLiteral("p1")).id, QStringLiteral("p1"));
    EXPECT_EQ(sent(), 2u);
    // The headers of the successful reply replace the exhausted state, which opens the gate for
    // good instead of for a single request.
    EXPECT_EQ(unsplash->rateLimit(), (UnsplashRateLimit{50, 49, clock.now}));
}

// Unsplash uses 403 both for missing rights and for a used-up quota. Taking the first for the
// second would lock the client for an hour, so the client needs a clear sign: the exact text, or a
// remaining count of 0.
TEST_F(UnsplashClientTest, A403IsARateLimitOnlyWhenTheBodyOrTheRemainingCountSaysSo)
{
    struct Case {
        const char* body;
        const char* remaining;
        UnsplashError error;
        qint64 remainingAfter;
    };
    // In the first row the text outweighs the header: 7 requests are announced, yet the count is
    // set to 0 so that the gate closes. The last row shows that the text is compared with its
    // exact case.
    const Case cases[] = {
        {"Rate Limit Exceeded", "7", UnsplashError::rateLimited(), 0},
        {"{\"errors\":[\"OAuth error: The access token is invalid\"]}", "7", UnsplashError::requestFailed(403), 7},
        {"Forbidden", "0", UnsplashError::rateLimited(), 0},
        {"rate limit exceeded", "3", UnsplashError::requestFailed(403), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A new client for each row; the gate closed by the first row would otherwise stop the
        // second before it was sent.
        auto unsplash = client();
        fake.server.script("GET", "/me",
                           {LocalServer::Answer::text(403, c.body)
                                .header("X-Ratelimit-Limit", "50")
                                .header("X-Ratelimit-Remaining", c.remaining)});
        EXPECT_EQ(failure([&] { unsplash->me(); }), c.error);
        EXPECT_EQ(unsplash->rateLimit().remaining, c.remainingAfter);
        EXPECT_EQ(unsplash->rateLimit().limit, 50);
        EXPECT_EQ(unsplash->rateLimit().isExhausted(clock.now), c.remainingAfter == 0);
    }
}

// Each case sends two replies. The first sets 50 and 40, the second carries the headers under
// test, and the minute between them shows whether the time of observation was renewed.
TEST_F(UnsplashClientTest, RateLimitHeadersCountOnlyAsPlainIntegersAndOtherwiseLeaveTheLimitAlone)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> headers;
        /// Expected after a first reply of 50 / 40: limit, remaining, whether observed anew.
        std::optional<qint64> limit;
        std::optional<qint64> remaining;
        bool observedAnew;
    };
    // One readable header is enough to count as a new observation. A limit that is missing then
    // keeps its old value, but a missing remaining count becomes unknown, since an old count says
    // nothing about the present. If neither can be read, the earlier state stays, including its
    // time.
    const Case cases[] = {
        {"both", {{"X-Ratelimit-Limit", "60"}, {"X-Ratelimit-Remaining", "59"}}, 60, 59, true},
        {"only remaining keeps the limit", {{"X-Ratelimit-Remaining", "30"}}, 50, 30, true},
        {"only the limit", {{"X-Ratelimit-Limit", "60"}}, 60, std::nullopt, true},
        {"names in lower case", {{"x-ratelimit-remaining", "3"}}, 50, 3, true},
        {"signed", {{"X-Ratelimit-Limit", "+70"}, {"X-Ratelimit-Remaining", "junk"}}, 70, std::nullopt, true},
        {"no header", {}, 50, 40, false},
        {"a blank and a point", {{"X-Ratelimit-Limit", "4.0"}, {"X-Ratelimit-Remaining", "5 0"}}, 50, 40, false},
        {"beyond 64 bits", {{"X-Ratelimit-Remaining", "99999999999999999999"}}, 50, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto unsplash = client();
        LocalServer::Answer second = LocalServer::Answer::text(200, "{}");
        for (const auto& [name, value] : c.headers)
            second.header(name, value);
        // The scripted answers are given out in order, one for each request.
        fake.server.script("GET", "/ping",
                           {LocalServer::Answer::text(200, "{}")
                                .header("X-Ratelimit-Limit", "50")
                                .header("X-Ratelimit-Remaining", "40"),
                            second});
        unsplash->get(QStringLiteral("/ping"), {});
        // Remembers the time of the first reply; after the clock moves, it differs from the time a
        // renewed observation would carry.
        const QDateTime first = clock.now;
        clock.advance(60);
        unsplash->get(QStringLiteral("/ping"), {});
        EXPECT_EQ(unsplash->rateLimit(), (UnsplashRateLimit{c.limit, c.remaining, c.observedAnew ? clock.now : first}));
        fake.server.clearLog();
    }
}

// The lowest 64-bit value must be read although the same digits without the sign do not fit, so
// the digits cannot be collected as a positive number and negated afterwards. Blanks, points, a
// second sign, a hexadecimal prefix and bytes outside ASCII make the whole value unreadable rather
// than cutting it short.
TEST(UnsplashHeaderNumberTest, AnOptionalSignAndDecimalDigitsInsideSixtyFourBits)
{
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"0", 0},
        {"4999", 4999},
        {"+7", 7},
        {"-3", -3},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"5 0", std::nullopt},
        {"4.0", std::nullopt},
        {"0x10", std::nullopt},
        {"\xd9\xa1", std::nullopt},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(UnsplashClient::headerNumber(QByteArray(text)), number) << text;
}

// A token takes precedence over the key, and an empty token counts as none. The key is trimmed, so
// a line break pasted along with it, as in " k\n", does not end up in the header.
TEST_F(UnsplashClientTest, RequestsCarryTheAPIHeadersAndTheTokenOrTheTrimmedKey)
{
    struct Case {
        QString key;
        std::optional<QString> token;
        std::string authorization;
    };
    const Case cases[] = {
        {QStringLiteral("key-1"), std::nullopt, "Client-ID key-1"},
        {QStringLiteral(" k\n"), std::nullopt, "Client-ID k"},
        {QStringLiteral("key-1"), QString(), "Client-ID key-1"},
        {QString(), QStringLiteral("tok-2"), "Bearer tok-2"},
        {QStringLiteral("key-1"), QStringLiteral("tok-2"), "Bearer tok-2"},
    };
    // The single scripted answer serves each row of the loop, as the last answer of a script is
    // repeated.
    fake.server.script("GET", "/me", {fake.json(Json{{"id", "u1"}, {"username", "anna"}})});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.authorization);
        fake.server.clearLog();
        auto unsplash = client(c.key, c.token);
        EXPECT_EQ(unsplash->me().username, QStringLiteral("anna"));
        const auto requests = fake.server.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].header("Authorization"), c.authorization);
        EXPECT_EQ(requests[0].header("Accept"), "application/json");
        EXPECT_EQ(requests[0].header("Accept-Version"), "v1");
        // A request without a body does not announce a content type.
        EXPECT_FALSE(requests[0].hasHeader("Content-Type"));
        EXPECT_EQ(unsplash->isSignedIn(), c.token && !c.token->isEmpty());
    }
}

// A key made of blanks is empty after trimming. The calls cover reading, paging, registering a
// download and changing a collection, since each of them has to stop before sending. The rate
// limit keeps its initial state because no reply was seen.
TEST_F(UnsplashClientTest, WithoutKeyAndTokenNothingIsSent)
{
    auto unsplash = client(QStringLiteral(" \n"));
    EXPECT_FALSE(unsplash->hasAccessKey());
    const std::function<void()> calls[] = {
        [&] { unsplash->me(); },
        [&] { unsplash->allPhotos(QStringLiteral("anna")); },
        [&] { unsplash->profileStatistics(QStringLiteral("anna")); },
        [&] { unsplash->registerDownload(photoAt(fake.server.origin())); },
        [&] { unsplash->addPhoto(QStringLiteral("p1"), QStringLiteral("c1")); },
    };
    for (const auto& call : calls)
        EXPECT_EQ(failure(call), UnsplashError::missingAccessKey());
    EXPECT_EQ(sent(), 0u);
    EXPECT_EQ(unsplash->rateLimit(), UnsplashRateLimit{});
}

TEST(UnsplashCredentialTest, AKeyOrTokenGoesOnlyToHttpsOrLoopback)
{
    // Answers each request with success and logs it, so the empty log further down proves that the
    // refusals came before the transport was used.
    auto in = std::make_shared<InProcessHTTPClient>([](const HTTPRequest&) {
        return HTTPReply{QByteArray::fromStdString(apiPhoto("p1").dump()), HTTPResponse{200, {}, {}}};
    });
    for (const auto& [base, token] : {std::pair{"http://api.unsplash.example", std::optional<QString>()},
                                      std::pair{"http://api.unsplash.example", std::optional(QStringLiteral("t"))},
                                      std::pair{"http://10.0.0.7:8080", std::optional<QString>()}}) {
        SCOPED_TRACE(base);
        UnsplashClient unsplash(QStringLiteral("key-1"), token, in, QString::fromLatin1(base));
        EXPECT_THROW(unsplash.photo(QStringLiteral("p1")), TransportError);
    }
    // These bases do not form a usable address: empty, without a scheme, without a host, or with a
    // blank in the host. That is reported as invalidResponse and not as a transport error.
    for (const char* base : {"", "api.unsplash.com", "https://", "https://exa mple.com"}) {
        SCOPED_TRACE(base);
        UnsplashClient broken(QStringLiteral("key-1"), std::nullopt, in, QString::fromLatin1(base));
        EXPECT_EQ(failure([&] { broken.photo(QStringLiteral("p1")); }), UnsplashError::invalidResponse());
    }
    EXPECT_TRUE(in->log().empty());
    UnsplashClient secure(QStringLiteral("key-1"), std::nullopt, in, QStringLiteral("https://api.unsplash.example"));
    EXPECT_EQ(secure.photo(QStringLiteral("p1")).id, QStringLiteral("p1"));
    ASSERT_EQ(in->log().size(), 1u);
    EXPECT_EQ(in->log()[0].url, QStringLiteral("https://api.unsplash.example/photos/p1"));
    EXPECT_EQ(in->log()[0].timeout, std::chrono::seconds(30));
}

// A page holds 30 photos and only a shorter one ends the listing. 65 photos take three requests,
// for 30, 30 and 5. Exactly 30 take two, because a full page leaves open whether more follow, and
// none at all still takes one.
TEST_F(UnsplashClientTest, AllPhotosReadsPageAfterPageUntilOneIsShortKeepingTheOrder)
{
    for (const auto& [count, pages] : {std::pair{0, 1u}, std::pair{30, 2u}, std::pair{65, 3u}}) {
        SCOPED_TRACE(count);
        fake.server.clearLog();
        fake.servePhotos("anna", count);
        const QList<UnsplashPhoto> photos = client()->allPhotos(QStringLiteral("anna"));
        // Fatal on a mismatch, since the loop below indexes the list up to the expected count.
        ASSERT_EQ(photos.size(), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(photos[i].id, QStringLiteral("p%1").arg(i));
        const auto requests = fake.server.requests();
        ASSERT_EQ(requests.size(), pages);
        // Pages are numbered from 1, and the query items keep a fixed order, so the whole target
        // can be compared as text.
        for (std::size_t page = 0; page < pages; ++page)
            EXPECT_EQ(requests[page].target,
                      "/users/anna/photos?order_by=latest&page=" + std::to_string(page + 1)
                          + "&per_page=30&stats=true");
    }
}

// The caller gets either the complete list or an error, never the first page alone, which would
// look like a complete list of 30 photos.
TEST_F(UnsplashClientTest, AFailingSecondPageFailsTheWholeListing)
{
    for (const bool badPhoto : {false, true}) {
        SCOPED_TRACE(badPhoto);
        fake.server.handle("GET", "/users/anna/photos", [&](const LocalServer::Request& request) {
            Json list = Json::array();
            for (int i = 0; i < 30; ++i)
                list.push_back(apiPhoto("p" + std::to_string(i)));
            if (test::pageOf(request) == 1)
                return fake.json(list);
            if (!badPhoto)
                return LocalServer::Answer::text(500, "oops");
            // One id that could leave its path segment makes the whole page invalid, though the
            // other 29 entries are fine.
            list[3]["id"] = "../me";
            return fake.json(list);
        });
        EXPECT_EQ(failure([&] { client()->allPhotos(QStringLiteral("anna")); }),
                  badPhoto ? UnsplashError::invalidResponse() : UnsplashError::requestFailed(500));
    }
}

TEST_F(UnsplashClientTest, NamesAndIdsAreOnePathSegmentAndDotSegmentsAreRefusedBeforeSending)
{
    // The route is registered with its decoded path, while the target checked below is the path as
    // it was sent. The empty user name in the reply makes the client fill in the name that was
    // asked for.
    fake.server.handle("GET", "/users/a b/statistics", [&](const LocalServer::Request&) {
        return fake.json(Json{{"username", ""}});
    });
    auto unsplash = client();
    EXPECT_EQ(unsplash->profileStatistics(QStringLiteral("a b")).username, QStringLiteral("a b"));
    EXPECT_EQ(fake.server.requests().back().target, "/users/a%20b/statistics");
    // Escaped, "/" stays inside the one segment: no route of the API.
    EXPECT_EQ(failure([&] { unsplash->profileStatistics(QStringLiteral("a/b")); }), UnsplashError::notFound());
    EXPECT_EQ(fake.server.requests().back().target, "/users/a%2Fb/statistics");

    // Clears the two requests above, so that the count at the end covers only the refused calls.
    fake.server.clearLog();
    // Percent-encoding does not change dots, so "." and ".." would reach the address as they are.
    // Resolved, "/users/../statistics" means "/statistics", a different endpoint, and the request
    // would carry the credential there.
    const std::function<void()> refused[] = {
        [&] { unsplash->profileStatistics(QStringLiteral("..")); },
        [&] { unsplash->photos(QStringLiteral("."), 1); },
        [&] { unsplash->photo(QStringLiteral("..")); },
        [&] { unsplash->updateCollection(QStringLiteral(".."), QStringLiteral("x"), std::nullopt, std::nullopt); },
        [&] { unsplash->addPhoto(QStringLiteral("p1"), QStringLiteral(".")); },
        [&] { unsplash->collections(QStringLiteral("..")); },
    };
    for (const auto& call : refused)
        EXPECT_EQ(failure(call), UnsplashError::invalidResponse());
    EXPECT_EQ(sent(), 0u);
    // Only a segment that consists of nothing but the dots is refused. Dots next to other
    // characters are harmless once the slashes are escaped.
    EXPECT_EQ(UnsplashClient::pathSegment(QStringLiteral("x/../../me")), QStringLiteral("x%2F..%2F..%2Fme"));
    EXPECT_EQ(UnsplashClient::pathSegment(QStringLiteral("..x")), QStringLiteral("..x"));
}

// A 404 has an error of its own and another failing status keeps its number. A 200 whose body is
// not JSON counts as invalidResponse, so success is never judged by the status alone.
TEST_F(UnsplashClientTest, StatusesBecomeNotFoundOrRequestFailed)
{
    fake.server.script("GET", "/photos/p404", {LocalServer::Answer::text(404, "{\"errors\":[\"Couldn't find\"]}")});
    fake.server.script("GET", "/photos/p502", {LocalServer::Answer::text(502, "")});
    fake.server.script("GET", "/photos/pbad", {LocalServer::Answer::text(200, "<html>")});
    auto unsplash = client();
    EXPECT_EQ(failure([&] { unsplash->photo(QStringLiteral("p404")); }), UnsplashError::notFound());
    EXPECT_EQ(failure([&] { unsplash->photo(QStringLiteral("p502")); }), UnsplashError::requestFailed(502));
    EXPECT_EQ(failure([&] { unsplash->photo(QStringLiteral("pbad")); }), UnsplashError::invalidResponse());
}

// The download link comes out of a reply, but the request to it carries the credential. It is
// therefore sent only when scheme, host and port match those of the API.
TEST_F(UnsplashClientTest, ADownloadIsRegisteredOnlyAtTheAPIsOwnSchemeHostAndPort)
{
    fake.server.handle("GET", "/photos/p1/download", [&](const LocalServer::Request&) {
        return fake.json(Json{{"url", "https://images.unsplash.com/photo-p1?ixid=M3w&dl=1"}});
    });
    auto unsplash = client(QStringLiteral("key-1"), QStringLiteral("tok-2"));
    EXPECT_EQ(unsplash->registerDownload(photoAt(fake.server.origin())),
              QUrl(QStringLiteral("https://images.unsplash.com/photo-p1?ixid=M3w&dl=1")));
    ASSERT_EQ(sent(), 1u);
    // The query of the photo's link is sent along unchanged.
    EXPECT_EQ(fake.server.requests()[0].target, "/photos/p1/download?ixid=M3w");
    EXPECT_EQ(fake.server.requests()[0].header("Authorization"), "Bearer tok-2");

    const std::string port = std::to_string(fake.server.port());
    for (const std::string& elsewhere :
         {"http://localhost:" + port, "http://127.0.0.1:" + std::to_string(fake.server.port() + 1),
          "https://127.0.0.1:" + port, "http://127.0.0.2:" + port}) {
        SCOPED_TRACE(elsewhere);
        EXPECT_EQ(failure([&] { unsplash->registerDownload(photoAt(elsewhere)); }), UnsplashError::invalidResponse());
    }
    EXPECT_EQ(sent(), 1u);

    // The default port of the scheme counts as written out.
    auto in = std::make_shared<InProcessHTTPClient>([](const HTTPRequest&) {
        return HTTPReply{R"({"url":"https://images.unsplash.com/x"})", HTTPResponse{200, {}, {}}};
    });
    // For https a written port 443 equals no port, so the first registration goes out; 8443 is a
    // different port and is refused. The log must therefore hold exactly one request.
    UnsplashClient published(QStringLiteral("key-1"), std::nullopt, in, QStringLiteral("https://api.unsplash.com"));
    published.registerDownload(photoAt("https://api.unsplash.com:443"));
    EXPECT_EQ(failure([&] { published.registerDownload(photoAt("https://api.unsplash.com:8443")); }),
              UnsplashError::invalidResponse());
    EXPECT_EQ(in->log().size(), 1u);
}

// Thumbnails are not API calls. The 429 closes the gate first, and the thumbnail must still load.
// Its own rate-limit header of 49 must not overwrite the exhausted state, or the gate would open
// too early.
TEST_F(UnsplashClientTest, ThumbnailsGoWithoutCredentialOrGateAndFailWithTheirStatus)
{
    auto unsplash = client();
    fake.server.script("GET", "/me", {LocalServer::Answer::text(429, "")});
    EXPECT_EQ(failure([&] { unsplash->me(); }), UnsplashError::rateLimited());
    const UnsplashRateLimit exhausted = unsplash->rateLimit();

    fake.server.script("GET", "/thumb/p1",
                       {LocalServer::Answer::text(200, "JPEG-BYTES").header("X-Ratelimit-Remaining", "49")});
    fake.server.script("GET", "/thumb/gone", {LocalServer::Answer::text(404, "")});
    UnsplashPhoto photo = photoAt(fake.server.origin());
    photo.thumbURL = QUrl(fake.server.url("/thumb/p1"));
    EXPECT_EQ(unsplash->thumbnailData(photo), QByteArray("JPEG-BYTES"));
    const auto thumb = fake.server.requests("GET", "/thumb/p1");
    ASSERT_EQ(thumb.size(), 1u);
    EXPECT_FALSE(thumb[0].hasHeader("Authorization"));
    EXPECT_FALSE(thumb[0].hasHeader("Accept-Version"));
    photo.thumbURL = QUrl(fake.server.url("/thumb/gone"));
    // A 404 for an image keeps its number and does not become notFound, unlike a 404 from the API.
    EXPECT_EQ(failure([&] { unsplash->thumbnailData(photo); }), UnsplashError::requestFailed(404));
    EXPECT_EQ(unsplash->rateLimit(), exhausted);
}

TEST_F(UnsplashClientTest, ADownloadedFileIsHandedOverOrRemovedOnAFailingStatus)
{
    fake.server.script("GET", "/file/ok", {LocalServer::Answer::text(200, "RAW-IMAGE")});
    fake.server.script("GET", "/file/broken", {LocalServer::Answer::text(500, "server trouble")});
    // The client has no key, which shows that downloading a file does not need one.
    auto unsplash = client(QString());

    const QString file = unsplash->downloadFile(QUrl(fake.server.url("/file/ok")));
    QFile downloaded(file);
    ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(downloaded.readAll(), QByteArray("RAW-IMAGE"));
    // The file belongs to the caller after a successful download, so the test removes it.
    downloaded.remove();
    EXPECT_FALSE(fake.server.requests("GET", "/file/ok")[0].hasHeader("Authorization"));

    // The transport writes the body to disk whatever the status is. On a failing one the client
    // has to delete the file, because the error does not tell the caller its path.
    EXPECT_EQ(failure([&] { unsplash->downloadFile(QUrl(fake.server.url("/file/broken"))); }),
              UnsplashError::requestFailed(500));
    // Without this check an empty path would pass the next line, as no file exists there either.
    ASSERT_FALSE(http->lastFile.isEmpty());
    EXPECT_FALSE(QFile::exists(http->lastFile));
}

// The client may guard its rate limit, but it must not hold that guard while it waits for a reply,
// or one slow call would stop the others.
TEST_F(UnsplashClientTest, CallsFromSeveralThreadsWaitForTheNetworkSideBySide)
{
    // Counts the requests being answered at this moment; the other counter keeps the highest
    // number seen.
    std::atomic<int> inFlight{0};
    std::atomic<int> most{0};
    fake.server.handle("GET", "/photos/p1", [&](const LocalServer::Request&) {
        most = std::max(most.load(), ++inFlight);
        // Both requests must be under way at once; one client call holding
        // the other back would leave this waiting.
        for (int wait = 0; wait < 500 && most.load() < 2; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Reached once both requests were seen together, or after 500 waits of 10 milliseconds,
        // about five seconds. A client that sends one at a time thus fails the test instead of
        // hanging it.
        --inFlight;
        return fake.json(apiPhoto("p1"));
    });
    auto unsplash = client();
    std::vector<std::thread> threads;
    std::atomic<int> done{0};
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&] {
            if (unsplash->photo(QStringLiteral("p1")).id == QStringLiteral("p1"))
                ++done;
        });
    // Both threads are joined before the results are read, since they refer to variables of this
    // function.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(done.load(), 2);
    EXPECT_EQ(most.load(), 2);
    EXPECT_EQ(unsplash->rateLimit().limit, 50);
    // The reply that arrived last decides.
    const std::optional<qint64> remaining = unsplash->rateLimit().remaining;
    // The two replies announce 49 and 48, and either may arrive last, so both results are right.
    EXPECT_TRUE(remaining == 48 || remaining == 49);
}

} // namespace detail_UnsplashClientTest

} // namespace kelvast::unsplash
