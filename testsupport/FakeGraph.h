#pragma once

// A Microsoft Graph stand-in on 127.0.0.1 with an in-memory drive, for the
// OneDrive client's tests and those of the modules above it. Two servers:
// the Graph host (bearer token required) and a transfer host for upload
// sessions and downloads (a token arriving there fails the test).
//
// It speaks the requests the client sends: items by path and by
// identifier, children pages and delta pages with "@odata.nextLink" /
// "@odata.deltaLink", simple uploads, upload sessions answering 202 with
// "nextExpectedRanges" and 416 for a range already received, conditional
// content writes (409, 412), folder creation, "/content" as a 302 to the
// transfer host, sites and libraries. A file keeps the "fileSystemInfo"
// modification time its upload session or a later PATCH (with "If-Match")
// gave it; without one, and when its content is written anew, the time of
// the write, as Graph does.
//
// Beside Graph it stands in for the identity platform below `authority()`:
// "/authorize" answers at once with the redirect to the caller's link (code
// and state), "/token" exchanges the code against its PKCE verifier and
// refreshes; the access tokens it issues expire after `setTokenLifetime`.
// The faults of a real provider can be switched on: 429 with Retry-After,
// 503, a connection that drops before the chunk is answered, expired
// tokens, a full drive.
//
// Like every fake provider of the tests it fails the running test on a
// write that could replace something unguarded: an item created without
// conflict behaviour "fail", replaced without "If-Match", a non-final chunk
// that is not a multiple of 327,680 bytes, any DELETE, or a token sent to
// the transfer host. A DELETE and a replace without "If-Match" are refused;
// outside a test every such request is kept in `violations()` and told on
// stderr. The stand-in program (tools/fake-onedrive) serves this fake.

#include <httplib.h>
#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kelvast::test {

class FakeGraph {
public:
    struct Answer {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;

        static Answer json(int status, std::string body);
        /// A Graph error body {"error":{"code":…,"message":…}}.
        static Answer error(int status, const std::string& code, const std::string& message = "Fehler");
    };

    struct Request {
        std::string method;
        /// Path and query as sent, without "/v1.0" on the Graph host.
        std::string target;
        /// True for the transfer host.
        bool transfer = false;
        httplib::Headers headers;
        /// The body when it is small (up to 64 KiB), else empty.
        std::string body;
        std::size_t bodySize = 0;

        std::string header(const std::string& name) const;
        bool hasHeader(const std::string& name) const { return headers.find(name) != headers.end(); }
    };

    struct Item {
        std::string id;
        std::string name;
        /// Identifier of the parent; empty for the root.
        std::string parent;
        bool folder = false;
        std::string content;
        /// Reported without size or without hash.
        bool withoutSize = false;
        bool withoutHash = false;
        int version = 1;
        /// "fileSystemInfo.lastModifiedDateTime" as reported
        /// ("yyyy-MM-ddTHH:mm:ssZ").
        std::string modified;
    };

    /// Ports 0: any free port. Throws std::runtime_error when a given port
    /// cannot be bound.
    explicit FakeGraph(int graphPort = 0, int transferPort = 0);
    ~FakeGraph();
    FakeGraph(const FakeGraph&) = delete;
    FakeGraph& operator=(const FakeGraph&) = delete;

    /// "http://127.0.0.1:<port>/v1.0"
    QString baseURL() const;
    std::string graphOrigin() const;
    std::string transferOrigin() const;
    /// The Graph identifier of the drive (holds a "!").
    static std::string driveID() { return "b!Drive-1"; }

    // The drive.
    std::string rootID() const { return "Root-ID"; }
    /// Creates the folder and every missing one above it; its identifier.
    std::string addFolder(const std::string& path);
    /// Creates or replaces the file (folders above are created); its
    /// modification time is `modified` ("yyyy-MM-ddTHH:mm:ssZ"), or now
    /// when empty.
    std::string addFile(const std::string& path, std::string content, std::string modified = {});
    /// The item at a "/"-separated path below the root.
    std::optional<Item> item(const std::string& path) const;
    std::optional<Item> itemByID(const std::string& id) const;
    /// Removes an item and everything below it (a delta reports the item).
    void remove(const std::string& path);
    /// Moves or renames an item (a delta reports the item).
    void move(const std::string& path, const std::string& newParentPath, const std::string& newName);
    /// Every file below the root by path, with its content.
    std::map<std::string, std::string> files() const;
    /// Grows with every change of the drive's items (what a delta reports).
    long long changeCount() const;
    void setReported(const std::string& path, bool withoutSize, bool withoutHash);

    // Behaviour.
    /// Children per page (Graph's 1,000 by default).
    void setPageSize(int size);
    /// Delta items per page.
    void setDeltaPageSize(int size);
    /// Each delta page repeats the last item of the page before.
    void setRepeatDeltaItems(bool repeat);
    /// Uploaded Office files (.docx, .xlsx, .pptx) are stored rewritten, as
    /// SharePoint does: another size and hash.
    void setRewritesOfficeFiles(bool rewrites);
    /// A pause before each children answer.
    void setLatency(std::function<std::chrono::milliseconds()> latency);
    /// Answers a request instead of the drive when it gives an answer.
    void setIntercept(std::function<std::optional<Answer>(const Request&)> intercept);
    /// The token the Graph host accepts; any other gets 401.
    void setValidToken(std::string token);
    /// The body the transfer host sends for an item instead of its content.
    void setDownloadBody(const std::string& id, std::string body);
    /// The chunk with this index (from 0) of the next upload session is
    /// stored, but answered 503 as if the server were busy.
    void setBusyAfterStoringChunk(int index);
    /// The drive's size: the quota reports it with the stored bytes as
    /// used, and an upload that would not fit is refused (507
    /// "quotaLimitReached"). Unset: a fixed small quota is reported and
    /// nothing is refused.
    void setQuota(std::optional<long long> totalBytes);

