#include "KelvastCloud/URLSessionHTTPClient.h"

#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/RedirectGuard.h"
#include "files/Posix.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <curl/curl.h>

#include <array>
#include <cerrno>
#include <exception>
#include <mutex>
#include <new>
#include <vector>

namespace kelvast {

namespace detail_URLSessionHTTPClient {

using Clock = std::chrono::steady_clock;

void initialiseCurlOnce()
{
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)initialised;
}

/// Where the body of the final answer goes. Throws on failure (a full
/// disk, a body over its limit).
class BodySink {
public:
    virtual ~BodySink() = default;
    virtual void write(const char* data, size_t size) = 0;
};

class MemorySink final : public BodySink {
public:
    explicit MemorySink(qint64 limit) : m_limit(limit) {}
    void write(const char* data, size_t size) override
    {
        if (qint64(size) > m_limit - body.size())
            throw TransportError(CURLE_FILESIZE_EXCEEDED);
        body.append(data, qsizetype(size));
    }
    QByteArray body;

private:
    qint64 m_limit;
};

class FileSink final : public BodySink {
public:
    FileSink(int fd, std::optional<qint64> limit) : m_fd(fd), m_limit(limit) {}
    void write(const char* data, size_t size) override
    {
        if (m_limit && qint64(size) > *m_limit - m_written)
            throw TransportError(CURLE_FILESIZE_EXCEEDED);
        if (posix::writeAll(m_fd, data, size) < 0)
            throw PosixError(errno);
        m_written += qint64(size);
    }

private:
    int m_fd;
    std::optional<qint64> m_limit;
    qint64 m_written = 0;
};

bool isFollowedRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

/// The body of a redirect is read and dropped up to this size; a longer one
/// ends that hop (its connection is not reused then).
constexpr qint64 redirectBodyLimit = qint64(1) << 20;

/// The state of one request-answer exchange, shared with curl's callbacks.
struct Hop {
    std::stop_token stop;
    std::chrono::milliseconds idle{0};
    BodySink* sink = nullptr;

    int status = 0;
    QList<HTTPHeaders::Field> fields;
    /// The fields of the final answer, once its header block is complete.
    HTTPHeaders headers;
    bool headersComplete = false;
    bool follow = false;
    qint64 dropped = 0;
    bool droppedTooMuch = false;

    curl_off_t moved = 0;
    Clock::time_point lastMove = Clock::now();
    bool cancelled = false;
    bool idleTimedOut = false;
    std::exception_ptr failure;
};

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    Hop& hop = *static_cast<Hop*>(user);
    const size_t total = size * count;
    QByteArrayView line(data, qsizetype(total));
    while (!line.isEmpty() && (line.back() == '\r' || line.back() == '\n'))
        line.chop(1);

    if (line.startsWith("HTTP/")) {
        // A new block: an interim 1xx answer, or the final one.
        const qsizetype blank = line.indexOf(' ');
        bool ok = false;
        hop.status =
            blank < 0 ? 0 : line.sliced(blank + 1).first(std::min<qsizetype>(3, line.size() - blank - 1)).toInt(&ok);
        if (!ok)
            hop.status = 0;
        hop.fields.clear();
        hop.headers = HTTPHeaders();
        hop.headersComplete = false;
        return total;
    }
    if (line.isEmpty()) {
        if (hop.status >= 100 && hop.status < 200)
            return total;
        hop.headersComplete = true;
        for (const HTTPHeaders::Field& field : std::as_const(hop.fields))
            hop.headers.add(field.first, field.second);
        hop.follow = isFollowedRedirect(hop.status) && hop.headers.contains("Location");
        return total;
    }
    if (hop.headersComplete)
        return total; // trailers are not kept
    if (line.front() == ' ' || line.front() == '\t') {
        // A folded continuation of the previous field.
        if (!hop.fields.isEmpty())
            hop.fields.last().second += ' ' + line.trimmed().toByteArray();
        return total;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return total;
    hop.fields.append(
        HTTPHeaders::Field(line.first(colon).trimmed().toByteArray(), line.sliced(colon + 1).trimmed().toByteArray()));
    return total;
}

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    Hop& hop = *static_cast<Hop*>(user);
    const size_t total = size * count;
    if (hop.follow) {
        hop.dropped += qint64(total);
        if (hop.dropped > redirectBodyLimit) {
            hop.droppedTooMuch = true;
            return 0;
        }
        return total;
    }
    try {
        hop.sink->write(data, total);
    } catch (...) {
        hop.failure = std::current_exception();
        return 0;
    }
    return total;
}

