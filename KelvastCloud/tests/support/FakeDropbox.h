/*
 * Runs an HTTP server on its own thread and answers from maps that the test fills and inspects
 * through the public methods. A request is logged first, then held against the rules, then offered
 * to the test's intercept, then checked for its token, and only then routed to an endpoint
 * handler. The handlers work on one tree of nodes keyed by lower-case path, plus upload sessions
 * and listing snapshots that are named by generated ids. One mutex guards all of that state,
 * because test thread and server threads touch it at the same time.
 */
#pragma once

// A Dropbox (API version 2) app folder on 127.0.0.1, in memory, for the
// Dropbox client's tests and benchmarks. One server answers both bases:
// RPC and content endpoints alike live under "/2".
//
// Paths are case-insensitive and case-preserving, as Dropbox's are. Files
// keep their bytes; their content hash (SHA-256 over the SHA-256 digests of
// 4 MiB blocks) is computed here over what was stored. Listings come in
// pages of a configurable size with cursors; upload sessions check every
// offset and answer a wrong one 409 "incorrect_offset".
//
// It fails the running test on any request that could overwrite, rename or
// delete, and on any header argument that is not exactly the sorted, compact,
// pure-ASCII JSON the client must send: an upload asking for "overwrite" or
// "update", "autorename" true or "strict_conflict" false; a "Dropbox-API-Arg"
// with a non-ASCII byte or that is no JSON; a session chunk that is not a
// whole multiple of 4 MiB but is followed by another.
//
// Outside a test (the benchmarks) define KELVAST_FAKE_DROPBOX_WITHOUT_GTEST
// before including it: a broken rule is then reported on stderr.

#include "core/Digest.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#ifdef KELVAST_FAKE_DROPBOX_WITHOUT_GTEST
#include <iostream>
// Expands to an expression that takes further << operands, as ADD_FAILURE() does, so the call
// sites read the same in both builds. The leading newline starts a fresh line, since the messages
// do not end with one.
#define KELVAST_FAKE_DROPBOX_FAILURE() std::cerr << "\n" << __FILE__ << ":" << __LINE__ << ": "
#else
#include <gtest/gtest.h>
// ADD_FAILURE is non-fatal and does not return from the calling function, so it can stand in
// handlers that return an Answer. A handler that reports with it goes on unless it returns by
// itself.
#define KELVAST_FAKE_DROPBOX_FAILURE() ADD_FAILURE()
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

// Neither copyable nor assignable: the server's handlers capture `this`, so the object must stay
// where it was built until the destructor has joined the thread.
class FakeDropbox {
public:
    using json = nlohmann::json;
    static constexpr std::size_t blockSize = 4194304;

    // What a handler or an intercept gives back; respond() turns it into the HTTP response. The
    // defaults make an empty 200.
    struct Answer {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;

        static Answer json(int status, std::string body) { return {status, std::move(body), {}}; }
        /// A Dropbox error body with its "error_summary".
        static Answer error(int status, const std::string& summary)
        {
            // The type is spelled out in full because inside Answer the plain name `json` means
            // the static function above.
            return {status, nlohmann::json{{"error_summary", summary}, {"error", {{".tag", "other"}}}}.dump(), {}};
        }
    };

    // A copy of one incoming request, kept in the log and handed to the intercept. It holds no
    // reference into httplib, so it stays valid after the response has gone out.
    struct Request {
        std::string method;
        std::string path;
        httplib::Headers headers;
        /// The body when it is up to 64 KiB, else empty.
        std::string body;
        // Counts the whole body even when `body` was left empty for its size, so tests can still
        // check the lengths of large chunks.
        std::size_t bodySize = 0;

