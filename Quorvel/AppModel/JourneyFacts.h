#pragma once

// Which setup steps are done, condensed from readings of the live state.
// The journey's readings gather them from the stores on every call
// (`SetupJourneyReadings::journeyFacts`); this part only decides. Nothing here reads a
// file or keeps a result.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "core/SetupJourney.h"
#include "publish/PublishRecords.h"
#include "tasks/Brand.h"

#include <QList>

#include <optional>

namespace quorvel {

/// What the facts are read from. The lists are borrowed, never copied.
struct JourneyReadings {
    /// The caller's own answer how the user works; absent: the stored one.
    std::optional<bool> modeChosen;
    /// "onboardingDone" holds true.
    bool onboardingDone = false;
    /// Anything at all is stored under "workSetup".
    bool workSetupStored = false;
    bool signedIn = false;
    bool libraryChosen = false;
    /// A card was released once.
    bool cardSecured = false;
    /// The library holds at least one adventure.
    bool hasTrips = false;
    /// The paired phone was heard from.
    bool phoneHeard = false;
    bool exportFolderChosen = false;
    /// The assistant's local server listens.
    bool serverListening = false;
    /// The brands in stored order, archived ones included; none when null.
    const QList<kelvast::tasks::BrandProfile>* brands = nullptr;
    /// The posting access; none when null or absent.
    const std::optional<kelvast::publish::PublishAccess>* access = nullptr;
    /// Every assignment entry, solo and team; none when null.
    const QList<AssignmentEntry>* entries = nullptr;
};

/// The facts of the readings. One pass over the brands that ends at the
/// first connected Instagram brand, one over the entries that ends at the
/// first post page; allocates nothing.
///
/// `canConnectInstagram` is always true: the brand step is done only once an
/// Instagram brand is connected, whatever the access says about connecting.
kelvast::SetupJourney::Facts journeyFactsOf(const JourneyReadings& readings);

/// The brand counts for the brand step: not archived, and the handle of its
/// first Instagram account is there and not empty (blanks count).
bool isInstagramBrand(const kelvast::tasks::BrandProfile& brand);

} // namespace quorvel
