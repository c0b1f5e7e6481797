#pragma once

// What the post plan's rule sets (post days and week, feed preview, rhythm)
// agree on: the date a post is shown at, which posts belong to a brand's
// Instagram plan, and the Gregorian calendar of a time zone.

#include "tasks/Assignment.h"
#include "tasks/Brand.h"

#include "core/Calendar.h"

#include <QDateTime>
#include <QTimeZone>

#include <optional>

namespace kelvast::tasks::PlanPosts {

/// `postedAt` of a posted post when it is set, `postAt` otherwise (the
/// record's own field, so long lists are walked without copies).
const std::optional<QDateTime>& shownDate(const Assignment& assignment);

/// An Instagram post of the brand with at least one post page, neither
/// deleted nor archived.
bool isPlanPost(const Assignment& assignment, const BrandProfile& brand);

/// The Gregorian calendar in the zone (Monday first, four days in the first
/// week); UTC when the calendar does not know the zone.
Calendar calendar(const QTimeZone& zone);

} // namespace kelvast::tasks::PlanPosts