        std::string header(const std::string& name) const
        {
            // httplib compares header names without regard to case, so "content-type" finds
            // "Content-Type". A missing header reads as an empty string; hasHeader() tells the two
            // apart.
            const auto found = headers.find(name);
            return found == headers.end() ? std::string() : found->second;
        }
        /// "Dropbox-API-Arg" of a content request, or the body of an RPC request, as JSON.
        json argument() const
        {
            const std::string text = hasHeader("Dropbox-API-Arg") ? header("Dropbox-API-Arg") : body;
            // With exceptions switched off, text that does not parse gives a discarded value,
            // which callers must test with is_discarded(). An RPC body too large for the log is
            // empty here and so comes out as discarded too.
            return json::parse(text, nullptr, false);
        }
        bool hasHeader(const std::string& name) const { return headers.find(name) != headers.end(); }
    };

    // One file or folder of the tree. The optional fields and the `without` flags change only what
    // entryJSON() reports, so a test can make the server describe a file oddly while its content
    // stays intact.
    struct Node {
        /// "file" or "folder".
        std::string tag;
        /// The path as created ("/Fotos/a.jpg").
        std::string display;
        std::string content;
        // addNode() fills this in when it is empty; a given id is kept as it is.
        std::string id;
        /// Reported instead of the computed hash when set (upper case, say).
        std::optional<std::string> reportedHash;
        bool withoutHash = false;
        bool withoutID = false;
        bool withoutSize = false;
        bool withoutPath = false;
        /// The size when the content is not kept.
        std::optional<std::size_t> storedSize;
    };

