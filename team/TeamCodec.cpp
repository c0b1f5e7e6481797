#include "team/TeamCodec.h"

#include "core/KelvastError.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>

namespace kelvast::team::codec {

namespace detail_team_codec {

void putDigits(char* out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
}

bool readDigits(const char16_t* in, int width, int& value)
{
    value = 0;
    for (int i = 0; i < width; ++i) {
        if (in[i] < u'0' || in[i] > u'9')
            return false;
        value = value * 10 + int(in[i] - u'0');
    }
    return true;
}

bool isAt(const char16_t* in, qsizetype index, char16_t c) { return in[index] == c; }

} // namespace detail_team_codec

QByteArray encodeJson(const Json& value) { return json::pretty(value); }

Json parse(const QByteArray& bytes) { return json::parse(bytes); }

QString dateText(const QDateTime& date)
{
    using namespace detail_team_codec;
    const QDateTime utc = date.toUTC();
    const QDate day = utc.date();
    const QTime time = utc.time();
    if (day.year() < 0 || day.year() > 9999)
        return utc.toString(Qt::ISODateWithMs);
    char buffer[24];
    putDigits(buffer, day.year(), 4);
    buffer[4] = '-';
    putDigits(buffer + 5, day.month(), 2);
    buffer[7] = '-';
    putDigits(buffer + 8, day.day(), 2);
    buffer[10] = 'T';
    putDigits(buffer + 11, time.hour(), 2);
    buffer[13] = ':';
    putDigits(buffer + 14, time.minute(), 2);
    buffer[16] = ':';
    putDigits(buffer + 17, time.second(), 2);
    buffer[19] = '.';
    putDigits(buffer + 20, time.msec(), 3);
    buffer[23] = 'Z';
    return QString::fromLatin1(buffer, 24);
}

std::optional<QDateTime> dateFromText(const QString& text)
{
    using namespace detail_team_codec;
    const qsizetype size = text.size();
    if (size == 24 || size == 20) {
        const auto* in = reinterpret_cast<const char16_t*>(text.utf16());
        int year = 0, month = 0, dayOfMonth = 0, hour = 0, minute = 0, second = 0, millis = 0;
        bool ok = readDigits(in, 4, year) && isAt(in, 4, u'-') && readDigits(in + 5, 2, month) && isAt(in, 7, u'-')
                  && readDigits(in + 8, 2, dayOfMonth) && isAt(in, 10, u'T') && readDigits(in + 11, 2, hour)
                  && isAt(in, 13, u':') && readDigits(in + 14, 2, minute) && isAt(in, 16, u':')
                  && readDigits(in + 17, 2, second);
        if (ok && size == 24)
            ok = isAt(in, 19, u'.') && readDigits(in + 20, 3, millis) && isAt(in, 23, u'Z');
        else if (ok)
            ok = isAt(in, 19, u'Z');
        if (ok) {
            const QDate day(year, month, dayOfMonth);
            const QTime time(hour, minute, second, millis);
            if (!day.isValid() || !time.isValid())
                return std::nullopt;
            return QDateTime(day, time, QTimeZone::utc());
        }
    }
    // Other ISO-8601 forms with an offset ("+02:00") or another fraction.
    const QDateTime other = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!other.isValid() || other.timeSpec() == Qt::LocalTime || text.size() < 20
        || text.at(10) != QLatin1Char('T'))
        return std::nullopt;
    return other.toUTC();
}

Json encodeDate(const QDateTime& date) { return dateText(date).toStdString(); }

QDateTime decodeDate(const Json& value)
{
    if (!value.is_string())
        throw DecodingError(QStringLiteral("Datum erwartet"));
    const QString text = value.get<QString>();
    const auto date = dateFromText(text);
    if (!date)
        throw DecodingError(QStringLiteral("Kein ISO-8601-Datum: ") + text);
    return *date;
}

} // namespace kelvast::team::codec
