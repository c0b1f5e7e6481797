#pragma once

// A TCP server on 127.0.0.1 for the transports' tests: it answers one
// connection with bytes that are not HTTP and closes it.

#include <QString>

#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelvast::test {

/// A TCP server on 127.0.0.1 that answers one connection with bytes that
/// are not HTTP and closes it.
class NotHTTPServer {
public:
    NotHTTPServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_socket, 4);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            const int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0)
                return;
            char buffer[4096];
            (void)::recv(client, buffer, sizeof buffer, 0);
            const char reply[] = "SSH-2.0-OpenSSH_9.2\r\n\r\n";
            (void)::send(client, reply, sizeof reply - 1, MSG_NOSIGNAL);
            ::close(client);
        });
    }
    ~NotHTTPServer()
    {
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_thread.join();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }

private:
    int m_socket = -1;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace kelvast::test
