#pragma once

// The capture date of a photo from its EXIF texts: "2024:05:01 10:11:12"
// with an optional offset "+02:00". With an offset that parses, the moment
// is fixed by it; otherwise the date text is read in the computer's current
// time zone (a wall time in the spring gap of daylight saving time gives the
// first moment after the gap; one that exists twice, its first occurrence).
// Anything else gives no date.

#include "core/Calendar.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kelvast {

std::optional<QDateTime> parseCaptureDate(const QString& dateText, const std::optional<QString>& offsetText);
/// The same, reading a date without offset in the zone of `local`.
std::optional<QDateTime> parseCaptureDate(const QString& dateText, const std::optional<QString>& offsetText,
                                          const Calendar& local);

/// Dates of video containers: ISO 8601 with "Z", "+hh:mm" or "+hhmm", with or
/// without fractions of a second, "T" or a blank between date and time; a
/// text without a zone is taken as UTC. Absent on anything else.
std::optional<QDateTime> parseContainerDate(const QString& text);

} // namespace kelvast
