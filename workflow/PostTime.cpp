#include "workflow/PostTime.h"
#include "workflow/PostTimeTexts.h"

#include "core/Calendar.h"
#include "core/GermanFormat.h"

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

namespace kelvast {

QString postTimeText(const QDateTime& date, const QTimeZone& home, const QTimeZone& local)
{
    const QString here = GermanFormat::weekdayTime(date, local);
    if (home.offsetFromUtc(date) == local.offsetFromUtc(date))
        return here;
    return here + QStringLiteral(" (zu Hause ") + GermanFormat::time(date, home) + QLatin1Char(')');
}

PostTimeTexts::PostTimeTexts(const QTimeZone& home, const QTimeZone& local) : m_home(home), m_local(local) {}

QString PostTimeTexts::text(const QDateTime& date)
{
    const QString here = m_local.weekdayTime(date);
    if (m_home.timeZone().offsetFromUtc(date) == m_local.timeZone().offsetFromUtc(date))
        return here;
    return here + QStringLiteral(" (zu Hause ") + m_home.time(date) + QLatin1Char(')');
}

} // namespace kelvast
