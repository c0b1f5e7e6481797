#pragma once

// The surfaces the adventure page and its back-up station are handed, all of
// them or none: the stage views' own set (`AdventureFaces`), the select
// stage's media grid, edited versions and reject suggestions, and what the
// page and the station read beside them of the adventures' stages and
// copies, the status and its places, the protection's run, the personal
// OneDrive, the setup's places and sheets and the copies of one recording.
// The central model builds the set; the page never includes the model's
// own header.

#include "Quorvel/ContentPlan/AdventureModel.h"
#include "Quorvel/LibraryStore/MediaGridModel.h"
#include "Quorvel/OrganizeStores/SidebarListsModel.h"
#include "core/ModelPointer.h"

namespace quorvel {

class CopyCountsModel;
class CopyRunModel;
class EditedVersionsModel;
class OneDriveModel;
class RejectSuggestionsModel;
class SetupPlacesModel;
class SetupWindowModel;
class TodayModel;

struct AdventurePageFaces {
    /// How far each adventure has come and what of it lies only once.
    SidebarListsModel* lists = nullptr;
    /// What the stage views, sections and sheets reach; the page reads the
    /// library, the usage mode, the stage memory and the assignments' changes
    /// through it.
    AdventureFaces adventure;
    /// The select stage: the media grid, the edited versions and the reject
    /// suggestions.
    MediaGridFaces mediaGrid;
    EditedVersionsModel* edited = nullptr;
    RejectSuggestionsModel* rejects = nullptr;
    /// The back-up station: the places of the recordings, the compare line
    /// and whether a second place is there; the protection's run; the
    /// personal OneDrive's connection; the backup folder; the setup sheets;
    /// the copies per recording device.
    TodayModel* today = nullptr;
    CopyRunModel* copyRun = nullptr;
    OneDriveModel* oneDrive = nullptr;
    SetupPlacesModel* places = nullptr;
    SetupWindowModel* setupWindow = nullptr;
    CopyCountsModel* copies = nullptr;
};

/// The page's surfaces held so that they read null once the adventure lists'
/// object is gone: `->` and the conversion reach the lists, the others are
/// reached only while they are there.
class AdventurePageFacesPointer
    : public kelvast::FacesPointer<AdventurePageFaces, SidebarListsModel, &AdventurePageFaces::lists,
                                   &SidebarListsModel::sidebarListsObject> {
public:
    using FacesPointer::FacesPointer;

    AdventureFaces adventure() const { return faces().adventure; }
    MediaGridFaces mediaGrid() const { return faces().mediaGrid; }
    EditedVersionsModel* edited() const { return face(&AdventurePageFaces::edited); }
    RejectSuggestionsModel* rejects() const { return face(&AdventurePageFaces::rejects); }
    TodayModel* today() const { return face(&AdventurePageFaces::today); }
    CopyRunModel* copyRun() const { return face(&AdventurePageFaces::copyRun); }
    OneDriveModel* oneDrive() const { return face(&AdventurePageFaces::oneDrive); }
    SetupPlacesModel* places() const { return face(&AdventurePageFaces::places); }
    SetupWindowModel* setupWindow() const { return face(&AdventurePageFaces::setupWindow); }
    CopyCountsModel* copies() const { return face(&AdventurePageFaces::copies); }
};

} // namespace quorvel
