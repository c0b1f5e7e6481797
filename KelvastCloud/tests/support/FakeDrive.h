/*
 * Runs two local HTTP servers on their own threads and feeds their requests into one path: log it,
 * check the rules, offer it to the test's intercept, then answer it. Session-host requests go to
 * the chunk code; the others need the right bearer token and are then routed by method and path.
 * An upload starts as a session record, grows chunk by chunk, and becomes an item that queries and
 * lookups find once its last byte is in. Items, sessions, log and settings are shared by the
 * test's threads and the server threads behind one mutex that is not recursive, so code holding it
 * must not call a method that takes it.
 */
#pragma once

// A Google Drive (API version 3) on 127.0.0.1 with in-memory items, for the
// Google Drive client's tests and benchmarks. The API ("/drive/v3") and the
// session start ("/upload/drive/v3") are on one port; the resumable session
// addresses it hands out are on a second one, as Google's are on their own
// host.
//
// Items have parents, a MIME type, a trash flag, a decimal "size" and an MD5
// computed here over the bytes stored. Queries are parsed as the client
// writes them ("'<id>' in parents and trashed = false", then "name = '…'"
// and "mimeType = '…'"), with the literals unquoted.
//
// It fails the running test on any PATCH, PUT or DELETE of an item, on an
// "Authorization" header reaching the session host, on a chunk before the
// last that is no multiple of 262,144 bytes or does not start where the
// previous one ended, and on a query that is not percent-encoded with the
// unreserved characters only.
//
// Outside a test (the benchmarks) define KELVAST_FAKE_DRIVE_WITHOUT_GTEST
// before including it: a broken rule is then reported on stderr.

#include "core/Digest.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#ifdef KELVAST_FAKE_DRIVE_WITHOUT_GTEST
#include <iostream>
#define KELVAST_FAKE_DRIVE_FAILURE() std::cerr << "\n" << __FILE__ << ":" << __LINE__ << ": "
#else
#include <gtest/gtest.h>
// Used as a stream, so the text follows with <<. Neither variant returns or throws: the code after
// a reported failure still runs, and a handler that wants to refuse the request must return an
// error answer itself.
#define KELVAST_FAKE_DRIVE_FAILURE() ADD_FAILURE()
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

class FakeDrive {
public:
    using json = nlohmann::json;
    static constexpr std::size_t chunkUnit = 262144;
    static std::string folderType() { return "application/vnd.google-apps.folder"; }

    struct Answer {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;

        static Answer json(int status, std::string body) { return {status, std::move(body), {}}; }
        /// A Google error body with one reason.
        static Answer error(int status, const std::string& reason)
        {
            // The type is spelled nlohmann::json because plain "json" names the static function
            // above inside this struct. For error(404, "notFound") the body holds "code" 404 and
            // an "errors" array with one entry whose "reason" is "notFound".
            return {status,
                    nlohmann::json{{"error",
                                    {{"code", status},
                                     {"message", "Fehler"},
                                     {"errors", nlohmann::json::array({{{"reason", reason}, {"domain", "global"}}})}}}}
                        .dump(),
                    {}};
        }
    };

    struct Request {
        std::string method;
        // The raw request target, still percent-encoded and with its query. The encoding checks
        // need it, because "path" has already been decoded by httplib.
        std::string target;
        std::string path;
        httplib::Headers headers;
        // Left empty for bodies above 65,536 bytes, so an empty text here does not mean an empty
        // request; bodySize has the true length.
        std::string body;
        std::size_t bodySize = 0;
        /// True for the session host.
        bool session = false;

        // Gives an empty string both for a missing header and for one without a value; hasHeader()
        // tells the two apart.
        std::string header(const std::string& name) const
        {
            const auto found = headers.find(name);
            return found == headers.end() ? std::string() : found->second;
        }
        bool hasHeader(const std::string& name) const { return headers.find(name) != headers.end(); }
    };

    struct Item {
        std::string id;
        std::string name;
        std::string mimeType;
        std::string parent;
        std::string content;
        bool trashed = false;
        bool withoutSize = false;
        bool withoutMD5 = false;
        /// Reported instead of the computed MD5 when set.
        std::optional<std::string> reportedMD5;
        /// The size when the content is not kept.
        std::optional<std::size_t> storedSize;
    };

    /// A query as the client writes it.
    struct Query {
        std::string parent;
        std::optional<std::string> name;
        std::optional<std::string> mimeType;
    };

