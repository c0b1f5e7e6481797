#include "KelvastCloud/DriveLocation.h"

#include "KelvastCloud/PercentEncoding.h"

namespace kelvast {

QString DriveLocation::basePath() const
{
    if (m_kind == Kind::personal)
        return QStringLiteral("/me/drive");
    return QStringLiteral("/drives/") + percentEncoded(m_id);
}

} // namespace kelvast

void nlohmann::adl_serializer<kelvast::DriveLocation>::to_json(json& j, const kelvast::DriveLocation& location)
{
    if (location.kind() == kelvast::DriveLocation::Kind::personal)
        j = json{{"personal", json::object()}};
    else
        j = json{{"drive", json{{"id", location.id()}}}};
}

kelvast::DriveLocation nlohmann::adl_serializer<kelvast::DriveLocation>::from_json(const json& j)
{
    using kelvast::DecodingError;
    if (!j.is_object() || j.size() != 1)
        throw DecodingError(QStringLiteral("Ein Laufwerk braucht genau einen Schlüssel"));
    const std::string& key = j.begin().key();
    const json& inner = j.begin().value();
    if (!inner.is_object())
        throw DecodingError(QStringLiteral("Laufwerk: Objekt erwartet"));
    if (key == "personal")
        return kelvast::DriveLocation::personal();
    if (key == "drive")
        return kelvast::DriveLocation::drive(kelvast::json::required(inner, "id").get<QString>());
    throw DecodingError(QStringLiteral("Unbekanntes Laufwerk"));
}
