#include "core/Json.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <cstdint>
#include <limits>

namespace kelvast::json {

namespace {

// QDateTime holds far more than this; the bound keeps every conversion to
// milliseconds inside 64 bits.
constexpr double maxAbsSeconds = 8.0e12;

} // namespace

double secondsSince1970(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

std::optional<QDateTime> dateFromSeconds1970(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > maxAbsSeconds)
        return std::nullopt;
    const double ms = std::round(seconds * 1000.0);
    // As plain UTC, which a date keeps in place: one with a time zone
    // object carries a block of its own (about 120 bytes), and stored
    // documents hold dates by the hundred thousand.
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
}

double secondsSince2001(const QDateTime& date)
{
    return secondsSince1970(date) - referenceDateOffset;
}

std::optional<QDateTime> dateFromSeconds2001(double seconds)
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    return dateFromSeconds1970(seconds + referenceDateOffset);
}

QString isoString(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

std::optional<QDateTime> dateFromIso(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.\d+)?(Z|[+-]\d{2}:?\d{2})\z)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    QDateTime result(day, time, QTimeZone::utc());
    const QString zone = m.captured(7);
    if (zone != QLatin1String("Z")) {
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.mid(2).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        const int offset = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
        result = result.addSecs(-offset);
    }
    return result;
}

QDateTime decodeSeconds1970(const Json& value)
{
    if (!value.is_number())
        throw DecodingError(QStringLiteral("Datum erwartet"));
    const auto date = dateFromSeconds1970(value.get<double>());
    if (!date)
        throw DecodingError(QStringLiteral("Datum außerhalb des Bereichs"));
    return *date;
}

QDateTime decodeSeconds2001(const Json& value)
{
    if (!value.is_number())
        throw DecodingError(QStringLiteral("Datum erwartet"));
    const auto date = dateFromSeconds2001(value.get<double>());
    if (!date)
        throw DecodingError(QStringLiteral("Datum außerhalb des Bereichs"));
    return *date;
}

QDateTime decodeIso(const Json& value)
{
    if (!value.is_string())
        throw DecodingError(QStringLiteral("Datum erwartet"));
    const auto date = dateFromIso(value.get<QString>());
    if (!date)
        throw DecodingError(QStringLiteral("Kein gültiges Datum: ") + value.get<QString>());
    return *date;
}

std::optional<qint64> wholeNumber(const Json& value)
{
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 2^63 is exactly representable; everything below it fits.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return qint64(d);
    }
    return std::nullopt;
}

qint64 decodeInt64(const Json& value)
{
    if (const auto n = wholeNumber(value))
        return *n;
    throw DecodingError(QStringLiteral("Ganze Zahl erwartet"));
}

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QUuid decodeUuid(const Json& value)
{
    if (!value.is_string())
        throw DecodingError(QStringLiteral("UUID erwartet"));
    const QString text = value.get<QString>();
    const QUuid id = text.size() == 36 ? QUuid::fromString(text) : QUuid();
    if (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        throw DecodingError(QStringLiteral("Keine UUID: ") + text);
    return id;
}

Json parse(const QByteArray& bytes)
{
    // The parser takes a NUL byte for the end of its input: "{}" followed by
    // anything after a NUL would pass as "{}". JSON text never holds one.
    if (bytes.contains('\0'))
        throw DecodingError(QStringLiteral("Kein JSON: NUL-Byte"));
    Json result = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (result.is_discarded())
        throw DecodingError(QStringLiteral("Kein JSON"));
    return result;
}

QByteArray compact(const Json& value)
{
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

void appendCompact(std::string& out, const Json& value)
{
    nlohmann::detail::serializer<Json> writer(nlohmann::detail::output_adapter<char>(out), ' ',
                                              Json::error_handler_t::replace);
    writer.dump(value, false, false, 0);
}

QByteArray pretty(const Json& value)
{
    const std::string s = value.dump(2, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

void requireObject(const Json& value)
{
    if (!value.is_object())
        throw DecodingError(QStringLiteral("Objekt erwartet"));
}

const Json& required(const Json& object, const char* key)
{
    requireObject(object);
    const auto it = object.find(key);
    if (it == object.end())
        throw DecodingError(QStringLiteral("Schlüssel fehlt: ") + QString::fromUtf8(key));
    return *it;
}

double requiredNumber(const Json& object, const char* key)
{
    const Json& value = required(object, key);
    if (!value.is_number())
        throw DecodingError(QStringLiteral("Zahl erwartet: ") + QString::fromUtf8(key));
    return value.get<double>();
}

const Json* optionalMember(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

} // namespace kelvast::json
