#pragma once

// The one JSON form of every team file: UTF-8, pretty-printed with two
// spaces, keys sorted, "/" written literally, absent optionals omitted and
// dates as "yyyy-MM-ddTHH:mm:ss.SSSZ" in UTC. Equal values give identical
// bytes, since the drive store compares the bytes it would write with the
// stored ones.

#include "core/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace kelvast::team::codec {

/// Pretty-printed bytes of a JSON value.
QByteArray encodeJson(const Json& value);
/// Parses bytes; throws DecodingError when they are no JSON.
Json parse(const QByteArray& bytes);

/// "2026-03-01T09:15:00.000Z" (UTC, milliseconds).
QString dateText(const QDateTime& date);
/// Reads the codec's own form or the same without fraction (numeric offsets
/// are accepted as well); absent otherwise.
std::optional<QDateTime> dateFromText(const QString& text);
Json encodeDate(const QDateTime& date);
/// Throws DecodingError "Kein ISO-8601-Datum: …" for anything unreadable.
QDateTime decodeDate(const Json& value);

/// A record read by the tolerant rules of the team files, and whether a value
/// that stood in the file was replaced by a default or dropped on the way.
/// Writing such a record back would lose what the file held.
template <typename T> struct TolerantRead {
    T value;
    bool lossy = false;
};

/// Any value with a `to_json` overload.
template <typename T> QByteArray encode(const T& value)
{
    Json json;
    to_json(json, value);
    return encodeJson(json);
}

/// Any value with a `from_json` overload; throws DecodingError.
template <typename T> T decode(const QByteArray& bytes)
{
    const Json json = parse(bytes);
    T value;
    from_json(json, value);
    return value;
}

} // namespace kelvast::team::codec

namespace kelvast::team {
using codec::TolerantRead;
} // namespace kelvast::team
