#pragma once
// What the protection controller hands to the further securing runs (the
// work side and the further cloud targets).

#include "sync/UnionPlanner.h"

#include <QString>

#include <functional>
#include <optional>

namespace kelvast {

/// What the protection controller hands to the further securing runs.
struct SecuringValues {
    std::optional<QString> libraryFolder;
    std::optional<Listing> libraryInventory;
    /// True once the run was paused, held or cancelled; callable from any
    /// thread. Absent means the run cannot be cancelled.
    std::function<bool()> isCancelled;

    bool cancelled() const { return isCancelled && isCancelled(); }
};

/// Reports the share done of a securing run.
using SecuringProgress = std::function<void(double)>;

} // namespace kelvast
