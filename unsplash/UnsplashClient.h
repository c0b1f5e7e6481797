#pragma once

// The one component that talks to the Unsplash API: the user's photos with
// their views and downloads, one photo, the totals of a profile, download
// registrations, thumbnails and image files, and the operations on the
// signed-in user's own account (profile, photo texts, collections).
//
// Every operation blocks until its answer is in and is called off the GUI
// thread. Calls from several threads may run at once: the last known rate
// limit and the gate before every API request sit behind one mutex, so calls
// interleave only at their network waits, and the reply that arrives last
// decides the rate limit. A request already under way when a 429 arrives is
// not held back. No operation retries by itself; that is the business of
// the HTTPClient the owner passes in.
//
// Addresses: the API base (its scheme and authority), a path built from
// fixed segments and user names or ids, each of those percent-encoded with
// the unreserved set ("/" becomes "%2F") and refused when it is "." or ".."
// (invalidResponse, before anything is sent), and query items sorted by name.
// A credential goes only to https or a loopback host. Forms are sent as
// "application/x-www-form-urlencoded; charset=utf-8", names and values
// percent-encoded with the same set, pairs sorted by name; an empty form
// sends neither body nor content type.
//
// Failures are UnsplashError values; a failure of the HTTPClient itself
// (no connection, a time-out, a cancelled stop token) reaches the caller
// unchanged.

#include "KelvastCloud/HTTPClient.h"
#include "unsplash/UnsplashProfile.h"
#include "unsplash/UnsplashRecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace kelvast::unsplash {

class UnsplashClient {
public:
    using Clock = std::function<QDateTime()>;
    /// Query items or form fields by name (kept sorted by name).
    using Items = QMap<QString, QString>;

    /// Photos and collections per page.
    static constexpr int pageSize = 30;
    /// The most pages a listing reads (300,000 items); a server that still
    /// answers a full page after that fails the listing with invalidResponse.
    static constexpr int maxPages = 10000;
    /// Time-outs of API requests and thumbnails, and of file downloads.
    static constexpr std::chrono::seconds requestTimeout{30};
    static constexpr std::chrono::seconds downloadTimeout{600};

    /// The built-in API base ("https://api.unsplash.com" unless the build
    /// says otherwise); the application passes UnsplashConfig::apiBase().
    static QString defaultEndpoint();

    /// `accessKey` is trimmed of whitespace and line breaks; an empty
    /// `token` counts as none. `now` is the clock of the rate limit (the
    /// system clock when empty).
    UnsplashClient(const QString& accessKey, std::optional<QString> token, std::shared_ptr<const HTTPClient> http,
                   QString endpoint = defaultEndpoint(), Clock now = {});
    UnsplashClient(const UnsplashClient&) = delete;
    UnsplashClient& operator=(const UnsplashClient&) = delete;

    bool hasAccessKey() const { return !m_accessKey.isEmpty(); }
    bool isSignedIn() const { return m_token.has_value(); }
    const QString& endpoint() const { return m_endpoint; }
    /// The last known rate limit; all absent until a reply reported one.
    UnsplashRateLimit rateLimit() const;

    // Photos and statistics.
    /// One page (the first is 1) of the user's photos with statistics, newest first.
    QList<UnsplashPhoto> photos(const QString& username, int page, std::stop_token stop = {});
    /// Every photo of the user, page after page until one holds fewer than 30.
    QList<UnsplashPhoto> allPhotos(const QString& username, std::stop_token stop = {});
    UnsplashPhoto photo(const QString& id, std::stop_token stop = {});
    UnsplashProfileStatistics profileStatistics(const QString& username, std::stop_token stop = {});
    /// Registers a download at the photo's download location, which must lie
    /// at the API's origin (scheme, host and port); returns the file's address.
    QUrl registerDownload(const UnsplashPhoto& photo, std::stop_token stop = {});
    /// The thumbnail's bytes: no credential, no gate, no rate-limit reading;
    /// any non-2xx status is requestFailed (a 404 included).
    QByteArray thumbnailData(const UnsplashPhoto& photo, std::stop_token stop = {});
    /// Downloads `url` into a temporary file and returns its path; the
    /// caller moves or removes it. No credential, no gate; on a non-2xx
    /// status the file is removed and the call fails with requestFailed.
    QString downloadFile(const QUrl& url, std::stop_token stop = {});

