#include "core/GermanFormat.h"
#include "core/DateTexts.h"

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/listformatter.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/rbnf.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kelvast::GermanFormat {

namespace detail_germanformat {

icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.constData()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// No-break spaces of the locale data become plain blanks, as our texts have them.
QString plainSpaces(QString text)
{
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.replace(QChar(0x202F), QLatin1Char(' '));
    text.replace(QChar(0x2009), QLatin1Char(' '));
    return text;
}

// The CLDR pattern for a skeleton, computed once per skeleton. The pattern
// generator itself is not thread-safe, hence the lock.
icu::UnicodeString patternFor(const QString& skeleton)
{
    static std::mutex lock;
    static std::unique_ptr<icu::DateTimePatternGenerator> generator;
    static std::map<QString, icu::UnicodeString> patterns;
    std::lock_guard guard(lock);
    if (const auto it = patterns.find(skeleton); it != patterns.end())
        return it->second;
    if (!generator) {
        UErrorCode status = U_ZERO_ERROR;
        generator.reset(icu::DateTimePatternGenerator::createInstance(locale(), status));
        if (U_FAILURE(status))
            generator.reset();
    }
    icu::UnicodeString pattern = toIcu(skeleton);
    if (generator) {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString best = generator->getBestPattern(toIcu(skeleton), status);
        if (U_SUCCESS(status))
            pattern = best;
    }
    patterns.emplace(skeleton, pattern);
    return pattern;
}

std::unique_ptr<icu::TimeZone> zoneOrUtc(const QTimeZone& zone)
{
    if (auto icuZone = icuTimeZone(zone))
        return icuZone;
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::getGMT()->clone());
}

// Far beyond any real date (200,000 years) the locale data has no words.
constexpr qint64 maxMillis = qint64(200'000) * 366 * 86'400'000;

QString formatDate(const QDateTime& date, const QString& skeleton, const QTimeZone& zone)
{
    if (!date.isValid() || date.toMSecsSinceEpoch() > maxMillis || date.toMSecsSinceEpoch() < -maxMillis)
        return {};
    // Formatters are costly to build: one per skeleton and thread. So is a
    // time zone: a formatter keeps the last one it was given.
    struct Formatter {
        std::unique_ptr<icu::SimpleDateFormat> format;
        std::optional<QTimeZone> zone;
    };
    thread_local std::map<QString, Formatter> formatters;
    auto& entry = formatters[skeleton];
    auto& formatter = entry.format;
    if (!formatter) {
        UErrorCode status = U_ZERO_ERROR;
        formatter = std::make_unique<icu::SimpleDateFormat>(patternFor(skeleton), locale(), status);
        if (U_FAILURE(status)) {
            formatter.reset();
            return {};
        }
        // Proleptic Gregorian, like the system's Calendar.
        UErrorCode calendarStatus = U_ZERO_ERROR;
        auto gregorian = std::make_unique<icu::GregorianCalendar>(locale(), calendarStatus);
        if (U_SUCCESS(calendarStatus))
            gregorian->setGregorianChange(-std::numeric_limits<double>::max(), calendarStatus);
        if (U_SUCCESS(calendarStatus))
            formatter->adoptCalendar(gregorian.release());
    }
    if (entry.zone != zone) {
        formatter->adoptTimeZone(zoneOrUtc(zone).release());
        entry.zone = zone;
    }
    icu::UnicodeString out;
    formatter->format(UDate(date.toMSecsSinceEpoch()), out);
    return plainSpaces(fromIcu(out));
}

// The abbreviated weekday without its dots ("Fr").
QString weekdayWord(const QDateTime& date, const QTimeZone& zone)
{
    QString weekday = formatDate(date, QStringLiteral("EEE"), zone);
    while (weekday.startsWith(QLatin1Char('.')))
        weekday.remove(0, 1);
    while (weekday.endsWith(QLatin1Char('.')))
        weekday.chop(1);
    return weekday;
}

const icu::number::LocalizedNumberFormatter& integerFormatter()
{
    static const icu::number::LocalizedNumberFormatter formatter = icu::number::NumberFormatter::withLocale(locale());
    return formatter;
}

// Byte units of the file style: name in the locale data and the fraction
// digits shown.
struct ByteUnit {
    const char* skeleton;
    int fractionDigits;
};

constexpr ByteUnit byteUnits[] = {
    {"precision-integer measure-unit/digital-byte unit-width-full-name", 0},
    {"precision-integer measure-unit/digital-kilobyte", 0},
    {".# measure-unit/digital-megabyte", 1},
    {".## measure-unit/digital-gigabyte", 2},
    {".## measure-unit/digital-terabyte", 2},
    {".## measure-unit/digital-petabyte", 2},
};

const icu::number::LocalizedNumberFormatter& byteFormatter(int unit)
{
    static const auto formatters = [] {
        std::vector<icu::number::LocalizedNumberFormatter> list;
        for (const ByteUnit& u : byteUnits) {
            UErrorCode status = U_ZERO_ERROR;
            list.push_back(
                icu::number::NumberFormatter::forSkeleton(icu::UnicodeString(u.skeleton), status).locale(locale()));
        }
        return list;
    }();
    return formatters[size_t(unit)];
}

// The magnitude rounded half to even at `digits` decimal places of the unit
// 1000^unit, as a scaled integer (1.5 with one digit is 15). Exact: no
// floating point involved.
std::uint64_t roundedScaled(std::uint64_t magnitude, int unit, int digits)
{
    std::uint64_t divisor = 1;
    for (int i = 0; i < 3 * unit - digits; ++i)
        divisor *= 10;
    const std::uint64_t quotient = magnitude / divisor;
    const std::uint64_t remainder = magnitude % divisor;
    const std::uint64_t half = divisor / 2;
    const bool up = divisor > 1 && (remainder > half || (remainder == half && divisor % 2 == 0 && (quotient % 2) == 1));
    return quotient + (up ? 1 : 0);
}

std::string decimalText(bool negative, std::uint64_t scaled, int digits)
{
    std::string text = std::to_string(scaled);
    if (digits > 0) {
        if (text.size() <= size_t(digits))
            text.insert(0, size_t(digits) + 1 - text.size(), '0');
        text.insert(text.size() - size_t(digits), 1, '.');
    }
    if (negative && scaled != 0)
        text.insert(0, 1, '-');
    return text;
}

QString spelledOutZero()
{
    static const QString word = [] {
        UErrorCode status = U_ZERO_ERROR;
        icu::RuleBasedNumberFormat spellout(icu::URBNF_SPELLOUT, locale(), status);
        icu::UnicodeString text;
        if (U_SUCCESS(status))
            spellout.format(int32_t(0), text);
        QString result = fromIcu(text);
        if (result.isEmpty())
            result = QStringLiteral("null");
        // Capitalised as at the start of a sentence, as a count stands alone.
        result[0] = result[0].toUpper();
        return result;
    }();
    return word;
}

QString roundedText(double value)
{
    return QString::number(std::round(value), 'f', 0);
}

} // namespace detail_germanformat

const icu::Locale& locale()
{
    static const icu::Locale german("de_DE");
    return german;
}

QString number(qint64 value)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = detail_germanformat::integerFormatter().formatInt(value, status).toString(status);
    if (U_FAILURE(status))
        return QString::number(value);
    return detail_germanformat::plainSpaces(detail_germanformat::fromIcu(text));
}

