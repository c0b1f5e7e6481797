#include "tasks/PlanPosts.h"

#include <QByteArray>

#include <optional>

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
    // Making a calendar looks the zone's rules up by its id; the plan asks
    // for the same zone many times a change, so each thread keeps the last
    // zone's calendar and hands out copies of it.
    struct Kept {
        QByteArray id;
        std::optional<Calendar> calendar;
    };
    thread_local Kept kept;
    const QByteArray id = zone.isValid() ? zone.id() : QByteArray();
    if (!kept.calendar || kept.id != id) {
        std::optional<Calendar> made = Calendar::create(zone, Calendar::monday, 4);
        if (!made)
            return Calendar::utc();
        kept.calendar = std::move(made);
        kept.id = id;
    }
    return *kept.calendar;
}

} // namespace kelvast::tasks
