#pragma once

// Reader of XML property lists (the settings file the earlier version
// exported). Values become the types the user defaults keep apart:
// string → QString, integer → qint64, real → double, true/false → bool,
// date → QDateTime (UTC), data → QByteArray, array → QVariantList,
// dict → QVariantMap.

#include <QByteArray>
#include <QVariantMap>

namespace kelvast::PropertyList {

/// The largest property list that is read; a settings file is a few KiB.
inline constexpr qint64 maximumSize = 16 * 1024 * 1024;

/// Parses a property list whose top value is a dictionary. Throws
/// DecodingError when the text is not such a list: malformed XML, an
/// unknown element, a number that does not fit, a non-finite real, a date
/// or base64 text that does not parse, nesting deeper than 64 levels.
QVariantMap parseDictionary(const QByteArray& xml);

} // namespace kelvast::PropertyList
