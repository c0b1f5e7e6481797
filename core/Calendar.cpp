/*
 * Does calendar arithmetic by turning an instant into a wall-clock reading, changing the reading,
 * and turning it back into an instant. ICU handles both conversions, and with them the zone's
 * rules, while plain integer arithmetic moves the days and months between them. Public methods
 * that compute work on a clone of the held ICU calendar, because setting a time on it changes it.
 * A failure at any step travels outward as an absent value.
 */
#include "core/Calendar.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace kelvast {

namespace detail_calendar {

// Dates further than this from 1970 are refused: ICU's own limit is about
// 5.8 million years, and nothing in this system needs more than a few
// thousand. 200,000 years of 366 days in milliseconds.
constexpr qint64 maxMillis = qint64(200'000) * 366 * 86'400'000;
// Limits the year of a reading on both sides of zero, which also keeps the narrowing to 32 bits in
// instantOf lossless.
constexpr qint64 maxYear = 200'000;

// Both sides store UTF-16 units, so the cast only changes the pointer type. ICU makes its own
// copy, and the length is passed because the text may hold zero units.
icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.constData()), int32_t(text.size()));
}

// ICU's buffer need not end in a zero, so the length has to be passed along.
QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

std::optional<UDate> toUDate(const QDateTime& date)
{
    if (!date.isValid())
        return std::nullopt;
    const qint64 ms = date.toMSecsSinceEpoch();
    if (ms > maxMillis || ms < -maxMillis)
        return std::nullopt;
    // UDate is a double. The limit of about 6.3e15 milliseconds lies below 2^53 (about 9.0e15), so
    // each accepted millisecond converts exactly.
    return UDate(ms);
}

std::optional<QDateTime> fromUDate(UDate udate)
{
    // The finite test is needed besides the limits: NaN compares false with both of them and would
    // otherwise reach the rounding.
    if (!std::isfinite(udate) || udate > double(maxMillis) || udate < -double(maxMillis))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(udate)), Qt::UTC);
}

// For an id it does not know, ICU answers a zone that behaves like GMT, not null. Its special id
// is the only sign, and without this test a misspelt zone would silently count as UTC.
bool isKnownZone(const icu::TimeZone& zone)
{
    icu::UnicodeString id;
    zone.getID(id);
    return id != icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID);
}

std::unique_ptr<icu::TimeZone> zoneForId(const QString& id)
{
    if (id.isEmpty())
        return nullptr;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(toIcu(id)));
    if (zone && isKnownZone(*zone))
        return zone;
    // Qt names fixed offsets "UTC+01:00"; ICU understands them as "GMT+01:00".
    if (id.startsWith(QLatin1String("UTC+")) || id.startsWith(QLatin1String("UTC-"))) {
        // Only the first three letters are exchanged: "UTC-05:30" becomes "GMT-05:30". The result
        // is tested again, since the text after the sign may still be no offset.
        QString gmt = id;
        gmt.replace(0, 3, QStringLiteral("GMT"));
        zone.reset(icu::TimeZone::createTimeZone(toIcu(gmt)));
        if (zone && isKnownZone(*zone))
            return zone;
    }
    return nullptr;
}

// Days since 1970-01-01 of a proleptic Gregorian civil date (H. Hinnant's
// algorithm), and back. Exact for the year range accepted here.
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d)
{
    // Years are counted from March here, which puts the leap day at the very end of a year.
    // January and February therefore belong to the year before: 1970-01-01 is handled as a day of
    // 1969.
    y -= m <= 2 ? 1 : 0;
    // Integer division cuts toward zero, so negative years are shifted first to get a floor: year
    // -1 gives era -1, and the year within the era stays in 0 to 399.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 gives the days before the month: 0, 31, 61, 92
    // and so on. January is month 10 and has 306 days before it.
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01 the era is 4 and the day within it
    // 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

struct CivilDate {
    qint64 year;
    int month;
    int day;
};

// The reverse of daysFromCivil, with the same eras and the same years starting in March.
CivilDate civilFromDays(qint64 z)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    // Leap days are taken out before dividing by 365. On the last day of an era, 146096, this
    // gives 146096 - 100 + 4 - 1 = 145999 and so year 399; without the last term it would be year
    // 400, outside the era.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = yoe + era * 400;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    // Months 0 to 9 are March to December, 10 and 11 are January and February. For those two the
    // year is raised by one below, undoing the shift to March.
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return {y + (m <= 2 ? 1 : 0), m, d};
}

