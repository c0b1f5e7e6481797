/*
 * Keeps measured file properties in a JSON cache keyed by path. Lookups compare the entry with the
 * file's present state and return nothing if they disagree, whereupon the caller can measure again
 * and store the new entry over the old one. Changes stay in memory until save is called.
 */
#include "unsplash/UnsplashOriginalIndex.h"

#include "core/DateCoding.h"
#include "files/CacheFile.h"

namespace kelvast::unsplash {

UnsplashOriginalIndex UnsplashOriginalIndex::load(const QString& path)
{
    return cachefile::load<UnsplashOriginalIndex>(path);
}

void UnsplashOriginalIndex::save(const QString& path) const
{
    cachefile::write(path, json::compact(toJson()));
}

std::optional<UnsplashOriginalIndex::Entry> UnsplashOriginalIndex::entry(const LibraryFile& file) const
{
    const auto found = entries.constFind(file.path.string());
    if (found == entries.constEnd())
        return std::nullopt;
    // An outdated entry is only withheld, not removed; it stays in the map and is still written by
    // save.
    if (!cachefile::entryFits(found->size, cachefile::modifiedSeconds(found->modified), file.size, file.modified))
        return std::nullopt;
    return *found;
}

void UnsplashOriginalIndex::store(const Entry& entry, const LibraryFile& file)
{
    // The entry must carry the size and modification time of this file, or the lookup above will
    // not accept it later.
    entries.insert(file.path.string(), entry);
}

Json UnsplashOriginalIndex::toJson() const
{
    // fromJson must use the same date coding, or stored times would be read as different moments.
    const json::DateCoding dates = json::DateCoding::secondsSince2001();
    Json stored = Json::object();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const Entry& entry = it.value();
        Json value = Json::object();
        value["size"] = entry.size;
        if (entry.modified)
            value["modified"] = dates.encode(*entry.modified);
        if (entry.pixels)
            value["pixels"] = *entry.pixels;
        if (entry.hash)
            value["hash"] = *entry.hash;
        stored[it.key().toStdString()] = std::move(value);
    }
    return Json{{"entries", std::move(stored)}};
}

UnsplashOriginalIndex UnsplashOriginalIndex::fromJson(const Json& json)
{
    const json::DateCoding dates = json::DateCoding::secondsSince2001();
    const Json& stored = json::required(json, "entries");
    if (!stored.is_object())
        throw DecodingError(QStringLiteral("Objekt erwartet: entries"));
    UnsplashOriginalIndex index;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const Json& value = it.value();
        // One malformed entry throws and discards the whole index being built; entries are not
        // skipped one by one.
        json::requireObject(value);
        Entry entry;
        entry.size = json::decodeInt64(json::required(value, "size"));
        if (const Json* modified = json::optionalMember(value, "modified"))
            entry.modified = dates.decode(*modified);
        if (const Json* pixels = json::optionalMember(value, "pixels"))
            entry.pixels = pixels->get<PixelSize>();
        // Taken over as text without checking that it is a valid hash.
        if (const Json* hash = json::optionalMember(value, "hash"))
            entry.hash = hash->get<QString>();
        index.entries.insert(QString::fromStdString(it.key()), std::move(entry));
    }
    return index;
}

} // namespace kelvast::unsplash
