#pragma once

// JSON for every stored file and wire format: nlohmann::json with converters
// for Qt types, and one helper per date shape the stored files use.
//
// Dates are QDateTime in UTC. Stored forms:
//   - seconds since 1970-01-01 (a JSON number, fractions kept to the ms),
//   - seconds since 2001-01-01 (the reference date of the earlier platform's
//     default coder),
//   - ISO-8601 text in whole seconds ("2026-03-01T09:30:00Z").

#include "core/KelvastError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace kelvast {

using Json = nlohmann::json;

namespace json {

/// Seconds between 1970-01-01 and 2001-01-01.
inline constexpr double referenceDateOffset = 978307200.0;

double secondsSince1970(const QDateTime& date);
/// Absent when the number is not finite or outside the dates a QDateTime holds.
std::optional<QDateTime> dateFromSeconds1970(double seconds);

double secondsSince2001(const QDateTime& date);
std::optional<QDateTime> dateFromSeconds2001(double seconds);

/// "yyyy-MM-ddTHH:mm:ssZ", UTC, whole seconds.
QString isoString(const QDateTime& date);
/// Parses ISO-8601 date-times with "Z" or a "+hh:mm" offset, whole seconds
/// (a fraction is accepted and dropped). Absent on anything else.
std::optional<QDateTime> dateFromIso(const QString& text);

/// Readers of one shape from a JSON value; they throw DecodingError.
QDateTime decodeSeconds1970(const Json& value);
QDateTime decodeSeconds2001(const Json& value);
QDateTime decodeIso(const Json& value);

/// A whole number inside the signed 64-bit range; an integral floating-point
/// value is accepted (the earlier platform's reader did). Absent otherwise.
std::optional<qint64> wholeNumber(const Json& value);
/// `wholeNumber`, or throws DecodingError.
qint64 decodeInt64(const Json& value);

/// A UUID in its canonical 36-character upper-case form.
QString uuidText(const QUuid& id);
/// Reads a UUID text in its 36-character form (any case); throws
/// DecodingError for anything else.
QUuid decodeUuid(const Json& value);

/// Parses text as JSON; throws DecodingError when it is not JSON.
Json parse(const QByteArray& bytes);
/// Compact form with sorted keys (nlohmann keeps keys sorted) and "/" unescaped.
QByteArray compact(const Json& value);
/// Appends the compact form of `value`, exactly as `compact` writes it, to
/// `out`, for a text written piece by piece without a tree of the whole.
void appendCompact(std::string& out, const Json& value);
/// Pretty form: two-space indentation, sorted keys.
QByteArray pretty(const Json& value);

/// Throws DecodingError unless `value` is an object (for records whose
/// members are all optional).
void requireObject(const Json& value);
/// The member `key` of an object, or throws DecodingError naming the key.
const Json& required(const Json& object, const char* key);
/// The number member `key` (any JSON number), or throws DecodingError when it
/// is missing or no number.
double requiredNumber(const Json& object, const char* key);
/// The member `key`, or nullptr when it is missing or null.
const Json* optionalMember(const Json& object, const char* key);

} // namespace json
} // namespace kelvast

namespace nlohmann {

template <> struct adl_serializer<QString> {
    static void to_json(json& j, const QString& value) { j = value.toStdString(); }
    static void from_json(const json& j, QString& value)
    {
        if (!j.is_string())
            throw kelvast::DecodingError(QStringLiteral("Text erwartet"));
        const auto& s = j.get_ref<const std::string&>();
        value = QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
};

template <> struct adl_serializer<QStringList> {
    static void to_json(json& j, const QStringList& value)
    {
        j = json::array();
        for (const QString& s : value)
            j.push_back(s);
    }
    static void from_json(const json& j, QStringList& value)
    {
        if (!j.is_array())
            throw kelvast::DecodingError(QStringLiteral("Liste erwartet"));
        value.clear();
        for (const auto& e : j)
            value.push_back(e.get<QString>());
    }
};

template <typename T> struct adl_serializer<std::optional<T>> {
    static void to_json(json& j, const std::optional<T>& value)
    {
        if (value)
            j = *value;
        else
            j = nullptr;
    }
    static void from_json(const json& j, std::optional<T>& value)
    {
        if (j.is_null())
            value.reset();
        else
            value = j.get<T>();
    }
};

} // namespace nlohmann