bool isLeapYear(qint64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table unchecked. instantOf tests the month before
// it calls this, and addingMonths derives one within the range.
int daysInMonth(qint64 y, int m)
{
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : lengths[m - 1];
}

// The wall-clock reading of an instant in the calendar's zone.
struct Wall {
    // Counted without eras: year 0 comes before year 1 and negative years before that, so the
    // arithmetic crosses the border without a gap.
    qint64 year;
    // 1 to 12. ICU counts months from 0, so the conversions to and from ICU's fields shift by one.
    int month;
    int day;
    int hour;
    int minute;
    int second;
    int millisecond;
};

// Moves `cal` to `when`, so callers pass a calendar they may change. ICU calls do nothing once the
// status holds a failure, which is why one test after the last read covers them all.
std::optional<Wall> wallOf(icu::Calendar& cal, UDate when)
{
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(when, status);
    Wall w{};
    w.year = cal.get(UCAL_EXTENDED_YEAR, status);
    w.month = cal.get(UCAL_MONTH, status) + 1;
    w.day = cal.get(UCAL_DATE, status);
    w.hour = cal.get(UCAL_HOUR_OF_DAY, status);
    w.minute = cal.get(UCAL_MINUTE, status);
    w.second = cal.get(UCAL_SECOND, status);
    w.millisecond = cal.get(UCAL_MILLISECOND, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return w;
}

// The instant of a wall-clock reading: gaps resolve to the first moment
// after them, repeated times to their first occurrence (the options set on
// every calendar this file creates).
std::optional<QDateTime> instantOf(icu::Calendar& cal, const Wall& w)
{
    // The calendar is lenient and would roll 31 April over to 1 May, so out-of-range fields have
    // to be refused here. The month test stands before the day test because daysInMonth relies on
    // it.
    if (w.year > maxYear || w.year < -maxYear || w.month < 1 || w.month > 12 || w.day < 1
        || w.day > daysInMonth(w.year, w.month) || w.hour < 0 || w.hour > 23 || w.minute < 0 || w.minute > 59
        || w.second < 0 || w.second > 59 || w.millisecond < 0 || w.millisecond > 999)
        return std::nullopt;
    // Drops the fields left from an earlier reading, so that the instant follows from the seven
    // fields set below.
    cal.clear();
    cal.set(UCAL_EXTENDED_YEAR, int32_t(w.year));
    cal.set(UCAL_MONTH, w.month - 1);
    cal.set(UCAL_DATE, w.day);
    cal.set(UCAL_HOUR_OF_DAY, w.hour);
    cal.set(UCAL_MINUTE, w.minute);
    cal.set(UCAL_SECOND, w.second);
    cal.set(UCAL_MILLISECOND, w.millisecond);
    UErrorCode status = U_ZERO_ERROR;
    // The fields are resolved here, including skipped and repeated times, so an error in them
    // shows only now.
    const UDate result = cal.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(result);
}

std::optional<Wall> wallPlusDays(const Wall& w, qint64 days)
{
    // |days| is bounded by the caller so no sum below can overflow.
    const qint64 target = daysFromCivil(w.year, w.month, w.day) + days;
    const CivilDate c = civilFromDays(target);
    if (c.year > maxYear || c.year < -maxYear)
        return std::nullopt;
    // The time of day is carried over unchanged. It may not exist on the new day; instantOf
    // settles that later.
    Wall r = w;
    r.year = c.year;
    r.month = c.month;
    r.day = c.day;
    return r;
}

// Reads the wall clock of `date` in `cal`, lets `change` move the reading
// (none: no such time) and answers the instant of the new reading.
template <typename Change>
std::optional<QDateTime> changingWall(icu::Calendar& cal, const QDateTime& date, Change&& change)
{
    const auto when = toUDate(date);
    if (!when)
        return std::nullopt;
    const auto wall = wallOf(cal, *when);
    if (!wall)
        return std::nullopt;
    const std::optional<Wall> target = change(*wall);
    if (!target)
        return std::nullopt;
    // Uses the calendar that has just read the old instant, so both conversions follow the same
    // zone rules.
    return instantOf(cal, *target);
}

std::unique_ptr<icu::Calendar> makeCalendar(std::unique_ptr<icu::TimeZone> zone, int firstWeekday, int minimumDays)
{
    UErrorCode status = U_ZERO_ERROR;
    // The ICU calendar takes ownership of the raw zone pointer, hence the release.
    auto cal = std::make_unique<icu::GregorianCalendar>(zone.release(), status);
    if (U_FAILURE(status))
        return nullptr;
    // Proleptic Gregorian: no switch to the Julian calendar before 1582.
    cal->setGregorianChange(-std::numeric_limits<double>::max(), status);
    if (U_FAILURE(status))
        return nullptr;
    // Needed for the skipped-time option below: a strict calendar reports an error for a time
    // inside a gap instead of moving it.
    cal->setLenient(true);
    // ICU also numbers the weekdays from Sunday as 1, so a cast is enough once the caller has
    // checked the range.
    cal->setFirstDayOfWeek(UCalendarDaysOfWeek(firstWeekday));
    cal->setMinimalDaysInFirstWeek(uint8_t(minimumDays));
    cal->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    cal->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    return cal;
}

// One range serves both week rules: a weekday number and a count of days in a week each run from 1
// to 7.
bool validWeekRule(int value)
{
    return value >= 1 && value <= 7;
}

} // namespace detail_calendar

bool DateInterval::contains(const QDateTime& date) const
{
    // The end is excluded, so of two adjoining intervals exactly one holds the instant they share.
    return date.isValid() && start <= date && date < end;
}

// The pointer must not be null, since the other methods use it without a test. The factories
// return before this point when no calendar could be made.
Calendar::Calendar(std::unique_ptr<icu::Calendar> calendar) : m_calendar(std::move(calendar))
{}

Calendar::Calendar(const Calendar& other) : m_calendar(other.clone())
{}

Calendar& Calendar::operator=(const Calendar& other)
{
    if (this != &other)
        m_calendar = other.clone();
    return *this;
}

// A moved-from calendar is given a fresh UTC calendar, so every Calendar
// object stays usable.
Calendar::Calendar(Calendar&& other) noexcept : m_calendar(other.clone())
{}

Calendar& Calendar::operator=(Calendar&& other) noexcept
{
    // Swapping leaves `other` with the calendar this object held, not with a null pointer, so its
    // methods can still be called.
    if (this != &other)
        m_calendar.swap(other.m_calendar);
    return *this;
}

// Defined here because the header only declares the ICU class, and deleting the held calendar
// needs its full definition.
Calendar::~Calendar() = default;

std::unique_ptr<icu::Calendar> Calendar::clone() const
{
    return std::unique_ptr<icu::Calendar>(m_calendar->clone());
}

std::optional<Calendar> Calendar::create(const QString& timeZoneId, int firstWeekday, int minimumDaysInFirstWeek)
{
    if (!detail_calendar::validWeekRule(firstWeekday) || !detail_calendar::validWeekRule(minimumDaysInFirstWeek))
        return std::nullopt;
    auto zone = detail_calendar::zoneForId(timeZoneId);
    if (!zone)
        return std::nullopt;
    auto cal = detail_calendar::makeCalendar(std::move(zone), firstWeekday, minimumDaysInFirstWeek);
    if (!cal)
        return std::nullopt;
    return Calendar(std::move(cal));
}

std::optional<Calendar> Calendar::create(const QTimeZone& zone, int firstWeekday, int minimumDaysInFirstWeek)
{
    if (!zone.isValid())
        return std::nullopt;
    // The zone travels by its id. A fixed offset such as QTimeZone(3600) has the id "UTC+01:00",
    // which zoneForId rewrites into ICU's spelling.
    return create(QString::fromUtf8(zone.id()), firstWeekday, minimumDaysInFirstWeek);
}

std::optional<Calendar> Calendar::create(const icu::TimeZone& zone, int firstWeekday, int minimumDaysInFirstWeek)
{
    if (!detail_calendar::validWeekRule(firstWeekday) || !detail_calendar::validWeekRule(minimumDaysInFirstWeek))
        return std::nullopt;
    // The zone is cloned because makeCalendar takes ownership, while the caller keeps the one
    // passed in. No id is looked up, so a zone with rules of its own keeps them.
    auto cal = detail_calendar::makeCalendar(std::unique_ptr<icu::TimeZone>(zone.clone()), firstWeekday,
                                             minimumDaysInFirstWeek);
    if (!cal)
        return std::nullopt;
    return Calendar(std::move(cal));
}

Calendar Calendar::utc()
{
    // ICU owns the GMT zone it returns here, so the calendar gets a clone that it may delete.
    auto cal =
        detail_calendar::makeCalendar(std::unique_ptr<icu::TimeZone>(icu::TimeZone::getGMT()->clone()), monday, 4);
    Q_ASSERT(cal);
    return Calendar(std::move(cal));
}

Calendar Calendar::system()
{
    if (auto cal = create(QString::fromUtf8(QTimeZone::systemTimeZoneId())))
        return std::move(*cal);
    return utc();
}

// Zones are compared by id only. Two zone objects with the same id but different rules count as
// equal.
bool Calendar::operator==(const Calendar& other) const
{
    return timeZoneId() == other.timeZoneId() && firstWeekday() == other.firstWeekday()
        && minimumDaysInFirstWeek() == other.minimumDaysInFirstWeek();
}

QString Calendar::timeZoneId() const
{
    icu::UnicodeString id;
    m_calendar->getTimeZone().getID(id);
    return detail_calendar::fromIcu(id);
}

QTimeZone Calendar::timeZone() const
{
    const QString id = timeZoneId();
    // ICU calls the zone used by utc() "GMT"; these names go straight to Qt's own UTC zone without
    // a lookup.
    if (id == QLatin1String("GMT") || id == QLatin1String("UTC") || id == QLatin1String("Etc/UTC"))
        return QTimeZone::utc();
    QTimeZone zone(id.toUtf8());
    // An id Qt does not know falls through to the offset below. ICU gives it in milliseconds and
    // Qt wants seconds: 3600000 / 1000 = 3600 for one hour.
    if (zone.isValid())
        return zone;
    // A fixed offset ICU knows as "GMT+01:00".
    return QTimeZone(m_calendar->getTimeZone().getRawOffset() / 1000);
}

int Calendar::firstWeekday() const
{
    return int(m_calendar->getFirstDayOfWeek());
}

int Calendar::minimumDaysInFirstWeek() const
{
    return int(m_calendar->getMinimalDaysInFirstWeek());
}

Calendar Calendar::withFirstWeekday(int weekday) const
{
    auto cal = clone();
    // A value out of range is skipped without a report, so the result is then a plain copy.
    if (detail_calendar::validWeekRule(weekday))
        cal->setFirstDayOfWeek(UCalendarDaysOfWeek(weekday));
    return Calendar(std::move(cal));
}

Calendar Calendar::withMinimumDaysInFirstWeek(int days) const
{
    auto cal = clone();
    if (detail_calendar::validWeekRule(days))
        cal->setMinimalDaysInFirstWeek(uint8_t(days));
    return Calendar(std::move(cal));
}

std::unique_ptr<icu::TimeZone> Calendar::icuTimeZone() const
{
    return std::unique_ptr<icu::TimeZone>(m_calendar->getTimeZone().clone());
}

std::optional<QDateTime> Calendar::startOfDay(const QDateTime& date) const
{
    auto cal = clone();
    return detail_calendar::changingWall(*cal, date, [](detail_calendar::Wall wall) {
        wall.hour = wall.minute = wall.second = wall.millisecond = 0;
        return std::optional(wall);
    });
}

std::optional<QDateTime> Calendar::startOfWeek(const QDateTime& date) const
{
    // The weekday comes from components, since a wall reading does not hold one.
    const auto parts = components(date);
    if (!parts)
        return std::nullopt;
    // Adding 7 keeps the remainder from going negative. With weeks starting on Monday (2),
    // Wednesday (4) goes back 2 days and Sunday (1) goes back (1 - 2 + 7) % 7 = 6.
    const int back = (parts->weekday - firstWeekday() + 7) % 7;
    auto cal = clone();
    return detail_calendar::changingWall(*cal, date, [back](detail_calendar::Wall wall) {
        wall.hour = wall.minute = wall.second = wall.millisecond = 0;
        return detail_calendar::wallPlusDays(wall, -back);
    });
}

std::optional<QDateTime> Calendar::startOfMonth(const QDateTime& date) const
{
    auto cal = clone();
    return detail_calendar::changingWall(*cal, date, [](detail_calendar::Wall wall) {
        wall.day = 1;
        wall.hour = wall.minute = wall.second = wall.millisecond = 0;
        return std::optional(wall);
    });
}

namespace detail_calendar_interval {

// From `start` to the start of the next span; absent when either end cannot
// be formed.
std::optional<DateInterval> span(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    if (!start || !end)
        return std::nullopt;
    return DateInterval{*start, *end};
}

} // namespace detail_calendar_interval

std::optional<DateInterval> Calendar::dayInterval(const QDateTime& date) const
{
    const auto start = startOfDay(date);
    // The next day's start is looked up anew, not taken from the addition. If clocks skip midnight
    // and this day starts at 01:00, adding a day keeps 01:00, and only startOfDay brings it back
    // to 00:00.
    const auto next = start ? addingDays(*start, 1) : std::nullopt;
    return detail_calendar_interval::span(start, next ? startOfDay(*next) : std::nullopt);
}

std::optional<DateInterval> Calendar::weekInterval(const QDateTime& date) const
{
    const auto start = startOfWeek(date);
    const auto next = start ? addingDays(*start, 7) : std::nullopt;
    return detail_calendar_interval::span(start, next ? startOfDay(*next) : std::nullopt);
}

std::optional<DateInterval> Calendar::monthInterval(const QDateTime& date) const
{
    const auto start = startOfMonth(date);
    // The start lies on day 1, which every month has, so the addition never clamps the day and
    // lands in the very next month.
    const auto next = start ? addingMonths(*start, 1) : std::nullopt;
    return detail_calendar_interval::span(start, next ? startOfMonth(*next) : std::nullopt);
}

std::optional<QDateTime> Calendar::addingDays(const QDateTime& date, qint64 days) const
{
    // More days than the accepted range of years holds can never succeed;
    // refusing them early also keeps the arithmetic below from overflowing.
    constexpr qint64 maxDays = 2 * detail_calendar::maxYear * 366;
    if (days > maxDays || days < -maxDays)
        return std::nullopt;
    auto cal = clone();
    return detail_calendar::changingWall(
        *cal, date, [days](const detail_calendar::Wall& wall) { return detail_calendar::wallPlusDays(wall, days); });
}

std::optional<QDateTime> Calendar::addingWeeks(const QDateTime& date, qint64 weeks) const
{
    constexpr qint64 maxWeeks = 2 * detail_calendar::maxYear * 366 / 7;
    // Tested before the multiplication by 7, which could overflow for a huge count. The largest
    // accepted value, 20914285 weeks, is 146399995 days and still passes the limit in addingDays.
    if (weeks > maxWeeks || weeks < -maxWeeks)
        return std::nullopt;
    return addingDays(date, weeks * 7);
}

std::optional<QDateTime> Calendar::addingMonths(const QDateTime& date, qint64 months) const
{
    constexpr qint64 maxMonths = 2 * detail_calendar::maxYear * 12;
    if (months > maxMonths || months < -maxMonths)
        return std::nullopt;
    auto cal = clone();
    using detail_calendar::Wall;
    return detail_calendar::changingWall(*cal, date, [months](Wall wall) -> std::optional<Wall> {
        // Months are counted in one row from year 0. January 2024 plus one is 2024 * 12 + 0 + 1 =
        // 24289, which splits into year 2024 and month 2.
        const qint64 index = wall.year * 12 + (wall.month - 1) + months;
        // Floor division: month index -1 is December of the year before.
        const qint64 year = index >= 0 ? index / 12 : -((-index + 11) / 12);
        // The floored year leaves a remainder of 0 to 11, so the month is 1 to 12 for negative
        // indexes too: index -1 in year -1 gives -1 + 12 + 1 = 12.
        const int month = int(index - year * 12) + 1;
        if (year > detail_calendar::maxYear || year < -detail_calendar::maxYear)
            return std::nullopt;
        wall.year = year;
        wall.month = month;
        // Without the clamp instantOf would refuse 31 February. The old day is not remembered: 31
        // January plus one month twice ends on 28 or 29 March, plus two months at once on 31
        // March.
        wall.day = std::min(wall.day, detail_calendar::daysInMonth(year, month));
        return wall;
    });
}

std::optional<QDateTime> Calendar::settingTime(const QDateTime& date, int hour, int minute, int second) const
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    auto cal = clone();
    return detail_calendar::changingWall(*cal, date, [hour, minute, second](detail_calendar::Wall wall) {
        wall.hour = hour;
        wall.minute = minute;
        wall.second = second;
        // Cleared so that the fraction of a second in `date` does not leak into the result.
        wall.millisecond = 0;
        return std::optional(wall);
    });
}

