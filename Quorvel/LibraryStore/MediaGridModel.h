#pragma once

// What the media grid and the views around it read and change of the central
// model: the grid, its zoom control and selection bar, the viewer's header
// and the Unsplash entries of their menus. The model implements it; these
// views reach the model only through this surface and never include the
// model's own header. The window state they share is the window state's own
// face (`GridWindowModel`), the uses of a recording the recording uses'. The
// project page reaches the planning surface through it too; the select stage
// takes the adventure page's beside it.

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
class GridWindowModel;
class MediaItem;
class RecordingUsesModel;
class UnsplashMarksModel;
struct SidebarSelection;

class MediaGridModel {
public:
    /// The model object: the context of work a view starts, held weakly.
    virtual QObject* mediaGridObject() = 0;
    /// The window's unstored state the grid shares with the selection bar,
    /// the viewer and the inspector.
    virtual GridWindowModel& gridWindow() = 0;
    /// Where a recording is used, for the grid's menu.
    virtual RecordingUsesModel& recordingUses() = 0;
    /// What the Unsplash lines and menu entries read and do of Unsplash.
    virtual UnsplashMarksModel& unsplashMarks() = 0;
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

    /// The model's other surfaces: the library pages' for the collection
    /// menu and the edited pairs, the planning one for the project and
    /// assignment menus.
    virtual LibraryPagesFaces libraryPagesFaces() = 0;
    virtual ContentPlanModel& contentPlan() = 0;

protected:
    ~MediaGridModel() = default;
};

/// A pointer to the model's surface for the media grid that reads null once
/// the model object is gone, the way a guarded pointer to the model would.
using MediaGridPointer = kelvast::ModelPointer<MediaGridModel, &MediaGridModel::mediaGridObject>;

/// The library pages' surfaces of `model` for the menus a grid's views hand
/// them to; none without a model.
inline LibraryPagesFaces libraryPagesOf(MediaGridModel* model)
{
    return model ? model->libraryPagesFaces() : LibraryPagesFaces{};
}

/// The planning surface of `model`; null without a model.
inline ContentPlanModel* contentPlanOf(MediaGridModel* model)
{
    return model ? &model->contentPlan() : nullptr;
}

} // namespace quorvel
