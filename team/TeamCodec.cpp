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

bool isAt(const char16_t* in, qsizetype index, char16_t c)
{
    return in[index] == c;
}

} // namespace detail_team_codec

QByteArray encodeJson(const Json& value)
{
    return json::pretty(value);
}

Json parse(const QByteArray& bytes)
{
    return json::parse(bytes);
}

QString dateText(const QDateTime& date)
{
    using namespace detail_team_codec;
    // Civil date from the day count (proleptic Gregorian), without the time
    // zone machinery of QDateTime: the log of a post holds many dates.
    const qint64 msecs = date.toMSecsSinceEpoch();
    qint64 days = msecs / 86'400'000;
    qint64 rest = msecs % 86'400'000;
    if (rest < 0) {
        rest += 86'400'000;
        --days;
    }
    const qint64 z = days + 719'468;
    const qint64 era = (z >= 0 ? z : z - 146'096) / 146'097;
    const qint64 doe = z - era * 146'097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int dayOfMonth = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const qint64 year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 0 || year > 9999)
        return date.toUTC().toString(Qt::ISODateWithMs);
    char buffer[24];
    putDigits(buffer, int(year), 4);
    buffer[4] = '-';
    putDigits(buffer + 5, month, 2);
    buffer[7] = '-';
    putDigits(buffer + 8, dayOfMonth, 2);
    buffer[10] = 'T';
    putDigits(buffer + 11, int(rest / 3'600'000), 2);
    buffer[13] = ':';
    putDigits(buffer + 14, int(rest / 60'000 % 60), 2);
    buffer[16] = ':';
    putDigits(buffer + 17, int(rest / 1000 % 60), 2);
    buffer[19] = '.';
    putDigits(buffer + 20, int(rest % 1000), 3);
    buffer[23] = 'Z';
    return QString::fromLatin1(buffer, 24);
}

Json encodeDate(const QDateTime& date)
{
    const QByteArray text = dateText(date).toLatin1();
    return std::string(text.constData(), size_t(text.size()));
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
    if (!other.isValid() || other.timeSpec() == Qt::LocalTime || text.size() < 20 || text.at(10) != QLatin1Char('T'))
        return std::nullopt;
    return other.toUTC();
}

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
