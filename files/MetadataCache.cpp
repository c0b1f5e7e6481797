#include "files/MetadataCache.h"

#include "core/DateCoding.h"
#include "core/JsonPieces.h"
#include "files/CacheFile.h"
#include "files/MediaMetadataReader.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

/// The camera texts of one cache read, one of each: a library's photos come
/// from a few cameras, and every entry held its own copy of the same maker,
/// model and software text, which the library store then kept for each
/// photo. Empty texts stay as they are read (an empty text and no text
/// compare equal, but are not the same answer).
class SharedTexts {
public:
    void share(MediaMetadata& metadata)
    {
        for (std::optional<QString>* field : {&metadata.make, &metadata.model, &metadata.software}) {
            if (!*field || (*field)->isEmpty())
                continue;
            const auto known = m_texts.constFind(**field);
            if (known != m_texts.constEnd())
                **field = *known;
            else
                m_texts.insert(**field);
        }
    }

private:
    QSet<QString> m_texts;
};

/// One entry's value, as stored; its camera texts shared through `texts`.
MetadataCache::Entry decodeEntry(const Json& value, const json::DateCoding& dates, SharedTexts& texts)
{
    if (!value.is_object())
        throw DecodingError(QStringLiteral("Objekt erwartet: Eintrag"));
    MetadataCache::Entry entry;
    entry.size = requiredInteger(value, "size");
    entry.modified = optionalNumber(value, "modified");
    entry.metadata = MediaMetadata::fromJson(json::required(value, "metadata"), dates);
    texts.share(entry.metadata);
    return entry;
}

/// Reads a cache document as the parser goes, without a document of the
/// whole file (for a large library the parsed document is several times
/// the file): each entry's value is built as a small value of its own,
/// decoded into the cache and let go. The outcome is that of decoding the
/// whole document: the last of repeated keys counts (a bad entry replaced
/// by a good one under the same path is no fault), unknown keys are passed
/// over, and any fault leaves the cache unusable.
class CacheReader : public nlohmann::json_sax<Json> {
public:
    /// The cache, absent when the document is no usable cache.
    std::optional<MetadataCache> finish()
    {
        if (!m_isObject || !m_entriesAreObject || !m_failed.empty())
            return std::nullopt;
        return std::move(m_cache);
    }

