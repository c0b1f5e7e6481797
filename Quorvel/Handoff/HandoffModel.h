#pragma once

// What the hand-off reads and changes of the central model. The model
// implements it; the hand-off reaches the stores only through this surface,
// so this folder never depends on the model's own folder (which, through the
// reject suggestions, depends on this one).

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"

namespace quorvel {

class EditsBridge;

class HandoffModel {
public:
    /// For the export folder.
    virtual const WorkflowStore& workflow() const = 0;
    /// For the library folder.
    virtual LibraryStore& library() = 0;
    virtual AssignmentService& assignments() = 0;
    /// The library folder is there but may not be read yet.
    virtual bool libraryNeedsAccess() const = 0;
    /// The one Edits bridge of the process.
    virtual EditsBridge& editsBridge() = 0;
    /// Matches the export folder's files to every assignment and announces
    /// the count.
    virtual void recognizeExports() = 0;

protected:
    ~HandoffModel() = default;
};

} // namespace quorvel