    FakeDropbox()
    {
        // The limit is far above what a test sends, so a connection is not closed in the middle of
        // a run for having carried too many requests.
        m_server.set_keep_alive_max_count(1000000);
        // In seconds: an idle connection is given up quickly.
        m_server.set_keep_alive_timeout(1);
        m_server.set_tcp_nodelay(true);
        // 2 to the power 34 bytes, or 16 GiB, so that large benchmark uploads are not turned away
        // by httplib before they reach the handler.
        m_server.set_payload_max_length(std::size_t(1) << 34);
        // POST and PUT bodies are read through a content reader, so the sink can count bytes
        // without ever holding them. Other paths gather the body in a string and go on to serve().
        const auto reading = [this](const httplib::Request& request, httplib::Response& response,
                                    const httplib::ContentReader& reader) {
            std::string body;
            // Decided before serve(), so sink requests are neither logged nor checked against the
            // rules or the token.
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
            reader([&body](const char* data, std::size_t length) {
                body.append(data, length);
                return true;
            });
            serve(request, response, body);
        };
        const auto plain = [this](const httplib::Request& request, httplib::Response& response) {
            serve(request, response, request.body);
        };
        // The patterns match every path, and methods the client should not use are registered as
        // well. A stray GET or DELETE therefore reaches broken() and fails the test instead of
        // ending in httplib's own 404.
        m_server.Post(".*", reading);
        m_server.Put(".*", reading);
        m_server.Get(".*", plain);
        m_server.Delete(".*", plain);
        // Binding comes before the thread starts, so the port is known here and origin() can be
        // called as soon as the constructor returns.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Without this wait a test could connect, or the destructor could call stop(), before the
        // server loop has begun.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeDropbox()
    {
        // stop() makes listen_after_bind() return; joining first would wait forever. The join is
        // needed because destroying a joinable std::thread ends the process, and because the
        // thread still uses the members.
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    FakeDropbox(const FakeDropbox&) = delete;
    FakeDropbox& operator=(const FakeDropbox&) = delete;

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    QString apiURL() const { return QString::fromStdString(origin() + "/2"); }
    QString contentURL() const { return QString::fromStdString(origin() + "/2"); }
    static QString webURL() { return QStringLiteral("https://www.dropbox.example/home/"); }
    static std::string sinkPath() { return "/sink"; }

    /// The Dropbox content hash of bytes, lower-case hexadecimal.
    static std::string contentHash(const std::string& bytes)
    {
        // Five MiB, for example, give two rounds: one block of 4194304 bytes and one of 1048576,
        // whose two digests go into `whole`. Empty content skips the loop and gives the SHA-256 of
        // nothing.
        Digest whole(Digest::Algorithm::sha256);
        for (std::size_t at = 0; at < bytes.size(); at += blockSize)
            whole.update(
                Digest::hash(Digest::Algorithm::sha256, bytes.data() + at, std::min(blockSize, bytes.size() - at)));
        return whole.finalize().toHex().toStdString();
    }

    // The tree.
    void addFolder(const std::string& display)
    {
        std::lock_guard lock(m_mutex);
        makeFolders(display, true);
    }
    /// A file at `display`; its folders are made as needed. Gives its id.
    std::string addFile(const std::string& display, const std::string& content)
    {
        Node node;
        node.tag = "file";
        node.display = display;
        node.content = content;
        return addNode(std::move(node));
    }
    // Stores a node as given, making its parents first. Unlike an upload it does not refuse a path
    // that is taken: a node with the same lower-case path is replaced.
    std::string addNode(Node node)
    {
        std::lock_guard lock(m_mutex);
        makeFolders(parentOf(node.display), true);
        if (node.id.empty())
            node.id = "id:" + std::to_string(m_nextID++);
        // Worked out before the move below, which leaves `node` without a usable path.
        const std::string key = lower(node.display);
        m_nodes[key] = std::move(node);
        return m_nodes[key].id;
    }
    /// An entry that listings carry as it is (a deleted entry, say), after the tree's.
    void addListingExtra(json entry)
    {
        locked([&] { m_extras.push_back(std::move(entry)); });
    }
    // Gives a copy, so the result can be read without the lock and does not follow later changes
    // to the tree.
    std::optional<Node> node(const std::string& display) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_nodes.find(lower(display));
        return found == m_nodes.end() ? std::nullopt : std::optional(found->second);
    }
    /// Every file by its path as created, with its content.
    std::map<std::string, std::string> files() const
    {
        // The result is keyed by display path, not by the lower-case key of the tree. Files
        // uploaded while content is not kept appear with an empty string.
        std::lock_guard lock(m_mutex);
        std::map<std::string, std::string> found;
        for (const auto& [key, node] : m_nodes)
            if (node.tag == "file")
                found[node.display] = node.content;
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
        // Read anew for each page, so a change also affects cursors already handed out. It must be
        // at least 1: with 0 a listing that has entries would report "has_more" without ever
        // moving on.
        locked([&] { m_pageSize = size; });
    }
    void setAccount(std::string name, std::string email)
    {
        // An empty e-mail makes the account answer leave the field out.
        locked([&] {
            m_accountName = std::move(name);
            m_accountEmail = std::move(email);
        });
    }
    /// Uploaded files are stored with one byte changed (the hash is of what is stored).
    void setStoresWrongBytes(bool wrong)
    {
        locked([&] { m_wrongBytes = wrong; });
    }
    /// Upload answers leave out "content_hash".
    void setAnswersWithoutHash(bool without)
    {
        // The setting is copied into each node when it is uploaded, so later listings and metadata
        // of that file lack the hash too, even after this is switched back.
        locked([&] { m_answersWithoutHash = without; });
    }
    /// Uploaded content is not kept (benchmarks of large files): only its hash.
    void setKeepsContent(bool keeps)
    {
        locked([&] { m_keepsContent = keeps; });
    }
    /// A pause before each listing answer.
    void setLatency(std::chrono::milliseconds latency)
    {
        locked([&] { m_latency = latency; });
    }
    void setValidToken(std::string token)
    {
        locked([&] { m_validToken = std::move(token); });
    }
    /// Answers a request instead of the tree when it gives an answer.
    void setIntercept(std::function<std::optional<Answer>(const Request&)> intercept)
    {
        // An empty function removes the intercept. It runs on a server thread, possibly for
        // several connections at once, so state that it captures needs its own guard.
        locked([&] { m_intercept = std::move(intercept); });
    }

    std::vector<Request> requests() const
    {
        // Returns a copy; requests that arrive later do not show up in it.
        std::lock_guard lock(m_mutex);
        return m_log;
    }
    /// Requests to exactly this path ("/2/files/upload").
    std::vector<Request> requests(const std::string& path) const
    {
        // Takes no lock itself, since requests() does and std::mutex must not be locked twice by
        // one thread.
        std::vector<Request> found;
        for (const Request& request : requests())
            if (request.path == path)
                found.push_back(request);
        return found;
    }
    void clearLog()
    {
        locked([&] { m_log.clear(); });
    }

private:
    // An upload in progress. `received` and `blocks` are kept up even when `content` is not, which
    // is enough for finish() to report size and hash.
    struct Session {
        std::string content;
        std::size_t received = 0;
        // Set when the latest non-empty chunk was no multiple of the block size; that is allowed
        // only if no more data follows.
        bool lastWasShort = false;
        /// The digests of the blocks received (chunks before the last are whole blocks).
        Digest blocks{Digest::Algorithm::sha256};
    };
    /// The entries of one listing; cursors name it and an offset.
    struct Snapshot {
        std::vector<json> entries;
    };

    // Runs `f` under the mutex. `f` must not call a method that locks, or the thread would block
    // on itself.
    template <typename F> void locked(F f)
    {
        std::lock_guard lock(m_mutex);
        f();
    }

    // Goes through QString so that letters beyond ASCII are folded as well; `Ä` and `ä` give the
    // same key. Every lookup in the tree must use this form.
    static std::string lower(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }
    // "/Fotos/a.jpg" gives "/Fotos", and "/Fotos" gives the empty string, which stands for the
    // root.
    static std::string parentOf(const std::string& display)
    {
        const auto slash = display.rfind('/');
        return slash == std::string::npos || slash == 0 ? std::string() : display.substr(0, slash);
    }
    /// Makes the folders of `display` that are missing (lock held).
    void makeFolders(const std::string& display, bool withSelf)
    {
        if (display.empty())
            return;
        // Parents come first: for "/a/b/c" the calls go down to the empty path and then make "/a",
        // "/a/b" and "/a/b/c" on the way back. A folder that exists keeps its id and the case it
        // was created with.
        makeFolders(parentOf(display), true);
        if (!withSelf || m_nodes.count(lower(display)))
            return;
        Node folder;
        folder.tag = "folder";
        folder.display = display;
        folder.id = "id:" + std::to_string(m_nextID++);
        m_nodes[lower(display)] = folder;
    }

    // Builds the metadata object shared by listings, folder creation, metadata and upload answers.
    // Size, hash and revision are given for files only.
    json entryJSON(const Node& node) const
    {
        // The name is what follows the last slash. Without any slash rfind() gives npos, and npos
        // + 1 wraps to 0, so the whole string is the name.
        json entry{{".tag", node.tag}, {"name", node.display.substr(node.display.rfind('/') + 1)}};
        if (!node.withoutPath) {
            entry["path_display"] = node.display;
            entry["path_lower"] = lower(node.display);
        }
        if (!node.withoutID)
            entry["id"] = node.id;
        if (node.tag == "file") {
            if (!node.withoutSize)
                entry["size"] = node.storedSize.value_or(node.content.size());
            if (!node.withoutHash)
                entry["content_hash"] = node.reportedHash.value_or(contentHash(node.content));
            entry["rev"] = "015f";
        }
        return entry;
    }

    // Records the request before any check, so refused and intercepted requests are in the log as
    // well. Takes the lock itself.
    Request logged(const httplib::Request& incoming, const std::string& body)
    {
        Request request;
        request.method = incoming.method;
        request.path = incoming.path;
        request.headers = incoming.headers;
        request.bodySize = body.size();
        // A body of 65536 bytes is still kept, one of 65537 is not. This stops the log from
        // holding a second copy of every large chunk.
        if (body.size() <= 65536)
            request.body = body;
        std::lock_guard lock(m_mutex);
        m_log.push_back(request);
        return request;
    }

    /// A reason why the request breaks the rules; empty when it keeps them.
    static std::string broken(const Request& request)
    {
        static const std::vector<std::string> known{
            "/2/users/get_current_account",  "/2/files/list_folder",
            "/2/files/list_folder/continue", "/2/files/create_folder_v2",
            "/2/files/get_metadata",         "/2/files/upload",
            "/2/files/upload_session/start", "/2/files/upload_session/append_v2",
            "/2/files/upload_session/finish"};
        if (request.method != "POST" || std::find(known.begin(), known.end(), request.path) == known.end())
            return "a request outside the client's endpoints: " + request.method + " " + request.path;
        // True for a simple upload and for the three session endpoints, which all begin with this
        // prefix.
        const bool content = request.path.rfind("/2/files/upload", 0) == 0;
        if (content) {
            if (!request.hasHeader("Dropbox-API-Arg"))
                return "no Dropbox-API-Arg";
            const std::string arg = request.header("Dropbox-API-Arg");
            // The cast matters where char is signed: there the byte 0xC3 would read as -61 and
            // pass for ASCII.
            if (std::any_of(arg.begin(), arg.end(), [](char c) { return (unsigned char)c > 127; }))
                return "a non-ASCII byte in Dropbox-API-Arg: " + arg;
            const json parsed = json::parse(arg, nullptr, false);
            if (parsed.is_discarded())
                return "Dropbox-API-Arg is no JSON: " + arg;
            if (parsed.dump(-1, ' ', true) != arg)
                return "Dropbox-API-Arg is not sorted and compact: " + arg;
            if (request.header("Content-Type") != "application/octet-stream")
                return "content request without octet-stream";
            const json* commit = nullptr;
            if (request.path == "/2/files/upload")
                commit = &parsed;
            else if (request.path == "/2/files/upload_session/finish" && parsed.contains("commit"))
                commit = &parsed["commit"];
            if (commit) {
                // The path is copied from the request so that it does not decide the comparison;
                // all the rest must match exactly. A missing or an additional key is refused like
                // a wrong value.
                const json wanted{{"autorename", false},
                                  {"mode", "add"},
                                  {"mute", true},
                                  {"path", commit->value("path", "")},
                                  {"strict_conflict", true}};
                if (*commit != wanted)
                    return "a commit that could replace or rename: " + commit->dump();
            }
        } else if (request.header("Content-Type") != "application/json") {
            // The type must be exactly "application/json"; a charset after it is refused.
            return "RPC request without JSON";
        }
        return {};
    }

    void respond(const Answer& answer, httplib::Response& response)
    {
        response.status = answer.status;
        for (const auto& [name, value] : answer.headers)
            response.set_header(name, value);
        response.set_content(answer.body, "application/json; charset=utf-8");
    }

    void serve(const httplib::Request& incoming, httplib::Response& response, const std::string& body)
    {
        const Request request = logged(incoming, body);
        // A broken rule both fails the test and answers 400, so the client under test still gets a
        // complete response and does not hang.
        if (const std::string why = broken(request); !why.empty()) {
            KELVAST_FAKE_DROPBOX_FAILURE() << "The fake Dropbox got a request against its rules: " << why;
            respond(Answer::error(400, "refused_by_the_test"), response);
            return;
        }
        std::function<std::optional<Answer>(const Request&)> intercept;
        std::string token;
        {
            // Copied out so that the intercept runs without the lock and may itself call
            // addFile(), setValidToken() and the like.
            std::lock_guard lock(m_mutex);
            intercept = m_intercept;
            token = m_validToken;
        }
        // Comes before the token check, so an intercept can answer a request whatever token it
        // carries.
        if (intercept)
            if (std::optional<Answer> answer = intercept(request)) {
                respond(*answer, response);
                return;
            }
        if (request.header("Authorization") != "Bearer " + token) {
            respond(Answer::error(401, "invalid_access_token/"), response);
            return;
        }
        respond(route(request, body), response);
    }

    // Reached only by requests that broken() has passed, so the path is one of the known
    // endpoints. The full body comes separately because the logged one may have been left out for
    // its size.
    Answer route(const Request& request, const std::string& body)
    {
        const json argument = request.argument();
        const std::string& path = request.path;
        // Handled ahead of the object check below, since this endpoint takes the body "null",
        // which is valid JSON but no object.
        if (path == "/2/users/get_current_account") {
            if (body != "null")
                KELVAST_FAKE_DROPBOX_FAILURE() << "account body: " << body;
            std::lock_guard lock(m_mutex);
            json account{{"account_id", "dbid:1"}, {"name", {{"display_name", m_accountName}, {"given_name", "M"}}}};
            if (!m_accountEmail.empty())
                account["email"] = m_accountEmail;
            return Answer::json(200, account.dump());
        }
        if (argument.is_discarded() || !argument.is_object()) {
            KELVAST_FAKE_DROPBOX_FAILURE() << "argument is no JSON object: " << path;
            return Answer::error(400, "bad_argument");
        }
        if (path == "/2/files/list_folder")
            return listFolder(argument);
        if (path == "/2/files/list_folder/continue")
            return listContinue(argument);
        if (path == "/2/files/create_folder_v2")
            return createFolder(argument);
        if (path == "/2/files/get_metadata")
            return metadata(argument);
        // broken() has already required the argument to equal a complete commit, so "path" is
        // present.
        if (path == "/2/files/upload")
            return upload(argument["path"].get<std::string>(), body);
        if (path == "/2/files/upload_session/start")
            return start(argument, body);
        if (path == "/2/files/upload_session/append_v2")
            return append(argument, body);
        // The one known endpoint left is the end of an upload session.
        return finish(argument, body);
    }

    // Must be called before the lock is taken. The latency is copied out and the sleep runs
    // without the mutex, so other requests and the test go on meanwhile.
    void wait()
    {
        std::chrono::milliseconds latency;
        {
            std::lock_guard lock(m_mutex);
            latency = m_latency;
        }
        if (latency.count() > 0)
            std::this_thread::sleep_for(latency);
    }

    /// The page at `offset` of a snapshot (lock held); its cursor names the next offset.
    Answer page(const std::string& snapshot, std::size_t offset)
    {
        const Snapshot& taken = m_snapshots.at(snapshot);
        json entries = json::array();
        // With 4500 entries and pages of 2000, the offsets 0, 2000 and 4000 end at 2000, 4000 and
        // 4500; the last page reports "has_more" false but still carries a cursor.
        const std::size_t end = std::min(taken.entries.size(), offset + m_pageSize);
        for (std::size_t i = offset; i < end; ++i)
            entries.push_back(taken.entries[i]);
        return Answer::json(200,
                            json{{"entries", entries},
                                 {"cursor", snapshot + "/" + std::to_string(end)},
                                 {"has_more", end < taken.entries.size()}}
                                .dump());
    }

    Answer listFolder(const json& argument)
    {
        wait();
        // The client must ask for a recursive listing with a limit of 2000. The limit is only
        // checked here; the page length comes from setPageSize().
        if (argument.value("recursive", false) != true || argument.value("limit", 0) != 2000)
            KELVAST_FAKE_DROPBOX_FAILURE() << "listing argument: " << argument.dump();
        const std::string folder = lower(argument.value("path", std::string("?")));
        std::lock_guard lock(m_mutex);
        // An empty path is the root, which has no node of its own and therefore skips the lookup.
        if (!folder.empty()) {
            const auto found = m_nodes.find(folder);
            if (found == m_nodes.end())
                return Answer::error(409, "path/not_found/..");
            if (found->second.tag != "folder")
                return Answer::error(409, "path/not_folder/..");
        }
        Snapshot snapshot;
        // The slash in the prefix keeps "/fotos2" out of a listing of "/fotos". A listed folder is
        // itself among the entries, and map order puts each folder before what lies in it.
        for (const auto& [key, node] : m_nodes)
            if (folder.empty() || key == folder || key.rfind(folder + "/", 0) == 0)
                snapshot.entries.push_back(entryJSON(node));
        for (const json& extra : m_extras)
            snapshot.entries.push_back(extra);
        const std::string id = "AAH+cursor" + std::to_string(m_nextID++);
        // Entries are fixed at this moment, so files added between two pages do not shift the
        // offsets. Snapshots are not removed, and a cursor can be used again.
        m_snapshots[id] = std::move(snapshot);
        return page(id, 0);
    }

    Answer listContinue(const json& argument)
    {
        wait();
        if (argument.size() != 1 || !argument.contains("cursor"))
            KELVAST_FAKE_DROPBOX_FAILURE() << "continue argument: " << argument.dump();
        std::lock_guard lock(m_mutex);
        const std::string cursor = argument.value("cursor", std::string());
        const auto slash = cursor.rfind('/');
        // Cursors look like "AAH+cursor105/2000": before the last slash the snapshot, after it the
        // next offset. An unknown snapshot gets the "reset" error.
        if (slash == std::string::npos || !m_snapshots.count(cursor.substr(0, slash)))
            return Answer::error(409, "reset/..");
        return page(cursor.substr(0, slash), std::stoul(cursor.substr(slash + 1)));
    }

    Answer createFolder(const json& argument)
    {
        // The default passed to value() is the forbidden one, so leaving out "autorename" fails
        // the test just as true does.
        if (argument.size() != 2 || argument.value("autorename", true) != false)
            KELVAST_FAKE_DROPBOX_FAILURE() << "folder creation argument: " << argument.dump();
        const std::string display = argument.value("path", std::string());
        std::lock_guard lock(m_mutex);
        // Any node in the way is a conflict, whatever its case, and the answer names whether it is
        // a file or a folder.
        if (const auto found = m_nodes.find(lower(display)); found != m_nodes.end())
            return Answer::error(409, "path/conflict/" + found->second.tag + "/..");
        makeFolders(display, true);
        return Answer::json(200, json{{"metadata", entryJSON(m_nodes.at(lower(display)))}}.dump());
    }

    Answer metadata(const json& argument)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_nodes.find(lower(argument.value("path", std::string())));
        if (found == m_nodes.end())
            return Answer::error(409, "path/not_found/..");
        return Answer::json(200, entryJSON(found->second).dump());
    }

