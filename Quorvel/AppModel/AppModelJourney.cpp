// The model side of the setup journey: the facts read from the live stores
// and the journey assembled from them.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/JourneyFacts.h"
#include "Quorvel/AppModel/OnboardingRecord.h"

#include "platform/Defaults.h"

namespace quorvel {

// Without an argument the mode counts as undecided, and the onboarding record and the stored work
// setup are read to stand in for it. An explicit false counts as an answer just like true: the
// optional is then filled, so both stored readings are skipped and keep their initial values.
kelvast::SetupJourney::Facts AppModel::journeyFacts(std::optional<bool> modeChosen) const
{
    const kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    JourneyReadings readings;
    readings.modeChosen = modeChosen;
    if (!modeChosen) {
        readings.onboardingDone = OnboardingRecord::done();
        readings.workSetupStored = defaults.contains(kelvast::WorkSetup::defaultsKey());
    }
    readings.signedIn = m_account->isSignedIn();
    readings.libraryChosen = m_library->folder().has_value();
    readings.cardSecured = m_setupCardSecured;
    readings.hasTrips = !m_library->trips().isEmpty();
    readings.phoneHeard = m_pairing->workbenchLastPhone().has_value();
    readings.exportFolderChosen = m_workflow->exportFolder().has_value();
    readings.serverListening = m_automation->isRunning();
    // These three are addresses of lists the services own, not copies. They are used up by
    // journeyFactsOf before this function returns, so the readings must not be kept beyond the
    // call.
    readings.brands = &m_brands->brands();
    readings.access = &m_publish->access();
    readings.entries = &m_assignments->entries();
    return journeyFactsOf(readings);
}

kelvast::SetupJourney AppModel::setupJourney() const
{
    return kelvast::SetupJourney{m_usageMode, journeyFacts(), m_setupSkipped};
}

// One callback serves all these sources, and each connection ends with the context. A reading
// added to journeyFacts needs its change signal connected here too, or a listener goes on showing
// the old journey.
void AppModel::connectJourneyChanges(QObject* context, const std::function<void()>& changed)
{
    connect(m_account.get(), &kelvast::MorvaneAccountModel::stateChanged, context, changed);
    connect(m_library.get(), &LibraryStore::folderChanged, context, changed);
    connect(m_library.get(), &LibraryStore::tripsChanged, context, changed);
    connect(m_workflow.get(), &WorkflowStore::exportFolderChanged, context, changed);
    connect(m_brands.get(), &BrandService::brandsChanged, context, changed);
    connect(m_publish.get(), &PublishService::accessChanged, context, changed);
    connect(m_automation.get(), &AutomationService::isRunningChanged, context, changed);
    connect(m_assignments.get(), &AssignmentService::entriesChanged, context, changed);
    // The braced list compiles only while all five signals share one member pointer type; a signal
    // with other parameters needs its own connect.
    for (auto signal : {&AppModel::usageModeChanged, &AppModel::workSetupChanged, &AppModel::setupCardSecuredChanged,
                        &AppModel::setupSkippedChanged, &AppModel::setupLineHiddenChanged})
        connect(this, signal, context, changed);
    m_pairing->connectWorkbenchLastPhoneChanges(context, changed);
}

} // namespace quorvel
