#pragma once

// A Box (API 2.0) stand-in on 127.0.0.1 with an in-memory tree of folders
// and files, for the Box client's tests and benchmarks. One server answers
// both bases: the API under "/2.0" and the upload API under "/api/2.0".
//
// It speaks what the client sends: the account, folder items in pages with
// markers (the markers hold "/" and "+"), folder creation with 409 and the
// conflicting item, multipart uploads checked by "Content-MD5" (the SHA-1),
// upload sessions in parts of a configurable size whose "Digest" and range
// are checked, and commits whose parts must be those it returned. The SHA-1
// of a stored file is computed over its bytes.
//
// Like every fake provider of the tests it fails the running test on any
// request that could overwrite or delete: a DELETE, a POST to
// "/files/{id}/content" (a new version), a PUT on an item, a part with a
// wrong "Digest" or range, a commit whose parts or digest differ.
//
// Outside a test (the benchmarks) define KELVAST_FAKE_BOX_WITHOUT_GTEST
// before including it: a broken rule is then reported on stderr.

#include "core/Digest.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#ifdef KELVAST_FAKE_BOX_WITHOUT_GTEST
#include <iostream>
#define KELVAST_FAKE_BOX_FAILURE() std::cerr << "\n" << __FILE__ << ":" << __LINE__ << ": "
#else
#include <gtest/gtest.h>
#define KELVAST_FAKE_BOX_FAILURE() ADD_FAILURE()
#endif

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kelvast::test {

class FakeBox {
public:
    using json = nlohmann::json;

    struct Answer {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;

        static Answer json(int status, std::string body) { return {status, std::move(body), {}}; }
        /// A Box error body {"type":"error","status":…,"code":…,"message":…}.
        static Answer error(int status, const std::string& code)
        {
            return {status,
                    nlohmann::json{{"type", "error"}, {"status", status}, {"code", code}, {"message", "Fehler"}}.dump(),
                    {}};
        }
    };

    struct Request {
        std::string method;
        /// Path and query as sent (still percent-encoded).
        std::string target;
        /// The decoded path.
        std::string path;
        httplib::Headers headers;
        /// The body when it is up to 64 KiB, else empty.
        std::string body;
        std::size_t bodySize = 0;

        std::string header(const std::string& name) const
        {
            const auto found = headers.find(name);
            return found == headers.end() ? std::string() : found->second;
        }
        bool hasHeader(const std::string& name) const { return headers.find(name) != headers.end(); }
    };

    struct Node {
        std::string id;
        /// "file", "folder" or another Box type ("web_link").
        std::string type;
        std::string name;
        std::string parent;
        std::string content;
        std::size_t size = 0;
        /// Lower-case hex SHA-1 of the content.
        std::string sha1;
        /// Reported instead of the stored SHA-1 when set (upper case, say).
        std::optional<std::string> reportedSha1;
        bool withoutName = false;
        bool withoutSize = false;
        bool withoutSha1 = false;

        static Node of(std::string type, std::string name, std::string parent, std::string content = {})
        {
            Node node;
            node.type = std::move(type);
            node.name = std::move(name);
            node.parent = std::move(parent);
            node.content = std::move(content);
            return node;
        }
    };

    FakeBox()
    {
        m_server.set_keep_alive_max_count(1000000);
        m_server.set_keep_alive_timeout(1);
        // Small answers go out at once, not after Nagle's wait.
        m_server.set_tcp_nodelay(true);
        m_server.set_payload_max_length(std::size_t(1) << 34);
        Node root;
        root.id = "0";
        root.type = "folder";
        root.name = "All Files";
        m_nodes["0"] = root;

        const auto plain = [this](const httplib::Request& request, httplib::Response& response) {
            serve(request, response, request.body);
        };
        m_server.Get(".*", plain);
        m_server.Delete(".*", plain);
        m_server.Patch(".*", plain);
        // Bodies are read here, multipart ones part by part in their order.
        const auto reading = [this](const httplib::Request& request, httplib::Response& response,
                                    const httplib::ContentReader& reader) {
            std::string body;
            if (request.path == sinkPath()) {
                // The floor of the benchmarks: bytes received and dropped.
                std::size_t received = 0;
                reader([&received](const char*, std::size_t length) {
                    received += length;
                    return true;
                });
                response.status = 200;
                response.set_content("{\"size\":" + std::to_string(received) + "}", "application/json; charset=utf-8");
                return;
            }
            if (request.is_multipart_form_data()) {
                std::vector<Part> parts;
                reader(
                    [&parts](const httplib::MultipartFormData& file) {
                        parts.push_back({file.name, file.filename, file.content_type, {}});
                        return true;
                    },
                    [&parts](const char* data, std::size_t length) {
                        parts.back().content.append(data, length);
                        return true;
                    });
                serveMultipart(request, response, parts);
                return;
            }
            reader([&body](const char* data, std::size_t length) {
                body.append(data, length);
                return true;
            });
            serve(request, response, body);
        };
        m_server.Post(".*", reading);
        m_server.Put(".*", reading);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeBox()
    {
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    FakeBox(const FakeBox&) = delete;
    FakeBox& operator=(const FakeBox&) = delete;

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    QString apiURL() const { return QString::fromStdString(origin() + "/2.0"); }
    QString uploadURL() const { return QString::fromStdString(origin() + "/api/2.0"); }
    static QString webURL() { return QStringLiteral("https://app.box.example"); }
    /// A PUT or POST here is read and dropped unchecked: the transfer floor
    /// of the benchmarks.
    static std::string sinkPath() { return "/sink"; }

    // The tree.
    std::string addFolder(const std::string& parent, const std::string& name)
    {
        return add(parent, name, "folder", {});
    }
    std::string addFile(const std::string& parent, const std::string& name, const std::string& content)
    {
        return add(parent, name, "file", content);
    }
    /// Any item; its id is given when empty.
    std::string addNode(Node node)
    {
        std::lock_guard lock(m_mutex);
        if (node.id.empty())
            node.id = std::to_string(m_nextID++);
        if (node.type == "file") {
            node.size = node.content.size();
            node.sha1 = sha1Hex(node.content);
        }
        m_children[node.parent].push_back(node.id);
        m_nodes[node.id] = node;
        return node.id;
    }
    std::optional<Node> node(const std::string& id) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_nodes.find(id);
        return found == m_nodes.end() ? std::nullopt : std::optional(found->second);
    }
    /// The first child of that exact name.
    std::optional<Node> child(const std::string& parent, const std::string& name) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_children.find(parent);
        if (found == m_children.end())
            return std::nullopt;
        for (const std::string& id : found->second)
            if (m_nodes.at(id).name == name)
                return m_nodes.at(id);
        return std::nullopt;
    }
    /// Every file by its path below the root ("a/b.jpg"), with its content.
    std::map<std::string, std::string> files() const
    {
        std::lock_guard lock(m_mutex);
        std::map<std::string, std::string> found;
        for (const auto& [id, node] : m_nodes) {
            if (node.type != "file")
                continue;
            std::string path = node.name;
            for (std::string up = node.parent; up != "0" && !up.empty(); up = m_nodes.at(up).parent)
                path = m_nodes.at(up).name + "/" + path;
            found[path] = node.content;
        }
        return found;
    }
    std::size_t nodeCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_nodes.size();
    }

    // Behaviour.
    void setPageSize(std::size_t size)
    {
        locked([&] { m_pageSize = size; });
    }
    /// Box's "part_size" of new sessions.
    void setPartSize(long long size)
    {
        locked([&] { m_partSize = size; });
    }
    /// The folder answers `status` for its page `page` (from 0) and later ones.
    void failFolder(const std::string& folderID, int page, int status)
    {
        locked([&] { m_failing[folderID] = {page, status}; });
    }
    /// The account's name and login (absent when empty).
    void setAccount(std::string name, std::string login)
    {
        locked([&] {
            m_accountName = std::move(name);
            m_accountLogin = std::move(login);
        });
    }
    /// The statuses commits answer in turn before the real one (202, say).
    void setCommitAnswers(std::vector<int> statuses)
    {
        locked([&] { m_commitAnswers = std::move(statuses); });
    }
    /// Folder-creation conflicts are sent as one object instead of an array.
    void setSingleConflictObject(bool single)
    {
        locked([&] { m_singleConflict = single; });
    }
    /// Uploaded files are reported (and kept) with another SHA-1.
    void setStoresWrongSha1(bool wrong)
    {
        locked([&] { m_wrongSha1 = wrong; });
    }
    /// Uploaded content is not kept (benchmarks of large files): only its size and SHA-1.
    void setKeepsContent(bool keeps)
    {
        locked([&] { m_keepsContent = keeps; });
    }
    /// Session ids start with this text (it may hold "/" and "+").
    void setSessionPrefix(std::string prefix)
    {
        locked([&] { m_sessionPrefix = std::move(prefix); });
    }
    /// A pause before each folder-items answer.
    void setLatency(std::chrono::milliseconds latency)
    {
        locked([&] { m_latency = latency; });
    }
    /// The token accepted; any other gets 401.
    void setValidToken(std::string token)
    {
        locked([&] { m_validToken = std::move(token); });
    }
    /// Answers a request instead of the tree when it gives an answer.
    void setIntercept(std::function<std::optional<Answer>(const Request&)> intercept)
    {
        locked([&] { m_intercept = std::move(intercept); });
    }

    std::vector<Request> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_log;
    }
    /// Requests of `method` whose decoded path contains `part`.
    std::vector<Request> requests(const std::string& method, const std::string& part) const
    {
        std::vector<Request> found;
        for (const Request& request : requests())
            if (request.method == method && request.path.find(part) != std::string::npos)
                found.push_back(request);
        return found;
    }
    void clearLog()
    {
        locked([&] { m_log.clear(); });
    }

    static std::string sha1Hex(const std::string& bytes)
    {
        return Digest::hash(Digest::Algorithm::sha1, bytes.data(), bytes.size()).toHex().toStdString();
    }
    static std::string sha1Base64(const std::string& bytes)
    {
        return Digest::hash(Digest::Algorithm::sha1, bytes.data(), bytes.size()).toBase64().toStdString();
    }