QString files(qint64 count)
{
    return count == 1 ? QStringLiteral("Eine Datei") : number(count) + QStringLiteral(" Dateien");
}

QString files(qint64 count, Case inCase)
{
    if (count != 1)
        return number(count) + QStringLiteral(" Dateien");
    return inCase == Case::dative ? QStringLiteral("einer Datei") : QStringLiteral("eine Datei");
}

QString counted(qint64 count, const QString& one, const QString& many, Digits digits)
{
    return count == 1 ? QStringLiteral("1 ") + one : countedPhrase(count, one, QLatin1Char(' ') + many, digits);
}

QString countedPhrase(qint64 count, const QString& one, const QString& many, Digits digits)
{
    if (count == 1)
        return one;
    return (digits == Digits::grouped ? number(count) : QString::number(count)) + many;
}

QString bytes(qint64 count)
{
    if (count == 0) {
        UErrorCode status = U_ZERO_ERROR;
        QString text =
            detail_germanformat::fromIcu(detail_germanformat::byteFormatter(1).formatInt(0, status).toString(status));
        if (U_FAILURE(status) || !text.startsWith(QLatin1Char('0')))
            return detail_germanformat::spelledOutZero() + QStringLiteral(" kB");
        return detail_germanformat::plainSpaces(detail_germanformat::spelledOutZero() + text.mid(1));
    }
    const bool negative = count < 0;
    const std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(count) : std::uint64_t(count);
    int unit = 0;
    std::uint64_t scaled = 0;
    const int lastUnit = int(std::size(detail_germanformat::byteUnits)) - 1;
    for (;; ++unit) {
        const int digits = detail_germanformat::byteUnits[unit].fractionDigits;
        scaled = detail_germanformat::roundedScaled(magnitude, unit, digits);
        std::uint64_t limit = 1000;
        for (int i = 0; i < digits; ++i)
            limit *= 10;
        if (scaled < limit || unit == lastUnit)
            break;
    }
    const std::string decimal =
        detail_germanformat::decimalText(negative, scaled, detail_germanformat::byteUnits[unit].fractionDigits);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = detail_germanformat::byteFormatter(unit)
                                        .formatDecimal(icu::StringPiece(decimal.c_str()), status)
                                        .toString(status);
    if (U_FAILURE(status))
        return QString::number(count) + QStringLiteral(" Byte");
    return detail_germanformat::plainSpaces(detail_germanformat::fromIcu(text));
}

