#pragma once

// The cloud side a file or rule belongs to.

#include "core/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace kelvast {

enum class Realm {
    personal,
    work,
};

/// The raw value, also the identifier: "personal" or "work".
QString toString(Realm realm);
/// The identifier (the raw value).
inline QString id(Realm realm)
{
    return toString(realm);
}
/// "Privat" or "Arbeit".
QString title(Realm realm);
/// The name of the symbol image shown beside the title.
QString symbol(Realm realm);
/// The other side.
Realm other(Realm realm);

namespace realm {
/// The user-defaults key of the chosen realm.
inline constexpr const char* defaultsKey = "realm";
/// Exactly "personal" or "work"; absent otherwise.
std::optional<Realm> fromString(const QString& rawValue);
/// The stored preference: `work` only for exactly "work"; anything else,
/// or nothing stored, gives `personal`. Never fails.
Realm fromStored(const std::optional<QString>& stored);
/// `personal`, `work`.
QList<Realm> allCases();
} // namespace realm

/// Stored as the raw value; any other text throws DecodingError.
void to_json(Json& j, Realm realm);
void from_json(const Json& j, Realm& result);

} // namespace kelvast
