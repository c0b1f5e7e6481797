#include "KelvastCloud/DriveItem.h"

#include "KelvastCloud/GraphJson.h"

namespace kelvast {

std::optional<QString> DriveItem::quickXorHash() const
{
    if (!file || !file->hashes)
        return std::nullopt;
    return file->hashes->quickXorHash;
}

std::optional<Fingerprint> DriveItem::fingerprint() const
{
    const std::optional<QString> hash = quickXorHash();
    if (!size || !hash)
        return std::nullopt;
    return Fingerprint::fromQuickXorBase64(*size, *hash);
}

DriveItem DriveItem::fromJson(const Json& json)
{
    json::requireObject(json);
    DriveItem item;
    item.id = graphjson::requiredText(json, "id");
    item.name = graphjson::requiredText(json, "name");
    item.eTag = graphjson::optionalText(json, "eTag");
    item.size = graphjson::optionalInt64(json, "size");
    item.file = graphjson::optionalFileFacet(json, "file");
    if (graphjson::optionalObject(json, "folder"))
        item.folder = FolderFacet{};
    item.webUrl = graphjson::optionalText(json, "webUrl");
    return item;
}

namespace graphjson {

QString requiredText(const Json& object, const char* key)
{
    const Json& value = json::required(object, key);
    if (!value.is_string())
        throw DecodingError(QStringLiteral("Text erwartet: ") + QLatin1String(key));
    return value.get<QString>();
}

std::optional<QString> optionalText(const Json& object, const char* key)
{
    const Json* value = json::optionalMember(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw DecodingError(QStringLiteral("Text erwartet: ") + QLatin1String(key));
    return value->get<QString>();
}

std::optional<qint64> optionalInt64(const Json& object, const char* key)
{
    const Json* value = json::optionalMember(object, key);
    if (!value)
        return std::nullopt;
    return json::decodeInt64(*value);
}

const Json* optionalObject(const Json& object, const char* key)
{
    const Json* value = json::optionalMember(object, key);
    if (value && !value->is_object())
        throw DecodingError(QStringLiteral("Objekt erwartet: ") + QLatin1String(key));
    return value;
}

std::optional<DriveItem::FileFacet> optionalFileFacet(const Json& object, const char* key)
{
    const Json* file = optionalObject(object, key);
    if (!file)
        return std::nullopt;
    DriveItem::FileFacet facet;
    if (const Json* hashes = optionalObject(*file, "hashes"))
        facet.hashes = DriveItem::FileFacet::Hashes{optionalText(*hashes, "quickXorHash")};
    return facet;
}

const Json& requiredArray(const Json& object, const char* key)
{
    const Json& value = json::required(object, key);
    if (!value.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet: ") + QLatin1String(key));
    return value;
}

} // namespace graphjson
} // namespace kelvast