QString percent(double fraction)
{
    const double clamped = (fraction > 0 && std::isfinite(fraction)) ? std::min(fraction, 1.0) : 0.0;
    long long n = std::llround(clamped * 100.0);
    if (clamped < 1 && n > 98)
        n = 99;
    if (clamped > 0 && n < 2)
        n = 1;
    return QString::number(n) + QStringLiteral(" %");
}

QString localePercent(double fraction)
{
    const double value = std::isfinite(fraction) ? fraction : 0.0;
    static const icu::number::LocalizedNumberFormatter formatter = icu::number::NumberFormatter::withLocale(locale())
                                                                       .unit(icu::MeasureUnit::getPercent())
                                                                       .scale(icu::number::Scale::powerOfTen(2))
                                                                       .precision(icu::number::Precision::integer());
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = formatter.formatDouble(value, status).toString(status);
    if (U_FAILURE(status))
        return QString::number(std::llround(value * 100)) + QStringLiteral("\u00a0%");
    return detail_germanformat::fromIcu(text);
}

QString andList(const QStringList& names)
{
    if (names.size() < 2)
        return names.value(0);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::ListFormatter> formatter(icu::ListFormatter::createInstance(locale(), status));
    if (U_SUCCESS(status) && formatter) {
        std::vector<icu::UnicodeString> items;
        items.reserve(size_t(names.size()));
        for (const QString& name : names)
            items.push_back(detail_germanformat::toIcu(name));
        icu::UnicodeString out;
        formatter->format(items.data(), int32_t(items.size()), out, status);
        if (U_SUCCESS(status))
            return detail_germanformat::fromIcu(out);
    }
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" und ") + names.last();
}

QString relative(const QDateTime& date, const QDateTime& now, const Calendar& calendar)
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
    icu::RelativeDateTimeFormatter formatter(locale(), nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString out;
    formatter.format(value == 0 ? 0.0 : value, unit, out, status);
    if (U_FAILURE(status))
        return {};
    return detail_germanformat::plainSpaces(detail_germanformat::fromIcu(out));
}

QString duration(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 60)
        return QStringLiteral("weniger als 1 Min");
    const double minutes = std::round(seconds / 60);
    if (minutes <= 59)
        return QStringLiteral("etwa ") + detail_germanformat::roundedText(minutes) + QStringLiteral(" Min");
    const double hours = std::round(seconds / 3600);
    if (hours <= 23)
        return QStringLiteral("etwa ") + detail_germanformat::roundedText(std::max(hours, 1.0))
            + QStringLiteral(" Std.");
    const double days = std::round(seconds / 86400);
    if (days == 1)
        return QStringLiteral("etwa 1 Tag");
    return QStringLiteral("etwa ") + detail_germanformat::roundedText(days) + QStringLiteral(" Tage");
}

QString dateWithSkeleton(const QDateTime& date, const QString& skeleton, const QTimeZone& timeZone)
{
    return detail_germanformat::formatDate(date, skeleton, timeZone);
}

QString dayYear(const QDateTime& date, const QTimeZone& timeZone)
{
    return detail_germanformat::formatDate(date, QStringLiteral("dMMMy"), timeZone);
}

QString monthYear(const QDateTime& date, const QTimeZone& timeZone)
{
    return detail_germanformat::formatDate(date, QStringLiteral("MMMMy"), timeZone);
}

QString dayMonth(const QDateTime& date, const QTimeZone& timeZone)
{
    return detail_germanformat::formatDate(date, QStringLiteral("dMMMM"), timeZone);
}

QString dayMonthShort(const QDateTime& date, const QTimeZone& timeZone)
{
    return detail_germanformat::formatDate(date, QStringLiteral("dMMM"), timeZone);
}

