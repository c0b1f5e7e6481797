#include "glance/GlanceFormat.h"

#include "core/GermanFormat.h"

#include <cmath>
#include <limits>

namespace kelvast {

namespace detail_glanceformat {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace detail_glanceformat

namespace GermanText {

QString breakable(const QString& text)
{
    static const QString spaceEllipsis = QStringLiteral(" …");
    static const QString boundEllipsis = QStringLiteral("\u00A0…");
    QString result = text;
    result.replace(spaceEllipsis, boundEllipsis);
    const QChar closingDouble(0x201C);
    const QChar closingSingle(0x2018);
    if (!result.contains(closingDouble) && !result.contains(closingSingle))
        return result;
    QString rebuilt;
    rebuilt.reserve(result.size() + 4);
    QChar previous;
    for (const QChar c : result) {
        if (c == QLatin1Char(' ') && (previous == closingDouble || previous == closingSingle))
            rebuilt.append(QChar(0x200B));
        rebuilt.append(c);
        previous = c;
    }
    return rebuilt;
}

} // namespace GermanText

namespace GlanceFormat {

const icu::Locale& german()
{
    return GermanFormat::locale();
}

QString files(qint64 count)
{
    return GermanFormat::counted(count, QStringLiteral("Datei"), QStringLiteral("Dateien"));
}

QString duration(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 60)
        return QStringLiteral("unter 1 Min");
    // Minutes beyond the 64-bit range stop at its end.
    const double rounded = std::ceil(seconds / 60);
    constexpr double limit = 9223372036854775807.0; // 2^63, the first value above the range
    const qint64 minutes = rounded >= limit ? std::numeric_limits<qint64>::max() : qint64(rounded);
    if (minutes <= 59)
        return QString::number(minutes) + QStringLiteral(" Min");
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest != 0)
        return QString::number(hours) + QStringLiteral(" Std ") + QString::number(rest) + QStringLiteral(" Min");
    return QString::number(hours) + QStringLiteral(" Std");
}

QString moment(const QDateTime& date, const QDateTime& now, const Calendar& calendar)
{
    using detail_glanceformat::twoDigits;
    const auto parts = calendar.components(date);
    if (!parts)
        return {};
    const QString time = twoDigits(parts->hour) + QLatin1Char(':') + twoDigits(parts->minute);
    if (calendar.isSameDay(date, now))
        return time;
    return twoDigits(parts->day) + QLatin1Char('.') + twoDigits(parts->month) + QStringLiteral("., ") + time;
}

} // namespace GlanceFormat

} // namespace kelvast
