// The maker account in the central model: the service addresses from the
// settings, and the stored session restored as the model's last start step.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/MakerServices.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "platform/DefaultsKeys.h"

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_MakerAccountTest {

/// Real services, but an account whose session lies in memory and whose
/// service address is empty (nothing can be sent).
class AccountServices : public AppServices {
public:
    // Read when makeAccount runs, so a test fills it before it builds the model; left empty, the
    // account starts without a session.
    std::optional<kelvast::MorvaneAccountSession> stored;

    std::unique_ptr<kelvast::MorvaneAccountModel> makeAccount() override
    {
        // The session is handed to the in-memory store and not to the account, so it still has to
        // come in through the account's own restore step.
        return std::make_unique<kelvast::MorvaneAccountModel>(
            kelvast::MorvaneAccountClient::live({}), std::make_shared<kelvast::InMemoryMorvaneAccountStore>(stored),
            [] { return QDateTime::currentDateTimeUtc(); }, kelvast::AccountDeletionClient::live({}));
    }
};

} // namespace detail_MakerAccountTest

using detail_MakerAccountTest::AccountServices;

class MakerAccountTest : public AppCoreTest {};

TEST_F(MakerAccountTest, AddressesComeFromTheSettings)
{
    // The three keys have to be among the known ones; the key is printed on failure because the
    // loop shares one check.
    for (const char* key : {"accountAuthBase", "accountOrigin", "makerServiceBase"})
        EXPECT_TRUE(kelvast::platform::DefaultsKeys::isKnown(QString::fromLatin1(key))) << key;

    // An empty text leaves the build's address.
    const kelvast::MorvaneAccountEndpoint built = MakerServices::accountEndpoint(defaults());
    // Both built-in values are read before anything is stored, as the later comparison needs them
    // untouched by the settings.
    const QString builtBase = MakerServices::serviceBase(defaults());
    // An empty text is a stored value, unlike a removed key, and still must not replace the
    // address with nothing.
    defaults().setString(QStringLiteral("accountAuthBase"), QString());
    defaults().setString(QStringLiteral("makerServiceBase"), QString());
    EXPECT_EQ(MakerServices::accountEndpoint(defaults()), built);
    EXPECT_EQ(MakerServices::serviceBase(defaults()), builtBase);

    // The account endpoint is put together from two keys, its base and its origin, while the
    // service base has a key of its own. The three texts differ, so a mix-up between the keys
    // would show.
    defaults().setString(QStringLiteral("accountAuthBase"), QStringLiteral("https://konto.example.de/api/auth"));
    defaults().setString(QStringLiteral("accountOrigin"), QStringLiteral("https://app.example.de"));
    defaults().setString(QStringLiteral("makerServiceBase"), QStringLiteral("https://dienst.example.de"));
    EXPECT_EQ(MakerServices::accountEndpoint(defaults()),
              (kelvast::MorvaneAccountEndpoint{QStringLiteral("https://konto.example.de/api/auth"),
                                               QStringLiteral("https://app.example.de")}));
    EXPECT_EQ(MakerServices::serviceBase(defaults()), QStringLiteral("https://dienst.example.de"));
}

TEST_F(MakerAccountTest, TheStoredSessionIsRestoredAfterConstruction)
{
    // The model gets a plain pointer to the services, so they are declared first and thereby
    // destroyed after it.
    AccountServices services;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Both times are taken relative to now, one 20 days ahead and one a minute back, so that the
    // test does not go stale as the calendar moves on.
    services.stored = kelvast::MorvaneAccountSession{QStringLiteral("better-auth.session_token"),
                                                     QStringLiteral("k1"),
                                                     QStringLiteral("u1"),
                                                     QStringLiteral("ana@example.de"),
                                                     now.addDays(20),
                                                     now.addSecs(-60)};
    AppModel model(&services);
    // Construction returns before the restore ran.
    EXPECT_FALSE(model.account().isSignedIn());
    // The restore needs the event loop, which waitFor keeps turning; afterwards the address and
    // the ID must be those of the stored session.
    EXPECT_TRUE(waitFor([&] { return model.account().isSignedIn(); }));
    EXPECT_EQ(model.account().email(), QStringLiteral("ana@example.de"));
    EXPECT_EQ(model.account().accountID(), QStringLiteral("u1"));
}

TEST_F(MakerAccountTest, WithoutAnAddressNothingIsSent)
{
    AccountServices services;
    AppModel model(&services);
    kelvast::MorvaneAccountModel& account = model.account();
    QFuture<bool> sent = account.requestCode(QStringLiteral("ana@example.de"));
    // Waiting through the event loop comes first, because result() on an unfinished future blocks
    // this thread.
    EXPECT_TRUE(waitFor([&] { return sent.isFinished(); }));
    EXPECT_FALSE(sent.result());
    EXPECT_EQ(account.problem(),
              QStringLiteral("Das Quorvel-Konto antwortet gerade nicht. Versuch es später noch mal."));
    // A request that failed leaves no address waiting for a code, so the account stays where it
    // was before the attempt.
    EXPECT_EQ(account.pendingEmail(), std::nullopt);
}

} // namespace quorvel::testing
