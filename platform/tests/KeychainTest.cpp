// The keychain of the process: the in-memory store the tests and a desktop
// without Secret Service use, the worker that bounds every call to five
// seconds, the probe and the table of QtKeychain's errors.

#include "platform/Keychain.h"

#include <QThread>

#include <qt6keychain/keychain.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace kelvast::platform {

namespace detail_KeychainTest {

using Operation = InMemorySecretStore::Operation;

/// A backend that answers from an in-memory store on the worker thread,
/// after `delay`, and notes the thread it ran on.
class AnsweringBackend : public AsyncSecretBackend {
public:
    explicit AnsweringBackend(std::shared_ptr<InMemorySecretStore> store, std::chrono::milliseconds delay = {})
        : m_store(std::move(store)), m_delay(delay)
    {}
    void read(const SecretAddress& address, ReadDone done) override
    {
        note();
        done(m_store->read(address));
    }
    void write(const SecretAddress& address, const QByteArray& data, Done done) override
    {
        note();
        done(m_store->write(address, data));
    }
    void remove(const SecretAddress& address, Done done) override
    {
        note();
        done(m_store->remove(address));
    }
    std::atomic<QThread*> thread{nullptr};

private:
    /// Only the first job is slow.
    void note()
    {
        thread = QThread::currentThread();
        if (m_delay.count() > 0)
            std::this_thread::sleep_for(std::exchange(m_delay, std::chrono::milliseconds(0)));
    }
    std::shared_ptr<InMemorySecretStore> m_store;
    std::chrono::milliseconds m_delay;
};

/// A keychain that never answers (a locked one waiting for its prompt).
class SilentBackend : public AsyncSecretBackend {
public:
    void read(const SecretAddress&, ReadDone) override {}
    void write(const SecretAddress&, const QByteArray&, Done) override {}
    void remove(const SecretAddress&, Done) override {}
};

const SecretAddress token{QStringLiteral("com.brevlin.onedrive"), QStringLiteral("default"), true};
const SecretAddress pairing{QStringLiteral("Kelvast Werkbank"), QStringLiteral("kopplung"), false};

double secondsOf(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

} // namespace detail_KeychainTest

using namespace detail_KeychainTest;

TEST(KeychainTest, InMemoryItemsAreCreatedReplacedAndRemoved)
{
    InMemorySecretStore store;
    EXPECT_EQ(store.read(token).status, KeychainStatus::itemNotFound);
    EXPECT_EQ(store.remove(token), KeychainStatus::itemNotFound);
    EXPECT_EQ(store.write(token, "eins"), KeychainStatus::success);
    EXPECT_EQ(store.write(token, "zwei"), KeychainStatus::success);
    const SecretRead read = store.read(token);
    EXPECT_EQ(read.status, KeychainStatus::success);
    EXPECT_EQ(read.data, QByteArray("zwei"));
    // Another key of the same service is another item.
    EXPECT_EQ(store.read({token.service, QStringLiteral("andere"), true}).status, KeychainStatus::itemNotFound);
    EXPECT_EQ(store.remove(token), KeychainStatus::success);
    EXPECT_EQ(store.read(token).status, KeychainStatus::itemNotFound);
}

TEST(KeychainTest, InMemoryStoreFailsAsToldWithoutTouchingTheBytes)
{
    InMemorySecretStore store;
    ASSERT_EQ(store.write(token, "alt"), KeychainStatus::success);
    store.failWith(Operation::write, KeychainStatus::denied, token.service);
    EXPECT_EQ(store.write(token, "neu"), KeychainStatus::denied);
    EXPECT_EQ(store.peek(token.service, token.key), QByteArray("alt"));
    // Other services are not affected; a failure for every service is.
    EXPECT_EQ(store.write(pairing, "1234"), KeychainStatus::success);
    store.failWith(Operation::read, KeychainStatus::timedOut);
    EXPECT_EQ(store.read(pairing).status, KeychainStatus::timedOut);
    store.failWith(Operation::read, KeychainStatus::success);
    store.failWith(Operation::write, KeychainStatus::success, token.service);
    EXPECT_EQ(store.read(pairing).data, QByteArray("1234"));
    EXPECT_EQ(store.write(token, "neu"), KeychainStatus::success);
    EXPECT_EQ(store.calls(Operation::write), 4);
}

TEST(KeychainTest, WithoutSecretServiceThePairingCodeHasNoBackendWhileOtherSecretsLiveInMemory)
{
    InMemorySecretStore fallback(true);
    EXPECT_EQ(fallback.write(token, "t"), KeychainStatus::success);
    EXPECT_EQ(fallback.read(token).data, QByteArray("t"));
    EXPECT_EQ(fallback.write(pairing, "1234"), KeychainStatus::noBackend);
    EXPECT_EQ(fallback.read(pairing).status, KeychainStatus::noBackend);
    EXPECT_EQ(fallback.remove(pairing), KeychainStatus::noBackend);
    EXPECT_FALSE(fallback.peek(pairing.service, pairing.key));
}

TEST(KeychainTest, QtKeychainErrorsMapToStatusCodes)
{
    const std::vector<std::pair<QKeychain::Error, std::int32_t>> table{
        {QKeychain::NoError, 0},
        {QKeychain::EntryNotFound, -25300},
        {QKeychain::AccessDeniedByUser, -128},
        {QKeychain::AccessDenied, -128},
        {QKeychain::NoBackendAvailable, -25291},
        {QKeychain::CouldNotDeleteEntry, -2070},
        {QKeychain::NotImplemented, -2070},
        {QKeychain::OtherError, -2070},
    };
    for (const auto& [error, status] : table)
        EXPECT_EQ(KeychainStatus::fromQtKeychain(int(error)), status) << int(error);
}

TEST(KeychainTest, TheWorkerRunsJobsOnItsOwnThreadAndPassesAnswersOn)
{
    auto memory = std::make_shared<InMemorySecretStore>();
    auto backend = std::make_unique<AnsweringBackend>(memory);
    AnsweringBackend* seen = backend.get();
    BoundedSecretStore store(std::move(backend));
    EXPECT_EQ(store.read(token).status, KeychainStatus::itemNotFound);
    EXPECT_EQ(store.write(token, "geheim"), KeychainStatus::success);
    EXPECT_EQ(store.read(token).data, QByteArray("geheim"));
    EXPECT_EQ(store.remove(token), KeychainStatus::success);
    EXPECT_EQ(store.remove(token), KeychainStatus::itemNotFound);
    ASSERT_NE(seen->thread.load(), nullptr);
    EXPECT_NE(seen->thread.load(), QThread::currentThread());
}

TEST(KeychainTest, AKeychainThatNeverAnswersIsGivenUpAfterFiveSeconds)
{
    BoundedSecretStore store(std::make_unique<SilentBackend>());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(store.read(token).status, KeychainStatus::timedOut);
    const double waited = secondsOf(std::chrono::steady_clock::now() - start);
    // It waited for its bound, and the bound is five seconds (how much
    // later a loaded machine wakes it up is no matter of the store's).
    EXPECT_GE(waited, 4.9);
    EXPECT_EQ(BoundedSecretStore::defaultBound, std::chrono::milliseconds(5000));
}

TEST(KeychainTest, ALateAnswerIsDroppedAndLaterCallsGetTheirOwn)
{
    auto memory = std::make_shared<InMemorySecretStore>();
    ASSERT_EQ(memory->write(token, "alt"), KeychainStatus::success);
    // The first job takes 1.5 s, the bound is 1 s.
    BoundedSecretStore store(std::make_unique<AnsweringBackend>(memory, std::chrono::milliseconds(1500)),
                             std::chrono::milliseconds(1000));
    EXPECT_EQ(store.read(token).status, KeychainStatus::timedOut);
    // Waits behind the first job, then answers within its own bound.
    EXPECT_EQ(store.write(token, "neu"), KeychainStatus::success);
    const SecretRead read = store.read(token);
    EXPECT_EQ(read.status, KeychainStatus::success);
    EXPECT_EQ(read.data, QByteArray("neu"));
}

TEST(KeychainTest, TheProbeWriteDecidesWhetherTheKeychainServes)
{
    InMemorySecretStore working;
    EXPECT_TRUE(Keychain::probeWrite(working));
    EXPECT_EQ(working.calls(Operation::remove), 1); // the probe item is removed again

    InMemorySecretStore none;
    none.failWith(Operation::write, KeychainStatus::noBackend);
    EXPECT_FALSE(Keychain::probeWrite(none));

    InMemorySecretStore refused;
    refused.failWith(Operation::write, KeychainStatus::denied);
    EXPECT_FALSE(Keychain::probeWrite(refused));

    // Locked: there, but waiting for its prompt.
    InMemorySecretStore locked;
    locked.failWith(Operation::write, KeychainStatus::timedOut);
    EXPECT_TRUE(Keychain::probeWrite(locked));
}

TEST(KeychainTest, TestsRunOnAnInstalledKeychain)
{
    const std::shared_ptr<SecretStore> before = Keychain::shared();
    EXPECT_NE(dynamic_cast<InMemorySecretStore*>(before.get()), nullptr);
    auto mine = std::make_shared<InMemorySecretStore>();
    Keychain::setShared(mine);
    EXPECT_EQ(Keychain::shared(), mine);
    EXPECT_FALSE(Keychain::fallbackNotice());
    Keychain::setShared(before);
}

} // namespace kelvast::platform