    FakeDrive()
    {
        for (httplib::Server* server : {&m_server, &m_sessionServer}) {
            // The count is high enough that a long benchmark run keeps its connection, while a
            // connection idle for one second is dropped.
            server->set_keep_alive_max_count(1000000);
            server->set_keep_alive_timeout(1);
            // Without this, small answers could wait for Nagle's algorithm and distort measured
            // times.
            server->set_tcp_nodelay(true);
            // 2^34 bytes, that is 16 GiB, so httplib's own limit does not reject large bodies
            // first.
            server->set_payload_max_length(std::size_t(1) << 34);
        }
        // Builds the handler for methods whose body is read in pieces through a content reader.
        // The flag tells serve() which of the two servers the request came in on.
        const auto handler = [this](bool session) {
            return [this, session](const httplib::Request& request, httplib::Response& response,
                                   const httplib::ContentReader& reader) {
                std::string body;
                // The sink swallows a body of whatever size without storing it. It answers before
                // serve(), so such a request is neither logged nor checked against the rules, the
                // token or the intercept.
                if (request.path == sinkPath()) {
                    std::size_t received = 0;
                    reader([&received](const char*, std::size_t length) {
                        received += length;
                        return true;
                    });
                    response.status = 200;
                    response.set_content("{}", "application/json; charset=utf-8");
                    return;
                }
                reader([&body](const char* data, std::size_t length) {
                    body.append(data, length);
                    return true;
                });
                serve(request, response, body, session);
            };
        };
        // For methods registered without a content reader; httplib has then put the body into the
        // request already.
        const auto plain = [this](bool session) {
            return [this, session](const httplib::Request& request, httplib::Response& response) {
                serve(request, response, request.body, session);
            };
        };
        m_server.Get(".*", plain(false));
        // DELETE, PUT and PATCH are registered on the API server although the rules forbid them
        // for items: the request has to reach serve() to be logged and to fail the test, instead
        // of getting httplib's own 404.
        m_server.Delete(".*", plain(false));
        m_server.Post(".*", handler(false));
        m_server.Put(".*", handler(false));
        m_server.Patch(".*", handler(false));
        m_sessionServer.Put(".*", handler(true));
        m_sessionServer.Post(".*", handler(true));
        m_sessionServer.Get(".*", plain(true));
        // Both ports are bound before the threads start, so the port numbers are final before a
        // handler can read them, for example when a session address is built.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_sessionPort = m_sessionServer.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        m_sessionThread = std::thread([this] { m_sessionServer.listen_after_bind(); });
        // Waits until both accept loops run, so that even a drive destroyed at once has running
        // servers for stop() to end.
        while (!m_server.is_running() || !m_sessionServer.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The root goes into m_items but not into m_order. Queries can therefore name it as a
        // parent, and itemCount() counts it, yet list() and named() never return it as a child.
        Item root;
        root.id = "root";
        root.name = "Meine Ablage";
        root.mimeType = folderType();
        m_items["root"] = root;
    }
    ~FakeDrive()
    {
        // Stop first, then join: the handlers use this object's members, which must outlive both
        // threads, and a std::thread destroyed while joinable ends the program.
        m_server.stop();
        m_sessionServer.stop();
        if (m_thread.joinable())
            m_thread.join();
        if (m_sessionThread.joinable())
            m_sessionThread.join();
    }
    FakeDrive(const FakeDrive&) = delete;
    FakeDrive& operator=(const FakeDrive&) = delete;

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::string sessionOrigin() const { return "http://127.0.0.1:" + std::to_string(m_sessionPort); }
    QString apiURL() const { return QString::fromStdString(origin() + "/drive/v3"); }
    QString uploadURL() const { return QString::fromStdString(origin() + "/upload/drive/v3"); }
    static QString webURL() { return QStringLiteral("https://drive.google.example"); }
    static std::string sinkPath() { return "/sink"; }

    static std::string md5Hex(const std::string& bytes)
    {
        return Digest::hash(Digest::Algorithm::md5, bytes.data(), bytes.size()).toHex().toStdString();
    }

    // The items.
    std::string addFolder(const std::string& parent, const std::string& name)
    {
        Item item;
        item.name = name;
        item.parent = parent;
        item.mimeType = folderType();
        return addItem(std::move(item));
    }
    std::string addFile(const std::string& parent, const std::string& name, const std::string& content)
    {
        Item item;
        item.name = name;
        item.parent = parent;
        item.mimeType = "image/jpeg";
        item.content = content;
        return addItem(std::move(item));
    }
    // Keeps an id the caller has set and makes one such as "F/100+x" otherwise. The slash and the
    // plus are there to be encoded: a client that puts the id into an address unchanged is caught
    // by lookup(). Takes the lock, so it cannot be called with the lock held.
    std::string addItem(Item item)
    {
        std::lock_guard lock(m_mutex);
        if (item.id.empty())
            item.id = "F/" + std::to_string(m_nextID++) + "+x";
        m_order.push_back(item.id);
        m_items[item.id] = item;
        return item.id;
    }
    // Returns a copy, so the result stays valid and unchanged while server threads go on adding
    // items.
    std::optional<Item> item(const std::string& id) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_items.find(id);
        return found == m_items.end() ? std::nullopt : std::optional(found->second);
    }
    /// The children of that exact name, in order.
    std::vector<Item> named(const std::string& parent, const std::string& name) const
    {
        std::lock_guard lock(m_mutex);
        // Names need not be unique within a parent, so several items can come back. Trashed ones
        // are included, unlike in the answers of list().
        std::vector<Item> found;
        for (const std::string& id : m_order)
            if (m_items.at(id).parent == parent && m_items.at(id).name == name)
                found.push_back(m_items.at(id));
        return found;
    }
    /// Every file (not a folder) by its path below the root, with its content.
    std::map<std::string, std::string> files() const
    {
        std::lock_guard lock(m_mutex);
        std::map<std::string, std::string> found;
        // Goes by id, not by creation. Two files with the same path share one entry, and the one
        // whose id sorts last wins; named() shows such duplicates.
        for (const auto& [id, item] : m_items) {
            if (item.mimeType == folderType() || id == "root")
                continue;
            std::string path = item.name;
            // Climbs from the parent to the root and puts each folder's name in front: "a.jpg" in
            // "Jan" in "2024" becomes "Jan/a.jpg", then "2024/Jan/a.jpg". Each parent id on the
            // way must exist, because at() throws otherwise.
            for (std::string up = item.parent; up != "root" && !up.empty(); up = m_items.at(up).parent)
                path = m_items.at(up).name + "/" + path;
            found[path] = item.content;
        }
        return found;
    }
    std::size_t itemCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_items.size();
    }

    // Behaviour.
    void setPageSize(std::size_t size)
    {
        // The size must be at least 1, since a page of 0 items would hand out the same offset
        // again and again. It only cuts the answers shorter; the client is still expected to ask
        // for 1000.
        locked([&] { m_pageSize = size; });
    }
    void setAccount(std::string name, std::string email)
    {
        // An empty name or email leaves that field out of the "about" answer altogether.
        locked([&] {
            m_accountName = std::move(name);
            m_accountEmail = std::move(email);
        });
    }
    /// Uploads are stored with one byte more (the MD5 is of what is stored).
    void setStoresWrongBytes(bool wrong)
    {
        // The stored size is one larger as well, so a client can notice the damage by either
        // value.
        locked([&] { m_wrongBytes = wrong; });
    }
    /// The final answer of a session, and with `lookupToo` the status lookup, leave out "md5Checksum".
    void setAnswersWithoutMD5(bool without, bool lookupToo)
    {
        locked([&] {
            m_finalWithoutMD5 = without;
            m_lookupWithoutMD5 = lookupToo;
        });
    }
    /// The first chunk of each session is kept short by `bytes` (its 308 says so in "Range"); a
    /// later chunk that does not start there is answered 400.
    void setKeepsFirstChunkShort(std::size_t bytes)
    {
        locked([&] { m_shortBy = bytes; });
    }
    void setKeepsContent(bool keeps)
    {
        // Off, uploads leave their items' content empty but still report the size and MD5 of the
        // bytes received, which keeps memory flat for large files. Files added with addFile() are
        // not affected.
        locked([&] { m_keepsContent = keeps; });
    }
    /// A pause before each query answer.
    void setLatency(std::chrono::milliseconds latency)
    {
        // Applies to file queries only, not to lookups, folder creation or uploads.
        locked([&] { m_latency = latency; });
    }
    void setValidToken(std::string token)
    {
        // Requests to the API with the earlier token are answered 401 from then on, which is how a
        // test can play an expired token.
        locked([&] { m_validToken = std::move(token); });
    }
    /// Answers a request instead of the items when it gives an answer.
    void setIntercept(std::function<std::optional<Answer>(const Request&)> intercept)
    {
        // The function runs on a server thread after the request was logged and passed the rules,
        // but before the token check, and for both servers. It is called without the lock, so it
        // may use this object's methods, and it may run for several requests at once. Returning no
        // answer lets the request go on as usual.
        locked([&] { m_intercept = std::move(intercept); });
    }

    std::vector<Request> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_log;
    }
    std::vector<Request> requests(const std::string& method, const std::string& part) const
    {
        // Takes no lock itself, as requests() does so and hands over a copy. The part is looked
        // for in the decoded path only, so text from the query string is not found.
        std::vector<Request> found;
        for (const Request& request : requests())
            if (request.method == method && request.path.find(part) != std::string::npos)
                found.push_back(request);
        return found;
    }
    /// The chunk PUTs to the session host.
    std::vector<Request> chunks() const
    {
        // Requests that were refused or answered by the intercept are in here too, because logging
        // comes first.
        std::vector<Request> found;
        for (const Request& request : requests())
            if (request.session)
                found.push_back(request);
        return found;
    }
    void clearLog()
    {
        locked([&] { m_log.clear(); });
    }

    /// The query parameter `key` of a target, decoded.
    static std::string queryValue(const std::string& target, const std::string& key)
    {
        // Gives the first match, and an empty string both when the key is missing and when its
        // value is empty. Only percent escapes are decoded: a "+" stays a plus and does not become
        // a space.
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
    /// Reads a query as the client writes it; none when it is another.
    static std::optional<Query> parseQuery(const std::string& q)
    {
        // The read position shared by the two helpers below. Each moves it past what it has
        // accepted, so the parser is a plain sequence of steps from left to right.
        std::size_t at = 0;
        // Reads one quoted text and drops the quotes. A backslash makes the next character
        // literal, so 'It\'s' gives It's and '\\' gives a single backslash. A text without its
        // closing quote gives nothing.
        const auto literal = [&]() -> std::optional<std::string> {
            if (at >= q.size() || q[at] != '\'')
                return std::nullopt;
            std::string text;
            for (++at; at < q.size(); ++at) {
                if (q[at] == '\\' && at + 1 < q.size()) {
                    text.push_back(q[++at]);
                    continue;
                }
                if (q[at] == '\'') {
                    ++at;
                    return text;
                }
                text.push_back(q[at]);
            }
            return std::nullopt;
        };
        // Compares exactly, spaces and letter case included, and leaves the position alone when
        // the text differs.
        const auto word = [&](const std::string& expected) {
            if (q.compare(at, expected.size(), expected) != 0)
                return false;
            at += expected.size();
            return true;
        };
        Query query;
        const std::optional<std::string> parent = literal();
        if (!parent || !word(" in parents and trashed = false"))
            return std::nullopt;
        query.parent = *parent;
        // The query may end after the parent, after the name or after the MIME type. The order is
        // fixed, so a MIME type without a name before it is no valid query.
        if (at == q.size())
            return query;
        if (!word(" and name = "))
            return std::nullopt;
        query.name = literal();
        if (!query.name)
            return std::nullopt;
        if (at == q.size())
            return query;
        if (!word(" and mimeType = "))
            return std::nullopt;
        query.mimeType = literal();
        // Text left over after the last literal makes the whole query invalid.
        if (!query.mimeType || at != q.size())
            return std::nullopt;
        return query;
    }

private:
    // An upload under way. "received" is both the number of bytes taken so far and the position at
    // which the next chunk has to start; the MD5 is carried along so that it does not depend on
    // the content being kept.
    struct Session {
        std::string name;
        std::string parent;
        std::size_t total = 0;
        std::size_t received = 0;
        std::string content;
        Digest md5{Digest::Algorithm::md5};
    };

    // Runs the function with the lock held. It must not call a method that locks, because the
    // thread would then wait for itself.
    template <typename F> void locked(F f)
    {
        std::lock_guard lock(m_mutex);
        f();
    }

    // Does not lock, since its callers already hold the mutex. Without the MD5 flag the checksum
    // is left out whatever the item says.
    json fileJSON(const Item& item, bool withMD5 = true) const
    {
        json file{{"kind", "drive#file"}, {"id", item.id}, {"name", item.name}, {"mimeType", item.mimeType}};
        // Google's own types, folders among them, have no bytes to download and so report neither
        // size nor MD5.
        const bool native = item.mimeType.rfind("application/vnd.google-apps.", 0) == 0;
        if (!native && !item.withoutSize)
            file["size"] = std::to_string(item.storedSize.value_or(item.content.size()));
        if (!native && !item.withoutMD5 && withMD5)
            file["md5Checksum"] = item.reportedMD5.value_or(md5Hex(item.content));
        return file;
    }

    Request logged(const httplib::Request& incoming, const std::string& body, bool session)
    {
        Request request;
        request.method = incoming.method;
        request.target = incoming.target;
        request.path = incoming.path;
        request.headers = incoming.headers;
        request.bodySize = body.size();
        request.session = session;
        // Keeps the log small when large chunks are uploaded. The handlers get the full body as a
        // separate argument for this reason and must not read it from the logged request.
        if (body.size() <= 65536)
            request.body = body;
        std::lock_guard lock(m_mutex);
        m_log.push_back(request);
        return request;
    }

    static std::string strictlyEncoded(const std::string& text)
    {
        return QByteArray::fromStdString(text).toPercentEncoding().toStdString();
    }
    /// A reason why the request breaks the rules; empty when it keeps them.
    static std::string broken(const Request& request)
    {
        // The session rules come first because a PUT is the expected method there, while the same
        // method on the API server is a broken rule. An empty "Authorization" header counts as
        // well.
        if (request.session) {
            if (request.hasHeader("Authorization"))
                return "Authorization reached the session host";
            if (request.method != "PUT")
                return request.method + " on the session host";
            return {};
        }
        if (request.method == "PUT" || request.method == "PATCH" || request.method == "DELETE")
            return request.method + " " + request.target;
        // A file query is form-encoded whole: only unreserved characters stay as they are.
        const auto question = request.target.find('?');
        // Only the file query is held to this strict form. The "fields" of the other requests may
        // carry plain commas and brackets.
        if (request.method == "GET" && request.path == "/drive/v3/files" && question != std::string::npos) {
            const std::string& t = request.target;
            std::size_t at = question + 1;
            while (at <= t.size()) {
                const auto end = std::min(t.find('&', at), t.size());
                const std::string pair = t.substr(at, end - at);
                const auto equals = pair.find('=');
                const std::string raw = equals == std::string::npos ? pair : pair.substr(equals + 1);
                const std::string decoded =
                    QByteArray::fromPercentEncoding(QByteArray::fromStdString(raw)).toStdString();
                // Decoding and encoding again must give back the same text. "a+b" fails because it
                // comes back as "a%2Bb", and "%2f" fails because Qt writes "%2F". A part without
                // "=" fails too, including the empty one after a trailing "&".
                if (equals == std::string::npos || strictlyEncoded(decoded) != raw)
                    return "query value not encoded with the unreserved set: " + pair;
                at = end + 1;
            }
        }
        return {};
    }

    void respond(const Answer& answer, httplib::Response& response)
    {
        response.status = answer.status;
        for (const auto& [name, value] : answer.headers)
            response.set_header(name, value);
        response.set_content(answer.body, "application/json; charset=UTF-8");
    }

    void serve(const httplib::Request& incoming, httplib::Response& response, const std::string& body, bool session)
    {
        // Logged before the checks, so a test can also look at requests that were refused.
        const Request request = logged(incoming, body, session);
        if (const std::string why = broken(request); !why.empty()) {
            KELVAST_FAKE_DRIVE_FAILURE() << "The fake Drive got a request against its rules: " << why;
            respond(Answer::error(400, "refusedByTheTest"), response);
            return;
        }
        std::function<std::optional<Answer>(const Request&)> intercept;
        std::string token;
        {
            // Copies the two settings and lets go of the lock, because the intercept may call back
            // into this object and the handlers below take the lock themselves.
            std::lock_guard lock(m_mutex);
            intercept = m_intercept;
            token = m_validToken;
        }
        if (intercept)
            if (std::optional<Answer> answer = intercept(request)) {
                respond(*answer, response);
                return;
            }
        // Must come before the token check: the session host accepts no "Authorization" header,
        // and the upload id in the address is what identifies the upload.
        if (session) {
            respond(chunk(request, body), response);
            return;
        }
        if (request.header("Authorization") != "Bearer " + token) {
            respond(Answer::error(401, "authError"), response);
            return;
        }
        respond(route(request, body), response);
    }

    Answer route(const Request& request, const std::string& body)
    {
        const std::string& path = request.path;
        if (request.method == "GET" && path == "/drive/v3/about") {
            // A wrong "fields" value is reported as a failure, but the answer is still given.
            if (queryValue(request.target, "fields") != "user(displayName,emailAddress)")
                KELVAST_FAKE_DRIVE_FAILURE() << "about fields: " << request.target;
            std::lock_guard lock(m_mutex);
            json user = json::object();
            if (!m_accountName.empty())
                user["displayName"] = m_accountName;
            if (!m_accountEmail.empty())
                user["emailAddress"] = m_accountEmail;
            return Answer::json(200, json{{"user", user}}.dump());
        }
        if (request.method == "GET" && path == "/drive/v3/files")
            return list(request);
        // The same path as the query above; only the method tells creating a folder from listing.
        if (request.method == "POST" && path == "/drive/v3/files")
            return createFolder(request, body);
        // The path is already decoded, so an id with a slash arrives as "/drive/v3/files/F/100+x".
        // Everything after the prefix is taken as the id, not just the next segment.
        if (request.method == "GET" && path.rfind("/drive/v3/files/", 0) == 0)
            return lookup(request, path.substr(std::string("/drive/v3/files/").size()));
        if (request.method == "POST" && path == "/upload/drive/v3/files")
            return startSession(request, body);
        return Answer::error(404, "notFound");
    }

    Answer list(const Request& request)
    {
        std::chrono::milliseconds latency;
        {
            std::lock_guard lock(m_mutex);
            latency = m_latency;
        }
        // Sleeps without the lock, so queries sent in parallel wait side by side and a benchmark
        // sees the gain from parallel requests.
        if (latency.count() > 0)
            std::this_thread::sleep_for(latency);
        // The last condition demands that "q" is the first parameter.
        if (queryValue(request.target, "pageSize") != "1000"
            || queryValue(request.target, "fields") != "nextPageToken,files(id,name,mimeType,size,md5Checksum)"
            || request.target.find("/drive/v3/files?q=") != 0)
            KELVAST_FAKE_DRIVE_FAILURE() << "files query items: " << request.target;
        const std::optional<Query> query = parseQuery(queryValue(request.target, "q"));
        if (!query) {
            KELVAST_FAKE_DRIVE_FAILURE() << "query not as the client writes it: " << queryValue(request.target, "q");
            return Answer::error(400, "invalidQuery");
        }
        const std::string token = queryValue(request.target, "pageToken");
        std::lock_guard lock(m_mutex);
        const auto parent = m_items.find(query->parent);
        if (parent == m_items.end())
            return Answer::error(404, "notFound");
        // Filters the whole list anew for each page. Walking m_order keeps the order the same
        // between pages, and items added meanwhile come at the end, so an offset handed out
        // earlier still points to the same place.
        std::vector<std::string> matching;
        for (const std::string& id : m_order) {
            const Item& item = m_items.at(id);
            if (item.parent != query->parent || item.trashed)
                continue;
            if (query->name && item.name != *query->name)
                continue;
            if (query->mimeType && item.mimeType != *query->mimeType)
                continue;
            matching.push_back(id);
        }
        std::size_t offset = 0;
        // The offset is what follows the first slash of the token: "t+ '/1000" gives 1000. A
        // request without a token starts at 0.
        if (!token.empty())
            offset = std::stoul(token.substr(token.find('/') + 1));
        // With 5 matches and a page size of 2, the pages cover 0 to 1, 2 to 3 and 4. The first two
        // carry tokens ending in 2 and 4; the last has none, which tells the client to stop.
        const std::size_t end = std::min(matching.size(), offset + m_pageSize);
        json files = json::array();
        for (std::size_t i = offset; i < end; ++i)
            files.push_back(fileJSON(m_items.at(matching[i])));
        json page{{"kind", "drive#fileList"}, {"files", files}};
        // Plus, space, quote and slash are in the token on purpose: a client that sends it back
        // without encoding it breaks the query rule.
        if (end < matching.size())
            page["nextPageToken"] = "t+ '/" + std::to_string(end);
        return Answer::json(200, page.dump());
    }

    Answer createFolder(const Request& request, const std::string& body)
    {
        if (request.target != "/drive/v3/files?fields=id" || request.header("Content-Type") != "application/json")
            KELVAST_FAKE_DRIVE_FAILURE() << "folder creation: " << request.target;
        // With exceptions turned off, a body that is no JSON gives a discarded value, which the
        // next test catches.
        const json sent = json::parse(body, nullptr, false);
        if (sent.is_discarded() || sent.value("mimeType", "") != folderType() || !sent.contains("parents")
            || sent["parents"].size() != 1) {
            KELVAST_FAKE_DRIVE_FAILURE() << "folder creation body: " << body;
            return Answer::error(400, "badRequest");
        }
        Item item;
        item.name = sent.value("name", "");
        item.parent = sent["parents"][0].get<std::string>();
        item.mimeType = folderType();
        // item() and addItem() each take the lock for themselves, which is why this function must
        // not hold it.
        if (!this->item(item.parent))
            return Answer::error(404, "notFound");
        const std::string id = addItem(item);
        return Answer::json(200, json{{"id", id}}.dump());
    }

    Answer lookup(const Request& request, const std::string& id)
    {
        if (queryValue(request.target, "fields") != "id,name,size,md5Checksum")
            KELVAST_FAKE_DRIVE_FAILURE() << "lookup fields: " << request.target;
        // The path was decoded on arrival, so only the raw target shows whether the client encoded
        // the id: "F/100+x" has to appear as "F%2F100%2Bx".
        if (request.target.find(strictlyEncoded(id)) == std::string::npos)
            KELVAST_FAKE_DRIVE_FAILURE() << "file id not percent-encoded: " << request.target;
        std::lock_guard lock(m_mutex);
        const auto found = m_items.find(id);
        if (found == m_items.end())
            return Answer::error(404, "notFound");
        // Trashed items are found here, although queries leave them out.
        return Answer::json(200, fileJSON(found->second, !m_lookupWithoutMD5).dump());
    }

    Answer startSession(const Request& request, const std::string& body)
    {
        if (request.target != "/upload/drive/v3/files?uploadType=resumable&fields=id,name,size,md5Checksum"
            || request.header("Content-Type") != "application/json; charset=UTF-8"
            || request.header("X-Upload-Content-Type") != "application/octet-stream")
            KELVAST_FAKE_DRIVE_FAILURE() << "session start: " << request.target;
        const json sent = json::parse(body, nullptr, false);
        // Exactly "name" and "parents" are allowed, with a single parent; a further field is
        // refused.
        if (sent.is_discarded() || !sent.contains("name") || !sent.contains("parents") || sent["parents"].size() != 1
            || sent.size() != 2) {
            KELVAST_FAKE_DRIVE_FAILURE() << "session metadata: " << body;
            return Answer::error(400, "badRequest");
        }
        std::lock_guard lock(m_mutex);
        // Sessions and items draw from the same counter, so an upload started as 100 can end as
        // item "F/101+x".
        const std::string id = std::to_string(m_nextID++);
        Session& session = m_sessions[id];
        session.name = sent["name"].get<std::string>();
        session.parent = sent["parents"][0].get<std::string>();
        // The size announced here decides later which chunk is the last one, so the header has to
        // hold a number.
        session.total = std::stoull(request.header("X-Upload-Content-Length"));
        Answer answer = Answer::json(200, "");
        // The address points to the second port, which makes the client change hosts and shows
        // whether it wrongly takes its token along.
        answer.headers.emplace_back("Location",
                                    sessionOrigin()
                                        + "/upload/drive/v3/files?uploadType=resumable"
                                          "&upload_id=geheim-"
                                        + id);
        return answer;
    }

    Answer chunk(const Request& request, const std::string& body)
    {
        const std::string id = queryValue(request.target, "upload_id").substr(std::string("geheim-").size());
        // Held to the end, so chunks are handled one at a time. That is also why the finished item
        // is stored directly below and not through addItem(), which would lock again.
        std::lock_guard lock(m_mutex);
        const auto found = m_sessions.find(id);
        if (found == m_sessions.end())
            return Answer::error(404, "notFound");
        Session& session = found->second;
        const std::string range = request.header("Content-Range");
        if (request.header("Content-Length") != std::to_string(body.size()))
            KELVAST_FAKE_DRIVE_FAILURE() << "Content-Length " << request.header("Content-Length") << " for "
                                         << body.size() << " bytes";
        if (session.total == 0) {
            if (range != "bytes */0" || !body.empty())
                KELVAST_FAKE_DRIVE_FAILURE() << "empty file sent with range " << range;
        } else {
            // For 300,000 bytes the client sends "bytes 0-262143/300000" and then "bytes
            // 262144-299999/300000" with the remaining 37,856 bytes. An empty body has no such
            // range and is refused below.
            const std::string expected = "bytes " + std::to_string(session.received) + "-"
                + std::to_string(session.received + body.size() - 1) + "/" + std::to_string(session.total);
            if (body.empty() || range != expected) {
                // With short keeping switched on, a chunk starting at the wrong place is a case
                // the test provokes, so it gets the 400 without failing the test.
                if (m_shortBy == 0)
                    KELVAST_FAKE_DRIVE_FAILURE() << "chunk range " << range << ", expected " << expected;
                return Answer::error(400, "badContentRange");
            }
            // The last chunk may have any length, so only those that leave the file incomplete are
            // checked.
            if (session.received + body.size() < session.total && body.size() % chunkUnit != 0)
                KELVAST_FAKE_DRIVE_FAILURE() << "a chunk before the last of " << body.size() << " bytes";
        }
        std::string kept = body;
        // Drops the tail of the first chunk only, and only if something is left. With 100 bytes
        // short, a chunk of 262,144 leaves 262,044 stored, the answer says "bytes=0-262043", and
        // the next chunk has to start at 262,044.
        if (m_shortBy > 0 && session.received == 0 && kept.size() > m_shortBy)
            kept.resize(kept.size() - m_shortBy);
        // Only the bytes kept go into the MD5. The dropped tail is sent again by the client and
        // would otherwise count twice.
        session.md5.update(kept.data(), kept.size());
        if (m_keepsContent)
            session.content += kept;
        session.received += kept.size();
        if (session.received < session.total) {
            // 308 is how the resumable protocol asks for more. The end in "Range" is inclusive,
            // hence the minus one.
            Answer more = Answer::json(308, "");
            more.headers.emplace_back("Range", "bytes=0-" + std::to_string(session.received - 1));
            return more;
        }
        if (session.received > session.total)
            return Answer::error(400, "tooMuch");
        Item item;
        item.id = "F/" + std::to_string(m_nextID++) + "+x";
        item.name = session.name;
        item.parent = session.parent;
        item.mimeType = "application/octet-stream";
        std::string content = std::move(session.content);
        std::string md5 = session.md5.finalize().toHex().toStdString();
        // The sum carried along does not cover the added byte, so it is taken again over the
        // longer content.
        if (m_wrongBytes) {
            content.push_back('!');
            md5 = md5Hex(content);
        }
        item.reportedMD5 = md5;
        item.storedSize = session.total + (m_wrongBytes ? 1 : 0);
        item.content = std::move(content);
        // The session reference is dead after this, so its name, size, content and MD5 are all
        // taken out above. A further chunk for this upload is answered 404.
        m_sessions.erase(found);
        m_order.push_back(item.id);
        m_items[item.id] = item;
        return Answer::json(200, fileJSON(item, !m_finalWithoutMD5).dump());
    }

    httplib::Server m_server;
    httplib::Server m_sessionServer;
    std::thread m_thread;
    std::thread m_sessionThread;
    int m_port = 0;
    int m_sessionPort = 0;

    // Guards the members below it. The ports above need no lock because they are set before the
    // server threads start.
    mutable std::mutex m_mutex;
    std::map<std::string, Item> m_items;
    // The ids in the order they were added. The map sorts ids as text, where "F/1000+x" comes
    // before "F/999+x", so it cannot give that order. Each id in here must have its entry in
    // m_items, as the readers use at().
    std::vector<std::string> m_order;
    std::map<std::string, Session> m_sessions;
    std::vector<Request> m_log;
    std::function<std::optional<Answer>(const Request&)> m_intercept;
    std::string m_accountName = "Mara Lind";
    std::string m_accountEmail = "mara@example.com";
    std::string m_validToken = "token-1";
    std::chrono::milliseconds m_latency{0};
    std::size_t m_pageSize = 1000;
    int m_nextID = 100;
    bool m_wrongBytes = false;
    bool m_finalWithoutMD5 = false;
    bool m_lookupWithoutMD5 = false;
    bool m_keepsContent = true;
    std::size_t m_shortBy = 0;
};

} // namespace kelvast::test
