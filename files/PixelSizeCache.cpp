#include "files/PixelSizeCache.h"

#include "files/CacheFile.h"

namespace kelvast {

Json PixelSizeCache::toJson() const
{
    Json list = Json::object();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        Json entry = Json::object();
        entry["size"] = it->size;
        if (it->modified)
            entry["modified"] = *it->modified;
        if (it->pixels)
            entry["pixels"] = *it->pixels;
        list[it.key().toStdString()] = std::move(entry);
    }
    return Json{{"entries", std::move(list)}};
}

PixelSizeCache PixelSizeCache::fromJson(const Json& value)
{
    if (!value.is_object())
        throw DecodingError(QStringLiteral("Objekt erwartet"));
    const Json& list = json::required(value, "entries");
    if (!list.is_object())
        throw DecodingError(QStringLiteral("Objekt erwartet: entries"));
    PixelSizeCache cache;
    try {
        for (auto it = list.begin(); it != list.end(); ++it) {
            const Json& item = it.value();
            if (!item.is_object())
                throw DecodingError(QStringLiteral("Objekt erwartet: Eintrag"));
            Entry entry;
            const Json& size = json::required(item, "size");
            if (!size.is_number_integer()
                || (size.is_number_unsigned() && size.get<std::uint64_t>() > std::uint64_t(INT64_MAX)))
                throw DecodingError(QStringLiteral("Ganze Zahl erwartet: size"));
            entry.size = size.get<qint64>();
            if (const Json* modified = json::optionalMember(item, "modified")) {
                if (!modified->is_number())
                    throw DecodingError(QStringLiteral("Zahl erwartet: modified"));
                entry.modified = modified->get<double>();
            }
            if (const Json* pixels = json::optionalMember(item, "pixels"))
                entry.pixels = pixels->get<PixelSize>();
            cache.entries.insert(QString::fromStdString(it.key()), entry);
        }
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(QString::fromUtf8(e.what()));
    }
    return cache;
}

PixelSizeCache PixelSizeCache::load(const QString& path)
{
    return cachefile::load<PixelSizeCache>(path);
}

void PixelSizeCache::save(const QString& path) const
{
    cachefile::write(path, json::compact(toJson()));
}

std::optional<std::optional<PixelSize>> PixelSizeCache::cached(const LibraryFile& file) const
{
    const auto it = entries.constFind(file.path.string());
    if (it == entries.constEnd() || !cachefile::entryFits(it->size, it->modified, file.size, file.modified))
        return std::nullopt;
    return std::optional<std::optional<PixelSize>>(std::in_place, it->pixels);
}

void PixelSizeCache::store(const std::optional<PixelSize>& pixels, const LibraryFile& file)
{
    entries.insert(file.path.string(), Entry{file.size, cachefile::modifiedSeconds(file.modified), pixels});
}

void PixelSizeCache::store(const PixelSizeReader::Measurement& measurement, const LibraryFile& file)
{
    if (!measurement.fileOpened)
        return;
    store(measurement.pixels, file);
}

} // namespace kelvast
