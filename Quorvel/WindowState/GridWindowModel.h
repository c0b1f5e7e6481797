#pragma once

// What the media grid and the selection bar read and change of the window's
// unstored state: the grid's selection and its summary, the viewer, the count
// of zoomable grids on screen, and the page's actions for the selection.
// `WindowState` implements it; the grid's views reach the rest of the
// window's state not at all.

#include "Quorvel/WindowState/WindowSheets.h"
#include "core/ModelPointer.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class GridWindowModel {
public:
    /// What the page lets the selection bar do with the grid's selection.
    using CoverAction = std::function<void(const MediaItem&)>;
    using RemoveAction = std::function<void(const QList<MediaItem>&)>;

    /// The object behind the surface, held weakly by the views.
    virtual QObject* gridWindowObject() = 0;
    /// The ids of the grid's selected items.
    virtual const QSet<QString>& gridSelection() const = 0;
    virtual void setGridSelection(const QSet<QString>& selection) = 0;
    /// Calls `changed` on each change of the grid's selection while `context` lives.
    virtual void connectGridSelectionChanges(QObject* context, std::function<void()> changed) = 0;
    /// The summary of the selection the selection bar shows; none hides it.
    virtual void setSelectionInfo(const std::optional<SelectionInfo>& info) = 0;
    /// The open viewer, or none.
    virtual const std::optional<ViewerState>& viewer() const = 0;
    /// Opens (or, with none, closes) the viewer; refuses a state without a
    /// current item.
    virtual void setViewer(const std::optional<ViewerState>& viewer) = 0;
    /// The zoomable grids on screen; the zoom commands follow it.
    virtual qint64 zoomableGrids() const = 0;
    virtual void setZoomableGrids(qint64 count) = 0;
    /// The page's cover and remove actions for the grid's selection, handed
    /// over by the grid while it shows and called by the selection bar; empty
    /// when the page has no such action. Not observed.
    virtual void setSelectionActions(CoverAction setCover, RemoveAction removeFromFolder) = 0;
    virtual CoverAction selectionCoverAction() const = 0;
    virtual RemoveAction selectionRemoveAction() const = 0;

protected:
    ~GridWindowModel() = default;
};

/// A pointer to the grid's window state that reads null once it is gone.
using GridWindowPointer = kelvast::ModelPointer<GridWindowModel, &GridWindowModel::gridWindowObject>;

} // namespace quorvel
