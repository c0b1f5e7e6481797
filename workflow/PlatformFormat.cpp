#include "workflow/PlatformFormat.h"

#include "core/GermanFormat.h"
#include "core/KelvastError.h"
#include "core/OptionalHash.h"

namespace kelvast {

namespace detail_platformformat {

/// The platforms' own public format pages, one per entry.
namespace source {
const char* const instagramFeed = "https://www.facebook.com/business/ads-guide/image/instagram-feed";
const char* const instagramStory = "https://www.facebook.com/business/ads-guide/image/instagram-story";
const char* const instagramReels = "https://www.facebook.com/business/ads-guide/video/instagram-reels";
const char* const facebookFeed = "https://www.facebook.com/business/ads-guide/image/facebook-feed";
const char* const youtubeVideo = "https://support.google.com/youtube/answer/6375112";
const char* const youtubeShorts = "https://support.google.com/youtube/answer/10059070";
const char* const youtubeThumbnail = "https://support.google.com/youtube/answer/72431";
const char* const tiktok = "https://ads.tiktok.com/help/article/video-ads-specifications";
const char* const pinterest = "https://help.pinterest.com/en/business/article/pinterest-product-specs";
const char* const linkedInFeed = "https://www.linkedin.com/help/lms/answer/a426534";
} // namespace source

/// A link as text without its scheme: "support.google.com/…".
QString withoutScheme(const QString& link)
{
    const qsizetype separator = link.indexOf(QLatin1String("://"));
    return separator < 0 ? link : link.mid(separator + 3);
}

PlatformFormat entry(const char* id, const char* platform, const char* name, const char* format,
                     QStringList alternatives, std::optional<qint64> width, std::optional<qint64> height,
                     const char* link, const QString& note)
{
    return PlatformFormat{QString::fromUtf8(id),
                          QString::fromUtf8(platform),
                          QString::fromUtf8(name),
                          QString::fromUtf8(format),
                          std::move(alternatives),
                          width,
                          height,
                          QString::fromUtf8(link),
                          note};
}

std::optional<qint64> optionalInteger(const Json& object, const char* key)
{
    const Json* member = json::optionalMember(object, key);
    if (!member)
        return std::nullopt;
    return json::decodeInt64(*member);
}

} // namespace detail_platformformat

QString PlatformFormat::title() const
{
    return platform + QLatin1Char(' ') + name;
}

std::optional<QString> PlatformFormat::pixels() const
{
    if (!width || !height)
        return std::nullopt;
    return GermanFormat::number(*width) + QStringLiteral(" \u00D7 ") + GermanFormat::number(*height);
}

const PlatformFormat& PlatformFormat::instagramFeed()
{
    static const PlatformFormat value = detail_platformformat::entry(
        "instagram-feed", "Instagram", "Feed", "4:5", {QStringLiteral("1:1"), QStringLiteral("1.91:1")}, 1440, 1800,
        detail_platformformat::source::instagramFeed,
        QStringLiteral("Alles zwischen 4:5 und 1,91:1 geht, 4:5 ist empfohlen."));
    return value;
}

const PlatformFormat& PlatformFormat::instagramStory()
{
    static const PlatformFormat value = detail_platformformat::entry(
        "instagram-story", "Instagram", "Story", "9:16", {}, 1440, 2560, detail_platformformat::source::instagramStory,
        QStringLiteral("Oben 14 %, unten 35 % und an den Seiten je 6 % frei lassen."));
    return value;
}

const PlatformFormat& PlatformFormat::instagramReels()
{
    static const PlatformFormat value = detail_platformformat::entry(
        "instagram-reels", "Instagram", "Reels", "9:16", {}, 1440, 2560, detail_platformformat::source::instagramReels,
        QStringLiteral("Oben 14 %, unten 35 % und an den Seiten je 6 % frei lassen."));
    return value;
}

const PlatformFormat& PlatformFormat::facebookFeed()
{
    static const PlatformFormat value = detail_platformformat::entry(
        "facebook-feed", "Facebook", "Feed", "4:5", {}, 1440, 1800, detail_platformformat::source::facebookFeed,
        QStringLiteral("Mindestens 600 Pixel breit."));
    return value;
}

const PlatformFormat& PlatformFormat::youtubeVideo()
{
    static const PlatformFormat value = detail_platformformat::entry(
        "youtube-video", "YouTube", "Video", "16:9", {}, 1920, 1080, detail_platformformat::source::youtubeVideo,
        QStringLiteral("16:9 von 426 × 240 bis 7.680 × 4.320."));
    return value;
}

const PlatformFormat& PlatformFormat::youtubeShorts()
{
    static const PlatformFormat value = detail_platformformat::entry(
        "youtube-shorts", "YouTube", "Shorts", "9:16", {}, std::nullopt, std::nullopt,
        detail_platformformat::source::youtubeShorts,
        QStringLiteral("Hochkant, bis 1080p und 3 Minuten; Thumbnail 9:16 (")
            + detail_platformformat::withoutScheme(youtubeThumbnail().source) + QStringLiteral(")."));
    return value;
}

const PlatformFormat& PlatformFormat::youtubeThumbnail()
{
    static const PlatformFormat value = detail_platformformat::entry(
        "youtube-thumbnail", "YouTube", "Thumbnail", "16:9", {}, 3840, 2160,
        detail_platformformat::source::youtubeThumbnail, QStringLiteral("Mindestens 640 Pixel breit, JPG oder PNG."));
    return value;
}

const PlatformFormat& PlatformFormat::tiktok()
{
    static const PlatformFormat value = detail_platformformat::entry(
        "tiktok", "TikTok", "Video", "9:16", {QStringLiteral("1:1"), QStringLiteral("16:9")}, std::nullopt,
        std::nullopt, detail_platformformat::source::tiktok,
        QStringLiteral("Mindestens 540 × 960 hochkant; Safe Zones nennt TikTok nur als Vorlage, nicht in Zahlen."));
    return value;
}

const PlatformFormat& PlatformFormat::pinterest()
{
    static const PlatformFormat value = detail_platformformat::entry(
        "pinterest", "Pinterest", "Pin", "2:3", {}, 1000, 1500, detail_platformformat::source::pinterest,
        QStringLiteral("Höher als 2:3 wird im Feed abgeschnitten."));
    return value;
}

const PlatformFormat& PlatformFormat::linkedInFeed()
{
    static const PlatformFormat value = detail_platformformat::entry(
        "linkedin-feed", "LinkedIn", "Bild", "1.91:1",
        {QStringLiteral("1:1"), QStringLiteral("4:5"), QStringLiteral("2:3")}, 1200, 628,
        detail_platformformat::source::linkedInFeed,
        QStringLiteral("1:1 mit 1.200 × 1.200 für Desktop und Mobil, 4:5 (720 × 900) und 2:3 (600 × 900) nur mobil."));
    return value;
}

const QList<PlatformFormat>& PlatformFormat::all()
{
    static const QList<PlatformFormat> value{instagramFeed(), instagramStory(), instagramReels(),   facebookFeed(),
                                             youtubeVideo(),  youtubeShorts(),  youtubeThumbnail(), tiktok(),
                                             pinterest(),     linkedInFeed()};
    return value;
}

std::optional<PlatformFormat> PlatformFormat::formatWithId(const QString& id)
{
    for (const PlatformFormat& entry : all())
        if (entry.id == id)
            return entry;
    return std::nullopt;
}

QList<PlatformFormat> PlatformFormat::platforms(const QString& aspectId)
{
    QList<PlatformFormat> result;
    for (const PlatformFormat& entry : all())
        if (entry.format == aspectId || entry.alternatives.contains(aspectId))
            result.append(entry);
    return result;
}

size_t qHash(const PlatformFormat& format, size_t seed) noexcept
{
    seed = qHashMulti(seed, format.id, format.platform, format.name, format.format, format.alternatives);
    seed = hashOptional(format.width, seed);
    seed = hashOptional(format.height, seed);
    seed = qHashMulti(seed, format.source);
    return hashOptional(format.note, seed);
}

void to_json(Json& j, const PlatformFormat& format)
{
    j = Json{{"id", format.id},         {"platform", format.platform},         {"name", format.name},
             {"format", format.format}, {"alternatives", format.alternatives}, {"source", format.source}};
    if (format.width)
        j["width"] = *format.width;
    if (format.height)
        j["height"] = *format.height;
    if (format.note)
        j["note"] = *format.note;
}

void from_json(const Json& j, PlatformFormat& format)
{
    PlatformFormat read;
    read.id = json::required(j, "id").get<QString>();
    read.platform = json::required(j, "platform").get<QString>();
    read.name = json::required(j, "name").get<QString>();
    read.format = json::required(j, "format").get<QString>();
    read.alternatives = json::required(j, "alternatives").get<QStringList>();
    read.width = detail_platformformat::optionalInteger(j, "width");
    read.height = detail_platformformat::optionalInteger(j, "height");
    read.source = json::required(j, "source").get<QString>();
    if (const Json* note = json::optionalMember(j, "note"))
        read.note = note->get<QString>();
    format = std::move(read);
}

} // namespace kelvast
