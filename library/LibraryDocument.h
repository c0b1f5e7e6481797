#pragma once

// The shared encoding of the library's own documents (manual folders, smart
// collections, planned adventures, campaign projects): JSON, pretty printed,
// keys sorted, "/" written plainly, dates as ISO-8601 in whole seconds. Lists
// are read element by element: one element that cannot be read costs that
// element only.

#include "core/Json.h"
#include "core/KelvastError.h"
#include "core/Lossy.h"
#include "files/StoredJSON.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

namespace kelvast {

namespace LibraryDocument {

/// Pretty, sorted keys, "/" unescaped.
QByteArray encode(const Json& value);
/// Any valid JSON; throws DecodingError.
Json decode(const QByteArray& bytes);

/// A date of a library document: "2026-03-01T09:30:00Z" (a fraction of a
/// second is dropped when writing).
Json encodeDate(const QDateTime& date);
/// Reads exactly that form (or a "+hh:mm" offset); a fraction of a second,
/// anything else or another JSON type throws DecodingError.
QDateTime decodeDate(const Json& value);

/// UUIDs in their canonical 36-character upper-case form (core/Json.h).
using json::decodeUuid;
using json::uuidText;

/// Writes the bytes of `encode(value)` atomically, creating the folder first.
/// Throws PosixError (or StoredJSON::WriteBlocked while an unreadable file
/// at that place has not been set aside).
void save(const Json& value, const QString& path);

/// Reads and decodes the file. A missing file gives nothing; a file that does
/// not decode is set aside under a dated name first ("<name>.defekt-…"), so
/// the next save never destroys it, and gives nothing as well.
template <typename T, typename Decode>
std::optional<T> load(const QString& path, const QDateTime& now, Decode&& decodeValue)
{
    StoredJSON::Outcome<T> outcome =
        StoredJSON::read<T>(path, now, [&decodeValue](const QByteArray& bytes) { return decodeValue(decode(bytes)); });
    return outcome.value();
}

/// Lenient lists (core/Lossy.h).
using json::LossyList;
using json::lossyList;

/// The object itself, or DecodingError.
const Json& object(const Json& value);

/// Optional members of an object (absent or null → nothing); a present value
/// of the wrong type throws DecodingError.
std::optional<QString> optionalText(const Json& object, const char* key);
std::optional<bool> optionalBool(const Json& object, const char* key);
std::optional<qint64> optionalInteger(const Json& object, const char* key);
/// A required text member.
QString requiredText(const Json& object, const char* key);

} // namespace LibraryDocument

} // namespace kelvast