int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    Hop& hop = *static_cast<Hop*>(user);
    if (hop.stop.stop_requested()) {
        hop.cancelled = true;
        return 1;
    }
    const Clock::time_point now = Clock::now();
    const curl_off_t moved = downloaded + uploaded;
    if (moved != hop.moved) {
        hop.moved = moved;
        hop.lastMove = now;
        return 0;
    }
    if (now - hop.lastMove >= hop.idle) {
        hop.idleTimedOut = true;
        return 1;
    }
    return 0;
}

struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

/// The easy handle of one exchange, lent by the session. libcurl does not
/// support a connection cache shared by transfers that run at the same time
/// on several threads (through its share interface that can corrupt
/// memory), so the session keeps a few easy handles instead, each serving
/// one exchange at a time: its own cache keeps its connections open from
/// one exchange to the next, and the session's end closes them.
class EasyLease {
public:
    explicit EasyLease(const HTTPSession& session) : m_session(session), m_easy(session.borrowHandle()) {}
    ~EasyLease()
    {
        if (m_easy)
            m_session.returnHandle(m_easy);
    }
    EasyLease(const EasyLease&) = delete;
    EasyLease& operator=(const EasyLease&) = delete;

    /// Null when no handle could be made.
    CURL* get() const { return static_cast<CURL*>(m_easy); }

private:
    const HTTPSession& m_session;
    void* m_easy;
};

bool isCleanHeaderText(QByteArrayView text)
{
    for (const char c : text) {
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    }
    return true;
}

/// Refuses, before anything is sent, what must not go out: an address
/// other than http or https, a sign-in to an address without TLS, header
/// fields that would break the request apart.
void checkBeforeSending(const HTTPRequest& request)
{
    const std::optional<RedirectGuard::Origin> origin = RedirectGuard::originOf(request.url);
    if (!origin)
        throw TransportError(CURLE_URL_MALFORMAT);
    if (origin->scheme != QLatin1String("http") && origin->scheme != QLatin1String("https"))
        throw TransportError(CURLE_UNSUPPORTED_PROTOCOL);
    if (RedirectGuard::carriesSignIn(request.headers) && !RedirectGuard::maySendSignIn(request.url))
        throw TransportError(CURLE_USE_SSL_FAILED);
    for (const HTTPHeaders::Field& field : request.headers.fields()) {
        if (field.first.isEmpty() || field.first.contains(':') || field.first.contains(' ')
            || !isCleanHeaderText(field.first) || !isCleanHeaderText(field.second))
            throw TransportError(CURLE_BAD_FUNCTION_ARGUMENT);
    }
    if (!isCleanHeaderText(request.method) || request.method.isEmpty() || request.method.contains(' '))
        throw TransportError(CURLE_BAD_FUNCTION_ARGUMENT);
}

/// One exchange: sends `request`, hands the body of a final answer to the
/// sink and drops that of a redirect.
HTTPResponse exchange(const HTTPSession& session, const HTTPRequest& request, std::stop_token stop, BodySink& sink,
                      bool& follow)
{
    if (stop.stop_requested())
        throw CancelledError();
    checkBeforeSending(request);

    const EasyLease handle(session);
    CURL* easy = handle.get();
    if (!easy)
        throw TransportError(CURLE_OUT_OF_MEMORY);

    Hop hop;
    hop.stop = stop;
    hop.idle = std::max(request.timeout, std::chrono::milliseconds(1));
    hop.sink = &sink;

    const QByteArray url = request.url.toUtf8();
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    // The path goes out exactly as given ("." and ".." segments included).
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
    // Compressed answers are decoded, as the platform's URL loading does.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(hop.idle.count()));
    // The idle time-out is watched in the progress callback: curl's own
    // low-speed limit averages over several seconds, so after a burst a
    // stalled answer would be noticed only seconds late.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &hop);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &hop);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &hop);

    const QByteArray& method = request.method;
    if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method == "GET" && request.body.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        if (!request.body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH") {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.constData());
        }
        if (method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    }

    std::unique_ptr<curl_slist, ListDeleter> headerList;
    auto append = [&headerList](const QByteArray& line) {
        curl_slist* grown = curl_slist_append(headerList.get(), line.constData());
        if (!grown)
            throw TransportError(CURLE_OUT_OF_MEMORY);
        (void)headerList.release(); // `grown` is the same list, or its first node
        headerList.reset(grown);
    };
    for (const HTTPHeaders::Field& field : request.headers.fields()) {
        // "Name;" is curl's form of a field with an empty value.
        append(field.second.isEmpty() ? field.first + ';' : field.first + ": " + field.second);
    }
    // No "Expect: 100-continue" pause before larger bodies.
    if (!request.headers.contains("Expect"))
        append(QByteArrayLiteral("Expect:"));
    // curl types every body it posts as a form unless told otherwise; an
    // empty body has no type, and the caller sends what it built.
    if (request.body.isEmpty() && !request.headers.contains("Content-Type"))
        append(QByteArrayLiteral("Content-Type:"));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList.get());

    const CURLcode code = curl_easy_perform(easy);
    if (hop.failure)
        std::rethrow_exception(hop.failure);
    if (hop.cancelled)
        throw CancelledError();
    if (hop.idleTimedOut)
        throw TransportError(CURLE_OPERATION_TIMEDOUT);
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && hop.droppedTooMuch)) {
        // The address was checked to be http or https above, so these two
        // mean that what came back was not an HTTP answer.
        if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_WEIRD_SERVER_REPLY)
            throw URLSessionHTTPClient::NotHTTP();
        throw TransportError(code);
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status <= 0 || !hop.headersComplete)
        throw URLSessionHTTPClient::NotHTTP();

    follow = hop.follow;
    return HTTPResponse{int(status), hop.headers, request.url};
}

