/*
 * Bundles a planning surface with pointers to its three stores, testing for null before any getter
 * is called.
 */
#include "Quorvel/AssignmentViews/PlanFaces.h"

namespace quorvel {

ContentPlanFaces planFacesOf(ContentPlanModel* model)
{
    if (!model)
        return {};
    ContentPlanFaces faces;
    faces.plan = model;
    faces.assignments = &model->assignments();
    faces.library = &model->library();
    faces.workflow = &model->workflow();
    return faces;
}

} // namespace quorvel
