#pragma once

// The MCP client's transport in the application: the cloud layer's HTTP
// client (libcurl, its redirect guard and body cap, an idle time-out of the
// request's 60 s). An answer that is not HTTP is the client's
// `invalidResponse`; every other failure of the transport (no connection,
// time-out) passes through unchanged. Blocking, like the client that calls
// it: off the GUI thread only.

#include "KelvastCloud/HTTPClient.h"
#include "mcp/MCPTransport.h"

#include <memory>

namespace quorvel {

class URLSessionMCPTransport : public kelvast::MCPTransport {
public:
    explicit URLSessionMCPTransport(std::shared_ptr<const kelvast::HTTPClient> session);

    kelvast::MCPTransportReply send(const kelvast::MCPTransportRequest& request) override;

    const std::shared_ptr<const kelvast::HTTPClient>& session() const { return m_session; }

private:
    std::shared_ptr<const kelvast::HTTPClient> m_session;
};

} // namespace quorvel
