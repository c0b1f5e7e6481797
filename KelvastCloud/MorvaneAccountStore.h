#pragma once

// Where the maker account's session lies between runs: the keychain (one
// item, the session as JSON with its dates as seconds since 2001-01-01) or
// memory only. Calls block (the keychain answers within five seconds) and
// are safe from any thread; the account model calls them off the GUI thread.

#include "KelvastCloud/KeychainScope.h"
#include "KelvastCloud/MorvaneAccountClient.h"

#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

namespace kelvast {

class MorvaneAccountStore {
public:
    virtual ~MorvaneAccountStore() = default;
    /// The stored session, or none.
    virtual std::optional<MorvaneAccountSession> load() const = 0;
    /// Replaces the stored session.
    virtual void save(const MorvaneAccountSession& session) = 0;
    /// Deletes the stored session; nothing stored is no failure.
    virtual void remove() = 0;
};

/// The session in memory, under a lock; nothing survives the process.
class InMemoryMorvaneAccountStore : public MorvaneAccountStore {
public:
    explicit InMemoryMorvaneAccountStore(std::optional<MorvaneAccountSession> session = std::nullopt)
        : m_session(std::move(session))
    {}
    std::optional<MorvaneAccountSession> load() const override;
    void save(const MorvaneAccountSession& session) override;
    void remove() override;

private:
    mutable QMutex m_mutex;
    std::optional<MorvaneAccountSession> m_session;
};

/// The keychain item (service, account, on this computer). Keychain
/// failures are KeychainItem::Failure; stored bytes that are no session fail
/// with DecodingError.
class KeychainMorvaneAccountStore : public MorvaneAccountStore {
public:
    KeychainMorvaneAccountStore(QString service, QString account, bool dataProtection)
        : m_service(std::move(service)), m_account(std::move(account)), m_dataProtection(dataProtection)
    {}
    std::optional<MorvaneAccountSession> load() const override;
    void save(const MorvaneAccountSession& session) override;
    void remove() override;

    const QString& service() const { return m_service; }
    const QString& account() const { return m_account; }
    bool dataProtection() const { return m_dataProtection; }

    /// The stored form, and reading it back (throws DecodingError).
    static QByteArray encode(const MorvaneAccountSession& session);
    static MorvaneAccountSession decode(const QByteArray& data);

private:
    KeychainItem item() const;

    QString m_service;
    QString m_account;
    bool m_dataProtection;
};

namespace keychainScope {

/// "com.brevlin.account": the maker account's session.
inline const QString accountService = QStringLiteral("com.brevlin.account");

/// The session store of a scope: the keychain under `accountService`
/// (".debug" in the debug scope), or a new empty store in memory in the
/// sealed scope.
std::shared_ptr<MorvaneAccountStore> accountStore(KeychainScope scope, const QString& account);

} // namespace keychainScope
} // namespace kelvast
