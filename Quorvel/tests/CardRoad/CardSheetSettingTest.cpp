#include "Quorvel/CardRoad/CardSheetSetting.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/SettingOwnerTestSupport.h"

namespace quorvel::testing {

class CardSheetSettingTest : public AppCoreTest {};

// "wizardOnCard", owned by the card road: on by default and for another type.
TEST_F(CardSheetSettingTest, SheetOnCardHasItsKeyDefaultAndChange)
{
    expectOwnedSetting(defaults(),
                       ownedSwitch("sheetOnCard", QStringLiteral("wizardOnCard"), true, &CardSheetSetting::sheetOnCard,
                                   &CardSheetSetting::setSheetOnCard, &CardSheetSetting::connectSheetOnCardChanges));
    defaults().setString(QStringLiteral("wizardOnCard"), QStringLiteral("nein"));
    EXPECT_TRUE(CardSheetSetting::sheetOnCard());
}

} // namespace quorvel::testing
