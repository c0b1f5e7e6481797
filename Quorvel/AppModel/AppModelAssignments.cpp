// What the assignment service reaches through its weak reference to the
// application model.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"

#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/Team/TeamService.h"

#include <algorithm>

namespace quorvel {

// Until this is called with a model, the lookups below answer with null or nullopt.
void AssignmentService::attach(AppModel* model)
{
    m_model = model;
}

AppModel* AssignmentService::model() const
{
    // Null when no model was attached or the attached one is gone, so callers must check it on
    // each use.
    return m_model.data();
}

quorvel::TeamService* AssignmentService::teamService() const
{
    return m_model ? &m_model->team() : nullptr;
}

std::optional<QString> AssignmentService::personalEmail() const
{
    if (!m_model)
        return std::nullopt;
    // Bound by reference to avoid a copy; only the email is copied out on return.
    const std::optional<kelvast::OneDriveAccount>& account = m_model->oneDrive().account();
    if (!account)
        return std::nullopt;
    // A missing model and a missing account both end as nullopt, so the caller cannot tell them
    // apart.
    return account->email;
}

std::optional<QString> AssignmentService::exportFolder() const
{
    if (!m_model)
        return std::nullopt;
    return m_model->workflow().exportFolder();
}

std::optional<kelvast::Trip> AssignmentService::libraryTrip(const QString& folder) const
{
    if (!m_model)
        return std::nullopt;
    return m_model->library().trip(folder);
}

std::optional<kelvast::RatingMerge::Effective> AssignmentService::effectiveRating(const QString& path) const
{
    if (!m_model)
        return std::nullopt;
    // Asks the ratings at each call and keeps nothing here, so a later call can give a different
    // answer.
    return m_model->ratings().effective(path);
}

std::optional<QList<kelvast::PostPlan>> AssignmentService::legacyPostPlans() const
{
    if (!m_model)
        return std::nullopt;
    // Nullopt stands for a missing model, which is not the same as a list without posts.
    return m_model->workflow().legacy().posts;
}

} // namespace quorvel
