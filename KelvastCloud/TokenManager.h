#pragma once

// The bearer tokens of one signed-in account. Provider clients ask it for an
// access token before every request: it hands out the stored one while more
// than a minute is left and otherwise refreshes it, and any number of
// concurrent callers share that one refresh (one token request, one store
// write). It also takes the tokens of a new sign-in and forgets them on
// sign-out.
//
// Every call blocks (store, network): call it off the GUI thread. A mutex
// serialises the manager's own steps; the refresh in flight is one shared
// future that later callers wait for. Sign-in and sign-out start a new
// generation: a refresh that began before saves nothing, and its waiters
// load afresh (so they see the new account's tokens, or are told they are
// not signed in).

#include "KelvastCloud/OAuthClient.h"
#include "KelvastCloud/TokenStore.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <stop_token>

namespace kelvast {

/// Whatever supplies bearer tokens to a provider client.
class AccessTokenProvider {
public:
    virtual ~AccessTokenProvider() = default;
    /// A token believed valid.
    virtual QString accessToken(std::stop_token stop) = 0;
    /// A token fetched anew (after a service refused the previous one).
    virtual QString refreshedAccessToken(std::stop_token stop) = 0;
};

class TokenManager : public AccessTokenProvider {
public:
    using Now = std::function<QDateTime()>;

    /// A token with more than this many seconds left is handed out as is.
    static constexpr double minimumLifetime = 60;

    TokenManager(OAuthClient oauth, std::shared_ptr<TokenStore> store, Now now);
    ~TokenManager() override;

    /// The store gives tokens; a failing store counts as signed out.
    bool isSignedIn() const;
    /// Exchanges the code and saves the tokens. When the exchange fails
    /// nothing is stored and earlier tokens stay.
    void signIn(const QString& code, const PKCE& pkce, std::stop_token stop = {});
    /// Forgets the stored tokens.
    void signOut();

    /// OAuthError::notSignedIn without tokens; the store's errors; the
    /// refresh's OAuthError and HTTP errors; CancelledError when `stop` is
    /// requested while waiting.
    QString accessToken(std::stop_token stop = {}) override;
    QString refreshedAccessToken(std::stop_token stop = {}) override;

private:
    struct Shared;
    QString token(bool force, std::stop_token stop);

    std::shared_ptr<Shared> m_shared;
};

} // namespace kelvast