    /// Faults of upload chunks, for `count` chunks after the next `after`
    /// ones: answered 429 with "Retry-After: 1", or 503, without storing
    /// them; or the connection closed before an answer, nothing of the
    /// chunk stored.
    enum class ChunkFault { tooManyRequests, busy, dropped };
    void failNextChunks(ChunkFault fault, int count = 1, int after = 0);

    // The identity platform.
    /// "<graph origin>/identity": "/authorize" and "/token" below it.
    QString authority() const;
    /// Lifetime of the access tokens it issues (one hour unless set).
    void setTokenLifetime(std::chrono::seconds lifetime);
    /// Every access token issued so far is refused from now on (401), as
    /// when its time is up; the refresh tokens stay good.
    void expireTokens();
    /// Codes exchanged and tokens refreshed so far.
    int codeExchanges() const;
    int refreshes() const;

    /// The requests refused as unsafe writes (and any other broken rule).
    std::vector<std::string> violations() const;

    /// Sites of a search and libraries of a site, as raw JSON arrays.
    void setSites(std::string valueArray);
    void setLibraries(std::string valueArray);

    std::vector<Request> requests() const;
    /// Requests whose method matches and whose target contains `part`.
    std::vector<Request> requests(const std::string& method, const std::string& part) const;
    void clearLog();

private:
    struct Session {
        std::string parent;
        std::string name;
        long long total = 0;
        std::string received;
        std::string modified;
    };
    struct Change {
        long long sequence = 0;
        std::string id;
        bool deleted = false;
        std::string parent;
    };

    struct Grant {
        std::string challenge;
        std::string redirectURI;
        std::string clientID;
    };

    void serveGraph(const httplib::Request& request, httplib::Response& response);
    Answer identity(const std::string& path, const httplib::Request& request);
    std::string issueTokens(const std::string& scope);
    bool accepts(const std::string& authorization) const;
    void violation(const std::string& what);
    long long usedBytes() const;
    void serveTransfer(const httplib::Request& request, httplib::Response& response);
    Answer route(const Request& request);
    Answer routeItem(std::unique_lock<std::mutex>& lock, const Request& request, const std::string& itemID,
                     const std::string& rest, const std::string& query, const std::string& byPathParent,
                     const std::string& byPathName);
    Answer transfer(const Request& request, const std::string& body);
    /// A PATCH of an item's "fileSystemInfo" alone.
    Answer setFileSystemInfo(const Request& request, const std::string& itemID, const nlohmann::json& facet);

    std::string itemJSON(const Item& item) const;
    std::string deltaItemJSON(const Change& change) const;
    /// Copies the page's items and lets go of `lock` before their JSON is
    /// written, so that listings arriving together do not wait on each
    /// other's text.
    std::string childrenPage(std::unique_lock<std::mutex>& lock, const std::string& folderID, const std::string& query,
                             const std::string& drivePath);
    std::string deltaPage(const std::string& query);
    std::string eTag(const Item& item) const;
    std::optional<std::string> childNamed(const std::string& parent, const std::string& name) const;
    /// Follows the path from the root; creates missing folders when asked.
    std::optional<std::string> resolve(const std::vector<std::string>& parts, bool create);
    void record(const std::string& id, bool deleted = false);
    /// Adds or replaces an item and keeps the indexes.
    void put(Item item);
    void erase(const std::string& id);
    std::string newID();
    Answer write(const Request& request, const std::string& parent, const std::string& name, const std::string& query);
    std::string storedContent(const std::string& name, std::string content) const;

    httplib::Server m_graph;
    httplib::Server m_transfer;
    std::thread m_graphThread;
    std::thread m_transferThread;
    int m_graphPort = 0;
    int m_transferPort = 0;

    mutable std::mutex m_mutex;
    std::map<std::string, Item> m_items;
    /// (parent, lower-case name) → identifier, and each folder's children.
    std::map<std::pair<std::string, std::string>, std::string> m_byName;
    std::map<std::string, std::set<std::string>> m_children;
    std::map<std::string, Session> m_sessions;
    std::vector<Change> m_changes;
    long long m_sequence = 0;
    int m_nextID = 1;
    int m_pageSize = 1000;
    int m_deltaPageSize = 200;
    bool m_repeatDelta = false;
    bool m_rewritesOffice = false;
    std::string m_validToken = "token-1";
    std::map<std::string, std::string> m_downloadBodies;
    int m_busyAfterChunk = -1;
    std::string m_sites = "[]";
    std::string m_libraries = "[]";
    std::function<std::chrono::milliseconds()> m_latency;
    std::function<std::optional<Answer>(const Request&)> m_intercept;
    std::vector<Request> m_log;
    std::optional<long long> m_quotaTotal;
    ChunkFault m_chunkFault = ChunkFault::busy;
    int m_chunkFaults = 0;
    int m_chunksBeforeFault = 0;
    std::map<std::string, Grant> m_grants;
    /// Issued access tokens and when each stops being accepted.
    std::map<std::string, std::chrono::steady_clock::time_point> m_accessTokens;
    std::set<std::string> m_refreshTokens;
    std::chrono::seconds m_tokenLifetime{3600};
    int m_codeExchanges = 0;
    int m_refreshes = 0;
    int m_issued = 0;
    mutable std::mutex m_violationMutex;
    std::vector<std::string> m_violations;
};

} // namespace kelvast::test
