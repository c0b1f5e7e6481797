#include "Quorvel/AppModel/JourneyFacts.h"

namespace quorvel {

bool isInstagramBrand(const kelvast::tasks::BrandProfile& brand)
{
    if (brand.archived)
        return false;
    const std::optional<QString> handle = brand.handle(kelvast::tasks::Platform::instagram);
    return handle && !handle->isEmpty();
}

kelvast::SetupJourney::Facts journeyFactsOf(const JourneyReadings& readings)
{
    kelvast::SetupJourney::Facts facts;
    if (readings.modeChosen)
        facts.modeChosen = *readings.modeChosen;
    else
        facts.modeChosen = readings.onboardingDone || readings.workSetupStored;
    facts.signedIn = readings.signedIn;
    facts.libraryChosen = readings.libraryChosen;
    facts.cardSecured = readings.cardSecured || readings.hasTrips;
    facts.phonePaired = readings.phoneHeard;
    facts.exportFolderChosen = readings.exportFolderChosen;

    const kelvast::publish::PublishAccess* access = readings.access && *readings.access ? &**readings.access : nullptr;
    if (readings.brands) {
        for (const kelvast::tasks::BrandProfile& brand : *readings.brands) {
            if (!isInstagramBrand(brand))
                continue;
            facts.brandHasInstagram = true;
            // Without an access record no brand is connected: the first
            // Instagram brand settles both facts.
            if (!access)
                break;
            if (access->connection(brand.id)) {
                facts.instagramConnected = true;
                break;
            }
        }
    }
    facts.canConnectInstagram = true;
    facts.claudeOn = readings.serverListening;

    if (readings.entries) {
        for (const AssignmentEntry& entry : *readings.entries) {
            if (!entry.assignment.postPages.isEmpty()) {
                facts.hasPost = true;
                break;
            }
        }
    }
    return facts;
}

} // namespace quorvel