    bool null() override { return value(Json(nullptr)); }
    bool boolean(bool v) override { return value(Json(v)); }
    bool number_integer(number_integer_t v) override { return value(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return value(Json(v)); }
    bool string(string_t& v) override { return value(Json(std::move(v))); }
    bool binary(binary_t&) override { return true; } // JSON text has none

    bool start_object(std::size_t) override
    {
        if (m_depth++ == 0) {
            m_isObject = true;
            return true;
        }
        if (m_depth == 2 && m_stack.empty()) {
            if (m_key == "entries") {
                // The last "entries" counts.
                m_entriesAreObject = true;
                m_inEntries = true;
                m_cache.entries.clear();
                m_failed.clear();
            }
            return true;
        }
        return open(Json::object());
    }
    bool key(string_t& name) override
    {
        if (m_depth == 1)
            m_key = std::move(name);
        else if (m_depth == 2 && m_inEntries && m_stack.empty())
            m_path = std::move(name);
        else if (!m_stack.empty())
            m_elementKey = std::move(name);
        return true;
    }
    bool end_object() override
    {
        if (m_depth == 2 && m_inEntries && m_stack.empty()) {
            --m_depth;
            m_inEntries = false;
            return true;
        }
        return close();
    }
    bool start_array(std::size_t) override
    {
        if (m_depth++ == 0)
            return true; // a document that is not an object
        if (m_depth == 2 && m_stack.empty()) {
            if (m_key == "entries")
                notEntries();
            return true;
        }
        return open(Json::array());
    }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool value(Json v)
    {
        if (m_depth == 1) {
            if (m_key == "entries")
                notEntries();
            return true;
        }
        if (!m_stack.empty()) {
            place(std::move(v));
            return true;
        }
        if (m_depth == 2 && m_inEntries)
            entry(v); // not an object: refused by the entry's own decoding
        return true;
    }

    void notEntries()
    {
        m_entriesAreObject = false;
        m_inEntries = false;
        m_cache.entries.clear();
        m_failed.clear();
    }

    // Opens an object or array that is an entry's value or lies in one.
    bool open(Json made)
    {
        if (m_stack.empty()) {
            if (!(m_depth == 3 && m_inEntries))
                return true; // inside a value passed over
            m_element = std::move(made);
            m_stack.push_back(&m_element);
        } else {
            m_stack.push_back(&place(std::move(made)));
        }
        return true;
    }

    bool close()
    {
        --m_depth;
        if (m_stack.empty())
            return true;
        m_stack.pop_back();
        if (!m_stack.empty())
            return true;
        entry(m_element);
        m_element = Json();
        return true;
    }

    Json& place(Json v)
    {
        Json& top = *m_stack.back();
        if (top.is_array()) {
            top.push_back(std::move(v));
            return top.back();
        }
        Json& slot = top[m_elementKey];
        slot = std::move(v);
        return slot;
    }

    void entry(const Json& value)
    {
        const QString path = QString::fromStdString(m_path);
        try {
            m_cache.entries.insert(path, decodeEntry(value, m_dates, m_texts));
            m_failed.erase(m_path);
        } catch (const DecodingError&) {
            m_cache.entries.remove(path);
            m_failed.insert(m_path);
        } catch (const nlohmann::json::exception&) {
            m_cache.entries.remove(path);
            m_failed.insert(m_path);
        }
    }

    const json::DateCoding m_dates = json::DateCoding::secondsSince2001();
    SharedTexts m_texts;
    MetadataCache m_cache;
    /// The paths whose last value could not be decoded.
    std::set<std::string> m_failed;
    int m_depth = 0;
    bool m_isObject = false;
    bool m_entriesAreObject = false;
    bool m_inEntries = false;
    std::string m_key;
    std::string m_path;
    // The entry value being built and the path to its innermost open part.
    Json m_element;
    std::vector<Json*> m_stack;
    std::string m_elementKey;
};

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
    SharedTexts texts;
    MetadataCache cache;
    for (auto it = list.begin(); it != list.end(); ++it)
        cache.entries.insert(QString::fromStdString(it.key()), decodeEntry(it.value(), dates, texts));
    return cache;
}

MetadataCache MetadataCache::load(const QString& path)
{
    const auto bytes = cachefile::read(path);
    if (!bytes)
        return {};
    return decode(*bytes).value_or(MetadataCache());
}

std::optional<MetadataCache> MetadataCache::decode(const QByteArray& bytes)
{
    detail_metadatacache::CacheReader reader;
    if (!Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &reader))
        return std::nullopt;
    return reader.finish();
}

QByteArray MetadataCache::encode() const
{
    QByteArray text;
    encode([&text](const char* data, std::size_t size) {
        text.append(data, qsizetype(size));
        return true;
    });
    return text;
}

bool MetadataCache::encode(const std::function<bool(const char* data, std::size_t size)>& write,
                           std::size_t pieceBytes) const
{
    // The document's text written entry by entry, as the whole document
    // would be written (its keys in byte order), without holding it whole.
    const auto dates = json::DateCoding::secondsSince2001();
    json::MemberOrder<const Entry*> order;
    order.reserve(entries.size());
    for (auto it = entries.begin(); it != entries.end(); ++it)
        order.add(it.key(), &it.value());
    json::PieceText text(write, pieceBytes);
    return json::writeTable(text, "entries", order,
                            [&dates](const Entry* entry, std::string& out) {
                                Json value = Json::object();
                                value["size"] = entry->size;
                                if (entry->modified)
                                    value["modified"] = *entry->modified;
                                value["metadata"] = entry->metadata.toJson(dates);
                                json::appendCompact(out, value);
                            })
        && text.finish();
}

void MetadataCache::save(const QString& path) const
{
    cachefile::writeMade(path, [this](const cachefile::PieceWriter& write) { return encode(write); });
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