QString dayTime(const QDateTime& date, const QTimeZone& timeZone)
{
    return detail_germanformat::formatDate(date, QStringLiteral("ddMMyHHmm"), timeZone);
}

QString weekdayTime(const QDateTime& date, const QTimeZone& timeZone)
{
    if (!date.isValid())
        return {};
    return detail_germanformat::weekdayWord(date, timeZone) + QStringLiteral("., ")
        + detail_germanformat::formatDate(date, QStringLiteral("HHmm"), timeZone);
}

QString weekdayDayMonth(const QDateTime& date, const QTimeZone& timeZone)
{
    return detail_germanformat::formatDate(date, QStringLiteral("EEEdMMM"), timeZone);
}

QString weekdayDay(const QDateTime& date, const QTimeZone& timeZone)
{
    return detail_germanformat::formatDate(date, QStringLiteral("EEEd"), timeZone);
}

QString time(const QDateTime& date, const QTimeZone& timeZone)
{
    return detail_germanformat::formatDate(date, QStringLiteral("jm"), timeZone);
}

std::optional<DateInterval> week(const QDateTime& date, const Calendar& calendar)
{
    return calendar.withFirstWeekday(Calendar::monday).withMinimumDaysInFirstWeek(4).weekInterval(date);
}

// ---- DateTexts ---------------------------------------------------------------

namespace detail_germanformat {

constexpr qint64 minutesPerDay = 24 * 60;

qint64 floorDivision(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

template <typename Word>
QString remembered(QHash<qint64, QString>& memory, const std::optional<qint64>& key, Word&& word)
{
    if (!key)
        return word();
    auto known = memory.constFind(*key);
    if (known == memory.cend())
        known = memory.insert(*key, word());
    return *known;
}

} // namespace detail_germanformat

DateTexts::DateTexts(const QTimeZone& timeZone) : m_zone(timeZone), m_icuZone(detail_germanformat::zoneOrUtc(timeZone))
{}

DateTexts::~DateTexts() = default;

std::optional<qint64> DateTexts::localMinute(const QDateTime& date) const
{
    if (!date.isValid() || !m_icuZone)
        return std::nullopt;
    const qint64 millis = date.toMSecsSinceEpoch();
    if (millis > detail_germanformat::maxMillis || millis < -detail_germanformat::maxMillis)
        return std::nullopt;
    // The formatter's calendar places an instant by the zone's offset at
    // that instant, read just so.
    int32_t raw = 0;
    int32_t daylight = 0;
    UErrorCode status = U_ZERO_ERROR;
    m_icuZone->getOffset(UDate(millis), false, raw, daylight, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return detail_germanformat::floorDivision(millis + raw + daylight, 60'000);
}

QString DateTexts::weekdayDayMonth(const QDateTime& date)
{
    const std::optional<qint64> minute = localMinute(date);
    const std::optional<qint64> day = minute
        ? std::optional<qint64>(detail_germanformat::floorDivision(*minute, detail_germanformat::minutesPerDay))
        : std::nullopt;
    return detail_germanformat::remembered(m_days, day, [&] { return GermanFormat::weekdayDayMonth(date, m_zone); });
}

QString DateTexts::weekdayTime(const QDateTime& date)
{
    // The weekday of the day and the time of the minute, worded apart as
    // `weekdayTime` does.
    const std::optional<qint64> minute = localMinute(date);
    if (!minute)
        return GermanFormat::weekdayTime(date, m_zone);
    const qint64 day = detail_germanformat::floorDivision(*minute, detail_germanformat::minutesPerDay);
    const QString weekday = detail_germanformat::remembered(
        m_weekdays, day, [&] { return detail_germanformat::weekdayWord(date, m_zone); });
    const QString clock =
        detail_germanformat::remembered(m_clockTimes, *minute - day * detail_germanformat::minutesPerDay, [&] {
            return detail_germanformat::formatDate(date, QStringLiteral("HHmm"), m_zone);
        });
    return weekday + QStringLiteral("., ") + clock;
}

QString DateTexts::time(const QDateTime& date)
{
    const std::optional<qint64> minute = localMinute(date);
    const std::optional<qint64> ofDay = minute
        ? std::optional<qint64>(*minute
                                - detail_germanformat::floorDivision(*minute, detail_germanformat::minutesPerDay)
                                    * detail_germanformat::minutesPerDay)
        : std::nullopt;
    return detail_germanformat::remembered(m_times, ofDay, [&] { return GermanFormat::time(date, m_zone); });
}

} // namespace kelvast::GermanFormat
