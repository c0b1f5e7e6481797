/*
 * Describes the last seen version to the shared setting check: its key, no value by default, and
 * "2.4.1" as the sample stored as a plain string.
 */
#include "Quorvel/AppUpdates/AppUpdates.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/SettingOwnerTestSupport.h"

namespace quorvel::testing {

class LastSeenVersionTest : public AppCoreTest {};

// "lastSeenVersion" as stored; nobody follows its changes.
TEST_F(LastSeenVersionTest, LastSeenVersionHasItsKeyAndDefault)
{
    const QString key = QStringLiteral("lastSeenVersion");
    // The setter takes a plain string, so nullopt reaches it as an empty QString; the later
    // lambdas read and remove the key directly, bypassing AppUpdates.
    expectOwnedSetting(
        defaults(),
        OwnedSetting<std::optional<QString>>{
            "lastSeenVersion", key, std::nullopt, QStringLiteral("2.4.1"), &AppUpdates::lastSeenVersion,
            [](const std::optional<QString>& version) { AppUpdates::setLastSeenVersion(version.value_or(QString())); },
            [key](const kelvast::platform::Defaults& d) { return d.string(key) == QStringLiteral("2.4.1"); },
            [key](kelvast::platform::Defaults& d) { d.remove(key); }, nullptr});
}

} // namespace quorvel::testing
