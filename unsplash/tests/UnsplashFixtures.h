#pragma once

// Replies in the Unsplash API's wire format, a fake Unsplash on 127.0.0.1
// that counts its rate limit down, a clock the tests move, and an in-process
// HTTPClient for the cases that must not reach any server.

#include "KelvastCloud/HTTPClient.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "core/Json.h"
#include "testsupport/LocalServer.h"
#include "unsplash/UnsplashClient.h"
#include "unsplash/UnsplashError.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kelvast::unsplash::test {

using kelvast::test::LocalServer;

/// A photo object as the API sends it with stats=true; `apiOrigin` is where
/// its download location points.
inline Json apiPhoto(const std::string& id, int n = 0, const std::string& apiOrigin = "https://api.unsplash.com")
{
    const std::string image = "https://images.unsplash.com/photo-" + id;
    return Json{
        {"id", id},
        {"created_at", "2024-05-01T08:30:00Z"},
        {"updated_at", "2024-05-02T08:30:00Z"},
        {"width", 6000},
        {"height", 4000},
        {"color", "#a6a6a6"},
        {"description", nullptr},
        {"likes", n},
        {"urls",
         {{"raw", image + "?ixid=M3w"},
          {"full", image + "?q=85"},
          {"regular", image + "?w=1080"},
          {"small", image + "?w=400"},
          {"thumb", image + "?w=200"}}},
        {"links",
         {{"html", "https://unsplash.com/photos/" + id},
          {"download", "https://unsplash.com/photos/" + id + "/download"},
          {"download_location", apiOrigin + "/photos/" + id + "/download?ixid=M3w"}}},
        {"exif",
         {{"make", "SONY"},
          {"model", "ILCE-7RM5"},
          {"exposure_time", "1/250"},
          {"aperture", "8.0"},
          {"focal_length", "35.0"},
          {"iso", 100}}},
        {"statistics",
         {{"views", {{"total", 1000 + n}, {"historical", {{"change", 40}, {"resolution", "days"}}}}},
          {"downloads", {{"total", 50 + n}, {"historical", {{"change", 2}}}}}}},
        {"user", {{"id", "u1"}, {"username", "anna"}}},
    };
}

inline std::string dump(const Json& json)
{
    return json.dump();
}

/// A moving clock for the rate limit.
struct TestClock {
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc());

    UnsplashClient::Clock clock()
    {
        return [this] { return now; };
    }
    void advance(qint64 seconds) { now = now.addSecs(seconds); }
};

/// The page number of a request's query ("page=2"); 0 when missing.
inline int pageOf(const LocalServer::Request& request)
{
    const auto mark = request.target.find('?');
    if (mark == std::string::npos)
        return 0;
    const QUrlQuery query(QString::fromStdString(request.target.substr(mark + 1)));
    return query.queryItemValue(QStringLiteral("page")).toInt();
}

/// A fake Unsplash API: answers carry "X-Ratelimit-Limit" 50 and a
/// "X-Ratelimit-Remaining" that counts down with every request.
class FakeUnsplash {
public:
    FakeUnsplash() = default;

    QString endpoint() const { return QString::fromStdString(server.origin()); }

    /// A JSON answer with the counting rate-limit headers.
    LocalServer::Answer json(const Json& body, int status = 200)
    {
        LocalServer::Answer answer = LocalServer::Answer::text(status, body.dump());
        answer.header("Content-Type", "application/json");
        return counted(std::move(answer));
    }
    LocalServer::Answer counted(LocalServer::Answer answer)
    {
        const std::lock_guard lock(m_mutex);
        --m_remaining;
        answer.header("X-Ratelimit-Limit", "50");
        answer.header("X-Ratelimit-Remaining", std::to_string(m_remaining));
        return answer;
    }

    /// `count` photos of the user, served in pages of `per_page`.
    void servePhotos(const std::string& username, int count)
    {
        server.handle("GET", "/users/" + username + "/photos", [this, count](const LocalServer::Request& request) {
            const int page = std::max(1, pageOf(request));
            Json list = Json::array();
            for (int i = (page - 1) * 30; i < std::min(count, page * 30); ++i)
                list.push_back(apiPhoto("p" + std::to_string(i), i));
            return json(list);
        });
    }

    int remaining() const
    {
        const std::lock_guard lock(m_mutex);
        return m_remaining;
    }

    LocalServer server;

private:
    mutable std::mutex m_mutex;
    int m_remaining = 50;
};

/// An HTTPClient in this process: every request is logged and answered by
/// `answer`; nothing reaches a network.
class InProcessHTTPClient : public HTTPClient {
public:
    using Answer = std::function<HTTPReply(const HTTPRequest&)>;
    explicit InProcessHTTPClient(Answer answer) : m_answer(std::move(answer)) {}

    HTTPReply send(const HTTPRequest& request, std::stop_token) const override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_log.push_back(request);
        }
        return m_answer(request);
    }
    HTTPDownload download(const HTTPRequest& request, std::stop_token stop) const override
    {
        send(request, stop);
        ADD_FAILURE() << "no download expected";
        return {};
    }
    std::vector<HTTPRequest> log() const
    {
        const std::lock_guard lock(m_mutex);
        return m_log;
    }

private:
    Answer m_answer;
    mutable std::mutex m_mutex;
    mutable std::vector<HTTPRequest> m_log;
};

/// The error a call throws; absent when it throws none (another kind of
/// exception fails the test by escaping).
template <typename Error = UnsplashError, typename F> std::optional<Error> failure(F&& f)
{
    try {
        f();
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace kelvast::unsplash::test
