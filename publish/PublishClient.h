#pragma once

// The one client of the maker's publishing backend: whether the signed-in
// account may post and which brands have Instagram connected, post jobs
// (create, upload their pages, mark ready, withdraw, read their states), and
// the connection of a brand's Instagram account.
//
// A client is an immutable value, copied freely and used from any thread.
// Every operation blocks on the network: call it off the GUI thread. Every
// backend request asks `token` first (a throw there ends the call as
// `signedOut`, nothing sent), goes to `endpoint.base` followed directly by
// the path, and carries the bearer token, so it goes only to https (or a
// loopback host, which the tests' fake backend uses): any other base ends
// the call as `offline` before anything is sent. Uploads go to the address
// the backend handed out, without the token. Nothing here is logged: tokens,
// codes and upload addresses (which carry signatures) stay out of every log.
//
// Failures: PublishError; a success reply that cannot be read throws the
// one decoding error (DecodingError) unchanged.

#include "KelvastCloud/BackendEndpoint.h"
#include "KelvastCloud/HTTPClient.h"
#include "publish/InstagramConnection.h"
#include "publish/PublishError.h"
#include "publish/PublishRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace kelvast::publish {

class PublishClient {
public:
    /// Gives the maker account's bearer token or throws; blocking.
    using TokenSource = std::function<QString()>;

    /// How long a backend request may go without a byte moving.
    static constexpr std::chrono::seconds requestTimeout{30};
    /// The same for an upload.
    static constexpr std::chrono::seconds uploadTimeout{120};

    PublishClient(std::shared_ptr<const HTTPClient> http, BackendEndpoint endpoint, TokenSource token);

    const std::shared_ptr<const HTTPClient>& http() const { return m_http; }
    const BackendEndpoint& endpoint() const { return m_endpoint; }
    const TokenSource& token() const { return m_token; }

    /// GET "/posten/access". Connections whose brand id is no UUID are
    /// dropped; an unreadable expiry is no expiry.
    PublishAccess access(std::stop_token stop = {}) const;
    /// POST "/posten/jobs" with the job. An unknown state counts as
    /// `uploading`; uploads whose address is not valid are dropped.
    CreatedPostJob createJob(const NewPostJob& job, std::stop_token stop = {}) const;
    /// PUT of the JPEG to `url` (exactly as given), with no token. A status
    /// outside 200 to 299 fails with server("UPLOAD", "Ein Bild ließ sich
    /// nicht hochladen.").
    void upload(const QByteArray& jpeg, const QString& url, std::stop_token stop = {}) const;
    /// POST "/posten/jobs/<id>/ready".
    void ready(const QUuid& jobID, std::stop_token stop = {}) const;
    /// DELETE "/posten/jobs/<id>".
    void withdraw(const QUuid& jobID, std::stop_token stop = {}) const;
    /// GET "/posten/jobs?assignments=<ids joined by ",">". Entries with an id
    /// that is no UUID, an unknown state or an unreadable date are dropped.
    QList<PostJobStatus> jobs(const QList<QUuid>& assignments, std::stop_token stop = {}) const;
    /// GET "/posten/jobs?brand=<id>", read like `jobs(assignments)`.
    QList<PostJobStatus> jobs(const QUuid& brand, std::stop_token stop = {}) const;

    /// GET "/instagram/state?brand=<id>": the start record of one attempt.
    InstagramAuthStart instagramStart(const QUuid& brand, std::stop_token stop = {}) const;
    /// POST "/instagram/connect" with {"code", "state", "brand",
    /// "redirectUri"}. An unreadable expiry is no expiry.
    InstagramLink connectInstagram(const QString& code, const InstagramAuthStart& start, const QUuid& brand,
                                   std::stop_token stop = {}) const;
    /// DELETE "/instagram/connect?brand=<id>": how many released posts of
    /// the brand the backend took back.
    qint64 disconnectInstagram(const QUuid& brand, std::stop_token stop = {}) const;

    /// The error of a refused backend request (a status outside 200 to 299)
    /// with its body.
    static PublishError refusal(int status, const QByteArray& body);
    /// A date of the backend: ISO 8601 with time and zone, with or without
    /// fractional seconds; absent for anything else.
    static std::optional<QDateTime> backendDate(const QString& text);
    /// A UUID as the backend's paths and queries write it: lower case.
    static QString pathID(const QUuid& id);

private:
    struct AccessReply;
    struct CreateReply;
    struct StatusReply;
    struct StartReply;
    struct ConnectReply;
    struct DisconnectReply;
    /// A backend request whose reply body is not read.
    struct NoReply;

    /// The one request sender: token, address, headers, the exchange and
    /// the refusals; on success the reply read as `Reply`.
    template <typename Reply>
    Reply send(const QByteArray& method, const QString& path, const std::optional<QByteArray>& body,
               std::stop_token stop) const;

    std::shared_ptr<const HTTPClient> m_http;
    BackendEndpoint m_endpoint;
    TokenSource m_token;
};

} // namespace kelvast::publish
