#include "library/LibraryDocument.h"

#include "files/Posix.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <limits>

namespace kelvast::LibraryDocument {

QByteArray encode(const Json& value)
{
    QByteArray bytes = json::pretty(value);
    if (!bytes.endsWith('\n'))
        bytes.append('\n');
    return bytes;
}

Json decode(const QByteArray& bytes)
{
    return json::parse(bytes);
}

Json encodeDate(const QDateTime& date)
{
    return json::isoString(date);
}

QDateTime decodeDate(const Json& value)
{
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    if (!value.is_string())
        throw DecodingError(QStringLiteral("Datum erwartet"));
    const QString text = value.get<QString>();
    if (!form.match(text).hasMatch())
        throw DecodingError(QStringLiteral("Datum nicht im erwarteten Format: ") + text);
    const std::optional<QDateTime> date = json::dateFromIso(text);
    if (!date)
        throw DecodingError(QStringLiteral("Datum nicht im erwarteten Format: ") + text);
    return *date;
}

void save(const Json& value, const QString& path)
{
    const QByteArray bytes = encode(value);
    StoredJSON::write(bytes, path);
}

const Json& object(const Json& value)
{
    if (!value.is_object())
        throw DecodingError(QStringLiteral("Objekt erwartet"));
    return value;
}

std::optional<QString> optionalText(const Json& object, const char* key)
{
    const Json* member = json::optionalMember(object, key);
    if (!member)
        return std::nullopt;
    return member->get<QString>();
}

std::optional<bool> optionalBool(const Json& object, const char* key)
{
    const Json* member = json::optionalMember(object, key);
    if (!member)
        return std::nullopt;
    if (!member->is_boolean())
        throw DecodingError(QStringLiteral("Wahrheitswert erwartet: ") + QString::fromUtf8(key));
    return member->get<bool>();
}

std::optional<qint64> optionalInteger(const Json& object, const char* key)
{
    const Json* member = json::optionalMember(object, key);
    if (!member)
        return std::nullopt;
    if (member->is_number_unsigned()) {
        const auto value = member->get<std::uint64_t>();
        if (value <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return qint64(value);
    } else if (member->is_number_integer()) {
        return member->get<qint64>();
    }
    if (member->is_number_float()) {
        const double d = member->get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return qint64(d);
    }
    throw DecodingError(QStringLiteral("Ganze Zahl erwartet: ") + QString::fromUtf8(key));
}

QString requiredText(const Json& object, const char* key)
{
    return json::required(object, key).get<QString>();
}

} // namespace kelvast::LibraryDocument
