#pragma once

// The stored zoom of the zoomable grids, as the grid, its zoom control and
// its keys read and change it. `GridZoomSetting` implements it.

#include "core/GridZoom.h"
#include "core/ModelPointer.h"

#include <QObject>

#include <functional>

namespace quorvel {

class GridZoomModel {
public:
    /// The object behind the face, held weakly by the views.
    virtual QObject* gridZoomObject() = 0;
    /// The zoom of the zoomable grids.
    virtual kelvast::GridZoom gridZoom() const = 0;
    /// Stores the zoom and tells its change (a zoom it has tells nobody).
    virtual void setGridZoom(kelvast::GridZoom zoom) = 0;
    /// Calls `changed` on each change of the zoom while `context` lives.
    virtual void connectGridZoomChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~GridZoomModel() = default;
};

/// The grid zoom held so that it reads null once its owner is gone.
using GridZoomPointer = kelvast::ModelPointer<GridZoomModel, &GridZoomModel::gridZoomObject>;

} // namespace quorvel
