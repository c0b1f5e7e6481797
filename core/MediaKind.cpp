#include "core/MediaKind.h"

#include "core/Unicode.h"

#include <QHashFunctions>

#include <algorithm>
#include <utility>
#include <vector>

namespace kelvast {

namespace detail_MediaKind {

QSet<QString> makeSet(std::initializer_list<const char*> members)
{
    QSet<QString> set;
    for (const char* m : members)
        set.insert(QString::fromLatin1(m));
    return set;
}

QString lowercased(const QString& text)
{
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    return ascii ? text.toLower() : unicode::lowercase(text);
}

} // namespace detail_MediaKind

QString toString(MediaKind kind)
{
    switch (kind) {
    case MediaKind::photo:
        return QStringLiteral("photo");
    case MediaKind::video:
        return QStringLiteral("video");
    case MediaKind::sidecar:
        return QStringLiteral("sidecar");
    }
    return {};
}

namespace mediakind {

const QSet<QString>& rawExtensions()
{
    static const QSet<QString> set = detail_MediaKind::makeSet({
        "arw", "sr2", "srf", "cr2", "cr3", "crw", "nef", "nrw", "raf", "rw2", "rwl", "orf",
        "ori", "dng", "pef", "iiq", "3fr", "fff", "x3f", "srw", "gpr", "erf", "mos", "mef",
    });
    return set;
}

const QSet<QString>& imageExtensions()
{
    static const QSet<QString> set = detail_MediaKind::makeSet({
        "jpg",
        "jpeg",
        "heic",
        "heif",
        "hif",
        "avif",
        "tif",
        "tiff",
        "png",
        "insp",
        "psd",
        "psb",
    });
    return set;
}

const QSet<QString>& editedOnlyExtensions()
{
    static const QSet<QString> set = detail_MediaKind::makeSet({"psd", "psb"});
    return set;
}

const QSet<QString>& videoExtensions()
{
    static const QSet<QString> set = detail_MediaKind::makeSet({
        "mp4",
        "mov",
        "m4v",
        "mxf",
        "mts",
        "m2ts",
        "braw",
        "r3d",
        "crm",
        "ari",
        "insv",
        "360",
    });
    return set;
}

const QSet<QString>& sidecarExtensions()
{
    static const QSet<QString> set = detail_MediaKind::makeSet({
        "xml",
        "xmp",
        "lrv",
        "lrf",
        "thm",
        "srt",
        "wav",
        "aae",
        "rmd",
        "sidecar",
    });
    return set;
}

const QSet<QString>& photoExtensions()
{
    static const QSet<QString> set = rawExtensions() + imageExtensions();
    return set;
}

namespace detail_MediaKindLookup {

/// An ASCII extension of one to eight characters, lowercased and packed
/// into one number; absent for anything else (those take the full path).
std::optional<quint64> packedAsciiExtension(QStringView text)
{
    if (text.isEmpty() || text.size() > 8)
        return std::nullopt;
    quint64 key = 0;
    for (const QChar c : text) {
        char16_t unit = c.unicode();
        if (unit == 0 || unit >= 0x80)
            return std::nullopt;
        if (unit >= u'A' && unit <= u'Z')
            unit = char16_t(unit + (u'a' - u'A'));
        key = key << 8 | quint64(unit);
    }
    return key;
}

/// Every listed extension as a packed key with its kind, sorted by key; a
/// photo extension wins over a video one, a video one over a sidecar one.
/// Built once; every member of the lists is short ASCII.
const std::vector<std::pair<quint64, MediaKind>>& packedKinds()
{
    static const std::vector<std::pair<quint64, MediaKind>> table = [] {
        std::vector<std::pair<quint64, MediaKind>> made;
        const std::pair<const QSet<QString>*, MediaKind> lists[] = {
            {&photoExtensions(), MediaKind::photo},
            {&videoExtensions(), MediaKind::video},
            {&sidecarExtensions(), MediaKind::sidecar},
        };
        for (const auto& [list, kind] : lists)
            for (const QString& extension : *list) {
                const std::optional<quint64> key = packedAsciiExtension(extension);
                Q_ASSERT(key);
                if (key
                    && std::find_if(made.cbegin(), made.cend(), [&](const auto& e) { return e.first == *key; })
                        == made.cend())
                    made.emplace_back(*key, kind);
            }
        std::sort(made.begin(), made.end());
        return made;
    }();
    return table;
}

/// The RAW extensions as packed keys, sorted.
const std::vector<quint64>& packedRaw()
{
    static const std::vector<quint64> table = [] {
        std::vector<quint64> made;
        for (const QString& extension : rawExtensions())
            if (const std::optional<quint64> key = packedAsciiExtension(extension))
                made.push_back(*key);
        std::sort(made.begin(), made.end());
        return made;
    }();
    return table;
}

} // namespace detail_MediaKindLookup

std::optional<MediaKind> fromFileExtension(QStringView fileExtension)
{
    // Called for every file of a library on each refresh: the usual short
    // ASCII extension is lowercased into a number and found without
    // allocating. Anything else (accents, long texts) is lowercased fully.
    if (const std::optional<quint64> key = detail_MediaKindLookup::packedAsciiExtension(fileExtension)) {
        const auto& table = detail_MediaKindLookup::packedKinds();
        const auto found = std::lower_bound(table.cbegin(), table.cend(), *key,
                                            [](const auto& entry, quint64 wanted) { return entry.first < wanted; });
        if (found != table.cend() && found->first == *key)
            return found->second;
        return std::nullopt;
    }
    const QString lower = detail_MediaKind::lowercased(fileExtension.toString());
    if (photoExtensions().contains(lower))
        return MediaKind::photo;
    if (videoExtensions().contains(lower))
        return MediaKind::video;
    if (sidecarExtensions().contains(lower))
        return MediaKind::sidecar;
    return std::nullopt;
}

bool isRaw(QStringView fileExtension)
{
    if (const std::optional<quint64> key = detail_MediaKindLookup::packedAsciiExtension(fileExtension))
        return std::binary_search(detail_MediaKindLookup::packedRaw().cbegin(),
                                  detail_MediaKindLookup::packedRaw().cend(), *key);
    return rawExtensions().contains(detail_MediaKind::lowercased(fileExtension.toString()));
}

} // namespace mediakind

Json MediaMetadata::toJson(const json::DateCoding& dates) const
{
    Json object = Json::object();
    if (captured)
        object["captured"] = dates.encode(*captured);
    if (make)
        object["make"] = *make;
    if (model)
        object["model"] = *model;
    if (software)
        object["software"] = *software;
    return object;
}

MediaMetadata MediaMetadata::fromJson(const Json& value, const json::DateCoding& dates)
{
    if (!value.is_object())
        throw DecodingError(QStringLiteral("Objekt erwartet"));
    MediaMetadata result;
    try {
        if (const Json* c = json::optionalMember(value, "captured"))
            result.captured = dates.decode(*c);
        if (const Json* m = json::optionalMember(value, "make"))
            result.make = m->get<QString>();
        if (const Json* m = json::optionalMember(value, "model"))
            result.model = m->get<QString>();
        if (const Json* s = json::optionalMember(value, "software"))
            result.software = s->get<QString>();
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(QString::fromUtf8(e.what()));
    }
    return result;
}

size_t qHash(const MediaMetadata& value, size_t seed)
{
    seed = qHashMulti(seed, value.captured.has_value());
    if (value.captured)
        seed = qHashMulti(seed, value.captured->toMSecsSinceEpoch());
    for (const std::optional<QString>* field : {&value.make, &value.model, &value.software}) {
        seed = qHashMulti(seed, field->has_value());
        if (*field)
            seed = qHashMulti(seed, **field);
    }
    return seed;
}

} // namespace kelvast
