// Retries of busy answers over the real transport, with the waits recorded
// instead of slept.

#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/RetryingHTTPClient.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "KelvastCloud/tests/CloudTestSupport.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kelvast {

using std::chrono::milliseconds;
using test::failure;
using test::LocalServer;
using test::request;
using Clock = std::chrono::steady_clock;

namespace detail_RetryTest {

/// Records every wait and returns at once.
struct RecordedWaits {
    std::shared_ptr<std::vector<milliseconds>> waits = std::make_shared<std::vector<milliseconds>>();
    RetryingHTTPClient::Sleep sleep() const
    {
        auto list = waits;
        return [list](milliseconds duration, std::stop_token) { list->push_back(duration); };
    }
};

LocalServer::Answer busy(int status, std::optional<std::string> retryAfter = std::nullopt)
{
    LocalServer::Answer answer = LocalServer::Answer::text(status, "busy");
    if (retryAfter)
        answer.header("Retry-After", *retryAfter);
    return answer;
}

std::string httpDate(const QDateTime& moment)
{
    return QLocale::c().toString(moment.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toStdString();
}

} // namespace detail_RetryTest

using namespace detail_RetryTest;

class RetryTest : public ::testing::Test {
protected:
    RetryingHTTPClient retrying(RetryPolicy policy = RetryPolicy::standard())
    {
        return RetryingHTTPClient(std::make_shared<URLSessionHTTPClient>(session), policy, waits.sleep());
    }

