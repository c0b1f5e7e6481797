#include "workflow/FileStamp.h"

namespace kelvast {

FileStamp::FileStamp(qint64 size, const std::optional<QDateTime>& modified) : size(size)
{
    if (modified && modified->isValid())
        this->modified = json::secondsSince1970(*modified);
}

Json FileStamp::toJson() const
{
    Json j{{"size", size}};
    if (modified)
        j["modified"] = *modified;
    return j;
}

FileStamp FileStamp::fromJson(const Json& value)
{
    json::requireObject(value);
    FileStamp stamp;
    stamp.size = json::decodeInt64(json::required(value, "size"));
    if (const Json* modified = json::optionalMember(value, "modified")) {
        if (!modified->is_number())
            throw DecodingError(QStringLiteral("„modified“ ist keine Zahl"));
        stamp.modified = modified->get<double>();
    }
    return stamp;
}

size_t qHash(const FileStamp& stamp, size_t seed)
{
    seed = ::qHash(stamp.size, seed);
    if (!stamp.modified)
        return ::qHash(0, seed);
    // 0.0 and -0.0 are equal stamps, so they hash alike.
    const double seconds = *stamp.modified == 0 ? 0.0 : *stamp.modified;
    return qHashMulti(seed, 1, seconds);
}

namespace FileStampNumbers {

Json toJson(const FileStampCache<double>& cache)
{
    return cache.toJson([](const double& number) { return Json(number); });
}

FileStampCache<double> fromJson(const Json& value)
{
    return FileStampCache<double>::fromJson(value, [](const Json& number) {
        if (!number.is_number())
            throw DecodingError(QStringLiteral("Zahl erwartet"));
        return number.get<double>();
    });
}

} // namespace FileStampNumbers

} // namespace kelvast