std::optional<QDateTime> Calendar::date(int year, int month, int day, int hour, int minute, int second) const
{
    auto cal = clone();
    // Nothing is tested here because instantOf refuses fields out of range, and so the result is
    // absent for 30 February.
    return detail_calendar::instantOf(*cal, detail_calendar::Wall{year, month, day, hour, minute, second, 0});
}

std::optional<QDateTime> Calendar::parse(const QString& text, const QString& pattern) const
{
    // The fields are read in UTC, where every wall time exists, so the strict
    // reader refuses only what is really out of range; the wall time found is
    // then placed in this calendar's zone by its gap and repeat rules.
    std::unique_ptr<icu::Calendar> reader =
        detail_calendar::makeCalendar(std::unique_ptr<icu::TimeZone>(icu::TimeZone::getGMT()->clone()), monday, 4);
    if (!reader)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(detail_calendar::toIcu(pattern), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status))
        return std::nullopt;
    // The format keeps its own copy, so `reader` stays available for reading the fields back
    // below.
    format.setCalendar(*reader);
    // Has to follow setCalendar: strictness is stored in the format's calendar, and the one just
    // handed over is lenient.
    format.setLenient(false);
    const icu::UnicodeString source = detail_calendar::toIcu(text);
    icu::ParsePosition position(0);
    const UDate read = format.parse(source, position);
    // ICU stops where the pattern ends and calls that a success. For "2024-05-01x" with
    // "yyyy-MM-dd" the position is 10 of 11, so the text is refused.
    if (position.getErrorIndex() >= 0 || position.getIndex() != source.length())
        return std::nullopt;
    // Read back in the same UTC calendar rules that parsed it, so the fields come out as they were
    // written.
    const auto wall = detail_calendar::wallOf(*reader, read);
    if (!wall)
        return std::nullopt;
    auto cal = clone();
    return detail_calendar::instantOf(*cal, *wall);
}

