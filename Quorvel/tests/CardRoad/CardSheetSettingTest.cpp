#include "Quorvel/CardRoad/CardRoad.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/SettingOwnerTestSupport.h"

namespace quorvel::testing {

class CardSheetSettingTest : public AppCoreTest {};

// "wizardOnCard" through the card road: on by default and for another type.
TEST_F(CardSheetSettingTest, SheetOnCardHasItsKeyDefaultAndChange)
{
    expectOwnedSetting(defaults(),
                       ownedSwitch("sheetOnCard", QStringLiteral("wizardOnCard"), true, &CardRoad::sheetOnCard,
                                   &CardRoad::setSheetOnCard, &CardRoad::connectSheetOnCardChanges));
    defaults().setString(QStringLiteral("wizardOnCard"), QStringLiteral("nein"));
    EXPECT_TRUE(CardRoad::sheetOnCard());
}

} // namespace quorvel::testing
