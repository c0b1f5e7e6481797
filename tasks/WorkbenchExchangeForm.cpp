#include "tasks/WorkbenchExchangeForm.h"

#include "team/TeamCodec.h"

#include <QRegularExpression>

namespace kelvast::tasks::WorkbenchExchange::form {

team::TeamJsonWriter writer()
{
    return team::TeamJsonWriter(team::TeamJsonWriter::DateForm::wholeSeconds);
}

Json parse(const QByteArray& bytes)
{
    return team::codec::parse(bytes);
}

std::optional<QDateTime> dateFromText(const QString& text)
{
    // The internet date-time form exactly: no fraction, time zone required.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(?:Z|[+-]\d{2}:\d{2})\z)"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return json::dateFromIso(text);
}

QDateTime decodeDate(const Json& value)
{
    const QString text = decodeText(value);
    const auto date = dateFromText(text);
    if (!date)
        throw DecodingError(QStringLiteral("Kein gültiges Datum: ") + text);
    return *date;
}

QByteArray decodeBytes(const Json& value)
{
    const QString text = decodeText(value);
    // Standard Base64 with padding: whole groups of four, "=" only at the end.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?\z)"));
    if (!pattern.match(text).hasMatch())
        throw DecodingError(QStringLiteral("Kein Base64-Text"));
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw DecodingError(QStringLiteral("Kein Base64-Text"));
    return std::move(decoded.decoded);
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
