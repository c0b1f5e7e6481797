#pragma once

// The planning faces of a planning surface handed alone, for the views'
// callers that hand only the surface: the assignments, the library and the
// workflow it works with, read through their modules' own faces. Callers
// that have the model's set of faces hand that instead.

#include "Quorvel/ContentPlan/ContentPlanModel.h"

namespace quorvel {

/// The surface with the readings of the stores it works with; the brands'
/// faces stay empty. No faces for no surface.
ContentPlanFaces planFacesOf(ContentPlanModel* model);

} // namespace quorvel
