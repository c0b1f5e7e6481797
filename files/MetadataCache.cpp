#include "files/MetadataCache.h"

#include "core/DateCoding.h"
#include "files/CacheFile.h"
#include "files/MediaMetadataReader.h"

#include <cmath>

namespace kelvast {

namespace detail_metadatacache {

qint64 requiredInteger(const Json& object, const char* key)
{
    const Json& value = json::required(object, key);
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            throw DecodingError(QStringLiteral("Zahl zu groß: %1").arg(QString::fromUtf8(key)));
        return value.get<qint64>();
    }
    throw DecodingError(QStringLiteral("Ganze Zahl erwartet: %1").arg(QString::fromUtf8(key)));
}

std::optional<double> optionalNumber(const Json& object, const char* key)
{
    const Json* value = json::optionalMember(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        throw DecodingError(QStringLiteral("Zahl erwartet: %1").arg(QString::fromUtf8(key)));
    return value->get<double>();
}

} // namespace detail_metadatacache

Json MetadataCache::toJson() const
{
    const auto dates = json::DateCoding::secondsSince2001();
    Json list = Json::object();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        Json entry = Json::object();
        entry["size"] = it->size;
        if (it->modified)
            entry["modified"] = *it->modified;
        entry["metadata"] = it->metadata.toJson(dates);
        list[it.key().toStdString()] = std::move(entry);
    }
    return Json{{"entries", std::move(list)}};
}

MetadataCache MetadataCache::fromJson(const Json& value)
{
    using namespace detail_metadatacache;
    if (!value.is_object())
        throw DecodingError(QStringLiteral("Objekt erwartet"));
    const Json& list = json::required(value, "entries");
    if (!list.is_object())
        throw DecodingError(QStringLiteral("Objekt erwartet: entries"));
    const auto dates = json::DateCoding::secondsSince2001();
    MetadataCache cache;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (!it.value().is_object())
            throw DecodingError(QStringLiteral("Objekt erwartet: Eintrag"));
        Entry entry;
        entry.size = requiredInteger(it.value(), "size");
        entry.modified = optionalNumber(it.value(), "modified");
        entry.metadata = MediaMetadata::fromJson(json::required(it.value(), "metadata"), dates);
        cache.entries.insert(QString::fromStdString(it.key()), entry);
    }
    return cache;
}

MetadataCache MetadataCache::load(const QString& path)
{
    return cachefile::load<MetadataCache>(path);
}

void MetadataCache::save(const QString& path) const
{
    cachefile::write(path, json::compact(toJson()));
}

std::optional<MediaMetadata> MetadataCache::cached(const RelativePath& path, qint64 size,
                                                   const std::optional<QDateTime>& modified) const
{
    const auto it = entries.constFind(path.string());
    if (it == entries.constEnd() || !cachefile::entryFits(it->size, it->modified, size, modified))
        return std::nullopt;
    return it->metadata;
}

std::optional<MediaMetadata> MetadataCache::metadata(const QString& file, const RelativePath& path, qint64 size,
                                                     const std::optional<QDateTime>& modified)
{
    if (auto known = cached(path, size, modified))
        return known;
    const MediaMetadataReader::Reading reading = MediaMetadataReader::readFile(file);
    if (!reading.metadata)
        return std::nullopt;
    // A file that could not be opened says nothing about its content: a
    // passing failure must not replace a capture date read earlier.
    if (reading.fileOpened)
        entries.insert(path.string(), Entry{size, cachefile::modifiedSeconds(modified), *reading.metadata});
    return reading.metadata;
}

} // namespace kelvast
