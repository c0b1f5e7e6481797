#include "core/LibraryFile.h"

#include <QHashFunctions>

#include <cmath>
#include <limits>

namespace kelvast {

std::optional<MediaKind> LibraryFile::kind() const
{
    // Asked for every file of a library on each refresh: the extension is
    // read in place instead of being copied out.
    const std::optional<QStringView> extension = path.fileExtensionView();
    if (!extension)
        return std::nullopt;
    return mediakind::fromFileExtension(*extension);
}

Json LibraryFile::toJson(const json::DateCoding& dates) const
{
    Json object = Json::object();
    object["path"] = path;
    object["size"] = std::int64_t(size);
    if (modified)
        object["modified"] = dates.encode(*modified);
    return object;
}

LibraryFile LibraryFile::fromJson(const Json& value, const json::DateCoding& dates)
{
    if (!value.is_object())
        throw DecodingError(QStringLiteral("Objekt erwartet"));
    try {
        LibraryFile file;
        file.path = json::required(value, "path").get<RelativePath>();
        file.size = json::decodeInt64(json::required(value, "size"));
        if (const Json* m = json::optionalMember(value, "modified"))
            file.modified = dates.decode(*m);
        return file;
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(QString::fromUtf8(e.what()));
    }
}

size_t qHash(const LibraryFile& file, size_t seed)
{
    seed = qHashMulti(seed, file.path, file.size, file.modified.has_value());
    if (file.modified)
        seed = qHashMulti(seed, file.modified->toMSecsSinceEpoch());
    return seed;
}

} // namespace kelvast
