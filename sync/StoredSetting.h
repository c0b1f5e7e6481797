#pragma once

// Settings of the planners that live in the user defaults as JSON data
// (scopes, routing, the night log). A stored value that cannot be read is
// never silently replaced: it is moved aside under a dated key
// ("<key>.defekt-<Unix seconds>") and the caller starts from its default, so
// the next save cannot destroy what was there.

#include "core/Json.h"
#include "core/KelvastError.h"
#include "platform/Defaults.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>

namespace kelvast::storedSetting {

/// Moves the value of `key` (whatever its type) to its dated key
/// ("<key>.defekt-<Unix seconds>", see `Defaults::moveAside`) and removes
/// `key`. Returns the dated key, or an empty text when no new copy was made.
QString setAside(platform::Defaults& defaults, const QString& key, const QDateTime& now);

/// Reads the JSON data stored under `key` with `decode` (a callable taking
/// the bytes and returning the value, throwing `DecodingError` when they do
/// not fit). Absent when nothing is stored. A value that is not data or that
/// `decode` refuses is set aside (above) and absent is returned.
template <typename Decode>
auto readData(platform::Defaults& defaults, const QString& key, const QDateTime& now, Decode&& decode)
    -> std::optional<decltype(decode(std::declval<const QByteArray&>()))>
{
    if (!defaults.contains(key))
        return std::nullopt;
    if (const std::optional<QByteArray> bytes = defaults.data(key)) {
        try {
            return decode(*bytes);
        } catch (const DecodingError&) {
        }
    }
    setAside(defaults, key, now);
    return std::nullopt;
}

} // namespace kelvast::storedSetting
