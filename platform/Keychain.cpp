#include "platform/Keychain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QtGlobal>

#include <qt6keychain/keychain.h>

#include <condition_variable>
#include <mutex>

namespace kelvast::platform {

namespace detail_keychain {

std::int32_t statusOf(QKeychain::Error error)
{
    return KeychainStatus::fromQtKeychain(int(error));
}

class QtKeychainBackend : public AsyncSecretBackend {
public:
    void read(const SecretAddress& address, ReadDone done) override
    {
        auto* job = new QKeychain::ReadPasswordJob(address.service);
        prepare(job, address);
        QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* finished) {
            const auto* reader = static_cast<QKeychain::ReadPasswordJob*>(finished);
            SecretRead answer;
            answer.status = statusOf(reader->error());
            if (answer.status == KeychainStatus::success)
                answer.data = reader->binaryData();
            done(std::move(answer));
        });
        job->start();
    }

    void write(const SecretAddress& address, const QByteArray& data, Done done) override
    {
        auto* job = new QKeychain::WritePasswordJob(address.service);
        prepare(job, address);
        job->setBinaryData(data);
        QObject::connect(job, &QKeychain::Job::finished,
                         [done = std::move(done)](QKeychain::Job* finished) { done(statusOf(finished->error())); });
        job->start();
    }

    void remove(const SecretAddress& address, Done done) override
    {
        auto* job = new QKeychain::DeletePasswordJob(address.service);
        prepare(job, address);
        QObject::connect(job, &QKeychain::Job::finished,
                         [done = std::move(done)](QKeychain::Job* finished) { done(statusOf(finished->error())); });
        job->start();
    }

private:
    static void prepare(QKeychain::Job* job, const SecretAddress& address)
    {
        job->setAutoDelete(true);
        // Never a plain-text settings file in place of the keychain.
        job->setInsecureFallback(false);
        job->setKey(address.key);
    }
};

/// One call's answer, handed from the worker thread to the waiting caller.
template <typename T> struct Pending {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<T> value;

    void set(T answer)
    {
        {
            std::lock_guard lock(mutex);
            if (value)
                return;
            value = std::move(answer);
        }
        ready.notify_all();
    }

    std::optional<T> waitFor(std::chrono::milliseconds bound)
    {
        std::unique_lock lock(mutex);
        ready.wait_for(lock, bound, [this] { return value.has_value(); });
        return value;
    }
};

struct Chosen {
    std::mutex mutex;
    std::shared_ptr<SecretStore> store;
    std::optional<QString> notice;
};

/// Never destroyed: the real keychain's worker thread may still run while
/// the process ends, and its jobs belong to that thread.
Chosen& chosen()
{
    static Chosen* const instance = new Chosen;
    return *instance;
}

const SecretAddress probeAddress{QStringLiteral("com.brevlin.schluesselprobe"), QStringLiteral("probe"), true};

} // namespace detail_keychain

// ---- status codes

std::int32_t KeychainStatus::fromQtKeychain(int error)
{
    switch (QKeychain::Error(error)) {
    case QKeychain::NoError:
        return success;
    case QKeychain::EntryNotFound:
        return itemNotFound;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return denied;
    case QKeychain::NoBackendAvailable:
        return noBackend;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        break;
    }
    return other;
}

// ---- in memory

std::optional<std::int32_t> InMemorySecretStore::failure(Operation operation, const QString& service) const
{
    for (const QString& match : {service, QString()}) {
        const auto found = m_failures.find({operation, match});
        if (found != m_failures.end())
            return found->second;
    }
    return std::nullopt;
}

SecretRead InMemorySecretStore::read(const SecretAddress& address)
{
    QMutexLocker lock(&m_mutex);
    ++m_calls[Operation::read];
    if (const auto status = failure(Operation::read, address.service))
        return {*status, {}};
    if (m_refuseLasting && !address.memoryFallback)
        return {KeychainStatus::noBackend, {}};
    const auto found = m_items.find({address.service, address.key});
    if (found == m_items.end())
        return {KeychainStatus::itemNotFound, {}};
    return {KeychainStatus::success, found->second};
}

std::int32_t InMemorySecretStore::write(const SecretAddress& address, const QByteArray& data)
{
    QMutexLocker lock(&m_mutex);
    ++m_calls[Operation::write];
    if (const auto status = failure(Operation::write, address.service))
        return *status;
    if (m_refuseLasting && !address.memoryFallback)
        return KeychainStatus::noBackend;
    m_items[{address.service, address.key}] = data;
    return KeychainStatus::success;
}

std::int32_t InMemorySecretStore::remove(const SecretAddress& address)
{
    QMutexLocker lock(&m_mutex);
    ++m_calls[Operation::remove];
    if (const auto status = failure(Operation::remove, address.service))
        return *status;
    if (m_refuseLasting && !address.memoryFallback)
        return KeychainStatus::noBackend;
    return m_items.erase({address.service, address.key}) > 0 ? KeychainStatus::success : KeychainStatus::itemNotFound;
}

void InMemorySecretStore::failWith(Operation operation, std::int32_t status, const QString& service)
{
    QMutexLocker lock(&m_mutex);
    if (status == KeychainStatus::success)
        m_failures.erase({operation, service});
    else
        m_failures[{operation, service}] = status;
}

