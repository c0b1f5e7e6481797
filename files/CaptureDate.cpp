#include "files/CaptureDate.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace kelvast {

namespace detail_capturedate {

std::optional<QDateTime> localOrOffset(const QDate& date, const QTime& time, std::optional<int> offsetSeconds)
{
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    QDateTime moment = offsetSeconds ? QDateTime(date, time, Qt::OffsetFromUTC, *offsetSeconds)
                                     : QDateTime(date, time, Qt::LocalTime);
    if (!moment.isValid())
        return std::nullopt;
    return moment.toUTC();
}

std::optional<int> offsetFrom(const QString& sign, const QString& hours, const QString& minutes)
{
    const int h = hours.toInt();
    const int m = minutes.toInt();
    if (h > 18 || m > 59)
        return std::nullopt;
    const int seconds = h * 3600 + m * 60;
    return sign == QLatin1String("-") ? -seconds : seconds;
}

} // namespace detail_capturedate

std::optional<QDateTime> parseCaptureDate(const QString& dateText, const std::optional<QString>& offsetText)
{
    using namespace detail_capturedate;
    static const QRegularExpression datePattern(
        QStringLiteral("^([0-9]{4}):([0-9]{2}):([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2})$"));
    static const QRegularExpression offsetPattern(QStringLiteral("^([+-])([0-9]{2}):([0-9]{2})$"));
    const auto match = datePattern.match(dateText);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (offsetText) {
        const auto offset = offsetPattern.match(*offsetText);
        if (offset.hasMatch()) {
            if (const auto seconds = offsetFrom(offset.captured(1), offset.captured(2), offset.captured(3)))
                if (auto moment = localOrOffset(date, time, seconds))
                    return moment;
        }
    }
    return localOrOffset(date, time, std::nullopt);
}

std::optional<QDateTime> parseContainerDate(const QString& text)
{
    using namespace detail_capturedate;
    static const QRegularExpression pattern(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})[T ]([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]{1,9}))?"
        "(Z|([+-])([0-9]{2}):?([0-9]{2}))?$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    int milliseconds = 0;
    if (match.hasCaptured(7))
        milliseconds = (match.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), milliseconds);
    std::optional<int> offset = 0;
    if (match.hasCaptured(9))
        offset = offsetFrom(match.captured(9), match.captured(10), match.captured(11));
    if (!offset)
        return std::nullopt;
    return localOrOffset(date, time, offset);
}

} // namespace kelvast
