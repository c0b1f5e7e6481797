#pragma once

// What the crop editor works on: a proposed crop of a picture, the covered
// zones of a platform's safe-zone profile, and scaling and moving a crop
// rectangle. The types and rules are the workflow engine's own.

#include "core/UnitRect.h"
#include "workflow/CropPlanner.h"
#include "workflow/SafeZoneProfile.h"

namespace quorvel {

using kelvast::BlockedZone;
using kelvast::CropSuggestion;
using kelvast::SafeZoneProfile;
namespace CropPlanner = kelvast::CropPlanner;

} // namespace quorvel