    /// Stores a finished upload, or answers the conflict (lock not held).
    Answer upload(const std::string& display, std::string content, std::optional<std::string> knownHash = {},
                  std::size_t size = 0)
    {
        // Locks here, so callers must have released the mutex. The conflict check and the
        // insertion share one lock: of two uploads to the same path exactly one wins.
        std::lock_guard lock(m_mutex);
        if (const auto found = m_nodes.find(lower(display)); found != m_nodes.end())
            return Answer::error(409, "path/conflict/" + found->second.tag + "/...");
        // A simple upload passes no hash, and its size is that of the body. A session passes both,
        // because its content may not have been kept.
        if (!knownHash)
            size = content.size();
        // The size was settled before this, so the answer shows the size that was sent together
        // with a hash that differs.
        if (m_wrongBytes) {
            content.push_back('!');
            knownHash = contentHash(content);
        }
        makeFolders(parentOf(display), true);
        Node node;
        node.tag = "file";
        node.display = display;
        node.id = "id:" + std::to_string(m_nextID++);
        // Must come before the next lines move the content away. Storing it lets entryJSON()
        // report the right hash when the content is dropped.
        node.reportedHash = knownHash ? *knownHash : contentHash(content);
        node.storedSize = size;
        node.content = m_keepsContent ? std::move(content) : std::string();
        node.withoutHash = m_answersWithoutHash;
        m_nodes[lower(display)] = node;
        return Answer::json(200, entryJSON(node).dump());
    }

