#pragma once

// What the assistant's hand-off tool reads beyond the assistant's model: an
// assignment's material as the items the editing programs get, and the
// hand-off's own surface (`HandoffModel`). `AutomationLinks` implements it;
// a model without it answers the tool as not ready.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/LibraryStore/MediaItem.h"

#include <QList>

namespace quorvel {

class HandoffModel;

class AutomationHandoffModel {
public:
    /// The assignment's material as items, in its order.
    virtual QList<MediaItem> materialItems(const AssignmentEntry& entry) const = 0;
    /// What the hand-off reads and changes.
    virtual HandoffModel& handoff() = 0;

protected:
    ~AutomationHandoffModel() = default;
};

} // namespace quorvel
