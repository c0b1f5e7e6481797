#pragma once

// The faces the media grid and the views around it reach (the grid, its
// zoom control and selection bar, the viewer's header and the Unsplash
// entries of their menus), each its owner's own: the way of working, the
// window state they share (`GridWindowModel`), the uses of a recording, the
// Unsplash marks, the planning surface for the project and assignment menus,
// the library pages' faces, the ratings and their changes, the grids' zoom
// and the requests for a sidebar place. The model hands them out together in
// `MediaGridFaces`; these views never include the model's own header. The
// select stage takes the adventure page's beside them.

#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/Ratings/RatingChangesModel.h"
#include "Quorvel/Ratings/RatingReadingsModel.h"
#include "core/ModelPointer.h"

namespace quorvel {

class ContentPlanModel;
struct ContentPlanFaces;
class GridWindowModel;
class GridZoomModel;
class RecordingUsesModel;
class SelectionRequestModel;
class UnsplashMarksModel;
class WorkingModeModel;

/// The surfaces the media grid and the views around it reach: the way of
/// working (the usage mode and the kinds of work, which offer Unsplash), the
/// window's unstored state the grid shares with the selection bar, the
/// viewer and the inspector, where a recording is used (the grid's menu and
/// the viewer's header), what the Unsplash lines and menu entries read and
/// do, the planning surface for the project and assignment menus, and the
/// library pages' surfaces for the collection menu and the edited pairs.
/// The model hands them out together; all live as long as the model object.
struct MediaGridFaces {
    WorkingModeModel* mode = nullptr;
    GridWindowModel* window = nullptr;
    RecordingUsesModel* uses = nullptr;
    UnsplashMarksModel* unsplash = nullptr;
    ContentPlanModel* plan = nullptr;
    LibraryPagesFaces pages;
    // The grid, its selection bar, its zoom control and the viewer's header:
    // the ratings in force and the camera's, rating the items undoably, the
    // grids' zoom and the requests for a sidebar place.
    RatingReadingsModel* ratings = nullptr;
    RatingChangesModel* ratingChanges = nullptr;
    GridZoomModel* zoom = nullptr;
    SelectionRequestModel* selection = nullptr;
    // The project and assignment menus, the assignments' message line and
    // the crop editor's adopt menus: the planning views' whole set, which
    // the model keeps as long as it lives.
    const ContentPlanFaces* planFaces = nullptr;

    /// Whether every surface is there.
    bool complete() const
    {
        return mode && window && uses && unsplash && plan && ratings && ratingChanges && zoom && selection;
    }
};

/// The grid's surfaces held so that they read null once the model's objects
/// are gone: `->` and the conversion reach the ratings in force, the others
/// are reached only while they are there. Faces that are not complete are
/// held as none, so a view that has the model has them all.
class MediaGridFacesPointer
    : public kelvast::FacesPointer<MediaGridFaces, RatingReadingsModel, &MediaGridFaces::ratings,
                                   &RatingReadingsModel::ratingReadingsObject> {
public:
    MediaGridFacesPointer() = default;
    /// Faces that are not complete are held as none.
    MediaGridFacesPointer(const MediaGridFaces& faces) : FacesPointer(faces.complete() ? faces : MediaGridFaces{}) {}

    WorkingModeModel* mode() const { return face(&MediaGridFaces::mode); }
    GridWindowModel* window() const { return face(&MediaGridFaces::window); }
    RecordingUsesModel* uses() const { return face(&MediaGridFaces::uses); }
    UnsplashMarksModel* unsplash() const { return face(&MediaGridFaces::unsplash); }
    ContentPlanModel* plan() const { return face(&MediaGridFaces::plan); }
    RatingChangesModel* ratingChanges() const { return face(&MediaGridFaces::ratingChanges); }
    GridZoomModel* zoom() const { return face(&MediaGridFaces::zoom); }
    SelectionRequestModel* selection() const { return face(&MediaGridFaces::selection); }
    /// The library pages' surfaces while the model lives, otherwise none.
    LibraryPagesFaces pages() const { return faces().pages; }
    /// The planning views' set while the model lives, otherwise null.
    const ContentPlanFaces* planFaces() const { return face(&MediaGridFaces::planFaces); }
};

} // namespace quorvel
