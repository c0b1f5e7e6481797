/*
 * Reads, writes and watches one boolean in the standard defaults; all three functions go through
 * the same key constant, so they cannot drift apart.
 */
#include "Quorvel/CardRoad/CardSheetSetting.h"

#include "platform/Defaults.h"
#include "platform/DefaultsChanges.h"
#include "platform/DefaultsKeys.h"

namespace quorvel::CardSheetSetting {

namespace {
const QString sheetOnCardKey = QStringLiteral("wizardOnCard");
// Built during static initialisation; the key must stay declared above it, because objects within
// one file initialise in order.
const kelvast::platform::DefaultsKeys::Registration registration({sheetOnCardKey});
} // namespace

bool sheetOnCard()
{
    return kelvast::platform::Defaults::standard().boolean(sheetOnCardKey).value_or(true);
}

void setSheetOnCard(bool on)
{
    kelvast::platform::Defaults::standard().setBool(sheetOnCardKey, on);
}

QMetaObject::Connection connectSheetOnCardChanges(QObject* context, std::function<void()> changed)
{
    return kelvast::platform::connectKeyChanges(context, {sheetOnCardKey}, std::move(changed));
}

} // namespace quorvel::CardSheetSetting
