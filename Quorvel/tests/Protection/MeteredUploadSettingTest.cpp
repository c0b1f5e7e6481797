#include "Quorvel/Protection/Protection.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/SettingOwnerTestSupport.h"

namespace quorvel::testing {

class MeteredUploadSettingTest : public AppCoreTest {};

// "cloudMeteredUploads" holds the policy's raw text; absent or unknown waits.
TEST_F(MeteredUploadSettingTest, PolicyHasItsKeyDefaultAndChange)
{
    using kelvast::MeteredUploads;
    const QString key = QStringLiteral("cloudMeteredUploads");
    expectOwnedSetting(
        defaults(),
        OwnedSetting<MeteredUploads>{
            "meteredUploads", key, MeteredUploads::wait, MeteredUploads::urgentOnly, &meteredUploadSetting,
            [](const MeteredUploads& p) { setMeteredUploadSetting(p); },
            [key](const kelvast::platform::Defaults& d) { return d.string(key) == QStringLiteral("urgentOnly"); },
            [key](kelvast::platform::Defaults& d) { d.setString(key, QStringLiteral("wait")); },
            &connectMeteredUploadChanges});
    const struct {
        MeteredUploads policy;
        const char* stored;
    } rows[] = {{MeteredUploads::wait, "wait"},
                {MeteredUploads::urgentOnly, "urgentOnly"},
                {MeteredUploads::everything, "everything"}};
    for (const auto& row : rows) {
        setMeteredUploadSetting(row.policy);
        EXPECT_EQ(defaults().string(key), QString::fromLatin1(row.stored));
        EXPECT_EQ(meteredUploadSetting(), row.policy);
    }
    defaults().setString(key, QStringLiteral("Urgentonly"));
    EXPECT_EQ(meteredUploadSetting(), MeteredUploads::wait);
}

} // namespace quorvel::testing