int InMemorySecretStore::calls(Operation operation) const
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_calls.find(operation);
    return found == m_calls.end() ? 0 : found->second;
}

std::optional<QByteArray> InMemorySecretStore::peek(const QString& service, const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_items.find({service, key});
    if (found == m_items.end())
        return std::nullopt;
    return found->second;
}

// ---- the worker thread

std::unique_ptr<AsyncSecretBackend> makeQtKeychainBackend()
{
    return std::make_unique<detail_keychain::QtKeychainBackend>();
}

struct BoundedSecretStore::Impl {
    std::unique_ptr<AsyncSecretBackend> backend;
    std::chrono::milliseconds bound;
    QThread thread;
    /// Lives on the worker thread: the context the jobs start in.
    QObject* context = nullptr;

    template <typename T, typename Start> T run(Start start, T timedOut)
    {
        auto pending = std::make_shared<detail_keychain::Pending<T>>();
        QMetaObject::invokeMethod(
            context, [this, start = std::move(start), pending] { start(*backend, pending); }, Qt::QueuedConnection);
        return pending->waitFor(bound).value_or(std::move(timedOut));
    }
};

BoundedSecretStore::BoundedSecretStore(std::unique_ptr<AsyncSecretBackend> backend, std::chrono::milliseconds bound)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->backend = std::move(backend);
    m_impl->bound = bound;
    m_impl->thread.setObjectName(QStringLiteral("Schluesselbund"));
    m_impl->context = new QObject;
    m_impl->context->moveToThread(&m_impl->thread);
    QObject::connect(&m_impl->thread, &QThread::finished, m_impl->context, &QObject::deleteLater);
    m_impl->thread.start();
}

BoundedSecretStore::~BoundedSecretStore()
{
    // The backend and its jobs belong to the worker thread: they go there.
    QMetaObject::invokeMethod(
        m_impl->context, [impl = m_impl.get()] { impl->backend.reset(); }, Qt::BlockingQueuedConnection);
    m_impl->thread.quit();
    m_impl->thread.wait();
}

SecretRead BoundedSecretStore::read(const SecretAddress& address)
{
    using P = std::shared_ptr<detail_keychain::Pending<SecretRead>>;
    return m_impl->run<SecretRead>(
        [address](AsyncSecretBackend& backend, P pending) {
            backend.read(address, [pending](SecretRead answer) { pending->set(std::move(answer)); });
        },
        SecretRead{KeychainStatus::timedOut, {}});
}

std::int32_t BoundedSecretStore::write(const SecretAddress& address, const QByteArray& data)
{
    using P = std::shared_ptr<detail_keychain::Pending<std::int32_t>>;
    return m_impl->run<std::int32_t>(
        [address, data](AsyncSecretBackend& backend, P pending) {
            backend.write(address, data, [pending](std::int32_t status) { pending->set(status); });
        },
        KeychainStatus::timedOut);
}

std::int32_t BoundedSecretStore::remove(const SecretAddress& address)
{
    using P = std::shared_ptr<detail_keychain::Pending<std::int32_t>>;
    return m_impl->run<std::int32_t>(
        [address](AsyncSecretBackend& backend, P pending) {
            backend.remove(address, [pending](std::int32_t status) { pending->set(status); });
        },
        KeychainStatus::timedOut);
}

// ---- the keychain of the process

namespace Keychain {

bool secretServiceOnBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString name = QStringLiteral("org.freedesktop.secrets");
    if (bus.interface()->isServiceRegistered(name).value())
        return true;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(name);
}

bool probeWrite(SecretStore& store)
{
    const std::int32_t status = store.write(detail_keychain::probeAddress, QByteArrayLiteral("1"));
    if (status == KeychainStatus::success) {
        store.remove(detail_keychain::probeAddress);
        return true;
    }
    // A locked keychain that waits for its unlock prompt is still the
    // keychain: calls answer -25308 until it is unlocked.
    return status == KeychainStatus::timedOut;
}

std::shared_ptr<SecretStore> shared()
{
    detail_keychain::Chosen& chosen = detail_keychain::chosen();
    std::lock_guard lock(chosen.mutex);
    if (!chosen.store) {
        if (secretServiceOnBus()) {
            auto real = std::make_shared<BoundedSecretStore>(makeQtKeychainBackend());
            if (probeWrite(*real))
                chosen.store = std::move(real);
        }
        if (!chosen.store) {
            chosen.store = std::make_shared<InMemorySecretStore>(true);
            chosen.notice = QStringLiteral("Kein Schlüsseldienst (Secret Service) erreichbar: Anmeldungen gelten nur "
                                           "bis zum Beenden des Programms, und der Kopplungscode für das iPhone kann "
                                           "nicht gespeichert werden.");
            qWarning("Kein Secret Service erreichbar; Geheimnisse bleiben nur im Speicher.");
        }
    }
    return chosen.store;
}

void setShared(std::shared_ptr<SecretStore> store)
{
    detail_keychain::Chosen& chosen = detail_keychain::chosen();
    std::lock_guard lock(chosen.mutex);
    chosen.store = std::move(store);
    chosen.notice.reset();
}

std::optional<QString> fallbackNotice()
{
    detail_keychain::Chosen& chosen = detail_keychain::chosen();
    std::lock_guard lock(chosen.mutex);
    return chosen.notice;
}

} // namespace Keychain
} // namespace kelvast::platform
