/*
 * Checks the notice switch behind Notifier's static functions: its key, its default of on, and its
 * change signal.
 */
#include "Quorvel/Notifier/Notifier.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/SettingOwnerTestSupport.h"

namespace quorvel::testing {

class NoticeSettingTest : public AppCoreTest {};

// "notifyOnCard" through the notifier: on by default and for another type.
TEST_F(NoticeSettingTest, NoticesEnabledHasItsKeyDefaultAndChange)
{
    expectOwnedSetting(defaults(),
                       ownedSwitch("noticesEnabled", QStringLiteral("notifyOnCard"), true, &Notifier::noticesEnabled,
                                   &Notifier::setNoticesEnabled, &Notifier::connectNoticesEnabledChanges));
    // An integer 0 under the key is not taken for "off"; the default of on applies.
    defaults().setInteger(QStringLiteral("notifyOnCard"), 0);
    EXPECT_TRUE(Notifier::noticesEnabled());
}

} // namespace quorvel::testing
