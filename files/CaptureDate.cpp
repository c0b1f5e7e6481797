#include "files/CaptureDate.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <chrono>

namespace kelvast {

namespace detail_capturedate {

std::optional<QDateTime> withOffset(const QDate& date, const QTime& time, int offsetSeconds)
{
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime moment(date, time, Qt::OffsetFromUTC, offsetSeconds);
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
    // One calendar per reading thread, made again when the computer's zone
    // changes (making one per photo would cost more than the parse). Asking
    // for the zone looks at three files of the system, which costs more than
    // the rest of a photo's date: it is asked again when TZ changes, else at
    // most once a second.
    struct Local {
        std::optional<Calendar> calendar;
        QByteArray tz;
        std::chrono::steady_clock::time_point asked;
    };
    static thread_local Local local;
    const QByteArray tz = qgetenv("TZ");
    const auto now = std::chrono::steady_clock::now();
    if (!local.calendar || tz != local.tz || now - local.asked >= std::chrono::seconds(1)) {
        const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
        if (!local.calendar || local.calendar->timeZoneId() != zone)
            local.calendar = Calendar::system();
        local.tz = tz;
        local.asked = now;
    }
    return parseCaptureDate(dateText, offsetText, *local.calendar);
}

std::optional<QDateTime> parseCaptureDate(const QString& dateText, const std::optional<QString>& offsetText,
                                          const Calendar& local)
{
    using namespace detail_capturedate;
    static const QRegularExpression datePattern(
        QStringLiteral("^([0-9]{4}):([0-9]{2}):([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2})$"));
    static const QRegularExpression offsetPattern(QStringLiteral("^([+-])([0-9]{2}):([0-9]{2})$"));
    const auto match = datePattern.match(dateText);
    if (!match.hasMatch())
        return std::nullopt;
    const int fields[6] = {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                           match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt()};
    if (offsetText) {
        const auto offset = offsetPattern.match(*offsetText);
        if (offset.hasMatch()) {
            if (const auto seconds = offsetFrom(offset.captured(1), offset.captured(2), offset.captured(3)))
                if (auto moment = withOffset(QDate(fields[0], fields[1], fields[2]),
                                             QTime(fields[3], fields[4], fields[5]), *seconds))
                    return moment;
        }
    }
    // The computer's zone by the one calendar: Qt's local time loses a wall
    // time that falls into the spring gap.
    const std::optional<QDateTime> moment =
        local.date(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
    if (!moment)
        return std::nullopt;
    return moment->toUTC();
}

std::optional<QDateTime> parseContainerDate(const QString& text)
{
    using namespace detail_capturedate;
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})[T ]([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]{1,9}))?"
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
    return withOffset(date, time, *offset);
}

} // namespace kelvast