    // The signed-in user's account.
    UnsplashProfile me(std::stop_token stop = {});
    UnsplashProfile updateProfile(const UnsplashProfileUpdate& update, std::stop_token stop = {});
    /// Sends the photo's texts and returns the photo as the service then has it.
    UnsplashPhoto updatePhoto(const QString& id, const UnsplashPhotoMetadata& metadata, std::stop_token stop = {});
    /// Every collection of the user, page after page.
    QList<UnsplashCollection> collections(const QString& username, std::stop_token stop = {});
    UnsplashCollection createCollection(const QString& title, const std::optional<QString>& description, bool isPrivate,
                                        std::stop_token stop = {});
    /// Sends exactly the arguments that are present (an empty text included).
    UnsplashCollection updateCollection(const QString& id, const std::optional<QString>& title,
                                        const std::optional<QString>& description, std::optional<bool> isPrivate,
                                        std::stop_token stop = {});
    /// The reply is not read.
    void addPhoto(const QString& photoID, const QString& collectionID, std::stop_token stop = {});
    void removePhoto(const QString& photoID, const QString& collectionID, std::stop_token stop = {});
    /// One page (the first is 1) of a collection's photos, in reply order.
    QList<UnsplashPhoto> photosInCollection(const QString& collectionID, int page, std::stop_token stop = {});

    // The request machinery.
    /// GET of `path` with the query; returns the body of a 2xx reply.
    QByteArray get(const QString& path, const Items& query, std::stop_token stop = {});
    /// `method` of `path` with the form as body; returns the body of a 2xx reply.
    QByteArray send(const QByteArray& method, const QString& path, const Items& form, std::stop_token stop = {});
    /// A GET of `url` with the API's headers and the authorisation.
    HTTPRequest request(const QString& url) const;
    /// Sends a prepared request through the key check and the rate-limit
    /// gate, notes the rate limit and maps the status.
    QByteArray perform(const HTTPRequest& request, std::stop_token stop = {});
    /// Takes the rate limit from a reply's "X-Ratelimit-Limit" and
    /// "X-Ratelimit-Remaining" headers; unchanged when neither holds a number.
    void noteRateLimit(const HTTPResponse& response);

    /// A user name or id as one path segment: percent-encoded with the
    /// unreserved set; "." and ".." throw invalidResponse.
    static QString pathSegment(const QString& text);
    /// The form's bytes: "name=value" pairs sorted by name, joined by "&".
    static QByteArray formBody(const Items& form);
    /// A coordinate as "%.6f" with a decimal point, whatever the locale.
    static QString coordinate(double degrees);
    /// The photo-text form of `metadata`.
    static Items photoForm(const UnsplashPhotoMetadata& metadata);
    /// The profile form of `update`.
    static Items profileForm(const UnsplashProfileUpdate& update);
    /// A header value as a rate-limit number: an optional sign and decimal
    /// digits, nothing else, inside the 64-bit range.
    static std::optional<qint64> headerNumber(const QByteArray& value);

private:
    /// The API base's "scheme://authority"; invalidResponse when it has none.
    QString origin() const;
    QString url(const QString& path, const Items& query) const;
    /// Under m_mutex.
    void noteRateLimitLocked(const HTTPResponse& response);
    void markUsedUpLocked();
    QList<UnsplashPhoto> photoPage(const QByteArray& body) const;
    /// Calls `fetch` for pages 1, 2, … one after the other until it reports
    /// fewer items than a full page; after `maxPages` full pages it throws
    /// invalidResponse.
    static void everyPage(const std::function<qsizetype(int page)>& fetch);

    QString m_accessKey;
    std::optional<QString> m_token;
    std::shared_ptr<const HTTPClient> m_http;
    QString m_endpoint;
    /// "scheme://authority" of the endpoint; empty when it has none.
    QString m_origin;
    Clock m_now;

    mutable std::mutex m_mutex;
    UnsplashRateLimit m_rateLimit;
};

} // namespace kelvast::unsplash
