#include "Quorvel/ProjectStore/ProjectStore.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/SettingOwnerTestSupport.h"

namespace quorvel::testing {

class SubprojectsSettingTest : public AppCoreTest {};

// "projectIncludesSubprojects" through the project store: on by default,
// and for another type; nobody follows its changes.
TEST_F(SubprojectsSettingTest, IncludesSubprojectsHasItsKeyAndDefault)
{
    expectOwnedSetting(defaults(),
                       ownedSwitch("includesSubprojects", QStringLiteral("projectIncludesSubprojects"), true,
                                   &ProjectStore::includesSubprojects, &ProjectStore::setIncludesSubprojects, nullptr));
    defaults().setString(QStringLiteral("projectIncludesSubprojects"), QStringLiteral("nein"));
    EXPECT_TRUE(ProjectStore::includesSubprojects());
}

} // namespace quorvel::testing
