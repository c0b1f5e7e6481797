#pragma once

// The planning faces of a planning surface handed alone, for the views'
// callers that hand only the surface: the assignments, the library, the
// workflow and the window state it works with, reached through their
// modules' own faces. Callers that have the model's set of faces hand that
// instead.

#include "Quorvel/ContentPlan/ContentPlanModel.h"

namespace quorvel {

/// The surface with the faces of the stores it works with; the brands' and
/// the connection to Edits stay empty. No faces for no surface.
ContentPlanFaces planFacesOf(ContentPlanModel* model);

} // namespace quorvel
