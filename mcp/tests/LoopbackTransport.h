#pragma once

// The MCP transport of the tests and of mcp_client_cli: plain HTTP to a
// server on this machine, over cpp-httplib. (The application's transport
// runs over the cloud layer's HTTP client, which this module does not link.)
// `Recording` keeps every request as it went out, for checks of ids and
// header fields, and can hold up one method to let other callers catch up.

#include "mcp/MCPTransport.h"

#include <httplib.h>

#include <QUrl>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kelvast::test {

/// The transport could not reach the server.
class LoopbackTransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LoopbackTransport : public MCPTransport {
public:
    MCPTransportReply send(const MCPTransportRequest& request) override
    {
        const QUrl url(request.url);
        httplib::Client client(url.host().toStdString(), url.port(80));
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(request.timeout).count();
        client.set_read_timeout(seconds, 0);
        client.set_write_timeout(seconds, 0);
        httplib::Headers headers;
        std::string contentType = "application/json";
        for (const auto& [name, value] : request.headers.fields) {
            if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
                contentType = value.toStdString();
            else
                headers.emplace(name.toStdString(), value.toStdString());
        }
        const std::string path = url.path(QUrl::FullyEncoded).toStdString();
        const httplib::Result result =
            client.Post(path.empty() ? "/" : path.c_str(), headers, request.body.toStdString(), contentType.c_str());
        if (!result)
            throw LoopbackTransportError("no answer: " + httplib::to_string(result.error()));
        MCPTransportReply reply;
        reply.body = QByteArray::fromStdString(result->body);
        reply.response.status = result->status;
        for (const auto& [name, value] : result->headers)
            reply.response.headers.add(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
        return reply;
    }
};

class RecordingTransport : public LoopbackTransport {
public:
    /// Requests whose body names `method` wait `delay` before they go out.
    void holdUp(QByteArray method, std::chrono::milliseconds delay)
    {
        std::lock_guard lock(m_mutex);
        m_heldMethod = std::move(method);
        m_delay = delay;
    }

    std::vector<MCPTransportRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    MCPTransportReply send(const MCPTransportRequest& request) override
    {
        std::chrono::milliseconds delay{0};
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
            if (!m_heldMethod.isEmpty() && request.body.contains("\"method\":\"" + m_heldMethod + "\""))
                delay = m_delay;
        }
        std::this_thread::sleep_for(delay);
        return LoopbackTransport::send(request);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<MCPTransportRequest> m_requests;
    QByteArray m_heldMethod;
    std::chrono::milliseconds m_delay{0};
};

} // namespace kelvast::test
