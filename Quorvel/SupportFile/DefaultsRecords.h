#pragma once

// The one reader of JSON records kept in the user defaults. A record that
// cannot be decoded is never thrown away: its bytes are kept under
// "<key>.defekt-<seconds since 1970>", the user is told, and the caller starts
// with its default. The same damaged bytes are kept only once: a later start
// that finds them again under a set-aside key adds no copy and no notice.

#include "platform/Defaults.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

namespace DefaultsRecords {
/// Keeps the damaged value of `key` aside (unless an earlier copy holds the
/// same bytes) and tells the user; answers the set-aside key used, empty when
/// none was made.
QString keepDamaged(const QString& key, kelvast::platform::Defaults& store, const QDateTime& now);
} // namespace DefaultsRecords

/// Reads the record under `key`; `decode` throws on bytes it cannot decode.
/// Never throws.
template <typename T>
std::optional<T> decodeDefaultsJSON(const QString& key, kelvast::platform::Defaults& store,
                                    const std::function<T(const QByteArray&)>& decode,
                                    const QDateTime& now = QDateTime::currentDateTimeUtc())
{
    const std::optional<QByteArray> bytes = store.data(key);
    if (!bytes)
        return std::nullopt;
    try {
        return decode(*bytes);
    } catch (...) {
    }
    DefaultsRecords::keepDamaged(key, store, now);
    return std::nullopt;
}

} // namespace quorvel
