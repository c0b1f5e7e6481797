#include "Quorvel/Components/GermanDate.h"

#include "core/Calendar.h"
#include "core/GermanFormat.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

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
    return skeleton(date, "EEEdMMM", timeZone && timeZone->isValid() ? *timeZone : current());
}
QString weekdayDay(const QDateTime& date)
{
    return skeleton(date, "EEEd", current());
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
    return skeleton(date, "jm", timeZone && timeZone->isValid() ? *timeZone : current());
}

QString relative(const QDateTime& date, const QDateTime& now)
{
    if (!date.isValid() || !now.isValid())
        return {};
    const double seconds = double(now.secsTo(date));
    const double distance = std::abs(seconds);
    double value = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    if (distance < 60) {
        value = seconds;
    } else if (distance < 3600) {
        value = std::trunc(seconds / 60);
        unit = UDAT_REL_UNIT_MINUTE;
    } else if (distance < 86400) {
        value = std::trunc(seconds / 3600);
        unit = UDAT_REL_UNIT_HOUR;
    } else {
        // Days counted by calendar day, so "gestern" means the day before.
        const auto calendar = kelvast::Calendar::system();
        const auto from = calendar.startOfDay(now);
        const auto to = calendar.startOfDay(date);
        const double days =
            (from && to) ? std::round(double(from->secsTo(*to)) / 86400.0) : std::trunc(seconds / 86400);
        if (std::abs(days) < 7) {
            value = days;
            unit = UDAT_REL_UNIT_DAY;
        } else if (std::abs(days) < 30) {
            value = std::trunc(days / 7);
            unit = UDAT_REL_UNIT_WEEK;
        } else if (std::abs(days) < 365) {
            value = std::trunc(days / 30);
            unit = UDAT_REL_UNIT_MONTH;
        } else {
            value = std::trunc(days / 365);
            unit = UDAT_REL_UNIT_YEAR;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icu::Locale("de", "DE"), nullptr, UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString out;
    formatter.format(value == 0 ? 0.0 : value, unit, out, status);
    if (U_FAILURE(status))
        return {};
    QString text = QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.replace(QChar(0x202F), QLatin1Char(' '));
    return text;
}

} // namespace quorvel::GermanDate
