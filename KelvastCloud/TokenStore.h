#pragma once

// Where an account's OAuth tokens lie: the keychain (one item per account,
// the tokens as JSON) or memory only. A store holds at most one set of
// tokens. Calls block (the keychain answers within five seconds) and are
// safe from any thread.

#include "KelvastCloud/OAuthClient.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <optional>

namespace kelvast {

class TokenStore {
public:
    virtual ~TokenStore() = default;
    /// The stored tokens, or none.
    virtual std::optional<OAuthTokens> load() const = 0;
    /// Replaces the stored tokens.
    virtual void save(const OAuthTokens& tokens) = 0;
    /// Forgets the tokens; nothing stored is no failure.
    virtual void remove() = 0;
};

/// Tokens in memory, under a lock; nothing survives the process.
class InMemoryTokenStore : public TokenStore {
public:
    explicit InMemoryTokenStore(std::optional<OAuthTokens> tokens = std::nullopt) : m_tokens(std::move(tokens)) {}
    std::optional<OAuthTokens> load() const override;
    void save(const OAuthTokens& tokens) override;
    void remove() override;

private:
    mutable QMutex m_mutex;
    std::optional<OAuthTokens> m_tokens;
};

/// The keychain item (service, account, on this computer) holding
/// {"accessToken": …, "refreshToken": …, "expiresAt": seconds since
/// 2001-01-01}. Keychain failures are KeychainItem::Failure; data that is
/// not that JSON fails with DecodingError.
class KeychainTokenStore : public TokenStore {
public:
    KeychainTokenStore(QString service, QString account, bool dataProtection)
        : m_service(std::move(service)), m_account(std::move(account)), m_dataProtection(dataProtection)
    {}
    std::optional<OAuthTokens> load() const override;
    void save(const OAuthTokens& tokens) override;
    void remove() override;

    const QString& service() const { return m_service; }
    const QString& account() const { return m_account; }
    bool dataProtection() const { return m_dataProtection; }

    /// The stored form, and reading it back (throws DecodingError).
    static QByteArray encode(const OAuthTokens& tokens);
    static OAuthTokens decode(const QByteArray& data);

private:
    QString m_service;
    QString m_account;
    bool m_dataProtection;
};

} // namespace kelvast
