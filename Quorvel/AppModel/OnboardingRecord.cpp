/*
 * Keeps one yes-or-no entry in the standard defaults: whether the onboarding is done.
 */
#include "Quorvel/AppModel/OnboardingRecord.h"

#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"

#include <QString>

namespace quorvel {

namespace detail_onboardingrecord {

const QString doneKey = QStringLiteral("onboardingDone");
// Has to stay below doneKey: constants in one file are initialized in order, and this one reads
// the key.
const kelvast::platform::DefaultsKeys::Registration registration({doneKey});

} // namespace detail_onboardingrecord

bool OnboardingRecord::done()
{
    return kelvast::platform::Defaults::standard().boolean(detail_onboardingrecord::doneKey).value_or(false);
}

bool OnboardingRecord::stored()
{
    // Tells a stored false from no entry at all; done() gives false for both.
    return kelvast::platform::Defaults::standard().contains(detail_onboardingrecord::doneKey);
}

void OnboardingRecord::setDone()
{
    kelvast::platform::Defaults::standard().setBool(detail_onboardingrecord::doneKey, true);
}

} // namespace quorvel
