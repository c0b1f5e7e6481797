#pragma once

// How the assignment files are read: each key on its own, a missing, null or
// unreadable value giving way to its default, and dates in the team codec's
// ISO-8601 form.

#include "core/Json.h"

#include "core/KelvastError.h"
#include "core/RelativePath.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <exception>
#include <optional>

namespace kelvast::tasks::coding {

/// 0001-01-01T00:00:00Z, the date of a value that was never set.
QDateTime distantPast();

/// The member `key` of `object` read by `read`; absent when the member is
/// missing or null or when `read` throws.
template <typename T, typename Read> std::optional<T> member(const Json& object, const char* key, Read&& read)
{
    const Json* value = json::optionalMember(object, key);
    if (!value)
        return std::nullopt;
    try {
        return std::optional<T>(read(*value));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

/// The member `key` of `object` read by `read`; absent when the member is
/// missing or null, while a value `read` refuses throws.
template <typename T, typename Read> std::optional<T> presentMember(const Json& object, const char* key, Read&& read)
{
    const Json* value = json::optionalMember(object, key);
    if (!value)
        return std::nullopt;
    return std::optional<T>(read(*value));
}

/// A list read as one whole: an array whose every element `T` reads, else
/// DecodingError.
template <typename T> QList<T> wholeList(const Json& value)
{
    if (!value.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet"));
    QList<T> result;
    result.reserve(qsizetype(value.size()));
    for (const Json& element : value)
        result.push_back(element.get<T>());
    return result;
}

/// The member of `all` whose raw value (`toString`) equals `text` exactly.
template <typename E, size_t N> std::optional<E> fromRawValue(const QString& text, const std::array<E, N>& all)
{
    for (E value : all)
        if (toString(value) == text)
            return value;
    return std::nullopt;
}

/// A raw value stored as JSON text; DecodingError for another type or an
/// unknown text.
template <typename E, size_t N> E decodeRawValue(const Json& value, const std::array<E, N>& all)
{
    const QString text = value.get<QString>();
    const auto read = fromRawValue(text, all);
    if (!read)
        throw DecodingError(QStringLiteral("Unbekannter Wert: ") + text);
    return *read;
}

/// The list member `key` of library paths: each element a text the strict
/// check accepts, in its normal form; everything else dropped, and a missing
/// or unreadable list read as empty.
QList<RelativePath> pathList(const Json& object, const char* key);

/// Readers of one JSON value; each throws DecodingError on a value of
/// another type.
QString text(const Json& value);
bool boolean(const Json& value);
/// Any JSON number.
double number(const Json& value);
/// A whole number in the signed 64-bit range.
qint64 integer(const Json& value);
/// The team codec's date form, with or without fraction.
QDateTime date(const Json& value);
/// The 36-character form in either letter case.
QUuid uuid(const Json& value);

} // namespace kelvast::tasks::coding
