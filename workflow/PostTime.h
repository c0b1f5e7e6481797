#pragma once

// The suggested moment to post a recording: a given hour in the user's home
// time zone, on the calendar day on which the recording was made where it
// was made; and the one text for a planned post time.

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace kelvast::PostTime {

/// The calendar day of `on` in the zone `local`, at `homeHour`:00 in the
/// zone `home`. An hour that falls into a daylight-saving gap gives the
/// first moment after the gap; one that exists twice its first occurrence.
/// `on` unchanged when no such moment can be formed (an invalid date or
/// zone, an hour outside 0 ... 23). A recording of 3 October 2025, 23:30
/// at UTC+8, with home Europe/Berlin and hour 19, gives 3 October 2025,
/// 19:00 in Berlin.
QDateTime suggestion(const QDateTime& on, const QTimeZone& local, const QTimeZone& home, int homeHour);

} // namespace kelvast::PostTime

namespace kelvast {

/// The post time as the clock here shows it ("Fr., 14:05", the weekday and
/// time in `local`), followed by " (zu Hause 20:05)" with the time in `home`
/// when the two zones' offsets from UTC differ at that moment. Only the
/// offsets at `date` count: two zones with the same offset that day give no
/// bracket, whatever they do on other days.
QString postTimeText(const QDateTime& date, const QTimeZone& home,
                     const QTimeZone& local = QTimeZone::systemTimeZone());

} // namespace kelvast
