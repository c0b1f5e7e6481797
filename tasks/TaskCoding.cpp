#include "tasks/TaskCoding.h"

#include "team/TeamCodec.h"

#include "core/KelvastError.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>

namespace kelvast::tasks::coding {

QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
}

QString text(const Json& value)
{
    return value.get<QString>();
}

bool boolean(const Json& value)
{
    if (!value.is_boolean())
        throw DecodingError(QStringLiteral("Wahrheitswert erwartet"));
    return value.get<bool>();
}

double number(const Json& value)
{
    if (!value.is_number())
        throw DecodingError(QStringLiteral("Zahl erwartet"));
    return value.get<double>();
}

qint64 integer(const Json& value)
{
    return json::decodeInt64(value);
}

QDateTime date(const Json& value)
{
    return team::codec::decodeDate(value);
}

QUuid uuid(const Json& value)
{
    return json::decodeUuid(value);
}

Json textValue(const QString& text)
{
    const qsizetype size = text.size();
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0; i < size; ++i)
        if (units[i] >= 0x80)
            return text.toStdString();
    // Plain ASCII: narrowed in place, without the intermediate UTF-8 array.
    std::string ascii(size_t(size), '\0');
    for (qsizetype i = 0; i < size; ++i)
        ascii[size_t(i)] = char(units[i]);
    return ascii;
}

Json uuidValue(const QUuid& id)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out(36, '-');
    size_t at = 0;
    const auto put = [&](quint64 value, int count) {
        for (int shift = (count - 1) * 4; shift >= 0; shift -= 4)
            out[at++] = digits[(value >> shift) & 0xF];
    };
    put(id.data1, 8);
    ++at;
    put(id.data2, 4);
    ++at;
    put(id.data3, 4);
    ++at;
    put(quint64(id.data4[0]) << 8 | id.data4[1], 4);
    ++at;
    for (int i = 2; i < 8; ++i)
        put(id.data4[i], 2);
    return out;
}

Json dateValue(const QDateTime& date)
{
    const QString text = team::codec::dateText(date);
    return textValue(text);
}

void putDate(Json& object, const char* key, const std::optional<QDateTime>& value)
{
    if (value)
        object[key] = dateValue(*value);
}

void putUuid(Json& object, const char* key, const std::optional<QUuid>& value)
{
    if (value)
        object[key] = uuidValue(*value);
}

void putText(Json& object, const char* key, const std::optional<QString>& value)
{
    if (value)
        object[key] = textValue(*value);
}

} // namespace kelvast::tasks::coding
