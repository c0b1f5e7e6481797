/*
 * Gathers the making of the model's services behind virtual methods, so that a subclass can
 * exchange single ones. Each method hands over a new object through a unique_ptr, which makes the
 * caller its owner. Some take other services as arguments, and this sets the order of creation:
 * library and OneDrive first, then protection, then night upload and the organize cloud.
 */
#pragma once

// Makes the services of the central model. Tests hand in their own to
// replace a service with a fake that records what it is asked.

#include "KelvastCloud/MorvaneAccountModel.h"
#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/AppModel/LibraryServices.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/AutomationService/AutomationService.h"
#include "Quorvel/CardRoad/CardReleaseStore.h"
#include "Quorvel/CardRoad/CardSession.h"
#include "Quorvel/EditedStore/EditedStore.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "Quorvel/NightUpload/NightUploadService.h"
#include "Quorvel/OrganizeRun/OrganizeWatcher.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/OrganizeStores/OrganizeCloudModel.h"
#include "Quorvel/PostPrep/PostPrepService.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"
#include "Quorvel/WorkCloud/WorkCloudService.h"
#include "core/LibraryFile.h"
#include "ingest/CardReleaseBook.h"
#include "library/TripCatalog.h"
#include "sync/NightCheck.h"
#include "sync/NightLog.h"
#include "workflow/CoverPicker.h"
#include "workflow/CropPlanner.h"

#include <memory>

namespace quorvel {

class AppServices {
public:
    // Virtual so that a subclass can be deleted through a pointer to this class.
    virtual ~AppServices() = default;
    // None of the methods is pure, so a subclass overrides just those it wants to replace and
    // inherits the rest.
    virtual std::unique_ptr<VolumeMonitor> makeVolumeMonitor();
    virtual std::unique_ptr<LibraryStore> makeLibraryStore();
    virtual std::unique_ptr<kelvast::OneDriveService> makeOneDrive();
    virtual std::unique_ptr<Ratings> makeRatings();
    virtual std::unique_ptr<CardReleaseStore> makeReleases();
    virtual std::unique_ptr<WorkflowStore> makeWorkflow();
    virtual std::unique_ptr<EditedStore> makeEdited();
    virtual std::unique_ptr<AssignmentService> makeAssignments();
    virtual std::unique_ptr<ExportWatchStore> makeExportWatch();
    virtual std::unique_ptr<AutomationService> makeAutomation();
    /// The maker account model (live clients, keychain store, system clock).
    virtual std::unique_ptr<kelvast::MorvaneAccountModel> makeAccount();
    virtual std::unique_ptr<WorkCloudService> makeWorkCloud();
    virtual std::unique_ptr<kelvast::CloudTargetsService> makeCloudTargets();
    virtual std::unique_ptr<OrganizeWatcher> makeOrganizeWatcher();
    virtual std::unique_ptr<CollectionStore> makeCollections();
    virtual std::unique_ptr<PostPrepService> makePostPrep();
    // Takes references, so both services must already exist; null cannot be passed.
    virtual std::unique_ptr<Protection> makeProtection(LibraryStore& library, kelvast::OneDriveService& oneDrive);
    // Pass the protection made above, not a second one, so that uploads and the rest of the model
    // work on the same object.
    virtual std::unique_ptr<NightUploadService> makeNightUpload(Protection& protection);
    virtual std::unique_ptr<OrganizeCloudModel> makeOrganizeCloud(Protection& protection,
                                                                  kelvast::OneDriveService& oneDrive);
    virtual std::unique_ptr<quorvel::TeamService> makeTeam(kelvast::OneDriveService& oneDrive);
    // Needs a volume and its camera card, so unlike the methods above it can be called only once a
    // card is known.
    virtual std::unique_ptr<CardSession> makeCardSession(const MountedVolume& volume, const kelvast::CameraCard& card,
                                                         LibraryStore& library);
};

} // namespace quorvel
