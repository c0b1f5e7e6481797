#include "tasks/WorkbenchExchangeForm.h"

#include "team/TeamCodec.h"

#include <QDate>
#include <QTimeZone>

#include <array>

namespace kelvast::tasks::WorkbenchExchange::form {

team::TeamJsonWriter writer()
{
    return team::TeamJsonWriter(team::TeamJsonWriter::DateForm::wholeSeconds);
}

Json parse(const QByteArray& bytes)
{
    return team::codec::parse(bytes);
}

namespace detail_exchange_form {

inline char16_t codeUnit(QChar c)
{
    return c.unicode();
}
inline char16_t codeUnit(unsigned char c)
{
    return c;
}

/// The internet date-time form exactly, read by hand (an inbox holds
/// thousands of dates): "yyyy-MM-ddTHH:mm:ss", then "Z" or "+hh:mm" /
/// "-hh:mm"; ASCII digits only, no fraction, time zone required.
template <typename Char> std::optional<QDateTime> internetDate(const Char* c, qsizetype length)
{
    if (length != 20 && length != 25)
        return std::nullopt;
    const auto number = [c](qsizetype at, qsizetype count) {
        int value = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            const char16_t u = codeUnit(c[i]);
            if (u < u'0' || u > u'9')
                return -1;
            value = value * 10 + (u - u'0');
        }
        return value;
    };
    const auto is = [c](qsizetype at, char16_t expected) { return codeUnit(c[at]) == expected; };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || !is(4, u'-') || !is(7, u'-')
        || !is(10, u'T') || !is(13, u':') || !is(16, u':'))
        return std::nullopt;
    int offset = 0;
    if (length == 20) {
        if (!is(19, u'Z'))
            return std::nullopt;
    } else {
        const int hours = number(20, 2), minutes = number(23, 2);
        if ((!is(19, u'+') && !is(19, u'-')) || !is(22, u':') || hours < 0 || minutes < 0 || hours > 23 || minutes > 59)
            return std::nullopt;
        offset = (hours * 3600 + minutes * 60) * (is(19, u'-') ? -1 : 1);
    }
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    constexpr qint64 julianDay1970 = 2440588;
    const qint64 seconds = (date.toJulianDay() - julianDay1970) * 86400 + hour * 3600 + minute * 60 + second - offset;
    // Qt::UTC keeps the value inside QDateTime (a QTimeZone would allocate).
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::UTC);
}

} // namespace detail_exchange_form

std::optional<QDateTime> dateFromText(const QString& text)
{
    return detail_exchange_form::internetDate(text.constData(), text.size());
}

std::optional<QDateTime> dateFromText(std::string_view utf8)
{
    // Every accepted byte is ASCII, so the bytes are read as they are.
    return detail_exchange_form::internetDate(reinterpret_cast<const unsigned char*>(utf8.data()),
                                              qsizetype(utf8.size()));
}

QDateTime decodeDate(const Json& value)
{
    if (!value.is_string())
        throw DecodingError(QStringLiteral("Text erwartet"));
    const std::string& text = value.get_ref<const std::string&>();
    const auto date = dateFromText(std::string_view(text));
    if (!date)
        throw DecodingError(QStringLiteral("Kein gültiges Datum: ") + QString::fromStdString(text));
    return *date;
}

QByteArray decodeBytes(const Json& value)
{
    if (!value.is_string())
        throw DecodingError(QStringLiteral("Text erwartet"));
    std::optional<QByteArray> bytes = bytesFromBase64(value.get_ref<const std::string&>());
    if (!bytes)
        throw DecodingError(QStringLiteral("Kein Base64-Text"));
    return std::move(*bytes);
}

std::optional<QByteArray> bytesFromBase64(std::string_view text)
{
    // Checked and decoded in one pass through a table (an inbox file carries
    // 100 KiB of it): whole groups of four from the alphabet, the last group
    // may end in "==" or "="; the bits a short last group leaves over are
    // dropped, as every decoder of the standard form drops them.
    // Each byte's digit value; 0xFF for a byte that is no digit.
    static constexpr auto values = [] {
        std::array<unsigned char, 256> table{};
        table.fill(0xFF);
        const std::string_view alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
        for (std::size_t i = 0; i < alphabet.size(); ++i)
            table[static_cast<unsigned char>(alphabet[i])] = static_cast<unsigned char>(i);
        return table;
    }();
    const std::size_t size = text.size();
    if (size % 4 != 0)
        return std::nullopt;
    std::size_t digits = size;
    if (size > 0 && text[size - 1] == '=')
        digits = text[size - 2] == '=' ? size - 2 : size - 1;
    const auto value = [&](std::size_t i) { return values[static_cast<unsigned char>(text[i])]; };
    QByteArray bytes(qsizetype(digits * 3 / 4), Qt::Uninitialized);
    char* out = bytes.data();
    std::size_t i = 0;
    for (; i + 4 <= digits; i += 4) {
        const unsigned a = value(i), b = value(i + 1), c = value(i + 2), d = value(i + 3);
        if ((a | b | c | d) > 63)
            return std::nullopt;
        const unsigned group = a << 18 | b << 12 | c << 6 | d;
        *out++ = char(group >> 16);
        *out++ = char(group >> 8);
        *out++ = char(group);
    }
    if (const std::size_t rest = digits - i; rest > 0) {
        // Two or three digits before the padding: one or two bytes.
        unsigned group = 0;
        for (std::size_t k = 0; k < rest; ++k) {
            const unsigned v = value(i + k);
            if (v > 63)
                return std::nullopt;
            group |= v << (18 - 6 * k);
        }
        *out++ = char(group >> 16);
        if (rest == 3)
            *out++ = char(group >> 8);
    }
    return bytes;
}

QString decodeText(const Json& value)
{
    if (!value.is_string())
        throw DecodingError(QStringLiteral("Text erwartet"));
    return value.get<QString>();
}

std::optional<QString> decodeOptionalText(const Json& object, const char* key)
{
    if (const Json* value = json::optionalMember(object, key))
        return decodeText(*value);
    return std::nullopt;
}

bool decodeBool(const Json& value)
{
    if (!value.is_boolean())
        throw DecodingError(QStringLiteral("Wahrheitswert erwartet"));
    return value.get<bool>();
}

void requireArray(const Json& value)
{
    if (!value.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet"));
}

void writeBytes(team::TeamJsonWriter& writer, const QByteArray& bytes)
{
    writer.string(std::string_view(bytes.toBase64().constData()));
}

} // namespace kelvast::tasks::WorkbenchExchange::form
