/*
 * Checks one optional text setting: a shared helper is handed its key, default, sample value,
 * getter, setter, removal and change connection, then the resolved zone and a stored value of the
 * wrong type are read back.
 */
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/SettingOwnerTestSupport.h"

namespace quorvel::testing {

class HomeTimeZoneSettingTest : public AppCoreTest {};

// "homeTimeZone" as stored, through the workflow store.
TEST_F(HomeTimeZoneSettingTest, HomeTimeZoneHasItsKeyDefaultAndChange)
{
    const QString key = QStringLiteral("homeTimeZone");
    expectOwnedSetting(
        defaults(),
        OwnedSetting<std::optional<QString>>{
            "homeTimeZone", key, std::nullopt, QStringLiteral("Asia/Tokyo"), &WorkflowStore::storedHomeTimeZone,
            [](const std::optional<QString>& zone) { WorkflowStore::setHomeTimeZone(zone.value_or(QString())); },
            [key](const kelvast::platform::Defaults& d) { return d.string(key) == QStringLiteral("Asia/Tokyo"); },
            [key](kelvast::platform::Defaults& d) { d.remove(key); }, &WorkflowStore::connectHomeTimeZoneChanges});
    WorkflowStore::setHomeTimeZone(QStringLiteral("Asia/Tokyo"));
    EXPECT_EQ(WorkflowStore::homeTimeZone().id(), QByteArray("Asia/Tokyo"));
    // An integer under the key is not a text, so the getter reports no stored zone, just as for a
    // missing key.
    defaults().setInteger(key, 9);
    EXPECT_EQ(WorkflowStore::storedHomeTimeZone(), std::nullopt);
}

} // namespace quorvel::testing
