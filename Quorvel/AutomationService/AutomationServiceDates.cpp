// The two readers of date arguments. `isoDate` never fails and lets the
// caller word the error; `parseDate` fails with its own sentence. A bare
// day means midnight to the first and 18:00 to the second.

#include "Quorvel/AutomationService/AutomationService.h"

#include "KelvastCloud/TeamUIError.h"

#include <QRegularExpression>

namespace quorvel {

namespace detail_AutomationServiceDates {

int field(const QRegularExpressionMatch& match, int group)
{
    return match.captured(group).toInt();
}

/// Date, "T", time and zone ("Z" or an offset such as +02:00), with
/// optional fractions of a second: 2026-05-04T18:30:00Z.
std::optional<QDateTime> timestamp(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,9}))?(?:(Z)|([+-])(\\d{2}):?(\\d{2}))$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    std::optional<QDateTime> instant = kelvast::Calendar::utc().date(field(match, 1), field(match, 2), field(match, 3),
                                                                     field(match, 4), field(match, 5), field(match, 6));
    if (!instant)
        return std::nullopt;
    if (const QString fraction = match.captured(7); !fraction.isEmpty())
        *instant = instant->addMSecs(QString(fraction + QStringLiteral("00")).left(3).toInt());
    if (match.captured(8).isEmpty()) {
        const int hours = field(match, 10);
        const int minutes = field(match, 11);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        const qint64 offset = (qint64(hours) * 60 + minutes) * 60;
        *instant = instant->addSecs(match.captured(9) == QLatin1String("+") ? -offset : offset);
    }
    return instant->toUTC();
}

/// Year, month and day: YYYY-MM-DD, nothing else.
std::optional<std::array<int, 3>> bareDay(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return std::array<int, 3>{field(match, 1), field(match, 2), field(match, 3)};
}

} // namespace detail_AutomationServiceDates

using namespace detail_AutomationServiceDates;

std::optional<QDateTime> AutomationService::isoDate(const QString& text, const kelvast::Calendar& calendar)
{
    if (std::optional<QDateTime> instant = timestamp(text))
        return instant;
    if (const auto day = bareDay(text))
        return calendar.date((*day)[0], (*day)[1], (*day)[2]);
    return std::nullopt;
}

QDateTime AutomationService::parseDate(const QString& text, const kelvast::Calendar& calendar)
{
    if (std::optional<QDateTime> instant = timestamp(text))
        return *instant;
    if (const auto day = bareDay(text)) {
        // The calendar resolves 18:00 in a gap to the next valid time and
        // of a repeated hour to the first.
        if (std::optional<QDateTime> evening = calendar.date((*day)[0], (*day)[1], (*day)[2], 18))
            return *evening;
        if (std::optional<QDateTime> start = calendar.date((*day)[0], (*day)[1], (*day)[2]))
            return *start;
    }
    throw kelvast::TeamUIError(QStringLiteral("„") + text
                               + QStringLiteral("“ ist kein ISO-8601-Datum, z. B. 2026-11-14."));
}

} // namespace quorvel
