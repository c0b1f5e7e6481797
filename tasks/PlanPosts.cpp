#include "tasks/PlanPosts.h"

namespace kelvast::tasks {

const std::optional<QDateTime>& PlanPosts::shownDate(const Assignment& assignment)
{
    if (assignment.status == AssignmentStatus::posted && assignment.postedAt)
        return assignment.postedAt;
    return assignment.postAt;
}

bool PlanPosts::isPlanPost(const Assignment& assignment, const BrandProfile& brand)
{
    return assignment.brandID == brand.id && assignment.platform == Platform::instagram
        && !assignment.postPages.isEmpty() && !assignment.deletedAt && !assignment.archived;
}

Calendar PlanPosts::calendar(const QTimeZone& zone)
{
    if (auto made = Calendar::create(zone, Calendar::monday, 4))
        return *made;
    return Calendar::utc();
}

} // namespace kelvast::tasks
