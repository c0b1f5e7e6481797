#pragma once

// Readers of Graph reply members. A member that is missing or null counts as
// absent; one of the wrong type throws DecodingError, which the client turns
// into `invalidResponse`.

#include "KelvastCloud/DriveItem.h"
#include "core/Json.h"

#include <QString>

#include <optional>

namespace kelvast::graphjson {

QString requiredText(const Json& object, const char* key);
std::optional<QString> optionalText(const Json& object, const char* key);
std::optional<qint64> optionalInt64(const Json& object, const char* key);
/// The member when it is an object; nullptr when absent.
const Json* optionalObject(const Json& object, const char* key);
std::optional<DriveItem::FileFacet> optionalFileFacet(const Json& object, const char* key);
const Json& requiredArray(const Json& object, const char* key);

} // namespace kelvast::graphjson