/// `location` resolved against `base`; only http and https addresses.
QString resolvedLocation(const QString& base, const QByteArray& location)
{
    CURLU* handle = curl_url();
    if (!handle)
        throw TransportError(CURLE_OUT_OF_MEMORY);
    QString resolved;
    char* text = nullptr;
    if (curl_url_set(handle, CURLUPART_URL, base.toUtf8().constData(), 0) == CURLUE_OK
        && curl_url_set(handle, CURLUPART_URL, location.constData(), 0) == CURLUE_OK
        && curl_url_get(handle, CURLUPART_URL, &text, 0) == CURLUE_OK && text) {
        resolved = QString::fromUtf8(text);
        curl_free(text);
    }
    curl_url_cleanup(handle);
    const std::optional<RedirectGuard::Origin> origin = RedirectGuard::originOf(resolved);
    if (resolved.isEmpty() || !origin
        || (origin->scheme != QLatin1String("http") && origin->scheme != QLatin1String("https")))
        throw TransportError(CURLE_UNSUPPORTED_PROTOCOL);
    return resolved;
}

/// The request for the next hop, as the platform's URL loading forms it.
HTTPRequest nextHop(const HTTPRequest& current, const HTTPResponse& response)
{
    HTTPRequest next = current;
    next.url = resolvedLocation(current.url, response.headers.value("Location").value_or(QByteArray()));
    const bool toGet = ((response.status == 301 || response.status == 302) && current.method == "POST")
        || (response.status == 303 && current.method != "GET" && current.method != "HEAD");
    if (toGet) {
        next.method = "GET";
        next.body.clear();
        next.headers.remove("Content-Type");
        next.headers.remove("Content-Length");
    }
    return next;
}

/// The whole transfer: hops until an answer that is not followed.
HTTPResponse transfer(const HTTPSession& session, const HTTPRequest& request, std::stop_token stop, BodySink& sink)
{
    HTTPRequest current = request;
    for (int redirects = 0;; ++redirects) {
        bool follow = false;
        HTTPResponse response = exchange(session, current, stop, sink, follow);
        if (!follow)
            return response;
        if (redirects == URLSessionHTTPClient::maxRedirects)
            throw TransportError(CURLE_TOO_MANY_REDIRECTS);
        current = RedirectGuard::redirected(request, nextHop(current, response));
    }
}

} // namespace detail_URLSessionHTTPClient

// ---- HTTPSession ----------------------------------------------------------

struct HTTPSession::Impl {
    CURLSH* share = nullptr;
    /// Easy handles no exchange is using, with their connections.
    std::mutex idleLock;
    std::vector<CURL*> idle;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user)
    {
        static_cast<Impl*>(user)->locks[std::size_t(data)].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user)
    {
        static_cast<Impl*>(user)->locks[std::size_t(data)].unlock();
    }
};

HTTPSession::HTTPSession() : m_impl(std::make_unique<Impl>())
{
    detail_URLSessionHTTPClient::initialiseCurlOnce();
    CURLSH* share = curl_share_init();
    if (!share)
        throw TransportError(CURLE_OUT_OF_MEMORY);
    m_impl->share = share;
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Impl::lock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Impl::unlock);
    curl_share_setopt(share, CURLSHOPT_USERDATA, m_impl.get());
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

HTTPSession::~HTTPSession()
{
    // No exchange runs any more: its client holds the session.
    for (CURL* easy : m_impl->idle)
        curl_easy_cleanup(easy);
    curl_share_cleanup(m_impl->share);
}