    /// Takes a chunk into the session, checking its offset and the chunk rule (lock held).
    std::optional<Answer> take(Session& session, std::size_t offset, const std::string& body)
    {
        // Checked before anything is changed, so a refused chunk leaves the session as it was. If
        // 4194304 bytes are in and a chunk comes with offset 0, the answer names 4194304 as the
        // correct offset.
        if (offset != session.received)
            return Answer::json(409,
                                json{{"error_summary", "incorrect_offset/.."},
                                     {"error", {{".tag", "incorrect_offset"}, {"correct_offset", session.received}}}}
                                    .dump());
        // Empty chunks are left out of the rule: 4 MiB, then 1 MiB, then an empty finish is fine,
        // while a further non-empty chunk after the 1 MiB fails the test.
        if (!body.empty()) {
            if (session.lastWasShort)
                KELVAST_FAKE_DROPBOX_FAILURE() << "a session chunk before the last is no multiple of 4 MiB";
            session.lastWasShort = body.size() % blockSize != 0;
        }
        // Blocks are cut from the start of each chunk. That gives the hash of the whole content
        // only while every earlier chunk ends on a block boundary, which is what the rule above
        // ensures.
        for (std::size_t at = 0; at < body.size(); at += blockSize)
            session.blocks.update(
                Digest::hash(Digest::Algorithm::sha256, body.data() + at, std::min(blockSize, body.size() - at)));
        if (m_keepsContent)
            session.content += body;
        session.received += body.size();
        return std::nullopt;
    }

