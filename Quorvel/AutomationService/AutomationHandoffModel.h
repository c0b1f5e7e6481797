#pragma once

// What the assistant's hand-off tool reads of the central model beyond the
// hand-off's own surface (`HandoffModel`): an assignment's material as the
// items the editing programs get. The central model implements it; a model
// without it answers the tool as not ready.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/LibraryStore/MediaItem.h"

#include <QList>

namespace quorvel {

class AutomationHandoffModel {
public:
    /// The assignment's material as items, in its order.
    virtual QList<MediaItem> materialItems(const AssignmentEntry& entry) const = 0;

protected:
    ~AutomationHandoffModel() = default;
};

} // namespace quorvel
