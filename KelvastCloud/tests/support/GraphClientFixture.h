#pragma once

// A OneDrive client wired to the fake Graph: the real transport on a
// session of its own, the real retrying client with recorded waits, and a
// token provider whose tokens the test controls.

#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/RetryingHTTPClient.h"
#include "KelvastCloud/TokenManager.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "testsupport/FakeGraph.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace kelvast::test {

/// Size and QuickXorHash of bytes.
inline Fingerprint fingerprintOf(const std::string& content)
{
    return Fingerprint(qint64(content.size()), QuickXorHash::hash(content.data(), content.size()));
}

/// `size` bytes of a pattern of their own for each `seed`.
inline std::string randomBytes(qint64 size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string content(std::size_t(size), '\0');
    for (char& c : content)
        c = char(random());
    return content;
}

/// Hands out `current`; a refresh hands out `afterRefresh` and counts.
class ScriptedTokens : public AccessTokenProvider {
public:
    QString accessToken(std::stop_token) override
    {
        const std::lock_guard lock(m_mutex);
        return m_current;
    }
    QString refreshedAccessToken(std::stop_token) override
    {
        const std::lock_guard lock(m_mutex);
        ++m_refreshes;
        m_current = m_afterRefresh;
        return m_current;
    }
    void set(QString current, QString afterRefresh)
    {
        const std::lock_guard lock(m_mutex);
        m_current = std::move(current);
        m_afterRefresh = std::move(afterRefresh);
    }
    int refreshes() const
    {
        const std::lock_guard lock(m_mutex);
        return m_refreshes;
    }

private:
    mutable std::mutex m_mutex;
    QString m_current = QStringLiteral("token-1");
    QString m_afterRefresh = QStringLiteral("token-1");
    int m_refreshes = 0;
};

/// Waits of the retrying client, recorded instead of slept.
class RecordedSleeps {
public:
    RetryingHTTPClient::Sleep sleep()
    {
        return [this](std::chrono::milliseconds duration, std::stop_token) {
            const std::lock_guard lock(m_mutex);
            m_waits.push_back(duration);
        };
    }
    std::vector<std::chrono::milliseconds> waits() const
    {
        const std::lock_guard lock(m_mutex);
        return m_waits;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::chrono::milliseconds> m_waits;
};

struct GraphClientFixture {
    // Declared first: the server outlives the session's connections.
    FakeGraph graph;
    std::shared_ptr<HTTPSession> session = std::make_shared<HTTPSession>();
    RecordedSleeps sleeps;
    std::shared_ptr<ScriptedTokens> tokens = std::make_shared<ScriptedTokens>();

    OneDriveClient client(qint64 chunkSize = 10485760, DriveLocation drive = DriveLocation::personal())
    {
        auto http = std::make_shared<RetryingHTTPClient>(std::make_shared<URLSessionHTTPClient>(session),
                                                         RetryPolicy::standard(), sleeps.sleep());
        return OneDriveClient(http, tokens, graph.baseURL(), chunkSize, std::move(drive));
    }
};

} // namespace kelvast::test