private:
    struct Part {
        std::string name;
        std::string filename;
        std::string contentType;
        std::string content;
    };
    struct Session {
        std::string folder;
        std::string name;
        long long total = 0;
        long long partSize = 0;
        long long received = 0;
        Digest digest{Digest::Algorithm::sha1};
        std::string content;
        json parts = json::array();
        std::size_t commits = 0;
    };

    template <typename F> void locked(F f)
    {
        std::lock_guard lock(m_mutex);
        f();
    }

    std::string add(const std::string& parent, const std::string& name, const std::string& type,
                    const std::string& content)
    {
        Node node;
        node.parent = parent;
        node.name = name;
        node.type = type;
        node.content = content;
        return addNode(std::move(node));
    }

    static std::string lower(std::string text)
    {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    }
    static std::string queryValue(const std::string& target, const std::string& key)
    {
        const auto question = target.find('?');
        if (question == std::string::npos)
            return {};
        std::size_t at = question + 1;
        while (at <= target.size()) {
            const auto end = std::min(target.find('&', at), target.size());
            const std::string pair = target.substr(at, end - at);
            const auto equals = pair.find('=');
            if (equals != std::string::npos && pair.substr(0, equals) == key)
                return QByteArray::fromPercentEncoding(QByteArray::fromStdString(pair.substr(equals + 1)))
                    .toStdString();
            at = end + 1;
        }
        return {};
    }

    json itemJSON(const Node& node) const
    {
        json item{{"type", node.type}, {"id", node.id}, {"etag", "0"}};
        if (!node.withoutName)
            item["name"] = node.name;
        if (node.type == "file") {
            if (!node.withoutSize)
                item["size"] = node.size;
            if (!node.withoutSha1)
                item["sha1"] = node.reportedSha1.value_or(node.sha1);
        } else {
            if (node.type == "folder" && !node.withoutSize)
                item["size"] = 0;
            if (node.reportedSha1)
                item["sha1"] = *node.reportedSha1;
        }
        return item;
    }

    /// The child whose name equals `name` without regard to case, as Box compares.
    std::optional<std::string> taken(const std::string& parent, const std::string& name) const
    {
        const auto found = m_children.find(parent);
        if (found == m_children.end())
            return std::nullopt;
        for (const std::string& id : found->second)
            if (lower(m_nodes.at(id).name) == lower(name))
                return id;
        return std::nullopt;
    }

    Answer conflict(const std::string& id, bool single) const
    {
        const json item = itemJSON(m_nodes.at(id));
        json body{{"type", "error"},
                  {"status", 409},
                  {"code", "item_name_in_use"},
                  {"message", "Item with the same name already exists"},
                  {"context_info", {{"conflicts", single ? item : json::array({item})}}}};
        return Answer::json(409, body.dump());
    }

    std::string store(const std::string& folder, const std::string& name, std::string content, std::size_t size,
                      std::string sha1)
    {
        Node node;
        node.id = std::to_string(m_nextID++);
        node.type = "file";
        node.name = name;
        node.parent = folder;
        node.content = std::move(content);
        node.size = size;
        node.sha1 = m_wrongSha1 ? sha1Hex("anders" + sha1) : std::move(sha1);
        m_children[folder].push_back(node.id);
        m_nodes[node.id] = node;
        return node.id;
    }

    Request logged(const httplib::Request& incoming, const std::string& body)
    {
        Request request;
        request.method = incoming.method;
        request.target = incoming.target;
        request.path = incoming.path;
        request.headers = incoming.headers;
        request.bodySize = body.size();
        if (body.size() <= 65536)
            request.body = body;
        std::lock_guard lock(m_mutex);
        m_log.push_back(request);
        return request;
    }

    /// A reason why the request would overwrite or delete; empty when harmless.
    static std::string forbidden(const Request& request)
    {
        const std::string& path = request.path;
        if (request.method == "DELETE")
            return "DELETE " + request.target;
        if (request.method == "PUT" && path.rfind("/api/2.0/files/upload_sessions/", 0) != 0)
            return "PUT " + request.target;
        if (request.method == "POST" && path.rfind("/api/2.0/files/", 0) == 0 && path.size() > 8
            && path.compare(path.size() - 8, 8, "/content") == 0 && path != "/api/2.0/files/content")
            return "a new version: POST " + request.target;
        return {};
    }

    void respond(const Answer& answer, httplib::Response& response)
    {
        response.status = answer.status;
        for (const auto& [name, value] : answer.headers)
            response.set_header(name, value);
        // Box's own media type: the server library would compress a body of
        // exactly "application/json" at its slowest setting.
        response.set_content(answer.body, "application/json; charset=utf-8");
    }

    /// Logs, checks the rules, the token and the intercept; an answer when one of them gives it.
    std::optional<Answer> admit(const Request& request)
    {
        if (const std::string why = forbidden(request); !why.empty()) {
            KELVAST_FAKE_BOX_FAILURE() << "The fake Box got a request that would overwrite or delete: " << why;
            return Answer::error(500, "refused_by_the_test");
        }
        std::function<std::optional<Answer>(const Request&)> intercept;
        std::string token;
        {
            std::lock_guard lock(m_mutex);
            intercept = m_intercept;
            token = m_validToken;
        }
        if (intercept)
            if (std::optional<Answer> answer = intercept(request))
                return answer;
        if (request.header("Authorization") != "Bearer " + token)
            return Answer::error(401, "unauthorized");
        return std::nullopt;
    }

    void serve(const httplib::Request& incoming, httplib::Response& response, const std::string& body)
    {
        const Request request = logged(incoming, body);
        if (std::optional<Answer> early = admit(request)) {
            respond(*early, response);
            return;
        }
        respond(route(request, body), response);
    }

    void serveMultipart(const httplib::Request& incoming, httplib::Response& response, const std::vector<Part>& parts)
    {
        std::size_t size = 0;
        for (const Part& part : parts)
            size += part.content.size();
        Request request = logged(incoming, {});
        request.bodySize = size;
        if (std::optional<Answer> early = admit(request)) {
            respond(*early, response);
            return;
        }
        respond(multipart(request, parts), response);
    }

    Answer route(const Request& request, const std::string& body)
    {
        const std::string& path = request.path;
        const std::string folders = "/2.0/folders/";
        const std::string sessions = "/api/2.0/files/upload_sessions/";
        if (request.method == "GET" && path == "/2.0/users/me")
            return account(request);
        if (request.method == "GET" && path.rfind(folders, 0) == 0 && path.size() > folders.size() + 6
            && path.compare(path.size() - 6, 6, "/items") == 0)
            return items(request, path.substr(folders.size(), path.size() - folders.size() - 6));
        if (request.method == "POST" && path == "/2.0/folders")
            return createFolder(request, body);
        if (request.method == "POST" && path == "/api/2.0/files/upload_sessions")
            return createSession(body);
        if (request.method == "POST" && path.rfind(sessions, 0) == 0 && path.size() > sessions.size() + 7
            && path.compare(path.size() - 7, 7, "/commit") == 0)
            return commit(request, body, path.substr(sessions.size(), path.size() - sessions.size() - 7));
        if (request.method == "PUT" && path.rfind(sessions, 0) == 0)
            return part(request, body, path.substr(sessions.size()));
        return Answer::error(404, "not_found");
    }

    Answer account(const Request& request)
    {
        if (queryValue(request.target, "fields") != "name,login")
            KELVAST_FAKE_BOX_FAILURE() << "account fields: " << request.target;
        std::lock_guard lock(m_mutex);
        json me{{"type", "user"}, {"id", "11446498"}};
        if (!m_accountName.empty())
            me["name"] = m_accountName;
        if (!m_accountLogin.empty())
            me["login"] = m_accountLogin;
        return Answer::json(200, me.dump());
    }

    Answer items(const Request& request, const std::string& folderID)
    {
        std::chrono::milliseconds latency;
        {
            std::lock_guard lock(m_mutex);
            latency = m_latency;
        }
        if (latency.count() > 0)
            std::this_thread::sleep_for(latency);
        if (queryValue(request.target, "fields") != "id,type,name,size,sha1"
            || queryValue(request.target, "limit") != "1000" || queryValue(request.target, "usemarker") != "true")
            KELVAST_FAKE_BOX_FAILURE() << "folder items query: " << request.target;
        const std::string marker = queryValue(request.target, "marker");
        std::size_t offset = 0;
        if (!marker.empty()) {
            // Markers are "m/<offset>+": the client must have encoded them.
            if (request.target.find("marker=m%2F") == std::string::npos || marker.size() < 3 || marker.back() != '+')
                KELVAST_FAKE_BOX_FAILURE() << "marker not percent-encoded: " << request.target;
            offset = std::stoul(marker.substr(2, marker.size() - 3));
        }
        std::lock_guard lock(m_mutex);
        const auto folder = m_nodes.find(folderID);
        if (folder == m_nodes.end() || folder->second.type != "folder")
            return Answer::error(404, "not_found");
        const std::size_t page = m_pageSize == 0 ? 0 : offset / m_pageSize;
        if (const auto failing = m_failing.find(folderID);
            failing != m_failing.end() && int(page) >= failing->second.first)
            return Answer::error(failing->second.second,
                                 failing->second.second == 403 ? "access_denied_insufficient_permissions"
                                                               : "not_found");
        const std::vector<std::string>& children = m_children[folderID];
        json entries = json::array();
        const std::size_t end = std::min(children.size(), offset + m_pageSize);
        for (std::size_t i = offset; i < end; ++i)
            entries.push_back(itemJSON(m_nodes.at(children[i])));
        json body{{"entries", entries}, {"limit", 1000}};
        if (end < children.size())
            body["next_marker"] = "m/" + std::to_string(end) + "+";
        else if (offset > 0)
            body["next_marker"] = "";
        return Answer::json(200, body.dump());
    }

    Answer createFolder(const Request& request, const std::string& body)
    {
        if (request.target != "/2.0/folders?fields=id,type,name")
            KELVAST_FAKE_BOX_FAILURE() << "folder creation target: " << request.target;
        if (request.header("Content-Type") != "application/json")
            KELVAST_FAKE_BOX_FAILURE() << "folder creation without JSON content type";
        const json sent = json::parse(body, nullptr, false);
        if (sent.is_discarded() || !sent.contains("name") || !sent.contains("parent")) {
            KELVAST_FAKE_BOX_FAILURE() << "folder creation body: " << body;
            return Answer::error(400, "bad_request");
        }
        const std::string name = sent["name"].get<std::string>();
        const std::string parent = sent["parent"]["id"].get<std::string>();
        std::lock_guard lock(m_mutex);
        if (!m_nodes.count(parent))
            return Answer::error(404, "not_found");
        if (const std::optional<std::string> existing = taken(parent, name))
            return conflict(*existing, m_singleConflict);
        Node node;
        node.id = std::to_string(m_nextID++);
        node.type = "folder";
        node.name = name;
        node.parent = parent;
        m_children[parent].push_back(node.id);
        m_nodes[node.id] = node;
        return Answer::json(201, json{{"type", "folder"}, {"id", node.id}, {"name", name}}.dump());
    }

    Answer multipart(const Request& request, const std::vector<Part>& parts)
    {
        if (request.target != "/api/2.0/files/content?fields=id,type,name,size,sha1")
            KELVAST_FAKE_BOX_FAILURE() << "multipart target: " << request.target;
        const std::string type = request.header("Content-Type");
        if (type.rfind("multipart/form-data; boundary=kelvast-", 0) != 0
            || type.size() != std::string("multipart/form-data; boundary=kelvast-").size() + 36)
            KELVAST_FAKE_BOX_FAILURE() << "multipart content type: " << type;
        if (parts.size() != 2 || parts[0].name != "attributes" || !parts[0].filename.empty() || parts[1].name != "file"
            || parts[1].filename != "upload" || parts[1].contentType != "application/octet-stream") {
            KELVAST_FAKE_BOX_FAILURE() << "multipart parts are not attributes, then the file \"upload\"";
            return Answer::error(400, "bad_request");
        }
        const json attributes = json::parse(parts[0].content, nullptr, false);
        if (attributes.is_discarded() || !attributes.contains("name") || !attributes.contains("parent")) {
            KELVAST_FAKE_BOX_FAILURE() << "attributes: " << parts[0].content;
            return Answer::error(400, "bad_request");
        }
        const std::string& content = parts[1].content;
        const std::string sha1 = sha1Hex(content);
        if (request.header("Content-MD5") != sha1) {
            KELVAST_FAKE_BOX_FAILURE() << "Content-MD5 is not the SHA-1 of the content: "
                                       << request.header("Content-MD5");
            return Answer::error(400, "sha1_mismatch");
        }
        const std::string name = attributes["name"].get<std::string>();
        const std::string folder = attributes["parent"]["id"].get<std::string>();
        std::lock_guard lock(m_mutex);
        if (!m_nodes.count(folder))
            return Answer::error(404, "not_found");
        if (const std::optional<std::string> existing = taken(folder, name))
            return conflict(*existing, true);
        const std::string id = store(folder, name, m_keepsContent ? content : std::string(), content.size(), sha1);
        return Answer::json(201, json{{"total_count", 1}, {"entries", json::array({itemJSON(m_nodes.at(id))})}}.dump());
    }

    Answer createSession(const std::string& body)
    {
        const json sent = json::parse(body, nullptr, false);
        if (sent.is_discarded() || !sent.contains("folder_id") || !sent.contains("file_size")
            || !sent.contains("file_name")) {
            KELVAST_FAKE_BOX_FAILURE() << "session body: " << body;
            return Answer::error(400, "bad_request");
        }
        const std::string folder = sent["folder_id"].get<std::string>();
        const std::string name = sent["file_name"].get<std::string>();
        std::lock_guard lock(m_mutex);
        if (!m_nodes.count(folder))
            return Answer::error(404, "not_found");
        if (const std::optional<std::string> existing = taken(folder, name))
            return conflict(*existing, true);
        const std::string id = m_sessionPrefix + std::to_string(m_nextID++);
        Session& session = m_sessions[id];
        session.folder = folder;
        session.name = name;
        session.total = sent["file_size"].get<long long>();
        session.partSize = m_partSize;
        return Answer::json(201,
                            json{{"id", id},
                                 {"type", "upload_session"},
                                 {"part_size", m_partSize},
                                 {"total_parts", 0},
                                 {"num_parts_processed", 0}}
                                .dump());
    }

    Answer part(const Request& request, const std::string& body, const std::string& id)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_sessions.find(id);
        if (found == m_sessions.end())
            return Answer::error(404, "not_found");
        Session& session = found->second;
        if (request.target.find(QByteArray::fromStdString(id).toPercentEncoding().toStdString()) == std::string::npos) {
            KELVAST_FAKE_BOX_FAILURE() << "session id not percent-encoded: " << request.target;
        }
        const long long size = (long long)body.size();
        const long long step = session.partSize < 2 ? 1 : session.partSize;
        const long long expectedSize = std::min(step, session.total - session.received);
        const std::string range = "bytes " + std::to_string(session.received) + "-"
            + std::to_string(session.received + size - 1) + "/" + std::to_string(session.total);
        if (size == 0 || size != expectedSize || request.header("Content-Range") != range
            || request.header("Content-Length") != std::to_string(size)
            || request.header("Content-Type") != "application/octet-stream") {
            KELVAST_FAKE_BOX_FAILURE() << "part of " << size << " bytes with range " << request.header("Content-Range")
                                       << ", expected " << range;
            return Answer::error(416, "range_not_satisfiable");
        }
        const QByteArray partSha1 = Digest::hash(Digest::Algorithm::sha1, body.data(), body.size());
        if (request.header("Digest") != "sha=" + partSha1.toBase64().toStdString()) {
            KELVAST_FAKE_BOX_FAILURE() << "part digest: " << request.header("Digest");
            return Answer::error(412, "sha1_mismatch");
        }
        const json part{{"part_id", "P" + std::to_string(session.parts.size())},
                        {"offset", session.received},
                        {"size", size},
                        {"sha1", partSha1.toHex().toStdString()}};
        session.parts.push_back(part);
        session.digest.update(body.data(), body.size());
        if (m_keepsContent)
            session.content += body;
        session.received += size;
        return Answer::json(200, json{{"part", part}, {"note", "extra"}}.dump());
    }

    Answer commit(const Request& request, const std::string& body, const std::string& id)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_sessions.find(id);
        if (found == m_sessions.end())
            return Answer::error(404, "not_found");
        Session& session = found->second;
        const json sent = json::parse(body, nullptr, false);
        if (sent.is_discarded() || sent != json{{"parts", session.parts}} || body != sent.dump()) {
            KELVAST_FAKE_BOX_FAILURE() << "commit parts differ from those returned: " << body;
            return Answer::error(400, "invalid_parts");
        }
        const QByteArray whole = session.digest.finalize();
        if (request.header("Digest") != "sha=" + whole.toBase64().toStdString()
            || request.header("Content-Type") != "application/json") {
            KELVAST_FAKE_BOX_FAILURE() << "commit digest: " << request.header("Digest");
            return Answer::error(412, "sha1_mismatch");
        }
        if (session.received != session.total) {
            KELVAST_FAKE_BOX_FAILURE() << "commit before every byte arrived";
            return Answer::error(400, "incomplete");
        }
        const std::size_t attempt = session.commits++;
        if (attempt < m_commitAnswers.size())
            return Answer::json(m_commitAnswers[attempt], "");
        if (const std::optional<std::string> existing = taken(session.folder, session.name))
            return conflict(*existing, true);
        const std::string stored = store(session.folder, session.name, session.content, std::size_t(session.total),
                                         whole.toHex().toStdString());
        return Answer::json(201,
                            json{{"total_count", 1}, {"entries", json::array({itemJSON(m_nodes.at(stored))})}}.dump());
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;

    mutable std::mutex m_mutex;
    std::map<std::string, Node> m_nodes;
    std::map<std::string, std::vector<std::string>> m_children;
    std::map<std::string, Session> m_sessions;
    std::map<std::string, std::pair<int, int>> m_failing;
    std::vector<Request> m_log;
    std::vector<int> m_commitAnswers;
    std::function<std::optional<Answer>(const Request&)> m_intercept;
    std::string m_accountName = "Mara Lind";
    std::string m_accountLogin = "mara@example.com";
    std::string m_validToken = "token-1";
    std::string m_sessionPrefix = "S/+";
    std::chrono::milliseconds m_latency{0};
    std::size_t m_pageSize = 1000;
    long long m_partSize = 8388608;
    int m_nextID = 100;
    bool m_singleConflict = false;
    bool m_wrongSha1 = false;
    bool m_keepsContent = true;
};

} // namespace kelvast::test
