#pragma once

// What the adventure page's views change of the user's arrangement of the
// adventures besides reading it: an adventure's cover and its kind. Each
// change is told through the readings' arrangement changes and saved.
// `LibraryStore` implements it.

#include "core/RelativePath.h"
#include "library/TripCatalog.h"

#include <optional>

namespace quorvel {

class TripArrangingModel {
public:
    /// Gives the adventure the cover, or its own cover back for none.
    virtual void setCover(const std::optional<kelvast::RelativePath>& cover, const kelvast::Trip& trip) = 0;
    /// Gives the adventure the kind, or its own kind back for none.
    virtual void setKind(const std::optional<kelvast::TripKind>& kind, const kelvast::Trip& trip) = 0;

protected:
    ~TripArrangingModel() = default;
};

} // namespace quorvel