    Answer start(const json& argument, const std::string& body)
    {
        if (argument != json{{"close", false}})
            KELVAST_FAKE_DROPBOX_FAILURE() << "start argument: " << argument.dump();
        std::lock_guard lock(m_mutex);
        const std::string id = "sess/+" + std::to_string(m_nextID++);
        Session& session = m_sessions[id];
        // The result can be ignored: a new session has received nothing, so offset 0 is always
        // accepted.
        take(session, 0, body);
        return Answer::json(200, json{{"session_id", id}}.dump());
    }

    Answer append(const json& argument, const std::string& body)
    {
        // As with folder creation, a missing "close" counts as true and fails the test.
        if (argument.size() != 2 || argument.value("close", true) != false || !argument.contains("cursor"))
            KELVAST_FAKE_DROPBOX_FAILURE() << "append argument: " << argument.dump();
        const json& cursor = argument["cursor"];
        std::lock_guard lock(m_mutex);
        const auto found = m_sessions.find(cursor.value("session_id", std::string()));
        if (found == m_sessions.end())
            return Answer::error(409, "not_found/");
        if (std::optional<Answer> refused = take(found->second, cursor.value("offset", std::size_t(0)), body))
            return *refused;
        return Answer::json(200, "null");
    }

    Answer finish(const json& argument, const std::string& body)
    {
        if (argument.size() != 2 || !argument.contains("commit") || !argument.contains("cursor"))
            KELVAST_FAKE_DROPBOX_FAILURE() << "finish argument: " << argument.dump();
        const json& cursor = argument["cursor"];
        std::string content;
        std::string hash;
        std::size_t size = 0;
        {
            // The lock ends with this block because upload() takes it again.
            std::lock_guard lock(m_mutex);
            const auto found = m_sessions.find(cursor.value("session_id", std::string()));
            if (found == m_sessions.end())
                return Answer::error(409, "lookup_failed/not_found/");
            // The last chunk goes through the same offset check; if refused, the session stays and
            // the client can try again.
            if (std::optional<Answer> refused = take(found->second, cursor.value("offset", std::size_t(0)), body))
                return *refused;
            content = std::move(found->second.content);
            hash = found->second.blocks.finalize().toHex().toStdString();
            size = found->second.received;
            // Gone before the path is checked, so a commit that meets a conflict cannot be
            // repeated with the same session.
            m_sessions.erase(found);
        }
        return upload(argument["commit"].value("path", std::string()), std::move(content), hash, size);
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;

    // Guards everything declared below it. Mutable so that the const readers can lock it.
    mutable std::mutex m_mutex;
    // Keyed by lower-case path; the case as created is in Node::display.
    std::map<std::string, Node> m_nodes;
    std::vector<json> m_extras;
    std::map<std::string, Session> m_sessions;
    std::map<std::string, Snapshot> m_snapshots;
    std::vector<Request> m_log;
    std::function<std::optional<Answer>(const Request&)> m_intercept;
    std::string m_accountName = "Mara Lind";
    std::string m_accountEmail = "mara@example.com";
    std::string m_validToken = "token-1";
    std::chrono::milliseconds m_latency{0};
    std::size_t m_pageSize = 2000;
    // Shared by nodes, sessions and snapshots, so no number is handed out twice. Changed only with
    // the lock held.
    int m_nextID = 100;
    bool m_wrongBytes = false;
    bool m_answersWithoutHash = false;
    bool m_keepsContent = true;
};

} // namespace kelvast::test
