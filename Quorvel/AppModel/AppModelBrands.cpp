// What the brand service reaches through its weak reference to the
// application model.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/BrandService/BrandService.h"

namespace quorvel {

void BrandService::attach(AppModel* model)
{
    m_model = model;
}

AppModel* BrandService::model() const
{
    return m_model.data();
}

AssignmentService* BrandService::assignmentService() const
{
    return m_model ? &m_model->assignments() : nullptr;
}

} // namespace quorvel
