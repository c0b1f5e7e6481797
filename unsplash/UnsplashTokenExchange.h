#pragma once

// Trading the one-time code of an Unsplash sign-in for a token, and the
// state text of a sign-in attempt. The maker's web service does both
// (MorvaneUnsplashTokenExchange); any other implementation of the interface
// can take its place.
//
// Every operation blocks until its answer is in and is called off the GUI
// thread. Failures are UnsplashAuthError values only.

#include "KelvastCloud/HTTPClient.h"
#include "unsplash/UnsplashAuth.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace kelvast::unsplash {

class UnsplashTokenExchange {
public:
    virtual ~UnsplashTokenExchange() = default;
    /// The state text of a new sign-in attempt.
    virtual QString state(std::stop_token stop = {}) const = 0;
    virtual UnsplashToken exchange(const QString& code, const QString& redirectURI, const QString& state,
                                   std::stop_token stop = {}) const = 0;
};

class MorvaneUnsplashTokenExchange : public UnsplashTokenExchange {
public:
    /// The bearer token of the user's maker account, absent while nobody is
    /// signed in to it. Called on the caller's thread and may block.
    using AccountToken = std::function<std::optional<QString>()>;

    static constexpr std::chrono::seconds requestTimeout{30};

    /// `base` is the maker's web service ("makerServiceBase"); the request
    /// paths, which begin with "/", are appended to it as text.
    MorvaneUnsplashTokenExchange(QString base, std::shared_ptr<const HTTPClient> http, AccountToken accountToken);

    const QString& base() const { return m_base; }

    /// GET "/unsplash/state": the "state" member of the reply.
    QString state(std::stop_token stop = {}) const override;
    /// POST "/unsplash/token" with {"code", "redirect_uri", "state"}: the
    /// scopes of the reply split at spaces and "+", unknown names dropped;
    /// "created_at" counts seconds since 1970.
    UnsplashToken exchange(const QString& code, const QString& redirectURI, const QString& state,
                           std::stop_token stop = {}) const override;

private:
    /// Sends one request to the maker's service and answers its reply,
    /// whatever the status. No account token: `accountRequired`, nothing
    /// sent. A base that is no address, or one without TLS outside this
    /// computer (the account's token never goes there): `offline`, nothing
    /// sent. A failed transfer: `offline`.
    HTTPReply send(const QByteArray& method, const QString& path, const std::optional<QByteArray>& body,
                   std::stop_token stop) const;
    /// The failure of a reply that did not give the expected record: 401 is
    /// `accountRequired`; otherwise the service's {"code", "message"}, else
    /// "SERVER" with "Die Anmeldung hat nicht geklappt.".
    [[noreturn]] static void refuse(const HTTPReply& reply);

    QString m_base;
    std::shared_ptr<const HTTPClient> m_http;
    AccountToken m_accountToken;
};

} // namespace kelvast::unsplash
