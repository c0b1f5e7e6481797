#pragma once

// What the publishing tests share: a client of a fake backend on 127.0.0.1
// (testsupport/LocalServer) with a token that counts its calls, and a
// transport that records what would have been sent and answers as told.

#include "KelvastCloud/URLSessionHTTPClient.h"
#include "publish/PublishClient.h"
#include "testsupport/LocalServer.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kelvast::publish::test {

using kelvast::test::LocalServer;

/// Records every request and answers each with `status` and `body`, or
/// throws `failure` when set.
class RecordingHTTPClient : public HTTPClient {
public:
    HTTPReply send(const HTTPRequest& request, std::stop_token) const override
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        if (failure)
            failure();
        HTTPReply reply;
        reply.body = body;
        reply.response.status = status;
        reply.response.url = request.url;
        return reply;
    }
    HTTPDownload download(const HTTPRequest& request, std::stop_token) const override
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        return {};
    }
    std::vector<HTTPRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    int status = 200;
    QByteArray body;
    std::function<void()> failure;

private:
    mutable std::mutex m_mutex;
    mutable std::vector<HTTPRequest> m_requests;
};

/// A fake backend with its client. The transport has a session of its own,
/// so its connections close before the server stops.
class BackendFixture : public ::testing::Test {
protected:
    static constexpr const char* token = "tok-3f9a";

    PublishClient client() const { return clientAt(QString::fromStdString(server.origin())); }
    PublishClient clientAt(const QString& base) const
    {
        return PublishClient(http, BackendEndpoint{base}, [this] {
            ++tokenCalls;
            return QString::fromLatin1(token);
        });
    }
    /// Answers `method` `path` once with `status` and a JSON `body`.
    void answer(const std::string& method, const std::string& path, int status, const std::string& body)
    {
        server.script(method, path,
                      {LocalServer::Answer::text(status, body).header("Content-Type", "application/json")});
    }

    static QUuid id(const char* text) { return QUuid::fromString(QLatin1String(text)); }

    template <typename Error> static std::optional<Error> failureOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const Error& error) {
            return error;
        } catch (const std::exception& other) {
            ADD_FAILURE() << "another error: " << other.what();
            return std::nullopt;
        }
        ADD_FAILURE() << "no error";
        return std::nullopt;
    }

    LocalServer server;
    std::shared_ptr<const HTTPClient> http = std::make_shared<URLSessionHTTPClient>(std::make_shared<HTTPSession>());
    mutable std::atomic<int> tokenCalls{0};
};

} // namespace kelvast::publish::test
