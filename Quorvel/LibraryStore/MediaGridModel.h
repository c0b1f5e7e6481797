#pragma once

// What the media grid and the views around it read and change of the central
// model: the grid, its zoom control and selection bar, the viewer's header
// and the Unsplash entries of their menus. The model implements it; these
// views reach the model only through this surface and never include the
// model's own header. The window state they share is the window state's own
// face (`GridWindowModel`), the uses of a recording the recording uses', the
// Unsplash marks the Unsplash service's; they, the planning surface for the
// project and assignment menus and the library pages' surfaces are handed
// beside this one in `MediaGridFaces`. The select stage takes the adventure
// page's beside them.

#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "core/GridZoom.h"
#include "core/ModelPointer.h"
#include "core/UsageMode.h"
#include "core/WorkSetup.h"
#include "workflow/RatingMerge.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class ContentPlanModel;
struct ContentPlanFaces;
class GridWindowModel;
class MediaItem;
class RecordingUsesModel;
class UnsplashMarksModel;
struct SidebarSelection;

class MediaGridModel {
public:
    /// The model object: the context of work a view starts, held weakly.
    virtual QObject* mediaGridObject() = 0;
    /// The kinds of work the user does (stock photography offers Unsplash).
    virtual kelvast::WorkSetup workSetup() const = 0;

    /// The effective rating of the library path (or none).
    virtual std::optional<kelvast::RatingMerge::Effective> effectiveRating(const QString& key) const = 0;
    /// Whether the camera's own rating of the library path wins over ours.
    virtual bool cameraProtected(const QString& key) const = 0;
    /// Calls `changed` on each change of a rating or of the camera-protected
    /// paths while `context` lives.
    virtual void connectRatingMarkChanges(QObject* context, std::function<void()> changed) = 0;
    /// Sets `stars` (none removes the rating, -1 marks a reject, 1 … 5) on
    /// the items, undoably, with its toast.
    virtual void rate(const QList<MediaItem>& items, std::optional<qint64> stars) = 0;

    /// The stored zoom of the zoomable grids; `connectGridZoomChanges` tells
    /// its changes.
    virtual kelvast::GridZoom gridZoom() const = 0;
    virtual void setGridZoom(kelvast::GridZoom zoom) = 0;
    /// Calls `changed` on each change of the grid zoom while `context` lives.
    virtual void connectGridZoomChanges(QObject* context, std::function<void()> changed) = 0;
    /// The usage mode; `connectUsageModeChanges` tells its changes.
    virtual kelvast::UsageMode usageMode() const = 0;
    /// Calls `changed` on each change of the usage mode while `context` lives.
    virtual void connectUsageModeChanges(QObject* context, std::function<void()> changed) = 0;
    /// A navigation request the main window takes as its selection.
    virtual void setRequestedSelection(const std::optional<SidebarSelection>& selection) = 0;

protected:
    ~MediaGridModel() = default;
};

/// A pointer to the model's surface for the media grid that reads null once
/// the model object is gone, the way a guarded pointer to the model would.
using MediaGridPointer = kelvast::ModelPointer<MediaGridModel, &MediaGridModel::mediaGridObject>;

/// The surfaces the media grid and the views around it reach: the model's
/// own, the window's unstored state the grid shares with the selection bar,
/// the viewer and the inspector, where a recording is used (the grid's menu
/// and the viewer's header), what the Unsplash lines and menu entries read
/// and do, the planning surface for the project and assignment menus, and
/// the library pages' surfaces for the collection menu and the edited pairs.
/// The model hands them out together; all live as long as the model object.
struct MediaGridFaces {
    MediaGridModel* grid = nullptr;
    GridWindowModel* window = nullptr;
    RecordingUsesModel* uses = nullptr;
    UnsplashMarksModel* unsplash = nullptr;
    ContentPlanModel* plan = nullptr;
    LibraryPagesFaces pages;
    // The project and assignment menus, the assignments' message line and
    // the crop editor's adopt menus: the planning views' whole set, which
    // the model keeps as long as it lives.
    const ContentPlanFaces* planFaces = nullptr;

    /// Whether every surface is there.
    bool complete() const { return grid && window && uses && unsplash && plan; }
};

/// The grid's surfaces held so that they read null once the model object is
/// gone: `->` and the conversion reach the model's own surface, the others
/// are reached only while it is there. Faces that are not complete are held
/// as none, so a view that has the model has them all.
class MediaGridFacesPointer : public kelvast::FacesPointer<MediaGridFaces, MediaGridModel, &MediaGridFaces::grid,
                                                           &MediaGridModel::mediaGridObject> {
public:
    MediaGridFacesPointer() = default;
    /// Faces that are not complete are held as none.
    MediaGridFacesPointer(const MediaGridFaces& faces) : FacesPointer(faces.complete() ? faces : MediaGridFaces{}) {}

    GridWindowModel* window() const { return face(&MediaGridFaces::window); }
    RecordingUsesModel* uses() const { return face(&MediaGridFaces::uses); }
    UnsplashMarksModel* unsplash() const { return face(&MediaGridFaces::unsplash); }
    ContentPlanModel* plan() const { return face(&MediaGridFaces::plan); }
    /// The library pages' surfaces while the model lives, otherwise none.
    LibraryPagesFaces pages() const { return faces().pages; }
    /// The planning views' set while the model lives, otherwise null.
    const ContentPlanFaces* planFaces() const { return face(&MediaGridFaces::planFaces); }
};

} // namespace quorvel
