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
    faces.assignmentCommands = &model->assignments();
    faces.assignmentBoards = &model->assignments();
    faces.assignmentChoices = &model->assignments();
    faces.window = &model->windowState();
    faces.setupWindow = &model->windowState();
    return faces;
}

} // namespace quorvel
