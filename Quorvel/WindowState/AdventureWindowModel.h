#pragma once

// What the adventure page's views open in the window: the viewer over the
// adventure's recordings and the merge sheet for an adventure. `WindowState`
// implements it; the adventure's views reach the rest of the window's state
// not at all.

#include "Quorvel/WindowState/WindowSheets.h"
#include "core/ModelPointer.h"
#include "library/TripCatalog.h"

#include <QObject>

#include <optional>

namespace quorvel {

class AdventureWindowModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* adventureWindowObject() = 0;
    /// Opens (or, with none, closes) the viewer; refuses a state without a
    /// current item.
    virtual void setViewer(const std::optional<ViewerState>& viewer) = 0;
    /// Opens the merge sheet with the adventure as the one merged away, or
    /// closes it with none.
    virtual void setMergeSource(const std::optional<kelvast::Trip>& trip) = 0;

protected:
    ~AdventureWindowModel() = default;
};

/// The adventure's window surface held so that it reads null once the
/// window state is gone.
using AdventureWindowPointer =
    kelvast::ModelPointer<AdventureWindowModel, &AdventureWindowModel::adventureWindowObject>;

} // namespace quorvel
