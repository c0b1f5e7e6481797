#pragma once

// The German wording every glance text is built from, in the application as
// in the widgets: line-break preparation for narrow labels, file counts,
// rough remaining times and the moment something happened. Nothing here
// keeps state, reads settings or fails.

#include "core/Calendar.h"

#include <QDateTime>
#include <QString>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Locale;
U_NAMESPACE_END

namespace kelvast {

namespace GermanText {

/// A German sentence prepared for narrow labels: an ellipsis after a space
/// is bound to the word before it by a no-break space, and a line may break
/// between a closing quotation mark (“ or ‘) and the space after it.
QString breakable(const QString& text);

} // namespace GermanText

namespace GlanceFormat {

/// The German locale ("de_DE"), created once and shared.
const icu::Locale& german();

/// "1 Datei" for exactly one, otherwise the count in German digits and
/// " Dateien" ("0 Dateien", "1.204 Dateien").
QString files(qint64 count);

/// A rough remaining time: "unter 1 Min" below a minute (and for a value that
/// is not a finite number), else the minutes rounded up: "5 Min", "1 Std",
/// "1 Std 5 Min".
QString duration(double seconds);

/// When something happened, in the calendar's time zone: "07:05" on the day
/// of `now`, else "03.11., 14:05" (the year is never shown). Empty for a date
/// the calendar cannot place.
QString moment(const QDateTime& date, const QDateTime& now, const Calendar& calendar);

} // namespace GlanceFormat

} // namespace kelvast