std::optional<Calendar::Components> Calendar::components(const QDateTime& date) const
{
    const auto when = detail_calendar::toUDate(date);
    if (!when)
        return std::nullopt;
    auto cal = clone();
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(*when, status);
    Components c;
    c.year = cal->get(UCAL_EXTENDED_YEAR, status);
    c.month = cal->get(UCAL_MONTH, status) + 1;
    c.day = cal->get(UCAL_DATE, status);
    c.weekday = cal->get(UCAL_DAY_OF_WEEK, status);
    c.hour = cal->get(UCAL_HOUR_OF_DAY, status);
    c.minute = cal->get(UCAL_MINUTE, status);
    c.second = cal->get(UCAL_SECOND, status);
    // By the default rules 1 January 2027, a Friday, lies in week 53 of 2026, as its week has only
    // three days in 2027. The week number therefore has to be read together with the year below.
    c.weekOfYear = cal->get(UCAL_WEEK_OF_YEAR, status);
    c.yearForWeekOfYear = cal->get(UCAL_YEAR_WOY, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return c;
}

std::optional<qint64> Calendar::daysBetween(const QDateTime& from, const QDateTime& to) const
{
    const auto fromWhen = detail_calendar::toUDate(from);
    const auto toWhen = detail_calendar::toUDate(to);
    if (!fromWhen || !toWhen)
        return std::nullopt;
    auto cal = clone();
    const auto a = detail_calendar::wallOf(*cal, *fromWhen);
    const auto b = detail_calendar::wallOf(*cal, *toWhen);
    if (!a || !b)
        return std::nullopt;
    // Counts dates, not hours: dividing the elapsed time by 24 hours would miscount across days of
    // 23 or 25 hours. The time of day is corrected for afterwards.
    qint64 days = detail_calendar::daysFromCivil(b->year, b->month, b->day)
        - detail_calendar::daysFromCivil(a->year, a->month, a->day);
    // A later time of day at `from` than at `to` leaves the last day incomplete.
    if (days > 0) {
        // From Monday 23:00 to Tuesday 01:00 the dates differ by 1, but the candidate, Tuesday
        // 23:00, lies past `to`, so the count drops to 0.
        const auto candidate = addingDays(from, days);
        if (!candidate)
            return std::nullopt;
        if (*candidate > to)
            --days;
    } else if (days < 0) {
        // The mirror case: from Tuesday 01:00 back to Monday 23:00 the dates differ by -1, the
        // candidate is Monday 01:00, before `to`, and the count rises to 0.
        const auto candidate = addingDays(from, days);
        if (!candidate)
            return std::nullopt;
        if (*candidate < to)
            ++days;
    }
    return days;
}

bool Calendar::isSameDay(const QDateTime& a, const QDateTime& b) const
{
    const auto x = components(a);
    const auto y = components(b);
    // An absent reading makes the answer false, so an invalid date is not even on the same day as
    // itself.
    return x && y && x->year == y->year && x->month == y->month && x->day == y->day;
}

bool Calendar::isSameMonth(const QDateTime& a, const QDateTime& b) const
{
    const auto x = components(a);
    const auto y = components(b);
    // The year is compared as well, otherwise May of two different years would match.
    return x && y && x->year == y->year && x->month == y->month;
}

std::unique_ptr<icu::TimeZone> icuTimeZone(const QTimeZone& zone)
{
    if (!zone.isValid())
        return nullptr;
    // Takes the same lookup as Calendar::create, so both accept the same zones and the same fixed
    // offsets.
    return detail_calendar::zoneForId(QString::fromUtf8(zone.id()));
}

} // namespace kelvast
