#pragma once

// German wording of numbers, byte counts, percentages, dates, times, weeks
// and rough durations. Every user text that shows one of these goes through
// here, so the whole interface words them alike, always in German ("de_DE")
// whatever the system's language is.
//
// Every function is pure, never fails and may be called from any thread.
// Dates are shown in the time zone the caller passes (an invalid QTimeZone
// counts as UTC), never silently in the system's zone.
//
// Examples:
//     number(1234567)           "1.234.567"
//     counted(1, "Foto", "Fotos")  "1 Foto"     counted(3, …)  "3 Fotos"
//     bytes(1500000)            "1,5 MB"        bytes(0)  "Null kB"
//     percent(0.004)            "1 %"
//     duration(90)              "etwa 2 Min"
//     dayYear(d, zone)          "3. Okt. 2025"
//     monthYear(d, zone)        "Oktober 2025"
//     dayMonth(d, zone)         "3. Oktober"
//     dayMonthShort(d, zone)    "3. Okt."
//     dayTime(d, zone)          "03.10.2025, 14:05"
//     weekdayTime(d, zone)      "Fr., 14:05"
//     weekdayDayMonth(d, zone)  "Fr., 3. Okt."
//     weekdayDay(d, zone)       "Fr., 3."
//     time(d, zone)             "14:05"
//
// Spaces in the results are plain blanks (U+0020), also where the locale data
// would put a no-break space.

#include "core/Calendar.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

U_NAMESPACE_BEGIN
class Locale;
U_NAMESPACE_END

namespace kelvast::GermanFormat {

/// The locale every function here uses: "de_DE".
const icu::Locale& locale();

/// The integer in German digits: groups of three separated by ".", a leading
/// "-" for negatives (1234567 gives "1.234.567", -1234 gives "-1.234").
QString number(qint64 value);

/// A count of files as a sentence starts it: "Eine Datei" for one, else the
/// number in German digits and " Dateien" ("0 Dateien", "1.234 Dateien").
QString files(qint64 count);

/// The case a count stands in inside a sentence: what its verb or
/// preposition asks for ("mit", "aus" and "von" the dative, "für" the
/// accusative).
enum class Case { nominative, accusative, dative };

/// A count of files inside a sentence, in the case the sentence asks for:
/// for one "eine Datei" (nominative, accusative) or "einer Datei" (dative),
/// else the number and " Dateien", which no case changes ("Neue Sammlung
/// mit einer Datei", "… mit 2 Dateien").
QString files(qint64 count, Case inCase);

/// How the digits of a count read: grouped in threes as `number` writes
/// them ("1.234"), or plain ("1234") where a text shows the bare number.
enum class Digits { grouped, plain };

/// A count with its noun in singular or plural: "1 " and `one` for exactly
/// one, else the number, a blank and `many` (counted(1, "Foto", "Fotos")
/// gives "1 Foto", counted(0, …) "0 Fotos", counted(1234, …) "1.234 Fotos",
/// with plain digits "1234 Fotos"; the nouns may carry more words, as in
/// "Katalog liegt" / "Kataloge liegen").
QString counted(qint64 count, const QString& one, const QString& many, Digits digits = Digits::grouped);

/// A count in a phrase whose singular is spelled out: `one` as it stands
/// for exactly one, else the number directly followed by `many`, which
/// brings its own blank (countedPhrase(1, "Ein Auftrag ist überfällig.",
/// " Aufträge sind überfällig.") gives the first text, countedPhrase(1234, …)
/// "1.234 Aufträge sind überfällig.", with plain digits "1234 Aufträge …").
QString countedPhrase(qint64 count, const QString& one, const QString& many, Digits digits = Digits::grouped);

/// A byte count in file-size style: decimal units (1 kB = 1000 bytes) from
/// "Byte" up to "PB"; whole numbers for Byte and kB, up to one decimal for MB,
/// up to two for GB and above, trailing zeros dropped (1500000 gives
/// "1,5 MB", 1234567890 gives "1,23 GB"). Zero is spelled out: "Null kB".
QString bytes(qint64 count);

/// A fraction (0.5 = half) as whole percent with " %": clamped to 0 ... 1,
/// rounded half away from zero, but a begun fraction never shows "0 %" and an
/// unfinished one never "100 %". Not-a-number and negatives give "0 %".
QString percent(double fraction);

/// A fraction as whole percent in the plain "de_DE" percent style of the
/// locale data ("0 %", "50 %", "100 %"), rounded half to even as the locale
/// formats it; a begun fraction may read "0 %". Unlike the other functions
/// here, the blank before "%" stays the one the locale data puts there (a
/// no-break space). Not-a-number counts as 0.
QString localePercent(double fraction);

/// The names joined by the German list format: "A", "A und B", "A, B und C";
/// empty for no names.
QString andList(const QStringList& names);

/// The distance of `date` from `now` in words, days counted by the days of
/// `calendar`: "gestern", "morgen", "vor 3 Stunden", "in 2 Wochen"; empty
/// for an invalid date.
QString relative(const QDateTime& date, const QDateTime& now, const Calendar& calendar);

/// A rough duration of `seconds`: "weniger als 1 Min", "etwa 5 Min",
/// "etwa 3 Std.", "etwa 1 Tag", "etwa 4 Tage".
QString duration(double seconds);

/// "3. Okt. 2025" (day, abbreviated month, year).
QString dayYear(const QDateTime& date, const QTimeZone& timeZone);
/// "Oktober 2025" (full month name, year).
QString monthYear(const QDateTime& date, const QTimeZone& timeZone);
/// "3. Oktober" (day, full month name).
QString dayMonth(const QDateTime& date, const QTimeZone& timeZone);
/// "3. Okt." (day, abbreviated month).
QString dayMonthShort(const QDateTime& date, const QTimeZone& timeZone);
/// "03.10.2025, 14:05" (two-digit day and month, year, 24-hour time).
QString dayTime(const QDateTime& date, const QTimeZone& timeZone);
/// "Fr., 14:05" (abbreviated weekday with exactly one ".", 24-hour time).
QString weekdayTime(const QDateTime& date, const QTimeZone& timeZone);
/// "Fr., 3. Okt." (abbreviated weekday, day, abbreviated month, in the
/// locale's own order and punctuation).
QString weekdayDayMonth(const QDateTime& date, const QTimeZone& timeZone);
/// "Fr., 3." (abbreviated weekday and day of the month).
QString weekdayDay(const QDateTime& date, const QTimeZone& timeZone);
/// "14:05" (hour and minute as the locale writes them).
QString time(const QDateTime& date, const QTimeZone& timeZone);

/// The ISO 8601 week that contains `date`, in the zone of `calendar`: from
/// Monday 00:00 to the next Monday 00:00, whatever the week rules of
/// `calendar` are. Absent when the date cannot be placed (invalid date).
std::optional<DateInterval> week(const QDateTime& date, const Calendar& calendar);

/// The building block of the date functions above: `date` in the zone,
/// rendered with the German CLDR pattern for the given ICU skeleton (the set
/// of fields, e.g. "EEEE" for the full weekday name, "dMMM" for day and
/// abbreviated month). Use the named functions where one fits.
QString dateWithSkeleton(const QDateTime& date, const QString& skeleton, const QTimeZone& timeZone);

} // namespace kelvast::GermanFormat
