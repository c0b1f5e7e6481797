#pragma once

// Small readers and writers of the stored forms of this module's records:
// an optional member is left out when absent and may be missing when read;
// URLs are stored as their absolute text. Readers throw DecodingError.

#include "core/DateCoding.h"
#include "core/Json.h"
#include "core/KelvastError.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

namespace kelvast::unsplash::detail_UnsplashStoredJson {

inline QString urlText(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

template <typename T> void putOptional(Json& json, const char* key, const std::optional<T>& value)
{
    if (value)
        json[key] = *value;
}

inline void putOptional(Json& json, const char* key, const std::optional<QUrl>& value)
{
    if (value)
        json[key] = urlText(*value);
}

inline std::optional<QString> optionalText(const Json& json, const char* key)
{
    const Json* member = json::optionalMember(json, key);
    return member ? std::optional<QString>(member->get<QString>()) : std::nullopt;
}

inline std::optional<qint64> optionalInteger(const Json& json, const char* key)
{
    const Json* member = json::optionalMember(json, key);
    return member ? std::optional<qint64>(json::decodeInt64(*member)) : std::nullopt;
}

inline std::optional<double> optionalDouble(const Json& json, const char* key)
{
    const Json* member = json::optionalMember(json, key);
    if (!member)
        return std::nullopt;
    if (!member->is_number())
        throw DecodingError(QStringLiteral("Zahl erwartet: ") + QLatin1String(key));
    return member->get<double>();
}

inline QUrl urlFrom(const Json& value)
{
    const QString text = value.get<QString>();
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        throw DecodingError(QStringLiteral("Keine Adresse: ") + text);
    return url;
}

inline QUrl requiredURL(const Json& json, const char* key)
{
    return urlFrom(json::required(json, key));
}

inline std::optional<QUrl> optionalURL(const Json& json, const char* key)
{
    const Json* member = json::optionalMember(json, key);
    return member ? std::optional<QUrl>(urlFrom(*member)) : std::nullopt;
}

inline bool requiredBool(const Json& json, const char* key)
{
    const Json& member = json::required(json, key);
    if (!member.is_boolean())
        throw DecodingError(QStringLiteral("Wahrheitswert erwartet: ") + QLatin1String(key));
    return member.get<bool>();
}

/// A date as the module's files write it: ISO-8601 in UTC, whole seconds,
/// "Z" ("2026-03-14T09:26:53Z").
inline Json wholeSecondDate(const QDateTime& date)
{
    return json::isoString(date);
}

/// Only that form: a fraction or an offset does not read.
inline QDateTime strictWholeSecondDate(const Json& value)
{
    if (!value.is_string())
        throw DecodingError(QStringLiteral("Datum als Text erwartet"));
    const QString text = value.get<QString>();
    const std::optional<QDateTime> date = json::dateFromIso(text);
    if (!date || json::isoString(*date) != text)
        throw DecodingError(QStringLiteral("Kein Datum in ganzen Sekunden UTC: ") + text);
    return *date;
}

/// The date form of the module's files, for records that take one.
inline json::DateCoding wholeSecondDates()
{
    return json::DateCoding{&wholeSecondDate, &strictWholeSecondDate};
}

} // namespace kelvast::unsplash::detail_UnsplashStoredJson
