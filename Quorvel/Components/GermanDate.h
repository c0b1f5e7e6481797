#pragma once

// The application's date formats, always German ("de_DE") whatever the
// system language is: the locale's own field order, punctuation and names
// for a chosen set of fields. Shown in the system's time zone unless a
// function takes a zone. Pure; callable from any thread.

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace quorvel::GermanDate {

/// "3. Okt." (day, abbreviated month).
QString dayMonthShort(const QDateTime& date);
/// "Fr., 3. Okt." (abbreviated weekday, day, abbreviated month), in
/// `timeZone` when given, else in the system's zone.
QString weekdayDayMonth(const QDateTime& date, const std::optional<QTimeZone>& timeZone = std::nullopt);
/// "Fr., 3." (abbreviated weekday and day).
QString weekdayDay(const QDateTime& date);
/// "3. Okt. 2025".
QString dayMonthShortYear(const QDateTime& date);
/// "3. Okt. 2025, 14:05".
QString dateTime(const QDateTime& date);
/// "14:05", in `timeZone` when given, else in the system's zone.
QString time(const QDateTime& date, const std::optional<QTimeZone>& timeZone = std::nullopt);
/// The distance from `now` in words: "gestern", "morgen", "vor 3 Stunden",
/// "in 2 Wochen".
QString relative(const QDateTime& date, const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace quorvel::GermanDate
