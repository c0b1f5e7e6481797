/*
 * Turns the current state of several stores into the setup journey. Nothing about the stores is
 * cached: each call of journeyFacts asks them again and lets journeyFactsOf judge the collected
 * values. Only the skipped steps and the hidden line are held as members, loaded once and written
 * through by their setters. Views subscribe through connectJourneyChanges and then read the
 * journey afresh.
 */
#include "Quorvel/AppModel/SetupJourneyReadings.h"

#include "KelvastCloud/MorvaneAccountModel.h"
#include "Quorvel/AppModel/JourneyFacts.h"
#include "Quorvel/AppModel/OnboardingRecord.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/AutomationService/AutomationService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/PublishService/PublishService.h"
#include "Quorvel/WorkbenchBridge/WorkbenchPairing.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "core/WorkSetup.h"
#include "platform/Defaults.h"

namespace quorvel {

SetupJourneyReadings::SetupJourneyReadings(Links links, QObject* parent) : QObject(parent), m_links(std::move(links))
{
    const kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    m_skipped = kelvast::SetupJourney::readSkipped(defaults);
    m_lineHidden = kelvast::SetupJourney::readLineHidden(defaults);
}

kelvast::SetupJourney::Facts SetupJourneyReadings::journeyFacts(std::optional<bool> modeChosen) const
{
    const kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    JourneyReadings readings;
    readings.modeChosen = modeChosen;
    // Tests whether an answer was passed, not what it says: journeyFacts(false) skips the stored
    // markers just as journeyFacts(true) does.
    if (!modeChosen) {
        readings.onboardingDone = OnboardingRecord::done();
        readings.workSetupStored = defaults.contains(kelvast::WorkSetup::defaultsKey());
    }
    readings.signedIn = m_links.account.isSignedIn();
    readings.libraryChosen = m_links.library.folder().has_value();
    readings.cardSecured = m_links.cardSecured();
    readings.hasTrips = !m_links.library.trips().isEmpty();
    readings.phoneHeard = m_links.pairing.workbenchLastPhone().has_value();
    readings.exportFolderChosen = m_links.workflow.exportFolder().has_value();
    readings.serverListening = m_links.automation.isRunning();
    // These three point into the stores instead of copying, which holds because the readings are
    // used up before this call returns.
    readings.brands = &m_links.brands.brands();
    readings.access = &m_links.publish.access();
    readings.entries = &m_links.assignments.entries();
    return journeyFactsOf(readings);
}

kelvast::SetupJourney SetupJourneyReadings::setupJourney() const
{
    return kelvast::SetupJourney{m_links.usageMode(), journeyFacts(), m_skipped};
}

void SetupJourneyReadings::connectJourneyChanges(QObject* context, const std::function<void()>& changed)
{
    // With `context` as receiver, Qt drops these connections when it is destroyed. Each call adds
    // a new set, so subscribing twice runs `changed` twice per signal.
    connect(&m_links.account, &kelvast::MorvaneAccountModel::stateChanged, context, changed);
    connect(&m_links.library, &LibraryStore::folderChanged, context, changed);
    connect(&m_links.library, &LibraryStore::tripsChanged, context, changed);
    connect(&m_links.workflow, &WorkflowStore::exportFolderChanged, context, changed);
    connect(&m_links.brands, &BrandService::brandsChanged, context, changed);
    connect(&m_links.publish, &PublishService::accessChanged, context, changed);
    connect(&m_links.automation, &AutomationService::isRunningChanged, context, changed);
    connect(&m_links.assignments, &AssignmentService::entriesChanged, context, changed);
    for (auto signal : {&SetupJourneyReadings::setupSkippedChanged, &SetupJourneyReadings::setupLineHiddenChanged})
        connect(this, signal, context, changed);
    m_links.followModel(context, changed);
    m_links.pairing.connectWorkbenchLastPhoneChanges(context, changed);
}

void SetupJourneyReadings::setSetupSkipped(const std::set<kelvast::SetupJourney::Step>& steps)
{
    // Written even when the steps are equal; only the signal depends on a real difference.
    kelvast::SetupJourney::writeSkipped(kelvast::platform::Defaults::standard(), steps);
    if (m_skipped == steps)
        return;
    // Assigned before the signal, so a listener that calls setupJourney() at once gets the new
    // steps.
    m_skipped = steps;
    emit setupSkippedChanged();
}

void SetupJourneyReadings::setSetupLineHidden(bool hidden)
{
    kelvast::SetupJourney::writeLineHidden(kelvast::platform::Defaults::standard(), hidden);
    // Hiding an already hidden line ends here, so a listener that sets the same value again cannot
    // start a loop.
    if (m_lineHidden == hidden)
        return;
    m_lineHidden = hidden;
    emit setupLineHiddenChanged();
}

void SetupJourneyReadings::showSetup()
{
    // The link must be filled, since calling an empty std::function throws.
    m_links.showSetup();
}

} // namespace quorvel