const std::shared_ptr<HTTPSession>& HTTPSession::shared()
{
    // Never destroyed: requests on pool threads may outlive static destruction.
    static const auto* session = new std::shared_ptr<HTTPSession>(std::make_shared<HTTPSession>());
    return *session;
}

void* HTTPSession::handle() const
{
    return m_impl->share;
}

void* HTTPSession::borrowHandle() const
{
    CURL* easy = nullptr;
    {
        const std::lock_guard lock(m_impl->idleLock);
        if (!m_impl->idle.empty()) {
            easy = m_impl->idle.back();
            m_impl->idle.pop_back();
        }
    }
    if (easy) {
        // Back to the defaults; its connections and the share stay.
        curl_easy_reset(easy);
        return easy;
    }
    easy = curl_easy_init();
    if (easy)
        curl_easy_setopt(easy, CURLOPT_SHARE, m_impl->share);
    return easy;
}

void HTTPSession::returnHandle(void* easy) const
{
    const std::lock_guard lock(m_impl->idleLock);
    try {
        m_impl->idle.push_back(static_cast<CURL*>(easy));
    } catch (const std::bad_alloc&) {
        curl_easy_cleanup(static_cast<CURL*>(easy));
    }
}

// ---- TransportError -------------------------------------------------------

TransportError::TransportError(int curlCode) : m_code(curlCode)
{}

TransportError::Category TransportError::category() const
{
    switch (m_code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return Category::offline;
    case CURLE_OPERATION_TIMEDOUT:
        return Category::timedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
        return Category::tls;
    default:
        return Category::other;
    }
}

QString TransportError::message() const
{
    switch (m_code) {
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("Anmeldedaten gehen nur über eine verschlüsselte Verbindung (https). Es wurde nichts "
                              "gesendet.");
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return QStringLiteral("Die Verbindung zum Dienst wurde unterbrochen.");
    case CURLE_FILESIZE_EXCEEDED:
        return QStringLiteral("Die Antwort des Dienstes ist größer als erwartet.");
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral("Der Dienst leitet zu oft weiter.");
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("Die Adresse des Dienstes wird nicht unterstützt.");
    case CURLE_BAD_FUNCTION_ARGUMENT:
        return QStringLiteral("Die Anfrage an den Dienst ist ungültig. Es wurde nichts gesendet.");
    default:
        break;
    }
    switch (category()) {
    case Category::offline:
        return QStringLiteral("Der Dienst ist nicht erreichbar. Prüfe die Internetverbindung.");
    case Category::timedOut:
        return QStringLiteral("Der Dienst hat zu lange nicht geantwortet.");
    case Category::tls:
        return QStringLiteral("Eine sichere Verbindung zum Dienst kam nicht zustande.");
    case Category::other:
        break;
    }
    return QStringLiteral("Die Verbindung zum Dienst ist fehlgeschlagen (Fehler %1).").arg(m_code);
}

// ---- URLSessionHTTPClient -------------------------------------------------

QString URLSessionHTTPClient::NotHTTP::message() const
{
    return QStringLiteral("Der Dienst hat nicht mit HTTP geantwortet.");
}

URLSessionHTTPClient::URLSessionHTTPClient(std::shared_ptr<HTTPSession> session) : m_session(std::move(session))
{}

HTTPReply URLSessionHTTPClient::send(const HTTPRequest& request, std::stop_token stop) const
{
    using namespace detail_URLSessionHTTPClient;
    MemorySink sink(std::min(maxBodyInMemory, request.bodyLimit.value_or(maxBodyInMemory)));
    HTTPResponse response = transfer(*m_session, request, stop, sink);
    return HTTPReply{std::move(sink.body), std::move(response)};
}

HTTPDownload URLSessionHTTPClient::download(const HTTPRequest& request, std::stop_token stop) const
{
    using namespace detail_URLSessionHTTPClient;
    const QString path = QDir::tempPath() + QStringLiteral("/brevlin-download-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QByteArray native = QFile::encodeName(path);
    const int fd = posix::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw PosixError(errno);
    HTTPResponse response;
    try {
        FileSink sink(fd, request.bodyLimit);
        response = transfer(*m_session, request, stop, sink);
    } catch (...) {
        posix::close(fd);
        posix::unlink(native.constData());
        throw;
    }
    if (posix::close(fd) != 0) {
        const int error = errno;
        posix::unlink(native.constData());
        throw PosixError(error);
    }
    return HTTPDownload{path, std::move(response)};
}

} // namespace kelvast
