#include "workflow/PostTime.h"

#include "core/Calendar.h"

namespace kelvast::PostTime {

QDateTime suggestion(const QDateTime& on, const QTimeZone& local, const QTimeZone& home, int homeHour)
{
    const auto localCalendar = Calendar::create(local);
    const auto homeCalendar = Calendar::create(home);
    if (!localCalendar || !homeCalendar)
        return on;
    const auto day = localCalendar->components(on);
    if (!day)
        return on;
    return homeCalendar->date(day->year, day->month, day->day, homeHour, 0, 0).value_or(on);
}

} // namespace kelvast::PostTime
