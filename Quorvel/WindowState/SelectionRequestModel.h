#pragma once

// Asking the window to show a place of the sidebar (an adventure, a
// collection, a page). `WindowState` implements it; the main window takes
// the request as its selection and clears it.

#include "Quorvel/WindowState/SidebarSelection.h"
#include "core/ModelPointer.h"

#include <QObject>

#include <optional>

namespace quorvel {

class SelectionRequestModel {
public:
    /// The object behind the face, held weakly by the views.
    virtual QObject* selectionRequestObject() = 0;
    /// Asks the window to show `selection` (none: withdraws the request).
    virtual void setRequestedSelection(const std::optional<SidebarSelection>& selection) = 0;

protected:
    ~SelectionRequestModel() = default;
};

/// The selection requests held so that they read null once the window state is gone.
using SelectionRequestPointer =
    kelvast::ModelPointer<SelectionRequestModel, &SelectionRequestModel::selectionRequestObject>;

} // namespace quorvel
