// Keychain names per scope, the item's rules on the in-memory keychain, and
// the pairing code slots through a keychain that fails as told.

#include "KelvastCloud/KeychainScope.h"
#include "KelvastCloud/KeychainItem.h"
#include "KelvastCloud/PairingKeychain.h"
#include "KelvastCloud/TokenStore.h"
#include "KelvastCloud/tests/CloudTestSupport.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "platform/Keychain.h"

#include <gtest/gtest.h>

namespace kelvast {

using test::failure;
using Operation = platform::InMemorySecretStore::Operation;

namespace detail_KeychainScopeTest {

class KeychainScopeTest : public ::testing::Test {
protected:
    test::InstalledKeychain installed;
    const std::shared_ptr<platform::InMemorySecretStore>& keychain = installed.store;
};

std::int32_t statusOf(const std::function<void()>& call)
{
    const auto caught = failure<KeychainItem::Failure>(call);
    return caught ? caught->status() : 0;
}

} // namespace detail_KeychainScopeTest

using namespace detail_KeychainScopeTest;

TEST(KeychainScope, ResolveAndTheDemoPiece)
{
    const std::vector<std::pair<std::optional<QString>, bool>> demo{
        {QStringLiteral("com.brevlin.quorvel.demo"), true},
        {QStringLiteral("demo"), true},
        {QStringLiteral("com.demo.quorvel"), true},
        {QStringLiteral("..demo.."), true},
        {QStringLiteral("com.brevlin.demos"), false},
        {QStringLiteral("com.brevlin.Demo"), false},
        {QStringLiteral("com.brevlindemo"), false},
        {QStringLiteral("quorvel"), false},
        {QString(), false},
        {std::nullopt, false},
    };
    for (const auto& [identifier, expected] : demo)
        EXPECT_EQ(keychainScope::isDemoBundle(identifier), expected) << identifier.value_or("(none)").toStdString();

    using keychainScope::resolve;
    EXPECT_EQ(resolve(false, QStringLiteral("quorvel"), false), KeychainScope::release);
    EXPECT_EQ(resolve(false, std::nullopt, false), KeychainScope::release);
    EXPECT_EQ(resolve(true, QStringLiteral("quorvel"), false), KeychainScope::debug);
    EXPECT_EQ(resolve(true, QStringLiteral("quorvel"), true), KeychainScope::sealed);
    EXPECT_EQ(resolve(false, QStringLiteral("quorvel.demo"), false), KeychainScope::sealed);
    EXPECT_EQ(resolve(true, QStringLiteral("quorvel.demo"), false), KeychainScope::sealed);
}

TEST(KeychainScope, NamesPerScope)
{
    const QString base = QStringLiteral("com.brevlin.bruecke");
    EXPECT_EQ(keychainScope::service(KeychainScope::release, base), base);
    EXPECT_EQ(keychainScope::service(KeychainScope::debug, base), QStringLiteral("com.brevlin.bruecke.debug"));
    EXPECT_EQ(keychainScope::service(KeychainScope::sealed, base), std::nullopt);
    EXPECT_EQ(keychainScope::secretItem(KeychainScope::release, base, QStringLiteral("schluessel")),
              (KeychainItem{base, QStringLiteral("schluessel"), false, true}));
    EXPECT_EQ(keychainScope::secretItem(KeychainScope::debug, base, QStringLiteral("schluessel"))->service,
              QStringLiteral("com.brevlin.bruecke.debug"));
    EXPECT_EQ(keychainScope::secretItem(KeychainScope::sealed, base, QStringLiteral("schluessel")), std::nullopt);

    struct Case {
        KeychainScope scope;
        std::optional<QString> microsoft;
        std::optional<QString> cloud;
    };
    for (const Case& entry :
         {Case{KeychainScope::release, QStringLiteral("com.brevlin.onedrive"), QStringLiteral("com.brevlin.cloud")},
          Case{KeychainScope::debug, QStringLiteral("com.brevlin.onedrive.debug"),
               QStringLiteral("com.brevlin.cloud.debug")},
          Case{KeychainScope::sealed, std::nullopt, std::nullopt}}) {
        for (const auto& [store, service] :
             {std::pair(keychainScope::tokenStore(entry.scope, QStringLiteral("konto")), entry.microsoft),
              std::pair(keychainScope::cloudTokenStore(entry.scope, QStringLiteral("konto")), entry.cloud)}) {
            const auto* keychain = dynamic_cast<const KeychainTokenStore*>(store.get());
            if (!service) {
                ASSERT_NE(dynamic_cast<const InMemoryTokenStore*>(store.get()), nullptr);
                EXPECT_EQ(store->load(), std::nullopt);
                continue;
            }
            ASSERT_NE(keychain, nullptr);
            EXPECT_EQ(keychain->service(), *service);
            EXPECT_EQ(keychain->account(), QStringLiteral("konto"));
            EXPECT_TRUE(keychain->dataProtection());
        }
    }
    // Each sealed store starts empty: a restart is signed out.
    const auto first = keychainScope::tokenStore(KeychainScope::sealed, QStringLiteral("default"));
    first->save({QStringLiteral("a"), QStringLiteral("r"), QDateTime::currentDateTimeUtc()});
    EXPECT_EQ(keychainScope::tokenStore(KeychainScope::sealed, QStringLiteral("default"))->load(), std::nullopt);
}

TEST_F(KeychainScopeTest, ItemsReadWriteAndRemove)
{
    const KeychainItem item{QStringLiteral("com.brevlin.account"), QStringLiteral("sitzung"), false, true};
    EXPECT_EQ(item.read(), std::nullopt);
    item.remove();
    item.write("eins", KeychainItem::Access::afterFirstUnlock);
    item.write("zwei", KeychainItem::Access::whenUnlockedThisDeviceOnly);
    EXPECT_EQ(item.read(), QByteArray("zwei"));
    // dataProtection has no counterpart here: the same item.
    EXPECT_EQ((KeychainItem{item.service, item.account, false, false}.read()), QByteArray("zwei"));

    keychain->failWith(Operation::write, -128);
    EXPECT_EQ(statusOf([&] { item.write("drei", KeychainItem::Access::afterFirstUnlock); }), -128);
    EXPECT_EQ(item.read(), QByteArray("zwei"));
    keychain->failWith(Operation::read, -25308);
    EXPECT_EQ(statusOf([&] { item.read(); }), -25308);
    keychain->failWith(Operation::remove, -2070);
    EXPECT_EQ(statusOf([&] { item.remove(); }), -2070);
    keychain->failWith(Operation::remove, 0);
    keychain->failWith(Operation::read, 0);
    keychain->failWith(Operation::write, 0);
    item.remove();
    EXPECT_EQ(item.read(), std::nullopt);

    // No synchronised keychain on this desktop: every operation is refused
    // and the item on this computer is untouched.
    item.write("lokal", KeychainItem::Access::afterFirstUnlock);
    const KeychainItem synchronised{item.service, item.account, true, false};
    EXPECT_EQ(statusOf([&] { synchronised.read(); }), -34018);
    EXPECT_EQ(statusOf([&] { synchronised.write("x", KeychainItem::Access::afterFirstUnlock); }), -34018);
    EXPECT_EQ(statusOf([&] { synchronised.remove(); }), -34018);
    EXPECT_EQ(item.read(), QByteArray("lokal"));
    EXPECT_EQ(KeychainItem::Failure(-25308).message(),
              QStringLiteral("Die Schlüsselverwaltung meldet den Fehler -25308."));
}

TEST_F(KeychainScopeTest, WithoutSecretServiceThePairingSlotHasNoBackendWhileTokensLiveInMemory)
{
    const test::InstalledKeychain withoutSecretService(std::make_shared<platform::InMemorySecretStore>(true));
    const auto& fallback = withoutSecretService.store;
    const auto tokens = keychainScope::tokenStore(KeychainScope::release, QStringLiteral("default"));
    const OAuthTokens saved{QStringLiteral("a"), QStringLiteral("r"), test::utc(1'800'000'000)};
    tokens->save(saved);
    EXPECT_EQ(tokens->load(), saved);

    const PairingKeychain pairing(KeychainScope::release);
    EXPECT_EQ(pairing.load(false), PairingKeychain::Loaded::failure(-25291));
    EXPECT_EQ(statusOf([&] { pairing.save(QStringLiteral("123456")); }), -25291);
    EXPECT_FALSE(fallback->peek(QStringLiteral("Kelvast Werkbank"), QStringLiteral("kopplung")));
}

TEST_F(KeychainScopeTest, PairingSlots)
{
    const QString service = QStringLiteral("Kelvast Werkbank");
    const QString account = QStringLiteral("kopplung");
    const PairingKeychain pairing(KeychainScope::release);
    const auto* keychainSlots = dynamic_cast<const KeychainPairingSlots*>(pairing.slots_().get());
    ASSERT_NE(keychainSlots, nullptr);
    EXPECT_EQ(keychainSlots->service(), service);
    EXPECT_EQ(keychainSlots->account(), account);
    EXPECT_EQ(
        dynamic_cast<const KeychainPairingSlots*>(PairingKeychain(KeychainScope::debug).slots_().get())->service(),
        QStringLiteral("Kelvast Werkbank.debug"));

    // Both empty; the refused synchronised slot counts as empty.
    EXPECT_EQ(pairing.load(false), PairingKeychain::Loaded::none());
    EXPECT_EQ(pairing.load(true), PairingKeychain::Loaded::none());

    // Saving without synchronised items lands on this computer, read back.
    pairing.save(QStringLiteral("482913"));
    EXPECT_EQ(keychain->peek(service, account), QByteArray("482913"));
    EXPECT_EQ(pairing.load(false), PairingKeychain::Loaded::found(QStringLiteral("482913")));
    EXPECT_EQ(pairing.load(true), PairingKeychain::Loaded::found(QStringLiteral("482913")));
    EXPECT_EQ(pairing.loadFromThisDevice(), PairingKeychain::Loaded::found(QStringLiteral("482913")));

    // Bytes that are not UTF-8.
    keychain->write({service, account, false}, QByteArray("\xff\xfe", 2));
    EXPECT_EQ(pairing.load(false), PairingKeychain::Loaded::failure(-26275));

    // A failing read is reported with its status.
    keychain->failWith(Operation::read, -25308);
    EXPECT_EQ(pairing.load(true), PairingKeychain::Loaded::failure(-25308));
    keychain->failWith(Operation::read, 0);

    // The write fails: passed on with its status.
    keychain->failWith(Operation::write, -128);
    EXPECT_EQ(statusOf([&] { pairing.save(QStringLiteral("1")); }), -128);
    EXPECT_EQ(statusOf([&] { pairing.saveOnThisDevice(QStringLiteral("1")); }), -128);
    keychain->failWith(Operation::write, 0);

    pairing.saveOnThisDevice(QStringLiteral("777"));
    EXPECT_EQ(pairing.loadFromThisDevice(), PairingKeychain::Loaded::found(QStringLiteral("777")));
    keychain->failWith(Operation::remove, -2070);
    pairing.removeFromThisDevice(); // ignored
    keychain->failWith(Operation::remove, 0);
    pairing.removeFromThisDevice();
    EXPECT_EQ(pairing.load(true), PairingKeychain::Loaded::none());

    // Sealed: no slots, saving succeeds and stores nothing.
    const PairingKeychain sealed(KeychainScope::sealed);
    EXPECT_EQ(sealed.slots_(), nullptr);
    sealed.save(QStringLiteral("1"));
    sealed.saveOnThisDevice(QStringLiteral("1"));
    sealed.removeFromThisDevice();
    EXPECT_EQ(sealed.load(false), PairingKeychain::Loaded::none());
    EXPECT_EQ(keychain->calls(Operation::write), 5);
}

namespace detail_KeychainScopeTest {

/// Two slots in memory, each answering or failing as told: the pairing
/// rules where synchronised items are allowed.
class FakeSlots : public PairingSlots {
public:
    struct Slot {
        std::optional<QByteArray> bytes;
        std::int32_t readFailure = 0;
        std::int32_t writeFailure = 0;
        std::int32_t removeFailure = 0;
        /// Writes store something else (a keychain that mangles).
        bool mangles = false;

        static Slot holding(QByteArray bytes)
        {
            Slot slot;
            slot.bytes = std::move(bytes);
            return slot;
        }
        static Slot failing(std::int32_t status)
        {
            Slot slot;
            slot.readFailure = status;
            return slot;
        }
    };
    std::optional<QByteArray> read(bool synchronizable) const override
    {
        const Slot& slot = slotOf[synchronizable];
        if (slot.readFailure != 0)
            throw KeychainItem::Failure(slot.readFailure);
        return slot.bytes;
    }
    void write(const QByteArray& data, bool synchronizable) const override
    {
        Slot& slot = slotOf[synchronizable];
        if (slot.writeFailure != 0)
            throw KeychainItem::Failure(slot.writeFailure);
        slot.bytes = slot.mangles ? data + "?" : data;
    }
    void remove(bool synchronizable) const override
    {
        Slot& slot = slotOf[synchronizable];
        if (slot.removeFailure != 0)
            throw KeychainItem::Failure(slot.removeFailure);
        slot.bytes.reset();
    }
    /// [0]: this computer, [1]: synchronised.
    mutable Slot slotOf[2];
};

} // namespace detail_KeychainScopeTest

TEST(PairingKeychainTest, CombiningTheTwoSlots)
{
    using Loaded = PairingKeychain::Loaded;
    struct Case {
        const char* label;
        FakeSlots::Slot local;
        FakeSlots::Slot synced;
        Loaded deviceFirst;
        Loaded syncedFirst;
    };
    const Loaded a = Loaded::found(QStringLiteral("A"));
    const Loaded b = Loaded::found(QStringLiteral("B"));
    const std::vector<Case> cases{
        {"both empty", FakeSlots::Slot(), FakeSlots::Slot(), Loaded::none(), Loaded::none()},
        {"A synced, B here", FakeSlots::Slot::holding("B"), FakeSlots::Slot::holding("A"), b, a},
        {"sync refused, A here", FakeSlots::Slot::holding("A"), FakeSlots::Slot::failing(-34018), a, a},
        {"sync refused, nothing here", FakeSlots::Slot(), FakeSlots::Slot::failing(-34018), Loaded::none(),
         Loaded::none()},
        {"one fails, the other holds A", FakeSlots::Slot::failing(-25308), FakeSlots::Slot::holding("A"), a, a},
        {"one fails, the other empty", FakeSlots::Slot::failing(-25308), FakeSlots::Slot(), Loaded::failure(-25308),
         Loaded::failure(-25308)},
        {"not UTF-8, the other empty", FakeSlots::Slot::holding(QByteArray("\xc3", 1)), FakeSlots::Slot(),
         Loaded::failure(-26275), Loaded::failure(-26275)},
        {"two failures: the first read counts", FakeSlots::Slot::failing(-128), FakeSlots::Slot::failing(-25308),
         Loaded::failure(-128), Loaded::failure(-25308)},
    };
    for (const Case& entry : cases) {
        auto fake = std::make_shared<FakeSlots>();
        fake->slotOf[0] = entry.local;
        fake->slotOf[1] = entry.synced;
        const PairingKeychain pairing(fake);
        EXPECT_EQ(pairing.load(true), entry.deviceFirst) << entry.label;
        EXPECT_EQ(pairing.load(false), entry.syncedFirst) << entry.label;
    }
}

TEST(PairingKeychainTest, SavingPrefersTheSynchronisedSlotAndChecksWhatItWrote)
{
    auto fake = std::make_shared<FakeSlots>();
    fake->slotOf[0].bytes = "alt";
    const PairingKeychain pairing(fake);
    pairing.save(QStringLiteral("A"));
    EXPECT_EQ(fake->slotOf[1].bytes, QByteArray("A"));
    EXPECT_EQ(fake->slotOf[0].bytes, std::nullopt); // no stale copy here

    // The removal of the local copy may fail: ignored.
    fake->slotOf[0].bytes = "alt";
    fake->slotOf[0].removeFailure = -2070;
    pairing.save(QStringLiteral("B"));
    EXPECT_EQ(fake->slotOf[1].bytes, QByteArray("B"));

    // Another failure of the synchronised write: passed on, nothing else tried.
    auto refusing = std::make_shared<FakeSlots>();
    refusing->slotOf[1].writeFailure = -25308;
    EXPECT_EQ(statusOf([&] { PairingKeychain(refusing).save(QStringLiteral("C")); }), -25308);
    EXPECT_EQ(refusing->slotOf[0].bytes, std::nullopt);

    // Refused synchronised items, and this computer's write fails as well.
    auto neither = std::make_shared<FakeSlots>();
    neither->slotOf[1].writeFailure = -34018;
    neither->slotOf[0].writeFailure = -128;
    EXPECT_EQ(statusOf([&] { PairingKeychain(neither).save(QStringLiteral("D")); }), -128);

    // What was written does not read back: -26275.
    auto mangling = std::make_shared<FakeSlots>();
    mangling->slotOf[1].mangles = true;
    EXPECT_EQ(statusOf([&] { PairingKeychain(mangling).save(QStringLiteral("E")); }), -26275);
    mangling->slotOf[0].mangles = true;
    EXPECT_EQ(statusOf([&] { PairingKeychain(mangling).saveOnThisDevice(QStringLiteral("E")); }), -26275);
}

} // namespace kelvast
