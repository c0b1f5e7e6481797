#pragma once

// The keychain of the desktop: secrets (tokens, sessions, the phone pairing
// code) kept by the Secret Service (gnome-keyring, KWallet, KeePassXC)
// through QtKeychain, addressed by service and key. Every call blocks its
// caller and answers with a keychain status code in the style of the
// earlier platform, so the layers above keep their status semantics:
//
//   0       success
//   -25300  no such item
//   -128    access denied (the user refused, or the keychain did)
//   -25291  no keychain backend
//   -25308  the keychain did not answer within five seconds (a locked
//           keychain waiting for its unlock prompt): nothing ever waits longer
//   -2070   any other failure
//
// The process has one keychain, chosen once at first use: the Secret
// Service when the session bus has one and a probe write goes through;
// otherwise secrets live in memory until the process ends, and one notice
// says so. A secret whose loss breaks trust with a peer (the phone pairing
// code) is never kept in memory only: without a Secret Service its item
// answers -25291. Nothing here logs a secret, a service's answer text or a
// key's content. Tests install an in-memory keychain and never reach the
// real one.

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace kelvast::platform {

namespace KeychainStatus {
inline constexpr std::int32_t success = 0;
inline constexpr std::int32_t itemNotFound = -25300;
inline constexpr std::int32_t denied = -128;
inline constexpr std::int32_t noBackend = -25291;
inline constexpr std::int32_t timedOut = -25308;
inline constexpr std::int32_t other = -2070;
/// The status of a QtKeychain error code (QKeychain::Error).
std::int32_t fromQtKeychain(int error);
} // namespace KeychainStatus

/// What a keychain item is: where it lives and whether it may live in memory
/// only when no Secret Service answers.
struct SecretAddress {
    QString service;
    QString key;
    /// False for a secret that must outlast the process or not be kept at
    /// all (the phone pairing code).
    bool memoryFallback = true;

    bool operator==(const SecretAddress&) const = default;
};

/// The answer of a read: status, and the bytes when it is 0.
struct SecretRead {
    std::int32_t status = KeychainStatus::success;
    QByteArray data;
};

/// A keychain. Calls block and are safe from any thread.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual SecretRead read(const SecretAddress& address) = 0;
    /// Creates or replaces the item.
    virtual std::int32_t write(const SecretAddress& address, const QByteArray& data) = 0;
    /// Removing a missing item answers -25300.
    virtual std::int32_t remove(const SecretAddress& address) = 0;
};

/// Secrets in memory, guarded by a lock. The fallback of a desktop without
/// a Secret Service (then `refuseLasting` is set, so a secret without memory
/// fallback answers -25291), and the keychain of every test, which can tell
/// it to fail.
class InMemorySecretStore : public SecretStore {
public:
    enum class Operation { read, write, remove };

    explicit InMemorySecretStore(bool refuseLasting = false) : m_refuseLasting(refuseLasting) {}

    SecretRead read(const SecretAddress& address) override;
    std::int32_t write(const SecretAddress& address, const QByteArray& data) override;
    std::int32_t remove(const SecretAddress& address) override;

    /// Every later `operation` on items of `service` (any service when
    /// empty) answers `status` without touching the stored bytes; 0 lifts it.
    void failWith(Operation operation, std::int32_t status, const QString& service = {});
    /// Calls per operation so far (tests count writes).
    int calls(Operation operation) const;
    /// The stored bytes, without going through the failure rules.
    std::optional<QByteArray> peek(const QString& service, const QString& key) const;

private:
    std::optional<std::int32_t> failure(Operation operation, const QString& service) const;

    const bool m_refuseLasting;
    mutable QMutex m_mutex;
    std::map<std::pair<QString, QString>, QByteArray> m_items;
    std::map<std::pair<Operation, QString>, std::int32_t> m_failures;
    std::map<Operation, int> m_calls;
};

/// An asynchronous keychain backend, driven from the keychain's worker
/// thread: each call starts a job and reports once through `done` on that
/// thread (or never, for a backend that hangs).
class AsyncSecretBackend {
public:
    using ReadDone = std::function<void(SecretRead)>;
    using Done = std::function<void(std::int32_t)>;
    virtual ~AsyncSecretBackend() = default;
    virtual void read(const SecretAddress& address, ReadDone done) = 0;
    virtual void write(const SecretAddress& address, const QByteArray& data, Done done) = 0;
    virtual void remove(const SecretAddress& address, Done done) = 0;
};

/// QtKeychain's jobs, its insecure plain-file fallback off; their errors
/// become the status codes above.
std::unique_ptr<AsyncSecretBackend> makeQtKeychainBackend();

/// Runs an asynchronous backend on one worker thread with its own event
/// loop and answers each blocking call within `bound` (five seconds), or
/// with -25308; a late answer is dropped.
class BoundedSecretStore : public SecretStore {
public:
    static constexpr std::chrono::milliseconds defaultBound{5000};

    explicit BoundedSecretStore(std::unique_ptr<AsyncSecretBackend> backend,
                                std::chrono::milliseconds bound = defaultBound);
    ~BoundedSecretStore() override;
    BoundedSecretStore(const BoundedSecretStore&) = delete;
    BoundedSecretStore& operator=(const BoundedSecretStore&) = delete;

    SecretRead read(const SecretAddress& address) override;
    std::int32_t write(const SecretAddress& address, const QByteArray& data) override;
    std::int32_t remove(const SecretAddress& address) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

namespace Keychain {

/// The keychain of the process, chosen at first use (see above).
std::shared_ptr<SecretStore> shared();
/// Installs `store` as the keychain of the process (tests; before any use).
void setShared(std::shared_ptr<SecretStore> store);

/// The notice that secrets are kept in memory only, once no Secret Service
/// answered; absent while the real keychain serves.
std::optional<QString> fallbackNotice();

/// Whether the session bus has a Secret Service ("org.freedesktop.secrets",
/// running or activatable).
bool secretServiceOnBus();
/// The probe write through `store`: true when it went through, or when the
/// keychain is there but locked (no answer within the bound).
bool probeWrite(SecretStore& store);

} // namespace Keychain
} // namespace kelvast::platform
