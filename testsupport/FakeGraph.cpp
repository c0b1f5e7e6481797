#include "testsupport/FakeGraph.h"

#include "KelvastCloud/OAuthClient.h"
#include "core/Json.h"
#include "core/QuickXorHash.h"

#ifdef KELVAST_FAKE_GRAPH_WITHOUT_GTEST
#include <iostream>
#else
#include <gtest/gtest.h>
#endif

#include <random>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <stdexcept>

// A broken rule: kept, and a failure of the running test (outside a test,
// told on stderr).
#define FAKE_GRAPH_VIOLATION(what)                                                                                     \
    do {                                                                                                               \
        std::ostringstream told_;                                                                                      \
        told_ << what;                                                                                                 \
        violation(told_.str());                                                                                        \
    } while (false)

namespace kelvast::test {

namespace detail_FakeGraph {

using nlohmann::json;

std::string decode(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out.push_back(char(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (c == separator) {
            if (!current.empty())
                parts.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty())
        parts.push_back(current);
    return parts;
}

std::string queryValue(const std::string& query, const std::string& key)
{
    for (const std::string& pair : split(query, '&')) {
        const auto equals = pair.find('=');
        if (equals != std::string::npos && pair.substr(0, equals) == key)
            return decode(pair.substr(equals + 1));
    }
    return {};
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string quickXorBase64(const std::string& content)
{
    return kelvast::QuickXorHash::hash(content.data(), content.size()).base64().toStdString();
}

/// Now as Graph writes a time: UTC, whole seconds.
std::string nowText()
{
    return kelvast::json::isoString(QDateTime::currentDateTimeUtc()).toStdString();
}

/// The "lastModifiedDateTime" of a "fileSystemInfo" facet in Graph's form;
/// none when the facet has none, empty when it is not a date.
std::optional<std::string> givenModified(const json& facet)
{
    if (!facet.is_object() || !facet.contains("lastModifiedDateTime"))
        return std::nullopt;
    const json& value = facet["lastModifiedDateTime"];
    if (!value.is_string())
        return std::string();
    const std::optional<QDateTime> date = kelvast::json::dateFromIso(QString::fromStdString(value.get<std::string>()));
    return date ? kelvast::json::isoString(*date).toStdString() : std::string();
}

} // namespace detail_FakeGraph

using namespace detail_FakeGraph;

FakeGraph::Answer FakeGraph::Answer::json(int status, std::string body)
{
    Answer answer;
    answer.status = status;
    answer.body = std::move(body);
    // Graph's own media type. The server library compresses only a bare
    // "application/json" (with brotli at its slowest setting when the
    // client accepts it), which would make each listing cost the fake
    // more time than the client under test.
    answer.headers.push_back(
        {"Content-Type",
         "application/json;odata.metadata=minimal;odata.streaming=true;IEEE754Compatible=false;charset=utf-8"});
    return answer;
}

FakeGraph::Answer FakeGraph::Answer::error(int status, const std::string& code, const std::string& message)
{
    return json(status, nlohmann::json{{"error", {{"code", code}, {"message", message}}}}.dump());
}

std::string FakeGraph::Request::header(const std::string& name) const
{
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

FakeGraph::FakeGraph(int graphPort, int transferPort)
{
    put(Item{rootID(), "root", "", true, {}, false, false, 1, {}});
    for (httplib::Server* server : {&m_graph, &m_transfer}) {
        server->new_task_queue = [] { return new httplib::ThreadPool(24); };
        server->set_keep_alive_timeout(1);
        // Headers and body leave in separate writes; without this the body
        // waits for the client's delayed acknowledgement (about 40 ms).
        server->set_tcp_nodelay(true);
        // As a web server answers: a connection serves many requests, not
        // the library's five.
        server->set_keep_alive_max_count(1000);
    }
    const auto graph = [this](const httplib::Request& request, httplib::Response& response) {
        serveGraph(request, response);
    };
    const auto transferHandler = [this](const httplib::Request& request, httplib::Response& response) {
        serveTransfer(request, response);
    };
    m_graph.Get(".*", graph);
    m_graph.Put(".*", graph);
    m_graph.Post(".*", graph);
    m_graph.Patch(".*", graph);
    m_graph.Delete(".*", graph);
    m_transfer.Get(".*", transferHandler);
    m_transfer.Put(".*", transferHandler);
    m_transfer.Delete(".*", transferHandler);
    const auto bound = [](httplib::Server& server, int port) {
        if (port == 0)
            return server.bind_to_any_port("127.0.0.1");
        if (!server.bind_to_port("127.0.0.1", port))
            throw std::runtime_error("port " + std::to_string(port) + " on 127.0.0.1 is taken");
        return port;
    };
    m_graphPort = bound(m_graph, graphPort);
    m_transferPort = bound(m_transfer, transferPort);
    m_graphThread = std::thread([this] { m_graph.listen_after_bind(); });
    m_transferThread = std::thread([this] { m_transfer.listen_after_bind(); });
    while (!m_graph.is_running() || !m_transfer.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeGraph::~FakeGraph()
{
    m_graph.stop();
    m_transfer.stop();
    m_graphThread.join();
    m_transferThread.join();
}

QString FakeGraph::baseURL() const
{
    return QString::fromStdString(graphOrigin()) + QStringLiteral("/v1.0");
}

std::string FakeGraph::graphOrigin() const
{
    return "http://127.0.0.1:" + std::to_string(m_graphPort);
}

std::string FakeGraph::transferOrigin() const
{
    return "http://127.0.0.1:" + std::to_string(m_transferPort);
}

std::string FakeGraph::newID()
{
    return "Item-" + std::to_string(m_nextID++);
}

void FakeGraph::record(const std::string& id, bool deleted)
{
    Change change;
    change.sequence = ++m_sequence;
    change.id = id;
    change.deleted = deleted;
    if (const auto it = m_items.find(id); it != m_items.end())
        change.parent = it->second.parent;
    m_changes.push_back(change);
}

std::optional<std::string> FakeGraph::childNamed(const std::string& parent, const std::string& name) const
{
    const auto it = m_byName.find({parent, lower(name)});
    if (it == m_byName.end())
        return std::nullopt;
    return it->second;
}

void FakeGraph::put(Item item)
{
    if (const auto old = m_items.find(item.id); old != m_items.end()) {
        m_byName.erase({old->second.parent, lower(old->second.name)});
        m_children[old->second.parent].erase(item.id);
    }
    if (item.id != rootID()) {
        m_byName[{item.parent, lower(item.name)}] = item.id;
        m_children[item.parent].insert(item.id);
    }
    const std::string id = item.id;
    m_items[id] = std::move(item);
}

void FakeGraph::erase(const std::string& id)
{
    const auto old = m_items.find(id);
    if (old == m_items.end())
        return;
    m_byName.erase({old->second.parent, lower(old->second.name)});
    m_children[old->second.parent].erase(id);
    m_items.erase(old);
}

std::optional<std::string> FakeGraph::resolve(const std::vector<std::string>& parts, bool create)
{
    std::string current = rootID();
    for (const std::string& part : parts) {
        std::optional<std::string> next = childNamed(current, part);
        if (!next) {
            if (!create)
                return std::nullopt;
            const std::string id = newID();
            put(Item{id, part, current, true, {}, false, false, 1, {}});
            record(id);
            next = id;
        }
        current = *next;
    }
    return current;
}

std::string FakeGraph::addFolder(const std::string& path)
{
    const std::lock_guard lock(m_mutex);
    return *resolve(split(path, '/'), true);
}

std::string FakeGraph::addFile(const std::string& path, std::string content, std::string modified)
{
    if (modified.empty())
        modified = nowText();
    const std::lock_guard lock(m_mutex);
    std::vector<std::string> parts = split(path, '/');
    const std::string name = parts.back();
    parts.pop_back();
    const std::string parent = *resolve(parts, true);
    std::string id;
    if (const auto existing = childNamed(parent, name)) {
        id = *existing;
        m_items[id].content = std::move(content);
        m_items[id].modified = std::move(modified);
        ++m_items[id].version;
    } else {
        id = newID();
        put(Item{id, name, parent, false, std::move(content), false, false, 1, std::move(modified)});
    }
    record(id);
    return id;
}

std::optional<FakeGraph::Item> FakeGraph::item(const std::string& path) const
{
    const std::lock_guard lock(m_mutex);
    std::string current = rootID();
    for (const std::string& part : split(path, '/')) {
        const auto next = childNamed(current, part);
        if (!next)
            return std::nullopt;
        current = *next;
    }
    return m_items.at(current);
}

std::optional<FakeGraph::Item> FakeGraph::itemByID(const std::string& id) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_items.find(id);
    if (it == m_items.end())
        return std::nullopt;
    return it->second;
}

void FakeGraph::remove(const std::string& path)
{
    const std::lock_guard lock(m_mutex);
    const auto id = resolve(split(path, '/'), false);
    if (!id || *id == rootID())
        return;
    record(*id, true);
    std::vector<std::string> doomed{*id};
    for (std::size_t i = 0; i < doomed.size(); ++i)
        for (const std::string& child : m_children[doomed[i]])
            doomed.push_back(child);
    for (const std::string& gone : doomed)
        erase(gone);
}

void FakeGraph::move(const std::string& path, const std::string& newParentPath, const std::string& newName)
{
    const std::lock_guard lock(m_mutex);
    const auto id = resolve(split(path, '/'), false);
    const auto parent = resolve(split(newParentPath, '/'), true);
    Item moved = m_items.at(*id);
    moved.parent = *parent;
    moved.name = newName;
    ++moved.version;
    put(std::move(moved));
    record(*id);
}

long long FakeGraph::changeCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_sequence;
}

std::map<std::string, std::string> FakeGraph::files() const
{
    const std::lock_guard lock(m_mutex);
    std::map<std::string, std::string> result;
    for (const auto& [id, item] : m_items) {
        if (item.folder)
            continue;
        std::string path = item.name;
        std::string parent = item.parent;
        while (parent != rootID()) {
            const Item& folder = m_items.at(parent);
            path = folder.name + "/" + path;
            parent = folder.parent;
        }
        result[path] = item.content;
    }
    return result;
}

void FakeGraph::setReported(const std::string& path, bool withoutSize, bool withoutHash)
{
    const std::lock_guard lock(m_mutex);
    const auto id = resolve(split(path, '/'), false);
    m_items.at(*id).withoutSize = withoutSize;
    m_items.at(*id).withoutHash = withoutHash;
}

void FakeGraph::setPageSize(int size)
{
    const std::lock_guard lock(m_mutex);
    m_pageSize = size;
}

void FakeGraph::setDeltaPageSize(int size)
{
    const std::lock_guard lock(m_mutex);
    m_deltaPageSize = size;
}

void FakeGraph::setRepeatDeltaItems(bool repeat)
{
    const std::lock_guard lock(m_mutex);
    m_repeatDelta = repeat;
}

void FakeGraph::setRewritesOfficeFiles(bool rewrites)
{
    const std::lock_guard lock(m_mutex);
    m_rewritesOffice = rewrites;
}

void FakeGraph::setLatency(std::function<std::chrono::milliseconds()> latency)
{
    const std::lock_guard lock(m_mutex);
    m_latency = std::move(latency);
}

void FakeGraph::setIntercept(std::function<std::optional<Answer>(const Request&)> intercept)
{
    const std::lock_guard lock(m_mutex);
    m_intercept = std::move(intercept);
}

void FakeGraph::setValidToken(std::string token)
{
    const std::lock_guard lock(m_mutex);
    m_validToken = std::move(token);
}

void FakeGraph::setDownloadBody(const std::string& id, std::string body)
{
    const std::lock_guard lock(m_mutex);
    m_downloadBodies[id] = std::move(body);
}

void FakeGraph::setBusyAfterStoringChunk(int index)
{
    const std::lock_guard lock(m_mutex);
    m_busyAfterChunk = index;
}

void FakeGraph::setSites(std::string valueArray)
{
    const std::lock_guard lock(m_mutex);
    m_sites = std::move(valueArray);
}

void FakeGraph::setLibraries(std::string valueArray)
{
    const std::lock_guard lock(m_mutex);
    m_libraries = std::move(valueArray);
}

std::vector<FakeGraph::Request> FakeGraph::requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_log;
}

std::vector<FakeGraph::Request> FakeGraph::requests(const std::string& method, const std::string& part) const
{
    std::vector<Request> result;
    for (Request& request : requests())
        if (request.method == method && request.target.find(part) != std::string::npos)
            result.push_back(std::move(request));
    return result;
}

void FakeGraph::clearLog()
{
    const std::lock_guard lock(m_mutex);
    m_log.clear();
}

std::string FakeGraph::eTag(const Item& item) const
{
    return "\"{" + item.id + "}," + std::to_string(item.version) + "\"";
}

std::string FakeGraph::itemJSON(const Item& item) const
{
    json value{{"id", item.id},
               {"name", item.name},
               {"eTag", eTag(item)},
               {"webUrl", "https://contoso.example/drive/" + item.id}};
    if (!item.parent.empty())
        value["parentReference"] = {{"id", item.parent}, {"driveId", driveID()}};
    if (item.folder) {
        value["folder"] = {{"childCount", 0}};
        value["size"] = 0;
    } else {
        if (!item.withoutSize)
            value["size"] = item.content.size();
        value["file"] = json::object();
        if (!item.withoutHash)
            value["file"]["hashes"] = {{"quickXorHash", quickXorBase64(item.content)}};
        if (!item.modified.empty())
            value["fileSystemInfo"] = {{"lastModifiedDateTime", item.modified}};
    }
    if (item.id == rootID())
        value["root"] = json::object();
    return value.dump();
}

std::string FakeGraph::deltaItemJSON(const Change& change) const
{
    const auto it = m_items.find(change.id);
    if (change.deleted || it == m_items.end())
        return json{
            {"id", change.id}, {"deleted", {{"state", "deleted"}}}, {"parentReference", {{"id", change.parent}}}}
            .dump();
    return itemJSON(it->second);
}

void FakeGraph::serveGraph(const httplib::Request& raw, httplib::Response& response)
{
    Request request;
    request.method = raw.method;
    request.target = raw.target.rfind("/v1.0", 0) == 0 ? raw.target.substr(5) : raw.target;
    request.headers = raw.headers;
    request.bodySize = raw.body.size();
    if (raw.body.size() <= 65536)
        request.body = raw.body;
    std::function<std::optional<Answer>(const Request&)> intercept;
    std::function<std::chrono::milliseconds()> latency;
    {
        const std::lock_guard lock(m_mutex);
        m_log.push_back(request);
        intercept = m_intercept;
        latency = m_latency;
    }
    Answer answer;
    if (std::optional<Answer> given = intercept ? intercept(request) : std::nullopt) {
        answer = std::move(*given);
    } else if (raw.path.rfind("/identity/", 0) == 0) {
        answer = identity(raw.path, raw);
    } else {
        if (latency && request.target.find("/children") != std::string::npos && request.method == "GET")
            std::this_thread::sleep_for(latency());
        Request whole = request;
        whole.body = raw.body;
        answer = route(whole);
    }
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers)
        response.set_header(name, value);
    response.body = std::move(answer.body);
}

void FakeGraph::serveTransfer(const httplib::Request& raw, httplib::Response& response)
{
    Request request;
    request.method = raw.method;
    request.target = raw.target;
    request.transfer = true;
    request.headers = raw.headers;
    request.bodySize = raw.body.size();
    if (raw.body.size() <= 65536)
        request.body = raw.body;
    std::function<std::optional<Answer>(const Request&)> intercept;
    {
        const std::lock_guard lock(m_mutex);
        m_log.push_back(request);
        intercept = m_intercept;
    }
    if (request.hasHeader("Authorization"))
        FAKE_GRAPH_VIOLATION("a bearer token reached the transfer host: " << request.method << " " << request.target);
    if (request.method == "PUT" && request.target.rfind("/upload/", 0) == 0) {
        std::optional<ChunkFault> fault;
        {
            const std::lock_guard lock(m_mutex);
            if (m_chunkFaults > 0 && m_chunksBeforeFault > 0) {
                --m_chunksBeforeFault;
            } else if (m_chunkFaults > 0) {
                --m_chunkFaults;
                fault = m_chunkFault;
            }
        }
        if (fault == ChunkFault::tooManyRequests || fault == ChunkFault::busy) {
            const Answer refused = *fault == ChunkFault::tooManyRequests
                ? Answer::error(429, "activityLimitReached", "Too many requests")
                : Answer::error(503, "serviceNotAvailable", "Service unavailable");
            response.status = refused.status;
            for (const auto& [name, value] : refused.headers)
                response.set_header(name, value);
            response.set_header("Retry-After", "1");
            response.body = refused.body;
            return;
        }
        if (fault == ChunkFault::dropped) {
            // The head goes out, then the connection closes before a body
            // byte: the client never learns what became of the chunk.
            response.status = 200;
            response.set_content_provider(64, "application/json",
                                          [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        }
    }
    Answer answer;
    if (std::optional<Answer> given = intercept ? intercept(request) : std::nullopt) {
        answer = std::move(*given);
    } else {
        // The body is needed whole here; it is read where it lies, as a
        // copy of a large chunk would cost more than its transport.
        answer = transfer(request, raw.body);
    }
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers)
        response.set_header(name, value);
    response.body = std::move(answer.body);
}

void FakeGraph::setQuota(std::optional<long long> totalBytes)
{
    const std::lock_guard lock(m_mutex);
    m_quotaTotal = totalBytes;
}

void FakeGraph::failNextChunks(ChunkFault fault, int count, int after)
{
    const std::lock_guard lock(m_mutex);
    m_chunkFault = fault;
    m_chunkFaults = count;
    m_chunksBeforeFault = after;
}

QString FakeGraph::authority() const
{
    return QString::fromStdString(graphOrigin()) + QStringLiteral("/identity");
}

void FakeGraph::setTokenLifetime(std::chrono::seconds lifetime)
{
    const std::lock_guard lock(m_mutex);
    m_tokenLifetime = lifetime;
}

void FakeGraph::expireTokens()
{
    const std::lock_guard lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    for (auto& [token, until] : m_accessTokens)
        until = std::min(until, now);
}

int FakeGraph::codeExchanges() const
{
    const std::lock_guard lock(m_mutex);
    return m_codeExchanges;
}

int FakeGraph::refreshes() const
{
    const std::lock_guard lock(m_mutex);
    return m_refreshes;
}

std::vector<std::string> FakeGraph::violations() const
{
    const std::lock_guard lock(m_violationMutex);
    return m_violations;
}

void FakeGraph::violation(const std::string& what)
{
    {
        const std::lock_guard lock(m_violationMutex);
        m_violations.push_back(what);
    }
#ifdef KELVAST_FAKE_GRAPH_WITHOUT_GTEST
    std::cerr << "fake Graph refused: " << what << std::endl;
#else
    ADD_FAILURE() << what;
#endif
}

long long FakeGraph::usedBytes() const
{
    long long used = 0;
    for (const auto& [id, item] : m_items)
        used += (long long)item.content.size();
    return used;
}

bool FakeGraph::accepts(const std::string& authorization) const
{
    const std::string prefix = "Bearer ";
    if (authorization.rfind(prefix, 0) != 0)
        return false;
    const std::string token = authorization.substr(prefix.size());
    if (!m_validToken.empty() && token == m_validToken)
        return true;
    const auto it = m_accessTokens.find(token);
    return it != m_accessTokens.end() && std::chrono::steady_clock::now() < it->second;
}

std::string FakeGraph::issueTokens(const std::string& scope)
{
    std::random_device random;
    const auto fresh = [&](const char* kind) {
        std::ostringstream text;
        text << kind << '-' << ++m_issued << '-' << std::hex << random() << random();
        return text.str();
    };
    const std::string access = fresh("access");
    const std::string refresh = fresh("refresh");
    m_accessTokens[access] = std::chrono::steady_clock::now() + m_tokenLifetime;
    m_refreshTokens.insert(refresh);
    return json{{"token_type", "Bearer"},
                {"scope", scope},
                {"expires_in", m_tokenLifetime.count()},
                {"access_token", access},
                {"refresh_token", refresh}}
        .dump();
}

FakeGraph::Answer FakeGraph::identity(const std::string& path, const httplib::Request& request)
{
    const auto refused = [](const std::string& code, const std::string& description) {
        return Answer::json(400, json{{"error", code}, {"error_description", description}}.dump());
    };
    const std::lock_guard lock(m_mutex);
    if (path == "/identity/authorize" && request.method == "GET") {
        const std::string redirect = request.get_param_value("redirect_uri");
        const std::string state = request.get_param_value("state");
        if (redirect.empty() || request.get_param_value("client_id").empty()
            || request.get_param_value("response_type") != "code")
            return refused("invalid_request", "client_id, redirect_uri and response_type=code are needed");
        if (request.get_param_value("code_challenge").empty()
            || request.get_param_value("code_challenge_method") != "S256")
            return refused("invalid_request", "a PKCE challenge (S256) is needed");
        std::random_device random;
        std::ostringstream code;
        code << "code-" << std::hex << random() << random() << random();
        m_grants[code.str()] =
            Grant{request.get_param_value("code_challenge"), redirect, request.get_param_value("client_id")};
        Answer answer;
        answer.status = 302;
        const std::string link = redirect + (redirect.find('?') == std::string::npos ? "?" : "&") + "code=" + code.str()
            + "&state=" + httplib::detail::encode_query_param(state);
        answer.headers.push_back({"Location", link});
        return answer;
    }
    if (path == "/identity/token" && request.method == "POST") {
        const std::string grantType = queryValue(request.body, "grant_type");
        const std::string scope = queryValue(request.body, "scope");
        if (grantType == "authorization_code") {
            const auto grant = m_grants.find(queryValue(request.body, "code"));
            if (grant == m_grants.end())
                return refused("invalid_grant", "unknown or used code");
            // A code is good for one exchange, right or wrong.
            const Grant given = grant->second;
            m_grants.erase(grant);
            if (queryValue(request.body, "client_id") != given.clientID
                || queryValue(request.body, "redirect_uri") != given.redirectURI)
                return refused("invalid_grant", "client or redirect differs from the authorization");
            const std::string verifier = queryValue(request.body, "code_verifier");
            if (PKCE::fromVerifier(QString::fromStdString(verifier)).challenge.toStdString() != given.challenge)
                return refused("invalid_grant", "the code verifier does not match the challenge");
            ++m_codeExchanges;
            return Answer::json(200, issueTokens(scope));
        }
        if (grantType == "refresh_token") {
            const auto known = m_refreshTokens.find(queryValue(request.body, "refresh_token"));
            if (known == m_refreshTokens.end())
                return refused("invalid_grant", "unknown refresh token");
            ++m_refreshes;
            return Answer::json(200, issueTokens(scope));
        }
        return refused("unsupported_grant_type", grantType);
    }
    return Answer::error(404, "notFound", path);
}

FakeGraph::Answer FakeGraph::route(const Request& request)
{
    std::unique_lock lock(m_mutex);
    if (!accepts(request.header("Authorization")))
        return Answer::error(401, "InvalidAuthenticationToken", "Access token has expired.");
    if (request.method == "DELETE") {
        FAKE_GRAPH_VIOLATION("DELETE sent: " << request.target);
        return Answer::error(405, "notAllowed");
    }
    std::string path = request.target;
    std::string query;
    if (const auto mark = path.find('?'); mark != std::string::npos) {
        query = path.substr(mark + 1);
        path = path.substr(0, mark);
    }
    if (path == "/me")
        return Answer::json(200, R"({"displayName":"Mara Sommer","mail":"mara@example.com"})");
    if (path == "/sites")
        return Answer::json(200, R"({"value":)" + m_sites + "}");
    if (path.rfind("/sites/", 0) == 0 && endsWith(path, "/drives"))
        return Answer::json(200, R"({"value":)" + m_libraries + "}");

    std::string drivePath;
    std::string rest;
    if (path.rfind("/me/drive", 0) == 0) {
        drivePath = "/me/drive";
        rest = path.substr(9);
    } else if (path.rfind("/drives/", 0) == 0) {
        const auto end = path.find('/', 8);
        const std::string id = decode(path.substr(8, end == std::string::npos ? std::string::npos : end - 8));
        if (id != driveID())
            return Answer::error(404, "itemNotFound", "drive");
        drivePath = path.substr(0, end);
        rest = end == std::string::npos ? std::string() : path.substr(end);
    } else {
        return Answer::error(400, "invalidRequest", path);
    }

    if (rest.empty()) {
        json quota{{"total", 1000}, {"used", 400}, {"deleted", 12}};
        if (m_quotaTotal) {
            const long long used = usedBytes();
            quota = {{"total", *m_quotaTotal},
                     {"used", used},
                     {"remaining", std::max(0LL, *m_quotaTotal - used)},
                     {"deleted", 0},
                     {"state", used >= *m_quotaTotal ? "exceeded" : "normal"}};
        }
        return Answer::json(200,
                            json{{"id", driveID()},
                                 {"name", "Dokumente"},
                                 {"driveType", "documentLibrary"},
                                 {"webUrl", "https://contoso.example/sites/team/Dokumente"},
                                 {"quota", quota}}
                                .dump());
    }
    if (rest == "/root/delta")
        return Answer::json(200, deltaPage(query));
    if (rest == "/root" || rest == "/root/children")
        return routeItem(lock, request, rootID(), rest.substr(5), query, {}, {});
    if (rest.rfind("/root:/", 0) == 0) {
        const auto colon = rest.find(':', 7);
        if (colon == std::string::npos)
            return Answer::error(400, "invalidRequest", rest);
        std::vector<std::string> parts;
        for (const std::string& part : split(rest.substr(7, colon - 7), '/'))
            parts.push_back(decode(part));
        const std::string suffix = rest.substr(colon + 1);
        std::vector<std::string> parentParts(parts.begin(), parts.end() - 1);
        const std::optional<std::string> parent = resolve(parentParts, false);
        const std::optional<std::string> id = parent ? childNamed(*parent, parts.back()) : std::nullopt;
        if (suffix == "/content" || suffix == "/createUploadSession") {
            const std::string parentID = *resolve(parentParts, true);
            return routeItem(lock, request, id.value_or(std::string()), suffix, query, parentID, parts.back());
        }
        if (!id)
            return Answer::error(404, "itemNotFound", "The resource could not be found.");
        return routeItem(lock, request, *id, suffix, query, {}, {});
    }
    if (rest.rfind("/items/", 0) == 0) {
        const auto end = rest.find('/', 7);
        const std::string id = decode(rest.substr(7, end == std::string::npos ? std::string::npos : end - 7));
        if (!m_items.count(id))
            return Answer::error(404, "itemNotFound", "The resource could not be found.");
        return routeItem(lock, request, id, end == std::string::npos ? std::string() : rest.substr(end), query, {}, {});
    }
    return Answer::error(400, "invalidRequest", rest);
}

FakeGraph::Answer FakeGraph::routeItem(std::unique_lock<std::mutex>& lock, const Request& request,
                                       const std::string& itemID, const std::string& rest, const std::string& query,
                                       const std::string& byPathParent, const std::string& byPathName)
{
    if (rest.empty() && request.method == "GET")
        return Answer::json(200, itemJSON(m_items.at(itemID)));
    if (rest == "/children" && request.method == "GET")
        return Answer::json(200, childrenPage(lock, itemID, query, "/drives/b%21Drive-1"));
    if (rest == "/children" && request.method == "POST") {
        json body = json::parse(request.body, nullptr, false);
        if (!body.is_object() || body.value("@microsoft.graph.conflictBehavior", "") != "fail")
            FAKE_GRAPH_VIOLATION("folder created without conflict behaviour fail: " << request.body);
        const std::string name = body.is_object() ? body.value("name", "") : "";
        if (childNamed(itemID, name))
            return Answer::error(409, "nameAlreadyExists", "exists");
        const std::string id = newID();
        put(Item{id, name, itemID, true, {}, false, false, 1, {}});
        record(id);
        return Answer::json(201, itemJSON(m_items[id]));
    }
    if (rest.empty() && request.method == "PATCH") {
        json body = json::parse(request.body, nullptr, false);
        if (body.is_object() && body.contains("fileSystemInfo") && !body.contains("parentReference")
            && !body.contains("name"))
            return setFileSystemInfo(request, itemID, body["fileSystemInfo"]);
    }
    if (rest.empty() && request.method == "PATCH") {
        if (queryValue(query, "@microsoft.graph.conflictBehavior") != "fail")
            FAKE_GRAPH_VIOLATION("moved without conflict behaviour fail: " << request.target);
        json body = json::parse(request.body, nullptr, false);
        if (!body.is_object() || !body.contains("parentReference") || !body.contains("name"))
            return Answer::error(400, "invalidRequest");
        const std::string parent = body["parentReference"].value("id", "");
        const std::string name = body.value("name", "");
        if (!m_items.count(parent) || !m_items.at(parent).folder)
            return Answer::error(404, "itemNotFound");
        const std::optional<std::string> taken = childNamed(parent, name);
        if (taken && *taken != itemID)
            return Answer::error(409, "nameAlreadyExists", "exists");
        Item moved = m_items.at(itemID);
        moved.parent = parent;
        moved.name = name;
        ++moved.version;
        put(std::move(moved));
        record(itemID);
        return Answer::json(200, itemJSON(m_items.at(itemID)));
    }
    if (rest == "/content" && request.method == "GET") {
        Answer answer;
        answer.status = 302;
        answer.headers.push_back({"Location", transferOrigin() + "/download/" + itemID});
        return answer;
    }
    if (rest == "/content" && request.method == "PUT")
        return write(request, byPathParent, byPathName, query);
    if (rest == "/createUploadSession" && request.method == "POST") {
        json body = json::parse(request.body, nullptr, false);
        if (!body.is_object() || !body.contains("item")
            || body["item"].value("@microsoft.graph.conflictBehavior", "") != "fail")
            FAKE_GRAPH_VIOLATION("upload session without conflict behaviour fail: " << request.body);
        if (childNamed(byPathParent, byPathName))
            return Answer::error(409, "nameAlreadyExists", "exists");
        std::string modified;
        if (body.is_object() && body.contains("item") && body["item"].is_object()
            && body["item"].contains("fileSystemInfo")) {
            const std::optional<std::string> given = givenModified(body["item"]["fileSystemInfo"]);
            if (given && given->empty())
                return Answer::error(400, "invalidRequest", "lastModifiedDateTime");
            modified = given.value_or(std::string());
        }
        const std::string session = "session-" + std::to_string(m_nextID++);
        m_sessions[session] = Session{byPathParent, byPathName, 0, {}, modified};
        return Answer::json(200, json{{"uploadUrl", transferOrigin() + "/upload/" + session}}.dump());
    }
    return Answer::error(400, "invalidRequest", rest);
}

FakeGraph::Answer FakeGraph::setFileSystemInfo(const Request& request, const std::string& itemID, const json& facet)
{
    Item& item = m_items.at(itemID);
    if (!request.hasHeader("If-Match"))
        FAKE_GRAPH_VIOLATION("fileSystemInfo changed without If-Match: " << request.target);
    else if (request.header("If-Match") != eTag(item))
        return Answer::error(412, "resourceModified", "The eTag does not match.");
    const std::optional<std::string> given = givenModified(facet);
    if (given && given->empty())
        return Answer::error(400, "invalidRequest", "lastModifiedDateTime");
    if (given)
        item.modified = *given;
    // The version counts content and place; the eTag stays with them.
    record(itemID);
    return Answer::json(200, itemJSON(item));
}

std::string FakeGraph::storedContent(const std::string& name, std::string content) const
{
    const std::string extension =
        lower(name.substr(name.find_last_of('.') == std::string::npos ? name.size() : name.find_last_of('.')));
    if (m_rewritesOffice && (extension == ".docx" || extension == ".xlsx" || extension == ".pptx"))
        content += "<!-- SharePoint -->";
    return content;
}

FakeGraph::Answer FakeGraph::write(const Request& request, const std::string& parent, const std::string& name,
                                   const std::string& query)
{
    const std::string behaviour = queryValue(query, "@microsoft.graph.conflictBehavior");
    const std::optional<std::string> existing = childNamed(parent, name);
    if (behaviour == "fail") {
        if (existing)
            return Answer::error(409, "nameAlreadyExists", "exists");
        if (request.hasHeader("If-Match"))
            FAKE_GRAPH_VIOLATION("If-Match on a create");
    } else if (behaviour == "replace") {
        if (!request.hasHeader("If-Match")) {
            FAKE_GRAPH_VIOLATION("replaced without If-Match: " << request.target);
            return Answer::error(400, "invalidRequest");
        }
        if (!existing || eTag(m_items.at(*existing)) != request.header("If-Match"))
            return Answer::error(412, "resourceModified", "The eTag does not match.");
    } else {
        FAKE_GRAPH_VIOLATION("content written without conflict behaviour fail: " << request.target);
        return Answer::error(400, "invalidRequest");
    }
    if (m_quotaTotal && usedBytes() + (long long)request.body.size() > *m_quotaTotal)
        return Answer::error(507, "quotaLimitReached", "Insufficient Space Available");
    std::string id;
    if (existing) {
        // New content without a time given: the time of this write.
        id = *existing;
        m_items[id].content = storedContent(name, request.body);
        m_items[id].modified = nowText();
        ++m_items[id].version;
    } else {
        id = newID();
        put(Item{id, name, parent, false, storedContent(name, request.body), false, false, 1, nowText()});
    }
    record(id);
    return Answer::json(existing ? 200 : 201, itemJSON(m_items[id]));
}

std::string FakeGraph::childrenPage(std::unique_lock<std::mutex>& lock, const std::string& folderID,
                                    const std::string& query, const std::string& drivePath)
{
    const std::set<std::string>& ids = m_children[folderID];
    const std::string skip = queryValue(query, "$skiptoken");
    const std::size_t start = skip.empty() ? 0 : std::size_t(std::stoul(skip));
    const std::size_t end = std::min(ids.size(), start + std::size_t(m_pageSize));
    std::vector<Item> page;
    page.reserve(end > start ? end - start : 0);
    std::size_t at = 0;
    for (const std::string& id : ids) {
        if (at >= end)
            break;
        if (at++ >= start)
            page.push_back(m_items.at(id));
    }
    const bool more = end < ids.size();
    lock.unlock();

    std::string body = R"({"value":[)";
    for (std::size_t i = 0; i < page.size(); ++i) {
        if (i > 0)
            body += ',';
        body += itemJSON(page[i]);
    }
    body += ']';
    if (more)
        body += R"(,"@odata.nextLink":")" + graphOrigin() + "/v1.0" + drivePath + "/items/" + folderID
            + "/children?$top=1000&$skiptoken=" + std::to_string(end) + '"';
    return body + '}';
}

std::string FakeGraph::deltaPage(const std::string& query)
{
    const std::string token = queryValue(query, "token");
    const std::string deltaBase = graphOrigin() + "/v1.0/drives/b%21Drive-1/root/delta";
    if (token == "latest")
        return json{{"value", json::array()}, {"@odata.deltaLink", deltaBase + "?token=" + std::to_string(m_sequence)}}
            .dump();
    const long long since = token.empty() ? 0 : std::stoll(token);
    // The changes after `since`, each item once, in the order of its last change.
    std::vector<Change> changes;
    std::set<std::string> seen;
    for (auto it = m_changes.rbegin(); it != m_changes.rend() && it->sequence > since; ++it)
        if (seen.insert(it->id).second)
            changes.push_back(*it);
    std::reverse(changes.begin(), changes.end());
    const std::string skip = queryValue(query, "skip");
    const std::size_t start = skip.empty() ? 0 : std::size_t(std::stoul(skip));
    const std::size_t end = std::min(changes.size(), start + std::size_t(m_deltaPageSize));
    std::string body = R"({"value":[)";
    bool first = true;
    if (m_repeatDelta && start > 0) {
        body += deltaItemJSON(changes[start - 1]);
        first = false;
    }
    for (std::size_t i = start; i < end; ++i) {
        if (!first)
            body += ',';
        first = false;
        body += deltaItemJSON(changes[i]);
    }
    body += ']';
    if (end < changes.size())
        body += R"(,"@odata.nextLink":")" + deltaBase + "?token=" + token + "&skip=" + std::to_string(end) + '"';
    else
        body += R"(,"@odata.deltaLink":")" + deltaBase + "?token=" + std::to_string(m_sequence) + '"';
    return body + '}';
}

FakeGraph::Answer FakeGraph::transfer(const Request& request, const std::string& body)
{
    const std::lock_guard lock(m_mutex);
    if (request.method == "GET" && request.target.rfind("/download/", 0) == 0) {
        const std::string id = request.target.substr(10);
        if (const auto body = m_downloadBodies.find(id); body != m_downloadBodies.end())
            return Answer{200, body->second, {{"Content-Type", "application/octet-stream"}}};
        const auto it = m_items.find(id);
        if (it == m_items.end())
            return Answer::error(404, "itemNotFound");
        return Answer{200, it->second.content, {{"Content-Type", "application/octet-stream"}}};
    }
    if (request.method == "GET" && request.target.rfind("/upload/", 0) == 0) {
        const auto it = m_sessions.find(request.target.substr(8));
        if (it == m_sessions.end())
            return Answer::error(404, "itemNotFound", "session");
        return Answer::json(200,
                            json{{"nextExpectedRanges", {std::to_string(it->second.received.size()) + "-"}}}.dump());
    }
    if (request.method == "PUT" && request.target.rfind("/upload/", 0) == 0) {
        const auto it = m_sessions.find(request.target.substr(8));
        if (it == m_sessions.end())
            return Answer::error(404, "itemNotFound", "session");
        Session& session = it->second;
        long long first = 0;
        long long last = 0;
        long long total = 0;
        if (std::sscanf(request.header("Content-Range").c_str(), "bytes %lld-%lld/%lld", &first, &last, &total) != 3)
            return Answer::error(400, "invalidRange");
        const long long length = last - first + 1;
        if (length != (long long)body.size())
            return Answer::error(400, "invalidRange", "length");
        if (first < (long long)session.received.size())
            return Answer::error(416, "invalidRange", "The fragment was already received.");
        if (first != (long long)session.received.size())
            return Answer::error(416, "invalidRange", "Unexpected fragment start.");
        if (last + 1 < total && length % 327680 != 0)
            FAKE_GRAPH_VIOLATION("a non-final chunk of " << length << " bytes");
        if (m_quotaTotal && first == 0 && usedBytes() + total > *m_quotaTotal)
            return Answer::error(507, "quotaLimitReached", "Insufficient Space Available");
        session.total = total;
        // Room for the whole file at once (within reason), so the stored
        // bytes are not moved again with every chunk.
        if (first == 0 && total > 0)
            session.received.reserve(std::size_t(std::min(total, 1LL << 31)));
        session.received += body;
        if (m_busyAfterChunk >= 0 && first == (long long)m_busyAfterChunk * length) {
            m_busyAfterChunk = -1;
            return Answer{503, "busy", {{"Retry-After", "1"}}};
        }
        if ((long long)session.received.size() < total)
            return Answer::json(202,
                                json{{"nextExpectedRanges", {std::to_string(session.received.size()) + "-"}}}.dump());
        if (childNamed(session.parent, session.name))
            return Answer::error(409, "nameAlreadyExists", "exists");
        const std::string id = newID();
        put(Item{id, session.name, session.parent, false, storedContent(session.name, std::move(session.received)),
                 false, false, 1, session.modified.empty() ? nowText() : session.modified});
        record(id);
        m_sessions.erase(it);
        return Answer::json(201, itemJSON(m_items[id]));
    }
    if (request.method == "DELETE")
        FAKE_GRAPH_VIOLATION("DELETE sent to the transfer host: " << request.target);
    return Answer::error(400, "invalidRequest");
}

} // namespace kelvast::test
