#include "testsupport/LocalServer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>

#ifndef KELVAST_LOCAL_SERVER_WITHOUT_GTEST
#include <gtest/gtest.h>
#endif

namespace kelvast::test {

namespace detail_LocalServer {

void reportForbidden(const std::string& what)
{
#ifndef KELVAST_LOCAL_SERVER_WITHOUT_GTEST
    ADD_FAILURE() << "The fake provider got a request that would overwrite or delete: " << what;
#else
    std::fprintf(stderr, "The fake provider got a request that would overwrite or delete: %s\n", what.c_str());
    std::abort();
#endif
}

bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

/// A repeating pattern for generated bodies.
const std::array<char, 1 << 16>& pattern()
{
    static const std::array<char, 1 << 16> bytes = [] {
        std::array<char, 1 << 16> b{};
        std::uint32_t state = 2463534242u;
        for (char& c : b) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            c = char(state & 0xff);
        }
        return b;
    }();
    return bytes;
}

} // namespace detail_LocalServer

LocalServer::Answer LocalServer::Answer::text(int status, std::string body)
{
    Answer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

LocalServer::Answer LocalServer::Answer::redirect(int status, std::string location)
{
    Answer answer;
    answer.status = status;
    answer.headers.emplace_back("Location", std::move(location));
    return answer;
}

LocalServer::Answer& LocalServer::Answer::header(std::string name, std::string value)
{
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

std::string LocalServer::Request::header(const std::string& name) const
{
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

LocalServer::LocalServer()
{
    // One connection may carry any number of requests, as a provider's
    // would. A connection idle for a second is closed: stopping the server
    // waits for its connections, and a client's session keeps them open.
    m_server.set_keep_alive_max_count(1000000);
    m_server.set_keep_alive_timeout(1);
    // Headers and body leave in separate writes: with Nagle's algorithm the
    // body would wait for the client's delayed acknowledgement of the
    // headers, some 40 ms for every answer on a kept connection.
    m_server.set_tcp_nodelay(true);
    m_server.set_payload_max_length(std::size_t(256) << 20);
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        serve(request, response);
    };
    m_server.Get(".*", handler);
    m_server.Post(".*", handler);
    m_server.Put(".*", handler);
    m_server.Patch(".*", handler);
    m_server.Delete(".*", handler);
    m_server.Options(".*", handler);
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0) {
        std::fprintf(stderr, "LocalServer: no port on 127.0.0.1\n");
        std::abort();
    }
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // Until its loop runs, the server cannot be stopped.
    while (!m_server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalServer::~LocalServer()
{
    m_stopping = true;
    m_server.stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString LocalServer::url(const std::string& pathAndQuery) const
{
    return QString::fromStdString(origin() + pathAndQuery);
}

std::string LocalServer::origin() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void LocalServer::script(const std::string& method, const std::string& path, std::vector<Answer> answers)
{
    std::lock_guard lock(m_mutex);
    Route& route = m_routes[{method, path}];
    route.answers = std::move(answers);
    route.next = 0;
    route.handler = nullptr;
}

void LocalServer::handle(const std::string& method, const std::string& path, Handler handler)
{
    std::lock_guard lock(m_mutex);
    Route& route = m_routes[{method, path}];
    route.answers.clear();
    route.handler = std::move(handler);
}

void LocalServer::forbid(Rule rule)
{
    std::lock_guard lock(m_mutex);
    m_rules.push_back(std::move(rule));
}

std::vector<LocalServer::Request> LocalServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

std::vector<LocalServer::Request> LocalServer::requests(const std::string& method, const std::string& path) const
{
    std::vector<Request> found;
    for (const Request& request : requests()) {
        if (request.method == method && request.path == path)
            found.push_back(request);
    }
    return found;
}

std::size_t LocalServer::connections() const
{
    std::set<int> ports;
    for (const Request& request : requests())
        ports.insert(request.remotePort);
    return ports.size();
}

void LocalServer::clearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

void LocalServer::serve(const httplib::Request& incoming, httplib::Response& response)
{
    Request request;
    request.method = incoming.method;
    request.path = incoming.path;
    request.target = incoming.target;
    request.headers = incoming.headers;
    request.body = incoming.body;
    request.remotePort = incoming.remote_port;

    std::optional<std::string> refusal;
    if (request.method == "DELETE")
        refusal = "DELETE " + request.target;
    Answer answer = Answer::text(404, "");
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        m_log.push_back(request);
        for (const Rule& rule : m_rules) {
            if (!refusal)
                refusal = rule(request);
        }
        const auto found = m_routes.find({request.method, request.path});
        if (!refusal && found != m_routes.end()) {
            Route& route = found->second;
            if (route.handler) {
                handler = route.handler;
            } else if (!route.answers.empty()) {
                answer = route.answers[std::min(route.next, route.answers.size() - 1)];
                ++route.next;
            }
        }
    }
    if (refusal) {
        detail_LocalServer::reportForbidden(*refusal);
        answer = Answer::text(500, "refused by the test");
    } else if (handler) {
        answer = handler(request);
    }
    respond(answer, response);
}

void LocalServer::respond(const Answer& answer, httplib::Response& response)
{
    response.status = answer.status;
    std::string contentType = "application/octet-stream";
    for (const auto& [name, value] : answer.headers) {
        if (detail_LocalServer::sameName(name, "Content-Type"))
            contentType = value;
        else
            response.headers.emplace(name, value);
    }

    const bool plain = !answer.dropAfter && answer.pause.count() <= 0 && !answer.generatedSize;
    if (plain) {
        response.set_content(answer.body, contentType);
        return;
    }
    const std::uint64_t length = answer.generatedSize.value_or(answer.body.size());
    const std::string body = answer.body;
    const std::optional<std::size_t> dropAfter = answer.dropAfter;
    const std::size_t piece = answer.pause.count() > 0 ? std::max<std::size_t>(answer.pauseEvery, 1) : 0;
    const std::chrono::milliseconds pause = answer.pause;
    const bool generated = answer.generatedSize.has_value();
    response.set_content_provider(
        std::size_t(length), contentType, [=, this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (dropAfter && offset >= *dropAfter)
                return false; // closes the connection mid-body
            std::uint64_t end = length;
            if (dropAfter)
                end = std::min<std::uint64_t>(end, *dropAfter);
            if (piece > 0) {
                if (offset > 0 && offset % piece == 0) {
                    waitUnlessStopping(pause);
                    if (m_stopping)
                        return false;
                }
                end = std::min<std::uint64_t>(end, offset - offset % piece + piece);
            }
            std::size_t count = std::size_t(std::min<std::uint64_t>(end - offset, std::uint64_t(1) << 20));
            if (generated) {
                const auto& bytes = detail_LocalServer::pattern();
                count = std::min(count, bytes.size() - offset % bytes.size());
                return sink.write(bytes.data() + offset % bytes.size(), count);
            }
            return sink.write(body.data() + offset, count);
        });
}

void LocalServer::waitUnlessStopping(std::chrono::milliseconds duration) const
{
    const auto until = std::chrono::steady_clock::now() + duration;
    while (!m_stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace kelvast::test