    test::PrivateTemporaryFolder temporary;
    LocalServer server;
    RecordedWaits waits;
    // A session of its own, ended before the server is.
    std::shared_ptr<HTTPSession> session = std::make_shared<HTTPSession>();
};

TEST_F(RetryTest, BusyAnswersAreRepeatedWithBackoff)
{
    struct Case {
        std::string label;
        std::vector<LocalServer::Answer> answers;
        int finalStatus;
        std::vector<milliseconds> waits;
    };
    const std::vector<Case> cases{
        {"503, 503, 200",
         {busy(503), busy(503), LocalServer::Answer::text(200, "ok")},
         200,
         {milliseconds(1000), milliseconds(2000)}},
        {"four 429", {busy(429)}, 429, {milliseconds(1000), milliseconds(2000), milliseconds(4000)}},
        {"504, 200", {busy(504), LocalServer::Answer::text(200, "ok")}, 200, {milliseconds(1000)}},
        {"500 once", {busy(500), LocalServer::Answer::text(200, "ok")}, 500, {}},
        {"502 once", {busy(502), LocalServer::Answer::text(200, "ok")}, 502, {}},
    };
    const RetryingHTTPClient client = retrying();
    for (const Case& c : cases) {
        server.clearLog();
        waits.waits->clear();
        server.script("GET", "/busy", c.answers);
        const HTTPReply reply = client.send(request(server.url("/busy")), {});
        EXPECT_EQ(reply.response.status, c.finalStatus) << c.label;
        EXPECT_EQ(*waits.waits, c.waits) << c.label;
        EXPECT_EQ(server.requests().size(), c.waits.size() + 1) << c.label;
    }
}

TEST_F(RetryTest, RetryAfterDecidesTheWait)
{
    struct Case {
        std::string value;
        milliseconds wait;
        // A date case names its offset from the moment the case runs, so
        // a slow machine does not age it before the answer arrives.
        std::optional<int> dateInSeconds = std::nullopt;
        bool withoutWeekday = false;
    };
    const std::vector<Case> cases{
        {"5", milliseconds(5000)},
        {"300", milliseconds(120000)}, // the cap
        {"-3", milliseconds(0)},
        {"0", milliseconds(0)},
        {"1.5", milliseconds(1500)},
        {"\t7 ", milliseconds(7000)},
        {"junk", milliseconds(1000)}, // the backoff
        {"5s", milliseconds(1000)},
        {"inf", milliseconds(120000)},
        {"1e400", milliseconds(120000)},
        {"nan", milliseconds(0)},
        {"", milliseconds(10000), 10},
        {"", milliseconds(0), -60},
        {"", milliseconds(1000), 10, true}, // without the weekday
    };
    const RetryingHTTPClient client = retrying();
    for (const Case& c : cases) {
        std::string value = c.value;
        if (c.dateInSeconds) {
            value = httpDate(QDateTime::currentDateTimeUtc().addSecs(*c.dateInSeconds));
            if (c.withoutWeekday)
                value = value.substr(5);
        }
        waits.waits->clear();
        server.script("GET", "/later", {busy(429, value), LocalServer::Answer::text(200, "ok")});
        EXPECT_EQ(client.send(request(server.url("/later")), {}).response.status, 200) << value;
        ASSERT_EQ(waits.waits->size(), 1u) << value;
        if (c.dateInSeconds && !c.withoutWeekday) {
            // A date has whole seconds and is read against the clock when the answer arrives.
            EXPECT_NEAR(double(waits.waits->front().count()), double(c.wait.count()), 2000.0) << value;
        } else {
            EXPECT_EQ(waits.waits->front(), c.wait) << value;
        }
    }
}

TEST_F(RetryTest, RetryAfterReading)
{
    const QDateTime now(QDate(2026, 3, 1), QTime(9, 30, 0), Qt::UTC);
    struct Case {
        const char* value;
        std::optional<double> seconds;
    };
    const Case cases[]{
        {"120", 120.0},
        {" 2.25\t", 2.25},
        {"+4", 4.0},
        {"-0.5", 0.0},
        {"Sun, 01 Mar 2026 09:30:10 GMT", 10.0},
        {"sun, 01 mar 2026 09:30:10 GMT", 10.0},
        {"Sun, 1 Mar 2026 09:31:00 UTC", 60.0},
        {"Sun, 01 Mar 2026 09:29:00 GMT", 0.0},
        {"01 Mar 2026 09:30:10 GMT", std::nullopt},
        {"Sun, 01 Mar 2026 09:30:10", std::nullopt},
        {"Sun, 01 Mar 2026 09:30:10 CET", std::nullopt},
        {"Sun, 31 Feb 2026 09:30:10 GMT", std::nullopt},
        {"Sun, 01 Mar 2026 25:30:10 GMT", std::nullopt},
        {" Sun, 01 Mar 2026 09:30:10 GMT", std::nullopt}, // a date is read untrimmed
        {"", std::nullopt},
        {"0x10", std::nullopt},
        {"++1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RetryingHTTPClient::retryAfter(QByteArray(c.value), now), c.seconds) << c.value;
    EXPECT_TRUE(std::isinf(*RetryingHTTPClient::retryAfter("inf", now)));

    // The backoff's exponent stops at 30.
    const RetryingHTTPClient client(std::make_shared<URLSessionHTTPClient>(session),
                                    RetryPolicy{50, milliseconds(1), milliseconds(std::chrono::hours(24 * 365))},
                                    waits.sleep());
    EXPECT_EQ(client.delay(30, HTTPResponse{}, now), milliseconds(1 << 30));
    EXPECT_EQ(client.delay(45, HTTPResponse{}, now), milliseconds(1 << 30));
}

TEST_F(RetryTest, NoRetriesMeansOneRequest)
{
    server.script("GET", "/busy", {busy(503)});
    const RetryingHTTPClient client = retrying(RetryPolicy{0, milliseconds(1000), milliseconds(120000)});
    EXPECT_EQ(client.send(request(server.url("/busy")), {}).response.status, 503);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(waits.waits->empty());
}

TEST_F(RetryTest, TransportFailuresAreNotRetried)
{
    QString url;
    {
        LocalServer gone;
        url = gone.url("/x");
    }
    const RetryingHTTPClient client = retrying();
    EXPECT_TRUE(failure<TransportError>([&] { client.send(request(url), {}); }));
    EXPECT_TRUE(waits.waits->empty());
}

TEST_F(RetryTest, DownloadKeepsOnlyTheLastAnswersFile)
{
    server.script("GET", "/file", {busy(503), LocalServer::Answer::text(200, "content")});
    const HTTPDownload download = retrying().download(request(server.url("/file")), {});
    EXPECT_EQ(download.response.status, 200);
    QFile file(download.file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("content"));
    EXPECT_EQ(temporary.entries(), QStringList{QFileInfo(download.file).fileName()});
}

TEST_F(RetryTest, CancellingDuringAWaitSendsNothingMore)
{
    server.script("GET", "/busy", {busy(503)});
    const RetryingHTTPClient client(std::make_shared<URLSessionHTTPClient>(session), RetryPolicy::standard(),
                                    &RetryingHTTPClient::steadyWait);
    std::stop_source stop;
    std::thread canceller([&] {
        std::this_thread::sleep_for(milliseconds(300));
        stop.request_stop();
    });
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(failure<CancelledError>([&] { client.download(request(server.url("/busy")), stop.get_token()); }));
    canceller.join();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 0.95);
    EXPECT_EQ(server.requests().size(), 1u);
    // The busy answer's file was deleted before the wait.
    EXPECT_TRUE(temporary.entries().isEmpty());
}

TEST_F(RetryTest, SteadyWaitWaitsItsTime)
{
    const Clock::time_point start = Clock::now();
    RetryingHTTPClient::steadyWait(milliseconds(120), {});
    EXPECT_GE(Clock::now() - start, milliseconds(120));
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_TRUE(
        failure<CancelledError>([&] { RetryingHTTPClient::steadyWait(milliseconds(5000), stopped.get_token()); }));
}

} // namespace kelvast
