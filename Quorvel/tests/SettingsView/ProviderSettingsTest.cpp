// The cloud providers' sign-in settings on the application side: read from
// the user defaults over the build's values, the link schemes they add to
// the single-instance hand-over and to the desktop registration.

#include "Quorvel/AppModel/MakerServices.h"
#include "Quorvel/KelvastApp/SingleInstance.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "platform/DefaultsKeys.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include "testsupport/TestPaths.h"
#include <gtest/gtest.h>

namespace quorvel {

namespace detail_ProviderSettingsTest {

// Follows the cloud providers' sign-in settings from the user defaults through MakerServices to
// the operating system. The first two tests write keys into the fixture's defaults and read back
// settings, OAuth configurations and link schemes. The third passes such schemes to
// SingleInstance::linksIn as plain arguments, and the last runs the packaging script against a
// small shell program and reads the desktop entry it writes. The defaults and the temporary paths
// come from AppCoreTest.
class ProviderSettingsTest : public quorvel::testing::AppCoreTest {};

} // namespace detail_ProviderSettingsTest

using namespace detail_ProviderSettingsTest;

TEST_F(ProviderSettingsTest, SettingsComeFromTheDefaultsAndStartEmpty)
{
    const QStringList keys = MakerServices::providerKeys();
    // The order counts as well: the list is compared element by element, and the Settings values
    // further down stand in the same order.
    EXPECT_EQ(keys,
              (QStringList{"microsoftClientID", "googleClientID", "dropboxAppKey", "boxClientID", "boxRedirectHost"}));
    // EXPECT lets the loop go on after a failure, so one run names each key that DefaultsKeys does
    // not know.
    for (const QString& key : keys)
        EXPECT_TRUE(kelvast::platform::DefaultsKeys::isKnown(key)) << key.toStdString();

    // As delivered, nothing is set up but OneDrive's own flow and folders.
    EXPECT_EQ(MakerServices::providerSettings(defaults()), kelvast::CloudProviderConfig::Settings{});
    EXPECT_FALSE(MakerServices::providerSignIn(kelvast::CloudProvider::googleDrive, defaults()));
    EXPECT_TRUE(MakerServices::callbackSchemes(defaults()).isEmpty());

    defaults().setString(QStringLiteral("microsoftClientID"), QStringLiteral("ms"));
    defaults().setString(QStringLiteral("googleClientID"), QStringLiteral("g.apps.googleusercontent.com"));
    defaults().setString(QStringLiteral("dropboxAppKey"), QStringLiteral("k"));
    defaults().setString(QStringLiteral("boxClientID"), QStringLiteral("b"));
    defaults().setString(QStringLiteral("boxRedirectHost"), QStringLiteral("web.example"));
    // A secret in the defaults is no setting: nothing reads it.
    defaults().setString(QStringLiteral("boxClientSecret"), QStringLiteral("nicht hier"));
    EXPECT_EQ(MakerServices::providerSettings(defaults()),
              (kelvast::CloudProviderConfig::Settings{"ms", "g.apps.googleusercontent.com", "k", "b", "web.example"}));
    const auto google = MakerServices::providerSignIn(kelvast::CloudProvider::googleDrive, defaults());
    ASSERT_TRUE(google);
    // The scheme is the client ID with its dotted parts reversed: "g.apps.googleusercontent.com"
    // becomes "com.googleusercontent.apps.g".
    EXPECT_EQ(google->configuration.redirectURI, "com.googleusercontent.apps.g:/oauth2redirect");
    // Box has no sign-in here although its client ID and redirect host are both set, and it adds
    // no scheme below. Dropbox's scheme is "db-" plus the app key, so "k" gives "db-k".
    EXPECT_FALSE(MakerServices::providerSignIn(kelvast::CloudProvider::box, defaults()));
    EXPECT_EQ(MakerServices::callbackSchemes(defaults()), (QStringList{"com.googleusercontent.apps.g", "db-k"}));
}

TEST_F(ProviderSettingsTest, TheMicrosoftAuthorityIsASettingOnlyOverHttpsOrOnThisComputer)
{
    EXPECT_TRUE(kelvast::platform::DefaultsKeys::isKnown(MakerServices::microsoftAuthorityKey()));
    const QString published = kelvast::OAuthConfiguration::defaultAuthority();
    EXPECT_EQ(MakerServices::microsoftAuthority(defaults()), published);
    struct Row {
        const char* setting;
        bool taken;
    };
    // The rows fix the rule: https is taken for another host, plain http for the two loopback
    // names, and ftp is refused even on loopback. A refused value falls back to the published
    // authority as a whole.
    for (const Row& row :
         {Row{"", false}, Row{"http://127.0.0.1:48100/identity", true}, Row{"http://localhost:9/identity", true},
          Row{"https://login.example/tenant/v2.0", true}, Row{"http://login.example/identity", false},
          Row{"ftp://127.0.0.1/identity", false}, Row{"kein Link", false}}) {
        SCOPED_TRACE(row.setting);
        defaults().setString(MakerServices::microsoftAuthorityKey(), QString::fromUtf8(row.setting));
        const QString expected = row.taken ? QString::fromUtf8(row.setting) : published;
        EXPECT_EQ(MakerServices::microsoftAuthority(defaults()), expected);
        // The personal and the team sign-in both go there.
        defaults().setString(QStringLiteral("microsoftClientID"), QStringLiteral("ms"));
        // Reading the endpoints too shows that a refused setting does not reach the sign-in by
        // another way.
        const kelvast::OAuthConfiguration signIn =
            MakerServices::microsoftSignIn(defaults(), kelvast::OAuthConfiguration::teamScopes());
        EXPECT_EQ(signIn.authorizeURL, expected + QStringLiteral("/authorize"));
        EXPECT_EQ(signIn.tokenURL, expected + QStringLiteral("/token"));
        EXPECT_EQ(signIn.clientID, QStringLiteral("ms"));
        EXPECT_EQ(signIn.scopes, kelvast::OAuthConfiguration::teamScopes());
    }
}

TEST_F(ProviderSettingsTest, SignInLinksOfSetUpProvidersAreHandedOver)
{
    // "db-kx" begins like "db-k" but is a scheme of its own and must stay out. "DB-K" must match
    // regardless of case and come back as it was typed.
    const QStringList arguments{"--x",
                                "brevlin://a",
                                "db-k://2/token?code=1&state=s",
                                "DB-K://2/token",
                                "db-kx://2/token",
                                "com.googleusercontent.apps.g:/oauth2redirect?code=2",
                                "/tmp/f"};
    EXPECT_EQ(SingleInstance::linksIn(arguments), QStringList{"brevlin://a"});
    EXPECT_EQ(SingleInstance::linksIn(arguments, {"db-k", "com.googleusercontent.apps.g"}),
              (QStringList{"brevlin://a", "db-k://2/token?code=1&state=s", "DB-K://2/token",
                           "com.googleusercontent.apps.g:/oauth2redirect?code=2"}));
}

TEST_F(ProviderSettingsTest, TheDesktopEntryListsTheSchemesTheProgramNames)
{
    const QString script = kelvast::testing::sourcePath("Quorvel/packaging/register-desktop.sh");
    const QString binary = tempPath(QStringLiteral("quorvel"));
    QFile program(binary);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // Stands in for "quorvel --callback-schemes"; the last two are no schemes.
    program.write("#!/bin/sh\n[ \"$1\" = --callback-schemes ] && printf 'db-k\\ncom.googleusercontent.apps.g\\n"
                  "brevlin\\nx;y\\n9z\\n'\n");
    // Closing writes out the buffered text; Linux also refuses to execute a file that is still
    // open for writing.
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess registration;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The entry lands in the temporary folder, so the user's own registration stays as it is.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), tempPath(QStringLiteral("data")));
    registration.setProcessEnvironment(environment);
    registration.start(QStringLiteral("/bin/sh"), {script, binary});
    ASSERT_TRUE(registration.waitForFinished(10000));
    ASSERT_EQ(registration.exitCode(), 0) << registration.readAllStandardError().toStdString();
    QFile entry(tempPath(QStringLiteral("data/applications/quorvel.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    // The whole line is compared, so order and omissions count: "brevlin" comes first although the
    // program prints it third, and "x;y" and "9z" are gone. A semicolon would split the list, and
    // a scheme cannot start with a digit.
    EXPECT_TRUE(lines.contains(QStringLiteral("MimeType=x-scheme-handler/brevlin;x-scheme-handler/db-k;"
                                              "x-scheme-handler/com.googleusercontent.apps.g;")))
        << lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace quorvel
