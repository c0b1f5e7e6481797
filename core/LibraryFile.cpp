#include "core/LibraryFile.h"

#include <QHashFunctions>

#include <cmath>
#include <limits>

namespace kelvast {

namespace detail_LibraryFile {

// A whole number inside the signed 64-bit range (an integral floating-point
// value is accepted, as the earlier platform's reader did).
qint64 decodeInt64(const Json& value)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
                throw DecodingError(QStringLiteral("Zahl außerhalb des Bereichs"));
            return qint64(u);
        }
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 2^63 is exactly representable; everything below it fits.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            throw DecodingError(QStringLiteral("Ganze Zahl erwartet"));
        return qint64(d);
    }
    throw DecodingError(QStringLiteral("Zahl erwartet"));
}

} // namespace detail_LibraryFile

std::optional<MediaKind> LibraryFile::kind() const
{
    const auto ext = path.fileExtension();
    if (!ext)
        return std::nullopt;
    return mediakind::fromFileExtension(*ext);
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
        file.size = detail_LibraryFile::decodeInt64(json::required(value, "size"));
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
