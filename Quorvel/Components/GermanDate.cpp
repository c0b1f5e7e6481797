#include "Quorvel/Components/GermanDate.h"

#include "core/Calendar.h"
#include "core/GermanFormat.h"

#include <cmath>

namespace quorvel::GermanDate {

namespace detail_germandate {
QTimeZone current()
{
    return QTimeZone::systemTimeZone();
}
QString skeleton(const QDateTime& date, const char* fields, const QTimeZone& zone)
{
    return kelvast::GermanFormat::dateWithSkeleton(date, QString::fromLatin1(fields), zone);
}
} // namespace detail_germandate

using detail_germandate::current;
using detail_germandate::skeleton;

QString dayMonthShort(const QDateTime& date)
{
    return skeleton(date, "dMMM", current());
}
QString weekdayDayMonth(const QDateTime& date, const std::optional<QTimeZone>& timeZone)
{
    return kelvast::GermanFormat::weekdayDayMonth(date, timeZone && timeZone->isValid() ? *timeZone : current());
}
QString weekdayDay(const QDateTime& date)
{
    return kelvast::GermanFormat::weekdayDay(date, current());
}
QString dayMonthShortYear(const QDateTime& date)
{
    return skeleton(date, "dMMMy", current());
}
QString dateTime(const QDateTime& date)
{
    return skeleton(date, "dMMMyjm", current());
}

QString time(const QDateTime& date, const std::optional<QTimeZone>& timeZone)
{
    return kelvast::GermanFormat::time(date, timeZone && timeZone->isValid() ? *timeZone : current());
}

QString relative(const QDateTime& date, const QDateTime& now)
{
    return kelvast::GermanFormat::relative(date, now, kelvast::Calendar::system());
}

} // namespace quorvel::GermanDate
