#include "team/TeamCodec.h"
#include "team/TeamJsonWriter.h"

#include "core/KelvastError.h"

namespace kelvast::team::codec {

namespace detail_team_codec {

template <typename Char> bool readDigits(const Char* in, int width, int& value)
{
    value = 0;
    for (int i = 0; i < width; ++i) {
        if (in[i] < Char('0') || in[i] > Char('9'))
            return false;
        value = value * 10 + int(in[i] - Char('0'));
    }
    return true;
}

/// The codec's own date form, with or without the milliseconds.
struct FixedForm {
    /// The text has the form's shape ("yyyy-MM-ddTHH:mm:ss[.SSS]Z").
    bool shape = false;
    /// Milliseconds since 1970; absent when the shape holds no real time
    /// (a 30 February, an hour 24, the year 0).
    std::optional<qint64> msecs;
};

template <typename Char> FixedForm readFixedForm(const Char* in, qsizetype size)
{
    FixedForm result;
    if (size != 24 && size != 20)
        return result;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    result.shape = readDigits(in, 4, year) && in[4] == Char('-') && readDigits(in + 5, 2, month) && in[7] == Char('-')
        && readDigits(in + 8, 2, day) && in[10] == Char('T') && readDigits(in + 11, 2, hour) && in[13] == Char(':')
        && readDigits(in + 14, 2, minute) && in[16] == Char(':') && readDigits(in + 17, 2, second)
        && (size == 24 ? in[19] == Char('.') && readDigits(in + 20, 3, millis) && in[23] == Char('Z')
                       : in[19] == Char('Z'));
    if (!result.shape)
        return result;
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > monthDays[month - 1] + (month == 2 && leap ? 1 : 0)
        || hour > 23 || minute > 59 || second > 59)
        return result;
    // Day count from the civil date (proleptic Gregorian), the inverse of
    // writeDateText.
    const qint64 y = year - (month <= 2 ? 1 : 0);
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const qint64 days = era * 146'097 + doe - 719'468;
    result.msecs = ((days * 24 + hour) * 60 + minute) * 60'000 + second * 1000 + millis;
    return result;
}

/// Any other ISO-8601 form with "Z" or an offset ("+02:00") or another fraction.
std::optional<QDateTime> otherIsoForm(const QString& text)
{
    const QDateTime other = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!other.isValid() || other.timeSpec() == Qt::LocalTime || text.size() < 20 || text.at(10) != QLatin1Char('T'))
        return std::nullopt;
    return other.toUTC();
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
    char buffer[24];
    if (!writeDateText(buffer, date.toMSecsSinceEpoch()))
        return date.toUTC().toString(Qt::ISODateWithMs);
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
    const FixedForm fixed = readFixedForm(reinterpret_cast<const char16_t*>(text.constData()), text.size());
    if (!fixed.shape)
        return otherIsoForm(text);
    if (!fixed.msecs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*fixed.msecs, Qt::UTC);
}

QDateTime decodeDate(const Json& value)
{
    using namespace detail_team_codec;
    if (!value.is_string())
        throw DecodingError(QStringLiteral("Datum erwartet"));
    // The codec's own form straight from the UTF-8 bytes: a post's log holds
    // thousands of dates.
    const std::string& bytes = value.get_ref<const std::string&>();
    const FixedForm fixed = readFixedForm(bytes.data(), qsizetype(bytes.size()));
    if (fixed.msecs)
        return QDateTime::fromMSecsSinceEpoch(*fixed.msecs, Qt::UTC);
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    const auto date = fixed.shape ? std::nullopt : otherIsoForm(text);
    if (!date)
        throw DecodingError(QStringLiteral("Kein ISO-8601-Datum: ") + text);
    return *date;
}

} // namespace kelvast::team::codec
