#include "core/Realm.h"

namespace kelvast {

QString toString(Realm realm)
{
    switch (realm) {
    case Realm::personal:
        return QStringLiteral("personal");
    case Realm::work:
        return QStringLiteral("work");
    }
    return {};
}

QString title(Realm realm)
{
    switch (realm) {
    case Realm::personal:
        return QStringLiteral("Privat");
    case Realm::work:
        return QStringLiteral("Arbeit");
    }
    return {};
}

QString symbol(Realm realm)
{
    switch (realm) {
    case Realm::personal:
        return QStringLiteral("person.crop.circle");
    case Realm::work:
        return QStringLiteral("building.2");
    }
    return {};
}

Realm other(Realm realm)
{
    return realm == Realm::personal ? Realm::work : Realm::personal;
}

std::optional<Realm> realm::fromString(const QString& rawValue)
{
    if (rawValue == QLatin1String("personal"))
        return Realm::personal;
    if (rawValue == QLatin1String("work"))
        return Realm::work;
    return std::nullopt;
}

Realm realm::fromStored(const std::optional<QString>& stored)
{
    return stored && *stored == QLatin1String("work") ? Realm::work : Realm::personal;
}

QList<Realm> realm::allCases()
{
    return {Realm::personal, Realm::work};
}

void to_json(Json& j, Realm realm)
{
    j = toString(realm);
}

void from_json(const Json& j, Realm& result)
{
    if (!j.is_string())
        throw DecodingError(QStringLiteral("Text erwartet"));
    const QString text = j.get<QString>();
    const auto value = realm::fromString(text);
    if (!value)
        throw DecodingError(QStringLiteral("Unbekannte Seite: ") + text);
    result = *value;
}

} // namespace kelvast
