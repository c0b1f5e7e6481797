/*
 * Translates an MCP request into an HTTP request, sends it through the shared session and
 * translates the reply back. The call blocks until the session answers or throws.
 */
#include "Quorvel/EditsBridge/URLSessionMCPTransport.h"

#include "KelvastCloud/URLSessionHTTPClient.h"
#include "mcp/MCPClient.h"

#include <stop_token>
#include <utility>

namespace quorvel {

URLSessionMCPTransport::URLSessionMCPTransport(std::shared_ptr<const kelvast::HTTPClient> session)
    : m_session(std::move(session))
{}

kelvast::MCPTransportReply URLSessionMCPTransport::send(const kelvast::MCPTransportRequest& request)
{
    kelvast::HTTPRequest http;
    http.method = request.method;
    http.url = request.url;
    http.body = request.body;
    http.timeout = request.timeout;
    for (const auto& [name, value] : request.headers.fields)
        http.headers.add(name, value);

    kelvast::HTTPReply reply;
    try {
        // An empty stop token cannot request a stop, so this call offers no way to cancel it. Only
        // the non-HTTP error is translated; other exceptions pass through to the MCP client.
        reply = m_session->send(http, std::stop_token());
    } catch (const kelvast::URLSessionHTTPClient::NotHTTP&) {
        throw kelvast::MCPClientError::invalidResponse();
    }
    // A reply without a positive status is no usable HTTP answer. Error statuses such as 404 are
    // passed on for the client to judge.
    if (reply.response.status <= 0)
        throw kelvast::MCPClientError::invalidResponse();

    kelvast::MCPTransportReply result;
    result.body = std::move(reply.body);
    result.response.status = reply.response.status;
    for (const auto& [name, value] : reply.response.headers.fields())
        result.response.headers.add(name, value);
    return result;
}

} // namespace quorvel
